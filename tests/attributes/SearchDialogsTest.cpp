// The string, numeric and calendar search dialogs on the offscreen platform: controls set,
// search pressed, the request handed over or the message shown.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>

#include <optional>
#include <string>
#include <vector>

#include "attributes/ui/CFindAttrDlg.h"
#include "attributes/ui/CFindDateDlg.h"
#include "layers/Gen.h"
#include "platform/UiServices.h"

namespace {

// Controls are found by their number as object name. T may be a base class, as with
// QAbstractButton for push buttons. An unknown number or a wrong type gives null, and most callers
// use the pointer unchecked.
template <typename T>
T* Control(QWidget& dialog, int id) {
  return dialog.findChild<T*>(QString::number(id));
}

// Presses search three times: with no text, with a third row that lacks its connector, and with
// everything set. Only the last press reaches the callback, which receives the whole set.
TEST(FindAttrDlg, StartsOnTitleContainsAndBuildsTheSet) {
  platform::ScopedRecordingUi ui;
  std::vector<SearchConditionSet> runs;
  CFindAttrDlg dialog([&](const SearchConditionSet& set) {
    runs.push_back(set);
    return 0;
  });
  EXPECT_EQ(dialog.objectName(), "442");
  EXPECT_EQ(dialog.windowTitle().toStdString(), "文字列検索");
  EXPECT_EQ(Control<QComboBox>(dialog, 1231)->currentText().toStdString(), "タイトル");
  EXPECT_EQ(Control<QComboBox>(dialog, 1237)->currentText().toStdString(), "中間");
  EXPECT_FALSE(Control<QCheckBox>(dialog, 1021)->isChecked());
  EXPECT_TRUE(Control<QCheckBox>(dialog, 1022)->isChecked());
  EXPECT_EQ(Control<QComboBox>(dialog, 1244)->count(), 2);

  Control<QAbstractButton>(dialog, 1071)->click();
  EXPECT_EQ(ui.Texts(), std::vector<std::string>({"検索する文字列を入力して下さい。"}));
  EXPECT_TRUE(runs.empty());

  Control<QLineEdit>(dialog, 1121)->setText("ＡＢＣ");
  // The numbers run in parallel by row: row 1 has 1231, 1237 and 1121, row 3 has 1233, 1239 and
  // 1123. Connectors start at row 2 with 1244, so row 3 uses 1245.
  Control<QComboBox>(dialog, 1233)->setCurrentIndex(8);  // 更新日 in row 3
  Control<QComboBox>(dialog, 1239)->setCurrentIndex(2);
  Control<QLineEdit>(dialog, 1123)->setText("2021");
  Control<QAbstractButton>(dialog, 1071)->click();
  // Messages pile up in the recorder, so the newest is read from the end.
  EXPECT_EQ(ui.Texts().back(), "AND か OR を選択して下さい。");
  Control<QComboBox>(dialog, 1245)->setCurrentIndex(1);  // OR
  Control<QAbstractButton>(dialog, 1071)->click();
  ASSERT_EQ(runs.size(), 1u);
  const SearchConditionSet& set = runs[0];
  EXPECT_EQ(set.kind, 1);
  EXPECT_EQ(set.matchCase, 0);
  EXPECT_EQ(set.allLayers, 1);
  // Lowering covers full-width letters and keeps their width; they are not turned into ASCII.
  EXPECT_EQ(set.rows[0].text, "ａｂｃ") << "lowered without match case";
  EXPECT_EQ(set.rows[2].item, 8);
  EXPECT_EQ(set.rows[2].match, 2);
  EXPECT_EQ(set.rows[2].connector, 1);
  // Row 2 was left blank between two filled rows. It keeps its place in the set, so row 3 stays at
  // index 2.
  EXPECT_FALSE(set.rows[1].Used());
}

// Row 2 is filled in first so that its clearing can be seen. No search is pressed, so the dialog
// gets no callback.
TEST(FindAttrDlg, LoadConditionShowsRowOneOnly) {
  CFindAttrDlg dialog(nullptr);
  Control<QLineEdit>(dialog, 1122)->setText("old");
  Control<QComboBox>(dialog, 1232)->setCurrentIndex(3);
  Control<QComboBox>(dialog, 1244)->setCurrentIndex(0);
  SearchConditionSet condition;
  condition.matchCase = 1;
  // The 3 is the item and ends up as the index in box 1231; the match kind goes to box 1237 and
  // the text to 1121.
  condition.rows[0] = SearchConditionRow{0, 3, kMatchEquals, "K-12"};
  dialog.LoadCondition(condition);
  EXPECT_EQ(Control<QComboBox>(dialog, 1231)->currentIndex(), 3);
  EXPECT_EQ(Control<QComboBox>(dialog, 1237)->currentIndex(), kMatchEquals);
  EXPECT_EQ(Control<QLineEdit>(dialog, 1121)->text().toStdString(), "K-12");
  EXPECT_TRUE(Control<QLineEdit>(dialog, 1122)->text().isEmpty());
  EXPECT_EQ(Control<QComboBox>(dialog, 1232)->currentIndex(), -1);
  // Cleared means no choice, -1, and not a return to the first entry, which is why 0 was set
  // above.
  EXPECT_EQ(Control<QComboBox>(dialog, 1244)->currentIndex(), -1);
  EXPECT_TRUE(Control<QCheckBox>(dialog, 1021)->isChecked());
  // The box is ticked in a new dialog, but the condition leaves allLayers at its default, and
  // loading it takes the tick away.
  EXPECT_FALSE(Control<QCheckBox>(dialog, 1022)->isChecked());
  // An unknown kind must leave the box empty rather than keep the Equals shown by the load before.
  condition.rows[0].match = 7;  // a kind the list does not hold
  dialog.LoadCondition(condition);
  EXPECT_EQ(Control<QComboBox>(dialog, 1237)->currentIndex(), -1);
}

// First the search itself, with a missing and then a chosen operator, then the effect of the edit
// layer on the controls.
TEST(FindAttrNumDlg, OperatorsAndTextLayerDisabling) {
  platform::ScopedRecordingUi ui;
  std::vector<SearchConditionSet> runs;
  CFindAttrNumDlg dialog([&](const SearchConditionSet& set) {
    runs.push_back(set);
    return 0;
  });
  EXPECT_EQ(dialog.objectName(), "445");
  EXPECT_EQ(Control<QComboBox>(dialog, 1231)->currentIndex(), -1) << "nothing chosen";
  EXPECT_EQ(Control<QComboBox>(dialog, 1231)->count(), 19);
  EXPECT_EQ(Control<QComboBox>(dialog, 1231)->itemText(18).toStdString(), "周長(m)");
  EXPECT_EQ(Control<QComboBox>(dialog, 1237)->itemText(1).toStdString(), "≠");
  // The text is no number, yet the dialog hands it over as typed; it checks only that the row is
  // complete.
  Control<QLineEdit>(dialog, 1121)->setText("ＡＢ");
  Control<QComboBox>(dialog, 1231)->setCurrentIndex(0);
  Control<QAbstractButton>(dialog, 1071)->click();
  EXPECT_EQ(ui.Texts(), std::vector<std::string>({"演算子を選択して下さい。"}));
  Control<QComboBox>(dialog, 1237)->setCurrentIndex(5);
  // Box 1021 means all layers in this dialog, whereas in the string dialog it is match case and
  // 1022 is all layers.
  Control<QCheckBox>(dialog, 1021)->setChecked(false);
  Control<QAbstractButton>(dialog, 1071)->click();
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].kind, 0);
  EXPECT_EQ(runs[0].allLayers, 0);
  EXPECT_EQ(runs[0].rows[0].text, "ＡＢ") << "numeric texts are not lowered";

  Gen texts;
  texts.SetGeometryKind(kKindText);
  texts.SetDisplayName("注記");
  // A text layer switches off the search button and the inputs, and its name joins the title.
  // Passing null undoes both.
  dialog.RefreshForEditLayer(&texts);
  EXPECT_EQ(dialog.windowTitle().toStdString(), "数値検索  注記");
  EXPECT_FALSE(Control<QAbstractButton>(dialog, 1071)->isEnabled());
  EXPECT_FALSE(Control<QLineEdit>(dialog, 1126)->isEnabled());
  dialog.RefreshForEditLayer(nullptr);
  EXPECT_EQ(dialog.windowTitle().toStdString(), "数値検索");
  EXPECT_TRUE(Control<QAbstractButton>(dialog, 1071)->isEnabled());
}

// The dialog takes two callbacks, one for the search and one that stands for the calendar. The
// second returns whatever answer holds at that moment, so the test changes it between presses; an
// empty value means Cancel.
TEST(FindDateDlg, CalendarStartAndSearchRequest) {
  platform::ScopedRecordingUi ui;
  std::vector<SearchCondition> runs;
  std::vector<SystemTime> starts;
  std::optional<SystemTime> answer;
  CFindDateDlg dialog(
      [&](const SearchCondition& request) {
        runs.push_back(request);
        return 0;
      },
      [&](const SystemTime& start) {
        starts.push_back(start);
        return answer;
      });
  EXPECT_EQ(dialog.objectName(), "446");
  EXPECT_TRUE(Control<QRadioButton>(dialog, 1301)->isChecked());
  EXPECT_FALSE(Control<QCheckBox>(dialog, 1021)->isChecked());

  Control<QAbstractButton>(dialog, 1071)->click();
  EXPECT_EQ(ui.Texts(), std::vector<std::string>({"日付を入力して下さい。"}));

  // Slashes, single digits and a time are all accepted as a starting date: the calendar opens on
  // 2021, 3, 5. The chosen day is written back in the padded form 2021-03-07.
  Control<QLineEdit>(dialog, 1121)->setText("2021/3/5 10:00");
  SystemTime chosen;
  chosen.year = 2021;
  chosen.month = 3;
  chosen.day = 7;
  answer = chosen;
  Control<QAbstractButton>(dialog, 1072)->click();
  ASSERT_EQ(starts.size(), 1u);
  EXPECT_EQ(starts[0].year, 2021);
  EXPECT_EQ(starts[0].month, 3);
  EXPECT_EQ(starts[0].day, 5);
  EXPECT_EQ(Control<QLineEdit>(dialog, 1121)->text().toStdString(), "2021-03-07");
  answer.reset();  // Cancel leaves the text alone
  Control<QLineEdit>(dialog, 1122)->setText("2020-12-31");
  // Button 1073 belongs to the second date field 1122, as 1072 does to 1121.
  Control<QAbstractButton>(dialog, 1073)->click();
  EXPECT_EQ(Control<QLineEdit>(dialog, 1122)->text().toStdString(), "2020-12-31");

  Control<QRadioButton>(dialog, 1302)->setChecked(true);
  Control<QCheckBox>(dialog, 1021)->setChecked(true);
  Control<QAbstractButton>(dialog, 1071)->click();
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].target, kDateUpdate);
  EXPECT_EQ(runs[0].allLayers, 1);
  // The first field travels in from and the second in text. Here the first date is later than the
  // second, and the request still carries both as entered, neither swapped nor refused.
  EXPECT_EQ(runs[0].from, "2021-03-07");
  EXPECT_EQ(runs[0].text, "2020-12-31");
}

// The joined-table dialogs list the table's columns; a refill keeps each row's choice
// while the list still holds it.
TEST(FindCsvDlg, ColumnsAndTitleFollowTheTable) {
  std::vector<SearchConditionSet> runs;
  CFindCsvDlg dialog([&](const SearchConditionSet& set) {
    runs.push_back(set);
    return 0;
  });
  EXPECT_EQ(dialog.objectName(), "447");
  // Fills the column boxes and the title together; the title joins the layer name and the file
  // name with two spaces.
  dialog.ShowTable("道路", "roads.csv", {"name", "pop", "area"});
  EXPECT_EQ(dialog.windowTitle().toStdString(), "文字列検索（結合CSV）道路  roads.csv");
  auto* row1 = Control<QComboBox>(dialog, 1231);
  auto* row2 = Control<QComboBox>(dialog, 1232);
  ASSERT_EQ(row1->count(), 3);
  EXPECT_EQ(row1->currentIndex(), -1) << "nothing chosen at first";
  // Index 2 is area, which the next table lacks, while index 1 is pop, which both tables have. So
  // one choice is lost and the other survives.
  row1->setCurrentIndex(2);
  row2->setCurrentIndex(1);
  dialog.ShowTable("道路", "roads2.csv", {"name", "pop"});
  EXPECT_EQ(row1->currentIndex(), -1) << "column 3 is gone";
  EXPECT_EQ(row2->currentIndex(), 1);
  EXPECT_EQ(dialog.windowTitle().toStdString(), "文字列検索（結合CSV）道路  roads2.csv");
  // Box 1238 is the match kind of row 2. Row 1 has neither column nor text by now, and the search
  // goes through without the test choosing a connector.
  Control<QComboBox>(dialog, 1238)->setCurrentIndex(0);
  Control<QLineEdit>(dialog, 1122)->setText("ABC");
  Control<QAbstractButton>(dialog, 1071)->click();
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].kind, 1);
  EXPECT_EQ(runs[0].rows[1].item, 1);
  EXPECT_EQ(runs[0].rows[1].text, "abc") << "match case starts off";

  // The numeric form shares the control numbers but offers six operators in box 1237, whatever
  // columns the table has.
  CFindCsvNumDlg numeric(nullptr);
  EXPECT_EQ(numeric.objectName(), "448");
  numeric.ShowTable("道路", "roads.csv", {"pop"});
  EXPECT_EQ(numeric.windowTitle().toStdString(), "数値検索（結合CSV）道路  roads.csv");
  EXPECT_EQ(Control<QComboBox>(numeric, 1237)->count(), 6);
}

}  // namespace
