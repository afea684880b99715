// The DM display dialogs on Qt's offscreen platform: the main dialog's group switches,
// "全てON" / "全てOFF", the scale boxes and the disabled groups; the class dialogs built
// from their row tables, their style lists, mark buttons, label rows, text styles and the
// record-attribute switch.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "basemaps/ui/CDispDmDlg.h"
#include "draw/controls/ui/ColorButton.h"
#include "draw/controls/ui/MarkButton.h"
#include "draw/ui/CCharSetDlg.h"
#include "platform/UiServices.h"

namespace {

// Drives the DM display dialogs through a fake target whose callbacks read and write one record in
// memory, so a test operates a real control and then looks at that record. A dialog reads the
// record with get and hands a changed copy to set, which counts a redraw only if the copy differs.
// Child dialogs and text styles go through runModal and textStyle, which the fake answers at once
// without opening a window. Controls are found by numeric object names, and ids map to groups or
// rows by a fixed offset.
constexpr int G11 = 0, G35 = 7, G71 = kDmGroupContours, G73 = kDmGroupControlPoints, G81 = kDmGroupAnnotations;

// The document's side: the record, how often a differing copy came back, the groups
// without data and the dialogs run.
struct Doc {
  // Starts with the defaults, on which the tests depend: group 0 hidden, group 1 shown.
  DmDispSetting record;
  int redraws = 0;
  // Sized up front because groupEmpty indexes it without a bounds check.
  std::vector<bool> empty = std::vector<bool>(kDmGroupCount, false);
  std::vector<std::string> opened;
  std::function<void(QDialog&)> onOpen;

  // The callbacks capture this, so the Doc must stay in place and outlive the dialogs built from
  // the target.
  DmDispTarget Target() {
    DmDispTarget t;
    t.get = [this] { return record; };
    t.set = [this](const DmDispSetting& s) {
      // Returning before the count is what keeps redraws at 2 when the all-off button is pressed a
      // second time.
      if (s == record) return;
      record = s;
      ++redraws;
    };
    t.groupEmpty = [this](int g) { return empty[static_cast<std::size_t>(g)]; };
    // Plays the user in the text style dialog: it turns the current text colour to 0x00FF00, and
    // the index where that value turns up shows which style the button edits.
    t.textStyle = [this](QWidget*, const TextStyleTarget& edit) {
      FontInfo f = edit.current();
      f.textColor = 0x00FF00;
      edit.change(f);
    };
    // Notes the id and title without calling exec(), so a click on a detail button returns instead
    // of blocking the test.
    t.runModal = [this](QDialog& d) {
      opened.push_back(d.objectName().toStdString() + " " + d.windowTitle().toStdString());
      if (onOpen) onOpen(d);
    };
    return t;
  }
};

// Finds the child of type T whose object name is the id in decimal. A missing one is reported with
// its id and null is returned, since gtest's fatal assertions need a function returning void.
template <typename T>
T* Control(QWidget& w, int id) {
  T* c = w.findChild<T*>(QString::number(id));
  EXPECT_NE(c, nullptr) << id;
  return c;
}

TEST(CDispDmDlg, GroupSwitchesAllOnOffAndScaleBoxes) {
  platform::ScopedRecordingUi ui;
  Doc doc;
  CDispDmDlg dialog(doc.Target());
  EXPECT_EQ(dialog.objectName(), "701");
  EXPECT_EQ(dialog.windowTitle(), "DMデータファイル（デジタルマッピング）");
  EXPECT_EQ(Control<QCheckBox>(dialog, 1039)->text(), "81 注記");
  EXPECT_TRUE(Control<QCheckBox>(dialog, 1022)->isChecked());
  EXPECT_FALSE(Control<QCheckBox>(dialog, 1021)->isChecked());
  Control<QCheckBox>(dialog, 1021)->click();
  EXPECT_EQ(doc.record.groupShown[G11], 1);
  EXPECT_EQ(doc.redraws, 1);
  Control<QPushButton>(dialog, 1091)->click();
  for (int v : doc.record.groupShown) EXPECT_EQ(v, 0);
  // All groups change in a single set call, so the count goes from 1 to 2 and not up by one per
  // group.
  EXPECT_EQ(doc.redraws, 2);
  Control<QPushButton>(dialog, 1091)->click();
  EXPECT_EQ(doc.redraws, 2) << "nothing changed, nothing redrawn";
  Control<QPushButton>(dialog, 1090)->click();
  for (int v : doc.record.groupShown) EXPECT_EQ(v, 1);
  EXPECT_TRUE(Control<QCheckBox>(dialog, 1030)->isChecked());

  QComboBox* smallest = Control<QComboBox>(dialog, 1231);
  EXPECT_EQ(smallest->currentText(), "100,000,000");
  smallest->setEditText("25000");
  // setEditText does not finish an edit, so the signal that Enter or a loss of focus would send is
  // emitted by hand.
  emit smallest->lineEdit()->editingFinished();
  EXPECT_EQ(smallest->currentText(), "25,000");
  EXPECT_EQ(doc.record.smallestScale, 25000.0);
  QComboBox* largest = Control<QComboBox>(dialog, 1232);
  largest->setEditText("");
  emit largest->lineEdit()->editingFinished();
  EXPECT_EQ(doc.record.largestScale, 0.0);
  Control<QCheckBox>(dialog, 1040)->click();
  EXPECT_EQ(doc.record.scaleLimited, 1);
}

TEST(CDispDmDlg, GroupsWithoutDataAreDisabled) {
  platform::ScopedRecordingUi ui;
  Doc doc;
  doc.empty.assign(kDmGroupCount, true);
  doc.empty[1] = false;
  CDispDmDlg dialog(doc.Target());
  for (int g = 0; g < kDmGroupCount; ++g) {
    EXPECT_EQ(Control<QCheckBox>(dialog, 1021 + g)->isEnabled(), g == 1) << g;
    EXPECT_EQ(Control<QPushButton>(dialog, 1071 + g)->isEnabled(), g == 1) << g;
  }
}

TEST(CDispDmDlg, EveryDetailButtonOpensItsClassDialog) {
  platform::ScopedRecordingUi ui;
  Doc doc;
  CDispDmDlg dialog(doc.Target());
  // Clicks in group order, so entry g of the expected list belongs to group g. Groups may share a
  // dialog number, as 34, 41 and 52 share 703, and then differ by title.
  for (int g = 0; g < kDmGroupCount; ++g) Control<QPushButton>(dialog, 1071 + g)->click();
  const std::vector<std::string> expected = {
      "702 11 境界・所属界", "710 21 道路", "711 22 道路施設", "709 23 鉄道", "705 24 鉄道施設", "704 30 建物",
      "703 34 建物の付属物", "708 35 建物記号", "703 41 公共施設", "705 42 その他の小物体", "714 51 水部",
      "703 52 水部に関する構造物等", "712 61 法面・構囲", "705 62 諸地・場地", "705 63 植生", "706 71 等高線",
      "705 72 変形地", "707 73 基準点", "713 81 注記"};
  EXPECT_EQ(doc.opened, expected);
}

TEST(CDispDmClassDlg, LineRowsStyleListsAndAStyleOutsideTheList) {
  platform::ScopedRecordingUi ui;
  Doc doc;
  doc.record.Row(G11, 2).style = 81;  // not among the first 25 styles
  CDispDmClassDlg dialog(doc.Target(), G11);
  EXPECT_EQ(Control<QCheckBox>(dialog, 1021)->text(), "1101 都道府県界");
  EXPECT_EQ(Control<QComboBox>(dialog, 1281)->count(), 25);
  EXPECT_EQ(Control<QComboBox>(dialog, 1283)->currentIndex(), -1);
  // Box 1021 + n switches row n, so 1026 is row 5. The click writes back the other rows too, which
  // is why row 2 loses its unlisted style 81.
  Control<QCheckBox>(dialog, 1026)->click();
  EXPECT_EQ(doc.record.Row(G11, 5).show, 0);
  EXPECT_EQ(doc.record.Row(G11, 2).style, 1) << "no selection stores style 1";
  Control<ColorButton>(dialog, 1071)->SetColour(0x00FF00);
  dialog.Apply();
  EXPECT_EQ(doc.record.Row(G11, 0).colour, 0x00FF00u);

  // List lengths depend on the group: 25 styles for group 0, 35 for group 3, and 10 in row 7 of
  // group 10.
  CDispDmClassDlg rail(doc.Target(), 3);
  EXPECT_EQ(Control<QComboBox>(rail, 1281)->count(), 35);
  CDispDmClassDlg water(doc.Target(), 10);
  EXPECT_EQ(Control<QComboBox>(water, 1288)->count(), 10);
  CDispDmClassDlg symbols(doc.Target(), G35);
  EXPECT_EQ(symbols.findChildren<QCheckBox*>().size(), 0);
  // In this group the first colour button, 1071, belongs to row 1, not row 0.
  Control<ColorButton>(symbols, 1071)->SetColour(0x0000FF);
  symbols.Apply();
  EXPECT_EQ(doc.record.Row(G35, 1).colour, 0x0000FFu);
}

TEST(CDispDmClassDlg, ControlPointsLabelsMarksTextStylesAndRecordedSwitch) {
  platform::ScopedRecordingUi ui;
  Doc doc;
  CDispDmClassDlg gcp(doc.Target(), G73);
  // Fourteen row boxes, 1021 to 1034, and the record-attribute switch 1035.
  EXPECT_EQ(gcp.findChildren<QCheckBox*>().size(), 15u);
  EXPECT_EQ(Control<MarkButton>(gcp, 1091)->GetCode(), 1002);
  Control<QCheckBox>(gcp, 1034)->click();
  EXPECT_EQ(doc.record.Row(G73, 13).show, 0);
  // Mark buttons count from 1091, so 1102 is row 11.
  Control<MarkButton>(gcp, 1102)->SetCode(1011);
  gcp.Apply();
  EXPECT_EQ(doc.record.Row(G73, 11).style, 1011);
  // The text styles sit in one array for all groups: this button reaches index 3, the one in the
  // annotation dialog below index 12.
  Control<QPushButton>(gcp, 1084)->click();
  EXPECT_EQ(doc.record.textStyles[3].textColor, 0x00FF00u);
  Control<QCheckBox>(gcp, 1035)->click();
  EXPECT_EQ(doc.record.recordedText[1], 0);

  CDispDmClassDlg contours(doc.Target(), G71);
  EXPECT_EQ(Control<QCheckBox>(contours, 1032)->text(), "注記レコードの縦横区分、\n文字列の方向、字大を使用する。");
  Control<QCheckBox>(contours, 1031)->click();
  EXPECT_EQ(doc.record.Row(G71, 10).show, 0);

  CDispDmClassDlg notes(doc.Target(), G81);
  Control<QPushButton>(notes, 1079)->click();
  EXPECT_EQ(doc.record.textStyles[12].textColor, 0x00FF00u);
  Control<QCheckBox>(notes, 1030)->click();
  EXPECT_EQ(doc.record.Row(G81, 9).show, 0);
  // Reset of a text style: the default of that index.
  TextStyleTarget captured;
  DmDispTarget t = doc.Target();
  // Keeps the edit target instead of using it, so the test can call reset itself while the dialog
  // that made it is alive. Style 12 is still green from the click above, which gives reset
  // something to undo.
  t.textStyle = [&captured](QWidget*, const TextStyleTarget& edit) { captured = edit; };
  CDispDmClassDlg again(t, G81);
  again.OnTextStyle(12);
  captured.reset();
  EXPECT_EQ(doc.record.textStyles[12], DmDispSetting{}.textStyles[12]);
}

}  // namespace
