#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "common/ProjGK.h"
#include "platform/UiServices.h"
#include "tests/common/ReferenceTools.h"
#include "tests/support/TestSupport.h"

namespace {

using testsupport::Pair;

constexpr double kDeg = std::numbers::pi / 180;

// Agreement with an exact transverse Mercator: the series are truncated far below this.
constexpr double kProjToleranceMetres = 1e-3;
// Forward then inverse: what the series leave out stays far below this.
constexpr double kRoundTripToleranceDegrees = 1e-9;

// Points of a grid around a central meridian: latitudes from latFrom to latTo in steps of
// latStep, and longitudes up to 3 degrees either side in steps of half a degree.
std::vector<Pair> GridAround(double meridian, double latFrom, double latTo, double latStep) {
  std::vector<Pair> points;  // (longitude, latitude)
  for (double lat = latFrom; lat <= latTo + 1e-9; lat += latStep) {
    for (int i = -6; i <= 6; ++i) points.push_back({meridian + i * 0.5, lat});
  }
  return points;
}

struct ZoneCheck {
  int maxErrorIndex = -1;
  double maxForwardError = 0;
  double maxRoundTripError = 0;
};

// Projects the grid with proj and compares with cs2cs; eastingFirst tells the reference's
// axis order.
ZoneCheck CheckAgainstCs2cs(ProjGK& proj, const std::string& geographic,
                            const std::string& projected, bool eastingFirst,
                            const std::vector<Pair>& lonLat) {
  std::vector<Pair> latLon;
  for (const Pair& p : lonLat) latLon.push_back({p.b, p.a});  // EPSG geographic CRSs: lat first
  std::vector<Pair> ref = testsupport::RunCs2cs(geographic, projected, latLon);
  EXPECT_EQ(ref.size(), lonLat.size()) << "cs2cs " << geographic << " " << projected;
  ZoneCheck check;
  for (std::size_t i = 0; i < ref.size(); ++i) {
    double refX = eastingFirst ? ref[i].a : ref[i].b;
    double refY = eastingFirst ? ref[i].b : ref[i].a;
    FPOINT out;
    proj.Forward(out, FPOINT{lonLat[i].a * kDeg, lonLat[i].b * kDeg});
    double error = std::max(std::fabs(out.x - refX), std::fabs(out.y - refY));
    if (error > check.maxForwardError) {
      check.maxForwardError = error;
      check.maxErrorIndex = static_cast<int>(i);
    }
    FPOINT back;
    proj.Inverse(back, out);
    double roundTrip = std::max(std::fabs(back.x / kDeg - lonLat[i].a),
                                std::fabs(back.y / kDeg - lonLat[i].b));
    check.maxRoundTripError = std::max(check.maxRoundTripError, roundTrip);
  }
  return check;
}

TEST(ProjGK, PlaneZonesAgreeWithProj) {
  if (!testsupport::HaveTool("cs2cs")) GTEST_SKIP() << "cs2cs (proj-bin) missing";
  // Origins of the zones as the survey law gives them, independent of the program's table.
  struct Zone {
    int zone;
    double lat;
    double lon;
  } const zones[] = {
      {1, 33, 129.5},           {2, 33, 131},    {3, 36, 132 + 10 / 60.0},
      {4, 33, 133.5},           {5, 36, 134 + 20 / 60.0}, {6, 36, 136},
      {7, 36, 137 + 10 / 60.0}, {8, 36, 138.5},  {9, 36, 139 + 50 / 60.0},
      {10, 40, 140 + 50 / 60.0}, {11, 44, 140.25}, {12, 44, 142.25},
      {13, 44, 144.25},         {14, 26, 142},   {15, 26, 127.5},
      {16, 26, 124},            {17, 26, 131},   {18, 20, 136},
      {19, 26, 154},
  };
  for (const Zone& z : zones) {
    ProjGK proj;
    ASSERT_TRUE(proj.SetDatum("GRS80"));
    ASSERT_TRUE(proj.SetPlaneZone(z.zone));
    proj.Setup();
    std::vector<Pair> grid = GridAround(z.lon, z.lat - 4, z.lat + 4, 1);
    // JGD2011 / plane zone z is EPSG:6668 + z; it gives northing first.
    ZoneCheck check = CheckAgainstCs2cs(proj, "EPSG:6668", "EPSG:" + std::to_string(6668 + z.zone),
                                        false, grid);
    EXPECT_LT(check.maxForwardError, kProjToleranceMetres) << "zone " << z.zone;
    EXPECT_LT(check.maxRoundTripError, kRoundTripToleranceDegrees) << "zone " << z.zone;
  }
}

TEST(ProjGK, UtmZonesAgreeWithProj) {
  if (!testsupport::HaveTool("cs2cs")) GTEST_SKIP() << "cs2cs (proj-bin) missing";
  for (int zone = 51; zone <= 55; ++zone) {
    ProjGK proj;
    ASSERT_TRUE(proj.SetDatum("grs80"));
    ASSERT_TRUE(proj.SetUtmZone(zone));
    proj.Setup();
    double meridian = zone * 6 - 183;
    std::vector<Pair> grid = GridAround(meridian, 0, 80, 5);
    // JGD2011 / UTM zone 51N to 55N are EPSG:6688 to 6692, easting first.
    ZoneCheck check = CheckAgainstCs2cs(proj, "EPSG:6668", "EPSG:" + std::to_string(6637 + zone),
                                        true, grid);
    EXPECT_LT(check.maxForwardError, kProjToleranceMetres) << "UTM zone " << zone;
    EXPECT_LT(check.maxRoundTripError, kRoundTripToleranceDegrees) << "UTM zone " << zone;
  }
}

TEST(ProjGK, OtherEllipsoidsAgreeWithProj) {
  if (!testsupport::HaveTool("cs2cs")) GTEST_SKIP() << "cs2cs (proj-bin) missing";
  struct Case {
    const char* datum;
    const char* geographic;
    const char* projected;
    bool eastingFirst;
    int planeZone;  // 0: UTM zone 54
    const char* note;
  } const cases[] = {
      {"BESSEL", "EPSG:4301", "EPSG:30169", false, 9, "Tokyo datum, plane zone IX"},
      {"bessel", "EPSG:4301", "EPSG:30161", false, 1, "Tokyo datum, plane zone I"},
      {"WGS84", "EPSG:4326", "EPSG:32654", true, 0, "WGS 84 / UTM 54N"},
  };
  for (const Case& c : cases) {
    ProjGK proj;
    ASSERT_TRUE(proj.SetDatum(c.datum));
    if (c.planeZone > 0) {
      proj.SetPlaneZone(c.planeZone);
    } else {
      proj.SetUtmZone(54);
    }
    proj.Setup();
    double meridian = proj.CentralMeridian() / kDeg;
    double lat = c.planeZone > 0 ? proj.OriginLatitude() / kDeg : 38;
    ZoneCheck check = CheckAgainstCs2cs(proj, c.geographic, c.projected, c.eastingFirst,
                                        GridAround(meridian, lat - 3, lat + 3, 1));
    EXPECT_LT(check.maxForwardError, kProjToleranceMetres) << c.note;
    EXPECT_LT(check.maxRoundTripError, kRoundTripToleranceDegrees) << c.note;
  }
}

// The inverse on its own, at the edges of the reach of the series: the corners and edge
// midpoints of 3 degrees either side of each plane zone's meridian and 4 degrees either side
// of its origin, and 3 degrees either side of a UTM zone's meridian from the equator to 80
// degrees north, taken to grid coordinates by cs2cs, must come back as themselves; forward
// again, each lands where cs2cs put it.
TEST(ProjGK, InverseAtTheEdgesOfTheZonesAgreesWithProj) {
  if (!testsupport::HaveTool("cs2cs")) GTEST_SKIP() << "cs2cs (proj-bin) missing";
  struct Case {
    std::string note;
    std::optional<ProjGK> proj;
    std::string projected;  // its CRS; plane zones give northing first, UTM easting first
    bool eastingFirst;
    std::vector<Pair> lonLat;
  };
  std::vector<Case> cases;
  for (int zone = 1; zone <= kPlaneZoneCount; ++zone) {
    const FPOINT origin = PlaneZoneOrigins()[static_cast<std::size_t>(zone - 1)];
    const double lon = origin.x / kDeg, lat = origin.y / kDeg;
    std::vector<Pair> edges;
    for (double dLon : {-3.0, 0.0, 3.0}) {
      for (double dLat : {-4.0, 0.0, 4.0}) edges.push_back({lon + dLon, lat + dLat});
    }
    cases.push_back({"plane zone " + std::to_string(zone), ProjGK::ForPlaneZone(zone, "GRS80"),
                     "EPSG:" + std::to_string(6668 + zone), false, edges});
  }
  std::vector<Pair> utm;
  for (double lat = 0; lat <= 80; lat += 10) {
    for (double lon : {138.0, 141.0, 144.0}) utm.push_back({lon, lat});
  }
  cases.push_back({"UTM zone 54", ProjGK::ForUtmZone(54, "GRS80"), "EPSG:6691", true, utm});
  for (const Case& c : cases) {
    ASSERT_TRUE(c.proj.has_value());
    SCOPED_TRACE(c.note);
    std::vector<Pair> latLon;  // JGD2011 geographic gives latitude first
    for (const Pair& p : c.lonLat) latLon.push_back({p.b, p.a});
    const std::vector<Pair> ref = testsupport::RunCs2cs("EPSG:6668", c.projected, latLon);
    ASSERT_EQ(ref.size(), c.lonLat.size());
    for (std::size_t i = 0; i < ref.size(); ++i) {
      const FPOINT grid = c.eastingFirst ? FPOINT{ref[i].a, ref[i].b} : FPOINT{ref[i].b, ref[i].a};
      FPOINT lonLat;
      c.proj->Inverse(lonLat, grid);
      // Ground distances on the sphere of radius a: a millimetre is about 9e-9 degrees.
      const double lat = c.lonLat[i].b * kDeg;
      const double north = (lonLat.y - lat) * c.proj->SemiMajorAxis();
      const double east = (lonLat.x - c.lonLat[i].a * kDeg) * c.proj->SemiMajorAxis() * std::cos(lat);
      EXPECT_LT(std::max(std::fabs(north), std::fabs(east)), kProjToleranceMetres)
          << "at " << c.lonLat[i].a << ", " << c.lonLat[i].b;
      FPOINT back;
      c.proj->Forward(back, lonLat);
      EXPECT_LT(std::max(std::fabs(back.x - grid.x), std::fabs(back.y - grid.y)), kProjToleranceMetres)
          << "at " << c.lonLat[i].a << ", " << c.lonLat[i].b;
    }
  }
}

TEST(ProjGK, StoredEllipsoidConstantsMatchTheirDefinition) {
  // Bessel and GRS80 are stored as constants; they must project exactly as the ellipsoid
  // computed from a and 1/f does.
  struct Case {
    const char* name;
    double a;
    double inverseFlattening;
  } const cases[] = {
      {"BESSEL", 6377397.155, 299.1528128},
      {"GRS80", 6378137, 298.257222101},
  };
  for (const Case& c : cases) {
    ProjGK stored;
    ProjGK computed;
    stored.SetDatum(c.name);
    computed.SetEllipsoid(c.a, c.inverseFlattening);
    EXPECT_NEAR(stored.EccentricitySquared(), computed.EccentricitySquared(), 1e-17) << c.name;
    stored.SetPlaneZone(9);
    computed.SetPlaneZone(9);
    stored.Setup();
    computed.Setup();
    FPOINT a, b;
    stored.Forward(a, FPOINT{141 * kDeg, 37 * kDeg});
    computed.Forward(b, FPOINT{141 * kDeg, 37 * kDeg});
    EXPECT_NEAR(a.x, b.x, 1e-7) << c.name;
    EXPECT_NEAR(a.y, b.y, 1e-7) << c.name;
  }
}

TEST(ProjGK, OriginsAndCentralMeridians) {
  ProjGK zone9;
  zone9.SetDatum("GRS80");
  zone9.SetPlaneZone(9);
  zone9.Setup();
  FPOINT origin{(139 + 50 / 60.0) * kDeg, 36 * kDeg};
  FPOINT out;
  zone9.Forward(out, origin);
  // Micrometres: degrees to radians rounds differently here and in the zone table.
  EXPECT_NEAR(out.x, 0, 1e-6);
  EXPECT_NEAR(out.y, 0, 1e-6);
  zone9.InverseXY(out, 0, 0);
  EXPECT_NEAR(out.x, origin.x, 1e-15);
  EXPECT_NEAR(out.y, origin.y, 1e-15);

  ProjGK utm;
  utm.SetDatum("GRS80");
  utm.SetUtmZone(54);
  utm.Setup();
  double x = 0, y = 0;
  EXPECT_NEAR(utm.ForwardXY(FPOINT{141 * kDeg, 0}, x, y), 500000, 1e-6);
  EXPECT_EQ(x, utm.ForwardXY(FPOINT{141 * kDeg, 0}, x, y));
  EXPECT_NEAR(y, 0, 1e-6);

  // A central meridian of choice behaves as UTM on the same meridian.
  ProjGK tm;
  tm.SetDatum("GRS80");
  tm.SetCentralMeridian(141);
  tm.Setup();
  FPOINT a, b;
  tm.Forward(a, FPOINT{142.3 * kDeg, 40 * kDeg});
  utm.Forward(b, FPOINT{142.3 * kDeg, 40 * kDeg});
  EXPECT_DOUBLE_EQ(a.x, b.x);
  EXPECT_DOUBLE_EQ(a.y, b.y);

  // The local projection puts its origin at (0, 0) with scale 1.
  ProjGK local;
  local.SetDatum("GRS80");
  local.SetOrigin(FPOINT{139.7 * kDeg, 35.7 * kDeg});
  local.Setup();
  local.Forward(out, FPOINT{139.7 * kDeg, 35.7 * kDeg});
  EXPECT_NEAR(out.x, 0, 1e-9);
  EXPECT_NEAR(out.y, 0, 1e-9);
}

// Each named constructor gives the projection its setters give, set up: the origin of the
// kind lands on its false origin.
TEST(ProjGK, NamedConstructorsGiveReadyProjections) {
  struct Case {
    const char* note;
    std::optional<ProjGK> made;
    int type;
    FPOINT originDegrees;  // maps to falseOrigin
    FPOINT falseOrigin;
  };
  const Case cases[] = {
      {"plane zone 9: its origin", ProjGK::ForPlaneZone(9, "GRS80"), kProjPlaneZone,
       {139 + 50 / 60.0, 36}, {0, 0}},
      {"plane zone 19 on Bessel", ProjGK::ForPlaneZone(19, "BESSEL"), kProjPlaneZone,
       {154, 26}, {0, 0}},
      {"UTM 54: central meridian 141", ProjGK::ForUtmZone(54, "WGS84"), kProjUtm, {141, 0},
       {500000, 0}},
      {"UTM of longitude 135.2: zone 53, meridian 135", ProjGK::ForUtmZoneOfLongitude(135.2, "GRS80"),
       kProjUtm, {135, 0}, {500000, 0}},
      {"central meridian 137.5", ProjGK::ForCentralMeridian(137.5, "GRS80"),
       kProjTransverseMercator, {137.5, 0}, {500000, 0}},
      {"local origin", ProjGK::ForLocalOrigin(FPOINT{139.7 * kDeg, 35.7 * kDeg}, "GRS80"),
       kProjLocal, {139.7, 35.7}, {0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.note);
    ASSERT_TRUE(c.made.has_value());
    EXPECT_EQ(c.made->Type(), c.type);
    FPOINT out;
    c.made->Forward(out, FPOINT{c.originDegrees.x * kDeg, c.originDegrees.y * kDeg});
    // Micrometres: degrees to radians rounds differently here and in the zone table.
    EXPECT_NEAR(out.x, c.falseOrigin.x, 1e-6);
    EXPECT_NEAR(out.y, c.falseOrigin.y, 1e-6);
  }

  // The same numbers as a projection built by its setters.
  ProjGK byParts;
  byParts.SetDatum("GRS80");
  byParts.SetPlaneZone(9);
  byParts.Setup();
  const FPOINT p{140.1 * kDeg, 36.4 * kDeg};
  FPOINT a, b;
  ProjGK::ForPlaneZone(9, "GRS80")->Forward(a, p);
  byParts.Forward(b, p);
  EXPECT_EQ(a.x, b.x);
  EXPECT_EQ(a.y, b.y);
}

TEST(ProjGK, NamedConstructorsRefuseWhatTheSettersRefuse) {
  struct Case {
    const char* note;
    std::optional<ProjGK> (*make)();
    const char* message;
  };
  const Case cases[] = {
      {"plane zone 0", [] { return ProjGK::ForPlaneZone(0, "GRS80"); }, "NOT support System 0\n"},
      {"plane zone 20", [] { return ProjGK::ForPlaneZone(20, "GRS80"); }, "NOT support System 20\n"},
      {"UTM zone 61", [] { return ProjGK::ForUtmZone(61, "GRS80"); }, "NOT support Zone 61\n"},
      {"unknown ellipsoid", [] { return ProjGK::ForUtmZone(54, "CLARKE"); },
       "NOT support DATUM CLARKE\n"},
      {"unknown ellipsoid, local", [] { return ProjGK::ForLocalOrigin(FPOINT{}, "TOKYO"); },
       "NOT support DATUM TOKYO\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.note);
    platform::ScopedRecordingUi ui;
    EXPECT_FALSE(c.make().has_value());
    EXPECT_EQ(ui.Texts(), std::vector<std::string>{c.message});
  }
}

TEST(ProjGK, PolesAndInfinity) {
  ProjGK proj;
  proj.SetDatum("GRS80");
  proj.SetUtmZone(54);
  proj.Setup();
  // Beyond the pole the inverse gives the pole on the central meridian exactly.
  FPOINT out;
  proj.InverseXY(out, 600000, 1.2e7);
  EXPECT_EQ(out.y, kHalfPi);
  EXPECT_EQ(out.x, proj.CentralMeridian());
  proj.InverseXY(out, 400000, -1.2e7);
  EXPECT_EQ(out.y, -kHalfPi);
  EXPECT_EQ(out.x, proj.CentralMeridian());

  // At the pole the forward series takes tan φ as 0 and stays finite; the northing is the
  // meridian quadrant (10001965.729 m on GRS80) times k0.
  proj.Forward(out, FPOINT{150 * kDeg, kHalfPi});
  EXPECT_TRUE(std::isfinite(out.x) && std::isfinite(out.y));
  EXPECT_NEAR(out.x, 500000, 1e-6);
  EXPECT_NEAR(out.y, 10001965.729 * 0.9996, 0.01);

  constexpr double inf = std::numeric_limits<double>::infinity();
  proj.InverseXY(out, inf, 5);
  EXPECT_EQ(out.x, inf);
  EXPECT_EQ(out.y, inf);
  proj.InverseXY(out, 5, inf);
  EXPECT_EQ(out.x, inf);
  EXPECT_EQ(out.y, inf);
}

TEST(ProjGK, UtmZoneOfLongitude) {
  struct Case {
    double lon;
    int zone;
    const char* note;
  } const cases[] = {
      {180, 1, "180 falls into zone 1"},
      {179.9, 60, ""},
      {540, 1, "540 becomes 180"},
      {-180, 1, ""},
      {141, 54, "zone 54 spans 138-144"},
      {138, 54, "a zone's western edge belongs to it"},
      {137.999, 53, ""},
      {-181, 60, "-181 becomes 179"},
      {0, 31, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(UtmZoneOfLongitude(c.lon), c.zone) << c.lon << " " << c.note;
}

TEST(ProjGK, RejectedSettingsAreReportedAndChangeNothing) {
  platform::ScopedRecordingUi ui;
  ProjGK proj;
  EXPECT_FALSE(proj.SetDatum("CLARKE"));
  EXPECT_EQ(proj.SemiMajorAxis(), 0);
  EXPECT_FALSE(proj.SetPlaneZone(0));
  EXPECT_FALSE(proj.SetPlaneZone(20));
  EXPECT_FALSE(proj.SetUtmZone(61));
  EXPECT_FALSE(proj.SetUtmZone(0));
  EXPECT_EQ(proj.Type(), kProjUtm);
  EXPECT_EQ(proj.UtmZone(), 54);
  EXPECT_EQ(proj.PlaneZone(), -1);
  std::vector<std::string> expected = {"NOT support DATUM CLARKE\n", "NOT support System 0\n",
                                       "NOT support System 20\n", "NOT support Zone 61\n",
                                       "NOT support Zone 0\n"};
  EXPECT_EQ(ui.Texts(), expected);
  for (const auto& shown : ui.shown()) {
    EXPECT_EQ(shown.kind, platform::RecordingUiServices::Kind::WarningNoActivate);
  }
}

TEST(ProjGK, ArrayRoutinesAgreeWithProj) {
  if (!testsupport::HaveTool("cs2cs")) GTEST_SKIP() << "cs2cs (proj-bin) missing";
  // Middle of 138.5 and 143.5 is 141: zone 54.
  std::vector<FPOINT> points = {{138.5, 35}, {143.5, 43}, {140, 38}};
  std::vector<FPOINT> original = points;
  EXPECT_EQ(LonLatToUtm(points.data(), 3, "GRS80"), 54);
  std::vector<Pair> latLon;
  for (const FPOINT& p : original) latLon.push_back({p.y, p.x});
  std::vector<Pair> ref = testsupport::RunCs2cs("EPSG:6668", "EPSG:6691", latLon);
  ASSERT_EQ(ref.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_NEAR(points[i].x, ref[i].a, kProjToleranceMetres);
    EXPECT_NEAR(points[i].y, ref[i].b, kProjToleranceMetres);
    UtmToLonLat(points[i], 54, "GRS80");
    EXPECT_NEAR(points[i].x, original[i].x, kRoundTripToleranceDegrees);
    EXPECT_NEAR(points[i].y, original[i].y, kRoundTripToleranceDegrees);
  }

  // A transverse Mercator on 136.75 (k0 0.9996, false easting 500000).
  std::vector<FPOINT> tm = {{134, 34}, {139.5, 36}};
  LonLatToTm(tm.data(), 2, 136.75, "GRS80");
  std::vector<Pair> tmRef =
      testsupport::RunCs2cs("+proj=longlat +ellps=GRS80",
                            "+proj=tmerc +lon_0=136.75 +k=0.9996 +x_0=500000 +ellps=GRS80",
                            {{134, 34}, {139.5, 36}});
  ASSERT_EQ(tmRef.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_NEAR(tm[i].x, tmRef[i].a, kProjToleranceMetres);
    EXPECT_NEAR(tm[i].y, tmRef[i].b, kProjToleranceMetres);
  }

  // The local projection and back.
  FPOINT origin{139.7 * kDeg, 35.7 * kDeg};
  std::vector<FPOINT> local = {{139.8, 35.6}, {139.5, 35.9}};
  std::vector<FPOINT> localOriginal = local;
  LonLatToLocalTm(local.data(), 2, origin, "GRS80");
  std::vector<Pair> localRef =
      testsupport::RunCs2cs("+proj=longlat +ellps=GRS80",
                            "+proj=tmerc +lon_0=139.7 +lat_0=35.7 +k=1 +ellps=GRS80",
                            {{139.8, 35.6}, {139.5, 35.9}});
  ASSERT_EQ(localRef.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_NEAR(local[i].x, localRef[i].a, kProjToleranceMetres);
    EXPECT_NEAR(local[i].y, localRef[i].b, kProjToleranceMetres);
  }
  LocalTmToLonLat(local.data(), 2, origin, "GRS80");
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_NEAR(local[i].x, localOriginal[i].x, kRoundTripToleranceDegrees);
    EXPECT_NEAR(local[i].y, localOriginal[i].y, kRoundTripToleranceDegrees);
  }
}

TEST(ProjGK, UtmAcrossTheAntimeridian) {
  if (!testsupport::HaveTool("cs2cs")) GTEST_SKIP() << "cs2cs (proj-bin) missing";
  const char* kGeographic = "+proj=longlat +ellps=GRS80";
  // Around 175 the middle gives zone 60 and the points are projected as they are.
  std::vector<FPOINT> east = {{174.5, 40}, {175.5, 41}};
  EXPECT_EQ(LonLatToUtm(east.data(), 2, "GRS80"), 60);
  std::vector<Pair> ref60 = testsupport::RunCs2cs(kGeographic, "+proj=utm +zone=60 +ellps=GRS80",
                                                  {{174.5, 40}, {175.5, 41}});
  ASSERT_EQ(ref60.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_NEAR(east[i].x, ref60[i].a, kProjToleranceMetres);
    EXPECT_NEAR(east[i].y, ref60[i].b, kProjToleranceMetres);
  }

  // Middle 167.5 gives zone 58: the point at 175 is taken as -185, far west of the zone; the
  // reference is a transverse Mercator on the zone's meridian fed with -185.
  std::vector<FPOINT> wide = {{160, 40}, {175, 40}};
  EXPECT_EQ(LonLatToUtm(wide.data(), 2, "GRS80"), 58);
  FPOINT shifted{-185, 40};
  ProjGK proj;
  proj.SetDatum("GRS80");
  proj.SetUtmZone(58);
  proj.Setup();
  FPOINT expected;
  proj.Forward(expected, FPOINT{shifted.x * kDeg, shifted.y * kDeg});
  EXPECT_EQ(wide[1].x, expected.x);
  EXPECT_EQ(wide[1].y, expected.y);
  // Unshifted, 175 would lie 10 degrees east of the meridian instead of 350 west.
  FPOINT unshifted;
  proj.Forward(unshifted, FPOINT{175 * kDeg, 40 * kDeg});
  EXPECT_NE(wide[1].x, unshifted.x);
}

TEST(ProjGK, BadUtmZoneInArrayRoutineKeepsTheDefaultZone) {
  platform::ScopedRecordingUi ui;
  FPOINT p{500000, 4000000};
  UtmToLonLat(p, 0, "GRS80");
  ASSERT_EQ(ui.Texts(), std::vector<std::string>{"NOT support Zone 0\n"});
  EXPECT_NEAR(p.x, 141, 1e-12);  // the central meridian of zone 54
}

}  // namespace
