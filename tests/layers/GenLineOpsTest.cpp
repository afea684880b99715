// The line operations of the user layer: splitting at a vertex and inside a segment, the
// join's end table with one and two nodes, reversing with the node table kept true, and
// extending versus trimming (a tie trims; nothing changed leaves no undo group).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "layers/Gen.h"
#include "layers/GenUndo.h"
#include "platform/UiServices.h"
#include "tests/layers/LayerFixtures.h"

using namespace layerfixtures;

namespace {

using Points = std::vector<FPOINT>;

// 1000 pixels per map unit: the 0.9-pixel "on the line" test and the 16-pixel searches
// work at a scale where the fixtures' unit steps are far apart.
void SetPixels(Gen& g) { g.SetScaleOffset(1000.0, 1000.0, 0.0, 0.0); }

// A line layer of the given lines, each with its attribute record, nodes built.
void MakeLines(Gen& g, const std::vector<Points>& lines) {
  g.SetGeometryKind(kKindLine);
  int id = 1;
  for (const Points& p : lines) g.AppendLine(MakeLine(id++, p, 0xFF, 3));
  AddRecords(g, static_cast<int>(lines.size()), "線");
  g.BuildNodes();
  SetPixels(g);
}

void Undo(Gen& g) {
  std::vector<FRECT> rects;
  std::vector<int> restored, removed;
  int objects = 0, rows = 0;
  ASSERT_TRUE(g.Undo().Replay(rects, restored, removed, objects, rows));
}

// The node whose position is p; 0 when none.
int NodeAt(const Gen& g, const FPOINT& p) {
  for (int i = 1; i <= g.NodeRecordCount(); ++i) {
    if (g.Node(i).x == p.x && g.Node(i).y == p.y) return i;
  }
  return 0;
}

void SelectNode(Gen& g, const FPOINT& p) {
  const int n = NodeAt(g, p);
  ASSERT_NE(n, 0);
  g.ToggleSelection(kKindNode, n);
}

// --- Split ----------------------------------------------------------------------------------

TEST(GenLineOps, SplitAtVertexOrInsideSegment) {
  const Points line = {{0, 0}, {1, 0}, {2, 1}, {3, 1}};
  const FPOINT mid{1.5, 0.5};
  struct Case {
    int index;
    bool inSegment;
    Points kept;   // expectation: the line keeps 0..k (plus the point inside a segment)
    Points added;  // and the new line takes k..n-1 (its first vertex the point)
    const char* note;
  };
  const Case cases[] = {
      {1, false, {{0, 0}, {1, 0}}, {{1, 0}, {2, 1}, {3, 1}}, "inner vertex 1 stays in both"},
      {2, false, {{0, 0}, {1, 0}, {2, 1}}, {{2, 1}, {3, 1}}, "inner vertex 2 stays in both"},
      {1, true, {{0, 0}, {1, 0}, mid}, {mid, {2, 1}, {3, 1}}, "inside segment 1: point in both"},
      {0, true, {{0, 0}, mid}, {mid, {1, 0}, {2, 1}, {3, 1}}, "inside the first segment"},
      {2, true, {{0, 0}, {1, 0}, {2, 1}, mid}, {mid, {3, 1}}, "inside the last segment"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.note);
    Gen g;
    MakeLines(g, {line});
    g.Undo().BeginGroup("線の分割", true);
    const int added = g.SplitLineAt(1, c.index, c.inSegment ? &mid : nullptr);
    ASSERT_EQ(added, 2);
    EXPECT_EQ(g.Line(1).points, c.kept);
    EXPECT_EQ(g.Line(2).points, c.added);
    EXPECT_EQ(g.Line(2).id, g.Line(1).id);
    EXPECT_EQ(g.Line(2).colour, 0xFFu);
    EXPECT_EQ(g.Line(2).lineStyle, 3);
    EXPECT_EQ(g.Line(2).extent.xmax, c.added.back().x);
    EXPECT_GT(g.Line(1).length, 0.0);
    EXPECT_GT(g.Line(2).length, 0.0);
    ASSERT_NE(g.GetAttributes(2), nullptr);
    EXPECT_EQ(g.GetAttributes(2)->fields[kAttrTitle], "線1");
    Undo(g);
    EXPECT_EQ(g.Line(1).points, line);
    EXPECT_EQ(g.GetLineCount(), 1);
  }
}

TEST(GenLineOps, SplitRefusesEndsAndBadIndexes) {
  const Points line = {{0, 0}, {1, 0}, {2, 0}};
  const FPOINT p{0.5, 0};
  struct Case {
    int index;
    bool inSegment;
    const char* note;
  };
  const Case cases[] = {
      {0, false, "first vertex"}, {2, false, "last vertex"}, {-1, true, "segment before the line"},
      {2, true, "segment past the last"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.note);
    Gen g;
    MakeLines(g, {line});
    EXPECT_EQ(g.SplitLineAt(1, c.index, c.inSegment ? &p : nullptr), 0);
    EXPECT_EQ(g.LineRecordCount(), 1);
    EXPECT_EQ(g.Line(1).points, line);
  }
}

TEST(GenLineOps, SplitLineByClick) {
  platform::ScopedRecordingUi ui;
  Gen g;
  MakeLines(g, {{{0, 0}, {1, 0}, {2, 0}}});
  FRECT rect{};
  // An end vertex: the message, nothing split, no undo group.
  EXPECT_EQ(g.SplitLine(FPOINT{0.001, 0.001}, rect), 0);
  ASSERT_EQ(ui.Texts(), std::vector<std::string>{"端点では分割できません。"});
  EXPECT_EQ(g.Undo().GroupCount(), 0);
  // Near the inner vertex: split there, the rectangle is the box before the split.
  EXPECT_EQ(g.SplitLine(FPOINT{1.002, 0.003}, rect), 1);
  EXPECT_EQ(rect.xmax, 2.0);
  EXPECT_EQ(g.Line(1).points, (Points{{0, 0}, {1, 0}}));
  EXPECT_EQ(g.Line(2).points, (Points{{1, 0}, {2, 0}}));
  EXPECT_EQ(g.Undo().GetLastGroupName(), std::optional<std::string>("線の分割"));
  // The node table knows the new ends: (1, 0) joins both lines.
  const int shared = NodeAt(g, FPOINT{1, 0});
  ASSERT_NE(shared, 0);
  EXPECT_EQ(g.Node(shared).LineCount(), 2);
  // Inside a segment: the nearest point on it goes into both parts.
  EXPECT_EQ(g.SplitLine(FPOINT{1.5, 0.004}, rect), 2);
  EXPECT_EQ(g.Line(2).points, (Points{{1, 0}, {1.5, 0}}));
  EXPECT_EQ(g.Line(3).points, (Points{{1.5, 0}, {2, 0}}));
  // Nothing near: 0.
  EXPECT_EQ(g.SplitLine(FPOINT{5, 5}, rect), 0);
}

// --- Join -----------------------------------------------------------------------------------

TEST(GenLineOps, JoinEndTable) {
  const FPOINT n{2, 0};
  const Points aEnds = {{0, 0}, {1, 0}, n};     // L1 ending at the node
  const Points aStarts = {n, {1, 0}, {0, 0}};   // L1 starting there
  const Points bStarts = {n, {3, 1}, {4, 0}};   // L2 starting there
  const Points bEnds = {{4, 0}, {3, 1}, n};     // L2 ending there
  struct Case {
    Points a, b;
    Points joined;
    const char* note;
  };
  const Case cases[] = {
      {aEnds, bStarts, {{0, 0}, {1, 0}, n, {3, 1}, {4, 0}}, "L1 end, L2 start: L1 then L2 without its first"},
      {aEnds, bEnds, {{0, 0}, {1, 0}, n, {3, 1}, {4, 0}}, "L1 end, L2 end: L2 reversed after L1"},
      {aStarts, bStarts, {{4, 0}, {3, 1}, n, {1, 0}, {0, 0}}, "both start: L2 reversed, then L1"},
      {aStarts, bEnds, {{4, 0}, {3, 1}, n, {1, 0}, {0, 0}}, "L1 start, L2 end: L2 forward, then L1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.note);
    Gen g;
    MakeLines(g, {c.a, c.b});
    g.ToggleSelection(kKindLine, 1);
    g.ToggleSelection(kKindLine, 2);
    SelectNode(g, n);
    std::vector<FRECT> rects;
    int kept = 0, removed = 0;
    ASSERT_TRUE(g.JoinLines(rects, kept, removed));
    EXPECT_EQ(kept, 1);
    EXPECT_EQ(removed, 2);
    EXPECT_EQ(g.Line(1).points, c.joined);
    EXPECT_EQ(g.Line(1).VertexCount(), 5) << "one vertex fewer than the two lines";
    EXPECT_EQ(g.Line(2).state, kStateDeleted);
    EXPECT_TRUE(g.Line(2).points.empty());
    EXPECT_EQ(g.GetAttributes(2)->state, kStateDeleted);
    ASSERT_EQ(rects.size(), 1u);
    EXPECT_EQ(rects[0].xmax, 4.0);
    EXPECT_EQ(g.Undo().GetLastGroupName(), std::optional<std::string>("線の結合"));
    Undo(g);
    EXPECT_EQ(g.Line(1).points, c.a);
    EXPECT_EQ(g.Line(2).points, c.b);
    EXPECT_EQ(g.GetLineCount(), 2);
  }
}

TEST(GenLineOps, JoinTwoNodesBridgesTheGap) {
  // The selected nodes (1, 0) and (2, 0) lie on the two selected lines; the gap between
  // them becomes a straight segment and no vertex is dropped.
  struct Case {
    std::vector<Points> lines;
    int l1, l2;
    Points joined;
    const char* note;
  };
  const Case cases[] = {
      {{{{0, 0}, {1, 0}}, {{2, 0}, {3, 0}}}, 1, 2, {{0, 0}, {1, 0}, {2, 0}, {3, 0}}, "end to start"},
      {{{{1, 0}, {0, 0}}, {{2, 0}, {3, 0}}}, 1, 2, {{3, 0}, {2, 0}, {1, 0}, {0, 0}}, "start to start"},
      // An unselected line 1 ends at (1, 0), so that node comes first although it lies on
      // L2 only: L1 joins at the second node and L2 at the first.
      {{{{1, 5}, {1, 0}}, {{3, 0}, {2, 0}}, {{1, 0}, {0, 0}}},
       2, 3, {{3, 0}, {2, 0}, {1, 0}, {0, 0}}, "first node on L2 only"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.note);
    Gen g;
    MakeLines(g, c.lines);
    g.ToggleSelection(kKindLine, c.l1);
    g.ToggleSelection(kKindLine, c.l2);
    SelectNode(g, FPOINT{1, 0});
    SelectNode(g, FPOINT{2, 0});
    std::vector<FRECT> rects;
    int kept = 0, removed = 0;
    ASSERT_TRUE(g.JoinLines(rects, kept, removed));
    EXPECT_EQ(kept, c.l1);
    EXPECT_EQ(removed, c.l2);
    EXPECT_EQ(g.Line(c.l1).points, c.joined);
  }
}

TEST(GenLineOps, JoinRefusesWrongSelections) {
  struct Case {
    std::vector<int> lines;
    std::vector<FPOINT> nodes;
    const char* note;
  };
  const Case cases[] = {
      {{1}, {{1, 0}}, "one line"},
      {{1, 2, 3}, {{1, 0}}, "three lines"},
      {{1, 2}, {}, "no node"},
      {{1, 2}, {{0, 0}, {1, 0}, {2, 0}}, "three nodes"},
      {{1, 3}, {{1, 0}}, "one node that is no end of line 3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.note);
    Gen g;
    MakeLines(g, {{{0, 0}, {1, 0}}, {{1, 0}, {2, 0}}, {{2, 0}, {3, 0}}});
    for (int l : c.lines) g.ToggleSelection(kKindLine, l);
    for (const FPOINT& p : c.nodes) SelectNode(g, p);
    std::vector<FRECT> rects;
    int kept = 0, removed = 0;
    EXPECT_FALSE(g.JoinLines(rects, kept, removed));
    EXPECT_EQ(g.Undo().GroupCount(), 0);
    EXPECT_EQ(g.GetLineCount(), 3);
  }
}

// --- Reverse --------------------------------------------------------------------------------

TEST(GenLineOps, ReverseKeepsTheNodeTableTrue) {
  Gen g;
  MakeLines(g, {{{0, 0}, {1, 0}, {2, 0}}, {{2, 0}, {2, 1}}});
  g.ToggleSelection(kKindLine, 1);
  g.ReverseLine();
  EXPECT_EQ(g.Line(1).points, (Points{{2, 0}, {1, 0}, {0, 0}}));
  EXPECT_EQ(g.Line(2).points, (Points{{2, 0}, {2, 1}})) << "unselected lines stay";
  EXPECT_EQ(g.Undo().GetLastGroupName(), std::optional<std::string>("線の反転"));
  // Line 1 now starts at (2, 0) and ends at (0, 0).
  const int start = NodeAt(g, FPOINT{2, 0});
  const int end = NodeAt(g, FPOINT{0, 0});
  ASSERT_NE(start, 0);
  ASSERT_NE(end, 0);
  EXPECT_EQ(g.Node(end).lines, (std::vector<std::int32_t>{-1}));
  EXPECT_EQ(g.Node(start).lines, (std::vector<std::int32_t>{1, 2}));
  Undo(g);
  EXPECT_EQ(g.Line(1).points, (Points{{0, 0}, {1, 0}, {2, 0}}));
}

// --- Extend and trim ------------------------------------------------------------------------

TEST(GenLineOps, ExtendVersusTrim) {
  // The target crosses the line at (2, 0) and meets the ray beyond its end at (6, 0).
  const Points target = {{2, -1}, {2, 1}, {6, 1}, {6, -1}};
  struct Case {
    Points line;
    int end;
    FPOINT onTarget;
    bool changed;
    Points result;
    const char* note;
  };
  const Case cases[] = {
      {{{0, 0}, {4, 0}}, 2, {6, 0.5}, true, {{0, 0}, {4, 0}, {6, 0}}, "ray hit nearer: extend"},
      {{{0, 0}, {4, 0}}, 2, {2, 0.5}, true, {{0, 0}, {2, 0}}, "crossing nearer: trim the end"},
      {{{0, 0}, {4, 0}}, 2, {4, 1}, true, {{0, 0}, {2, 0}}, "equally near (5 and 5): trim"},
      {{{0, 0}, {4, 0}}, 1, {2, 0.5}, true, {{2, 0}, {4, 0}}, "trim the start"},
      {{{3, 0}, {5, 0}}, 1, {2, 0}, true, {{2, 0}, {3, 0}, {5, 0}}, "extend the start"},
      {{{0, 0}, {2, 0}}, 2, {2, 0.5}, false, {{0, 0}, {2, 0}}, "ends on the target already"},
      {{{0, 0}, {2, 0}}, 1, {2, 0.5}, false, {{0, 0}, {2, 0}}, "trim would leave one vertex"},
      {{{0, 5}, {1, 5}}, 2, {4, 1}, false, {{0, 5}, {1, 5}}, "parallel above the target"},
      {{{0, 0}, {4, 0}}, 3, {2, 0}, false, {{0, 0}, {4, 0}}, "no such end"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.note);
    Gen g;
    MakeLines(g, {c.line, target});
    std::vector<FRECT> rects;
    EXPECT_EQ(g.ExtendTrimLines({1}, {c.end}, 2, c.onTarget, rects), c.changed);
    EXPECT_EQ(g.Line(1).points, c.result);
    EXPECT_EQ(g.Undo().GroupCount(), c.changed ? 1 : 0);
    EXPECT_EQ(rects.size(), c.changed ? 1u : 0u);
    if (!c.changed) continue;
    EXPECT_EQ(g.Undo().GetLastGroupName(), std::optional<std::string>("線の延長・トリム"));
    Undo(g);
    EXPECT_EQ(g.Line(1).points, c.line);
  }
}

TEST(GenLineOps, ExtendTrimNothingChangedKeepsRedo) {
  Gen g;
  MakeLines(g, {{{0, 0}, {4, 0}}, {{2, -1}, {2, 1}}, {{0, 5}, {1, 5}}});
  std::vector<FRECT> rects;
  ASSERT_TRUE(g.ExtendTrimLines({1}, {2}, 2, FPOINT{2, 0.5}, rects));
  Undo(g);
  ASSERT_EQ(g.Redo().GroupCount(), 1);
  // Line 3 never reaches the target: no group, and the redo of the trim survives.
  EXPECT_FALSE(g.ExtendTrimLines({3}, {2}, 2, FPOINT{2, 0.5}, rects));
  EXPECT_EQ(g.Undo().GroupCount(), 0);
  EXPECT_EQ(g.Redo().GroupCount(), 1);
  // Several lines under one group; the target itself is passed over.
  EXPECT_TRUE(g.ExtendTrimLines({1, 2, 3}, {2, 1, 2}, 2, FPOINT{2, 0.5}, rects));
  EXPECT_EQ(g.Undo().GroupCount(), 1);
  EXPECT_EQ(g.Redo().GroupCount(), 0);
  EXPECT_EQ(g.Line(1).points, (Points{{0, 0}, {2, 0}}));
}

}  // namespace
