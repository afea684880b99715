/*
 * Drives a Gen layer through record growth, selection states, node building, region ordering,
 * measures and device conversion. Most tests fill a fresh layer with small rings through the
 * helpers below and compare the outcome with a table row. Records are addressed from 1, so a
 * polygon refers to its boundary by the line numbers that AppendLine returned, and expected node
 * and region lists are written in those numbers. Order matters: lines go in before their polygon,
 * BuildNodes runs before node states are set, and MakeRegion before areas of polygons with several
 * rings. Larger random cases are checked against Python and the GeographicLib tools.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "common/PointArray.h"
#include "common/WebMercator.h"
#include "layers/Gen.h"
#include "platform/UiServices.h"
#include "tests/support/TestSupport.h"

namespace {

using Ring = std::vector<FPOINT>;

// The extent is filled in here because the extent tests append these lines and expect their union
// without another step per line. An empty point list is allowed: CalcBounds is then given a count
// of 0, as in the node case with a line that has no vertices.
GenLine MakeLine(const Ring& points, int state = kStateNormal) {
  GenLine line;
  line.points = points;
  line.state = state;
  CalcBounds(points.data(), static_cast<int>(points.size()), line.extent);
  return line;
}

// Runs counter-clockwise when x0 < x1 and y0 < y1, and repeats the first corner as a fifth vertex.
// The exact repeat makes the ring closed: BuildNodes joins ends by equal value, so a box yields
// one node.
Ring Box(double x0, double y0, double x1, double y1) {
  return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}};
}

// A polygon layer with one polygon whose boundary lines are the rings, in that order.
void AddPolygon(Gen& layer, const std::vector<Ring>& rings, int state = kStateNormal) {
  GenPolygon polygon;
  polygon.state = state;
  // The lines go in first because the polygon stores their numbers, which AppendLine hands out.
  // The state is given to the lines too, so a deleted polygon comes with deleted lines.
  for (const Ring& r : rings) polygon.lines.push_back(layer.AppendLine(MakeLine(r, state)));
  const int p = layer.AppendPolygon(polygon);
  // Comes after the append since it addresses the polygon by its record number.
  layer.UpdatePolygonExtent(p);
}

// --- Records ------------------------------------------------------------------------------

TEST(Gen, ArraysGrowByTheGrowthRule) {
  // Empty: n + 100; full: 2c + 100 + n; room for n more: unchanged.
  struct Step {
    int appendBefore;  // points appended before the reservation
    int n;
    int capacity;
  } const steps[] = {
      {0, 1, 101},    // the first reservation of one point
      {100, 1, 303},  // after 100 points: 2 * 101 + 100 + 1
      {0, 2, 303},    // 100 < 303 - 2: room
      {200, 3, 2 * 303 + 100 + 3},  // count 300: 300 < 303 - 3 fails
  };
  Gen layer;
  // The rows share one layer, so each starts from the count and capacity left by the row before.
  // In the second, 100 < 101 - 1 fails and the array grows to 303. The 200 points of the last row
  // still fit, as 300 is below 303, so the growth to 709 comes from the reservation alone.
  for (const Step& s : steps) {
    for (int i = 0; i < s.appendBefore; ++i) ASSERT_GT(layer.AppendPoint(GenPoint{}), 0);
    ASSERT_TRUE(layer.ReservePoints(s.n));
    EXPECT_EQ(layer.PointCapacity(), s.capacity) << "after " << layer.PointRecordCount();
  }
  EXPECT_EQ(layer.PointRecordCount(), 300);
}

TEST(Gen, FailedGrowthShowsTheBytesAskedForAndChangesNothing) {
  // Collects the messages in place of showing them, so that the text of the failure can be read
  // back.
  platform::ScopedRecordingUi ui;
  Gen layer;
  layer.AppendLine(MakeLine(Box(0, 0, 1, 1)));
  // The one line has already made a capacity of 101. The growth rule now asks for 302 + 2147483597
  // = 2147483899 records, which is beyond INT_MAX, so the size has to be worked out in 64 bits for
  // the message to show the right number.
  EXPECT_FALSE(layer.ReserveLines(INT_MAX - 50));
  ASSERT_EQ(ui.Texts().size(), 1u);
  // The new capacity 2 * 101 + 100 + n times the record size.
  const long long bytes = (2LL * 101 + 100 + (INT_MAX - 50)) * static_cast<long long>(sizeof(GenLine));
  EXPECT_NE(ui.Texts()[0].find(std::to_string(bytes)), std::string::npos) << ui.Texts()[0];
  // The old array must survive the refusal whole: same capacity, same count, and the box still
  // with its five vertices.
  EXPECT_EQ(layer.LineCapacity(), 101);
  EXPECT_EQ(layer.LineRecordCount(), 1);
  EXPECT_EQ(layer.Line(1).VertexCount(), 5);
}

TEST(Gen, IdsStatesAndCountsSkipDeletedRecords) {
  Gen layer;
  layer.SetGeometryKind(kKindPoint);
  for (int i = 1; i <= 4; ++i) {
    GenPoint p;
    p.id = 10 * i;
    p.state = i == 2 ? kStateDeleted : kStateNormal;
    layer.AppendPoint(p);
  }
  EXPECT_EQ(layer.GetPointCount(), 3);
  EXPECT_EQ(layer.GetObjectId(2), 20);  // a deleted record keeps its id and index
  EXPECT_EQ(layer.GetObjectState(2), kStateDeleted);
  // Indices 0 and 5 lie just outside the four records; both are answered with 0 instead of reading
  // beyond the array.
  EXPECT_EQ(layer.GetObjectId(0), 0);
  EXPECT_EQ(layer.GetObjectId(5), 0);
  EXPECT_EQ(layer.GetObjectState(5), 0);
  layer.SetGeometryKind(kKindText);
  EXPECT_EQ(layer.GetObjectId(1), 0);  // texts have no user id
}

TEST(Gen, LiveAndSelectedTestsStopAtTheFirstButSkipDeletedRecords) {
  Gen layer;
  layer.SetGeometryKind(kKindPoint);
  EXPECT_FALSE(layer.HasLiveObject());
  GenPoint deleted;
  deleted.state = kStateDeleted;
  layer.AppendPoint(deleted);
  EXPECT_FALSE(layer.HasLiveObject()) << "only a deleted record";
  EXPECT_FALSE(layer.AnySelected());
  GenPoint live;
  layer.AppendPoint(live);
  EXPECT_TRUE(layer.HasLiveObject());
  EXPECT_FALSE(layer.AnySelected());
  live.state = kStateSelected;
  layer.AppendPoint(live);
  EXPECT_TRUE(layer.AnySelected());
  // The early-stopping test and the full count have to agree on whether anything is live; here the
  // deleted record is left out by both.
  EXPECT_EQ(layer.HasLiveObject(), layer.GetTotalObjectCount() != 0);
}

TEST(Gen, DisplayNameCarriesTheGeometryKind) {
  struct Case {
    int kind;
    const char* path;
    const char* name;
  } const cases[] = {
      {kKindPoint, "/data/wells.gen", "wells.gen （点）"},
      {kKindLine, "/data/road.gen", "road.gen （線）"},
      {kKindPolygon, "C:\\maps\\parcel.vlt", "parcel.vlt （面）"},
      {kKindText, "names.gen", "names.gen （注記）"},
  };
  // The name is what follows the last separator, slash or backslash, then a blank and the kind in
  // full-width brackets. A path without a directory is used whole, and PathName keeps giving the
  // path as it was set.
  for (const Case& c : cases) {
    Gen layer;
    layer.SetGeometryKind(c.kind);
    layer.SetPathName(c.path);
    EXPECT_EQ(layer.DisplayName(), c.name);
    EXPECT_EQ(layer.PathName(), c.path);
  }
}

TEST(Gen, ExtentComesFromTheFirstArrayWithRecords) {
  struct Case {
    const char* note;
    std::vector<GenLine> lines;
    std::vector<GenPoint> points;
    FRECT expected;
  };
  GenPoint p1;
  p1.x = 1, p1.y = 2;
  GenPoint p2;
  p2.x = 3, p2.y = 5;
  // Lies away from all the records below, so an extent that was left alone can be told from one
  // that was computed.
  const FRECT previous{100, 100, 101, 101};
  const Case cases[] = {
      {"lines: union of the live lines, deleted ones left out",
       {MakeLine(Box(0, 0, 2, 2)), MakeLine(Box(-5, -5, 50, 50), kStateDeleted),
        MakeLine(Box(1, 1, 4, 3))},
       {p1},
       {0, 0, 4, 3}},
      {"only deleted lines: the previous extent stays, even with points",
       {MakeLine(Box(0, 0, 2, 2), kStateDeleted)},
       {p1, p2},
       previous},
      {"no lines: the points", {}, {p1, p2}, {1, 2, 3, 5}},
      {"one point: widened by 0.009 degrees", {}, {p1}, {0.991, 1.991, 1.009, 2.009}},
  };
  for (const Case& c : cases) {
    Gen layer;
    // The margin around a lone point is checked in this unit: the point (1, 2) has no width or
    // height, so 0.009 is added on both sides, giving x from 0.991 to 1.009.
    layer.SetUnit(1);
    layer.SetExtent(previous);
    for (const GenLine& l : c.lines) layer.AppendLine(l);
    for (const GenPoint& p : c.points) layer.AppendPoint(p);
    layer.CalcExtent();
    const FRECT& e = layer.Extent();
    EXPECT_DOUBLE_EQ(e.xmin, c.expected.xmin) << c.note;
    EXPECT_DOUBLE_EQ(e.ymin, c.expected.ymin) << c.note;
    EXPECT_DOUBLE_EQ(e.xmax, c.expected.xmax) << c.note;
    EXPECT_DOUBLE_EQ(e.ymax, c.expected.ymax) << c.note;
  }
}

// --- Selection ----------------------------------------------------------------------------

// A polygon layer: polygon 1 of lines 1 and 2, polygon 2 of line 3, polygon 3 deleted with
// its line 4. States are written "P" polygons " L" lines " N" nodes, one digit each.
Gen& SelectionLayer(Gen& layer) {
  // AddPolygon numbers the lines in the order of the boxes, which fixes the digit positions: the
  // third polygon digit and the fourth line digit are the deleted ones and stay 8 throughout the
  // table below.
  layer.SetGeometryKind(kKindPolygon);
  AddPolygon(layer, {Box(0, 0, 10, 10), Box(2, 2, 4, 4)});
  AddPolygon(layer, {Box(20, 0, 30, 10)});
  AddPolygon(layer, {Box(40, 0, 50, 10)}, kStateDeleted);
  return layer;
}

// One digit per record keeps position and record number in step. This works while the state values
// stay below 10; a larger one would shift the digits behind it.
std::string States(const Gen& layer) {
  std::string s = "P";
  for (int i = 1; i <= layer.PolygonRecordCount(); ++i) s += std::to_string(layer.Polygon(i).state);
  s += " L";
  for (int i = 1; i <= layer.LineRecordCount(); ++i) s += std::to_string(layer.Line(i).state);
  s += " N";
  for (int i = 1; i <= layer.NodeRecordCount(); ++i) s += std::to_string(layer.Node(i).state);
  return s;
}

TEST(Gen, SelectionOperationsFollowTheStateTable) {
  struct Case {
    const char* note;
    const char* start;  // polygon states, line states, node states
    std::function<int(Gen&)> op;
    const char* after;
    int answer;
  };
  // Writes the states directly into the records, past the selection methods, so a row can start
  // from mixtures that one operation would not produce.
  auto set = [](Gen& layer, const char* states) {
    // "P" digits " L" digits " N" digits
    std::istringstream in(states);
    std::string p, l, n;
    in >> p >> l >> n;
    // Character 0 is the letter, so the character position is also the record number, and the loop
    // starts at 1.
    for (std::size_t i = 1; i < p.size(); ++i) layer.Polygon(static_cast<int>(i)).state = p[i] - '0';
    for (std::size_t i = 1; i < l.size(); ++i) layer.Line(static_cast<int>(i)).state = l[i] - '0';
    for (std::size_t i = 1; i < n.size(); ++i) layer.Node(static_cast<int>(i)).state = n[i] - '0';
  };
  const Case cases[] = {
      {"toggle a selected polygon: it and its selected line become marked, the normal line "
       "selected",
       "P208 L2008 N000", [](Gen& g) { g.ToggleSelection(3, 1); return 0; }, "P108 L1208 N000", 0},
      {"toggle a normal polygon selects its lines", "P008 L0008 N000",
       [](Gen& g) { g.ToggleSelection(3, 2); return 0; }, "P028 L0028 N000", 0},
      {"index 0 changes nothing", "P008 L0008 N000",
       [](Gen& g) { g.ToggleSelection(3, 0); return 0; }, "P008 L0008 N000", 0},
      {"a deleted polygon is never selected again", "P008 L0008 N000",
       [](Gen& g) { g.ToggleSelection(3, 3); g.SelectObject(3, 3); return 0; },
       "P008 L0008 N000", 0},
      {"select a polygon sets its lines", "P108 L1408 N000",
       [](Gen& g) { g.SelectObject(3, 1); return 0; }, "P208 L2208 N000", 0},
      {"toggle nodes", "P008 L0008 N020",
       [](Gen& g) { g.ToggleSelection(4, 2); g.ToggleSelection(4, 3); return 0; },
       "P008 L0008 N012", 0},
      {"deselect: selected to marked, 4 to 0, nodes to 0; true when any was marked",
       "P248 L1248 N241", [](Gen& g) { return g.DeselectAll() ? 1 : 0; }, "P108 L0108 N000", 1},
      {"deselect with nothing selected answers false", "P418 L1008 N000",
       [](Gen& g) { return g.DeselectAll() ? 1 : 0; }, "P008 L0008 N000", 0},
      {"clear marks leaves nodes alone", "P128 L1218 N111",
       [](Gen& g) { g.ClearMarks(); return 0; }, "P028 L0208 N111", 0},
      {"reset states: everything but deleted to 0, nodes too", "P248 L4218 N241",
       [](Gen& g) { g.ResetStates(); return 0; }, "P008 L0008 N000", 0},
      {"invert: 2 to 0, others to 2, 4 and 8 kept, nodes too", "P248 L1048 N021",
       [](Gen& g) { g.InvertSelection(); return 0; }, "P048 L2248 N202", 0},
      {"select all: the live records of every array, nodes untouched", "P148 L4008 N010",
       [](Gen& g) { return g.SelectAll(); }, "P228 L2228 N010", 5},
      {"unselect a selected polygon marks only it", "P208 L2208 N000",
       [](Gen& g) { return g.UnselectObject(1) ? 1 : 0; }, "P108 L2208 N000", 1},
      {"unselect a normal polygon answers false", "P028 L0008 N000",
       [](Gen& g) { return g.UnselectObject(1) ? 1 : 0; }, "P028 L0008 N000", 0},
      {"selected count of the layer's kind, of lines and of nodes", "P228 L2028 N220",
       [](Gen& g) {
         return 100 * g.GetSelectedCount(0) + 10 * g.GetSelectedCount(2) + g.GetSelectedCount(4);
       },
       "P228 L2028 N220", 222},
  };
  for (const Case& c : cases) {
    Gen layer;
    SelectionLayer(layer);
    // Has to run before the states are set, because the node digits are written into node records
    // that do not exist until then.
    ASSERT_EQ(layer.BuildNodes(), 1);
    ASSERT_EQ(layer.NodeRecordCount(), 3);  // one corner node per live closed ring
    set(layer, c.start);
    // Makes sure that the row's start really was set up, so a later mismatch is due to the
    // operation.
    ASSERT_EQ(States(layer), c.start) << c.note;
    // This call performs the operation, so it must stay ahead of the comparison of the states
    // after it.
    EXPECT_EQ(c.op(layer), c.answer) << c.note;
    EXPECT_EQ(States(layer), c.after) << c.note;
  }
}

TEST(Gen, AnySelectedLooksAtTheLayersKindOnly) {
  Gen layer;
  SelectionLayer(layer);
  // A selected boundary line in a polygon layer does not count as a selection; the polygon set
  // next does.
  layer.Line(1).state = kStateSelected;
  EXPECT_FALSE(layer.AnySelected());
  layer.Polygon(2).state = kStateSelected;
  EXPECT_TRUE(layer.AnySelected());
}

// --- Nodes ---------------------------------------------------------------------------------

TEST(Gen, BuildNodesJoinsExactlyEqualLineEnds) {
  struct Case {
    const char* note;
    std::vector<GenLine> lines;
    std::string nodes;  // "x,y:lines;" per node
  };
  const Case cases[] = {
      {"three lines at one point, a start before an end within a line",
       {MakeLine({{0, 0}, {1, 0}}), MakeLine({{1, 0}, {1, 1}}), MakeLine({{2, 2}, {1, 0}})},
       "0,0:1;1,0:-1,2,-3;1,1:-2;2,2:3;"},
      {"a line of one vertex has a start only", {MakeLine({{5, 5}}), MakeLine({{5, 5}, {6, 6}})},
       "5,5:1,2;6,6:-2;"},
      {"ends 1e-12 apart stay apart",
       {MakeLine({{0, 0}, {1, 0}}), MakeLine({{1 + 1e-12, 0}, {2, 0}})},
       "0,0:1;1,0:-1;1,0:2;2,0:-2;"},
      {"a closed line meets itself", {MakeLine(Box(0, 0, 1, 1))}, "0,0:1,-1;"},
      {"deleted lines and lines without vertices add nothing",
       {MakeLine({{0, 0}, {1, 0}}, kStateDeleted), MakeLine({}), MakeLine({{3, 3}, {0, 0}})},
       "3,3:3;0,0:-3;"},
      {"minus zero is zero", {MakeLine({{-0.0, 1}, {2, 1}}), MakeLine({{0.0, 1}, {3, 1}})},
       "0,1:1,2;2,1:-1;3,1:-2;"},
  };
  for (const Case& c : cases) {
    Gen layer;
    layer.SetGeometryKind(kKindLine);
    for (const GenLine& l : c.lines) layer.AppendLine(l);
    layer.CalcExtent();
    ASSERT_EQ(layer.BuildNodes(), 1) << c.note;
    // A line can bring at most two new nodes, one per end, so room for 2n + 1 covers the worst
    // case: 7 for three lines.
    EXPECT_GE(layer.NodeCapacity(), 2 * layer.LineRecordCount() + 1);
    std::ostringstream got;
    for (int i = 1; i <= layer.NodeRecordCount(); ++i) {
      const GenNode& n = layer.Node(i);
      // A node may hold the minus zero of the line that created it, which the stream would print
      // as -0. Minus zero compares equal to 0, so it is printed as plain 0.
      got << (n.x == 0 ? 0.0 : n.x) << ',' << n.y << ':';
      for (int k = 0; k < n.LineCount(); ++k) got << (k ? "," : "") << n.lines[k];
      got << ';';
    }
    EXPECT_EQ(got.str(), c.nodes) << c.note;
  }
}

TEST(Gen, BuildNodesWithoutLinesKeepsTheTable) {
  Gen layer;
  // With no line records there is nothing to join, and the answer is 0 where a build gives 1.
  EXPECT_EQ(layer.BuildNodes(), 0);
  EXPECT_EQ(layer.NodeRecordCount(), 0);
}

TEST(Gen, BuildNodesAgreesWithGroupingInPythonOnCrowdedBuckets) {
  // Ends drawn from a small set of positions, many on one meridian (one bucket), some with
  // the extent out of date: python groups the ends by exact value in line order.
  std::mt19937 rng(11);
  // The range must match the 400 positions made below, since the picks are used as indices into
  // them.
  std::uniform_int_distribution<int> pick(0, 399);
  std::vector<FPOINT> positions;
  for (int i = 0; i < 400; ++i) {
    // Every third position sits on the same x, which crowds the bucket. Since 7919 and 400 share
    // no factor, i * 7919 % 400 gives a different value for each i below 400, so the positions
    // stay distinct even on that meridian.
    const double x = i % 3 == 0 ? 139.5 : 139.0 + (i % 97) * 0.01;
    positions.push_back({x, 35.0 + (i * 7919 % 400) * 1e-4});
  }
  Gen layer;
  layer.SetGeometryKind(kKindLine);
  for (int i = 0; i < 3000; ++i) {
    // The middle vertex lies far from the drawn positions and must not become a node. Both picks
    // may hit the same position, which makes a closed line. The 6000 ends fall on at most 400
    // positions, so nodes collect many lines.
    layer.AppendLine(MakeLine({positions[pick(rng)], {0.5, 0.5}, positions[pick(rng)]}));
  }
  // No CalcExtent follows, so BuildNodes works with this narrow range while the ends run from x
  // 139.0 to 139.96. The grouping must not depend on the extent being right.
  layer.SetExtent({139.2, 35.0, 139.3, 35.1});  // stale: the ends lie beyond it
  ASSERT_EQ(layer.BuildNodes(), 1);

  std::ostringstream in;
  // Seventeen significant digits carry a double through text and back unchanged. With fewer,
  // Python could merge positions that differ or group by other values than the layer does.
  in.precision(17);
  for (int i = 1; i <= layer.LineRecordCount(); ++i) {
    const GenLine& l = layer.Line(i);
    in << l.points.front().x << ' ' << l.points.front().y << ' ' << l.points.back().x << ' '
       << l.points.back().y << '\n';
  }
  // Mirrors the numbering of the layer: lines count from 1, a start comes before the end of the
  // same line, and keys are listed in the order first seen.
  const char* program = R"(
import sys
nodes = {}
order = []
for i, line in enumerate(sys.stdin.read().splitlines(), start=1):
    v = [float(t) for t in line.split()]
    for key, signed in (((v[0], v[1]), i), ((v[2], v[3]), -i)):
        if key not in nodes:
            nodes[key] = []
            order.append(key)
        nodes[key].append(signed)
for key in order:
    print(' '.join(str(s) for s in nodes[key]))
)";
  testsupport::CommandResult r = testsupport::RunPython(program, {}, in.str());
  std::ostringstream got;
  for (int i = 1; i <= layer.NodeRecordCount(); ++i) {
    const GenNode& n = layer.Node(i);
    for (int k = 0; k < n.LineCount(); ++k) got << (k ? " " : "") << n.lines[k];
    got << '\n';
  }
  ASSERT_FALSE(r.out.empty()) << "python did not answer";
  // Comparing the whole text checks the order of the nodes as well as the order of the lines
  // within each.
  EXPECT_EQ(got.str(), r.out);
}

// --- Regions ---------------------------------------------------------------------------------

TEST(Gen, MakeRegionOrdersOuterRingsHolesAndIslands) {
  // Ring a holds b, b holds c, and c holds both e and f; d stands beside them. Nesting depth
  // decides the role: a is an outer ring, b its hole, c an island, and e and f holes of that
  // island.
  const Ring a = Box(0, 0, 100, 100), b = Box(10, 10, 90, 90), c = Box(20, 20, 80, 80),
             d = Box(200, 0, 300, 100), e = Box(30, 30, 40, 40), f = Box(60, 60, 70, 70);
  struct Case {
    const char* note;
    std::vector<Ring> rings;       // boundary lines 1.. in this order
    std::vector<int> lines;        // the ordered line list
    // Cuts the line list into regions, each with its outer ring first. For the rings c, a, d, b
    // the list 2, 4, 3, 1 with counts 2, 1, 1 reads: a with hole b, then d, then the island c.
    std::vector<int> ringsPerRegion;
  } const cases[] = {
      {"a ring inside another is its hole", {b, a}, {2, 1}, {2}},
      {"rings side by side are two regions", {a, d}, {1, 2}, {1, 1}},
      {"a ring inside a hole is a region of its own, after the outer regions",
       {c, a, d, b}, {2, 4, 3, 1}, {2, 1, 1}},
      {"an island with two holes of its own", {a, b, c, e, f}, {1, 2, 3, 4, 5}, {2, 3}},
      {"touching rings: one made of the other's vertices stays beside it",
       {a, {{0, 0}, {100, 0}, {100, 100}, {0, 0}}}, {1, 2}, {1, 1}},
  };
  for (const Case& cs : cases) {
    platform::ScopedRecordingUi ui;
    Gen layer;
    layer.SetGeometryKind(kKindPolygon);
    AddPolygon(layer, cs.rings);
    layer.MakeRegion(1);
    const GenPolygon& p = layer.Polygon(1);
    EXPECT_EQ(std::vector<int>(p.lines.begin(), p.lines.end()), cs.lines) << cs.note;
    EXPECT_EQ(std::vector<int>(p.ringsPerRegion.begin(), p.ringsPerRegion.end()),
              cs.ringsPerRegion)
        << cs.note;
    EXPECT_TRUE(ui.Texts().empty()) << cs.note;
  }
}

TEST(Gen, MakeRegionKeepsEveryLineOnceWhenRingsTouch) {
  // The last ring collects the second on its way down into the first; the second must
  // leave the root, or its line would be written twice.
  platform::ScopedRecordingUi ui;
  Gen layer;
  layer.SetGeometryKind(kKindPolygon);
  AddPolygon(layer, {Box(0, 0, 10, 10), {{10, 2}, {6, 2}, {6, 4}, {10, 4}, {10, 2}},
                     {{5, 0}, {10, 0}, {10, 2}, {10, 4}, {10, 10}, {5, 10}, {5, 0}}});
  layer.MakeRegion(1);
  const GenPolygon& p = layer.Polygon(1);
  EXPECT_EQ(std::vector<int>(p.lines.begin(), p.lines.end()), (std::vector<int>{1, 3, 2}));
  EXPECT_EQ(std::vector<int>(p.ringsPerRegion.begin(), p.ringsPerRegion.end()),
            (std::vector<int>{2, 1}));
  EXPECT_TRUE(ui.Texts().empty());
}

// --- Measures --------------------------------------------------------------------------------

const char* const kGrs80[] = {"-e", "6378137", "1/298.257222101"};

// Twelve decimals of a degree are about a tenth of a micrometre on the ground, far below the
// tolerances used. The values are degrees, so sign, three digits, point and decimals fit the
// buffer.
std::string Fixed(double v) {
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "%.12f", v);
  return buffer;
}

// Perimeters (sum of the geodesic edges, GeodSolve) and absolute areas (Planimeter) of
// rings of (lon, lat) points on GRS80.
struct Reference {
  // Both lists follow the order of the rings passed in. A failed run leaves both empty, so
  // checking the size of one is enough.
  std::vector<double> perimeters;
  std::vector<double> areas;
};

Reference GeographicLibMeasures(const std::vector<Ring>& rings) {
  Reference ref;
  std::string edges, polygons;
  for (const Ring& ring : rings) {
    // Rings repeat their first point at the end, so n + 1 points give n edges and the closing edge
    // is included.
    for (std::size_t i = 0; i + 1 < ring.size(); ++i) {
      // The tools read latitude before longitude while FPOINT holds longitude in x, hence y goes
      // first.
      edges += Fixed(ring[i].y) + " " + Fixed(ring[i].x) + " " + Fixed(ring[i + 1].y) + " " +
               Fixed(ring[i + 1].x) + "\n";
    }
    for (const FPOINT& p : ring) polygons += Fixed(p.y) + " " + Fixed(p.x) + "\n";
    // A blank line ends a polygon for Planimeter; without it the rings would run together into
    // one.
    polygons += "\n";
  }
  // With -i the tool solves the inverse problem and answers each pair of points with two azimuths
  // and the distance, which is why three numbers are read per edge below.
  std::vector<std::string> geod{"GeodSolve", "-i", "-p", "6"};
  geod.insert(geod.end(), std::begin(kGrs80), std::end(kGrs80));
  std::vector<std::string> plan{"Planimeter", "-p", "3"};
  plan.insert(plan.end(), std::begin(kGrs80), std::end(kGrs80));
  const testsupport::CommandResult g = testsupport::Run(geod, edges);
  const testsupport::CommandResult a = testsupport::Run(plan, polygons);
  std::istringstream gs(g.out);
  for (const Ring& ring : rings) {
    double total = 0;
    for (std::size_t i = 0; i + 1 < ring.size(); ++i) {
      double azi1, azi2, s12;
      if (!(gs >> azi1 >> azi2 >> s12)) return {};
      total += s12;
    }
    ref.perimeters.push_back(total);
  }
  std::istringstream as(a.out);
  // The sign of the area depends on the direction in which a ring runs, so its size is kept
  // without the sign.
  double count, perimeter, area;
  while (as >> count >> perimeter >> area) ref.areas.push_back(std::fabs(area));
  if (ref.areas.size() != rings.size()) return {};
  return ref;
}

// Vertices sit at equal angles, between 0.7 and 1 times the radius from the centre, so the ring
// cannot cross itself. A hole made with 0.3 of the radius therefore stays inside its outer ring.
Ring Jittered(std::mt19937& rng, double lon, double lat, double radius, int n) {
  std::uniform_real_distribution<double> r(0.7 * radius, radius);
  Ring ring;
  for (int i = 0; i < n; ++i) {
    const double a = 2 * 3.141592653589793 * i / n;
    const double k = r(rng);
    ring.push_back({lon + k * std::cos(a) * 1.2, lat + k * std::sin(a)});
  }
  // Closes the ring with an exact copy; computing the point again at a full turn could differ in
  // the last digits.
  ring.push_back(ring.front());
  return ring;
}

TEST(Gen, MeasuresAgreeWithGeographicLib) {
  if (!testsupport::HaveTool("GeodSolve") || !testsupport::HaveTool("Planimeter")) {
    GTEST_SKIP() << "GeographicLib tools missing";
  }
  // Polygons of one outer ring and one hole over Japan, from a few hundred metres to two
  // degrees across, each within its UTM zone.
  std::mt19937 rng(3);
  struct Place {
    double lon, lat, radius;
  } const places[] = {{139.70, 35.68, 0.004}, {135.50, 34.69, 0.05}, {141.35, 43.06, 0.4},
                      {127.68, 26.21, 0.02},  {130.40, 33.59, 0.9},  {144.38, 43.00, 0.2}};
  std::vector<Ring> rings;
  Gen layer;
  layer.SetGeometryKind(kKindPolygon);
  for (const Place& p : places) {
    const Ring outer = Jittered(rng, p.lon, p.lat, p.radius, 40);
    const Ring hole = Jittered(rng, p.lon, p.lat, p.radius * 0.3, 12);
    rings.push_back(outer);
    rings.push_back(hole);
    // The hole is passed before the outer ring, so the area comes out right only if MakeRegion has
    // put them in order, which is why it runs before UpdateMeasures.
    AddPolygon(layer, {hole, outer});
    layer.MakeRegion(layer.PolygonRecordCount());
  }
  layer.UpdateMeasures();
  const Reference ref = GeographicLibMeasures(rings);
  ASSERT_EQ(ref.areas.size(), rings.size());

  // Lambert's distances: a few parts per million and a few centimetres per edge. The UTM
  // areas: the scale of the zone lies within 0.9996 and 1.0005 up to 3 degrees from its
  // meridian, so areas are within 0.1 %.
  for (int i = 1; i <= layer.PolygonRecordCount(); ++i) {
    const GenPolygon& p = layer.Polygon(i);
    // Polygon i was made from reference rings 2i - 2, the outer one, and 2i - 1, the hole: 0 and 1
    // for the first polygon. The perimeter counts both rings, the area takes the hole away.
    const double perimeter = ref.perimeters[2 * i - 2] + ref.perimeters[2 * i - 1];
    const double area = ref.areas[2 * i - 2] - ref.areas[2 * i - 1];
    // The outer ring has 40 edges and the hole 12, so five centimetres for each of 52 edges allow
    // 2.6 m, on top of two parts per million.
    EXPECT_NEAR(p.perimeter, perimeter, 2e-6 * perimeter + 0.05 * 52) << "polygon " << i;
    EXPECT_NEAR(p.area, area, 1.1e-3 * area) << "polygon " << i;
  }

  // The same polygons in a line layer: each ring's length.
  Gen lines;
  lines.SetGeometryKind(kKindLine);
  for (const Ring& r : rings) lines.AppendLine(MakeLine(r));
  lines.AppendLine(MakeLine(rings[0], kStateDeleted));
  lines.UpdateMeasures();
  for (std::size_t i = 0; i < rings.size(); ++i) {
    EXPECT_NEAR(lines.Line(static_cast<int>(i) + 1).length, ref.perimeters[i],
                2e-6 * ref.perimeters[i] + 0.05 * 40);
  }
  EXPECT_EQ(lines.Line(static_cast<int>(rings.size()) + 1).length, 0.0);  // deleted: untouched
}

TEST(Gen, WebMercatorLayersAreMeasuredInDegrees) {
  const Ring ring = Box(139.0, 35.0, 139.1, 35.08);
  Ring mercator;
  for (const FPOINT& p : ring) {
    FPOINT m;
    LonLatToMercator(p, m);
    mercator.push_back(m);
  }
  Gen degrees, metres;
  degrees.SetGeometryKind(kKindPolygon);
  degrees.SetCoordinateKind(1);
  metres.SetGeometryKind(kKindPolygon);
  // Kind 3 has the coordinates turned back from Web Mercator to degrees before measuring. Measured
  // as they stand, the projected metres would come out far too large at this latitude.
  metres.SetCoordinateKind(3);
  AddPolygon(degrees, {ring});
  AddPolygon(metres, {mercator});
  degrees.UpdateMeasures();
  metres.UpdateMeasures();
  EXPECT_GT(degrees.Polygon(1).area, 0);
  EXPECT_NEAR(metres.Polygon(1).area, degrees.Polygon(1).area, 1e-6 * degrees.Polygon(1).area);
  EXPECT_NEAR(metres.Polygon(1).perimeter, degrees.Polygon(1).perimeter, 1e-3);
  // The explicit form: the same degrees read as degrees whatever the layer says.
  metres.Polygon(1).area = 0;
  AddPolygon(metres, {ring});
  // Passing false overrides the layer's kind, so 139.0 and 35.0 are not taken for Mercator metres.
  // Polygon 1 holds such metres and is now read as degrees too, so its result is not looked at.
  metres.UpdateMeasures(false);
  EXPECT_NEAR(metres.Polygon(2).area, degrees.Polygon(1).area, 1e-6 * degrees.Polygon(1).area);
}

TEST(Gen, PolygonsBeyondOneZoneCannotBeMeasured) {
  struct Case {
    const char* note;
    std::vector<Ring> rings;
    bool measurable;
  } const cases[] = {
      {"6 degrees of longitude is still one zone", {Box(132.0, 34.0, 138.0, 35.0)}, true},
      {"more than 6 degrees", {Box(132.0, 34.0, 138.5, 35.0)}, false},
      {"beyond latitude 84", {Box(10.0, 83.5, 11.0, 84.5)}, false},
      {"a second outer ring beyond the limits", {Box(139, 35, 140, 36), Box(120, 20, 130, 21)},
       false},
  };
  for (const Case& c : cases) {
    Gen layer;
    layer.SetGeometryKind(kKindPolygon);
    AddPolygon(layer, c.rings);
    // Needed for the last case: both boxes must be known as outer rings. The second is 10 degrees
    // wide, and that alone makes the area of the whole polygon unmeasurable.
    layer.MakeRegion(1);
    layer.UpdateMeasures(false);
    std::string area, perimeter;
    ASSERT_TRUE(layer.FormatPolygonMeasures(1, area, perimeter));
    if (c.measurable) {
      EXPECT_GT(layer.Polygon(1).area, 0) << c.note;
      EXPECT_NE(area, "面積計測不可") << c.note;
    } else {
      // An area of -1 stands for one that cannot be measured and is shown as text.
      // FormatPolygonMeasures still answers true, because the perimeter does not need a zone.
      EXPECT_EQ(layer.Polygon(1).area, -1) << c.note;
      EXPECT_EQ(area, "面積計測不可") << c.note;
    }
    EXPECT_GT(layer.Polygon(1).perimeter, 0) << c.note;
  }
}

TEST(Gen, PlanarAreaSubtractsHoles) {
  Gen layer;
  layer.SetGeometryKind(kKindPolygon);
  AddPolygon(layer, {Box(2, 2, 4, 4), Box(0, 0, 10, 10), Box(20, 0, 23, 2), Box(5, 5, 6, 7)});
  layer.MakeRegion(1);
  EXPECT_DOUBLE_EQ(layer.GetPolygonPlanarArea(1), 100 - 4 - 2 + 6);
  AddPolygon(layer, {Box(0, 0, 3, 3)});  // one line: one region before any MakeRegion
  EXPECT_DOUBLE_EQ(layer.GetPolygonPlanarArea(2), 9);
}

TEST(Gen, MeasureTextsBelongToTheirKinds) {
  Gen lines;
  lines.SetGeometryKind(kKindLine);
  GenLine l = MakeLine({{0, 0}, {1, 0}});
  // Set by hand, so the text comes from the stored length and not from the vertices: 12345.6 is
  // 12.3456 km, rounded to two decimals.
  l.length = 12345.6;
  lines.AppendLine(l);
  std::string text = "unchanged", area = "a", perimeter = "p";
  EXPECT_TRUE(lines.FormatLineLength(1, text));
  EXPECT_EQ(text, "12.35km");
  EXPECT_FALSE(lines.FormatLineLength(2, text));
  // A line layer has no polygon measures; the call answers false and leaves the output strings as
  // they were.
  EXPECT_FALSE(lines.FormatPolygonMeasures(1, area, perimeter));
  EXPECT_EQ(area, "a");
}

TEST(Gen, PointLongitudeAndLatitudeTexts) {
  // Longitudes past 180 are turned by 360 once: 190 becomes -170, shown as W170, and -200 becomes
  // E160. Values such as 400 and -400 are left as they are and get a blank or a minus sign where
  // the letter would stand.
  struct Case {
    double x, y;
    const char* latitude;
    const char* longitude;
  } const cases[] = {
      {139.5, 35.75, "N35:45:00.00", "E139:30:00.00"},
      {190.0, -10.5, "S10:30:00.00", "W170:00:00.00"},  // beyond 180: the other hemisphere
      {-200.0, 0.0, "N0:00:00.00", "E160:00:00.00"},
      {-75.25, 40.0, "N40:00:00.00", "W75:15:00.00"},
      {400.0, 1.0, "N1:00:00.00", " 400:00:00.00"},
      {-400.0, 1.0, "N1:00:00.00", "-400:00:00.00"},
  };
  for (const Case& c : cases) {
    Gen layer;
    layer.SetGeometryKind(kKindPoint);
    GenPoint p;
    p.x = c.x;
    p.y = c.y;
    layer.AppendPoint(p);
    std::string lat, lon;
    ASSERT_TRUE(layer.FormatPointLonLat(1, lat, lon));
    // "%c%12s": the letter, then the value right-aligned in 12 characters.
    char expectedLat[32], expectedLon[32];
    // The first character of the table text is the letter column. The rest is padded on the left:
    // 35:45:00.00 has 11 characters and gets one blank, 139:30:00.00 fills the 12.
    std::snprintf(expectedLat, sizeof expectedLat, "%c%12s", c.latitude[0], c.latitude + 1);
    std::snprintf(expectedLon, sizeof expectedLon, "%c%12s", c.longitude[0], c.longitude + 1);
    EXPECT_EQ(lat, expectedLat) << c.x << "," << c.y;
    EXPECT_EQ(lon, expectedLon) << c.x << "," << c.y;
  }
  Gen mercator;
  mercator.SetGeometryKind(kKindPoint);
  mercator.SetCoordinateKind(3);
  GenPoint p;
  LonLatToMercatorXY(139.5, 35.75, p.x, p.y);
  mercator.AppendPoint(p);
  std::string lat, lon;
  ASSERT_TRUE(mercator.FormatPointLonLat(1, lat, lon));
  EXPECT_EQ(lat, "N 35:45:00.00");
  EXPECT_EQ(lon, "E139:30:00.00");
}

// --- Device points of boundary lines -------------------------------------------------------

TEST(Gen, BoundaryLinesToDevicePointsDropSubPixelSteps) {
  Gen layer;
  layer.SetGeometryKind(kKindPolygon);
  // Two world units per pixel in x, four in y.
  layer.SetScaleOffset(0.5, 0.25, 0, 100);
  AddPolygon(layer, {{{0, 0}, {1, 1}, {2, 0}, {2, 10}, {2.5, 10.5}, {0, 10}, {0, 0}},
                     {{0, 0}, {1, 0}, {1, 1}, {0, 0}}});
  // One element more than the points, because writing starts at position 1 below.
  std::vector<POINT> out(layer.GetPolygonPointCount(1) + 1);
  EXPECT_EQ(layer.GetPolygonPointCount(1), 11);
  // (1,1) is within a pixel of (0,0) in both directions; (2.5,10.5) of (2,10); the last
  // point is always kept.
  const int end = layer.PolygonLineToDevice(1, 0, out.data(), 1);
  ASSERT_EQ(end, 6);
  // Device x is 0.5 x and device y is 100 - 0.25 y, so (2,10) lands at 97.5 and rounds to 98. A
  // point is dropped when it is less than 2 world units in x and 4 in y from the last one kept.
  // Five of the seven remain, and starting at 1 the next free position is 6.
  const std::vector<POINT> expected = {{0, 100}, {1, 100}, {1, 98}, {0, 98}, {0, 100}};
  EXPECT_EQ(std::vector<POINT>(out.begin() + 1, out.begin() + end), expected);
  // The triangle shrinks to fewer than 4 points and adds nothing.
  EXPECT_EQ(layer.PolygonLineToDevice(1, 1, out.data(), end), end);
  // World copies of the same lines.
  std::vector<FPOINT> world(11);
  // World copies are not thinned: the four vertices go to positions 2 to 5 and the answer is 6.
  // Position 3 holds (1,0), a point the device form drops.
  EXPECT_EQ(layer.AppendPolygonLinePoints(1, 1, world.data(), 2), 6);
  EXPECT_EQ(world[3], (FPOINT{1, 0}));
  // Without a transform nothing is converted.
  Gen bare;
  AddPolygon(bare, {Box(0, 0, 1, 1)});
  // The answer is 0 here, not the start position 3 that was passed in.
  EXPECT_EQ(bare.PolygonLineToDevice(1, 0, out.data(), 3), 0);
}

}  // namespace
