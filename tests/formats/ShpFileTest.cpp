// Shapefile main and index files: files made by ogr2ogr for every type family read to the
// geometry that went in; our files read back by ogrinfo with the same records, parts and
// ring order; damaged files (cut at every length, counts too large, broken index) refused
// with result codes or read through the walk of the main file.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "formats/shp/ShpFile.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

Bytes ToBytes(const std::string& s) { return Bytes(s.begin(), s.end()); }

Bytes ReadBytes(const fs::path& path) { return ToBytes(testsupport::ReadFileBytes(path)); }

// Writes geojson to the folder and converts it with ogr2ogr and the given options.
bool MakeWithOgr(const testsupport::TempDir& dir, const std::string& name,
                 const std::string& geojson, const std::vector<std::string>& options) {
  testsupport::WriteFileBytes(dir / (name + ".geojson"), geojson);
  std::vector<std::string> argv = {"ogr2ogr", "-f", "ESRI Shapefile"};
  argv.insert(argv.end(), options.begin(), options.end());
  argv.push_back((dir / (name + ".shp")).string());
  argv.push_back((dir / (name + ".geojson")).string());
  return testsupport::Run(argv).exitCode == 0;
}

std::string Collection(const std::vector<std::string>& geometries) {
  std::string out = "{\"type\":\"FeatureCollection\",\"features\":[";
  for (std::size_t i = 0; i < geometries.size(); ++i) {
    if (i > 0) out += ",";
    out += "{\"type\":\"Feature\",\"properties\":{\"n\":" + std::to_string(i + 1) +
           "},\"geometry\":" + geometries[i] + "}";
  }
  return out + "]}";
}

// An outer square, a hole in it and an island in the hole, given in this shuffled order
// (island, outer, hole) so that the reader must sort them.
const std::string kIsland = "[[4,4],[6,4],[6,6],[4,6],[4,4]]";
const std::string kOuter = "[[0,0],[0,10],[10,10],[10,0],[0,0]]";
const std::string kHole = "[[2,2],[8,2],[8,8],[2,8],[2,2]]";

bool HaveOgr() { return testsupport::HaveTool("ogr2ogr") && testsupport::HaveTool("ogrinfo"); }

TEST(ShpFile, FilesOfOgrReadToTheirGeometry) {
  if (!HaveOgr()) GTEST_SKIP() << "ogr2ogr not installed";
  testsupport::TempDir dir;
  struct Case {
    const char* name;
    std::string geojson;
    std::vector<std::string> options;
    int type;
    int points, parts, polygons, multipart;
    std::vector<int> ids;  // ids of the objects of the type's group, in array order
  };
  const std::string line = "{\"type\":\"LineString\",\"coordinates\":[[1,2],[3,4],[5,2]]}";
  const std::string multiLine =
      "{\"type\":\"MultiLineString\",\"coordinates\":[[[0,0],[1,1]],[[2,2],[3,3],[4,4]],[[5,5],[6,6]]]}";
  const std::string point = "{\"type\":\"Point\",\"coordinates\":[139.5,35.25]}";
  const std::string multiPoint = "{\"type\":\"MultiPoint\",\"coordinates\":[[1,1],[2,2],[3,3]]}";
  const std::string polygon = "{\"type\":\"Polygon\",\"coordinates\":[" + kOuter + "," + kHole + "]}";
  const std::string nested = "{\"type\":\"MultiPolygon\",\"coordinates\":[[" + kIsland + "],[" +
                             kOuter + "," + kHole + "]]}";
  // Expectations are the geometry written into the GeoJSON: one object per point, part or
  // polygon, the parts of one feature sharing its record number.
  const Case cases[] = {
      {"pt", Collection({point, point}), {}, 1, 2, 0, 0, 0, {1, 2}},
      {"ptz", Collection({point}), {"-dim", "XYZ"}, 11, 1, 0, 0, 0, {1}},
      {"ptm", Collection({point}), {"-dim", "XYM"}, 21, 1, 0, 0, 0, {1}},
      {"mpt", Collection({multiPoint, point}), {"-nlt", "MULTIPOINT"}, 8, 4, 0, 0, 0, {1, 1, 1, 2}},
      {"mptz", Collection({multiPoint}), {"-nlt", "MULTIPOINT", "-dim", "XYZ"}, 18, 3, 0, 0, 0, {1, 1, 1}},
      {"ln", Collection({line, multiLine}), {}, 3, 0, 4, 0, 1, {1, 2, 2, 2}},
      {"lnz", Collection({multiLine}), {"-dim", "XYZ"}, 13, 0, 3, 0, 1, {1, 1, 1}},
      {"lnm", Collection({line}), {"-dim", "XYM"}, 23, 0, 1, 0, 0, {1}},
      {"pg", Collection({polygon, nested}), {}, 5, 0, 5, 2, 0, {1, 2}},
      {"pgz", Collection({polygon}), {"-dim", "XYZ"}, 15, 0, 2, 1, 0, {1}},
      {"pgm", Collection({polygon}), {"-dim", "XYM"}, 25, 0, 2, 1, 0, {1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(MakeWithOgr(dir, c.name, c.geojson, c.options));
    ShpContents contents;
    ShpReadReport report;
    const Bytes shp = ReadBytes(dir / (std::string(c.name) + ".shp"));
    const Bytes shx = ReadBytes(dir / (std::string(c.name) + ".shx"));
    ASSERT_EQ(formats::shp::Read(shp, shx, contents, report), kResultSuccess);
    EXPECT_TRUE(report.usedIndex);
    EXPECT_EQ(contents.shapeType, c.type);
    EXPECT_EQ(static_cast<int>(contents.points.size()) - 1, c.points);
    EXPECT_EQ(static_cast<int>(contents.parts.size()) - 1, c.parts);
    EXPECT_EQ(static_cast<int>(contents.polygons.size()) - 1, c.polygons);
    EXPECT_EQ(contents.multipartCount, c.multipart);
    std::vector<int> ids;
    for (std::size_t i = 1; i < contents.points.size(); ++i) ids.push_back(contents.points[i].id);
    if (c.polygons > 0) {
      for (std::size_t i = 1; i < contents.polygons.size(); ++i) ids.push_back(contents.polygons[i].id);
    } else {
      for (std::size_t i = 1; i < contents.parts.size(); ++i) ids.push_back(contents.parts[i].id);
    }
    EXPECT_EQ(ids, c.ids);
    // Without the index the walk of the main file finds the same records.
    ShpContents walked;
    ASSERT_EQ(formats::shp::Read(shp, {}, walked, report), kResultSuccess);
    EXPECT_FALSE(report.usedIndex);
    EXPECT_EQ(walked.recordCount, contents.recordCount);
  }

  // The values: a point's x and y, the middle part of the multipart line, and the regions
  // of the nested polygon: (outer, hole), then (island).
  ShpContents contents;
  ShpReadReport report;
  ASSERT_EQ(formats::shp::Read(ReadBytes(dir / "ptz.shp"), {}, contents, report), kResultSuccess);
  EXPECT_EQ(contents.points[1].x, 139.5);
  EXPECT_EQ(contents.points[1].y, 35.25);
  ASSERT_EQ(formats::shp::Read(ReadBytes(dir / "ln.shp"), {}, contents, report), kResultSuccess);
  EXPECT_EQ(contents.parts[3].points, (std::vector<FPOINT>{{2, 2}, {3, 3}, {4, 4}}));
  EXPECT_EQ(contents.parts[3].box.xmin, 2);
  EXPECT_EQ(contents.parts[3].box.ymax, 4);
  ASSERT_EQ(formats::shp::Read(ReadBytes(dir / "pg.shp"), {}, contents, report), kResultSuccess);
  const ShpPolygon& p2 = contents.polygons[2];
  ASSERT_EQ(p2.RingCount(), 3);
  EXPECT_EQ(p2.regionRings, (std::vector<std::int32_t>{2, 1}));
  EXPECT_EQ(contents.parts[p2.rings[0]].box.xmax, 10);  // outer
  EXPECT_EQ(contents.parts[p2.rings[1]].box.xmax, 8);   // hole
  EXPECT_EQ(contents.parts[p2.rings[2]].box.xmax, 6);   // island
  EXPECT_EQ(contents.polygons[1].regionRings, (std::vector<std::int32_t>{2}));
}

// Files written byte by byte by Python's struct, one per shape type the reader takes: Z
// types with and without their optional M block, a Null record keeping its number, rings
// of a polygon given as island, outer, hole. ogrinfo reads the same files, so the fixtures
// are sound before our reader is asked.
constexpr const char* kPythonShapefiles = R"(
import struct, sys, os
out = sys.argv[1]
def P(x, y): return (x, y, x + y, 10 * x)
def bbox(pts):
    xs = [p[0] for p in pts]; ys = [p[1] for p in pts]
    return (min(xs), min(ys), max(xs), max(ys))
def zm(vals): return struct.pack('<2d', min(vals), max(vals)) + struct.pack('<%dd' % len(vals), *vals)
def point(t, p):
    if t == 1: return struct.pack('<idd', t, p[0], p[1])
    if t == 11: return struct.pack('<idddd', t, p[0], p[1], p[2], p[3])
    return struct.pack('<iddd', t, p[0], p[1], p[3])
def multipoint(t, pts):
    b = struct.pack('<i4di', t, *bbox(pts), len(pts)) + b''.join(struct.pack('<2d', p[0], p[1]) for p in pts)
    if t == 18: b += zm([p[2] for p in pts]) + zm([p[3] for p in pts])
    if t == 28: b += zm([p[3] for p in pts])
    return b
def poly(t, parts, with_m=True):
    pts = [p for part in parts for p in part]
    starts = []; n = 0
    for part in parts:
        starts.append(n); n += len(part)
    b = struct.pack('<i4dii', t, *bbox(pts), len(parts), len(pts)) + struct.pack('<%di' % len(parts), *starts)
    b += b''.join(struct.pack('<2d', p[0], p[1]) for p in pts)
    if t in (13, 15):
        b += zm([p[2] for p in pts])
        if with_m: b += zm([p[3] for p in pts])
    if t in (23, 25): b += zm([p[3] for p in pts])
    return b
NULL = struct.pack('<i', 0)
def write(name, t, records, allpts):
    box = bbox(allpts)
    def header(words): return struct.pack('>7i', 9994, 0, 0, 0, 0, 0, words) + struct.pack('<2i', 1000, t) + struct.pack('<8d', *box, 0, 0, 0, 0)
    shp = b''; shx = b''; off = 50
    for i, c in enumerate(records, 1):
        shp += struct.pack('>ii', i, len(c) // 2) + c
        shx += struct.pack('>ii', off, len(c) // 2)
        off += 4 + len(c) // 2
    open(os.path.join(out, name + '.shp'), 'wb').write(header(50 + len(shp) // 2) + shp)
    open(os.path.join(out, name + '.shx'), 'wb').write(header(50 + len(shx) // 2) + shx)
sq = lambda x0, y0, x1, y1, cw: [P(x0, y0), P(x0, y1), P(x1, y1), P(x1, y0), P(x0, y0)] if cw else [P(x0, y0), P(x1, y0), P(x1, y1), P(x0, y1), P(x0, y0)]
outer = sq(0, 0, 10, 10, True); hole = sq(2, 2, 8, 8, False); island = sq(4, 4, 6, 6, True)
far1 = sq(20, 0, 21, 1, True); far2 = sq(30, 0, 31, 1, True)
lines = [[P(0, 0), P(1, 1)], [P(2, 2), P(3, 3), P(4, 5)]]
single = [[P(6, 6), P(7, 8)]]
mpts = [P(1, 1), P(2, 2), P(3, 3)]
allp = [p for r in (outer, far2, mpts) for p in r]
for t in (1, 11, 21):
    write('py%d' % t, t, [point(t, P(139.5, 35.25)), NULL, point(t, P(140, 36))], allp)
for t in (8, 18, 28):
    write('py%d' % t, t, [multipoint(t, mpts), multipoint(t, [P(5, 5)])], allp)
for t in (3, 13, 23):
    write('py%d' % t, t, [poly(t, lines, t != 13), NULL, poly(t, single)], allp)
for t in (5, 15, 25):
    write('py%d' % t, t, [poly(t, [island, outer, hole], t != 15), poly(t, [far1, far2])], allp)
)";

TEST(ShpFile, FilesOfPythonStructReadToTheirGeometry) {
  testsupport::TempDir dir;
  const testsupport::CommandResult made = testsupport::RunPython(kPythonShapefiles, {dir.path().string()});
  ASSERT_EQ(made.exitCode, 0) << made.out;
  struct Case {
    int type;
    int points, parts, polygons, multipart, records;
    std::vector<int> ids;  // ids of the objects of the type's group, in array order
  };
  const Case cases[] = {
      {1, 2, 0, 0, 0, 3, {1, 3}},        {11, 2, 0, 0, 0, 3, {1, 3}},       {21, 2, 0, 0, 0, 3, {1, 3}},
      {8, 4, 0, 0, 0, 2, {1, 1, 1, 2}},  {18, 4, 0, 0, 0, 2, {1, 1, 1, 2}}, {28, 4, 0, 0, 0, 2, {1, 1, 1, 2}},
      {3, 0, 3, 0, 1, 3, {1, 1, 3}},     {13, 0, 3, 0, 1, 3, {1, 1, 3}},    {23, 0, 3, 0, 1, 3, {1, 1, 3}},
      {5, 0, 5, 2, 0, 2, {1, 2}},        {15, 0, 5, 2, 0, 2, {1, 2}},       {25, 0, 5, 2, 0, 2, {1, 2}},
  };
  // ogrinfo reads the whole folder at once.
  const bool haveOgr = HaveOgr();
  const std::string info =
      haveOgr ? testsupport::Run({"ogrinfo", "-ro", "-al", "-q", dir.path().string()}).out : std::string();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    const std::string name = "py" + std::to_string(c.type);
    const Bytes shp = ReadBytes(dir / (name + ".shp"));
    const Bytes shx = ReadBytes(dir / (name + ".shx"));
    if (haveOgr) {
      EXPECT_NE(info.find("OGRFeature(" + name + "):" + std::to_string(c.records - 1)), std::string::npos)
          << info;
      EXPECT_EQ(info.find("OGRFeature(" + name + "):" + std::to_string(c.records)), std::string::npos);
    }
    ShpContents contents;
    ShpReadReport report;
    ASSERT_EQ(formats::shp::Read(shp, shx, contents, report), kResultSuccess);
    EXPECT_TRUE(report.usedIndex);
    EXPECT_EQ(contents.shapeType, c.type);
    EXPECT_EQ(contents.recordCount, c.records);
    EXPECT_EQ(static_cast<int>(contents.points.size()) - 1, c.points);
    EXPECT_EQ(static_cast<int>(contents.parts.size()) - 1, c.parts);
    EXPECT_EQ(static_cast<int>(contents.polygons.size()) - 1, c.polygons);
    EXPECT_EQ(contents.multipartCount, c.multipart);
    std::vector<int> ids;
    for (std::size_t i = 1; i < contents.points.size(); ++i) ids.push_back(contents.points[i].id);
    if (c.polygons > 0) {
      for (std::size_t i = 1; i < contents.polygons.size(); ++i) ids.push_back(contents.polygons[i].id);
    } else {
      for (std::size_t i = 1; i < contents.parts.size(); ++i) ids.push_back(contents.parts[i].id);
    }
    EXPECT_EQ(ids, c.ids);
    EXPECT_EQ(contents.box.xmax, 31.0);

    // The values, whatever the Z and M blocks after them.
    if (c.points > 0 && c.ids[1] == 3) {
      EXPECT_EQ(contents.points[1].x, 139.5);
      EXPECT_EQ(contents.points[2].y, 36.0);
    } else if (c.points > 0) {
      EXPECT_EQ(contents.points[3].x, 3.0);
      EXPECT_EQ(contents.points[4].y, 5.0);
    } else if (c.polygons == 0) {
      EXPECT_EQ(contents.parts[2].points, (std::vector<FPOINT>{{2, 2}, {3, 3}, {4, 5}}));
      EXPECT_EQ(contents.parts[3].points.back(), (FPOINT{7, 8}));
    } else {
      // Regions (outer, hole), then (island); the second polygon two outer rings.
      const ShpPolygon& first = contents.polygons[1];
      ASSERT_EQ(first.RingCount(), 3);
      EXPECT_EQ(first.regionRings, (std::vector<std::int32_t>{2, 1}));
      EXPECT_EQ(contents.parts[first.rings[0]].box.xmax, 10);
      EXPECT_EQ(contents.parts[first.rings[1]].box.xmax, 8);
      EXPECT_EQ(contents.parts[first.rings[2]].box.xmax, 6);
      EXPECT_EQ(contents.polygons[2].regionRings, (std::vector<std::int32_t>{1, 1}));
    }
    // Without the index the walk stops at the Null record, which it cannot step over, or
    // reads the same records.
    ShpContents walked;
    const ResultCode walkedResult = formats::shp::Read(shp, {}, walked, report);
    if (c.records == 3) {
      EXPECT_EQ(walkedResult, kResultBadFormat);
    } else {
      ASSERT_EQ(walkedResult, kResultSuccess);
      EXPECT_EQ(walked.recordCount, contents.recordCount);
    }
  }
}

// Our records, written and then read by ogrinfo.
TEST(ShpFile, WrittenFilesReadByOgrinfo) {
  if (!HaveOgr()) GTEST_SKIP() << "ogrinfo not installed";
  testsupport::TempDir dir;
  ShpContents c;
  auto part = [](int id, std::vector<FPOINT> points) {
    ShpPart p;
    p.id = id;
    p.points = std::move(points);
    p.ComputeExtent();
    return p;
  };
  // Lines: three parts of one record become three records; a deleted part is left out.
  c.parts.push_back(part(1, {{0, 0}, {1, 1}}));
  c.parts.push_back(part(1, {{2, 2}, {3, 3}, {4, 5}}));
  c.parts.push_back(part(2, {{9, 9}, {8, 8}}));
  c.parts.back().state = 8;
  c.parts.push_back(part(3, {{5.5, 6.25}, {7, 8}}));
  for (auto& p : c.parts) p.partCount = 1;
  std::string shp, shx;
  ASSERT_TRUE(formats::shp::Write(kShpPolyLine, FRECT{0, 0, 7, 8}, c, shp, shx));
  testsupport::WriteFileBytes(dir / "lines.shp", shp);
  testsupport::WriteFileBytes(dir / "lines.shx", shx);
  testsupport::CommandResult info =
      testsupport::Run({"ogrinfo", "-ro", "-al", "-q", (dir / "lines.shp").string()});
  ASSERT_EQ(info.exitCode, 0);
  EXPECT_NE(info.out.find("LINESTRING (0 0,1 1)"), std::string::npos) << info.out;
  EXPECT_NE(info.out.find("LINESTRING (2 2,3 3,4 5)"), std::string::npos) << info.out;
  EXPECT_NE(info.out.find("LINESTRING (5.5 6.25,7 8)"), std::string::npos) << info.out;
  EXPECT_EQ(info.out.find("9 9"), std::string::npos) << info.out;
  EXPECT_NE(info.out.find("OGRFeature(lines):2"), std::string::npos);
  EXPECT_EQ(info.out.find("OGRFeature(lines):3"), std::string::npos);

  // A polygon with a hole and a second polygon; ring order is kept.
  ShpContents g;
  g.parts.push_back(part(1, {{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}}));
  g.parts.push_back(part(1, {{2, 2}, {8, 2}, {8, 8}, {2, 8}, {2, 2}}));
  g.parts.push_back(part(2, {{20, 0}, {20, 1}, {21, 1}, {20, 0}}));
  ShpPolygon a;
  a.id = 1;
  a.rings = {1, 2};
  a.box = FRECT{0, 0, 10, 10};
  ShpPolygon b;
  b.id = 2;
  b.rings = {3};
  b.box = FRECT{20, 0, 21, 1};
  g.polygons.push_back(a);
  g.polygons.push_back(b);
  ASSERT_TRUE(formats::shp::Write(kShpPolygon, FRECT{0, 0, 21, 10}, g, shp, shx));
  testsupport::WriteFileBytes(dir / "areas.shp", shp);
  testsupport::WriteFileBytes(dir / "areas.shx", shx);
  info = testsupport::Run({"ogrinfo", "-ro", "-al", "-q", (dir / "areas.shp").string()});
  ASSERT_EQ(info.exitCode, 0);
  EXPECT_NE(info.out.find("POLYGON ((0 0,0 10,10 10,10 0,0 0),(2 2,8 2,8 8,2 8,2 2))"), std::string::npos)
      << info.out;
  EXPECT_NE(info.out.find("POLYGON ((20 0,20 1,21 1,20 0))"), std::string::npos) << info.out;
  // Python's struct reads the same records: number, parts, points, and the index entries.
  const testsupport::CommandResult py = testsupport::RunPython(R"(
import struct, sys
shp = open(sys.argv[1], 'rb').read(); shx = open(sys.argv[2], 'rb').read()
code, = struct.unpack('>i', shp[:4]); length, = struct.unpack('>i', shp[24:28])
assert code == 9994 and length * 2 == len(shp)
assert struct.unpack('>i', shx[24:28])[0] * 2 == len(shx)
pos = 100; i = 0
while pos < len(shp):
    num, words = struct.unpack('>ii', shp[pos:pos + 8])
    off, w2 = struct.unpack('>ii', shx[100 + 8 * i:108 + 8 * i])
    assert off * 2 == pos and w2 == words
    t, = struct.unpack('<i', shp[pos + 8:pos + 12])
    parts, points = struct.unpack('<ii', shp[pos + 44:pos + 52])
    starts = struct.unpack('<%di' % parts, shp[pos + 52:pos + 52 + 4 * parts])
    print(num, t, parts, points, *starts)
    pos += 8 + 2 * words; i += 1
)",
                                                           {(dir / "areas.shp").string(), (dir / "areas.shx").string()});
  EXPECT_EQ(py.exitCode, 0);
  EXPECT_EQ(py.out, "1 5 2 10 0 5\n2 5 1 4 0\n");

  // Points, and our own reading of all three files agrees with what was written.
  ShpContents pts;
  pts.points.push_back(ShpPoint{0, 1, 139.75, 35.5});
  pts.points.push_back(ShpPoint{0, 2, -1.5, 0.5});
  ASSERT_TRUE(formats::shp::Write(kShpPoint, FRECT{-1.5, 0.5, 139.75, 35.5}, pts, shp, shx));
  testsupport::WriteFileBytes(dir / "pts.shp", shp);
  testsupport::WriteFileBytes(dir / "pts.shx", shx);
  info = testsupport::Run({"ogrinfo", "-ro", "-al", "-q", (dir / "pts.shp").string()});
  EXPECT_NE(info.out.find("POINT (139.75 35.5)"), std::string::npos) << info.out;
  EXPECT_NE(info.out.find("POINT (-1.5 0.5)"), std::string::npos) << info.out;
  ShpContents back;
  ShpReadReport report;
  ASSERT_EQ(formats::shp::Read(ToBytes(shp), ToBytes(shx), back, report), kResultSuccess);
  EXPECT_TRUE(report.usedIndex);
  ASSERT_EQ(back.points.size(), 3u);
  EXPECT_EQ(back.points[2].x, -1.5);
  EXPECT_EQ(back.box.xmax, 139.75);

  // Only the three plain types are written.
  EXPECT_FALSE(formats::shp::Write(kShpMultiPoint, FRECT{}, pts, shp, shx));
  EXPECT_FALSE(formats::shp::Write(kShpPolygonZ, FRECT{}, pts, shp, shx));
}

// A little file built by hand: header, records, index.
struct Builder {
  std::string shp, shx;
  int type;
  explicit Builder(int t) : type(t) {
    Header(shp);
    Header(shx);
  }
  static void Big(std::string& s, std::int32_t v) {
    for (int i = 3; i >= 0; --i) s.push_back(static_cast<char>(static_cast<std::uint32_t>(v) >> (8 * i)));
  }
  static void Little(std::string& s, std::int32_t v) {
    for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>(static_cast<std::uint32_t>(v) >> (8 * i)));
  }
  static void Double(std::string& s, double v) {
    char b[8];
    std::memcpy(b, &v, 8);
    s.append(b, 8);
  }
  void Header(std::string& s) const {
    Big(s, 9994);
    s.append(20, '\0');
    Big(s, 0);
    Little(s, 1000);
    Little(s, type);
    for (double v : {0.0, 0.0, 10.0, 10.0}) Double(s, v);
    s.append(32, '\0');
  }
  void Record(const std::string& content) {
    Big(shx, static_cast<std::int32_t>(shp.size() / 2));
    Big(shx, static_cast<std::int32_t>(content.size() / 2));
    Big(shp, static_cast<std::int32_t>((shx.size() - 100) / 8));
    Big(shp, static_cast<std::int32_t>(content.size() / 2));
    shp += content;
  }
  void Null() {
    std::string c;
    Little(c, 0);
    Record(c);
  }
  void Point(double x, double y) {
    std::string c;
    Little(c, type);
    Double(c, x);
    Double(c, y);
    Record(c);
  }
  void Line(std::int32_t parts, std::int32_t points, std::vector<std::int32_t> starts, int realPoints) {
    std::string c;
    Little(c, type);
    for (double v : {0.0, 0.0, 1.0, 1.0}) Double(c, v);
    Little(c, parts);
    Little(c, points);
    for (std::int32_t s : starts) Little(c, s);
    for (int i = 0; i < realPoints; ++i) {
      Double(c, i);
      Double(c, i);
    }
    Record(c);
  }
  void Finish(bool setLength = true) {
    std::string len;
    Big(len, static_cast<std::int32_t>(shp.size() / 2));
    if (setLength) shp.replace(24, 4, len);
    len.clear();
    Big(len, static_cast<std::int32_t>(shx.size() / 2));
    shx.replace(24, 4, len);
  }
};

TEST(ShpFile, NullRecordsAndTheHeaderThatWasNeverRewritten) {
  Builder b(kShpPoint);
  b.Point(1, 2);
  b.Null();
  b.Point(3, 4);
  b.Finish();
  ShpContents c;
  ShpReadReport report;
  // With the index the Null record is skipped but keeps its number.
  ASSERT_EQ(formats::shp::Read(ToBytes(b.shp), ToBytes(b.shx), c, report), kResultSuccess);
  EXPECT_EQ(c.recordCount, 3);
  ASSERT_EQ(c.points.size(), 3u);
  EXPECT_EQ(c.points[2].id, 3);
  // Without it the walk stops at the Null record and the file is refused.
  EXPECT_EQ(formats::shp::Read(ToBytes(b.shp), {}, c, report), kResultBadFormat);
  EXPECT_EQ(c.points.size(), 1u);

  // A header that still says 50 words: the real size is used.
  Builder n(kShpPoint);
  n.Point(5, 6);
  n.Point(7, 8);
  n.Finish(false);
  std::string len;
  Builder::Big(len, 50);
  n.shp.replace(24, 4, len);
  ASSERT_EQ(formats::shp::Read(ToBytes(n.shp), {}, c, report), kResultSuccess);
  EXPECT_EQ(c.points.size(), 3u);
  EXPECT_EQ(c.points[2].y, 8);
}

TEST(ShpFile, DamagedFilesAreRefused) {
  Builder b(kShpPolyLine);
  b.Line(2, 4, {0, 2}, 4);
  b.Line(1, 3, {0}, 3);
  b.Finish();
  ShpContents c;
  ShpReadReport report;
  ASSERT_EQ(formats::shp::Read(ToBytes(b.shp), ToBytes(b.shx), c, report), kResultSuccess);
  EXPECT_EQ(c.parts.size(), 4u);

  // Cut at every length, with and without the index: never success, never a crash.
  for (std::size_t cut = 0; cut < b.shp.size(); ++cut) {
    const Bytes part(b.shp.begin(), b.shp.begin() + static_cast<std::ptrdiff_t>(cut));
    const ResultCode rc = formats::shp::Read(part, ToBytes(b.shx), c, report);
    EXPECT_TRUE(rc == kResultReadFailed || rc == kResultBadFormat) << cut << " " << rc;
    EXPECT_EQ(c.parts.size(), 1u);
    // The header states the whole length, so every cut is known as one.
    EXPECT_TRUE(report.truncated) << cut;
    EXPECT_EQ(report.fileBytes, cut);
    EXPECT_EQ(report.declaredBytes, cut < 100 ? 100u : b.shp.size()) << cut;
  }
  // A writer that never rewrote its header length (50 words): a cut record is named.
  std::string unfinished = b.shp;
  std::string fifty;
  Builder::Big(fifty, 50);
  unfinished.replace(24, 4, fifty);
  unfinished.resize(unfinished.size() - 3);
  EXPECT_EQ(formats::shp::Read(ToBytes(unfinished), {}, c, report), kResultBadFormat);
  EXPECT_FALSE(report.truncated);
  EXPECT_EQ(report.badRecord, 2) << "the second record is cut";
  // A cut index is not used: the main file is walked.
  for (std::size_t cut = 0; cut < b.shx.size(); ++cut) {
    const Bytes index(b.shx.begin(), b.shx.begin() + static_cast<std::ptrdiff_t>(cut));
    EXPECT_EQ(formats::shp::Read(ToBytes(b.shp), index, c, report), kResultSuccess) << cut;
    EXPECT_FALSE(report.usedIndex);
  }

  // Counts too large, starts that do not rise, content lengths that lie.
  struct Case {
    const char* note;
    std::int32_t parts, points;
    std::vector<std::int32_t> starts;
    int realPoints;
  };
  const Case cases[] = {
      {"parts beyond the content", 1000000, 2, {0}, 2},
      {"points beyond the content", 1, 0x7FFFFFFF, {0}, 2},
      {"negative parts", -1, 2, {0}, 2},
      {"negative points", 1, -5, {0}, 2},
      {"start beyond the points", 2, 2, {0, 2}, 2},
      {"starts falling", 3, 4, {0, 2, 1}, 4},
      {"first start not zero", 1, 2, {1}, 2},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.note);
    Builder d(kShpPolyLine);
    d.Line(1, 2, {0}, 2);
    d.Line(k.parts, k.points, k.starts, k.realPoints);
    d.Finish();
    EXPECT_EQ(formats::shp::Read(ToBytes(d.shp), ToBytes(d.shx), c, report), kResultBadFormat);
    EXPECT_EQ(report.badRecord, 2);
    EXPECT_EQ(c.parts.size(), 1u);
  }

  // An index whose offsets or lengths disagree with the main file is not trusted.
  struct IndexCase {
    const char* note;
    std::size_t at;
    std::int32_t value;
  };
  const IndexCase indexCases[] = {
      {"offset beyond the file", 108, 0x7FFFFFF0},
      {"negative offset", 108, -4},
      {"offset inside the header", 108, 10},
      {"length other than the record's", 112, 4},
      {"length beyond the file", 112, 0x7FFFFFFF},
  };
  for (const IndexCase& k : indexCases) {
    SCOPED_TRACE(k.note);
    std::string shx = b.shx;
    std::string v;
    Builder::Big(v, k.value);
    shx.replace(k.at, 4, v);
    ASSERT_EQ(formats::shp::Read(ToBytes(b.shp), ToBytes(shx), c, report), kResultSuccess);
    EXPECT_FALSE(report.usedIndex);
    EXPECT_EQ(c.parts.size(), 4u);
  }

  // A record whose content length runs past the file; a header length beyond the file.
  std::string longRecord = b.shp;
  std::string v;
  Builder::Big(v, 0x7FFFFFFF);
  longRecord.replace(104, 4, v);
  EXPECT_EQ(formats::shp::Read(ToBytes(longRecord), {}, c, report), kResultBadFormat);
  std::string longFile = b.shp;
  longFile.replace(24, 4, v);
  EXPECT_EQ(formats::shp::Read(ToBytes(longFile), {}, c, report), kResultReadFailed);

  // Wrong code, wrong version, short length, unknown type.
  std::string wrong = b.shp;
  wrong[3] = 0;
  EXPECT_EQ(formats::shp::Read(ToBytes(wrong), {}, c, report), kResultBadFormat);
  EXPECT_FALSE(formats::shp::Identify(ToBytes(wrong)));
  EXPECT_TRUE(formats::shp::Identify(ToBytes(b.shp)));
  Builder u(2);
  u.Finish();
  EXPECT_EQ(formats::shp::Read(ToBytes(u.shp), {}, c, report), kResultBadFormat);
  EXPECT_TRUE(report.unsupportedType);
}

TEST(ShpFile, MultiPatchPartTypesAreSkipped) {
  Builder b(kShpMultiPatch);
  std::string c;
  Builder::Little(c, kShpMultiPatch);
  for (double v : {0.0, 0.0, 10.0, 10.0}) Builder::Double(c, v);
  Builder::Little(c, 2);  // parts
  Builder::Little(c, 9);  // points
  Builder::Little(c, 0);
  Builder::Little(c, 5);
  Builder::Little(c, 5);  // part types (outer ring, inner ring), skipped
  Builder::Little(c, 4);
  for (double v : {0, 0, 0, 10, 10, 10, 10, 0, 0, 0, 2, 2, 8, 2, 8, 8, 2, 2}) Builder::Double(c, v);
  b.Record(c);
  b.Finish();
  ShpContents contents;
  ShpReadReport report;
  ASSERT_EQ(formats::shp::Read(ToBytes(b.shp), ToBytes(b.shx), contents, report), kResultSuccess);
  ASSERT_EQ(contents.polygons.size(), 2u);
  ASSERT_EQ(contents.parts.size(), 3u);
  EXPECT_EQ(contents.parts[1].points, (std::vector<FPOINT>{{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}}));
  EXPECT_EQ(contents.parts[2].points, (std::vector<FPOINT>{{2, 2}, {8, 2}, {8, 8}, {2, 2}}));
  EXPECT_EQ(contents.polygons[1].regionRings, (std::vector<std::int32_t>{2}));
  // The part types take their room in the content: a point count one above what is left
  // after them is refused.
  std::string shp = b.shp;
  shp.replace(100 + 8 + 40, 4, std::string("\x0a\0\0\0", 4));
  EXPECT_EQ(formats::shp::Read(ToBytes(shp), ToBytes(b.shx), contents, report), kResultBadFormat);
  EXPECT_EQ(report.badRecord, 1);
}

TEST(ShpFile, TypeNamesAndGroups) {
  struct Case {
    int type;
    const char* name;
    int kind;
    bool convertible;
    int plain;
  };
  const Case cases[] = {
      {0, "Null_Shape", 0, false, 0},     {1, "Point", 1, true, 1},
      {3, "PolyLine", 2, true, 3},        {5, "Polygon", 3, true, 5},
      {8, "MultiPoint", 1, false, 8},     {11, "PointZ", 1, true, 1},
      {13, "PolyLineZ", 2, true, 3},      {15, "PolygonZ", 3, true, 5},
      {18, "MultiPointZ", 1, false, 18},  {21, "PointM", 1, true, 1},
      {23, "PolyLineM", 2, true, 3},      {25, "PolygonM", 3, true, 5},
      {28, "MultiPointM", 1, false, 28},  {31, "MultiPatch", 3, false, 31},
      {2, "", 0, false, 2},
  };
  for (const Case& c : cases) {
    EXPECT_STREQ(ShpShapeTypeName(c.type), c.name);
    EXPECT_EQ(ShpGeometryKindOf(c.type), c.kind) << c.type;
    EXPECT_EQ(ShpIsConvertibleType(c.type), c.convertible) << c.type;
    EXPECT_EQ(ShpPlainType(c.type), c.plain) << c.type;
  }
}

}  // namespace
