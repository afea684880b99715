// User layers written as shapefiles (the generated table read back by ogrinfo, rings
// oriented as python measures them, CP932 texts exact, field names and widths) and
// shapefiles made by ogr2ogr copied into user layers (objects, ids and joined rows), with
// the round trip export -> import giving the same layer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "common/PlaneGeometry.h"
#include "layers/shp/Shp.h"
#include "layers/Gen.h"
#include "platform/UiServices.h"
#include "tests/layers/LayerFixtures.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using layerfixtures::Box;
using layerfixtures::MakeLine;

// ogr2ogr makes the files for the import tests and ogrinfo reads the exported ones, so the tests
// run only with both.
bool HaveOgr() { return testsupport::HaveTool("ogr2ogr") && testsupport::HaveTool("ogrinfo"); }

// Without the quiet option, because the tests also look for the field definitions and the feature
// count, which that option leaves out. The encoding is given explicitly so that Japanese texts
// come back exactly.
std::string OgrInfo(const std::string& path) {
  return testsupport::Run({"ogrinfo", "-ro", "-al", "--config", "SHAPE_ENCODING", "CP932", path}).out;
}

bool Contains(const std::string& text, const std::string& what) { return text.find(what) != std::string::npos; }

// Per record, per ring: "cw" or "ccw" by the signed area (y up), read from the bytes.
constexpr const char* kRingOrientation = R"(
import struct, sys
b = open(sys.argv[1], 'rb').read()
at = 100
out = []
while at + 8 <= len(b):
    n, words = struct.unpack('>ii', b[at:at + 8])
    rec = b[at + 8:at + 8 + 2 * words]
    at += 8 + 2 * words
    t, = struct.unpack('<i', rec[:4])
    if t != 5: continue
    nparts, npts = struct.unpack('<ii', rec[36:44])
    starts = list(struct.unpack('<%di' % nparts, rec[44:44 + 4 * nparts])) + [npts]
    base = 44 + 4 * nparts
    pts = [struct.unpack('<dd', rec[base + 16 * k: base + 16 * k + 16]) for k in range(npts)]
    rings = []
    for k in range(nparts):
        r = pts[starts[k]:starts[k + 1]]
        a = sum(r[i][0] * r[i + 1][1] - r[i + 1][0] * r[i][1] for i in range(len(r) - 1))
        rings.append('ccw' if a > 0 else 'cw')
    out.append(','.join(rings))
print(';'.join(out))
)";

// Rings are separated by commas and records by semicolons, with the line break of print at the
// end: "cw,ccw;cw" is a polygon with one hole followed by one without.
std::string RingOrientations(const std::string& shp) {
  return testsupport::RunPython(kRingOrientation, {shp}).out;
}

// Fills the three texts the tests look at; the other fields keep their default.
GENATR Attributes(const std::string& title, const std::string& keyword, const std::string& content) {
  GENATR r;
  r.fields[kAttrTitle] = title;
  r.fields[kAttrKeyword] = keyword;
  r.fields[kAttrContent] = content;
  return r;
}

// Two polygons (one with a hole, both digitised counter-clockwise) with texts that only
// CP932 holds whole.
void MakeJapanesePolygons(Gen& layer) {
  layer.SetGeometryKind(kKindPolygon);
  GenPolygon a;
  a.id = 5;
  a.lines = {layer.AppendLine(MakeLine(5, Box(139.0, 35.0, 139.5, 35.5))),
             layer.AppendLine(MakeLine(5, Box(139.1, 35.1, 139.2, 35.2)))};
  // One region made of two rings. The entries must add up to the number of lines, so that the
  // rings can be shared out among the regions.
  a.ringsPerRegion = {2};
  // The colours and codes differ from each other and between the two polygons, so a value written
  // to the wrong column or record shows up in the tests.
  a.fillColour = 0x123456;
  a.fillCode = 3;
  a.boundaryColour = 0x654321;
  a.boundaryStyle = 2;
  // AppendPolygon returns the new polygon's number, and the extent can be worked out only once its
  // lines are in the layer.
  layer.UpdatePolygonExtent(layer.AppendPolygon(a));
  GenPolygon b;
  b.id = 9;
  b.lines = {layer.AppendLine(MakeLine(9, Box(140.0, 35.0, 141.0, 36.0)))};
  b.ringsPerRegion = {1};
  b.fillColour = 0xABCDEF;
  b.fillCode = 8;
  b.boundaryColour = 0x111111;
  b.boundaryStyle = 1;
  layer.UpdatePolygonExtent(layer.AppendPolygon(b));
  // Slot 0 is an empty entry, so that the position matches the object number: polygon 1 has the
  // first text record and polygon 2 the second. Characters such as ① are missing from plain
  // Shift_JIS but present in CP932.
  layer.Attributes() = {GENATR(), Attributes("髙島屋①", "～波", "株式会社"), Attributes("二番", "", "")};
  layer.SetCoordinateKind(1);
  layer.SetUnit(1);
  layer.SetDatum(3);
  // Fills in the area and the length that the export writes as columns; the width of the area
  // column depends on them too. It follows the coordinate settings.
  layer.UpdateMeasures(false);
  // Polygons are numbered from 1, up to and including 2.
  for (int i = 1; i <= 2; ++i) layer.MakePolygonLabelPoint(i);
  layer.CalcExtent();
}

TEST(ShpUserLayer, PolygonExportReadByOgrinfoWithOrientedRingsAndExactTexts) {
  if (!HaveOgr()) GTEST_SKIP() << "ogr2ogr not installed";
  testsupport::TempDir dir;
  platform::ScopedRecordingUi ui;
  Gen layer;
  MakeJapanesePolygons(layer);
  const std::string out = (dir / "areas.shp").string();
  // The second argument chooses plane coordinates. False keeps the degrees as they are.
  ASSERT_EQ(layer.ExportShapefile(out, false), kResultSuccess);
  EXPECT_TRUE(ui.Texts().empty());
  EXPECT_FALSE(fs::exists(dir / "areas.prj"));  // geographic: no projection file

  const std::string info = OgrInfo(out);
  // The generated fields in order with their widths.
  for (const char* field : {"UserID: Integer (6.0)", "タイトル: String (", "表示色: Integer (8.0)",
                            "塗り: Integer (6.0)", "境界線色: Integer (8.0)", "境界線: Integer (4.0)",
                            "周長(m): Integer (8.0)"}) {
    EXPECT_TRUE(Contains(info, field)) << field << "\n" << info;
  }
  // The area field is as wide as the largest area printed in metres, at least 8; beyond
  // nine digits it is a real field.
  char area[64];
  // snprintf returns the number of characters printed, which is the number of digits. The second
  // polygon is one degree square, roughly ten thousand square kilometres, so its area has 11
  // digits. That is more than nine, and ogrinfo shows the field as Integer64.
  const int width = std::max(8, std::snprintf(area, sizeof area, "%.0f", layer.Polygon(2).area));
  const std::string areaField =
      std::string("面積(m2): ") + (width > 9 ? "Integer64 (" : "Integer (") + std::to_string(width) + ".0)";
  EXPECT_TRUE(Contains(info, areaField)) << areaField << "\n" << info;
  EXPECT_TRUE(Contains(info, "タイトル (String) = 髙島屋①")) << info;
  EXPECT_TRUE(Contains(info, "キーワード (String) = ～波")) << info;
  EXPECT_TRUE(Contains(info, "UserID (Integer) = 5")) << info;
  EXPECT_TRUE(Contains(info, "UserID (Integer) = 9")) << info;
  // Colours are stored as decimal numbers, so 0x123456 appears as 1193046.
  EXPECT_TRUE(Contains(info, "表示色 (Integer) = " + std::to_string(0x123456))) << info;
  EXPECT_TRUE(Contains(info, "境界線 (Integer) = 2")) << info;
  EXPECT_TRUE(Contains(info, "Feature Count: 2")) << info;
  // Outer rings clockwise, the hole counter-clockwise.
  EXPECT_EQ(RingOrientations(out), "cw,ccw;cw\n");
  // The layer itself is not changed by the export.
  EXPECT_TRUE(IsCounterClockwiseRing(layer.Line(1).points.data(), 5));
}

TEST(ShpUserLayer, ExportThenImportGivesTheSameLayer) {
  if (!HaveOgr()) GTEST_SKIP() << "ogr2ogr not installed";
  testsupport::TempDir dir;
  platform::ScopedRecordingUi ui;
  Gen layer;
  MakeJapanesePolygons(layer);
  const std::string out = (dir / "areas.shp").string();
  ASSERT_EQ(layer.ExportShapefile(out, false), kResultSuccess);

  Shp shp;
  // Load reads the file into a shapefile layer first; CopyFromShapefile then makes the user layer
  // from it, and the table is taken over in a separate third step.
  ASSERT_EQ(shp.Load(out), kResultSuccess);
  Gen back;
  ASSERT_EQ(back.CopyFromShapefile(shp), kResultSuccess);
  // The table is this system's own layout: taken over without the mapping dialog.
  ASSERT_EQ(back.TakeOverDbfAttributes([](const Gen&) -> std::optional<AttributeMappingChoice> {
              ADD_FAILURE() << "mapping dialog asked";
              return std::nullopt;
            }),
            kResultSuccess);
  ASSERT_EQ(back.PolygonRecordCount(), 2);
  for (int i = 1; i <= 2; ++i) {
    const GenPolygon& a = layer.Polygon(i);
    const GenPolygon& b = back.Polygon(i);
    // The id comes back from the UserID column. The shapefile's own record numbers would be 1 and
    // 2, while the layer has 5 and 9.
    EXPECT_EQ(b.id, a.id);
    EXPECT_EQ(b.fillColour, a.fillColour);
    EXPECT_EQ(b.fillCode, a.fillCode);
    EXPECT_EQ(b.boundaryColour, a.boundaryColour);
    EXPECT_EQ(b.boundaryStyle, a.boundaryStyle);
    EXPECT_EQ(b.LineCount(), a.LineCount());
    // Every attribute field is compared, so an empty text has to come back empty as well.
    for (int k = 0; k < kAttrFieldCount; ++k) {
      EXPECT_EQ(back.GetAttributes(i)->fields[static_cast<std::size_t>(k)],
                layer.GetAttributes(i)->fields[static_cast<std::size_t>(k)]);
    }
  }
  // The same rings, the outer one now clockwise: the same points in reverse order.
  const std::vector<FPOINT>& outer = back.Line(back.Polygon(1).lines[0]).points;
  // A copy, because it is reversed in place and the exported layer must stay as it is. A closed
  // ring starts and ends at the same point, so after reversing it still begins at the same corner
  // and can be compared point by point.
  std::vector<FPOINT> expected = layer.Line(1).points;
  std::reverse(expected.begin(), expected.end());
  ASSERT_EQ(outer.size(), expected.size());
  for (std::size_t k = 0; k < outer.size(); ++k) {
    // Compared exactly: the format stores coordinates as 8-byte binary doubles, so nothing is
    // rounded on the way out and back.
    EXPECT_EQ(outer[k].x, expected[k].x);
    EXPECT_EQ(outer[k].y, expected[k].y);
  }
  EXPECT_EQ(back.JoinedCsv().RowCount(), 0);  // taken over: the table is not kept joined
}

TEST(ShpUserLayer, LineExportWritesLiveObjectsInOrderWithTheirIds) {
  if (!HaveOgr()) GTEST_SKIP() << "ogr2ogr not installed";
  testsupport::TempDir dir;
  platform::ScopedRecordingUi ui;
  Gen layer;
  layer.SetGeometryKind(kKindLine);
  // The id is added to the longitude, so each line has a place of its own. Object numbers run from
  // 1 to 5 and differ from the ids 5, 6, 9, 10 and 12.
  for (int id : {5, 6, 9, 10, 12}) layer.AppendLine(MakeLine(id, {{139.0 + id, 35.0}, {139.5 + id, 35.5}}, 0xFF, 3));
  // Five lines and the empty slot 0 make six entries.
  layer.Attributes().assign(6, GENATR());
  layer.Line(2).state = kStateDeleted;
  layer.Line(4).state = kStateDeleted;
  layer.UpdateMeasures(false);
  layer.CalcExtent();
  const std::string out = (dir / "lines.shp").string();
  ASSERT_EQ(layer.ExportShapefile(out, false), kResultSuccess);
  const std::string info = OgrInfo(out);
  EXPECT_TRUE(Contains(info, "Feature Count: 3")) << info;
  EXPECT_TRUE(Contains(info, "UserID: Integer (6.0)")) << info;
  EXPECT_TRUE(Contains(info, "線種: Integer (6.0)")) << info;
  EXPECT_TRUE(Contains(info, "距離(m): Integer (8.0)")) << info;
  // The places in the text stand for the record order, so comparing them shows that the live lines
  // keep their sequence.
  const std::size_t a = info.find("UserID (Integer) = 5");
  const std::size_t b = info.find("UserID (Integer) = 9");
  const std::size_t c = info.find("UserID (Integer) = 12");
  ASSERT_NE(a, std::string::npos);
  ASSERT_NE(b, std::string::npos);
  ASSERT_NE(c, std::string::npos);
  EXPECT_LT(a, b);
  EXPECT_LT(b, c);
  // The line break closes the number, so that a longer value beginning with 6 would not be taken
  // for it.
  EXPECT_FALSE(Contains(info, "UserID (Integer) = 6\n"));
  // The length as GRS80 measures it, rounded to metres.
  char length[32];
  std::snprintf(length, sizeof length, "%.0f", layer.Line(1).length);
  EXPECT_TRUE(Contains(info, std::string("距離(m) (Integer) = ") + length)) << info;
}

TEST(ShpUserLayer, FieldWidthsFollowIdsAndTexts) {
  if (!HaveOgr()) GTEST_SKIP() << "ogr2ogr not installed";
  testsupport::TempDir dir;
  platform::ScopedRecordingUi ui;
  Gen layer;
  layer.SetGeometryKind(kKindPoint);
  GenPoint p;
  // Seven digits, one more than the usual width of six, so the UserID column has to grow to 7.
  p.id = 1234567;
  p.x = 139.7;
  p.y = 35.7;
  layer.AppendPoint(p);
  GENATR record;
  // Longer than the 254 bytes a dBASE text field can hold, so both the width and the text must
  // stop there. The line break in the check below shows that nothing follows the 254th character.
  record.fields[kAttrTitle] = std::string(300, 'a');
  layer.Attributes() = {GENATR(), record};
  layer.CalcExtent();
  const std::string out = (dir / "points.shp").string();
  ASSERT_EQ(layer.ExportShapefile(out, false), kResultSuccess);
  const std::string info = OgrInfo(out);
  EXPECT_TRUE(Contains(info, "UserID: Integer (7.0)")) << info;
  EXPECT_TRUE(Contains(info, "UserID (Integer) = 1234567")) << info;
  EXPECT_TRUE(Contains(info, "タイトル: String (254.0)")) << info;
  EXPECT_TRUE(Contains(info, "タイトル (String) = " + std::string(254, 'a') + "\n")) << info;
  EXPECT_TRUE(Contains(info, "記号: Integer (6.0)")) << info;
  // Names longer than ten bytes are cut between characters.
  EXPECT_TRUE(Contains(info, "画像ファイ: String")) << info;
  // Cutting the long title and the long field names is done without telling the user.
  EXPECT_TRUE(ui.Texts().empty());
}

TEST(ShpUserLayer, FieldNamesCutToTenBytesStayDistinct) {
  struct Case {
    std::vector<std::string> names;
    std::vector<std::string> expected;
    const char* note;
  };
  // The limit counts bytes in CP932, where each of these Japanese characters takes two, so five of
  // them fill a name. A suffix needs room as well: "_1" takes two bytes and leaves eight, which is
  // four Japanese characters or eight Latin letters. In the third case the last name meets the
  // first one, then finds "_1" taken by the second, and ends with "_2".
  const Case cases[] = {
      {{"UserID", "表示色"}, {"UserID", "表示色"}, "short names stay"},
      {{"長い名前の項目その一", "長い名前の項目その二"}, {"長い名前の", "長い名前_1"}, "equal once cut"},
      {{"abcdefghijkl", "abcdefghijXY", "abcdefghij"}, {"abcdefghij", "abcdefgh_1", "abcdefgh_2"}, "third meets both"},
      {{"a", "a"}, {"a", "a_1"}, "equal names"},
  };
  for (const Case& c : cases) EXPECT_EQ(formats::shp::DistinctFieldNames(c.names), c.expected) << c.note;
}

TEST(ShpUserLayer, RoadLayoutWritesTheSectionLengthAsAMeasure) {
  if (!HaveOgr()) GTEST_SKIP() << "ogr2ogr not installed";
  testsupport::TempDir dir;
  platform::ScopedRecordingUi ui;
  Gen layer;
  layer.SetGeometryKind(kKindLine);
  // The layout decides what each attribute field means and which columns are exported. Field 0,
  // set below, becomes the column 路線番号ID in this one.
  layer.SetAttributeLayout(kAttributeLayoutRoad);
  layer.AppendLine(MakeLine(1, {{139.0, 35.0}, {139.01, 35.0}}, 0xFF, 3));
  layer.Attributes().assign(2, GENATR());
  layer.Attributes()[1].fields[0] = "R1";
  layer.UpdateMeasures(false);
  layer.CalcExtent();
  const std::string out = (dir / "road.shp").string();
  ASSERT_EQ(layer.ExportShapefile(out, false), kResultSuccess);
  const std::string info = OgrInfo(out);
  char length[32];
  // The expected text is formed from the layer's own measured length, so the check covers the
  // column and the rounding to metres, not the measuring.
  std::snprintf(length, sizeof length, "%.0f", layer.Line(1).length);
  EXPECT_TRUE(Contains(info, "区間延長: Integer (8.0)")) << info;
  EXPECT_TRUE(Contains(info, std::string("区間延長 (Integer) = ") + length)) << info;
  EXPECT_TRUE(Contains(info, "路線番号ID (String) = R1")) << info;
  EXPECT_TRUE(Contains(info, "線種: Integer (6.0)")) << info;
  // In the road layout the length goes out as 区間延長, and the general distance column is left out
  // instead of repeating the same value.
  EXPECT_FALSE(Contains(info, "距離(m)")) << info;
}

TEST(ShpUserLayer, PlaneExportWritesZoneCoordinatesAndPrj) {
  // cs2cs from PROJ is required here as well, since it gives the reference coordinates
  // independently of this program.
  if (!HaveOgr() || !testsupport::HaveTool("cs2cs")) GTEST_SKIP() << "gdal or proj not installed";
  testsupport::TempDir dir;
  platform::ScopedRecordingUi ui;
  Gen layer;
  MakeJapanesePolygons(layer);
  // The export projects to this zone, so it has to be set before the call.
  layer.SetPlaneZone(9);
  const std::string out = (dir / "plane.shp").string();
  ASSERT_EQ(layer.ExportShapefile(out, true), kResultSuccess);
  ASSERT_TRUE(fs::exists(dir / "plane.prj"));
  EXPECT_TRUE(Contains(testsupport::ReadFileBytes(dir / "plane.prj"), "JGD_2011_Japan_Zone_9"));
  Shp shp;
  ASSERT_EQ(shp.Load(out), kResultSuccess);
  // Parts are numbered from 1, so this is the outer ring. The export reverses it, but a closed
  // ring still starts at the same corner, 139 east and 35 north, which is the point given to cs2cs
  // below, latitude first.
  const FPOINT first = shp.Contents().parts[1].points[0];
  const std::string expected =
      testsupport::Run({"cs2cs", "-f", "%.4f", "EPSG:6668", "EPSG:6677"}, "35 139\n").out;
  // cs2cs answers northing easting for this zone's axis order.
  double northing = 0, easting = 0;
  ASSERT_EQ(std::sscanf(expected.c_str(), "%lf %lf", &northing, &easting), 2) << expected;
  // The shapefile holds easting in x and northing in y, the reverse of the order cs2cs prints.
  EXPECT_NEAR(first.x, easting, 0.001);
  EXPECT_NEAR(first.y, northing, 0.001);
}

TEST(ShpUserLayer, CopyFromShapefileKeepsPartsRingsAndRows) {
  if (!HaveOgr()) GTEST_SKIP() << "ogr2ogr not installed";
  testsupport::TempDir dir;
  platform::ScopedRecordingUi ui;
  const std::string geojson =
      "{\"type\":\"FeatureCollection\",\"features\":["
      "{\"type\":\"Feature\",\"properties\":{\"name\":\"三本\",\"n\":7},\"geometry\":{\"type\":\"MultiLineString\","
      "\"coordinates\":[[[0,0],[1,1]],[[2,2],[3,3]],[[4,4],[5,5]]]}},"
      "{\"type\":\"Feature\",\"properties\":{\"name\":\"一本\",\"n\":8},\"geometry\":{\"type\":\"LineString\","
      "\"coordinates\":[[6,6],[7,8]]}}]}";
  testsupport::WriteFileBytes(dir / "l.geojson", geojson);
  const std::string lines = (dir / "l.shp").string();
  ASSERT_EQ(testsupport::Run({"ogr2ogr", "-f", "ESRI Shapefile", "-lco", "ENCODING=CP932", lines,
                              (dir / "l.geojson").string()})
                .exitCode,
            0);
  Shp shp;
  ASSERT_EQ(shp.Load(lines), kResultSuccess);
  Gen layer;
  ASSERT_EQ(layer.CopyFromShapefile(shp), kResultSuccess);
  // Each part becomes a line object: three from the multipart record and one from the simple one.
  ASSERT_EQ(layer.LineRecordCount(), 4);
  // The id is the number of the source record, so it repeats across parts and is not unique within
  // the layer.
  EXPECT_EQ(layer.Line(1).id, 1);
  EXPECT_EQ(layer.Line(3).id, 1);
  EXPECT_EQ(layer.Line(4).id, 2);
  // One row per line and not per record, so that row and object stay in step: the row of the
  // multipart record appears three times.
  ASSERT_EQ(layer.JoinedCsv().RowCount(), 4);
  EXPECT_EQ(layer.JoinedCsv().Header(), (std::vector<std::string>{"UserID", "name", "n"}));
  EXPECT_EQ(layer.JoinedCsv().Row(2)->fields, (std::vector<std::string>{"三本", "7"}));
  EXPECT_EQ(layer.JoinedCsv().Row(3)->fields, (std::vector<std::string>{"一本", "8"}));
  // The table is found next to the shapefile under the same name with the extension dbf.
  EXPECT_EQ(layer.JoinedTablePath(), (dir / "l.dbf").string());
  EXPECT_EQ(layer.DisplayName(), "l.shp （線）");

  const std::string polygon =
      "{\"type\":\"FeatureCollection\",\"features\":[{\"type\":\"Feature\",\"properties\":{\"name\":\"穴\"},"
      "\"geometry\":{\"type\":\"Polygon\",\"coordinates\":[[[0,0],[0,10],[10,10],[10,0],[0,0]],"
      "[[1,1],[2,1],[2,2],[1,2],[1,1]],[[5,5],[6,5],[6,6],[5,6],[5,5]]]}}]}";
  testsupport::WriteFileBytes(dir / "p.geojson", polygon);
  const std::string areas = (dir / "p.shp").string();
  ASSERT_EQ(testsupport::Run({"ogr2ogr", "-f", "ESRI Shapefile", areas, (dir / "p.geojson").string()}).exitCode, 0);
  Shp polygons;
  ASSERT_EQ(polygons.Load(areas), kResultSuccess);
  Gen g;
  ASSERT_EQ(g.CopyFromShapefile(polygons), kResultSuccess);
  EXPECT_EQ(g.PolygonRecordCount(), 1);
  EXPECT_EQ(g.LineRecordCount(), 3);
  // The polygon refers to its rings by line number, the outer ring first and then the two holes.
  EXPECT_EQ(g.Polygon(1).lines, (std::vector<std::int32_t>{1, 2, 3}));
  // For polygons there is one row per object; the rings get none of their own.
  EXPECT_EQ(g.JoinedCsv().RowCount(), 1);
  // The label point lies inside the polygon, outside its holes.
  EXPECT_GT(g.Polygon(1).labelX, 0.0);
  EXPECT_LT(g.Polygon(1).labelX, 10.0);

  // A cancelled label pass gives 18.
  Gen cancelled;
  // The callback answers false at its first call, which stops the work. The source layer is reused
  // from above, as copying leaves it usable.
  EXPECT_EQ(cancelled.CopyFromShapefile(polygons, [](int, int) { return false; }), kResultReported);
}

// A shapefile written as Generate text: the parts of a multipart record keep their one id,
// a polygon keeps its holes, a layer shown in Web Mercator comes out in degrees, and a
// cancelled label pass writes nothing.
TEST(ShpUserLayer, ExportGenerateKeepsIdsPartsAndHoles) {
  if (!HaveOgr()) GTEST_SKIP() << "ogr2ogr not installed";
  testsupport::TempDir dir;
  platform::ScopedRecordingUi ui;
  const std::string geojson =
      "{\"type\":\"FeatureCollection\",\"features\":["
      "{\"type\":\"Feature\",\"properties\":{\"name\":\"三本\"},\"geometry\":{\"type\":\"MultiLineString\","
      "\"coordinates\":[[[139.0,35.0],[139.1,35.1]],[[139.2,35.2],[139.3,35.3]],[[139.4,35.4],[139.5,35.5]]]}},"
      "{\"type\":\"Feature\",\"properties\":{\"name\":\"一本\"},\"geometry\":{\"type\":\"LineString\","
      "\"coordinates\":[[139.6,35.6],[139.7,35.8]]}}]}";
  testsupport::WriteFileBytes(dir / "l.geojson", geojson);
  const std::string lines = (dir / "l.shp").string();
  ASSERT_EQ(testsupport::Run({"ogr2ogr", "-f", "ESRI Shapefile", "-lco", "ENCODING=CP932", lines,
                              (dir / "l.geojson").string()})
                .exitCode,
            0);
  Shp shp;
  ASSERT_EQ(shp.Load(lines), kResultSuccess);
  const std::string lineGen = (dir / "out_l.gen").string();
  ASSERT_EQ(shp.ExportGenerate(lineGen), kResultSuccess);
  // The texts go to a CSV file beside the Generate text, under the same base name.
  EXPECT_TRUE(fs::exists(dir / "out_l.csv"));
  Gen back;
  ASSERT_EQ(back.Load(lineGen), kResultSuccess);
  ASSERT_EQ(back.GeometryKind(), kKindLine);
  ASSERT_EQ(back.LineRecordCount(), 4);
  const std::vector<int> ids = {back.Line(1).id, back.Line(2).id, back.Line(3).id, back.Line(4).id};
  // The ids have been written to the text and read back, so the three parts still share the number
  // of their record.
  EXPECT_EQ(ids, (std::vector<int>{1, 1, 1, 2}));
  EXPECT_NEAR(back.Line(3).points[1].x, 139.5, 1e-9);
  EXPECT_NEAR(back.Line(4).points[1].y, 35.8, 1e-9);

  // Shown in Web Mercator, the layer still writes degrees.
  ASSERT_TRUE(shp.ToWebMercator());
  const std::string mercatorGen = (dir / "out_m.gen").string();
  ASSERT_EQ(shp.ExportGenerate(mercatorGen), kResultSuccess);
  Gen degrees;
  ASSERT_EQ(degrees.Load(mercatorGen), kResultSuccess);
  ASSERT_EQ(degrees.LineRecordCount(), 4);
  // The stored coordinates went to Web Mercator and back on export, so the tolerance is wider than
  // the 1e-9 used above for data that were never converted.
  EXPECT_NEAR(degrees.Line(1).points[0].x, 139.0, 1e-7);
  EXPECT_NEAR(degrees.Line(1).points[0].y, 35.0, 1e-7);

  const std::string polygon =
      "{\"type\":\"FeatureCollection\",\"features\":[{\"type\":\"Feature\",\"properties\":{\"name\":\"穴\"},"
      "\"geometry\":{\"type\":\"Polygon\",\"coordinates\":[[[139,35],[139,36],[140,36],[140,35],[139,35]],"
      "[[139.1,35.1],[139.2,35.1],[139.2,35.2],[139.1,35.2],[139.1,35.1]],"
      "[[139.5,35.5],[139.6,35.5],[139.6,35.6],[139.5,35.6],[139.5,35.5]]]}}]}";
  testsupport::WriteFileBytes(dir / "p.geojson", polygon);
  const std::string areas = (dir / "p.shp").string();
  ASSERT_EQ(testsupport::Run({"ogr2ogr", "-f", "ESRI Shapefile", areas, (dir / "p.geojson").string()}).exitCode, 0);
  Shp polygons;
  ASSERT_EQ(polygons.Load(areas), kResultSuccess);
  const std::string polygonGen = (dir / "out_p.gen").string();
  ASSERT_EQ(polygons.ExportGenerate(polygonGen), kResultSuccess);
  Gen rings;
  ASSERT_EQ(rings.Load(polygonGen), kResultSuccess);
  ASSERT_EQ(rings.GeometryKind(), kKindPolygon);
  // Three rings, but a single polygon: the holes must not come back as polygons of their own.
  ASSERT_EQ(rings.PolygonRecordCount(), 1);
  EXPECT_EQ(rings.Polygon(1).id, 1);
  EXPECT_EQ(rings.Polygon(1).lines.size(), 3u);
  // The first ring is the outer one.
  const GenLine& outer = rings.Line(rings.Polygon(1).lines[0]);
  // The range in x identifies the ring: only the outer one runs from 139 to 140, while the holes
  // cover 139.1 to 139.2 and 139.5 to 139.6.
  const auto [minX, maxX] = std::minmax_element(outer.points.begin(), outer.points.end(),
                                                [](const FPOINT& a, const FPOINT& b) { return a.x < b.x; });
  EXPECT_NEAR(minX->x, 139.0, 1e-9);
  EXPECT_NEAR(maxX->x, 140.0, 1e-9);

  // Cancelling the label pass writes no file.
  const std::string cancelledGen = (dir / "cancelled.gen").string();
  // The label pass comes before any writing, so a callback that answers false ends the export
  // while there is still no file to remove.
  EXPECT_EQ(polygons.ExportGenerate(cancelledGen, [](int, int) { return false; }), kResultReported);
  EXPECT_FALSE(fs::exists(cancelledGen));
  // The operation of a layer that is not a shapefile is refused.
  Gen notShapefile;
  // Called through the base class, where the operation is declared for every kind of layer. A user
  // layer answers with an error code, and does so without needing any contents.
  EXPECT_EQ(static_cast<KivData&>(notShapefile).ExportGenerate(cancelledGen), kResultBadFormat);
}

}  // namespace
