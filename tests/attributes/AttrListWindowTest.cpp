// The attribute list and the search result list windows on the offscreen platform: the
// selection in step with the layer both ways, sorting by a clicked column, the context
// menu, Esc, links opened once, cascading, the work-file line, and the record clipboard.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMenu>
#include <QTableView>
#include <QApplication>
#include <QKeyEvent>

#include <memory>
#include <string>
#include <vector>

#include "attributes/ListWindowLine.h"
#include "attributes/ui/AttrListModel.h"
#include "attributes/ui/CAtrListDlg.h"
#include "attributes/ui/CFindListDlg.h"
#include "attributes/ui/DataWindowHost.h"
#include "attributes/ui/GenDataWindows.h"
#include "draw/GenDraw.h"
#include "layers/Gen.h"
#include "layers/GenUndo.h"
#include "platform/Clipboard.h"
#include "platform/DesktopOpener.h"
#include "platform/UiServices.h"
#include "tests/layers/LayerFixtures.h"

namespace {

using layerfixtures::Box;
using layerfixtures::MakeLine;

// These tests drive the attribute list and result list windows against a host that stands in for
// the main window and merely counts or records most of its calls. A test builds a host and a
// Fixture, fills the layer, calls Attach so that the layer reaches the windows through its drawer,
// and then shows a window. From there control runs both ways: row selections and keys go through
// the Qt view into the layer, while changes made on the layer reach the rows at the next
// RedrawSelectionChange or RefreshDataWindows. Object numbers start at 1 and list rows at 0, so an
// unsorted row r of a full list is object r + 1. The clipboard tests need no window and work on
// bare layers.
class RecordingHost : public DataWindowHost {
 public:
  QWidget* MainWindow() const override { return nullptr; }
  // Compared by address, so while edit is null no layer counts as the edit layer. Tests that need
  // Delete or the edit commands set host.edit first.
  bool IsEditLayer(const Gen& layer) const override { return &layer == edit; }
  bool IsReadOnly(const Gen& layer) const override { return layer.IsReadOnly(); }
  bool CentreOnRect(const FRECT&) override {
    ++centred;
    return false;
  }
  void InvalidateLayer(Gen&) override { ++invalidated; }
  // The delete and the refresh both finish before this returns. A test can therefore look at the
  // list rows straight after the key press that led here.
  void DeleteSelection(Gen& layer) override {
    layer.DeleteSelected(true);
    layer.RefreshDataWindows(nullptr);
    ++deleted;
  }
  void CopySelection(Gen&) override { ++copied; }
  void AfterAttributeChange(Gen&, QWidget*) override {}
  void AfterRecordPaste(Gen&) override { ++pasted; }
  void Undo() override { ++undone; }
  void Redo() override {}
  void ShowInfoWindowFor(Gen&, int index) override { infoWindows.push_back(index); }
  void SendSelectedKeywords() override { ++keywordsSent; }
  // Gives the lists that a new window may be placed against: a window set without a list, the list
  // of the asking layer itself and hidden lists are passed over. The result keeps the order in
  // which the fixtures were built.
  std::vector<const QWidget*> OtherAttrListWindows(const Gen& layer) const override {
    std::vector<const QWidget*> out;
    for (const GenDataWindows* w : all) {
      if (w->AttrList() != nullptr && &w->AttrList()->Layer() != &layer && w->IsAttrListVisible()) {
        out.push_back(w->AttrList());
      }
    }
    return out;
  }

  // Not owned. It is compared and never dereferenced.
  const Gen* edit = nullptr;
  // Each Fixture adds its windows here and its end does not take them out again. A fixture that
  // dies before the host must have this cleared, or OtherAttrListWindows would walk freed memory.
  std::vector<const GenDataWindows*> all;
  int centred = 0, invalidated = 0, deleted = 0, copied = 0, pasted = 0, undone = 0, keywordsSent = 0;
  std::vector<int> infoWindows;
};

// A layer with its drawer and the drawer's windows.
struct Fixture {
  // The raw pointers are taken before ownership moves on: the drawer takes the windows here, and
  // Attach later gives the drawer to the layer. Moving a unique_ptr leaves the object at its
  // address, so drawer and windows stay usable after both moves.
  explicit Fixture(RecordingHost& host) {
    made = std::make_unique<GenDraw>(&layer, nullptr, nullptr);
    drawer = made.get();
    // Host, layer and drawer are passed by name, not by ownership, so the host has to be declared
    // before the fixture in each test and thus outlives it.
    auto owned = std::make_unique<GenDataWindows>(host, layer, *drawer);
    windows = owned.get();
    drawer->SetDataWindows(std::move(owned));
    host.all.push_back(windows);
    layer.SetDisplayName("t.gen （点）");
  }
  // Declared ahead of made, so a drawer that was never attached is destroyed before the layer it
  // was built on.
  Gen layer;
  // Owns the drawer only until Attach and is null afterwards. Use the drawer member to reach it at
  // any time.
  std::unique_ptr<GenDraw> made;
  GenDraw* drawer = nullptr;
  GenDataWindows* windows = nullptr;
  // To be called once per fixture, since a second call would hand the layer a null drawer.
  void Attach() { layer.SetDrawer(std::move(made)); }
};

// Makes n points with the texts 点1 to 点n. The user ids repeat in the cycle 101, 102, 100, so four
// points get 101, 102, 100, 101 and sorting by id meets equal keys.
void MakePoints(Gen& layer, int n) {
  layer.SetGeometryKind(kKindPoint);
  // Entry 0 is a filler: objects count from 1, and this keeps the record of object i at index i.
  layer.Attributes().emplace_back();
  for (int i = 1; i <= n; ++i) {
    GenPoint p;
    p.id = 100 + (i % 3);
    p.x = 139.0 + 0.01 * i;
    p.y = 35.0;
    layer.AppendPoint(p);
    layer.Attributes().push_back(layerfixtures::Record("点" + std::to_string(i)));
  }
}

// Object numbers in the present row order, so the result shows sorting and filtering as well as
// content.
std::vector<int> ListedObjects(const AttrListWindow& w) {
  std::vector<int> out;
  for (const AttrListEntry& r : w.Model().Rows()) out.push_back(r.objectIndex);
  return out;
}

std::vector<int> SelectedObjects(const Gen& layer) {
  std::vector<int> out;
  layer.GetSelectedIndices(out);
  return out;
}

// sendEvent delivers at once and does not take ownership, so the events can live on the stack and
// their effects are there when this returns.
void KeyClick(QWidget* widget, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QKeyEvent press(QEvent::KeyPress, key, modifiers);
  QApplication::sendEvent(widget, &press);
  QKeyEvent release(QEvent::KeyRelease, key, modifiers);
  QApplication::sendEvent(widget, &release);
}

// Selects list rows (by position) as a click with Ctrl would.
void SelectRows(AttrListWindow& w, const std::vector<int>& rows, bool clear = true) {
  // Each range spans the first to the last column, because selectedRows() reports a row only when
  // all its columns are selected. With clear set, an empty row list deselects everything.
  QItemSelection selection;
  for (int r : rows) {
    selection.append(QItemSelectionRange(w.Model().index(r, 0), w.Model().index(r, w.ColumnCount() - 1)));
  }
  w.List()->selectionModel()->select(selection, clear ? QItemSelectionModel::ClearAndSelect
                                                       : QItemSelectionModel::Select);
}

TEST(AttrListWindow, ListSelectionSelectsObjectsAndTheReverse) {
  RecordingHost host;
  Fixture f(host);
  MakePoints(f.layer, 5);
  f.Attach();
  f.windows->ShowAttrList(true);
  CAtrListDlg* list = f.windows->AttrList();
  ASSERT_NE(list, nullptr);
  EXPECT_TRUE(list->isVisible());
  EXPECT_EQ(list->Model().rowCount(), 5);

  // Rows chosen in the list select their objects.
  SelectRows(*list, {1, 3});
  // Rows 1 and 3 of the unsorted list are objects 2 and 4.
  EXPECT_EQ(SelectedObjects(f.layer), (std::vector<int>{2, 4}));
  EXPECT_EQ(list->windowTitle().toStdString(), "属性情報  t.gen （点）  [ 2/5 選択 ]");
  // Only a lower bound: the number of calls made for one selection change is not part of what is
  // tested.
  EXPECT_GE(host.keywordsSent, 1);
  SelectRows(*list, {0});
  EXPECT_EQ(SelectedObjects(f.layer), (std::vector<int>{1}));

  // A selection on the map marks the rows at the refresh that follows it.
  f.layer.DeselectAll();
  f.layer.SelectObject(kKindPoint, 5);
  f.layer.SelectObject(kKindPoint, 3);
  f.layer.RedrawSelectionChange(nullptr);
  const QModelIndexList rows = list->List()->selectionModel()->selectedRows();
  std::vector<int> marked;
  for (const QModelIndex& index : rows) marked.push_back(list->Model().Rows()[static_cast<std::size_t>(index.row())].objectIndex);
  // Qt promises no order for selectedRows(), so the numbers are sorted before the comparison.
  std::sort(marked.begin(), marked.end());
  EXPECT_EQ(marked, (std::vector<int>{3, 5}));
  // Object 5 was selected before object 3, yet the focus is on row 2, which is object 3. First
  // means topmost in the list, not earliest selected.
  EXPECT_EQ(list->List()->currentIndex().row(), 2);  // the first selected row has the focus
  // and the marks given by the window travel nowhere: the layer keeps its selection.
  EXPECT_EQ(SelectedObjects(f.layer), (std::vector<int>{3, 5}));
}

TEST(AttrListWindow, ColumnClicksSortAscendingThenDescending) {
  RecordingHost host;
  Fixture f(host);
  MakePoints(f.layer, 6);  // ids 101, 102, 100, 101, 102, 100
  f.Attach();
  f.windows->ShowAttrList(true);
  CAtrListDlg* list = f.windows->AttrList();
  f.layer.SelectObject(kKindPoint, 6);
  f.layer.RedrawSelectionChange(nullptr);
  QHeaderView* header = list->List()->horizontalHeader();

  // A press on a heading leaves the selection alone.
  emit header->sectionPressed(1);
  EXPECT_EQ(SelectedObjects(f.layer), (std::vector<int>{6}));
  list->OnColumnClicked(1);
  // Id 100 belongs to objects 3 and 6, 101 to 1 and 4, 102 to 2 and 5. Rows with equal ids stay in
  // object order.
  EXPECT_EQ(ListedObjects(*list), (std::vector<int>{3, 6, 1, 4, 2, 5}));
  EXPECT_EQ(header->sortIndicatorSection(), 1);
  EXPECT_EQ(header->sortIndicatorOrder(), Qt::AscendingOrder);
  list->OnColumnClicked(1);
  // The exact reverse of the ascending list, equal ids included: 5 now comes before 2. A
  // descending sort that kept ties in object order would fail here.
  EXPECT_EQ(ListedObjects(*list), (std::vector<int>{5, 2, 4, 1, 6, 3}));
  EXPECT_EQ(header->sortIndicatorOrder(), Qt::DescendingOrder);
  // A third click on the same column turns the order back to ascending.
  list->OnColumnClicked(1);
  EXPECT_TRUE(list->Ascending());
  list->OnColumnClicked(2);
  EXPECT_TRUE(list->Ascending());
  EXPECT_EQ(list->SortColumn(), 2);
  // The selected row stays selected wherever it went.
  list->OnColumnClicked(0);
  // The first click on column 0 changes the column and sorts ascending, the second one turns it to
  // descending. Object 6, the highest number, then stands in row 0.
  list->OnColumnClicked(0);
  EXPECT_EQ(ListedObjects(*list).front(), 6);
  EXPECT_TRUE(list->List()->selectionModel()->isRowSelected(0, QModelIndex()));
  EXPECT_EQ(list->Model().data(list->Model().index(0, 0), Qt::DisplayRole).toString(), "6");
}

TEST(AttrListWindow, ContextMenuChoosesRowsAndGreysCommands) {
  RecordingHost host;
  Fixture f(host);
  MakePoints(f.layer, 4);
  f.Attach();
  f.windows->ShowAttrList(true);
  CAtrListDlg* list = f.windows->AttrList();
  list->resize(680, 300);
  // Lets the resize and layout events run, so that the row rectangles and the empty space below
  // the rows are settled before points are tested against them.
  QApplication::processEvents();

  EXPECT_EQ(list->BuildContextMenu(QPoint(5, 5)), nullptr);  // nothing selected: no menu
  SelectRows(*list, {1, 2});
  // The caller owns the menu that BuildContextMenu returns, and null means that no menu is to
  // appear.
  std::unique_ptr<QMenu> menu(list->BuildContextMenu(QPoint(5, 5)));
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(list->ChosenRows().size(), 2u);
  // The actions carry their command number as object name. menu is captured by reference, so after
  // each reset the lambda looks in the newest menu.
  const auto action = [&](int id) { return menu->findChild<QAction*>(QString::number(id)); };
  EXPECT_FALSE(action(CAtrListDlg::kCopyRecordCommand)->isEnabled());  // several rows
  EXPECT_FALSE(action(CAtrListDlg::kDeleteObjectsCommand)->isEnabled());  // not the edit layer
  // Copying objects is bound to the edit layer too, as host.edit is still null here. Further down
  // it stays enabled on a read-only edit layer.
  EXPECT_FALSE(action(CAtrListDlg::kCopyObjectsCommand)->isEnabled());

  host.edit = &f.layer;
  SelectRows(*list, {1});
  // The rectangle is in viewport coordinates, the same ones BuildContextMenu is given. With a
  // single selected row the point has to hit a row for a menu to come up.
  const QRect second = list->List()->visualRect(list->Model().index(1, 1));
  menu.reset(list->BuildContextMenu(second.center()));
  ASSERT_NE(menu, nullptr);
  ASSERT_EQ(list->ChosenRows().size(), 1u);
  // Row 1 is object 2, which shows that the chosen row comes with its object number and not its
  // position.
  EXPECT_EQ(list->ChosenRows()[0].objectIndex, 2);
  EXPECT_TRUE(action(CAtrListDlg::kCopyRecordCommand)->isEnabled());
  EXPECT_TRUE(action(CAtrListDlg::kDeleteObjectsCommand)->isEnabled());
  // Read-only takes away the commands that write, delete and paste, while copying from the layer
  // remains possible.
  f.layer.SetReadOnly(true);
  menu.reset(list->BuildContextMenu(second.center()));
  EXPECT_FALSE(action(CAtrListDlg::kDeleteObjectsCommand)->isEnabled());
  EXPECT_FALSE(action(CAtrListDlg::kPasteRecordCommand)->isEnabled());
  EXPECT_TRUE(action(CAtrListDlg::kCopyObjectsCommand)->isEnabled());
  // One row selected and the click on no row: no menu.
  EXPECT_EQ(list->BuildContextMenu(QPoint(5, 290)), nullptr);
}

TEST(AttrListWindow, KeysOfTheList) {
  RecordingHost host;
  Fixture f(host);
  MakePoints(f.layer, 4);
  f.Attach();
  host.edit = &f.layer;
  f.windows->ShowAttrList(true);
  CAtrListDlg* list = f.windows->AttrList();
  SelectRows(*list, {0});
  // NoUpdate moves the focus to row 0 without touching the selection. The Down key starts from the
  // focused cell, so without this its target would be uncertain.
  list->List()->selectionModel()->setCurrentIndex(list->Model().index(0, 0), QItemSelectionModel::NoUpdate);
  // Down moves the selection, and the object's selection follows.
  KeyClick(list->List(), Qt::Key_Down);
  // Focus goes from row 0 to row 1, so object 1 is released and object 2 is selected.
  EXPECT_EQ(SelectedObjects(f.layer), (std::vector<int>{2}));
  // Other keys are swallowed; Ctrl+C copies, Ctrl+Z reaches the document's undo.
  KeyClick(list->List(), Qt::Key_End);
  // A plain Qt table would move its current cell on End. The unchanged selection shows that the
  // window keeps the key from the view.
  EXPECT_EQ(SelectedObjects(f.layer), (std::vector<int>{2}));
  KeyClick(list->List(), Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(host.copied, 1);
  KeyClick(list->List(), Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(host.undone, 1);
  // Delete deletes the selected objects of the edit layer; the list follows.
  KeyClick(list->List(), Qt::Key_Delete);
  EXPECT_EQ(host.deleted, 1);
  // Object 2 was the selected one. The remaining objects keep their numbers after a delete, so
  // from here on rows 0, 1 and 2 are objects 1, 3 and 4.
  EXPECT_EQ(ListedObjects(*list), (std::vector<int>{1, 3, 4}));
  // Esc: the selection cleared, the rows emptied, the window hidden; the next showing lists
  // the rows afresh.
  SelectRows(*list, {0, 2});
  KeyClick(list->List(), Qt::Key_Escape);
  EXPECT_TRUE(SelectedObjects(f.layer).empty());
  EXPECT_FALSE(list->isVisible());
  // Hiding by Esc also drops the rows, so nothing may rely on the model of a hidden list. The next
  // ShowAttrList fills it again with the three objects left.
  EXPECT_EQ(list->Model().rowCount(), 0);
  f.windows->ShowAttrList(true);
  EXPECT_EQ(list->Model().rowCount(), 3);
}

TEST(AttrListWindow, LinksOpenOnlyForNewlySelectedRows) {
  RecordingHost host;
  Fixture f(host);
  MakePoints(f.layer, 3);
  // Record 0 is the filler, so the links go into records 1 to 3.
  for (int i = 1; i <= 3; ++i) f.layer.Attributes()[static_cast<std::size_t>(i)].fields[kAttrLinkFile] = "https://example.org/" + std::to_string(i);
  f.Attach();
  // Collects the links that are opened during this scope, so it has to exist before the link box
  // is switched on.
  platform::ScopedRecordingOpener opener;
  f.windows->ShowAttrList(true);
  CAtrListDlg* list = f.windows->AttrList();
  QCheckBox* links = list->CheckBox(AttrListWindow::kOpenLinkCheck);
  links->setChecked(true);
  // setChecked() does not emit clicked(), so the click handler is called by hand after the box has
  // its new state.
  list->OnCheckClicked(AttrListWindow::kOpenLinkCheck);  // nothing selected yet
  EXPECT_TRUE(opener.opened().empty());

  SelectRows(*list, {0});
  // An assertion that ends the test, since the next check reads element 0.
  ASSERT_EQ(opener.opened().size(), 1u);
  EXPECT_EQ(opener.opened()[0], "url:https://example.org/1");
  // Refreshes after other changes do not open it again.
  f.layer.RefreshDataWindows(nullptr);
  f.layer.RefreshDataWindows(nullptr);
  EXPECT_EQ(opener.opened().size(), 1u);
  // A row added from the map opens its own link once.
  f.layer.SelectObject(kKindPoint, 3);
  // Object 1 is still selected and object 3 joins it. Only the newcomer is opened, which gives two
  // links in total.
  f.layer.RedrawSelectionChange(nullptr);
  ASSERT_EQ(opener.opened().size(), 2u);
  EXPECT_EQ(opener.opened()[1], "url:https://example.org/3");
  f.layer.RefreshDataWindows(nullptr);
  EXPECT_EQ(opener.opened().size(), 2u);
  // Deselected and selected again by the user: opened again.
  SelectRows(*list, {2});
  SelectRows(*list, {0});
  // Choosing row 2 leaves object 3 selected as it was and opens nothing. Choosing row 0 then
  // selects object 1 anew, and this is the third opening.
  EXPECT_EQ(opener.opened().size(), 3u);
}

TEST(AttrListWindow, InformationWindowsAndSharedCheckBoxes) {
  RecordingHost host;
  Fixture f(host);
  MakePoints(f.layer, 3);
  f.Attach();
  f.windows->ShowAttrList(true);
  f.layer.SelectObject(kKindPoint, 2);
  f.layer.RedrawSelectionChange(nullptr);
  // The result list takes its rows from the selection at the moment it is shown, so object 2 has
  // to be selected before this call.
  f.windows->ShowFindList();
  CAtrListDlg* list = f.windows->AttrList();
  CFindListDlg* found = f.windows->FindList();
  // 1022 clicked in the attribute list checks it in the result list.
  list->CheckBox(AttrListWindow::kCentreCheck)->setChecked(true);
  list->OnCheckClicked(AttrListWindow::kCentreCheck);
  EXPECT_TRUE(found->CheckBox(AttrListWindow::kCentreCheck)->isChecked());
  EXPECT_GE(host.centred, 1);
  // The window passed in is the one left out of the question, so the answer comes from the
  // attribute list.
  EXPECT_TRUE(f.windows->IsCheckedInOtherWindow(found, AttrListWindow::kCentreCheck));
  // 1021 opens the information window of the selected rows.
  list->CheckBox(AttrListWindow::kInfoWindowCheck)->setChecked(true);
  list->OnCheckClicked(AttrListWindow::kInfoWindowCheck);
  // Exactly one entry, and it is the object number 2, not the row number 1.
  EXPECT_EQ(host.infoWindows, (std::vector<int>{2}));
  // 1024 draws the selection only.
  list->CheckBox(AttrListWindow::kSelectedOnlyDisplayCheck)->setChecked(true);
  list->OnCheckClicked(AttrListWindow::kSelectedOnlyDisplayCheck);
  EXPECT_TRUE(f.drawer->SelectedOnly());
  // The exact count also shows that the three boxes clicked before did not ask for a redraw of the
  // layer.
  EXPECT_EQ(host.invalidated, 1);
  // 1023 lists the selection only.
  list->CheckBox(AttrListWindow::kSelectedOnlyCheck)->setChecked(true);
  list->OnCheckClicked(AttrListWindow::kSelectedOnlyCheck);
  EXPECT_EQ(ListedObjects(*list), (std::vector<int>{2}));
}

TEST(FindListWindow, ListsTheSelectionAndFollowsIt) {
  RecordingHost host;
  Fixture f(host);
  MakePoints(f.layer, 5);
  f.Attach();
  f.windows->ShowFindList();
  CFindListDlg* found = f.windows->FindList();
  EXPECT_EQ(found->Model().rowCount(), 0);  // nothing selected
  f.layer.SelectObject(kKindPoint, 4);
  f.layer.RedrawSelectionChange(nullptr);
  // Differs from the attribute list: a refresh updates the rows that are there, and only
  // ShowFindList gathers new ones.
  EXPECT_EQ(found->Model().rowCount(), 0);  // later selections add no rows

  f.layer.SelectObject(kKindPoint, 2);
  f.windows->ShowFindList();
  // Object 4 was selected first, but the rows come in object order.
  EXPECT_EQ(ListedObjects(*found), (std::vector<int>{2, 4}));
  EXPECT_EQ(found->windowTitle().toStdString(), "t.gen （点）");
  // Choosing a row selects only its object; the other row keeps its place unselected.
  SelectRows(*found, {1});
  EXPECT_EQ(SelectedObjects(f.layer), (std::vector<int>{4}));
  EXPECT_EQ(ListedObjects(*found), (std::vector<int>{2, 4}));
  // A map selection marks the listed rows again.
  f.layer.SelectObject(kKindPoint, 2);
  // SelectObject adds to the selection, so object 2 joins object 4 and the row that had been left
  // unselected is marked again.
  f.layer.RedrawSelectionChange(nullptr);
  EXPECT_EQ(found->Model().Rows()[0].selected, 1);
  EXPECT_TRUE(found->List()->selectionModel()->isRowSelected(0, QModelIndex()));
  // A deleted object's row goes at the next refresh.
  host.edit = &f.layer;
  f.layer.DeselectAll();
  f.layer.SelectObject(kKindPoint, 4);
  f.layer.DeleteSelected(true);
  // The delete went straight to the layer and not through the host, so the refresh has to be asked
  // for here.
  f.layer.RefreshDataWindows(nullptr);
  EXPECT_EQ(ListedObjects(*found), (std::vector<int>{2}));
  // UserID clicked twice: ascending, then descending.
  found->OnColumnClicked(1);
  EXPECT_TRUE(found->Ascending());
  found->OnColumnClicked(1);
  EXPECT_FALSE(found->Ascending());
  // Esc empties the list and clears the selection.
  f.layer.SelectObject(kKindPoint, 2);
  // Showing the list again collects the present selection, so Esc has both a row and a selected
  // object to clear.
  f.windows->ShowFindList();
  KeyClick(found->List(), Qt::Key_Escape);
  EXPECT_EQ(found->Model().rowCount(), 0);
  EXPECT_TRUE(SelectedObjects(f.layer).empty());
}

TEST(AttrListWindow, TextLayersAndCaptionTotals) {
  RecordingHost host;
  Fixture texts(host);
  layerfixtures::MakeTextLayer(texts.layer);
  texts.Attach();
  texts.windows->ShowAttrList(true);
  CAtrListDlg* list = texts.windows->AttrList();
  EXPECT_EQ(list->width(), 200);
  EXPECT_EQ(list->height(), 400);
  EXPECT_EQ(list->ColumnCount(), 2);
  // isVisible() is also false for a child of a hidden window. The list is shown here, so the
  // result speaks for the box itself, as the centre box two lines below confirms.
  EXPECT_FALSE(list->CheckBox(AttrListWindow::kInfoWindowCheck)->isVisible());
  EXPECT_FALSE(list->CheckBox(AttrListWindow::kOpenLinkCheck)->isVisible());
  EXPECT_TRUE(list->CheckBox(AttrListWindow::kCentreCheck)->isVisible());

  Fixture polygons(host);
  polygons.layer.SetGeometryKind(kKindPolygon);
  // Two unit squares side by side, from x = k to k + 1. The line is appended first because the
  // polygon stores its index.
  for (int k = 0; k < 2; ++k) {
    GenPolygon p;
    p.id = k + 1;
    p.lines = {polygons.layer.AppendLine(MakeLine(0, Box(k, 0, k + 1, 1)))};
    // The area is set by hand and has nothing to do with the unit square. The negative value of
    // the second polygon is what makes the area total unavailable in the caption.
    p.area = k == 0 ? 2000.0 : -1.0;
    p.perimeter = 40.0;
    polygons.layer.UpdatePolygonExtent(polygons.layer.AppendPolygon(p));
  }
  layerfixtures::AddRecords(polygons.layer, 2, "面");
  polygons.layer.SetDisplayName("p.gen （面）");
  polygons.Attach();
  polygons.windows->ShowAttrList(true);
  CAtrListDlg* plist = polygons.windows->AttrList();
  SelectRows(*plist, {0});
  EXPECT_EQ(plist->windowTitle().toStdString(), "属性情報  p.gen （面）  [ 1/2 選択 ]   面積 2,000㎡   周長 40m");
  SelectRows(*plist, {0, 1});
  // The perimeters still add up, 40 + 40 = 80, although the area total is given up. The two totals
  // do not depend on each other.
  EXPECT_EQ(plist->windowTitle().toStdString(), "属性情報  p.gen （面）  [ 2/2 選択 ]   面積集計不可   周長 80m");
}

TEST(AttrListWindow, SecondListCascadesOverTheFirst) {
  RecordingHost host;
  Fixture a(host);
  Fixture b(host);
  MakePoints(a.layer, 2);
  MakePoints(b.layer, 2);
  a.Attach();
  b.Attach();
  a.windows->ShowAttrList(true);
  // The order matters: the first list must already be visible, since the host leaves hidden lists
  // out of OtherAttrListWindows.
  b.windows->ShowAttrList(true);
  const QRect first = a.windows->AttrList()->geometry();
  const QRect second = b.windows->AttrList()->geometry();
  // The second window sits 10 to the right of and 20 below the first and takes over its size.
  EXPECT_EQ(second.topLeft(), first.topLeft() + QPoint(10, 20));
  EXPECT_EQ(second.size(), first.size());
}

TEST(AttrListWindow, WorkFileLineRestoresSortWidthsOrderAndVisibility) {
  RecordingHost host;
  std::string saved;
  {
    Fixture f(host);
    MakePoints(f.layer, 4);
    f.Attach();
    f.windows->ShowAttrList(true);
    CAtrListDlg* list = f.windows->AttrList();
    list->move(100, 120);
    list->SetSort(1, false);
    list->List()->horizontalHeader()->resizeSection(2, 77);
    // Both arguments are visual positions. Column 3 moves to the far left, which the restored
    // header must report as logicalIndex(0) == 3.
    list->List()->horizontalHeader()->moveSection(3, 0);
    list->CheckBox(AttrListWindow::kCentreCheck)->setChecked(true);
    list->hide();
    // Saved while hidden, which is why the line begins with the value 0 after the equals sign.
    saved = f.windows->SaveAttrListWindow();
    // Must happen before the block ends and the fixture is destroyed, because the host outlives it
    // and would keep a dangling pointer for the next window to find.
    host.all.clear();
  }
  ASSERT_EQ(saved.rfind("AtrListWnd=0,", 0), 0u) << saved;
  Fixture g(host);
  MakePoints(g.layer, 4);
  g.Attach();
  EXPECT_TRUE(g.windows->SaveAttrListWindow().empty());  // no window yet
  // The key AtrListWnd= is 11 characters long. Restoring takes only the values behind it, here
  // starting with 0.
  ASSERT_TRUE(g.windows->RestoreAttrListWindow(saved.substr(11)));
  CAtrListDlg* list = g.windows->AttrList();
  ASSERT_NE(list, nullptr);
  EXPECT_FALSE(list->isVisible());
  EXPECT_EQ(list->SortColumn(), 1);
  EXPECT_FALSE(list->Ascending());
  EXPECT_EQ(list->List()->horizontalHeader()->sectionSize(2), 77);
  EXPECT_EQ(list->List()->horizontalHeader()->logicalIndex(0), 3);
  EXPECT_TRUE(list->CheckBox(AttrListWindow::kCentreCheck)->isChecked());
  // Saving the restored window gives the same text again, so a work file that is loaded and stored
  // does not drift.
  EXPECT_EQ(g.windows->SaveAttrListWindow(), saved);
  // A line too short to use makes no window.
  Fixture h(host);
  h.Attach();
  EXPECT_FALSE(h.windows->RestoreAttrListWindow("1,0,0,10,10,3,30,50,100"));
  // A refused line leaves no half-built window behind, so the next showing starts from nothing.
  EXPECT_EQ(h.windows->AttrList(), nullptr);
}

TEST(AttrListWindow, SelectionDataOpensTheListUnlessItShows) {
  RecordingHost host;
  Fixture f(host);
  MakePoints(f.layer, 3);
  f.Attach();
  f.layer.SelectObject(kKindPoint, 1);
  // The call starts at the layer and goes through the drawer set by Attach. It creates the list
  // when there is none yet.
  f.layer.ShowSelectionWindow();
  ASSERT_NE(f.windows->AttrList(), nullptr);
  EXPECT_TRUE(f.windows->IsAttrListVisible());
  f.windows->AttrList()->hide();
  f.layer.DeselectAll();
  f.layer.ShowSelectionWindow();  // none selected: shown again
  EXPECT_TRUE(f.windows->IsAttrListVisible());
}

TEST(AttrRecordClipboard, CopyFromLinesPasteOntoPointsAndLines) {
  platform::ScopedRecordingUi ui;
  Gen lines;
  lines.SetGeometryKind(kKindLine);
  lines.AppendLine(MakeLine(7, {{0, 0}, {1, 1}}, 0xFF, 12));
  lines.Attributes().emplace_back();
  GENATR r;
  for (int k = 0; k < kAttrFieldCount; ++k) r.fields[static_cast<std::size_t>(k)] = "値" + std::to_string(k);
  lines.Attributes().push_back(r);
  AttrListRow row;
  row.objectIndex = 1;
  // The row is given its object number first, and this call then fills in the style of that
  // object. The copy takes colour and line style from the row.
  lines.GetObjectStyle(row);
  ASSERT_TRUE(lines.CopyRecordToClipboard(row));
  std::vector<std::uint8_t> block;
  // That makes 24 + 27 + 9 = 60 bytes. The length counts CP932 bytes: 値 takes two there and the
  // digit one, whereas in UTF-8 the same text would be four bytes long.
  ASSERT_EQ(platform::GetClipboardBytes("GEN_ATR", block), 24u + 9u * 3u + 9u);  // "値k" is 3 bytes in CP932, then 0
  EXPECT_EQ(block[0], 2);  // a line layer
  EXPECT_EQ(block[8], 0xFF);

  Gen points;
  MakePoints(points, 5);
  std::vector<AttrListRow> targets(5);
  for (int i = 0; i < 5; ++i) targets[static_cast<std::size_t>(i)].objectIndex = i + 1;
  ASSERT_TRUE(points.PasteRecordFromClipboard(targets));
  for (int i = 1; i <= 5; ++i) {
    // All five points receive the same nine texts, since one record on the clipboard is spread
    // over every target row.
    EXPECT_EQ(points.Attributes()[static_cast<std::size_t>(i)].fields, r.fields);
    EXPECT_EQ(points.Point(i).colour, 0u);  // another kind: the texts only
    EXPECT_EQ(points.Point(i).id, 100 + i % 3);
  }
  // One group; one undo gives every row back.
  EXPECT_EQ(points.Undo().GroupCount(), 1);
  EXPECT_EQ(points.Undo().GetLastGroupName().value_or(""), "属性情報の変更");

  Gen other;
  other.SetGeometryKind(kKindLine);
  other.AppendLine(MakeLine(9, {{0, 0}, {2, 2}}, 0x1, 1));
  layerfixtures::AddRecords(other, 1, "線");
  ASSERT_TRUE(other.PasteRecordFromClipboard({row}));
  // The source and the target are both line layers, so colour and line style come along with the
  // texts.
  EXPECT_EQ(other.Line(1).colour, 0xFFu);
  EXPECT_EQ(other.Line(1).lineStyle, 12);
  EXPECT_EQ(other.Line(1).id, 9);  // the user id is never pasted

  // No record on the clipboard: the warning, nothing changed, no group.
  platform::PutClipboardBytes("OTHER", 1, "x");
  Gen empty;
  MakePoints(empty, 1);
  // The clipboard now holds another format. The paste has to fail before it opens an undo group,
  // which the next check confirms.
  EXPECT_FALSE(empty.PasteRecordFromClipboard({row}));
  EXPECT_EQ(empty.Undo().GroupCount(), 0);
  ASSERT_FALSE(ui.shown().empty());
  EXPECT_EQ(ui.shown().back().text, "クリップボードのデータ取得に失敗しました。");
}

TEST(AttrRecordClipboard, AnEmptyRecordIsAValidPayloadThatEmptiesTheTexts) {
  platform::ScopedRecordingUi ui;
  Gen source;
  MakePoints(source, 1);
  source.Attributes()[1] = GENATR();
  AttrListRow row;
  row.objectIndex = 1;
  source.GetObjectStyle(row);
  ASSERT_TRUE(source.CopyRecordToClipboard(row));
  std::vector<std::uint8_t> block;
  // Each empty text still takes its closing zero byte: 24 + 9 × 1 = 33.
  ASSERT_EQ(platform::GetClipboardBytes("GEN_ATR", block), 33u) << "24 bytes of head and nine zero bytes";

  Gen target;
  MakePoints(target, 2);
  std::vector<AttrListRow> rows(2);
  rows[0].objectIndex = 1;
  rows[1].objectIndex = 2;
  ASSERT_TRUE(target.PasteRecordFromClipboard(rows));
  // Empty texts are written over the old ones and not skipped, so pasting an empty record clears
  // both targets.
  for (int i = 1; i <= 2; ++i) EXPECT_EQ(target.Attributes()[static_cast<std::size_t>(i)].fields, GENATR().fields);
  std::vector<FRECT> rects;
  std::vector<int> restored, removed;
  int objects = 0, joined = 0;
  // Replaying the group has to bring back texts that were overwritten with nothing, so the record
  // of point 2 reads 点2 again.
  ASSERT_TRUE(target.Undo().Replay(rects, restored, removed, objects, joined));
  EXPECT_EQ(target.Attributes()[2].fields[0], "点2");
  EXPECT_TRUE(ui.Texts().empty());
}

}  // namespace
