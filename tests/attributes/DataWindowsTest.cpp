// The data windows of a user layer on the offscreen platform: which window a selection
// opens, the shared check boxes, the attribute and joined-table cards (stepping, lines,
// in-place edits with their undo), the join closing its windows, moving, and the
// work-file lines written and read back.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTest>

#include <memory>
#include <string>
#include <vector>

#include "attributes/AttrCardLines.h"
#include "attributes/ui/CAtrCardDlg.h"
#include "attributes/ui/CAtrListDlg.h"
#include "attributes/ui/CCsvCardDlg.h"
#include "attributes/ui/CCsvListDlg.h"
#include "attributes/ui/CFindListDlg.h"
#include "attributes/ui/DataWindowHost.h"
#include "attributes/ui/GenDataWindows.h"
#include "draw/GenDraw.h"
#include "draw/controls/ui/GridListCtrl.h"
#include "layers/Gen.h"
#include "layers/GenEx.h"
#include "layers/GenUndo.h"
#include "platform/TextCodec.h"
#include "platform/UiServices.h"
#include "tests/layers/LayerFixtures.h"
#include "tests/support/TestSupport.h"

namespace {

// Counts the callbacks so that a test can tell which route a change took, and passes changes on to
// the layer so that its other windows refresh as well.
class Host : public DataWindowHost {
 public:
  QWidget* MainWindow() const override { return nullptr; }
  bool IsEditLayer(const Gen&) const override { return true; }
  bool IsReadOnly(const Gen& layer) const override { return layer.IsReadOnly(); }
  bool CentreOnRect(const FRECT&) override {
    ++centred;
    return false;
  }
  void InvalidateLayer(Gen&) override {}
  void DeleteSelection(Gen&) override {}
  void CopySelection(Gen&) override {}
  // Adds an edit to the layer before the refresh, so windows that redraw already see the new
  // count. The sender is handed on as the window the change came from.
  void AfterAttributeChange(Gen& layer, QWidget* sender) override {
    ++attributeChanges;
    layer.AddEdits(1);
    layer.RefreshDataWindows(sender);
  }
  // Unlike AfterAttributeChange this adds no edit to the layer: a joined value belongs to the
  // joined file, whose own count is read with JoinedEditCount.
  void AfterJoinedValueChange(Gen& layer, QWidget* sender) override {
    ++joinedChanges;
    layer.RefreshDataWindows(sender);
  }
  void AfterRecordPaste(Gen&) override {}
  void Undo() override {}
  void Redo() override {}
  void ShowInfoWindowFor(Gen&, int index) override { infoWindows.push_back(index); }
  void SendSelectedKeywords() override {}
  std::vector<const QWidget*> OtherAttrListWindows(const Gen&) const override { return {}; }
  void RunViewCommand(int id) override { commands.push_back(id); }

  int centred = 0, attributeChanges = 0, joinedChanges = 0;
  std::vector<int> infoWindows, commands;
};

// A layer with its drawer and the drawer's windows.
struct Layer {
  // Built from the inside out, because the windows need the layer and the drawer, and handed over
  // in the same order: windows to drawer, drawer to layer. A test that needs another kind of layer
  // passes it as made.
  Layer(Host& host, std::unique_ptr<Gen> made = std::make_unique<Gen>()) : layer(std::move(made)) {
    auto drawer = std::make_unique<GenDraw>(layer.get(), nullptr, nullptr);
    auto owned = std::make_unique<GenDataWindows>(host, *layer, *drawer);
    // Taken before the move, which leaves owned empty. It is not an owner and is valid only while
    // the layer keeps its drawer.
    windows = owned.get();
    drawer->SetDataWindows(std::move(owned));
    layer->SetDrawer(std::move(drawer));
    layer->SetDisplayName("t.gen （点）");
  }
  std::vector<int> Selected() const {
    std::vector<int> out;
    layer->GetSelectedIndices(out);
    return out;
  }
  // Owns the drawer and, through it, the windows, which refer to the Host. A test must therefore
  // declare its Host before its Layer.
  std::unique_ptr<Gen> layer;
  GenDataWindows* windows = nullptr;
};

// Makes points whose number, user id and record index are all i, with keyword "k" and i. The empty
// record put in first keeps index 0 free, so record 3 belongs to point 3.
void MakePoints(Gen& layer, int n) {
  layer.SetGeometryKind(kKindPoint);
  layer.Attributes().emplace_back();
  for (int i = 1; i <= n; ++i) {
    GenPoint p;
    p.id = i;
    p.x = 139.0 + 0.01 * i;
    p.y = 35.0;
    p.symbol = 1;
    layer.AppendPoint(p);
    layer.Attributes().push_back(layerfixtures::Record("点" + std::to_string(i), "k" + std::to_string(i)));
  }
}

// Returns void because ASSERT_EQ needs that. A failed load marks the test as failed but returns
// from this helper alone, so the calling test runs on.
void Join(Gen& layer, const testsupport::TempDir& dir, const std::string& csv) {
  const std::string path = (dir.path() / "t.csv").string();
  testsupport::WriteFileBytes(path, platform::Cp932FromUtf8(csv));
  ASSERT_EQ(layer.LoadJoinCsv(path), kResultSuccess);
}

// The windows name their controls by number, so one lookup serves them all. It gives null when the
// window has no such box, which one test uses to show that a box is absent.
QCheckBox* Check(QWidget* window, int id) { return window->findChild<QCheckBox*>(QString::number(id)); }

// Edits value line item of the card as the user does: the editor opened on the cell, the
// text typed over it and Enter (or Esc) pressed. False when no editor opened.
bool EditCell(CCsvCardDlg& card, int item, const QString& text, bool escape = false) {
  // Keys typed into the editor need an active window with the focus, so the card is activated and
  // waited for first.
  QApplication::setActiveWindow(&card);
  if (!QTest::qWaitForWindowActive(&card)) return false;
  card.List()->setFocus();
  // Starts the edit directly in column 1, the value column, with the text now shown as the
  // starting text.
  card.OnBeginEdit(item, 1, card.ValueText(item));
  InPlaceEdit* editor = card.List()->Editor();
  // A refused edit shows itself by the missing editor. The tests use this for the key line, for a
  // card with no object and for a read-only table.
  if (editor == nullptr) return false;
  editor->setText(text);
  // Either key ends the edit, so the editor pointer is not used after this line.
  QTest::keyClick(editor, escape ? Qt::Key_Escape : Qt::Key_Return);
  return true;
}

TEST(DataWindows, TheSelectionOpensAListOnlyWhenNoWindowShowsIt) {
  Host host;
  Layer l(host);
  MakePoints(*l.layer, 4);
  GenDataWindows& w = *l.windows;

  // One object selected while the card shows: nothing new opens.
  w.ShowAttrCard(true);
  l.layer->SelectObject(kKindPoint, 1);
  w.ShowSelectionData();
  EXPECT_EQ(w.AttrList(), nullptr);
  // Two selected with only the card: the attribute list opens.
  l.layer->SelectObject(kKindPoint, 2);
  w.ShowSelectionData();
  ASSERT_NE(w.AttrList(), nullptr);
  EXPECT_TRUE(w.IsAttrListVisible());

  // A layer with joined rows opens its joined list instead.
  testsupport::TempDir dir;
  Layer joined(host);
  MakePoints(*joined.layer, 3);
  // Every point gets a joined row, so both objects selected below can be shown in the joined list.
  Join(*joined.layer, dir, "ID,a\r\n1,x\r\n2,y\r\n3,z\r\n");
  joined.windows->ShowAttrCard(true);
  joined.layer->SelectObject(kKindPoint, 1);
  joined.layer->SelectObject(kKindPoint, 3);
  joined.windows->ShowSelectionData();
  // The joined list takes the place of the attribute list, so the latter must not have been made
  // at all.
  EXPECT_EQ(joined.windows->AttrList(), nullptr);
  EXPECT_TRUE(joined.windows->IsCsvListVisible());
  EXPECT_TRUE(joined.windows->IsDataWindowVisible());
}

TEST(DataWindows, SharedCheckBoxesStayEqualWithinOneLayer) {
  Host host;
  testsupport::TempDir dir;
  // Two layers share one host, so a box state kept in the wrong place, for all layers together,
  // would show up in b.
  Layer a(host), b(host);
  MakePoints(*a.layer, 3);
  MakePoints(*b.layer, 3);
  Join(*a.layer, dir, "ID,v\r\n1,x\r\n2,y\r\n3,z\r\n");
  a.windows->ShowAttrList(true);
  a.windows->ShowAttrCard(true);
  a.windows->ShowFindList();
  b.windows->ShowAttrCard(true);

  // click() toggles the box and emits its signals as a mouse click does, and those signals are
  // what carries the state to the other windows.
  Check(a.windows->AttrList(), 1022)->click();
  EXPECT_TRUE(Check(a.windows->AttrCard(), 1022)->isChecked());
  EXPECT_TRUE(Check(a.windows->FindList(), 1022)->isChecked());
  EXPECT_FALSE(Check(b.windows->AttrCard(), 1022)->isChecked()) << "another layer's card";
  // A joined list opened now starts with 1022 checked, and the card's click reaches it.
  a.windows->ShowCsvList(true);
  EXPECT_TRUE(Check(a.windows->CsvList(), 1022)->isChecked());
  // The box is on everywhere by now, so this one click has to turn it off in the windows that were
  // made before and after the first click.
  Check(a.windows->AttrCard(), 1022)->click();
  EXPECT_FALSE(Check(a.windows->CsvList(), 1022)->isChecked());
  EXPECT_FALSE(Check(a.windows->AttrList(), 1022)->isChecked());
  // 1021 of the card reaches the list, not the joined list (which has none).
  Check(a.windows->AttrCard(), 1021)->click();
  EXPECT_TRUE(Check(a.windows->AttrList(), 1021)->isChecked());
  EXPECT_EQ(Check(a.windows->CsvList(), 1021), nullptr);
}

TEST(AttrCard, ShowsTheLastSelectedObjectAndStepsWithWrap) {
  Host host;
  Layer l(host);
  MakePoints(*l.layer, 10);
  l.layer->SelectObject(kKindPoint, 3);
  // Point 7 is both the last one selected and the highest number, and the card shows it rather
  // than point 3.
  l.layer->SelectObject(kKindPoint, 7);
  l.windows->ShowAttrCard(true);
  CAtrCardDlg* card = l.windows->AttrCard();
  ASSERT_NE(card, nullptr);
  EXPECT_EQ(card->objectName(), "425");
  EXPECT_EQ(card->windowTitle().toStdString(), "t.gen （点）");
  EXPECT_EQ(card->PositionText().toStdString(), "7/10");
  EXPECT_EQ(card->findChild<QLineEdit*>("1121")->text().toStdString(), "7/10");
  EXPECT_EQ(card->List()->count(), 12) << "a point card";
  EXPECT_EQ(card->List()->Label(1).toStdString(), "User ID");
  EXPECT_EQ(card->List()->Value(1).toStdString(), "7");
  EXPECT_EQ(card->List()->Value(2).toStdString(), "点7");
  EXPECT_EQ(card->List()->Label(11).toStdString(), "図形");
  EXPECT_TRUE(card->List()->HasSample(11));
  // The height follows the number of lines: 12 lines of 18 pixels and 108 for the rest of the
  // card, 324 in all.
  EXPECT_EQ(card->height(), 12 * 18 + 108);
  EXPECT_EQ(card->width(), 185);

  // Stepping moves the selection itself: 3 and 7 are both dropped and only the row after the one
  // shown, 8, is selected.
  card->findChild<QPushButton*>("1072")->click();  // 次へ
  EXPECT_EQ(l.Selected(), std::vector<int>{8});
  EXPECT_EQ(card->PositionText().toStdString(), "8/10") << "the card was refreshed through the drawer";
  EXPECT_EQ(card->List()->Value(2).toStdString(), "点8");
  // From the first row 前へ wraps to the last, from the last 次へ to the first.
  l.layer->DeselectAll();
  l.layer->SelectObject(kKindPoint, 1);
  // The selection was changed on the layer directly, so the windows are told here before the card
  // is read again.
  l.layer->RedrawSelectionChange(nullptr);
  EXPECT_EQ(card->PositionText().toStdString(), "1/10");
  // Step(false) goes back from row 1 to row 10, and Step(true) then goes on from row 10 to row 1.
  card->Step(false);
  EXPECT_EQ(l.Selected(), std::vector<int>{10});
  card->Step(true);
  EXPECT_EQ(l.Selected(), std::vector<int>{1});
  // Nothing selected: no object shown, the position reads 0 of the rows.
  l.layer->DeselectAll();
  l.layer->RedrawSelectionChange(nullptr);
  EXPECT_EQ(card->PositionText().toStdString(), "0/10");
  // The lines stay but their values and the symbol sample are cleared, so nothing of point 1 is
  // left on the card.
  EXPECT_EQ(card->List()->Value(2).toStdString(), "");
  EXPECT_FALSE(card->List()->HasSample(11));
  card->Step(true);
  EXPECT_EQ(l.Selected(), std::vector<int>{1}) << "from none 次へ starts at the first row";

  // An empty layer: stepping does nothing and the position reads 0/0.
  Layer empty(host);
  empty.layer->SetGeometryKind(kKindPoint);
  empty.windows->ShowAttrCard(true);
  // There is no row to step to, so wrapping must not be worked out from a row count of zero.
  empty.windows->AttrCard()->Step(true);
  EXPECT_EQ(empty.windows->AttrCard()->PositionText().toStdString(), "0/0");
}

TEST(AttrCard, LinesOfEachKindAndLayout) {
  // The lines are made from a layer and one of its rows alone, so this part needs no window and no
  // host.
  Gen texts;
  layerfixtures::MakeTextLayer(texts);
  std::vector<AttrListRow> rows;
  texts.CollectListRows(rows, false);
  std::vector<AttrCardLine> lines = MakeAttrCardLines(texts, &rows[1]);
  ASSERT_EQ(lines.size(), 2u) << "a text card: header and text";
  EXPECT_EQ(lines[1].label, "注記");
  EXPECT_EQ(lines[1].value, "注記2");

  Gen polygons;
  layerfixtures::MakePolygonLayer(polygons);
  // Chosen for the rounding: 1234567.4 goes down to 1,234,567, while 9999.5 goes up to 10,000 and
  // gains a digit and a separator.
  polygons.Polygon(1).area = 1234567.4;
  polygons.Polygon(1).perimeter = 9999.5;
  polygons.CollectListRows(rows, false);
  lines = MakeAttrCardLines(polygons, &rows[0]);
  ASSERT_EQ(lines.size(), 14u);
  EXPECT_EQ(lines[12].label, "面積(m2)");
  EXPECT_EQ(lines[12].value, "1,234,567");
  EXPECT_EQ(lines[13].label, "周長(m)");
  EXPECT_EQ(lines[13].value, "10,000");

  // A road line with one shared route, shown right after one with four.
  Gen road;
  layerfixtures::MakeLineLayer(road);
  road.SetAttributeLayout(kAttributeLayoutRoad);
  road.GetAttributes(1)->fields[5] = "a,b,c,d";
  road.GetAttributes(2)->fields[5] = "e";
  // The route number is stored as 1230 and shown as 123.
  road.GetAttributes(1)->fields[0] = "1230";
  road.CollectListRows(rows, false);
  lines = MakeAttrCardLines(road, &rows[0]);
  ASSERT_EQ(lines.size(), 16u);
  EXPECT_EQ(lines[2].label, "路線番号");
  EXPECT_EQ(lines[2].value, "123");
  EXPECT_EQ(lines[12].value, "d");
  lines = MakeAttrCardLines(road, &rows[1]);
  EXPECT_EQ(lines[9].label, "重用路線２");
  EXPECT_EQ(lines[9].value, "e");
  for (int k = 10; k <= 12; ++k) EXPECT_EQ(lines[static_cast<std::size_t>(k)].value, "") << k;
  // The count depends on the kind and on the layout: a line object has 13 lines in the standard
  // layout but 16 in the road layout tested above.
  EXPECT_EQ(AttrCardLineCount(kKindLine, kAttributeLayoutStandard), 13);
  EXPECT_EQ(AttrCardLineCount(kKindPoint, kAttributeLayoutStandard), 12);

  // The card of a text layer has no information-window option.
  Host host;
  Layer l(host, std::make_unique<Gen>());
  layerfixtures::MakeTextLayer(*l.layer);
  l.windows->ShowAttrCard(true);
  EXPECT_EQ(l.windows->AttrCard()->List()->count(), 2);
  // The box is still there but disabled, so code that looks it up finds it on a text card too.
  EXPECT_FALSE(Check(l.windows->AttrCard(), 1021)->isEnabled());
}

TEST(CsvCard, EditsAJoinedValueAsOneUndoStepAndTheSameTextAsNone) {
  platform::ScopedRecordingUi ui;
  Host host;
  testsupport::TempDir dir;
  Layer l(host);
  MakePoints(*l.layer, 3);
  Join(*l.layer, dir, "ID,名前,人口\r\n1,x,10\r\n2,y,20\r\n3,z,30\r\n");
  // Read-only covers the layer's own data. The edits below must still go through, in contrast to
  // the values of a DBF layer.
  l.layer->SetReadOnly(true);  // the joined file stays editable
  l.layer->SelectObject(kKindPoint, 2);
  l.windows->ShowCsvCard(true);
  CCsvCardDlg* card = l.windows->CsvCard();
  ASSERT_NE(card, nullptr);
  EXPECT_EQ(card->objectName(), "521");
  EXPECT_EQ(card->PositionText().toStdString(), "2/3");
  EXPECT_EQ(card->ValueText(0).toStdString(), "2") << "the key";
  EXPECT_EQ(card->ValueText(1).toStdString(), "y");
  EXPECT_EQ(card->ValueText(2).toStdString(), "20");

  // The key is never edited; a value opens the editor on its cell.
  EXPECT_FALSE(EditCell(*card, 0, "9"));
  // Esc and the same text change nothing.
  ASSERT_TRUE(EditCell(*card, 1, "thrown away", true));
  EXPECT_EQ(card->List()->Editor(), nullptr);
  // Enter with unchanged text does reach the commit, which has to compare old and new and leave
  // the undo list empty.
  ASSERT_TRUE(EditCell(*card, 1, "y"));
  EXPECT_EQ(l.layer->Undo().GroupCount(), 0);
  EXPECT_EQ(card->ValueText(1).toStdString(), "y");
  // One real change makes one undo group, one edit of the joined file and one call to the host.
  ASSERT_TRUE(EditCell(*card, 1, "新しい名前"));
  EXPECT_EQ(l.layer->Undo().GroupCount(), 1);
  EXPECT_EQ(l.layer->Undo().GetLastGroupName(), std::optional<std::string>("結合CSVの変更"));
  EXPECT_EQ(l.layer->JoinedCsv().Row(1)->fields[0], std::string("新しい名前"));
  EXPECT_EQ(card->ValueText(1).toStdString(), "新しい名前");
  EXPECT_EQ(l.layer->JoinedEditCount(), 1);
  EXPECT_EQ(host.joinedChanges, 1);
  EXPECT_EQ(host.attributeChanges, 0) << "the title is not refreshed";
  // Nothing shown: nothing to edit.
  l.layer->DeselectAll();
  l.layer->RedrawSelectionChange(nullptr);
  // With no row on the card there is no cell to change, so the request is turned down before an
  // editor is made.
  EXPECT_FALSE(EditCell(*card, 1, "x"));
  // Stepping selects every object of the row shown.
  card->Step(true);
  EXPECT_EQ(l.Selected(), std::vector<int>{1});
}

TEST(CsvCard, DbfValuesOfAReadOnlyLayerAreRefused) {
  platform::ScopedRecordingUi ui;
  Host host;
  auto owned = std::make_unique<GenEx>();
  // The reference is taken before owned is moved into the Layer, which owns the object from then
  // on. owned is empty afterwards, but dbf stays valid.
  GenEx& dbf = *owned;
  Layer l(host, std::move(owned));
  dbf.SetGeometryKind(kKindPoint);
  const std::vector<DbaseField> fields = {DbaseField::Make("NAME", 'C', 12, 0), DbaseField::Make("POP", 'N', 6, 0)};
  ASSERT_TRUE(dbf.Table().RestructureFields(fields, std::vector<int>(fields.size(), -1)));
  for (int i = 1; i <= 2; ++i) {
    GenPoint p;
    p.id = i;
    p.x = 139.0 + i;
    p.y = 35.0;
    dbf.AppendPoint(p);
  }
  // Two records for two points, so record i goes with point i. The attribute vector gets 3
  // entries, as its index 0 is not used by a point.
  dbf.Table().AppendBlankRecords(2);
  dbf.Attributes().assign(3, GENATR());
  // Records count from 1 and fields from 0: this is the NAME of the second point, the one the card
  // shows.
  dbf.Table().SetText(2, 0, "大阪");
  dbf.SelectObject(kKindPoint, 2);
  l.windows->ShowCsvCard(true);
  CCsvCardDlg* card = l.windows->CsvCard();
  ASSERT_NE(card, nullptr);
  EXPECT_TRUE(card->DbfMode());
  EXPECT_EQ(card->ValueText(0).toStdString(), "大阪");
  ASSERT_TRUE(EditCell(*card, 0, "京都")) << "field 0 of a table is a value";
  EXPECT_EQ(dbf.Table().GetText(2, 0).value_or(""), "京都");
  EXPECT_EQ(card->ValueText(0).toStdString(), "京都");
  EXPECT_EQ(dbf.Undo().GetLastGroupName(), std::optional<std::string>("DBFの変更"));
  // A DBF value is the layer's own data, so the change is reported through AfterAttributeChange
  // and not as a joined change.
  EXPECT_EQ(host.attributeChanges, 1);
  // Writing the value that is already there must not add a second undo group.
  ASSERT_TRUE(EditCell(*card, 0, "京都"));
  EXPECT_EQ(dbf.Undo().GroupCount(), 1) << "the same value";
  // The card is already open when the flag is set, so the check has to be made at each edit and
  // not once when the card opens.
  dbf.SetReadOnly(true);
  EXPECT_FALSE(EditCell(*card, 1, "5")) << "refused on a read-only layer";
}

TEST(DataWindows, ANewJoinClosesTheJoinedWindowsAndTheNextRequestMakesThemAgain) {
  Host host;
  testsupport::TempDir dir;
  Layer l(host);
  MakePoints(*l.layer, 2);
  Join(*l.layer, dir, "ID,a\r\n1,x\r\n2,y\r\n");
  l.windows->ShowCsvList(true);
  l.windows->ShowCsvCard(true);
  auto* search = new QWidget;
  // The windows take over ownership of the dialog here. The test never deletes it and expects
  // CloseCsvWindows to do so.
  l.windows->AdoptCsvSearch(false, search);
  // A QPointer turns null when its object is destroyed, so the checks below tell a deleted window
  // from a hidden one. No event loop runs in between, so the deletion has to be immediate.
  QPointer<QWidget> list = l.windows->CsvList(), card = l.windows->CsvCard(), dialog = search;
  l.windows->ShowAttrCard(true);
  l.windows->CloseCsvWindows();
  EXPECT_TRUE(list.isNull());
  EXPECT_TRUE(card.isNull());
  EXPECT_TRUE(dialog.isNull());
  EXPECT_NE(l.windows->AttrCard(), nullptr) << "the attribute card stays";
  // With the old pointers cleared, the next request makes a new card instead of reaching for the
  // deleted one.
  l.windows->ShowCsvCard(true);
  EXPECT_NE(l.windows->CsvCard(), nullptr);
}

TEST(DataWindows, MovingShiftsEveryWindowAndHidingHidesThemAll) {
  Host host;
  testsupport::TempDir dir;
  Layer l(host);
  MakePoints(*l.layer, 2);
  Join(*l.layer, dir, "ID,a\r\n1,x\r\n2,y\r\n");
  l.windows->ShowAttrList(true);
  l.windows->ShowAttrCard(true);
  l.windows->ShowCsvCard(true);
  // All three windows start from the same place, so one expected position serves them all: 100 +
  // 15 = 115 and 120 - 10 = 110.
  for (QWidget* w : std::vector<QWidget*>{l.windows->AttrList(), l.windows->AttrCard(), l.windows->CsvCard()}) {
    w->move(100, 120);
  }
  l.windows->MoveWindows(15, -10);
  for (QWidget* w : std::vector<QWidget*>{l.windows->AttrList(), l.windows->AttrCard(), l.windows->CsvCard()}) {
    EXPECT_EQ(w->pos(), QPoint(115, 110)) << w->objectName().toStdString();
  }
  // The point is taken while the card is visible and tested again after hiding, so a hidden window
  // that still claims its old area would be noticed.
  const QPoint inside = l.windows->AttrCard()->frameGeometry().center();
  EXPECT_TRUE(l.windows->IsPointInWindows(inside.x(), inside.y()));
  l.windows->HideWindows();
  EXPECT_FALSE(l.windows->IsDataWindowVisible());
  EXPECT_FALSE(l.windows->IsPointInWindows(inside.x(), inside.y()));
}

TEST(DataWindows, WorkFileLinesComeBackAsWritten) {
  Host host;
  testsupport::TempDir dir;
  Layer l(host);
  MakePoints(*l.layer, 3);
  Join(*l.layer, dir, "ID,a,b\r\n1,x,1\r\n2,y,2\r\n3,z,3\r\n");
  l.windows->ShowAttrCard(true);
  l.windows->AttrCard()->setGeometry(40, 50, 200, 300);
  // A state other than the default is set before saving, so that the reading half cannot pass on
  // defaults alone. The joined card made next starts with this box checked as well.
  Check(l.windows->AttrCard(), 1022)->click();
  l.windows->ShowCsvCard(true);
  l.windows->CsvCard()->setGeometry(60, 70, 220, 330);
  l.windows->CsvCard()->List()->horizontalHeader()->resizeSection(0, 77);
  // A hidden window is still written, with 0 as its first value, so its place and columns are not
  // lost.
  l.windows->CsvCard()->hide();
  const std::string lines = l.windows->SaveWindowLines();
  // The rectangles are the windows' frames.
  const auto rect = [](const QWidget* w) {
    // The right and bottom values are left + width and top + height, one more than QRect's own
    // right() and bottom().
    const QRect f = w->frameGeometry();
    return std::to_string(f.left()) + "," + std::to_string(f.top()) + "," + std::to_string(f.left() + f.width()) +
           "," + std::to_string(f.top() + f.height());
  };
  const std::string card = rect(l.windows->AttrCard());
  const std::string csv = rect(l.windows->CsvCard());
  // The joined card writes its visible flag, the frame, the number of columns (2), a width for
  // each, two check box values (0,1, where the 1 is box 1022) and last the column order 0,1.
  EXPECT_EQ(lines, "AtrCardWnd=1," + card + ",0,1\n" + "CsvCardWnd=0," + csv + ",2,77," +
                       std::to_string(l.windows->CsvCard()->List()->horizontalHeader()->sectionSize(1)) +
                       ",0,1,0,1\n")
      << "no list was made, no search dialog shows";

  Layer back(host);
  MakePoints(*back.layer, 3);
  Join(*back.layer, dir, "ID,a,b\r\n1,x,1\r\n2,y,2\r\n3,z,3\r\n");
  EXPECT_TRUE(back.windows->RestoreWindowLine("AtrCardWnd", "1," + card + ",0,1"));
  // The second width, 90, and the order 1,0 differ from what was saved, so these values can only
  // come from the line that is read.
  EXPECT_TRUE(back.windows->RestoreWindowLine("CsvCardWnd", "0," + csv + ",2,77,90,0,1,1,0"));
  ASSERT_NE(back.windows->AttrCard(), nullptr);
  EXPECT_TRUE(back.windows->AttrCard()->isVisible());
  // The line holds the frame but the check reads the inner geometry, so restoring has to allow for
  // any window border between the two.
  EXPECT_EQ(back.windows->AttrCard()->geometry(), QRect(40, 50, 200, 300));
  EXPECT_TRUE(Check(back.windows->AttrCard(), 1022)->isChecked());
  ASSERT_NE(back.windows->CsvCard(), nullptr);
  EXPECT_FALSE(back.windows->CsvCard()->isVisible());
  QHeaderView* header = back.windows->CsvCard()->List()->horizontalHeader();
  EXPECT_EQ(header->sectionSize(0), 77);
  EXPECT_EQ(header->sectionSize(1), 90);
  // logicalIndex(0) gives the column shown in the leftmost place, which is column 1 after the
  // order 1,0.
  EXPECT_EQ(header->logicalIndex(0), 1) << "the order 1, 0";
  EXPECT_TRUE(Check(back.windows->CsvCard(), 1022)->isChecked());

  // Too few values: nothing is made.
  Layer none(host);
  MakePoints(*none.layer, 3);
  EXPECT_FALSE(none.windows->RestoreWindowLine("AtrCardWnd", "1,40,50,240"));
  // The line announces 2 columns but gives one width, so the number of values needed depends on a
  // value inside the line and must be checked after reading it.
  EXPECT_FALSE(none.windows->RestoreWindowLine("CsvCardWnd", "1,40,50,240,350,2,10"));
  EXPECT_FALSE(none.windows->RestoreWindowLine("FindCsvWndKey", "1,2,3"));
  // An unknown key is refused however many values follow it.
  EXPECT_FALSE(none.windows->RestoreWindowLine("Unknown", "1,2,3,4,5,6,7"));
  EXPECT_EQ(none.windows->AttrCard(), nullptr);
  // An attribute list line of three columns: nine values make nothing; eleven make and
  // sort the window but leave the check boxes and the order.
  EXPECT_FALSE(none.windows->RestoreWindowLine("AtrListWnd", "1,10,20,300,200,3,50,60,70"));
  EXPECT_EQ(none.windows->AttrList(), nullptr);
  // The two extra values sort by column 2, descending. Check boxes and order are not given, so
  // they keep their defaults, and the leading 0 leaves the window hidden.
  EXPECT_TRUE(none.windows->RestoreWindowLine("AtrListWnd", "0,10,20,300,200,3,50,60,70,2,0"));
  ASSERT_NE(none.windows->AttrList(), nullptr);
  EXPECT_EQ(none.windows->AttrList()->SortColumn(), 2);
  EXPECT_FALSE(none.windows->AttrList()->Ascending());
  EXPECT_FALSE(Check(none.windows->AttrList(), 1022)->isChecked());
  EXPECT_FALSE(none.windows->AttrList()->isVisible());
  // A search dialog line asks the search command for the dialog.
  EXPECT_TRUE(none.windows->RestoreWindowLine("FindCsvWndKey", "10,20,300,200"));
  // Exactly one command in all: the FindCsvWndKey line refused above for having three values must
  // not have sent one.
  EXPECT_EQ(host.commands, std::vector<int>{32944});
}

TEST(DataWindows, AHiddenSearchDialogWritesNoLineAndAVisibleOneItsPlace) {
  Host host;
  Layer l(host);
  MakePoints(*l.layer, 1);
  // A tool window without a parent is a window of its own, so it has a frame on the screen and
  // stays hidden until show() is called.
  auto* search = new QWidget(nullptr, Qt::Tool);
  l.windows->AdoptCsvSearch(true, search);
  search->setGeometry(30, 40, 150, 100);
  // The dialog exists and has a place, but only a visible one is written. Without this rule a
  // dialog the user had closed would come back with the work file.
  EXPECT_EQ(l.windows->SaveWindowLines(), "");
  search->show();
  // QRect::right() is left + width - 1, so 1 is added to write the edge just past the frame: a
  // left of 30 and a width of 150 give right() 179 and 180 in the line.
  const QRect f = search->frameGeometry();
  EXPECT_EQ(l.windows->SaveWindowLines(), "FindCsvNumWndKey=" + std::to_string(f.left()) + "," +
                                              std::to_string(f.top()) + "," + std::to_string(f.right() + 1) + "," +
                                              std::to_string(f.bottom() + 1) + "\n");
  EXPECT_TRUE(l.windows->IsCsvSearchVisible(true));
  // Asking for a dialog that does not exist goes through a command to the host, so an empty
  // command list shows that the adopted one was used.
  l.windows->ShowCsvSearch(true, nullptr);
  EXPECT_TRUE(host.commands.empty()) << "an existing dialog is only activated";
}

}  // namespace
