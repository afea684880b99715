/*
 * Checks the plane geometry functions (side of a line, intersections, ring orientation, prolonged
 * end rays) against tables of small cases. Where shapely is the reference, LineText writes one
 * input line for each case, AskShapely sends them to a single python run, and row i of the answer
 * belongs to case i, so the row count is asserted before indexing. Two tests take their expected
 * values from shapely and are skipped without it; the polyline crossing and ring orientation tests
 * check hand-written values first and add the comparison when shapely can be imported.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "common/PlaneGeometry.h"
#include "tests/common/ReferenceTools.h"
#include "tests/support/TestSupport.h"

namespace {

using Line = std::vector<FPOINT>;

// The text has no spaces, because the python program splits its input line on white space and
// takes each polyline as one argument: {0.5, 0.25}, {7.75, 3.5} becomes 0.5,0.25;7.75,3.5. With 17
// significant digits a double survives the trip through text unchanged, so both sides compute on
// the same coordinates.
std::string LineText(const Line& line) {
  std::ostringstream s;
  s.precision(17);
  for (std::size_t i = 0; i < line.size(); ++i) {
    s << (i ? ";" : "") << line[i].x << "," << line[i].y;
  }
  return s.str();
}

// Asks shapely, one python run for all lines of input; each input line is
// "<operation> <points a> <points b>" and gives one output line of numbers.
// Operations: "points" (the point coordinates of a ∩ b, x y x y ...), "ccw" (1 or 0 for the
// ring a), "intersects" (1 or 0).
std::vector<std::vector<double>> AskShapely(const std::string& input) {
  // An empty intersection still prints a line, though a blank one, so the answers stay in step
  // with the input. points() flattens multi-part results recursively, and for an overlap it
  // returns the coordinates of the shared stretch.
  static const char* kProgram = R"(
import sys
from shapely.geometry import LineString, LinearRing, Point
def line(t):
    return [tuple(float(v) for v in p.split(',')) for p in t.split(';')]
def points(g):
    if g.is_empty: return []
    if g.geom_type == 'Point': return [(g.x, g.y)]
    if hasattr(g, 'geoms'):
        out = []
        for part in g.geoms: out += points(part)
        return out
    return list(g.coords)
for text in sys.stdin:
    op, *args = text.split()
    if op == 'points':
        pts = points(LineString(line(args[0])).intersection(LineString(line(args[1]))))
        print(' '.join('%.17g %.17g' % p for p in pts))
    elif op == 'ccw':
        print(1 if LinearRing(line(args[0])).is_ccw else 0)
    elif op == 'intersects':
        print(1 if LineString(line(args[0])).intersects(LineString(line(args[1]))) else 0)
)";
  // A failed run is reported without stopping, since gtest's ASSERT macros need a function that
  // returns void. The callers' assertion on the row count then keeps them from indexing into a
  // short answer.
  testsupport::CommandResult r = testsupport::RunPython(kProgram, {}, input);
  EXPECT_EQ(r.exitCode, 0);
  return testsupport::ParseNumberLines(r.out);
}

bool HaveShapely() {
  return testsupport::RunPython("import shapely").exitCode == 0;
}

bool Contains(const Line& points, const FPOINT& p, double tolerance) {
  return std::any_of(points.begin(), points.end(), [&](const FPOINT& q) {
    return std::fabs(q.x - p.x) <= tolerance && std::fabs(q.y - p.y) <= tolerance;
  });
}

TEST(PlaneGeometry, SideOfLine) {
  // The direction a->b is (2, 1), so the sign of 2 * p.y - p.x tells the expected side: (0, 1)
  // gives 2 and so 1, (1, -1) gives -3 and so -1, (4, 2) gives 0.
  const FPOINT a{0, 0}, b{2, 1};
  struct Case {
    FPOINT p;
    int side;
    const char* note;
  } const cases[] = {
      {{0, 1}, 1, "left of a->b with y up"},
      {{1, -1}, -1, "right"},
      {{1, 0.5}, 0, "on the segment"},
      {{4, 2}, 0, "on the line beyond the segment"},
      {{-2, -1}, 0, "on the line before the segment"},
  };
  for (const Case& c : cases) EXPECT_EQ(SideOfLine(c.p, a, b), c.side) << c.note;
}

TEST(PlaneGeometry, IntersectSegmentsAgreesWithShapely) {
  if (!HaveShapely()) GTEST_SKIP() << "python3-shapely missing";
  struct Case {
    Line s1;
    Line s2;
    const char* note;
  } const cases[] = {
      {{{0, 0}, {4, 4}}, {{0, 4}, {4, 0}}, "crossing in the middle"},
      {{{0, 0}, {4, 0}}, {{4, 0}, {6, 3}}, "meeting at an end point"},
      {{{0, 0}, {4, 0}}, {{2, 0}, {2, 5}}, "T: an end on the other's interior"},
      {{{0, 0}, {4, 0}}, {{5, -1}, {5, 1}}, "not reaching"},
      {{{0, 0}, {1, 3}}, {{3, 0}, {-1, 2}}, "oblique"},
      {{{0.5, 0.25}, {7.75, 3.5}}, {{1, 9}, {6.5, -2}}, "fractions"},
  };
  std::string input;
  for (const Case& c : cases) input += "points " + LineText(c.s1) + " " + LineText(c.s2) + "\n";
  auto ref = AskShapely(input);
  ASSERT_EQ(ref.size(), std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    FPOINT out;
    bool hit = IntersectSegments(cases[i].s1.data(), cases[i].s2.data(), out);
    // Shapely prints two numbers for a meeting point and none for a miss; the oblique case meets
    // at (3/7, 9/7). The assertion is fatal so that an empty row is not read below.
    ASSERT_EQ(hit, ref[i].size() == 2) << cases[i].note;
    if (hit) {
      EXPECT_NEAR(out.x, ref[i][0], 1e-12) << cases[i].note;
      EXPECT_NEAR(out.y, ref[i][1], 1e-12) << cases[i].note;
    }
  }
  // Collinear segments, even overlapping ones, have no single point.
  const FPOINT c1[2] = {{0, 0}, {4, 0}};
  // The two share the stretch from x = 2 to x = 4, for which shapely would give two points, so
  // this case is checked by hand outside the table.
  const FPOINT c2[2] = {{2, 0}, {6, 0}};
  FPOINT out;
  EXPECT_FALSE(IntersectSegments(c1, c2, out));
}

TEST(PlaneGeometry, SegmentCrossesPolyline) {
  const Line poly = {{0, 0}, {10, 0}, {10, 10}};
  struct Case {
    FPOINT p1, p2;
    // In this table 0 means no contact, 1 a touch at a single point and 2 a crossing or an
    // overlap. The segment through the corner (10, 0) rates 1 because the polyline's neighbouring
    // vertices, (0, 0) and (10, 10), both lie on the same side of it.
    int expected;
    const char* note;
  } const cases[] = {
      {{5, -5}, {5, 5}, 2, "proper crossing"},
      {{5, -5}, {10, 0}, 1, "ends exactly on a polyline vertex"},
      {{5, -5}, {5, 0}, 1, "ends on a polyline segment"},
      {{2, 0}, {6, 0}, 2, "lies along a polyline segment, overlapping"},
      {{-3, 0}, {0, 0}, 1, "collinear, touching only at the polyline's end"},
      {{0, 1e-9}, {8, 1e-9}, 0, "parallel at a small offset"},
      {{20, 20}, {30, 30}, 0, "far away"},
      {{5, 5}, {5, 5}, 0, "degenerate segment"},
      {{8, -2}, {12, 2}, 1, "through the polyline's corner vertex"},
      {{11, 5}, {12, 5}, 0, "near the polyline but apart"},
  };
  std::string input;
  for (const Case& c : cases) {
    EXPECT_EQ(SegmentCrossesPolyline(c.p1, c.p2, 3, poly.data()), c.expected) << c.note;
    input += "intersects " + LineText({c.p1, c.p2}) + " " + LineText(poly) + "\n";
  }
  // Whether they meet at all agrees with shapely.
  if (!HaveShapely()) return;
  auto ref = AskShapely(input);
  ASSERT_EQ(ref.size(), std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    // Shapely answers yes or no, so telling 1 from 2 rests on the hand-written values above.
    EXPECT_EQ(cases[i].expected != 0, ref[i].at(0) == 1) << cases[i].note;
  }
}

TEST(PlaneGeometry, RingOrientation) {
  struct Case {
    Line ring;
    bool ccw;
    const char* note;
  } const cases[] = {
      {{{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}}, true, "unit square"},
      {{{0, 0}, {0, 1}, {1, 1}, {1, 0}, {0, 0}}, false, "the same square clockwise"},
      {{{0, 0}, {4, 0}, {4, 4}, {2, 1}, {0, 4}, {0, 0}}, true, "concave"},
      {{{0, 0}, {0, 4}, {2, 1}, {4, 4}, {4, 0}, {0, 0}}, false, "concave clockwise"},
      {{{0, 0}, {2, 0}, {4, 0}, {4, 3}, {0, 3}, {0, 0}}, true, "a straight vertex"},
      {{{3, 1}, {4, 4}, {0, 5}, {-2, 2}, {1, -1}, {3, 1}}, true, "irregular, starting mid-edge"},
      {{{139.1, 35.2}, {139.3, 35.25}, {139.2, 35.4}, {139.1, 35.2}}, true, "degrees"},
  };
  std::string input;
  for (const Case& c : cases) {
    // Each ring repeats its first point at the end, and the count includes it: the unit square is
    // passed as 5 points.
    EXPECT_EQ(IsCounterClockwiseRing(c.ring.data(), static_cast<int>(c.ring.size())), c.ccw)
        << c.note;
    input += "ccw " + LineText(c.ring) + "\n";
  }
  if (HaveShapely()) {
    auto ref = AskShapely(input);
    ASSERT_EQ(ref.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
      EXPECT_EQ(cases[i].ccw, ref[i].at(0) == 1) << cases[i].note << " (shapely)";
    }
  }

  // Rings that are not simple or double back are not counter-clockwise.
  const Line figureEight = {{0, 0}, {2, 2}, {2, 0}, {0, 2}, {0, 0}};
  // The turns at the corners are -135, -135, 135 and 135 degrees, which add up to 0, where a
  // simple counter-clockwise ring gives 360.
  EXPECT_FALSE(IsCounterClockwiseRing(figureEight.data(), 5));
  const Line spike = {{0, 0}, {4, 0}, {4, 4}, {4, 6}, {4, 4}, {0, 4}, {0, 0}};
  // The signed area of this ring is still +16, so its sign would suggest counter-clockwise. The
  // result has to be false because of the reversal at (4, 6), where the outline runs back over
  // itself.
  EXPECT_FALSE(IsCounterClockwiseRing(spike.data(), 7));
  // A duplicate point at a corner cancels the turns at both ends of the zero-length edge.
  const Line duplicate = {{0, 0}, {1, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}};
  // Without the repeated (1, 0) this is the unit square from the table, which gives true, so a
  // caller with duplicate points cannot read false as clockwise.
  EXPECT_FALSE(IsCounterClockwiseRing(duplicate.data(), 6));
  const Line tooShort = {{0, 0}, {1, 0}};
  EXPECT_FALSE(IsCounterClockwiseRing(tooShort.data(), 2));
}

TEST(PlaneGeometry, IntersectPolylinesAgreesWithShapely) {
  if (!HaveShapely()) GTEST_SKIP() << "python3-shapely missing";
  // No collinear overlaps here: shapely then gives exactly the contact points.
  struct Case {
    Line a;
    Line b;
    const char* note;
  } const cases[] = {
      {{{0, 0}, {10, 10}}, {{0, 10}, {10, 0}}, "one crossing"},
      {{{0, 0}, {10, 0}, {10, 10}, {0, 10}}, {{5, -5}, {5, 15}}, "two crossings"},
      {{{0, 0}, {5, 5}, {10, 0}}, {{0, 5}, {5, 5}, {10, 5}}, "touching at a vertex of both"},
      {{{0, 0}, {10, 0}}, {{3, 0}, {3, 4}}, "an end of b on a's interior"},
      {{{0, 0}, {10, 0}}, {{0, 5}, {5, 0}, {10, 5}}, "a vertex of b on a's interior"},
      {{{0, 0}, {4, 4}, {8, 0}, {12, 4}}, {{-1, 2}, {13, 2}}, "zigzag crossed three times"},
      {{{0, 0}, {10, 0}}, {{10, 0}, {10, 10}}, "end to end"},
      {{{0.1, 0.2}, {7.3, 5.9}, {1.7, 8.8}}, {{6.6, 0.4}, {0.9, 6.1}, {8.2, 7.7}}, "fractions"},
      {{{0, 0}, {1, 1}}, {{5, 5}, {6, 7}}, "apart"},
  };
  std::string input;
  for (const Case& c : cases) input += "points " + LineText(c.a) + " " + LineText(c.b) + "\n";
  auto ref = AskShapely(input);
  ASSERT_EQ(ref.size(), std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    Line expected;
    // Coordinates come in x y pairs; the zigzag case gives six numbers for (2, 2), (6, 2) and (10,
    // 2). Near-equal points are merged so that expected holds each contact once.
    for (std::size_t k = 0; k + 1 < ref[i].size(); k += 2) {
      FPOINT p{ref[i][k], ref[i][k + 1]};
      if (!Contains(expected, p, 1e-9)) expected.push_back(p);
    }
    int na = static_cast<int>(c.a.size()), nb = static_cast<int>(c.b.size());

    // Mode 0: every contact point once.
    Line all;
    int appended = IntersectPolylines(na, c.a.data(), nb, c.b.data(), all, kIntersectAll);
    EXPECT_EQ(appended, static_cast<int>(all.size())) << c.note;
    // Equal counts together with finding each expected point rule out extra points, without
    // relying on an order that shapely need not share.
    EXPECT_EQ(all.size(), expected.size()) << c.note;
    for (const FPOINT& p : expected) EXPECT_TRUE(Contains(all, p, 1e-9)) << c.note;

    // Mode 1: only the points that are a vertex of neither polyline.
    Line crossings;
    IntersectPolylines(na, c.a.data(), nb, c.b.data(), crossings, kIntersectCrossingsOnly);
    Line proper;
    for (const FPOINT& p : expected) {
      // Contacts at a vertex of either polyline are left out. With b starting at (3, 0) on a's
      // interior nothing remains, while the zigzag keeps its three points because none of them is
      // a vertex.
      if (!Contains(c.a, p, 1e-12) && !Contains(c.b, p, 1e-12)) proper.push_back(p);
    }
    EXPECT_EQ(crossings.size(), proper.size()) << c.note;
    for (const FPOINT& p : proper) EXPECT_TRUE(Contains(crossings, p, 1e-9)) << c.note;
  }
}

TEST(PlaneGeometry, IntersectPolylinesKeepsPointsUnique) {
  const Line a = {{0, 0}, {5, 5}, {10, 0}};
  const Line b = {{0, 5}, {5, 5}, {10, 5}};
  // The shared vertex is found from four segment pairs but appended once.
  Line out = {{1, 1}};
  // The point already in out shows that the return value counts appended points, here 1, and not
  // the vector's size of 2.
  EXPECT_EQ(IntersectPolylines(3, a.data(), 3, b.data(), out, kIntersectAll), 1);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[1], (FPOINT{5, 5}));
  // A point that the vector already holds is not appended again.
  EXPECT_EQ(IntersectPolylines(3, a.data(), 3, b.data(), out, kIntersectAll), 0);
  EXPECT_EQ(out.size(), 2u);
  // Mode 1 drops the touching point.
  Line none;
  EXPECT_EQ(IntersectPolylines(3, a.data(), 3, b.data(), none, kIntersectCrossingsOnly), 0);
  EXPECT_TRUE(none.empty());
}

TEST(PlaneGeometry, IntersectPolylinesForRings) {
  struct Case {
    Line a;
    Line b;
    // A contact at an end of both polylines is dropped in this mode, unless it bounds an overlap:
    // in the same segment case (20, 0) ends both and is kept. An end that touches the interior or
    // an inner vertex of the other polyline is kept too.
    Line expected;
    const char* note;
  } const cases[] = {
      {{{0, 0}, {10, 0}}, {{10, 0}, {10, 10}, {0, 0}}, {}, "only shared end points: nothing"},
      {{{0, 0}, {10, 0}}, {{4, 0}, {14, 0}}, {{10, 0}, {4, 0}}, "collinear overlap: its two ends"},
      {{{0, 0}, {10, 0}}, {{2, 0}, {6, 0}}, {{2, 0}, {6, 0}}, "b inside a"},
      {{{0, 0}, {0, 10}}, {{0, 12}, {0, 3}}, {{0, 10}, {0, 3}}, "vertical overlap"},
      {{{0, 0}, {10, 0}, {20, 0}}, {{10, 0}, {20, 0}}, {{10, 0}, {20, 0}}, "the same segment"},
      {{{-5, 0}, {0, 0}}, {{0, 0}, {7, 0}, {7, 5}}, {}, "collinear, end to end at both ends"},
      {{{-5, 0}, {0, 0}, {0, 5}}, {{0, 0}, {7, 0}}, {{0, 0}}, "collinear touch at a's vertex"},
      {{{0, 0}, {10, 10}}, {{0, 10}, {10, 0}}, {{5, 5}}, "crossing"},
      {{{0, 0}, {10, 0}}, {{3, 0}, {3, 4}}, {{3, 0}}, "touching, not at both ends"},
  };
  for (const Case& c : cases) {
    Line out;
    int n = IntersectPolylines(static_cast<int>(c.a.size()), c.a.data(),
                               static_cast<int>(c.b.size()), c.b.data(), out, kIntersectForRings);
    EXPECT_EQ(n, static_cast<int>(c.expected.size())) << c.note;
    // The vectors are compared element by element, so order matters: for a from 0 to 10 and b from
    // 4 to 14, a's end (10, 0) comes before b's (4, 0).
    EXPECT_EQ(out, c.expected) << c.note;
  }
}

TEST(PlaneGeometry, IntersectEndRay) {
  // b is open at the bottom and has three segments: 0 on x = -10, 1 on y = 5 and 2 on x = -20.
  // Prolonging a line backwards from (0, 0), away from (5, 0), leads along y = 0 through segments
  // 0 and 2.
  const Line b = {{-10, -5}, {-10, 5}, {-20, 5}, {-20, -5}};
  struct Case {
    Line a;
    int mode;
    // A hit lists kind, index, x, y and reserved. In these rows kind 1 is b's first point, 2 its
    // last, 3 an inner vertex and 4 the interior of a segment; index is the segment number for
    // kind 4 and the vertex number otherwise.
    std::vector<RayHit> expected;
    const char* note;
  } const cases[] = {
      {{{0, 0}, {5, 0}}, kRayFromStart,
       {{4, 0, -10, 0, 0}, {4, 2, -20, 0, 0}}, "prolonged start crosses two segments"},
      {{{5, 0}, {0, 0}}, kRayFromEnd,
       {{4, 0, -10, 0, 0}, {4, 2, -20, 0, 0}}, "prolonged end"},
      {{{0, 0}, {0, 0}, {5, 0}}, kRayFromStart,
       {{4, 0, -10, 0, 0}, {4, 2, -20, 0, 0}}, "duplicate start point skipped for the direction"},
      {{{0, 5}, {3, 5}}, kRayFromStart, {{3, 1, -10, 5, 0}, {3, 2, -20, 5, 0}},
       "along b's segment: only its ends, from the segments that are not parallel"},
      {{{0, -5}, {5, -5}}, kRayFromStart, {{1, 0, -10, -5, 0}, {2, 3, -20, -5, 0}},
       "through b's first and last points"},
      {{{0, 15}, {5, 20}}, kRayFromStart, {{3, 1, -10, 5, 0}, {2, 3, -20, -5, 0}},
       "through an inner vertex (recorded once) and b's last point"},
      {{{0, 0}, {-5, 0}}, kRayFromStart, {}, "b lies ahead of the start, not behind it"},
  };
  for (const Case& c : cases) {
    std::vector<RayHit> out;
    int n = IntersectEndRay(static_cast<int>(c.a.size()), c.a.data(), 4, b.data(), out, c.mode);
    ASSERT_EQ(n, static_cast<int>(c.expected.size())) << c.note;
    for (std::size_t i = 0; i < out.size(); ++i) {
      EXPECT_EQ(out[i].kind, c.expected[i].kind) << c.note << " hit " << i;
      EXPECT_EQ(out[i].index, c.expected[i].index) << c.note << " hit " << i;
      EXPECT_NEAR(out[i].x, c.expected[i].x, 1e-12) << c.note << " hit " << i;
      EXPECT_NEAR(out[i].y, c.expected[i].y, 1e-12) << c.note << " hit " << i;
      EXPECT_EQ(out[i].reserved, 0);
    }
  }

  // Another mode appends nothing and returns 0; so does a line without a direction.
  std::vector<RayHit> kept(2, RayHit{4, 0, 0, 0, 0});
  const Line a = {{0, 0}, {5, 0}};
  // The result 0 does not describe the vector, which keeps its two earlier hits, so the return
  // value cannot be taken as the size here.
  EXPECT_EQ(IntersectEndRay(2, a.data(), 4, b.data(), kept, 3), 0);
  EXPECT_EQ(kept.size(), 2u);
  const Line still = {{1, 1}, {1, 1}};
  EXPECT_EQ(IntersectEndRay(2, still.data(), 4, b.data(), kept, kRayFromStart), 0);
  EXPECT_EQ(kept.size(), 2u);
  // Otherwise the count includes what the vector held.
  EXPECT_EQ(IntersectEndRay(2, a.data(), 4, b.data(), kept, kRayFromStart), 4);
}

}  // namespace
