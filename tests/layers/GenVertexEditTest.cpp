// The vertex edits of the user layer: the ring closure of polygon boundaries as a table,
// the refusals that keep lines and rings whole, the area deletion's lowest-first stop, the
// clean-up of repeated vertices, and the undo groups each edit leaves.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "layers/Gen.h"
#include "layers/GenUndo.h"
#include "tests/layers/LayerFixtures.h"

namespace {

using layerfixtures::MakeLine;
using Points = std::vector<FPOINT>;

// A layer of one ring (closed) as polygon 1, or of one line, shown at 100 pixels per unit
// with the origin at (0, 0).
void MakeRingLayer(Gen& layer, const Points& ring) {
  layer.SetGeometryKind(kKindPolygon);
  GenPolygon polygon;
  // AppendLine hands back the record number, which the polygon lists as its boundary;
  // ringsPerRegion of {1} stands for one region made of one ring.
  polygon.lines = {layer.AppendLine(MakeLine(0, ring))};
  polygon.ringsPerRegion = {1};
  layer.AppendPolygon(polygon);
  // Extent and measures are filled in before any edit, since the tests compare the area after an
  // edit with the one stored here.
  layer.UpdatePolygonExtent(1);
  layer.UpdatePolygonMeasures(1);
  layer.BuildNodes();
  // At 100 pixels per unit, a click 0.01 off a vertex is one pixel away from it, so the tests can
  // click slightly beside their target and still hit it.
  layer.SetScaleOffset(100, 100, 0, 0);
}

// Lines take record numbers from 1 in the order given, which is how the tests address them.
void MakeLineLayer(Gen& layer, const std::vector<Points>& lines) {
  layer.SetGeometryKind(kKindLine);
  for (const Points& p : lines) layer.AppendLine(MakeLine(0, p));
  layer.BuildNodes();
  layer.SetScaleOffset(100, 100, 0, 0);
}

// An empty string stands for having no group at all.
std::string LastGroup(const Gen& layer) { return layer.Undo().GetLastGroupName().value_or(""); }

// Five corners in six stored vertices: index 5 repeats index 0. In plane units the area is 21, and
// moving vertex 0 to (1, 1) makes it 17, so a missed update of the polygon shows.
const Points kPentagon = {{0, 0}, {4, 0}, {5, 3}, {2, 5}, {-1, 3}, {0, 0}};

// Each case runs one edit on a fresh pentagon and gives the whole vertex list expected afterwards,
// so a closing vertex left behind fails just as a wrong move does.
TEST(GenVertexEdit, RingsStayClosed) {
  struct Case {
    const char* note;
    std::function<void(Gen&, std::vector<FRECT>&)> edit;
    Points ring;
  } const cases[] = {
      {"moving vertex 0 moves the closing vertex",
       [](Gen& g, std::vector<FRECT>& r) { EXPECT_TRUE(g.MoveVertex({1, 1}, 1, 0, r)); },
       {{1, 1}, {4, 0}, {5, 3}, {2, 5}, {-1, 3}, {1, 1}}},
      {"the closing vertex named on its own is vertex 0",
       [](Gen& g, std::vector<FRECT>& r) { EXPECT_TRUE(g.MoveVertex({1, 1}, 1, 5, r)); },
       {{1, 1}, {4, 0}, {5, 3}, {2, 5}, {-1, 3}, {1, 1}}},
      {"an inner vertex moves alone",
       [](Gen& g, std::vector<FRECT>& r) { EXPECT_TRUE(g.MoveVertex({6, 3}, 1, 2, r)); },
       {{0, 0}, {4, 0}, {6, 3}, {2, 5}, {-1, 3}, {0, 0}}},
      {"deleting vertex 0 closes on the new vertex 0",
       [](Gen& g, std::vector<FRECT>& r) {
         std::vector<int> lines;
         // The click lies about a pixel from (0, 0). The return value counts the deletions, while
         // the list receives the number of the line that changed.
         EXPECT_EQ(g.DeleteVertex({0.01, 0.01}, lines, r, false), 1);
         EXPECT_EQ(lines, std::vector<int>({1}));
       },
       {{4, 0}, {5, 3}, {2, 5}, {-1, 3}, {4, 0}}},
      {"an area deletion of vertex 0 closes likewise",
       [](Gen& g, std::vector<FRECT>& r) {
         EXPECT_EQ(g.DeleteVerticesInArea({1}, {{0, 1}}, r), 1);
       },
       {{5, 3}, {2, 5}, {-1, 3}, {5, 3}}},
      {"an area deletion never names the closing vertex",
       [](Gen& g, std::vector<FRECT>& r) {
         // Index 5 is the closing vertex and is passed over, so only corner 4 at (-1, 3) goes.
         // Reading 5 as another name for vertex 0 would have removed (0, 0) as well.
         EXPECT_EQ(g.DeleteVerticesInArea({1}, {{4, 5}}, r), 1);
       },
       {{0, 0}, {4, 0}, {5, 3}, {2, 5}, {0, 0}}},
      {"a vertex inserted on the last segment keeps the closing vertex last",
       [](Gen& g, std::vector<FRECT>& r) { EXPECT_TRUE(g.InsertVertex({-1, 1}, 1, 4, r)); },
       {{0, 0}, {4, 0}, {5, 3}, {2, 5}, {-1, 3}, {-1, 1}, {0, 0}}},
  };
  for (const Case& c : cases) {
    Gen layer;
    MakeRingLayer(layer, kPentagon);
    // Taken as a copy before the edit, which rewrites the polygon's measures.
    const double area = layer.Polygon(1).area;
    std::vector<FRECT> rects;
    c.edit(layer, rects);
    EXPECT_EQ(layer.Line(1).points, c.ring) << c.note;
    EXPECT_EQ(rects.size(), 2u) << c.note << ": the box before and the box after";
    // The polygon follows its boundary: box and area.
    EXPECT_EQ(layer.Polygon(1).extent.xmax, layer.Line(1).extent.xmax) << c.note;
    EXPECT_NE(layer.Polygon(1).area, area) << c.note;
  }
}

// A triangle ring stores four vertices and a line at least two, so every case starts at the
// smallest size a deletion may leave.
TEST(GenVertexEdit, DeletionsRefuseTrianglesAndTwoVertexLines) {
  struct Case {
    const char* note;
    bool ring;
    Points points;
    bool all;
  } const cases[] = {
      {"a triangle ring", true, {{0, 0}, {4, 0}, {2, 3}, {0, 0}}, false},
      {"a triangle ring, every hit", true, {{0, 0}, {4, 0}, {2, 3}, {0, 0}}, true},
      {"a two-vertex line", false, {{0, 0}, {4, 0}}, false},
  };
  for (const Case& c : cases) {
    Gen layer;
    if (c.ring) {
      MakeRingLayer(layer, c.points);
    } else {
      MakeLineLayer(layer, {c.points});
    }
    std::vector<int> lines;
    std::vector<FRECT> rects;
    // In each case (4, 0) is a vertex one pixel from the click, so 0 means the deletion was
    // refused and not that nothing was hit.
    EXPECT_EQ(layer.DeleteVertex({4, 0.01}, lines, rects, c.all), 0) << c.note;
    EXPECT_EQ(layer.DeleteVerticesInArea({1}, {{0, 1}}, rects), 0) << c.note;
    EXPECT_EQ(layer.Line(1).points, c.points) << c.note;
    EXPECT_EQ(layer.Undo().GroupCount(), 0) << c.note << ": no undo group";
  }
}

TEST(GenVertexEdit, AreaDeletionStopsAtTwoVerticesFromTheTop) {
  Gen layer;
  const Points six = {{0, 0}, {1, 0}, {2, 1}, {3, 0}, {4, 1}, {5, 0}};
  MakeLineLayer(layer, {six, {{5, 0}, {9, 9}}});
  std::vector<FRECT> rects;
  // All six vertices are listed. Indices 5, 4, 3 and 2 go and the lowest two stay; the result 1 is
  // the one line changed.
  EXPECT_EQ(layer.DeleteVerticesInArea({1}, {{0, 1, 2, 3, 4, 5}}, rects), 1);
  EXPECT_EQ(layer.Line(1).points, (Points{{0, 0}, {1, 0}}));
  EXPECT_EQ(LastGroup(layer), "補間点の一括削除");
  EXPECT_EQ(layer.Undo().GroupCount(), 1);
  // The last vertex went: line 1 no longer meets line 2, so there are four nodes.
  EXPECT_EQ(layer.NodeRecordCount(), 4);
  EXPECT_GT(layer.Line(1).length, 0.0);

  std::vector<FRECT> none;
  EXPECT_EQ(layer.DeleteVerticesInArea({1}, {{0, 1}}, none), 0);
  EXPECT_EQ(layer.DeleteVerticesInArea({}, {}, none), 0);
  EXPECT_EQ(layer.Undo().GroupCount(), 1) << "nothing deleted, no group";
  EXPECT_TRUE(none.empty());

  // Replaying the single group brings back the four deleted vertices together, so the whole
  // deletion is one undo step.
  layer.Undo().ReplayDiscard();
  EXPECT_EQ(layer.Line(1).points, six);
}

TEST(GenVertexEdit, MovingAnEndSplitsItsNode) {
  Gen layer;
  MakeLineLayer(layer, {{{0, 0}, {5, 0}}, {{5, 0}, {9, 0}}});
  EXPECT_EQ(layer.NodeRecordCount(), 3);
  // The caller opens the group for a move, whereas the deletions name their own, as the LastGroup
  // checks in the other tests show.
  layer.Undo().BeginGroup("補間点の移動", true);
  std::vector<FRECT> rects;
  EXPECT_TRUE(layer.MoveVertex({5, 1}, 1, 1, rects));
  EXPECT_EQ(layer.Line(2).points.front(), (FPOINT{5, 0})) << "the other line stays";
  // The nodes are now (0, 0), (5, 1), (5, 0) and (9, 0): the shared one became two.
  EXPECT_EQ(layer.NodeRecordCount(), 4);
  EXPECT_FALSE(layer.MoveVertex({5, 1}, 1, 2, rects)) << "no vertex 2";
  EXPECT_FALSE(layer.MoveVertex({5, 1}, 3, 0, rects)) << "no line 3";
  // A segment is named by its first vertex, so a line of two vertices has segment 0 and no segment
  // 1.
  EXPECT_FALSE(layer.InsertVertex({5, 1}, 1, 1, rects)) << "no segment after the last vertex";
}

TEST(GenVertexEdit, DeletingAtASharedNodeTakesEveryLineOnlyWithAll) {
  Gen layer;
  MakeLineLayer(layer, {{{0, 0}, {5, 0}, {5, 5}}, {{9, 0}, {5, 0}, {5, -5}}});
  std::vector<int> lines;
  std::vector<FRECT> rects;
  // (5, 0) is the middle vertex of both lines; with the last argument false just one of them loses
  // it.
  EXPECT_EQ(layer.DeleteVertex({5.01, 0}, lines, rects, false), 1);
  EXPECT_EQ(LastGroup(layer), "補間点の削除");
  lines.clear();
  EXPECT_EQ(layer.DeleteVertex({5.01, 0}, lines, rects, true), 1) << "one line still passes";
  Gen both;
  MakeLineLayer(both, {{{0, 0}, {5, 0}, {5, 5}}, {{9, 0}, {5, 0}, {5, -5}}});
  lines.clear();
  // On an untouched pair the same call takes the vertex from both lines, counts both, and still
  // leaves a single group.
  EXPECT_EQ(both.DeleteVertex({5.01, 0}, lines, rects, true), 2);
  EXPECT_EQ(both.Undo().GroupCount(), 1);
  EXPECT_EQ(both.Line(1).points, (Points{{0, 0}, {5, 5}}));
  EXPECT_EQ(both.Line(2).points, (Points{{9, 0}, {5, -5}}));
}

TEST(GenVertexEdit, MovingAGroupMovesOnlyTheListedVertices) {
  Gen layer;
  MakeRingLayer(layer, kPentagon);
  std::vector<FRECT> rects;
  // The first two arguments are an offset and not a target: (4, 0) becomes (5, 2) and (5, 3)
  // becomes (6, 5).
  layer.MoveVerticesInArea(1, 2, {1}, {{1, 2}}, rects);
  EXPECT_EQ(layer.Line(1).points,
            (Points{{0, 0}, {5, 2}, {6, 5}, {2, 5}, {-1, 3}, {0, 0}}));
  EXPECT_EQ(LastGroup(layer), "補間点の一括移動");
  layer.MoveVerticesInArea(1, 2, {}, {}, rects);
  EXPECT_EQ(layer.Undo().GroupCount(), 1);
}

// A spike goes out to a vertex and straight back: with the doubled (1, 1) reduced to one, (1, 1),
// (2, 0), (1, 1) folds into a single (1, 1). The last ring would fold to (0, 0), (4, 0), (0, 0),
// too few for a ring, so it is left alone.
TEST(GenVertexEdit, RepeatedVerticesAndSpikes) {
  struct Case {
    const char* note;
    bool ring;
    Points before;
    Points after;
    // The expected return value; false goes with a vertex list left exactly as it was, repeats
    // included.
    bool kept;
  } const cases[] = {
      {"a repeated vertex", false, {{0, 0}, {0, 0}, {3, 1}}, {{0, 0}, {3, 1}}, true},
      {"a spike there and back", false, {{0, 0}, {3, 1}, {0, 0}, {5, 5}}, {{0, 0}, {5, 5}}, true},
      {"repeats and a spike", false, {{0, 0}, {1, 1}, {1, 1}, {2, 0}, {1, 1}, {4, 4}},
       {{0, 0}, {1, 1}, {4, 4}}, true},
      {"two equal vertices would leave one", false, {{2, 2}, {2, 2}}, {{2, 2}, {2, 2}}, false},
      {"there and back would leave one", false, {{0, 0}, {3, 1}, {0, 0}},
       {{0, 0}, {3, 1}, {0, 0}}, false},
      {"a ring with a doubled corner", true, {{0, 0}, {4, 0}, {4, 0}, {2, 3}, {0, 0}},
       {{0, 0}, {4, 0}, {2, 3}, {0, 0}}, true},
      {"a ring folded onto two points", true, {{0, 0}, {4, 0}, {4, 0}, {0, 0}, {0, 0}},
       {{0, 0}, {4, 0}, {4, 0}, {0, 0}, {0, 0}}, false},
      {"a triangle folded by a spike", true, {{0, 0}, {4, 0}, {2, 3}, {4, 0}, {0, 0}},
       {{0, 0}, {4, 0}, {2, 3}, {4, 0}, {0, 0}}, false},
  };
  for (const Case& c : cases) {
    Gen layer;
    if (c.ring) {
      MakeRingLayer(layer, c.before);
    } else {
      MakeLineLayer(layer, {c.before});
    }
    const FRECT box = layer.Line(1).extent;
    EXPECT_EQ(layer.RemoveRepeatedVertices(1), c.kept) << c.note;
    EXPECT_EQ(layer.Line(1).points, c.after) << c.note;
    // The note is a char pointer, so one side is made a string to compare the text and not the
    // addresses.
    if (c.note == std::string("a repeated vertex")) {
      EXPECT_EQ(layer.Line(1).extent.xmax, box.xmax);
      EXPECT_EQ(layer.Line(1).extent.ymax, box.ymax);
    }
    // The clean-up opens no group of its own, even when it removes vertices.
    EXPECT_EQ(layer.Undo().GroupCount(), 0) << c.note;
  }
}

TEST(GenVertexEdit, RollingBackLeavesNeitherUndoNorRedo) {
  Gen layer;
  MakeRingLayer(layer, kPentagon);
  const double area = layer.Polygon(1).area;
  layer.Undo().BeginGroup("面の形状変更", true);
  std::vector<FRECT> rects;
  // Vertex 2 lands on vertex 1, so both the shape and the area differ before the rollback.
  EXPECT_TRUE(layer.MoveVertex({4, 0}, 1, 2, rects));
  layer.RollBackLastGroup();
  EXPECT_EQ(layer.Line(1).points, kPentagon);
  EXPECT_DOUBLE_EQ(layer.Polygon(1).area, area);
  // The rolled back group is dropped and not handed to the redo side, so the edit cannot be
  // brought back.
  EXPECT_EQ(layer.Undo().GroupCount(), 0);
  EXPECT_EQ(layer.Redo().GroupCount(), 0);
}

}  // namespace
