// Conversions of the user layer: plane zone 9 against cs2cs, UTM, the zone question, Web
// Mercator there and back, and the Tokyo datum.
#include <gtest/gtest.h>

#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "common/GSConv.h"
#include "common/PointArray.h"
#include "common/WebMercator.h"
#include "layers/Gen.h"
#include "platform/UiServices.h"
#include "tests/support/TestSupport.h"

namespace {

using testsupport::TempDir;
using testsupport::WriteFileBytes;

// Plane zone 9 coordinates (easting, northing) in metres around Tokyo.
const FPOINT kPlane[] = {{-5995.123, -35367.891}, {12000.5, -40000.25}, {-20000.0, -20000.0}, {0.0, 0.0}};

// The plane coordinates go through a real file, so loading, the scripted zone answer and the
// conversion are tested together. The same vertices go to cs2cs, whose answer is the reference for
// the converted line.
TEST(GenConversion, PlaneZoneFileBecomesDegreesAsCs2csGivesThem) {
  if (!testsupport::HaveTool("cs2cs")) GTEST_SKIP() << "cs2cs missing";
  platform::ScopedRecordingUi ui;
  ui.Script({platform::Answer::Yes});  // no attribute CSV
  ui.ScriptZones({9});
  TempDir dir;
  std::string gen = "1\n";
  std::string input;
  for (const FPOINT& p : kPlane) {
    // std::to_string writes six decimals, which is enough for these values: -5995.123 becomes
    // -5995.123000. File and cs2cs input carry the same digits, so a difference in the results
    // comes from the conversion, not from the text.
    gen += std::to_string(p.x) + " " + std::to_string(p.y) + "\n";
    input += std::to_string(p.y) + " " + std::to_string(p.x) + "\n";  // northing first
  }
  gen += "END\nEND\n";
  WriteFileBytes(dir / "plane.gen", gen);
  Gen layer;
  ASSERT_EQ(layer.Load((dir / "plane.gen").string()), kResultSuccess);
  ASSERT_FALSE(layer.IsGeographicExtent());
  ASSERT_TRUE(ConvertOpenedUserLayer(layer));
  EXPECT_EQ(layer.PlaneZone(), 9);
  EXPECT_EQ(layer.Datum(), 3) << "an unset datum becomes JGD2011";
  EXPECT_EQ(layer.CoordinateKind(), 1);
  EXPECT_EQ(layer.Unit(), 1);
  ASSERT_EQ(ui.shown().back().kind, platform::RecordingUiServices::Kind::PlaneZone);
  EXPECT_EQ(ui.shown().back().text, "plane.gen （線）") << "titled with the display name";

  // EPSG:6677 is JGD2011 plane zone 9 and EPSG:6668 is JGD2011 latitude and longitude. With EPSG
  // codes cs2cs keeps the official axis order, so northing goes in first and latitude comes out
  // first, the reverse of x and y in the layer.
  const auto r = testsupport::Run({"cs2cs", "-f", "%.12f", "EPSG:6677", "EPSG:6668"}, input);
  std::istringstream out(r.out);
  const GenLine& line = layer.Line(1);
  ASSERT_EQ(line.VertexCount(), 4);
  // A degree of latitude is about 111 km, so 1e-8 of it is about 1.1 mm.
  constexpr double kMillimetreInDegrees = 1e-8;
  for (int i = 0; i < 4; ++i) {
    double lat, lon;
    std::string height;
    out >> lat >> lon >> height;
    EXPECT_NEAR(line.points[i].x, lon, kMillimetreInDegrees) << i;
    EXPECT_NEAR(line.points[i].y, lat, kMillimetreInDegrees) << i;
  }
  // The extents are compared with bounds taken from the converted vertices. An extent left in
  // metres from before the conversion would fail here, and with a single line the layer's extent
  // must equal the line's.
  FRECT bounds;
  CalcBounds(line.points.data(), 4, bounds);
  EXPECT_EQ(line.extent, bounds);
  EXPECT_EQ(layer.Extent(), bounds);
}

// One layer is led through the preconditions in turn: a single setting changes between most calls,
// so each refusal has its own cause, and the coordinates are checked to be untouched.
TEST(GenConversion, RefusalsChangeNothing) {
  platform::ScopedRecordingUi ui;
  Gen layer;
  layer.SetGeometryKind(kKindPoint);
  GenPoint p;
  p.x = kPlane[0].x;
  p.y = kPlane[0].y;
  layer.AppendPoint(p);
  layer.SetPathName("/data/p.gen");
  layer.CalcExtent();

  // No zone answer was scripted and the layer's zone is still 0, so the conversion has to ask and
  // gets no zone.
  layer.SetCoordinateKind(2);
  EXPECT_FALSE(layer.PlaneToGeographic()) << "the zone question cancelled";
  EXPECT_EQ(layer.PlaneZone(), 0);
  // With the zone given, the unset datum is the obstacle that remains.
  layer.SetPlaneZone(9);
  EXPECT_FALSE(layer.PlaneToGeographic()) << "datum 0 names no ellipsoid";
  EXPECT_EQ(layer.Point(1).x, kPlane[0].x);
  EXPECT_FALSE(layer.ToWebMercator()) << "not geographic";
  EXPECT_FALSE(layer.ConvertTokyoDatum());
  layer.SetCoordinateKind(1);
  layer.SetUnit(2);
  EXPECT_FALSE(layer.ToWebMercator()) << "kind 1 but metres";
  EXPECT_EQ(layer.Point(1).y, kPlane[0].y);

  // Clearing drops what the refusals above recorded, so the last text below can only come from
  // opening the second layer.
  ui.Clear();
  Gen other;
  other.SetGeometryKind(kKindPoint);
  other.AppendPoint(p);
  other.SetPathName("/data/q.gen");
  other.CalcExtent();
  EXPECT_FALSE(ConvertOpenedUserLayer(other));
  ASSERT_FALSE(ui.Texts().empty());
  EXPECT_EQ(ui.Texts().back(), "\"/data/q.gen\" の読み込みを中止しました。");
}

TEST(GenConversion, UtmLayerBecomesDegrees) {
  if (!testsupport::HaveTool("cs2cs")) GTEST_SKIP() << "cs2cs missing";
  platform::ScopedRecordingUi ui;
  Gen layer;
  layer.SetGeometryKind(kKindText);
  GenText t;
  t.x = 383000.25;
  t.y = 3950000.75;
  layer.AppendText(t);
  layer.SetDatum(3);
  layer.SetCoordinateKind(4);
  layer.SetUtmZone(54);
  ASSERT_TRUE(ConvertOpenedUserLayer(layer));
  // Given as a +proj string instead of an EPSG code, longitude and latitude come out as x then y,
  // so this test reads lon before lat, unlike the plane zone test.
  const auto r = testsupport::Run({"cs2cs", "-f", "%.12f", "+proj=utm +zone=54 +ellps=GRS80", "+to",
                                   "+proj=longlat +ellps=GRS80"},
                                  "383000.25 3950000.75\n");
  std::istringstream out(r.out);
  double lon, lat;
  out >> lon >> lat;
  EXPECT_NEAR(layer.Text(1).x, lon, 1e-8);
  EXPECT_NEAR(layer.Text(1).y, lat, 1e-8);
  // The UTM zone was set beforehand, so no question or message is expected.
  EXPECT_TRUE(ui.Texts().empty());
}

TEST(GenConversion, WebMercatorThereAndBack) {
  platform::ScopedRecordingUi ui;
  Gen layer;
  layer.SetGeometryKind(kKindPolygon);
  GenLine ring;
  // Only the third vertex, at latitude 88, lies beyond the limit of 86. The others show that
  // ordinary vertices convert normally in the same ring.
  ring.points = {{139, 35}, {140, 35}, {140, 88}, {139, 35}};
  CalcBounds(ring.points.data(), 4, ring.extent);
  GenPolygon polygon;
  // A polygon refers to its boundary by line index, so the line is appended first and the index it
  // gets is stored.
  polygon.lines.push_back(layer.AppendLine(ring));
  polygon.labelX = 139.5;
  polygon.labelY = 36;
  layer.AppendPolygon(polygon);
  layer.SetCoordinateKind(1);
  layer.SetUnit(1);
  layer.CalcExtent();
  ASSERT_TRUE(layer.ToWebMercator());
  EXPECT_EQ(ui.Texts().size(), 1u) << "beyond latitude 86: warned once";
  EXPECT_EQ(layer.CoordinateKind(), 3);
  EXPECT_EQ(layer.Unit(), 0);
  // Web Mercator x is longitude in radians times the radius 6378137: 140 degrees gives about
  // 15584728.71 metres.
  EXPECT_DOUBLE_EQ(layer.Line(1).points[1].x, 140 * 6378137.0 * std::numbers::pi / 180);
  EXPECT_EQ(layer.Polygon(1).extent, layer.Line(1).extent);
  EXPECT_DOUBLE_EQ(layer.Polygon(1).labelY, LatToMercatorY(36));
  layer.SetUnit(2);
  ASSERT_TRUE(layer.WebMercatorToGeographic()) << "whatever the unit";
  // Drawn clamped, but an unedited vertex comes back as it was: saving the layer in this
  // display must not move it to the clamp.
  EXPECT_EQ(layer.Line(1).points[2].y, 88.0);
  // Exact equality is intended here: running the formula backwards could leave a rounding error,
  // while an unedited vertex has to return with its original value.
  EXPECT_EQ(layer.Line(1).points[0].x, 139.0);
  EXPECT_EQ(layer.Extent().ymax, 88.0);
  // Edited in Web Mercator, it takes the converted metres: the clamp.
  ASSERT_TRUE(layer.ToWebMercator());
  // Only x moves, by one metre, yet y is what comes back different below: editing either
  // coordinate gives up the remembered original of the whole vertex.
  layer.Line(1).points[2].x += 1.0;
  ASSERT_TRUE(layer.WebMercatorToGeographic());
  EXPECT_NEAR(layer.Line(1).points[2].y, 86.0, 1e-9) << "clamped";
  EXPECT_EQ(layer.Unit(), 1);
}

TEST(GenConversion, TokyoDatumAsTheDatumConverterGivesIt) {
  platform::ScopedRecordingUi ui;
  Gen layer;
  layer.SetGeometryKind(kKindPoint);
  GenPoint p;
  p.x = 139.7;
  p.y = 35.6;
  layer.AppendPoint(p);
  p.state = kStateDeleted;
  layer.AppendPoint(p);
  layer.SetDatum(1);
  layer.SetCoordinateKind(1);
  layer.SetUnit(1);
  ASSERT_TRUE(layer.ConvertTokyoDatum());
  // The expected position comes from the same converter, called directly, so the comparison can be
  // exact.
  FPOINT expected{139.7, 35.6};
  GSConv converter;
  converter.Convert(expected);
  EXPECT_EQ(layer.Point(1).x, expected.x);
  EXPECT_EQ(layer.Point(1).y, expected.y);
  EXPECT_EQ(layer.Point(2).x, expected.x) << "deleted records too";
  EXPECT_EQ(layer.Datum(), 3);
  EXPECT_TRUE(layer.TokyoConverted());
  // The shift moves Tokyo-datum coordinates by about 10 seconds of latitude.
  EXPECT_NEAR(layer.Point(1).y - 35.6, 0.0032, 0.0005);
}

}  // namespace

namespace {

// Plane and UTM coordinates far outside their projection's domain do not become longitude
// and latitude (infinities, huge values, latitudes beyond the pole): the open is refused
// with a message naming the object, instead of a layer that a save would lose.
TEST(GenConversion, CoordinatesOutsideTheProjectionAreRefused) {
  struct Case {
    int coordinateKind;  // 2 plane rectangular (zone 9), 4 UTM (zone 54)
    FPOINT bad;
    const char* note;
  } const cases[] = {
      {2, {0.0, 2.0e7}, "a northing beyond the pole"},
      {2, {1.0e15, 0.0}, "an easting of a billion kilometres"},
      {2, {-3.0e8, 5.0e8}, "both far off"},
      {4, {5.0e11, 3.9e6}, "a UTM easting far off"},
      {4, {383000.0, 1.5e7}, "a UTM northing beyond the pole"},
  };
  for (const Case& c : cases) {
    platform::ScopedRecordingUi ui;
    Gen layer;
    layer.SetGeometryKind(kKindPoint);
    GenPoint good;
    good.id = 5;
    // The first point lies well inside the projection for its kind, so the refusal can only be due
    // to the second. It also makes the position in the message (2) differ from the ID (77), so
    // mixing them up would show.
    good.x = c.coordinateKind == 2 ? -5995.0 : 383000.0;
    good.y = c.coordinateKind == 2 ? -35367.0 : 3950000.0;
    layer.AppendPoint(good);
    GenPoint bad;
    bad.id = 77;
    bad.x = c.bad.x;
    bad.y = c.bad.y;
    layer.AppendPoint(bad);
    layer.SetPathName("/data/far.gen");
    layer.SetDatum(3);
    layer.SetCoordinateKind(c.coordinateKind);
    if (c.coordinateKind == 2) layer.SetPlaneZone(9);
    if (c.coordinateKind == 4) layer.SetUtmZone(54);
    layer.CalcExtent();
    EXPECT_FALSE(ConvertOpenedUserLayer(layer))
        << c.note << ": became " << layer.Point(2).x << " " << layer.Point(2).y;
    // Comparing the whole list also proves that the message came once and that nothing else was
    // shown.
    EXPECT_EQ(ui.Texts(), std::vector<std::string>{
                              "\"/data/far.gen\" の 2 番目の図形（ID 77）の座標値が不正です。\n"
                              "読み込みを中止しました。"})
        << c.note;
  }
}

}  // namespace
