/*
 * Checks ScaleToPixelsPerUnit against factors that Python computes on its own. Reference sends
 * each entry of kQueries to a script as one line of text and gets back a row of four numbers per
 * entry, in the same order. The test then calls the function twice per entry, with the flag true
 * and false, and compares with the columns that apply.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "common/MapScale.h"
#include "tests/common/ReferenceTools.h"
#include "tests/support/TestSupport.h"

namespace {

constexpr double kRelativeTolerance = 1e-12;

struct Query {
  double lat;
  double scale;
  double dpi;
};

// Latitude 1500 is above the 999 at which the test stops expecting degrees, so with the flag false
// both axes must give the plain factor per metre: 96 / 0.0254 / 500, about 7.56.
const Query kQueries[] = {
    {35.0, 25000, 96}, {0.0, 1000000, 300}, {-45.5, 2500, 600}, {89.0, 50000, 96}, {1500.0, 500, 96},
};

// Pixels per degree of longitude and latitude (and per metre) at a scale, from the radii of
// curvature of GRS80 computed by Debian's python3.
std::vector<std::vector<double>> Reference() {
  std::string input;
  char line[128];
  for (const Query& q : kQueries) {
    std::snprintf(line, sizeof line, "%.17g %.17g %.17g\n", q.lat, q.scale, q.dpi);
    input += line;
  }
  const char* program =
      "import math, sys\n"
      "a, f = 6378137.0, 1 / 298.257222101\n"
      "e2 = f * (2 - f)\n"
      "for line in sys.stdin:\n"
      "    lat, scale, dpi = (float(v) for v in line.split())\n"
      "    d = dpi / 0.0254 / scale\n"
      "    phi = math.radians(max(-90.0, min(90.0, lat)))\n"
      "    w = math.sqrt(1 - e2 * math.sin(phi) ** 2)\n"
      "    lon_deg = a * math.cos(phi) / w * math.pi / 180\n"
      "    lat_deg = a * (1 - e2) / w ** 3 * math.pi / 180\n"
      "    print(repr(d * lon_deg), repr(d * lat_deg), repr(d), repr(d * math.cos(math.radians(lat))))\n";
  testsupport::CommandResult r = testsupport::RunPython(program, {}, input);
  // An empty result fails the size check in the test, so a script that did not run cannot pass as
  // a match.
  if (r.exitCode != 0) return {};
  return testsupport::ParseNumberLines(r.out);
}

void ExpectRelative(double got, double want) {
  EXPECT_NEAR(got, want, std::fabs(want) * kRelativeTolerance + 1e-300);
}

TEST(ScaleToPixelsPerUnit, ThreeKindsOfCoordinates) {
  const auto ref = Reference();
  ASSERT_EQ(ref.size(), std::size(kQueries));
  for (std::size_t i = 0; i < ref.size(); ++i) {
    const Query& q = kQueries[i];
    SCOPED_TRACE(testing::Message() << "lat " << q.lat << " 1:" << q.scale << " " << q.dpi << "dpi");
    ASSERT_EQ(ref[i].size(), 4u);
    double x = 0;
    double y = 0;
    {
      ScaleToPixelsPerUnit(q.lat, q.scale, q.dpi, true, x, y);
      // With the flag true both axes share the metre factor times cos(lat), and the latitude is
      // not clamped: cos(1500°) equals cos(60°), which halves the factor.
      ExpectRelative(x, ref[i][3]);
      ExpectRelative(y, ref[i][3]);
    }
    ScaleToPixelsPerUnit(q.lat, q.scale, q.dpi, false, x, y);
    if (q.lat > 999) {
      ExpectRelative(x, ref[i][2]);
      ExpectRelative(y, ref[i][2]);
    } else {
      ExpectRelative(x, ref[i][0]);
      ExpectRelative(y, ref[i][1]);
    }
  }
}

}  // namespace
