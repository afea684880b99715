// The graph lines of work files: "Graph3" written and read back, the older forms read, and
// damaged lines refused or ignored.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/CsvFields.h"
#include "thematic/GraphSetting.h"

namespace {

// Cuts a whole work line into the values after its first '=', the form in which the Parse methods
// take it. A line without '=' is split from its start, since npos + 1 wraps to 0.
std::vector<std::string> Split(const std::string& line) {
  const std::size_t eq = line.find('=');
  std::vector<std::string> f;
  SplitCsvLine(std::string_view(line).substr(eq + 1), GraphSetting::kMaxLineFields, f);
  return f;
}

// A record with three items and values unlike those of a new record, and with texts that need
// quoting: a comma in the title and a quote in the unit.
GraphSetting ThreeItems() {
  GraphSetting g;
  g.src = GraphSetting::kFromJoinedTable;
  g.type = GraphSetting::kBar;
  g.size = 55;
  g.width = 12;
  g.alpha = 128;
  g.color = 0x102030;
  g.count = 3;
  g.item = {4, 2, 7};
  g.itemColor = {0x0000FF, 0x00FF00, 0xFF0000};
  g.title = "人口, 世帯";
  g.unit = "人\"口";
  g.legendMax = "2500";
  g.legendMid = "1250";
  return g;
}

TEST(GraphWorkLine, WrittenLineReadsBackTheSameRecordAndPlace) {
  const GraphSetting written = ThreeItems();
  const GraphSetting::LegendPlace place{2, 10, 20, 210, 220};
  std::string line;
  written.PrintWorkLine(line, "Graph3", place);
  // The title holds a comma: quoted; the unit, maximum and middle are always quoted.
  EXPECT_EQ(line,
            "Graph3=2,10,20,210,220,1,2,0,55,12,128,1056816,3,0,\"人口, 世帯\",\"人\"\"口\",\"2500\",\"1250\","
            "4,255,2,65280,7,16711680,");
  // The written part ends with a comma, so the legend styles can follow directly; the reader has
  // to accept these further values after the item pairs.
  line += FormatGraphLegendStyles(FontInfo{}, FontInfo{});
  GraphSetting read;
  GraphSetting::LegendPlace readPlace{};
  ASSERT_EQ(read.ParseWorkLine(Split(line), readPlace), GraphSetting::LineResult::kRead);
  EXPECT_EQ(read, written);
  EXPECT_EQ(readPlace, place);
}

TEST(GraphWorkLine, EmptyTitleLeavesItsValueEmptyAndNoItemsNeedNoPairs) {
  GraphSetting g;
  std::string line;
  g.PrintWorkLine(line, "Graph3", {});
  // Fourteen numbers and four texts make the 18 values that a line without items needs; one value
  // less is refused as too short in the next test. 12632256 is 0xC0C0C0.
  EXPECT_EQ(line, "Graph3=0,0,0,0,0,0,0,0,40,15,255,12632256,0,0,,\"\",\"\",\"\",");
  GraphSetting read;
  GraphSetting::LegendPlace place{};
  EXPECT_EQ(read.ParseWorkLine(Split(line), place), GraphSetting::LineResult::kRead);
  EXPECT_EQ(read, g);
}

TEST(GraphWorkLine, DamagedLinesAreIgnoredOrRefused) {
  struct Case {
    const char* line;
    GraphSetting::LineResult result;
    const char* note;
  };
  // After the 18 leading values an item takes two more. Two items therefore need 22 values, while
  // the second line has 20.
  const Case cases[] = {
      {"Graph3=0,0,0,0,0,0,0,0,40,15,255,0,0,0,,\"\",\"\"", GraphSetting::LineResult::kTooShort, "17 values"},
      {"Graph3=0,0,0,0,0,0,0,0,40,15,255,0,2,0,,\"\",\"\",\"\",1,255", GraphSetting::LineResult::kTooShort,
       "two items, one pair"},
      {"Graph3=0,0,0,0,0,0,0,0,40,15,255,0,17,0,,\"\",\"\",\"\"", GraphSetting::LineResult::kBadCount,
       "more items than the record holds"},
      {"Graph3=0,0,0,0,0,0,0,0,40,15,255,0,-1,0,,\"\",\"\",\"\"", GraphSetting::LineResult::kBadCount,
       "a negative count"},
      {"Graph3=0,0,0,0,0,0,0,0,40,15,255,0,99999999999,0,,\"\",\"\",\"\"", GraphSetting::LineResult::kBadCount,
       "a count beyond int"},
  };
  for (const Case& c : cases) {
    // A new record for each line, so that nothing read from one line can influence the next.
    GraphSetting g;
    GraphSetting::LegendPlace place{};
    EXPECT_EQ(g.ParseWorkLine(Split(c.line), place), c.result) << c.note;
  }
}

TEST(GraphWorkLine, SixteenItemsAreTheMostAndHostileValuesAreTamed) {
  std::string line = "Graph3=0,0,0,0,0,7,9,5,100000,-4,999,-1,16,0,\"" + std::string(100, 'a') + "\",\"\",\"\",\"\",";
  // Fills all sixteen places with field i and colour 255: 0,255 then 1,255 and so on up to 15,255.
  for (int i = 0; i < 16; ++i) line += std::to_string(i) + ",255,";
  GraphSetting g;
  GraphSetting::LegendPlace place{};
  ASSERT_EQ(g.ParseWorkLine(Split(line), place), GraphSetting::LineResult::kRead);
  EXPECT_EQ(g.count, 16);
  EXPECT_EQ(g.item[15], 15);
  EXPECT_EQ(g.title.size(), GraphSetting::kTitleBytes) << "cut to its field";
  // Out-of-range numbers are brought to a usable value and do not make the line fail: 100000 ends
  // at the largest size, -4 at width 1, 999 at alpha 255, and the colour -1 as 0xFFFFFF.
  EXPECT_EQ(g.size, GraphSetting::kLargestSize);
  EXPECT_EQ(g.width, 1);
  EXPECT_EQ(g.alpha, 255);
  EXPECT_EQ(g.type, GraphSetting::kPie);
  EXPECT_EQ(g.src, GraphSetting::kFromAttributes);
  EXPECT_EQ(g.fixed, 1);
  EXPECT_EQ(g.color, 0xFFFFFFu);
}

// One record and one place are reused for all reads here, so the checks after each successful read
// show that it replaced what the read before had left.
TEST(GraphWorkLine, OlderFormsReadAsOneItemGraphs) {
  GraphSetting g;
  GraphSetting::LegendPlace place{};
  bool missing = false;
  // type, src, colour, alpha, twice the size, field, unit, state, rectangle, max, mid.
  ASSERT_EQ(g.ParseGraph12Line(Split("Graph1=1,1,255,200,80,3,人,2,5,6,105,106,900,450"), place, missing),
            GraphSetting::LineResult::kRead);
  EXPECT_EQ(g.size, 40) << "80 stored: half of it";
  EXPECT_EQ(g.type, GraphSetting::kSquare);
  EXPECT_EQ(g.src, GraphSetting::kFromJoinedTable);
  EXPECT_EQ(g.count, 1);
  EXPECT_EQ(g.item[0], 3);
  EXPECT_EQ(g.itemColor[0], 255u);
  EXPECT_EQ(g.alpha, 200);
  EXPECT_EQ(g.unit, "人");
  EXPECT_EQ(g.legendMax, "900");
  EXPECT_EQ(g.legendMid, "450");
  EXPECT_FALSE(missing);
  // The state becomes the first number of the place and the rectangle the other four.
  EXPECT_EQ(place, (GraphSetting::LegendPlace{2, 5, 6, 105, 106}));

  // Twelve values, ending with the rectangle: accepted, with the missing legend values reported
  // through the flag. The line of ten values further down breaks off inside the rectangle and is
  // refused.
  ASSERT_EQ(g.ParseGraph12Line(Split("Graph2=0,0,255,255,60,9,,0,0,0,0,0"), place, missing),
            GraphSetting::LineResult::kRead);
  EXPECT_TRUE(missing) << "no legend values: computed from the data";
  EXPECT_EQ(g.ParseGraph12Line(Split("Graph2=0,0,255,255,60,10,,0,0,0,0,0"), place, missing),
            GraphSetting::LineResult::kBadField)
      << "field numbers above 9 are ignored";
  EXPECT_EQ(g.ParseGraph12Line(Split("Graph2=0,0,255,255,60,1,,0,0,0"), place, missing),
            GraphSetting::LineResult::kTooShort);

  // This form stores the size as it is, so 30 stays 30, where the form above stores it doubled. It
  // has no rectangle either, so the place cannot come from the line.
  ASSERT_EQ(g.ParseGraph0Line(Split("Graph=0,65280,255,30,2,円"), place), GraphSetting::LineResult::kRead);
  EXPECT_EQ(g.src, GraphSetting::kFromJoinedTable);
  EXPECT_EQ(g.count, 1) << "read as the one-item graph it showed";
  EXPECT_EQ(g.item[0], 2);
  EXPECT_EQ(g.itemColor[0], 65280u);
  EXPECT_EQ(g.size, 30);
  EXPECT_EQ(place[0], 1) << "the legend window at its default place";
  // Field 12 is refused as field 10 was above; the line after it ends before the field number.
  EXPECT_EQ(g.ParseGraph0Line(Split("Graph=0,65280,255,30,12,円"), place), GraphSetting::LineResult::kBadField);
  EXPECT_EQ(g.ParseGraph0Line(Split("Graph=0,65280,255,30"), place), GraphSetting::LineResult::kTooShort);
}

}  // namespace
