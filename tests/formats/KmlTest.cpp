// KML writer and reader: documents checked by the independent KML readers of ogrinfo and
// ogr2ogr, documents those tools made read back, and the reader's handling of the forms a
// KML can take.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "common/TextHelpers.h"
#include "formats/dbase/Dbase.h"
#include "formats/kml/KmlReader.h"
#include "layers/kml/KmlWriter.h"
#include "tests/support/TestSupport.h"

namespace {

using testsupport::TempDir;

std::span<const std::uint8_t> Bytes(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Features of a KML file as ogr2ogr reads it: one line per feature, "name<TAB>description
// <TAB>geometry type<TAB>ring or part counts<TAB>coordinates" with 12 decimals.
std::vector<std::string> OgrFeatures(const std::filesystem::path& kml) {
  // ogr2ogr writes GeoJSON to standard output, and python prints it feature by feature. flat walks
  // nested coordinate lists down to number pairs and drops altitudes by taking c[0] and c[1].
  // shape counts rings, per part for a MultiPolygon, so a part with a hole and a part without give
  // "2/1". Line breaks in a description become blanks, since a feature has to stay on one line.
  const char* program = R"(
import json, subprocess, sys
out = subprocess.run(['ogr2ogr', '-f', 'GeoJSON', '/vsistdout/', sys.argv[1],
                      '-lco', 'COORDINATE_PRECISION=12'], capture_output=True, check=True).stdout
doc = json.loads(out)
def flat(c):
    if isinstance(c[0], (int, float)):
        return ['%.12f,%.12f' % (c[0], c[1])]
    return [p for x in c for p in flat(x)]
def shape(g):
    t = g['type']
    if t == 'Polygon': return str(len(g['coordinates']))
    if t == 'MultiPolygon': return '/'.join(str(len(p)) for p in g['coordinates'])
    return '-'
for f in doc['features']:
    p = f['properties']; g = f['geometry']
    print('\t'.join([p.get('Name') or '', (p.get('Description') or p.get('description') or '').replace('\n', ' '),
                     g['type'], shape(g), ' '.join(flat(g['coordinates']))]))
)";
  const testsupport::CommandResult result = testsupport::RunPython(program, {kml.string()});
  // A failing ogr2ogr makes the program end with an error through check=True. It is noted here,
  // and the tests then stop at their check of the number of features.
  EXPECT_EQ(result.exitCode, 0);
  std::vector<std::string> lines;
  std::istringstream in(result.out);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Empty parts at the start and in the middle are kept, but one after the last separator is not: a
// tab and then b give two parts, b and then a tab give one. The size checks of the tests depend on
// the last column, the coordinates, not being empty.
std::vector<std::string> Split(const std::string& line, char separator) {
  std::vector<std::string> parts;
  std::istringstream in(line);
  for (std::string part; std::getline(in, part, separator);) parts.push_back(part);
  return parts;
}

GENATR Attribute(const std::string& title, const std::string& content = {}) {
  GENATR a;
  a.fields[kAttrTitle] = title;
  a.fields[kAttrContent] = content;
  return a;
}

// The default options put a link to a web map in the balloon, which the balloon test looks for.
// Tests about geometry and tables switch it off.
KmlExportOptions NoMapLink() {
  KmlExportOptions options;
  options.webMapLink = 0;
  return options;
}

}  // namespace

TEST(KmlWriter, PointsReadByOgrWithCoordinatesAndJapaneseNames) {
  if (!testsupport::HaveTool("ogr2ogr")) GTEST_SKIP() << "ogr2ogr missing";
  TempDir dir;
  // The names come from CP932 bytes as a layer read from a CP932 file holds them.
  std::string tocho;
  ASSERT_TRUE(AnsiToUtf8("\x93\x8c\x8b\x9e\x93\x73\x92\xa1\x87\x40", tocho));  // 東京都庁①
  ASSERT_EQ(tocho, "東京都庁①");
  // Records count from 1 and slot 0 is a placeholder, in the points as in the attributes that go
  // with them by number. The second point is marked as deleted, so three records must give two
  // features. The third has negative values and -45.000000001, where a writer with fewer than nine
  // decimals would lose the last digit.
  std::vector<GenPoint> points(4);
  points[1] = {kStateNormal, 1, 139.691706123, 35.689487654, 0x0000FF, 1, 0, 0};
  points[2] = {kStateDeleted, 2, 1.0, 2.0, 0x0000FF, 1, 0, 0};
  points[3] = {kStateNormal, 3, -179.123456789, -45.000000001, 0x00FF00, 9, 0, 0};
  std::vector<GENATR> attributes{GENATR{}, Attribute(tocho, "庁舎"), Attribute("x"), Attribute("A&B <c>")};
  KmlExportOptions options;
  options.title = "都庁 & 周辺";
  const std::string path = (dir / "points.kml").string();
  KmlWriter writer;
  writer.Open(path, options);
  writer.SetThematic(false, 255);
  writer.WritePoints(3, points, attributes);
  writer.Close();
  ASSERT_EQ(writer.Save(), kResultSuccess);
  const std::string file = testsupport::ReadFileBytes(path);
  EXPECT_NE(file.find("<name>都庁 &amp; 周辺</name>\r\n"), std::string::npos);
  // Two colours, two mark sizes: two shared styles, numbered by ascending key.
  EXPECT_NE(file.find("<Style id=\"iconStyle0\">"), std::string::npos);
  EXPECT_NE(file.find("<Style id=\"iconStyle1\">"), std::string::npos);
  EXPECT_EQ(file.find("iconStyle2"), std::string::npos);
  EXPECT_NE(file.find("<scale>0.4</scale>"), std::string::npos);
  EXPECT_NE(file.find("<scale>0.6</scale>"), std::string::npos);
  // Colours hold red in the low byte, which is the order KML uses too, so the digits are taken
  // over behind the alpha value: 0x0000FF becomes ff0000ff.
  EXPECT_NE(file.find("<color>ff0000ff</color>"), std::string::npos);  // red as aabbggrr

  const std::vector<std::string> features = OgrFeatures(path);
  ASSERT_EQ(features.size(), 2u);
  const std::vector<std::string> first = Split(features[0], '\t');
  ASSERT_EQ(first.size(), 5u);
  EXPECT_EQ(first[0], "東京都庁①");
  EXPECT_NE(first[1].find("庁舎"), std::string::npos);
  EXPECT_EQ(first[2], "Point");
  double x = 0.0;
  double y = 0.0;
  ASSERT_EQ(std::sscanf(first[4].c_str(), "%lf,%lf", &x, &y), 2);
  EXPECT_NEAR(x, 139.691706123, 1e-9);
  EXPECT_NEAR(y, 35.689487654, 1e-9);
  const std::vector<std::string> second = Split(features[1], '\t');
  ASSERT_EQ(second.size(), 5u);
  EXPECT_EQ(second[0], "A&B <c>");
  ASSERT_EQ(std::sscanf(second[4].c_str(), "%lf,%lf", &x, &y), 2);
  EXPECT_NEAR(x, -179.123456789, 1e-9);
  EXPECT_NEAR(y, -45.000000001, 1e-9);
}

TEST(KmlWriter, LinesAndPolygonsWithHolesAndPartsReadByOgr) {
  if (!testsupport::HaveTool("ogr2ogr")) GTEST_SKIP() << "ogr2ogr missing";
  TempDir dir;
  std::vector<GenLine> lines(5);
  lines[1].points = {{139.0, 35.0}, {139.5, 35.0}, {139.5, 35.5}, {139.0, 35.5}, {139.0, 35.0}};
  lines[2].points = {{139.1, 35.1}, {139.2, 35.1}, {139.2, 35.2}, {139.1, 35.1}};
  lines[3].points = {{140.0, 36.0}, {140.1, 36.0}, {140.1, 36.1}, {140.0, 36.0}};
  lines[4].points = {{141.123456789, 37.0}, {141.2, 37.0}, {141.2, 37.2}, {141.123456789, 37.0}};
  for (GenLine& l : lines) l.colour = 0x123456, l.lineStyle = 3;
  std::vector<GenPolygon> polygons(3);
  polygons[1].fillColour = 0x00FF00;
  // The list names three lines by number, and ringsPerRegion cuts it into runs: the first 2 are a
  // ring with its hole, the next 1 is a region of its own. ogr2ogr must then see a MultiPolygon
  // with the counts 2/1. Polygon 2 leaves ringsPerRegion empty, and its one line is one plain
  // polygon.
  polygons[1].lines = {1, 2, 3};
  polygons[1].ringsPerRegion = {2, 1};  // a region with a hole, and a second region
  polygons[1].labelX = 139.25;
  polygons[1].labelY = 35.25;
  polygons[2].fillColour = 0x00FF00;
  polygons[2].lines = {4};
  std::vector<GENATR> attributes{GENATR{}, Attribute("two parts"), Attribute("one ring")};
  const std::string path = (dir / "polygons.kml").string();
  KmlWriter writer;
  writer.Open(path, NoMapLink());
  writer.WritePolygons(2, polygons, lines, attributes);
  writer.Close();
  ASSERT_EQ(writer.Save(), kResultSuccess);
  // Styles are shared by equal looks and numbered from 0, so a second one would be called
  // polyStyle1.
  EXPECT_EQ(writer.Text().find("polyStyle1"), std::string::npos);  // one colour, one style
  EXPECT_NE(writer.Text().find("<color>a000ff00</color>"), std::string::npos);

  const std::vector<std::string> features = OgrFeatures(path);
  ASSERT_EQ(features.size(), 2u);
  const std::vector<std::string> multi = Split(features[0], '\t');
  ASSERT_EQ(multi.size(), 5u);
  EXPECT_EQ(multi[0], "two parts");
  EXPECT_EQ(multi[2], "MultiPolygon");
  EXPECT_EQ(multi[3], "2/1");
  const std::vector<std::string> single = Split(features[1], '\t');
  ASSERT_EQ(single.size(), 5u);
  EXPECT_EQ(single[2], "Polygon");
  EXPECT_EQ(single[3], "1");
  double x = 0.0;
  double y = 0.0;
  ASSERT_EQ(std::sscanf(single[4].c_str(), "%lf,%lf", &x, &y), 2);
  EXPECT_NEAR(x, 141.123456789, 1e-9);

  // Lines: one style per colour and width, the vertices in order.
  const std::string linePath = (dir / "lines.kml").string();
  KmlWriter lineWriter;
  lineWriter.Open(linePath, NoMapLink());
  // The count limits what is written: the vector holds four lines, of which the first two are
  // exported.
  lineWriter.WriteLines(2, lines, attributes);
  lineWriter.Close();
  ASSERT_EQ(lineWriter.Save(), kResultSuccess);
  EXPECT_NE(lineWriter.Text().find("<width>3</width>"), std::string::npos);
  EXPECT_NE(lineWriter.Text().find("<color>ff123456</color>"), std::string::npos);
  const std::vector<std::string> lineFeatures = OgrFeatures(linePath);
  ASSERT_EQ(lineFeatures.size(), 2u);
  const std::vector<std::string> line = Split(lineFeatures[0], '\t');
  ASSERT_EQ(line.size(), 5u);
  EXPECT_EQ(line[2], "LineString");
  EXPECT_EQ(Split(line[4], ' ').size(), 5u);
}

TEST(KmlWriter, BalloonEscapesAttributeTextAndKeepsCdataClosed) {
  std::vector<GenPoint> points(2);
  points[1] = {kStateNormal, 1, 139.0, 35.0, 0xFF, 1, 0, 0};
  GENATR attribute;
  // The keyword holds the mark that ends a CDATA section. Escaping its closing bracket breaks the
  // mark up, so the rest stays inside the description as visible text and the document keeps its
  // structure.
  attribute.fields[kAttrKeyword] = "]]></description><script>alert(1)</script>";
  // CR LF is one line break and not two: three lines must be joined by two break tags.
  attribute.fields[kAttrContent] = "line1\r\nline2\nline3";
  // A bare quote would end the href value early, so it has to be escaped. The address has no
  // scheme and gets http in front.
  attribute.fields[kAttrLinkFile] = "example.com/a\"onmouseover=\"x";
  std::vector<GENATR> attributes{GENATR{}, attribute};
  KmlExportOptions options;
  options.descriptionItems = {0, 0, 0, 3, 1, 0, 0};
  KmlWriter writer;
  // The directory does not exist, and need not: the text is taken from Text(), and Save is not
  // called.
  writer.Open("/nonexistent/x.kml", options);
  writer.WritePoints(1, points, attributes);
  writer.Close();
  const std::string& text = writer.Text();
  EXPECT_EQ(text.find("<script>"), std::string::npos);
  EXPECT_NE(text.find("<b>]]&gt;&lt;/description&gt;&lt;script&gt;alert(1)&lt;/script&gt;</b>"), std::string::npos);
  EXPECT_NE(text.find("line1<br>line2<br>line3"), std::string::npos);
  EXPECT_NE(text.find("<a href=\"http://example.com/a&quot;onmouseover=&quot;x\">リンク</a>"), std::string::npos);
  EXPECT_NE(text.find("maps?q=35.000000000,139.000000000&amp;hl=ja\">Googleマップ</a>"), std::string::npos);
  // Still one well-formed document whose description reads back as one text.
  KmlHandler handler;
  ASSERT_EQ(ReadKml(Bytes(text), handler), kResultSuccess);
  ASSERT_EQ(handler.points.size(), 1u);
  // One link comes from the link field and the other is the web map, which the default options
  // add.
  ASSERT_EQ(handler.points[0].links.size(), 2u);
}

// A shapefile-backed layer names its placemarks from a dBase field and shows a table of the
// chosen fields in the balloon; ogr2ogr reads the names back and the table's cells.
TEST(KmlWriter, DbaseFieldsNameThePlacemarksAndFillTheTable) {
  if (!testsupport::HaveTool("ogr2ogr")) GTEST_SKIP() << "ogr2ogr missing";
  TempDir dir;
  Dbase table;
  const std::vector<DbaseField> fields = {DbaseField::Make("NAME", 'C', 20, 0), DbaseField::Make("POP", 'N', 8, 0),
                                          DbaseField::Make("NOTE", 'C', 40, 0)};
  std::vector<int> none(fields.size(), -1);
  ASSERT_TRUE(table.RestructureFields(fields, none));
  table.AppendBlankRecords(2);
  // Records count from 1 like those of a layer, fields from 0: row 1, field 1 is POP of the first
  // record.
  table.SetText(1, 0, "東京");
  table.SetText(1, 1, "100");
  table.SetText(1, 2, "]]></description><b>x</b>");
  table.SetText(2, 0, "大阪");
  table.SetText(2, 1, "250");
  std::vector<GenPoint> points(3);
  points[1] = {kStateNormal, 1, 139.7, 35.7, 0x0000FF, 1, 0, 0};
  points[2] = {kStateNormal, 2, 135.5, 34.7, 0x0000FF, 1, 0, 0};
  std::vector<GENATR> attributes{GENATR{}, Attribute("title1"), Attribute("title2")};

  // labelSource 0 takes the name from the dBase field labelItem, and 1 takes it from the attribute
  // title. dbfFields lists the columns of the balloon table, so {1, 2} shows POP and NOTE and an
  // empty list gives no table. Numbers beyond the three fields are no error: field 9 gives an
  // empty name, and {7} still gives a table.
  struct Case {
    const char* note;
    int labelSource;
    int labelItem;
    std::vector<std::int32_t> dbfFields;
    std::vector<std::string> names;
    bool table;
    bool cells;  // the table holds POP and NOTE of the first record
  } const cases[] = {
      {"name from the first field, table of two", 0, 0, {1, 2}, {"東京", "大阪"}, true, true},
      {"name from the second field, no table", 0, 1, {}, {"100", "250"}, false, false},
      {"name from the attribute title", 1, 0, {0}, {"title1", "title2"}, true, false},
      {"a field the table lacks names nothing", 0, 9, {7}, {"", ""}, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.note);
    KmlExportOptions options = NoMapLink();
    options.dbf = &table;
    options.labelSource = c.labelSource;
    options.labelItem = c.labelItem;
    options.dbfFields = c.dbfFields;
    // 420 serves as a marker: the check below looks for this width to tell whether the table is
    // there.
    options.tableWidth = 420;
    const std::string path = (dir / "dbf.kml").string();
    KmlWriter writer;
    writer.Open(path, options);
    writer.SetThematic(false, 255);
    writer.WritePoints(2, points, attributes);
    writer.Close();
    ASSERT_EQ(writer.Save(), kResultSuccess);
    const std::vector<std::string> features = OgrFeatures(path);
    ASSERT_EQ(features.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
      const std::vector<std::string> parts = Split(features[i], '\t');
      ASSERT_GE(parts.size(), 3u);
      EXPECT_EQ(parts[0], c.names[i]);
    }
    const std::string& text = writer.Text();
    EXPECT_EQ(text.find("width=\"420\"") != std::string::npos, c.table);
    if (c.cells) {
      EXPECT_NE(text.find("<tr><td>POP</td><td>100</td></tr>"), std::string::npos);
      EXPECT_NE(text.find("<tr><td>NOTE</td><td>]]&gt;&lt;/description&gt;&lt;b&gt;x&lt;/b&gt;</td></tr>"),
                std::string::npos)
          << "a value cannot close the balloon";
    }
  }
}

// Attribute texts may hold bytes an XML document cannot: control characters are left out and
// bytes that are no UTF-8 become U+FFFD, so that xmllint and our reader take the file.
TEST(KmlWriter, ControlCharactersAndInvalidUtf8KeepTheDocumentWellFormed) {
  if (!testsupport::HaveTool("xmllint")) GTEST_SKIP() << "xmllint missing";
  struct Case {
    std::string text;
    std::string name;  // as read back
  };
  // The NUL case needs an explicit length, and the first literal is split because b would
  // otherwise be read as another digit of \x01. Invalid bytes are replaced one by one: the
  // surrogate ED A0 80 gives three U+FFFD, and the character cut after E4 BA gives two. A tab is
  // allowed in XML and stays.
  const Case cases[] = {
      {std::string("a\x01" "b\x1F" "c", 5), "abc"},
      {std::string("x\0y", 3), "xy"},
      {"\xff\xfe名", "\xEF\xBF\xBD\xEF\xBF\xBD名"},
      {"東\xe4\xba", "東\xEF\xBF\xBD\xEF\xBF\xBD"},                // cut inside a character
      {"\xed\xa0\x80z", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBDz"},  // a surrogate
      {"\xc0\xafq", "\xEF\xBF\xBD\xEF\xBF\xBDq"},                  // an overlong slash
      {"tab\there", "tab\there"},
  };
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.text));
    std::vector<GenPoint> points(2);
    points[1] = {kStateNormal, 1, 139.0, 35.0, 0xFF, 1, 0, 0};
    // The same text goes into title, content, keyword, link and document title, so a place that
    // wrote it unfiltered would make xmllint fail.
    GENATR attribute = Attribute(c.text, c.text);
    attribute.fields[kAttrKeyword] = c.text;
    attribute.fields[kAttrLinkFile] = "example.jp/" + c.text;
    const std::vector<GENATR> attributes{GENATR{}, attribute};
    KmlExportOptions options;
    options.title = c.text;
    const std::string path = (dir / "hostile.kml").string();
    KmlWriter writer;
    writer.Open(path, options);
    writer.WritePoints(1, points, attributes);
    writer.Close();
    ASSERT_EQ(writer.Save(), kResultSuccess);
    // The path is passed as $0 of the shell command and so needs no quoting of its own. 2>&1 puts
    // the messages of xmllint into lint.out, where a failing check shows them.
    const testsupport::CommandResult lint =
        testsupport::Run({"/bin/sh", "-c", "xmllint --noout \"$0\" 2>&1", path});
    EXPECT_EQ(lint.exitCode, 0) << lint.out;
    KmlHandler handler;
    ASSERT_EQ(ReadKmlFile(path, handler), kResultSuccess);
    ASSERT_EQ(handler.points.size(), 1u);
    EXPECT_EQ(handler.points[0].name, c.name);
  }
}

TEST(KmlWriter, PolylineMidpointAndGroundOverlay) {
  // The length is 4, and half of it ends exactly at the corner (2, 0).
  const std::vector<FPOINT> line{{0, 0}, {2, 0}, {2, 2}};
  const FPOINT mid = PolylineMidpoint(line);
  EXPECT_DOUBLE_EQ(mid.x, 2.0);
  EXPECT_DOUBLE_EQ(mid.y, 0.0);
  // Two equal points have length 0; the result must be that point and not the outcome of a
  // division by 0.
  const std::vector<FPOINT> still{{5, 6}, {5, 6}};
  EXPECT_EQ(PolylineMidpoint(still), (FPOINT{5, 6}));
  // The rectangle is given as west, south, east, north. The overlay is named after the image file
  // without its extension.
  const std::string overlay = MakeGroundOverlayKml("地図.png", FRECT{139.0, 35.0, 140.0, 36.0});
  KmlHandler handler;
  ASSERT_EQ(ReadKml(Bytes(overlay), handler), kResultSuccess);
  ASSERT_EQ(handler.overlays.size(), 1u);
  EXPECT_EQ(handler.overlays[0].name, "地図");
  EXPECT_EQ(handler.overlays[0].image, "地図.png");
  EXPECT_DOUBLE_EQ(handler.overlays[0].north, 36.0);
  EXPECT_DOUBLE_EQ(handler.overlays[0].west, 139.0);
}

TEST(KmlReader, ReadsWhatOgrWrote) {
  if (!testsupport::HaveTool("ogr2ogr")) GTEST_SKIP() << "ogr2ogr missing";
  TempDir dir;
  // One feature of each kind; the polygon has a hole, and the MultiPolygon has two parts without
  // holes.
  testsupport::WriteFileBytes(dir / "in.geojson", R"({"type":"FeatureCollection","features":[
{"type":"Feature","properties":{"name":"駅"},"geometry":{"type":"Point","coordinates":[139.767125123,35.681236456]}},
{"type":"Feature","properties":{"name":"道"},"geometry":{"type":"LineString","coordinates":[[139.1,35.1],[139.2,35.2],[139.3,35.1]]}},
{"type":"Feature","properties":{"name":"池"},"geometry":{"type":"Polygon","coordinates":[[[139,35],[140,35],[140,36],[139,35]],[[139.5,35.1],[139.6,35.1],[139.6,35.2],[139.5,35.1]]]}},
{"type":"Feature","properties":{"name":"島"},"geometry":{"type":"MultiPolygon","coordinates":[[[[1,1],[2,1],[2,2],[1,1]]],[[[3,3],[4,3],[4,4],[3,3]]]]}}]})");
  // The same features go through both KML writers of ogr2ogr, and one set of expectations holds
  // for both outputs.
  for (const char* driver : {"KML", "LIBKML"}) {
    SCOPED_TRACE(driver);
    const std::filesystem::path out = dir / (std::string(driver) + ".kml");
    ASSERT_EQ(testsupport::Run({"ogr2ogr", "-f", driver, out.string(), (dir / "in.geojson").string()}).exitCode, 0);
    KmlHandler handler;
    ASSERT_EQ(ReadKmlFile(out.string(), handler), kResultSuccess);
    ASSERT_EQ(handler.points.size(), 1u);
    EXPECT_EQ(handler.points[0].name, "駅");
    EXPECT_NEAR(handler.points[0].x, 139.767125123, 1e-9);
    EXPECT_NEAR(handler.points[0].y, 35.681236456, 1e-9);
    ASSERT_EQ(handler.lines.size(), 1u);
    EXPECT_EQ(handler.lines[0].vertices.size(), 3u);
    // A MultiPolygon stays one record with several parts, so the four features give one point, one
    // line and two polygons.
    ASSERT_EQ(handler.polygons.size(), 2u);
    EXPECT_EQ(handler.polygons[0].name, "池");
    ASSERT_EQ(handler.polygons[0].parts.size(), 1u);
    EXPECT_EQ(handler.polygons[0].parts[0].inner.size(), 1u);
    EXPECT_EQ(handler.polygons[1].parts.size(), 2u);
  }
}

// Multi-part geometries as the KML and LIBKML writers of ogr2ogr put them in one placemark's
// MultiGeometry: points and lines become objects of their own with the placemark's name,
// polygons become the parts of one polygon, and a point never joins a polygon's ring.
TEST(KmlReader, MultiGeometryOfOgrSplitsPointsAndLines) {
  if (!testsupport::HaveTool("ogr2ogr")) GTEST_SKIP() << "ogr2ogr missing";
  struct Case {
    const char* geometry;  // GeoJSON geometry handed to ogr2ogr
    std::vector<FPOINT> points;
    std::vector<std::vector<FPOINT>> lines;
    std::vector<std::vector<FPOINT>> polygonOuters;  // outer rings of the one polygon's parts
  };
  const std::vector<FPOINT> square{{140, 36}, {141, 36}, {141, 37}, {140, 36}};
  const std::vector<FPOINT> square2{{142, 38}, {143, 38}, {143, 39}, {142, 38}};
  // Order and mixture must not matter: in the last case a line and a point stand between two
  // polygons, and still one point, one line and one polygon of two parts are expected. The point
  // (140.5, 36.5) lies within the bounds of its polygon and must not become a hole of it.
  const Case cases[] = {
      {R"({"type":"MultiPoint","coordinates":[[139.1,35.1],[139.2,35.2],[139.3,35.3]]})",
       {{139.1, 35.1}, {139.2, 35.2}, {139.3, 35.3}}, {}, {}},
      {R"({"type":"MultiLineString","coordinates":[[[139.1,35.1],[139.2,35.2]],[[139.5,35.5],[139.6,35.6],[139.7,35.5]]]})",
       {}, {{{139.1, 35.1}, {139.2, 35.2}}, {{139.5, 35.5}, {139.6, 35.6}, {139.7, 35.5}}}, {}},
      {R"({"type":"MultiPolygon","coordinates":[[[[140,36],[141,36],[141,37],[140,36]]],[[[142,38],[143,38],[143,39],[142,38]]]]})",
       {}, {}, {square, square2}},
      {R"({"type":"GeometryCollection","geometries":[{"type":"Point","coordinates":[140.5,36.5]},
          {"type":"Polygon","coordinates":[[[140,36],[141,36],[141,37],[140,36]]]}]})",
       {{140.5, 36.5}}, {}, {square}},
      {R"({"type":"GeometryCollection","geometries":[{"type":"Polygon","coordinates":[[[140,36],[141,36],[141,37],[140,36]]]},
          {"type":"LineString","coordinates":[[1,2],[3,4]]},{"type":"Point","coordinates":[5,6]},
          {"type":"Polygon","coordinates":[[[142,38],[143,38],[143,39],[142,38]]]}]})",
       {{5, 6}}, {{{1, 2}, {3, 4}}}, {square, square2}},
  };
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.geometry);
    testsupport::WriteFileBytes(dir / "in.geojson",
                                std::string(R"({"type":"FeatureCollection","features":[{"type":"Feature",)"
                                            R"("properties":{"name":"複合"},"geometry":)") +
                                    c.geometry + "}]}");
    for (const char* driver : {"KML", "LIBKML"}) {
      SCOPED_TRACE(driver);
      const std::filesystem::path out = dir / (std::string(driver) + ".kml");
      // The cases share the two output names; without the removal ogr2ogr would meet the file of
      // the case before.
      std::filesystem::remove(out);
      ASSERT_EQ(testsupport::Run({"ogr2ogr", "-f", driver, out.string(), (dir / "in.geojson").string()}).exitCode, 0);
      KmlHandler handler;
      ASSERT_EQ(ReadKmlFile(out.string(), handler), kResultSuccess);
      ASSERT_EQ(handler.points.size(), c.points.size());
      for (std::size_t i = 0; i < c.points.size(); ++i) {
        EXPECT_EQ(handler.points[i].name, "複合");
        EXPECT_EQ((FPOINT{handler.points[i].x, handler.points[i].y}), c.points[i]);
      }
      ASSERT_EQ(handler.lines.size(), c.lines.size());
      for (std::size_t i = 0; i < c.lines.size(); ++i) {
        EXPECT_EQ(handler.lines[i].name, "複合");
        EXPECT_EQ(handler.lines[i].vertices, c.lines[i]);
      }
      ASSERT_EQ(handler.polygons.size(), c.polygonOuters.empty() ? 0u : 1u);
      if (c.polygonOuters.empty()) continue;
      EXPECT_EQ(handler.polygons[0].name, "複合");
      ASSERT_EQ(handler.polygons[0].parts.size(), c.polygonOuters.size());
      for (std::size_t i = 0; i < c.polygonOuters.size(); ++i) {
        EXPECT_EQ(handler.polygons[0].parts[i].outer, c.polygonOuters[i]);
        EXPECT_TRUE(handler.polygons[0].parts[i].inner.empty());
      }
    }
  }
}

// Every member of a MultiGeometry carries the placemark's name: a long name on many members
// would be copied again and again, so the copies are capped like the records.
TEST(KmlReader, CopiesOfOnePlacemarkAreCapped) {
  // One placemark whose name has nameBytes bytes and whose MultiGeometry has as many points as
  // members says. The reader gives each point a copy of the name, so the memory needed grows with
  // the product while the document grows with the sum.
  auto document = [](std::size_t nameBytes, int members) {
    std::string doc = "<kml><Placemark><name>" + std::string(nameBytes, 'n') + "</name><MultiGeometry>";
    for (int i = 0; i < members; ++i) doc += "<Point><coordinates>1,2</coordinates></Point>";
    return doc + "</MultiGeometry></Placemark></kml>";
  };
  {
    KmlHandler handler;
    ASSERT_EQ(ReadKml(Bytes(document(1000, 100)), handler), kResultSuccess);
    EXPECT_EQ(handler.points.size(), 100u);
  }
  KmlHandler handler;
  std::string error;
  // 16 << 20 is 16777216 bytes, so the document has about 16 MiB, but 20 copies of its name would
  // take 320 MiB. Reading stops with an error and leaves no points in the handler.
  EXPECT_EQ(ReadKml(Bytes(document(std::size_t{16} << 20, 20)), handler, &error), kResultBadFormat);
  // kResultBadFormat is also the result for broken XML; TooLarge and the error text tell this case
  // apart.
  EXPECT_TRUE(handler.TooLarge());
  EXPECT_TRUE(handler.points.empty());
  EXPECT_EQ(error, "too many objects");
}

TEST(KmlReader, FormsOfPlacemarks) {
  // Placemarks outside kml and the element Poin give no record, a Schema with the parent Placemark
  // makes Spot another name for Placemark, and coordinates come with or without altitude. Expected
  // are 4 points (a, b, spot, html), 4 lines, 3 polygons and 1 overlay.
  const std::string doc = R"(<?xml version="1.0" encoding="UTF-8"?>
<Placemark><name>before</name><Point><coordinates>1,1</coordinates></Point></Placemark>
<kml xmlns="http://www.opengis.net/kml/2.2" xmlns:gx="http://www.google.com/kml/ext/2.2"><Document>
<Schema parent="Placemark" name="Spot"/>
<Placemark><name>  a  </name><Point><coordinates>139.7,35.6,0</coordinates></Point></Placemark>
<Placemark><name>b</name><Point><coordinates>139.7,35.6</coordinates></Point></Placemark>
<Placemark><name>crlf</name><LineString><coordinates>
  1,2,0&#13;
  3,4  	5,6
</coordinates></LineString></Placemark>
<Placemark><name>track</name><gx:Track><when>x</when><gx:coord>1 2 3</gx:coord><gx:coord>4 5 6</gx:coord><gx:coord>7 8 9</gx:coord></gx:Track></Placemark>
<Placemark><name>holes</name><Polygon><outerBoundaryIs><LinearRing><coordinates>0,0 4,0 4,4 0,0</coordinates></LinearRing></outerBoundaryIs>
<innerBoundaryIs><LinearRing><coordinates>1,1 2,1 2,2 1,1</coordinates></LinearRing></innerBoundaryIs></Polygon></Placemark>
<Placemark><name>multi</name><MultiGeometry>
<Polygon><outerBoundaryIs><LinearRing><coordinates>0,0 1,0 1,1 0,0</coordinates></LinearRing></outerBoundaryIs></Polygon>
<Polygon><outerBoundaryIs><LinearRing><coordinates>5,5 6,5 6,6 5,5</coordinates></LinearRing></outerBoundaryIs></Polygon></MultiGeometry></Placemark>
<Placemark><name>last only</name>
<Polygon><outerBoundaryIs><LinearRing><coordinates>0,0 1,0 1,1 0,0</coordinates></LinearRing></outerBoundaryIs></Polygon>
<Polygon><outerBoundaryIs><LinearRing><coordinates>7,7 8,7 8,8 7,7</coordinates></LinearRing></outerBoundaryIs></Polygon></Placemark>
<Placemark><name>lines</name><MultiGeometry><LineString><coordinates>0,0 1,1</coordinates></LineString><LineString><coordinates>2,2 3,3</coordinates></LineString></MultiGeometry></Placemark>
<Spot><name>spot</name><Point><coordinates>10,20</coordinates></Point></Spot>
<Placemark><name>poin</name><Poin><coordinates>10,20</coordinates></Poin></Placemark>
<Placemark><name>html</name><description><![CDATA[<IMG SRC="Photo.JPG" WIDTH=100 HEIGHT=50><img src='b.png' width="200" height="200"><img src="movie.mp4"><a>no href</a><A HREF="http://x/Y">y</A>]]></description><Point><coordinates>1,1</coordinates></Point></Placemark>
<GroundOverlay><name>o</name><Icon><href>a.png</href></Icon><LatLonBox><north>36</north><south>35</south><east>140</east><west>139</west><rotation>90</rotation></LatLonBox></GroundOverlay>
</Document></kml>
<Placemark><name>after</name><Point><coordinates>1,1</coordinates></Point></Placemark>)";
  // A document is one root; the elements outside kml need a wrapper to be well-formed.
  const std::string wrapped = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><root>" + doc.substr(doc.find("?>") + 2) + "</root>";
  KmlHandler handler;
  ASSERT_EQ(ReadKml(Bytes(wrapped), handler), kResultSuccess);
  ASSERT_EQ(handler.points.size(), 4u);
  EXPECT_EQ(handler.points[0].name, "a");
  EXPECT_DOUBLE_EQ(handler.points[0].x, 139.7);
  EXPECT_DOUBLE_EQ(handler.points[0].y, 35.6);
  EXPECT_DOUBLE_EQ(handler.points[1].x, 139.7);
  EXPECT_EQ(handler.points[2].name, "spot");
  const KmlPointRecord& html = handler.points[3];
  // movie.mp4 is not taken as an image. Of the other two the second has the larger stated size,
  // 200 by 200 against 100 by 50, and is the chosen one. Tag and attribute names match in either
  // case, while the addresses keep their spelling, as Photo.JPG shows.
  ASSERT_EQ(html.images.size(), 2u);
  EXPECT_EQ(html.images[0], "Photo.JPG");
  EXPECT_EQ(html.images[1], "b.png");
  EXPECT_EQ(html.chosenImage, 1);
  // The anchor without href still takes a place, as an empty link.
  ASSERT_EQ(html.links.size(), 2u);
  EXPECT_EQ(html.links[0], "");
  EXPECT_EQ(html.links[1], "http://x/Y");

  ASSERT_EQ(handler.lines.size(), 4u);
  // The tuples are separated by a carriage return, line breaks, blanks and a tab, and the
  // altitudes are dropped.
  EXPECT_EQ(handler.lines[0].vertices, (std::vector<FPOINT>{{1, 2}, {3, 4}, {5, 6}}));
  // A gx:coord separates its numbers by blanks: 1 2 3 is x 1, y 2 and an altitude. The track
  // becomes an ordinary line.
  EXPECT_EQ(handler.lines[1].vertices, (std::vector<FPOINT>{{1, 2}, {4, 5}, {7, 8}}));
  // The two lines of one MultiGeometry are two lines of the same name, not one line joining them.
  EXPECT_EQ(handler.lines[2].name, "lines");
  EXPECT_EQ(handler.lines[2].vertices, (std::vector<FPOINT>{{0, 0}, {1, 1}}));
  EXPECT_EQ(handler.lines[3].name, "lines");
  EXPECT_EQ(handler.lines[3].vertices, (std::vector<FPOINT>{{2, 2}, {3, 3}}));

  ASSERT_EQ(handler.polygons.size(), 3u);
  EXPECT_EQ(handler.polygons[0].parts.size(), 1u);
  EXPECT_EQ(handler.polygons[0].parts[0].inner.size(), 1u);
  EXPECT_EQ(handler.polygons[1].parts.size(), 2u);
  // Two polygons directly in a placemark, without a MultiGeometry, are not two parts: the later
  // one replaces the earlier, so the ring starts at (7, 7).
  ASSERT_EQ(handler.polygons[2].parts.size(), 1u);
  EXPECT_EQ(handler.polygons[2].parts[0].outer[0], (FPOINT{7, 7}));

  ASSERT_EQ(handler.overlays.size(), 1u);
  const KmlOverlayRecord& overlay = handler.overlays[0];
  EXPECT_EQ(overlay.image, "a.png");
  // A counterclockwise quarter turn about the centre (139.5, 35.5) would take the corner (139, 35)
  // to (140, 35).
  EXPECT_GT(overlay.corners[0].x, 139.5);  // turned by 90 degrees: lower-left lies east
}

// Addresses in the balloon HTML are attribute values: their character references stand for
// the characters of the address (our own balloons escape "&" in every address).
TEST(KmlReader, AddressesOfTheBalloonAreDecoded) {
  struct Case {
    const char* html;
    const char* link;
    const char* image;
  };
  // Named, decimal and hexadecimal references are decoded, also side by side: hexadecimal 5199 and
  // decimal 30495 are the two characters of the file name 写真. A reference without digits, with
  // wrong digits or without its semicolon stays as text.
  const Case cases[] = {
      {"<a href=\"https://example.jp/maps?q=35,139&amp;hl=ja\">m</a>", "https://example.jp/maps?q=35,139&hl=ja", ""},
      {"<a href='x?a=&quot;1&quot;&#38;b=&#x3C;'>m</a>", "x?a=\"1\"&b=<", ""},
      {"<img src=\"写真&amp;1.jpg\">", "", "写真&1.jpg"},
      {"<img src=\"&#x5199;&#30495;.png\">", "", "写真.png"},
      // Not references: left as written.
      {"<a href=\"a&b&#;&#xZZ;&amp\">m</a>", "a&b&#;&#xZZ;&amp", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.html);
    // Within CDATA the XML parser decodes nothing, so the references reach the reading of the HTML
    // as they stand.
    const std::string doc = std::string("<kml><Placemark><description><![CDATA[") + c.html +
                            "]]></description><Point><coordinates>1,1</coordinates></Point></Placemark></kml>";
    KmlHandler handler;
    ASSERT_EQ(ReadKml(Bytes(doc), handler), kResultSuccess);
    ASSERT_EQ(handler.points.size(), 1u);
    const KmlPointRecord& p = handler.points[0];
    EXPECT_EQ(p.links.empty() ? std::string() : p.links[0], c.link);
    EXPECT_EQ(p.images.empty() ? std::string() : p.images[0], c.image);
  }
}

TEST(KmlReader, SplitCoordinatesAndUnrotatedOverlay) {
  // Coordinates cut by a comment arrive as one text.
  const std::string doc = R"(<kml><Placemark><LineString><coordinates>1.5,2<!-- x -->.5 3,4</coordinates></LineString></Placemark>
<GroundOverlay><LatLonBox><north>36</north><south>35</south><east>140</east><west>139</west><rotation>0</rotation></LatLonBox></GroundOverlay></kml>)";
  KmlHandler handler;
  ASSERT_EQ(ReadKml(Bytes(doc), handler), kResultSuccess);
  ASSERT_EQ(handler.lines.size(), 1u);
  // XML parsers may deliver text in pieces around a comment. Converted piece by piece, 2 and .5
  // would be two numbers; joined first, they are 2.5.
  EXPECT_EQ(handler.lines[0].vertices, (std::vector<FPOINT>{{1.5, 2.5}, {3, 4}}));
  ASSERT_EQ(handler.overlays.size(), 1u);
  // Without a rotation the four bounds describe the overlay, and the corners stay at 0; the turned
  // overlay in the test of the forms has them filled.
  for (const FPOINT& c : handler.overlays[0].corners) EXPECT_EQ(c, (FPOINT{0, 0}));
}

TEST(KmlReader, BrokenDocumentsEndWithAResult) {
  for (const std::string& doc : {std::string(), std::string("<kml><Placemark><Point><coordinates>1,2"),
                                std::string("<!DOCTYPE kml [<!ENTITY a \"b\">]><kml/>"),
                                std::string("<kml><Placemark><Point><coordinates>x,y</coordinates></Point></Placemark></kml>")}) {
    KmlHandler handler;
    // The test asks for an orderly end, not for one particular result: a document may be refused
    // as bad format or read. If it is read, there has to be one point with x at 0, so text that is
    // no number must not drop the record.
    const ResultCode result = ReadKml(Bytes(doc), handler);
    if (result == kResultSuccess) {
      ASSERT_EQ(handler.points.size(), 1u);  // numbers that do not parse read as 0
      EXPECT_DOUBLE_EQ(handler.points[0].x, 0.0);
    } else {
      EXPECT_EQ(result, kResultBadFormat);
    }
  }
  // The root element is enough: the document is cut off after the opening kml tag and is
  // recognised all the same.
  EXPECT_TRUE(IdentifyKml(Bytes("<?xml version=\"1.0\"?><kml xmlns=\"x\">")));
  EXPECT_FALSE(IdentifyKml(Bytes("<gpx>")));
}
