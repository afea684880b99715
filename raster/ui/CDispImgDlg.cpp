/*
 * Builds a modeless window over one image display record and sends every user action straight to
 * the host. The constructor creates the controls, hides or disables those the data kind has no use
 * for, fills them through ShowSetting and connects the signals last. From then on each handler
 * fetches the record through Current, changes the fields its controls stand for and hands the
 * whole record to Apply. The window keeps no record of its own; the position lock travels beside
 * the record through its own host functions.
 */
#include "raster/ui/CDispImgDlg.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

#include "common/DataKinds.h"
#include "draw/controls/ui/DialogParts.h"
#include "raster/ui/ImageDispControls.h"

namespace {

constexpr int kOpaque = 255;

QCheckBox* NumberedCheck(const char* text, int id, QWidget* parent, QLayout* layout) {
  auto* box = new QCheckBox(FromUtf8(text), parent);
  box->setObjectName(Number(id));
  layout->addWidget(box);
  return box;
}

// The colour button shows its colour (COLORREF) as its background.
void PaintColour(QPushButton* button, std::uint32_t colour) {
  // The lowest byte is red and the third is blue, so 0xFF8040 is painted as rgb(64,128,255). A
  // fourth byte is ignored.
  button->setStyleSheet(QString("background-color: rgb(%1,%2,%3)")
                            .arg(colour & 0xFF)
                            .arg((colour >> 8) & 0xFF)
                            .arg((colour >> 16) & 0xFF));
}

bool IsPlacedKind(int kind) { return kind == kDataKindAlignedImages; }
// These kinds keep a record for each image; the border and the colour change are offered on this
// basis.
bool HasOwnRecord(int kind) { return kind == kDataKindNormalisedImages || kind == kDataKindAlignedImages; }

}  // namespace

// A kind without a fixed title falls through to the image name.
std::string CDispImgDlg::TitleFor(int dataKind, const std::string& imageName) {
  switch (dataKind) {
    case kDataKindReliefImages: return "段彩・陰影画像（日本地図センター）";
    case kDataKindMapViewerImages: return "ウォッちず（国土地理院）";
    case kDataKindGsiTileImages: return "地理院地図（手動で読み込み）";
    case kDataKindKmlOverlays: return "Google Earth イメージ オーバーレイ";
    default: return imageName;
  }
}

// The colour change needs both an image with its own record and a 1- or 8-bit bitmap; at 24 bits,
// for example, its box and button stay hidden.
CDispImgDlg::CDispImgDlg(int dataKind, const std::string& imageName, int colourBits, ImageDisplayHost host,
                         QWidget* parent)
    : QWidget(parent, Qt::Tool),
      dataKind_(dataKind),
      colourOffered_(HasOwnRecord(dataKind) && (colourBits == 1 || colourBits == 8)),
      host_(std::move(host)) {
  setObjectName(Number(kTemplateId));
  setWindowTitle(FromUtf8(TitleFor(dataKind, imageName)));
  setFont(PointFont(kFaceUiGothic, 9));
  auto* layout = new QVBoxLayout(this);
  stretch_ = RadioRow(this, layout, "画像伸縮モード", kFast, {"高速", "高画質"});
  tone_ = RadioRow(this, layout, "色調", kFirstTone, {"そのまま", "やや薄く", "薄く"});

  opacity_ = AddOpacitySlider(this, layout, kOpacity, kOpacitySteps);

  frame_ = NumberedCheck("画像の境界線", kFrame, this, layout);
  multiply_ = NumberedCheck("乗算", kMultiply, this, layout);
  lock_ = NumberedCheck("ロック", kLock, this, layout);
  auto* colourRow = new QHBoxLayout();
  colourChange_ = NumberedCheck("色の変更", kColourChange, this, colourRow);
  colour_ = NumberedButton(FromUtf8("色"), kColour, this);
  colour_->setAutoDefault(false);
  colourRow->addWidget(colour_);
  layout->addLayout(colourRow);

  range_ = AddImageScaleRange(this, layout, kScaleRange, kSmallestScale, kLargestScale);

  // A placed image is drawn by its corners, which knows no stretch mode.
  if (IsPlacedKind(dataKind_)) {
    for (QAbstractButton* b : stretch_->buttons()) b->setEnabled(false);
  } else {
    lock_->hide();
  }
  const bool framed = HasOwnRecord(dataKind_) || dataKind_ == kDataKindKmlOverlays;
  frame_->setVisible(framed);
  colourChange_->setVisible(colourOffered_);
  // All controls must exist by now, and the signals are connected only afterwards, so filling the
  // window applies nothing to the host.
  ShowSetting();

  connect(stretch_, &QButtonGroup::idClicked, this, [this] { OnSettingChanged(); });
  connect(tone_, &QButtonGroup::idClicked, this, [this] { OnSettingChanged(); });
  for (QCheckBox* box : {frame_, colourChange_, multiply_, lock_, range_.on}) {
    connect(box, &QCheckBox::clicked, this, [this] { OnSettingChanged(); });
  }
  connect(colour_, &QPushButton::clicked, this, [this] { OnColourChosen(); });
  connect(opacity_, &QSlider::valueChanged, this, [this](int position) { OnOpacityMoved(position); });
  range_.Connect(this, [this](QComboBox* box, bool left) { OnScaleEdited(box, left); });
}

// Without a host function the window works on a default record instead of calling an empty
// std::function, which would throw.
ImageDispSetting CDispImgDlg::Current() const { return host_.current ? host_.current() : ImageDispSetting{}; }

void CDispImgDlg::ShowSetting() {
  const ImageDispSetting s = Current();
  // The slider reports valueChanged for changes made by code too, which OnOpacityMoved would
  // answer with an Apply. The radios and boxes are connected to click signals, which setChecked
  // does not raise.
  const QSignalBlocker blockSlider(opacity_);
  // A placed image shows the first button whatever its record says, and so does any mode other
  // than quality.
  CheckButtonAt(stretch_, IsPlacedKind(dataKind_) || s.stretchMode != kStretchModeQuality ? 0 : 1);
  // A tone outside 0 to 2 has no button and is shown as 0.
  CheckButtonAt(tone_, s.tone >= 0 && s.tone <= 2 ? s.tone : 0);
  // The slider runs against the alpha: position 0 is opaque, and an alpha of 200 puts it at 55.
  opacity_->setValue(kOpaque - s.alpha);
  frame_->setChecked(s.frame != 0);
  colourChange_->setChecked(s.colorChange != 0);
  multiply_->setChecked(s.multiply != 0);
  lock_->setChecked(host_.isLocked && host_.isLocked());
  colour_->setVisible(colourOffered_ && s.colorChange != 0);
  PaintColour(colour_, s.color);
  range_.Show(s);
}

void CDispImgDlg::Apply(const ImageDispSetting& setting) {
  if (host_.apply) host_.apply(setting);
}

// Hidden boxes are read as well; they still hold what ShowSetting loaded, so a kind without a
// border or colour change writes that state back.
void CDispImgDlg::OnSettingChanged() {
  ImageDispSetting s = Current();
  s.colorChange = colourChange_->isChecked() ? 1 : 0;
  s.stretchMode = stretch_->checkedId() == 1 ? kStretchModeQuality : kStretchModeFast;
  // checkedId is -1 while no button is checked, which must not reach the record as a tone.
  s.tone = tone_->checkedId() >= 0 ? tone_->checkedId() : 0;
  s.frame = frame_->isChecked() ? 1 : 0;
  s.multiply = multiply_->isChecked() ? 1 : 0;
  // Only the switch is taken here; the denominators stay as Current gave them and change through
  // OnScaleEdited.
  s.scaleLimit = range_.on->isChecked() ? 1 : 0;
  colour_->setVisible(colourOffered_ && s.colorChange != 0);
  Apply(s);
  // Runs after any setting click on a placed image, not just a click on the lock box, so the host
  // is often told the state it already has.
  if (IsPlacedKind(dataKind_) && host_.lock) host_.lock(lock_->isChecked());
}

void CDispImgDlg::OnColourChosen() {
  ImageDispSetting s = Current();
  if (!host_.chooseColour) return;
  const std::optional<std::uint32_t> chosen = host_.chooseColour(s.color);
  // A cancelled colour dialog leaves both the button and the record untouched.
  if (!chosen) return;
  s.color = *chosen;
  PaintColour(colour_, s.color);
  Apply(s);
}

void CDispImgDlg::OnOpacityMoved(int position) {
  ImageDispSetting s = Current();
  s.alpha = kOpaque - position;
  Apply(s);
}

void CDispImgDlg::OnScaleEdited(QComboBox* box, bool left) {
  ImageDispSetting s = Current();
  range_.Take(box, left, s);
  Apply(s);
}
