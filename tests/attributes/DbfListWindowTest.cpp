// The list window over a shapefile-backed layer's dBase table and the joined table's in-place
// edits and record clipboard: columns, the sort of each field kind, the selection, values
// edited in place as undo steps that give the records back byte for byte, the context
// menu's copies and pastes, and the columns rebuilt after the fields changed.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMenu>
#include <QPointer>
#include <QTest>

#include <memory>
#include <string>
#include <vector>

#include "attributes/CsvListRows.h"
#include "attributes/ui/CCsvCardDlg.h"
#include "attributes/ui/CCsvListDlg.h"
#include "attributes/ui/DataWindowHost.h"
#include "attributes/ui/GenDataWindows.h"
#include "draw/GenDraw.h"
#include "draw/controls/ui/GridListCtrl.h"
#include "layers/CsvRowClipboard.h"
#include "layers/Gen.h"
#include "layers/GenEx.h"
#include "layers/GenUndo.h"
#include "platform/Clipboard.h"
#include "platform/TextCodec.h"
#include "platform/UiServices.h"
#include "tests/layers/LayerFixtures.h"
#include "tests/support/TestSupport.h"

namespace {

// A host without a main window. It counts the callbacks the tests ask about and leaves most others
// empty, so an effect seen in a window comes from the window and layer code or from the two
// refreshes below.
class Host : public DataWindowHost {
 public:
  QWidget* MainWindow() const override { return nullptr; }
  bool IsEditLayer(const Gen&) const override { return true; }
  // Taken from the layer itself, so SetReadOnly in a test takes effect at once, while IsEditLayer
  // stays true throughout.
  bool IsReadOnly(const Gen& layer) const override { return layer.IsReadOnly(); }
  bool CentreOnRect(const FRECT&) override { return false; }
  void InvalidateLayer(Gen&) override {}
  void DeleteSelection(Gen&) override { ++deletes; }
  void CopySelection(Gen&) override {}
  // The edit is counted before the windows are refreshed, so what they redraw from the layer
  // already includes it. The sender is passed on to the refresh.
  void AfterAttributeChange(Gen& layer, QWidget* sender) override {
    ++attributeChanges;
    layer.AddEdits(1);
    layer.RefreshDataWindows(sender);
  }
  // No AddEdits here: changes of a joined table are counted apart, in JoinedEditCount, which the
  // layer raises without the host's help.
  void AfterJoinedValueChange(Gen& layer, QWidget* sender) override {
    ++joinedChanges;
    layer.RefreshDataWindows(sender);
  }
  void AfterRecordPaste(Gen&) override { ++pastes; }
  void Undo() override {}
  void Redo() override {}
  void ShowInfoWindowFor(Gen&, int) override {}
  void SendSelectedKeywords() override {}
  std::vector<const QWidget*> OtherAttrListWindows(const Gen&) const override { return {}; }
  int attributeChanges = 0, joinedChanges = 0, pastes = 0, deletes = 0;
};

// A point layer backed by a table of three fields and four records, with its drawer and
// windows.
struct DbfLayer {
  // Ownership runs down a chain: holder owns the layer, the layer its drawer and the drawer the
  // windows. The raw pointers layer and windows are taken before each move and stay good as long
  // as holder does.
  explicit DbfLayer(Host& host) {
    auto owned = std::make_unique<GenEx>();
    layer = owned.get();
    holder = std::move(owned);
    auto drawer = std::make_unique<GenDraw>(layer, nullptr, nullptr);
    auto made = std::make_unique<GenDataWindows>(host, *layer, *drawer);
    windows = made.get();
    drawer->SetDataWindows(std::move(made));
    layer->SetDrawer(std::move(drawer));
    layer->SetGeometryKind(kKindPoint);
    const std::vector<DbaseField> fields = {DbaseField::Make("NAME", 'C', 12, 0), DbaseField::Make("POP", 'N', 6, 0),
                                            DbaseField::Make("AREA", 'N', 10, 2)};
    // A constructor cannot use ASSERT, so a failure is recorded here and the test runs on.
    EXPECT_TRUE(layer->Table().RestructureFields(fields, std::vector<int>(fields.size(), -1)));
    // A filler at index 0, so that the entry added for point i lands at index i; five entries for
    // four points.
    layer->Attributes().emplace_back();
    const char* names[] = {"b", "大阪", "B", ""};
    // The values are chosen for sorting: a negative, a zero and numbers whose order as text would
    // differ from their order as integers.
    const char* pops[] = {"20", "-5", "7", "0"};
    const char* areas[] = {"1.5", "", "-2.25", "10"};
    layer->Table().AppendBlankRecords(4);
    for (int i = 1; i <= 4; ++i) {
      GenPoint p;
      p.id = i;
      p.x = 139.0 + 0.01 * i;
      p.y = 35.0;
      layer->AppendPoint(p);
      layer->Attributes().emplace_back();
      layer->Table().SetText(i, 0, names[i - 1]);
      layer->Table().SetText(i, 1, pops[i - 1]);
      layer->Table().SetText(i, 2, areas[i - 1]);
    }
    layer->SetPathName("/tmp/t.shp");
    // This path is what the list shows in its title.
    layer->SetJoinedTablePath("/tmp/t.dbf");
  }
  // The window is requested first, because CsvList() is dereferenced without a test.
  CCsvListDlg& List() {
    windows->ShowCsvList(true);
    return *windows->CsvList();
  }
  std::vector<int> Selected() const {
    std::vector<int> out;
    layer->GetSelectedIndices(out);
    return out;
  }
  // The raw buffers of all records in one string. Comparing two of these finds differences in
  // padding that GetText might not show.
  std::string Bytes() const {
    std::string out;
    for (int r = 1; r <= layer->Table().RecordCount(); ++r) {
      const std::span<const std::uint8_t> b = layer->Table().GetRecordBuffer(r);
      out.append(reinterpret_cast<const char*>(b.data()), b.size());
    }
    return out;
  }
  std::unique_ptr<Gen> holder;
  GenEx* layer = nullptr;
  GenDataWindows* windows = nullptr;
};

// Replays one step and drops the lists and counts it reports. Given Undo() it takes a step back,
// given Redo() it brings one forward again; the result tells whether the replay succeeded.
bool Replay(GenUndo& stack) {
  std::vector<FRECT> rects;
  std::vector<int> restored, removed;
  int objects = 0, rows = 0;
  return stack.Replay(rects, restored, removed, objects, rows);
}

// The texts come from the model in the order shown, so after a sort column 0 gives the record
// numbers in their new order.
std::vector<std::string> Column(const CCsvListDlg& list, int column) {
  std::vector<std::string> out;
  const QAbstractItemModel* model = list.List()->model();
  for (int r = 0; r < model->rowCount(); ++r) out.push_back(model->index(r, column).data().toString().toStdString());
  return out;
}

// Edits a cell as the user does: the editor opened on it, the text typed over it, Enter.
bool EditCell(CCsvListDlg& list, int row, int column, const QString& text) {
  // The editor needs the keyboard focus, and a window has to be active to give it. If activation
  // does not come, the function gives up with false.
  QApplication::setActiveWindow(&list);
  if (!QTest::qWaitForWindowActive(&list)) return false;
  list.List()->setFocus();
  // The signal stands for the user's request to edit. The list decides whether an editor opens;
  // none does for column 0 or on a read-only layer.
  emit list.List()->BeginLabelEdit(row, column, list.List()->CellText(row, column));
  InPlaceEdit* editor = list.List()->Editor();
  if (editor == nullptr) return false;
  editor->setText(text);
  QTest::keyClick(editor, Qt::Key_Return);
  // True means that an editor opened and Enter was sent, not that the value changed; typing the
  // old text also gives true.
  return true;
}

// Selects list rows [first, last] as a click would.
void ChooseRows(CCsvListDlg& list, int first, int last) {
  const QAbstractItemModel* model = list.List()->model();
  // The range spans the first to the last column, so whole rows are selected, and ClearAndSelect
  // drops the earlier choice. Rows count from 0 in the order shown.
  list.List()->selectionModel()->select(
      QItemSelection(model->index(first, 0), model->index(last, model->columnCount() - 1)),
      QItemSelectionModel::ClearAndSelect);
}

// Each action is found by its command number as object name. The result is null when the menu has
// no such command.
QAction* Action(QMenu* menu, int command) { return menu->findChild<QAction*>(QString::number(command)); }

TEST(DbfList, ColumnsCellsAndTheSortOfEachFieldKind) {
  Host host;
  DbfLayer d(host);
  CCsvListDlg& list = d.List();
  EXPECT_TRUE(list.IsDbfMode());
  // The record number and three fields: list column c shows field c - 1.
  ASSERT_EQ(list.ColumnCount(), 4);
  const QAbstractItemModel* model = list.List()->model();
  EXPECT_EQ(model->headerData(0, Qt::Horizontal).toString().toStdString(), "No");
  EXPECT_EQ(model->headerData(2, Qt::Horizontal).toString().toStdString(), "POP");
  EXPECT_EQ(Column(list, 1), (std::vector<std::string>{"b", "大阪", "B", ""}));
  EXPECT_EQ(Column(list, 3), (std::vector<std::string>{"1.50", "0.00", "-2.25", "10.00"}))
      << "reals with their decimals; an empty value is 0";
  for (int c : {0, 2, 3}) EXPECT_TRUE(IsDbfListColumnRightAligned(*d.layer, c)) << c;
  EXPECT_FALSE(IsDbfListColumnRightAligned(*d.layer, 1));
  EXPECT_EQ(list.windowTitle().toStdString(), "/tmp/t.dbf  [ 0/4 選択 ]");

  struct Case {
    int column;
    bool ascending;
    std::vector<std::string> numbers;  // column "No" after the sort
    const char* note;
  } const cases[] = {
      {1, true, {"4", "3", "1", "2"}, "text in byte order: empty, B, b, then the double-byte name"},
      {1, false, {"2", "1", "3", "4"}, "descending"},
      {2, true, {"2", "4", "3", "1"}, "integers: -5, 0, 7, 20"},
      {3, true, {"3", "2", "1", "4"}, "reals: -2.25, 0, 1.5, 10"},
      {3, false, {"4", "1", "2", "3"}, "reals descending"},
      {0, false, {"4", "3", "2", "1"}, "the row number"},
      {4, true, {"4", "3", "2", "1"}, "a column outside the list changes nothing"},
  };
  for (const Case& c : cases) {
    // The cases run on one list, each starting from the order the last one left. The final case
    // therefore expects 4, 3, 2, 1 from the descending sort before it.
    list.SetSort(c.column, c.ascending);
    EXPECT_EQ(Column(list, 0), c.numbers) << c.note;
  }

  // Text keys sort by their CP932 bytes: a half-width kana (0xB1) before a kanji of the
  // second level (0xEA 0xA4), though their UTF-8 forms sort the other way.
  d.layer->Table().SetText(3, 0, "熙");
  d.layer->Table().SetText(4, 0, "ｱ");
  // The table was written behind the list's back, so the list has to be refreshed before it sorts
  // by the new names.
  list.Refresh();
  list.SetSort(1, true);
  // The leading bytes are 0x62 for b, 0x91 for 大, 0xB1 for ｱ and 0xEA for 熙.
  EXPECT_EQ(Column(list, 1), (std::vector<std::string>{"b", "大阪", "ｱ", "熙"}));
  d.layer->Table().SetText(3, 0, "B");
  d.layer->Table().SetText(4, 0, "");

  // Equal keys keep the row number order, reversed when descending.
  d.layer->Table().SetText(1, 1, "7");
  list.Refresh();
  list.SetSort(2, true);
  // POP now reads 7, -5, 7, 0 for records 1 to 4. Records 1 and 3 tie on 7 and stand as 1, 3 here,
  // and as 3, 1 in the descending order below.
  EXPECT_EQ(Column(list, 0), (std::vector<std::string>{"2", "4", "1", "3"}));
  list.SetSort(2, false);
  EXPECT_EQ(Column(list, 0), (std::vector<std::string>{"3", "1", "4", "2"}));

  // A row chosen selects its object; choosing another deselects the first.
  list.SetSort(0, true);
  // Sorted by number, list rows 1 and 2 are objects 2 and 3, because rows count from 0 and objects
  // from 1.
  ChooseRows(list, 1, 2);
  EXPECT_EQ(d.Selected(), (std::vector<int>{2, 3}));
  ChooseRows(list, 3, 3);
  EXPECT_EQ(d.Selected(), (std::vector<int>{4}));
  EXPECT_EQ(list.windowTitle().toStdString(), "/tmp/t.dbf  [ 1/4 選択 ]");
}

TEST(DbfList, ValuesEditedInPlaceAreUndoStepsThatGiveTheRecordsBack) {
  platform::ScopedRecordingUi ui;
  Host host;
  DbfLayer d(host);
  CCsvListDlg& list = d.List();
  // Taken before the first edit, for the byte comparison after all steps are undone.
  const std::string before = d.Bytes();
  // List row 1 and column 1 are record 2 and field 0.
  ASSERT_TRUE(EditCell(list, 1, 1, "京都"));
  EXPECT_EQ(d.layer->Table().GetText(2, 0).value_or(""), "京都");
  EXPECT_EQ(Column(list, 1)[1], "京都");
  EXPECT_EQ(d.layer->Undo().GroupCount(), 1);
  EXPECT_EQ(d.layer->Undo().GetLastGroupName().value_or(""), "DBFの変更");
  EXPECT_EQ(host.attributeChanges, 1);
  EXPECT_EQ(list.windowTitle().toStdString(), "* /tmp/t.dbf  [ 0/4 選択 ]");

  // The same value, column 0 and a read-only layer change nothing.
  ASSERT_TRUE(EditCell(list, 1, 1, "京都"));
  // Record 4 already holds 0 in POP, so typing 0 leaves it as it is.
  ASSERT_TRUE(EditCell(list, 3, 2, "0"));
  EXPECT_EQ(d.layer->Undo().GroupCount(), 1) << "equal values open no group";
  emit list.List()->BeginLabelEdit(0, 0, "1");
  EXPECT_EQ(list.List()->Editor(), nullptr) << "No is never edited";

  // A numeric value, then a text longer than its field (cut, with the warning).
  ASSERT_TRUE(EditCell(list, 0, 2, "1234"));
  EXPECT_EQ(d.layer->Table().GetInt(1, 1), 1234);
  // Sixteen characters go into a field of 12 bytes; the first twelve stay.
  ASSERT_TRUE(EditCell(list, 0, 1, "abcdefghijklmnop"));
  EXPECT_EQ(d.layer->Table().GetText(1, 0).value_or(""), "abcdefghijkl");
  EXPECT_EQ(ui.Texts().size(), 1u) << "the cut is reported";
  // One group each for 京都, 1234 and the cut text; the two edits with equal values and the refused
  // one added none.
  EXPECT_EQ(d.layer->Undo().GroupCount(), 3);

  // Every step undone gives the table back byte for byte.
  while (d.layer->Undo().GroupCount() > 0) ASSERT_TRUE(Replay(d.layer->Undo()));
  EXPECT_EQ(d.Bytes(), before);
  // The step undone last was the first edit, so a single redo brings back 京都 and nothing later.
  ASSERT_TRUE(Replay(d.layer->Redo()));
  EXPECT_EQ(d.layer->Table().GetText(2, 0).value_or(""), "京都");

  // Set after the undo checks, because no further edit can be made through the list once the layer
  // is read-only.
  d.layer->SetReadOnly(true);
  EXPECT_FALSE(EditCell(list, 2, 1, "x")) << "no editor on a read-only layer";
}

TEST(DbfList, ContextMenuCopiesAndPastesRecordsAndFields) {
  platform::ScopedRecordingUi ui;
  Host host;
  DbfLayer d(host);
  CCsvListDlg& list = d.List();
  // The clipboard belongs to the whole application; data left by another test would enable the
  // paste commands that are expected to be off.
  QApplication::clipboard()->clear();

  // One row: the record copy of the row under the click.
  ChooseRows(list, 1, 1);
  list.List()->SetCurrentColumn(0);
  // The click position is taken from the cell's rectangle. It is used again further down, which
  // works because the rows are not sorted in between.
  const QPoint row1 = list.List()->visualRect(list.List()->model()->index(1, 1)).center();
  // The menu belongs to the caller. It is built but not shown, and OnCommand is called in place of
  // a click.
  std::unique_ptr<QMenu> menu(list.BuildContextMenu(row1));
  ASSERT_NE(menu, nullptr);
  // The commands used here are 32855 and 32856 for copying and pasting a record, 32857 and 32858
  // for a single field, and 32859 for deleting.
  EXPECT_EQ(Action(menu.get(), 32855)->text().toStdString(), "DBFのコピー（レコード）");
  EXPECT_TRUE(Action(menu.get(), 32855)->isEnabled());
  EXPECT_FALSE(Action(menu.get(), 32856)->isEnabled()) << "no SHP_DBF data yet";
  EXPECT_FALSE(Action(menu.get(), 32857)->isEnabled()) << "the current column is No";
  EXPECT_FALSE(Action(menu.get(), 32858)->isEnabled());
  list.OnCommand(32855);
  std::string block;
  {
    std::vector<std::uint8_t> bytes;
    ASSERT_GT(platform::GetClipboardBytes("SHP_DBF", bytes), 0u);
    std::string expected;
    // List row 1 is record 2. The clipboard has to hold exactly the block the table makes for it,
    // as the paste command reads the same format.
    d.layer->Table().MakeRecordBlock(2, &expected);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), expected) << "the block of record 2";
  }

  // Three rows receive it in one step; one undo gives them back.
  const std::string before = d.Bytes();
  ChooseRows(list, 1, 3);
  menu.reset(list.BuildContextMenu(row1));
  ASSERT_NE(menu, nullptr);
  EXPECT_FALSE(Action(menu.get(), 32855)->isEnabled()) << "several rows: no copy";
  EXPECT_TRUE(Action(menu.get(), 32856)->isEnabled());
  // Rows 1 to 3 are records 2 to 4; record 2, the source, is among them and keeps its value.
  list.OnCommand(32856);
  EXPECT_EQ(host.pastes, 1);
  for (int r = 2; r <= 4; ++r) EXPECT_EQ(d.layer->Table().GetText(r, 0).value_or(""), "大阪") << r;
  // Three records pasted open one group, so the single replay below restores them all.
  EXPECT_EQ(d.layer->Undo().GroupCount(), 1);
  ASSERT_TRUE(Replay(d.layer->Undo()));
  EXPECT_EQ(d.Bytes(), before);

  // A field copy and its paste with the grid's current column on POP.
  list.List()->SetCurrentColumn(2);
  // Row 2 is record 3, whose POP is 7; with column 2 current, that value is what the field copy
  // takes.
  ChooseRows(list, 2, 2);
  const QPoint row2 = list.List()->visualRect(list.List()->model()->index(2, 1)).center();
  menu.reset(list.BuildContextMenu(row2));
  ASSERT_NE(menu, nullptr);
  EXPECT_TRUE(Action(menu.get(), 32857)->isEnabled());
  list.OnCommand(32857);
  std::string text;
  ASSERT_TRUE(platform::GetClipboardText(text));
  EXPECT_EQ(text, "7");
  // Rows 0 and 1 receive the value, and the menu is opened over row 1, which lies within the
  // choice.
  ChooseRows(list, 0, 1);
  menu.reset(list.BuildContextMenu(row1));
  EXPECT_TRUE(Action(menu.get(), 32858)->isEnabled());
  list.OnCommand(32858);
  EXPECT_EQ(d.layer->Table().GetInt(1, 1), 7);
  EXPECT_EQ(d.layer->Table().GetInt(2, 1), 7);

  // A block of a table with another field is refused and changes nothing.
  Dbase other;
  std::vector<DbaseField> fields(d.layer->Table().Fields());
  fields.push_back(DbaseField::Make("X", 'C', 3, 0));
  // The three existing fields keep their places and values and the added X has no source, so the
  // block differs from the layer's table by that one field.
  std::vector<int> keep = {0, 1, 2, -1};
  // The table is copied first, so the restructuring below does not touch the layer's own.
  other = d.layer->Table();
  ASSERT_TRUE(other.RestructureFields(fields, keep));
  std::string foreign;
  other.MakeRecordBlock(1, &foreign);
  ASSERT_TRUE(platform::PutClipboardBytes("SHP_DBF", foreign.size(), foreign.data()));
  const std::string now = d.Bytes();
  // The field paste may have left undo steps, so the refusal is checked against the count at this
  // point and not against 0.
  const int steps = d.layer->Undo().GroupCount();
  list.OnCommand(32856);
  EXPECT_EQ(d.Bytes(), now);
  EXPECT_EQ(d.layer->Undo().GroupCount(), steps);
  ASSERT_FALSE(ui.Texts().empty());
  EXPECT_EQ(ui.Texts().back(), "DBFのフィールド定義が異なるため、貼り付けることができません。");

  // No selected row: no menu. Delete goes to the document.
  ChooseRows(list, 0, 0);
  list.List()->selectionModel()->clearSelection();
  EXPECT_EQ(list.BuildContextMenu(row1), nullptr);
  // The list hands the deletion to the host, which here counts the call and removes nothing.
  list.OnCommand(32859);
  EXPECT_EQ(host.deletes, 1);
}

TEST(DbfList, RebuiltColumnsKeepTheWidthsOfTheFieldsThatStayed) {
  Host host;
  DbfLayer d(host);
  CCsvListDlg& list = d.List();
  QHeaderView* header = list.List()->horizontalHeader();
  // Four different widths, so that each can be traced to its new column after the rebuild.
  header->resizeSection(0, 41);
  header->resizeSection(1, 111);
  header->resizeSection(2, 122);
  header->resizeSection(3, 133);
  // AREA moves first, NAME is dropped, a new field comes last.
  const std::vector<DbaseField>& old = d.layer->Table().Fields();
  // old refers to the table's own field list. The descriptors are copied into fields here, before
  // RestructureFields replaces what old refers to.
  std::vector<DbaseField> fields = {old[2], old[1], DbaseField::Make("NEW", 'C', 4, 0)};
  // Entry i is the old index of new field i: AREA was 2, POP was 1 and NEW has no source. List
  // columns stand one further, so column 1 takes the 133 that column 3 had.
  const std::vector<int> mapping = {2, 1, -1};
  ASSERT_TRUE(d.layer->Table().RestructureFields(fields, mapping));
  // The windows get the same mapping as the table and have to be told after it, since they read
  // the new fields from the table.
  d.windows->RebuildTableWindows(&mapping);
  ASSERT_EQ(d.windows->CsvList(), &list) << "the list stays";
  ASSERT_EQ(list.ColumnCount(), 4);
  EXPECT_EQ(header->sectionSize(0), 41);
  EXPECT_EQ(header->sectionSize(1), 133) << "AREA keeps its width";
  EXPECT_EQ(header->sectionSize(2), 122);
  EXPECT_EQ(header->sectionSize(3), 60) << "a new field is 60 pixels wide";
  EXPECT_EQ(list.List()->model()->headerData(1, Qt::Horizontal).toString().toStdString(), "AREA");
  EXPECT_EQ(Column(list, 2), (std::vector<std::string>{"20", "-5", "7", "0"}));
  EXPECT_EQ(Column(list, 3), (std::vector<std::string>{"", "", "", ""}));

  // The card and the search dialogs are made anew on their next request.
  d.windows->ShowCsvCard(true);
  // A QPointer turns null when its widget is destroyed, so it can be asked after the rebuild,
  // where a plain pointer could not.
  QPointer<QWidget> card(d.windows->CsvCard());
  d.windows->RebuildTableWindows(nullptr);
  EXPECT_TRUE(card.isNull());
  EXPECT_EQ(d.windows->CsvList(), &list);
}

// --- The joined table ---------------------------------------------------------------------------

struct JoinedLayer {
  // Here the layer is a member and not behind a pointer. It owns the drawer, which owns the
  // windows. The objects get the ids 1 to 3 that the ID columns in the tests refer to.
  explicit JoinedLayer(Host& host, const std::string& csv) {
    auto drawer = std::make_unique<GenDraw>(&layer, nullptr, nullptr);
    auto made = std::make_unique<GenDataWindows>(host, layer, *drawer);
    windows = made.get();
    drawer->SetDataWindows(std::move(made));
    layer.SetDrawer(std::move(drawer));
    layer.SetGeometryKind(kKindPoint);
    layer.Attributes().emplace_back();
    for (int i = 1; i <= 3; ++i) {
      GenPoint p;
      p.id = i;
      p.x = 139.0 + 0.01 * i;
      p.y = 35.0;
      layer.AppendPoint(p);
      layer.Attributes().push_back(layerfixtures::Record("p", ""));
    }
    // The way of joining is set before the file is loaded, so the load works with that key.
    layer.SetJoinType(kJoinByUserId);
    const std::string path = (dir.path() / "t.csv").string();
    testsupport::WriteFileBytes(path, platform::Cp932FromUtf8(csv));
    // The result is kept for the tests to assert, since a constructor cannot use ASSERT itself.
    loaded = layer.LoadJoinCsv(path) == kResultSuccess;
  }
  CCsvListDlg& List() {
    windows->ShowCsvList(true);
    return *windows->CsvList();
  }
  // The rows of the joined table count from 0, unlike dBase records, and their fields leave out
  // the key: fields[0] is the column after ID.
  std::vector<std::vector<std::string>> Fields() const {
    std::vector<std::vector<std::string>> out;
    for (int r = 0; r < layer.JoinedCsv().RowCount(); ++r) out.push_back(layer.JoinedCsv().Row(r)->fields);
    return out;
  }
  // Declared before the layer and so destroyed after it; the directory with the CSV exists as long
  // as the layer does.
  testsupport::TempDir dir;
  Gen layer;
  GenDataWindows* windows = nullptr;
  bool loaded = false;
};

TEST(JoinedList, CellsEditedInPlaceCountAsChangesOfTheTableOnlyWhenTheyChange) {
  Host host;
  JoinedLayer j(host, "ID,a,b\r\n1,x,10\r\n2,y,20\r\n3,z,30\r\n");
  ASSERT_TRUE(j.loaded);
  CCsvListDlg& list = j.List();
  EXPECT_FALSE(list.IsDbfMode());
  // List column 1 is fields[0], which already holds x.
  ASSERT_TRUE(EditCell(list, 0, 1, "x"));
  EXPECT_EQ(j.layer.Undo().GroupCount(), 0) << "the old text opens no group";
  EXPECT_EQ(j.layer.JoinedEditCount(), 0);
  ASSERT_TRUE(EditCell(list, 0, 1, "新"));
  EXPECT_EQ(j.layer.JoinedCsv().Row(0)->fields[0], "新");
  EXPECT_EQ(j.layer.Undo().GetLastGroupName().value_or(""), "結合CSVの変更");
  EXPECT_EQ(j.layer.JoinedEditCount(), 1);
  EXPECT_EQ(host.joinedChanges, 1);
  // The title starts with the mark of a changed table. The rest is not compared here.
  EXPECT_EQ(list.windowTitle().left(2).toStdString(), "* ");
  ASSERT_TRUE(Replay(j.layer.Undo()));
  EXPECT_EQ(j.layer.JoinedCsv().Row(0)->fields[0], "x");
}

TEST(JoinedList, RowsAndFieldsPastedOntoChosenRows) {
  platform::ScopedRecordingUi ui;
  Host host;
  JoinedLayer j(host, "ID,a,b,c,d,e\r\n1,1,2,3,4,5\r\n2,a,b,c,d,e\r\n3,v,w\r\n");
  ASSERT_TRUE(j.loaded);
  CCsvListDlg& list = j.List();
  QApplication::clipboard()->clear();

  // A payload of three fields onto rows of five leaves them with three.
  const std::string payload = platform::Cp932FromUtf8(std::string("甲\0乙\0丙\0", 12));
  // Each field ends with a NUL, so the string was built with its length: three characters of 3
  // UTF-8 bytes and three NULs make 12, and 9 once in CP932.
  ASSERT_TRUE(platform::PutClipboardBytes("GEN_CSV", payload.size(), payload.data()));
  ChooseRows(list, 0, 2);
  const QPoint row0 = list.List()->visualRect(list.List()->model()->index(0, 1)).center();
  std::unique_ptr<QMenu> menu(list.BuildContextMenu(row0));
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(Action(menu.get(), 32856)->text().toStdString(), "CSVの貼り付け（レコード）");
  EXPECT_TRUE(Action(menu.get(), 32856)->isEnabled());
  list.OnCommand(32856);
  const std::vector<std::string> three = {"甲", "乙", "丙"};
  // A record paste replaces the whole list of fields, so the rows shrink from five to three and no
  // old cells remain at the end.
  EXPECT_EQ(j.Fields(), (std::vector<std::vector<std::string>>{three, three, three}));
  EXPECT_EQ(j.layer.Undo().GroupCount(), 1);
  EXPECT_EQ(j.layer.JoinedEditCount(), 1);
  // Undo gives every row its five fields back.
  ASSERT_TRUE(Replay(j.layer.Undo()));
  // The last line of the file had two values; loading filled the row up to the five columns of the
  // header, and undo brings that filled row back.
  EXPECT_EQ(j.Fields(), (std::vector<std::vector<std::string>>{
                            {"1", "2", "3", "4", "5"}, {"a", "b", "c", "d", "e"}, {"v", "w", "", "", ""}}));

  // A row's fields copied are the payload, key left out.
  ChooseRows(list, 1, 1);
  const QPoint row1 = list.List()->visualRect(list.List()->model()->index(1, 1)).center();
  menu.reset(list.BuildContextMenu(row1));
  list.OnCommand(32855);
  std::vector<std::uint8_t> copied;
  // Five fields of one character and one NUL each make 10 bytes; the key 2 is not among them.
  ASSERT_EQ(platform::GetClipboardBytes("GEN_CSV", copied), 10u);
  EXPECT_EQ(std::string(copied.begin(), copied.end()), std::string("a\0b\0c\0d\0e\0", 10));

  // Row 3 made short by a payload of two fields; then a text with a line break into
  // column d of every row leaves the short row alone.
  const std::string two = std::string("x\0y\0", 4);
  ASSERT_TRUE(platform::PutClipboardBytes("GEN_CSV", two.size(), two.data()));
  ChooseRows(list, 2, 2);
  const QPoint row2 = list.List()->visualRect(list.List()->model()->index(2, 1)).center();
  menu.reset(list.BuildContextMenu(row2));
  list.OnCommand(32856);
  ASSERT_EQ(j.layer.JoinedCsv().Row(2)->fields, (std::vector<std::string>{"x", "y"}));
  // The comma and the line break are part of one value: a field paste does not split its text.
  ASSERT_TRUE(platform::PutClipboardText("一\r\n二,三"));
  // List column 4 is fields[3], the column d.
  list.List()->SetCurrentColumn(4);
  ChooseRows(list, 0, 2);
  menu.reset(list.BuildContextMenu(row0));
  EXPECT_TRUE(Action(menu.get(), 32858)->isEnabled());
  list.OnCommand(32858);
  EXPECT_EQ(j.layer.JoinedCsv().Row(0)->fields[3], "一\r\n二,三");
  EXPECT_EQ(j.layer.JoinedCsv().Row(1)->fields[3], "一\r\n二,三");
  // A row of two fields has no fields[3], and the paste does not lengthen it to make one.
  EXPECT_EQ(j.layer.JoinedCsv().Row(2)->fields, (std::vector<std::string>{"x", "y"}));

  // Without the format: the warning and nothing.
  QApplication::clipboard()->clear();
  const int steps = j.layer.Undo().GroupCount();
  // Called directly, without a menu. With no GEN_CSV data it returns false, opens no undo group
  // and shows the message checked below.
  EXPECT_FALSE(PasteCsvRecord(j.layer, {j.layer.JoinedCsv().Row(0)}));
  EXPECT_EQ(j.layer.Undo().GroupCount(), steps);
  EXPECT_EQ(ui.Texts().back(), "クリップボードのデータ取得に失敗しました。");
}

}  // namespace
