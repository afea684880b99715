/*
 * Checks point-in-polygon, polygon area, bounding boxes and a full-circle angle against small
 * hand-computed tables, and the first two also against shapely. Those two comparisons write the
 * same ring in C++ and in the python text, so both copies have to change together, and they fail
 * rather than skip when python exits with an error. The last test drives the Mercator display
 * flag, a setting reached through free functions and not through an object.
 */
#include "common/PointArray.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "common/MercatorDisplay.h"
#include "tests/support/TestSupport.h"

namespace {

const std::vector<FPOINT> kSquare = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
const std::vector<FPOINT> kSquareClosed = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}};

TEST(PointInPolygon, EdgesAndClosedRings) {
  struct Case {
    FPOINT p;
    bool inside;
    const char* note;
  };
  static const Case kCases[] = {
      {{5, 5}, true, "centre"},
      {{5, 0}, true, "bottom edge counts as inside"},
      {{5, 10}, false, "top edge counts as outside"},
      {{-1, 5}, false, "left of the square"},
      {{11, 5}, false, "right of the square"},
      {{0, 0}, true, "bottom-left corner: lower end of the left edge is half-open"},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(PointInPolygon(c.p, 4, kSquare.data()), c.inside) << c.note;
    EXPECT_EQ(PointInPolygon(c.p, 5, kSquareClosed.data()), c.inside)
        << c.note << " (repeated first point)";
    // The cast is exact because the table's coordinates are whole numbers; a fractional probe
    // would be truncated and could test another point than the double version.
    POINT ip{static_cast<int>(c.p.x), static_cast<int>(c.p.y)};
    std::vector<POINT> isq = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    EXPECT_EQ(PointInPolygonInt(ip, 4, isq.data()), c.inside) << c.note << " (device)";
  }
  EXPECT_FALSE(PointInPolygon({0.5, 0.5}, 2, kSquare.data())) << "fewer than 3 points";
}

// Points well away from the edges of a concave ring agree with shapely.
TEST(PointInPolygon, AgreesWithShapelyOnAConcaveRing) {
  const std::vector<FPOINT> ring = {{0, 0}, {8, 1}, {4, 3}, {9, 7}, {1, 8}, {3, 4}};
  std::ostringstream in;
  std::vector<FPOINT> probes;
  // Probes sit at odd quarters (-0.75, -0.25, 0.25, ...), 22 by 20 of them, and none falls on an
  // edge of the ring. That matters because shapely's contains excludes the boundary, while
  // PointInPolygon counts some edge points as inside.
  for (double x = -0.75; x < 10; x += 0.5) {
    for (double y = -0.75; y < 9; y += 0.5) probes.push_back({x, y});
  }
  for (const FPOINT& p : probes) in << p.x << ' ' << p.y << '\n';
  auto r = testsupport::RunPython(
      "import sys\nfrom shapely.geometry import Polygon, Point\n"
      "poly = Polygon([(0,0),(8,1),(4,3),(9,7),(1,8),(3,4)])\n"
      "for line in sys.stdin:\n"
      "  x, y = map(float, line.split())\n"
      "  print(1 if poly.contains(Point(x, y)) else 0)\n",
      {}, in.str());
  ASSERT_EQ(r.exitCode, 0);
  std::istringstream out(r.out);
  for (const FPOINT& p : probes) {
    int expected = -1;
    out >> expected;
    EXPECT_EQ(PointInPolygon(p, static_cast<int>(ring.size()), ring.data()), expected == 1)
        << p.x << "," << p.y;
  }
}

TEST(PolygonArea, ShoelaceWithOptionalClosingPoint) {
  struct Case {
    std::vector<FPOINT> ring;
    double area;
    const char* note;
  };
  static const Case kCases[] = {
      {{{0, 0}, {10, 0}, {10, 10}, {0, 10}}, 100.0, "open square"},
      {{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}, 100.0, "closed square: closing edge once"},
      {{{0, 0}, {0, 10}, {10, 10}, {10, 0}}, 100.0, "clockwise ring is positive too"},
      {{{0, 0}, {4, 0}, {0, 3}}, 6.0, "right triangle"},
      {{{1, 1}}, 0.0, "single point"},
      {{{1, 1}, {5, 5}}, 0.0, "two points"},
      {{}, 0.0, "empty"},
  };
  for (const Case& c : kCases) {
    // Half the sum of cross products gives the area: the triangle has 4 * 3 = 12, hence 6. The
    // clockwise square sums to -200 and still expects 100. For the empty ring data() may be null,
    // so nothing may be read when the count is 0.
    EXPECT_DOUBLE_EQ(PolygonArea(c.ring.data(), static_cast<int>(c.ring.size())), c.area)
        << c.note;
  }
}

TEST(PolygonArea, AgreesWithShapely) {
  const std::vector<FPOINT> ring = {{139.1, 35.2}, {139.8, 35.0}, {139.5, 35.9},
                                    {139.3, 35.4}, {139.0, 35.7}};
  auto r = testsupport::RunPython(
      "from shapely.geometry import Polygon\n"
      "print(repr(Polygon([(139.1,35.2),(139.8,35.0),(139.5,35.9),(139.3,35.4),(139.0,35.7)]).area))\n");
  ASSERT_EQ(r.exitCode, 0);
  EXPECT_NEAR(PolygonArea(ring.data(), static_cast<int>(ring.size())), std::stod(r.out), 1e-12);
}

TEST(CalcBounds, RectanglesAndEmptyInputs) {
  const std::vector<FPOINT> pts = {{3, -1}, {-2, 4}, {5, 2}};
  // The 9s exceed the largest coordinates, so a result merged with the old content would keep 9 as
  // its maximum; the expected 5 and 4 show that the rectangle is overwritten.
  FRECT r{9, 9, 9, 9};
  CalcBounds(pts.data(), 3, r);
  EXPECT_EQ(r, (FRECT{-2, -1, 5, 4}));
  FRECT untouched{9, 9, 9, 9};
  CalcBounds(pts.data(), 0, untouched);
  EXPECT_EQ(untouched, (FRECT{9, 9, 9, 9}));
  CalcVectorBounds({}, untouched);
  EXPECT_EQ(untouched, (FRECT{9, 9, 9, 9}));
  CalcVectorBounds(pts, untouched);
  EXPECT_EQ(untouched, (FRECT{-2, -1, 5, 4}));

  const std::vector<POINT> ipts = {{3, -1}, {-2, 4}, {5, 2}};
  RECT ir{9, 9, 9, 9};
  CalcBoundsInt(ipts.data(), 0, ir);
  EXPECT_EQ(ir, (RECT{9, 9, 9, 9}));
  CalcBoundsInt(ipts.data(), 3, ir);
  EXPECT_EQ(ir, (RECT{-2, -1, 5, 4}));
}

TEST(Atan2Positive, DirectionsInZeroToTwoPi) {
  constexpr double pi = std::numbers::pi;
  struct Case {
    double x, y, angle;
    const char* note;
  };
  static const Case kCases[] = {
      {1, 0, 0, "east"},
      {0, 1, pi / 2, "north"},
      {-1, 0, pi, "west"},
      {0, -1, 1.5 * pi, "south: negative angle gets 2π added"},
      {1, -1, 1.75 * pi, "south-east"},
      {1, -1e-300, 0, "tiny negative angle would round to 2π"},
  };
  for (const Case& c : kCases) {
    // The arguments are x then y, the reverse of std::atan2. South, (0, -1), has the angle -π/2,
    // and adding 2π gives 1.5π.
    double a = Atan2Positive(c.x, c.y);
    EXPECT_NEAR(a, c.angle, 1e-15) << c.note;
    EXPECT_GE(a, 0.0) << c.note;
    EXPECT_LT(a, 2 * pi) << c.note;
  }
}

TEST(MercatorDisplay, StartsOnAndFollowsTheStartUpSetting) {
  // This holds as long as nothing run earlier in the same process has cleared the flag.
  EXPECT_TRUE(MercatorDisplayFlag());
  SetMercatorDisplayFlag(false);
  EXPECT_FALSE(MercatorDisplayFlag());
  // Puts back the value the test started with, for tests that run later in the process.
  SetMercatorDisplayFlag(true);
  EXPECT_TRUE(MercatorDisplayFlag());
}

}  // namespace
