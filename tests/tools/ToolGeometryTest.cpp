/*
 * Checks the geometry helpers of VcTool, which are called without a tool object. Plane cases are
 * tables whose results can be worked out by hand. PerpendicularPoint and CloseRightAngle also take
 * a flag for coordinates in degrees. For those cases cs2cs converts between degrees and UTM zone
 * 54, so that lengths and angles are judged in metres by a program other than the code under test.
 * These tests are skipped where cs2cs is not installed.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/TestSupport.h"
#include "tools/VcTool.h"

namespace {

// Marks a break in a vertex list. The row with {kSep, 0} shows that x alone is enough to make an
// entry a separator.
constexpr double kSep = -999999999.999;

TEST(NearVertex, WithinEightPixelsAndSeparatorsSkipped) {
  // 10 pixels per unit both ways: the radius squared is 0.8² + 0.8² = 1.28.
  struct Case {
    std::vector<FPOINT> points;
    FPOINT p;
    bool near;
    const char* note;
  } const cases[] = {
      {{}, {0, 0}, false, "an empty list is never near"},
      {{{1, 1}}, {1.8, 1.8}, true, "exactly on the radius"},
      {{{1, 1}}, {2.2, 1}, false, "1.2 away: 1.44 is above 1.28"},
      {{{kSep, kSep}, {kSep, 0}}, {kSep, 0}, false, "only separators"},
      {{{kSep, kSep}, {5, 5}}, {5.5, 5}, true, "a real vertex after a separator"},
  };
  for (const Case& c : cases) {
    // Eight pixels at 10 pixels per unit are 0.8 units. The point (1.8, 1.8) is 0.8 off on both
    // axes, which gives 0.64 + 0.64 = 1.28 and is just accepted, so the reach is the diagonal of
    // an 8-pixel square.
    EXPECT_EQ(VcTool::IsNearVertex(c.points, c.p, 10.0, 10.0), c.near) << c.note;
  }
  // The point lies on the vertex itself, yet a zero scale must answer false.
  EXPECT_FALSE(VcTool::IsNearVertex({{0, 0}}, {0, 0}, 0.0, 0.0)) << "no scale, no nearness";
}

TEST(SegmentDistanceInBox, ClippedToTheBox) {
  // The edges belong to the box: a segment that meets it only at (0, 8) gives 4² + 4² = 32 for the
  // point (4, 4), not -1.
  const RECT box{0, 0, 8, 8};
  struct Case {
    POINT p, a, b;
    double expected;
    const char* note;
  } const cases[] = {
      {{4, 4}, {4, 4}, {4, 4}, -1, "zero length"},
      {{4, 4}, {20, 0}, {30, 8}, -1, "wholly right of the box"},
      {{4, 4}, {-10, 2}, {20, 2}, 4, "crosses the box 2 above the point"},
      {{4, 4}, {0, 0}, {8, 8}, 0, "through the point"},
      // Clipped to x <= 8 the segment ends at (8, 4): the point (12, 4) is 4 away from it,
      // though the whole segment passes through it.
      {{12, 4}, {0, 4}, {16, 4}, 16, "distance to the clipped part"},
      {{4, 4}, {-4, 6}, {2, 12}, -1, "passes the corner outside"},
      {{4, 4}, {-4, 4}, {0, 8}, 32, "reaches the box at its corner"},
      {{0, 0}, {-5, 5}, {5, -5}, 0, "a segment touching the box at its corner only"},
  };
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(VcTool::SegmentDistanceInBox(box, c.p, c.a, c.b), c.expected) << c.note;
  }
}

TEST(PerpendicularPoint, OnTheSideOfTheCursorAtItsDistance) {
  struct Case {
    // The segment runs from a to b, s is the foot of the perpendicular and t the cursor. In the
    // first row the cursor is hypot(3, 4) = 5 from s, so the result lies 5 to the left of (10, 0),
    // at (10, 5).
    FPOINT a, b, s, t, expected;
    const char* note;
  } const cases[] = {
      {{0, 0}, {10, 0}, {10, 0}, {13, 4}, {10, 5}, "left of A->B"},
      {{0, 0}, {10, 0}, {10, 0}, {13, -4}, {10, -5}, "right of A->B"},
      {{0, 0}, {0, 10}, {0, 10}, {-3, 14}, {-5, 10}, "left of a northward segment"},
      {{0, 0}, {10, 0}, {10, 0}, {20, 0}, {10, -10}, "on the line: the right side"},
      {{3, 3}, {3, 3}, {3, 3}, {7, 9}, {7, 9}, "no direction: the cursor itself"},
  };
  for (const Case& c : cases) {
    // The array is input and output at once: the result replaces its first element, so a is lost
    // after the call.
    FPOINT abst[4] = {c.a, c.b, c.s, c.t};
    VcTool::PerpendicularPoint(abst, false);
    EXPECT_NEAR(abst[0].x, c.expected.x, 1e-12) << c.note;
    EXPECT_NEAR(abst[0].y, c.expected.y, 1e-12) << c.note;
  }
}

TEST(CloseRightAngle, CornerAppendedOrLastVertexReplaced) {
  struct Case {
    std::vector<FPOINT> in;
    bool closed;
    // The vertices expected afterwards. When the figure cannot be closed they must equal the
    // input.
    std::vector<FPOINT> out;
    const char* note;
  } const cases[] = {
      {{{0, 0}, {10, 0}, {10, 5}}, true, {{0, 0}, {10, 0}, {10, 5}, {0, 5}}, "a rectangle"},
      {{{0, 0}, {10, 0}, {10, 5}, {10, 5}},
       true,
       {{0, 0}, {10, 0}, {10, 5}, {0, 5}},
       "a last segment of no length: the one before closes, the last vertex moves"},
      {{{0, 0}, {10, 0}}, false, {{0, 0}, {10, 0}}, "two vertices"},
      {{{0, 0}, {10, 0}, {20, 0}}, false, {{0, 0}, {10, 0}, {20, 0}}, "parallel ends"},
      {{{0, 0}, {0, 0}, {0, 0}}, false, {{0, 0}, {0, 0}, {0, 0}}, "all on one point"},
  };
  for (const Case& c : cases) {
    std::vector<FPOINT> v = c.in;
    EXPECT_EQ(VcTool::CloseRightAngle(v, false), c.closed) << c.note;
    ASSERT_EQ(v.size(), c.out.size()) << c.note;
    for (std::size_t i = 0; i < v.size(); ++i) {
      EXPECT_NEAR(v[i].x, c.out[i].x, 1e-9) << c.note << " " << i;
      EXPECT_NEAR(v[i].y, c.out[i].y, 1e-9) << c.note << " " << i;
    }
  }
}

// --- In degrees, against cs2cs ------------------------------------------------------------------

constexpr const char* kGeographic = "+proj=longlat +ellps=GRS80";
// Both definitions use the same ellipsoid, so the conversion is a projection only, with no datum
// shift.
constexpr const char* kUtm54 = "+proj=utm +zone=54 +ellps=GRS80";

// Converts points with cs2cs from one definition to the other.
std::vector<FPOINT> Cs2cs(const std::vector<FPOINT>& in, const std::string& from,
                          const std::string& to) {
  std::ostringstream input;
  // Seventeen significant digits carry a double through text without loss.
  input.precision(17);
  for (const FPOINT& p : in) input << p.x << ' ' << p.y << '\n';
  std::vector<std::string> argv = {"cs2cs", "-f", "%.12f"};
  // Splitting at blanks makes each PROJ parameter an argument of its own.
  std::istringstream f(from), t(to);
  for (std::string w; f >> w;) argv.push_back(w);
  argv.push_back("+to");
  for (std::string w; t >> w;) argv.push_back(w);
  const testsupport::CommandResult r = testsupport::Run(argv, input.str());
  std::vector<FPOINT> out;
  std::istringstream lines(r.out);
  // Each output line holds x, y and z, and z is dropped. Reading stops at the first text that is
  // not a number, so callers check the size of the result.
  for (double x, y, z; lines >> x >> y >> z;) out.push_back({x, y});
  return out;
}

TEST(RightAngleInDegrees, PerpendicularInUtmAgainstCs2cs) {
  if (!testsupport::HaveTool("cs2cs")) GTEST_SKIP() << "cs2cs (proj-bin) missing";
  // A segment running north-east near Tokyo, the cursor off to its left.
  const std::vector<FPOINT> lonLat = {{139.70, 35.68}, {139.72, 35.69}, {139.72, 35.69},
                                      {139.715, 35.70}};
  FPOINT abst[4] = {lonLat[0], lonLat[1], lonLat[2], lonLat[3]};
  VcTool::PerpendicularPoint(abst, true);

  // The result is converted in the same run as its inputs, so index 4 below is the computed point.
  std::vector<FPOINT> all = lonLat;
  all.push_back(abst[0]);
  const std::vector<FPOINT> m = Cs2cs(all, kGeographic, kUtm54);
  ASSERT_EQ(m.size(), 5u);
  const FPOINT& a = m[0];
  const FPOINT& b = m[1];
  const FPOINT& s = m[2];
  const FPOINT& t = m[3];
  const FPOINT& r = m[4];
  const double abx = b.x - a.x, aby = b.y - a.y;
  const double rsx = r.x - s.x, rsy = r.y - s.y;
  const double ab = std::hypot(abx, aby);
  const double rs = std::hypot(rsx, rsy);
  EXPECT_NEAR(rs, std::hypot(t.x - s.x, t.y - s.y), 1e-3) << "metres: the cursor's distance";
  // The dot product divided by both lengths is the cosine of the angle, 0 for a right angle. The
  // cross product below is positive to the left of A->B.
  EXPECT_NEAR((abx * rsx + aby * rsy) / (ab * rs), 0.0, 1e-9) << "a right angle in UTM";
  EXPECT_GT(abx * rsy - aby * rsx, 0.0) << "on the cursor's (left) side";
}

TEST(RightAngleInDegrees, ClosingCornerAgainstCs2cs) {
  if (!testsupport::HaveTool("cs2cs")) GTEST_SKIP() << "cs2cs (proj-bin) missing";
  // Three corners of a 100 m by 60 m rectangle in UTM zone 54, given in degrees.
  const std::vector<FPOINT> utm = {{380000, 3950000}, {380100, 3950000}, {380100, 3950060}};
  std::vector<FPOINT> v = Cs2cs(utm, kUtm54, kGeographic);
  ASSERT_EQ(v.size(), 3u);
  ASSERT_TRUE(VcTool::CloseRightAngle(v, true));
  ASSERT_EQ(v.size(), 4u);
  // Taken back to UTM, the new corner must have the x of the first vertex and the y of the third.
  const std::vector<FPOINT> corner = Cs2cs({v[3]}, kGeographic, kUtm54);
  ASSERT_EQ(corner.size(), 1u);
  EXPECT_NEAR(corner[0].x, 380000.0, 1e-3) << "the fourth corner, to the millimetre";
  EXPECT_NEAR(corner[0].y, 3950060.0, 1e-3);
}

}  // namespace
