// The display settings of the fundamental-data backgrounds: defaults, the work-file value
// of the current and the two older layouts, the bounded reading of class tables, the binary
// block (checked field by field by python's struct) and the conversions of older records.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "basemaps/fgd/Kbn.h"
#include "basemaps/fgd/KbnDispSetting.h"
#include "common/CsvFields.h"
#include "common/ByteCursor.h"
#include "tests/support/TestSupport.h"

namespace {

// The value of a line written for the record (without key and line end).
std::string ValueOf(const KbnDispSetting& s, const char* key = "KbnDisp") {
  // PrintWorkLine is expected to append the key, an equals sign, the value and one line feed. For
  // a line K=ab plus line feed, eq is 1 and the length 5 - 1 - 2 = 2, which leaves ab. The two
  // checks are non-fatal, so a wrong key fails the test yet still hands back text.
  std::string line;
  s.PrintWorkLine(line, key);
  const std::size_t eq = line.find('=');
  EXPECT_EQ(line.substr(0, eq), key);
  EXPECT_EQ(line.back(), '\n');
  return line.substr(eq + 1, line.size() - eq - 2);
}

std::vector<std::string> Fields(const std::string& value) {
  std::vector<std::string> f;
  SplitCsvLine(value, 100000, f);
  return f;
}

// Puts the fields back without quoting. This undoes Fields only while no field holds a comma or a
// quotation mark; the cut and edited lines built with it come from records with the default face
// names.
std::string Join(const std::vector<std::string>& fields) {
  std::string out;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) out += ',';
    out += fields[i];
  }
  return out;
}

// A line of an older layout written from its parts (the tests' own writer): switches, the
// tables with the given counts, each entry (1, colour 100 * table + entry, style
// 1000 + 20 * table + entry), then default text styles.
std::string OlderLine(int switches, const std::vector<std::pair<int, int>>& tables, int fonts) {
  std::vector<std::string> f;
  // Switches alternate 0, 1, 0, 1, so a switch with an odd number is on. The conversions are
  // checked at numbers 21 and 23, which therefore must come out as 1.
  for (int i = 0; i < switches; ++i) f.push_back(std::to_string(i % 2));
  for (const auto& [table, count] : tables) {
    f.push_back(std::to_string(count));
    for (int i = 0; i < count; ++i) {
      f.push_back("1");
      f.push_back(std::to_string(100 * table + i));
      f.push_back(std::to_string(1000 + 20 * table + i));
    }
  }
  FontInfo font;
  font.SetDefaults();
  for (int i = 0; i < fonts; ++i) {
    // One formatted font makes 10 fields, as the totals checked later show: 656 = 42 + 23 + 3 *
    // 137 + 18 * 10.
    for (const std::string& x : Fields(font.Format())) f.push_back(x);
  }
  return Join(f);
}

// Repeats the style formula of OlderLine. The step of 20 is larger than the longest table there,
// 13 entries, so a style names one table and one entry: 1410 can only be table 20, entry 10.
int OldStyle(int table, int entry) { return 1000 + 20 * table + entry; }

}  // namespace

// Line and block must carry the same record: the defaults go out as a line, into a Kbn that held
// something else, and the block made from it has to equal the block of untouched defaults.
TEST(KbnDispSetting, DefaultLineReadBackGivesTheSameBlock) {
  const KbnDispSetting defaults;
  const std::string value = ValueOf(defaults);
  // 42 switches, 23 table counts, 147 class triples (441), 18 fonts of 10 fields (180) and 3 scale
  // values add up to 689.
  EXPECT_EQ(Fields(value).size(), 689u);
  Kbn kbn(Kbn::kKindBasic);
  KbnDispSetting other;
  // Starts from hidden shapes, so a read that left the shape switches alone would show up as a
  // different block.
  other.HideAllShapes();
  kbn.SetDispSetting(other);
  ASSERT_TRUE(kbn.ReadDispLine(value));
  const std::string block = kbn.DispSetting().ToBlock();
  EXPECT_EQ(block.size(), KbnDispSetting::kBlockBytes);
  EXPECT_EQ(block, defaults.ToBlock());
  // The block read back gives the record again.
  KbnDispSetting fromBlock;
  fromBlock.HideAllNames();
  fromBlock.scaleLimited = 7;
  ASSERT_TRUE(fromBlock.FromBlock(AsBytes(block)));
  EXPECT_EQ(fromBlock, defaults);
  // The scale values are written without decimals at the end of the line.
  EXPECT_TRUE(value.ends_with(",0,100000000,1")) << value.substr(value.size() - 30);
}

// Checks ToBlock without FromBlock, since an error made the same way in both would cancel out. The
// offsets follow from the sizes: 42 switches of 4 bytes end at 168, 147 classes of 12 bytes end at
// 1932, 18 fonts of 80 bytes end at 3372, and an int with two doubles ends at 3392.
TEST(KbnDispSetting, BlockFieldsAsPythonStructReadsThem) {
  KbnDispSetting s;
  s.scaleLimited = 1;
  s.minScaleDenominator = 25000.0;
  s.maxScaleDenominator = 1000.0;
  // Shows up as the single 1 at index 15 of the second printed row, the name switches, while the
  // face name set next appears in font 7. Both would move if the order of the name ids changed.
  s.nameShown[kKbnNameWL] = 1;
  s.nameFont[kKbnNameElevPt].font.faceName = "IPAGothic";
  testsupport::TempDir dir;
  testsupport::WriteFileBytes(dir / "block.bin", s.ToBlock());
  // The layout as the converted file defines it, read with python's struct only.
  const char* program = R"(
import struct, sys
b = open(sys.argv[1], 'rb').read()
print(len(b))
print(*struct.unpack_from('<24i', b, 0))
print(*struct.unpack_from('<18i', b, 96))
def cls(i): return struct.unpack_from('<iIi', b, 168 + 12 * i)
for i in (0, 8, 17, 18, 30, 34, 63, 72, 134, 146): print(i, *cls(i))
def font(i):
    o = 1932 + 80 * i
    h, w, esc, ori, wt = struct.unpack_from('<5i', b, o)
    it, ul, so, cs = struct.unpack_from('<4B', b, o + 20)
    face = b[o + 28:o + 60].split(b'\0')[0].decode('cp932')
    tc, bc, bm, hp, vp = struct.unpack_from('<IIiii', b, o + 60)
    return (h, wt, it, cs, face, tc, bc, bm, hp, vp)
for i in (0, 3, 7, 15, 17): print(i, *font(i))
print(*struct.unpack_from('<idd', b, 3372))
)";
  const testsupport::CommandResult r =
      testsupport::RunPython(program, {(dir / "block.bin").string()});
  ASSERT_EQ(r.exitCode, 0);
  const std::string want =
      "3392\n"
      "0 1 0 1 1 1 1 1 0 1 0 0 1 0 0 1 1 0 1 0 1 1 1 1\n"
      "0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 1 0 0\n"
      "0 1 255 53\n"           // AdmArea 0
      "8 1 255 53\n"           // AdmBdry 0
      "17 1 8421504 20\n"      // AdmPt
      "18 1 13684944 0\n"      // BldA 0, 0xD0D0D0
      "30 1 6599900 2\n"       // index contours, 0x64B4DC
      "34 1 6599900 1\n"       // intermediate contours
      "63 1 255 1011\n"        // GCP 0
      "72 1 6316128 81\n"      // RailCL 0, 0x606060
      "134 1 8421504 1\n"      // WStrL 0
      "146 1 8421504 1\n"      // WStrL 12
      "0 -13 400 0 128 ＭＳ Ｐゴシック 0 16777215 1 1 1\n"
      "3 -13 400 1 128 ＭＳ Ｐゴシック 6324388 16777215 2 1 1\n"
      "7 -10 400 0 128 IPAGothic 8421504 16777215 1 0 1\n"
      "15 -12 400 0 128 ＭＳ Ｐゴシック 16711680 16777215 1 0 1\n"
      "17 -12 400 0 128 ＭＳ Ｐゴシック 16711680 16777215 1 0 1\n"
      "1 25000.0 1000.0\n";
  EXPECT_EQ(r.out, want);
}

// A line may lack some or all of the three scale values at its end and is still read, but then
// none of them counts. With 688 fields the switch and the first scale are there, yet the record
// ends up with 0, 100000000 and 1.
TEST(KbnDispSetting, ScaleValuesOnlyFromFullLines) {
  KbnDispSetting limited;
  limited.scaleLimited = 1;
  limited.minScaleDenominator = 100000;
  limited.maxScaleDenominator = 5000;
  std::vector<std::string> fields = Fields(ValueOf(limited));
  ASSERT_EQ(fields.size(), 689u);
  struct Case {
    std::size_t fields;
    bool read;
    bool scaleSet;
  } cases[] = {{689, true, true}, {688, true, false}, {687, true, false}, {686, true, false},
               {685, false, false}};
  for (const Case& c : cases) {
    Kbn kbn(Kbn::kKind2500);
    KbnDispSetting before;
    before.ShowAllNames();
    kbn.SetDispSetting(before);
    // Cutting to 686 fields removes just the scale values; 685 also takes the last field of the
    // last font, and then the whole line is refused.
    std::vector<std::string> cut(fields.begin(), fields.begin() + static_cast<long>(c.fields));
    EXPECT_EQ(kbn.ReadDispLine(Join(cut)), c.read) << c.fields;
    const KbnDispSetting& got = kbn.DispSetting();
    if (!c.read) {
      EXPECT_EQ(got, before) << "an ignored line keeps the settings";
      continue;
    }
    EXPECT_FALSE(got.HasLabels()) << "the line's name switches replace them";
    EXPECT_EQ(got.scaleLimited, c.scaleSet ? 1 : 0) << c.fields;
    EXPECT_EQ(got.minScaleDenominator, c.scaleSet ? 100000.0 : 100000000.0);
    EXPECT_EQ(got.maxScaleDenominator, c.scaleSet ? 5000.0 : 1.0);
  }
}

TEST(KbnDispSetting, CountsInTheLineDecideWhereTablesEnd) {
  KbnDispSetting s;
  for (int i = 0; i < 8; ++i) s.Class(kKbnTableAdmArea, i) = {0, 0x123456u + static_cast<unsigned>(i), 60 + i};
  s.Class(kKbnTableAdmBdry, 0) = {1, 0x0000AAu, 77};
  std::vector<std::string> f = Fields(ValueOf(s));
  // The AdmArea count stands after the 42 switches; dropping its last triple makes it 7.
  ASSERT_EQ(f[42], "8");
  f[42] = "7";
  // Removes fields 64 to 66, the triple of entry 7, which began 21 fields after the first triple
  // at 43. Everything behind moves up by three, so AdmBdry is found only by a reader that steps by
  // the count in the line and not by the fixed size 8.
  f.erase(f.begin() + 43 + 21, f.begin() + 43 + 24);
  Kbn kbn(Kbn::kKindBasic);
  ASSERT_TRUE(kbn.ReadDispLine(Join(f)));
  const KbnDispSetting& got = kbn.DispSetting();
  for (int i = 0; i < 7; ++i) EXPECT_EQ(got.Class(kKbnTableAdmArea, i).style, 60 + i);
  EXPECT_EQ(got.Class(kKbnTableAdmArea, 7), KbnDispSetting{}.Class(kKbnTableAdmArea, 7));
  EXPECT_EQ(got.Class(kKbnTableAdmBdry, 0), (KbnClassStyle{1, 0x0000AAu, 77}));
}

TEST(KbnDispSetting, TablesBeyondTheirSizeOrTheLineAreRefused) {
  const std::vector<std::string> good = Fields(ValueOf(KbnDispSetting{}));
  // Where the count of a table stands: after the switches and the tables before it.
  auto countAt = [](int table) {
    // Each table before the wanted one takes one field for its count and three for every entry:
    // AdmBdry stands at 42 + 1 + 3 * 8 = 67.
    std::size_t pos = 42;
    for (int t = 0; t < table; ++t) pos += 1 + 3 * static_cast<std::size_t>(KbnDispSetting::Table(static_cast<KbnClassTableId>(t)).count);
    return pos;
  };
  ASSERT_EQ(good[countAt(kKbnTableWStrL)], "13");
  struct Case {
    const char* note;
    std::size_t at;      // the count changed
    const char* count;   // its new text
    int extraTriples;    // triples added after it so that the line stays whole
  } cases[] = {
      {"AdmArea one more than its 8", countAt(kKbnTableAdmArea), "9", 1},
      {"WStrL one more than its 13", countAt(kKbnTableWStrL), "14", 1},
      {"WL far beyond its 13", countAt(kKbnTableWL), "100000", 0},
      {"negative count", countAt(kKbnTableAdmBdry), "-1", 0},
  };
  for (const Case& c : cases) {
    std::vector<std::string> f = good;
    f[c.at] = c.count;
    for (int k = 0; k < 3 * c.extraTriples; ++k) f.insert(f.begin() + static_cast<long>(c.at) + 1, "5");
    Kbn kbn(Kbn::kKind25000);
    KbnDispSetting before;
    before.scaleLimited = 1;
    kbn.SetDispSetting(before);
    EXPECT_FALSE(kbn.ReadDispLine(Join(f))) << c.note;
    EXPECT_EQ(kbn.DispSetting(), before) << c.note;
  }
  // One table whose triples run past the fields given.
  const std::vector<std::string> table = {"3", "1", "2", "3", "1", "2", "3", "1", "2"};
  KbnClassStyle entries[8]{};
  // Three triples need 1 + 9 = 10 fields and only 9 are given. The first triple is complete, but
  // entry 0 must stay empty all the same: the bounds are settled before an entry is written.
  EXPECT_EQ(ParseKbnClassTable(table, 0, entries, 8), -1);
  EXPECT_EQ(entries[0], KbnClassStyle{});
  const std::vector<std::string> two = {"2", "1", "2", "3", "1", "2", "3"};
  // From position 0, one count and two triples lead to 7, the field after the table.
  EXPECT_EQ(ParseKbnClassTable(two, 0, entries, 8), 7);
  EXPECT_EQ(entries[1], (KbnClassStyle{1, 2, 3}));
  EXPECT_EQ(ParseKbnClassTable(table, 9, entries, 8), -1);
}

TEST(KbnDispSetting, FaceNamesWithCommasAreQuotedAndReadBackWhole) {
  KbnDispSetting s;
  s.nameFont[kKbnNameWA].font.faceName = "Noto, Sans \"CJK\"";
  s.nameFont[kKbnNameWStrL].font.faceName = "A,B";
  const std::string value = ValueOf(s);
  // The name is wrapped in quotation marks and each mark inside it is doubled, which leaves the
  // comma as part of the field and the total at 689.
  EXPECT_NE(value.find("\"Noto, Sans \"\"CJK\"\"\""), std::string::npos);
  EXPECT_EQ(Fields(value).size(), 689u);
  Kbn kbn(Kbn::kKindBasic);
  ASSERT_TRUE(kbn.ReadDispLine(value));
  EXPECT_EQ(kbn.DispSetting().nameFont[kKbnNameWA].font.faceName, "Noto, Sans \"CJK\"");
  EXPECT_EQ(kbn.DispSetting().nameFont[kKbnNameWStrL].font.faceName, "A,B");
  EXPECT_EQ(kbn.DispSetting(), s);
}

TEST(KbnDispSetting, Old2LineConvertsOntoDefaults) {
  // Tables 0-22 in record order with the counts of the older block.
  const int counts[] = {7, 7, 1, 6, 6, 8, 7, 1, 10, 3, 9, 8, 1, 1, 7, 8, 3, 1, 1, 5, 11, 13, 13};
  std::vector<std::pair<int, int>> tables;
  for (int t = 0; t < 23; ++t) tables.emplace_back(t, counts[t]);
  const std::string line = OlderLine(42, tables, 18);
  ASSERT_EQ(Fields(line).size(), 656u);
  Kbn kbn(Kbn::kKind2500);
  ASSERT_TRUE(kbn.ReadDispLineV4(line));
  const KbnDispSetting& s = kbn.DispSetting();
  const KbnDispSetting d;
  EXPECT_EQ(s.Class(kKbnTableWL, 3).style, OldStyle(kKbnTableWL, 10)) << "用水路 from old 10";
  // Every old entry has its own style, so two equal classes cannot come from two different old
  // entries.
  EXPECT_EQ(s.Class(kKbnTableWL, 0), s.Class(kKbnTableWL, 1));
  EXPECT_EQ(s.Class(kKbnTableWL, 7), s.Class(kKbnTableWL, 8));
  EXPECT_EQ(s.Class(kKbnTableCstline, 4), s.Class(kKbnTableCstline, 5));
  EXPECT_EQ(s.Class(kKbnTableCstline, 1).style, OldStyle(kKbnTableCstline, 7));
  EXPECT_EQ(s.Class(kKbnTableRdCompt, 4).style, OldStyle(kKbnTableRdCompt, 6));
  // The older tables are shorter here, 7 entries of AdmArea against 8 now, and an entry without a
  // counterpart keeps its default.
  EXPECT_EQ(s.Class(kKbnTableAdmArea, 7), d.Class(kKbnTableAdmArea, 7));
  EXPECT_EQ(s.Class(kKbnTableAdmBdry, 8), d.Class(kKbnTableAdmBdry, 8));
  EXPECT_EQ(s.Class(kKbnTableElevPt, 1), d.Class(kKbnTableElevPt, 1));
  // An entry that is new in the middle moves the later ones: old entry 1 lands at 2, and 1 keeps
  // the default.
  EXPECT_EQ(s.Class(kKbnTableElevPt, 2).style, OldStyle(kKbnTableElevPt, 1));
  EXPECT_EQ(s.Class(kKbnTableWA, 5), d.Class(kKbnTableWA, 5));
  EXPECT_EQ(s.Class(kKbnTableWStrA, 12).style, OldStyle(kKbnTableWStrA, 12));
  EXPECT_EQ(s.shapeShown[23], 1);  // switches 0,1,0,1... copied
  EXPECT_EQ(s.scaleLimited, 0);
  EXPECT_EQ(s.minScaleDenominator, 100000000.0);
}

TEST(KbnDispSetting, Old1LineLeavesWaterStructuresAtDefaults) {
  // The older line holds RdEdg (table 15) before RdCompt (table 14).
  const std::vector<std::pair<int, int>> tables = {
      {0, 7}, {1, 7}, {2, 1}, {3, 6}, {4, 6}, {5, 8}, {6, 7}, {7, 1}, {8, 10}, {9, 3}, {10, 9},
      {11, 8}, {12, 1}, {13, 1}, {15, 8}, {14, 6}, {16, 3}, {17, 1}, {18, 1}, {19, 5}, {20, 10}};
  // 38 switches, 21 counts, 109 triples (327) and 16 fonts (160) make the 546 fields checked next.
  const std::string line = OlderLine(38, tables, 16);
  ASSERT_EQ(Fields(line).size(), 546u);
  Kbn kbn(Kbn::kKind25000);
  ASSERT_TRUE(kbn.ReadDispLineV3(line));
  const KbnDispSetting& s = kbn.DispSetting();
  const KbnDispSetting d;
  EXPECT_EQ(s.Class(kKbnTableRdEdg, 7).style, OldStyle(kKbnTableRdEdg, 7));
  // This layout has no entry for 雨水桝, which is 4 in the current table, so old entry 4 moves to 5.
  EXPECT_EQ(s.Class(kKbnTableRdCompt, 5).style, OldStyle(kKbnTableRdCompt, 4));
  EXPECT_EQ(s.Class(kKbnTableRdCompt, 4), d.Class(kKbnTableRdCompt, 4)) << "雨水桝";
  EXPECT_EQ(s.Class(kKbnTableWL, 3), d.Class(kKbnTableWL, 3)) << "用水路";
  EXPECT_EQ(s.Class(kKbnTableWL, 0), s.Class(kKbnTableWL, 1));
  EXPECT_EQ(s.Class(kKbnTableCstline, 4), s.Class(kKbnTableCstline, 5));
  for (int i = 0; i < 13; ++i) {
    EXPECT_EQ(s.Class(kKbnTableWStrA, i), d.Class(kKbnTableWStrA, i));
    EXPECT_EQ(s.Class(kKbnTableWStrL, i), d.Class(kKbnTableWStrL, i));
  }
  EXPECT_EQ(s.shapeShown[kKbnShapeWStrA], d.shapeShown[kKbnShapeWStrA]);
  EXPECT_EQ(s.nameFont[kKbnNameWStrL], d.nameFont[kKbnNameWStrL]);
  EXPECT_EQ(s.shapeShown[21], 1);  // the older line's own switch 21
  // Too short: ignored.
  EXPECT_FALSE(kbn.ReadDispLineV3(Join(std::vector<std::string>(545, "0"))));
}

TEST(KbnDispSetting, OlderBlocksReadByTheirLayouts) {
  KbnDispSettingOld2 old;
  std::string block;
  for (int i = 0; i < 24; ++i) AppendI32(block, 1);
  for (int i = 0; i < 18; ++i) AppendI32(block, 0);
  // The style is the running number over all tables and the colour is 0x10 plus that number, which
  // lets a converted class be traced to its place in the block.
  for (int i = 0; i < 137; ++i) {
    AppendI32(block, 1);
    AppendU32(block, 0x10u + static_cast<unsigned>(i));
    AppendI32(block, i);
  }
  FontInfo f;
  f.SetDefaults();
  for (int i = 0; i < 18; ++i) AppendFontInfoBlock(block, f);
  ASSERT_EQ(block.size(), KbnDispSettingOld2::kBlockBytes);
  EXPECT_FALSE(old.FromBlock(AsBytes(block).first(block.size() - 1)));
  ASSERT_TRUE(old.FromBlock(AsBytes(block)));
  KbnDispSetting s;
  s.ConvertFromOld2(old);
  // The 20 tables before WL hold 100 entries in the older block: its class 10 is entry 110.
  EXPECT_EQ(s.Class(kKbnTableWL, 3).style, 110);
  EXPECT_EQ(s.nameFont[0], f);
}

TEST(KbnDispSetting, SwitchHelpers) {
  KbnDispSetting s;
  EXPECT_FALSE(s.HasLabels());
  s.nameShown[kKbnNameWStrL] = 1;
  EXPECT_TRUE(s.HasLabels());
  // Hidden first, so that ShowAllShapes has to change something.
  s.HideAllShapes();
  EXPECT_EQ(s.shapeShown[kKbnShapeSBArea], 0);
  s.ShowAllShapes();
  EXPECT_EQ(s.shapeShown[kKbnShapeSBArea], 1);
  s.HideAllNames();
  EXPECT_FALSE(s.HasLabels());
}
