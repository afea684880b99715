// The list windows in the running application: 32821 and 32947 on the edit layer, rows
// chosen in the list select objects on the map, a click on the map marks the rows, and
// Delete in the list deletes with undo.
#include <gtest/gtest.h>

#include <QApplication>
#include <QItemSelectionModel>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTableView>

#include <cmath>
#include <filesystem>
#include <memory>
#include <vector>

#include "app/CKivApp.h"
#include "app/document/CKivDoc.h"
#include "app/view/CKivView.h"
#include "app/CMainFrame.h"
#include "app/CommandTarget.h"
#include "app/document/UserLayerManager.h"
#include "attributes/ui/AttrListModel.h"
#include "attributes/ui/CAtrListDlg.h"
#include "attributes/ui/CFindListDlg.h"
#include "attributes/ui/GenDataWindows.h"
#include "common/DataKinds.h"
#include "common/MercatorDisplay.h"
#include "draw/GenDraw.h"
#include "layers/Gen.h"
#include "platform/Settings.h"
#include "tests/app/StartedAppTest.h"
#include "tests/layers/LayerFixtures.h"
#include "tests/support/TestSupport.h"
#include "tools/VcTrack.h"

namespace {

using platform::Settings;

constexpr int kAttrListCommand = 32821;
constexpr int kFindListCommand = 32947;
constexpr int kSelectCommand = 32783;
constexpr int kUndoCommand = 57643;

class AttrListCommandsTest : public StartedAppTest {
 protected:
  // The setting is written between the base SetUp and Start, so the application already finds it
  // when it starts.
  void SetUp() override {
    StartedAppTest::SetUp();
    Settings::Instance().SetInt("Config", "setSelectLayer", 0);
    Start();
    ASSERT_TRUE(started_);
  }
  UserLayerManager& Users() { return app_->Document()->Users(); }
  void Run(int command) { app_->Frame()->Router().Execute(command); }
  // Walks from the layer to its drawer and on to the drawer's data windows. The result is null if
  // the drawer is missing or of another type, or if no such windows are attached.
  GenDataWindows* Windows(Gen& layer) {
    auto* drawer = dynamic_cast<GenDraw*>(layer.Drawer());
    return drawer != nullptr ? dynamic_cast<GenDataWindows*>(drawer->DataWindows()) : nullptr;
  }
  // Builds a row of n points 0.1 degrees apart with ids 1 to n. For n = 4 they lie at 139.1 to
  // 139.4 and the view spans 139.0 to 139.5, so no point sits on the edge.
  Gen* PointLayer(int n) {
    auto* g = dynamic_cast<Gen*>(Users().CreateUserLayer("P", kDataKindGen, kKindPoint, 0));
    for (int i = 1; i <= n; ++i) {
      GenPoint p;
      p.id = i;
      p.x = 139.0 + 0.1 * i;
      p.y = 35.5;
      g->AppendPoint(p);
      layerfixtures::AddRecords(*g, 1, "p");
    }
    g->CalcExtent();
    view_->Track()->ZoomToExtent(FRECT{139.0, 35.0, 139.0 + 0.1 * (n + 1), 36.0});
    QApplication::processEvents();
    view_->viewport()->repaint();
    QApplication::processEvents();
    return g;
  }
  // WorldToDeviceF gives a position on the whole scrollable surface; subtracting the scroll bar
  // values turns it into a viewport position. Rounding instead of truncating keeps the click on
  // the nearest pixel.
  QPoint ClientOf(const FPOINT& w) const {
    double x = 0.0;
    double y = 0.0;
    view_->Track()->WorldToDeviceF(w, x, y);
    return QPoint(static_cast<int>(std::lround(x)) - view_->horizontalScrollBar()->value(),
                  static_cast<int>(std::lround(y)) - view_->verticalScrollBar()->value());
  }
  // Press and release go to the viewport, since that is the widget of a scroll area that receives
  // mouse events. sendEvent delivers them at once, so the caller can check the result directly.
  // The release reports no buttons because Qt gives the state after the event.
  void Click(QPoint p) {
    QWidget* port = view_->viewport();
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(p), QPointF(port->mapToGlobal(p)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(port, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(p), QPointF(port->mapToGlobal(p)),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(port, &release);
  }
  std::vector<int> Selected(const Gen& g) {
    std::vector<int> out;
    g.GetSelectedIndices(out);
    return out;
  }
};

TEST_F(AttrListCommandsTest, ListAndMapSelectionsFollowEachOther) {
  Gen* layer = PointLayer(4);
  // The command acts on the edit layer, and no SetEditLayer call is needed because the layer just
  // created already has that role.
  Run(kAttrListCommand);
  GenDataWindows* windows = Windows(*layer);
  ASSERT_NE(windows, nullptr);
  CAtrListDlg* list = windows->AttrList();
  ASSERT_NE(list, nullptr);
  EXPECT_TRUE(list->isVisible());
  EXPECT_EQ(list->parentWidget(), app_->MainWindow());
  EXPECT_EQ(list->Model().rowCount(), 4);

  // Rows chosen in the list: the objects are selected on the map.
  QItemSelection rows;
  // Model rows count from 0 and objects from 1, so rows 1 and 2 stand for objects 2 and 3. The
  // range runs over all columns to select complete rows.
  rows.append(QItemSelectionRange(list->Model().index(1, 0), list->Model().index(2, list->ColumnCount() - 1)));
  list->List()->selectionModel()->select(rows, QItemSelectionModel::ClearAndSelect);
  EXPECT_EQ(Selected(*layer), (std::vector<int>{2, 3}));
  EXPECT_TRUE(Users().EditLayerHasSelection());

  // A click on the map with the select tool: the list marks the clicked object's row.
  view_->SetDefaultTool();
  Run(kSelectCommand);
  // Point 4 lies at 139.0 + 0.4 = 139.4. Clicking it replaces the selection of 2 and 3 instead of
  // extending it.
  Click(ClientOf(FPOINT{139.4, 35.5}));
  EXPECT_EQ(Selected(*layer), (std::vector<int>{4}));
  const QModelIndexList marked = list->List()->selectionModel()->selectedRows();
  ASSERT_EQ(marked.size(), 1);
  // A view row is turned into an object through the model's Rows, so the check does not depend on
  // the order in which the list shows them.
  EXPECT_EQ(list->Model().Rows()[static_cast<std::size_t>(marked[0].row())].objectIndex, 4);

  // The result list of the selection.
  Run(kFindListCommand);
  ASSERT_NE(windows->FindList(), nullptr);
  EXPECT_EQ(windows->FindList()->Model().rowCount(), 1);

  // Delete in the list deletes the edit layer's selection, and undo brings it back.
  list->List()->setFocus();
  // The key event is sent straight to the table, and the handling is finished when sendEvent
  // returns.
  QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
  QApplication::sendEvent(list->List(), &del);
  EXPECT_EQ(layer->GetPointCount(), 3);
  EXPECT_EQ(list->Model().rowCount(), 3);
  // The only object in the result list was the deleted one, so it drops from 1 row to 0 while the
  // attribute list goes from 4 to 3.
  EXPECT_EQ(windows->FindList()->Model().rowCount(), 0);
  Run(kUndoCommand);
  EXPECT_EQ(layer->GetPointCount(), 4);
}

}  // namespace
