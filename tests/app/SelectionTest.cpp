// Selection of user-layer objects, the select commands and tools, and snapping, on the real
// application with its offscreen view.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>

#include <filesystem>
#include <map>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/CKivApp.h"
#include "app/document/CKivDoc.h"
#include "app/document/LeaderWindows.h"
#include "app/document/DocLayerWindows.h"
#include "app/view/CKivView.h"
#include "app/CMainFrame.h"
#include "app/CommandTarget.h"
#include "app/commands/PrintCommands.h"
#include "app/commands/SelectionCommands.h"
#include "app/document/UserLayerManager.h"
#include "common/DataKinds.h"
#include "common/MercatorDisplay.h"
#include "draw/controls/ui/CComboListCtrl.h"
#include "furniture/ui/CLeadCalcDlg.h"
#include "layers/ui/CLayerSnapDlg.h"
#include "layers/Gen.h"
#include "layers/ObjectRef.h"
#include "platform/Settings.h"
#include "platform/UiServices.h"
#include "tests/app/StartedAppTest.h"
#include "tests/layers/LayerFixtures.h"
#include "tests/support/TestSupport.h"
#include "tools/PrintRangeTools.h"
#include "tools/SelectionTools.h"
#include "tools/ToolTable.h"
#include "tiles/TileLayerManager.h"
#include "tiles/VecTileLayer.h"
#include "tools/VcTrack.h"

namespace {

using platform::Settings;

constexpr int kCtrl = 8;
constexpr const char* kHint1 =
    "データが見つかりません。\n図形の中心付近をクリックするか、ドラッグして囲んで下さい。";
constexpr const char* kHint2 =
    "データが見つかりません。\n図形の中心付近をクリックするか、ドラッグして囲んで下さい。\n"
    "あるいは選択対象のレイヤが正しく選ばれているか確認して下さい。";

class SelectionTest : public StartedAppTest {
 protected:
  CKivView& Start(int askTarget) {
    Settings::Instance().SetInt("Config", "projMerca", 0);
    Settings::Instance().SetInt("Config", "setSelectLayer", askTarget);
    app_ = std::make_unique<CKivApp>();
    started_ = app_->InitInstance();
    EXPECT_TRUE(started_);
    app_->Frame()->resize(900, 700);
    QApplication::processEvents();
    view_ = app_->View();
    return *view_;
  }
  UserLayerManager& Users() { return app_->Document()->Users(); }
  CKivDoc& Doc() { return *app_->Document(); }
  Gen* NewLayer(const char* name, int kind) {
    return dynamic_cast<Gen*>(Users().CreateUserLayer(name, kDataKindGen, kind, 0));
  }
  static void AddPoint(Gen& g, double x, double y) {
    GenPoint p;
    p.id = g.GetPointCount() + 1;
    p.x = x;
    p.y = y;
    g.AppendPoint(p);
    layerfixtures::AddRecords(g, 1, "p");
  }
  static void AddLine(Gen& g, const std::vector<FPOINT>& points) {
    g.AppendLine(layerfixtures::MakeLine(g.GetLineCount() + 1, points));
    layerfixtures::AddRecords(g, 1, "l");
  }
  static void AddBox(Gen& g, double x0, double y0, double x1, double y1) {
    GenPolygon polygon;
    polygon.id = g.GetPolygonCount() + 1;
    polygon.labelX = (x0 + x1) / 2;
    polygon.labelY = (y0 + y1) / 2;
    polygon.lines = {g.AppendLine(layerfixtures::MakeLine(0, layerfixtures::Box(x0, y0, x1, y1)))};
    polygon.ringsPerRegion = {1};
    g.UpdatePolygonExtent(g.AppendPolygon(polygon));
    layerfixtures::AddRecords(g, 1, "a");
  }
  // Shows the extent and paints, so that every layer knows the view's scales.
  void Show(const FRECT& extent) {
    for (const auto& layer : Users().Layers()) layer->CalcExtent();
    view_->Track()->ZoomToExtent(extent);
    QApplication::processEvents();
    view_->viewport()->repaint();
    QApplication::processEvents();
  }
  void Run(int command) { app_->Frame()->Router().Execute(command); }
  CommandRouter& Router() { return app_->Frame()->Router(); }
  // Starts a select command afresh (from the pan tool) so that it cannot toggle off.
  void StartMode(int command) {
    view_->SetDefaultTool();
    Run(command);
  }
  void Click(QPoint p, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    Mouse(QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton, modifiers);
    Mouse(QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton, modifiers);
  }
  void Drag(QPoint a, QPoint b, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    Mouse(QEvent::MouseButtonPress, a, Qt::LeftButton, Qt::LeftButton, modifiers);
    for (int step = 1; step <= 4; ++step) {
      Mouse(QEvent::MouseMove, a + (b - a) * step / 4, Qt::NoButton, Qt::LeftButton, modifiers);
    }
    Mouse(QEvent::MouseButtonRelease, b, Qt::LeftButton, Qt::NoButton, modifiers);
  }
  QPoint ClientOf(const FPOINT& w) const {
    double x = 0.0;
    double y = 0.0;
    view_->Track()->WorldToDeviceF(w, x, y);
    return QPoint(static_cast<int>(std::lround(x)) - view_->horizontalScrollBar()->value(),
                  static_cast<int>(std::lround(y)) - view_->verticalScrollBar()->value());
  }
};

// The selection gestures of the document over six layers: three point layers, a line layer
// and two polygon layers.
TEST_F(SelectionTest, ClickAndRectangleSelectionFollowTheirRules) {
  Start(0);
  // D: two points at equal distances in layers A and B. E: the same, with a nearer point
  // of layer C. F: a line nearer than a point. G: the line alone. H: two polygons overlap.
  const FPOINT D{139.30, 35.30}, E{139.60, 35.30}, F{139.30, 35.60}, G{139.70, 35.601},
      H{139.15, 35.85}, nowhere{139.90, 35.05};
  Gen* A = NewLayer("A", kKindPoint);
  AddPoint(*A, D.x + 0.005, D.y);
  AddPoint(*A, E.x + 0.005, E.y);
  AddPoint(*A, F.x + 0.008, F.y);
  Gen* B = NewLayer("B", kKindPoint);
  AddPoint(*B, D.x - 0.005, D.y);
  AddPoint(*B, E.x - 0.005, E.y);
  Gen* C = NewLayer("C", kKindPoint);
  AddPoint(*C, E.x, E.y + 0.003);
  Gen* L = NewLayer("L", kKindLine);
  AddLine(*L, {{139.25, 35.601}, {139.75, 35.601}});
  Gen* P = NewLayer("P", kKindPolygon);
  AddBox(*P, 139.05, 35.75, 139.20, 35.90);
  Gen* Q = NewLayer("Q", kKindPolygon);
  AddBox(*Q, 139.10, 35.80, 139.30, 35.95);
  Show({139.0, 35.0, 140.0, 36.0});
  ASSERT_GT(view_->Track()->ScaleX(), 400.0) << "16 pixels must be under 0.04 degrees";

  struct Obj {
    Gen* layer;
    int index;
  };
  enum Act { kClick, kRect };
  struct Case {
    const char* note;
    int mode;    // pending operation: 1 select, 2 select several, 4 move
    int target;  // 0 edit layer (A), 1 all layers
    int ctrlRect;
    std::vector<Obj> before;
    Act act;
    FPOINT at, to;
    int flags;
    std::vector<Obj> selected;  // every selected object afterwards
    const char* message;
  };
  const std::vector<Case> cases = {
      {"equal distances in two layers: both", 1, 1, 0, {}, kClick, D, {}, 0, {{A, 1}, {B, 1}}, nullptr},
      {"a nearer point of a third layer replaces both", 1, 1, 0, {}, kClick, E, {}, 0, {{C, 1}}, nullptr},
      {"points come before a nearer line", 1, 1, 0, {}, kClick, F, {}, 0, {{A, 3}}, nullptr},
      {"the line alone", 1, 1, 0, {{A, 1}}, kClick, G, {}, 0, {{L, 1}}, nullptr},
      {"the line with Ctrl keeps the rest", 1, 1, 0, {{A, 1}}, kClick, G, {}, kCtrl, {{A, 1}, {L, 1}}, nullptr},
      {"overlapping polygons of two layers", 1, 1, 0, {}, kClick, H, {}, 0, {{P, 1}, {Q, 1}}, nullptr},
      {"nothing over all layers", 1, 1, 0, {{B, 1}}, kClick, nowhere, {}, 0, {}, kHint1},
      {"a selected object stays selected", 1, 0, 0, {{A, 1}, {B, 1}}, kClick, {D.x + 0.005, D.y}, {}, 0, {{A, 1}}, nullptr},
      {"Ctrl deselects it", 1, 0, 0, {{A, 1}, {A, 2}}, kClick, {D.x + 0.005, D.y}, {}, kCtrl, {{A, 2}}, nullptr},
      {"nothing in the edit layer of several", 1, 0, 0, {}, kClick, nowhere, {}, 0, {}, kHint2},
      {"no message for other operations", 4, 0, 0, {}, kClick, nowhere, {}, 0, {}, nullptr},
      {"rectangle over all layers", 1, 1, 0, {}, kRect, {D.x - 0.01, D.y - 0.01}, {D.x + 0.01, D.y + 0.01}, 0, {{A, 1}, {B, 1}}, nullptr},
      {"empty rectangle over all layers", 1, 1, 0, {}, kRect, {139.85, 35.02}, {139.95, 35.08}, 0, {}, kHint1},
      {"rectangle of operation 2: the edit layer only", 2, 1, 0, {}, kRect, {D.x - 0.01, D.y - 0.01}, {D.x + 0.01, D.y + 0.01}, 0, {{A, 1}}, nullptr},
      {"empty rectangle of operation 2: no message", 2, 1, 0, {}, kRect, {139.85, 35.02}, {139.95, 35.08}, 0, {}, nullptr},
      {"Ctrl rectangle toggles", 1, 0, 0, {{A, 1}}, kRect, {D.x - 0.01, D.y - 0.01}, {D.x + 0.01, D.y + 0.01}, kCtrl, {}, nullptr},
      {"Ctrl rectangle with ctrlRectSelect selects", 1, 0, 1, {{A, 1}}, kRect, {D.x - 0.01, D.y - 0.01}, {D.x + 0.01, D.y + 0.01}, kCtrl, {{A, 1}}, nullptr},
  };
  const std::vector<Gen*> layers = {A, B, C, L, P, Q};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.note);
    platform::ScopedRecordingUi ui;
    Users().SetEditLayer(A);
    app_->Settings().Env().ctrlRectSelect = c.ctrlRect;
    Doc().Selection().DeselectAll();
    // The commands set the pending operation; 4 comes with the move command's tool.
    StartMode(c.mode == 2 ? 32784 : 32783);
    if (c.mode == 4) Run(32797);
    ASSERT_EQ(view_->ViewMode(), c.mode);
    view_->SetSelectionTarget(c.target);
    for (const Obj& o : c.before) o.layer->SelectObject(o.layer->GeometryKind(), o.index);
    if (c.act == kClick) {
      Doc().Selection().SelectAtPoint(c.flags, c.at);
    } else {
      Doc().Selection().SelectInRect(c.flags, c.at, c.to);
    }
    std::vector<std::string> got;
    std::vector<std::string> want;
    for (Gen* g : layers) {
      const int count = g->GeometryKind() == kKindPoint ? g->GetPointCount()
                        : g->GeometryKind() == kKindLine ? g->GetLineCount()
                                                         : g->GetPolygonCount();
      for (int i = 1; i <= count; ++i) {
        if (g->GetObjectState(i) == 2) got.push_back(g->DisplayName() + std::to_string(i));
        EXPECT_NE(g->GetObjectState(i), 1) << "marks are cleared by the redraw";
      }
    }
    for (const Obj& o : c.selected) want.push_back(o.layer->DisplayName() + std::to_string(o.index));
    EXPECT_EQ(got, want);
    const std::vector<std::string> texts = ui.Texts();
    if (c.message == nullptr) {
      EXPECT_TRUE(texts.empty()) << texts.front();
    } else {
      EXPECT_EQ(texts, std::vector<std::string>{c.message});
    }
  }
  app_->Settings().Env().ctrlRectSelect = 0;
}

// A press on a selected object in the move operation hands over to the move tool; a
// rectangle then a Ctrl-click in the select tool; operation 2 adds Ctrl by itself.
TEST_F(SelectionTest, TheSelectToolSelectsByRectangleAndClickOnTheView) {
  Start(0);
  Gen* A = NewLayer("A", kKindPoint);
  for (int i = 0; i < 3; ++i) AddPoint(*A, 139.3 + 0.2 * i, 35.5);
  Show({139.0, 35.0, 140.0, 36.0});
  const QPoint p1 = ClientOf({139.3, 35.5});
  const QPoint p2 = ClientOf({139.5, 35.5});
  const QPoint p3 = ClientOf({139.7, 35.5});
  StartMode(32783);
  ASSERT_EQ(view_->Track()->ToolIndex(), tool::kSelect);
  EXPECT_EQ(view_->Track()->Tool(tool::kSelect) != nullptr, true) << "the select tool is built";
  Drag(p1 - QPoint(10, 10), p2 + QPoint(10, 10));
  EXPECT_EQ(A->GetObjectState(1), 2);
  EXPECT_EQ(A->GetObjectState(2), 2);
  EXPECT_EQ(A->GetObjectState(3), 0);
  Click(p3, Qt::ControlModifier);
  EXPECT_EQ(A->GetObjectState(1), 2) << "Ctrl keeps the selection";
  EXPECT_EQ(A->GetObjectState(3), 2);
  Click(p1, Qt::ControlModifier);
  EXPECT_EQ(A->GetObjectState(1), 0) << "Ctrl-click on a selected object deselects it";
  Click(p2);
  EXPECT_EQ(A->GetObjectState(2), 2) << "a plain click on a selected object keeps it";
  EXPECT_EQ(A->GetObjectState(3), 0) << "and clears the rest";
  // A small drag (4 pixels one way) is a click at the release point.
  Drag(p3 - QPoint(4, 20), p3);
  EXPECT_EQ(A->GetObjectState(3), 2);
  EXPECT_EQ(A->GetObjectState(2), 0);

  // Operation 2: every click adds.
  StartMode(32784);
  EXPECT_EQ(view_->ViewMode(), 2);
  Click(p1);
  Click(p2);
  EXPECT_EQ(A->GetObjectState(1), 2);
  EXPECT_EQ(A->GetObjectState(2), 2);
  EXPECT_EQ(A->GetObjectState(3), 2);
  Click(p2);
  EXPECT_EQ(A->GetObjectState(2), 0) << "as if Ctrl were held";

  // The move operation: a press on a selected object goes on in the move tool.
  Run(32787);
  Run(32797);
  ASSERT_EQ(view_->ViewMode(), 4);
  ASSERT_EQ(view_->Track()->ToolIndex(), tool::kSelect);
  Click(p1);
  EXPECT_EQ(A->GetObjectState(1), 2);
  Mouse(QEvent::MouseButtonPress, p1, Qt::LeftButton, Qt::LeftButton);
  EXPECT_EQ(view_->Track()->ToolIndex(), tool::kMoveObj);
  Mouse(QEvent::MouseButtonRelease, p1, Qt::LeftButton, Qt::NoButton);

  // The right button ends the select tool.
  StartMode(32783);
  Mouse(QEvent::MouseButtonPress, p3, Qt::RightButton, Qt::RightButton);
  Mouse(QEvent::MouseButtonRelease, p3, Qt::RightButton, Qt::NoButton);
  EXPECT_EQ(view_->Track()->ToolIndex(), tool::kProf);
}

TEST_F(SelectionTest, SelectAllInvertAndClearWithTheirEnabling) {
  Start(0);
  CommandRouter& router = app_->Frame()->Router();
  for (int id : {57642, 32786, 32783, 32784, 32785}) {
    EXPECT_FALSE(router.Update(id).enabled()) << id << " without user layers";
  }
  Gen* A = NewLayer("A", kKindPoint);
  for (int i = 0; i < 3; ++i) AddPoint(*A, 139.3 + 0.2 * i, 35.5);
  Gen* B = NewLayer("B", kKindPoint);
  Show({139.0, 35.0, 140.0, 36.0});
  Users().SetEditLayer(B);
  for (int id : {57642, 32786, 32783, 32784, 32785}) {
    EXPECT_FALSE(router.Update(id).enabled()) << id << " with an empty edit layer";
  }
  Users().SetEditLayer(A);
  for (int id : {57642, 32786, 32783, 32784, 32785}) EXPECT_TRUE(router.Update(id).enabled()) << id;
  EXPECT_FALSE(router.Update(32787).enabled()) << "nothing to clear";
  A->Point(2).state = 4;  // skipped by the hit tests and by inversion
  Run(57642);
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(A->GetObjectState(i), 2) << i;
  EXPECT_TRUE(router.Update(32787).enabled());
  A->Point(2).state = 4;
  A->Point(3).state = 0;
  Run(32786);
  EXPECT_EQ(A->GetObjectState(1), 0);
  EXPECT_EQ(A->GetObjectState(2), 4) << "inversion leaves skipped objects";
  EXPECT_EQ(A->GetObjectState(3), 2);
  Run(32787);
  EXPECT_EQ(A->GetObjectState(3), 0);
  EXPECT_FALSE(router.Update(32787).enabled());
}

// Cancel in the target-layer prompt: the pan tool, the target as it was; OK stores it.
TEST_F(SelectionTest, TheTargetPromptKeepsTheTargetOnCancel) {
  Start(1);
  Gen* A = NewLayer("A", kKindPoint);
  AddPoint(*A, 139.5, 35.5);
  NewLayer("B", kKindPoint);
  Users().SetEditLayer(A);
  Show({139.0, 35.0, 140.0, 36.0});
  const auto answer = [](const char* button, int expectChecked) {
    auto act = std::make_shared<std::function<void()>>();
    *act = [act, button, expectChecked] {
      QWidget* dialog = QApplication::activeModalWidget();
      if (dialog == nullptr) {
        QTimer::singleShot(10, *act);
        return;
      }
      EXPECT_EQ(dialog->windowTitle().toStdString(), "対象レイヤの指定");
      EXPECT_TRUE(dialog->findChild<QAbstractButton*>(QString::number(expectChecked))->isChecked());
      if (std::string(button) == "1") dialog->findChild<QAbstractButton*>("1302")->click();
      dialog->findChild<QAbstractButton*>(button)->click();
    };
    QTimer::singleShot(10, *act);
  };
  answer("1", 1301);
  Run(32783);
  EXPECT_EQ(view_->GetSelectionTarget(), 1);
  EXPECT_EQ(view_->Track()->ToolIndex(), tool::kSelect);
  view_->SetDefaultTool();
  answer("2", 1302);
  Run(32785);
  EXPECT_EQ(view_->GetSelectionTarget(), 1) << "Cancel keeps the target";
  EXPECT_EQ(view_->Track()->ToolIndex(), tool::kProf);
  EXPECT_EQ(view_->ViewMode(), 0);
}

// Snapping over the user layers.
TEST_F(SelectionTest, SnapPointPrefersVerticesThenEarlierLayers) {
  Start(0);
  const QPoint s(300, 300);
  Gen* lines = NewLayer("lines", kKindLine);
  Gen* first = NewLayer("first", kKindPoint);
  Gen* second = NewLayer("second", kKindPoint);
  // Points on both sides of t at the same distance in two point layers.
  const FPOINT t{139.5, 35.25};
  const double r = 1.0 / 256;
  AddPoint(*first, t.x - r, t.y);
  AddPoint(*second, t.x + r, t.y);
  Show({139.0, 35.0, 140.0, 36.0});
  ASSERT_EQ(Users().Layers().front().get(), lines) << "the list order the test relies on";
  // A vertex 5 pixels away and a segment 1 pixel away in the same layer, placed by the
  // pixels of the view as it finally stands: a new data extent may shift the view by a
  // few pixels, which once left the segment beyond the 4 pixels of its search box.
  const FPOINT vertex = WorldAt(s + QPoint(5, 1));
  AddLine(*lines, {vertex, WorldAt(s + QPoint(-200, 1))});
  lines->CalcExtent();
  const FPOINT sw = WorldAt(s);

  struct Case {
    const char* note;
    int lineMode, pointMode;
    int key;  // held key, 0 none
    FPOINT at;
    int kind;
    FPOINT expect;
  };
  const Case cases[] = {
      {"the vertex beats the nearer segment", 3, 0, 0, sw, 1, vertex},
      {"segments only: one pixel from a horizontal segment", 2, 0, 0, sw, 2, {sw.x, vertex.y}},
      {"Tab: mode 2 gives nothing", 2, 0, Qt::Key_Tab, sw, 0, sw},
      {"Tab: mode 3 still gives the vertex", 3, 0, Qt::Key_Tab, sw, 1, vertex},
      {"No-convert: nothing", 3, 1, Qt::Key_Muhenkan, sw, 0, sw},
      {"the earlier layer wins a tie", 0, 1, 0, t, 1, {t.x - r, t.y}},
      {"No-convert: no points either", 0, 1, Qt::Key_Muhenkan, t, 0, t},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.note);
    lines->SetSnapMode(c.lineMode);
    first->SetSnapMode(c.pointMode);
    second->SetSnapMode(c.pointMode);
    if (c.key != 0) {
      QKeyEvent press(QEvent::KeyPress, c.key, Qt::NoModifier);
      QApplication::sendEvent(app_->Frame(), &press);
    }
    FPOINT p = c.at;
    EXPECT_EQ(Doc().Selection().SnapPoint(&p, 0, 0), c.kind);
    EXPECT_NEAR(p.x, c.expect.x, 1e-9);
    EXPECT_NEAR(p.y, c.expect.y, 1e-9);
    if (c.key != 0) {
      QKeyEvent release(QEvent::KeyRelease, c.key, Qt::NoModifier);
      QApplication::sendEvent(app_->Frame(), &release);
    }
  }
  // A text layer never snaps; a vertex being moved is not a candidate.
  lines->SetSnapMode(1);
  Users().SetEditLayer(lines);
  FPOINT p = sw;
  EXPECT_EQ(Doc().Selection().SnapPoint(&p, 1, 0), 0) << "the only vertex near is the one moved";
}

}  // namespace

namespace {

// The print-range tool on the real view: what a press grabs, by pixel distances on the
// screen, and what a drag then does to the view's print range.
TEST_F(SelectionTest, ThePrintRangeToolGrabsCornersEdgesAndTheInside) {
  Start(0);
  Gen* A = NewLayer("A", kKindPoint);
  AddPoint(*A, 139.5, 35.5);
  Show({139.0, 35.0, 140.0, 36.0});
  const FRECT range{139.3, 35.3, 139.7, 35.7};
  view_->PrintRange().SetPrintRange(true, range);
  StartPrintMoveTool(*view_);
  ASSERT_EQ(view_->Track()->ToolIndex(), tool::kPrintMove);
  auto* printTool = dynamic_cast<VcToolPrintMove*>(view_->Track()->CurrentTool());
  ASSERT_NE(printTool, nullptr);
  EXPECT_TRUE(Doc().Composition().IsPrintRangeShown()) << "the range shows while the tool is current";
  const QPoint c0 = ClientOf({range.xmin, range.ymin});  // lower left on the screen
  const QPoint c2 = ClientOf({range.xmax, range.ymax});  // upper right
  const QPoint mid = (c0 + c2) / 2;

  struct Case {
    const char* note;
    QPoint at;
    int hit;
  };
  const Case cases[] = {
      {"8 px from corner 0: 64 is below 72", c0 + QPoint(-8, 0), 0},
      {"9 px from corner 0: nothing", c0 + QPoint(-9, 0), -1},
      {"6 and 6 px from corner 0: 72 is not below 72", c0 + QPoint(-6, 6), -1},
      {"corner 1 from inside", QPoint(c0.x() + 3, c2.y() + 3), 1},
      {"corner 2", c2 + QPoint(-5, 5), 2},
      {"corner 3", QPoint(c2.x() + 1, c0.y() - 1), 3},
      {"edge at xmin, 4 px out: the test box reaches it", QPoint(c0.x() - 4, mid.y()), 5},
      {"edge at xmin, 5 px out: beyond the test box", QPoint(c0.x() - 5, mid.y()), -1},
      {"edge at ymax", QPoint(mid.x(), c2.y() - 3), 6},
      {"edge at xmax", QPoint(c2.x() + 2, mid.y()), 7},
      {"edge at ymin", QPoint(mid.x(), c0.y() + 1), 8},
      {"inside", mid, 4},
      {"far outside", c2 + QPoint(40, -40), -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(printTool->HitTest({c.at.x(), c.at.y()}), c.hit) << c.note;
  }

  // The cursor follows what a press would grab: opposite corners and opposite edges share
  // their shapes, the inside and the outside have shapes of their own.
  auto cursorAt = [&](QPoint at) {
    Mouse(QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton);
    return view_->Track()->ShownCursor();
  };
  const int corner0 = cursorAt(c0 + QPoint(-2, 2));
  const int corner2 = cursorAt(c2 + QPoint(2, -2));
  const int corner1 = cursorAt(QPoint(c0.x(), c2.y()));
  const int edge5 = cursorAt(QPoint(c0.x(), mid.y()));
  const int edge7 = cursorAt(QPoint(c2.x(), mid.y()));
  const int edge6 = cursorAt(QPoint(mid.x(), c2.y()));
  const int insideCursor = cursorAt(mid);
  const int outside = cursorAt(c2 + QPoint(40, -40));
  EXPECT_EQ(corner0, corner2);
  EXPECT_NE(corner0, corner1);
  EXPECT_EQ(edge5, edge7);
  EXPECT_NE(edge5, edge6);
  EXPECT_NE(insideCursor, outside);
  EXPECT_NE(insideCursor, corner0);
  EXPECT_NE(outside, edge5);

  // A press 9 px from the corner grabs nothing: the drag leaves the range alone.
  Drag(c0 + QPoint(-9, 0), c0 + QPoint(-60, 30));
  FRECT now{};
  ASSERT_TRUE(view_->PrintRange().GetPrintRange(now));
  EXPECT_EQ(now.xmin, range.xmin);
  EXPECT_EQ(now.ymin, range.ymin);
  // At 8 px the corner follows the cursor to the release.
  const QPoint release = c0 + QPoint(-58, 30);
  Drag(c0 + QPoint(-8, 0), release);
  ASSERT_TRUE(view_->PrintRange().GetPrintRange(now));
  EXPECT_NEAR(now.xmin, WorldAt(release).x, 1e-9);
  EXPECT_NEAR(now.ymin, WorldAt(release).y, 1e-9);
  EXPECT_EQ(now.xmax, range.xmax);
  EXPECT_EQ(now.ymax, range.ymax);
  // The inside moves all four sides by the cursor's way.
  const FRECT before = now;
  const QPoint inside = ClientOf({139.5, 35.5});
  Drag(inside, inside + QPoint(40, 0));
  ASSERT_TRUE(view_->PrintRange().GetPrintRange(now));
  const double dx = WorldAt(inside + QPoint(40, 0)).x - WorldAt(inside).x;
  EXPECT_NEAR(now.xmin - before.xmin, dx, 1e-9);
  EXPECT_NEAR(now.xmax - before.xmax, dx, 1e-9);
  EXPECT_NEAR(now.ymax, before.ymax, 1e-9);
  // A corner dragged past the opposite side leaves a range the right way round.
  const QPoint upperRight = ClientOf({now.xmax, now.ymax});
  const QPoint lowerLeft = ClientOf({now.xmin, now.ymin});
  Drag(upperRight, lowerLeft + QPoint(-30, 30));
  ASSERT_TRUE(view_->PrintRange().GetPrintRange(now));
  EXPECT_LT(now.xmin, now.xmax);
  EXPECT_LT(now.ymin, now.ymax);
  // The right button returns to the pan tool.
  Mouse(QEvent::MouseButtonPress, mid, Qt::RightButton, Qt::RightButton);
  Mouse(QEvent::MouseButtonRelease, mid, Qt::RightButton, Qt::NoButton);
  EXPECT_EQ(view_->Track()->ToolIndex(), tool::kProf);
}


// The origin tool of the scale and rotate operations: the click snaps and becomes the origin
// of the tool that takes over.
TEST_F(SelectionTest, TheOriginToolSnapsItsClickAndHandsOver) {
  Start(0);
  Gen* L = NewLayer("L", kKindLine);
  AddLine(*L, {{139.3, 35.5}, {139.7, 35.5}});
  Show({139.0, 35.0, 140.0, 36.0});
  L->SetSnapMode(1);
  const struct {
    int command;
    int mode;
    int tool;
  } cases[] = {{32802, 5, tool::kZoomObj}, {32800, 6, tool::kRotObj}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    StartMode(c.command);
    ASSERT_EQ(view_->ViewMode(), c.mode);
    Click(ClientOf({139.5, 35.5}));
    ASSERT_EQ(L->GetObjectState(1), 2);
    ASSERT_EQ(view_->Track()->ToolIndex(), tool::kStdSnap) << "the selection asks for the origin";
    // Moving shows the snap; the release 3 px from the line's end snaps onto it.
    const QPoint end = ClientOf({139.7, 35.5});
    Mouse(QEvent::MouseMove, end + QPoint(3, 2), Qt::NoButton, Qt::NoButton);
    Click(end + QPoint(3, 2));
    EXPECT_EQ(view_->Track()->ToolIndex(), c.tool);
    const FPOINT origin =
        c.mode == 5 ? view_->Track()->ScaleOrigin() : view_->Track()->RotateOrigin();
    EXPECT_NEAR(origin.x, 139.7, 1e-12);
    EXPECT_NEAR(origin.y, 35.5, 1e-12);
    Doc().Selection().DeselectAll();
  }
  // Without a snap layer the origin is the click itself.
  L->SetSnapMode(0);
  StartMode(32802);
  Click(ClientOf({139.5, 35.5}));
  ASSERT_EQ(view_->Track()->ToolIndex(), tool::kStdSnap);
  const QPoint near = ClientOf({139.7, 35.5}) + QPoint(3, 2);
  Click(near);
  EXPECT_NEAR(view_->Track()->ScaleOrigin().x, WorldAt(near).x, 1e-12);
  EXPECT_NEAR(view_->Track()->ScaleOrigin().y, WorldAt(near).y, 1e-12);
}

// The lasso: its command, the clearing of the selection without Ctrl, the right button.
TEST_F(SelectionTest, TheLassoClearsWithoutCtrlAndEndsByTheRightButton) {
  Start(0);
  Gen* A = NewLayer("A", kKindPoint);
  AddPoint(*A, 139.5, 35.5);
  Show({139.0, 35.0, 140.0, 36.0});
  // The lasso picks by leader windows: it waits for one, which here stays hidden.
  EXPECT_FALSE(Router().Update(32928).enabled());
  ASSERT_NE(Doc().Leaders().OpenMeasureWindow(MakeObjectRef(A, 1), CLeadCalcDlg::kPosition, 0), nullptr);
  EXPECT_TRUE(Router().Update(32928).enabled());
  Run(32928);
  ASSERT_EQ(view_->Track()->ToolIndex(), tool::kLasso);
  EXPECT_EQ(view_->ViewMode(), 0);
  EXPECT_EQ(Router().Update(32928).checked(), 1);
  const QPoint a = ClientOf({139.3, 35.3});
  A->SelectObject(kKindPoint, 1);
  // A Ctrl lasso keeps the selection; without Ctrl it is cleared. No information window is
  // shown, so nothing is toggled.
  Drag(a, a + QPoint(80, 40), Qt::ControlModifier);
  EXPECT_EQ(A->GetObjectState(1), 2);
  auto* lasso = dynamic_cast<VcToolLasso*>(view_->Track()->CurrentTool());
  ASSERT_NE(lasso, nullptr);
  EXPECT_TRUE(lasso->Outline().empty()) << "the outline is dropped at the release";
  // The right button is ignored while the outline is being drawn.
  Mouse(QEvent::MouseButtonPress, a, Qt::LeftButton, Qt::LeftButton);
  Mouse(QEvent::MouseMove, a + QPoint(30, 0), Qt::NoButton, Qt::LeftButton);
  Mouse(QEvent::MouseMove, a + QPoint(30, 30), Qt::NoButton, Qt::LeftButton);
  EXPECT_EQ(lasso->Outline().size(), 3u);
  Mouse(QEvent::MouseButtonRelease, a, Qt::RightButton, Qt::LeftButton);
  EXPECT_EQ(view_->Track()->ToolIndex(), tool::kLasso);
  Mouse(QEvent::MouseButtonRelease, a, Qt::LeftButton, Qt::NoButton);
  EXPECT_EQ(A->GetObjectState(1), 0);
  Mouse(QEvent::MouseButtonPress, a, Qt::RightButton, Qt::RightButton);
  Mouse(QEvent::MouseButtonRelease, a, Qt::RightButton, Qt::NoButton);
  EXPECT_EQ(view_->Track()->ToolIndex(), tool::kProf);
}

// The pan tool's right button opens the context menu of the edit layer, with the commands
// grey by its kind; without user layers nothing opens.
TEST_F(SelectionTest, ThePanToolsContextMenuGreysByTheEditLayer) {
  Start(0);
  const QPoint at(300, 300);
  auto rightClick = [&] {
    Mouse(QEvent::MouseButtonPress, at, Qt::RightButton, Qt::RightButton);
    Mouse(QEvent::MouseButtonRelease, at, Qt::RightButton, Qt::NoButton);
  };
  Show({139.0, 35.0, 140.0, 36.0});
  bool opened = false;
  std::map<int, bool> enabled;
  std::string title;
  auto readMenu = [&] {
    auto act = std::make_shared<std::function<void()>>();
    *act = [act, &opened, &enabled, &title] {
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      if (menu == nullptr) {
        QTimer::singleShot(10, *act);
        return;
      }
      opened = true;
      title = menu->objectName().toStdString();
      for (QAction* action : menu->actions()) {
        if (!action->isSeparator()) enabled[action->objectName().toInt()] = action->isEnabled();
      }
      menu->close();
    };
    QTimer::singleShot(10, *act);
  };
  rightClick();
  EXPECT_FALSE(opened) << "no user layer: no menu";
  Gen* L = NewLayer("L", kKindLine);
  AddLine(*L, {{139.3, 35.5}, {139.7, 35.5}});
  Show({139.0, 35.0, 140.0, 36.0});
  readMenu();
  rightClick();
  ASSERT_TRUE(opened);
  EXPECT_EQ(title, "編集");
  for (int id : {32805, 32806, 32807, 32808, 32791, 32796, 32797}) {
    ASSERT_EQ(enabled.count(id), 1u) << id;
    EXPECT_TRUE(enabled[id]) << id;
  }
  for (int id : {32812, 32813, 32814, 32815, 32816, 32817}) {
    ASSERT_EQ(enabled.count(id), 1u) << id;
    EXPECT_FALSE(enabled[id]) << id;
  }
  // With a selection the short menu opens.
  L->SelectObject(kKindLine, 1);
  opened = false;
  enabled.clear();
  readMenu();
  rightClick();
  ASSERT_TRUE(opened);
  EXPECT_EQ(title, "編集3");
  EXPECT_EQ(enabled.count(32812), 0u);
  EXPECT_TRUE(enabled[32786]);
  EXPECT_TRUE(enabled[32797]);
}

// The snap-layer window: its rows, the choices of the mode drop-down, what checking,
// unchecking and choosing store, and snapping through what it stored.
TEST_F(SelectionTest, TheSnapLayerWindowSetsTheModesSnappingReads) {
  Start(0);
  Gen* P = NewLayer("P", kKindPoint);
  Gen* L = NewLayer("L", kKindLine);
  NewLayer("T", kKindText);
  Gen* Q = NewLayer("Q", kKindPolygon);
  AddLine(*L, {{139.3, 35.5}, {139.7, 35.5}});
  Show({139.0, 35.0, 140.0, 36.0});
  L->SetSnapMode(3);
  Run(33024);
  CLayerSnapDlg* window = Doc().LayerWindows().SnapWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(window->windowTitle().toStdString(), "スナップレイヤの設定");
  CComboListCtrl* users = window->UserList();
  ASSERT_EQ(users->objectName().toStdString(), "1011");
  // The topmost layer first; the text layer has no row.
  ASSERT_EQ(users->rowCount(), 3);
  EXPECT_EQ(users->GetItemText(0, 0), Q->DisplayName());
  EXPECT_EQ(users->GetItemText(1, 0), L->DisplayName());
  EXPECT_EQ(users->GetItemText(2, 0), P->DisplayName());
  EXPECT_TRUE(users->GetCheck(1));
  EXPECT_EQ(users->GetItemText(1, 1), "頂点と線分");
  EXPECT_FALSE(users->GetCheck(0));
  EXPECT_EQ(users->GetItemText(0, 1), "頂点");
  auto choices = [&](int row) {
    QStringList list;
    emit users->ChoicesWanted(row, 1, CLayerSnapDlg::kUserTag, &list);
    return list.join("|").toStdString();
  };
  EXPECT_EQ(choices(2), "頂点") << "a point has no segments";
  EXPECT_EQ(choices(0), "頂点|頂点と線分");
  QStringList none;
  emit users->ChoicesWanted(0, 0, CLayerSnapDlg::kUserTag, &none);
  EXPECT_TRUE(none.isEmpty()) << "the name column offers nothing";

  // A mode chosen on an unchecked row stays in the text; checking stores it.
  users->SetItemText(0, 1, "頂点と線分");
  emit users->CellEdited(0, CLayerSnapDlg::kUserTag);
  EXPECT_EQ(Q->GetSnapMode(), 0);
  users->SetCheck(0, true);
  EXPECT_EQ(Q->GetSnapMode(), 3);
  users->SetItemText(0, 1, "頂点");
  emit users->CellEdited(0, CLayerSnapDlg::kUserTag);
  EXPECT_EQ(Q->GetSnapMode(), 1);
  users->SetCheck(0, false);
  EXPECT_EQ(Q->GetSnapMode(), 0);
  // Checking one of several selected rows checks the others, each with its own text.
  users->clearSelection();
  users->setSelectionMode(QAbstractItemView::MultiSelection);
  for (int row = 0; row < 3; ++row) users->selectRow(row);
  users->SetItemText(0, 1, "頂点と線分");
  users->SetCheck(1, false);
  EXPECT_EQ(L->GetSnapMode(), 0);
  EXPECT_FALSE(users->GetCheck(0));
  EXPECT_FALSE(users->GetCheck(2));
  users->SetCheck(2, true);
  EXPECT_EQ(P->GetSnapMode(), 1);
  EXPECT_EQ(Q->GetSnapMode(), 3);
  EXPECT_EQ(L->GetSnapMode(), 3);
  EXPECT_TRUE(users->GetCheck(0));
  EXPECT_TRUE(users->GetCheck(1));

  // What the window stored is what snapping reads.
  const QPoint onLine = ClientOf({139.5, 35.5});
  FPOINT p = WorldAt(onLine + QPoint(0, 2));
  EXPECT_EQ(Doc().Selection().SnapPoint(&p, 0, 0), 2);
  EXPECT_NEAR(p.y, 35.5, 1e-12);
  users->SetCheck(1, false);
  p = WorldAt(onLine + QPoint(0, 2));
  EXPECT_EQ(Doc().Selection().SnapPoint(&p, 0, 0), 0);
  // A new layer joins the rows; the command hides the window again.
  NewLayer("N", kKindLine);
  QApplication::processEvents();
  EXPECT_EQ(users->rowCount(), 4);
  Run(33024);
  EXPECT_FALSE(window->isVisible());
}

// The information tooltip settings open from their view command over the user layers.
TEST_F(SelectionTest, TheTooltipSettingsCommandOpensItsDialog) {
  Start(0);
  EXPECT_FALSE(Router().Update(32845).enabled()) << "no user layer";
  NewLayer("A", kKindPoint);
  NewLayer("B", kKindLine);
  EXPECT_TRUE(Router().Update(32845).enabled());
  std::string seen;
  int layers = 0;
  auto act = std::make_shared<std::function<void()>>();
  *act = [act, &seen, &layers] {
    QWidget* dialog = QApplication::activeModalWidget();
    if (dialog == nullptr) {
      QTimer::singleShot(10, *act);
      return;
    }
    seen = dialog->objectName().toStdString();
    if (auto* list = dialog->findChild<QComboBox*>("1238")) layers = list->count();
    dialog->close();
  };
  QTimer::singleShot(10, *act);
  Run(32845);
  EXPECT_EQ(seen, "775");
  EXPECT_EQ(layers, 2);
  EXPECT_EQ(app_->Frame()->Action(32845)->statusTip().toStdString(), "情報ツールチップの表示項目を設定します。");
  // While the photo periods are drawn they hold the tooltip: a warning and no dialog.
  Show({139.0, 35.0, 139.01, 35.01});
  ASSERT_LE(view_->Track()->ScaleDenominator(), 500000.0);
  Doc().TileLayers().VecTiles().shown = 1;
  DocDisplaySetting display = Doc().DisplaySetting();
  *display.ShownSwitch(kDataKindPhotoPeriodTiles) = true;
  Doc().SetDisplaySetting(display, false);
  ASSERT_TRUE(Doc().IsVectorTileShown(view_->Track()->ScaleDenominator()));
  platform::ScopedRecordingUi ui;
  seen.clear();
  QTimer::singleShot(10, *act);
  Run(32845);
  QApplication::processEvents();
  EXPECT_EQ(ui.Texts(), std::vector<std::string>{"「シームレス空中写真撮影期間」を非表示にして下さい。"});
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  Doc().TileLayers().VecTiles().shown = 0;
}

// A right click while a selection rectangle is being dragged is ignored: the rectangle goes
// on and its release selects.
TEST_F(SelectionTest, TheRightButtonIsIgnoredWhileASelectionRectangleIsDragged) {
  Start(0);
  Gen* A = NewLayer("A", kKindPoint);
  AddPoint(*A, 139.5, 35.5);
  Show({139.0, 35.0, 140.0, 36.0});
  StartMode(32783);
  const QPoint p = ClientOf({139.5, 35.5});
  Mouse(QEvent::MouseButtonPress, p - QPoint(20, 20), Qt::LeftButton, Qt::LeftButton);
  Mouse(QEvent::MouseMove, p, Qt::NoButton, Qt::LeftButton);
  Mouse(QEvent::MouseButtonPress, p, Qt::RightButton, Qt::LeftButton | Qt::RightButton);
  Mouse(QEvent::MouseButtonRelease, p, Qt::RightButton, Qt::LeftButton);
  EXPECT_EQ(view_->Track()->ToolIndex(), tool::kSelect);
  Mouse(QEvent::MouseMove, p + QPoint(20, 20), Qt::NoButton, Qt::LeftButton);
  Mouse(QEvent::MouseButtonRelease, p + QPoint(20, 20), Qt::LeftButton, Qt::NoButton);
  EXPECT_EQ(A->GetObjectState(1), 2);
  EXPECT_EQ(view_->Track()->ToolIndex(), tool::kSelect);
}
}  // namespace
