// The joined-table list window and its rows: cells, the sort rules of its columns, the
// selection a row choice makes when one row stands for several objects, and the window
// showing the rows a search over the joined table found.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QTableView>

#include <memory>
#include <string>
#include <vector>

#include "attributes/CsvListRows.h"
#include "attributes/ui/CCsvListDlg.h"
#include "attributes/ui/DataWindowHost.h"
#include "attributes/ui/GenDataWindows.h"
#include "draw/GenDraw.h"
#include "draw/controls/ui/GridListCtrl.h"
#include "layers/Gen.h"
#include "layers/JoinedCsvTable.h"
#include "layers/SearchConditionSet.h"
#include "platform/TextCodec.h"
#include "platform/UiServices.h"
#include "tests/layers/LayerFixtures.h"
#include "tests/support/TestSupport.h"

namespace {

// Stands in for the program around the windows. There is no main window and every layer counts as
// the edited one; apart from RunViewCommand the callbacks change nothing, so what a test sees
// comes from the layer and its windows.
class Host : public DataWindowHost {
 public:
  QWidget* MainWindow() const override { return nullptr; }
  bool IsEditLayer(const Gen&) const override { return true; }
  bool IsReadOnly(const Gen& layer) const override { return layer.IsReadOnly(); }
  bool CentreOnRect(const FRECT&) override { return false; }
  void InvalidateLayer(Gen&) override {}
  void DeleteSelection(Gen&) override {}
  void CopySelection(Gen&) override {}
  void AfterAttributeChange(Gen&, QWidget*) override {}
  void AfterRecordPaste(Gen&) override {}
  void Undo() override {}
  void Redo() override {}
  void ShowInfoWindowFor(Gen&, int) override {}
  void SendSelectedKeywords() override {}
  std::vector<const QWidget*> OtherAttrListWindows(const Gen&) const override { return {}; }
  // Kept in order of arrival, so comparing the whole vector also catches a command sent twice or
  // in the wrong order.
  void RunViewCommand(int id) override { commands.push_back(id); }
  std::vector<int> commands;
};

// A point layer joined to a CSV table: point i has user id ids[i - 1] and keyword
// keywords[i - 1]; the table is joined by keyword when byKeyword is set.
struct Joined {
  // keywords is indexed without a check, so it needs at least as many entries as ids. The csv text
  // is given in UTF-8 and written to disk as CP932.
  Joined(const std::vector<int>& ids, const std::vector<std::string>& keywords, const std::string& csv,
         bool byKeyword) {
    layer.SetGeometryKind(kKindPoint);
    // An empty record takes index 0, because objects are numbered from 1: after the loop record i
    // belongs to point i.
    layer.Attributes().emplace_back();
    for (std::size_t i = 0; i < ids.size(); ++i) {
      GenPoint p;
      p.id = ids[i];
      p.x = 139.0 + 0.01 * static_cast<double>(i);
      p.y = 35.0;
      layer.AppendPoint(p);
      layer.Attributes().push_back(layerfixtures::Record("p" + std::to_string(i + 1), keywords[i]));
    }
    layer.SetJoinType(byKeyword ? kJoinByKeyword : kJoinByUserId);
    path = (dir.path() / "t.csv").string();
    testsupport::WriteFileBytes(path, platform::Cp932FromUtf8(csv));
    // The result is stored, not asserted, since the fatal gtest assertions cannot be used in a
    // constructor. Each test asserts loaded before it reads rows.
    loaded = layer.LoadJoinCsv(path) == kResultSuccess;
  }
  // Collects the rows afresh on each call, in the order of the table file, so a sort done on one
  // result does not carry over to the next.
  std::vector<AttrListRow> Rows() const {
    std::vector<AttrListRow> rows;
    layer.CollectCsvListRows(rows, false, false);
    return rows;
  }
  std::vector<int> Selected() const {
    std::vector<int> out;
    layer.GetSelectedIndices(out);
    return out;
  }
  // Members are destroyed in reverse order, so the layer goes before the directory that holds its
  // table file.
  testsupport::TempDir dir;
  std::string path;
  Gen layer;
  bool loaded = false;
};

// Reads one column down the rows in their present order. On column 0 it shows how a sort placed
// the keys, on another column what the cells hold.
std::vector<std::string> Column(const Gen& layer, const std::vector<AttrListRow>& rows, int column) {
  std::vector<std::string> out;
  for (const AttrListRow& row : rows) out.push_back(CsvListCellText(layer, row, column));
  return out;
}

TEST(CsvListRows, CellsAndTheSortOfEachKindOfColumn) {
  // The rows are out of id order, two names are equal, one differs only in case, row 1 has an
  // empty pop and row 4 has no pop field at all.
  const std::string csv =
      "ID,name,pop\r\n"
      "3,b,20\r\n"
      "1,a,\r\n"
      "2,B,-5\r\n"
      "4,a\r\n";
  Joined j({1, 2, 3, 4}, {"", "", "", ""}, csv, false);
  ASSERT_TRUE(j.loaded);
  // IsNumericCsvColumn counts the value columns without the key, so pop is 1 here. The list
  // functions count the key as column 0, which makes pop column 2 for them.
  EXPECT_TRUE(j.layer.IsNumericCsvColumn(1)) << "pop: numbers and blanks";
  EXPECT_FALSE(j.layer.IsNumericCsvColumn(0)) << "name";
  EXPECT_TRUE(IsCsvListColumnRightAligned(j.layer, 0)) << "ids read from the right";
  EXPECT_FALSE(IsCsvListColumnRightAligned(j.layer, 1));
  EXPECT_TRUE(IsCsvListColumnRightAligned(j.layer, 2));

  // Traced for column 1 ascending: the names are b(3), a(1), B(2), a(4). In bytes B is 0x42, a is
  // 0x61 and b is 0x62, and the two a rows fall back to their ids, which gives 2, 1, 4, 3.
  struct Case {
    int column;
    bool ascending;
    std::vector<std::string> ids;  // the key column after the sort
    const char* note;
  } const cases[] = {
      {0, true, {"1", "2", "3", "4"}, "ids"},
      {0, false, {"4", "3", "2", "1"}, "ids descending"},
      {1, true, {"2", "1", "4", "3"}, "B before a in byte order; equal names by id"},
      {1, false, {"3", "4", "1", "2"}, "descending reverses the tie-break too"},
      {2, true, {"1", "4", "2", "3"}, "rows without a number first, then -5 and 20"},
      {2, false, {"3", "2", "4", "1"}, "and last when descending"},
      {3, true, {"3", "1", "2", "4"}, "a column beyond the table leaves the order"},
  };
  for (const Case& c : cases) {
    // Every case starts again from file order 3, 1, 2, 4. The last case relies on this, as it
    // expects just that order back.
    std::vector<AttrListRow> rows = j.Rows();
    SortCsvListRows(j.layer, rows, c.column, c.ascending);
    EXPECT_EQ(Column(j.layer, rows, 0), c.ids) << c.note;
  }
  std::vector<AttrListRow> rows = j.Rows();
  EXPECT_EQ(Column(j.layer, rows, 2), (std::vector<std::string>{"20", "", "-5", ""})) << "a missing field is empty";
}

TEST(CsvListRows, RowsJoinedByKeywordSelectEveryObjectOfTheirKey) {
  // Two table rows share the key "k1"; three points carry it.
  const std::string csv = "key,v\r\nk1,x\r\nk2,y\r\nk1,z\r\n";
  // Points 1, 3 and 4 carry k1 and point 2 carries k2. The ids match no key, so a join by id would
  // find nothing.
  Joined j({1, 2, 3, 4}, {"k1", "k2", "k1", "k1"}, csv, true);
  ASSERT_TRUE(j.loaded);
  std::vector<AttrListRow> rows = j.Rows();
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(Column(j.layer, rows, 0), (std::vector<std::string>{"k1", "k2", "k1"}));

  // The flags run parallel to rows, one per row, as the list would report its chosen lines.
  ApplyCsvListSelection(j.layer, rows, {1, 0, 0});
  EXPECT_EQ(j.Selected(), (std::vector<int>{1, 3, 4})) << "one row selects every object of its key";
  ApplyCsvListSelection(j.layer, rows, {1, 0, 1});
  EXPECT_EQ(j.Selected(), (std::vector<int>{1, 3, 4}));
  // Row 0 is dropped while row 2 stays chosen. Deselecting the objects of each dropped row after
  // selecting those of the chosen ones would lose 1, 3 and 4 here.
  ApplyCsvListSelection(j.layer, rows, {0, 0, 1});
  EXPECT_EQ(j.Selected(), (std::vector<int>{1, 3, 4})) << "the other row of the key keeps them";
  ApplyCsvListSelection(j.layer, rows, {0, 1, 0});
  EXPECT_EQ(j.Selected(), (std::vector<int>{2}));
  // The call also writes the choice into the rows, so the list and the map agree afterwards.
  EXPECT_EQ(rows[1].selected, 1);
  EXPECT_EQ(rows[2].selected, 0);
}

TEST(CsvListRows, RowsJoinedByIdDropObjectsNoSelectedRowStandsFor) {
  const std::string csv = "ID,v\r\n7,a\r\n8,b\r\n";
  // Points 1 and 3 share id 7, point 2 has id 8, and point 4 has id 9, which no table row carries.
  Joined j({7, 8, 7, 9}, {"", "", "", ""}, csv, false);
  ASSERT_TRUE(j.loaded);
  std::vector<AttrListRow> rows = j.Rows();
  ASSERT_EQ(rows.size(), 2u);
  ApplyCsvListSelection(j.layer, rows, {1, 0});
  EXPECT_EQ(j.Selected(), (std::vector<int>{1, 3}));
  // Selected on the map: point 4 (id 9, no row) and point 2 (id 8, row not chosen).
  j.layer.SelectObject(kKindPoint, 4);
  j.layer.SelectObject(kKindPoint, 2);
  // The flags are the same as in the first call, yet the selection must still be brought back to
  // what the chosen rows stand for.
  ApplyCsvListSelection(j.layer, rows, {1, 0});
  EXPECT_EQ(j.Selected(), (std::vector<int>{1, 3})) << "the next choice in the list drops them";
  ApplyCsvListSelection(j.layer, rows, {0, 0});
  EXPECT_TRUE(j.Selected().empty());
}

TEST(CCsvListDlg, ShowsTheRowsASearchOverTheJoinedTableFound) {
  platform::ScopedRecordingUi ui;
  // Declared before the layer because the windows are given a reference to it: locals are
  // destroyed in reverse order, so the host outlives them.
  Host host;
  const std::string csv = "ID,name,pop\r\n101,東京,100\r\n102,大阪,30\r\n103,京都,70\r\n";
  Joined j({101, 102, 103, 101}, {"", "", "", ""}, csv, false);
  ASSERT_TRUE(j.loaded);
  auto drawer = std::make_unique<GenDraw>(&j.layer, nullptr, nullptr);
  auto windows = std::make_unique<GenDataWindows>(host, j.layer, *drawer);
  // The plain pointer is taken before the move. The layer then owns the drawer and the drawer owns
  // the windows, so it stays valid as long as j.layer keeps that drawer.
  GenDataWindows* owner = windows.get();
  drawer->SetDataWindows(std::move(windows));
  j.layer.SetDrawer(std::move(drawer));
  ASSERT_TRUE(j.layer.IsSelectableNow());

  SearchConditionSet set;
  set.kind = 0;
  // Asks for pop above 50: 100 and 70 pass, 30 does not.
  set.rows[0] = SearchConditionRow{0, 1, kOpGreater, "50"};
  // The result counts objects, not rows: key 101 stands for points 1 and 4, key 103 for point 3.
  EXPECT_EQ(j.layer.SearchJoinedCsv(set), 3) << "rows 101 (two points) and 103";
  CCsvListDlg* list = owner->CsvList();
  ASSERT_NE(list, nullptr) << "the search opened the joined-table list";
  EXPECT_TRUE(list->isVisible());
  EXPECT_EQ(list->objectName().toStdString(), "522");
  ASSERT_EQ(list->ColumnCount(), 3);
  // With the selected-only box unchecked all three rows stay listed, and the rows found are marked
  // by their flags.
  ASSERT_EQ(list->Rows().size(), 3u);
  std::vector<int> flags;
  for (const AttrListRow& row : list->Rows()) flags.push_back(row.selected);
  EXPECT_EQ(flags, (std::vector<int>{1, 0, 1}));
  EXPECT_EQ(list->List()->selectionModel()->selectedRows().size(), 2);
  // The title counts the chosen rows, 2, and not the 3 objects they select.
  EXPECT_EQ(list->windowTitle().toStdString(), j.path + "  [ 2 選択 ]");
  EXPECT_EQ(j.Selected(), (std::vector<int>{1, 3, 4}));

  // With 1023 only the rows found are listed.
  list->CheckBox(CCsvListDlg::kSelectedOnlyCheck)->setChecked(true);
  EXPECT_EQ(j.layer.SearchJoinedCsv(set), 3);
  ASSERT_EQ(list->Rows().size(), 2u);
  // row numbers the listed lines from 1: key 103 is the third row of the table but gets 2 here.
  EXPECT_EQ(list->Rows()[0].row, 1);
  EXPECT_EQ(list->Rows()[1].row, 2);

  // A row chosen in the list selects its objects on the map.
  list->CheckBox(CCsvListDlg::kSelectedOnlyCheck)->setChecked(false);
  list->Refresh();
  ASSERT_EQ(list->Rows().size(), 3u);
  // The range covers all three columns of the second line, and ClearAndSelect replaces the earlier
  // choice instead of adding to it.
  list->List()->selectionModel()->select(
      QItemSelection(list->List()->model()->index(1, 0), list->List()->model()->index(1, 2)),
      QItemSelectionModel::ClearAndSelect);
  EXPECT_EQ(j.Selected(), (std::vector<int>{2}));
  EXPECT_EQ(list->windowTitle().toStdString(), j.path + "  [ 1 選択 ]");

  // The search buttons send their commands; Esc clears, empties and hides.
  list->findChild<QAbstractButton*>("1071")->click();
  list->findChild<QAbstractButton*>("1072")->click();
  EXPECT_EQ(host.commands, (std::vector<int>{32944, 32945}));
  QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  // Sent to the inner list and not to the dialog, since the list is where the key arrives while
  // the user works in it. sendEvent does not take ownership, so the event can live on the stack.
  QApplication::sendEvent(list->List(), &esc);
  EXPECT_TRUE(j.Selected().empty());
  EXPECT_TRUE(list->Rows().empty());
  EXPECT_FALSE(list->isVisible());
  EXPECT_TRUE(ui.Texts().empty());
}

}  // namespace
