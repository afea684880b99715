// Polygon geometry of the user layer: label points (checked with shapely), self-crossings
// of polylines (against shapely's noding), the cut line and the split of a polygon.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "common/PlaneGeometry.h"
#include "common/PointArray.h"
#include "layers/Gen.h"
#include "layers/GenUndo.h"
#include "platform/UiServices.h"
#include "tests/layers/LayerFixtures.h"
#include "tests/support/TestSupport.h"

namespace {

using layerfixtures::Box;
using layerfixtures::MakeLine;

// Appends the rings as lines first, because the polygon refers to them by line number. With
// several rings MakeRegion works out which are regions and which are holes; a single ring is
// simply one region. Returns the polygon's index, counted from 1.
int AddPolygon(Gen& layer, const std::vector<std::vector<FPOINT>>& rings) {
  GenPolygon polygon;
  for (const auto& ring : rings) polygon.lines.push_back(layer.AppendLine(MakeLine(0, ring)));
  const int index = layer.AppendPolygon(polygon);
  layer.UpdatePolygonExtent(index);
  if (rings.size() > 1) {
    layer.MakeRegion(index);
  } else {
    layer.Polygon(index).ringsPerRegion = {1};
  }
  return index;
}

// 17 significant digits are enough to bring a double back unchanged, so shapely judges the very
// coordinates the layer used and not rounded ones.
std::string RingText(const std::vector<FPOINT>& ring) {
  std::ostringstream out;
  out.precision(17);
  for (const FPOINT& p : ring) out << p.x << ',' << p.y << ' ';
  return out.str();
}

// One line per polygon: its rings separated by ';', then '|' and the point. Prints 1 when
// shapely finds the point strictly inside, 0 otherwise.
const char* const kContainsProgram = R"(
import sys
from shapely.geometry import Polygon, Point
for line in sys.stdin:
    rings, point = line.rstrip('\n').split('|')
    rings = [[tuple(map(float, p.split(','))) for p in r.split()] for r in rings.split(';')]
    x, y = map(float, point.split())
    print(1 if Polygon(rings[0], rings[1:]).contains(Point(x, y)) else 0)
)";

// Builds all shapes in one layer, asks shapely about all label points in a single run, then
// repeats the inside test with the layer's own IsInsideRegion, before and after a save and load.
// Two independent checks keep an error in the layer's own test from hiding a wrong label.
TEST(GenPolygonGeometry, LabelPointsLieInsideTheirPolygons) {
  // U shape (its box centre lies in the notch), a square with a hole over its centre, an
  // L, and a ring with two holes beside the centre.
  const std::vector<std::vector<std::vector<FPOINT>>> shapes = {
      {{{0, 0}, {10, 0}, {10, 10}, {7, 10}, {7, 3}, {3, 3}, {3, 10}, {0, 10}, {0, 0}}},
      {Box(0, 0, 10, 10), Box(2, 2, 8, 8)},
      {{{0, 0}, {10, 0}, {10, 1}, {1, 1}, {1, 10}, {0, 10}, {0, 0}}},
      {Box(139.0, 35.0, 139.4, 35.2), Box(139.05, 35.05, 139.19, 35.15), Box(139.21, 35.05, 139.35, 35.15)},
      // A hole whose edges fall on samples of the centre row and column.
      {Box(0, 0, 10, 10), Box(2.5, 2.5, 7.5, 7.5)},
  };
  Gen layer;
  layer.SetGeometryKind(kKindPolygon);
  std::string input;
  for (const auto& rings : shapes) {
    const int index = AddPolygon(layer, rings);
    layer.MakePolygonLabelPoint(index);
    const GenPolygon& p = layer.Polygon(index);
    std::string line;
    // The separator goes in front of every ring but the first, since the Python side splits at ';'
    // and would trip over an empty ring.
    for (std::size_t r = 0; r < rings.size(); ++r) line += (r ? ";" : "") + RingText(rings[r]);
    std::ostringstream point;
    point.precision(17);
    point << p.labelX << ' ' << p.labelY;
    input += line + "|" + point.str() + "\n";
  }
  const testsupport::CommandResult result = testsupport::RunPython(kContainsProgram, {}, input);
  // The exit code comes first: if Python or shapely could not run, the comparison of the output
  // would say nothing about the labels.
  ASSERT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.out, "1\n1\n1\n1\n1\n");
  // Saved and opened again, every label still lies inside its polygon and in no hole.
  layerfixtures::AddRecords(layer, static_cast<int>(shapes.size()), "面");
  testsupport::TempDir dir;
  const std::string path = (dir / "labels.gen").string();
  ASSERT_EQ(layer.Save(path), kResultSuccess);
  Gen back;
  ASSERT_EQ(back.Load(path), kResultSuccess);
  ASSERT_EQ(back.PolygonRecordCount(), static_cast<int>(shapes.size()));
  for (int i = 1; i <= back.PolygonRecordCount(); ++i) {
    const GenPolygon& p = back.Polygon(i);
    // The coordinates come from the reopened polygon and are tested against its own rings; the
    // next line tests the same kind of point in the layer that was saved.
    EXPECT_EQ(back.IsInsideRegion({p.labelX, p.labelY}, p, 0, 0), 1) << "polygon " << i << " reopened";
    EXPECT_EQ(layer.IsInsideRegion({p.labelX, p.labelY}, layer.Polygon(i), 0, 0), 1) << "polygon " << i;
  }
  // The U: the centre row has six inside samples, the centre column three; the middle
  // of the row is its third sample.
  EXPECT_DOUBLE_EQ(layer.Polygon(1).labelX, 2.5);
  // The numbers fit samples at 0.5, 1.5 and so on to 9.5. On the row y = 5 those inside the U are
  // 0.5, 1.5, 2.5, 7.5, 8.5 and 9.5, and the third is 2.5. The column x = 5 has 0.5, 1.5 and 2.5
  // below the notch.
  EXPECT_DOUBLE_EQ(layer.Polygon(1).labelY, 5.0);
  // The holed square: row and column tie at four; the row wins.
  EXPECT_DOUBLE_EQ(layer.Polygon(2).labelX, 1.5);
  // On the row y = 5 the samples 0.5, 1.5, 8.5 and 9.5 lie outside the hole; the second of the
  // four is 1.5. For an even number the lower of the two middle samples is taken.
  EXPECT_DOUBLE_EQ(layer.Polygon(2).labelY, 5.0);
}

TEST(GenPolygonGeometry, LabelGoesToTheLargestRegion) {
  // Region 1 of area 5; region 2 of area 7 with a hole of 3, so 4 net.
  Gen layer;
  layer.SetGeometryKind(kKindPolygon);
  GenPolygon p;
  p.lines = {layer.AppendLine(MakeLine(0, Box(0, 0, 5, 1))),
             layer.AppendLine(MakeLine(0, Box(10, 0, 17, 1))),
             layer.AppendLine(MakeLine(0, Box(11, 0.1, 14.75, 0.9)))};
  // One ring for the first region and two for the second. The entries are used up in the order of
  // the lines, outer ring before its hole.
  p.ringsPerRegion = {1, 2};
  const int index = layer.AppendPolygon(p);
  layer.UpdatePolygonExtent(index);
  layer.MakePolygonLabelPoint(index);
  const GenPolygon& q = layer.Polygon(index);
  // The hole is 3.75 * 0.8 = 3, so region 2 counts 7 - 3 = 4 against 5 and the label goes to
  // region 1, although the outer ring of region 2 is the larger one.
  EXPECT_GT(q.labelX, 0);
  EXPECT_LT(q.labelX, 5);
  EXPECT_GT(q.labelY, 0);
  EXPECT_LT(q.labelY, 1);
  // The hole made smaller: region 2 now has the larger area and takes the label.
  layer.Line(3).points = Box(11, 0.4, 12, 0.6);
  // The hole is now 1 * 0.2 = 0.2, so region 2 counts 6.8 against 5. The label does not follow a
  // change of the lines by itself; it has to be made again.
  layer.MakePolygonLabelPoint(index);
  EXPECT_GT(layer.Polygon(index).labelX, 10);
}

TEST(GenPolygonGeometry, LabelFallsBackToTheFirstVertex) {
  // A ring of two points contains nothing: no sample and no outward step is inside it.
  Gen layer;
  layer.SetGeometryKind(kKindPolygon);
  const int index = AddPolygon(layer, {{{3, 1}, {7, 5}}});
  // Must be in place before the label is made, because it records the message that the call shows.
  platform::ScopedRecordingUi ui;
  layer.MakePolygonLabelPoint(index);
  EXPECT_EQ(layer.Polygon(index).labelX, 3.0);
  EXPECT_EQ(layer.Polygon(index).labelY, 1.0);
  // Exactly one message is expected, and it names the polygon by its number. The label still gets
  // a value, the first vertex (3, 1).
  ASSERT_EQ(ui.shown().size(), 1u);
  EXPECT_NE(ui.shown()[0].text.find("ポリゴン(1)のCentroidを生成できませんでした。"),
            std::string::npos);
}

// --- Self-crossings ------------------------------------------------------------------------

TEST(GenPolygonGeometry, SelfCrossingCases) {
  // Mode 1 is for cut lines and mode 2 for rings. They differ in touches: a vertex lying on
  // another segment, or two segments starting at one point, is reported in ring mode and ignored
  // in cut mode.
  struct Case {
    std::vector<FPOINT> line;
    int mode;
    std::vector<FPOINT> expected;
    const char* note;
  };
  const Case kCases[] = {
      {{{0, 0}, {10, 10}, {10, 0}, {0, 10}}, 1, {{5, 5}}, "a bow tie"},
      {{{0, 0}, {10, 10}, {10, 0}, {0, 10}}, 2, {{5, 5}}, "a bow tie, ring mode"},
      {{{0, 0}, {10, 0}, {5, 5}, {5, 0}, {5, -5}}, 1, {}, "a vertex touching a segment"},
      {{{0, 0}, {10, 0}, {5, 5}, {5, 0}, {5, -5}}, 2, {{5, 0}}, "the touch in ring mode"},
      {{{0, 0}, {10, 0}, {10, 5}, {2, 0}, {-5, 0}}, 1, {{0, 0}, {2, 0}},
       "collinear overlap: its end points"},
      {{{0, 0}, {10, 0}, {10, 5}, {2, 0}, {-5, 0}}, 2, {{2, 0}, {0, 0}},
       "collinear overlap, ring mode"},
      {{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}, 2, {}, "a simple ring closes without crossing"},
      {{{0, 0}, {4, 0}, {0, 0}}, 1, {{0, 0}}, "a three-point polyline back to its start"},
      {{{0, 0}, {5, 5}, {0, 0}, {5, -5}}, 2, {{0, 0}}, "two segments starting at one point"},
      {{{0, 0}, {5, 5}, {0, 0}, {5, -5}}, 1, {}, "the same, cut mode"},
  };
  for (const Case& c : kCases) {
    std::vector<FPOINT> out;
    FindSelfCrossings(static_cast<int>(c.line.size()), c.line.data(), out, c.mode);
    // The order of the points counts too: the collinear overlap between x = 0 and x = 2 yields its
    // ends as (0, 0), (2, 0) in mode 1 and the other way round in mode 2.
    EXPECT_EQ(out, c.expected) << c.note;
  }
  std::vector<FPOINT> out{{5, 5}};
  const std::vector<FPOINT> bowTie{{0, 0}, {10, 10}, {10, 0}, {0, 10}};
  FindSelfCrossings(4, bowTie.data(), out, 1);
  EXPECT_EQ(out.size(), 1u) << "a point already listed is not added again";
}

// Prints, per input polyline, whether shapely finds it simple and the points where its
// noded linework has three or more ends (the self-crossings), one "x y" per line.
const char* const kCrossingsProgram = R"(
import sys
from collections import Counter
from shapely.geometry import LineString
from shapely.ops import unary_union
for line in sys.stdin:
    pts = [tuple(map(float, p.split(','))) for p in line.split()]
    ls = LineString(pts)
    parts = unary_union(ls)
    geoms = getattr(parts, 'geoms', [parts])
    ends = Counter()
    for g in geoms:
        ends[g.coords[0]] += 1
        ends[g.coords[-1]] += 1
    crossings = sorted(p for p, n in ends.items() if n >= 3)
    print('simple' if ls.is_simple else 'complex', len(crossings), ' '.join('%.12f,%.12f' % p for p in crossings))
)";

TEST(GenPolygonGeometry, SelfCrossingsMatchShapely) {
  // A fixed seed gives the same 60 polylines on every run with the same standard library, so a
  // failure can be repeated.
  std::mt19937 random(20261216);
  std::uniform_real_distribution<double> coordinate(0.0, 100.0);
  std::uniform_int_distribution<int> length(3, 12);
  std::vector<std::vector<FPOINT>> lines;
  std::string input;
  for (int k = 0; k < 60; ++k) {
    std::vector<FPOINT> line(static_cast<std::size_t>(length(random)));
    // Random real coordinates make touches, overlaps and triple points practically impossible.
    // What remains are plain crossings, on which shapely's count of line ends and mode 1 agree.
    for (FPOINT& p : line) p = {coordinate(random), coordinate(random)};
    input += RingText(line) + "\n";
    lines.push_back(line);
  }
  const testsupport::CommandResult result = testsupport::RunPython(kCrossingsProgram, {}, input);
  ASSERT_EQ(result.exitCode, 0);
  std::istringstream output(result.out);
  int complexCount = 0;
  for (const auto& line : lines) {
    std::string simple;
    std::size_t count = 0;
    // Each answer is the word simple or complex, the number of crossings and then that many "x,y"
    // pairs. A missing answer ends the test here, before the remaining lines are compared with the
    // wrong results.
    ASSERT_TRUE(output >> simple >> count);
    std::vector<FPOINT> expected(count);
    for (FPOINT& p : expected) {
      char comma = 0;
      output >> p.x >> comma >> p.y;
    }
    std::vector<FPOINT> out;
    FindSelfCrossings(static_cast<int>(line.size()), line.data(), out, 1);
    EXPECT_EQ(out.empty(), simple == "simple") << RingText(line);
    ASSERT_EQ(out.size(), count) << RingText(line);
    // The two sides list their crossings in different orders, so each expected point is looked for
    // among all found ones. The tolerance of 1e-7 covers the separate calculations and the
    // printing to 12 decimals.
    for (const FPOINT& e : expected) {
      bool matched = false;
      for (const FPOINT& p : out) matched |= std::fabs(p.x - e.x) < 1e-7 && std::fabs(p.y - e.y) < 1e-7;
      EXPECT_TRUE(matched) << "shapely's crossing " << e.x << "," << e.y << " in " << RingText(line);
    }
    if (!out.empty()) ++complexCount;
  }
  // Without this the test could pass on polylines that hardly ever cross, and would then prove
  // little.
  EXPECT_GT(complexCount, 10) << "the sample should hold many crossing polylines";
}

// --- Cut lines and splits --------------------------------------------------------------------

TEST(GenPolygonGeometry, CutLines) {
  Gen layer;
  layer.SetGeometryKind(kKindPolygon);
  AddPolygon(layer, {Box(0, 0, 10, 10)});
  // 100 pixels per map unit. Tolerances for lying on a line are measured in pixels, so the scale
  // has to be set before any contact is tested.
  layer.SetScaleOffset(100, 100, 0, 0);
  struct Case {
    std::vector<FPOINT> drawn;
    FPOINT contacts[2];
    bool usable;
    std::vector<FPOINT> cut;
    const char* note;
  };
  const Case kCases[] = {
      {{{0, 0}, {10, 0}}, {{0, 0}, {10, 0}}, false, {{0, 0}, {10, 0}}, "along an edge"},
      {{{0, 0}, {0, 10}}, {{0, 0}, {0, 10}}, false, {{0, 0}, {0, 10}},
       "along the edge across the closing vertex"},
      {{{10, 0}, {0, 10}}, {{10, 0}, {0, 10}}, true, {{10, 0}, {0, 10}}, "between two far vertices"},
      {{{-2, 5}, {12, 5}}, {{0, 5}, {10, 5}}, true, {{0, 5}, {10, 5}}, "straight through"},
      {{{0, 5}, {-5, 5}, {-5, 8}, {0, 8}}, {{0, 5}, {0, 8}}, false,
       {{0, 5}, {-5, 5}, {-5, 8}, {0, 8}}, "runs outside between the contacts"},
      {{{-1, 2}, {5, 2}, {5, 8}, {11, 8}}, {{0, 2}, {10, 8}}, true,
       {{0, 2}, {5, 2}, {5, 8}, {10, 8}}, "a bent cut"},
  };
  for (const Case& c : kCases) {
    GenLine drawn = MakeLine(0, c.drawn);
    std::vector<FPOINT> cut;
    EXPECT_EQ(layer.makeSplitPolArc(drawn, c.contacts, 1, cut), c.usable) << c.note;
    // The cut is compared in the refused cases as well: it is filled in even when it runs along an
    // edge or outside the polygon.
    EXPECT_EQ(cut, c.cut) << c.note;
  }
  GenLine drawn = MakeLine(0, {{-2, 5}, {12, 5}});
  const FPOINT wrong[2] = {{0, 5}, {50, 50}};
  std::vector<FPOINT> cut;
  EXPECT_FALSE(layer.makeSplitPolArc(drawn, wrong, 1, cut)) << "one contact off the line";
  EXPECT_FALSE(layer.makeSplitPolArc(drawn, wrong, 7, cut)) << "no such ring line";
}

// Measures the first line of the polygon only, which is the whole polygon as long as it has one
// ring, as both halves of the splits below do.
double RingArea(const Gen& layer, int polygon) {
  const GenLine& ring = layer.Line(layer.Polygon(polygon).lines.front());
  return PolygonArea(ring.points.data(), ring.VertexCount());
}

TEST(GenPolygonGeometry, SplitKeepsTheVertexZeroSideOrTheFirstPart) {
  struct Case {
    FPOINT contacts[2];
    std::vector<FPOINT> kept;
    std::vector<FPOINT> split;
    const char* note;
  };
  const Case kCases[] = {
      {{{0, 5}, {10, 5}},
       {{0, 0}, {10, 0}, {10, 5}, {0, 5}, {0, 0}},
       {{10, 5}, {10, 10}, {0, 10}, {0, 5}, {10, 5}},
       "contacts inside two segments: the old polygon keeps vertex 0"},
      {{{0, 0}, {10, 10}},
       {{0, 0}, {10, 0}, {10, 10}, {0, 0}},
       {{10, 10}, {0, 10}, {0, 0}, {10, 10}},
       "first contact at vertex 0: the old polygon keeps vertex 0 to the second contact"},
  };
  for (const Case& c : kCases) {
    Gen layer;
    layer.SetGeometryKind(kKindPolygon);
    AddPolygon(layer, {Box(0, 0, 10, 10)});
    layerfixtures::AddRecords(layer, 1, "面");
    // An id that differs from the polygon's index, so that the check on the new polygon can tell
    // an inherited id from a number given by position.
    layer.Polygon(1).id = 17;
    layer.SetScaleOffset(100, 100, 0, 0);
    const std::string before = layerfixtures::Picture(layer);
    const std::vector<FPOINT> cut{c.contacts[0], c.contacts[1]};
    // splitPolExec records its changes in the open undo group, so the group is begun before the
    // split; Replay below then takes back the whole split at once.
    layer.Undo().BeginGroup("ポリゴン分割", true);
    ASSERT_TRUE(layer.splitPolExec(1, cut, c.contacts)) << c.note;
    ASSERT_EQ(layer.PolygonRecordCount(), 2) << c.note;
    EXPECT_EQ(layer.Line(1).points, c.kept) << c.note;
    EXPECT_EQ(layer.Line(layer.Polygon(2).lines.front()).points, c.split) << c.note;
    EXPECT_EQ(layer.Polygon(2).id, 17) << c.note;
    EXPECT_EQ(layer.Attributes().at(2).fields[kAttrTitle], "面1") << c.note;
    // The halves must fill the square without gap or overlap: 10 * 5 twice in the first case, two
    // triangles of 50 in the second.
    EXPECT_DOUBLE_EQ(RingArea(layer, 1) + RingArea(layer, 2), 100.0) << c.note;
    for (int p : {1, 2}) {
      const GenLine& ring = layer.Line(layer.Polygon(p).lines.front());
      EXPECT_TRUE(PointInPolygon({layer.Polygon(p).labelX, layer.Polygon(p).labelY},
                                 ring.VertexCount(), ring.points.data()))
          << c.note << ": label of polygon " << p;
    }
    std::vector<FRECT> rects;
    std::vector<int> restored, removed;
    int objects = 0, rows = 0;
    ASSERT_TRUE(layer.Undo().Replay(rects, restored, removed, objects, rows)) << c.note;
    EXPECT_EQ(layer.Line(1).points, Box(0, 0, 10, 10)) << c.note << ": undone";
    // Undo does not remove the record of the new polygon but leaves it in place as deleted, so
    // polygon 2 can still be read here.
    EXPECT_EQ(layer.Polygon(2).state, kStateDeleted) << c.note << ": undone";
    (void)before;
  }
}

TEST(GenPolygonGeometry, LinesIdsAndLocations) {
  Gen layer;
  layer.SetGeometryKind(kKindPolygon);
  AddPolygon(layer, {Box(0, 0, 1, 1)});
  AddPolygon(layer, {Box(2, 0, 3, 1), Box(2.2, 0.2, 2.8, 0.8)});
  layer.Polygon(1).id = 40;
  layer.Polygon(2).id = 12;
  EXPECT_EQ(layer.FindPolygonUsingLine(1), 1);
  EXPECT_EQ(layer.FindPolygonUsingLine(3), 2);
  EXPECT_EQ(layer.FindPolygonUsingLine(9), 0);
  EXPECT_EQ(layer.GetMaxObjectId(), 40);
  layer.Polygon(1).state = kStateDeleted;
  EXPECT_EQ(layer.GetMaxObjectId(), 40) << "deleted records count";
  EXPECT_EQ(layer.FindPolygonUsingLine(1), 0) << "a deleted polygon uses no line";

  Gen texts;
  texts.SetGeometryKind(kKindText);
  GenText t;
  t.id = 5;
  texts.AppendText(t);
  EXPECT_EQ(texts.GetMaxObjectId(), 0);

  layer.SetScaleOffset(100, 100, 0, 0);
  int index = -1;
  EXPECT_EQ(layer.LocateOnLine({0, 0}, 1, index), kOnFirstVertex);
  // The box runs (0, 0), (1, 0), (1, 1), (0, 1) and back, so (1, 1) is vertex 2, counted from 0.
  // On a segment the index is that of its starting vertex.
  EXPECT_EQ(layer.LocateOnLine({1, 1}, 1, index), kOnInnerVertex);
  EXPECT_EQ(index, 2);
  EXPECT_EQ(layer.LocateOnLine({0.5, 0.004}, 1, index), kOnSegment) << "0.4 px off";
  EXPECT_EQ(index, 0);
  // At 100 pixels per unit 0.02 is 2 pixels, beyond the tolerance, while 0.004 above was 0.4
  // pixels and still on the line.
  EXPECT_EQ(layer.LocateOnLine({0.5, 0.02}, 1, index), kOnNothing) << "2 px off";
  EXPECT_EQ(layer.LocateOnLine({0, 0}, 99, index), kOnNothing);

  std::vector<FPOINT> out;
  EXPECT_EQ(layer.IntersectLines(1, 2, out, kIntersectAll), 0);
  // Moved over the first square, the ring crosses it at (1, 0.5) and (0.5, 1).
  layer.Line(2).points = Box(0.5, 0.5, 1.5, 1.5);
  EXPECT_EQ(layer.IntersectLines(1, 2, out, kIntersectAll), 2);
}

}  // namespace
