/*
 * Exercises the hit testing and clipping that KivData does against one rectangle, its view extent.
 * SetHitRect derives that rectangle from a centre and a tolerance in pixels, while SetViewExtent
 * gives it directly, and clipping, segment distance and label search then work against it. The
 * scales have to be set before SetHitRect, because the tolerance is divided by them. Locating a
 * point on a polyline and collecting crossings start from the scales alone. One test checks the
 * distances against Shapely, run in a Python process.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "layers/KivData.h"
#include "tests/support/TestSupport.h"

namespace {

// A view without offsets: device = (sx·x, −sy·y).
void SetScales(KivData& layer, double sx, double sy) { layer.SetScaleOffset(sx, sy, 0, 0); }

// Half the tolerance over the scale gives the half width: 16 px at 10000 px per unit is 8 / 10000
// = 0.0008 in x, and at 12000 it is 8 / 12000 in y. SetHitRect returns the squared half diagonal,
// so a corner of the rectangle is still within that radius.
TEST(HitGeometry, ToleranceInMapUnits) {
  // Scales of a view at about 35 degrees north: in degrees x and y differ, in Web
  // Mercator metres they are equal. Expectations by hand from half the tolerance over the
  // scale on each axis.
  struct Case {
    double sx, sy, pixels;
    double hx, hy;
    const char* note;
  };
  static const Case kCases[] = {
      {10000, 12000, 16, 0.0008, 16.0 / 24000, "degrees, large scale, 16 px"},
      {100, 125, 12, 0.06, 0.048, "degrees, small scale, 12 px"},
      {0.5, 0.5, 12, 12, 12, "Web Mercator, 2 m per pixel"},
      {0.002, 0.002, 8, 2000, 2000, "Web Mercator, 500 m per pixel"},
      {1, 1, 0.9, 0.45, 0.45, "a point on a polyline"},
  };
  for (const Case& c : kCases) {
    KivData layer;
    SetScales(layer, c.sx, c.sy);
    const FPOINT centre{139.75, 35.68};
    const double r2 = layer.SetHitRect(centre, c.pixels);
    // The expected values run from about 1e-6 to 8,000,000. The factor (1 + r2) lets the bound
    // grow with large values, where a fixed 1e-12 would be finer than a double can hold, and keeps
    // it from vanishing for small ones.
    EXPECT_NEAR(r2, c.hx * c.hx + c.hy * c.hy, 1e-12 * (1 + r2)) << c.note;
    const FRECT& e = layer.ViewExtent();
    EXPECT_NEAR(e.xmin, centre.x - c.hx, 1e-12 * (1 + c.hx)) << c.note;
    EXPECT_NEAR(e.xmax, centre.x + c.hx, 1e-12 * (1 + c.hx)) << c.note;
    EXPECT_NEAR(e.ymin, centre.y - c.hy, 1e-12 * (1 + c.hy)) << c.note;
    EXPECT_NEAR(e.ymax, centre.y + c.hy, 1e-12 * (1 + c.hy)) << c.note;

    // On the screen the square is the tolerance wide: device points just inside half of
    // it around the centre are inside, just beyond it outside.
    double cx = 0, cy = 0;
    // The probes below are offsets from this device position, so a failed conversion (anything but
    // 1) ends the test.
    ASSERT_EQ(layer.WorldToDeviceF(centre, cx, cy), 1);
    // Two percent on either side keeps rounding from deciding the result: for 16 px the edge is at
    // 8 and the probes are at 7.84 and 8.16.
    const double in = c.pixels / 2 * 0.98;
    const double out = c.pixels / 2 * 1.02;
    // The diagonal probes tell a square from a circle: (7.84, 7.84) is about 11.1 px from the
    // centre and still inside. The outer probes leave the square along one axis alone.
    for (const auto& [dx, dy, inside] : {std::tuple{in, in, true}, std::tuple{-in, -in, true},
                                         std::tuple{out, 0.0, false}, std::tuple{0.0, -out, false}}) {
      FPOINT w;
      ASSERT_EQ(layer.DeviceFToWorld(cx + dx, cy + dy, w), 1);
      // A clip code of 0 means inside the rectangle with no side crossed.
      EXPECT_EQ(layer.ClipCode(w) == 0, inside) << c.note << " at " << dx << "," << dy;
    }
  }
}

// A hit needs a segment of some length that at least touches the rectangle. The clipped result may
// shrink to a point, as for the end on the corner, but an input of zero length is a miss even when
// it lies inside. The segment past the corner misses because at x = 0 it is already at y = 10.5.
TEST(HitGeometry, ClipToTheHitRectangle) {
  struct Case {
    FPOINT a, b;
    bool hits;
    // Expected clipped ends, in the direction of the input; left empty for a miss, where they are
    // not compared.
    FPOINT ca, cb;
    const char* note;
  };
  // The rectangle is (0, 0)-(10, 10).
  static const Case kCases[] = {
      {{-5, 5}, {15, 5}, true, {0, 5}, {10, 5}, "through, left to right"},
      {{15, 5}, {-5, 5}, true, {10, 5}, {0, 5}, "direction kept"},
      {{5, 5}, {5, 20}, true, {5, 5}, {5, 10}, "first end inside"},
      {{-5, -5}, {15, 15}, true, {0, 0}, {10, 10}, "diagonal through two corners"},
      {{-1, 9}, {1, 12}, false, {}, {}, "passes outside the corner"},
      {{-5, -1}, {15, -1}, false, {}, {}, "both below"},
      {{10, -5}, {10, 15}, true, {10, 0}, {10, 10}, "along the right edge: touching counts"},
      {{-5, 10}, {0, 10}, true, {0, 10}, {0, 10}, "ends on the corner"},
      {{5, 5}, {5, 5}, false, {}, {}, "zero length, inside"},
      {{2, 3}, {4, 6}, true, {2, 3}, {4, 6}, "wholly inside"},
  };
  for (const Case& c : kCases) {
    KivData layer;
    SetScales(layer, 1, 1);
    layer.SetViewExtent(FRECT{0, 0, 10, 10});
    // Starting values outside the rectangle, so ends that were not written cannot pass for a
    // clipped result.
    FPOINT a{-99, -99}, b{-99, -99};
    ASSERT_EQ(layer.ClipSegmentToHitRect(c.a, c.b, a, b), c.hits) << c.note;
    // The yes-or-no query must agree with the clipping, including for touching and zero-length
    // segments.
    EXPECT_EQ(layer.SegmentHitsRect(c.a, c.b), c.hits) << c.note;
    if (!c.hits) continue;
    EXPECT_NEAR(a.x, c.ca.x, 1e-12) << c.note;
    EXPECT_NEAR(a.y, c.ca.y, 1e-12) << c.note;
    EXPECT_NEAR(b.x, c.cb.x, 1e-12) << c.note;
    EXPECT_NEAR(b.y, c.cb.y, 1e-12) << c.note;
  }
}

// The rectangle decides whether there is a distance at all, and the distance itself is then taken
// to the unclipped segment. The value -1 can stand for "none" because a squared distance is not
// negative.
TEST(HitGeometry, SegmentDistanceEdgeCases) {
  KivData layer;
    SetScales(layer, 1, 1);
  layer.SetViewExtent(FRECT{0, 0, 10, 10});
  FPOINT n;
  EXPECT_EQ(layer.SegmentDistanceSq({5, 5}, {5, 5}, {5, 5}, &n), -1.0)
      << "a segment of length zero never touches the rectangle";
  EXPECT_EQ(layer.SegmentDistanceSq({5, 5}, {20, 0}, {20, 10}, &n), -1.0)
      << "outside the rectangle: no distance";
  // Measured to the whole segment: the nearest point (12, 5) lies outside the rectangle.
  EXPECT_DOUBLE_EQ(layer.SegmentDistanceSq({14, 5}, {5, 5}, {12, 5}, &n), 4.0);
  // The point clipped to the rectangle would be (10, 5), with a squared distance of 16 instead of
  // 4.
  EXPECT_EQ(n, (FPOINT{12, 5}));
  // The projection falls 2 units before the start, so the distance goes to (5, 5): 2² + 4² = 20.
  EXPECT_DOUBLE_EQ(layer.SegmentDistanceSq({3, 1}, {5, 5}, {12, 5}, &n), 20.0);
  EXPECT_EQ(n, (FPOINT{5, 5})) << "projection before the start takes the start";
}

// Seventeen significant digits bring a double back unchanged from text, so Shapely computes with
// the same coordinates as the layer.
std::string Num(double v) {
  std::ostringstream s;
  s.precision(17);
  s << v;
  return s.str();
}

// Random segments are sent to Shapely in one batch, and its squared distance and nearest point are
// compared with those of SegmentDistanceSq. The samples are kept in a vector because the answers
// come back as lines in the same order.
TEST(HitGeometry, SegmentDistanceAgreesWithShapely) {
  // Without a working Python and shapely the comparison is skipped and not counted as a failure.
  if (testsupport::RunPython("import shapely").exitCode != 0) GTEST_SKIP() << "no shapely";
  // A fixed seed gives the same samples on each run with the same library.
  std::mt19937 random(6);
  std::uniform_real_distribution<double> coord(-50, 50);
  struct Sample {
    FPOINT p, a, b;
  };
  std::vector<Sample> samples;
  std::string input;
  for (int i = 0; i < 200; ++i) {
    Sample s{{coord(random), coord(random)}, {coord(random), coord(random)},
             {coord(random), coord(random)}};
    // Every tenth segment is 0.001 long, where the projection divides by a squared length of only
    // 1e-6.
    if (i % 10 == 0) s.b = {s.a.x, s.a.y + 1e-3};  // short segments too
    samples.push_back(s);
    input += Num(s.p.x) + " " + Num(s.p.y) + " " + Num(s.a.x) + " " + Num(s.a.y) + " " +
             Num(s.b.x) + " " + Num(s.b.y) + "\n";
  }
  // Reads six numbers per line and answers with three: the squared distance and the nearest point,
  // again with 17 digits.
  static const char* kProgram = R"(
import sys
from shapely.geometry import LineString, Point
for text in sys.stdin:
    px, py, ax, ay, bx, by = map(float, text.split())
    line = LineString([(ax, ay), (bx, by)])
    p = Point(px, py)
    n = line.interpolate(line.project(p))
    print('%.17g %.17g %.17g' % (line.distance(p) ** 2, n.x, n.y))
)";
  const testsupport::CommandResult r = testsupport::RunPython(kProgram, {}, input);
  ASSERT_EQ(r.exitCode, 0);
  std::istringstream lines(r.out);
  KivData layer;
    SetScales(layer, 1, 1);
  for (const Sample& s : samples) {
    double d2 = 0, nx = 0, ny = 0;
    // Stops at the first missing or unreadable answer, since later samples would be compared with
    // the wrong lines.
    ASSERT_TRUE(lines >> d2 >> nx >> ny);
    // At scale 1 the square reaches 500 units from the point, while coordinates differ by at most
    // 100. Without it many segments would miss the rectangle and give -1.
    layer.SetHitRect(s.p, 1000);  // a square that holds every sample
    FPOINT n;
    const double got = layer.SegmentDistanceSq(s.p, s.a, s.b, &n);
    EXPECT_NEAR(got, d2, 1e-9 * (1 + d2));
    EXPECT_NEAR(n.x, nx, 1e-9);
    EXPECT_NEAR(n.y, ny, 1e-9);
  }
}

TEST(HitGeometry, LocatePointOnPolyline) {
  struct Case {
    double scale;
    std::vector<FPOINT> line;
    FPOINT point;
    int where;
    int index;
    const char* note;
  };
  const std::vector<FPOINT> ring{{0, 0}, {10, 0}, {10, 10}, {0, 0}};
  const std::vector<FPOINT> line{{0, 0}, {10, 0}, {20, 0}};
  const Case kCases[] = {
      {1, ring, {0, 0}, kOnFirstVertex, 0, "closed ring: the first match wins"},
      {1, line, {20, 0}, kOnLastVertex, 2, "last vertex"},
      {1, line, {10, 0}, kOnInnerVertex, 1, "inner vertex"},
      {1, line, {15, 0.3}, kOnSegment, 1, "within 0.9 px of segment 1"},
      {1, line, {15, 0.5}, kOnNothing, -1, "beyond half of 0.9 px"},
      {100, line, {5, 0.004}, kOnSegment, 0, "at 100 px per unit, 0.4 px away"},
      {100, line, {5, 0.006}, kOnNothing, -1, "at 100 px per unit, 0.6 px away"},
      {1, std::vector<FPOINT>{{3, 3}}, {3, 3}, kOnFirstVertex, 0, "one vertex"},
  };
  for (const Case& c : kCases) {
    KivData layer;
    SetScales(layer, c.scale, c.scale);
    // Differs from both a valid index and the -1 expected for no hit, so the check shows that the
    // index is written in either case.
    int index = -7;
    EXPECT_EQ(layer.LocatePointOnPolyline(c.point, static_cast<int>(c.line.size()), c.line.data(),
                                          index),
              c.where)
        << c.note;
    EXPECT_EQ(index, c.index) << c.note;
  }
}

// The cut's points come in mixed order and are expected sorted along the polyline, by segment and
// then from its start. The point (5, 0.3) is within the tolerance and keeps its own y, without
// being moved onto the line; (5, 2) is too far away and is missing.
TEST(HitGeometry, CrossingsOfACuttingLine) {
  KivData layer;
    SetScales(layer, 1, 1);
  const FPOINT line[] = {{0, 0}, {10, 0}, {20, 0}};
  // Collinear with the polyline, touching its vertices, one point beside it.
  const FPOINT cut[] = {{15, 0}, {12, 0}, {0, 0}, {10, 0}, {20, 0}, {5, 0.3}, {5, 2}};
  struct Expected {
    // The value d is the squared distance from the start of the segment: 5² + 0.3² = 25.09 for (5,
    // 0.3), and 2² = 4 for (12, 0) on the segment that starts at (10, 0). At a vertex it is 0.
    int where, index;
    double x, y, d;
  };
  struct Case {
    // False drops crossings on the first and last vertex of the polyline; inner vertices stay.
    bool allEnds;
    std::vector<Expected> crossings;
    const char* note;
  };
  const Case kCases[] = {
      {false,
       {{kOnSegment, 0, 5, 0.3, 25.09},
        {kOnInnerVertex, 1, 10, 0, 0},
        {kOnSegment, 1, 12, 0, 4},
        {kOnSegment, 1, 15, 0, 25}},
       "ends dropped; one segment's crossings in order from its start"},
      {true,
       {{kOnFirstVertex, 0, 0, 0, 0},
        {kOnSegment, 0, 5, 0.3, 25.09},
        {kOnInnerVertex, 1, 10, 0, 0},
        {kOnSegment, 1, 12, 0, 4},
        {kOnSegment, 1, 15, 0, 25},
        {kOnLastVertex, 2, 20, 0, 0}},
       "all ends kept"},
  };
  for (const Case& c : kCases) {
    std::vector<LineCrossing> out{LineCrossing{}};  // replaced, not appended to
    const int count = CollectLineCrossings(layer, 7, cut, 3, line, out, c.allEnds);
    ASSERT_EQ(count, static_cast<int>(c.crossings.size())) << c.note;
    ASSERT_EQ(out.size(), c.crossings.size()) << c.note;
    for (std::size_t i = 0; i < out.size(); ++i) {
      EXPECT_EQ(out[i].where, c.crossings[i].where) << c.note << " " << i;
      EXPECT_EQ(out[i].index, c.crossings[i].index) << c.note << " " << i;
      // Compared exactly, because these crossings are expected to carry the coordinates of the
      // cut's own points.
      EXPECT_EQ(out[i].x, c.crossings[i].x) << c.note << " " << i;
      EXPECT_EQ(out[i].y, c.crossings[i].y) << c.note << " " << i;
      EXPECT_NEAR(out[i].d, c.crossings[i].d, 1e-12) << c.note << " " << i;
    }
  }
}

// The search starts at the middle and moves outwards in rounds, forward before backward, and takes
// the middle of the first segment part inside the view. With five vertices the segments are tried
// in the order 2, 1, 3, 0.
TEST(HitGeometry, LabelPointOfAPolyline) {
  struct Case {
    std::vector<FPOINT> line;
    FRECT view;
    bool found;
    // Device y is the negated map y, rounded to whole pixels. For the hook the visible part runs
    // from (20, 0) to (21, 5); its middle (20.5, 2.5) becomes (21, -3), halves going away from
    // zero.
    POINT device;
    const char* note;
  };
  const std::vector<FPOINT> straight5{{0, 0}, {10, 0}, {20, 0}, {30, 0}, {40, 0}};
  const std::vector<FPOINT> straight4{{0, 0}, {10, 0}, {20, 0}, {30, 0}};
  // Its middle segments lie outside the view; the first and the last enter it.
  const std::vector<FPOINT> hook{{1, 0}, {-10, 0}, {-10, 100}, {40, 100}, {20, 0}};
  const std::vector<FPOINT> hookReversed(hook.rbegin(), hook.rend());
  const Case kCases[] = {
      {straight5, {0, -1, 100, 1}, true, {25, 0}, "odd count: the segment after the middle"},
      {straight5, {12, -1, 18, 1}, true, {15, 0}, "the one before it, clipped"},
      {straight5, {31, -1, 39, 1}, true, {35, 0}, "round two, forward"},
      {straight5, {1, -1, 3, 1}, true, {2, 0}, "round two, backward"},
      {straight4, {0, -1, 100, 1}, true, {15, 0}, "even count: the segment before the middle"},
      {straight4, {24, -1, 28, 1}, true, {26, 0}, "even count, last segment"},
      {hook, {0, -5, 30, 5}, true, {21, -3}, "forward before backward in a round"},
      {hookReversed, {0, -5, 30, 5}, true, {1, 0}, "reversed, the other end is forward"},
      {straight5, {50, 50, 60, 60}, false, {}, "nothing inside the view"},
      {std::vector<FPOINT>{{5, 0}, {15, 0}}, {0, -1, 100, 1}, true, {10, 0}, "two vertices"},
      {std::vector<FPOINT>{{5, 0}}, {0, -1, 100, 1}, false, {}, "one vertex"},
  };
  for (const Case& c : kCases) {
    KivData layer;
    SetScales(layer, 1, 1);
    layer.SetViewExtent(c.view);
    POINT p{-99, -99};
    EXPECT_EQ(layer.FindLineLabelPoint(static_cast<int>(c.line.size()), c.line.data(), p), c.found)
        << c.note;
    // Without a label point the output is left unchecked.
    if (c.found) {
      EXPECT_EQ(p, c.device) << c.note;
    }
  }
}

}  // namespace
