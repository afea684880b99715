// Selection of user-layer objects, the select commands and tools, and snapping, on the real
// application with its offscreen view.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/CKivApp.h"
#include "app/CKivDoc.h"
#include "app/CKivView.h"
#include "app/CMainFrame.h"
#include "app/CommandTarget.h"
#include "app/UserLayerManager.h"
#include "common/DataKinds.h"
#include "common/MercatorDisplay.h"
#include "layers/Gen.h"
#include "platform/Settings.h"
#include "platform/UiServices.h"
#include "tests/layers/LayerFixtures.h"
#include "tests/support/TestSupport.h"
#include "tools/ToolTable.h"
#include "tools/VcTrack.h"

namespace {

using platform::Settings;

constexpr int kCtrl = 8;
constexpr const char* kHint1 =
    "データが見つかりません。\n図形の中心付近をクリックするか、ドラッグして囲んで下さい。";
constexpr const char* kHint2 =
    "データが見つかりません。\n図形の中心付近をクリックするか、ドラッグして囲んで下さい。\n"
    "あるいは選択対象のレイヤが正しく選ばれているか確認して下さい。";

class SelectionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = Settings::Instance().FilePath();
    Settings::UseFile(dir_ / "VandrelokDesk.ini");
    mercator_ = MercatorDisplayFlag();
  }
  void TearDown() override {
    if (started_) app_->ExitInstance();
    app_.reset();
    Settings::UseFile(previous_);
    SetMercatorDisplayFlag(mercator_);
  }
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
  // Starts a select command afresh (from the pan tool) so that it cannot toggle off.
  void StartMode(int command) {
    view_->SetDefaultTool();
    Run(command);
  }
  QWidget* Port() const { return view_->viewport(); }
  void Mouse(QEvent::Type type, QPoint p, Qt::MouseButton button, Qt::MouseButtons held,
             Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QMouseEvent e(type, QPointF(p), QPointF(Port()->mapToGlobal(p)), button, held, modifiers);
    QApplication::sendEvent(Port(), &e);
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
  FPOINT WorldAt(QPoint client) const {
    FPOINT w{};
    view_->Track()->DeviceToWorld(view_->ClientToLogical({client.x(), client.y()}), w);
    return w;
  }

  testsupport::TempDir dir_;
  std::filesystem::path previous_;
  bool mercator_ = true;
  std::unique_ptr<CKivApp> app_;
  bool started_ = false;
  CKivView* view_ = nullptr;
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
    Doc().DeselectAll();
    // The commands set the pending operation; 4 comes with the move command's tool.
    StartMode(c.mode == 2 ? 32784 : 32783);
    if (c.mode == 4) Run(32797);
    ASSERT_EQ(view_->ViewMode(), c.mode);
    view_->SetSelectionTarget(c.target);
    for (const Obj& o : c.before) o.layer->SelectObject(o.layer->GeometryKind(), o.index);
    if (c.act == kClick) {
      Doc().SelectAtPoint(c.flags, c.at);
    } else {
      Doc().SelectInRect(c.flags, c.at, c.to);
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
  Show({139.0, 35.0, 140.0, 36.0});
  // A vertex 5 pixels away and a segment 1 pixel away in the same layer.
  const FPOINT vertex = WorldAt(s + QPoint(5, 1));
  AddLine(*lines, {vertex, WorldAt(s + QPoint(-200, 1))});
  // Points on both sides of t at the same distance in two point layers.
  const FPOINT t{139.5, 35.25};
  const double r = 1.0 / 256;
  AddPoint(*first, t.x - r, t.y);
  AddPoint(*second, t.x + r, t.y);
  Show({139.0, 35.0, 140.0, 36.0});
  ASSERT_EQ(Users().Layers().front().get(), lines) << "the list order the test relies on";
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
    EXPECT_EQ(Doc().SnapPoint(&p, 0, 0), c.kind);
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
  EXPECT_EQ(Doc().SnapPoint(&p, 1, 0), 0) << "the only vertex near is the one moved";
}

}  // namespace
