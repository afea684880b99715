// User layers built from coordinate lists, written as GeoJSON and read back: the builders'
// records, the exact text of the writer, the files checked by ogrinfo and by python's
// geojson validation, and GeoJSON written by ogr2ogr and by json.dumps read into layers.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "formats/geojson/GeoJsonReader.h"
#include "layers/Gen.h"
#include "layers/geojson/GeoJsonImport.h"
#include "tests/layers/LayerFixtures.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
namespace geojson = formats::geojson;
using layerfixtures::Box;

// Gives a braced list a definite type, so that an open ring can stand beside Box calls in a nested
// list. The points are kept as given and no closing vertex is added.
std::vector<FPOINT> Ring(std::initializer_list<FPOINT> points) { return points; }

// --- Builders ----------------------------------------------------------------------------

TEST(GenBuild, PointsLinesAndTheirIds) {
  // Building from no points still succeeds: the layer takes its path name and counts one edit.
  Gen empty;
  empty.SetGeometryKind(kKindPoint);
  ASSERT_TRUE(empty.BuildPoints("none.gen", {}));
  EXPECT_EQ(empty.PointRecordCount(), 0);
  EXPECT_EQ(empty.Attributes().size(), 1u) << "only the placeholder record";
  EXPECT_EQ(empty.PathName(), "none.gen");
  EXPECT_EQ(empty.EditCount(), 1);

  Gen points;
  points.SetGeometryKind(kKindPoint);
  ASSERT_TRUE(points.BuildPoints("p.gen", {{139.5, 35.5}, {140.0, 36.0}}));
  ASSERT_EQ(points.PointRecordCount(), 2);
  // Ids follow the record numbers, which start at 1. The attribute list has one entry more than
  // there are points because of the placeholder.
  EXPECT_EQ(points.Point(2).id, 2);
  // The call passes coordinates alone, so colour and symbol are defaults set while building.
  EXPECT_EQ(points.Point(2).colour, 0x0000FFu);
  EXPECT_EQ(points.Point(2).symbol, 1);
  EXPECT_EQ(points.Attributes().size(), 3u);
  EXPECT_EQ(points.Extent().xmax, 140.0);

  Gen lines;
  lines.SetGeometryKind(kKindLine);
  // Of the four lists the first and the last become lines. The last one ends where it began but
  // has another point between, which is enough to keep it.
  ASSERT_TRUE(lines.BuildLines("l.gen", {{{0, 0}, {1, 1}}, {{2, 2}, {2, 2}}, {{3, 3}}, {{4, 4}, {5, 5}, {4, 4}}}));
  ASSERT_EQ(lines.LineRecordCount(), 2) << "two equal points and a single point make no line";
  // Ids are given out after the dropped lists are left aside, so the fourth list becomes record 2
  // with id 2 and leaves no gap.
  EXPECT_EQ(lines.Line(2).id, 2) << "the next line takes the next id";
  EXPECT_EQ(lines.Line(2).points.size(), 3u);
  EXPECT_EQ(lines.Line(2).colour, 0x4080FFu);
  EXPECT_EQ(lines.Line(2).lineStyle, 3);
  EXPECT_EQ(lines.Line(2).extent.xmax, 5.0);
  EXPECT_EQ(lines.Attributes().size(), 3u);
}

TEST(GenBuild, PolygonsNumberTheirRingsAcrossTheLayer) {
  Gen layer;
  layer.SetGeometryKind(kKindPolygon);
  // The nesting is polygon, then part, then ring, so the second entry is one part with a hole and
  // the third is two separate parts.
  const std::vector<Gen::PolygonRings> polygons = {
      {{Box(0, 0, 1, 1)}},                                     // one part, one ring
      {{Box(2, 0, 4, 2), Box(2.5, 0.5, 3, 1)}},                // one part, two rings
      {{Box(5, 0, 6, 1)}, {Box(7, 0, 8, 1)}},                  // two parts of one ring
  };
  ASSERT_TRUE(layer.BuildPolygons("a.gen", polygons, true));
  ASSERT_EQ(layer.PolygonRecordCount(), 3);
  // One ring, two rings and two rings make five line records, numbered through the layer and not
  // restarted for each polygon.
  ASSERT_EQ(layer.LineRecordCount(), 5);
  EXPECT_TRUE(layer.Polygon(1).ringsPerRegion.empty()) << "no part table for one ring";
  EXPECT_EQ(layer.Polygon(2).ringsPerRegion, (std::vector<std::int32_t>{2}));
  // Each entry counts the rings of one part: {1, 1} is two parts with a ring each, while {2} above
  // is a single part with two.
  EXPECT_EQ(layer.Polygon(3).ringsPerRegion, (std::vector<std::int32_t>{1, 1}));
  EXPECT_EQ(layer.Polygon(2).lines, (std::vector<std::int32_t>{2, 3})) << "after the first polygon's ring";
  EXPECT_EQ(layer.Line(5).id, 5);
  // The extent spans both parts, from 5 to 6 and from 7 to 8, including the gap between them.
  EXPECT_EQ(layer.Polygon(3).extent.xmin, 5.0);
  EXPECT_EQ(layer.Polygon(3).extent.xmax, 8.0);
  EXPECT_EQ(layer.Polygon(1).fillColour, 0xC0C0C0u);
  EXPECT_EQ(layer.Polygon(1).fillCode, 6);
  EXPECT_EQ(layer.Polygon(1).boundaryColour, 0xA0A0A0u);
  EXPECT_EQ(layer.Polygon(1).boundaryStyle, 1);
  // The label point must fall strictly between the left and right sides of the unit box.
  EXPECT_GT(layer.Polygon(1).labelX, 0.0);
  EXPECT_LT(layer.Polygon(1).labelX, 1.0);
  EXPECT_EQ(layer.Attributes().size(), 4u);

  layer.JoinCsvTable("a_1.csv", {"UserID"}, {});
  EXPECT_EQ(layer.JoinedCsv().RowCount(), 0);
  EXPECT_EQ(layer.JoinedEditCount(), 1) << "a header-only table still asks to be saved";
  EXPECT_EQ(layer.JoinedTablePath(), "a_1.csv");
}

// --- Export ----------------------------------------------------------------------------

TEST(GeoJsonExport, ExactText) {
  testsupport::TempDir dir;
  Gen points;
  layerfixtures::MakePointLayer(points);
  // The deleted record sits between two live ones, so the writer has to leave it out and still
  // place exactly one comma.
  points.Point(2).state = kStateDeleted;
  const std::string path = (dir / "p.geojson").string();
  ASSERT_EQ(points.ExportGeoJson(path, {}, {}), kResultSuccess);
  EXPECT_EQ(testsupport::ReadFileBytes(path),
            "{\"type\":\"FeatureCollection\",\"features\":[\r\n"
            "{\"type\":\"Feature\",\"geometry\":{\"type\":\"Point\",\"coordinates\":[139.75000000,35.37500000]}},\r\n"
            "{\"type\":\"Feature\",\"geometry\":{\"type\":\"Point\",\"coordinates\":[140.25000000,35.12500000]}}\r\n"
            "]}\r\n")
      << "no properties without a choice; no comma after the last live object";

  // The quotes and the line break have to come out as JSON escapes, or the text would not parse.
  points.GetAttributes(1)->fields[kAttrTitle] = "駅 \"東\"\r\n北口";
  // The header names the id column first, but the rows carry no value for it: a row's place gives
  // its id, so {"x2", "y2"} belongs to id 2.
  points.JoinCsvTable("j.csv", {"UserID", "a", "b"}, {{"x1", "y1"}, {"x2", "y2"}});
  points.Point(1).id = 2;  // joined by user id: the second row
  // Items 0, 1, 10 and 11 are the layer's own values and appear in that order. The second list
  // picks joined columns by header index, with UserID as 0, so 2 is "b".
  ASSERT_EQ(points.ExportGeoJson(path, {0, 1, 10, 11}, {2}), kResultSuccess);
  const std::string text = testsupport::ReadFileBytes(path);
  EXPECT_NE(text.find("{\"type\":\"Feature\",\"properties\":{\"UserID\":2,\"タイトル\":\"駅 \\\"東\\\"\\r\\n北口\","
                      "\"表示色\":65281,\"記号\":1,\"b\":\"y2\"},\"geometry\":"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("\"properties\":{\"UserID\":103,\"タイトル\":\"点3\",\"表示色\":65283,\"記号\":3,\"b\":null}"),
            std::string::npos)
      << "no row for id 103: null\n" << text;

  Gen empty;
  empty.SetGeometryKind(kKindLine);
  ASSERT_EQ(empty.ExportGeoJson(path, {0}, {}), kResultSuccess);
  // With no objects the line break after the opening bracket remains, and the chosen item leaves
  // no trace.
  EXPECT_EQ(testsupport::ReadFileBytes(path), "{\"type\":\"FeatureCollection\",\"features\":[\r\n]}\r\n");
  // The folder does not exist, and the export reports that it cannot open the file instead of
  // creating the folder.
  EXPECT_EQ(empty.ExportGeoJson((dir / "missing" / "x.geojson").string(), {}, {}), kResultCannotOpen);
}

// A joined column named as a chosen item's key, or as a column written before it, is
// written under the first free name <name>_2, <name>_3 ...: python's json and GDAL keep only
// one member of a name, so the object's own value would be lost.
TEST(GeoJsonExport, JoinedColumnsRepeatingAKeyTakeAFreeName) {
  testsupport::TempDir dir;
  Gen points;
  layerfixtures::MakePointLayer(points);
  // Id 1 ties the point to the only joined row; without a matching row the joined values would be
  // null.
  points.Point(1).id = 1;
  points.JoinCsvTable("j.csv", {"UserID", "UserID", "UserID_2", "表示色", "b"}, {{"77", "x", "y", "z"}});
  const std::string path = (dir / "dup.geojson").string();
  // Items 0 and 10 claim the keys UserID and 表示色 first. Column 1 then becomes UserID_2, so column
  // 2, really named UserID_2, has to move on to UserID_2_2; column 3 becomes 表示色_2, and b is free
  // and stays.
  ASSERT_EQ(points.ExportGeoJson(path, {0, 10}, {1, 2, 3, 4}), kResultSuccess);
  // Every member of the first feature as python reads it, duplicates kept.
  const testsupport::CommandResult members = testsupport::RunPython(R"(
import sys, json
features = json.load(open(sys.argv[1], encoding='utf-8'), object_pairs_hook=lambda pairs: pairs)[1][1]
for key, value in dict(features[0])['properties']:
    print(key + '=' + str(value))
)", {path});
  ASSERT_EQ(members.exitCode, 0);
  // The hook turns every JSON object into a list of pairs, so [1][1] is the value of the second
  // member, the feature list. The lines come out in file order: chosen items first, then joined
  // columns.
  EXPECT_EQ(members.out, "UserID=1\n表示色=" + std::to_string(points.Point(1).colour) +
                             "\nUserID_2=77\nUserID_2_2=x\n表示色_2=y\nb=z\n");
  // Without the tool only this part is passed over; the python check above has already run. Joined
  // values are written as strings, so 77 is read as String while the layer's own UserID is an
  // Integer.
  if (testsupport::HaveTool("ogrinfo")) {
    const testsupport::CommandResult info = testsupport::Run({"ogrinfo", "-al", path});
    ASSERT_EQ(info.exitCode, 0);
    for (const char* field : {"UserID (Integer) = 1", "UserID_2 (String) = 77", "UserID_2_2 (String) = x",
                              "表示色_2 (String) = y"}) {
      EXPECT_NE(info.out.find(field), std::string::npos) << field << "\n" << info.out;
    }
  }
}

TEST(GeoJsonExport, PolygonsAndMultiPolygonsWithClosedRings) {
  testsupport::TempDir dir;
  Gen layer;
  // The first polygon has an open outer ring of three points and a closed hole, and the second has
  // two parts, so both geometry types and both kinds of ring are written.
  layer.SetGeometryKind(kKindPolygon);
  // An open ring (last vertex not the first) is closed in the file; a closed one is
  // written as stored.
  ASSERT_TRUE(layer.BuildPolygons("a.gen",
                                  {{{Ring({{0, 0}, {1, 0}, {1, 1}}), Box(0.2, 0.2, 0.4, 0.4)}},
                                   {{Box(5, 5, 6, 6)}, {Box(7, 7, 8, 8)}}},
                                  false));
  layer.UpdateMeasures(false);
  const std::string path = (dir / "a.geojson").string();
  ASSERT_EQ(layer.ExportGeoJson(path, {}, {}), kResultSuccess);
  const std::string text = testsupport::ReadFileBytes(path);
  // Three stored points give four written ones, the last repeating the first, before the hole's
  // ring begins.
  EXPECT_NE(text.find("{\"type\":\"Polygon\",\"coordinates\":[[[0.00000000,0.00000000],[1.00000000,0.00000000],"
                      "[1.00000000,1.00000000],[0.00000000,0.00000000]],[[0.20000000,0.20000000],"),
            std::string::npos)
      << text;
  // Two parts make it a MultiPolygon, whose coordinates sit one bracket deeper than those of a
  // Polygon.
  EXPECT_NE(text.find("{\"type\":\"MultiPolygon\",\"coordinates\":[[[[5.00000000,5.00000000],"), std::string::npos);
  EXPECT_EQ(layer.Line(1).points.size(), 3u) << "the layer itself is unchanged";
}

// Every kind exported with items chosen, read by ogrinfo and validated by python's geojson.
TEST(GeoJsonExport, ReadByOgrinfoAndValidGeoJson) {
  if (!testsupport::HaveTool("ogrinfo")) GTEST_SKIP() << "ogrinfo missing";
  // Importing the module on its own tells a missing package apart from a failure in the check
  // itself.
  const testsupport::CommandResult haveGeojson = testsupport::RunPython("import geojson");
  if (haveGeojson.exitCode != 0) GTEST_SKIP() << "python3-geojson missing";
  testsupport::TempDir dir;
  struct Case {
    Gen* (*make)(Gen&);
    std::vector<int> items;
    const char* ogrGeometry;
    // Matched as part of the ogrinfo output. The types for distance and area stop at "(Integer"
    // without the closing bracket, so Integer64 fits as well.
    const char* field;
  } const cases[] = {
      {layerfixtures::MakePointLayer, {0, 1, 10, 11}, "POINT (139.75 35.375)", "タイトル (String) = 点1"},
      {layerfixtures::MakeLineLayer, {0, 1, 12}, "LINESTRING (139 35,139.5 35.25,140 35)", "距離(m) (Integer"},
      {layerfixtures::MakePolygonLayer, {0, 1, 13, 14, 15}, "POLYGON ((139 35,139.5 35",
       "面積(m2) (Integer"},
  };
  int n = 0;
  for (const Case& c : cases) {
    Gen layer;
    c.make(layer);
    // Distance and area are among the chosen items, so the measures are brought up to date before
    // writing.
    layer.UpdateMeasures(false);
    // The counter gives every case its own file, so no case can read the output of the one before.
    const std::string path = (dir / ("kind" + std::to_string(++n) + ".geojson")).string();
    ASSERT_EQ(layer.ExportGeoJson(path, c.items, {}), kResultSuccess);
    const auto info = testsupport::Run({"ogrinfo", "-al", "-geom=ISO_WKT", path});
    ASSERT_EQ(info.exitCode, 0) << path;
    EXPECT_NE(info.out.find(c.ogrGeometry), std::string::npos) << info.out;
    EXPECT_NE(info.out.find(c.field), std::string::npos) << info.out;
    EXPECT_NE(info.out.find("Feature Count: " + std::to_string(layer.ObjectRecordCount())), std::string::npos);
    // The script first makes sure that no byte order mark leads the file, then prints validity,
    // the errors, the feature count and whether every feature has properties, for one comparison
    // below.
    const auto valid = testsupport::RunPython(R"(
import sys, json, geojson
raw = open(sys.argv[1], 'rb').read()
assert not raw.startswith(b'\xef\xbb\xbf')
data = json.loads(raw.decode('utf-8'))
obj = geojson.loads(raw.decode('utf-8'))
print(obj.is_valid, obj.errors(), len(data['features']), all('properties' in f for f in data['features']))
)", {path});
    EXPECT_EQ(valid.out, "True [] " + std::to_string(layer.ObjectRecordCount()) + " True\n") << path;
  }
}

TEST(GeoJsonExport, WebMercatorLayerIsWrittenInDegrees) {
  testsupport::TempDir dir;
  Gen layer;
  layerfixtures::MakeLineLayer(layer);
  layer.SetCoordinateKind(1);
  layer.SetUnit(1);
  ASSERT_TRUE(layer.ToWebMercator());
  // A copy of the vertex in metres, taken before the export so that it can be compared afterwards.
  const FPOINT before = layer.Line(1).points[1];
  const std::string path = (dir / "m.geojson").string();
  ASSERT_EQ(layer.ExportGeoJson(path, {}, {}), kResultSuccess);
  // The file holds the degrees the fixture started from, to eight decimals, although the layer is
  // in Web Mercator when the export is called.
  EXPECT_NE(testsupport::ReadFileBytes(path).find("[[139.00000000,35.00000000],[139.50000000,35.25000000]"),
            std::string::npos);
  EXPECT_EQ(layer.CoordinateKind(), 3) << "back in Web Mercator";
  // Compared exactly and not within a tolerance: rounding left by a conversion to degrees and back
  // would fail here.
  EXPECT_EQ(layer.Line(1).points[1].x, before.x);
  EXPECT_EQ(layer.Line(1).points[1].y, before.y);
}

// --- Import ----------------------------------------------------------------------------

geojson::GeoJsonData ReadText(const std::string& text, ResultCode expected = kResultSuccess) {
  // Parses a text held in memory and checks the result code, so the tests below need no file. On a
  // refused text they look at the returned data too, which must be empty.
  geojson::GeoJsonData data;
  // A non-fatal check, because the fatal gtest macros can only be used in functions that return
  // void.
  EXPECT_EQ(geojson::Read(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()),
                          data),
            expected);
  return data;
}

TEST(GeoJsonImport, TablesPerKindAndTheirRows) {
  EXPECT_TRUE(ReadText(R"({"type":"featurecollection","features":[]})", kResultBadFormat).Empty())
      << "another letter case is no FeatureCollection";
  EXPECT_TRUE(ReadText(R"([1,2])", kResultBadFormat).Empty());
  // The features mix the kinds on purpose, with a point ahead of the polygons, a line of two equal
  // points, one feature without geometry, one of another type and one geometry collection.
  const geojson::GeoJsonData data = ReadText(R"({"type":"FeatureCollection","features":[
{"type":"Feature","properties":{"p":"point"},"geometry":{"type":"Point","coordinates":[1,2,3]}},
{"type":"Feature","properties":{"name":"A","n":1.50,"t":true,"z":null,"o":{"x":1},"q":"x"},
 "geometry":{"type":"Polygon","coordinates":[[[0,0],[1,0],[1,1],[0,0]]]}},
{"type":"Feature","properties":{"extra":"E","n":2e3,"name":"B"},
 "geometry":{"type":"MultiPolygon","coordinates":[[[[0,0],[1,0],[1,1]]],[[[5,5],[6,5],[6,6]]]]}},
{"type":"Feature","properties":{"k":"dropped"},"geometry":{"type":"LineString","coordinates":[[1,1],[1,1]]}},
{"type":"Feature","properties":{"k":"kept"},"geometry":{"type":"LineString","coordinates":[[1,1],[2,2]]}},
{"type":"Feature","properties":{"k":"no geometry"}},
{"type":"Thing","geometry":{"type":"Point","coordinates":[9,9]}},
{"type":"Feature","geometry":{"type":"GeometryCollection","geometries":[]}}
]})");
  // The object of type "Thing" also holds a point, but it is no Feature and adds none. The third
  // coordinate of the real point is ignored.
  ASSERT_EQ(data.points.size(), 1u);
  EXPECT_EQ(data.points[0].x, 1.0);
  EXPECT_EQ(data.points[0].y, 2.0);
  EXPECT_EQ(data.pointTable.columns, (std::vector<std::string>{"p"}));
  ASSERT_EQ(data.polygons.size(), 2u);
  EXPECT_EQ(data.polygons[1].size(), 2u) << "two parts";
  EXPECT_EQ(data.polygonTable.columns, (std::vector<std::string>{"name", "n", "t", "z", "o", "q"}))
      << "the keys of the first polygon feature, not of the first point";
  ASSERT_EQ(data.polygonTable.rows.size(), 2u);
  // Numbers keep the text they have in the file: 1.50 does not become 1.5, and 2e3 in the next row
  // is not expanded.
  EXPECT_EQ(data.polygonTable.rows[0], (std::vector<std::string>{"A", "1.50", "", "", "", "x"}))
      << "true, null and an object give empty fields and the fields after them keep their columns";
  EXPECT_EQ(data.polygonTable.rows[1], (std::vector<std::string>{"B", "2e3", "", "", "", ""}))
      << "an extra key gets no column, a missing key an empty field";
  // The line with two equal points is left out, and its row must go with it, or "dropped" would be
  // joined to the line that was kept.
  ASSERT_EQ(data.lines.size(), 1u);
  EXPECT_EQ(data.lineTable.rows, (std::vector<std::vector<std::string>>{{"kept"}}))
      << "a dropped line drops its own row";
}

// A layer of each kind written by the program, converted by ogr2ogr (its own GeoJSON
// writer) and by python's json.dumps with ASCII escapes, reads back with the same texts.
TEST(GeoJsonImport, FilesOfOgr2ogrAndJsonDumps) {
  if (!testsupport::HaveTool("ogr2ogr")) GTEST_SKIP() << "ogr2ogr missing";
  testsupport::TempDir dir;
  Gen polygons;
  layerfixtures::MakePolygonLayer(polygons);
  // Quotes, a backslash and a character outside the 16-bit range: json.dumps writes the last one
  // as a surrogate pair, which the reader has to put together again.
  polygons.GetAttributes(1)->fields[kAttrTitle] = "湖 \"北\" \\ 𠮷";
  polygons.GetAttributes(2)->fields[kAttrContent] = "一行目\r\n二行目";
  const std::string ours = (dir / "ours.geojson").string();
  // Items 0, 1, 5 and 10 become UserID, タイトル, 内容 and 表示色, the columns expected after reading back.
  ASSERT_EQ(polygons.ExportGeoJson(ours, {0, 1, 5, 10}, {}), kResultSuccess);
  const std::string ogr = (dir / "ogr.geojson").string();
  ASSERT_EQ(testsupport::Run({"ogr2ogr", "-f", "GeoJSON", ogr, ours}).exitCode, 0);
  const std::string dumped = (dir / "dumped.geojson").string();
  ASSERT_EQ(testsupport::RunPython(R"(
import sys, json
data = json.load(open(sys.argv[1], encoding='utf-8'))
open(sys.argv[2], 'w', encoding='ascii').write(json.dumps(data, ensure_ascii=True, indent=1))
)", {ours, dumped}).exitCode, 0);
  // The same checks run on three spellings of one layer: the program's own, that of ogr2ogr, and
  // one with every non-ASCII character escaped.
  for (const std::string& path : {ours, ogr, dumped}) {
    SCOPED_TRACE(path);
    geojson::GeoJsonData data;
    ASSERT_EQ(ReadGeoJsonFile(path, data), kResultSuccess);
    // The data is moved into the layers and must not be used afterwards. The file's stem is the
    // base of the layer and table names.
    std::vector<std::unique_ptr<Gen>> layers = BuildGeoJsonLayers(std::move(data), fs::path(path).stem().string());
    // One layer is made per kind found, and this file holds polygons alone.
    ASSERT_EQ(layers.size(), 1u);
    Gen& back = *layers[0];
    EXPECT_EQ(back.PathName(), fs::path(path).stem().string() + "_polygon.gen");
    EXPECT_EQ(back.JoinedTablePath(), fs::path(path).stem().string() + "_polygon_1.csv");
    ASSERT_EQ(back.PolygonRecordCount(), 2);
    EXPECT_EQ(back.Polygon(1).LineCount(), 2) << "the hole";
    // The first UserID is the join column added on import; the second is the property of that name
    // read from the file.
    EXPECT_EQ(back.JoinedCsv().Header(),
              (std::vector<std::string>{"UserID", "UserID", "タイトル", "内容", "表示色"}));
    // Objects are numbered anew from 1 when read, so rows are found by 1 and 2, while the id from
    // the source layer survives as the text "31" in the first field.
    const JoinedCsvRow* first = back.FindCsvRowById(1);
    const JoinedCsvRow* second = back.FindCsvRowById(2);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->fields, (std::vector<std::string>{"31", "湖 \"北\" \\ 𠮷", "", "1193046"}));
    // A row has no field for the join column, so index 2 is 内容, the fourth name in the header.
    EXPECT_EQ(second->fields[2], "一行目\r\n二行目");
    EXPECT_NEAR(back.Line(1).points[2].x, 139.5, 1e-12);
  }
}

}  // namespace
