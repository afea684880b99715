// Hit tests and spatial queries of the user layer: tie rules, the edges of the search
// rectangle, state and display filters, polygon containment in device pixels, paths and
// the searches by distance (checked against GeodSolve).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "common/WebMercator.h"
#include "draw/GenDraw.h"
#include "layers/Gen.h"
#include "tests/layers/LayerFixtures.h"
#include "tests/support/TestSupport.h"
#include "thematic/RankSetting.h"

namespace {

using layerfixtures::Box;
using layerfixtures::MakeLine;

// A view without offsets: device = (sx·x, −sy·y).
void SetScales(Gen& layer, double sx, double sy) { layer.SetScaleOffset(sx, sy, 0, 0); }

GenPoint MakePoint(double x, double y, int state = kStateNormal) {
  GenPoint p;
  p.x = x;
  p.y = y;
  p.state = state;
  return p;
}

GenText MakeText(double x, double y) {
  GenText t;
  t.x = x;
  t.y = y;
  return t;
}

// A polygon of the given rings (each already closed), regions assembled by the layer.
int AddPolygon(Gen& layer, const std::vector<std::vector<FPOINT>>& rings, double labelX = 0,
               double labelY = 0) {
  // Each ring becomes a line of its own in the layer, and the polygon keeps only the indexes
  // AppendLine returns. A polygon added to a layer that already holds lines therefore refers to
  // those that follow them.
  GenPolygon polygon;
  for (const auto& ring : rings) polygon.lines.push_back(layer.AppendLine(MakeLine(0, ring)));
  polygon.labelX = labelX;
  polygon.labelY = labelY;
  const int index = layer.AppendPolygon(polygon);
  // The extent can only be computed once the polygon is in the layer, because the call takes its
  // index and reads its lines from there.
  layer.UpdatePolygonExtent(index);
  // One ring can only form one region, so its count is written directly. Several rings have to be
  // sorted into outer rings, holes and islands, which is left to MakeRegion.
  if (rings.size() > 1) {
    layer.MakeRegion(index);
  } else {
    layer.Polygon(index).ringsPerRegion = {1};
  }
  // Indexes count from 1: the first polygon of a fresh layer is Polygon(1), and a query result of
  // 0 means that nothing was hit.
  return index;
}

// --- Tie rules --------------------------------------------------------------------------

TEST(GenHitTests, TieRules) {
  // Scale 1000 px per unit, click at the origin: every candidate below is 1 px away, so
  // each pair ties exactly and the scan order decides.
  struct Case {
    const char* note;
    std::function<void(Gen&)> build;
    // The query returns whatever the case is about: usually an object index, but for the single
    // line the segment number, which counts from 0.
    std::function<int(Gen&)> query;
    int expected;
  };
  // The query lambdas capture this point by reference, so the table is an ordinary local array
  // that lives no longer than the point does.
  const FPOINT click{0, 0};
  const Case kCases[] = {
      {"points: the higher index wins a click",
       [](Gen& g) {
         g.SetGeometryKind(kKindPoint);
         // 0.001 units at 1000 px per unit is 1 px. The two x values differ only in sign, so their
         // squares are the same double and the tie is exact, not merely close.
         g.AppendPoint(MakePoint(0.001, 0));
         g.AppendPoint(MakePoint(-0.001, 0));
       },
       [&](Gen& g) {
         FPOINT at;
         return g.PointAt(click, at);
       },
       2},
      {"points: the higher index is the nearest snap target",
       [](Gen& g) {
         g.SetGeometryKind(kKindPoint);
         g.AppendPoint(MakePoint(0.001, 0));
         g.AppendPoint(MakePoint(-0.001, 0));
       },
       [&](Gen& g) {
         FPOINT at;
         double d = 0;
         return g.FindNearestPoint(click, at, d);
       },
       2},
      {"lines: the higher index wins a click",
       [](Gen& g) {
         g.SetGeometryKind(kKindLine);
         // The nearest point of each line is the foot of the perpendicular, (0, 0.001) and (0,
         // -0.001). The line ends are 1000 px away and play no part.
         g.AppendLine(MakeLine(1, {{-1, 0.001}, {1, 0.001}}));
         g.AppendLine(MakeLine(2, {{-1, -0.001}, {1, -0.001}}));
       },
       [&](Gen& g) {
         FPOINT at;
         int segment = -1;
         return g.LineAt(click, at, segment);
       },
       2},
      {"one line: the lower segment wins",
       [](Gen& g) {
         g.SetGeometryKind(kKindLine);
         // The line runs out at y = 0.001 and back at y = -0.001, so segments 0 and 2 are both 1
         // px away, with segment 1 joining them far to the right. Within a line the first segment
         // found keeps the tie, the opposite of the rule between lines.
         g.AppendLine(MakeLine(1, {{-1, 0.001}, {1, 0.001}, {1, -0.001}, {-1, -0.001}}));
       },
       [&](Gen& g) {
         FPOINT at;
         int segment = -1;
         g.LineAt(click, at, segment);
         return segment;
       },
       0},
      {"line vertices: the higher line wins",
       [](Gen& g) {
         g.SetGeometryKind(kKindLine);
         // Only the first vertices compete: the other ends, at (1, 1) and (-1, 1), are more than
         // 1000 px from the click.
         g.AppendLine(MakeLine(1, {{0.001, 0}, {1, 1}}));
         g.AppendLine(MakeLine(2, {{-0.001, 0}, {-1, 1}}));
       },
       [&](Gen& g) {
         FPOINT at;
         int vertex = -1;
         double d = 0;
         return g.FindNearestLineVertex(click, at, vertex, d, 0, -1);
       },
       2},
      {"texts: the higher index wins",
       [](Gen& g) {
         g.SetGeometryKind(kKindText);
         g.AppendText(MakeText(0.001, 0));
         // This text is displaced along y where the first is displaced along x, and the distance
         // is still 1 px for both.
         g.AppendText(MakeText(0, -0.001));
       },
       [&](Gen& g) {
         FPOINT at;
         return g.TextAt(click, at);
       },
       2},
      {"nodes: the lower index wins",
       [](Gen& g) {
         g.SetGeometryKind(kKindLine);
         g.AppendLine(MakeLine(1, {{0.001, 0}, {1, 1}}));
         g.AppendLine(MakeLine(2, {{-0.001, 0}, {-1, 1}}));
         // Nodes are made from the line ends, so they are built after both lines are in the layer.
         g.BuildNodes();
       },
       [&](Gen& g) {
         FPOINT at;
         double d = 0;
         return g.FindNearestNodeExcept(click, at, d, 0);
       },
       1},
      {"nodes: leaving out the lower one gives the other",
       [](Gen& g) {
         g.SetGeometryKind(kKindLine);
         g.AppendLine(MakeLine(1, {{0.001, 0}, {1, 1}}));
         g.AppendLine(MakeLine(2, {{-0.001, 0}, {-1, 1}}));
         g.BuildNodes();
       },
       [&](Gen& g) {
         FPOINT at;
         double d = 0;
         return g.FindNearestNodeExcept(click, at, d, 1);
       },
       3},
      {"polygons: the higher index wins a click",
       [](Gen& g) {
         g.SetGeometryKind(kKindPolygon);
         // Both boxes contain the origin. Containment has no distance to compare, so only the scan
         // order can choose between them.
         AddPolygon(g, {Box(-0.1, -0.1, 0.1, 0.1)});
         AddPolygon(g, {Box(-0.05, -0.05, 0.2, 0.2)});
       },
       [&](Gen& g) { return g.PolygonAt(click); },
       2},
  };
  for (const Case& c : kCases) {
    // Each case gets a fresh layer, so indexes start at 1 again and no nodes or scales carry over
    // from the case before.
    Gen layer;
    c.build(layer);
    SetScales(layer, 1000, 1000);
    EXPECT_EQ(c.query(layer), c.expected) << c.note;
  }
}

TEST(GenHitTests, ListQueriesReturnEveryTieInIndexOrder) {
  Gen points;
  points.SetGeometryKind(kKindPoint);
  points.AppendPoint(MakePoint(0.001, 0));
  points.AppendPoint(MakePoint(0.0005, 0.0005));  // nearer than the other two
  points.AppendPoint(MakePoint(-0.001, 0));
  SetScales(points, 1000, 1000);
  // SetHitRect prepares the search rectangle in the layer and returns the starting limit, a
  // squared distance. The finder takes that limit by reference and lowers it as it finds nearer
  // objects, so several finders can be chained on one value.
  double best = points.SetHitRect({0, 0}, kHitPixelsNear);
  std::vector<int> list;
  points.FindNearPoints({0, 0}, best, list);
  EXPECT_EQ(list, std::vector<int>({2})) << "a strictly nearer point empties the list";
  // Marking the point deleted leaves its record in place, which is why the third point is still
  // index 3 below.
  points.Point(2).state = kStateDeleted;
  // The limit must be fetched again: the first search lowered it to 0.0005² + 0.0005² = 5e-7, and
  // the remaining points at 1e-6 would no longer pass it.
  best = points.SetHitRect({0, 0}, kHitPixelsNear);
  list.clear();
  points.FindNearPoints({0, 0}, best, list);
  EXPECT_EQ(list, std::vector<int>({1, 3}));
  // The limit is in squared map units, not pixels: 0.001² = 1e-6.
  EXPECT_DOUBLE_EQ(best, 1e-6);

  Gen lines;
  lines.SetGeometryKind(kKindLine);
  lines.AppendLine(MakeLine(1, {{-1, 0.003}, {1, 0.003}, {1, 0.001}, {-1, 0.001}}));
  lines.AppendLine(MakeLine(2, {{-1, -0.001}, {1, -0.001}}));
  SetScales(lines, 1000, 1000);
  best = lines.SetHitRect({0, 0}, kHitPixelsNear);
  std::vector<int> found, segments;
  lines.FindNearLines({0, 0}, best, found, &segments);
  EXPECT_EQ(found, std::vector<int>({1, 2}));
  EXPECT_EQ(segments, std::vector<int>({2, 0})) << "line 1 is nearest at its third segment";

  // The node list keeps its own nearest node even after a nearer object elsewhere.
  lines.BuildNodes();
  // A limit of 1e-30 acts as if something much nearer had already been found, and the 99 shows
  // whether old entries survive. The node search ignores the limit, replaces the list and writes
  // back its own distance: the node at (-1, 0.001) is 0.0005 away, so the value grows to about
  // 2.5e-7.
  double chained = 1e-30;
  std::vector<int> nodes{99};
  lines.FindNearNode({-0.9995, 0.001}, chained, nodes);
  // This has to be an ASSERT, because the next check reads nodes[0].
  ASSERT_EQ(nodes.size(), 1u);
  EXPECT_EQ(lines.Node(nodes[0]).x, -1.0);
  EXPECT_GT(chained, 1e-30);
}

TEST(GenHitTests, RectangleCornerIsInsideButNotNearer) {
  // Scale 1: the 16 px square around (100, 100) reaches exactly to 108.
  Gen points;
  points.SetGeometryKind(kKindPoint);
  // The point is 8 px away in x and in y, a squared distance of 64 + 64 = 128. That equals the
  // starting limit, and a click needs a smaller value.
  points.AppendPoint(MakePoint(108, 108));
  SetScales(points, 1, 1);
  FPOINT at;
  EXPECT_EQ(points.PointAt({100, 100}, at), 0) << "at the half-diagonal: not strictly nearer";
  std::vector<int> inArea;
  // This is the same square given as map coordinates. The area query has no distance limit, so
  // lying on the corner is enough.
  points.PointsInArea({92, 92, 108, 108}, inArea);
  EXPECT_EQ(inArea, std::vector<int>({1})) << "edges of a rectangle belong to it";

  Gen lines;
  lines.SetGeometryKind(kKindLine);
  lines.AppendLine(MakeLine(1, {{108, 108}, {300, 300}, {400, 300}}));
  SetScales(lines, 1, 1);
  std::vector<int> found, vertices;
  // The same corner position gives the opposite answer here, because the vertex query accepts a
  // distance equal to the limit. The two comparisons must not be unified without changing one of
  // the results.
  EXPECT_EQ(lines.FindVerticesAt({100, 100}, found, vertices, false), 1);
  EXPECT_EQ(vertices, std::vector<int>({0})) << "equal to the half-diagonal is still taken";
}

TEST(GenHitTests, LineOfTwoEqualVerticesIsFoundThroughSegmentZero) {
  Gen layer;
  layer.SetGeometryKind(kKindLine);
  // The only segment has length 0, so projecting the click onto it would divide by zero. The
  // search has to fall back on the vertex itself and still report segment 0.
  layer.AppendLine(MakeLine(1, {{5, 5}, {5, 5}}));
  layer.AppendLine(MakeLine(2, {{0, 0}, {0, 10}}));
  SetScales(layer, 10, 10);
  FPOINT nearest;
  int segment = -1;
  EXPECT_EQ(layer.LineAt({5.2, 5.1}, nearest, segment), 1);
  EXPECT_EQ(segment, 0);
  EXPECT_EQ(nearest, (FPOINT{5, 5}));
  double best = layer.SetHitRect({5.2, 5.1}, kHitPixelsNear);
  std::vector<int> lines, segments;
  layer.FindNearLines({5.2, 5.1}, best, lines, &segments);
  EXPECT_EQ(lines, std::vector<int>({1}));
  EXPECT_EQ(segments, std::vector<int>({0}));
  EXPECT_NEAR(best, 0.2 * 0.2 + 0.1 * 0.1, 1e-12);
}

TEST(GenHitTests, ExcludedObjectsAreNotClickedButStillSnapped) {
  Gen lines;
  lines.SetGeometryKind(kKindLine);
  lines.AppendLine(MakeLine(1, {{0, 0}, {10, 0}}));
  // The state is set after appending, since MakeLine takes no state. Clicks, rectangles and paths
  // pass over an excluded line, while the two snap searches still use it as a target.
  lines.Line(1).state = kStateExcluded;
  SetScales(lines, 10, 10);
  FPOINT at;
  int segment = 0;
  double d = 0;
  EXPECT_EQ(lines.LineAt({5, 0.1}, at, segment), 0);
  std::vector<int> list;
  lines.FindLinesInArea({4, -1, 6, 1}, list);
  EXPECT_TRUE(list.empty());
  // The path traces the same rectangle as the area query above, so both ways of selecting an area
  // are held to the same rule.
  const FPOINT path[] = {{4, -1}, {6, -1}, {6, 1}, {4, 1}};
  lines.LinesAlongPath(4, path, list);
  EXPECT_TRUE(list.empty());
  EXPECT_EQ(lines.SnapToSegment({5, 0.1}, at, d), 1);
  EXPECT_EQ(lines.SnapToVertex({10.1, 0}, at, d, 0, -1), 1);
  lines.Line(1).state = kStateDeleted;
  // SnapToSegment reports nothing found as -1, whereas LineAt and PointAt return 0. A caller that
  // tests the result for non-zero would take -1 for a hit.
  EXPECT_EQ(lines.SnapToSegment({5, 0.1}, at, d), -1) << "deleted lines are never found";

  Gen points;
  points.SetGeometryKind(kKindPoint);
  points.AppendPoint(MakePoint(1, 1, kStateExcluded));
  SetScales(points, 10, 10);
  EXPECT_EQ(points.PointAt({1, 1}, at), 0);
  EXPECT_EQ(points.FindNearestPoint({1, 1}, at, d), 1);

  Gen texts;
  texts.SetGeometryKind(kKindText);
  texts.AppendText(MakeText(1, 1));
  texts.Text(1).state = kStateExcluded;
  SetScales(texts, 10, 10);
  EXPECT_EQ(texts.TextAt({1, 1}, at), 1) << "texts are never filtered by state 4";
}

TEST(GenHitTests, TinyPolygonIsNotClickableButFoundByArea) {
  Gen layer;
  layer.SetGeometryKind(kKindPolygon);
  // Half a pixel across at 1000 px per unit: its ring keeps two device points.
  AddPolygon(layer, {Box(0, 0, 0.0005, 0.0005)}, 0.00025, 0.00025);
  SetScales(layer, 1000, 1000);
  // Containment is tested on the ring in device pixels. 0.0005 units at 1000 px per unit is half a
  // pixel, so the ring collapses and has no inside, even for a click at its centre.
  EXPECT_EQ(layer.PolygonAt({0.00025, 0.00025}), 0);
  std::vector<int> list;
  layer.PolygonsInArea({-0.01, -0.01, 0.01, 0.01}, list);
  EXPECT_EQ(list, std::vector<int>({1}));
  // At a larger scale it is a polygon again.
  SetScales(layer, 1000000, 1000000);
  // Now 0.0005 units are 500 px and the click is 250 px from each side. Nothing in the polygon
  // changed, only the scale, so clickability depends on the view.
  EXPECT_EQ(layer.PolygonAt({0.00025, 0.00025}), 1);
}

TEST(GenHitTests, HolesAndIslands) {
  Gen layer;
  layer.SetGeometryKind(kKindPolygon);
  AddPolygon(layer, {Box(0, 0, 10, 10), Box(2, 2, 8, 8), Box(4, 4, 6, 6)});
  // The three nested rings give two regions: the outer box with its hole, and the island as a
  // region of its own.
  ASSERT_EQ(layer.Polygon(1).RegionCount(), 2);
  SetScales(layer, 10, 10);
  struct Case {
    FPOINT click;
    int expected;
    const char* note;
  };
  static const Case kCases[] = {
      {{1, 1}, 1, "in the outer ring"},
      {{3, 3}, 0, "in the hole"},
      {{5, 5}, 1, "on the island in the hole"},
      {{11, 5}, 0, "outside"},
  };
  for (const Case& c : kCases) {
    // The layer holds one polygon, so the expected value serves twice: as its index here and as
    // the length of the list below.
    EXPECT_EQ(layer.PolygonAt(c.click), c.expected) << c.note;
    std::vector<int> list;
    layer.FindPolygonsContaining(c.click, list);
    EXPECT_EQ(list.size(), static_cast<std::size_t>(c.expected)) << c.note;
  }
  // A rectangle inside the hole touches nothing; one around the island's corner does.
  std::vector<int> list;
  layer.PolygonsInArea({2.5, 2.5, 3.5, 3.5}, list);
  EXPECT_TRUE(list.empty());
  layer.PolygonsInArea({3.5, 3.5, 4.5, 4.5}, list);
  EXPECT_EQ(list, std::vector<int>({1}));
  // A rectangle wholly inside the outer ring: found by its corner.
  list.clear();
  layer.PolygonsInArea({0.5, 0.5, 1.5, 1.5}, list);
  EXPECT_EQ(list, std::vector<int>({1}));
}

TEST(GenHitTests, DisplayFilterFollowsTheDrawer) {
  Gen layer;
  layer.SetGeometryKind(kKindPolygon);
  AddPolygon(layer, {Box(0, 0, 10, 10)});
  layer.AppendLine(MakeLine(0, {{20, 0}, {30, 0}}));  // a line no polygon uses
  // A fill colour of -1 puts the polygon in no class. It makes no difference until classes are
  // shown and unmatched objects are hidden, which the steps below switch on one at a time.
  layer.Polygon(1).classFillColour = -1;
  layer.Line(1).classColour = 0x00FF00;  // the line's own class does not count here
  SetScales(layer, 10, 10);
  auto drawer = std::make_unique<GenDraw>(&layer, nullptr, nullptr);
  // Ownership passes to the layer in the next statement. The raw pointer is kept to change the
  // drawer later and is valid only while the layer holds that drawer.
  GenDraw* draw = drawer.get();
  layer.SetDrawer(std::move(drawer));

  FPOINT at;
  int segment = 0;
  EXPECT_EQ(layer.PolygonAt({5, 5}), 1) << "classes not shown";
  EXPECT_EQ(layer.LineAt({25, 0.1}, at, segment), 2);

  // The settings are read, changed and written back, so that the flag is added without losing the
  // others.
  DrawSetting settings = layer.GetDrawSettings();
  settings.thematicFlags |= DrawSetting::kClassesShown;
  layer.SetDrawSettings(settings);
  EXPECT_EQ(layer.PolygonAt({5, 5}), 1) << "shown, but without a classification";
  RankSetting rank;
  rank.unmatch = RankSetting::kShowUnmatched;
  // Until this call the layer has no classification, which is what the previous check depends on,
  // so it must not move up.
  layer.EnsureRankSetting();
  layer.SetRankSetting(rank);
  EXPECT_EQ(layer.PolygonAt({5, 5}), 1) << "unmatched objects shown";

  rank.unmatch = RankSetting::kHideUnmatched;
  layer.SetRankSetting(rank);
  EXPECT_EQ(layer.PolygonAt({5, 5}), 0) << "in no class and hidden";
  EXPECT_EQ(layer.LineAt({5, 0.1}, at, segment), 0) << "the ring of a hidden polygon";
  EXPECT_EQ(layer.LineAt({25, 0.1}, at, segment), 0) << "a line no polygon uses";
  EXPECT_TRUE(layer.IsClassHidden(2));
  // Changing the polygon's class alone brings back both the polygon and its ring: in a polygon
  // layer a line is visible through the polygon that uses it.
  layer.Polygon(1).classFillColour = 0x0000FF;
  EXPECT_EQ(layer.PolygonAt({5, 5}), 1);
  EXPECT_EQ(layer.LineAt({5, 0.1}, at, segment), 1);
  EXPECT_FALSE(layer.IsClassHidden(1));

  // The hit tests ask the drawer as well as the settings, so a change made directly on the drawer
  // takes effect at the next click.
  draw->SetSelectedOnly(true);
  EXPECT_EQ(layer.PolygonAt({5, 5}), 0) << "only the selection is drawn";
  layer.SelectObject(kKindPolygon, 1);
  EXPECT_EQ(layer.PolygonAt({5, 5}), 1);
}

TEST(GenHitTests, NodesAndLineEnds) {
  Gen layer;
  layer.SetGeometryKind(kKindLine);
  layer.AppendLine(MakeLine(1, {{0, 0}, {5, 0}}));
  layer.AppendLine(MakeLine(2, {{5, 0}, {5, 5}}));
  layer.AppendLine(MakeLine(3, {{5, 5}, {9, 9}, {5, 0}}));
  layer.BuildNodes();
  SetScales(layer, 10, 10);
  int endCode = 0;
  // The return value is the number of a line ending on the node, not of the node, and the end code
  // tells which of its ends it is.
  EXPECT_EQ(layer.FindNearestNode({5.1, 0.1}, endCode), 3);
  EXPECT_EQ(endCode, kOnLastVertex) << "line 3, the highest, ends on the node";
  // The search also selects the node it finds. Nothing before it touched the selection, so calling
  // it merely to look something up has a side effect.
  EXPECT_EQ(layer.GetSelectedCount(kKindNode), 1);

  std::vector<int> lines, codes;
  // This query returns the node's own index. The two lists run in parallel from the highest line
  // down, with code 1 for a first vertex and 2 for a last one.
  const int node = layer.FindNodeLineEnds({5.1, 0.1}, lines, codes);
  EXPECT_EQ(layer.Node(node).x, 5.0);
  EXPECT_EQ(lines, std::vector<int>({3, 2, 1}));
  EXPECT_EQ(codes, std::vector<int>({2, 1, 2}));

  FPOINT at;
  int line = 0, vertex = 0;
  EXPECT_GT(layer.FindNodeLineEnd({5.05, 5}, at, line, vertex), 0);
  EXPECT_EQ(line, 2);
  EXPECT_EQ(vertex, 1);

  // Three lines meeting at one vertex are all listed by the shared-point query.
  std::vector<int> indexes;
  FPOINT snapped;
  EXPECT_EQ(layer.FindLinesAtPoint({5.05, 0.05}, snapped, lines, indexes, codes), 3);
  EXPECT_EQ(snapped, (FPOINT{5, 0}));
  EXPECT_EQ(lines, std::vector<int>({3, 2, 1}));
  EXPECT_EQ(indexes, std::vector<int>({2, 0, 1}));
  // In the middle of a segment every line through the point is listed with code 4.
  layer.AppendLine(MakeLine(4, {{2, -1}, {2, 1}}));
  EXPECT_EQ(layer.FindLinesAtPoint({2.01, 0.01}, snapped, lines, indexes, codes), 1);
  EXPECT_EQ(codes, std::vector<int>({kOnSegment}));

  lines.clear();
  codes.clear();
  EXPECT_EQ(layer.FindLineEndsInArea({4, -1, 6, 1}, lines, codes), 3);
  // The area query lists lines in ascending order, the reverse of the queries around a point. Code
  // that compares the two has to allow for that.
  EXPECT_EQ(lines, std::vector<int>({1, 2, 3}));
}

TEST(GenHitTests, VerticesForDeletionSpareTriangles) {
  Gen layer;
  layer.SetGeometryKind(kKindPolygon);
  AddPolygon(layer, {{{0, 0}, {10, 0}, {10, 10}, {0, 0}}});               // a triangle
  AddPolygon(layer, {{{10, 0}, {20, 0}, {20, 10}, {10, 10}, {10, 0}}});  // shares (10, 0)
  SetScales(layer, 10, 10);
  std::vector<int> lines, vertices;
  // Both rings have a vertex at (10, 0), but without the deletion flag only the higher line is
  // reported.
  EXPECT_EQ(layer.FindVerticesAt({10.05, 0}, lines, vertices, false), 1);
  EXPECT_EQ(lines, std::vector<int>({2}));
  EXPECT_EQ(vertices, std::vector<int>({0}));
  lines.clear();
  vertices.clear();
  // Ring 2 stores five points and could lose one by itself. The triangle sharing the vertex stores
  // four, and without (10, 0) it would enclose no area, so the vertex is withheld from both.
  EXPECT_EQ(layer.FindVerticesAt({10.05, 0}, lines, vertices, true), 0);
}

TEST(GenHitTests, PathsWithAndWithoutTheClosingEdge) {
  Gen layer;
  layer.SetGeometryKind(kKindLine);
  // Crosses only the closing edge of the path below (x = 0 from y 10 down to 0).
  layer.AppendLine(MakeLine(1, {{-1, 5}, {-0.5, 5}, {1, 5}}));
  // Wholly inside the path.
  layer.AppendLine(MakeLine(2, {{3, 3}, {4, 4}}));
  // Outside.
  layer.AppendLine(MakeLine(3, {{20, 20}, {30, 30}}));
  SetScales(layer, 10, 10);
  const std::vector<FPOINT> open{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  std::vector<int> list;
  layer.LinesCrossingPath(4, open.data(), list);
  EXPECT_TRUE(list.empty()) << "the closing edge is not a segment of the path";
  std::vector<FPOINT> lasso = open;
  // Repeating the first point makes the closing edge a real segment, and the count passed goes
  // from 4 to 5.
  lasso.push_back(open.front());
  layer.LinesCrossingPath(5, lasso.data(), list);
  EXPECT_EQ(list, std::vector<int>({1}));
  list.clear();
  layer.LinesAlongPath(4, open.data(), list);
  EXPECT_EQ(list, std::vector<int>({1, 2})) << "vertex (1, 5) lies inside the closed path";

  // A polygon that contains the whole path is found by the path's first point.
  Gen polygons;
  polygons.SetGeometryKind(kKindPolygon);
  // The label point (50, 50) and all corners lie outside the 10 by 10 path, and no edges cross.
  // Only the test of the path's own point against the polygon can find it.
  AddPolygon(polygons, {Box(-100, -100, 100, 100)}, 50, 50);
  SetScales(polygons, 1, 1);
  list.clear();
  polygons.PolygonsAlongPath(4, open.data(), list);
  EXPECT_EQ(list, std::vector<int>({1}));
}

TEST(GenHitTests, DamagedRecordsAreNeverReadBeyond) {
  // Deleted records, lines without vertices, a ring of one point, a polygon naming lines
  // that are not there and region counts beyond its line list.
  Gen layer;
  layer.SetGeometryKind(kKindPolygon);
  // The records below get indexes 1 to 4: no vertex, one vertex, two vertices, and a closed box
  // that is then marked deleted.
  layer.AppendLine(GenLine{});
  layer.AppendLine(MakeLine(0, {{1, 1}}));
  layer.AppendLine(MakeLine(0, {{1, 1}, {2, 2}}));
  layer.AppendLine(MakeLine(0, Box(0, 0, 4, 4)));
  layer.Line(4).state = kStateDeleted;
  GenPolygon bad;
  // The list mixes the empty line, the single point, two indexes that do not exist and one usable
  // line. The region counts add up to 10 rings where only five lines are named.
  bad.lines = {1, 2, 99, -5, 3};
  bad.ringsPerRegion = {7, 3};
  // The extent is set by hand to cover the query point, so that a test of the extent alone cannot
  // dismiss the polygon before its damaged lists are looked at.
  bad.extent = FRECT{0, 0, 4, 4};
  layer.AppendPolygon(bad);
  GenPolygon gone;
  gone.state = kStateDeleted;
  layer.AppendPolygon(gone);
  layer.BuildNodes();
  SetScales(layer, 10, 10);
  const FPOINT p{1, 1};
  const FRECT r{-1, -1, 5, 5};
  const FPOINT path[] = {{-1, -1}, {5, -1}, {5, 5}, {-1, 5}, {-1, -1}};
  FPOINT at;
  int i = 0, j = 0;
  double d = 0;
  std::vector<int> a, b, c;
  std::vector<std::vector<int>> lists;
  std::vector<FPOINT> points;
  // The results of the calls from here to the final checks are ignored. What is tested is that
  // each returns, whatever the records contain.
  layer.LineAt(p, at, i);
  layer.PolygonAt(p);
  layer.FindNearestNode(p, i);
  layer.FindNearestLineVertex(p, at, i, d, 0, -1);
  layer.SnapToSegment(p, at, d);
  layer.SnapToVertex(p, at, d, 0, -1);
  double best = layer.SetHitRect(p, kHitPixelsNear);
  layer.FindNearLines(p, best, a, &b);
  layer.FindPolygonsContaining(p, a);
  layer.FindLinesInArea(r, a);
  layer.PolygonsInArea(r, a);
  layer.NodesInArea(r, a);
  layer.LinesAlongPath(5, path, a);
  layer.PolygonsAlongPath(5, path, a);
  layer.LinesCrossingPath(5, path, a);
  // An empty path comes with a null pointer, so the count has to be checked before the first point
  // is read.
  layer.PolygonsAlongPath(0, nullptr, a);
  layer.LinesAlongPath(0, nullptr, a);
  layer.FindLinesNearPoint(p, 1000, a);
  layer.FindPolygonsNearPoint(p, 1000, a);
  layer.FindVerticesAt(p, a, b, true);
  layer.FindLinesWithVertexAt(p, a, b, c);
  layer.FindRemovableVerticesInArea(r, a, lists);
  layer.FindVerticesInArea(r, a, lists);
  layer.FindVerticesAlongPath(5, path, a, lists);
  layer.CollectVertexPointsInArea(r, points);
  layer.SnapToNodeOrLine(p, at, i, j, true);
  layer.FindLinesAtPoint(p, at, a, b, c);
  layer.NearestSelectedVertex(p, at);
  layer.MakePolygonLabelPoint(1);
  layer.MakePolygonLabelPoint(2);
  // Selecting the damaged polygon makes the collection below walk through its line list.
  layer.SelectObject(kKindPolygon, 1);
  layer.CollectSelectedGeometry(points);
  EXPECT_FALSE(layer.GetLineVertex(1, -1, at));
  EXPECT_FALSE(layer.GetLineVertex(2, -1, at));
  // With two vertices, index -1 gives the first one, (1, 1), and not the last. A line with fewer
  // than two vertices has no such vertex, hence the two failures above.
  EXPECT_TRUE(layer.GetLineVertex(3, -1, at));
  EXPECT_EQ(at, (FPOINT{1, 1}));
  EXPECT_FALSE(layer.GetLineVertex(3, 2, at));
  // Lines count from 1, so 0 is refused like an index past the end.
  EXPECT_FALSE(layer.GetLineVertex(0, 0, at));
}

TEST(GenHitTests, RandomDamagedLayersAnswerEveryQuery) {
  // Layers of random records: lines of 0 to 6 vertices, polygons naming random (also
  // missing) lines with random region counts, random states; every query on each.
  std::mt19937 random(26);
  std::uniform_real_distribution<double> coordinate(0.0, 10.0);
  std::uniform_int_distribution<int> small(0, 6);
  // With 25 lines per layer, the values -2 to 0 and 26 to 30 name lines that do not exist.
  std::uniform_int_distribution<int> lineIndex(-2, 30);
  const std::int32_t states[] = {kStateNormal, kStateMarked, kStateSelected, kStateExcluded,
                                 kStateDeleted};
  std::uniform_int_distribution<int> state(0, 4);
  for (int round = 0; round < 40; ++round) {
    Gen layer;
    layer.SetGeometryKind(round % 2 == 0 ? kKindLine : kKindPolygon);
    for (int i = 0; i < 25; ++i) {
      std::vector<FPOINT> points(static_cast<std::size_t>(small(random)));
      for (FPOINT& p : points) p = {coordinate(random), coordinate(random)};
      // Every third line, if it has more than two vertices, is closed into a ring, so that the
      // polygons also get usable rings.
      if (points.size() > 2 && i % 3 == 0) points.back() = points.front();
      GenLine line = MakeLine(i, points);
      line.state = states[state(random)];
      layer.AppendLine(line);
    }
    for (int i = 0; i < 8; ++i) {
      GenPolygon polygon;
      for (int k = small(random); k > 0; --k) polygon.lines.push_back(lineIndex(random));
      // This gives 0 to 3 regions with counts from -1 to 5, so negative, zero and excessive ring
      // counts all occur.
      for (int k = small(random) / 2; k > 0; --k) polygon.ringsPerRegion.push_back(small(random) - 1);
      // The extent covers the whole coordinate range, so every query point lies within it.
      polygon.extent = {0, 0, 10, 10};
      polygon.labelX = coordinate(random);
      polygon.labelY = coordinate(random);
      polygon.state = states[state(random)];
      layer.AppendPolygon(polygon);
    }
    layer.BuildNodes();
    SetScales(layer, 40, 40);
    const FPOINT p{coordinate(random), coordinate(random)};
    const FRECT r{p.x - 2, p.y - 2, p.x + 2, p.y + 2};
    // The path has 0 to 6 points, which includes the empty path and paths too short to enclose
    // anything.
    std::vector<FPOINT> path(static_cast<std::size_t>(small(random)));
    for (FPOINT& q : path) q = {coordinate(random), coordinate(random)};
    const int n = static_cast<int>(path.size());
    FPOINT at;
    int i = 0, j = 0;
    double d = 0;
    std::vector<int> a, b, c;
    std::vector<std::vector<int>> lists;
    std::vector<FPOINT> points;
    layer.LineAt(p, at, i);
    layer.PolygonAt(p);
    layer.FindNearestNode(p, i);
    layer.FindNearestLineVertex(p, at, i, d, 1, 0);
    layer.FindNearestVertexBySelection(p, at, i, 0);
    layer.SnapToSegment(p, at, d);
    layer.SnapToVertex(p, at, d, 1, 0);
    double best = layer.SetHitRect(p, kHitPixelsNear);
    layer.FindNearLines(p, best, a, &b);
    layer.FindPolygonsContaining(p, a);
    layer.FindNearNode(p, d, a);
    layer.FindLinesInArea(r, a);
    layer.PolygonsInArea(r, a);
    layer.NodesInArea(r, a);
    layer.FindLineEndsInArea(r, a, b);
    layer.LinesAlongPath(n, path.data(), a);
    layer.PolygonsAlongPath(n, path.data(), a);
    layer.LinesCrossingPath(n, path.data(), a);
    layer.FindLineEndsAlongPath(n, path.data(), a, b);
    layer.FindVerticesAlongPath(n, path.data(), a, lists);
    // The point is moved to longitudes from 139 to 139.1 and latitudes from 35 to 35.1, far from
    // the layer's own range of 0 to 10.
    layer.FindLinesNearPoint(FPOINT{139 + p.x / 100, 35 + p.y / 100}, 500, a);
    layer.FindPolygonsNearPoint(FPOINT{139 + p.x / 100, 35 + p.y / 100}, 500, a);
    layer.FindNodeLineEnds(p, a, b);
    // Rounds with remainder 1 are odd and therefore polygon layers, so the deletion rule runs on
    // every second one of those.
    layer.FindVerticesAt(p, a, b, round % 4 == 1);
    layer.FindLinesWithVertexAt(p, a, b, c);
    layer.FindRemovableVerticesInArea(r, a, lists);
    layer.FindVerticesInArea(r, a, lists);
    layer.CollectVertexPointsInArea(r, points);
    layer.SnapToNodeOrLine(p, at, i, j, true);
    layer.FindLinesAtPoint(p, at, a, b, c);
    layer.FindNodeLineEnd(p, at, i, j);
    layer.NearestSelectedVertex(p, at);
    // One label per layer: a polygon without any inside point costs the whole search.
    layer.MakePolygonLabelPoint(1 + round % layer.PolygonRecordCount());
    for (int k = 1; k <= layer.PolygonRecordCount(); ++k) {
      layer.IsInsideRegion(p, layer.Polygon(k), k % 3, k % 2);
    }
    layer.CollectSelectedGeometry(points);
    FRECT extent;
    layer.GetSelectionExtent(extent);
  }
}

// --- Searches by distance ------------------------------------------------------------------

// Distances in metres from GeodSolve -i, one per line of "lat1 lon1 lat2 lon2".
std::vector<double> GeodSolveDistances(const FPOINT& centre, const std::vector<FPOINT>& points) {
  std::ostringstream input;
  // Seventeen significant digits let a double survive the trip through text unchanged, so the tool
  // measures exactly the points the layer holds.
  input.precision(17);
  // GeodSolve expects latitude before longitude, so y is written before x.
  for (const FPOINT& p : points) input << centre.y << ' ' << centre.x << ' ' << p.y << ' ' << p.x << '\n';
  const testsupport::CommandResult result = testsupport::Run({"GeodSolve", "-i", "-p", "9"}, input.str());
  std::istringstream output(result.out);
  std::vector<double> distances;
  double azi1 = 0, azi2 = 0, s12 = 0;
  while (output >> azi1 >> azi2 >> s12) distances.push_back(s12);
  // If the tool fails or stops early, reading ends and the list comes out short. Callers therefore
  // compare its size with their input before using it.
  return distances;
}

TEST(GenHitTests, DistanceSearchesAgreeWithGeodSolve) {
  if (!testsupport::HaveTool("GeodSolve")) GTEST_SKIP() << "GeodSolve missing";
  const FPOINT centre{139.7, 35.7};
  const double radius = 1500.0;
  // Points on rays in several directions at 0.5 to 2.0 km.
  std::vector<FPOINT> candidates;
  for (int k = 0; k < 16; ++k) {
    // Steps of 0.41 radians reach 15 · 0.41 = 6.15, just short of a full turn, so an error in only
    // one axis also shows.
    const double angle = k * 0.41;
    const double metres = 500.0 + 100.0 * k;
    candidates.push_back({centre.x + std::cos(angle) * metres / 90400.0,
                          centre.y + std::sin(angle) * metres / 110950.0});
  }
  const std::vector<double> geod = GeodSolveDistances(centre, candidates);
  ASSERT_EQ(geod.size(), candidates.size());
  std::vector<int> expected;
  for (std::size_t k = 0; k < geod.size(); ++k) {
    // For k = 10 the aim is 500 + 1000 = 1500 m, the radius itself. The divisors are rounded
    // lengths of a degree, so the true distance differs slightly; this check makes sure that the
    // difference is large enough for an unambiguous answer.
    ASSERT_GT(std::fabs(geod[k] - radius), 0.5) << "a test point too close to the circle";
    if (geod[k] <= radius) expected.push_back(static_cast<int>(k) + 1);
  }
  // There must be points on both sides of the circle, otherwise a search returning everything or
  // nothing could pass.
  ASSERT_FALSE(expected.empty());
  ASSERT_LT(expected.size(), candidates.size());

  for (bool mercator : {false, true}) {
    Gen layer;
    layer.SetGeometryKind(kKindPoint);
    layer.SetCoordinateKind(mercator ? 3 : 1);
    for (const FPOINT& p : candidates) {
      FPOINT q = p;
      if (mercator) LonLatToMercator(p, q);
      layer.AppendPoint(MakePoint(q.x, q.y));
    }
    FPOINT c = centre;
    // The centre is converted like the points, but the radius stays in metres on the ground. At
    // latitude 35.7 Mercator lengths are stretched by about 1 / cos 35.7° = 1.23, so 1500 m is
    // about 1850 map units, and a search that took units for metres would lose the outer points.
    if (mercator) LonLatToMercator(centre, c);
    std::vector<int> found;
    layer.FindPointsNearPoint(c, radius, found);
    EXPECT_EQ(found, expected) << (mercator ? "Web Mercator" : "degrees");
  }

  // Lines along parallels north of the centre: the planar nearest point lies due north,
  // so its distance is GeodSolve's to that point.
  std::vector<FPOINT> norths;
  // The distances 1490 and 1510 m bracket the radius closely, so an error of one percent in the
  // search already changes the result.
  for (double metres : {1200.0, 1490.0, 1510.0, 1800.0}) norths.push_back({centre.x, centre.y + metres / 110950.0});
  const std::vector<double> north = GeodSolveDistances(centre, norths);
  ASSERT_EQ(north.size(), norths.size());
  Gen lines;
  lines.SetGeometryKind(kKindLine);
  std::vector<int> expectedLines;
  for (std::size_t k = 0; k < norths.size(); ++k) {
    // Each line reaches 0.1 degrees, about 9 km, to both sides. The nearest point is then inside
    // the segment and not at an end.
    lines.AppendLine(MakeLine(0, {{centre.x - 0.1, norths[k].y}, {centre.x + 0.1, norths[k].y}}));
    if (north[k] <= radius) expectedLines.push_back(static_cast<int>(k) + 1);
  }
  std::vector<int> found;
  lines.FindLinesNearPoint(centre, radius, found);
  EXPECT_EQ(found, expectedLines);
}

// The distance selection toggles what its finder lists, by the layer's own kind: a second
// search over the same circle gives every object back its previous state.
TEST(GenHitTests, SelectWithinDistanceTogglesTheLayersKind) {
  if (!testsupport::HaveTool("GeodSolve")) GTEST_SKIP() << "GeodSolve missing";
  const FPOINT centre{139.7, 35.7};
  const double radius = 800.0;
  std::vector<FPOINT> candidates;
  for (double metres : {300.0, 700.0, 900.0, 1500.0}) candidates.push_back({centre.x + metres / 90400.0, centre.y});
  const std::vector<double> geod = GeodSolveDistances(centre, candidates);
  ASSERT_EQ(geod.size(), candidates.size());
  Gen layer;
  layer.SetGeometryKind(kKindPoint);
  layer.SetCoordinateKind(1);
  std::vector<int> expected;
  for (std::size_t k = 0; k < candidates.size(); ++k) {
    layer.AppendPoint(MakePoint(candidates[k].x, candidates[k].y));
    if (geod[k] <= radius) expected.push_back(static_cast<int>(k) + 1);
  }
  // The checks below name points 1 to 3 directly and rely on exactly the first two, at 300 and 700
  // m, being inside.
  ASSERT_EQ(expected.size(), 2u);
  layer.SelectObject(kKindPoint, 1);  // selected before: the search deselects it
  // The result counts the objects toggled, not those selected afterwards: point 1 is switched off
  // and point 2 on, which makes 2.
  EXPECT_EQ(layer.SelectWithinDistance(centre, radius), 2);
  EXPECT_NE(layer.GetObjectState(1), 2);
  EXPECT_EQ(layer.GetObjectState(2), 2);
  EXPECT_NE(layer.GetObjectState(3), 2);
  EXPECT_EQ(layer.SelectWithinDistance(centre, radius), 2);
  EXPECT_EQ(layer.GetObjectState(1), 2);
  EXPECT_NE(layer.GetObjectState(2), 2);

  // A line layer searches its lines; a layer of no geometry kind selects nothing.
  Gen lines;
  lines.SetGeometryKind(kKindLine);
  // 0.005 degrees of latitude is about 555 m, inside the 800 m circle; the 0.05 of the next line
  // is about 5.5 km, well outside.
  lines.AppendLine(MakeLine(0, {{centre.x - 0.1, centre.y + 0.005}, {centre.x + 0.1, centre.y + 0.005}}));
  lines.AppendLine(MakeLine(0, {{centre.x - 0.1, centre.y + 0.05}, {centre.x + 0.1, centre.y + 0.05}}));
  EXPECT_EQ(lines.SelectWithinDistance(centre, radius), 1);
  EXPECT_EQ(lines.GetObjectState(1), 2);
  EXPECT_NE(lines.GetObjectState(2), 2);
  Gen none;
  // The point lies on the centre itself, so a result of 0 can only come from the geometry kind
  // that was never set.
  none.AppendPoint(MakePoint(centre.x, centre.y));
  EXPECT_EQ(none.SelectWithinDistance(centre, radius), 0);
}

}  // namespace
