// The polygon operations on the real application with its offscreen view: the merge and the
// release after the select tool's selection, regions and holes on its right click, the split
// tool drawing its line, the questions and their No, the crossing warnings with the marked
// points, and the split command's keys.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QMouseEvent>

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
#include "app/commands/ViewToolCommands.h"
#include "common/DataKinds.h"
#include "common/MercatorDisplay.h"
#include "common/PointArray.h"
#include "draw/KivDraw.h"
#include "layers/Gen.h"
#include "layers/GenUndo.h"
#include "platform/Settings.h"
#include "platform/UiServices.h"
#include "tests/app/StartedAppTest.h"
#include "tests/support/TestSupport.h"
#include "tools/SplitPolTool.h"
#include "tools/ToolTable.h"
#include "tools/VcTrack.h"

namespace {

using platform::Answer;
using platform::Settings;

class PolygonOpsAppTest : public StartedAppTest {
 protected:
  void SetUp() override {
    StartedAppTest::SetUp();
    // The select commands act on the edit layer without asking for a target first.
    Settings::Instance().SetInt("Config", "setSelectLayer", 0);
    Start();
    ASSERT_TRUE(started_);
    layer_ = dynamic_cast<Gen*>(Doc().Users().CreateUserLayer("面", kDataKindGen, kKindPolygon, 0));
    ASSERT_NE(layer_, nullptr);
    view_->Track()->MoveCentreTo(kCentre);
    view_->SetScaleDenominator(10000.0);
    QApplication::processEvents();
    view_->viewport()->repaint();
  }
  CKivDoc& Doc() { return *app_->Document(); }
  // A polygon of rings given by client corners (each ring closed here), with its record.
  int AddPolygon(const std::vector<std::vector<QPoint>>& rings) {
    Gen& g = *layer_;
    GenPolygon polygon;
    polygon.id = g.PolygonRecordCount() + 1;
    polygon.fillColour = 0x00C0C0;
    polygon.fillCode = 6;
    for (const std::vector<QPoint>& corners : rings) {
      GenLine line;
      line.id = polygon.id;
      for (QPoint p : corners) line.points.push_back(WorldAt(p));
      line.points.push_back(line.points.front());
      line.RenewExtent();
      polygon.lines.push_back(g.AppendLine(line));
    }
    const int index = g.AppendPolygon(polygon);
    if (g.Attributes().empty()) g.Attributes().emplace_back();
    g.Attributes().resize(static_cast<std::size_t>(index) + 1);
    g.Attributes()[static_cast<std::size_t>(index)].fields[kAttrTitle] = "面" + std::to_string(index);
    g.MakeRegion(index);
    g.UpdatePolygonExtent(index);
    g.MakePolygonLabelPoint(index);
    g.BuildNodes();
    g.UpdateMeasures();
    g.CalcExtent();
    return index;
  }
  static std::vector<QPoint> Square(int x0, int y0, int x1, int y1) {
    return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
  }
  void Run(int command) { app_->Frame()->Router().Execute(command); }
  void Click(QPoint p, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    Mouse(QEvent::MouseMove, p, Qt::NoButton, Qt::NoButton, modifiers);
    Mouse(QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton, modifiers);
    Mouse(QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton, modifiers);
  }
  void RightClick(QPoint p) {
    Mouse(QEvent::MouseButtonPress, p, Qt::RightButton, Qt::RightButton);
    Mouse(QEvent::MouseButtonRelease, p, Qt::RightButton, Qt::NoButton);
  }
  int Tool() const { return view_->Track()->ToolIndex(); }
  std::string LastGroup() const { return layer_->Undo().GetLastGroupName().value_or(""); }
  int LivePolygons() const { return layer_->GetPolygonCount(); }

  static constexpr FPOINT kCentre{139.75, 35.68};
  Gen* layer_ = nullptr;
};

TEST_F(PolygonOpsAppTest, MergeAsksAndNoClearsTheSelection) {
  platform::ScopedRecordingUi ui;
  AddPolygon({Square(200, 200, 300, 300)});
  AddPolygon({Square(300, 200, 400, 300)});
  Run(viewcmd::kMergePolygons);
  ASSERT_EQ(Tool(), tool::kSelect);
  EXPECT_EQ(view_->ViewMode(), 29);
  // One polygon: the request for more; Yes keeps it for the next pick.
  ui.Script({Answer::Yes});
  Click({250, 250});
  EXPECT_EQ(ui.Texts().back(), "複数のポリゴンを選択して下さい。");
  EXPECT_EQ(layer_->Polygon(1).state, kStateSelected);
  // The second with Ctrl: the question, and No clears the selection.
  ui.Script({Answer::No});
  Click({350, 250}, Qt::ControlModifier);
  EXPECT_EQ(ui.Texts().back(), "ポリゴンを結合しますか？");
  EXPECT_FALSE(layer_->AnySelected());
  EXPECT_EQ(LivePolygons(), 2);
  EXPECT_EQ(layer_->EditCount(), 0);
  // A rectangle over both, and Yes.
  ui.Script({Answer::Yes});
  Mouse(QEvent::MouseMove, {150, 150}, Qt::NoButton, Qt::NoButton);
  Mouse(QEvent::MouseButtonPress, {150, 150}, Qt::LeftButton, Qt::LeftButton);
  Mouse(QEvent::MouseMove, {300, 300}, Qt::NoButton, Qt::LeftButton);
  Mouse(QEvent::MouseMove, {450, 350}, Qt::NoButton, Qt::LeftButton);
  Mouse(QEvent::MouseButtonRelease, {450, 350}, Qt::LeftButton, Qt::NoButton);
  EXPECT_EQ(ui.Texts().back(), "ポリゴンを結合しますか？");
  EXPECT_EQ(LastGroup(), "面の結合");
  ASSERT_EQ(LivePolygons(), 1);
  EXPECT_EQ(layer_->EditCount(), 1);
  EXPECT_FALSE(layer_->AnySelected());
  const GenPolygon& merged = layer_->Polygon(3);
  EXPECT_NE(merged.state, kStateDeleted);
  const GenLine& ring = layer_->Line(merged.lines.front());
  const std::vector<FPOINT> whole = {WorldAt({200, 200}), WorldAt({400, 200}), WorldAt({400, 300}),
                                     WorldAt({200, 300}), WorldAt({200, 200})};
  EXPECT_NEAR(PolygonArea(ring.points.data(), ring.VertexCount()),
              PolygonArea(whole.data(), static_cast<int>(whole.size())), 1e-15);
  EXPECT_EQ(ui.unscripted(), 0);
}

TEST_F(PolygonOpsAppTest, RegionsOnTheRightClickAndCrossingsMarked) {
  platform::ScopedRecordingUi ui;
  AddPolygon({Square(200, 200, 300, 300)});
  AddPolygon({Square(250, 250, 350, 350)});  // crosses the first
  AddPolygon({Square(500, 200, 560, 260)});
  Run(viewcmd::kRegionPolygons);
  ASSERT_EQ(Tool(), tool::kSelect);
  Click({220, 220});
  Click({340, 340}, Qt::ControlModifier);
  ui.Script({Answer::Yes});
  RightClick({600, 600});
  EXPECT_EQ(ui.Texts(), (std::vector<std::string>{"面データをリージョン化しますか？", "線が交差しています。"}));
  auto* drawer = dynamic_cast<KivDraw*>(layer_->Drawer());
  ASSERT_NE(drawer, nullptr);
  EXPECT_EQ(drawer->CrossingPoints().size(), 2u);
  EXPECT_EQ(LivePolygons(), 3);
  EXPECT_FALSE(layer_->Undo().GetLastGroupName().has_value());
  // The right click ran the command: its tool stays.
  EXPECT_EQ(Tool(), tool::kSelect);

  // The first and the third combine; the first is the larger and keeps both rings.
  ui.Clear();
  layer_->DeselectAllAndRedraw();
  Click({220, 220});
  Click({530, 230}, Qt::ControlModifier);
  ui.Script({Answer::Yes});
  RightClick({600, 600});
  EXPECT_EQ(ui.Texts(), std::vector<std::string>{"面データをリージョン化しますか？"});
  EXPECT_EQ(LastGroup(), "面のリージョン化");
  EXPECT_EQ(layer_->Polygon(1).ringsPerRegion, (std::vector<std::int32_t>{1, 1}));
  EXPECT_EQ(layer_->Polygon(3).state, kStateDeleted);
  EXPECT_FALSE(layer_->AnySelected());

  // Release: the message counts it as one region.
  ui.Clear();
  view_->SetDefaultTool();
  Run(viewcmd::kReleaseHoles);
  EXPECT_EQ(view_->ViewMode(), 32);
  Click({220, 220});
  EXPECT_EQ(ui.Texts(), std::vector<std::string>{"0 個の中抜けと、1 個のリージョンを解除しました。"});
  EXPECT_EQ(LastGroup(), "面の中抜け・リージョン解除");
  EXPECT_EQ(LivePolygons(), 3);
  EXPECT_FALSE(layer_->AnySelected());
  // Nothing left to release.
  Click({220, 220});
  EXPECT_EQ(ui.Texts().back(), "解除する中抜けポリゴン、リージョンがありませんでした。");
  EXPECT_FALSE(layer_->AnySelected());
}

TEST_F(PolygonOpsAppTest, HolesOnTheRightClick) {
  platform::ScopedRecordingUi ui;
  AddPolygon({Square(200, 200, 400, 400)});
  AddPolygon({Square(250, 250, 300, 300)});
  AddPolygon({Square(500, 200, 560, 260)});
  Run(viewcmd::kHolePolygons);
  ASSERT_EQ(Tool(), tool::kSelect);
  // Side by side: nothing to cut.
  Click({530, 230});
  Click({270, 270}, Qt::ControlModifier);
  ui.Script({Answer::Yes});
  RightClick({600, 600});
  EXPECT_EQ(ui.Texts(), (std::vector<std::string>{"面データを中抜きしますか？",
                                                   "中抜きできる面データがありませんでした。"}));
  // A No clears the selection.
  ui.Clear();
  ui.Script({Answer::No});
  RightClick({600, 600});
  EXPECT_FALSE(layer_->AnySelected());
  // The small square inside the large one becomes its hole.
  ui.Clear();
  Click({210, 210});
  Click({270, 270}, Qt::ControlModifier);
  ui.Script({Answer::Yes});
  RightClick({600, 600});
  EXPECT_EQ(ui.Texts(), std::vector<std::string>{"面データを中抜きしますか？"});
  EXPECT_EQ(LastGroup(), "面の中抜き");
  EXPECT_EQ(layer_->Polygon(1).ringsPerRegion, std::vector<std::int32_t>{2});
  EXPECT_EQ(LivePolygons(), 2);
  // Undo brings the small square back.
  Run(57643);
  EXPECT_EQ(LivePolygons(), 3);
  EXPECT_EQ(layer_->Polygon(1).LineCount(), 1);
}

TEST_F(PolygonOpsAppTest, SplitToolDrawsItsLineAndStays) {
  platform::ScopedRecordingUi ui;
  AddPolygon({Square(200, 200, 400, 400)});
  AddPolygon({Square(400, 200, 600, 400)});
  Run(viewcmd::kSplitPolygon);
  ASSERT_EQ(Tool(), tool::kSplitPol);
  auto* tool = dynamic_cast<VcToolSplitPol*>(view_->Track()->CurrentTool());
  ASSERT_NE(tool, nullptr);
  // Across the first polygon, ending on the side it shares with the second.
  Click({150, 300});
  Click({250, 330});
  Click({400, 300});
  ASSERT_EQ(tool->Vertices().size(), 3u);
  RightClick({400, 300});
  EXPECT_TRUE(ui.Texts().empty());
  EXPECT_EQ(LastGroup(), "ポリゴン分割");
  EXPECT_EQ(LivePolygons(), 3);
  EXPECT_EQ(layer_->EditCount(), 1);
  // The neighbour took the end of the cut as a vertex of its own.
  const std::vector<FPOINT>& neighbour = layer_->Line(layer_->Polygon(2).lines.front()).points;
  EXPECT_EQ(neighbour.size(), 6u);
  EXPECT_TRUE(tool->Vertices().empty());
  EXPECT_TRUE(tool->IsLineShown());
  EXPECT_EQ(Tool(), tool::kSplitPol);
  // A line crossing itself inside a polygon is refused with the warning.
  Click({450, 150});
  Click({450, 350});
  Click({550, 350});
  Click({550, 250});
  Click({420, 250});
  Click({420, 450});
  RightClick({420, 450});
  EXPECT_EQ(ui.Texts(), std::vector<std::string>{"分割線が交差しています。"});
  EXPECT_EQ(LivePolygons(), 3);
  // A right click with no line ends the tool.
  RightClick({300, 300});
  EXPECT_EQ(Tool(), tool::kProf);
}

TEST_F(PolygonOpsAppTest, SplitCommandTakesTwoAndTheNumericPadTwo) {
  QAction* action = app_->Frame()->Action(viewcmd::kSplitPolygon);
  ASSERT_NE(action, nullptr);
  const QList<QKeySequence> keys = action->shortcuts();
  EXPECT_TRUE(keys.contains(QKeySequence(Qt::Key_2)));
  EXPECT_TRUE(keys.contains(QKeySequence(Qt::KeypadModifier | Qt::Key_2)));
  EXPECT_EQ(action->text().toStdString(), "面の２分割\t2");
}

}  // namespace
