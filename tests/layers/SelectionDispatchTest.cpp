/*
 * Drives the selection entry points of the layer base on a RecordingLayer and compares both the
 * return value and the ordered log of the operations reached. In the main table a row sets what
 * the finders answer, RunCase makes one call, and the log must read exactly like "DeselectAll
 * PointAt Toggle 1 4 Redraw ClearMarks". Smaller tests cover the redraw after deselecting, a layer
 * without a drawer, the choice of finder and attribute dialog by kind, and the answers of a plain
 * KivData. Each table row gets a fresh layer, so no log carries over.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/SysEnvSettings.h"
#include "tests/layers/RecordingLayer.h"

namespace {

using layertest::RecordingLayer;

enum class Op { kAtPoint, kInArea, kNearPoint, kAlongPath, kPickVertex };

// Fields a row leaves out stay 0, which is a miss, so a row names just the finder that should hit.
struct Answers {
  int pointAt = 0, lineAt = 0, polygonAt = 0, textAt = 0, nearestNode = 0;
  int nodeLineEnd = 0, nearestLineVertex = 0;
};

struct Case {
  Op op;
  // 1 is a point layer, 2 lines, 3 polygons and 5 texts.
  int layerKind;
  int flags;
  // 0 falls back on the kind of the layer: on a point layer it runs PointAt and toggles with kind
  // 1.
  int kind;  // the kind asked (point and area selections)
  bool shown;
  // Goes into the environment settings. When on, an area selection calls Select for the objects
  // found instead of Toggle.
  int ctrlRectSelect;
  Answers answers;
  std::vector<int> found;  // what the list finders answer
  const char* log;
  // The meaning depends on the operation: the index of the object hit for a click, the number of
  // objects found for area, near and path selections, and the packed outputs for a vertex pick.
  int result;
  const char* note;
};

int RunCase(const Case& c, RecordingLayer& layer) {
  const FPOINT p{139.7, 35.6};
  const FPOINT path[3] = {{0, 0}, {1, 1}, {2, 0}};
  switch (c.op) {
    case Op::kAtPoint: return layer.SelectAtPoint(c.flags, p, c.kind);
    case Op::kInArea: return layer.SelectInArea(c.flags, FRECT{0, 0, 1, 1}, c.kind);
    case Op::kNearPoint: return layer.SelectNearPoint(c.flags, p);
    case Op::kAlongPath: return layer.SelectAlongPath(c.flags, 3, path);
    case Op::kPickVertex: {
      int lineEnd = -1, line = -1, vertex = -1;
      const bool any = layer.PickVertexOrObject(p, lineEnd, line, vertex);
      // Packs the outputs so that one number checks them all.
      return any ? 1000 * lineEnd + 100 * line + vertex + 1 : 0;
    }
  }
  // Reached by none of the operations above; no row expects -1, so a new operation without a
  // branch fails its row.
  return -1;
}

// Hidden layers differ by operation. A click, an area or a near selection without Ctrl still
// clears the old selection and redraws, a click with Ctrl does nothing, and a path selection does
// nothing even without Ctrl.
TEST(SelectionDispatch, ToolInputsReachTheLayerOperations) {
  // The order within a log is part of the contract: clearing precedes the finder, and one Redraw
  // and one ClearMarks follow after the last toggle, however many objects were found. A vertex
  // pick on a line or polygon layer asks for a line end, then a line vertex, then a whole line,
  // and stops at the first hit; of these three just the whole line is toggled.
  static const Case kCases[] = {
      {Op::kAtPoint, 1, 0, 0, true, 0, {.pointAt = 4}, {},
       "DeselectAll PointAt Toggle 1 4 Redraw ClearMarks", 4, "click replaces the selection"},
      {Op::kAtPoint, 1, kMouseFlagCtrl, 0, true, 0, {.pointAt = 4}, {},
       "PointAt Toggle 1 4 Redraw ClearMarks", 4, "Ctrl click toggles without clearing"},
      {Op::kAtPoint, 2, 0, 0, true, 0, {.lineAt = 0}, {},
       "DeselectAll LineAt Redraw ClearMarks", 0, "a miss toggles nothing"},
      {Op::kAtPoint, 3, 0, 3, true, 0, {.polygonAt = 2}, {},
       "DeselectAll PolygonAt Toggle 3 2 Redraw ClearMarks", 2, "polygon finder"},
      {Op::kAtPoint, 2, 0, 4, true, 0, {.nearestNode = 9}, {},
       "DeselectAll FindNearestNode Toggle 2 9 Redraw ClearMarks", 9,
       "kind 4: the line at the nearest node, toggled as a line"},
      {Op::kAtPoint, 5, 0, 0, true, 0, {.textAt = 1}, {},
       "DeselectAll TextAt Toggle 5 1 Redraw ClearMarks", 1, "text finder"},
      {Op::kAtPoint, 1, 0, 6, true, 0, {.pointAt = 4}, {},
       "DeselectAll Redraw ClearMarks", 0, "kind 6 has no finder"},
      {Op::kAtPoint, 1, 0, 7, true, 0, {.pointAt = 4}, {},
       "DeselectAll Redraw ClearMarks", 0, "kind 7 has no finder in any layer class"},
      {Op::kAtPoint, 1, 0, 0, false, 0, {.pointAt = 4}, {},
       "DeselectAll Redraw ClearMarks", 0, "hidden layer: selection cleared, nothing picked"},
      {Op::kAtPoint, 1, kMouseFlagCtrl, 0, false, 0, {.pointAt = 4}, {},
       "", 0, "hidden layer with Ctrl: nothing at all"},
      {Op::kInArea, 1, 0, 0, true, 0, {}, {2, 5},
       "DeselectAll PointsInArea Toggle 1 2 Toggle 1 5 Redraw ClearMarks", 2,
       "area toggles by default"},
      {Op::kInArea, 1, kMouseFlagCtrl, 0, true, 1, {}, {2, 5},
       "PointsInArea Select 1 2 Select 1 5 Redraw ClearMarks", 2,
       "ctrlRectSelect on: area selects"},
      {Op::kInArea, 2, 0, 0, true, 0, {}, {3},
       "DeselectAll FindLinesInArea Toggle 2 3 Redraw ClearMarks", 1, "lines in area"},
      {Op::kInArea, 2, 0, 4, true, 0, {}, {3, 8},
       "DeselectAll NodesInArea Toggle 2 3 Toggle 2 8 Redraw ClearMarks", 2,
       "kind 4 lists the lines at the nodes"},
      {Op::kInArea, 3, 0, 0, true, 0, {}, {1},
       "DeselectAll PolygonsInArea Toggle 3 1 Redraw ClearMarks", 1, "polygons in area"},
      {Op::kInArea, 5, 0, 0, true, 0, {}, {6},
       "DeselectAll TextsInArea Toggle 5 6 Redraw ClearMarks", 1, "texts in area"},
      {Op::kInArea, 5, 0, 7, true, 0, {}, {6},
       "DeselectAll Redraw ClearMarks", 0, "kind 7: no area finder"},
      {Op::kInArea, 1, 0, 0, false, 0, {}, {2},
       "DeselectAll Redraw ClearMarks", 0, "hidden layer"},
      {Op::kNearPoint, 1, 0, 0, true, 0, {}, {3},
       "DeselectAll FindNearPoints Toggle 1 3 Redraw ClearMarks", 1, "near points"},
      {Op::kNearPoint, 2, kMouseFlagCtrl, 0, true, 0, {}, {3, 4},
       "FindNearLines Toggle 2 3 Toggle 2 4 Redraw ClearMarks", 2, "near lines with Ctrl"},
      {Op::kNearPoint, 3, 0, 0, true, 0, {}, {1},
       "DeselectAll FindPolygonsContaining Toggle 3 1 Redraw ClearMarks", 1, "polygons"},
      {Op::kNearPoint, 5, 0, 0, true, 0, {}, {2},
       "DeselectAll FindNearTexts Toggle 5 2 Redraw ClearMarks", 1, "texts"},
      {Op::kNearPoint, 5, 0, 0, false, 0, {}, {2},
       "DeselectAll Redraw ClearMarks", 0, "hidden layer"},
      {Op::kAlongPath, 2, 0, 0, true, 0, {}, {1, 2},
       "DeselectAll LinesAlongPath Toggle 2 1 Toggle 2 2 Redraw ClearMarks", 2, "lines"},
      {Op::kAlongPath, 1, 0, 0, true, 0, {}, {5},
       "DeselectAll PointsAlongPath Toggle 1 5 Redraw ClearMarks", 1, "points"},
      {Op::kAlongPath, 3, 0, 0, true, 0, {}, {5},
       "DeselectAll PolygonsAlongPath Toggle 3 5 Redraw ClearMarks", 1, "polygons"},
      {Op::kAlongPath, 5, kMouseFlagCtrl, 0, true, 0, {}, {5},
       "TextsAlongPath Toggle 5 5 Redraw ClearMarks", 1, "texts with Ctrl"},
      {Op::kAlongPath, 2, 0, 0, false, 0, {}, {1},
       "", 0, "hidden layer: the selection stays"},
      {Op::kPickVertex, 1, 0, 0, true, 0, {.pointAt = 6}, {},
       "DeselectAll PointAt Toggle 1 6 Redraw ClearMarks", 7, "a point, in the vertex output"},
      {Op::kPickVertex, 5, 0, 0, true, 0, {.textAt = 2}, {},
       "DeselectAll TextAt Toggle 5 2 Redraw ClearMarks", 3, "a text, in the vertex output"},
      {Op::kPickVertex, 2, 0, 0, true, 0, {.nodeLineEnd = 2}, {},
       "DeselectAll FindNodeLineEnd Redraw ClearMarks", 2000 + 700 + 0 + 1,
       "a line end first"},
      {Op::kPickVertex, 3, 0, 0, true, 0, {.nearestLineVertex = 4}, {},
       "DeselectAll FindNodeLineEnd FindNearestLineVertex Redraw ClearMarks", 400 + 3 + 1,
       "then the nearest line vertex"},
      {Op::kPickVertex, 2, 0, 0, true, 0, {.lineAt = 5}, {},
       "DeselectAll FindNodeLineEnd FindNearestLineVertex LineAt Toggle 2 5 Redraw ClearMarks",
       500 + 1, "then a line, toggled"},
      {Op::kPickVertex, 2, 0, 0, true, 0, {}, {},
       "DeselectAll FindNodeLineEnd FindNearestLineVertex LineAt Redraw ClearMarks", 0,
       "nothing found"},
  };
  for (const Case& c : kCases) {
    SysEnvSettings env;
    env.ctrlRectSelect = c.ctrlRectSelect;
    RecordingLayer layer(c.layerKind);
    layer.SetEnvironment(env);
    // Set for the shown rows too, so that no row depends on the default display settings.
    layer.SetShown(c.shown);
    layer.pointAt = c.answers.pointAt;
    layer.lineAt = c.answers.lineAt;
    layer.polygonAt = c.answers.polygonAt;
    layer.textAt = c.answers.textAt;
    layer.nearestNode = c.answers.nearestNode;
    layer.nodeLineEnd = c.answers.nodeLineEnd;
    layer.nearestLineVertex = c.answers.nearestLineVertex;
    layer.found = c.found;
    const int result = RunCase(c, layer);
    // Compares the whole sequence, so an additional or reordered operation fails the row even when
    // the result is right.
    EXPECT_EQ(layer.Log(), c.log) << c.note;
    EXPECT_EQ(result, c.result) << c.note;
  }
}

// The redraw hangs on what DeselectAll returns. With false, neither Redraw nor ClearMarks may
// follow, both for a click that picks nothing and for the direct call.
TEST(SelectionDispatch, DeselectWithoutChangeIsNotRedrawn) {
  RecordingLayer layer(1);
  // Hidden, so no finder runs and the log shows the deselection alone.
  layer.SetShown(false);
  layer.deselectChanges = false;
  EXPECT_EQ(layer.SelectAtPoint(0, {0, 0}, 0), 0);
  EXPECT_EQ(layer.Log(), "DeselectAll");
  // The same layer serves all three steps, so its log has to be emptied between them.
  layer.log.clear();
  layer.DeselectAllAndRedraw();
  EXPECT_EQ(layer.Log(), "DeselectAll");
  layer.deselectChanges = true;
  layer.log.clear();
  layer.DeselectAllAndRedraw();
  EXPECT_EQ(layer.Log(), "DeselectAll Redraw ClearMarks");
}

TEST(SelectionDispatch, LayerWithoutDrawerIsNeverSelectable) {
  RecordingLayer layer(1, /*withDrawer=*/false);
  // Would be a hit if the finder were asked, so the result 0 and the missing PointAt show that it
  // is not.
  layer.pointAt = 3;
  EXPECT_FALSE(layer.IsSelectableNow());
  EXPECT_EQ(layer.SelectAtPoint(0, {0, 0}, 0), 0);
  // deselectChanges is still true here, so it is the missing drawer that keeps Redraw and
  // ClearMarks out of the log.
  EXPECT_EQ(layer.Log(), "DeselectAll") << "no drawer: no quick redraw either";
}

// Near and area searches do not accept the same kinds. Kind 8 searches near lines just as 2 does
// but is refused for areas, and 6 is accepted near, without a finder, yet refused for areas.
TEST(SelectionDispatch, FinderListsByKind) {
  struct FinderCase {
    int kind;
    const char* nearLog;
    // The size of the whole list, not the number of new finds: {1} plus {4, 5} gives 3, and an
    // accepted kind without a finder gives 1. A refused kind gives 0 although the list still holds
    // its entry.
    int nearCount;
    const char* areaLog;
    int areaCount;
  };
  // The list starts with one entry; finders append {4, 5}.
  static const FinderCase kCases[] = {
      {1, "FindNearPoints", 3, "PointsInArea", 3},
      {2, "FindNearLines", 3, "FindLinesInArea", 3},
      {3, "FindPolygonsContaining", 3, "PolygonsInArea", 3},
      {4, "FindNearNode", 3, "NodesInArea", 3},
      {5, "FindNearTexts", 3, "TextsInArea", 3},
      {6, "", 1, "", 0},  // near: no finder, the list is left as it is; area: not a kind
      {7, "", 1, "", 1},  // both: no layer class answers kind 7, the list stays
      {8, "FindNearLines", 3, "", 0},
      {0, "", 0, "", 0},
      {9, "", 0, "", 0},
  };
  for (const FinderCase& c : kCases) {
    // The layer is of kind 2 in every row, so the finder chosen can follow from the kind argument
    // alone.
    RecordingLayer layer(2);
    layer.found = {4, 5};
    std::vector<int> list{1};
    double best = 1.0;
    EXPECT_EQ(layer.FindNearObjects(c.kind, {0, 0}, best, list), c.nearCount) << c.kind;
    EXPECT_EQ(layer.Log(), c.nearLog) << c.kind;
    layer.log.clear();
    // The near search may have appended to the list, so it goes back to one entry before the area
    // count is checked.
    list = {1};
    EXPECT_EQ(layer.FindInArea(c.kind, {0, 0, 1, 1}, list), c.areaCount) << c.kind;
    EXPECT_EQ(layer.Log(), c.areaLog) << c.kind;
  }
}

// Kind 4 reaches no dialog, although the selections above accept it and treat it as lines.
TEST(SelectionDispatch, AttributeDialogByKind) {
  static const struct {
    int kind;
    const char* log;
    bool result;
  } kCases[] = {
      {1, "ChangePoint", true}, {2, "ChangeLine", true},    {3, "ChangePolygon", true},
      {5, "ChangeText", true},  {4, "", false},             {0, "", false},
  };
  for (const auto& c : kCases) {
    RecordingLayer layer(1);
    // Index 1 makes RecordingLayer answer true, so false means that no dialog method was reached.
    EXPECT_EQ(layer.ChangeObjectAttributes(c.kind, 1), c.result) << c.kind;
    EXPECT_EQ(layer.Log(), c.log) << c.kind;
  }
}

// Pins down what a layer class inherits when it overrides nothing. Callers rely on these values to
// tell an operation that is not supported from one that found something.
TEST(SelectionDispatch, BaseLayerAnswersTheDefaults) {
  KivData layer;
  FPOINT p{1, 2}, out;
  double d = 0;
  int i = 0;
  std::vector<int> list;
  EXPECT_EQ(layer.Load("x"), 0);
  EXPECT_EQ(layer.Save(""), kResultBadFormat);
  EXPECT_EQ(layer.SaveBinary("x"), kResultBadFormat);
  EXPECT_EQ(layer.BuildNodes(), 1);
  EXPECT_FALSE(layer.ToWebMercator());
  EXPECT_EQ(layer.IsSelectedState(2), 1);
  EXPECT_EQ(layer.IsSelectedState(1), 0);
  EXPECT_EQ(layer.SnapToVertex(p, out, d, 0, 0), -1) << "none, in the finder's own convention";
  EXPECT_EQ(layer.SnapToSegment(p, out, d), -1);
  // Two conventions for nothing found stand side by side: the nearest and snap finders answer -1,
  // while LineAt and the picks answer 0. A caller has to test for the one that belongs to the
  // method it uses.
  EXPECT_EQ(layer.FindNearestPoint(p, out, d), -1);
  EXPECT_EQ(layer.FindNearestText(p, out, d), -1);
  EXPECT_EQ(layer.PickAtPoint(1, p), 0);
  EXPECT_EQ(layer.PickInArea(1, {0, 0, 1, 1}), 0);
  EXPECT_EQ(layer.LineAt(p, out, i), 0);
  EXPECT_TRUE(layer.ClipboardFormat().empty());
  EXPECT_EQ(layer.GetTotalObjectCount(), 0);
  layer.SetSnapMode(3);
  // SnapPoint reports a miss as 0, unlike SnapToVertex and SnapToSegment, which report it as -1.
  EXPECT_EQ(layer.SnapPoint(p, out, d, 0, 0), 0) << "a layer that cannot snap never snaps";
}

}  // namespace
