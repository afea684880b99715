// The colour classification dialogs on the offscreen platform: the class-range dialog's equal
// intervals, order check, preview, Cancel and settings files; the unique-value dialog's
// collection, sorting, heading row, colours, names, editing and limits; the class editors'
// byte limits. The field pickers are the real ones, answered by a click on a heading.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QSlider>
#include <QCursor>

#include <memory>
#include <string>
#include <vector>

#include "attributes/ui/FieldPickers.h"
#include "common/ColorRamp.h"
#include "draw/GenDraw.h"
#include "draw/MarkTables.h"
#include "draw/controls/ui/ColorButton.h"
#include "layers/Gen.h"
#include "platform/TextCodec.h"
#include "platform/UiServices.h"
#include "tests/layers/LayerFixtures.h"
#include "tests/support/ModalDialogs.h"
#include "tests/support/TestSupport.h"
#include "thematic/ui/CRankClassDlg.h"
#include "thematic/ui/CRankUniqueDlg.h"
#include "thematic/ui/CRankUniqueItemDlg.h"
#include "thematic/ui/RankUniqueListBox.h"

namespace {

using platform::ScopedRecordingUi;
using testsupport::OnDialog;

// Attribute column of the title text (the user id is column 0).
constexpr int kTitleColumn = 1;
// Column 2 is fields[1] of a record, since the user id takes column 0. The tests put numbers as
// text there to have a field to classify, and its heading is 登録日.
constexpr int kSecondTextColumn = 2;
// The display colour of the object, offered as a field; its values are the colours in decimal.
constexpr int kColourColumn = 10;

// A point layer with a drawer whose objects carry the titles and second texts given.
void FillPoints(Gen& layer, const std::vector<std::string>& titles, const std::vector<std::string>& seconds = {}) {
  layer.SetGeometryKind(kKindPoint);
  // An empty record at index 0, so that the object with id 1 finds its attributes at index 1 and
  // so on. Without it ids and records would be one apart.
  layer.Attributes().emplace_back();
  for (std::size_t i = 0; i < titles.size(); ++i) {
    GenPoint p;
    p.id = static_cast<int>(i) + 1;
    p.x = 139.0 + 0.001 * static_cast<double>(i);
    p.y = 35.0;
    // Colours 0x10, 0x20, 0x30 and so on differ from point to point, which the display colour test
    // needs to get one class per point.
    p.colour = 0x000010u * static_cast<std::uint32_t>(i + 1);
    p.symbol = 1;
    layer.AppendPoint(p);
    GENATR record = layerfixtures::Record(titles[i]);
    // Points beyond the end of seconds keep the second text that the fixture's record came with.
    if (i < seconds.size()) record.fields[1] = seconds[i];
    layer.Attributes().push_back(record);
  }
  layer.SetDrawer(std::make_unique<GenDraw>(&layer, nullptr, nullptr));
  // The tests dereference the layer's rank setting, some before any dialog is open, so it has to
  // exist from here on.
  layer.EnsureRankSetting();
}

// Answers the next field picker with a click on heading column.
void PickColumn(int column) {
  // Must be called before the method that opens the picker, because the tests use the chosen field
  // as soon as that method returns. The cast is unchecked: the dialog named 531 has to be a
  // FieldPickerDlg.
  OnDialog("531", [column](QWidget* w) { static_cast<FieldPickerDlg*>(w)->OnHeading(column); });
}

// Finds a control by its id, which the dialogs give it in decimal as object name. A wrong id or a
// wrong widget type is recorded as a failure that shows the id.
template <typename T>
T* Child(QWidget& dialog, int id) {
  T* child = dialog.findChild<T*>(QString::number(id));
  EXPECT_NE(child, nullptr) << id;
  return child;
}

std::string Text(QWidget& dialog, int id) { return Child<QLineEdit>(dialog, id)->text().toStdString(); }

// Reads the boundary edits from the top down. Their ids are consecutive, and count classes have
// count + 1 boundaries, hence the inclusive end of the loop.
std::vector<std::string> Bounds(CRankClassDlg& dialog, int count) {
  std::vector<std::string> out;
  for (int i = 0; i <= count; ++i) out.push_back(Text(dialog, CRankClassDlg::kFirstBound + i));
  return out;
}

// The hook keeps a reference to repaints, so the counter has to outlive the dialog that gets these
// hooks.
RankDialogHooks CountingHooks(int& repaints) {
  RankDialogHooks hooks;
  hooks.repaint = [&repaints](KivData&) { ++repaints; };
  return hooks;
}

TEST(RankClassDlg, EqualIntervalsOf3_2To17_8InFiveClassesAndTheRampOfTheNewCount) {
  ScopedRecordingUi ui;
  Gen layer;
  // The extremes 3.2 and 17.8 are rounded outwards to 3 and 18 before the range is divided; the
  // two values between them do not matter.
  FillPoints(layer, {"a", "b", "c", "d"}, {"3.2", "17.8", "10", "7.5"});
  int repaints = 0;
  CRankClassDlg dialog(layer, FontInfo{}, FontInfo{}, CountingHooks(repaints));
  EXPECT_EQ(dialog.objectName(), "453");
  // -1 stands for no field chosen; 0 could not, being a column of its own.
  EXPECT_EQ(dialog.Field(), -1);
  PickColumn(kSecondTextColumn);
  dialog.OnChooseField();
  EXPECT_EQ(dialog.Field(), kSecondTextColumn);
  EXPECT_EQ(dialog.Source(), 0);
  EXPECT_EQ(Text(dialog, CRankClassDlg::kFieldName), "登録日");
  EXPECT_EQ(Text(dialog, CRankClassDlg::kTitle), "登録日") << "the field name becomes the title";
  // Ten classes from 3 to 18 at first.
  EXPECT_EQ(Text(dialog, CRankClassDlg::kFirstBound), "18");
  EXPECT_EQ(Text(dialog, CRankClassDlg::kFirstBound + 10), "3");

  // Five classes: the first colour and the old tenth colour become the ends of the ramp.
  Child<QComboBox>(dialog, CRankClassDlg::kCountList)->setCurrentIndex(4);
  // The list starts at one class, so index 4 means five: (18 - 3) / 5 gives steps of 3.
  EXPECT_EQ(dialog.Count(), 5);
  EXPECT_EQ(Bounds(dialog, 5), (std::vector<std::string>{"18", "15", "12", "9", "6", "3"}));
  // Red is the lowest byte of a colour, so 0x6060FF has red 255. The colour buttons are numbered
  // from 1071, which makes 1075 the fifth and last class.
  EXPECT_EQ(Child<ColorButton>(dialog, 1071)->GetColour(), 0x6060FFu) << "RGB(255,96,96)";
  EXPECT_EQ(Child<ColorButton>(dialog, 1075)->GetColour(), 0xE0E080u) << "RGB(128,224,224)";
  // Five classes show five colour buttons but six boundary edits, so the buttons end at 1075 and
  // the edits at 1126. The dialog is never shown here; isVisibleTo tells what would be visible if
  // it were.
  EXPECT_FALSE(Child<ColorButton>(dialog, 1076)->isVisibleTo(&dialog));
  EXPECT_TRUE(Child<QLineEdit>(dialog, 1126)->isVisibleTo(&dialog));
  EXPECT_FALSE(Child<QLineEdit>(dialog, 1127)->isVisibleTo(&dialog));

  // One decimal writes every boundary again with it.
  Child<QComboBox>(dialog, CRankClassDlg::kDecimalsList)->setCurrentIndex(1);
  EXPECT_EQ(Bounds(dialog, 5), (std::vector<std::string>{"18.0", "15.0", "12.0", "9.0", "6.0", "3.0"}));

  // ReadSettings fills a record of the test's own from the controls. Nothing is previewed or
  // accepted, so the repaint count is still 0 at the end.
  auto record = NewRankSetting();
  ASSERT_TRUE(dialog.ReadSettings(*record));
  EXPECT_EQ(record->count, 5);
  EXPECT_EQ(record->decimal, 1);
  // Boundaries are stored from the highest down, so the last of the six, at index 5, is the
  // lowest.
  EXPECT_EQ(record->bounds[5], 3.0);
  EXPECT_EQ(record->alpha, 255) << "point classes are opaque";
  EXPECT_EQ(record->styles[4], record->style);
  EXPECT_TRUE(ui.shown().empty());
  EXPECT_EQ(repaints, 0);
}

// ReadSettings is the gate for the dialog's input: it returns false and shows a single message
// when no field is chosen or when the boundaries do not fall in order.
TEST(RankClassDlg, TheOrderCheckAndTheMissingKey) {
  ScopedRecordingUi ui;
  Gen layer;
  FillPoints(layer, {"a"}, {"5"});
  int repaints = 0;
  CRankClassDlg dialog(layer, FontInfo{}, FontInfo{}, CountingHooks(repaints));
  auto record = NewRankSetting();
  EXPECT_FALSE(dialog.ReadSettings(*record));
  EXPECT_EQ(ui.Texts(), (std::vector<std::string>{"項目を選択して下さい。"}));

  PickColumn(kSecondTextColumn);
  dialog.OnChooseField();
  // Index 2 is three classes, so all four texts of a row below are in use.
  Child<QComboBox>(dialog, CRankClassDlg::kCountList)->setCurrentIndex(2);
  // The last row is checked as 0, -1, -2, -3 and falls strictly. In the first row the equal pair
  // 100, 100 passes at the top, while the second row fails for its equal pair 50, 50 further down.
  const struct {
    const char* bounds[4];
    bool accepted;
  } cases[] = {
      {{"100", "100", "50", "0"}, true},   // the top two may be equal
      {{"100", "50", "50", "0"}, false},   // later ones must fall strictly
      {{"50", "100", "20", "0"}, false},   // the second above the first
      {{"100", "80", "90", "0"}, false},
      {{"x", "-1", "-2", "-3"}, true},     // a text that is no number reads as 0
  };
  for (const auto& c : cases) {
    // The recorder collects messages until it is cleared; without this an accepted case would
    // still see the message of the refused one before it.
    ui.Clear();
    for (int i = 0; i < 4; ++i) {
      Child<QLineEdit>(dialog, CRankClassDlg::kFirstBound + i)->setText(QString::fromUtf8(c.bounds[i]));
    }
    // A new record for each case, so that whatever a refused read has written does not reach the
    // next one.
    record = NewRankSetting();
    EXPECT_EQ(dialog.ReadSettings(*record), c.accepted) << c.bounds[1] << " " << c.bounds[2];
    EXPECT_EQ(ui.Texts(), c.accepted ? std::vector<std::string>{}
                                     : std::vector<std::string>{"分類区分の値の大小が不正です。"});
  }
}

// Follows one layer through three dialogs: previews then Cancel, OK, and Cancel without a preview.
// The layer's rank setting, the classes of its objects, their visibility and the repaint count
// must agree after each.
TEST(RankClassDlg, PreviewsAreUndoneByCancelAndOkKeepsTheClasses) {
  ScopedRecordingUi ui;
  Gen layer;
  FillPoints(layer, {"a", "b"}, {"0", "100"});
  // A copy and not a reference, because the previews change the layer's own setting.
  const RankSetting before = *layer.GetRankSetting();
  int repaints = 0;
  {
    CRankClassDlg dialog(layer, FontInfo{}, FontInfo{}, CountingHooks(repaints));
    PickColumn(kSecondTextColumn);
    dialog.OnChooseField();
    dialog.OnPreview();
    EXPECT_TRUE(layer.AreClassesShown());
    EXPECT_EQ(layer.GetRankSetting()->item1, kSecondTextColumn);
    Child<QComboBox>(dialog, CRankClassDlg::kCountList)->setCurrentIndex(1);
    dialog.OnPreview();
    EXPECT_EQ(dialog.AppliedCount(), 2);
    // One repaint for each of the two previews, the first with ten classes and the second with
    // two.
    EXPECT_EQ(repaints, 2);
    EXPECT_EQ(layer.GetRankSetting()->count, 2);
    // classColour is -1 as long as an object has no class, so any other value shows that the
    // preview reached the objects.
    EXPECT_NE(layer.Point(1).classColour, -1) << "the objects were classified";
    dialog.reject();
  }
  EXPECT_FALSE(layer.AreClassesShown()) << "hidden again as at opening";
  EXPECT_TRUE(*layer.GetRankSetting() == before);
  EXPECT_EQ(layer.Point(1).classColour, -1);
  // Cancel repaints once more, since the previewed classes have to disappear from the map.
  EXPECT_EQ(repaints, 3);

  // OK applies and shows; a second dialog starts from the record and cancels without a
  // preview, touching nothing.
  {
    CRankClassDlg dialog(layer, FontInfo{}, FontInfo{}, CountingHooks(repaints));
    PickColumn(kSecondTextColumn);
    dialog.OnChooseField();
    Child<QLineEdit>(dialog, CRankClassDlg::kUnit)->setText(QStringLiteral("人"));
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
  }
  EXPECT_TRUE(layer.AreClassesShown());
  EXPECT_EQ(layer.GetRankSetting()->unit, "人");
  // The count after OK is the base for the last dialog: if it is unchanged at the end, a Cancel
  // without a preview did not repaint.
  const int afterOk = repaints;
  {
    CRankClassDlg dialog(layer, FontInfo{}, FontInfo{}, CountingHooks(repaints));
    EXPECT_EQ(dialog.Field(), kSecondTextColumn);
    EXPECT_EQ(Text(dialog, CRankClassDlg::kUnit), "人");
    // The field, the unit and the boundaries come from the setting that OK left; the values 0 and
    // 100 put 100 at the top.
    EXPECT_EQ(Text(dialog, CRankClassDlg::kFirstBound), "100");
    dialog.reject();
  }
  EXPECT_TRUE(layer.AreClassesShown());
  EXPECT_EQ(repaints, afterOk);
}

// Loads three files into one dialog. The order matters: the refused files come first, while the
// dialog is still empty, so that field -1 and an empty title prove that nothing was taken over.
TEST(RankClassDlg, SettingsFilesOfAnotherKindOrAMissingFieldLeaveTheDialogAsItWas) {
  ScopedRecordingUi ui;
  testsupport::TempDir dir;
  Gen layer;
  FillPoints(layer, {"a"}, {"5"});
  int repaints = 0;
  CRankClassDlg dialog(layer, FontInfo{}, FontInfo{}, CountingHooks(repaints));
  const auto write = [&](const char* name, const std::string& text) {
    const std::string path = (dir.path() / name).string();
    // Settings files are read as CP932, while the texts in this source are UTF-8.
    testsupport::WriteFileBytes(path, platform::Cp932FromUtf8(text));
    return path;
  };
  // Each row is a colour and a boundary. Three rows make two classes, because the last one
  // supplies the lowest boundary.
  const std::string rows = "# R, G, B, 分類値\n255, 0, 0, 100\n0, 0, 255, 50\n0, 0, 0, 0\n";
  // The first file names column 40, which the layer does not have, and is dropped without a
  // message. The second is of type 1, the unique values, and is refused with one.
  const struct {
    const char* name;
    std::string text;
    const char* message;  // nullptr: none
    bool taken;
  } cases[] = {
      {"beyond.txt", "type = 0\nitem1 = 40\ntitle = \"遠い\"\n" + rows, nullptr, false},
      {"unique.txt", "type = 1\nitem1 = 1\n# R, G, B, style,名称1,名称2,凡例\n1, 2, 3, 1,a,,a\n",
       "色分け設定ファイルは、種別分けです。", false},
      {"good.txt", "type = 0\nitem1 = 2\ndecimal = 1\nunit = \"m\"\ntitle = \"高さ\"\n" + rows, nullptr, true},
  };
  for (const auto& c : cases) {
    ui.Clear();
    // The scripted path is what OnLoad gets as the user's choice of file, so it has to be set
    // before the call.
    ui.ScriptFiles({write(c.name, c.text)});
    dialog.OnLoad();
    EXPECT_EQ(ui.Texts(), c.message ? std::vector<std::string>{c.message} : std::vector<std::string>{}) << c.name;
    EXPECT_EQ(dialog.Field(), c.taken ? 2 : -1) << c.name;
    EXPECT_EQ(Text(dialog, CRankClassDlg::kTitle), c.taken ? "高さ" : "") << c.name;
  }
  EXPECT_EQ(dialog.Count(), 2);
  // decimal = 1 in the file applies to the boundaries as well: 50 is shown as 50.0.
  EXPECT_EQ(Bounds(dialog, 2), (std::vector<std::string>{"100.0", "50.0", "0.0"}));
  // Button 1072 belongs to the second class, whose row is 0, 0, 255; with blue in the highest byte
  // this is 0xFF0000.
  EXPECT_EQ(Child<ColorButton>(dialog, 1072)->GetColour(), 0xFF0000u) << "blue";
  EXPECT_EQ(Text(dialog, CRankClassDlg::kUnit), "m");
}

// --- Unique values -------------------------------------------------------------------------

std::vector<std::string> Values(const CRankUniqueDlg& dialog) {
  // Starts with row 0, the heading row, so the expected lists begin with the name of the field and
  // the first class is row 1.
  std::vector<std::string> out;
  for (int i = 0; i < dialog.RowCount(); ++i) out.push_back(dialog.Row(i).text);
  return out;
}

bool Enabled(QWidget& dialog, int id) { return Child<QAbstractButton>(dialog, id)->isEnabled(); }

// Replaces the selection with the given rows; row 0 is the heading.
void Select(CRankUniqueDlg& dialog, std::initializer_list<int> rows) {
  dialog.List()->clearSelection();
  for (int r : rows) dialog.List()->item(r)->setSelected(true);
}

TEST(RankUniqueDlg, ATextFieldIsSortedByBytesWithRandomColoursAndItsValuesAsNames) {
  ScopedRecordingUi ui;
  Gen layer;
  // Four points but three different titles. In byte order the capitals come first: A is 0x41, B is
  // 0x42 and b is 0x62.
  FillPoints(layer, {"b", "A", "B", "b"});
  int repaints = 0;
  CRankUniqueDlg dialog(layer, FontInfo{}, FontInfo{}, CountingHooks(repaints));
  EXPECT_EQ(dialog.RowCount(), 0);
  EXPECT_FALSE(Enabled(dialog, CRankUniqueDlg::kSecondKey));
  EXPECT_FALSE(Enabled(dialog, CRankUniqueDlg::kAdd));
  PickColumn(kTitleColumn);
  dialog.OnChooseFirstKey();
  ASSERT_EQ(Values(dialog), (std::vector<std::string>{"タイトル", "A", "B", "b"}));
  // The heading row holds the field's name as its text and a fixed heading as its legend name, and
  // it has no sample to draw.
  EXPECT_EQ(dialog.Row(0).legendName, "凡例名");
  EXPECT_EQ(dialog.Row(0).style, kLegendNoStyle);
  EXPECT_EQ(Text(dialog, CRankUniqueDlg::kFirstName), "タイトル");
  EXPECT_EQ(Text(dialog, CRankUniqueDlg::kTitle), "タイトル");
  for (int i = 0; i < dialog.RowCount(); ++i) {
    const std::uint32_t c = dialog.Row(i).colour;
    // The colours are random, so the test can check the range of a channel, 16 to 255, but no
    // exact colour.
    for (int shift : {0, 8, 16}) {
      const std::uint32_t channel = (c >> shift) & 0xFF;
      EXPECT_GE(channel, 16u);
      EXPECT_LE(channel, 255u);
    }
    // The heading row is left out, as its legend name differs from its text.
    if (i > 0) {
      EXPECT_EQ(dialog.Row(i).legendName, dialog.Row(i).text);
    }
  }
  EXPECT_EQ(dialog.List()->count(), 4);
  EXPECT_TRUE(Enabled(dialog, CRankUniqueDlg::kSecondKey));
  EXPECT_TRUE(Enabled(dialog, CRankUniqueDlg::kAdd));
  EXPECT_TRUE(Enabled(dialog, CRankUniqueDlg::kPreview));

  // OK applies the classes in list order.
  dialog.accept();
  // The setting does not contain the heading row, so class k of the setting is row k + 1 of the
  // dialog: four rows give a count of 3, and colors[1] is the colour of row 2.
  const RankSetting& record = *layer.GetRankSetting();
  EXPECT_EQ(record.type, 1);
  EXPECT_EQ(record.count, 3);
  EXPECT_EQ(record.values1[0], "A");
  EXPECT_EQ(record.values1[2], "b");
  EXPECT_EQ(record.colors[1], dialog.Row(2).colour);
  EXPECT_EQ(record.alpha, 255);
  EXPECT_TRUE(layer.AreClassesShown());
  // The first point has the title b, which is the last class and therefore row 3.
  EXPECT_EQ(layer.Point(1).classColour, static_cast<std::int32_t>(dialog.Row(3).colour)) << "b";
}

// The limit is 1,000 classes. A choice that goes beyond it must leave the keys, their names and
// the rows as they were.
TEST(RankUniqueDlg, AThousandValuesAreTakenAndOneMoreIsRefused) {
  ScopedRecordingUi ui;
  std::vector<std::string> titles;
  std::vector<std::string> seconds;
  for (int i = 0; i < 1001; ++i) {
    // min(i, 999) repeats the last title: 1,001 points have exactly 1,000 different titles, while
    // their second texts are all different.
    titles.push_back("t" + std::to_string(std::min(i, 999)));
    seconds.push_back("s" + std::to_string(i));
  }
  Gen layer;
  FillPoints(layer, titles, seconds);
  int repaints = 0;
  CRankUniqueDlg dialog(layer, FontInfo{}, FontInfo{}, CountingHooks(repaints));
  PickColumn(kTitleColumn);
  dialog.OnChooseFirstKey();
  EXPECT_TRUE(ui.Texts().empty());
  EXPECT_EQ(dialog.RowCount(), 1001) << "a thousand classes and the heading";
  EXPECT_EQ(dialog.Row(1).text, "t0");
  EXPECT_EQ(dialog.Row(1000).text, "t999");
  EXPECT_TRUE(Enabled(dialog, CRankUniqueDlg::kAdd) == false) << "1,001 rows leave no room";

  PickColumn(kSecondTextColumn);
  dialog.OnChooseFirstKey();
  EXPECT_EQ(ui.Texts(), (std::vector<std::string>{"1000 種類を越える固有値はサポートしていません。"}));
  // The refused field had 1,001 values; the title field stays the first key, with its rows and its
  // name.
  EXPECT_EQ(dialog.FirstKey(), kTitleColumn);
  EXPECT_EQ(dialog.RowCount(), 1001);
  EXPECT_EQ(Text(dialog, CRankUniqueDlg::kFirstName), "タイトル");

  // The second key would make 1,001 pairs: refused the same way.
  ui.Clear();
  // t999 occurs with both s999 and s1000, so there are 1,001 pairs although the titles alone are
  // within the limit.
  PickColumn(kSecondTextColumn);
  dialog.OnChooseSecondKey();
  EXPECT_EQ(ui.Texts().size(), 1u);
  EXPECT_EQ(dialog.SecondKey(), -1);
  EXPECT_EQ(Text(dialog, CRankUniqueDlg::kSecondName), "");
  // After both refusals the dialog still delivers the 1,000 classes of the first key.
  auto record = NewRankSetting();
  ASSERT_TRUE(dialog.ReadSettings(*record));
  EXPECT_EQ(record->count, 1000);
}

// The heading row can be selected like any other, but it must never move or be deleted, and
// classes must not move above it.
TEST(RankUniqueDlg, TheHeadingRowAloneDisablesTheRowButtonsAndStaysOnTop) {
  ScopedRecordingUi ui;
  Gen layer;
  FillPoints(layer, {"x", "y", "z"});
  int repaints = 0;
  CRankUniqueDlg dialog(layer, FontInfo{}, FontInfo{}, CountingHooks(repaints));
  PickColumn(kTitleColumn);
  dialog.OnChooseFirstKey();
  // Delete is kept at index 0 because it works on several rows at once; the other three need a
  // single class row, which is why the inner loop below starts at 1.
  const int rowButtons[] = {CRankUniqueDlg::kDelete, CRankUniqueDlg::kChange, CRankUniqueDlg::kUp,
                            CRankUniqueDlg::kDown};
  // The heading does not count for Delete, but it does count as a second selected row for the
  // others: with rows 0 and 2 selected, Delete is enabled while Change, Up and Down are not.
  const struct {
    std::vector<int> selected;
    bool remove;
    bool single;
  } cases[] = {
      {{}, false, false}, {{0}, false, false}, {{2}, true, true}, {{0, 2}, true, false}, {{1, 3}, true, false}};
  for (const auto& c : cases) {
    dialog.List()->clearSelection();
    for (int r : c.selected) dialog.List()->item(r)->setSelected(true);
    EXPECT_EQ(Enabled(dialog, rowButtons[0]), c.remove) << c.selected.size();
    for (int i = 1; i < 4; ++i) EXPECT_EQ(Enabled(dialog, rowButtons[i]), c.single) << c.selected.size();
  }

  // Up on the first class and down on the last row do nothing; otherwise the row moves and
  // stays selected.
  Select(dialog, {1});
  // Row 1 is the first class; one step up would put it above the heading.
  dialog.OnUp();
  Select(dialog, {3});
  dialog.OnDown();
  EXPECT_EQ(Values(dialog), (std::vector<std::string>{"タイトル", "x", "y", "z"}));
  Select(dialog, {3});
  dialog.OnUp();
  EXPECT_EQ(Values(dialog), (std::vector<std::string>{"タイトル", "x", "z", "y"}));
  // The moved row z is now row 2 and still selected, so the OnDown that follows acts on it without
  // a new selection and restores the order.
  EXPECT_TRUE(dialog.List()->item(2)->isSelected());
  dialog.OnDown();
  EXPECT_EQ(Values(dialog), (std::vector<std::string>{"タイトル", "x", "y", "z"}));

  // Deleting the heading row with a class deletes the class only.
  Select(dialog, {0, 2});
  // Rows 0 and 2 are selected. Only y, at row 2, goes, and the selection is empty afterwards.
  dialog.OnDelete();
  EXPECT_EQ(Values(dialog), (std::vector<std::string>{"タイトル", "x", "z"}));
  EXPECT_TRUE(dialog.List()->selectedItems().empty());
}

TEST(RankUniqueDlg, GradientAndRandomColoursNeedASelection) {
  ScopedRecordingUi ui;
  Gen layer;
  FillPoints(layer, {"p", "q", "r", "s"});
  int repaints = 0;
  CRankUniqueDlg dialog(layer, FontInfo{}, FontInfo{}, CountingHooks(repaints));
  PickColumn(kTitleColumn);
  dialog.OnChooseFirstKey();
  dialog.List()->clearSelection();
  // With nothing selected both commands stop with a message of their own; the expected texts
  // follow the order of the two calls.
  dialog.OnGradient();
  dialog.OnRandomColours();
  EXPECT_EQ(ui.Texts(), (std::vector<std::string>{"グラデーションを設定する個別値を選択して下さい",
                                                  "ランダム色を設定する個別値を選択して下さい"}));
  const std::uint32_t untouched = dialog.Row(2).colour;
  // Row 2 lies between the selected rows without being one of them. The ramp counts selected rows
  // and not positions, so it has three steps for rows 1, 3 and 4, and row 3 gets the middle one.
  Select(dialog, {1, 3, 4});
  dialog.OnGradient();
  std::uint32_t ramp[3];
  MakeColorRamp(0x6060FF, 0xE0E080, ramp);
  EXPECT_EQ(dialog.Row(1).colour, 0x6060FFu) << "the start colour";
  EXPECT_EQ(dialog.Row(3).colour, ramp[1]) << "the middle of the ramp";
  EXPECT_EQ(dialog.Row(4).colour, 0xE0E080u) << "the end colour";
  EXPECT_EQ(dialog.Row(2).colour, untouched);
}

// Takes the point dialog and the polygon dialog through the same steps: first key, second key,
// second key deleted. They differ in their object names and in what separates the two values in a
// legend name, a comma and a space for points and a single space for polygons.
TEST(RankUniqueDlg, ASecondKeyNamesTitleAndRowsAndCanBeDeletedAgain) {
  ScopedRecordingUi ui;
  for (const bool polygon : {false, true}) {
    Gen layer;
    if (polygon) {
      layerfixtures::MakePolygonLayer(layer);
      layer.GetAttributes(1)->fields[1] = "東";
      layer.GetAttributes(2)->fields[1] = "西";
      layer.SetDrawer(std::make_unique<GenDraw>(&layer, nullptr, nullptr));
      layer.EnsureRankSetting();
    } else {
      // Equal titles with different second texts: the first key alone gives one class, the pair
      // gives two. That is why the points fall back to two rows, heading included, once the second
      // key is deleted.
      FillPoints(layer, {"a", "a"}, {"東", "西"});
    }
    int repaints = 0;
    // The polygon dialog derives from the point dialog, so the rest of the test can work through
    // one pointer type.
    std::unique_ptr<CRankUniqueDlg> dialog =
        polygon ? std::make_unique<CRankUniquePolDlg>(layer, FontInfo{}, FontInfo{}, CountingHooks(repaints))
                : std::make_unique<CRankUniqueDlg>(layer, FontInfo{}, FontInfo{}, CountingHooks(repaints));
    EXPECT_EQ(dialog->objectName(), polygon ? "456" : "455");
    PickColumn(kTitleColumn);
    dialog->OnChooseFirstKey();
    PickColumn(kSecondTextColumn);
    dialog->OnChooseSecondKey();
    EXPECT_EQ(Text(*dialog, CRankUniqueDlg::kTitle), "タイトル, 登録日");
    ASSERT_EQ(dialog->RowCount(), 3);
    EXPECT_EQ(dialog->Row(0).text2, "登録日");
    EXPECT_EQ(dialog->Row(1).twoValues, 1);
    const std::string separator = polygon ? " " : ", ";
    EXPECT_EQ(dialog->Row(1).legendName, dialog->Row(1).text + separator + dialog->Row(1).text2);

    // The chooser deletes the second key again.
    OnDialog("457", [](QWidget* w) { testsupport::Click(w, "1072"); });
    // As a second key is set by now, the call asks through the chooser what to do with it; button
    // 1072 stands for deleting. The first call had no key to ask about and went to the field
    // picker.
    dialog->OnChooseSecondKey();
    EXPECT_EQ(dialog->SecondKey(), -1);
    EXPECT_EQ(Text(*dialog, CRankUniqueDlg::kSecondName), "");
    EXPECT_EQ(Text(*dialog, CRankUniqueDlg::kTitle), "タイトル");
    EXPECT_EQ(dialog->RowCount(), polygon ? 3 : 2);
  }
}

TEST(RankUniqueDlg, TheDisplayColourFieldGivesEveryRowItsColour) {
  ScopedRecordingUi ui;
  Gen layer;
  FillPoints(layer, {"a", "b", "c"});
  int repaints = 0;
  CRankUniqueDlg dialog(layer, FontInfo{}, FontInfo{}, CountingHooks(repaints));
  // The three points have the colours 0x10, 0x20 and 0x30, so the values are 16, 32 and 48 and
  // there are three classes below the heading.
  PickColumn(kColourColumn);
  dialog.OnChooseFirstKey();
  ASSERT_EQ(dialog.RowCount(), 4);
  for (int i = 1; i < 4; ++i) {
    // The text of the row is the colour in decimal, so equality shows that the row did not get a
    // random colour.
    EXPECT_EQ(std::to_string(dialog.Row(i).colour), dialog.Row(i).text) << "the colour the value stands for";
  }
}

// As with the class ranges, the refused files are loaded first into a dialog that is still empty,
// so that zero rows prove that nothing was taken over.
TEST(RankUniqueDlg, LoadingAClassRangeFileOrOneWithAMissingFieldChangesNothing) {
  ScopedRecordingUi ui;
  testsupport::TempDir dir;
  Gen layer;
  FillPoints(layer, {"a"});
  int repaints = 0;
  CRankUniqueDlg dialog(layer, FontInfo{}, FontInfo{}, CountingHooks(repaints));
  const std::string rows = "# R, G, B, style,名称1,名称2,凡例\n255, 0, 0, 3,a,,エー\n0, 255, 0, 4,b,,ビー\n";
  // The second file has a valid first field but names column 77 as its second; one missing field
  // is enough to drop the whole file, here without a message.
  const struct {
    const char* name;
    std::string text;
    const char* message;
    // Rows expected after the load, heading included: the two classes of the good file make three.
    int rows;
  } cases[] = {
      {"ranges.txt", "type = 0\nitem1 = 1\n# R, G, B, 分類値\n1, 2, 3, 10\n0, 0, 0, 0\n",
       "色分け設定ファイルは、クラス分けです。", 0},
      {"beyond.txt", "type = 1\nitem1 = 1\nitem2 = 77\n" + rows, nullptr, 0},
      {"good.txt", "type = 1\nitem1 = 1\ntitle = \"種類\"\n" + rows, nullptr, 3},
  };
  for (const auto& c : cases) {
    ui.Clear();
    const std::string path = (dir.path() / c.name).string();
    testsupport::WriteFileBytes(path, platform::Cp932FromUtf8(c.text));
    ui.ScriptFiles({path});
    dialog.OnLoad();
    EXPECT_EQ(ui.Texts(), c.message ? std::vector<std::string>{c.message} : std::vector<std::string>{}) << c.name;
    EXPECT_EQ(dialog.RowCount(), c.rows) << c.name;
  }
  // Row 2 is the second class of the file, as row 0 is the heading.
  EXPECT_EQ(dialog.Row(2).legendName, "ビー");
  EXPECT_EQ(dialog.Row(2).style, 4);
  EXPECT_EQ(Text(dialog, CRankUniqueDlg::kTitle), "種類");
}

// The slider's release puts the opacity into the shown classes without looking the objects'
// classes up again; point classes stay opaque whatever the slider says.
TEST(RankClassDlg, TheSliderAppliesTheOpacityWithoutRecomputingClasses) {
  ScopedRecordingUi ui;
  Gen layer;
  layerfixtures::MakePolygonLayer(layer);
  layer.GetAttributes(1)->fields[1] = "0";
  layer.GetAttributes(2)->fields[1] = "100";
  layer.SetDrawer(std::make_unique<GenDraw>(&layer, nullptr, nullptr));
  layer.EnsureRankSetting();
  int repaints = 0;
  CRankClassPolDlg dialog(layer, FontInfo{}, FontInfo{}, CountingHooks(repaints));
  EXPECT_EQ(dialog.objectName(), "454");
  auto* slider = Child<QSlider>(dialog, RankDlgBase::kOpacitySlider);
  // The slider runs opposite to alpha, which is 255 less its value: 35 gives 220 and 100 gives
  // 155. The value set here is not applied yet, but the preview further down picks it up.
  slider->setValue(35);
  dialog.OnSliderReleased();
  EXPECT_EQ(dialog.AppliedCount(), 0) << "nothing is applied while the classes are hidden";
  PickColumn(kSecondTextColumn);
  dialog.OnChooseField();
  Child<QComboBox>(dialog, CRankClassDlg::kCountList)->setCurrentIndex(1);
  dialog.OnPreview();
  // Two classes over 0 to 100 have the boundaries 100, 50 and 0, so polygon 1 with its 0 belongs
  // to the second class, colors[1].
  const std::int32_t before = layer.Polygon(1).classFillColour;
  EXPECT_EQ(before, static_cast<std::int32_t>(layer.GetRankSetting()->colors[1])) << "0 falls in the lower class";
  EXPECT_EQ(layer.GetRankSetting()->alpha, 220);
  // The object moves to the other class in its record, but the release does not look it up.
  layer.GetAttributes(1)->fields[1] = "100";
  slider->setValue(100);
  EXPECT_EQ(Child<ColorButton>(dialog, 1071)->GetOpacity(), 155) << "the buttons follow the slider";
  dialog.OnSliderReleased();
  EXPECT_EQ(dialog.AppliedCount(), 2);
  EXPECT_EQ(layer.GetRankSetting()->alpha, 155);
  // Had the release classified the objects again, polygon 1 would now have the colour of the upper
  // class.
  EXPECT_EQ(layer.Polygon(1).classFillColour, before);
  // One repaint from the preview and one from the second release; the first release came while the
  // classes were hidden and caused none.
  EXPECT_EQ(repaints, 2);

  Gen points;
  FillPoints(points, {"a", "b"}, {"0", "100"});
  CRankClassDlg pointDialog(points, FontInfo{}, FontInfo{}, CountingHooks(repaints));
  EXPECT_FALSE(Child<QSlider>(pointDialog, RankDlgBase::kOpacitySlider)->isVisibleTo(&pointDialog));
  // The point dialog hides its slider, but the control exists and can be set. Moving it to 100
  // shows that ReadSettings ignores it: alpha is 255 and not 155.
  Child<QSlider>(pointDialog, RankDlgBase::kOpacitySlider)->setValue(100);
  PickColumn(kSecondTextColumn);
  pointDialog.OnChooseField();
  auto record = NewRankSetting();
  ASSERT_TRUE(pointDialog.ReadSettings(*record));
  EXPECT_EQ(record->alpha, 255);
}

// Covers the ways to edit rows by hand: a style chosen for the selected rows, a row added through
// the editor, and a change that is cancelled.
TEST(RankUniqueDlg, AddedRowsAndStyleChangesOfTheSelectedRows) {
  ScopedRecordingUi ui;
  Gen layer;
  layerfixtures::MakePolygonLayer(layer);
  layer.SetDrawer(std::make_unique<GenDraw>(&layer, nullptr, nullptr));
  layer.EnsureRankSetting();
  int repaints = 0;
  CRankUniquePolDlg dialog(layer, FontInfo{}, FontInfo{}, CountingHooks(repaints));
  PickColumn(kTitleColumn);
  dialog.OnChooseFirstKey();
  ASSERT_EQ(dialog.RowCount(), 3);
  EXPECT_EQ(dialog.Row(1).kind, kLegendFill);

  // The border list restyles every selected row, the heading row too.
  Select(dialog, {0, 2});
  auto* borders = Child<QComboBox>(dialog, RankDlgBase::kBorderCombo);
  borders->setCurrentIndex(4);
  // Qt emits activated for a choice made by the user and not for setCurrentIndex, so the test
  // emits it itself to have the rows restyled.
  borders->activated(4);
  EXPECT_EQ(dialog.Row(0).borderStyle, 4);
  // Row 1 was not selected and keeps the style it had.
  EXPECT_EQ(dialog.Row(1).borderStyle, 1);
  EXPECT_EQ(dialog.Row(2).borderStyle, 4);

  // "追加": the editor fills the new row, which goes last; Cancel adds nothing.
  OnDialog("459", [](QWidget* w) {
    // In the editor 1121 is the first value and 1123 the legend name; button 1 is OK and button 2
    // is Cancel.
    w->findChild<QLineEdit*>("1121")->setText(QStringLiteral("面9"));
    w->findChild<QLineEdit*>("1123")->setText(QStringLiteral("九"));
    testsupport::Click(w, "1");
  });
  dialog.OnAdd();
  OnDialog("459", [](QWidget* w) { testsupport::Click(w, "2"); });
  dialog.OnAdd();
  // Two calls of OnAdd but one new row, since the second editor was cancelled: three rows become
  // four.
  ASSERT_EQ(dialog.RowCount(), 4);
  EXPECT_EQ(dialog.Row(3).text, "面9");
  EXPECT_EQ(dialog.Row(3).legendName, "九");
  EXPECT_EQ(dialog.Row(3).borderStyle, 4) << "new rows take the style of the controls";

  // "変更" with Cancel puts the row back as it was.
  Select(dialog, {1});
  // Kept as a copy for the comparison after Cancel; the legend name typed into the editor must not
  // reach the row.
  const Legend before = dialog.Row(1);
  OnDialog("459", [](QWidget* w) {
    w->findChild<QLineEdit*>("1123")->setText(QStringLiteral("捨てる"));
    testsupport::Click(w, "2");
  });
  dialog.OnChange();
  EXPECT_TRUE(dialog.Row(1) == before);
}

TEST(RankUniqueItemDlg, AVectorMarkLocksTheColourToItsOwn) {
  const int vectorCode = 10001;
  // An ASSERT, because the checks below make sense for a vector mark code and for no other.
  ASSERT_TRUE(IsVectorMarkCode(vectorCode));
  Legend row;
  row.kind = kLegendMark;
  row.style = vectorCode;
  row.colour = 0x123456;
  CRankUniqueItemDlg editor(row);
  auto* colour = Child<ColorButton>(editor, RankUniqueItemBase::kColour);
  EXPECT_FALSE(colour->isEnabled());
  // The editor shows the colour of the mark and not the 0x123456 of the row. The plain mark below
  // is the counterpart: its row colour is shown and can be edited.
  EXPECT_EQ(colour->GetColour(), GetVectorMarkColor(vectorCode));
  Legend plain;
  plain.kind = kLegendMark;
  plain.style = 3;
  plain.colour = 0x123456;
  CRankUniqueItemDlg other(plain);
  EXPECT_TRUE(Child<ColorButton>(other, RankUniqueItemBase::kColour)->isEnabled());
  EXPECT_EQ(Child<ColorButton>(other, RankUniqueItemBase::kColour)->GetColour(), 0x123456u);
}

TEST(RankUniqueSelDlg, OpensBesideThePointerAndAnswersWithItsButtons) {
  // A known pointer position, from which the chooser works out where to open.
  QCursor::setPos(400, 300);
  const struct {
    const char* button;
    int result;
  } cases[] = {{"1071", CRankUniqueSelDlg::kChange}, {"1072", CRankUniqueSelDlg::kDelete}, {"2", QDialog::Rejected}};
  for (const auto& c : cases) {
    CRankUniqueSelDlg chooser;
    QPoint shownAt;
    OnDialog("457", [&shownAt, &c](QWidget* w) {
      // exec() returns after the dialog has closed, so the position is read here, before the click
      // closes it.
      shownAt = w->pos();
      testsupport::Click(w, c.button);
    });
    EXPECT_EQ(chooser.exec(), c.result) << c.button;
    // The chooser opens 100 to the left of the pointer and 50 above it: a pointer at (400, 300)
    // puts it at (300, 250).
    EXPECT_EQ(shownAt, QCursor::pos() - QPoint(100, 50));
  }
}

// --- Class editors ---------------------------------------------------------------------------

TEST(RankUniqueItemDlg, TextsOf64BytesAreRefusedAnd63Accepted) {
  // 32 full-width characters are 64 bytes of CP932; 31 and one ASCII letter are 63.
  std::string wide64;
  for (int i = 0; i < 32; ++i) wide64 += "あ";
  // The letter takes three bytes in UTF-8 and two in CP932. Cutting three of the 96 bytes leaves
  // 31 letters, or 62 bytes in CP932, and the "a" makes 63.
  const std::string wide63 = wide64.substr(0, wide64.size() - 3) + "a";
  ASSERT_EQ(platform::Cp932Length(wide64), 64u);
  ASSERT_EQ(platform::Cp932Length(wide63), 63u);
  const struct {
    int edit;
    const char* message;
  } cases[] = {{RankUniqueItemBase::kValue1, "色分けの値1が長すぎます。\n64バイト未満にしてください。"},
               {RankUniqueItemBase::kValue2, "色分けの値2が長すぎます。\n64バイト未満にしてください。"},
               {RankUniqueItemBase::kName, "凡例名が長すぎます。\n64バイト未満にしてください。"}};
  for (const bool polygon : {false, true}) {
    for (const auto& c : cases) {
      // A new recorder, row and editor for each case, so that one text at a time is too long and
      // the message can be tied to it.
      ScopedRecordingUi ui;
      Legend row;
      // Without two values the editor disables the edit for value 2, as the next test shows.
      row.twoValues = 1;
      row.kind = polygon ? kLegendFill : kLegendLine;
      row.style = polygon ? 3 : 12;
      std::unique_ptr<RankUniqueItemBase> editor;
      if (polygon) {
        editor = std::make_unique<CRankUniqueItemPolDlg>(row);
      } else {
        editor = std::make_unique<CRankUniqueItemDlg>(row);
      }
      auto* edit = Child<QLineEdit>(*editor, c.edit);
      edit->setText(QString::fromStdString(wide64));
      // A refused accept() leaves the dialog without the result Accepted, so the same editor can
      // be corrected and accepted a few lines below.
      editor->accept();
      EXPECT_EQ(ui.Texts(), (std::vector<std::string>{c.message}));
      EXPECT_NE(editor->result(), QDialog::Accepted);
      EXPECT_TRUE(row.text.empty() && row.text2.empty() && row.legendName.empty()) << "the row is untouched";
      ui.Clear();
      edit->setText(QString::fromStdString(wide63));
      editor->accept();
      EXPECT_TRUE(ui.Texts().empty());
      EXPECT_EQ(editor->result(), QDialog::Accepted);
      // Picks the member that the edit under test writes to, to compare it with the text typed in.
      const std::string& written = c.edit == RankUniqueItemBase::kValue1   ? row.text
                                   : c.edit == RankUniqueItemBase::kValue2 ? row.text2
                                                                           : row.legendName;
      EXPECT_EQ(written, wide63);
      EXPECT_EQ(row.style, polygon ? 3 : 12) << "the style read back unchanged";
    }
  }
}

TEST(RankUniqueItemDlg, OneKeyDisablesValue2AndTheTitleShowsTheValues) {
  // twoValues keeps its initial value, so the row counts as having one key: value 2 is locked
  // although text2 is filled, and the window title still shows both.
  Legend row;
  row.text = "甲";
  row.text2 = "乙";
  CRankUniqueItemDlg editor(row);
  EXPECT_EQ(editor.windowTitle().toStdString(), "甲 乙");
  EXPECT_FALSE(Child<QLineEdit>(editor, RankUniqueItemBase::kValue2)->isEnabled());
  // The label is looked up as a plain QWidget and read through its text property, so the test does
  // not depend on the label's class.
  EXPECT_EQ(Child<QWidget>(editor, CRankUniqueItemDlg::kStyleLabel)->property("text").toString().toStdString(),
            "記号");
}

TEST(RankUniqueListBox, LineRowsStartTheirTextsFurtherRight) {
  // A difference, so this check does not depend on where the texts of mark rows start; the next
  // line pins an absolute position, 29 to the right of the 10 passed in.
  EXPECT_EQ(RankUniqueTextLeft(0, kLegendLine) - RankUniqueTextLeft(0, kLegendMark), 32);
  EXPECT_EQ(RankUniqueTextLeft(10, kLegendFill), 39);
}

}  // namespace
