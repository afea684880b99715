/*
 * Compares the Web Mercator and XYZ tile functions with outside references, PROJ's cs2cs for the
 * projection and a Python script for tile numbers, so that an error here cannot confirm itself.
 * Tests that need cs2cs skip when the tool is missing. Forward conversion clamps latitude to 86
 * degrees either way, the inverse does not clamp, and tile numbers are not limited to the tiles
 * that exist at a zoom. Point and rectangle functions may write over their own input.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "common/WebMercator.h"
#include "platform/UiServices.h"
#include "tests/common/ReferenceTools.h"
#include "tests/support/TestSupport.h"

namespace {

using testsupport::Pair;

// cs2cs prints ten decimals; the projections agree to rounding of doubles.
constexpr double kMetreTolerance = 1e-6;
constexpr double kDegreeTolerance = 1e-9;

// A grid of (lon, lat) points with |lat| < 86, where PROJ (which does not clamp) and the
// clamped projection must agree.
std::vector<Pair> LonLatGrid() {
  // Both steps are exact in binary, so the loops reach 85.5 and 180 without drift: 37 latitudes by
  // 17 longitudes, with 0 included in both.
  std::vector<Pair> points;
  for (double lat = -85.5; lat <= 85.5; lat += 4.75) {
    for (double lon = -180; lon <= 180; lon += 22.5) points.push_back({lon, lat});
  }
  points.push_back({139.7671, 35.6812});
  points.push_back({-0.0, 0.0});
  points.push_back({180, 85.9999});
  return points;
}

TEST(WebMercator, ForwardAgreesWithProj) {
  if (!testsupport::HaveTool("cs2cs")) GTEST_SKIP() << "cs2cs (proj-bin) missing";
  const std::vector<Pair> lonLat = LonLatGrid();
  std::vector<Pair> latLon;
  for (const Pair& p : lonLat) latLon.push_back({p.b, p.a});  // EPSG:4326 takes latitude first
  const std::vector<Pair> ref = testsupport::RunCs2cs("EPSG:4326", "EPSG:3857", latLon);
  ASSERT_EQ(ref.size(), lonLat.size());
  for (std::size_t i = 0; i < ref.size(); ++i) {
    SCOPED_TRACE(testing::Message() << "lon " << lonLat[i].a << " lat " << lonLat[i].b);
    double x = 0;
    double y = 0;
    // The return value is the same y that is stored. EXPECT_EQ takes its arguments by reference,
    // so y is read after the call has set it.
    EXPECT_EQ(LonLatToMercatorXY(lonLat[i].a, lonLat[i].b, x, y), y);
    EXPECT_NEAR(x, ref[i].a, kMetreTolerance);
    EXPECT_NEAR(y, ref[i].b, kMetreTolerance);
    EXPECT_EQ(LonToMercatorX(lonLat[i].a), x);
    EXPECT_EQ(LatToMercatorY(lonLat[i].b), y);
  }
}

TEST(WebMercator, InverseAgreesWithProj) {
  if (!testsupport::HaveTool("cs2cs")) GTEST_SKIP() << "cs2cs (proj-bin) missing";
  std::vector<Pair> xy;
  // Degrees are stretched into metres to cover the map: 180 * 111319.49 is about 20037508, the
  // half-width of the projection, and 85.5 * 200000 is 17.1 million.
  for (const Pair& p : LonLatGrid()) xy.push_back({p.a * 111319.49, p.b * 200000});
  xy.push_back({1.5e7, 3.0e7});  // beyond 86 degrees: the inverse does not clamp
  const std::vector<Pair> ref = testsupport::RunCs2cs("EPSG:3857", "EPSG:4326", xy);
  ASSERT_EQ(ref.size(), xy.size());
  for (std::size_t i = 0; i < ref.size(); ++i) {
    SCOPED_TRACE(testing::Message() << "x " << xy[i].a << " y " << xy[i].b);
    double lon = 0;
    double lat = 0;
    EXPECT_EQ(MercatorXYToLonLat(xy[i].a, xy[i].b, lon, lat), lat);
    // EPSG:4326 output has latitude first, so a is the latitude.
    EXPECT_NEAR(lat, ref[i].a, kDegreeTolerance);
    EXPECT_NEAR(lon, ref[i].b, kDegreeTolerance);
  }
}

TEST(WebMercator, LatitudesAreClampedAt86) {
  if (!testsupport::HaveTool("cs2cs")) GTEST_SKIP() << "cs2cs (proj-bin) missing";
  // Input is latitude first and output is x, then y, so b holds the y at each limit.
  const std::vector<Pair> ref =
      testsupport::RunCs2cs("EPSG:4326", "EPSG:3857", {{86, 0}, {-86, 0}});
  ASSERT_EQ(ref.size(), 2u);
  // (input latitude, expected y, source)
  struct Case {
    double lat;
    double y;
    const char* note;
  } const cases[] = {
      {90, ref[0].b, "north pole clamps to 86 (cs2cs at 86)"},
      {86.0000001, ref[0].b, "just above the limit"},
      {86, ref[0].b, "the limit itself"},
      {-90, ref[1].b, "south pole clamps to -86"},
      {-1e300, ref[1].b, "far below"},
      {0, 0, "equator gives 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.note);
    EXPECT_NEAR(LatToMercatorY(c.lat), c.y, kMetreTolerance);
  }
  // Exact equality: both calls reach the projection with the same clamped latitude.
  EXPECT_EQ(LatToMercatorY(90), LatToMercatorY(86));
  EXPECT_EQ(ClampMercatorLat(86.5), 86);
  EXPECT_EQ(ClampMercatorLat(-86.5), -86);
  EXPECT_EQ(ClampMercatorLat(-85.25), -85.25);
  EXPECT_NEAR(MercatorYToLat(LatToMercatorY(35)), 35, kDegreeTolerance);
}

TEST(WebMercator, PointsRectsAndArraysConvertInPlace) {
  FPOINT p{139.5, 35.5};
  const FPOINT expected{LonToMercatorX(139.5), LatToMercatorY(35.5)};
  // Source and target are the same object, so a value must be read before it is overwritten.
  LonLatToMercator(p, p);
  EXPECT_EQ(p, expected);
  MercatorToLonLat(p, p);
  EXPECT_NEAR(p.x, 139.5, kDegreeTolerance);
  EXPECT_NEAR(p.y, 35.5, kDegreeTolerance);

  // The clamp loses information: -89 and 88 become -86 and 86 and do not come back through the
  // inverse.
  FRECT r{130, -89, 140, 88};
  LonLatRectToMercator(r, r);
  EXPECT_EQ(r, (FRECT{LonToMercatorX(130), LatToMercatorY(-86), LonToMercatorX(140),
                      LatToMercatorY(86)}));
  MercatorRectToLonLat(r, r);
  EXPECT_NEAR(r.ymin, -86, kDegreeTolerance);
  EXPECT_NEAR(r.ymax, 86, kDegreeTolerance);
  EXPECT_NEAR(r.xmin, 130, kDegreeTolerance);

  FPOINT points[3] = {{0, 0}, {135, 90}, {-45, -30}};
  LonLatArrayToMercator(points, 3);
  EXPECT_EQ(points[1], (FPOINT{LonToMercatorX(135), LatToMercatorY(86)}));
  MercatorArrayToLonLat(points, 3);
  EXPECT_NEAR(points[1].y, 86, kDegreeTolerance);
  EXPECT_NEAR(points[2].x, -45, kDegreeTolerance);

  // Counts of zero or less must not touch the array.
  FPOINT untouched[1] = {{5e6, 5e6}};
  MercatorArrayToLonLat(untouched, 0);
  MercatorArrayToLonLat(untouched, -3);
  LonLatArrayToMercator(untouched, -1);
  EXPECT_EQ(untouched[0], (FPOINT{5e6, 5e6}));
}

TEST(WebMercator, RangeCheckWarnsBeyond86WithoutRefusing) {
  const std::string text =
      "\"/data/北極.gen\"\n\n座標値がVandrelokのメルカトル表示で扱える範囲を超えています。\n\n"
      "北緯86～90度の座標値を北緯86度に、\n南緯86～90度の座標値を南緯86度に変更します。\n\n"
      "ファイルを上書き保存する場合は注意してください。";
  struct Case {
    FRECT extent;
    bool ok;
    const char* note;
  } const cases[] = {
      {{120, 20, 150, 46}, true, "Japan"},
      {{-180, -86, 180, 86}, true, "the limits themselves"},
      {{0, 0, 10, 86.0001}, false, "north of 86"},
      {{0, -90, 10, 0}, false, "south of -86"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.note);
    // A new recorder per case keeps the message count from carrying over. The limit of 86 itself
    // passes without a message.
    platform::ScopedRecordingUi ui;
    EXPECT_EQ(CheckMercatorRange("/data/北極.gen", c.extent), c.ok);
    if (c.ok) {
      EXPECT_TRUE(ui.Texts().empty());
    } else {
      ASSERT_EQ(ui.Texts().size(), 1u);
      EXPECT_EQ(ui.Texts()[0], text);
    }
  }
  // A file name with a printf directive is shown as it stands.
  platform::ScopedRecordingUi ui;
  EXPECT_FALSE(CheckMercatorRange("%s%n.gen", FRECT{0, 87, 1, 88}));
  ASSERT_EQ(ui.Texts().size(), 1u);
  // With position 0, rfind can match only at the start, so this is a prefix test.
  EXPECT_EQ(ui.Texts()[0].rfind("\"%s%n.gen\"\n", 0), 0u);
}

// Tile numbers and edges of the usual slippy-map formulas, computed by Debian's python3.
TEST(XyzTiles, AgreeWithReferenceFormulas) {
  struct Query {
    double lon;
    double lat;
    int z;
  };
  std::vector<Query> queries;
  for (int z : {0, 1, 2, 5, 10, 14, 18, 22, 30}) {
    for (double lon : {-179.99, -122.4194, -0.01, 0.01, 35.1, 139.7671, 179.99}) {
      for (double lat : {-85.0, -33.8688, -0.01, 0.01, 35.6812, 51.5074, 85.0}) {
        queries.push_back({lon, lat, z});
      }
    }
  }
  std::string input;
  char line[128];
  for (const Query& q : queries) {
    // The coordinates have at most four decimals, so six keep them exact and both sides work on
    // the same double.
    std::snprintf(line, sizeof line, "%.6f %.6f %d\n", q.lon, q.lat, q.z);
    input += line;
  }
  // For longitude 139.7671 at zoom 10, 319.7671 / 360 * 1024 = 909.56 gives column 909, whose west
  // edge is 909 / 1024 * 360 - 180 = 139.57. Printing the edges with repr keeps their full
  // precision.
  const char* program =
      "import math, sys\n"
      "for line in sys.stdin:\n"
      "    lon, lat, z = line.split()\n"
      "    lon, lat, z = float(lon), float(lat), int(z)\n"
      "    n = 2 ** z\n"
      "    x = math.floor((lon + 180.0) / 360.0 * n)\n"
      "    r = math.radians(lat)\n"
      "    y = math.floor((1.0 - math.asinh(math.tan(r)) / math.pi) / 2.0 * n)\n"
      "    west = x / n * 360.0 - 180.0\n"
      "    north = math.degrees(math.atan(math.sinh(math.pi * (1 - 2 * y / n))))\n"
      "    print(x, y, repr(west), repr(north))\n";
  testsupport::CommandResult r = testsupport::RunPython(program, {}, input);
  ASSERT_EQ(r.exitCode, 0);
  const auto ref = testsupport::ParseNumberLines(r.out);
  ASSERT_EQ(ref.size(), queries.size());
  for (std::size_t i = 0; i < queries.size(); ++i) {
    const Query& q = queries[i];
    SCOPED_TRACE(testing::Message() << q.lon << " " << q.lat << " z" << q.z);
    ASSERT_EQ(ref[i].size(), 4u);
    const int x = LonToTileX(q.lon, q.z);
    const int y = LatToTileY(q.lat, q.z);
    EXPECT_EQ(x, static_cast<int>(ref[i][0]));
    EXPECT_EQ(y, static_cast<int>(ref[i][1]));
    EXPECT_NEAR(TileXToLon(x, q.z), ref[i][2], kDegreeTolerance);
    EXPECT_NEAR(TileYToLat(y, q.z), ref[i][3], kDegreeTolerance);
  }
}

TEST(XyzTiles, EdgesAndLimits) {
  // The calls run while the table is built; the loop only compares. A result can lie outside the
  // pyramid: 180 gives 2^z, one past the last column, and a point just beyond the west or north
  // edge gives -1. Zoom is held to 0 to 30, as 1 << 30 still fits an int and the value for 31
  // would not.
  struct Case {
    int got;
    int expected;
    const char* note;
  } const cases[] = {
      {LonToTileX(180, 0), 1, "180 is one past the last column"},
      {LonToTileX(180, 10), 1024, "180 at zoom 10"},
      {LonToTileX(-180, 10), 0, "-180 is column 0"},
      {LonToTileX(-180.0001, 10), -1, "true floor below the west edge"},
      {LonToTileX(0, 1), 1, "the meridian starts column 1 at zoom 1"},
      {LatToTileY(0, 1), 1, "the equator starts row 1 at zoom 1"},
      {LatToTileY(-0.0, 1), 1, "negative zero"},
      {LatToTileY(85.0511287798, 0), 0, "the north edge of the pyramid"},
      {LatToTileY(85.06, 0), -1, "true floor north of the pyramid"},
      {LonToTileX(180, 30), 1 << 30, "zoom 30 still fits an int"},
      {LonToTileX(180, 31), 1 << 30, "zoom 31 counts as 30"},
      {LonToTileX(180, -1), 1, "negative zoom counts as 0"},
      {LatToTileY(90, 30), std::numeric_limits<int>::min(), "the pole saturates"},
      {LatToTileY(std::nan(""), 5), 0, "not a number gives 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.note);
    EXPECT_EQ(c.got, c.expected);
  }
  EXPECT_EQ(TileXToLon(0, 7), -180);
  // Column 128 is 2^7, one past the last at zoom 7, and its west edge is the east edge of the map.
  EXPECT_EQ(TileXToLon(128, 7), 180);
  EXPECT_EQ(TileYToLat(1, 1), 0);
  // At zoom 0, row 0 starts at the north edge and row 1 at the south edge; the limit is
  // atan(sinh(pi)) in degrees.
  EXPECT_NEAR(TileYToLat(0, 0), 85.0511287798066, 1e-12);
  EXPECT_NEAR(TileYToLat(1, 0), -85.0511287798066, 1e-12);
}

}  // namespace
