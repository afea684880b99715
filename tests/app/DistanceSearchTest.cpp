// The search by distance from a centre: the document's distance selection over the user
// layers, and the distance-search tool with its dialog on the real offscreen view.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTimer>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/CKivApp.h"
#include "app/document/CKivDoc.h"
#include "app/view/CKivView.h"
#include "app/CMainFrame.h"
#include "app/CommandTarget.h"
#include "app/commands/SelectionCommands.h"
#include "app/document/UserLayerManager.h"
#include "common/DataKinds.h"
#include "common/MercatorDisplay.h"
#include "layers/Gen.h"
#include "platform/Settings.h"
#include "platform/UiServices.h"
#include "tests/app/StartedAppTest.h"
#include "tests/layers/LayerFixtures.h"
#include "tests/support/TestSupport.h"
#include "tools/ToolTable.h"
#include "tools/VcToolFindArea.h"
#include "tools/VcTrack.h"

namespace {

using platform::Settings;

// Passed as the flags argument of SelectByDistance. With 0 there the old selection is dropped
// first; with this value it stays, and the objects inside the circle flip their state.
constexpr int kCtrl = 8;
constexpr int kFindByDistance = 32941;
constexpr const char* kUnsupported = "この基点に対してサポート外の半径です。";
constexpr const char* kNothingInRange = "検索範囲にデータはありません。";
// The centre of the searches; a thousandth of a degree of latitude is about 111 m there,
// of longitude about 91 m.
constexpr FPOINT kCentre{139.5, 35.5};

// Each test calls Start() first: the helpers reach the document through app_ and the map through
// view_, which are set there and not in SetUp.
class DistanceSearchTest : public StartedAppTest {
 protected:
  // Both settings are written before the application object exists, so that start-up already finds
  // 0 for them. The events are run after the resize, so that the view has its final size before a
  // test converts coordinates or clicks.
  void Start() {
    Settings::Instance().SetInt("Config", "projMerca", 0);
    Settings::Instance().SetInt("Config", "setSelectLayer", 0);
    app_ = std::make_unique<CKivApp>();
    started_ = app_->InitInstance();
    ASSERT_TRUE(started_);
    app_->Frame()->resize(900, 700);
    QApplication::processEvents();
    view_ = app_->View();
  }
  UserLayerManager& Users() { return app_->Document()->Users(); }
  CKivDoc& Doc() { return *app_->Document(); }
  Gen* NewLayer(const char* name, int kind) {
    return dynamic_cast<Gen*>(Users().CreateUserLayer(name, kDataKindGen, kind, 0));
  }
  // Object numbers are 1-based, so the new id is the present count plus one. One AddRecords call
  // goes with each object to keep records and objects in step.
  static void AddPoint(Gen& g, double x, double y) {
    GenPoint p;
    p.id = g.GetPointCount() + 1;
    p.x = x;
    p.y = y;
    g.AppendPoint(p);
    layerfixtures::AddRecords(g, 1, "p");
  }
  // The outline is appended as a line first, because the polygon refers to it by the value
  // AppendLine returns. The polygon has one region of one ring, and its label point is the middle
  // of the box. Its extent is updated last, when both line and polygon are in the layer.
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
  // Objects were appended directly to the layers, so the extents are recomputed before the zoom.
  // The events and the repaint then let the new view settle; ClientOf and the screen grabs depend
  // on it.
  void Show(const FRECT& extent) {
    for (const auto& layer : Users().Layers()) layer->CalcExtent();
    view_->Track()->ZoomToExtent(extent);
    QApplication::processEvents();
    view_->viewport()->repaint();
    QApplication::processEvents();
  }
  void Run(int command) { app_->Frame()->Router().Execute(command); }
  // The press lists the left button as held and the release lists none, as Qt reports a real
  // click. The modifiers go with both events, so Ctrl is down throughout.
  void Click(QPoint p, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    Mouse(QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton, modifiers);
    Mouse(QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton, modifiers);
  }
  // Track gives positions on the whole scrollable map, while mouse events count from the
  // viewport's corner, so the scroll bar values are subtracted after rounding to the nearest
  // pixel.
  QPoint ClientOf(const FPOINT& w) const {
    double x = 0.0;
    double y = 0.0;
    view_->Track()->WorldToDeviceF(w, x, y);
    return QPoint(static_cast<int>(std::lround(x)) - view_->horizontalScrollBar()->value(),
                  static_cast<int>(std::lround(y)) - view_->verticalScrollBar()->value());
  }
  // Answers the next radius dialog: the radius text and unit button, then OK ("1") or
  // Cancel ("2").
  static void AnswerRadius(const char* radius, const char* unitButton, const char* button) {
    // Must be called before the click, because the modal dialog blocks inside it and the test
    // cannot go on until it is answered. The function is held by a shared pointer that it captures
    // itself, so it is still there when the timer fires after this call has returned.
    auto act = std::make_shared<std::function<void()>>();
    *act = [act, radius, unitButton, button] {
      QWidget* dialog = QApplication::activeModalWidget();
      // The dialog may not be up yet when the timer fires; the function then tries again after 10
      // ms.
      if (dialog == nullptr) {
        QTimer::singleShot(10, *act);
        return;
      }
      EXPECT_EQ(dialog->windowTitle().toStdString(), "中心からの距離で検索");
      // The controls are found by object name. The text and the unit are set before the last
      // button is clicked, since that one ends the dialog.
      dialog->findChild<QLineEdit*>("1121")->setText(QString::fromUtf8(radius));
      dialog->findChild<QAbstractButton*>(unitButton)->click();
      dialog->findChild<QAbstractButton*>(button)->click();
    };
    QTimer::singleShot(10, *act);
  }
  // Lists the 1-based numbers of the objects in state 2, in ascending order. A layer that is not
  // of points is counted by its polygons, so the helper suits these two kinds.
  static std::vector<int> Selected(const Gen& g) {
    std::vector<int> out;
    const int count = g.GeometryKind() == kKindPoint ? g.GetPointCount() : g.GetPolygonCount();
    for (int i = 1; i <= count; ++i) {
      if (g.GetObjectState(i) == 2) out.push_back(i);
    }
    return out;
  }
};

TEST_F(DistanceSearchTest, TheDocumentTogglesTheObjectsWithinTheRadius) {
  Start();
  {
    // The vector starts with a point in it, so the check below shows that a failed search empties
    // the caller's circle.
    std::vector<FPOINT> circle{{1, 1}};
    EXPECT_EQ(Doc().Selection().SelectByDistance(0, kCentre, 500, true, circle), -1) << "no user layer";
    EXPECT_TRUE(circle.empty());
  }
  // A: 333 m north (inside 500 m) and 666 m north (outside). B: 181 m east. P: a polygon
  // around the centre, and one whose outline is 5 km away.
  Gen* A = NewLayer("A", kKindPoint);
  AddPoint(*A, kCentre.x, kCentre.y + 0.003);
  AddPoint(*A, kCentre.x, kCentre.y + 0.006);
  Gen* B = NewLayer("B", kKindPoint);
  AddPoint(*B, kCentre.x + 0.002, kCentre.y);
  Gen* P = NewLayer("P", kKindPolygon);
  // The sides lie roughly 0.9 to 1.1 km from the centre, beyond the 500 m radius. This polygon can
  // be found only because it contains the centre, not because its outline is near.
  AddBox(*P, kCentre.x - 0.01, kCentre.y - 0.01, kCentre.x + 0.01, kCentre.y + 0.01);
  AddBox(*P, kCentre.x + 0.05, kCentre.y + 0.05, kCentre.x + 0.06, kCentre.y + 0.06);
  // Two of the cases search the edit layer alone, so A is named here whichever layer was created
  // last.
  Users().SetEditLayer(A);
  Show({139.4, 35.4, 139.6, 35.6});

  // The before and after lists hold object numbers. The count is the expected return value: the
  // objects found inside the circle, not those selected afterwards.
  struct Case {
    const char* note;
    bool allLayers;
    int flags;
    std::vector<int> beforeA, beforeB;
    int count;
    std::vector<int> afterA, afterB, afterP;
  };
  // The last case shows the difference: A1, B1 and P1 lie inside, so 3 is returned, but A1 was
  // selected before and is toggled off, which leaves two selected. In the third case A2 is outside
  // and keeps its selection while A1 loses it.
  const Case cases[] = {
      {"the edit layer only; the other layers lose their selection", false, 0, {2}, {1}, 1, {1}, {}, {}},
      {"every layer: points by distance, the polygon that holds the centre", true, 0, {}, {}, 3, {1}, {1}, {1}},
      {"Ctrl keeps the selection and toggles what lies inside", false, kCtrl, {1, 2}, {1}, 1, {2}, {1}, {}},
      {"Ctrl over every layer", true, kCtrl, {1}, {}, 3, {}, {1}, {1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.note);
    platform::ScopedRecordingUi ui;
    Doc().Selection().DeselectAll();
    for (int i : c.beforeA) A->SelectObject(kKindPoint, i);
    for (int i : c.beforeB) B->SelectObject(kKindPoint, i);
    std::vector<FPOINT> circle;
    EXPECT_EQ(Doc().Selection().SelectByDistance(c.flags, kCentre, 500, c.allLayers, circle), c.count);
    EXPECT_EQ(Selected(*A), c.afterA);
    EXPECT_EQ(Selected(*B), c.afterB);
    EXPECT_EQ(Selected(*P), c.afterP);
    // State 1 must not remain on a point after the search; the next search would otherwise start
    // from leftover marks.
    for (Gen* g : {A, B}) {
      for (int i = 1; i <= g->GetPointCount(); ++i) EXPECT_NE(g->GetObjectState(i), 1) << "marks cleared";
    }
    ASSERT_EQ(circle.size(), 121u) << "120 vertices and the closing one";
    EXPECT_EQ(circle.front().x, circle.back().x);
    EXPECT_EQ(circle.front().y, circle.back().y);
    // 500 m over about 110950 m per degree is 0.0045 degrees of latitude. The tolerance of 2e-5
    // degrees is some 2 m on the ground.
    EXPECT_NEAR(circle[0].y - kCentre.y, 500.0 / 110950.0, 2e-5) << "the first vertex lies north";
    EXPECT_TRUE(ui.Texts().empty());
  }

  // A radius the circle cannot carry at this latitude: a message, and nothing changes.
  platform::ScopedRecordingUi ui;
  Doc().Selection().DeselectAll();
  // A successful search with flags 0 would drop this selection, as the first case shows. That it
  // survives proves the radius is refused before anything is deselected.
  A->SelectObject(kKindPoint, 2);
  std::vector<FPOINT> circle;
  EXPECT_EQ(Doc().Selection().SelectByDistance(0, kCentre, 7000000, true, circle), -1);
  EXPECT_TRUE(circle.empty());
  EXPECT_EQ(ui.Texts(), std::vector<std::string>{kUnsupported});
  EXPECT_EQ(Selected(*A), std::vector<int>{2}) << "the selection stays";
}

TEST_F(DistanceSearchTest, TheToolSearchesDrawsCirclesAndKeepsThemWithCtrl) {
  Start();
  Gen* A = NewLayer("A", kKindPoint);
  AddPoint(*A, kCentre.x, kCentre.y + 0.003);
  // About 1.8 km east of the centre: outside the first circle of 500 m, and the target of the
  // second one.
  AddPoint(*A, kCentre.x + 0.02, kCentre.y);
  Show({139.45, 35.45, 139.55, 35.55});
  // Taken before the tool is chosen, as the reference for the colour comparison below.
  const QImage before = Port()->grab().toImage();

  Run(kFindByDistance);
  ASSERT_EQ(view_->Track()->ToolIndex(), tool::kFindArea);
  auto* tool = dynamic_cast<VcToolFindArea*>(view_->Track()->CurrentTool());
  ASSERT_NE(tool, nullptr);
  EXPECT_TRUE(tool->Circles().empty());

  platform::ScopedRecordingUi ui;
  const QPoint centre = ClientOf(kCentre);
  // 0.5 with this unit button means half a kilometre: the first point, 333 m away, is inside.
  AnswerRadius("0.5", "1302", "1");
  Click(centre);
  EXPECT_EQ(Selected(*A), std::vector<int>{1});
  ASSERT_EQ(tool->Circles().size(), 1u);
  EXPECT_FALSE(tool->IsCentreMarkShown());
  EXPECT_EQ(tool->Setting().unit, 1) << "the dialog's values stay for the next search";
  EXPECT_EQ(tool->Setting().radiusText, "0.5");
  // The circle is filled translucently in its pale yellow: the map under the centre shows
  // through, tinted.
  Port()->repaint();
  const QImage after = Port()->grab().toImage();
  // The probe must also stay inside the circle, whose radius is about 0.0045 of the 0.1 degrees of
  // latitude shown. It goes south because the first point lies north.
  const QPoint probe = centre + QPoint(0, 12);  // clear of the point's mark
  EXPECT_NE(after.pixel(probe), before.pixel(probe));
  const QRgb fill = qRgb(250, 250, 170);
  const QRgb was = before.pixel(probe);
  const QRgb now = after.pixel(probe);
  // Each channel may only move towards the fill colour or stay. Over white, blue starts 85 away
  // from 170 and has to come no further from it. Equality is allowed for a channel that already
  // matches; the inequality above ensures that something changed.
  EXPECT_LE(std::abs(qRed(now) - qRed(fill)), std::abs(qRed(was) - qRed(fill)));
  EXPECT_LE(std::abs(qGreen(now) - qGreen(fill)), std::abs(qGreen(was) - qGreen(fill)));
  EXPECT_LE(std::abs(qBlue(now) - qBlue(fill)), std::abs(qBlue(was) - qBlue(fill)));

  // With Ctrl a second circle joins and the objects inside it toggle.
  const QPoint east = ClientOf({kCentre.x + 0.02, kCentre.y});
  // The 300 m circle holds the second point alone, so the first is not toggled and both end up
  // selected.
  AnswerRadius("300", "1301", "1");
  Click(east, Qt::ControlModifier);
  EXPECT_EQ(Selected(*A), (std::vector<int>{1, 2}));
  EXPECT_EQ(tool->Circles().size(), 2u);

  // Nothing in range: the circle still shows, and says so.
  const QPoint empty = ClientOf({kCentre.x - 0.03, kCentre.y - 0.03});
  AnswerRadius("100", "1301", "1");
  Click(empty);
  EXPECT_EQ(tool->Circles().size(), 1u) << "without Ctrl the earlier circles went";
  EXPECT_TRUE(Selected(*A).empty());
  EXPECT_EQ(ui.Texts(), std::vector<std::string>{kNothingInRange});

  // Cancel draws nothing; the circles went with the click.
  AnswerRadius("100", "1301", "2");
  Click(centre);
  EXPECT_TRUE(tool->Circles().empty());
  EXPECT_FALSE(tool->IsCentreMarkShown());

  // The command again, or the right button, returns to the pan tool.
  Run(kFindByDistance);
  EXPECT_EQ(view_->Track()->ToolIndex(), tool::kProf);
  // The tool is switched on again so that the right button has something to leave.
  Run(kFindByDistance);
  Mouse(QEvent::MouseButtonPress, centre, Qt::RightButton, Qt::RightButton);
  Mouse(QEvent::MouseButtonRelease, centre, Qt::RightButton, Qt::NoButton);
  EXPECT_EQ(view_->Track()->ToolIndex(), tool::kProf);
}

TEST_F(DistanceSearchTest, TheCommandIsCheckedWhileItsToolIsCurrent) {
  Start();
  // Update returns a snapshot of the command's state, so it is asked again after each change.
  CommandUI ui = app_->Frame()->Router().Update(kFindByDistance);
  EXPECT_FALSE(ui.enabled()) << "no user layer";
  Gen* A = NewLayer("A", kKindPoint);
  AddPoint(*A, kCentre.x, kCentre.y);
  ui = app_->Frame()->Router().Update(kFindByDistance);
  EXPECT_TRUE(ui.enabled());
  EXPECT_FALSE(ui.checked());
  Run(kFindByDistance);
  ui = app_->Frame()->Router().Update(kFindByDistance);
  EXPECT_TRUE(ui.checked());
  EXPECT_EQ(view_->ViewMode(), 0) << "no pending operation";
}

}  // namespace
