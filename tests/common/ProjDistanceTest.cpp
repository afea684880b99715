#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>
#include <vector>

#include "common/ProjDistance.h"
#include "tests/common/ReferenceTools.h"
#include "tests/support/TestSupport.h"

namespace {

using Line = std::vector<FPOINT>;

// Distances: Lambert's formula is good to a few parts per million on long lines; below a few
// metres the acos of a cosine near 1 resolves only to a few centimetres.
constexpr double kDistanceRelative = 2e-6;
constexpr double kDistanceAbsolute = 0.05;

double DistanceTolerance(double metres) { return kDistanceRelative * metres + kDistanceAbsolute; }

const char* const kGeodSolveEllipsoid[] = {"-e", "6378137", "1/298.257222101"};

std::string Fixed(double v) {
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "%.12f", v);
  return buffer;
}

// Exact geodesic distances of pairs of (lon, lat) points from GeodSolve on GRS80.
std::vector<double> GeodSolveDistances(const std::vector<std::pair<FPOINT, FPOINT>>& pairs) {
  std::string input;
  for (const auto& [p, q] : pairs) {
    input += Fixed(p.y) + " " + Fixed(p.x) + " " + Fixed(q.y) + " " + Fixed(q.x) + "\n";
  }
  std::vector<std::string> argv{"GeodSolve", "-i", "-p", "6"};
  argv.insert(argv.end(), std::begin(kGeodSolveEllipsoid), std::end(kGeodSolveEllipsoid));
  testsupport::CommandResult r = testsupport::Run(argv, input);
  std::vector<double> out;
  if (r.exitCode != 0) return out;
  for (const auto& numbers : testsupport::ParseNumberLines(r.out)) {
    if (numbers.size() != 3) return {};
    out.push_back(numbers[2]);  // azi1 azi2 s12
  }
  return out;
}

// Absolute areas of rings of (lon, lat) points from Planimeter on GRS80.
std::vector<double> PlanimeterAreas(const std::vector<Line>& rings) {
  std::string input;
  for (const Line& ring : rings) {
    for (const FPOINT& p : ring) input += Fixed(p.y) + " " + Fixed(p.x) + "\n";
    input += "\n";
  }
  std::vector<std::string> argv{"Planimeter", "-p", "3"};
  argv.insert(argv.end(), std::begin(kGeodSolveEllipsoid), std::end(kGeodSolveEllipsoid));
  testsupport::CommandResult r = testsupport::Run(argv, input);
  std::vector<double> out;
  if (r.exitCode != 0) return out;
  for (const auto& numbers : testsupport::ParseNumberLines(r.out)) {
    if (numbers.size() != 3) return {};
    out.push_back(std::fabs(numbers[2]));  // count perimeter area; clockwise rings negative
  }
  return out;
}

bool HaveGeographicLibTools() {
  return testsupport::HaveTool("GeodSolve") && testsupport::HaveTool("Planimeter");
}


TEST(ProjDistance, DistancesAgreeWithGeographicLib) {
  if (!HaveGeographicLibTools()) GTEST_SKIP() << "geographiclib-tools missing";
  std::vector<std::pair<FPOINT, FPOINT>> pairs = {
      {{139, 35}, {140, 35}},                 // about 91 km along a parallel
      {{139.7, 35.7}, {139.7, 36.7}},         // along a meridian
      {{141.35, 43.06}, {130.4, 33.59}},      // Sapporo - Fukuoka, about 1400 km
      {{127.68, 26.21}, {145.8, 43.4}},       // Naha - Nemuro, about 2400 km
      {{139.76, 35.68}, {139.7601, 35.6801}}, // about 14 m
      {{139.76, 35.68}, {139.76001, 35.68}},  // about 0.9 m
      {{135, 0}, {136, 0}},                   // on the equator
      {{135, -35}, {140, -30}},               // southern hemisphere
      {{179.5, 10}, {-179.5, 10.5}},          // across the antimeridian
      {{139, 35}, {139 + 1e-9, 35}},          // σ rounds to 0: the short-line formula
  };
  // A grid of pairs over Japan with distances from metres to hundreds of kilometres.
  for (double lat = 24; lat <= 46; lat += 2.75) {
    for (double step : {0.0003, 0.02, 0.7, 4.1}) {
      pairs.push_back({{128 + (lat - 24) * 0.7, lat}, {128 + (lat - 24) * 0.7 + step, lat - step / 3}});
    }
  }
  std::vector<double> ref = GeodSolveDistances(pairs);
  ASSERT_EQ(ref.size(), pairs.size());
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    double d = GeodesicDistance(pairs[i].first, pairs[i].second);
    EXPECT_NEAR(d, ref[i], DistanceTolerance(ref[i]))
        << pairs[i].first.x << "," << pairs[i].first.y << " - " << pairs[i].second.x << ","
        << pairs[i].second.y;
  }
  EXPECT_EQ(GeodesicDistance({139.1, 35.2}, {139.1, 35.2}), 0);
}

TEST(ProjDistance, ShortLineFormula) {
  if (!HaveGeographicLibTools()) GTEST_SKIP() << "geographiclib-tools missing";
  // Within a few kilometres the short-line formula is as good as the long one.
  std::vector<std::pair<FPOINT, FPOINT>> pairs = {
      {{139, 35}, {139.01, 35.01}}, {{141, 43}, {141.02, 42.99}}, {{127, 26}, {127, 26.03}}};
  std::vector<double> ref = GeodSolveDistances(pairs);
  ASSERT_EQ(ref.size(), pairs.size());
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    EXPECT_NEAR(ApproxDistance(pairs[i].first, pairs[i].second), ref[i], 1e-5 * ref[i]);
  }
}

TEST(ProjDistance, PolylineLengthsAgreeWithGeographicLib) {
  if (!HaveGeographicLibTools()) GTEST_SKIP() << "geographiclib-tools missing";
  const std::vector<Line> lines = {
      {{139.70, 35.69}, {139.75, 35.66}, {139.80, 35.71}, {139.77, 35.75}},
      {{130.4, 33.6}, {135.5, 34.7}, {139.7, 35.7}, {141.35, 43.06}},
      {{140, 36}, {140.00001, 36.00001}, {140.00002, 36}},
  };
  for (const Line& line : lines) {
    std::vector<std::pair<FPOINT, FPOINT>> pairs;
    for (std::size_t i = 0; i + 1 < line.size(); ++i) pairs.push_back({line[i], line[i + 1]});
    std::vector<double> ref = GeodSolveDistances(pairs);
    ASSERT_EQ(ref.size(), pairs.size());
    double expected = 0;
    double tolerance = 0;
    for (double d : ref) {
      expected += d;
      tolerance += DistanceTolerance(d);
    }
    EXPECT_NEAR(PolylineLength(line.data(), static_cast<int>(line.size()), false), expected,
                tolerance);
  }
  EXPECT_EQ(PolylineLength(lines[0].data(), 1, false), 0);
}

TEST(ProjDistance, WebMercatorInputIsConvertedOnACopy) {
  if (!testsupport::HaveTool("cs2cs") || !HaveGeographicLibTools()) GTEST_SKIP();
  const Line lonLat = {{139.70, 35.69}, {139.75, 35.66}, {139.80, 35.71}, {139.70, 35.69}};
  // EPSG:3857 is the spherical Web Mercator of the map.
  std::vector<testsupport::Pair> in;
  for (const FPOINT& p : lonLat) in.push_back({p.y, p.x});
  auto merc = testsupport::RunCs2cs("EPSG:4326", "EPSG:3857", in);
  ASSERT_EQ(merc.size(), lonLat.size());
  Line mercator;
  for (const auto& p : merc) mercator.push_back({p.a, p.b});
  const Line mercatorCopy = mercator;

  double degrees = PolylineLength(lonLat.data(), 4, false);
  // Micrometres: the two Web Mercator implementations round differently.
  EXPECT_NEAR(PolylineLength(mercator.data(), 4, true), degrees, 1e-5);
  EXPECT_NEAR(GeodeticPolygonArea(mercator.data(), 4, true),
              GeodeticPolygonArea(lonLat.data(), 4, false), 1e-3);
  EXPECT_NEAR(UtmPolygonArea(mercator.data(), 4, true), UtmPolygonArea(lonLat.data(), 4, false),
              1e-3);
  EXPECT_EQ(mercator, mercatorCopy);

  // A centre in Web Mercator metres is kept in degrees; one in degrees as it is.
  {
    ProjDistance centre(mercator[0], true);
    EXPECT_NEAR(centre.Centre().x, lonLat[0].x, 1e-9);
    EXPECT_NEAR(centre.Centre().y, lonLat[0].y, 1e-9);
    EXPECT_NEAR(centre.DistanceTo(mercator[1]), GeodesicDistance(lonLat[0], lonLat[1]), 1e-5);
  }
  {
    ProjDistance centre(lonLat[0], false);
    EXPECT_EQ(centre.Centre(), lonLat[0]);
  }
}

TEST(ProjDistance, AreasAgreeWithGeographicLib) {
  if (!HaveGeographicLibTools()) GTEST_SKIP() << "geographiclib-tools missing";
  struct Case {
    Line ring;
    double relative;  // allowed relative difference, and why
    bool utmAreaDefined;
    const char* note;
  } const cases[] = {
      // UTM: k0 0.9996 makes areas 0.08 % small on the zone's meridian, and the scale grows
      // away from it (+0.1 % at 3 degrees, +0.25 % at 4).
      {{{135, 34}, {138, 34}, {138, 36}, {135, 36}, {135, 34}}, 2.5e-3, true,
       "135-138 in zone 53: reaches 3 degrees from the meridian, UTM"},
      {{{139.70, 35.69}, {139.75, 35.66}, {139.80, 35.71}, {139.77, 35.75}}, 2.5e-3, true,
       "a few km² in Tokyo, open ring"},
      {{{141.0, 43.0}, {141.001, 43.0}, {141.001, 43.001}, {141.0, 43.001}, {141.0, 43.0}},
       2.5e-3, true, "about 9000 m²"},
      // A transverse Mercator on the polygon's middle: same scale behaviour as UTM.
      {{{134, 35}, {139.5, 35}, {139.5, 37}, {134, 37}, {134, 35}}, 2.5e-3, true,
       "134-139.5: 4.5 degrees off zone 53's meridian, TM on 136.75"},
      // The equal-area sphere of radius 6371000 m: the ellipsoid's area element M·N differs
      // from R² by up to 0.5 % between the equator and 60 degrees.
      {{{128, 30}, {135, 30}, {135, 40}, {128, 40}, {128, 30}}, 6e-3, false,
       "7 degrees wide: beyond one zone, sphere"},
      {{{120, 80}, {130, 80}, {130, 85}, {120, 85}, {120, 80}}, 6e-3, false,
       "beyond latitude 84: sphere"},
  };
  std::vector<Line> rings;
  for (const Case& c : cases) rings.push_back(c.ring);
  std::vector<double> ref = PlanimeterAreas(rings);
  ASSERT_EQ(ref.size(), std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    int n = static_cast<int>(c.ring.size());
    double area = GeodeticPolygonArea(c.ring.data(), n, false);
    EXPECT_NEAR(area, ref[i], c.relative * ref[i]) << c.note;
    double utm = UtmPolygonArea(c.ring.data(), n, false);
    if (c.utmAreaDefined) {
      EXPECT_NEAR(utm, ref[i], c.relative * ref[i]) << c.note;
    } else {
      EXPECT_EQ(utm, -1) << c.note;
    }
  }
}

TEST(ProjDistance, AreaMethodFollowsTheZoneMeridian) {
  // Within 4 degrees of the zone's meridian both measures use the same UTM zone.
  const Line nearMeridian = {{135, 34}, {138, 34}, {138, 36}, {135, 36}};
  EXPECT_EQ(GeodeticPolygonArea(nearMeridian.data(), 4, false),
            UtmPolygonArea(nearMeridian.data(), 4, false));
  // 4.5 degrees off, the area measurement takes a meridian of its own and gets closer to
  // the ellipsoidal area than the stored UTM measure.
  const Line farFromMeridian = {{134, 35}, {139.5, 35}, {139.5, 37}, {134, 37}};
  EXPECT_NE(GeodeticPolygonArea(farFromMeridian.data(), 4, false),
            UtmPolygonArea(farFromMeridian.data(), 4, false));
}

TEST(ProjDistance, GroundLengthsOfAnArcSecond) {
  if (!HaveGeographicLibTools()) GTEST_SKIP() << "geographiclib-tools missing";
  // One arc-second along a meridian and along a parallel, from GeodSolve.
  const double lats[] = {0, 20, 35.5, 45, 70, 89};
  std::vector<std::pair<FPOINT, FPOINT>> pairs;
  for (double lat : lats) {
    pairs.push_back({{135, lat - 0.5 / 3600}, {135, lat + 0.5 / 3600}});
    pairs.push_back({{135, lat}, {135 + 1.0 / 3600, lat}});
  }
  std::vector<double> ref = GeodSolveDistances(pairs);
  ASSERT_EQ(ref.size(), pairs.size());
  for (std::size_t i = 0; i < std::size(lats); ++i) {
    EXPECT_NEAR(MetresPerSecondLat(lats[i]), ref[2 * i], 1e-6 * ref[2 * i]) << lats[i];
    EXPECT_NEAR(MetresPerSecondLon(lats[i]), ref[2 * i + 1], 1e-6 * ref[2 * i + 1]) << lats[i];
    EXPECT_NEAR(LonLatAspect(lats[i]), ref[2 * i + 1] / ref[2 * i], 2e-6) << lats[i];
  }
  EXPECT_EQ(MetresPerSecondLat(95), MetresPerSecondLat(90));
  EXPECT_EQ(MetresPerSecondLon(-100), MetresPerSecondLon(-90));
}

TEST(ProjDistance, SmallCircleFromTheLocalProjection) {
  if (!HaveGeographicLibTools()) GTEST_SKIP() << "geographiclib-tools missing";
  ProjDistance centre(FPOINT{139.7, 35.7}, false);
  std::vector<FPOINT> circle;
  ASSERT_EQ(centre.MakeCircle(10000, 120, circle), 121);
  ASSERT_EQ(circle.size(), 121u);
  EXPECT_EQ(circle.front(), circle.back());
  // Starts due north and runs clockwise: a quarter of the way round it is due east.
  EXPECT_NEAR(circle[0].x, 139.7, 1e-9);
  EXPECT_GT(circle[0].y, 35.7);
  EXPECT_NEAR(circle[30].y, 35.7, 1e-3);
  EXPECT_GT(circle[30].x, 139.7);
  // Every vertex lies 10 km from the centre: the local projection's scale is 1 at the
  // centre and 1 + 1.2e-6 at 10 km.
  std::vector<std::pair<FPOINT, FPOINT>> pairs;
  for (const FPOINT& p : circle) pairs.push_back({FPOINT{139.7, 35.7}, p});
  std::vector<double> ref = GeodSolveDistances(pairs);
  ASSERT_EQ(ref.size(), pairs.size());
  for (double d : ref) EXPECT_NEAR(d, 10000, 0.02);

  FRECT extent = centre.GetCircleExtent(10000);
  EXPECT_LT(extent.xmin, 139.7 - 0.1);
  EXPECT_GT(extent.xmax, 139.7 + 0.1);
  EXPECT_NEAR(extent.ymax - 35.7, 10000 / MetresPerSecondLat(35.7) / 3600, 1e-5);
}

TEST(ProjDistance, LargeCirclesFromGreatCircles) {
  if (!HaveGeographicLibTools()) GTEST_SKIP() << "geographiclib-tools missing";
  struct Case {
    FPOINT centre;
    double radius;
    const char* note;
  } const cases[] = {
      {{139.7, 35.7}, 400000, "400 km: more than 3 degrees of latitude"},
      {{10, 79.5}, 100000, "reaches beyond latitude 80"},
      {{-60, -79.5}, 100000, "reaches beyond latitude -80"},
      {{135, 0}, 500000, "on the equator"},
  };
  for (const Case& c : cases) {
    ProjDistance centre(c.centre, false);
    std::vector<FPOINT> circle;
    ASSERT_EQ(centre.MakeCircle(c.radius, 36, circle), 37) << c.note;
    // The destinations on the sphere of radius 6371000 m, from GeodSolve's direct problem.
    std::string input;
    for (int i = 0; i <= 36; ++i) {
      input += Fixed(c.centre.y) + " " + Fixed(c.centre.x) + " " + Fixed(i * 10.0) + " " +
               Fixed(c.radius) + "\n";
    }
    auto r = testsupport::Run({"GeodSolve", "-e", "6371000", "0", "-p", "9"}, input);
    auto ref = testsupport::ParseNumberLines(r.out);
    ASSERT_EQ(ref.size(), 37u) << c.note;
    for (int i = 0; i <= 36; ++i) {
      double lon = ref[i][1];
      double dLon = std::remainder(circle[i].x - lon, 360.0);
      EXPECT_NEAR(dLon, 0, 1e-9) << c.note << " vertex " << i;
      EXPECT_NEAR(circle[i].y, ref[i][0], 1e-9) << c.note << " vertex " << i;
    }
  }
}

TEST(ProjDistance, CircleAroundThePoleDoesNotClose) {
  ProjDistance centre(FPOINT{30, 89}, false);
  std::vector<FPOINT> circle;
  for (int vertices : {120, 36, 7, 1000}) {
    EXPECT_EQ(centre.MakeCircle(200000, vertices, circle), 0) << vertices;
    EXPECT_TRUE(circle.empty());
  }
  // Reaching the south pole exactly (1 degree of the sphere from -89) is no ring either.
  ProjDistance south(FPOINT{30, -89}, false);
  EXPECT_EQ(south.MakeCircle(kSphereRadius * std::numbers::pi / 180 + 1, 120, circle), 0);
  // Just short of the pole the ring closes.
  EXPECT_EQ(centre.MakeCircle(100000, 120, circle), 121);
  // No circle: the extent is the centre alone.
  EXPECT_EQ(centre.GetCircleExtent(200000), (FRECT{30, 89, 30, 89}));
  EXPECT_EQ(centre.MakeCircleTM(1000, 0, circle), 0);
}

TEST(ProjDistance, GreatCircleDestinationAtThePole) {
  FPOINT out;
  // Due north a quarter of the circumference from the equator reaches the pole.
  bool ok = GreatCircleDestination({20, 0}, kSphereRadius * std::numbers::pi / 2, 0, out);
  if (!ok) {
    EXPECT_EQ(out.x, 20);
    EXPECT_NEAR(out.y, 90, 1e-12);
  } else {
    // cos φ2 rounded to a tiny non-zero value: still the pole's latitude.
    EXPECT_NEAR(out.y, 90, 1e-6);
  }
}

TEST(ProjDistance, Texts) {
  struct Case {
    double value;
    const char* distance;
    const char* area;
  } const cases[] = {
      {0, "0.00m", "面積計測不可"},
      {-5, "-5.00m", "面積計測不可"},
      {0.5, "0.50m", "0.50㎡"},
      {50, "50.0m", "50.0㎡"},
      {99.96, "100.0m", "100.0㎡"},
      {9999.4, "9999m", "9999㎡"},
      {10000, "10.00km", "10000㎡"},
      {999999, "1000.00km", "999999㎡"},
      {1500000, "1500km", "1.50k㎡"},
      {2500000, "2500km", "2.50k㎡"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FormatDistance(c.value), c.distance) << c.value;
    EXPECT_EQ(FormatArea(c.value), c.area) << c.value;
  }
  EXPECT_EQ(FormatArea(std::nan("")), "面積計測不可");
}

}  // namespace
