// The drawing tools on the real application with its offscreen view, and the document's
// edit operations behind them: a scripted mouse draws into new layers, the records, undo
// groups and measures are checked, and the geometry of rectangles and circles is measured
// with GeographicLib's tools.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTimer>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/CKivApp.h"
#include "app/document/CKivDoc.h"
#include "app/view/CKivView.h"
#include "app/CMainFrame.h"
#include "app/CommandTarget.h"
#include "app/commands/EditCommands.h"
#include "app/document/UserLayerManager.h"
#include "app/commands/ViewToolCommands.h"
#include "common/DataKinds.h"
#include "common/MercatorDisplay.h"
#include "common/ProjDistance.h"
#include "common/WebMercator.h"
#include "common/SysEnvSettings.h"
#include "layers/Gen.h"
#include "layers/GenUndo.h"
#include "platform/Settings.h"
#include "platform/UiServices.h"
#include "tests/app/StartedAppTest.h"
#include "tests/support/TestSupport.h"
#include "tools/DrawingTools.h"
#include "tools/ToolTable.h"
#include "tools/VcTrack.h"

namespace {

using platform::Settings;

constexpr int kUndo = 57643;
constexpr int kAddByCoordinates = 32795;

// Distance (metres) and forward azimuth (degrees) from a to b on WGS84 by GeodSolve -i;
// lines "lat1 lon1 lat2 lon2" in, "azi1 azi2 s12" out.
struct Inverse {
  double azimuth = 0.0;
  double distance = 0.0;
};
// Runs all pairs through one GeodSolve process and returns the results in input order. Reading
// stops at the first line that is not three numbers, so a failed run gives a short or empty list;
// callers can compare sizes before they index it.
std::vector<Inverse> GeodSolveInverse(const std::vector<std::pair<FPOINT, FPOINT>>& pairs) {
  std::ostringstream in;
  // The stream's default of six significant digits would turn 139.7502 into 139.75, a shift of
  // about 18 m at this latitude.
  in.precision(15);
  // FPOINT holds the longitude in x and the latitude in y, while the tool reads latitude first.
  for (const auto& [a, b] : pairs) in << a.y << ' ' << a.x << ' ' << b.y << ' ' << b.x << '\n';
  const testsupport::CommandResult r = testsupport::Run({"GeodSolve", "-i", "-p", "9"}, in.str());
  std::vector<Inverse> out;
  std::istringstream lines(r.out);
  double azi1 = 0.0, azi2 = 0.0, s12 = 0.0;
  while (lines >> azi1 >> azi2 >> s12) out.push_back({azi1, s12});
  return out;
}

// Drives the running application through synthetic mouse and key events and reads the results from
// the document's layers. Start() has to come before the other helpers, which work through app_ and
// view_. Pixel positions are viewport coordinates; WorldAt turns them into map coordinates for the
// current centre and scale, so its result changes when the map moves.
class DrawToolsTest : public StartedAppTest {
 protected:
  CKivView& Start() {
    StartedAppTest::Start();
    return *view_;
  }
  CKivDoc& Doc() { return *app_->Document(); }
  UserLayerManager& Users() { return Doc().Users(); }
  // A new empty layer of kind, made the edit layer, shown around Tokyo at 1:10,000.
  Gen* NewLayer(const char* name, int kind) {
    auto* layer = dynamic_cast<Gen*>(Users().CreateUserLayer(name, kDataKindGen, kind, 0));
    view_->Track()->MoveCentreTo(kCentre);
    view_->SetScaleDenominator(10000.0);
    // Lets pending events run and paints once, so that the new centre and scale have settled
    // before a test turns pixels into map positions.
    QApplication::processEvents();
    view_->viewport()->repaint();
    return layer;
  }
  void Run(int command) { app_->Frame()->Router().Execute(command); }
  // The add command from the pan tool.
  void StartAdd(int command = viewcmd::kAdd) {
    // Going through the default tool first gives each start the same situation, whatever tool the
    // previous step left active.
    view_->SetDefaultTool();
    Run(command);
  }
  void MoveTo(QPoint p, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    Mouse(QEvent::MouseMove, p, Qt::NoButton, Qt::NoButton, modifiers);
  }
  // Moves to the point before pressing, as a real mouse would. A test that needs a press without a
  // preceding move has to send the events itself.
  void Click(QPoint p, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    MoveTo(p, modifiers);
    Mouse(QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton, modifiers);
    // Qt reports the buttons still held after the event, so the release names the left button as
    // its cause but no button as held.
    Mouse(QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton, modifiers);
  }
  void RightClick(QPoint p, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    Mouse(QEvent::MouseButtonPress, p, Qt::RightButton, Qt::RightButton, modifiers);
    Mouse(QEvent::MouseButtonRelease, p, Qt::RightButton, Qt::NoButton, modifiers);
  }
  // Sent straight to the view, so the result does not depend on which widget has the keyboard
  // focus.
  void Key(QEvent::Type type, int key) {
    QKeyEvent e(type, key, Qt::NoModifier);
    QApplication::sendEvent(view_, &e);
  }
  // Null when the current tool is not a polyline tool, for example after the return to the pan
  // tool.
  VcToolPolyline* Polyline() const {
    return dynamic_cast<VcToolPolyline*>(view_->Track()->CurrentTool());
  }
  // Answers the next modal dialog: fills the edits (objectName, text) and presses OK.
  void AnswerDialog(std::vector<std::pair<const char*, const char*>> edits, bool ok = true) {
    // Must be called before the action that opens the dialog: that action blocks in the dialog's
    // own event loop, and the queued timer fires there. The edits are captured by copy because
    // this function has returned by then; the texts themselves are literals and outlive it.
    QTimer::singleShot(0, [edits, ok] {
      QWidget* dialog = QApplication::activeModalWidget();
      ASSERT_NE(dialog, nullptr);
      for (const auto& [name, text] : edits) {
        auto* edit = dialog->findChild<QLineEdit*>(name);
        ASSERT_NE(edit, nullptr) << name;
        edit->setText(QString::fromUtf8(text));
      }
      // The buttons are found by object name: "1" accepts the dialog and "2" cancels it.
      dialog->findChild<QAbstractButton*>(ok ? "1" : "2")->click();
    });
  }

  // Longitude and latitude in degrees, so it suits only the display in degrees; the Mercator test
  // converts it first.
  static constexpr FPOINT kCentre{139.75, 35.68};
};

// --- A line, a polygon and a point drawn with the mouse -------------------------------------

TEST_F(DrawToolsTest, MouseDrawsALineAPolygonAndAPointThatUndoTakesBack) {
  platform::ScopedRecordingUi ui;
  Start();
  // A line: three clicks and the right button.
  Gen* lines = NewLayer("道", kKindLine);
  StartAdd();
  ASSERT_EQ(view_->Track()->ToolIndex(), tool::kAddArc);
  const std::vector<QPoint> clicks = {{200, 300}, {400, 300}, {400, 150}};
  std::vector<FPOINT> expected;
  for (QPoint p : clicks) {
    // Read before the click, while the pixel is sure to stand for the position the tool will
    // receive.
    expected.push_back(WorldAt(p));
    Click(p);
  }
  ASSERT_NE(Polyline(), nullptr);
  EXPECT_EQ(Polyline()->Vertices(), expected);
  // The right click ends the figure without adding a vertex of its own: three clicks leave three
  // points in the line.
  RightClick(clicks.back());
  ASSERT_EQ(lines->GetLineCount(), 1);
  EXPECT_EQ(lines->Line(1).points, expected);
  EXPECT_EQ(lines->Undo().GetLastGroupName().value_or(""), "線の追加");
  // The whole line counts as one edit, not one for each vertex.
  EXPECT_EQ(lines->EditCount(), 1);
  EXPECT_EQ(view_->Track()->ToolIndex(), tool::kAddArc) << "the tool stays for the next line";
  EXPECT_TRUE(Polyline()->Vertices().empty());
  if (testsupport::HaveTool("GeodSolve")) {
    // Two legs are measured separately because the stored length follows the bend at the second
    // vertex, not the direct way from first to last.
    const std::vector<Inverse> legs = GeodSolveInverse({{expected[0], expected[1]}, {expected[1], expected[2]}});
    ASSERT_EQ(legs.size(), 2u);
    EXPECT_NEAR(lines->Line(1).length, legs[0].distance + legs[1].distance, 0.05);
  }

  // A polygon on a polygon layer: four clicks; the ring is closed by the first vertex.
  Gen* areas = NewLayer("区画", kKindPolygon);
  StartAdd();
  ASSERT_EQ(view_->Track()->ToolIndex(), tool::kAddPol);
  const std::vector<QPoint> corners = {{250, 350}, {550, 350}, {550, 150}, {250, 150}};
  std::vector<FPOINT> ring;
  for (QPoint p : corners) {
    ring.push_back(WorldAt(p));
    Click(p);
  }
  // The tool repeats the first vertex at the end, so four clicks give a ring of five points.
  ring.push_back(ring.front());
  RightClick(corners.back());
  ASSERT_EQ(areas->GetPolygonCount(), 1);
  const GenPolygon& polygon = areas->Polygon(1);
  ASSERT_EQ(polygon.lines.size(), 1u);
  EXPECT_EQ(areas->Line(polygon.lines[0]).points, ring);
  EXPECT_EQ(areas->Undo().GetLastGroupName().value_or(""), "面の追加");
  if (testsupport::HaveTool("Planimeter")) {
    std::ostringstream in;
    in.precision(15);
    // Stops one short of the end: Planimeter closes the polygon itself, so only the four distinct
    // corners are sent.
    for (std::size_t i = 0; i + 1 < ring.size(); ++i) in << ring[i].y << ' ' << ring[i].x << '\n';
    const testsupport::CommandResult r = testsupport::Run({"Planimeter"}, in.str());
    int count = 0;
    double perimeter = 0.0, area = 0.0;
    ASSERT_EQ(std::sscanf(r.out.c_str(), "%d %lf %lf", &count, &perimeter, &area), 3) << r.out;
    // Planimeter signs the area by the direction of the ring, hence the absolute value. A small
    // scale error counts twice in an area, which is why 0.2 percent is allowed here and 0.1
    // percent for the perimeter.
    EXPECT_NEAR(polygon.area, std::fabs(area), std::fabs(area) * 0.002) << "within the UTM error";
    EXPECT_NEAR(polygon.perimeter, perimeter, perimeter * 0.001);
  }

  // A point on a point layer; the pan tool after a right click with no figure.
  Gen* points = NewLayer("地点", kKindPoint);
  StartAdd();
  ASSERT_EQ(view_->Track()->ToolIndex(), tool::kAddPnt);
  const FPOINT at = WorldAt({300, 200});
  Click({300, 200});
  ASSERT_EQ(points->GetPointCount(), 1);
  EXPECT_EQ(points->Point(1).x, at.x);
  EXPECT_EQ(points->Point(1).y, at.y);
  EXPECT_EQ(points->Undo().GetLastGroupName().value_or(""), "点の追加");
  // A point is complete with its single click, so no figure is in progress and the first right
  // click already leaves the tool.
  RightClick({300, 200});
  EXPECT_EQ(view_->Track()->ToolIndex(), tool::kProf);

  // Undo takes each back from its layer.
  Run(kUndo);
  EXPECT_EQ(points->GetPointCount(), 0);
  // Undo works on the edit layer and each layer keeps its own groups, so the layer has to be
  // switched before each further undo.
  Users().SetEditLayer(areas);
  Run(kUndo);
  EXPECT_EQ(areas->GetPolygonCount(), 0);
  Users().SetEditLayer(lines);
  Run(kUndo);
  EXPECT_EQ(lines->GetLineCount(), 0);
  EXPECT_TRUE(ui.shown().empty()) << "no message on the way";
}

TEST_F(DrawToolsTest, ATextIsAddedAtTheClickAndTheNewLayerDialogLeadsToTheAddTool) {
  platform::ScopedRecordingUi ui;
  Start();
  // The new-layer dialog: a text layer, then its add tool is current at once.
  QTimer::singleShot(0, [] {
    QWidget* dialog = QApplication::activeModalWidget();
    ASSERT_NE(dialog, nullptr);
    dialog->findChild<QAbstractButton*>("1304")->click();
    dialog->findChild<QLineEdit*>("1121")->setText(QStringLiteral("注記"));
    dialog->findChild<QAbstractButton*>("1")->click();
  });
  // Does not return until the dialog is closed, which is why the timer that answers it is queued
  // first.
  Run(57600);
  // The layer was made by the dialog and not by NewLayer, so it is picked up as the document's
  // edit layer.
  auto* texts = dynamic_cast<Gen*>(Users().EditLayer());
  ASSERT_NE(texts, nullptr);
  EXPECT_EQ(texts->GeometryKind(), kKindText);
  EXPECT_EQ(view_->Track()->ToolIndex(), tool::kAddTxt);
  EXPECT_EQ(view_->ViewMode(), 12);
  const FPOINT at = WorldAt({320, 240});
  Click({320, 240});
  ASSERT_EQ(texts->GetTextCount(), 1);
  EXPECT_EQ(texts->Text(1).x, at.x);
  EXPECT_EQ(texts->Text(1).y, at.y);
  EXPECT_EQ(texts->Undo().GetLastGroupName().value_or(""), "注記の追加");
}

// --- Edge cases of the vertex tools ---------------------------------------------------------

TEST_F(DrawToolsTest, OneVertexRightClickAddsNothingAndASecondReturnsToThePanTool) {
  Start();
  Gen* lines = NewLayer("道", kKindLine);
  StartAdd();
  Click({300, 300});
  ASSERT_EQ(Polyline()->Vertices().size(), 1u);
  // Backspace never drops the only vertex.
  Key(QEvent::KeyPress, Qt::Key_Backspace);
  // Called directly as well, so the rule is checked in the tool itself and not only along the way
  // of the key event.
  Polyline()->OnBackspace();
  EXPECT_EQ(Polyline()->Vertices().size(), 1u);
  RightClick({300, 300});
  EXPECT_EQ(lines->GetLineCount(), 0);
  // A dropped figure must not leave an empty undo group, or the next undo would appear to do
  // nothing.
  EXPECT_EQ(lines->Undo().GroupCount(), 0);
  EXPECT_EQ(view_->Track()->ToolIndex(), tool::kAddArc);
  EXPECT_TRUE(Polyline()->Vertices().empty());
  RightClick({300, 300});
  EXPECT_EQ(view_->Track()->ToolIndex(), tool::kProf);
}

TEST_F(DrawToolsTest, BackspaceDropsThePolygonsSecondVertexAndSwitchingToolsDropsTheFigure) {
  Start();
  Gen* areas = NewLayer("区画", kKindPolygon);
  StartAdd();
  // The information tooltip is off while a figure is in progress and comes back after.
  view_->InfoTip().ActivateInfoTip(true);
  Click({200, 200});
  Click({300, 200});
  // The call returns the state before it and sets a new one at the same time, so asking for the
  // state also changes it; passing false keeps the tooltip off.
  EXPECT_FALSE(view_->InfoTip().ActivateInfoTip(false)) << "switched off at the first vertex";
  view_->InfoTip().ActivateInfoTip(false);
  // Kept in a variable because Polyline() looks at the current tool, and after the switch below
  // that is no longer this one.
  auto* tool = Polyline();
  ASSERT_EQ(tool->Vertices().size(), 2u);
  tool->OnBackspace();
  EXPECT_EQ(tool->Vertices(), (std::vector<FPOINT>{WorldAt({200, 200})}));
  Click({300, 250});
  Click({250, 300});
  StartAdd(viewcmd::kAddRect);  // another tool while the polygon is in progress
  EXPECT_TRUE(tool->Vertices().empty());
  EXPECT_FALSE(tool->IsDrawing());
  EXPECT_TRUE(view_->InfoTip().ActivateInfoTip(true)) << "restored by the switch";
  // The polygon had three vertices when the tool changed, enough for an area, and still nothing is
  // added.
  EXPECT_EQ(areas->GetPolygonCount(), 0);
}

TEST_F(DrawToolsTest, CtrlClickMakesTheNextSegmentRunEastWest) {
  Start();
  Gen* lines = NewLayer("道", kKindLine);
  StartAdd();
  Click({200, 300}, Qt::ControlModifier);
  // Moving after the Ctrl click keeps the band level with the last vertex.
  MoveTo({350, 220});
  // The cursor is at (350, 220), but only its x counts: the end of the band takes its y from the
  // vertex clicked at (200, 300).
  EXPECT_EQ(Polyline()->BandEnd().y, WorldAt({200, 300}).y);
  EXPECT_EQ(Polyline()->BandEnd().x, WorldAt({350, 220}).x);
  // A click without moving after the Ctrl click: the vertex takes the last vertex's y.
  Mouse(QEvent::MouseButtonPress, {420, 180}, Qt::LeftButton, Qt::LeftButton);
  Mouse(QEvent::MouseButtonRelease, {420, 180}, Qt::LeftButton, Qt::NoButton);
  Click({420, 120});
  RightClick({420, 120});
  ASSERT_EQ(lines->GetLineCount(), 1);
  const std::vector<FPOINT>& p = lines->Line(1).points;
  ASSERT_EQ(p.size(), 3u);
  // The vertex clicked at (420, 180) keeps its x and takes the y of pixel row 300. The level holds
  // for one segment only, so the third vertex is taken as clicked.
  EXPECT_EQ(p[1].y, p[0].y);
  EXPECT_EQ(p[1].x, WorldAt({420, 180}).x);
  EXPECT_EQ(p[2], WorldAt({420, 120})) << "the click without Ctrl is free again";
}

TEST_F(DrawToolsTest, SpacePanInTheMiddleOfALineKeepsTheVertices) {
  Start();
  // The real cursor is placed over the map because the view checks its position; synthetic mouse
  // events do not move it.
  QCursor::setPos(Port()->mapToGlobal(QPoint(400, 300)));
  if (!view_->IsCursorInMapArea()) GTEST_SKIP() << "the platform cannot place the cursor";
  Gen* lines = NewLayer("道", kKindLine);
  StartAdd();
  // Both positions are read before the pan, since afterwards the same pixels stand for other
  // places.
  const FPOINT a = WorldAt({200, 300});
  const FPOINT b = WorldAt({300, 300});
  Click({200, 300});
  Click({300, 300});
  Key(QEvent::KeyPress, Qt::Key_Space);
  Mouse(QEvent::MouseButtonPress, {500, 300}, Qt::LeftButton, Qt::LeftButton);
  // A move has no causing button, but the left one is reported as held, which makes it a drag.
  Mouse(QEvent::MouseMove, {450, 250}, Qt::NoButton, Qt::LeftButton);
  Mouse(QEvent::MouseButtonRelease, {400, 200}, Qt::LeftButton, Qt::NoButton);
  Key(QEvent::KeyRelease, Qt::Key_Space);
  EXPECT_EQ(Polyline()->Vertices(), (std::vector<FPOINT>{a, b})) << "the pan adds no vertex";
  EXPECT_NE(WorldAt({200, 300}).x, a.x) << "the map moved";
  EXPECT_EQ(Polyline()->BandEnd(), b) << "the band starts again from the last vertex";
  // Read only now, because the map has moved; a value taken before the pan would not match the
  // click.
  const FPOINT c = WorldAt({420, 260});
  Click({420, 260});
  RightClick({420, 260});
  ASSERT_EQ(lines->GetLineCount(), 1);
  EXPECT_EQ(lines->Line(1).points, (std::vector<FPOINT>{a, b, c}));
}

TEST_F(DrawToolsTest, RightAnglePolygonsCloseSquareOrAsDrawn) {
  Start();
  Gen* areas = NewLayer("区画", kKindPolygon);
  StartAdd(viewcmd::kAddRightAngle);
  ASSERT_EQ(view_->Track()->ToolIndex(), tool::kSquarePol);
  // Three vertices with the third placed by the right-angle rule: the fourth corner is
  // where the perpendiculars at the first and third vertices meet.
  Click({200, 300});
  Click({400, 300});
  Click({430, 180});  // pulled onto the perpendicular through the second vertex
  auto* tool = dynamic_cast<VcToolSquare*>(view_->Track()->CurrentTool());
  ASSERT_NE(tool, nullptr);
  EXPECT_TRUE(tool->AllRightAngles());
  // Copied now, since the right click below completes the polygon and empties the tool's vertex
  // list.
  const std::vector<FPOINT> v = tool->Vertices();
  ASSERT_EQ(v.size(), 3u);
  // Both ends of the first edge lie on pixel row 300, so its perpendicular keeps the x of the
  // second vertex although the click was 30 pixels further right. The tolerance of 1e-6 degrees is
  // about 0.1 m.
  EXPECT_NEAR(v[2].x, v[1].x, 1e-6) << "perpendicular to an east-west edge runs north";
  RightClick({430, 180});
  ASSERT_EQ(areas->GetPolygonCount(), 1);
  std::vector<FPOINT> ring = areas->Line(areas->Polygon(1).lines[0]).points;
  // Three clicked vertices, the computed fourth corner and the repeated first vertex. The fourth
  // corner has the x of the first vertex and the y of the third.
  ASSERT_EQ(ring.size(), 5u);
  EXPECT_NEAR(ring[3].x, ring[0].x, 1e-6);
  EXPECT_NEAR(ring[3].y, ring[2].y, 1e-6);
  EXPECT_EQ(ring[4], ring[0]);

  // The third vertex clicked on the second: the perpendiculars are parallel, so no corner
  // is added and the ring is closed as drawn.
  Click({200, 300});
  Click({400, 300});
  Click({400, 300});
  // The tool stayed active after the first polygon, so this figure and the next need no new
  // command.
  RightClick({400, 300});
  ASSERT_EQ(areas->GetPolygonCount(), 2);
  ring = areas->Line(areas->Polygon(2).lines[0]).points;
  // Three clicked vertices and the closing one; a computed corner would make it five.
  EXPECT_EQ(ring.size(), 4u);
  EXPECT_EQ(ring.front(), ring.back());

  // A Ctrl click after the second vertex makes a free vertex and no corner at the end.
  Click({200, 300});
  Click({400, 300});
  const FPOINT free = WorldAt({450, 150});
  Click({450, 150}, Qt::ControlModifier);
  EXPECT_FALSE(dynamic_cast<VcToolSquare*>(view_->Track()->CurrentTool())->AllRightAngles());
  RightClick({450, 150});
  ASSERT_EQ(areas->GetPolygonCount(), 3);
  ring = areas->Line(areas->Polygon(3).lines[0]).points;
  ASSERT_EQ(ring.size(), 4u);
  // The vertex lies exactly where it was clicked and was not pulled onto the perpendicular, which
  // would have given it the x of pixel column 400.
  EXPECT_EQ(ring[2], free);
}

// --- Rectangles, circles, typed points ---------------------------------------------------------

TEST_F(DrawToolsTest, ARectangleDrawnWestToEastLiesSouthOfItsBaseLine) {
  platform::ScopedRecordingUi ui;
  Start();
  Gen* areas = NewLayer("区画", kKindPolygon);
  StartAdd(viewcmd::kAddRect);
  ASSERT_EQ(view_->Track()->ToolIndex(), tool::kAddRect);
  const FPOINT first = WorldAt({300, 300});
  Click({300, 300});
  // Queued before the second click, because that click opens the dialog. The first field is the
  // length along the base line, the second the width across it.
  AnswerDialog({{"1121", "10"}, {"1122", "5"}});
  // This click gives only the direction of the base line; the length comes from the dialog, so the
  // corner does not lie at the clicked point.
  Click({500, 300});
  ASSERT_EQ(areas->GetPolygonCount(), 1);
  const GenPolygon& polygon = areas->Polygon(1);
  const std::vector<FPOINT> ring = areas->Line(polygon.lines[0]).points;
  ASSERT_EQ(ring.size(), 5u);
  EXPECT_EQ(ring[0], first);
  EXPECT_EQ(ring[4], ring[0]);
  // The ring runs along the base line from corner 0 to 1, then to the far side at 2 and 3, and
  // back to the start.
  EXPECT_LT(ring[2].y, ring[1].y);
  EXPECT_LT(ring[3].y, ring[0].y) << "south of the base line";
  // The document keeps the typed texts after the rectangle is made.
  EXPECT_EQ(Doc().Edit().RectLengthText(), "10");
  EXPECT_EQ(Doc().Edit().RectWidthText(), "5");
  // The new polygon is the selection (with its boundary), not a line of the same number.
  EXPECT_EQ(polygon.state, kStateSelected);
  EXPECT_EQ(areas->Line(polygon.lines[0]).state, kStateSelected);
  EXPECT_EQ(areas->Undo().GetLastGroupName().value_or(""), "面の追加");
  // Comes after the checks that need no external tool, so those still run where GeodSolve is
  // missing.
  if (!testsupport::HaveTool("GeodSolve")) GTEST_SKIP() << "GeodSolve (geographiclib-tools) missing";
  // The fifth pair goes from corner 0 to corner 3, against the direction of the ring, so that its
  // azimuth points away from the base line.
  const std::vector<Inverse> sides = GeodSolveInverse(
      {{ring[0], ring[1]}, {ring[1], ring[2]}, {ring[2], ring[3]}, {ring[3], ring[0]}, {ring[0], ring[3]}});
  ASSERT_EQ(sides.size(), 5u);
  const double lengths[] = {10.0, 5.0, 10.0, 5.0};
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(sides[i].distance, lengths[i], 0.001) << "side " << i;
  // Due south can be reported as 180 or as -180 degrees, so the sign is dropped.
  EXPECT_NEAR(std::fabs(sides[4].azimuth), 180.0, 0.01) << "the width runs due south";
}

TEST_F(DrawToolsTest, RectangleDialogRefusalsAndCancelAddNothing) {
  platform::ScopedRecordingUi ui;
  Start();
  Gen* lines = NewLayer("道", kKindLine);
  // A cancelled dialog adds nothing.
  AnswerDialog({}, false);
  // The result is the number of the new object, counted from 1; 0 means that nothing was added.
  EXPECT_EQ(Doc().Edit().AddRectangle(WorldAt({300, 300}), WorldAt({400, 300})), 0);
  EXPECT_EQ(lines->GetLineCount(), 0);
  // A line layer takes the ring as a line, which is selected.
  AnswerDialog({{"1121", "20"}, {"1122", "20"}});
  // The base line runs north this time, so the ring does not depend on a west to east direction.
  const int index = Doc().Edit().AddRectangle(WorldAt({300, 300}), WorldAt({300, 200}));
  ASSERT_EQ(index, 1);
  EXPECT_EQ(lines->Line(1).VertexCount(), 5);
  EXPECT_EQ(lines->Line(1).state, kStateSelected);
  EXPECT_EQ(lines->EditCount(), 1);
  // Refused on a read-only layer without a dialog.
  lines->SetReadOnly(true);
  // No answer is queued for this call: it has to return before it would open a dialog.
  EXPECT_EQ(Doc().Edit().AddRectangle(WorldAt({300, 300}), WorldAt({400, 300})), 0);
  EXPECT_EQ(lines->GetLineCount(), 1);
}

TEST_F(DrawToolsTest, CircleVerticesLieAtTheRadius) {
  platform::ScopedRecordingUi ui;
  Start();
  Gen* areas = NewLayer("円", kKindPolygon);
  Doc().Edit().AddCircle(kCentre, 1000.0, 36);
  ASSERT_EQ(areas->GetPolygonCount(), 1);
  const std::vector<FPOINT> ring = areas->Line(areas->Polygon(1).lines[0]).points;
  // The 36 vertices asked for and the first one repeated to close the ring.
  ASSERT_EQ(ring.size(), 37u);
  EXPECT_EQ(ring.front(), ring.back());
  EXPECT_EQ(areas->EditCount(), 1);
  Gen* points = NewLayer("地点", kKindPoint);
  // Works on the edit layer, which is the point layer since NewLayer made it so.
  Doc().Edit().AddCircle(kCentre, 1000.0, 36);
  EXPECT_EQ(points->GetPointCount(), 0) << "a point layer takes no circle";
  if (!testsupport::HaveTool("GeodSolve")) GTEST_SKIP() << "GeodSolve (geographiclib-tools) missing";
  std::vector<std::pair<FPOINT, FPOINT>> radii;
  for (const FPOINT& p : ring) radii.push_back({kCentre, p});
  const std::vector<Inverse> measured = GeodSolveInverse(radii);
  ASSERT_EQ(measured.size(), ring.size());
  for (std::size_t i = 0; i < measured.size(); ++i) {
    // Measured on the ellipsoid, so a circle that was merely round in degrees would fail: a degree
    // of longitude is shorter here than one of latitude.
    EXPECT_NEAR(measured[i].distance, 1000.0, 0.05) << "vertex " << i;
  }
}

TEST_F(DrawToolsTest, RectanglesAndCirclesInWebMercatorDisplay) {
  if (!testsupport::HaveTool("GeodSolve")) GTEST_SKIP() << "GeodSolve (geographiclib-tools) missing";
  platform::ScopedRecordingUi ui;
  // Written before the application is created, so that its start finds the setting; the check of
  // the display flag below confirms that it took effect. For this reason the test builds the
  // application itself.
  Settings::Instance().SetInt("Config", "projMerca", 1);
  app_ = std::make_unique<CKivApp>();
  started_ = app_->InitInstance();
  ASSERT_TRUE(started_);
  ASSERT_TRUE(MercatorDisplayFlag());
  view_ = app_->View();
  // Created directly because NewLayer would move the map to kCentre, which is in degrees, while
  // this display uses Mercator metres.
  auto* areas = dynamic_cast<Gen*>(Users().CreateUserLayer("円", kDataKindGen, kKindPolygon, 0));
  ASSERT_NE(areas, nullptr);
  FPOINT centre{};
  LonLatToMercator(kCentre, centre);
  // The radius is in metres on the ground, not on the map. Mercator stretches lengths about 1.23
  // times at this latitude, so 500 m cover roughly 615 map units.
  Doc().Edit().AddCircle(centre, 500.0, 24);
  ASSERT_EQ(areas->GetPolygonCount(), 1);
  std::vector<FPOINT> ring = areas->Line(areas->Polygon(1).lines[0]).points;
  ASSERT_EQ(ring.size(), 25u);
  std::vector<std::pair<FPOINT, FPOINT>> radii;
  for (FPOINT p : ring) {
    FPOINT degrees{};
    // GeodSolve works in degrees, so the stored Mercator vertices are converted back before they
    // are measured.
    MercatorToLonLat(p, degrees);
    radii.push_back({kCentre, degrees});
  }
  for (const Inverse& r : GeodSolveInverse(radii)) EXPECT_NEAR(r.distance, 500.0, 0.05);

  // A base line from west to east in Mercator metres: 10 m along it, 5 m to the south.
  FPOINT a{}, b{};
  LonLatToMercator({139.75, 35.68}, a);
  // The base line is about 18 m long, more than the 10 m asked for, so the first side shows that
  // the given length is used and not the distance between the two points.
  LonLatToMercator({139.7502, 35.68}, b);
  // Called directly with the measures, which leaves out the dialog and the layer and tests the
  // geometry alone.
  ring = EditCommands::MakeRectangleRing(a, b, 10.0, 5.0);
  ASSERT_EQ(ring.size(), 5u);
  EXPECT_EQ(ring[0], a);
  std::vector<FPOINT> degrees(ring.size());
  for (std::size_t i = 0; i < ring.size(); ++i) MercatorToLonLat(ring[i], degrees[i]);
  const std::vector<Inverse> sides = GeodSolveInverse({{degrees[0], degrees[1]},
                                                       {degrees[1], degrees[2]},
                                                       {degrees[0], degrees[3]}});
  ASSERT_EQ(sides.size(), 3u);
  EXPECT_NEAR(sides[0].distance, 10.0, 0.001);
  EXPECT_NEAR(sides[0].azimuth, 90.0, 0.01) << "along the base line, due east";
  EXPECT_NEAR(sides[1].distance, 5.0, 0.001);
  EXPECT_NEAR(sides[2].distance, 5.0, 0.001);
  EXPECT_NEAR(std::fabs(sides[2].azimuth), 180.0, 0.01) << "due south";
}

TEST_F(DrawToolsTest, APointAtTypedCoordinates) {
  platform::ScopedRecordingUi ui;
  Start();
  Gen* points = NewLayer("地点", kKindPoint);
  QTimer::singleShot(0, [] {
    QWidget* dialog = QApplication::activeModalWidget();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle().toStdString(), "点データの追加");
    dialog->findChild<QAbstractButton*>("1021")->click();
    // The dialog takes the latitude in the first field and the longitude in the second, the
    // reverse of x and y in the stored point.
    dialog->findChild<QLineEdit*>("1127")->setText(QStringLiteral("35.5"));
    dialog->findChild<QLineEdit*>("1128")->setText(QStringLiteral("139.25"));
    dialog->findChild<QAbstractButton*>("1")->click();
  });
  Run(kAddByCoordinates);
  ASSERT_EQ(points->GetPointCount(), 1);
  EXPECT_NEAR(points->Point(1).x, 139.25, 1e-9);
  EXPECT_NEAR(points->Point(1).y, 35.5, 1e-9);
}

// --- Operations on the selection -------------------------------------------------------------

TEST_F(DrawToolsTest, MovingKeepsTheSelectionOnlyWhenAskedAndCopyingNever) {
  platform::ScopedRecordingUi ui;
  Start();
  Gen* points = NewLayer("地点", kKindPoint);
  Doc().Edit().AddPointAt({139.70, 35.60});
  Doc().Edit().AddPointAt({139.80, 35.70});
  ASSERT_EQ(points->GetPointCount(), 2);
  // Objects are numbered from 1, so this is the point at 139.70; the shift of 0.01 degrees takes
  // it to 139.71.
  points->SelectObject(kKindPoint, 1);
  Doc().Edit().MoveSelection(0.01, 0.0);
  EXPECT_NEAR(points->Point(1).x, 139.71, 1e-12);
  EXPECT_EQ(points->Point(1).state, kStateNormal) << "the setting is off";

  app_->Settings().Env().notDeselect = 1;
  // Selected again because the move before, made with the setting off, dropped the selection.
  points->SelectObject(kKindPoint, 1);
  Doc().Edit().MoveSelection(0.0, 0.01);
  EXPECT_NEAR(points->Point(1).y, 35.61, 1e-12);
  EXPECT_EQ(points->Point(1).state, kStateSelected) << "the setting is on";
  const int edits = points->EditCount();
  Doc().Edit().CopySelection(0.5, 0.0);
  ASSERT_EQ(points->GetPointCount(), 3);
  // A copy counts as one edit, so the two empty calls further down can be checked against the same
  // number.
  EXPECT_EQ(points->EditCount(), edits + 1);
  // The setting is still on at this point, yet neither the originals nor the copy stay selected.
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(points->Point(i).state, kStateNormal) << i;

  // Nothing selected: nothing happens.
  Doc().Edit().MoveSelection(1.0, 1.0);
  Doc().Edit().CopySelection(1.0, 1.0);
  EXPECT_EQ(points->EditCount(), edits + 1);
  EXPECT_FALSE(Doc().Edit().DeleteSelection());
}

TEST_F(DrawToolsTest, DeletingTheLastObjectsKeepsTheExtent) {
  platform::ScopedRecordingUi ui;
  Start();
  Gen* points = NewLayer("地点", kKindPoint);
  Doc().Edit().AddPointAt({139.70, 35.60});
  Doc().Edit().AddPointAt({139.80, 35.70});
  // Taken while both points exist, to compare with the extent of the emptied layer.
  const FRECT extent = points->Extent();
  points->SelectAll();
  // The delete command's select tool deletes what a rectangle selects at once.
  view_->SetDefaultTool();
  Run(viewcmd::kDelete);
  ASSERT_EQ(view_->ViewMode(), 3);
  // What is applied follows from the view's mode, which the delete command has just set; the same
  // call does other things in other modes.
  Doc().Edit().ApplyToSelection();
  EXPECT_EQ(points->GetPointCount(), 0);
  // With no object left there is nothing to compute an extent from, so the last one is kept.
  EXPECT_EQ(points->Extent(), extent);
  EXPECT_EQ(points->Undo().GetLastGroupName().value_or(""), "点の削除");
  // The Delete key with nothing selected does nothing and shows nothing.
  const int edits = points->EditCount();
  Key(QEvent::KeyPress, Qt::Key_Delete);
  EXPECT_EQ(points->EditCount(), edits);
  EXPECT_TRUE(ui.shown().empty());
}

TEST_F(DrawToolsTest, TheAreaSelectionAndTheDeleteCommandWorkWithTheMouse) {
  platform::ScopedRecordingUi ui;
  // Written before Start(), so that the application comes up with it.
  Settings::Instance().SetInt("Config", "setSelectLayer", 0);
  Start();
  Gen* points = NewLayer("地点", kKindPoint);
  const FPOINT inside = WorldAt({300, 250});
  const FPOINT outside = WorldAt({600, 250});
  Doc().Edit().AddPointAt(inside);
  Doc().Edit().AddPointAt(outside);
  view_->viewport()->repaint();
  // "エリアで選択": the polygon tool draws the area, its right click selects in it.
  StartAdd(32785);
  ASSERT_EQ(view_->Track()->ToolIndex(), tool::kAddPol);
  ASSERT_EQ(view_->ViewMode(), 52);
  // The area covers pixels 250 to 350 across and 200 to 300 down, so the point at (300, 250) lies
  // in it and the one at (600, 250) does not.
  for (QPoint p : {QPoint(250, 200), QPoint(350, 200), QPoint(350, 300), QPoint(250, 300)}) Click(p);
  // The same tool would add a polygon in its add command; here the view's mode turns the finished
  // figure into a selection.
  RightClick({250, 300});
  EXPECT_EQ(points->Point(1).state, kStateSelected);
  EXPECT_EQ(points->Point(2).state, kStateNormal);
  EXPECT_EQ(points->GetPointCount(), 2) << "the area adds no object";
  // The delete command: a click on a point deletes it at once; the tool stays.
  StartAdd(viewcmd::kDelete);
  ASSERT_EQ(view_->Track()->ToolIndex(), tool::kSelect);
  Click({600, 250});
  EXPECT_EQ(points->GetPointCount(), 1);
  // A deleted record stays in place under its number and is only marked, so it can still be read
  // while the count falls to 1.
  EXPECT_EQ(points->Point(2).state, kStateDeleted);
  EXPECT_EQ(view_->Track()->ToolIndex(), tool::kSelect);
  RightClick({600, 250});
  EXPECT_EQ(view_->Track()->ToolIndex(), tool::kProf) << "no region or hole operation ran";
}

TEST_F(DrawToolsTest, ReadOnlyLayersTakeNothingAndTheToolStillClearsItsFigure) {
  platform::ScopedRecordingUi ui;
  Start();
  Gen* lines = NewLayer("道", kKindLine);
  StartAdd();
  // Set after the tool has started, so the clicks still reach an active add tool and the refusal
  // has to come when the line is finished.
  lines->SetReadOnly(true);
  Click({200, 200});
  Click({300, 200});
  RightClick({300, 200});
  EXPECT_EQ(lines->GetLineCount(), 0);
  EXPECT_TRUE(Polyline()->Vertices().empty());
  Doc().Edit().AddPointAt({139.7, 35.6});
  Doc().Edit().AddCircle(kCentre, 100.0, 20);
  // The temporary vector lives until the whole expression has been evaluated, so the pointer is
  // good during the call. The result 0 means that no line was added.
  EXPECT_EQ(Doc().Edit().AddLineFromPoints(2, std::vector<FPOINT>{{139.7, 35.6}, {139.8, 35.6}}.data()), 0);
  EXPECT_EQ(lines->EditCount(), 0);
  EXPECT_TRUE(ui.shown().empty());
}

}  // namespace
