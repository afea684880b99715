// The fundamental-data display dialogs on Qt's offscreen platform: every shape and name
// box against the switch it sets, the all-on and all-off buttons, disabled rows, the scale
// boxes, every detail button's class dialog, the class rows (line, brush and mark lists),
// and the text settings applied at once, reset, and put back by Cancel.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "basemaps/fgd/KbnFeatureType.h"
#include "basemaps/ui/CDispKbnDlg.h"
#include "draw/controls/ui/ColorButton.h"
#include "draw/controls/ui/MarkButton.h"
#include "draw/ui/CCharSetDlg.h"
#include "platform/UiServices.h"

namespace {

// The document's side: the record, how often a differing copy came back (the document
// compares the blocks byte for byte), the feature types present and the dialogs run.
struct Doc {
  // Tests that need a special starting state change this before they build the dialog.
  KbnDispSetting record;
  int redraws = 0;
  std::vector<int> presentTypes;
  // While true, no type is lacking and presentTypes is not consulted. With false and an empty
  // list, the search fails for any type, so all of them are lacking.
  bool allPresent = true;
  std::vector<std::string> opened;
  std::function<void(QDialog&)> onOpen;
  // Stands in for the text style dialog; while it is empty, a text button changes nothing.
  std::function<void(QWidget*, const TextStyleTarget&)> onText;

  // The lambdas read the Doc's members when called, so a test may replace onText after the dialog
  // is built. They hold this, so the Doc must outlive the dialog.
  KbnDispTarget Target() {
    KbnDispTarget t;
    t.get = [this] { return record; };
    t.set = [this](const KbnDispSetting& s) {
      // Compares the serialized blocks, not the members: a difference that does not reach the
      // block is neither stored nor counted.
      if (s.ToBlock() == record.ToBlock()) return;
      record = s;
      ++redraws;
    };
    t.lacksType = [this](int type) {
      return !allPresent && std::find(presentTypes.begin(), presentTypes.end(), type) == presentTypes.end();
    };
    t.textStyle = [this](QWidget* parent, const TextStyleTarget& edit) {
      if (onText) onText(parent, edit);
    };
    // Returns without running the dialog, so a loop can click through the detail buttons without
    // closing anything.
    t.runModal = [this](QDialog& d) {
      opened.push_back(d.objectName().toStdString() + " " + d.windowTitle().toStdString());
      if (onOpen) onOpen(d);
    };
    return t;
  }
};

// Looks up a child by type and by its id as object name. A miss is recorded as a failure with the
// id, and the null pointer still goes back to the caller.
template <typename T>
T* Control(QWidget& w, int id) {
  T* c = w.findChild<T*>(QString::number(id));
  EXPECT_NE(c, nullptr) << id;
  return c;
}

// The item rows: shape box and shape index, name box and name index (0 / -1: none).
struct BoxRow {
  int shapeBox;
  int shapeIndex;
  int nameBox;
  int nameIndex;
};
// Box ids run on in sequence, 1021 to 1043 for shapes and 1044 to 1061 for names, but the record's
// indexes do not: {1025, 8, 1045, 5} ties box 1025 to shapeShown[8] and box 1045 to nameShown[5].
// Shape index 17 has no row here.
constexpr BoxRow kBoxes[] = {
    {1021, 0, 0, -1},   {1022, 1, 0, -1},   {1023, 2, 1044, 0},  {1024, 7, 0, -1},   {1025, 8, 1045, 5},
    {1026, 18, 0, -1},  {1027, 19, 1046, 13}, {1028, 9, 1047, 6}, {1029, 21, 1048, 15}, {1030, 23, 1049, 17},
    {1031, 22, 1050, 16}, {1032, 20, 1051, 14}, {1033, 12, 1052, 9}, {1034, 16, 1053, 12}, {1035, 15, 1054, 11},
    {1036, 14, 0, -1},  {1037, 13, 1055, 10}, {1038, 4, 1056, 2}, {1039, 3, 1057, 1},  {1040, 5, 1058, 3},
    {1041, 6, 1059, 4}, {1042, 10, 1060, 7}, {1043, 11, 1061, 8},
};

}  // namespace

TEST(CDispKbnDlg, EveryBoxSetsItsSwitch) {
  platform::ScopedRecordingUi ui;
  Doc doc;
  CDispKbnDlg dialog(doc.Target());
  EXPECT_EQ(dialog.objectName(), "721");
  EXPECT_EQ(dialog.windowTitle(), "基盤地図");
  EXPECT_EQ(Control<QLabel>(dialog, 1171)->text(), "行政区画");
  EXPECT_EQ(Control<QLabel>(dialog, 1193)->text(), "測量の基準点");
  for (const BoxRow& r : kBoxes) {
    QCheckBox* shape = Control<QCheckBox>(dialog, r.shapeBox);
    EXPECT_EQ(shape->isChecked(), doc.record.shapeShown[static_cast<std::size_t>(r.shapeIndex)] != 0) << r.shapeBox;
    // Taken before the click because the expected value is the opposite of whatever default the
    // switch has.
    const int before = doc.record.shapeShown[static_cast<std::size_t>(r.shapeIndex)];
    shape->click();
    EXPECT_EQ(doc.record.shapeShown[static_cast<std::size_t>(r.shapeIndex)], 1 - before) << r.shapeBox;
    if (r.nameBox == 0) continue;
    Control<QCheckBox>(dialog, r.nameBox)->click();
    // Name switches start at 0, so a single click must give 1.
    EXPECT_EQ(doc.record.nameShown[static_cast<std::size_t>(r.nameIndex)], 1) << r.nameBox;
  }
  // One redraw per click: 23 shape boxes and 18 name boxes, as five rows have no name box.
  EXPECT_EQ(doc.redraws, 23 + 18);
  // Every switch but SBArea's was flipped; the names are all on now.
  KbnDispSetting flipped;
  for (std::size_t i = 0; i < flipped.shapeShown.size(); ++i) {
    if (i != kKbnShapeSBArea) flipped.shapeShown[i] = 1 - flipped.shapeShown[i];
  }
  // Comparing the whole array also catches a click that disturbed a switch already checked in the
  // loop.
  EXPECT_EQ(doc.record.shapeShown, flipped.shapeShown);
}

TEST(CDispKbnDlg, AllButtonsDisabledRowsAndScaleBoxes) {
  platform::ScopedRecordingUi ui;
  Doc doc;
  doc.allPresent = false;  // a background without sheets
  CDispKbnDlg dialog(doc.Target());
  for (const BoxRow& r : kBoxes) {
    EXPECT_FALSE(Control<QCheckBox>(dialog, r.shapeBox)->isEnabled()) << r.shapeBox;
    if (r.nameBox != 0) {
      EXPECT_FALSE(Control<QCheckBox>(dialog, r.nameBox)->isEnabled()) << r.nameBox;
    }
  }
  // Covers both runs of buttons: 1071 to 1093 open class dialogs, 1094 to 1111 edit text styles.
  for (int id = 1071; id <= 1111; ++id) EXPECT_FALSE(Control<QPushButton>(dialog, id)->isEnabled()) << id;
  // click() does nothing on a disabled button, so this also shows that the all-on button stays
  // usable when the rows are not.
  Control<QPushButton>(dialog, 1112)->click();
  for (int v : doc.record.shapeShown) EXPECT_EQ(v, 1) << "SBArea included";
  EXPECT_TRUE(Control<QCheckBox>(dialog, 1021)->isChecked()) << "disabled rows are checked too";
  const int redraws = doc.redraws;
  Control<QPushButton>(dialog, 1112)->click();
  EXPECT_EQ(doc.redraws, redraws) << "an equal record applies nothing";
  Control<QPushButton>(dialog, 1114)->click();
  for (int v : doc.record.nameShown) EXPECT_EQ(v, 1);
  Control<QPushButton>(dialog, 1115)->click();
  for (int v : doc.record.nameShown) EXPECT_EQ(v, 0);
  Control<QPushButton>(dialog, 1113)->click();
  for (int v : doc.record.shapeShown) EXPECT_EQ(v, 0);
  EXPECT_FALSE(Control<QCheckBox>(dialog, 1043)->isChecked());

  // Typed denominators are cut toward zero and shown with thousands commas.
  struct Typed {
    int box;
    const char* text;
    double stored;
    const char* shown;
  };
  // The rows run in order on one dialog, so the empty text must replace the 1234 stored just
  // before it, and "abc" the 25000. 1234.9 gives 1234, not 1235, and 9999999999 is held at
  // 2147483647, the largest signed 32-bit value. A null shown text skips the display check.
  const Typed typed[] = {
      {1231, "25000", 25000, "25,000"},      {1232, "1234.9", 1234, "1,234"},
      {1232, "", 0, "0"},                    {1231, "abc", 0, "0"},
      {1231, "9999999999", 2147483647, nullptr},
  };
  for (const Typed& t : typed) {
    QComboBox* box = Control<QComboBox>(dialog, t.box);
    box->setEditText(QString::fromUtf8(t.text));
    // Setting the text in code leaves the edit unfinished; the dialog takes the number over on
    // this signal.
    emit box->lineEdit()->editingFinished();
    EXPECT_EQ(t.box == 1231 ? doc.record.minScaleDenominator : doc.record.maxScaleDenominator, t.stored) << t.text;
    if (t.shown != nullptr) {
      EXPECT_EQ(box->currentText().toStdString(), t.shown) << t.text;
    }
  }
  Control<QCheckBox>(dialog, 1062)->click();
  EXPECT_EQ(doc.record.scaleLimited, 1);
}

TEST(CDispKbnDlg, EveryDetailButtonOpensItsClassDialog) {
  platform::ScopedRecordingUi ui;
  Doc doc;
  CDispKbnDlg dialog(doc.Target());
  // The ids ascend with the expected list, so 1071 + n must open entry n. Items can share a dialog
  // number, as 1071, 1072 and 1074 share 722, and the title tells them apart.
  for (int id = 1071; id <= 1093; ++id) Control<QPushButton>(dialog, id)->click();
  const std::vector<std::string> want = {
      "722 行政区画", "722 行政区画界線", "723 行政区画代表点", "722 町字の境界線", "723 町字の代表点",
      "732 街区の境界線", "723 街区の代表点", "727 海岸線", "736 水涯線", "738 水部構造物線", "737 水部構造物面",
      "735 水域", "730 軌道の中心線", "734 道路縁", "733 道路構成線", "732 道路域分割線", "731 道路域",
      "725 建築物の外周線", "724 建築物", "726 等高線（計曲線）", "726 等高線（主曲線）", "728 標高点",
      "729 測量の基準点"};
  EXPECT_EQ(doc.opened, want);
  EXPECT_EQ(doc.redraws, 0) << "opening changes nothing";
}

TEST(CDispKbnDlg, ClassDialogRowsRewriteTheirEntries) {
  platform::ScopedRecordingUi ui;
  Doc doc;
  // A code no line list holds, as a work file may bring it.
  doc.record.Class(kKbnTableCstline, 3).style = 11;
  doc.record.Class(kKbnTableCstline, 2).shown = 0;
  {
    // The class dialog is chosen by the id of its detail button: 1078 is the eighth and opens 727.
    CDispKbnClassDlg cstline(doc.Target(), 1078);
    EXPECT_EQ(cstline.objectName(), "727");
    EXPECT_EQ(Control<QCheckBox>(cstline, 1021)->text(), "海岸線");
    EXPECT_EQ(Control<QCheckBox>(cstline, 1031)->text(), "敷石斜坂");
    // Row boxes start at 1021, so 1031 is the last of eleven rows and 1032 must not exist.
    EXPECT_EQ(cstline.findChild<QCheckBox*>("1032"), nullptr);
    EXPECT_EQ(Control<QComboBox>(cstline, 1284)->currentIndex(), -1) << "code 11 is in no list";
    EXPECT_EQ(Control<QComboBox>(cstline, 1281)->count(), 10);
    Control<ColorButton>(cstline, 1071)->SetColour(0x123456);
    cstline.Apply();  // what the colour button's change does
    // Apply rewrites the whole set of rows, not just the edited one: row 0 takes the colour, row 3
    // gives up code 11 for 1, and row 2 stays hidden.
    EXPECT_EQ(doc.record.Class(kKbnTableCstline, 0).color, 0x123456u);
    EXPECT_EQ(doc.record.Class(kKbnTableCstline, 3).style, 1) << "no selection stores 1";
    EXPECT_EQ(doc.record.Class(kKbnTableCstline, 2).shown, 0);
    Control<QCheckBox>(cstline, 1023)->click();
    EXPECT_EQ(doc.record.Class(kKbnTableCstline, 2).shown, 1);
  }
  {
    // Intermediate contours edit entries 4-7 of the contour table.
    CDispKbnClassDlg cnr2(doc.Target(), 1091);
    EXPECT_EQ(Control<QCheckBox>(cnr2, 1021)->text(), "主曲線（一般等高線）");
    // Box 1024 is row 3 of this dialog and so entry 4 + 3 = 7 of the table. Entry 3 lies outside
    // the dialog's range and must stay shown.
    Control<QCheckBox>(cnr2, 1024)->click();
    EXPECT_EQ(doc.record.Class(kKbnTableCntr, 7).shown, 0);
    EXPECT_EQ(doc.record.Class(kKbnTableCntr, 3).shown, 1);
  }
  {
    // Brushes: the position is the code; a list of 12.
    CDispKbnClassDlg water(doc.Target(), 1082);
    QComboBox* brush = Control<QComboBox>(water, 1281);
    EXPECT_EQ(brush->count(), 12);
    EXPECT_EQ(brush->currentIndex(), doc.record.Class(kKbnTableWA, 0).style);
    brush->setCurrentIndex(5);
    // Qt sends activated only for a choice made by the user, so after setCurrentIndex the test
    // emits it itself.
    emit brush->activated(5);
    EXPECT_EQ(doc.record.Class(kKbnTableWA, 0).style, 5);
  }
  {
    // Marks, and a single-class item without a check box that keeps its switch.
    doc.record.Class(kKbnTableAdmPt, 0).shown = 0;
    CDispKbnClassDlg admPt(doc.Target(), 1073);
    EXPECT_EQ(admPt.findChild<QCheckBox*>("1021"), nullptr);
    MarkButton* mark = Control<MarkButton>(admPt, 1081);
    EXPECT_EQ(mark->GetCode(), 20);
    mark->SetCode(7);
    // With no check box there is no widget to read the switch from, so Apply has to carry the
    // stored 0 over.
    admPt.Apply();
    EXPECT_EQ(doc.record.Class(kKbnTableAdmPt, 0).style, 7);
    EXPECT_EQ(doc.record.Class(kKbnTableAdmPt, 0).shown, 0);
  }
  {
    CDispKbnClassDlg admArea(doc.Target(), 1071);
    EXPECT_EQ(admArea.findChild<QCheckBox*>("1029"), nullptr) << "eight rows";
    // The line list differs by item: 25 entries here, 35 for the rail item below, 10 for the
    // coastline above.
    EXPECT_EQ(Control<QComboBox>(admArea, 1281)->count(), 25);
    CDispKbnClassDlg rail(doc.Target(), 1083);
    EXPECT_EQ(Control<QComboBox>(rail, 1281)->count(), 35);
  }
}

TEST(CDispKbnDlg, TextSettingsApplyAtOnceResetAndCancelExactly) {
  platform::ScopedRecordingUi ui;
  Doc doc;
  // Height and colour are moved away from the values checked after the reset, so both the reset
  // and the later Cancel have a visible effect.
  FontInfo start = doc.record.nameFont[kKbnNameCntrIndex];
  start.textColor = 0x010203;
  start.font.height = -20;
  doc.record.nameFont[kKbnNameCntrIndex] = start;
  // Runs inside the button's click, using the real text dialog on the target it was given, so its
  // checks are done before click() returns.
  doc.onText = [&doc](QWidget* parent, const TextStyleTarget& edit) {
    CCharSetDlg text(parent, edit, false);
    text.OnReset();
    // Read from the record while the text dialog is still open, which shows that the reset is
    // applied at once and does not wait for OK.
    const FontInfo reset = doc.record.nameFont[kKbnNameCntrIndex];
    EXPECT_EQ(reset.font.height, -13);
    EXPECT_NE(reset.font.italic, 0);
    EXPECT_EQ(reset.backMode, FontInfo::kBackOpaque);
    EXPECT_EQ(reset.horzPlace, 1);
    EXPECT_EQ(reset.vertPlace, 1);
    EXPECT_EQ(reset.textColor, 0x6080A4u);
    text.reject();
  };
  CDispKbnDlg dialog(doc.Target());
  Control<QPushButton>(dialog, 1108)->click();
  EXPECT_EQ(dialog.EditedNameIndex(), kKbnNameCntrIndex);
  EXPECT_TRUE(doc.record.nameFont[kKbnNameCntrIndex] == start) << "Cancel puts back the style it started from";
  // One redraw for the reset and one for putting the style back; opening the text dialog adds
  // none.
  EXPECT_EQ(doc.redraws, 2);

  // Every text button edits its own item's style.
  const std::pair<int, int> buttons[] = {{1094, 0}, {1095, 5}, {1096, 13}, {1097, 6},  {1098, 15}, {1099, 17},
                                         {1100, 16}, {1101, 14}, {1102, 9}, {1103, 12}, {1104, 11}, {1105, 10},
                                         {1106, 2},  {1107, 1},  {1108, 3}, {1109, 4},  {1110, 7},  {1111, 8}};
  // The dialog built above picks up this new callback, because the target looks at onText on each
  // call.
  doc.onText = [](QWidget*, const TextStyleTarget& edit) {
    FontInfo f = edit.current();
    f.textColor = 0x00FF00;
    edit.change(f);
  };
  // Text buttons follow the order of the name boxes in kBoxes, 50 ids higher: button 1095 and name
  // box 1045 both mean index 5.
  for (const auto& [button, name] : buttons) {
    Control<QPushButton>(dialog, button)->click();
    EXPECT_EQ(dialog.EditedNameIndex(), name) << button;
    EXPECT_EQ(doc.record.nameFont[static_cast<std::size_t>(name)].textColor, 0x00FF00u) << button;
  }
}
