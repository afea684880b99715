// The Digital Map 2500 reader: headers of both forms, the record files byte by byte, the
// column names of each category, the list-file scan, and whole folder sets written by
// python from the files' layout (kkd_fixture.py), opened from disk, converted to degrees
// and checked against cs2cs. Hostile files are refused with their messages.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "basemaps/kkd/Kkd.h"
#include "common/TextHelpers.h"
#include "platform/UiServices.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;

// Records holding Japanese text pass through here so the reader gets ANSI bytes, while the
// expected texts in the assertions stay UTF-8. Tests that use it therefore cover the reader's
// decoding as well.
std::string Cp932(const std::string& utf8) {
  std::string out;
  Utf8ToAnsi(utf8, out);
  return out;
}

// The two sets of kkd_fixture.py written into dir; their list files.
std::vector<std::string> WriteSets(const fs::path& dir) {
  const std::string module =
      testsupport::ReadFileBytes(std::string(VANDRELOK_SOURCE_DIR) + "/tests/basemaps/kkd_fixture.py");
  // The fixture's source is run with one loop appended, so its definitions and its sys import must
  // be in scope at top level. Each printed line is one list-file path.
  const auto r = testsupport::RunPython(module + "\nfor p in two_sets(sys.argv[1]): print(p)\n", {dir.string()});
  std::vector<std::string> paths;
  std::size_t start = 0;
  // A failed python run skips the loop and gives an empty vector, which callers catch by asserting
  // a size of 2.
  while (r.exitCode == 0 && start < r.out.size()) {
    // A last line without a line feed gives npos, so substr takes the whole rest and start jumps
    // to the end to stop the loop.
    const std::size_t end = r.out.find('\n', start);
    paths.push_back(r.out.substr(start, end - start));
    start = end == std::string::npos ? r.out.size() : end + 1;
  }
  return paths;
}

struct HeaderCase {
  const char* note;
  const char* header;
  bool ok;
  // The order is Y min, X min, Y max, X max, because the plane's Y becomes x and its X becomes y:
  // 1000,2000,1500,2600 in the header is expected as {2000, 1000, 2600, 1500}. In refused cases
  // extent and corners are not looked at.
  FRECT extent;
  bool corners;
};

TEST(KkdReader, HeadersGiveExtentOrCornersOrFail) {
  // In the 16-field case the last eight fields pair up as (X, Y): (10,20), (30,40), (10,40),
  // (30,20). X spans 10 to 30 and Y 20 to 40, hence {20, 10, 40, 30}.
  const HeaderCase cases[] = {
      {"11 fields: X min, Y min, X max, Y max", "FH,a,b,c,0,f,9,1000,2000,1500,2600", true, {2000, 1000, 2600, 1500}, false},
      {"16 fields: four corners, extent their bounding box", "FH,a,b,c,0,f,9,x,10,20,30,40,10,40,30,20", true,
       {20, 10, 40, 30}, true},
      {"17 fields read like 16", "FH,a,b,c,0,f,9,x,10,20,30,40,10,40,30,20,z", true, {20, 10, 40, 30}, true},
      {"12 fields refused", "FH,a,b,c,0,f,9,1,2,3,4,5", false, {}, false},
      {"15 fields refused", "FH,a,b,c,0,f,9,1,2,3,4,5,6,7,8", false, {}, false},
      {"10 fields refused", "FH,a,b,c,0,f,9,1,2,3", false, {}, false},
      {"not an FH line", "XH,a,b,c,0,f,9,1000,2000,1500,2600", false, {}, false},
      {"no line at all", "", false, {}, false},
  };
  for (const HeaderCase& c : cases) {
    Kkd k;
    EXPECT_EQ(k.ReadArcs(c.header), c.ok) << c.note;
    if (!c.ok) continue;
    EXPECT_EQ(k.Extent(), c.extent) << c.note;
    EXPECT_EQ(k.HasCorners(), c.corners) << c.note;
    // The zone is the seventh field and the record count the fifth, in both header forms.
    EXPECT_EQ(k.PlaneZone(), 9) << c.note;
    EXPECT_EQ(k.GetLineCount(), 0) << c.note << ": a count of 0 reads nothing";
  }
  // Corners are stored first, third, second, fourth, each as (Y, X).
  Kkd k;
  // All eight values differ, so a swapped axis or corner shows: the second pair 3,4 has to arrive
  // in c[2] as (4, 3).
  ASSERT_TRUE(k.ReadPoints("FH,a,b,c,0,f,9,x,1,2,3,4,5,6,7,8"));
  const auto& c = k.Corners();
  EXPECT_EQ(c[0], (FPOINT{2, 1}));
  EXPECT_EQ(c[1], (FPOINT{6, 5}));
  EXPECT_EQ(c[2], (FPOINT{4, 3}));
  EXPECT_EQ(c[3], (FPOINT{8, 7}));
}

TEST(KkdReader, ArcsPolygonsAndPointsFromTheirRecords) {
  Kkd k;
  // A point line 10.5,20.25 lies at x = Y + 2000, y = X + 1000. A bad point line counts
  // toward n but gives no point; an arc of one point is dropped; a record of 3 fields and
  // one of n 0 are passed over. Arcs are sorted by id.
  ASSERT_TRUE(k.ReadArcs("FH,a,b,c,4,f,9,1000,2000,1500,2600\n"
                         "L1101,1,17,3\n10.5,20.25\n1,2,3\n30,40\n"
                         "L2110,1,5,1\n0,0\n"
                         "L2110,1,6\n"
                         "L2110,1,8,0\n"
                         "L1106,2,9,2\n0,0\n100,0\n"));
  // Of five arc records two survive, ids 17 and 9. The file lists 17 first, so index 0 holding 9
  // proves the sort.
  ASSERT_EQ(k.GetLineCount(), 2);
  EXPECT_EQ(k.Arcs()[0].id, 9);
  EXPECT_EQ(k.Arcs()[0].classCode, 1106);
  EXPECT_EQ(k.Arcs()[0].arcType, 2);
  const KkdArc& a = k.Arcs()[1];
  EXPECT_EQ(a.id, 17);
  ASSERT_EQ(a.PointCount(), 2);
  EXPECT_EQ(a.points[0], (FPOINT{2020.25, 1010.5}));
  EXPECT_EQ(a.points[1], (FPOINT{2040, 1030}));
  EXPECT_EQ(a.extent, (FRECT{2020.25, 1010.5, 2040, 1030}));

  // -17 binds arc 17 backwards; 0 and an id without arc are dropped; a polygon none of
  // whose arcs exist stays with an empty extent.
  ASSERT_TRUE(k.ReadPolygons("FH,a,b,c,2,f,9,1000,2000,1500,2600\n"
                             "A1105,3,4,0,0\n-17\n0\n99\n9\n"
                             "A1105,2,1,0,0\n98\n"));
  ASSERT_EQ(k.GetPolygonCount(), 2);
  EXPECT_EQ(k.Polygons()[0].id, 2);
  EXPECT_TRUE(k.Polygons()[0].arcs.empty());
  EXPECT_EQ(k.Polygons()[0].extent, FRECT{});
  // References are stored as positions in the sorted arcs counted from 1, with the sign as
  // direction. Arc 17 sits at index 1, so -17 becomes -2; arc 9 at index 0 becomes 1. Counting
  // from 0 would leave the first arc no sign to carry.
  EXPECT_EQ(k.Polygons()[1].arcs, (std::vector<std::int32_t>{-2, 1}));
  // The union of both arcs' extents. Arc 9 runs from (2000, 1000) to (2000, 1100), and arc 17
  // reaches x 2040.
  EXPECT_EQ(k.Polygons()[1].extent, (FRECT{2000, 1000, 2040, 1100}));

  // The height is an optional fifth field. P1,1,1 is one field short and is passed over without
  // failing the file, and the two points left are sorted by id, so 3 comes before 7.
  ASSERT_TRUE(k.ReadPoints("FH,a,b,c,2,f,9,1000,2000,1500,2600\nP2420,7,1,2\nP2420,3,1,2,3.5\nP1,1,1\n"));
  ASSERT_EQ(k.GetPointCount(), 2);
  EXPECT_EQ(k.Points()[0].id, 3);
  EXPECT_DOUBLE_EQ(k.Points()[0].z, 3.5);
  EXPECT_DOUBLE_EQ(k.Points()[1].x, 2002);
  EXPECT_DOUBLE_EQ(k.Points()[1].y, 1001);
}

TEST(KkdReader, FilesThatLieAboutTheirCountsAreReadWhole) {
  // A header that states fewer records than the file holds, and one that states more
  // than any file could, read what is there and nothing beyond it.
  std::string many = "FH,a,b,c,1,f,9,0,0,10,10\n";
  // Fifty complete arcs with ids 1 to 50 follow a header that states 1.
  for (int i = 1; i <= 50; ++i) many += "L2110,1," + std::to_string(i) + ",2\n0,0\n1,1\n";
  Kkd k;
  ASSERT_TRUE(k.ReadArcs(many));
  EXPECT_EQ(k.GetLineCount(), 50);
  Kkd huge;
  // Both the header and the arc record state 2147483647 while two point lines exist. Memory has to
  // follow the data present, not the stated count.
  ASSERT_TRUE(huge.ReadArcs("FH,a,b,c,2147483647,f,9,0,0,10,10\nL2110,1,1,2147483647\n0,0\n1,1\n"));
  EXPECT_EQ(huge.GetLineCount(), 1);
  // 100000 is the largest arc count accepted for a polygon; the next test has 100001 refused.
  ASSERT_TRUE(huge.ReadPolygons("FH,a,b,c,2147483647,f,9,0,0,10,10\nA1,1,100000,0,0\n1\n"));
  EXPECT_EQ(huge.GetPolygonCount(), 1);
  std::vector<KkdAttribute> rows;
  // The text count in an attribute record gets the same treatment: one text is present, so one is
  // kept.
  ASSERT_TRUE(huge.ReadAttributes("FH,a,b,c,2147483647,f,9,0,0,10,10\nA1,1,2147483647,x\n", rows));
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].texts, (std::vector<std::string>{"x"}));
}

TEST(KkdReader, ALineWithoutItsRecordLetterFailsTheFile) {
  const struct {
    const char* note;
    // Each case picks its own read method. Arcs need the letter L, polygons A and points P. In the
    // points case the header states 1 and the first record is good, yet the second line still
    // fails the file, so lines past the stated count are checked too.
    std::function<bool(Kkd&)> read;
  } cases[] = {
      {"arcs", [](Kkd& k) { return k.ReadArcs("FH,a,b,c,1,f,9,0,0,10,10\nA1,1,1,2\n"); }},
      {"polygons", [](Kkd& k) { return k.ReadPolygons("FH,a,b,c,1,f,9,0,0,10,10\nL1,1,1,2\n"); }},
      {"points", [](Kkd& k) { return k.ReadPoints("FH,a,b,c,1,f,9,0,0,10,10\nP1,1,1,1\nX1,1,1,1\n"); }},
      {"polygon arcs out of range are not skipped", [](Kkd& k) {
         return k.ReadPolygons("FH,a,b,c,1,f,9,0,0,10,10\nA1,1,100001,0,0\n1\n");
       }},
  };
  for (const auto& c : cases) {
    Kkd k;
    EXPECT_FALSE(c.read(k)) << c.note;
  }
}

TEST(KkdReader, AttributesKeepTheirTextsAndBlockCodesBecomeHalfWidth) {
  Kkd k;
  std::vector<KkdAttribute> rows;
  // Fields are letter and class code, id, number of texts, then the texts. The rows come back
  // sorted by id although 2 precedes 1 in the file, and the short line Ax is passed over, unlike a
  // wrong letter in the geometry files.
  ASSERT_TRUE(k.ReadAttributes(
      "FH,a,b,c,3,f,9,0,0,10,10\n" + Cp932("A1108,2,5,13101,002,ユウラクチョウ,イ,ロ\n") + "A1106,1,9,a,b\nAx\n" +
          Cp932("A1106,3,2,カナ,カナ\n"),
      rows));
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].id, 1);
  EXPECT_EQ(rows[0].texts, (std::vector<std::string>{"a", "b"})) << "n above the field count keeps what is there";
  EXPECT_EQ(rows[1].classCode, 1108);
  // In class 1108 the fourth and fifth texts turn half-width, while the third, also katakana, is
  // left alone.
  EXPECT_EQ(rows[1].texts, (std::vector<std::string>{"13101", "002", "ユウラクチョウ", "ｲ", "ﾛ"}));
  EXPECT_EQ(rows[2].texts, (std::vector<std::string>{"カナ", "カナ"})) << "other classes stay full-width";
}

// A category read from files held in memory.
bool LoadFrom(Kkd& k, int category, const std::map<std::string, std::string>& files) {
  // The opener fills bytes and path and returns a result code. The path is set before the lookup
  // so that a message about a missing file can still name it.
  return k.LoadCategory(category, [&files](const std::string& name, std::string& bytes, std::string& path) {
    path = "mem/" + name;
    const auto at = files.find(name);
    if (at == files.end()) return kResultCannotOpen;
    bytes = at->second;
    return kResultSuccess;
  });
}

TEST(KkdReader, ColumnNamesGrowWithTheLongestRecord) {
  const std::string h = "FH,a,b,c,1,f,9,0,0,10,10\n";
  {
    Kkd k;
    // The attribute record has id 10, the same as the arc's, and that is what binds them.
    ASSERT_TRUE(LoadFrom(k, kKkdRoads, {{"roadntwk.arc", h + "L2110,1,10,2\n0,0\n1,1\n"},
                                        {"road.atr", h + Cp932("L2110,10,4,昭和通り,一,二,三\n")}}));
    // Four texts give the name and three aliases. The digit of the first alias is full-width and
    // the later ones are half-width, and lookups have to use the same spelling.
    EXPECT_EQ(k.LineColumns(), (std::vector<std::string>{"道路名", "道路名の別称１", "道路名の別称2", "道路名の別称3"}));
    EXPECT_EQ(k.DisplayName(), "（道路）");
    // The binding is an index into the attribute rows, not an id; -1 means unbound.
    ASSERT_EQ(k.Arcs()[0].attribute, 0);
    EXPECT_EQ(*k.GetAttributeText(kKkdLineKind, "道路名の別称3", 0), "三");
    EXPECT_EQ(k.GetAttributeText(kKkdLineKind, "道路名の別称4", 0), nullptr);
    EXPECT_EQ(k.FindColumn(kKkdLineKind, "道路名"), 0);
    EXPECT_EQ(k.FindColumn(4, "道路名"), -1);
  }
  {
    Kkd k;
    ASSERT_TRUE(LoadFrom(k, kKkdPublicBuildings,
                         {{"tatemono.arc", h + "L3500,1,1,3\n0,0\n1,1\n0,1\n"},
                          {"tatemono.pgn", h + "A3500,80,1,0,0\n1\n"},
                          {"tatemono.atr", h + Cp932("A3500,80,5,B1,都庁,B2,別館,B3\n")}}));
    // Columns here come in pairs of code and name. Five texts fill two pairs and half of a third,
    // and the third pair still gets both names, making six columns.
    EXPECT_EQ(k.PolygonColumns(),
              (std::vector<std::string>{"建物コード", "名称", "建物コード2", "名称2", "建物コード3", "名称3"}));
  }
  {
    // An attribute file without records: no columns, no bindings, success.
    Kkd k;
    ASSERT_TRUE(LoadFrom(k, kKkdWater, {{"mizu.arc", h + "L5101,1,1,3\n0,0\n1,1\n0,1\n"},
                                        {"mizu.pgn", h + "A5101,1,1,0,0\n1\n"},
                                        {"mizu.atr", "FH,a,b,c,0,f,9,0,0,10,10\n"}}));
    EXPECT_TRUE(k.PolygonColumns().empty());
    EXPECT_EQ(k.Polygons()[0].attribute, -1);
  }
  {
    platform::ScopedRecordingUi ui;
    Kkd k;
    EXPECT_FALSE(LoadFrom(k, kKkdWater, {{"mizu.arc", h}}));
    // Both mizu.pgn and mizu.atr are absent, yet one message appears: loading stops at the first
    // file that cannot be opened.
    ASSERT_EQ(ui.Texts().size(), 1u);
    EXPECT_NE(ui.Texts()[0].find("mem/mizu.pgn"), std::string::npos);
    EXPECT_NE(ui.Texts()[0].find("を開くことができません。"), std::string::npos);
  }
}

TEST(KkdReader, SnapsToTheNearestSegmentAndVertex) {
  Kkd k;
  // Two arcs in metres, one pixel a metre: the search squares are 8 and 12 pixels wide.
  ASSERT_TRUE(k.ReadArcs("FH,a,b,c,2,f,9,0,0,100,100\nL2110,1,1,2\n0,0\n0,50\nL2110,1,2,2\n10,0\n10,50\n"));
  VcTransform t;
  t.scaleX = t.scaleY = 1.0;
  k.SetTransform(t);
  FPOINT snapped;
  double d = -1;
  // Segment: arc 2 runs along north 10; a point 3 m north of it at east 20 snaps to it.
  EXPECT_EQ(k.SnapToSegment(FPOINT{20, 13}, snapped, d), 2);
  EXPECT_EQ(snapped, (FPOINT{20, 10}));
  EXPECT_DOUBLE_EQ(d, 9);
  EXPECT_EQ(k.SnapToSegment(FPOINT{20, 25}, snapped, d), -1) << "beyond 4 m of every arc";
  // Vertex: (50, 10) is arc 2's second vertex; leaving it out finds nothing near.
  EXPECT_EQ(k.SnapToVertex(FPOINT{47, 12}, snapped, d, 0, -1), 2);
  EXPECT_EQ(snapped, (FPOINT{50, 10}));
  EXPECT_DOUBLE_EQ(d, 13);
  // Arc 2, vertex 1 counted from 0, is left out. The next candidate, (50, 0) on arc 1, is 12 away
  // in y and outside the square.
  EXPECT_EQ(k.SnapToVertex(FPOINT{47, 12}, snapped, d, 2, 1), -1);
}

TEST(KkdReader, ListFilesNameTheirCategoriesInTableOrder) {
  const struct {
    const char* note;
    const char* text;
    std::vector<int> categories;
  } cases[] = {
      {"set order, case ignored", "gyousei\\si_tyo.atr\nROAD\\Road.atr\n", {kKkdRoads, kKkdMunicipalities}},
      {"a name without extension keeps its line feed", "road\nmizu.atr\n", {kKkdWater}},
      {"forward slashes too", "a/b/tatemono.arc\r\ngaiku.pgn", {kKkdPublicBuildings, kKkdBlocks}},
      {"the control points are never named", "sankaku.pnt\n", {}},
      {"every row", "others.x\ntyome.x\nmizu.x\ngaiku.x\nsi_tyo.x\ntatemono.x\nroad.x\n",
       {kKkdRoads, kKkdPublicBuildings, kKkdMunicipalities, kKkdTowns, kKkdBlocks, kKkdOthers, kKkdWater}},
  };
  // The result follows the reader's table, not the text: the last case lists its names in reverse
  // and still expects roads first. A final name without a line feed counts as well.
  for (const auto& c : cases) {
    std::vector<int> got;
    Kkd::ScanListBytes(c.text, got);
    EXPECT_EQ(got, c.categories) << c.note;
  }
  // Only the first 100 lines count.
  std::string long101(100 * 4, 'x');
  // Every fourth character becomes a line feed, giving exactly 100 lines of xxx, so road.atr falls
  // on the 101st.
  for (std::size_t i = 3; i < long101.size(); i += 4) long101[i] = '\n';
  std::vector<int> got;
  Kkd::ScanListBytes(long101 + "road.atr\n", got);
  EXPECT_TRUE(got.empty());
}

TEST(KkdReader, FolderSetsLoadEveryCategoryAndConvertToDegrees) {
  testsupport::TempDir dir;
  const auto sets = WriteSets(dir.path());
  ASSERT_EQ(sets.size(), 2u) << "python fixture failed";
  std::vector<int> categories;
  ASSERT_TRUE(Kkd::ScanListFile(sets[0], categories));
  EXPECT_EQ(categories, (std::vector<int>{kKkdRoads, kKkdPublicBuildings, kKkdMunicipalities, kKkdTowns, kKkdBlocks,
                                          kKkdOthers, kKkdWater}));
  struct Expect {
    int category;
    const char* name;
    int arcs, polygons, points;
  };
  const Expect expected[] = {
      {kKkdMunicipalities, "13101a（市区町村）", 2, 1, 0}, {kKkdTowns, "13101a（町丁目）", 5, 2, 0},
      {kKkdBlocks, "13101a（街区）", 2, 2, 0},            {kKkdRoads, "13101a（道路）", 2, 0, 0},
      {kKkdOthers, "13101a（その他）", 2, 1, 2},          {kKkdWater, "13101a（内水面）", 2, 2, 0},
      {kKkdControlPoints, "13101a（基準点）", 0, 0, 1},   {kKkdPublicBuildings, "13101a（公共建物）", 2, 2, 0},
  };
  for (const Expect& e : expected) {
    Kkd k;
    // Control points load when asked for by category, although the list scan above does not report
    // them.
    ASSERT_EQ(k.Load(sets[0], e.category), kResultSuccess) << e.name;
    EXPECT_EQ(k.DisplayName(), e.name);
    EXPECT_EQ(k.GetLineCount(), e.arcs) << e.name;
    EXPECT_EQ(k.GetPolygonCount(), e.polygons) << e.name;
    EXPECT_EQ(k.GetPointCount(), e.points) << e.name;
    EXPECT_EQ(k.GetNodeCount(), 0);
    EXPECT_EQ(k.PlaneZone(), 9);
    EXPECT_EQ(k.GeometryKind(), e.category == kKkdRoads ? 2 : 0);
    // Every polygon in the fixture has to find its attribute row; -1 here would mean a lost
    // binding.
    for (const auto& p : k.Polygons()) EXPECT_GE(p.attribute, 0) << e.name << " polygon " << p.id;
  }
  // The set folder itself opens too; the towns' names and the blocks' codes bind.
  Kkd towns;
  ASSERT_EQ(towns.Load(fs::path(sets[1]).parent_path().string(), kKkdTowns), kResultSuccess);
  EXPECT_EQ(*towns.GetAttributeText(kKkdPolygonKind, "町丁目名", towns.Polygons()[0].attribute), "大手町");
  EXPECT_TRUE(towns.HasCorners());
  // Negative plane values keep the axis swap: x runs from -5000 to -4000 and y from -36000 to
  // -35000.
  EXPECT_EQ(towns.Extent(), (FRECT{-5000, -36000, -4000, -35000}));
  Kkd blocks;
  ASSERT_EQ(blocks.Load(sets[0], kKkdBlocks), kResultSuccess);
  EXPECT_EQ(blocks.PolygonColumns().size(), 5u);
  EXPECT_EQ(*blocks.GetAttributeText(kKkdPolygonKind, "街区符号2", blocks.Polygons()[1].attribute), "ﾛ");

  // Degrees on JGD2000 zone IX, against cs2cs.
  ASSERT_TRUE(towns.PlaneToGeographic());
  EXPECT_EQ(towns.CoordinateKind(), 1);
  // Without cs2cs on the machine the comparison is left out and the test can still pass.
  if (testsupport::HaveTool("cs2cs")) {
    // These EPSG codes take northing before easting and print latitude before longitude, the
    // reverse of the x, y order in FPOINT.
    const auto r = testsupport::Run({"cs2cs", "-f", "%.9f", "EPSG:2451", "EPSG:4612"}, "-36000 -5000\n");
    double lat = 0, lon = 0;
    ASSERT_EQ(std::sscanf(r.out.c_str(), "%lf %lf", &lat, &lon), 2);
    // Arc 4 of the towns starts at offset (500, 0): X -35500, Y -5000.
    const auto r2 = testsupport::Run({"cs2cs", "-f", "%.9f", "EPSG:2451", "EPSG:4612"}, "-35500 -5000\n");
    ASSERT_EQ(std::sscanf(r2.out.c_str(), "%lf %lf", &lat, &lon), 2);
    bool found = false;
    for (const auto& a : towns.Arcs()) {
      // 1e-8 degree is about a millimetre on the ground, and well above the rounding of the nine
      // decimals printed. One matching vertex in any arc is enough.
      for (const auto& p : a.points) found = found || (std::fabs(p.x - lon) < 1e-8 && std::fabs(p.y - lat) < 1e-8);
    }
    EXPECT_TRUE(found) << lon << " " << lat;
  }
}

TEST(KkdReader, HostileSetsAreRefusedWithTheirMessages) {
  testsupport::TempDir dir;
  const auto sets = WriteSets(dir.path());
  ASSERT_EQ(sets.size(), 2u);
  // The blocks below share this set and damage it step by step, so their order matters. The town
  // files stay intact because the later copy is loaded from them.
  const fs::path set = fs::path(sets[0]).parent_path();
  {
    // No "gyousei" beside the path nor under it.
    Kkd k;
    EXPECT_EQ(k.Load((dir.path() / "nothing.txt").string(), kKkdRoads), kResultCannotOpen);
  }
  {
    platform::ScopedRecordingUi ui;
    fs::remove(set / "mizu" / "mizu.pgn");
    Kkd k;
    // This result tells the caller that the user has already seen a message, so it should not be
    // shown again.
    EXPECT_EQ(k.Load(sets[0], kKkdWater), kResultReported) << "the missing file was reported";
    ASSERT_EQ(ui.Texts().size(), 1u);
    EXPECT_NE(ui.Texts()[0].find("mizu.pgn"), std::string::npos);
  }
  {
    // A refused header fails the category without a message of its own.
    platform::ScopedRecordingUi ui;
    // The header has 13 fields, which fits neither form. The arc after it is well formed, so the
    // header alone causes the refusal.
    testsupport::WriteFileBytes(set / "road" / "roadntwk.arc", "FH,1,2,3,1,6,9,1,2,3,4,5,6\nL2110,1,1,2\n0,0\n1,1\n");
    Kkd k;
    EXPECT_EQ(k.Load(sets[0], kKkdRoads), 0);
    EXPECT_TRUE(ui.Texts().empty());
  }
  {
    // Folder names of any length.
    fs::path deep = dir.path();
    // Six levels of 60 characters make a long path while each single name stays within common file
    // system limits.
    for (int i = 0; i < 6; ++i) deep /= std::string(60, static_cast<char>('a' + i));
    fs::create_directories(deep);
    fs::copy(set, deep / "13101a", fs::copy_options::recursive);
    Kkd k;
    const std::string path = (deep / "13101a" / "13101a.txt").string();
    // Guards the test itself: with a shorter path the load below would prove nothing about length.
    ASSERT_GT(path.size(), 400u);
    ASSERT_EQ(k.Load(path, kKkdTowns), kResultSuccess);
    EXPECT_EQ(k.GetPolygonCount(), 2);
    EXPECT_EQ(k.Folder(), (deep / "13101a").string() + "/gyousei");
  }
  {
    platform::ScopedRecordingUi ui;
    // Starts with an entry so that the empty check afterwards shows a failed scan clears the list
    // instead of leaving old categories.
    std::vector<int> categories{1};
    EXPECT_FALSE(Kkd::ScanListFile((dir.path() / "missing.txt").string(), categories));
    EXPECT_TRUE(categories.empty());
    ASSERT_EQ(ui.Texts().size(), 1u);
  }
}

}  // namespace
