// The transform tools and the line tools on the real application with its offscreen view:
// a scripted mouse moves, copies, scales and rotates selections, splits, reverses, extends
// and trims lines; the records and undo groups are checked, and scaled areas are measured
// with GeographicLib's Planimeter.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMouseEvent>
#include <QTableWidget>
#include <QTimer>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/AppSettings.h"
#include "app/CKivApp.h"
#include "app/document/CKivDoc.h"
#include "app/view/CKivView.h"
#include "app/CMainFrame.h"
#include "app/CommandTarget.h"
#include "app/commands/LineOpCommands.h"
#include "app/document/UserLayerManager.h"
#include "app/commands/ViewToolCommands.h"
#include "common/DataKinds.h"
#include "common/MercatorDisplay.h"
#include "common/PointArray.h"
#include "layers/Gen.h"
#include "layers/GenUndo.h"
#include "platform/Settings.h"
#include "platform/UiServices.h"
#include "tests/app/StartedAppTest.h"
#include "tests/support/TestSupport.h"
#include "tools/LineTools.h"
#include "tools/ToolTable.h"
#include "tools/TransformTools.h"
#include "tools/VcTrack.h"

namespace {

using platform::Settings;

class EditToolsTest : public StartedAppTest {
 protected:
  void SetUp() override {
    StartedAppTest::SetUp();
    Start();
    ASSERT_TRUE(started_);
  }
  CKivDoc& Doc() { return *app_->Document(); }
  // A new empty layer of kind, made the edit layer, shown around Tokyo at 1:10,000.
  Gen* NewLayer(const char* name, int kind) {
    auto* layer = dynamic_cast<Gen*>(Doc().Users().CreateUserLayer(name, kDataKindGen, kind, 0));
    view_->Track()->MoveCentreTo(kCentre);
    view_->SetScaleDenominator(10000.0);
    QApplication::processEvents();
    view_->viewport()->repaint();
    return layer;
  }
  // A line through client points, with its attribute record; its index.
  int AddLine(Gen& g, const std::vector<QPoint>& clients) {
    GenLine line;
    line.id = g.LineRecordCount() + 1;
    for (QPoint p : clients) line.points.push_back(WorldAt(p));
    CalcBounds(line.points.data(), line.VertexCount(), line.extent);
    const int index = g.AppendLine(line);
    if (g.Attributes().empty()) g.Attributes().emplace_back();
    g.Attributes().resize(static_cast<std::size_t>(index) + 1);
    g.BuildNodes();
    g.UpdateMeasures();
    g.CalcExtent();
    return index;
  }
  // A one-ring polygon through client corners (closed here).
  int AddPolygon(Gen& g, std::vector<QPoint> corners) {
    corners.push_back(corners.front());
    GenPolygon polygon;
    polygon.id = g.PolygonRecordCount() + 1;
    polygon.lines = {AddLine(g, corners)};
    const int index = g.AppendPolygon(polygon);
    if (g.Attributes().size() < static_cast<std::size_t>(index) + 1) {
      g.Attributes().resize(static_cast<std::size_t>(index) + 1);
    }
    g.MakeRegion(index);
    g.UpdatePolygonExtent(index);
    g.UpdateMeasures();
    g.CalcExtent();
    return index;
  }
  void Run(int command) { app_->Frame()->Router().Execute(command); }
  void MoveTo(QPoint p, Qt::MouseButtons held = Qt::NoButton,
              Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    Mouse(QEvent::MouseMove, p, Qt::NoButton, held, modifiers);
  }
  void Click(QPoint p) {
    MoveTo(p);
    Mouse(QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton);
    Mouse(QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton);
  }
  void Drag(QPoint from, QPoint to, Qt::KeyboardModifiers releaseModifiers = Qt::NoModifier) {
    MoveTo(from);
    Mouse(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    const QPoint mid = (from + to) / 2;
    MoveTo(mid, Qt::LeftButton);
    MoveTo(to, Qt::LeftButton);
    Mouse(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton, releaseModifiers);
  }
  void RightClick(QPoint p) {
    Mouse(QEvent::MouseButtonPress, p, Qt::RightButton, Qt::RightButton);
    Mouse(QEvent::MouseButtonRelease, p, Qt::RightButton, Qt::NoButton);
  }
  int Tool() const { return view_->Track()->ToolIndex(); }
  // Planimeter's area (square metres) of a closed ring in degrees; negative when missing.
  static double PlanimeterArea(const std::vector<FPOINT>& ring) {
    std::ostringstream in;
    in.precision(15);
    for (std::size_t i = 0; i + 1 < ring.size(); ++i) in << ring[i].y << ' ' << ring[i].x << '\n';
    const testsupport::CommandResult r = testsupport::Run({"Planimeter"}, in.str());
    int count = 0;
    double perimeter = 0.0, area = 0.0;
    if (std::sscanf(r.out.c_str(), "%d %lf %lf", &count, &perimeter, &area) != 3) return -1.0;
    return std::fabs(area);
  }

  static constexpr FPOINT kCentre{139.75, 35.68};
};

void ExpectSamePoints(const std::vector<FPOINT>& a, const std::vector<FPOINT>& b, double tolerance) {
  ASSERT_EQ(a.size(), b.size());
  for (std::size_t i = 0; i < a.size(); ++i) {
    EXPECT_NEAR(a[i].x, b[i].x, tolerance) << "vertex " << i;
    EXPECT_NEAR(a[i].y, b[i].y, tolerance) << "vertex " << i;
  }
}

// --- Rotate and scale ------------------------------------------------------------------------

TEST_F(EditToolsTest, ARotationDragEndingWhereItStartedRotatesByZero) {
  platform::ScopedRecordingUi ui;
  Gen* lines = NewLayer("道", kKindLine);
  AddLine(*lines, {{300, 300}, {500, 300}, {500, 200}});
  const std::vector<FPOINT> before = lines->Line(1).points;
  Run(viewcmd::kRotate);
  ASSERT_EQ(Tool(), tool::kSelect);
  Click({400, 300});
  ASSERT_EQ(lines->Line(1).state, kStateSelected);
  ASSERT_EQ(Tool(), tool::kStdSnap);
  // The origin away from every vertex, so that it stays where it was clicked.
  Click({400, 400});
  ASSERT_EQ(Tool(), tool::kRotObj);
  auto* rotate = dynamic_cast<VcToolRotObj*>(view_->Track()->CurrentTool());
  ASSERT_NE(rotate, nullptr);
  EXPECT_EQ(rotate->Origin(), WorldAt({400, 400}));
  // Out and back: the release lies where the press was.
  MoveTo({600, 450});
  Mouse(QEvent::MouseButtonPress, {600, 450}, Qt::LeftButton, Qt::LeftButton);
  MoveTo({650, 300}, Qt::LeftButton);
  MoveTo({600, 450}, Qt::LeftButton);
  Mouse(QEvent::MouseButtonRelease, {600, 450}, Qt::LeftButton, Qt::NoButton);
  EXPECT_EQ(lines->Undo().GetLastGroupName().value_or(""), "線の回転");
  ExpectSamePoints(lines->Line(1).points, before, 1e-12);
  // Without "continuousExec" the command starts again at the selection.
  EXPECT_EQ(Tool(), tool::kSelect);
  EXPECT_EQ(view_->ViewMode(), viewcmd::kModeRotate);
}

TEST_F(EditToolsTest, AQuarterTurnDragRotatesClockwiseOnTheScreen) {
  platform::ScopedRecordingUi ui;
  Gen* lines = NewLayer("道", kKindLine);
  AddLine(*lines, {{300, 300}, {500, 300}});
  Run(viewcmd::kRotate);
  Click({400, 300});
  ASSERT_EQ(Tool(), tool::kStdSnap);
  Click({400, 350});
  ASSERT_EQ(Tool(), tool::kRotObj);
  // From east of the origin to south of it: a quarter turn clockwise on the screen.
  Drag({500, 350}, {400, 450});
  const std::vector<FPOINT>& p = lines->Line(1).points;
  ASSERT_EQ(p.size(), 2u);
  // (300, 300) is 100 left and 50 up of the origin; turned clockwise it lies 50 right and
  // 100 up: at (450, 250). (500, 300) goes to (450, 450).
  ExpectSamePoints(p, {WorldAt({450, 250}), WorldAt({450, 450})}, 1e-7);
}

TEST_F(EditToolsTest, TwoDoublingScaleDragsScaleByFourWithContinuousExec) {
  platform::ScopedRecordingUi ui;
  app_->Settings().Env().continuousExec = 1;
  app_->Settings().Env().notDeselect = 1;
  Gen* areas = NewLayer("区画", kKindPolygon);
  AddPolygon(*areas, {{300, 250}, {400, 250}, {400, 350}, {300, 350}});
  const std::vector<FPOINT> before = areas->Line(1).points;
  const double areaBefore = areas->Polygon(1).area;
  ASSERT_GT(areaBefore, 0.0);
  areas->ToggleSelection(kKindPolygon, 1);
  // With a selection and "continuousExec" the command goes straight to the origin.
  Run(viewcmd::kScale);
  ASSERT_EQ(Tool(), tool::kStdSnap);
  Click({350, 300});
  ASSERT_EQ(Tool(), tool::kZoomObj);
  // A press on the origin itself scales by nothing and records nothing.
  const int groups = areas->Undo().GroupCount();
  Drag({350, 300}, {420, 300});
  EXPECT_EQ(areas->Undo().GroupCount(), groups);
  EXPECT_EQ(areas->Line(1).points, before);
  // Twice from 30 to 60 pixels: two doublings, the tool staying current between them.
  Drag({380, 300}, {410, 300});
  ASSERT_EQ(Tool(), tool::kZoomObj);
  ASSERT_EQ(areas->Polygon(1).state, kStateSelected) << "notDeselect keeps the selection";
  Drag({350, 330}, {350, 360});
  EXPECT_EQ(areas->Undo().GroupCount(), groups + 2);
  EXPECT_EQ(areas->Undo().GetLastGroupName().value_or(""), "面の拡大・縮小");
  const FPOINT o = WorldAt({350, 300});
  std::vector<FPOINT> expected;
  for (const FPOINT& v : before) expected.push_back({o.x + 4.0 * (v.x - o.x), o.y + 4.0 * (v.y - o.y)});
  ExpectSamePoints(areas->Line(1).points, expected, 1e-9);
  EXPECT_NEAR(areas->Polygon(1).area / areaBefore, 16.0, 16.0 * 1e-4);
  if (!testsupport::HaveTool("Planimeter")) GTEST_SKIP() << "Planimeter (geographiclib-tools) missing";
  const double measuredBefore = PlanimeterArea(before);
  const double measuredAfter = PlanimeterArea(areas->Line(1).points);
  ASSERT_GT(measuredBefore, 0.0);
  EXPECT_NEAR(measuredAfter / measuredBefore, 16.0, 16.0 * 1e-4);
  EXPECT_NEAR(areas->Polygon(1).area, measuredAfter, measuredAfter * 0.002) << "within the UTM error";
}

// A drag released on the origin (exactly, or snapped to the vertex the origin sits on) has
// nothing to scale by and no direction: it changes nothing and records nothing.
TEST_F(EditToolsTest, ADragReleasedOnTheOriginIsDropped) {
  struct Case {
    int command;
    int tool;
    QPoint release;
    const char* note;
  };
  const Case cases[] = {
      {viewcmd::kScale, tool::kZoomObj, {300, 250}, "scale, released on the origin"},
      {viewcmd::kScale, tool::kZoomObj, {302, 251}, "scale, released beside it and snapped to it"},
      {viewcmd::kRotate, tool::kRotObj, {300, 250}, "rotate, released on the origin"},
      {viewcmd::kRotate, tool::kRotObj, {302, 251}, "rotate, released beside it and snapped to it"},
  };
  platform::ScopedRecordingUi ui;
  app_->Settings().Env().continuousExec = 1;
  app_->Settings().Env().notDeselect = 1;
  Gen* areas = NewLayer("区画", kKindPolygon);
  AddPolygon(*areas, {{300, 250}, {400, 250}, {400, 350}, {300, 350}});
  areas->SetSnapMode(1);  // to vertices
  areas->ToggleSelection(kKindPolygon, 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.note);
    const std::vector<FPOINT> before = areas->Line(1).points;
    Run(c.command);
    ASSERT_EQ(Tool(), tool::kStdSnap);
    // The origin goes to the corner vertex nearest the click; every transform about it
    // leaves that corner where it is.
    Click({301, 251});
    ASSERT_EQ(Tool(), c.tool);
    const int groups = areas->Undo().GroupCount();
    Drag({380, 300}, c.release);
    EXPECT_EQ(areas->Undo().GroupCount(), groups);
    EXPECT_EQ(areas->Line(1).points, before);
    EXPECT_EQ(Tool(), c.tool);
    // The next drag still works from the same origin.
    Drag({350, 250}, {360, 250});
    EXPECT_EQ(areas->Undo().GroupCount(), groups + 1);
  }
}

TEST_F(EditToolsTest, TextsTurnAboutTheirAnchorsByTheDragsAngle) {
  platform::ScopedRecordingUi ui;
  Gen* texts = NewLayer("注記", kKindText);
  GenText text;
  text.x = WorldAt({400, 300}).x;
  text.y = WorldAt({400, 300}).y;
  text.pixelHeight = 16;
  text.faceName = "IPAGothic";
  text.backgroundMode = 1;
  texts->AppendText(text);
  texts->Attributes().resize(2);
  texts->Attributes()[1].fields[0] = "東京";
  texts->CalcExtent();
  texts->ToggleSelection(kKindText, 1);
  Run(viewcmd::kRotate);
  view_->ToolHandlers().StartTextRotateTool();
  ASSERT_EQ(Tool(), tool::kRotTxt);
  // A press 10 pixels east of the anchor takes the anchor as the origin; a release 10
  // pixels south of it is a quarter turn clockwise.
  Drag({410, 300}, {400, 310});
  EXPECT_EQ(texts->Undo().GetLastGroupName().value_or(""), "注記の回転");
  EXPECT_EQ(((texts->Text(1).angle % 3600) + 3600) % 3600, 2700) << "the angle falls by 90 degrees";
  EXPECT_EQ(texts->Text(1).x, text.x);
  EXPECT_EQ(texts->Text(1).y, text.y);
  EXPECT_EQ(Tool(), tool::kSelect);
  EXPECT_EQ(view_->ViewMode(), viewcmd::kModeRotate);
}

// --- Move and copy ----------------------------------------------------------------------------

TEST_F(EditToolsTest, AMoveGrabbedNearAVertexLandsThatVertexOnItsSnapTarget) {
  platform::ScopedRecordingUi ui;
  Gen* lines = NewLayer("道", kKindLine);
  lines->SetSnapMode(1);
  AddLine(*lines, {{300, 300}, {400, 300}});
  AddLine(*lines, {{600, 200}, {700, 250}});
  lines->ToggleSelection(kKindLine, 1);
  const FPOINT target = lines->Line(2).points[0];
  const FPOINT vertex = lines->Line(1).points[1];
  Run(viewcmd::kMove);
  ASSERT_EQ(Tool(), tool::kSelect);
  // A press 5 pixels off the selected vertex grabs the vertex; the drop 4 pixels off the
  // other line's first vertex (before its start) snaps onto it.
  MoveTo({395, 302});
  Mouse(QEvent::MouseButtonPress, {395, 302}, Qt::LeftButton, Qt::LeftButton);
  ASSERT_EQ(Tool(), tool::kMoveObj);
  EXPECT_EQ(dynamic_cast<VcToolMoveObj*>(view_->Track()->CurrentTool())->GrabPoint(), vertex);
  MoveTo({500, 250}, Qt::LeftButton);
  MoveTo({597, 198}, Qt::LeftButton);
  Mouse(QEvent::MouseButtonRelease, {597, 198}, Qt::LeftButton, Qt::NoButton);
  EXPECT_EQ(lines->Line(1).points[1], target) << "moved by exactly target - vertex";
  EXPECT_EQ(lines->Undo().GetLastGroupName().value_or(""), "線の移動");
  EXPECT_EQ(lines->GetLineCount(), 2);
  EXPECT_EQ(Tool(), tool::kSelect);
}

TEST_F(EditToolsTest, MovedVectorMarksShowTheirOwnOutlineInMagenta) {
  platform::ScopedRecordingUi ui;
  Gen* points = NewLayer("点", kKindPoint);
  GenPoint p;
  p.id = 1;
  const FPOINT at = WorldAt({400, 300});
  p.x = at.x;
  p.y = at.y;
  p.symbol = 10005;
  p.colour = 0x000000;
  points->AppendPoint(p);
  points->Attributes().resize(2);
  points->CalcExtent();
  ASSERT_TRUE(points->NeedsSymbolBounds());
  points->ToggleSelection(kKindPoint, 1);
  Run(viewcmd::kMove);
  MoveTo({400, 300});
  Mouse(QEvent::MouseButtonPress, {400, 300}, Qt::LeftButton, Qt::LeftButton);
  ASSERT_EQ(Tool(), tool::kMoveObj);
  MoveTo({500, 300}, Qt::LeftButton);
  view_->viewport()->repaint();
  const QImage shown = view_->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
  // At 1:10,000 a vector mark is tens of pixels across: its outline reaches far beyond
  // the 8 pixels of the fixed figures, and nothing is drawn in the fixed figures' green.
  int magentaFar = 0;
  int green = 0;
  for (int y = 240; y < 360; ++y) {
    for (int x = 450; x < 560; ++x) {
      const QRgb c = shown.pixel(x, y);
      if (c == qRgb(0, 255, 0)) ++green;
      if (c == qRgb(255, 0, 255) && std::abs(x - 500) > 15) ++magentaFar;
    }
  }
  EXPECT_GT(magentaFar, 20);
  EXPECT_EQ(green, 0);
  Mouse(QEvent::MouseButtonRelease, {500, 300}, Qt::LeftButton, Qt::NoButton);
  EXPECT_NEAR(points->Point(1).x, WorldAt({500, 300}).x, 1e-9);
}

TEST_F(EditToolsTest, CtrlAtTheReleaseCopiesUnderMoveOrCopy) {
  platform::ScopedRecordingUi ui;
  Gen* lines = NewLayer("道", kKindLine);
  AddLine(*lines, {{300, 300}, {400, 300}, {400, 200}});
  const std::vector<FPOINT> original = lines->Line(1).points;
  lines->ToggleSelection(kKindLine, 1);
  Run(viewcmd::kMoveCopy);
  ASSERT_EQ(Tool(), tool::kSelect);
  Drag({350, 300}, {350, 400}, Qt::ControlModifier);
  ASSERT_EQ(lines->GetLineCount(), 2);
  EXPECT_EQ(lines->Line(1).points, original) << "the original stays";
  EXPECT_EQ(lines->Undo().GetLastGroupName().value_or(""), "線のコピー");
  const double dy = WorldAt({350, 400}).y - WorldAt({350, 300}).y;
  std::vector<FPOINT> shifted = original;
  for (FPOINT& p : shifted) p.y += dy;
  ExpectSamePoints(lines->Line(2).points, shifted, 1e-12);
  EXPECT_EQ(lines->Line(2).state, kStateNormal) << "copies are not left selected";
  EXPECT_EQ(Tool(), tool::kSelect);
  EXPECT_EQ(view_->ViewMode(), viewcmd::kModeMoveCopy);
  // Without Ctrl the same command moves.
  lines->ToggleSelection(kKindLine, 2);
  Drag({350, 400}, {450, 400});
  EXPECT_EQ(lines->GetLineCount(), 2);
  EXPECT_EQ(lines->Undo().GetLastGroupName().value_or(""), "線の移動");
}

// --- Line tools -----------------------------------------------------------------------------

TEST_F(EditToolsTest, SplitReverseAndJoinThroughTheirCommands) {
  platform::ScopedRecordingUi ui;
  Gen* lines = NewLayer("道", kKindLine);
  AddLine(*lines, {{200, 300}, {300, 300}, {400, 300}});
  // Split: the standard tool's click on the inner vertex.
  Run(viewcmd::kSplitLine);
  ASSERT_EQ(Tool(), tool::kStd);
  Click({302, 301});
  ASSERT_EQ(lines->GetLineCount(), 2);
  EXPECT_EQ(lines->Line(1).points, (std::vector<FPOINT>{WorldAt({200, 300}), WorldAt({300, 300})}));
  EXPECT_EQ(lines->Line(2).points, (std::vector<FPOINT>{WorldAt({300, 300}), WorldAt({400, 300})}));
  EXPECT_EQ(lines->EditCount(), 1);
  // An end vertex is refused with the message.
  Click({400, 300});
  EXPECT_EQ(ui.Texts().back(), "端点では分割できません。");
  EXPECT_EQ(lines->GetLineCount(), 2);
  // Reverse: the select tool's click reverses at once.
  view_->SetDefaultTool();
  Run(viewcmd::kReverseLines);
  ASSERT_EQ(Tool(), tool::kSelect);
  Click({250, 300});
  EXPECT_EQ(lines->Line(1).points, (std::vector<FPOINT>{WorldAt({300, 300}), WorldAt({200, 300})}));
  EXPECT_EQ(lines->Undo().GetLastGroupName().value_or(""), "線の反転");
  EXPECT_EQ(lines->Line(1).state, kStateNormal);
  // Join by the document: both lines and their shared node selected.
  lines->ToggleSelection(kKindLine, 1);
  lines->ToggleSelection(kKindLine, 2);
  JoinSelectedLines(Doc());
  EXPECT_EQ(ui.Texts().back(), "0 個の端点が選択されています。");
  EXPECT_EQ(lines->GetLineCount(), 2);
  for (int i = 1; i <= lines->NodeRecordCount(); ++i) {
    if (lines->Node(i).x == WorldAt({300, 300}).x && lines->Node(i).y == WorldAt({300, 300}).y) {
      lines->ToggleSelection(kKindNode, i);
    }
  }
  JoinSelectedLines(Doc());
  EXPECT_EQ(lines->GetLineCount(), 1);
  EXPECT_EQ(lines->Line(1).points,
            (std::vector<FPOINT>{WorldAt({400, 300}), WorldAt({300, 300}), WorldAt({200, 300})}));
  EXPECT_EQ(lines->Undo().GetLastGroupName().value_or(""), "線の結合");
}

TEST_F(EditToolsTest, AClickOnANodeOfTwoLinesJoinsThem) {
  platform::ScopedRecordingUi ui;
  Gen* lines = NewLayer("道", kKindLine);
  AddLine(*lines, {{200, 300}, {300, 300}});
  AddLine(*lines, {{400, 250}, {300, 300}});
  AddLine(*lines, {{200, 500}, {300, 500}});
  Run(viewcmd::kJoinLines);
  ASSERT_EQ(Tool(), tool::kJoinArc);
  // The shared node: both lines end there (L2 at its end), so L2 follows reversed.
  Click({302, 302});
  ASSERT_EQ(lines->GetLineCount(), 2);
  EXPECT_EQ(lines->Line(1).points,
            (std::vector<FPOINT>{WorldAt({200, 300}), WorldAt({300, 300}), WorldAt({400, 250})}));
  EXPECT_EQ(lines->Line(2).state, kStateDeleted);
  EXPECT_EQ(lines->Undo().GetLastGroupName().value_or(""), "線の結合");
  EXPECT_EQ(lines->GetSelectedCount(kKindLine), 0);
  EXPECT_EQ(Tool(), tool::kJoinArc) << "the tool stays for the next join";
  // A click beside a lone line end picks that end (its node and line): nothing to join.
  Click({303, 497});
  EXPECT_EQ(lines->GetLineCount(), 2);
  EXPECT_EQ(lines->GetSelectedCount(kKindNode), 1);
  EXPECT_TRUE(ui.Texts().empty());
  RightClick({600, 600});
  EXPECT_EQ(Tool(), tool::kProf);
  EXPECT_EQ(lines->GetSelectedCount(kKindNode), 0);
}

TEST_F(EditToolsTest, AtANodeOfThreeLinesTheLineListChoosesTheTwoToJoin) {
  platform::ScopedRecordingUi ui;
  Gen* lines = NewLayer("道", kKindLine);
  AddLine(*lines, {{200, 300}, {300, 300}});
  AddLine(*lines, {{300, 300}, {400, 300}});
  AddLine(*lines, {{300, 300}, {300, 200}});
  Run(viewcmd::kJoinLines);
  ASSERT_EQ(Tool(), tool::kJoinArc);
  // The list opens with the three lines; the rows of lines 1 and 2 are chosen.
  int rows = -1;
  QTimer::singleShot(0, [&rows] {
    QWidget* dialog = QApplication::activeModalWidget();
    ASSERT_NE(dialog, nullptr);
    auto* list = dialog->findChild<QTableWidget*>("1000");
    ASSERT_NE(list, nullptr);
    rows = list->rowCount();
    list->setSelectionMode(QAbstractItemView::MultiSelection);
    for (int row = 0; row < list->rowCount(); ++row) {
      const QString id = list->item(row, 0)->text();
      if (id == "1" || id == "2") list->selectRow(row);
    }
    dialog->findChild<QAbstractButton*>("1")->click();
  });
  Click({301, 301});
  EXPECT_EQ(rows, 3);
  ASSERT_EQ(lines->GetLineCount(), 2);
  EXPECT_EQ(lines->Line(1).points,
            (std::vector<FPOINT>{WorldAt({200, 300}), WorldAt({300, 300}), WorldAt({400, 300})}));
  EXPECT_EQ(lines->Line(3).points, (std::vector<FPOINT>{WorldAt({300, 300}), WorldAt({300, 200})}));
  // Cancelled, the list leaves nothing selected and joins nothing.
  QTimer::singleShot(0, [] {
    QWidget* dialog = QApplication::activeModalWidget();
    ASSERT_NE(dialog, nullptr);
    dialog->findChild<QTableWidget*>("1000")->selectRow(0);
    dialog->findChild<QAbstractButton*>("2")->click();
  });
  AddLine(*lines, {{300, 300}, {250, 200}});
  AddLine(*lines, {{300, 300}, {350, 200}});
  Click({301, 301});
  EXPECT_EQ(lines->GetLineCount(), 4);
  EXPECT_EQ(lines->GetSelectedCount(kKindLine), 0);
  EXPECT_TRUE(ui.Texts().empty());
}

TEST_F(EditToolsTest, JoinWarnsAboutThreeLines) {
  platform::ScopedRecordingUi ui;
  Gen* lines = NewLayer("道", kKindLine);
  for (int y : {200, 250, 300}) {
    AddLine(*lines, {{200, y}, {300, y}});
    lines->ToggleSelection(kKindLine, lines->LineRecordCount());
  }
  JoinSelectedLines(Doc());
  ASSERT_FALSE(ui.Texts().empty());
  EXPECT_EQ(ui.Texts().back(), "3 本の線が選択されました。\n2 本だけ選択して下さい。");
  EXPECT_EQ(lines->GetLineCount(), 3);
}

TEST_F(EditToolsTest, ExtendTrimToolChoosesEndsThenAppliesAtTheTarget) {
  platform::ScopedRecordingUi ui;
  Gen* lines = NewLayer("道", kKindLine);
  AddLine(*lines, {{200, 300}, {300, 300}});          // ends short of the target
  AddLine(*lines, {{200, 400}, {500, 400}});          // crosses the target
  AddLine(*lines, {{400, 200}, {400, 500}});          // the target
  Run(viewcmd::kExtendTrim);
  ASSERT_EQ(Tool(), tool::kExtrim);
  auto* tool = dynamic_cast<VcToolExtrim*>(view_->Track()->CurrentTool());
  ASSERT_NE(tool, nullptr);
  // Line 1's end by a click.
  Click({301, 301});
  EXPECT_EQ(tool->ChosenLines(), (std::vector<int>{1}));
  EXPECT_EQ(tool->ChosenEnds(), (std::vector<int>{2}));
  EXPECT_EQ(lines->Line(1).state, kStateSelected);
  // A click on the chosen line itself changes nothing and keeps the choice.
  Click({250, 300});
  EXPECT_EQ(tool->ChosenLines().size(), 1u);
  EXPECT_EQ(lines->Undo().GroupCount(), 0);
  // The target: line 1 extended up to it.
  Click({400, 350});
  EXPECT_TRUE(tool->ChosenLines().empty());
  ASSERT_EQ(lines->Line(1).VertexCount(), 3);
  EXPECT_NEAR(lines->Line(1).points.back().x, WorldAt({400, 300}).x, 1e-9);
  EXPECT_NEAR(lines->Line(1).points.back().y, WorldAt({400, 300}).y, 1e-9);
  EXPECT_EQ(lines->Undo().GetLastGroupName().value_or(""), "線の延長・トリム");
  EXPECT_EQ(lines->Line(1).state, kStateNormal);
  EXPECT_EQ(lines->EditCount(), 1);
  // Line 2's end by a rectangle, then the target: trimmed where it crosses.
  Drag({490, 390}, {510, 410});
  EXPECT_EQ(tool->ChosenLines(), (std::vector<int>{2}));
  Click({400, 350});
  ASSERT_EQ(lines->Line(2).VertexCount(), 2);
  EXPECT_NEAR(lines->Line(2).points.back().x, WorldAt({400, 400}).x, 1e-9);
  EXPECT_EQ(lines->Undo().GroupCount(), 2);
  // A rectangle over both left ends chooses them at once; the right button cancels.
  Drag({190, 290}, {210, 410});
  EXPECT_EQ(tool->ChosenLines(), (std::vector<int>{1, 2}));
  EXPECT_EQ(tool->ChosenEnds(), (std::vector<int>{1, 1}));
  RightClick({600, 600});
  EXPECT_EQ(Tool(), tool::kProf);
  EXPECT_EQ(lines->GetSelectedCount(kKindLine), 0);
}

}  // namespace
