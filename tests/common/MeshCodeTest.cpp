/*
 * Checks the conversion of mesh codes of three orders to the latitude and longitude of a cell's
 * south-west corner. One test uses a fixed table with hand-written corners and the limits of the
 * valid ranges. The other lays a grid of points over the region, has Python compute the three
 * codes of each point, and requires that the corners converted back enclose the point. Both go
 * through MeshToLatLon, which picks the function for an order.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "common/MeshCode.h"
#include "tests/common/ReferenceTools.h"
#include "tests/support/TestSupport.h"

namespace {

constexpr double kTolerance = 1e-12;
// No case expects this value as a coordinate, so a rejected code that still wrote to lat or lon
// would be noticed.
constexpr double kUntouched = -777;

enum Order { kFirst = 1, kSecond = 2, kThird = 3 };

bool MeshToLatLon(Order order, int code, double& lat, double& lon) {
  switch (order) {
    case kFirst: return Mesh1ToLatLon(code, lat, lon);
    case kSecond: return Mesh2ToLatLon(code, lat, lon);
    case kThird: return Mesh3ToLatLon(code, lat, lon);
  }
  // Reached only with a value outside the three enumerators, since each case returns.
  return false;
}

// 53394611 splits into 53, 39, 4, 6, 1 and 1. Its latitude is 53 / 1.5 degrees, written as 106 /
// 3, plus 4 rows of 5 minutes and 1 row of 30 seconds. Its longitude is 100 + 39 degrees plus 6
// columns of 7.5 minutes and 1 column of 45 seconds.
TEST(MeshCode, CornersOfKnownCodes) {
  struct Case {
    Order order;
    int code;
    bool ok;
    double lat;
    double lon;
    const char* note;
  } const cases[] = {
      {kFirst, 5339, true, 106 / 3.0, 139, "Tokyo's first-order cell"},
      {kSecond, 5339, true, 106 / 3.0, 139, "a four-digit code is its first second-order cell"},
      {kSecond, 533900, true, 106 / 3.0, 139, "the same corner written out"},
      {kThird, 53394611, true, 106 / 3.0 + 4 * 5 / 60.0 + 30 / 3600.0,
       139 + 6 * 7.5 / 60 + 45 / 3600.0, "third order: rows and columns of both levels"},
      {kSecond, 533977, true, 106 / 3.0 + 7 * 5 / 60.0, 139 + 7 * 7.5 / 60, "last cell"},
      {kSecond, 533999, true, 106 / 3.0 + 9 * 5 / 60.0, 139 + 9 * 7.5 / 60,
       "digits 8 and 9 are accepted and leave the first-order cell"},
      {kFirst, 3000, true, 20, 100, "first valid first-order code"},
      {kFirst, 7000, true, 140 / 3.0, 100, "last valid first-order code"},
      {kSecond, 300000, true, 20, 100, "first valid second-order code"},
      {kSecond, 700000, true, 140 / 3.0, 100, "last valid second-order code"},
      {kThird, 30000000, true, 20, 100, "first valid third-order code"},
      {kThird, 70000000, true, 140 / 3.0, 100, "last valid third-order code"},
      {kFirst, 2999, false, 0, 0, "below the range"},
      {kFirst, 7001, false, 0, 0, "above the range"},
      {kFirst, -5339, false, 0, 0, "negative"},
      {kSecond, 299999, false, 0, 0, "below the range"},
      {kSecond, 700001, false, 0, 0, "above the range"},
      {kSecond, 3000, false, 0, 0, "3000 is not widened"},
      {kSecond, 7000, false, 0, 0, "7000 is not widened"},
      {kSecond, 53394611, false, 0, 0, "a third-order code"},
      {kThird, 29999999, false, 0, 0, "below the range"},
      {kThird, 70000001, false, 0, 0, "above the range"},
      {kThird, 533946, false, 0, 0, "a second-order code"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.note << " (" << c.code << ")");
    double lat = kUntouched;
    double lon = kUntouched;
    ASSERT_EQ(MeshToLatLon(c.order, c.code, lat, lon), c.ok);
    if (c.ok) {
      EXPECT_NEAR(lat, c.lat, kTolerance);
      EXPECT_NEAR(lon, c.lon, kTolerance);
    } else {
      EXPECT_EQ(lat, kUntouched);
      EXPECT_EQ(lon, kUntouched);
    }
  }
}

// Mesh codes of points computed by Debian's python3 from the definition of the regional
// mesh; the corner of each code must lie south-west of its point within one cell.
TEST(MeshCode, CornersContainTheirPoints) {
  std::vector<std::pair<double, double>> points;  // (lat, lon)
  for (double lat = 20.05; lat < 46; lat += 0.713) {
    for (double lon = 122.03; lon < 154; lon += 0.917) points.push_back({lat, lon});
  }
  std::string input;
  char line[96];
  for (const auto& [lat, lon] : points) {
    std::snprintf(line, sizeof line, "%.9f %.9f\n", lat, lon);
    input += line;
  }
  // Integer arithmetic in arc-seconds (the cells are whole seconds), so no rounding decides.
  const char* program =
      "import sys\n"
      "from fractions import Fraction\n"
      "for line in sys.stdin:\n"
      "    lat, lon = (Fraction(v) for v in line.split())\n"
      "    s, t = lat * 3600, (lon - 100) * 3600\n"
      "    p, a = divmod(s, 2400)\n"
      "    q, b = divmod(t, 3600)\n"
      "    r, a = divmod(a, 300)\n"
      "    c, b = divmod(b, 450)\n"
      "    u, v = a // 30, b // 45\n"
      "    m1 = int(p) * 100 + int(q)\n"
      "    print(m1, m1 * 100 + int(r) * 10 + int(c), (m1 * 100 + int(r) * 10 + int(c)) * 100 + int(u) * 10 + int(v))\n";
  // The first point, 20.05 and 122.03, lies 72180 and 79308 arc-seconds from 0° north and 100°
  // east. The divisions give 30 and 22, then 0 and 0, then 6 and 2, so its codes are 3022, 302200
  // and 30220062.
  testsupport::CommandResult r = testsupport::RunPython(program, {}, input);
  ASSERT_EQ(r.exitCode, 0);
  const auto codes = testsupport::ParseNumberLines(r.out);
  ASSERT_EQ(codes.size(), points.size());
  // The levels stand in the order of the script's three output columns, because k indexes both.
  // Cell sizes are in degrees.
  struct Level {
    Order order;
    double cellLat;
    double cellLon;
  } const levels[] = {{kFirst, 40 / 60.0, 1}, {kSecond, 5 / 60.0, 7.5 / 60}, {kThird, 30 / 3600.0, 45 / 3600.0}};
  for (std::size_t i = 0; i < points.size(); ++i) {
    ASSERT_EQ(codes[i].size(), 3u);
    for (int k = 0; k < 3; ++k) {
      // A code has at most eight digits, so a double holds it exactly and the cast loses nothing.
      const int code = static_cast<int>(codes[i][k]);
      SCOPED_TRACE(testing::Message() << "code " << code);
      double lat = 0;
      double lon = 0;
      ASSERT_TRUE(MeshToLatLon(levels[k].order, code, lat, lon));
      // The script saw coordinates rounded to nine decimals, which can put the corner up to 5e-10
      // beyond the unrounded point; the slack of 1e-9 covers that.
      EXPECT_LE(lat, points[i].first + 1e-9);
      EXPECT_GT(lat + levels[k].cellLat, points[i].first);
      EXPECT_LE(lon, points[i].second + 1e-9);
      EXPECT_GT(lon + levels[k].cellLon, points[i].second);
    }
  }
}

}  // namespace
