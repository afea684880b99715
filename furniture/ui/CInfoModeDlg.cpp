/*
 * Builds the settings dialog from a copy of the display record and reads the controls back into
 * another copy. Arrays indexed 0 to 2 run in parallel for information, measurement and profile
 * windows, and the constructor and Result() must keep that same order. Radio groups use ids from
 * zero, so a stored value that starts at one is shifted on the way in and back on the way out. A
 * radio group with nothing checked hands back the value it was given.
 */
#include "furniture/ui/CInfoModeDlg.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <initializer_list>

#include "draw/controls/ui/ColorButton.h"
#include "draw/controls/ui/ComboBoxImageList.h"
#include "draw/controls/ui/DialogParts.h"

namespace {

// Built on first use and then shared by the three line-style lists.
const ComboLine& LineStyles() {
  static const ComboLine list;
  return list;
}

// A group of radio buttons numbered from firstId, laid out in one column of box.
QButtonGroup* AddRadios(QGroupBox* box, std::initializer_list<const char*> texts, int firstId,
                        int checked) {
  // The button's object name carries the control number, but its id in the group is its position
  // from zero. With firstId 1306 the third button is named from 1308 and has id 2.
  auto* group = new QButtonGroup(box);
  auto* layout = new QVBoxLayout(box);
  int i = 0;
  for (const char* text : texts) {
    auto* radio = new QRadioButton(QString::fromUtf8(text), box);
    radio->setObjectName(Number(firstId + i));
    group->addButton(radio, i);
    layout->addWidget(radio);
    ++i;
  }
  // button() returns null for an id outside the group. An out-of-range setting then leaves every
  // button unchecked, and CheckedOr later returns the stored value.
  if (QAbstractButton* b = group->button(checked)) b->setChecked(true);
  return group;
}

// checkedId() is -1 when no button is checked.
int CheckedOr(const QButtonGroup* group, int fallback) {
  const int id = group->checkedId();
  return id >= 0 ? id : fallback;
}

}  // namespace

CInfoModeDlg::CInfoModeDlg(const DocDisplaySetting& setting, QWidget* parent)
    : QDialog(parent), setting_(setting) {
  setObjectName(Number(kTemplateId));
  setWindowTitle(QStringLiteral("情報ウィンドウ等の表示設定"));
  setFont(PointFont(kFaceShellDlg, 9));

  // These arrays and kGroupTitles share the index k with the control numbers in the header;
  // reordering one alone would attach a setting to the wrong group.
  const std::array<bool, 3> shown = {setting.showInfoLeader, setting.showMeasureLeader,
                                     setting.showProfileLeader};
  const std::array<std::uint32_t, 3> colours = {setting.infoLeaderColor, setting.measureLeaderColor,
                                                setting.profileLeaderColor};
  const std::array<int, 3> styles = {setting.infoLeaderStyle, setting.measureLeaderStyle,
                                     setting.profileLeaderStyle};
  static constexpr const char* kGroupTitles[3] = {"情報ウィンドウ", "距離・面積・位置ウィンドウ",
                                                  "地形断面図"};
  std::array<QGroupBox*, 3> groups{};
  for (std::size_t k = 0; k < 3; ++k) {
    groups[k] = new QGroupBox(QString::fromUtf8(kGroupTitles[k]), this);
    checks_[k] = new QCheckBox(QStringLiteral("引き出し線"), groups[k]);
    checks_[k]->setObjectName(Number(kLeaderChecks[k]));
    checks_[k]->setChecked(shown[k]);
    colours_[k] = new ColorButton(groups[k]);
    colours_[k]->setObjectName(Number(kLeaderColours[k]));
    colours_[k]->SetColour(colours[k]);
    styles_[k] = new QComboBox(groups[k]);
    styles_[k]->setObjectName(Number(kLeaderStyles[k]));
    LineStyles().Fill(styles_[k]);
    // The record holds a line-style code, not a list position, so it is looked up first. An index
    // of -1 would leave the list without a selection.
    styles_[k]->setCurrentIndex(LineStyles().FindCode(styles[k]));
  }

  auto* infoFormatBox = new QGroupBox(QStringLiteral("表示形式"), groups[0]);
  // infoFormat counts from 1 and the button ids from 0: a stored 3 checks id 2, the button
  // numbered 1303.
  infoFormat_ = AddRadios(infoFormatBox,
                          {"表示 1：　標準", "表示 2：　タイトルと画像（内容）",
                           "表示 3：　画像または内容", "表示 4：　タイトルと画像と内容",
                           "表示 5：　画像と内容"},
                          kFirstInfoFormat, setting.infoFormat - 1);
  auto* infoSizeBox = new QGroupBox(QStringLiteral("大きさ"), groups[0]);
  // The size is stored from zero, 0 for the largest to 3 for the smallest, so it needs no shift;
  // the area and profile formats below work the same way.
  infoSize_ = AddRadios(infoSizeBox, {"大", "中", "小", "極小"}, kFirstInfoSize, setting.infoSize);
  auto* areaBox = new QGroupBox(QStringLiteral("面積ウィンドウの表示形式"), groups[1]);
  areaFormat_ = AddRadios(areaBox, {"表示 1：　面積と周長", "表示 2：　面積", "表示 3：　周長"},
                          kFirstAreaFormat, setting.areaFormat);
  auto* profileBox = new QGroupBox(QStringLiteral("表示形式"), groups[2]);
  profileFormat_ = AddRadios(profileBox, {"表示 1：　断面図と勾配", "表示 2：　断面図"},
                             kFirstProfileFormat, setting.profileFormat);

  // The boxes that go under each group's leader controls, by the same index k.
  const std::array<std::vector<QGroupBox*>, 3> extras = {
      std::vector<QGroupBox*>{infoFormatBox, infoSizeBox}, std::vector<QGroupBox*>{areaBox},
      std::vector<QGroupBox*>{profileBox}};
  auto* main = new QVBoxLayout(this);
  for (std::size_t k = 0; k < 3; ++k) {
    auto* layout = new QGridLayout(groups[k]);
    layout->addWidget(checks_[k], 0, 0);
    layout->addWidget(colours_[k], 0, 1);
    layout->addWidget(styles_[k], 0, 2);
    auto* row = new QHBoxLayout;
    for (QGroupBox* box : extras[k]) row->addWidget(box);
    // The row of format boxes spans the three columns used by the check box, colour and style
    // above it.
    layout->addLayout(row, 1, 0, 1, 3);
    main->addWidget(groups[k]);
  }
  auto* ok = NumberedButton(QStringLiteral("OK"), 1, this);
  ok->setDefault(true);
  auto* cancel = NumberedButton(QStringLiteral("ｷｬﾝｾﾙ"), 2, this);
  // OK and Cancel just end the dialog with a result code; the caller must fetch the values through
  // Result().
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  main->addLayout(buttons);

  // With the cursor at (500, 300) the dialog opens at (420, 316).
  move(QCursor::pos() + QPoint(kCursorOffsetX, kCursorOffsetY));
}

DocDisplaySetting CInfoModeDlg::Result() const {
  // Starting from the stored copy carries through fields that have no control here.
  DocDisplaySetting s = setting_;
  s.showInfoLeader = checks_[0]->isChecked();
  s.showMeasureLeader = checks_[1]->isChecked();
  s.showProfileLeader = checks_[2]->isChecked();
  s.infoLeaderColor = colours_[0]->GetColour();
  s.measureLeaderColor = colours_[1]->GetColour();
  s.profileLeaderColor = colours_[2]->GetColour();
  std::array<int, 3> styles{};
  for (std::size_t k = 0; k < 3; ++k) {
    // The selected entry's data is the style code. Without a selection or data,
    // kStyleWithoutSelection is stored, so unlike the radio groups the previous value is not kept.
    const QVariant code = styles_[k]->currentData();
    styles[k] = styles_[k]->currentIndex() >= 0 && code.isValid() ? code.toInt()
                                                                 : kStyleWithoutSelection;
  }
  s.infoLeaderStyle = styles[0];
  s.measureLeaderStyle = styles[1];
  s.profileLeaderStyle = styles[2];
  // The shift is undone after the fallback: id 2 gives 3, and with nothing checked a stored 9
  // becomes 8 and then 9 again.
  s.infoFormat = CheckedOr(infoFormat_, setting_.infoFormat - 1) + 1;
  s.infoSize = CheckedOr(infoSize_, setting_.infoSize);
  s.areaFormat = CheckedOr(areaFormat_, setting_.areaFormat);
  s.profileFormat = CheckedOr(profileFormat_, setting_.profileFormat);
  return s;
}
