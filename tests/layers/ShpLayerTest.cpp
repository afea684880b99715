// The shapefile layer: loading with its table and projection, saving with the Z question
// and the table once per written record (checked by ogrinfo), a failed save that leaves
// the layer as it was, the background rule for tables, counts, nearest points, and the
// coordinate conversions against the coordinates ogr2ogr projected.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "layers/shp/Shp.h"
#include "platform/UiServices.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;

// Both tools are needed: ogr2ogr makes the input files and ogrinfo reads back what the layer
// saved.
bool HaveOgr() { return testsupport::HaveTool("ogr2ogr") && testsupport::HaveTool("ogrinfo"); }

// The driver is fixed here; callers add the options, the destination and the source, in that
// order.
bool Ogr(const std::vector<std::string>& args) {
  std::vector<std::string> argv = {"ogr2ogr", "-f", "ESRI Shapefile"};
  argv.insert(argv.end(), args.begin(), args.end());
  return testsupport::Run(argv).exitCode == 0;
}

// The strings are pasted in without escaping, so a name must hold no quote or backslash, and
// geometry must be a complete JSON object.
std::string Feature(const std::string& name, const std::string& geometry) {
  return "{\"type\":\"Feature\",\"properties\":{\"name\":\"" + name + "\"},\"geometry\":" + geometry + "}";
}
std::string Collection(const std::vector<std::string>& features) {
  std::string out = "{\"type\":\"FeatureCollection\",\"features\":[";
  // A comma goes before each feature except the first, so two features give "f0,f1" and an empty
  // list still gives a valid empty array.
  for (std::size_t i = 0; i < features.size(); ++i) out += (i ? "," : "") + features[i];
  return out + "]}";
}

// Writes the GeoJSON next to the result and converts it. The options are taken by value because
// the command line is built in that vector: the encoding goes in front, then the caller's options,
// then destination before source, as ogr2ogr expects. CP932 is asked for so that the Japanese
// names survive in the table. A failed conversion is recorded, but the path is still returned.
std::string MakeShp(const testsupport::TempDir& dir, const std::string& name,
                    const std::string& geojson, std::vector<std::string> options = {}) {
  testsupport::WriteFileBytes(dir / (name + ".geojson"), geojson);
  const std::string shp = (dir / (name + ".shp")).string();
  options.insert(options.begin(), {"-lco", "ENCODING=CP932"});
  options.push_back(shp);
  options.push_back((dir / (name + ".geojson")).string());
  EXPECT_TRUE(Ogr(options));
  return shp;
}

std::string OgrInfo(const std::string& path) {
  return testsupport::Run({"ogrinfo", "-ro", "-al", "-q", path}).out;
}

// The search resumes one byte after each hit, so overlapping hits count too: "aa" occurs twice in
// "aaa". The texts searched for here cannot overlap themselves.
int Occurrences(const std::string& text, const std::string& what) {
  int n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST(ShpLayer, MultipartLineSavedOnceAPartWithItsRecord) {
  if (!HaveOgr()) GTEST_SKIP() << "ogr2ogr not installed";
  testsupport::TempDir dir;
  platform::ScopedRecordingUi ui;
  const std::string path = MakeShp(
      dir, "roads",
      Collection({Feature("一号線", "{\"type\":\"MultiLineString\",\"coordinates\":[[[0,0],[1,1]],[[2,2],[3,3]],[[4,4],[5,5]]]}"),
                  Feature("二号線", "{\"type\":\"LineString\",\"coordinates\":[[6,6],[7,8]]}")}));
  Shp layer;
  ASSERT_EQ(layer.Load(path), kResultSuccess);
  EXPECT_EQ(layer.GeometryKind(), 2);
  // Lines are counted by part: three from the first record and one from the second.
  EXPECT_EQ(layer.GetLineCount(), 4);
  EXPECT_EQ(layer.MultipartCount(), 1);
  // One id per part, not per record: the three parts of the multipart record share id 1, which is
  // how Save finds their table row again.
  EXPECT_EQ(layer.CollectRecordIds(), (std::vector<int>{1, 1, 1, 2}));
  // Records are numbered from 1 and columns from 0, so this is the name of the first record.
  EXPECT_EQ(layer.Table().GetText(1, 0).value_or(""), "一号線");
  EXPECT_EQ(layer.PathName(), path);

  const std::string out = (dir / "out.shp").string();
  ASSERT_EQ(layer.Save(out), kResultSuccess);
  // The coordinates carry neither Z nor M values, so Save has nothing to ask.
  EXPECT_TRUE(ui.Texts().empty());
  EXPECT_FALSE(fs::exists(dir / "out.prj"));  // geographic data: no projection file
  const std::string info = testsupport::Run(
      {"ogrinfo", "-ro", "-al", "-q", "--config", "SHAPE_ENCODING", "CP932", out}).out;
  // Each part becomes a record of its own on saving and the row is repeated with it, so the first
  // name appears three times and the second once.
  EXPECT_EQ(Occurrences(info, "name (String) = 一号線"), 3) << info;
  EXPECT_EQ(Occurrences(info, "name (String) = 二号線"), 1) << info;
  EXPECT_NE(info.find("LINESTRING (2 2,3 3)"), std::string::npos) << info;
  EXPECT_NE(info.find("LINESTRING (6 6,7 8)"), std::string::npos) << info;
}

TEST(ShpLayer, ZQuestionAndAFailedSaveKeepTheType) {
  if (!HaveOgr()) GTEST_SKIP() << "ogr2ogr not installed";
  testsupport::TempDir dir;
  platform::ScopedRecordingUi ui;
  const std::string path = MakeShp(
      dir, "z",
      Collection({Feature("a", "{\"type\":\"Polygon\",\"coordinates\":[[[0,0,5],[0,1,5],[1,1,5],[1,0,5],[0,0,5]]]}")}),
      {"-dim", "XYZ"});
  Shp layer;
  ASSERT_EQ(layer.Load(path), kResultSuccess);
  ASSERT_EQ(layer.ShapeType(), kShpPolygonZ);

  // No: nothing written.
  ui.Script({platform::Answer::No});
  // kResultReported stands for an outcome the user already knows about, here their own refusal.
  EXPECT_EQ(layer.Save((dir / "no.shp").string()), kResultReported);
  EXPECT_FALSE(fs::exists(dir / "no.shp"));
  EXPECT_EQ(layer.ShapeType(), kShpPolygonZ);

  // Yes, into a folder that does not exist: the write fails, no file is left behind and
  // the layer keeps its Z type.
  ui.Script({platform::Answer::Yes});
  // The question comes before the write, so the scripted answer is used up even though this save
  // fails. The folder "missing" is never created.
  EXPECT_NE(layer.Save((dir / "missing" / "x.shp").string()), kResultSuccess);
  EXPECT_EQ(layer.ShapeType(), kShpPolygonZ);

  // Yes: a Polygon file, and the layer is Polygon from then on.
  ui.Script({platform::Answer::Yes});
  const std::string out = (dir / "flat.shp").string();
  ASSERT_EQ(layer.Save(out), kResultSuccess);
  EXPECT_EQ(layer.ShapeType(), kShpPolygon);
  // The recorder is not cleared between the saves, so it holds one question for each of the three,
  // the failed one included. They could be asked again because the layer stayed PolygonZ until the
  // last save succeeded.
  EXPECT_EQ(ui.Texts(), (std::vector<std::string>{"Z値を保存しませんが実行しますか？", "Z値を保存しませんが実行しますか？",
                                                  "Z値を保存しませんが実行しますか？"}));
  const std::string info = OgrInfo(out);
  // The Z value 5 is gone from every vertex, and the ring, clockwise from the start, keeps its
  // vertex order.
  EXPECT_NE(info.find("POLYGON ((0 0,0 1,1 1,1 0,0 0))"), std::string::npos) << info;

  // A MultiPoint layer is not written.
  const std::string mp = MakeShp(
      dir, "mp", Collection({Feature("m", "{\"type\":\"MultiPoint\",\"coordinates\":[[1,1],[2,2]]}")}),
      {"-nlt", "MULTIPOINT"});
  Shp points;
  ASSERT_EQ(points.Load(mp), kResultSuccess);
  // Each coordinate of the MultiPoint counts as a point, so its single record gives two. Such a
  // layer can be loaded although Save refuses it.
  EXPECT_EQ(points.GetPointCount(), 2);
  // Drops the three questions of the saves above, so that the count below covers this refusal
  // alone.
  ui.Clear();
  EXPECT_EQ(points.Save((dir / "mp2.shp").string()), kResultReported);
  ASSERT_EQ(ui.Texts().size(), 1u);
  // Type 8 is MultiPoint in the shapefile format.
  EXPECT_NE(ui.Texts()[0].find("シェープタイプ 8 はサポートしていません。"), std::string::npos);
}

// Polygons of ogr2ogr (M values, a hole, a multipolygon whose island lies in a hole of the
// other part) loaded and saved: ogrinfo and Python's struct read our files with the same
// records, the same attribute per record, and the rings in region order (outer, its
// holes, next outer), outer rings clockwise and holes counter-clockwise.
TEST(ShpLayer, PolygonsSavedWithRecordsPartsAndRingOrder) {
  if (!HaveOgr()) GTEST_SKIP() << "ogr2ogr not installed";
  testsupport::TempDir dir;
  platform::ScopedRecordingUi ui;
  // Each vertex is x, y, z, m. The XYM option keeps the fourth number and drops the third, which
  // gives a PolygonM file and so leads to the M question on saving.
  const std::string outer = "[[0,0,0,1],[0,10,0,2],[10,10,0,3],[10,0,0,4],[0,0,0,1]]";
  const std::string hole = "[[2,2,0,5],[8,2,0,6],[8,8,0,7],[2,8,0,8],[2,2,0,5]]";
  // Listed counter-clockwise although it is an outer ring, and placed first in the multipolygon
  // below. It must come out clockwise and last, so both the turning and the reordering of rings
  // show in the result.
  const std::string island = "[[4,4,0,9],[6,4,0,9],[6,6,0,9],[4,6,0,9],[4,4,0,9]]";
  const std::string path = MakeShp(
      dir, "areas",
      Collection({Feature("穴", "{\"type\":\"Polygon\",\"coordinates\":[" + outer + "," + hole + "]}"),
                  Feature("島", "{\"type\":\"MultiPolygon\",\"coordinates\":[[" + island + "],[" + outer + "," +
                                    hole + "]]}")}),
      {"-dim", "XYM"});
  Shp layer;
  ASSERT_EQ(layer.Load(path), kResultSuccess);
  ASSERT_EQ(layer.ShapeType(), kShpPolygonM);
  // A multipolygon counts as one polygon however many outer rings it has, unlike a multipart line,
  // whose parts are counted singly.
  ASSERT_EQ(layer.GetPolygonCount(), 2);

  ui.Script({platform::Answer::Yes});
  const std::string out = (dir / "out.shp").string();
  ASSERT_EQ(layer.Save(out), kResultSuccess);
  EXPECT_EQ(ui.Texts(), (std::vector<std::string>{"M値を保存しませんが実行しますか？"}));
  EXPECT_EQ(layer.ShapeType(), kShpPolygon);

  const std::string info =
      testsupport::Run({"ogrinfo", "-ro", "-al", "-q", "--config", "SHAPE_ENCODING", "CP932", out}).out;
  // ogrinfo heads each feature with the layer name, taken from the file name out.shp, and a number
  // from 0. The two positions split the text into one stretch per record.
  const std::size_t first = info.find("OGRFeature(out):0");
  const std::size_t second = info.find("OGRFeature(out):1");
  ASSERT_NE(first, std::string::npos) << info;
  ASSERT_NE(second, std::string::npos) << info;
  // No third record: the two regions of the multipolygon stay together on saving.
  EXPECT_EQ(info.find("OGRFeature(out):2"), std::string::npos) << info;
  EXPECT_NE(info.find("name (String) = 穴", first), std::string::npos);
  // The first name has to stand before the second heading, otherwise the rows would have been
  // attached to the wrong records.
  EXPECT_LT(info.find("name (String) = 穴", first), second);
  EXPECT_NE(info.find("name (String) = 島", second), std::string::npos);
  EXPECT_NE(info.find("POLYGON ((0 0,0 10,10 10,10 0,0 0),(2 2,8 2,8 8,2 8,2 2))"), std::string::npos) << info;
  // The region with the hole comes first and the island second, although the source listed the
  // island first.
  EXPECT_NE(info.find("MULTIPOLYGON (((0 0,0 10,10 10,10 0,0 0),(2 2,8 2,8 8,2 8,2 2)),((4 4,4 6,6 6,6 4,4 4)))"),
            std::string::npos)
      << info;

  // Per record: number, type, parts, and per ring its right edge and orientation.
  const testsupport::CommandResult py = testsupport::RunPython(R"(
import struct, sys
b = open(sys.argv[1], 'rb').read()
at = 100
while at + 8 <= len(b):
    num, words = struct.unpack('>ii', b[at:at + 8])
    rec = b[at + 8:at + 8 + 2 * words]
    at += 8 + 2 * words
    t, = struct.unpack('<i', rec[:4])
    nparts, npts = struct.unpack('<ii', rec[36:44])
    starts = list(struct.unpack('<%di' % nparts, rec[44:44 + 4 * nparts])) + [npts]
    base = 44 + 4 * nparts
    pts = [struct.unpack('<dd', rec[base + 16 * k:base + 16 * k + 16]) for k in range(npts)]
    rings = []
    for k in range(nparts):
        r = pts[starts[k]:starts[k + 1]]
        a = sum(r[i][0] * r[i + 1][1] - r[i + 1][0] * r[i][1] for i in range(len(r) - 1))
        rings.append('%g%s' % (max(p[0] for p in r), 'ccw' if a > 0 else 'cw'))
    print(num, t, nparts, ' '.join(rings))
)",
                                                               {out});
  EXPECT_EQ(py.exitCode, 0) << py.out;
  // First record: type 5, two parts, the outer ring reaching x = 10 clockwise and the hole
  // reaching 8 counter-clockwise. Second record: the same two rings, then the island reaching 6
  // clockwise. The right edges tell the three rings apart.
  EXPECT_EQ(py.out, "1 5 2 10cw 8ccw\n2 5 3 10cw 8ccw 6cw\n");
}

TEST(ShpLayer, BackgroundReadsTheTableOnlyForPoints) {
  if (!HaveOgr()) GTEST_SKIP() << "ogr2ogr not installed";
  testsupport::TempDir dir;
  platform::ScopedRecordingUi ui;
  const std::string poly = MakeShp(
      dir, "areas",
      Collection({Feature("a", "{\"type\":\"Polygon\",\"coordinates\":[[[0,0],[0,1],[1,1],[1,0],[0,0]]]}")}));
  // Replaces the table ogr2ogr wrote, leaving the geometry intact, so the two loads below can
  // differ only in whether they read it.
  testsupport::WriteFileBytes(dir / "areas.dbf", "broken");
  Shp background;
  // Loaded as a background, a polygon layer never opens its table, so the broken one does no harm.
  EXPECT_EQ(background.Load(poly, true), kResultSuccess);
  EXPECT_EQ(background.GetPolygonCount(), 1);
  Shp imported;
  EXPECT_EQ(imported.Load(poly, false), kResultReported);
  // One message for both loads together: it comes from the import, and the background load was
  // silent.
  EXPECT_EQ(ui.Texts().size(), 1u);

  // A point layer whose header box is a single point: two warnings, 0.01 wide and high.
  ui.Clear();
  // With a single point the minimum and maximum of the header box coincide in both directions,
  // which gives one warning for X and one for Y.
  const std::string one = MakeShp(
      dir, "one", Collection({Feature("p", "{\"type\":\"Point\",\"coordinates\":[139.5,35.5]}")}));
  Shp point;
  ASSERT_EQ(point.Load(one, true), kResultSuccess);
  EXPECT_EQ(ui.Texts(), (std::vector<std::string>{"バウンディング・ボックスのX方向サイズが 0 になっています。",
                                                  "バウンディング・ボックスのY方向サイズが 0 になっています。"}));
  EXPECT_NEAR(point.Extent().xmax - point.Extent().xmin, 0.01, 1e-12);
  EXPECT_NEAR(point.Extent().ymax - point.Extent().ymin, 0.01, 1e-12);
  // A point layer has its table read even as a background, so the name is available.
  EXPECT_EQ(point.Table().GetText(1, 0).value_or(""), "p");
}

TEST(ShpLayer, ACutFileSaysWhatIsWrongWithIt) {
  if (!HaveOgr()) GTEST_SKIP() << "ogr2ogr not installed";
  testsupport::TempDir dir;
  platform::ScopedRecordingUi ui;
  const std::string line = MakeShp(
      dir, "roads",
      Collection({Feature("a", "{\"type\":\"LineString\",\"coordinates\":[[0,0],[1,1]]}"),
                  Feature("b", "{\"type\":\"LineString\",\"coordinates\":[[1,1],[2,0],[3,1]]}")}));
  // The header states the full length, so the real size is read here and used to build the
  // expected message instead of being written into the test.
  const auto whole = static_cast<unsigned long long>(fs::file_size(line));
  struct Case {
    const char* note;
    unsigned long long keep;
    // The last line of the expected message. It names the length the header claims and the bytes
    // present. With only 60 bytes the header itself is incomplete, so the claim is the 100 bytes a
    // header takes.
    std::string said;
  } const cases[] = {
      {"a copy broken off inside the records", whole - 10,
       "ヘッダーでは " + std::to_string(whole) + " バイトのファイルですが、" + std::to_string(whole - 10) +
           " バイトしかありません。"},
      {"a copy broken off inside the header", 60,
       "ヘッダーでは 100 バイトのファイルですが、60 バイトしかありません。"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.note);
    ui.Clear();
    const std::string cut = (dir / "cut.shp").string();
    // Both cases write to the same name, hence the overwriting. The table is copied whole, so that
    // the cut geometry file is the only thing for Load to report.
    fs::copy_file(line, cut, fs::copy_options::overwrite_existing);
    fs::copy_file(dir / "roads.dbf", dir / "cut.dbf", fs::copy_options::overwrite_existing);
    fs::resize_file(cut, c.keep);
    Shp layer;
    EXPECT_EQ(layer.Load(cut, false), kResultReported);
    EXPECT_EQ(ui.Texts(), std::vector<std::string>{cut + "\nファイルが途中で切れています。\n" + c.said});
    ui.Clear();
    Shp header;
    // Reads the header alone and does not look at the records. A file cut 10 bytes before its end
    // therefore passes, while one cut to 60 bytes fails with a message of its own. A fresh object
    // is used so that the failed Load above has no influence.
    const ResultCode headerRc = header.ReadMainHeader(cut);
    if (c.keep < 100) {
      EXPECT_EQ(headerRc, kResultReported);
      EXPECT_EQ(ui.Texts().size(), 1u) << "the header read says the same";
    } else {
      EXPECT_EQ(headerRc, kResultSuccess);
    }
  }
}

TEST(ShpLayer, CountsAndNearestPoint) {
  // The contents are filled in by hand, so this test needs no GDAL tools and runs everywhere.
  Shp layer;
  ShpContents& c = layer.Contents();
  c.shapeType = kShpPolygon;
  for (int polygon = 1; polygon <= 2; ++polygon) {
    ShpPolygon p;
    p.id = polygon;
    for (int r = 0; r < 3; ++r) {
      ShpPart ring;
      ring.id = polygon;
      ring.points = {{0, 0}, {0, 1}, {1, 1}, {0, 0}};
      ring.ComputeExtent();
      c.parts.push_back(ring);
      // The ring's position is the size after the push less one. Slot 0 is taken in these lists,
      // so the first polygon refers to parts 1, 2 and 3 and the second to 4, 5 and 6.
      p.rings.push_back(static_cast<int>(c.parts.size()) - 1);
    }
    c.polygons.push_back(p);
  }
  layer.SetGeometryKind(3);
  // For a polygon layer the rings are counted as lines: two polygons of three rings give six.
  EXPECT_EQ(layer.GetLineCount(), 6);
  EXPECT_EQ(layer.GetPolygonCount(), 2);
  // State 8 marks a deleted object. The record stays in its slot, but the polygon count and the
  // list of ids pass over it.
  c.polygons[2].state = 8;
  EXPECT_EQ(layer.GetPolygonCount(), 1);
  EXPECT_EQ(layer.CollectRecordIds(), (std::vector<int>{1}));

  // Two points at one place: the higher number wins.
  Shp points;
  points.SetGeometryKind(1);
  points.Contents().points.push_back(ShpPoint{0, 1, 10, 10});
  points.Contents().points.push_back(ShpPoint{0, 2, 10, 10});
  points.Contents().points.push_back(ShpPoint{8, 3, 10, 10});  // deleted
  points.SetScaleOffset(1.0, -1.0, 0.0, 0.0);
  FPOINT found;
  double d = 0;
  // All three points are 1 away from (11, 10). Point 3 has the highest number but is deleted, so
  // the answer 2 shows both the rule for ties and that deleted points are skipped.
  EXPECT_EQ(points.FindNearestPoint(FPOINT{11, 10}, found, d), 2);
  EXPECT_EQ(d, 1.0);
  // The nearest live point is about 127 units away, outside the reach of the search, and -1 says
  // that nothing was found.
  EXPECT_EQ(points.FindNearestPoint(FPOINT{100, 100}, found, d), -1);
}

TEST(ShpLayer, PlaneZoneConvertedAgainstOgr) {
  if (!HaveOgr()) GTEST_SKIP() << "ogr2ogr not installed";
  testsupport::TempDir dir;
  platform::ScopedRecordingUi ui;
  const std::string geojson = Collection(
      {Feature("a", "{\"type\":\"LineString\",\"coordinates\":[[139.75,35.68],[139.77,35.70]]}"),
       Feature("b", "{\"type\":\"LineString\",\"coordinates\":[[139.70,35.60],[139.71,35.65]]}")});
  // Zone 9 on JGD2011 (EPSG:6677), projected by ogr2ogr with its own projection file.
  const std::string path =
      MakeShp(dir, "z9", geojson, {"-s_srs", "EPSG:6668", "-t_srs", "EPSG:6677"});
  Shp layer;
  ASSERT_EQ(layer.Load(path), kResultSuccess);
  // The kinds as used in this test: 1 is geographic, 2 a plane zone and 4 UTM. Kind, zone and
  // datum all come from the projection file, since nothing is set by hand.
  EXPECT_EQ(layer.CoordinateKind(), 2);
  EXPECT_EQ(layer.PlaneZone(), 9);
  EXPECT_EQ(layer.Datum(), 3);
  // A copy, not a reference: the conversions below rewrite the coordinates in place, and these
  // values are needed for the comparison after the way back.
  const std::vector<FPOINT> plane = layer.Contents().parts[1].points;
  ASSERT_TRUE(layer.PlaneToGeographic());
  EXPECT_EQ(layer.CoordinateKind(), 1);
  EXPECT_NEAR(layer.Contents().parts[1].points[0].x, 139.75, 1e-8);
  EXPECT_NEAR(layer.Contents().parts[1].points[0].y, 35.68, 1e-8);
  EXPECT_NEAR(layer.Contents().parts[2].points[1].y, 35.65, 1e-8);
  // The extent is converted with the points: 139.77 is the second vertex of the first line, the
  // easternmost of all.
  EXPECT_NEAR(layer.Extent().xmax, 139.77, 1e-8);

  // Web Mercator and back.
  ASSERT_TRUE(layer.ToWebMercator());
  // Web Mercator x is the longitude in radians times the radius 6378137, here about 15556899
  // metres.
  EXPECT_NEAR(layer.Contents().parts[1].points[0].x, 139.75 * 6378137.0 * M_PI / 180.0, 1e-3);
  ASSERT_TRUE(layer.WebMercatorToGeographic());
  EXPECT_NEAR(layer.Contents().parts[1].points[0].y, 35.68, 1e-9);

  // Back to the zone: ogr2ogr's coordinates again; saved with its projection file.
  ASSERT_TRUE(layer.GeographicToPlane());
  // The zone is not set again, so the layer must have remembered 9 through both conversions.
  // Coordinates are in metres, which makes the tolerance one millimetre.
  EXPECT_NEAR(layer.Contents().parts[1].points[0].x, plane[0].x, 1e-3);
  EXPECT_NEAR(layer.Contents().parts[1].points[0].y, plane[0].y, 1e-3);
  ASSERT_EQ(layer.Save((dir / "again.shp").string()), kResultSuccess);
  // Plane coordinates mean nothing without their zone, so a projection file is written here, while
  // geographic data get none.
  EXPECT_TRUE(fs::exists(dir / "again.prj"));
  const std::string srs = testsupport::Run({"ogrinfo", "-ro", "-so", "-al", (dir / "again.shp").string()}).out;
  EXPECT_NE(srs.find("Japan"), std::string::npos) << srs;

  // A geographic file taken as plane coordinates collapses to a point: refused with the
  // message.
  const std::string geo = MakeShp(dir, "geo", geojson);
  Shp wrong;
  ASSERT_EQ(wrong.Load(geo), kResultSuccess);
  wrong.SetDatum(3);
  // Kind and zone are forced by hand, so degrees are read as metres from the zone's origin. The
  // whole layer then spans about 0.07 by 0.1 metres, which is what gives the mistake away.
  wrong.SetCoordinateKind(2);
  wrong.SetPlaneZone(9);
  ui.Clear();
  EXPECT_FALSE(wrong.PlaneToGeographic());
  ASSERT_EQ(ui.Texts().size(), 1u);
  EXPECT_NE(ui.Texts()[0].find("平面直角座標系ではありません"), std::string::npos);

  // UTM zone 54 on WGS84 (EPSG:32654) from its projection file.
  const std::string utm = MakeShp(dir, "utm", geojson, {"-s_srs", "EPSG:4326", "-t_srs", "EPSG:32654"});
  Shp u;
  ASSERT_EQ(u.Load(utm), kResultSuccess);
  EXPECT_EQ(u.CoordinateKind(), 4);
  EXPECT_EQ(u.UtmZone(), 54);
  // Copied before the conversion overwrites it, to be compared after the return to UTM.
  const FPOINT utmPoint = u.Contents().parts[2].points[0];
  ASSERT_TRUE(u.UtmToGeographic());
  EXPECT_NEAR(u.Contents().parts[2].points[0].x, 139.70, 1e-8);
  EXPECT_NEAR(u.Contents().parts[2].points[0].y, 35.60, 1e-8);
  // And projected back to its zone, where ogr2ogr put it.
  ASSERT_TRUE(u.GeographicToUtm());
  EXPECT_EQ(u.CoordinateKind(), 4);
  // The unit has to change back together with the coordinate kind; left at the value for degrees
  // it would contradict the metres now stored.
  EXPECT_EQ(u.Unit(), 2);
  EXPECT_NEAR(u.Contents().parts[2].points[0].x, utmPoint.x, 1e-3);
  EXPECT_NEAR(u.Contents().parts[2].points[0].y, utmPoint.y, 1e-3);
  // The smaller of the two lines' first x values. The second line starts further west, at 139.70
  // against 139.75, so the left edge is its first vertex.
  EXPECT_NEAR(u.Extent().xmin, std::min(utmPoint.x, u.Contents().parts[1].points[0].x), 1e-3);
}

}  // namespace
