/*
 * Turns the controls of the display window into changed copies of one layer's display record. The
 * constructor builds the controls, fills them through ShowSetting and ShowPreset, and connects the
 * signals last, so the first filling sets off no reaction. A reaction copies layer_.display,
 * replaces the fields its control stands for and hands the copy to the host, which does the
 * storing. Choosing a switching goes through further host callbacks, after which the switching
 * buttons are set again from the layer.
 */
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
#include "raster/ui/ImageDispControls.h"
#include "tiles/TileGrid.h"
#include "tiles/TileLayers.h"

namespace {

// The slider runs opposite to alpha: position = 255 - alpha. An alpha of 200 shows as position 55,
// and moving the slider to 0 gives alpha 255. ShowSetting and OnOpacityMoved must keep using the
// same formula.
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

  opacity_ = AddOpacitySlider(this, layout, kOpacity, kOpacitySteps);

  multiply_ = new QCheckBox(FromUtf8("乗算"), this);
  multiply_->setObjectName(Number(kMultiply));
  layout->addWidget(multiply_);
  tileLabel_ = new QCheckBox(FromUtf8("タイル座標"), this);
  tileLabel_->setObjectName(Number(kTileLabel));
  // The hidden box still carries data: ShowSetting loads tileLabel into it and OnSettingChanged
  // reads it back.
  tileLabel_->hide();
  layout->addWidget(tileLabel_);

  switching_ = RadioRow(this, layout, "画像切り替え", kSpeedPreset, {"スピード優先", "画質優先", "ユーザー設定"});

  range_ = AddImageScaleRange(this, layout, kScaleRange, kSmallestScale, kLargestScale);

  ShowSetting();
  ShowPreset();
  // The historical maps keep the quality table: their switching is not offered.
  if (dataKind_ >= kDataKindFirstHistorical && dataKind_ <= kDataKindLast) {
    for (QAbstractButton* b : switching_->buttons()) b->setEnabled(false);
  }

  // The clicked signals do not fire when code sets a check mark, so ShowSetting and ShowPreset can
  // run later without re-entering these handlers.
  connect(stretch_, &QButtonGroup::idClicked, this, [this] { OnSettingChanged(); });
  connect(tone_, &QButtonGroup::idClicked, this, [this] { OnSettingChanged(); });
  for (QCheckBox* box : {multiply_, tileLabel_, range_.on}) {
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
  range_.Connect(this, [this](QComboBox* box, bool left) { OnScaleEdited(box, left); });
}

void CDispImgDlg2::ShowSetting() {
  const ImageDispSetting& s = layer_.display;
  // Unlike the clicked signals, valueChanged also fires on setValue. Without the blocker, each
  // refresh would run OnOpacityMoved and apply the record again.
  const QSignalBlocker blockSlider(opacity_);
  CheckButtonAt(stretch_, s.stretchMode == kStretchModeQuality ? 1 : 0);
  // A tone outside 0-2 shows as the first button, so the next OnSettingChanged stores 0 for it.
  CheckButtonAt(tone_, s.tone >= 0 && s.tone <= 2 ? s.tone : 0);
  opacity_->setValue(kOpaque - s.alpha);
  multiply_->setChecked(s.multiply != 0);
  tileLabel_->setChecked(s.tileLabel != 0);
  range_.Show(s);
}

void CDispImgDlg2::ShowPreset() { CheckButtonAt(switching_, layer_.Manager().GetScalePreset()); }

void CDispImgDlg2::Apply(const ImageDispSetting& setting) {
  if (host_.apply) host_.apply(setting);
}

void CDispImgDlg2::OnSettingChanged() {
  ImageDispSetting s = layer_.display;
  s.stretchMode = stretch_->checkedId() == 1 ? kStretchModeQuality : kStretchModeFast;
  // checkedId is -1 when no button is checked; tone then becomes 0.
  s.tone = tone_->checkedId() >= 0 ? tone_->checkedId() : 0;
  s.multiply = multiply_->isChecked() ? 1 : 0;
  s.scaleLimit = range_.on->isChecked() ? 1 : 0;
  // One box drives both fields, so frame and tileLabel leave here equal.
  s.frame = s.tileLabel = tileLabel_->isChecked() ? 1 : 0;
  Apply(s);
}

void CDispImgDlg2::OnSwitchingChanged(int preset) {
  if (host_.setPreset) host_.setPreset(preset);
  // The fast table goes with fast drawing, the quality table with smoothed drawing.
  ImageDispSetting s = layer_.display;
  // The record was copied after setPreset, so a change made by that call is kept.
  s.stretchMode = preset == kScalePresetQuality ? kStretchModeQuality : kStretchModeFast;
  Apply(s);
  ShowSetting();
  ShowPreset();
}

void CDispImgDlg2::OnUserScale() {
  // The result is not needed: a click has already checked the user button, and ShowPreset corrects
  // it after OK and Cancel alike.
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
  ImageDispSetting s = layer_.display;
  range_.Take(box, left, s);
  Apply(s);
}
