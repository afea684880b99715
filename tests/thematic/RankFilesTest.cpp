// The colour classification settings file and the colour-class lines of work files.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "common/CsvFields.h"
#include "platform/TextCodec.h"
#include "platform/UiServices.h"
#include "tests/support/TestSupport.h"
#include "thematic/RankSetting.h"

namespace {

namespace fs = std::filesystem;

// The path starts from the VANDRELOK_SOURCE_DIR macro, so the golden files are read from the
// source tree and not from the working directory.
fs::path Golden(const std::string& name) { return fs::path(VANDRELOK_SOURCE_DIR) / "tests/data/rank" / name; }

// A class-range record for lines. Its values are picked to show up in the written text: three
// different primary colours, fractional boundaries to show the two decimals, and settings such as
// alpha 200 that differ from the defaults, so a field lost on the way is noticed when records are
// compared.
std::unique_ptr<RankSetting> Ranges() {
  auto r = std::make_unique<RankSetting>();
  r->item1 = 12;
  r->count = 3;
  r->alpha = 200;
  r->unmatch = 1;
  r->decimal = 2;
  r->unit = "m";
  r->title = "長さ";
  r->colors[0] = 0x0000FF;
  r->colors[1] = 0x008000;
  r->colors[2] = 0xFF0000;
  // Three classes need four boundaries, from the highest down: class i lies between bounds[i] and
  // bounds[i+1], and bounds[count] is the lowest end.
  r->bounds[0] = 300;
  r->bounds[1] = 200.5;
  r->bounds[2] = 100.25;
  r->bounds[3] = 0;
  r->SpreadRangeStyles();
  return r;
}

// A unique-value record with two keys. The first class has a second value but no legend, the
// second a legend but no second value, so empty fields on either side must keep their places.
std::unique_ptr<RankSetting> UniqueLine() {
  auto r = std::make_unique<RankSetting>();
  r->type = 1;
  r->src = 1;
  r->item1 = 2;
  r->item2 = 3;
  r->count = 2;
  r->title = "種別";
  r->colors[0] = 0x1E140A;  // RGB(10,20,30)
  r->styles[0] = 5;
  r->values1[0] = "A";
  // The comma and blank inside the value force the writer to quote it; unquoted, it would be read
  // back as two fields.
  r->values2[0] = "x, y";
  r->colors[1] = 0xFFFFFF;
  r->styles[1] = 12;
  r->values1[1] = "道路";
  r->legends[1] = "国道";
  // The line form has no border columns of its own, so the reader gives each class the record-wide
  // border. The same is done here, or the comparison with the record read back would fail.
  for (int i = 0; i < 2; ++i) {
    r->colors2[i] = r->color2;
    r->styles2[i] = r->style2;
  }
  return r;
}

// The polygon form of a unique-value record, where each class carries its own border. Colours hold
// red in the low byte: 0x030201 is RGB(1,2,3) for the fill and 0x060504 is RGB(4,5,6) for the
// border.
std::unique_ptr<RankSetting> UniquePolygon() {
  auto r = std::make_unique<RankSetting>();
  // This must come first, since it sets the defaults and would overwrite fields assigned before
  // it.
  r->SetDefaults(true);
  r->type = 1;
  r->item1 = 14;
  r->count = 1;
  r->alpha = 128;
  r->unmatch = 1;
  r->title = "面積";
  r->colors[0] = 0x030201;
  r->styles[0] = 4;
  r->colors2[0] = 0x060504;
  r->styles2[0] = 2;
  r->values1[0] = "12";
  r->legends[0] = "12 m2";
  return r;
}

// Parses settings from memory, without a file or dialog. The bytes go in unconverted, so callers
// with Japanese values turn them into CP932 first. A failed read is reported by EXPECT, because
// ASSERT cannot be used in a function that returns a value; the record is returned in either case.
std::unique_ptr<RankSetting> Read(const std::string& bytes) {
  auto r = std::make_unique<RankSetting>();
  EXPECT_EQ(r->ReadSettingsBytes(std::span<const std::uint8_t>(
                reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size())),
            kResultSuccess);
  return r;
}

// The three row forms are written byte for byte as the golden files (made by hand in CP932
// with CR LF) hold them, through the save dialog; each file reads back into its record.
TEST(RankSettingsFile, TheThreeRowFormsMatchTheirGoldenFilesAndReadBack) {
  struct Case {
    const char* file;
    std::unique_ptr<RankSetting> record;
    bool polygon;
  };
  Case cases[] = {{"ranges.txt", Ranges(), false},
                  {"unique_line.txt", UniqueLine(), false},
                  {"unique_polygon.txt", UniquePolygon(), true}};
  testsupport::TempDir dir;
  for (Case& c : cases) {
    SCOPED_TRACE(c.file);
    // Made anew for each case, so that the dialog counts below start from zero.
    platform::ScopedRecordingUi ui;
    const fs::path out = dir / c.file;
    // The answer has to be queued before the save; without one the dialog counts as cancelled and
    // SaveSettingsFile returns false.
    ui.ScriptSaveFile(platform::SaveFileChoice{out.string(), 0});
    ASSERT_TRUE(c.record->SaveSettingsFile(c.polygon));
    ASSERT_EQ(ui.saveDialogs().size(), 1u);
    EXPECT_EQ(ui.saveDialogs()[0].title, "色分け設定ファイルの保存");
    EXPECT_EQ(ui.saveDialogs()[0].filter, "色分け設定ファイル (*.txt)|*.txt||");
    EXPECT_EQ(ui.saveDialogs()[0].defaultExtension, "txt");
    // Comparing raw bytes also catches a change of encoding or line ends, which a comparison of
    // parsed records would miss.
    EXPECT_EQ(testsupport::ReadFileBytes(out), testsupport::ReadFileBytes(Golden(c.file)));

    // Loading takes the golden file, not the one just written, so a mistake made alike in writer
    // and reader cannot cancel itself out.
    ui.ScriptOpenFile(platform::OpenFileChoice{Golden(c.file).string(), 0});
    RankSetting loaded;
    ASSERT_TRUE(loaded.LoadSettingsFile());
    EXPECT_EQ(ui.openDialogs().back().title, "色分け設定ファイルの選択");
    // The lowest row of a class-range file is a row like the others: it gives its colour,
    // black, and the record-wide styles to the entry below the last class.
    RankSetting expected = *c.record;
    if (expected.type == 0) {
      // With count 3 the file has four boundary rows, and the fourth fills entry 3 of the colour
      // and style arrays, one past the last class.
      const auto below = static_cast<std::size_t>(expected.count);
      expected.colors[below] = 0;
      expected.styles[below] = expected.style;
      expected.colors2[below] = expected.color2;
      expected.styles2[below] = expected.style2;
    }
    EXPECT_TRUE(loaded == expected) << "every field read back";
    EXPECT_TRUE(ui.shown().empty());
  }
}

// Feeds small texts straight to the parser to pin down how many rows count, which rows are
// skipped, and how odd header lines are treated.
TEST(RankSettingsFile, RowCountsAndHeaderKeys) {
  const std::string heading = "\n# R, G, B, 分類値\n";
  // Makes n rows with falling boundaries 100, 99, 98 and so on. Each row gives one boundary, so n
  // rows make n - 1 classes.
  const auto rangeRows = [](int n) {
    std::string rows;
    for (int i = 0; i < n; ++i) rows += "1, 2, 3, " + std::to_string(100 - i) + "\n";
    return rows;
  };
  struct Case {
    std::string text;
    int count;
    const char* note;
  } const cases[] = {
      {"type = 0" + heading + rangeRows(11), 10, "eleven rows give ten classes"},
      {"type = 0" + heading + rangeRows(30), 20, "reading stops after 21 rows"},
      {"type = 0" + heading + rangeRows(1), 0, "a single row gives only the top boundary"},
      {"type = 1" + heading + "1,2,3,4,a,b,c,d\n1,2,3,4,a,b,c,d,e\n1,2,3,4,v\n", 1,
       "rows of 8 and 9 fields are skipped"},
      {"type = 0\n", 0, "a header without rows"},
  };
  for (const Case& c : cases) {
    const std::unique_ptr<RankSetting> r = Read(c.text);
    EXPECT_EQ(r->count, c.count) << c.note;
  }
  // The first row has 8 fields and is skipped without using up an entry, so the second row lands
  // in entry 0.
  const std::unique_ptr<RankSetting> unique = Read("type = 1" + heading + "1,2,3,4,a,b,c,d\n9,8,7,6,v\n");
  EXPECT_EQ(unique->values1[0], "v") << "the next row takes the place of the skipped one";
  // Red 9, green 8 and blue 7, with red in the low byte, make 0x070809.
  EXPECT_EQ(unique->colors[0], 0x070809u);

  // One text holds several header cases at once; the last line, without an equals sign, must be
  // passed over without making the read fail.
  const std::unique_ptr<RankSetting> r = Read(
      "ITEM = 3\n"
      "alpha =   \t# empty value\n"
      "title = \"a#b\"\t\t# comment\n"
      "unit = \"x,y\"\n"
      "decimal = 99\n"
      "no equals sign\n");
  EXPECT_EQ(r->item1, 3) << "the key item in capitals";
  EXPECT_EQ(r->alpha, 255) << "an empty value leaves the default";
  EXPECT_EQ(r->title, "a#b") << "a \"#\" inside the quotes starts no comment";
  EXPECT_EQ(r->unit, "x,y") << "a comma inside the quotes";
  EXPECT_EQ(r->decimal, 10) << "decimals are held to what the boundary format can take";
  EXPECT_EQ(r->color2, 0xA0A0A0u) << "no border lines: the defaults stay";
  EXPECT_EQ(r->style2, 1);

  const std::unique_ptr<RankSetting> low = Read("decimal = -5\n");
  EXPECT_EQ(low->decimal, 0);
  std::unique_ptr<RankSetting> hostile = Read("decimal = 2147483647\n");
  // The reader has already cut the value to 10, so it is set again by hand to show that the writer
  // applies the limit itself.
  hostile->decimal = 2147483647;
  // The text from FormatSettingsText has bare LF line ends, while the saved golden files have CR
  // LF, so the search must not expect a CR.
  EXPECT_NE(hostile->FormatSettingsText(false).find("0.0000000000\n"), std::string::npos)
      << "a record that holds too many decimals writes ten";
}

// The unit and the title are written in double quotes with inner quotes doubled, and read
// with the comment cut only outside quotes: every text comes back whole, and the legend
// heading shows it. Files written before inner quotes were doubled read as they always did.
TEST(RankSettingsFile, TitleAndUnitComeBackWhole) {
  // Each case gives the text in memory and its line in the file. A unit of a single quote is
  // written as four: the opening one, the doubled inner one and the closing one.
  struct Case {
    const char* title;
    const char* unit;
    const char* titleLine;  // as written
    const char* unitLine;
  } const cases[] = {
      {"世帯#1", "m#", "title = \"世帯#1\"\t\t# ", "unit = \"m#\"\t\t# "},
      {"名称 \"A\"", "m\"2", "title = \"名称 \"\"A\"\"\"\t\t# ", "unit = \"m\"\"2\"\t\t# "},
      {"\"#\"", "\"", "title = \"\"\"#\"\"\"\t\t# ", "unit = \"\"\"\"\t\t# "},
      {"a, b # c", "", "title = \"a, b # c\"\t\t# ", "unit = \"\"\t\t# "},
  };
  for (const Case& c : cases) {
    std::unique_ptr<RankSetting> written = Ranges();
    written->title = c.title;
    written->unit = c.unit;
    const std::string text = written->FormatSettingsText(false);
    EXPECT_NE(text.find(c.titleLine), std::string::npos) << c.title << "\n" << text;
    EXPECT_NE(text.find(c.unitLine), std::string::npos) << c.unit << "\n" << text;
    // FormatSettingsText returns UTF-8 while the reader expects file bytes, hence the conversion
    // to CP932.
    const std::unique_ptr<RankSetting> read = Read(platform::Cp932FromUtf8(text));
    EXPECT_EQ(read->title, c.title);
    EXPECT_EQ(read->unit, c.unit);
    // The class rows must still be found after the header; a quote left open in the title or unit
    // could swallow them.
    EXPECT_EQ(read->count, 3) << c.title;
  }
  // Written the old way, inner quotes not doubled: read as before.
  struct Old {
    const char* line;
    const char* unit;
  } const old[] = {
      {"unit = \"m\"2\"\t\t# 単位（凡例用）\n", "m2\""},
      {"unit = \"名称 \"A\"\"\t\t# 単位（凡例用）\n", "名称 A\"\""},
      {"unit = \"km\"\t\t# 単位（凡例用）\n", "km"},
  };
  for (const Old& o : old) EXPECT_EQ(Read(platform::Cp932FromUtf8(o.line))->unit, o.unit) << o.line;
}

// Failure paths: a missing file, an empty file, and dialogs closed without a choice.
TEST(RankSettingsFile, UnreadableAndEmptyFilesAreReported) {
  testsupport::TempDir dir;
  const fs::path empty = dir / "empty.txt";
  testsupport::WriteFileBytes(empty, "");
  platform::ScopedRecordingUi ui;
  RankSetting r;
  // Differs from the default of 10, so a reset to the defaults would be noticed as well as a
  // partial read.
  r.count = 4;
  EXPECT_FALSE(r.ReadSettingsFile((dir / "missing.txt").string()));
  EXPECT_EQ(r.count, 4) << "the record is unchanged";
  EXPECT_FALSE(r.ReadSettingsFile(empty.string()));
  // One message for each of the two failed reads. The cancelled dialogs come after this check.
  ASSERT_EQ(ui.shown().size(), 2u);
  ui.ScriptOpenFile(std::nullopt);
  EXPECT_FALSE(r.LoadSettingsFile()) << "cancelled";
  EXPECT_FALSE(r.SaveSettingsFile(false)) << "no save dialog answer: cancelled";
}

// Drops the key up to the first equals sign and splits the rest, so "Rank3=0,0,0" gives three
// fields. Without an equals sign, find returns npos, npos + 1 wraps to 0, and the whole line is
// split.
std::vector<std::string> Split(const std::string& line) {
  std::vector<std::string> f;
  SplitCsvLine(line.substr(line.find('=') + 1), RankSetting::kRank3MaxFields, f);
  return f;
}

TEST(RankWorkLines, Rank3RoundTripsBothMethods) {
  const std::array<int, 5> place{2, 10, 20, 300, 400};
  FontInfo title;
  title.SetDefaults();
  FontInfo items = title;
  // The second style differs from the first in its font height, so the two are not the same text
  // twice.
  items.font.height = -14;
  const std::string styles = FormatRankLegendStyles(title, items);
  // Fourteen fields joined by 13 commas, with none before or after. PrintWorkLine therefore has to
  // end its own part with a comma for the styles to be appended directly.
  EXPECT_EQ(std::count(styles.begin(), styles.end(), ','), 13) << "two seven-field styles";

  const std::unique_ptr<RankSetting> ranges = Ranges();
  std::string line;
  ranges->PrintWorkLine(line, "Rank3", place);
  line += styles;
  EXPECT_EQ(line.substr(0, 6), "Rank3=");
  // Colour and upper boundary alternate for each class: 0x0000FF is 255, 0x008000 is 32768 and
  // 0xFF0000 is 16711680. The lowest boundary and the unit follow, and decimal = 2 gives 300.00
  // and 200.50.
  EXPECT_NE(line.find(",255,300.00,32768,200.50,16711680,100.25,0.00,m,"), std::string::npos) << line;
  std::vector<std::string> f = Split(line);
  // 25 + 6 + 1 + 1 + 14 = 47 fields in all.
  EXPECT_EQ(f.size(), 25u + 2 * 3 + 1 + 1 + 14) << "25 fields, 3 pairs, the last boundary, the unit, two styles";
  auto back = std::make_unique<RankSetting>();
  ASSERT_TRUE(back->ParseWorkLineV3(f));
  EXPECT_TRUE(*back == *ranges);

  std::unique_ptr<RankSetting> unique = UniqueLine();
  // A work record takes one line of text, so a real line break in a legend would cut it in two. It
  // is written as a backslash and an n, and reading turns that back into CR LF.
  unique->legends[0] = "二行の\r\n凡例";
  line.clear();
  unique->PrintWorkLine(line, "Rank3", place);
  EXPECT_NE(line.find("二行の\\n凡例"), std::string::npos) << "the line break as backslash n";
  EXPECT_EQ(line.find('\n'), std::string::npos);
  back = std::make_unique<RankSetting>();
  // No legend styles were appended this time, so the parser must also accept a line that ends
  // after the classes.
  ASSERT_TRUE(back->ParseWorkLineV3(Split(line)));
  EXPECT_EQ(back->legends[0], "二行の\r\n凡例");
  EXPECT_TRUE(*back == *unique);
}

TEST(RankWorkLines, OlderFormsAreRead) {
  // Rank2: head, window, item2, border, unmatch, then the classes.
  auto r = std::make_unique<RankSetting>();
  // Two classes of six fields each follow the head: colour first, then the style, with the two
  // values last. The quoted empty text at the end keeps the last field present.
  ASSERT_TRUE(r->ParseWorkLineV2(Split(
      "Rank2=1,0,3,2,0,1,200,1,0,0,0,0,4,255,2,1,"
      "255,1,0,1,a,x,65280,2,0,1,b,\"\"")));
  EXPECT_EQ(r->type, 1);
  EXPECT_EQ(r->item2, 4);
  EXPECT_EQ(r->legends[0], "a x") << "value 1, a blank and value 2";
  EXPECT_EQ(r->legends[1], "b") << "no value 2";
  EXPECT_EQ(r->styles[1], 2);

  // Rank1: colours, then boundaries and the unit.
  r = std::make_unique<RankSetting>();
  // Seven head fields and five for the window come first, then two colours, three boundaries for
  // the two ranges, and the unit.
  ASSERT_TRUE(r->ParseWorkLineV1(Split("Rank1=0,0,12,2,1,3,128,0,0,0,0,0,255,65280,10,5,0,km")));
  EXPECT_EQ(r->item1, 12);
  EXPECT_EQ(r->colors[1], 65280u);
  EXPECT_EQ(r->bounds[2], 0);
  EXPECT_EQ(r->unit, "km");
  EXPECT_EQ(r->styles[0], 3) << "every range takes the style";
  r = std::make_unique<RankSetting>();
  // Unique values in this form are grouped by column and not by class: both colours, both styles 7
  // and 8, then both values p and q. The value also becomes the legend, and the border keeps its
  // default since the line has none.
  ASSERT_TRUE(r->ParseWorkLineV1(Split("Rank1=1,0,2,2,0,1,255,0,0,0,0,0,255,65280,7,8,p,q")));
  EXPECT_EQ(r->styles[1], 8);
  EXPECT_EQ(r->legends[1], "q");
  EXPECT_EQ(r->colors2[1], 0xA0A0A0u);

  // Rank: 26 fields have no style; 27 have one.
  const std::string colours = "1,2,3,4,5,6,7,8,9,10,";
  const std::string bounds = "100,90,80,70,60,50,40,30,20,10,0,";
  r = std::make_unique<RankSetting>();
  // 4 head fields, 10 colours, 11 boundaries and the unit make 26.
  ASSERT_TRUE(r->ParseWorkLineV0(Split("Rank=5,10,0,200," + colours + bounds + "u")));
  EXPECT_EQ(r->style, 1) << "no style field";
  EXPECT_EQ(r->alpha, 200);
  EXPECT_EQ(r->colors[9], 10u);
  EXPECT_EQ(r->bounds[10], 0);
  EXPECT_EQ(r->unit, "u");
  r = std::make_unique<RankSetting>();
  // The style stands before alpha and shifts all that follows by one, so the parser has to go by
  // the number of fields.
  ASSERT_TRUE(r->ParseWorkLineV0(Split("Rank=5,10,0,7,200," + colours + bounds + "u")));
  EXPECT_EQ(r->style, 7);
  EXPECT_EQ(r->alpha, 200);
}

// Lines whose counts would reach beyond the record, or that are too short for what they
// announce, are unusable; none reads past its fields or the record's arrays.
TEST(RankWorkLines, HostileLinesAreRefused) {
  std::string manyRanges = "Rank3=0,0,0,0,0,0,0,1,-1,-1,-1,-1,-1,21,1,0,1,255,0,0,t,0,0,0,0,";
  // 21 ranges would need 21 * 2 + 2 = 44 fields after the 25 fixed ones. Fifty are supplied, so
  // the line is refused for its count and not for its length.
  for (int i = 0; i < 50; ++i) manyRanges += "1,";
  // The count is the 14th field in Rank3, the 4th in Rank2 and Rank1 and the 2nd in Rank. For
  // 2147483647 a needed length worked out in int would overflow, so the count has to be checked
  // before it is multiplied. The Rank line with 21 has the valid total of 26 fields, which leaves
  // the count as its fault.
  struct Case {
    int form;
    std::string line;
    const char* note;
  } const cases[] = {
      {3, manyRanges, "21 class ranges"},
      {3, "Rank3=0,0,0,0,0,1,0,1,-1,-1,-1,-1,-1,1001,1,0,1,255,0,0,t,0,0,0,0", "1001 unique classes"},
      {3, "Rank3=0,0,0,0,0,1,0,1,-1,-1,-1,-1,-1,-1,1,0,1,255,0,0,t,0,0,0,0", "a negative count"},
      {3, "Rank3=0,0,0,0,0,0,0,1,-1,-1,-1,-1,-1,3,1,0,1,255,0,0,t,0,0,0,0,1,2,3", "too short for 3 ranges"},
      {3, "Rank3=0,0,0", "too short for anything"},
      {2, "Rank2=0,0,1,-2,0,1,255,0,0,0,0,0,-1,0,1,0", "Rank2 negative"},
      {2, "Rank2=1,0,1,1000,0,1,255,0,0,0,0,0,-1,0,1,0", "Rank2 too short"},
      {1, "Rank1=0,0,1,2147483647,0,1,255,0,0,0,0,0", "Rank1 huge count"},
      {1, "Rank1=1,0,1,3,0,1,255,0,0,0,0,0,1,2,3,4", "Rank1 too short for its values"},
      {0, "Rank=1,21,0,255,1,2,3,4,5,6,7,8,9,10,1,2,3,4,5,6,7,8,9,10,11,u", "Rank beyond 20"},
      {0, "Rank=1,10,0,255", "Rank too short"},
  };
  for (const Case& c : cases) {
    RankSetting r;
    const std::vector<std::string> f = Split(c.line);
    // The form number picks the parser; 0 stands for the oldest key, Rank.
    const bool read = c.form == 3   ? r.ParseWorkLineV3(f)
                      : c.form == 2 ? r.ParseWorkLineV2(f)
                      : c.form == 1 ? r.ParseWorkLineV1(f)
                                    : r.ParseWorkLineV0(f);
    EXPECT_FALSE(read) << c.note;
  }
  RankSetting clamped;
  // Too many decimals, here 400, are cut to 10 and do not make the line unusable, unlike a bad
  // count. The line has no classes, just one boundary and the unit.
  ASSERT_TRUE(clamped.ParseWorkLineV3(Split("Rank3=0,0,0,0,0,0,0,1,-1,-1,-1,-1,-1,0,1,0,1,255,0,400,t,0,0,0,0,5,u")));
  EXPECT_EQ(clamped.decimal, 10);
}

}  // namespace
