// The Digital Map 25000 reader: file forms of the base path, sheet and point files, the
// record grammar with two-byte characters, the readers of every theme, names joined to
// their curves, code texts, the mesh elevation grid, and hostile files (references outside
// the point table, ids too long for their field, broken records) refused with a message.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "basemaps/sal/Sal.h"
#include "platform/TextCodec.h"
#include "platform/UiServices.h"
#include "tests/support/TestSupport.h"

namespace {

// Sheet corner 139.5 E, 35.5 N (units of 1/36,000,000 degree).
constexpr long long kX0 = 5022000000LL;
// 35.5 x 36,000,000. The matching 139.5 gives 5,022,000,000, which is too large for 32 bits, so
// both are long long.
constexpr long long kY0 = 1278000000LL;

// The first line is the corner and the second the size: 4500000 / 36,000,000 = 0.125 degree by
// 3000000 / 36,000,000 = 1/12 degree. The full file has ten lines; the tests with two or four are
// refused.
std::string SheetFile(long long x = kX0, long long y = kY0) {
  return std::to_string(x) + "," + std::to_string(y) + "\r\n4500000,3000000\r\n3\r\n3\r\nS\r\n0\r\n0\r\n0\r\n0\r\n0\r\n";
}

// The columns are found by width, not by a separator: 36000 becomes three blanks and five digits.
// A value of more than eight characters would push the next column out of place. Even the longest
// two ints fit in the 32 bytes.
std::string PointLine(int dx, int dy) {
  char line[32];
  std::snprintf(line, sizeof line, "%8d%8d\r\n", dx, dy);
  return line;
}

// A data set in memory: suffix → UTF-8 text (stored as CP932).
class MemorySet {
 public:
  // Builds the smallest set that loads: every theme file is present but empty, since a missing one
  // is an error. A test then replaces only what it is about. The three points answer to references
  // 1 to 3.
  MemorySet() {
    files_[".slm"] = SheetFile();
    files_[".slp"] = PointLine(0, 0) + PointLine(36000, 72000) + PointLine(100000, 50000);
    // The mesh has a point file of its own, so changing ".slp" in a test leaves the mesh points as
    // they are.
    files_["MH.slp"] = files_[".slp"];
    for (const char* k : {"DK", "TK", "GK", "GD", "KK", "SK", "KO", "CM", "KJ", "HA", "TO", "YO", "EK", "MH"}) {
      files_[std::string(k) + ".sal"] = "";
    }
  }
  void Set(const std::string& suffix, const std::string& utf8) { files_[suffix] = utf8; }
  // Raw bytes win over the text of the same suffix and skip the conversion, which makes it
  // possible to feed half a two-byte character. Remove does not touch them.
  void Raw(const std::string& suffix, const std::string& bytes) { raw_[suffix] = bytes; }
  void Remove(const std::string& suffix) { files_.erase(suffix); }

  int Load(Sal& sal, int theme) const {
    // The reader asks for files by suffix through this callback, so nothing on disk is opened; the
    // path only supplies the sheet's name, as in DisplayName.
    return sal.LoadFrom("/data/533945/533945", theme, [this](const std::string& suffix, std::vector<std::uint8_t>& out) {
      if (auto r = raw_.find(suffix); r != raw_.end()) {
        out.assign(r->second.begin(), r->second.end());
        return kResultSuccess;
      }
      auto f = files_.find(suffix);
      // A suffix that is not there is reported as a file that cannot be opened, which is how the
      // missing name file is played in HostileFilesAreRefused.
      if (f == files_.end()) return kResultCannotOpen;
      const std::string bytes = platform::Cp932FromUtf8(f->second);
      out.assign(bytes.begin(), bytes.end());
      return kResultSuccess;
    });
  }

 private:
  std::map<std::string, std::string> files_;
  std::map<std::string, std::string> raw_;
};

class SalReader : public ::testing::Test {
 protected:
  void SetUp() override { platform::SetUiServices(&ui_); }
  // The services are a global pointer to a member of the fixture, so it is cleared before that
  // member is destroyed.
  void TearDown() override { platform::SetUiServices(nullptr); }
  platform::RecordingUiServices ui_;
};

TEST_F(SalReader, SheetAndPointCoordinates) {
  // 36,000,000 units are one degree; 36,000 and 72,000 in the point columns lie 0.001 and
  // 0.002 degree from the corner.
  MemorySet set;
  // A corner on whole degrees lets xmin, ymin and xmax be compared as doubles; the other sums need
  // a tolerance.
  set.Set(".slm", SheetFile(36000000LL * 139, 36000000LL * 35));
  set.Set("CM.sal", "CM(ID{CM000001}){SR{91}NM{高尾}PT(ID{PT000001}{2})}\r\n");
  Sal sal;
  ASSERT_EQ(set.Load(sal, kSalThemePlaceNames), 1);
  EXPECT_DOUBLE_EQ(sal.Extent().xmin, 139.0);
  EXPECT_DOUBLE_EQ(sal.Extent().ymin, 35.0);
  EXPECT_DOUBLE_EQ(sal.Extent().xmax, 139.0 + 0.125);
  EXPECT_NEAR(sal.Extent().ymax, 35.0 + 1.0 / 12.0, 1e-12);
  // Point counts leave out the unused slot 0, so one point is read at index 1.
  ASSERT_EQ(sal.GetPointCount(), 1);
  EXPECT_NEAR(sal.Points()[1].x, 139.001, 1e-12);
  EXPECT_NEAR(sal.Points()[1].y, 35.002, 1e-12);
  EXPECT_EQ(sal.Points()[1].kind, kSalPointPlaceName);
  EXPECT_EQ(sal.Points()[1].pointRef, "PT000001");
  EXPECT_EQ(sal.DisplayName(), "533945（地名）");
  EXPECT_EQ(sal.CoordinateKind(), 1);
  EXPECT_EQ(sal.Unit(), 1);
  EXPECT_TRUE(ui_.Texts().empty());
}

// Checks what the road codes turn into twice: as numbers in the curves, which the drawing uses,
// and as texts in the attribute table.
TEST_F(SalReader, RoadsKindsWidthsAndCodeTexts) {
  MemorySet set;
  set.Set("DK.sal",
          "DK(ID{DK000001}){JT{11}SB{15}FI{1A}YU{1C}NM{国道}KB{20}HR{1}CV(ID{CV000001}{1,2,3})}\r\n"
          "DK(ID{DK000002}){SB{1A}FI{19}TR{1}YR{1}CV(ID{CV000002}{3,1})}\r\n"
          "DK(ID{DK000003}){SB{13}FI{1B}ER{1}CV(ID{CV000003}{2,3})}\r\n");
  Sal sal;
  ASSERT_EQ(set.Load(sal, kSalThemeRoads), 1);
  ASSERT_EQ(sal.GetLineCount(), 3);
  const auto& c = sal.Curves();
  struct Case {
    int index, kind, classCode, widthMarker, flags;
    std::size_t points;
  } cases[] = {
      {1, kSalCurveRoad, 15, 2, kSalFlagHr, 3},          // FI 1A: the wide pen
      {2, 0, 1, 0, kSalFlagTr | kSalFlagYr, 2},          // SB 1A parses to 1: not drawn
      {3, kSalCurveRoad, 13, 2, 0, 2},                   // ER is not a road's flag
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.index);
    EXPECT_EQ(c[k.index].kind, k.kind);
    EXPECT_EQ(c[k.index].classCode, k.classCode);
    EXPECT_EQ(c[k.index].widthMarker, k.widthMarker);
    EXPECT_EQ(c[k.index].flags, k.flags);
    EXPECT_EQ(c[k.index].points.size(), k.points);
  }
  EXPECT_EQ(c[1].id, "DK000001");
  // The extent follows the curve's own points, not the sheet: point 3 is the easternmost, 100000 /
  // 36,000,000 = 0.00278 degree from the corner.
  EXPECT_NEAR(c[1].extent.xmax, 139.5 + 100000 / 36e6, 1e-12);
  EXPECT_EQ(sal.GeometryKind(), 2);
  EXPECT_EQ(sal.LineColour(), 0x808080u);
  const std::vector<std::string> columns = {"Curve ID", "名称", "状態", "料金", "種別", "国道番号", "幅員"};
  EXPECT_EQ(sal.ColumnNames(), columns);
  struct Text {
    const char* column;
    int row;
    const char* expected;
  } texts[] = {
      {"幅員", 1, "5.5m以上13.0m未満"}, {"幅員", 2, "3.0m以上5.5m未満"}, {"状態", 1, "供用中"},
      {"料金", 1, "有料"},              {"種別", 1, "一般道"},            {"名称", 1, "国道"},
      {"curve id", 2, "CV000002"},      {"国道番号", 1, "20"},            {"状態", 2, ""},
  };
  for (const Text& t : texts) {
    SCOPED_TRACE(t.column);
    // The first argument matches GeometryKind(), 2 here. The row comes from the curve's row
    // member, not from its index, so the two may differ. Column names match without regard to
    // case, as "curve id" shows.
    const std::optional<std::string> got = sal.GetAttributeText(2, t.column, c[t.row].row);
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(*got, t.expected);
  }
  // A wrong geometry kind, an unknown column and a row out of range give no value at all, while a
  // field that the record lacks, such as the state of curve 2, gives an empty text.
  EXPECT_FALSE(sal.GetAttributeText(1, "名称", c[1].row).has_value());
  EXPECT_FALSE(sal.GetAttributeText(2, "無い列", c[1].row).has_value());
  EXPECT_FALSE(sal.GetAttributeText(2, "名称", 99).has_value());
}

TEST_F(SalReader, NamesJoinInFileOrder) {
  // HA is read before TO: the bridge name comes first.
  MemorySet set;
  set.Set("DK.sal", "DK(ID{DK000007}){SB{15}CV(ID{CV000007}{1,2})}\r\n");
  // The reference carries other characters in the middle than the curve's own id; the first two
  // and the last six decide, so DKXXXXX000007 finds DK000007. The second record has no name and
  // must not add a comma.
  set.Set("HA.sal", "HA(ID{HA000001}){NM{高尾橋}DH(ID{DKXXXXX000007}{})}\r\nHA(ID{HA000002}){DH(ID{DKXXXXX000007}{})}\r\n");
  set.Set("TO.sal", "TO(ID{TO000001}){NM{高尾隧道}TT(ID{DKYYYYY000007}{{n}})}\r\n"
                    "TO(ID{TO000002}){NM{どこにもない}TT(ID{DKYYYYY000099}{})}\r\n");
  // The name pointing to 000099 has no curve to join and is dropped without a message or a failed
  // load.
  Sal sal;
  ASSERT_EQ(set.Load(sal, kSalThemeRoads), 1);
  ASSERT_TRUE(sal.Curves()[1].names.has_value());
  EXPECT_EQ(*sal.Curves()[1].names, "高尾橋,高尾隧道");
  EXPECT_EQ(sal.FindCurveById("DKabcde000007"), 1);
  // An id too short to compare gives 0, which can mean "not found" because curves start at 1.
  EXPECT_EQ(sal.FindCurveById("DK"), 0);
}

// Facilities come from one file, while the boundaries theme fills a single Sal with curves from GK
// and points from GD.
TEST_F(SalReader, PointFeatureKinds) {
  MemorySet set;
  set.Set("KO.sal",
          "KO(ID{KO000001}){SR{86}NM{第一小学校}JS{文}PT(ID{PT000001}{3})}\r\n"
          "KO(ID{KO000002}){SR{81}PT(ID{PT000002}{3})}\r\n");
  set.Set("GK.sal", "GK(ID{GK000001}){JT{27}SR{24}CV(ID{CV000001}{1,3})}\r\n");
  set.Set("GD.sal", "GD(ID{GD000001}){SB{24}NM{八王子市}PT(ID{PT000009}{2})}\r\n");
  Sal facilities;
  ASSERT_EQ(set.Load(facilities, kSalThemeFacilities), 1);
  EXPECT_EQ(facilities.Points()[1].kind, kSalPointFacility);
  EXPECT_EQ(*facilities.Points()[1].second, "文");
  // Without a name the class does not count.
  EXPECT_EQ(facilities.Points()[2].kind, 0);
  // The class is kept as read even though the kind is 0, so a kind of 0 does not mean that the
  // record was lost.
  EXPECT_EQ(facilities.Points()[2].classCode, "81");
  Sal boundaries;
  ASSERT_EQ(set.Load(boundaries, kSalThemeBoundaries), 1);
  EXPECT_EQ(boundaries.Curves()[1].classCode, 29);
  EXPECT_EQ(boundaries.Curves()[1].kind, kSalCurveBoundary);
  EXPECT_EQ(boundaries.Points()[1].kind, kSalPointAdministrative);
  EXPECT_EQ(boundaries.LineStyle(), 2);
  // Red sits in the low byte here, so this is the red that the drawing test looks for on the
  // boundary.
  EXPECT_EQ(boundaries.LineColour(), 0x0000FFu);
}

TEST_F(SalReader, ItemGrammar) {
  // "マ" is 0x83 0x7D in code page 932: its second byte is a closing brace.
  const std::string ma = platform::Cp932FromUtf8("マ");
  // Each line is parsed once from position 0. end is a byte count: "NM{", two bytes for the
  // character and "}" make 6. A parser that took the byte 0x7D for the closing brace would stop
  // one short and return half a character.
  struct Case {
    std::string line;
    int tag;
    std::string value;
    std::vector<long long> points;
    std::size_t end;  // where the next item starts
  } cases[] = {
      {"NM{" + ma + "}SB{1}", 5, ma, {}, 6},
      {"NM(IR{abc})JT{1}", 5, "abc", {}, 11},
      {"DH(ID{DKX}{{a}b})SB{1}", 13, "DKX", {}, 17},
      {"PT(ID{P1}{3, 4,5})", 23, "P1", {3, 4, 5}, 18},
      {"CV(ID{C}{})", 24, "C", {}, 11},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // The position goes in and out: on success it stands behind the whole item, including the
    // closing bracket of the long form, so repeated calls walk through a record.
    std::size_t pos = 0;
    SalItem item;
    ASSERT_TRUE(Sal::ParseItem(c.line, pos, item));
    EXPECT_EQ(item.tag, c.tag);
    EXPECT_EQ(item.value, c.value);
    EXPECT_EQ(item.points, c.points);
    EXPECT_EQ(pos, c.end);
  }
  // Covers a stray brace, an unknown tag and items cut off at different depths. Each must return
  // false; the last has its inner braces closed but not the outer ones.
  for (const std::string bad : {"}", "ZZ{1}", "NM{unclosed", "NM", "PT(ID{P}", "PT(ID{P}{1,2", "DH(ID{X}{{}"}) {
    std::size_t pos = 0;
    SalItem item;
    EXPECT_FALSE(Sal::ParseItem(bad, pos, item)) << bad;
  }
}

TEST_F(SalReader, MeshGridLaterRecordWins) {
  MemorySet set;
  // Points 2 and 3 lie 2 and 10 arc-seconds east; point 1 at the corner.
  set.Set("MH.slp", PointLine(0, 0) + PointLine(20000, 0) + PointLine(100000, 40000));
  set.Set("MH.sal",
          "MH(ID{MH000001}){HK{100}PT(ID{MP000001}{1})}\r\n"
          "MH(ID{MH000002}){HK{200}PT(ID{MP000002}{2})}\r\n"
          "MH(ID{MH000003}){HK{250}}\r\n"
          "MH(ID{MH000004}){HK{300}PT(ID{MP000003}{3})}\r\n"
          "MH(ID{MH000005}){PT(ID{MP000004}{1})}\r\n");
  Sal sal;
  ASSERT_EQ(set.Load(sal, kSalThemeMesh), 1);
  // x 0..10", y 0..4" widened by 1": 12" x 6" → 6 x 3 cells.
  ASSERT_EQ(sal.Columns(), 6);
  ASSERT_EQ(sal.GridRows(), 3);
  EXPECT_EQ(sal.GetCellCount(), 18);
  // Cells are stored row by row from the north, so the corner point is in the last row. Point 3,
  // at 10" and 4", falls in column (10 + 1) / 2 = 5 and row (5 - 4) / 2 = 0, hence index 5.
  const auto& e = sal.Elevations();
  EXPECT_EQ(e[2 * 6 + 0], 0);    // record 5 (no HK) overwrote record 1 at the corner
  EXPECT_EQ(e[2 * 6 + 1], 250);  // record 3 kept record 2's position
  EXPECT_EQ(e[0 * 6 + 5], 300);
  // No record reached this cell. The mark stays out of the range: the lowest value below is the 0
  // from record 5.
  EXPECT_EQ(e[1 * 6 + 3], kSalNoElevation);
  EXPECT_EQ(sal.LowestElevation(), 0);
  EXPECT_EQ(sal.HighestElevation(), 300);
  // The 1" margin is half a cell, which puts the mesh points at the centres of their cells and not
  // on the borders.
  EXPECT_NEAR(sal.GridExtent().xmin, 139.5 - 1.0 / 3600, 1e-12);
  EXPECT_NEAR(sal.GridExtent().ymax, 35.5 + 5.0 / 3600, 1e-12);
}

// A single point has no width of its own; the 1" margin on each side makes it 2", exactly one
// cell, so the grid is never empty and its size never 0.
TEST_F(SalReader, SingleMeshRecordIsOneCell) {
  MemorySet set;
  set.Set("MH.sal", "MH(ID{MH000001}){HK{42}PT(ID{MP000001}{2})}\r\n");
  Sal sal;
  ASSERT_EQ(set.Load(sal, kSalThemeMesh), 1);
  EXPECT_EQ(sal.Columns(), 1);
  EXPECT_EQ(sal.GridRows(), 1);
  EXPECT_NEAR(sal.GridExtent().xmax - sal.GridExtent().xmin, 2.0 / 3600, 1e-12);
  EXPECT_NEAR(sal.GridExtent().ymax - sal.GridExtent().ymin, 2.0 / 3600, 1e-12);
  EXPECT_EQ(sal.Elevations()[0], 42);
}

// Three outcomes are kept apart: 1 is loaded, 0 is refused without a word, leaving the report to
// the caller, and kResultReported means that the reader has already shown its one message. The
// point table has three entries counted from 1, so 4 and 0 are the nearest references outside it.
TEST_F(SalReader, HostileFilesAreRefused) {
  struct Case {
    const char* note;
    int theme;
    std::string suffix;
    std::string text;
    int result;
    const char* message;  // part of the one message shown; empty: none
  } cases[] = {
      {"reference past the point table", kSalThemeRoads, "DK.sal", "DK(ID{DK1}){SB{15}CV(ID{C}{1,4})}", kResultReported,
       "点番号 4 は点ファイルにありません"},
      {"reference 0", kSalThemeRoads, "DK.sal", "DK(ID{DK1}){SB{15}CV(ID{C}{0})}", kResultReported, "点番号 0"},
      {"negative reference", kSalThemeFacilities, "KO.sal", "KO(ID{KO1}){NM{a}PT(ID{P}{-2})}", kResultReported, "点番号 -2"},
      {"huge reference", kSalThemeMesh, "MH.sal", "MH(ID{MH1}){HK{1}PT(ID{P}{99999999999})}", kResultReported, "点番号 99999999999"},
      {"record id too long", kSalThemeRoads, "DK.sal", "DK(ID{DK0123456789ABCDEF}){SB{15}}", kResultReported, "IDが長すぎます"},
      {"curve id too long", kSalThemeRoads, "DK.sal", "DK(ID{DK1}){CV(ID{CV0123456789ABCDEF}{1})}", kResultReported,
       "IDが長すぎます"},
      {"wrong beginning", kSalThemeRoads, "DK.sal", "TK(ID{DK1}){SB{15}}", 0, ""},
      {"name file missing", kSalThemeRoads, "HA.sal", "", kResultReported, "HA.sal"},
      {"short sheet file", kSalThemeRoads, ".slm", "1,2\r\n3,4\r\n", 0, ""},
      {"broken items end the record", kSalThemeRoads, "DK.sal", "DK(ID{DK1}){SB{15}CV(ID{C}{1,2", 1, ""},
      {"id without brace", kSalThemeRoads, "DK.sal", "DK(ID{DK1", 1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.note);
    // A recorder for each case keeps the message counts separate.
    platform::RecordingUiServices ui;
    platform::SetUiServices(&ui);
    MemorySet set;
    // The case is picked out by the wording of its note. If that is changed here or in the table
    // alone, HA.sal becomes an empty file, which loads, and the case fails.
    if (std::string(c.note) == "name file missing") {
      set.Remove(c.suffix);
    } else {
      set.Set(c.suffix, c.text);
    }
    Sal sal;
    EXPECT_EQ(set.Load(sal, c.theme), c.result);
    if (*c.message == '\0') {
      EXPECT_TRUE(ui.Texts().empty());
    } else {
      ASSERT_EQ(ui.Texts().size(), 1u);
      EXPECT_NE(ui.Texts()[0].find(c.message), std::string::npos) << ui.Texts()[0];
    }
  }
  // The global still points to the last case's recorder, which is gone by now.
  platform::SetUiServices(&ui_);
}

TEST_F(SalReader, EveryTruncationEndsCleanly) {
  // Each file of a small set cut after every byte: a result, never a read past the end.
  const std::string ma = platform::Cp932FromUtf8("マ");
  // The texts hold code page 932 bytes already, so they go in through Raw; converting them as
  // UTF-8 would spoil them.
  const std::map<std::string, std::pair<int, std::string>> files = {
      {"DK.sal", {kSalThemeRoads, "DK(ID{DK000001}){JT{11}SB{15}FI{1A}NM{" + ma + "}HR{1}CV(ID{CV000001}{1,2,3})}\r\n"}},
      {"HA.sal", {kSalThemeRoads, "HA(ID{HA000001}){NM{" + ma + "}DH(ID{DKXXXXX000001}{{a}})}\r\n"}},
      {"MH.sal", {kSalThemeMesh, "MH(ID{MH000001}){HK{12}PT(ID{MP000001}{3})}\r\n"}},
      {"KO.sal", {kSalThemeFacilities, "KO(ID{KO000001}){SR{86}NM{a}JS{b}PT(ID{PT000001}{2})}\r\n"}},
      {".slm", {kSalThemeRoads, SheetFile()}},
      {".slp", {kSalThemeRoads, PointLine(1, 2) + PointLine(-36000, 72000) + PointLine(3, 4)}},
  };
  for (const auto& [suffix, themeAndText] : files) {
    const auto& [theme, text] = themeAndText;
    // Runs from the empty file up to and including the whole one.
    for (std::size_t n = 0; n <= text.size(); ++n) {
      SCOPED_TRACE(suffix + " cut at " + std::to_string(n));
      platform::RecordingUiServices ui;
      platform::SetUiServices(&ui);
      MemorySet set;
      // Gives the name, sheet and point files a curve to work on. For DK.sal itself the raw bytes
      // set next take its place.
      set.Set("DK.sal", "DK(ID{DK000001}){SB{15}CV(ID{CV000001}{1,2})}\r\n");
      set.Raw(suffix, text.substr(0, n));
      Sal sal;
      const int result = set.Load(sal, theme);
      // Which result a cut gives is left open, since it depends on where it falls. What must hold
      // is that it is one of the three known ones and that no more than one message is shown.
      EXPECT_TRUE(result == 0 || result == 1 || result == kResultReported);
      EXPECT_LE(ui.Texts().size(), 1u);
    }
  }
  platform::SetUiServices(&ui_);
}

TEST_F(SalReader, PathFormsOnDisk) {
  // A set opens from its flat form and from "<folder>/<sheet>/<sheet>"; neither: 10.
  testsupport::TempDir dir;
  const testsupport::CommandResult made = testsupport::Run(
      {testsupport::kPython, std::string(VANDRELOK_SOURCE_DIR) + "/tests/basemaps/sal_fixture.py",
       (dir / "533945").string(), "533945", "4", "3"});
  ASSERT_EQ(made.exitCode, 0);
  Sal nested;
  // This file does not exist beside the folder; the reader finds the set one level down, and
  // PathName gives the base path really used, without an extension.
  EXPECT_EQ(nested.Load((dir / "533945.slm").string(), kSalThemeRoads), 1);
  EXPECT_EQ(nested.PathName(), (dir / "533945" / "533945").string());
  Sal flat;
  EXPECT_EQ(flat.Load((dir / "533945" / "533945.slm").string(), kSalThemeRailways), 1);
  EXPECT_EQ(flat.GetLineCount(), 2);
  Sal none;
  // A set found in neither form is told apart by its result alone; no message is shown.
  EXPECT_EQ(none.Load((dir / "nothing.slm").string(), kSalThemeRoads), 10);
  EXPECT_TRUE(ui_.Texts().empty());
}

TEST(SalThemes, ListAndTexts) {
  std::vector<int> themes;
  Sal::ListThemes(themes);
  // The same order in which the background opens its layers, so a change here also shows in
  // SalBackgroundTest.
  EXPECT_EQ(themes, (std::vector<int>{16, 14, 5, 17, 4, 3, 1, 2}));
  EXPECT_EQ(Sal::ThemeText(16), "メッシュ標高");
  EXPECT_EQ(Sal::ThemeText(12), "");
  // Only the first two characters are looked up, so trailing ones do no harm. An unknown code
  // gives an empty text, while a column without a code table gives the value back unchanged.
  EXPECT_EQ(Sal::DecodeCodeText("1Bxx", "幅員"), "13.0m以上");
  EXPECT_EQ(Sal::DecodeCodeText("ZZ", "種類"), "");
  EXPECT_EQ(Sal::DecodeCodeText("1B", "名称"), "1B");
}

}  // namespace
