// The relief settings in their stored forms: the short, long and equal-interval work-file
// lines with their length rules, and the two settings text files against golden files
// written by hand (code page 932, CR LF), their validity rules and row limits.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/TextCodec.h"
#include "platform/UiServices.h"
#include "raster/ReliefSetting.h"
#include "raster/ReliefSettingsFile.h"
#include "tests/support/TestSupport.h"

namespace {

// Red goes in the low byte, as in the stored lines, where colours are plain decimals: Rgb(10, 20,
// 30) is 10 + 20 * 256 + 30 * 65536 = 1971210.
constexpr std::uint32_t Rgb(int r, int g, int b) {
  return static_cast<std::uint32_t>(r) | static_cast<std::uint32_t>(g) << 8 | static_cast<std::uint32_t>(b) << 16;
}

// The bytes are compared as they are, so line ends and the code page count as much as the text
// does.
std::string Golden(const char* name) {
  return testsupport::ReadFileBytes(std::string(VANDRELOK_SOURCE_DIR) + "/tests/data/relief/" + name);
}

// Cuts off the key before splitting, since the parsers take just the fields. A line without an
// equals sign would be split whole, because npos + 1 wraps to 0.
std::vector<std::string> Fields(const std::string& line) {
  const std::size_t eq = line.find('=');
  return SplitReliefFields(std::string_view(line).substr(eq + 1), 200);
}

// The sample shared by the line and file tests. Three classes need four boundaries, from the top
// one down to the lower edge of the last class. In tenths of a metre 1250 stands for 125.0 m and
// -15 for -1.5 m.
ReliefSetting MeshSetting() {
  ReliefSetting s;
  s.Init(ReliefSetting::kTenths, ReliefSetting::kSourceMesh);
  s.alpha = 200;
  s.quad = true;
  s.classCount = 3;
  s.classColors[0] = Rgb(10, 20, 30);
  s.classColors[1] = Rgb(200, 100, 0);
  s.classColors[2] = Rgb(0, 0, 255);
  // Clears the boundaries that Init may have set, so that the comparison of whole records later
  // doesn't hang on leftovers beyond the fourth value.
  s.classValues = {};
  s.classValues[0] = 1250;
  s.classValues[1] = 805;
  s.classValues[2] = 120;
  s.classValues[3] = -15;
  return s;
}

TEST(ReliefWorkLines, ShortLineLayoutAndLengthRules) {
  const ReliefSetting s = MeshSetting();
  // The order is count n, transparency, n colours, n + 1 boundaries, water colour, shade factor
  // and shade scale. For n = 3 that makes 2 + 3 + 4 + 1 + 2 = 12 fields, the 2n + 6 of the table
  // below.
  EXPECT_EQ(s.PrintWorkLine("SalDemDisp"),
            "SalDemDisp=3,200,1971210,25800,16711680,1250,805,120,-15,16763030,5,6\n");
  const std::vector<std::string> f = Fields(s.PrintWorkLine("SalDemDisp"));
  struct Case {
    int fields;
    bool ok;
    bool tail;
    const char* note;
  } const cases[] = {
      {12, true, true, "whole line (2n+6)"},
      {9, true, false, "2n+3: classes only, no water or shading"},
      {8, false, false, "2n+2 is refused"},
      {2, false, false, "count and transparency only"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.note);
    ReliefSetting r;
    r.Init(ReliefSetting::kTenths, ReliefSetting::kSourceMesh);
    // A marker that differs from the 5 in the line, so the check at the end can tell a factor that
    // was read from one that was left alone.
    r.shadeFactor = 9;
    const std::vector<std::string> part(f.begin(), f.begin() + c.fields);
    // A refused line has still set the count and the transparency, as the next two checks show. A
    // caller that needs the old setting after a false result has to keep its own copy.
    EXPECT_EQ(r.ParseWorkLine(part), c.ok);
    EXPECT_EQ(r.classCount, 3);
    EXPECT_EQ(r.alpha, 200);
    if (c.ok) {
      for (int k = 0; k < 3; ++k) EXPECT_EQ(r.classColors[static_cast<std::size_t>(k)], s.classColors[static_cast<std::size_t>(k)]);
      EXPECT_EQ(r.classValues[3], -15);
    }
    EXPECT_EQ(r.shadeFactor, c.tail ? 5 : 9);
  }
  // Counts the record has no room for refuse the line before anything is taken.
  for (const char* bad : {"0,255,0", "24,255", "-3,255", "99999999999,1"}) {
    // 0 and -3 are below the smallest count, 24 is above the largest, and the last number doesn't
    // fit a 32-bit int. The count stays at the 10 of a new record in each case.
    SCOPED_TRACE(bad);
    ReliefSetting r;
    EXPECT_FALSE(r.ParseWorkLine(SplitReliefFields(bad, 80)));
    EXPECT_EQ(r.classCount, 10);
  }
}

TEST(ReliefWorkLines, LongLineRoundTripAndLengthRules) {
  ReliefSetting s = MeshSetting();
  s.multi = true;
  s.naisui = false;
  s.inlandWaterColor = Rgb(1, 2, 3);
  s.no5AColor = Rgb(9, 8, 7);
  s.shadeScale = 11;
  const DemLegendPlace legend{DemLegendPlace::kHidden, 10, 20, 110, 220};
  const std::string line = s.PrintLongWorkLine("Dem5Disp1", legend);
  // Five fixed fields come first, then the n colours and n + 1 boundaries, then water, inland
  // water, shade factor and scale. The five legend fields follow, and after them the multi flag
  // and the no5A colour, 2n + 17 in all.
  EXPECT_EQ(line,
            "Dem5Disp1=3,200,1,1,0,1971210,25800,16711680,1250,805,120,-15,16763030,197121,5,11,2,10,20,110,220,1,"
            "460809");
  const std::vector<std::string> f = Fields(line);
  ASSERT_EQ(f.size(), 2u * 3 + 17);
  ReliefSetting r;
  r.Init(ReliefSetting::kTenths, ReliefSetting::kSourceMesh);
  ASSERT_TRUE(r.ParseLongWorkLine(f));
  // Compares the whole record, so a field added to the setting but not to this line makes the test
  // fail as soon as its value differs from the one Init gives.
  EXPECT_EQ(r, s);
  struct Case {
    // The lengths are the points where a group of fields is complete. With n = 3, 12 fields end
    // after the last boundary, 16 after the shade scale, 22 after the multi flag and 23 after the
    // last colour. A line that stops at one of these is accepted and the later groups keep their
    // values.
    int fields;
    bool ok;
    bool shading;  // water, inland water and shading read
    bool multi;
    bool no5A;
  } const cases[] = {
      {11, false, false, false, false},  // 2n+5
      {12, true, false, false, false},   // 2n+6
      {16, true, true, false, false},    // 2n+10
      {22, true, true, true, false},     // 2n+16
      {23, true, true, true, true},      // 2n+17
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fields);
    ReliefSetting p;
    p.Init(ReliefSetting::kTenths, ReliefSetting::kSourceMesh);
    EXPECT_EQ(p.ParseLongWorkLine(std::vector<std::string>(f.begin(), f.begin() + c.fields)), c.ok);
    EXPECT_EQ(p.naisui, false) << "positions 0-4 are read first";
    EXPECT_EQ(p.shadeScale == 11, c.shading);
    EXPECT_EQ(p.inlandWaterColor == Rgb(1, 2, 3), c.shading);
    EXPECT_EQ(p.multi, c.multi);
    EXPECT_EQ(p.no5AColor == Rgb(9, 8, 7), c.no5A);
  }
}

TEST(ReliefWorkLines, IntervalLine) {
  IntervalReliefSetting s;
  s.elev = 123;
  s.inter = 5;
  s.classCount = 2;
  s.multi = true;
  // Derives the boundaries from elev, inter and classCount, so it must follow those assignments.
  // 123 with steps of 5 and two classes gives 123, 118 and 113.
  s.FillValues();
  const std::string line = s.PrintWorkLine("Dem50cmDisp4", DemLegendPlace{1, 5, 6, 7, 8});
  // The legend place leads in this form, and the class count is the eighth field. The fixed part
  // is 16 fields, followed by n colours and n + 1 boundaries, so n = 2 gives 21.
  EXPECT_EQ(line, "Dem50cmDisp4=1,5,6,7,8,123,5,2,255,1,0,16763030,0,0,0,0,1071493,1208472,123,118,113\n");
  const std::vector<std::string> f = Fields(line);
  IntervalReliefSetting r;
  ASSERT_TRUE(r.ParseWorkLine(f));
  EXPECT_EQ(r, s);
  IntervalReliefSetting shorter;
  // Unlike the long line, this form has no shorter variants: one missing boundary refuses it.
  EXPECT_FALSE(shorter.ParseWorkLine(std::vector<std::string>(f.begin(), f.end() - 1))) << "2n+16 fields";
  EXPECT_FALSE(shorter.ParseWorkLine(SplitReliefFields("0,0,0,0,0,100,10,30,255,0,0,0,0,0,0,0", 100)))
      << "30 classes have no room";
}

TEST(ReliefSettingsFiles, WritersMatchTheGoldenFiles) {
  EXPECT_EQ(platform::Cp932FromUtf8(FormatReliefSettingsText(MeshSetting())), Golden("relief_mesh.txt"));
  ReliefSetting sal;
  sal.Init(ReliefSetting::kWholeMetres, ReliefSetting::kSourceDigitalMap25000);
  sal.shadeFactor = 0;
  sal.quad = true;  // not written for this data
  sal.classCount = 2;
  sal.classColors[0] = Rgb(1, 2, 3);
  sal.classColors[1] = Rgb(4, 5, 6);
  sal.classValues[0] = 100;
  sal.classValues[1] = 50;
  sal.classValues[2] = 0;
  EXPECT_EQ(platform::Cp932FromUtf8(FormatReliefSettingsText(sal)), Golden("relief_sal.txt"));
  IntervalReliefSetting interval;
  interval.classCount = 2;
  interval.quad = true;
  interval.classColors[0] = Rgb(10, 20, 30);
  interval.classColors[1] = Rgb(40, 50, 60);
  // The defaults of 100 and 10 give 100, 90 and 80; the reading test below expects the same 90 for
  // the second boundary.
  interval.FillValues();
  EXPECT_EQ(platform::Cp932FromUtf8(FormatIntervalReliefText(interval)), Golden("interval.txt"));
}

TEST(ReliefSettingsFiles, GoldenFilesReadBack) {
  platform::ScopedRecordingUi ui;
  testsupport::TempDir dir;
  // Puts a golden file into the temporary directory and returns its path, so the readers work on a
  // copy and the source tree isn't touched.
  const auto copy = [&](const char* name) {
    testsupport::WriteFileBytes(dir / name, Golden(name));
    return (dir / name).string();
  };
  ReliefSetting mesh;
  mesh.Init(ReliefSetting::kTenths, ReliefSetting::kSourceMesh);
  ASSERT_EQ(ReadReliefSettingsPath(copy("relief_mesh.txt"), mesh), kResultSuccess);
  EXPECT_EQ(mesh.classCount, 3);
  EXPECT_EQ(mesh.alpha, 200);
  EXPECT_TRUE(mesh.quad);
  EXPECT_EQ(mesh.classValues[0], 1250);
  EXPECT_EQ(mesh.classValues[3], -15);
  EXPECT_EQ(mesh.classColors[1], Rgb(200, 100, 0));
  EXPECT_EQ(mesh.waterColor, Rgb(150, 200, 255));

  ReliefSetting sal;
  sal.Init(ReliefSetting::kWholeMetres, ReliefSetting::kSourceDigitalMap25000);
  ASSERT_EQ(ReadReliefSettingsPath(copy("relief_sal.txt"), sal), kResultSuccess);
  // The rows are two classes and the closing boundary. The same count of rows for mesh data would
  // have to end with a water row.
  EXPECT_EQ(sal.classCount, 2) << "no water row for this data";
  EXPECT_EQ(sal.shadeFactor, 0);
  EXPECT_EQ(sal.classValues[2], 0);

  IntervalReliefSetting interval;
  ASSERT_EQ(ReadIntervalReliefPath(copy("interval.txt"), interval), kResultSuccess);
  EXPECT_EQ(interval.elev, 100);
  EXPECT_EQ(interval.inter, 10);
  EXPECT_EQ(interval.classCount, 2);
  EXPECT_EQ(interval.classValues[1], 90);
  EXPECT_EQ(interval.waterColor, Rgb(150, 200, 255));
  EXPECT_TRUE(ui.Texts().empty());
}

TEST(ReliefSettingsFiles, ValidityRules) {
  const std::string head = "alpha = 100\nshadeFactor = 3\nshadeScale = 4\n# R, G, B\n";
  const std::string rows3 = "1,2,3,10\n4,5,6,5\n7,8,9,水部\n";
  std::string rows30;
  // The boundaries fall from 100 to 71, one per row, and no row is marked as water.
  for (int i = 0; i < 30; ++i) rows30 += std::to_string(i) + ",0,0," + std::to_string(100 - i) + "\n";
  struct Case {
    std::string text;
    // The source decides whether the last row read is taken as water. Of 24 rows, mesh data use
    // one for water and one for the closing boundary, leaving 22 classes; data without water keep
    // 23.
    int source;
    bool ok;
    int classes;
    const char* note;
  } const cases[] = {
      {head + rows3, ReliefSetting::kSourceMesh, true, 1, "one class, closing row, water row"},
      {head + "1,2,3,10\n4,5,6,5\n", ReliefSetting::kSourceMesh, false, 10, "two rows without water"},
      {head + "1,2,3,10\n4,5,6,5\n", ReliefSetting::kSourceAsterOrGeoTiff, true, 1, "no water for these data"},
      {"alpha = 100\nshadeFactor = 3\n# R,\n" + rows3, 0, false, 10, "no shadeScale"},
      {"type = 1\n" + head + rows3, 0, false, 10, "a type key"},
      {head + "# comment\n\n1,2\n" + rows3, 0, true, 1, "comments, empty and short rows skipped"},
      {head + rows30, ReliefSetting::kSourceMesh, true, 22, "30 rows: the first 24 read"},
      {head + rows30, ReliefSetting::kSourceDigitalMap25000, true, 23, "30 rows, no water"},
      {std::string(5000, 'x') + "\n" + head + rows3, 0, true, 1, "a very long line"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.note);
    // A new recorder for each case, so the messages compared below come from this case alone.
    platform::ScopedRecordingUi ui;
    ReliefSetting s;
    s.Init(ReliefSetting::kWholeMetres, c.source);
    EXPECT_EQ(ParseReliefSettingsText(c.text, s), c.ok);
    EXPECT_EQ(s.classCount, c.classes);
    EXPECT_EQ(s.alpha, c.ok ? 100 : 255) << "a refused file changes nothing";
    // A refusal shows exactly one message and an accepted file none, so skipped rows and rows over
    // the limit pass silently.
    EXPECT_EQ(ui.Texts(), c.ok ? std::vector<std::string>{} : std::vector<std::string>{"段彩陰影設定ファイルではありません。"});
  }
  // "alpha =" without a value leaves alpha; 30 rows give an interval file 23.
  platform::ScopedRecordingUi ui;
  ReliefSetting s;
  ASSERT_TRUE(ParseReliefSettingsText("alpha =\nshadeFactor=1\nshadeScale=1\n# r,\n" + rows3, s));
  EXPECT_EQ(s.alpha, 255);
  IntervalReliefSetting i;
  ASSERT_TRUE(ParseIntervalReliefText("elev = 12.35\ninter = 0.5\n# R,\n" + rows30, i));
  // The file holds metres and the record tenths: 12.35 is 123.5 tenths, rounded up to 124.
  EXPECT_EQ(i.elev, 124);
  EXPECT_EQ(i.classCount, 21);
  IntervalReliefSetting none;
  // The inter key is missing, which is enough to refuse the file although its rows are well
  // formed.
  EXPECT_FALSE(ParseIntervalReliefText("elev = 12\n# R,\n" + rows3, none));
  EXPECT_EQ(ui.Texts(), std::vector<std::string>{"段彩設定ファイルではありません。"});
}

TEST(ReliefSettingsFiles, DialogsCancelAndUnreadableFiles) {
  platform::ScopedRecordingUi ui;
  ReliefSetting s;
  // No file has been scripted yet, so the dialog returns nothing, as if the user had cancelled.
  EXPECT_FALSE(ReadReliefSettingsFile(s)) << "cancelled";
  ASSERT_EQ(ui.openDialogs().size(), 1u);
  EXPECT_EQ(ui.openDialogs()[0].title, "段彩陰影設定ファイルの選択");
  EXPECT_EQ(ui.openDialogs()[0].filter, "段彩陰影設定ファイル (*.txt)|*.txt||");
  testsupport::TempDir dir;
  ui.ScriptFiles({(dir / "missing.txt").string()});
  EXPECT_FALSE(ReadReliefSettingsFile(s));
  // One message in total: the missing file caused it, and the cancelled dialog before it added
  // none.
  ASSERT_EQ(ui.Texts().size(), 1u) << "the file error";
  ui.ScriptSaveFile(platform::SaveFileChoice{(dir / "saved.txt").string(), 0});
  EXPECT_TRUE(WriteIntervalReliefFile(IntervalReliefSetting{}));
  EXPECT_EQ(ui.saveDialogs().back().title, "段彩設定ファイルの保存");
  EXPECT_EQ(ui.saveDialogs().back().filter, "回帰段彩設定ファイル (*.txt)|*.txt||");
  EXPECT_EQ(ui.saveDialogs().back().defaultExtension, "txt");
  IntervalReliefSetting back;
  // Any value other than the default 100 will do; without it the last check would pass even if
  // nothing had been read.
  back.elev = 1;
  ui.ScriptFiles({(dir / "saved.txt").string()});
  EXPECT_TRUE(ReadIntervalReliefFile(back));
  EXPECT_EQ(back.elev, 100);
}

}  // namespace
