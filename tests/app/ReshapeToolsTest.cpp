// The reshape tools on the real application with its offscreen view: scripted mouse drags
// move, insert and delete vertices of lines and polygon boundaries, snap exactly onto other
// vertices, gather vertex groups, ask with the line list which line a shared node belongs
// to, and refuse a polygon reshape that would fold a ring.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QItemSelectionModel>
#include <QMouseEvent>
#include <QTableWidget>
#include <QTimer>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/CKivApp.h"
#include "app/document/CKivDoc.h"
#include "app/view/CKivView.h"
#include "app/CMainFrame.h"
#include "app/CommandTarget.h"
#include "app/document/UserLayerManager.h"
#include "app/commands/VertexEditCommands.h"
#include "common/DataKinds.h"
#include "common/MercatorDisplay.h"
#include "layers/Gen.h"
#include "layers/GenUndo.h"
#include "platform/Settings.h"
#include "platform/UiServices.h"
#include "tests/app/StartedAppTest.h"
#include "tests/support/TestSupport.h"
#include "tools/CToolShapeDlg.h"
#include "tools/ReshapeTools.h"
#include "tools/ToolTable.h"
#include "tools/VcTrack.h"

namespace {

using platform::Settings;
using Points = std::vector<FPOINT>;

constexpr int kReshapeCommand = 32801;
constexpr int kPolygonReshapeCommand = 32812;
constexpr int kUndo = 57643;

class ReshapeToolsTest : public StartedAppTest {
 protected:
  void Start() {
    Settings::Instance().SetInt("Config", "projMerca", 0);
    app_ = std::make_unique<CKivApp>();
    started_ = app_->InitInstance();
    ASSERT_TRUE(started_);
    app_->Frame()->resize(900, 700);
    QApplication::processEvents();
    view_ = app_->View();
  }
  CKivDoc& Doc() { return *app_->Document(); }
  // A new layer of kind around Tokyo at 1:10,000 holding lines through the client points
  // (each a ring on a polygon layer, as polygon of its own), snapping to vertices.
  Gen* NewLayer(int kind, const std::vector<std::vector<QPoint>>& figures) {
    auto* layer = dynamic_cast<Gen*>(Doc().Users().CreateUserLayer("形", kDataKindGen, kind, 0));
    view_->Track()->MoveCentreTo(kCentre);
    view_->SetScaleDenominator(10000.0);
    QApplication::processEvents();
    for (const std::vector<QPoint>& figure : figures) {
      Points points;
      for (QPoint p : figure) points.push_back(WorldAt(p));
      if (kind == kKindPolygon) {
        points.push_back(points.front());
        layer->AddPolygon(static_cast<int>(points.size()), points.data());
      } else {
        layer->AddLine(static_cast<int>(points.size()), points.data());
      }
    }
    layer->Undo().Clear();
    layer->ResetStates();
    layer->SetSnapMode(1);
    view_->viewport()->repaint();
    return layer;
  }
  void Run(int command) { app_->Frame()->Router().Execute(command); }
  // A left drag in steps from a to b (a click when they are equal).
  void Drag(QPoint a, QPoint b, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    Mouse(QEvent::MouseMove, a, Qt::NoButton, Qt::NoButton, modifiers);
    Mouse(QEvent::MouseButtonPress, a, Qt::LeftButton, Qt::LeftButton, modifiers);
    for (int step = 1; step <= 4; ++step) {
      Mouse(QEvent::MouseMove, a + (b - a) * step / 4, Qt::NoButton, Qt::LeftButton, modifiers);
    }
    Mouse(QEvent::MouseButtonRelease, b, Qt::LeftButton, Qt::NoButton, modifiers);
  }
  void RightDrag(QPoint a, QPoint b) {
    Mouse(QEvent::MouseButtonPress, a, Qt::RightButton, Qt::RightButton);
    if (a != b) Mouse(QEvent::MouseMove, b, Qt::NoButton, Qt::RightButton);
    Mouse(QEvent::MouseButtonRelease, b, Qt::RightButton, Qt::NoButton);
  }
  VcToolShape* Tool() const { return dynamic_cast<VcToolShape*>(view_->Track()->CurrentTool()); }
  static std::string LastGroup(const Gen& layer) {
    return layer.Undo().GetLastGroupName().value_or("");
  }

  static constexpr FPOINT kCentre{139.75, 35.68};
};

TEST_F(ReshapeToolsTest, DraggedVerticesLandExactlyOnSnappedVertices) {
  platform::ScopedRecordingUi ui;
  Start();
  Gen* layer = NewLayer(kKindLine, {{{200, 300}, {300, 250}, {400, 300}}, {{350, 420}, {500, 420}}});
  Run(kReshapeCommand);
  ASSERT_EQ(view_->Track()->ToolIndex(), tool::kShape);
  ASSERT_NE(Tool(), nullptr);
  const FPOINT target = layer->Line(2).points[0];

  // The middle vertex of line 1, released three pixels off the first vertex of line 2.
  Drag({302, 252}, {353, 417});
  EXPECT_EQ(layer->Line(1).points[1], target) << "exactly the other line's vertex";
  EXPECT_EQ(LastGroup(*layer), "補間点の移動");
  EXPECT_EQ(layer->EditCount(), 1);
  EXPECT_EQ(view_->Track()->ToolIndex(), tool::kShape) << "the tool stays";

  // The end of line 1 onto the end of line 2: the ends meet, and the node table says so.
  Drag({400, 300}, {498, 423});
  EXPECT_EQ(layer->Line(1).points[2], layer->Line(2).points[1]);
  EXPECT_EQ(layer->NodeRecordCount(), 3) << "line 1's start, line 2's start, the shared end";

  // With Ctrl held the vertex keeps its y and is not snapped.
  const FPOINT first = layer->Line(1).points[0];
  Drag({200, 300}, {351, 421}, Qt::ControlModifier);
  EXPECT_EQ(layer->Line(1).points[0].y, first.y);
  EXPECT_NE(layer->Line(1).points[0].x, target.x);
  EXPECT_NEAR(layer->Line(1).points[0].x, WorldAt({351, 421}).x, 1e-9);

  // Undo puts the last move back.
  Run(kUndo);
  EXPECT_EQ(layer->Line(1).points[0], first);
  EXPECT_TRUE(ui.shown().empty());
}

TEST_F(ReshapeToolsTest, ASegmentDragInsertsAndARightClickDeletes) {
  platform::ScopedRecordingUi ui;
  Start();
  Gen* layer = NewLayer(kKindLine, {{{200, 300}, {400, 300}, {500, 200}}});
  Run(kReshapeCommand);
  // A press on the first segment, released above it: one vertex after vertex 0.
  Drag({300, 300}, {300, 240});
  ASSERT_EQ(layer->Line(1).VertexCount(), 4);
  EXPECT_NEAR(layer->Line(1).points[1].x, WorldAt({300, 240}).x, 1e-9);
  EXPECT_EQ(LastGroup(*layer), "補間点の追加");
  // A release back on the press vertex changes nothing and opens nothing.
  Drag({300, 240}, {300, 240});
  EXPECT_EQ(layer->Undo().GroupCount(), 1);
  // A right click on the new vertex deletes it; the tool stays.
  RightDrag({301, 241}, {301, 241});
  EXPECT_EQ(layer->Line(1).VertexCount(), 3);
  EXPECT_EQ(LastGroup(*layer), "補間点の削除");
  EXPECT_EQ(view_->Track()->ToolIndex(), tool::kShape);
  // A right-drag rectangle over the last two vertices deletes only down to two vertices.
  RightDrag({350, 150}, {560, 330});
  EXPECT_EQ(layer->Line(1).VertexCount(), 2);
  EXPECT_EQ(LastGroup(*layer), "補間点の一括削除");
  // A two-vertex line keeps both; the right click on empty space ends the tool.
  RightDrag({200, 300}, {200, 300});
  EXPECT_EQ(layer->Line(1).VertexCount(), 2);
  EXPECT_EQ(view_->Track()->ToolIndex(), tool::kProf);
  EXPECT_TRUE(ui.shown().empty());
}

TEST_F(ReshapeToolsTest, AGroupOfVerticesMovesTogetherAndCtrlKeepsItsHeight) {
  Start();
  Gen* layer = NewLayer(kKindLine, {{{200, 300}, {300, 300}, {400, 300}, {500, 300}}});
  Run(kReshapeCommand);
  const Points before = layer->Line(1).points;
  // A rubber rectangle around vertices 1 and 2 makes them a group.
  Drag({250, 250}, {450, 350});
  ASSERT_EQ(Tool()->GroupLines(), std::vector<int>({1}));
  EXPECT_EQ(Tool()->GroupMarkers().size(), 2u);
  // A drag from one of its markers with Ctrl: the group moves along x only.
  Drag({300, 300}, {340, 200}, Qt::ControlModifier);
  EXPECT_TRUE(Tool()->GroupMarkers().empty());
  EXPECT_EQ(LastGroup(*layer), "補間点の一括移動");
  const Points& after = layer->Line(1).points;
  EXPECT_EQ(after[0], before[0]);
  EXPECT_EQ(after[3], before[3]);
  EXPECT_EQ(after[1].y, before[1].y);
  EXPECT_EQ(after[2].y, before[2].y);
  EXPECT_NEAR(after[1].x - before[1].x, WorldAt({340, 0}).x - WorldAt({300, 0}).x, 1e-9);
  // A small rectangle selects nothing.
  Drag({600, 500}, {603, 560});
  EXPECT_TRUE(Tool()->GroupMarkers().empty());
}

TEST_F(ReshapeToolsTest, TheLineListPicksOneOfTheLinesAtASharedNode) {
  platform::ScopedRecordingUi ui;
  Start();
  // Three lines through the client point (400, 300): line 1 ends there, line 2 starts
  // there, line 3 passes through it.
  Gen* layer = NewLayer(kKindLine, {{{250, 300}, {400, 300}},
                                    {{400, 300}, {550, 300}},
                                    {{400, 150}, {400, 300}, {400, 450}}});
  const FPOINT node = layer->Line(1).points[1];
  Run(kReshapeCommand);
  std::vector<std::string> rows;
  QTimer::singleShot(0, [&rows] {
    auto* dialog = dynamic_cast<CToolShapeDlg*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    auto* list = dialog->findChild<QTableWidget*>("1000");
    ASSERT_NE(list, nullptr);
    int pick = -1;
    for (int row = 0; row < list->rowCount(); ++row) {
      rows.push_back(list->item(row, 0)->text().toStdString() + ":" +
                     list->item(row, 1)->text().toStdString());
      if (list->item(row, 0)->text() == QStringLiteral("1")) pick = row;
    }
    list->selectionModel()->select(list->model()->index(pick, 0),
                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
    dialog->findChild<QAbstractButton*>("1")->click();
  });
  Drag({400, 300}, {400, 300});
  EXPECT_EQ(rows, (std::vector<std::string>{"3:補間点", "2:始点", "1:終点"}));
  ASSERT_TRUE(Tool()->HasPendingChoice());
  EXPECT_EQ(layer->Line(1).state, kStateSelected) << "the chosen line shows selected";
  EXPECT_EQ(layer->Undo().GroupCount(), 0);

  // The next drag from the node moves the end of line 1 only.
  Drag({400, 300}, {420, 350});
  EXPECT_FALSE(Tool()->HasPendingChoice());
  EXPECT_NE(layer->Line(1).points[1], node);
  EXPECT_EQ(layer->Line(2).points[0], node);
  EXPECT_EQ(layer->Line(3).points[1], node);
  EXPECT_EQ(LastGroup(*layer), "補間点の移動");
  EXPECT_TRUE(ui.shown().empty());
}

TEST_F(ReshapeToolsTest, APolygonNodeMovesEveryRingThroughIt) {
  platform::ScopedRecordingUi ui;
  Start();
  // Two squares sharing the side x = 400; (400, 200) is a corner of both rings.
  Gen* layer = NewLayer(kKindPolygon, {{{200, 200}, {400, 200}, {400, 400}, {200, 400}},
                                       {{400, 200}, {600, 200}, {600, 400}, {400, 400}}});
  const double area1 = layer->Polygon(1).area;
  Run(kPolygonReshapeCommand);
  ASSERT_EQ(view_->Track()->ToolIndex(), tool::kShapePol);
  Drag({400, 200}, {420, 150});
  const FPOINT moved = WorldAt({420, 150});
  const GenLine& ring1 = layer->Line(layer->Polygon(1).lines[0]);
  const GenLine& ring2 = layer->Line(layer->Polygon(2).lines[0]);
  EXPECT_NEAR(ring1.points[1].x, moved.x, 1e-9);
  EXPECT_EQ(ring1.points[1], ring2.points[0]);
  EXPECT_EQ(ring2.points.back(), ring2.points.front()) << "the ring stays closed";
  EXPECT_EQ(layer->Undo().GroupCount(), 1);
  EXPECT_EQ(LastGroup(*layer), "面の形状変更");
  EXPECT_GT(layer->Polygon(1).area, area1) << "the polygon follows its boundary";

  // The shared corner (400, 400) dragged onto the opposite corner of ring 1 would leave
  // ring 1 a spike of two corners: refused with a message, both rings as they were, and
  // nothing new to undo or redo.
  const Points before1 = ring1.points;
  const Points before2 = ring2.points;
  Drag({400, 400}, {201, 201});
  ASSERT_EQ(ui.shown().size(), 1u);
  EXPECT_EQ(ui.shown()[0].text, kReshapeRefused);
  EXPECT_EQ(layer->Undo().GroupCount(), 1);
  EXPECT_EQ(layer->Redo().GroupCount(), 0);
  EXPECT_EQ(ring1.points, before1);
  EXPECT_EQ(ring2.points, before2);
}

TEST_F(ReshapeToolsTest, TriangleRingRefusesToFold) {
  platform::ScopedRecordingUi ui;
  Start();
  Gen* layer = NewLayer(kKindPolygon, {{{200, 200}, {400, 200}, {300, 400}}});
  const Points ring = layer->Line(1).points;
  Run(kPolygonReshapeCommand);
  Drag({400, 200}, {301, 398});
  ASSERT_EQ(ui.shown().size(), 1u);
  EXPECT_EQ(layer->Line(1).points, ring);
  EXPECT_EQ(layer->Undo().GroupCount(), 0);
  EXPECT_EQ(layer->Redo().GroupCount(), 0);
  // A right click on a triangle's corner deletes nothing and ends the tool.
  RightDrag({200, 200}, {200, 200});
  EXPECT_EQ(layer->Line(1).points, ring);
  EXPECT_EQ(view_->Track()->ToolIndex(), tool::kProf);
}

TEST_F(ReshapeToolsTest, AReadOnlyLayerKeepsItsVertices) {
  platform::ScopedRecordingUi ui;
  Start();
  Gen* layer = NewLayer(kKindLine, {{{200, 300}, {300, 250}, {400, 300}}});
  const Points before = layer->Line(1).points;
  layer->SetReadOnly(true);
  view_->Track()->SetTool(tool::kShape);
  Drag({300, 250}, {320, 200});
  Drag({250, 275}, {250, 200});
  RightDrag({400, 300}, {400, 300});
  EXPECT_EQ(layer->Line(1).points, before);
  EXPECT_EQ(layer->Undo().GroupCount(), 0);
  EXPECT_EQ(layer->EditCount(), 0);
  EXPECT_TRUE(ui.shown().empty());
}

}  // namespace
