#include "tiles/ui/CDispImgDlg2.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

#include "common/DataKinds.h"
#include "draw/controls/ui/DialogParts.h"
#include "layers/ui/ScaleCombo.h"
#include "tiles/TileGrid.h"
#include "tiles/TileLayers.h"

namespace {

constexpr int kOpacityPage = 20;
constexpr int kOpacityLine = 5;
constexpr int kOpaque = 255;

}  // namespace

std::string CDispImgDlg2::TitleFor(int dataKind, const std::string& layerName) {
  switch (dataKind) {
    case kDataKindMap500k: return "1/50万地図画像";
    case kDataKindOsm: return "OpenStreetMap";
    case kDataKindJinsoku: return "関東平野迅速測図（明治前期）";
    case kDataKindTokyo5000: return "東京 1:5000（明治前期）";
    default: return layerName;
  }
}

CDispImgDlg2::CDispImgDlg2(TileLayer& layer, int dataKind, const std::string& name, TileDisplayHost host,
                           QWidget* parent)
    : QWidget(parent, Qt::Tool), layer_(layer), dataKind_(dataKind), host_(std::move(host)) {
  setObjectName(Number(kTemplateId));
  setWindowTitle(FromUtf8(TitleFor(dataKind, name)));
  setFont(PointFont(kFaceUiGothic, 9));
  auto* layout = new QVBoxLayout(this);
  stretch_ = RadioRow(this, layout, "画像伸縮モード", kFast, {"高速", "高画質"});
  tone_ = RadioRow(this, layout, "色調", kFirstTone, {"そのまま", "やや薄く", "薄く"});

  auto* opacityBox = new QGroupBox(FromUtf8("透明度"), this);
  auto* opacityRow = new QHBoxLayout(opacityBox);
  opacity_ = new QSlider(Qt::Horizontal, opacityBox);
  opacity_->setObjectName(Number(kOpacity));
  opacity_->setRange(0, kOpacitySteps);
  opacity_->setPageStep(kOpacityPage);
  opacity_->setSingleStep(kOpacityLine);
  opacityRow->addWidget(opacity_);
  layout->addWidget(opacityBox);

  multiply_ = new QCheckBox(FromUtf8("乗算"), this);
  multiply_->setObjectName(Number(kMultiply));
  layout->addWidget(multiply_);
  tileLabel_ = new QCheckBox(FromUtf8("タイル座標"), this);
  tileLabel_->setObjectName(Number(kTileLabel));
  tileLabel_->hide();
  layout->addWidget(tileLabel_);

  switching_ = RadioRow(this, layout, "画像切り替え", kSpeedPreset, {"スピード優先", "画質優先", "ユーザー設定"});

  auto* rangeBox = new QGroupBox(FromUtf8("縮尺による表示制御"), this);
  auto* rangeGrid = new QGridLayout(rangeBox);
  scaleRange_ = new QCheckBox(FromUtf8("縮尺による表示制御"), rangeBox);
  scaleRange_->setObjectName(Number(kScaleRange));
  rangeGrid->addWidget(scaleRange_, 0, 0, 1, 2);
  rangeGrid->addWidget(new QLabel(FromUtf8("最小縮尺（分母）"), rangeBox), 1, 0);
  rangeGrid->addWidget(new QLabel(FromUtf8("最大縮尺（分母）"), rangeBox), 1, 1);
  smallest_ = new QComboBox(rangeBox);
  smallest_->setObjectName(Number(kSmallestScale));
  largest_ = new QComboBox(rangeBox);
  largest_->setObjectName(Number(kLargestScale));
  for (QComboBox* box : {smallest_, largest_}) {
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    FillScaleCombo(box);
  }
  rangeGrid->addWidget(smallest_, 2, 0);
  rangeGrid->addWidget(largest_, 2, 1);
  layout->addWidget(rangeBox);

  ShowSetting();
  ShowPreset();
  // The historical maps keep the quality table: their switching is not offered.
  if (dataKind_ >= kDataKindFirstHistorical && dataKind_ <= kDataKindLast) {
    for (QAbstractButton* b : switching_->buttons()) b->setEnabled(false);
  }

  connect(stretch_, &QButtonGroup::idClicked, this, [this] { OnSettingChanged(); });
  connect(tone_, &QButtonGroup::idClicked, this, [this] { OnSettingChanged(); });
  for (QCheckBox* box : {multiply_, tileLabel_, scaleRange_}) {
    connect(box, &QCheckBox::clicked, this, [this] { OnSettingChanged(); });
  }
  connect(switching_, &QButtonGroup::idClicked, this, [this](int id) {
    if (id == kScalePresetUser) {
      OnUserScale();
    } else {
      OnSwitchingChanged(id);
    }
  });
  connect(opacity_, &QSlider::valueChanged, this, [this](int position) { OnOpacityMoved(position); });
  for (QComboBox* box : {smallest_, largest_}) {
    connect(box, &QComboBox::activated, this, [this, box] { OnScaleEdited(box, false); });
    connect(box->lineEdit(), &QLineEdit::editingFinished, this, [this, box] { OnScaleEdited(box, true); });
  }
}

void CDispImgDlg2::ShowSetting() {
  const ImageDispSetting& s = layer_.display;
  const QSignalBlocker blockSlider(opacity_);
  CheckButtonAt(stretch_, s.stretchMode == kStretchModeQuality ? 1 : 0);
  CheckButtonAt(tone_, s.tone >= 0 && s.tone <= 2 ? s.tone : 0);
  opacity_->setValue(kOpaque - s.alpha);
  multiply_->setChecked(s.multiply != 0);
  tileLabel_->setChecked(s.tileLabel != 0);
  scaleRange_->setChecked(s.scaleLimit != 0);
  smallest_->setEditText(FormatDenominator(s.maxDenominator));
  largest_->setEditText(FormatDenominator(s.minDenominator));
}

void CDispImgDlg2::ShowPreset() { CheckButtonAt(switching_, layer_.Manager().GetScalePreset()); }

void CDispImgDlg2::Apply(const ImageDispSetting& setting) {
  if (host_.apply) host_.apply(setting);
}

void CDispImgDlg2::OnSettingChanged() {
  ImageDispSetting s = layer_.display;
  s.stretchMode = stretch_->checkedId() == 1 ? kStretchModeQuality : kStretchModeFast;
  s.tone = tone_->checkedId() >= 0 ? tone_->checkedId() : 0;
  s.multiply = multiply_->isChecked() ? 1 : 0;
  s.scaleLimit = scaleRange_->isChecked() ? 1 : 0;
  s.frame = s.tileLabel = tileLabel_->isChecked() ? 1 : 0;
  Apply(s);
}

void CDispImgDlg2::OnSwitchingChanged(int preset) {
  if (host_.setPreset) host_.setPreset(preset);
  // The fast table goes with fast drawing, the quality table with smoothed drawing.
  ImageDispSetting s = layer_.display;
  s.stretchMode = preset == kScalePresetQuality ? kStretchModeQuality : kStretchModeFast;
  Apply(s);
  ShowSetting();
  ShowPreset();
}

void CDispImgDlg2::OnUserScale() {
  if (host_.editScaleRange) host_.editScaleRange();
  // Whatever the dialog stored (or kept, on Cancel) decides the switching shown.
  ShowPreset();
}

void CDispImgDlg2::OnOpacityMoved(int position) {
  ImageDispSetting s = layer_.display;
  s.alpha = kOpaque - position;
  Apply(s);
}

void CDispImgDlg2::OnScaleEdited(QComboBox* box, bool left) {
  const double denominator = ReadDenominator(box->currentText());
  if (left) box->setEditText(FormatDenominator(denominator));
  ImageDispSetting s = layer_.display;
  (box == smallest_ ? s.maxDenominator : s.minDenominator) = denominator;
  Apply(s);
}
