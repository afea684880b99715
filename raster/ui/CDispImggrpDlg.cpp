/*
 * Condenses the records of a group's members into one set of controls and turns the answer into a
 * choice that can be merged into each member. The constructor compares the members field by field
 * and presets the controls; accept reads the controls into choice_. The dialog changes no member
 * itself: the static ApplyToMember returns a changed copy, so it can be run for each member with
 * the result of Choice. That result holds only the defaults until accept has run.
 */
#include "raster/ui/CDispImggrpDlg.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QVBoxLayout>

#include <functional>

#include "draw/controls/ui/DialogParts.h"
#include "layers/ui/ScaleCombo.h"
#include "raster/ui/ImageDispControls.h"

namespace {

constexpr int kOpaque = 255;

// With three states the user can also click a box back to mixed, which leaves the members' own
// values alone even where they agreed.
QCheckBox* TriCheck(const char* text, int id, QWidget* parent, QLayout* layout) {
  auto* box = new QCheckBox(FromUtf8(text), parent);
  box->setObjectName(Number(id));
  box->setTristate(true);
  layout->addWidget(box);
  return box;
}

// 1 when every member has the field on, 0 when none has, 2 when they differ.
int Agreement(const std::vector<ImageDispSetting>& members, const std::function<bool(const ImageDispSetting&)>& on) {
  // With three members of which two have the field on, count is 2 and the result is 2, mixed. An
  // empty list gives 0, because the zero test comes before the comparison with the size.
  int count = 0;
  for (const ImageDispSetting& m : members) count += on(m) ? 1 : 0;
  if (count == 0) return 0;
  return count == static_cast<int>(members.size()) ? 1 : 2;
}

Qt::CheckState StateOf(int agreement) {
  return agreement == 1 ? Qt::Checked : agreement == 0 ? Qt::Unchecked : Qt::PartiallyChecked;
}

// The inverse of StateOf, so a box left untouched returns the agreement it was opened with.
int AgreementOf(const QCheckBox* box) {
  switch (box->checkState()) {
    case Qt::Checked: return 1;
    case Qt::Unchecked: return 0;
    default: return 2;
  }
}

}  // namespace

CDispImggrpDlg::CDispImggrpDlg(const std::string& groupName, const std::vector<ImageDispSetting>& members,
                               bool placed, QWidget* parent)
    : QDialog(parent) {
  setObjectName(Number(kTemplateId));
  setWindowTitle(FromUtf8(groupName));
  setFont(PointFont(kFaceUiGothic, 9));
  auto* layout = new QVBoxLayout(this);
  stretch_ = RadioRow(this, layout, "画像伸縮モード", 1301, {"高速", "高画質"});
  tone_ = RadioRow(this, layout, "色調", 1303, {"そのまま", "やや薄く", "薄く"});
  // In an exclusive group a click can choose a button but not clear the choice, so a group opened
  // without one stays at -1 only until the first click.
  for (QButtonGroup* g : {stretch_, tone_}) g->setExclusive(true);
  opacity_ = AddOpacitySlider(this, layout, 1005, kOpacitySteps);
  frame_ = TriCheck("画像の境界線", 1021, this, layout);
  multiply_ = TriCheck("乗算", 1022, this, layout);
  auto* rangeBox = new QGroupBox(FromUtf8("縮尺による表示制御"), this);
  auto* rangeGrid = new QGridLayout(rangeBox);
  scaleRange_ = TriCheck("縮尺による表示制御", 1023, rangeBox, rangeGrid);
  rangeGrid->addWidget(new QLabel(FromUtf8("最小縮尺（分母）"), rangeBox), 1, 0);
  rangeGrid->addWidget(new QLabel(FromUtf8("最大縮尺（分母）"), rangeBox), 1, 1);
  smallest_ = new QComboBox(rangeBox);
  smallest_->setObjectName("1231");
  largest_ = new QComboBox(rangeBox);
  largest_->setObjectName("1232");
  for (QComboBox* box : {smallest_, largest_}) {
    box->setEditable(true);
    // A denominator typed by hand stays in the edit field and is not added to the list on Enter.
    box->setInsertPolicy(QComboBox::NoInsert);
    FillScaleCombo(box);
  }
  rangeGrid->addWidget(smallest_, 2, 0);
  rangeGrid->addWidget(largest_, 2, 1);
  layout->addWidget(rangeBox);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Ok)->setObjectName("1");
  buttons->button(QDialogButtonBox::Cancel)->setObjectName("2");
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);

  if (placed) {
    // Disabled buttons can still be checked by code, so a mode the members share is shown here and
    // read again by accept.
    for (QAbstractButton* b : stretch_->buttons()) b->setEnabled(false);
  }
  // Must come before the calls of front and back below, which are undefined on an empty vector.
  if (members.empty()) return;
  const int quality = Agreement(members, [](const ImageDispSetting& m) { return m.stretchMode == kStretchModeQuality; });
  if (quality != 2) stretch_->button(quality)->setChecked(true);
  bool sameTone = true;
  for (const ImageDispSetting& m : members) sameTone = sameTone && m.tone == members.front().tone;
  // A shared tone outside 0 to 2 has no button; the group then stays unchosen and the members keep
  // that tone.
  if (sameTone && members.front().tone >= 0 && members.front().tone <= 2) tone_->button(members.front().tone)->setChecked(true);
  frame_->setCheckState(StateOf(Agreement(members, [](const ImageDispSetting& m) { return m.frame != 0; })));
  multiply_->setCheckState(StateOf(Agreement(members, [](const ImageDispSetting& m) { return m.multiply != 0; })));
  scaleRange_->setCheckState(StateOf(Agreement(members, [](const ImageDispSetting& m) { return m.scaleLimit != 0; })));
  const ImageDispSetting& last = members.back();
  opacity_->setValue(kOpaque - last.alpha);
  // The smallest scale has the largest denominator: 1:50000 is a smaller scale than 1:2500. Hence
  // the crossed names here and in accept.
  smallest_->setEditText(FormatDenominator(last.maxDenominator));
  largest_->setEditText(FormatDenominator(last.minDenominator));
}

// The controls are read before QDialog::accept ends the dialog, so Choice is complete when the
// caller gets the result. Cancel does not pass here and leaves the defaults.
void CDispImggrpDlg::accept() {
  choice_.opacity = kOpaque - opacity_->value();
  choice_.maxDenominator = static_cast<int>(ReadDenominator(smallest_->currentText()));
  choice_.minDenominator = static_cast<int>(ReadDenominator(largest_->currentText()));
  choice_.stretch = stretch_->checkedId();
  choice_.tone = tone_->checkedId();
  choice_.frame = AgreementOf(frame_);
  choice_.multiply = AgreementOf(multiply_);
  choice_.scaleRange = AgreementOf(scaleRange_);
  QDialog::accept();
}

// Fields the choice does not settle come from the copy of member.
ImageDispSetting CDispImggrpDlg::ApplyToMember(const ImageDispSetting& member, const GroupDisplayChoice& choice) {
  ImageDispSetting s = member;
  if (choice.stretch >= 0) s.stretchMode = choice.stretch == 1 ? kStretchModeQuality : kStretchModeFast;
  if (choice.frame != 2) s.frame = choice.frame;
  if (choice.multiply != 2) s.multiply = choice.multiply;
  if (choice.tone >= 0) s.tone = choice.tone;
  // The slider has no mixed state, so OK evens out the opacity: members with alpha 255 and 100,
  // the latter last, both end at 100 if the slider is not moved.
  s.alpha = choice.opacity;
  // Switching the range off keeps the member's denominators in its record.
  if (choice.scaleRange == 0) s.scaleLimit = 0;
  if (choice.scaleRange == 1) {
    s.scaleLimit = 1;
    s.maxDenominator = choice.maxDenominator;
    s.minDenominator = choice.minDenominator;
  }
  return s;
}
