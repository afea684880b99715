// The DM layer and background: classes and symbols, the zone from the file name, the
// conversion to degrees checked against cs2cs and, on the Tokyo datum, against a PROJ
// pipeline with the published grid, the loading of several files, the work-file lines.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <numbers>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "basemaps/dm/Dm.h"
#include "common/DatumGrids.h"
#include "platform/UiServices.h"
#include "tests/basemaps/DmFixtures.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using dmfixtures::Bytes;

// These tests build small DM files from fixture expressions, load them through DmData::LoadDmBytes
// or Dm::LoadFiles, and compare the stored elements with expected values. The conversion tests
// load the same bytes twice, once as plane metres and once as degrees; the plane points go through
// an external PROJ tool, whose answer is what the degrees must match. The later tests put files in
// a temporary folder and follow the list of open files, its extent and its messages through
// loading and removal. Stored elements are read from index 1, and x is east, y north, the reverse
// of the order in the fixtures.
constexpr int G21 = 1, G35 = 7, G42 = 9, G71 = kDmGroupContours, G73 = kDmGroupControlPoints, G81 = kDmGroupAnnotations;

// Two lines, a point, a control point and a text, in metres of the zone (unit 999) around
// lower-left X -36000 north, Y -6000 east.
const char* kSmallSheet =
    "out(sheet_header(level=500, lower_left=(-36000, -6000), unit=999) +"
    " element(2, 2101, [(0, 0), (100, 200), (300, 250)]) + element(2, 7103, [(10, 10), (20, 30)]) +"
    " element(5, 3503, [], xy=(50, 60)) + element(5, 7311, [(70, 80, 1234)], dim=3) +"
    " text_element(8113, '丸の内', (120, 140), size=25))";

// Sends one "a b 0" line per pair to the tool and keeps the first two numbers of each answer line.
// An answer that does not start with two numbers is skipped, so callers must compare the sizes
// before they index the result.
std::vector<std::pair<double, double>> RunTool(const std::vector<std::string>& argv,
                                               const std::vector<std::pair<double, double>>& in) {
  std::string input;
  for (const auto& [a, b] : in) input += std::to_string(a) + " " + std::to_string(b) + " 0\n";
  const testsupport::CommandResult r = testsupport::Run(argv, input);
  std::vector<std::pair<double, double>> out;
  std::istringstream lines(r.out);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream numbers(line);
    double x = 0, y = 0;
    if (numbers >> x >> y) out.push_back({x, y});
  }
  return out;
}

// The name may include a subfolder, which the callers create first.
fs::path WriteSheet(const testsupport::TempDir& dir, const std::string& name, const std::string& body = kSmallSheet) {
  const fs::path path = dir / name;
  testsupport::WriteFileBytes(path, dmfixtures::Make(body));
  return path;
}

TEST(DmData, ClassesAndSymbolsOfCodes) {
  struct C {
    int group, code, lineClass;
  } lines[] = {{0, 1104, 3}, {0, 1199, 5}, {1, 2109, 5}, {2, 2232, 3}, {2, 2299, 4}, {3, 2305, 2}, {3, 2314, 5},
               {3, 2399, 6}, {12, 6123, 0}, {12, 6130, 1}, {12, 6199, 2}, {18, 8199, 0}, {18, 8110, -1},
               {7, 3503, -1}, {9, 4299, 0}, {17, 7312, 10}, {17, 7310, 11}, {15, 7108, 7}};
  // The same ending can mean different classes by group: 8199 gives 0 in group 18, while 1199
  // gives 5 in group 0. The value -1 stands for a code without a line class, such as 8110, so it
  // must not be used as a row index.
  for (const C& c : lines) EXPECT_EQ(DmData::DmLineClass(c.group, c.code), c.lineClass) << c.code;
  struct T {
    int group, code, textClass;
  } texts[] = {{G71, 7105, 0}, {G71, 7102, 1}, {G73, 7312, 0}, {G73, 7301, 1}, {G81, 8112, 0}, {G81, 8119, 1},
               {G81, 8126, 2}, {G81, 8134, 3}, {G81, 8142, 4}, {G81, 8153, 5}, {G81, 8163, 6}, {G81, 8171, 7},
               {G81, 8199, 8}, {G21, 2101, -1}};
  // Annotation codes are classed by their tens: 8112 gives 0, 8119 gives 1, 8126 gives 2, and so
  // on to 8171 with 7, while 8199 falls into the last class, 8. A code of a group without texts
  // gives -1.
  for (const T& t : texts) EXPECT_EQ(DmData::DmTextClass(t.group, t.code), t.textClass) << t.code;
  EXPECT_EQ(DmData::DmControlPointClass(7311), 9);
  EXPECT_EQ(DmData::DmControlPointClass(7399), 11);
  EXPECT_EQ(DmData::DmPointSymbol(3503), 1064);
  EXPECT_EQ(DmData::DmPointSymbol(8199), 9);
  // A code without a symbol gives 0, not -1 as the class functions do.
  EXPECT_EQ(DmData::DmPointSymbol(3502), 0);
}

// The two leading digits count only when the flag asks for them and they name a zone. "09LD123.dm"
// gives 9 with the flag and the passed 4 without it; "20" lies beyond the 19 plane zones and "1x"
// is not a number, so both fall back to 4.
TEST(DmData, ZoneFromTheFileName) {
  const std::string bytes = dmfixtures::Make(kSmallSheet);
  struct Z {
    const char* name;
    bool fromName;
    int expected;
  } cases[] = {{"09LD123.dm", true, 9}, {"09LD123.dm", false, 4}, {"20abc.dm", true, 4}, {"1x.dm", true, 4}};
  for (const Z& z : cases) {
    DmData layer;
    ASSERT_EQ(layer.LoadDmBytes(Bytes(bytes), z.name, 4, z.fromName, false, false), kResultSuccess);
    EXPECT_EQ(layer.PlaneZone(), z.expected) << z.name;
    EXPECT_EQ(layer.Datum(), 3);
    EXPECT_EQ(layer.DisplayName(), z.name);
  }
}

TEST(DmData, PlaneToGeographicAgreesWithCs2cs) {
  if (!testsupport::HaveTool("cs2cs")) GTEST_SKIP() << "cs2cs (proj-bin) missing";
  const std::string bytes = dmfixtures::Make(kSmallSheet);
  DmData plane;
  ASSERT_EQ(plane.LoadDmBytes(Bytes(bytes), "09a.dm", 9, false, false, false), kResultSuccess);
  DmData degrees;
  // The last argument alone differs from the load above: it asks for degrees instead of plane
  // metres.
  ASSERT_EQ(degrees.LoadDmBytes(Bytes(bytes), "09a.dm", 9, false, false, true), kResultSuccess);
  EXPECT_EQ(degrees.CoordinateKind(), 1);
  const auto& before = plane.Store().lines[G21][1].points;
  const auto& after = degrees.Store().lines[G21][1].points;
  std::vector<std::pair<double, double>> in;
  // EPSG:6677 (JGD2011 zone 9) takes northing first.
  for (const FPOINT& p : before) in.push_back({p.y, p.x});
  // EPSG:6668 answers latitude first, so first is compared with y and second with x. Ten decimals
  // are printed because the tolerance of 1e-9 would be lost in the tool's shorter default output.
  const auto expected = RunTool({"cs2cs", "-f", "%.10f", "EPSG:6677", "EPSG:6668"}, in);
  ASSERT_EQ(expected.size(), after.size());
  for (std::size_t i = 0; i < after.size(); ++i) {
    EXPECT_NEAR(after[i].y, expected[i].first, 1e-9);   // latitude
    EXPECT_NEAR(after[i].x, expected[i].second, 1e-9);  // longitude
  }
  // The text keeps its size on the ground: 2.5 mm at level 500 is 1.25 m, as degrees east.
  const DmText& text = degrees.Store().texts[G81][1];
  // One degree east at this latitude is about 90,400 m, so 1.25 m becomes about 1.38e-5 degrees.
  // The tolerance, some 1.5 percent of that, absorbs the rounded 111320 m per degree.
  EXPECT_NEAR(text.groundSize, 1.25 / (111320.0 * std::cos(35.68 * std::numbers::pi / 180)), 2e-7);
  EXPECT_NEAR(degrees.RecordedSizes()[0], 0.75 / (111320.0 * std::cos(35.68 * std::numbers::pi / 180)), 2e-7);
}

TEST(DmData, TokyoDatumAgreesWithAGridPipeline) {
  const fs::path grid = testsupport::SharedDataDir() / "jgd-grids" / "TKY2JGD.tif";
  if (!fs::exists(grid)) GTEST_SKIP() << "published grid not found: " << grid;
  if (!testsupport::HaveTool("cct")) GTEST_SKIP() << "cct (proj-bin) missing";
  platform::ScopedRecordingUi ui;
  ASSERT_TRUE(LoadDatumGrids(grid.parent_path()).failed.empty());
  // The main grid alone, as the pipeline names it: the regional grids of later
  // earthquakes would move these points too.
  auto mainOnly = std::make_shared<DatumGridSet>(*CurrentDatumGrids());
  // Works on a copy, so the loaded set itself stays unchanged; every grid after the first is
  // replaced by an empty one.
  for (std::size_t g = 1; g < mainOnly->grids.size(); ++g) mainOnly->grids[g] = DatumGrid{};
  SetCurrentDatumGrids(mainOnly);
  const std::string bytes = dmfixtures::Make(kSmallSheet);
  DmData plane;
  // With degrees not asked for, the Tokyo flag leaves the points in plane metres, which is what
  // the pipeline needs as its input.
  ASSERT_EQ(plane.LoadDmBytes(Bytes(bytes), "09a.dm", 9, false, true, false), kResultSuccess);
  DmData layer;
  ASSERT_EQ(layer.LoadDmBytes(Bytes(bytes), "09a.dm", 9, false, true, true), kResultSuccess);
  // The current grids are shared by the whole process. They have to be in place during the load to
  // degrees, and are taken away once both layers hold their points.
  SetCurrentDatumGrids(nullptr);
  EXPECT_EQ(layer.Datum(), 3);
  // Datum() gives 3 here just as for layers loaded without the Tokyo flag, so this is the call
  // that tells a converted layer apart.
  EXPECT_TRUE(layer.TokyoConverted());
  std::vector<std::pair<double, double>> in;
  // The pipeline's tmerc step takes easting first, so x and y are not swapped here as they are for
  // EPSG:6677.
  for (const FPOINT& p : plane.Store().lines[G21][1].points) in.push_back({p.x, p.y});
  // Undoes the zone 9 projection on the Bessel ellipsoid (central meridian 139°50'), shifts by the
  // grid, and turns radians into degrees last, since the grid step works in radians.
  const auto expected = RunTool({"cct", "-d", "10", "+proj=pipeline", "+step", "+inv", "+proj=tmerc", "+lat_0=36",
                                 "+lon_0=139.833333333333", "+k=0.9999", "+x_0=0", "+y_0=0", "+ellps=bessel", "+step",
                                 "+proj=hgridshift", "+grids=" + grid.string(), "+step", "+proj=unitconvert",
                                 "+xy_in=rad", "+xy_out=deg"},
                                in);
  const auto& after = layer.Store().lines[G21][1].points;
  ASSERT_EQ(expected.size(), after.size());
  for (std::size_t i = 0; i < after.size(); ++i) {
    EXPECT_NEAR(after[i].x, expected[i].first, 1e-7);  // about a centimetre
    EXPECT_NEAR(after[i].y, expected[i].second, 1e-7);
  }
}

TEST(DmData, GroupDataAndExtent) {
  DmData layer;
  ASSERT_EQ(layer.LoadDmBytes(Bytes(dmfixtures::Make(kSmallSheet)), "a.dm", 9, false, false, false), kResultSuccess);
  EXPECT_TRUE(layer.HasGroupData(G21));
  EXPECT_TRUE(layer.HasGroupData(G35));   // points only
  EXPECT_TRUE(layer.HasGroupData(G71));   // contours
  EXPECT_TRUE(layer.HasGroupData(G73));   // control points
  EXPECT_TRUE(layer.HasGroupData(G81));   // texts
  EXPECT_FALSE(layer.HasGroupData(G42));
  // Counted in points: the 2101 line has three, the 7103 line two.
  EXPECT_EQ(layer.LongestLine(), 3);
  // Positions: x east = -6000 + Y, y north = -36000 + X.
  EXPECT_DOUBLE_EQ(layer.Extent().xmin, -6000.0);
  // The largest Y of the sheet is 250, on the last point of the 2101 line, which also has the
  // largest X, 300.
  EXPECT_DOUBLE_EQ(layer.Extent().xmax, -6000.0 + 250);
  EXPECT_DOUBLE_EQ(layer.Extent().ymax, -36000.0 + 300);
  EXPECT_EQ(layer.Store().controlPoints[1].drawClass, 9);
  EXPECT_EQ(layer.Store().controlPoints[1].elevation, 1234000);  // Z1 metres at unit 1 m
  EXPECT_EQ(layer.Store().points[G35][1].symbol, 1064);
}

TEST(Dm, LoadFilesSkipsNamesAlreadyOpenAndReportsDamagedFiles) {
  testsupport::TempDir dir;
  const fs::path a = WriteSheet(dir, "a.dm");
  fs::create_directories(dir / "sub");
  const fs::path upper = WriteSheet(dir, "sub/A.DM");
  const fs::path b = WriteSheet(dir, "b.dm");
  const fs::path bad = dir / "bad.dm";
  testsupport::WriteFileBytes(bad, dmfixtures::Make("out(element(2, 2101, [(0, 0), (1, 1)], records=5))"));
  platform::ScopedRecordingUi ui;
  Dm dm;
  // Of five paths two open. The second a.dm and sub/A.DM are skipped, because neither the folder
  // nor the case of the letters makes a name different; bad.dm announces more records than it has.
  EXPECT_EQ(dm.LoadFiles({a.string(), a.string(), upper.string(), bad.string(), b.string()}, 9, false, false, true), 2);
  ASSERT_EQ(dm.Files().size(), 2u);
  EXPECT_EQ(dm.Files()[0]->DisplayName(), "a.dm");
  EXPECT_EQ(dm.Files()[1]->DisplayName(), "b.dm");
  // Only the damaged file is reported; the skipped names pass without a message.
  ASSERT_EQ(ui.shown().size(), 1u);
  EXPECT_NE(ui.shown()[0].text.find("bad.dm"), std::string::npos);
  // The name check also covers files opened by an earlier call.
  EXPECT_EQ(dm.LoadFiles({upper.string()}, 9, false, false, true), 0);
  EXPECT_FALSE(dm.IsGroupEmpty(G21));
  EXPECT_TRUE(dm.IsGroupEmpty(G42));
  std::vector<FRECT> areas;
  dm.RemoveFiles({dm.Files()[0].get()}, areas);
  EXPECT_EQ(areas.size(), 1u);
  EXPECT_EQ(dm.Files().size(), 1u);
  // The areas are appended to the list, not put in place of it, so the one from RemoveFiles is
  // still there and the size becomes 2.
  dm.RemoveAll(&areas);
  EXPECT_EQ(areas.size(), 2u);
  EXPECT_EQ(dm.Extent(), FRECT{});
  for (int g = 0; g < kDmGroupCount; ++g) EXPECT_TRUE(dm.IsGroupEmpty(g));
}

// A file given no zone (none chosen at the opening, the zone question cancelled) cannot
// become degrees: it is abandoned with a message, and the next file, given its zone, opens.
TEST(Dm, AFileWithoutAZoneIsAbandoned) {
  testsupport::TempDir dir;
  const fs::path a = WriteSheet(dir, "a.dm");
  const fs::path b = WriteSheet(dir, "b.dm");
  platform::ScopedRecordingUi ui;
  // The answers are used in order: 0 cancels the question for a.dm, 9 is the zone for b.dm.
  // Passing zone 0 to LoadFiles is what makes it ask for each file.
  ui.ScriptZones({0, 9});
  Dm dm;
  EXPECT_EQ(dm.LoadFiles({a.string(), b.string()}, 0, false, false, true), 1);
  ASSERT_EQ(dm.Files().size(), 1u);
  EXPECT_EQ(dm.Files()[0]->DisplayName(), "b.dm");
  // The zone questions are titled with the files' names.
  EXPECT_EQ(ui.Texts(), (std::vector<std::string>{"a.dm", "\"" + a.string() + "\" の読み込みを中止しました。", "b.dm"}));
  // Only the degrees of b: around 139.77 E, 35.68 N (zone 9, X -36000, Y -6000).
  EXPECT_NEAR(dm.Extent().xmin, 139.77, 0.05);
  // Had the abandoned file left its plane metres in the extent, the minimum would lie near -36000.
  EXPECT_NEAR(dm.Extent().ymin, 35.68, 0.05);
  EXPECT_LT(dm.Extent().xmax, 140.0);

  const FRECT before = dm.Extent();
  const fs::path c = WriteSheet(dir, "c.dm");
  ui.ScriptZones({0});
  // With no file opened, neither the count nor the extent may change, even though b.dm is still
  // open.
  EXPECT_EQ(dm.LoadFiles({c.string()}, 0, false, false, true), 0);
  EXPECT_EQ(dm.Extent(), before) << "the extent stays as it was";
}

TEST(Dm, WorkLinesNameEachPathOnceRelativeToTheWorkFile) {
  testsupport::TempDir dir;
  fs::create_directories(dir / "sub");
  const fs::path a = WriteSheet(dir, "sub/09a.dm");
  const fs::path own = WriteSheet(dir, "b.VLM");
  Dm dm;
  ASSERT_EQ(dm.LoadFiles({a.string()}, 9, false, true, false), 1);
  ASSERT_EQ(dm.LoadFiles({own.string()}, 4, false, false, false), 1);
  std::string out;
  dm.WriteWorkLines(out, (dir / "work.vlw").string());
  std::istringstream lines(out);
  std::string line;
  std::vector<std::string> all;
  while (std::getline(lines, line)) all.push_back(line);
  ASSERT_EQ(all.size(), 3u);
  // After the path come the zone and the Tokyo flag, so that the file can be reopened with the
  // same choices.
  EXPECT_EQ(all[0], "DmFile=sub/09a.dm,9,1");
  // The extension decides the key, here in capitals: .VLM gives VlmFile instead of DmFile.
  EXPECT_EQ(all[1], "VlmFile=b.VLM,4,0");
  EXPECT_EQ(all[2].rfind("DmDisp=", 0), 0u);
}

}  // namespace
