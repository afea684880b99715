// The layers made from parcel map XML: grid maps of every plane zone 1-19 land where cs2cs
// puts JGD2000 plane coordinates; arbitrary coordinates keep their true size around the
// centre they are placed at (checked against the GRS80 parallel and meridian lengths
// computed by python); the styles, rings and records of every product; the data name and
// the proposed folder made safe.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "fielddata/MojMapLayers.h"
#include "fielddata/ZmnHandler.h"
#include "layers/GENATR.h"
#include "layers/Gen.h"
#include "platform/TextCodec.h"
#include "platform/UiServices.h"
#include "tests/support/TestSupport.h"
#include "tests/support/ZmnFixtures.h"

namespace {

// JGD2000 / plane rectangular zone n is EPSG:2442 + n; JGD2000 degrees EPSG:4612.
constexpr int kJgd2000PlaneBase = 2442;
// 1e-8 degrees is about a millimetre.
constexpr double kDegreeTolerance = 1e-8;

// The span points into the string without copying, so the string must outlive every use of the
// result.
std::span<const std::uint8_t> Bytes(const std::string& s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// Holds what the handler extracts for one product. The rows and the mapping go into the layer
// build; the header and table are filled only for parcels and sheets and stay empty otherwise.
struct Product {
  std::vector<zmn::SourceRow> rows, table;
  std::vector<std::string> header;
  AttributeMapping mapping;
};

// Picks the handler's extraction method for the product. An unknown product yields an empty result
// instead of a failure.
Product RowsOf(const zmn::ZmnHandler& h, int product) {
  Product p;
  switch (product) {
    case kMojControlPoints: h.ControlPointRows(p.rows, p.mapping); break;
    case kMojBoundaryPoints: h.BoundaryPointRows(p.rows, p.mapping); break;
    case kMojBoundaryLines: h.BoundaryLineRows(p.rows, p.mapping); break;
    case kMojProvisionalLines: h.ProvisionalLineRows(p.rows, p.mapping); break;
    case kMojParcels: h.ParcelRows(p.rows, p.mapping, p.header, p.table); break;
    case kMojSheets: h.SheetRows(p.rows, p.mapping, p.header, p.table); break;
    default: break;
  }
  return p;
}

// The layer of one product, built as the import builds it.
int Build(Gen& layer, const zmn::ZmnHandler& h, int product, const MojLayerSpec& placement = {}) {
  // The table supplies the geometry kind and file name that belong to the product, so callers give
  // only the number and, for arbitrary coordinates, a placement.
  for (const MojProduct& p : kMojProducts) {
    if (p.product != product) continue;
    layer.SetGeometryKind(p.geometryKind);
    // Copying the placement first keeps its scale and offsets; only the product and the file name
    // are then replaced.
    MojLayerSpec spec = placement;
    spec.product = product;
    spec.fileName = p.fileName;
    const Product rows = RowsOf(h, product);
    return BuildMojMapLayer(layer, spec, h, rows.mapping, rows.rows);
  }
  // The product is not in the table. The value differs from the 1 of a successful build and the 0
  // of a refused one, so a test can tell them apart.
  return -1;
}

// Writes a small grid map for each zone, reads it back and builds the layers, then compares each
// boundary point and sheet corner with what cs2cs makes of the same plane coordinates.
TEST(MojMapLayers, EveryPlaneZoneLandsWhereCs2csPutsIt) {
  if (!testsupport::HaveTool("cs2cs")) GTEST_SKIP() << "proj not installed";
  testsupport::TempDir dir;
  for (int zone = 1; zone <= 19; ++zone) {
    // Adds the zone number to every failure message inside the loop.
    SCOPED_TRACE(zone);
    // The origin shifts with the zone, so a result computed for the wrong zone cannot match by
    // accident. Zone 1 starts at -1234.567 and 2024.178, zone 9 at -11111.103 and -547.822.
    const auto map = zmnfixtures::MakeGridMap(dir / ("z" + std::to_string(zone) + ".xml"), zone, 1, 2,
                                              -1234.567 * zone, 2345.678 - 321.5 * zone, 12.5);
    ASSERT_TRUE(map.ok);
    platform::ScopedRecordingUi ui;
    zmn::ZmnHandler handler;
    ASSERT_EQ(zmn::ReadFile(map.path, handler), kResultSuccess);
    ASSERT_EQ(handler.Zone(), zone);

    std::string input;
    // Boundary points go in first and sheet corners after them; the comparisons below rely on this
    // order. std::to_string keeps six decimals, a micrometre, which is far finer than the
    // tolerance.
    for (const auto& p : map.boundaryPoints) input += std::to_string(p.x) + " " + std::to_string(p.y) + "\n";
    for (const auto& p : map.sheet) input += std::to_string(p.x) + " " + std::to_string(p.y) + "\n";
    // Zone 9, for example, becomes EPSG:2451.
    const std::string out = testsupport::Run({"cs2cs", "-f", "%.10f", "EPSG:" + std::to_string(kJgd2000PlaneBase + zone),
                                              "EPSG:4612"},
                                             input)
                                .out;
    std::vector<FPOINT> expected;  // longitude, latitude
    const char* at = out.c_str();
    double lat = 0, lon = 0;
    int used = 0;
    // The third column is read but not stored, and %n does not count as a conversion, so a
    // complete line returns 2. The loop ends when the output runs out.
    while (std::sscanf(at, "%lf %lf %*s%n", &lat, &lon, &used) == 2) {
      // cs2cs prints latitude first for EPSG:4612, while an FPOINT holds longitude in x, so the
      // two are swapped here.
      expected.push_back({lon, lat});
      at += used;
    }
    // A line that failed to parse would shift all later points, and the indexing below would run
    // past the end, so the test stops on a wrong count.
    ASSERT_EQ(expected.size(), map.boundaryPoints.size() + map.sheet.size()) << out;

    Gen points;
    ASSERT_EQ(Build(points, handler, kMojBoundaryPoints), 1);
    EXPECT_EQ(points.Datum(), 2);
    EXPECT_EQ(points.CoordinateKind(), 1);
    EXPECT_EQ(points.PlaneZone(), zone);
    ASSERT_EQ(points.PointRecordCount(), static_cast<int>(map.boundaryPoints.size()));
    // Layer records count from 1 and the expected list from 0, hence the i - 1.
    for (int i = 1; i <= points.PointRecordCount(); ++i) {
      EXPECT_NEAR(points.Point(i).x, expected[i - 1].x, kDegreeTolerance) << i;
      EXPECT_NEAR(points.Point(i).y, expected[i - 1].y, kDegreeTolerance) << i;
    }
    Gen sheets;
    ASSERT_EQ(Build(sheets, handler, kMojSheets), 1);
    // A polygon stores line numbers, not vertices, so its frame has to be fetched through the
    // first of them.
    const GenLine& frame = sheets.Line(sheets.Polygon(1).lines[0]);
    ASSERT_EQ(frame.VertexCount(), 5);
    for (int k = 0; k < 5; ++k) {
      // The sheet corners begin right after the boundary points in the expected list.
      const FPOINT& e = expected[map.boundaryPoints.size() + static_cast<std::size_t>(k)];
      EXPECT_NEAR(frame.points[static_cast<std::size_t>(k)].x, e.x, kDegreeTolerance) << k;
      EXPECT_NEAR(frame.points[static_cast<std::size_t>(k)].y, e.y, kDegreeTolerance) << k;
    }
  }
}

TEST(MojMapLayers, EveryProductGetsItsStylesRingsAndRecords) {
  testsupport::TempDir dir;
  const auto map = zmnfixtures::MakeGridMap(dir / "grid.xml", 9, 2, 3);
  ASSERT_TRUE(map.ok);
  platform::ScopedRecordingUi ui;
  zmn::ZmnHandler handler;
  ASSERT_EQ(zmn::ReadFile(map.path, handler), kResultSuccess);

  Gen parcels;
  ASSERT_EQ(Build(parcels, handler, kMojParcels), 1);
  EXPECT_EQ(parcels.PathName(), "筆.gen");
  EXPECT_EQ(parcels.DisplayName(), "筆.gen");
  EXPECT_EQ(parcels.EditCount(), 1);
  // A grid of 2 by 3 cells gives six parcels.
  ASSERT_EQ(parcels.PolygonRecordCount(), 6);
  EXPECT_EQ(parcels.LineRecordCount(), 7) << "six outer rings and one hole";
  const GenPolygon& first = parcels.Polygon(1);
  EXPECT_EQ(first.lines, (std::vector<std::int32_t>{1, 2}));
  EXPECT_EQ(first.ringsPerRegion, (std::vector<std::int32_t>{2}));
  // A parcel with a single ring leaves the list empty instead of storing a 1.
  EXPECT_TRUE(parcels.Polygon(2).ringsPerRegion.empty());
  EXPECT_EQ(parcels.Line(1).VertexCount(), 5) << "a closed ring gets no extra vertex";
  EXPECT_EQ(first.fillColour, 0xC0C0C0u);
  EXPECT_EQ(first.fillCode, 7);
  EXPECT_EQ(first.boundaryColour, 0x0000FFu);
  EXPECT_EQ(first.boundaryStyle, 1);
  // The label must lie strictly between the left and right edges of the parcel.
  EXPECT_GT(first.labelX, first.extent.xmin);
  EXPECT_LT(first.labelX, first.extent.xmax);
  // Six parcels give seven entries because entry 0 belongs to no parcel; the attributes of record
  // n are at index n.
  ASSERT_EQ(parcels.Attributes().size(), 7u);
  EXPECT_EQ(parcels.Attributes()[2].fields[kAttrTitle], "2");
  // The keyword joins the place name and the parcel number with a space, so it contains both the
  // remarks and the title checked beside it.
  EXPECT_EQ(parcels.Attributes()[2].fields[kAttrKeyword], "試験区本町1丁目 2");
  EXPECT_EQ(parcels.Attributes()[2].fields[kAttrRemarks], "試験区本町1丁目");

  Gen lines;
  ASSERT_EQ(Build(lines, handler, kMojBoundaryLines), 1);
  ASSERT_EQ(lines.LineRecordCount(), static_cast<int>(map.lineKinds.size()));
  for (int i = 1; i <= lines.LineRecordCount(); ++i) {
    std::uint32_t colour = 0;
    int style = 0;
    // The expected style comes from the lookup itself, so this loop proves only that each line
    // gets the style of its own kind. The actual colours and styles are pinned in
    // BoundaryStylesFollowTheKindNames.
    MojBoundaryLine::GetParcelBoundaryStyle(map.lineKinds[static_cast<std::size_t>(i - 1)], colour, style);
    EXPECT_EQ(lines.Line(i).colour, colour) << i;
    EXPECT_EQ(lines.Line(i).lineStyle, style) << i;
    EXPECT_EQ(lines.Line(i).VertexCount(), 2);
    EXPECT_EQ(lines.Attributes()[static_cast<std::size_t>(i)].fields[kAttrRemarks], map.lineKinds[static_cast<std::size_t>(i - 1)]);
  }

  // The 2 by 3 grid has 3 times 4 = 12 corners, which are the boundary points; the fixture adds
  // two control points.
  const struct {
    int product;
    std::uint32_t colour;
    int symbol;
    std::size_t count;
  } pointCases[] = {{kMojControlPoints, 0xFF0000, 19, 2}, {kMojBoundaryPoints, 0x0000FF, 20, 12}};
  for (const auto& c : pointCases) {
    Gen layer;
    ASSERT_EQ(Build(layer, handler, c.product), 1);
    ASSERT_EQ(layer.PointRecordCount(), static_cast<int>(c.count));
    EXPECT_EQ(layer.Point(1).colour, c.colour);
    EXPECT_EQ(layer.Point(1).symbol, c.symbol);
    // Point ids follow the record numbers, starting at 1.
    EXPECT_EQ(layer.Point(2).id, 2);
  }
  Gen sheets;
  ASSERT_EQ(Build(sheets, handler, kMojSheets), 1);
  ASSERT_EQ(sheets.PolygonRecordCount(), 1);
  EXPECT_EQ(sheets.LineRecordCount(), 1);
  EXPECT_EQ(sheets.Polygon(1).boundaryColour, 0x404040u);
  EXPECT_EQ(sheets.Polygon(1).boundaryStyle, 3);
  EXPECT_EQ(sheets.Attributes()[1].fields[kAttrRegistrationDate], "2020年3月15日");

  Gen none;
  none.SetGeometryKind(kKindPoint);
  MojLayerSpec outside;
  outside.product = 7;
  const Product rows = RowsOf(handler, kMojControlPoints);
  // Called directly because the Build helper looks the product up in the table first. Product 7 is
  // refused with 0.
  EXPECT_EQ(BuildMojMapLayer(none, outside, handler, rows.mapping, rows.rows), 0);
}

// Parcel and provisional lines have separate name lists, and a name must match exactly. The
// provisional large-section name is unknown to the parcel lookup, and a trailing space defeats the
// provisional one; both then fall back to 0xC0C0C0 and style 1, as an empty name does.
TEST(MojMapLayers, BoundaryStylesFollowTheKindNames) {
  const struct {
    bool provisional;
    const char* kind;
    std::uint32_t colour;
    int style;
  } cases[] = {
      {false, "筆界線", 0x000000, 1},       {false, "市区町村界線", 0x000000, 4}, {false, "大字界線", 0x0080FF, 3},
      {false, "小字界線", 0xFF0000, 2},     {false, "仮大字界線", 0xC0C0C0, 1},  {false, "", 0xC0C0C0, 1},
      {true, "仮市区町村界線", 0x000000, 4}, {true, "仮大字界線", 0x0080FF, 3},  {true, "仮小字界線", 0xFF0000, 2},
      {true, "大字界線", 0xC0C0C0, 1},      {true, "仮大字界線 ", 0xC0C0C0, 1},
  };
  for (const auto& c : cases) {
    // No case expects colour 1 or style -1, so a lookup that left its outputs unset would be
    // noticed.
    std::uint32_t colour = 1;
    int style = -1;
    if (c.provisional) {
      MojBoundaryLine::GetProvisionalBoundaryStyle(c.kind, colour, style);
    } else {
      MojBoundaryLine::GetParcelBoundaryStyle(c.kind, colour, style);
    }
    EXPECT_EQ(colour, c.colour) << c.kind;
    EXPECT_EQ(style, c.style) << c.kind;
  }
}

TEST(MojMapLayers, OpenRingsAreClosedAndClosedOnesKept) {
  platform::ScopedRecordingUi ui;
  zmn::ZmnHandler handler;
  // Three edges of a square: the ring ends where it did not start.
  const std::string xml = zmnfixtures::MapXml(
      "<空間属性>"
      "<zmn:GM_Point id=\"A\"><zmn:X>0</zmn:X><zmn:Y>0</zmn:Y></zmn:GM_Point>"
      "<zmn:GM_Point id=\"B\"><zmn:X>0</zmn:X><zmn:Y>10</zmn:Y></zmn:GM_Point>"
      "<zmn:GM_Point id=\"C\"><zmn:X>10</zmn:X><zmn:Y>10</zmn:Y></zmn:GM_Point>"
      "<zmn:GM_Point id=\"D\"><zmn:X>10</zmn:X><zmn:Y>0</zmn:Y></zmn:GM_Point>"
      "<zmn:GM_Curve id=\"1\"><zmn:GM_PointRef.point idref=\"A\"/><zmn:GM_PointRef.point idref=\"B\"/></zmn:GM_Curve>"
      "<zmn:GM_Curve id=\"2\"><zmn:GM_PointRef.point idref=\"B\"/><zmn:GM_PointRef.point idref=\"C\"/></zmn:GM_Curve>"
      "<zmn:GM_Curve id=\"3\"><zmn:GM_PointRef.point idref=\"C\"/><zmn:GM_PointRef.point idref=\"D\"/></zmn:GM_Curve>"
      "<zmn:GM_Surface id=\"S\"><zmn:GM_SurfaceBoundary.exterior><zmn:GM_CompositeCurve.generator idref=\"1\"/>"
      "<zmn:GM_CompositeCurve.generator idref=\"2\"/><zmn:GM_CompositeCurve.generator idref=\"3\"/>"
      "</zmn:GM_SurfaceBoundary.exterior></zmn:GM_Surface>"
      "</空間属性><主題属性><筆><地番>5</地番><形状 idref=\"S\"/></筆></主題属性>");
  ASSERT_EQ(zmn::Read(Bytes(xml), "open.xml", handler), kResultSuccess);
  ASSERT_EQ(handler.Parcels().size(), 1u);
  // Three curves of two points make six, but the shared joints B and C are kept once, leaving A,
  // B, C and D. The handler does not close the ring.
  EXPECT_EQ(handler.Parcels()[0].exterior.size(), 4u);
  Gen layer;
  ASSERT_EQ(Build(layer, handler, kMojParcels), 1);
  const GenLine& ring = layer.Line(1);
  // The layer build adds the start point again at the end, turning four vertices into five.
  ASSERT_EQ(ring.VertexCount(), 5);
  EXPECT_EQ(ring.points.front(), ring.points.back());
}

TEST(MojMapLayers, ArbitraryCoordinatesKeepTheirSizeAroundTheCentre) {
  // GRS80 lengths of a degree of longitude and of latitude at 35.5 degrees, independently.
  const auto r = testsupport::RunPython(R"(
import math
a = 6378137.0; f = 1 / 298.257222101; e2 = f * (2 - f); phi = math.radians(35.5)
w = 1 - e2 * math.sin(phi) ** 2
print("%.9f %.9f" % (math.pi / 180 * a * math.cos(phi) / math.sqrt(w), math.pi / 180 * a * (1 - e2) / w ** 1.5))
)");
  double lonDegree = 0, latDegree = 0;
  // Both lengths are divisors below, so the test cannot go on without them.
  ASSERT_EQ(std::sscanf(r.out.c_str(), "%lf %lf", &lonDegree, &latDegree), 2) << r.out;

  const FRECT data{-250.0, 100.0, 750.0, 600.0};  // 1000 m by 500 m
  MojLayerSpec spec;
  // The centre of the data, (250, 350), is to land on longitude 139.5 and latitude 35.5.
  ASSERT_TRUE(PlaceArbitraryExtent(data, 139.5, 35.5, spec));
  // The placement is linear on each axis: a and b scale metres to degrees, while c and d shift the
  // result.
  const auto place = [&](double x, double y) { return FPOINT{spec.a * x + spec.c, spec.b * y + spec.d}; };
  const FPOINT centre = place(250.0, 350.0);
  EXPECT_NEAR(centre.x, 139.5, 1e-12);
  EXPECT_NEAR(centre.y, 35.5, 1e-12);
  // A degree of longitude is about 90.7 km at this latitude, so the width of 1000 m becomes
  // roughly 0.011 degrees. Latitude has its own, longer degree, so the two scales differ.
  EXPECT_NEAR(place(750.0, 0).x - place(-250.0, 0).x, 1000.0 / lonDegree, 1e-12);
  EXPECT_NEAR(place(0, 600.0).y - place(0, 100.0).y, 500.0 / latDegree, 1e-9);

  // No width or no height: nothing to scale by, and the placement is left as it was.
  for (const FRECT& flat : {FRECT{5, 5, 5, 5}, FRECT{0, 1, 10, 1}, FRECT{3, 0, 3, 10}, FRECT{}}) {
    // A fresh spec for each extent, so the zeros checked below can only mean that the refused call
    // wrote nothing.
    MojLayerSpec untouched;
    EXPECT_FALSE(PlaceArbitraryExtent(flat, 139.5, 35.5, untouched));
    EXPECT_EQ(untouched.a, 0.0);
    EXPECT_EQ(untouched.c, 0.0);
  }

  // A grid map on arbitrary coordinates built with that placement.
  testsupport::TempDir dir;
  // Zone 0 makes a map on arbitrary coordinates. Two cells of 50 m each way give the 100 m
  // measured below.
  const auto map = zmnfixtures::MakeGridMap(dir / "free.xml", 0, 2, 2, 100.0, 200.0, 50.0);
  ASSERT_TRUE(map.ok);
  platform::ScopedRecordingUi ui;
  zmn::ZmnHandler handler;
  ASSERT_EQ(zmn::ReadFile(map.path, handler), kResultSuccess);
  EXPECT_EQ(handler.Zone(), 0);
  MojLayerSpec placed;
  // The placement is taken from the extent of the whole map, as one scale and offset must serve
  // every layer built from it.
  ASSERT_TRUE(PlaceArbitraryExtent(handler.GetExtent(), 139.5, 35.5, placed));
  Gen points;
  ASSERT_EQ(Build(points, handler, kMojBoundaryPoints, placed), 1);
  // The same coordinate kind as for the maps with a plane zone, since the placement has already
  // turned metres into degrees.
  EXPECT_EQ(points.CoordinateKind(), 1);
  EXPECT_EQ(points.Unit(), 1);
  const FRECT& e = points.Extent();
  // The boundary points span the grid: 100 m each way, the control points lie beyond it.
  EXPECT_NEAR(e.xmax - e.xmin, 100.0 / lonDegree, 1e-12);
  EXPECT_NEAR(e.ymax - e.ymin, 100.0 / latDegree, 1e-9);
  const FRECT all = handler.GetExtent();
  // The centre of the whole map, control points included, lands on the chosen longitude; the
  // centre of the boundary points alone need not.
  EXPECT_NEAR(placed.a * (all.xmin + all.xmax) / 2 + placed.c, 139.5, 1e-12);
}

TEST(MojMapLayers, DataNamesAreCutAndProposedFoldersStayInside) {
  // The title stands in only when the map name is empty.
  EXPECT_EQ(MojDataName("", "title"), "title");
  EXPECT_EQ(MojDataName("地図名", "title"), "地図名");
  std::string longName;
  for (int i = 0; i < 200; ++i) longName += "筆";  // 400 bytes in code page 932
  const std::string cut = MojDataName(longName, "t");
  EXPECT_EQ(platform::Cp932Length(cut), 254u) << "127 whole characters";
  // The limit counts code page 932 bytes, two per character here, but the string is UTF-8 with
  // three. The 127 characters that fit are therefore its first 381 bytes.
  EXPECT_EQ(cut, longName.substr(0, 127 * 3));

  // Slashes, backslashes, colons and control characters are dropped, and so are dots and spaces at
  // either end. "../../etc" ends as "etc", and a name of dots alone leaves just the base folder,
  // so no name can climb out of it. Characters inside the name are kept.
  const struct {
    const char* name;
    const char* proposed;
  } cases[] = {
      {"テスト町", "/maps/テスト町"},
      {"../../etc", "/maps/etc"},
      {"..", "/maps/"},
      {"a/b\\c:d", "/maps/abcd"},
      {"C:\\Windows", "/maps/CWindows"},
      {"x\ty\n\x7Fz", "/maps/xyz"},
      {"....//....", "/maps/"},
      {" . 名前 . ", "/maps/名前"},
      {"", "/maps/"},
  };
  for (const auto& c : cases) EXPECT_EQ(MojProposedFolder("/maps/", c.name), c.proposed) << c.name;
  // A base folder without a trailing slash gets one before the name is added.
  EXPECT_EQ(MojProposedFolder("/maps", "x"), "/maps/x");
}

}  // namespace
