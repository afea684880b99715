// The contents of the thematic legends without their windows: the columns of unique-value
// legends, the class-range texts, the sample column by layer kind, the sizes of the graph
// legend's layouts, and the scaled drawing with its frame.
#include <gtest/gtest.h>

#include <QImage>

#include <memory>
#include <string>

#include "furniture/GraphLegend.h"
#include "furniture/RankLegend.h"
#include "layers/GenRecords.h"
#include "platform/Dc.h"
#include "thematic/GraphSetting.h"
#include "thematic/RankSetting.h"

namespace {

// Columns are count / 36 rounded up, at most 20, and rows are count / columns rounded up. For 73
// that is 3 columns and 25 rows; for 721 the 21 columns are cut to 20, so the rows grow to 37.
TEST(RankLegendColumns, AtMost36RowsInAsFewColumnsAsHoldThemAnd20BeyondThat) {
  struct Case {
    int count;
    int rows;
    int columns;
    const char* note;
  };
  const Case cases[] = {
      {0, 0, 0, "nothing to lay out"},
      {1, 1, 1, "one class"},
      {36, 36, 1, "a full single column"},
      {37, 19, 2, "one more: two columns of 19 and 18"},
      {72, 36, 2, "two full columns"},
      {73, 25, 3, "three columns of 25, 25 and 23"},
      {720, 36, 20, "the most that columns of 36 hold"},
      {721, 37, 20, "beyond: 20 columns"},
      {1000, 50, 20, "the largest classification: 20 columns of 50"},
  };
  for (const Case& c : cases) {
    const RankLegendColumns layout = RankLegendColumnLayout(c.count);
    EXPECT_EQ(layout.rows, c.rows) << c.note;
    EXPECT_EQ(layout.columns, c.columns) << c.note;
  }
}

TEST(RankLegendColumns, SampleColumnFollowsTheLayerKind) {
  EXPECT_EQ(RankLegendSampleWidth(kKindPoint), 18);
  EXPECT_EQ(RankLegendSampleWidth(kKindLine), 53);
  EXPECT_EQ(RankLegendSampleWidth(kKindPolygon), 25);
}

// legend_ only points to the setting in rank_, so a test can change the setting and measure again
// without rebuilding the content. A layout measured earlier does not follow such changes.
class RankLegendLayoutTest : public ::testing::Test {
 protected:
  RankLegendLayoutTest() : rank_(std::make_unique<RankSetting>()) {
    legend_.rank = rank_.get();
    legend_.geometry = kKindPolygon;
    // A negative height follows the Windows font convention: it gives the character height rather
    // than the cell height.
    legend_.titleStyle.font.height = -13;
    legend_.titleStyle.font.weight = 700;
    legend_.itemStyle.font.height = -14;
  }
  std::unique_ptr<RankSetting> rank_;
  RankLegendContent legend_;
};

TEST_F(RankLegendLayoutTest, RangesAlignTheirBoundsInColumnsOfCharacters) {
  rank_->type = RankSetting::kByValueRanges;
  rank_->count = 2;
  rank_->decimal = 2;
  // Bounds descend, and class i runs from bounds[i + 1] up to bounds[i], so two classes need three
  // bounds.
  rank_->bounds[0] = 100;
  rank_->bounds[1] = 50;
  rank_->bounds[2] = 0;
  rank_->unit = "人";
  const RankLegendLayout layout = MeasureRankLegend(legend_);
  // Each side is as wide as its longest bound: the lower ones are 50.00 and 0.00, the upper ones
  // 100.00 and 50.00. The second class therefore gets one leading space on both sides.
  EXPECT_EQ(layout.lowerChars, 5) << "50.00";
  EXPECT_EQ(layout.upperChars, 6) << "100.00";
  EXPECT_EQ(RankLegendRangeText(*rank_, layout, 0), "50.00～100.00人");
  EXPECT_EQ(RankLegendRangeText(*rank_, layout, 1), " 0.00～ 50.00人");
}

TEST_F(RankLegendLayoutTest, UniqueValuesFillTheirColumnsAndALongNameWidensOnlyItsOwn) {
  rank_->type = RankSetting::kByUniqueValues;
  rank_->count = 37;
  for (int i = 0; i < 37; ++i) rank_->legends[static_cast<std::size_t>(i)] = "v" + std::to_string(i);
  const RankLegendLayout plain = MeasureRankLegend(legend_);
  ASSERT_EQ(plain.columnWidths.size(), 2u);
  EXPECT_EQ(plain.columns.rows, 19);
  // With 19 rows, index 25 is the seventh entry of the second column (25 - 19 = 6, counted from
  // 0).
  rank_->legends[25] = std::string(63, 'w');  // in the second column
  const RankLegendLayout wide = MeasureRankLegend(legend_);
  EXPECT_EQ(wide.columnWidths[0], plain.columnWidths[0]);
  // A lower limit only, as the real width depends on the installed font: 63 characters at least as
  // wide as a digit, plus the sample and 16.
  EXPECT_GE(wide.columnWidths[1], wide.digitWidth * 63 + wide.sampleWidth + 16);
  // The window grows by exactly what the second column gained, so no other width may depend on the
  // long name.
  EXPECT_EQ(wide.window.width() - plain.window.width(), wide.columnWidths[1] - plain.columnWidths[1]);
  EXPECT_EQ(wide.window.height(), plain.window.height());
  // Without a title the rows start at the top margin: 16 plus 19 rows of at least 18.
  EXPECT_EQ(wide.window.height(), 16 + 19 * std::max(18, wide.digitHeight + 1));
  // A title takes its height and 23 instead of the margin of 16.
  rank_->title = "地方";
  const RankLegendLayout titled = MeasureRankLegend(legend_);
  EXPECT_EQ(titled.window.height(), wide.window.height() - 16 + titled.titleHeight + 23);
}

TEST_F(RankLegendLayoutTest, PageDrawingFillsWhiteAndFramesWithThePrintPen) {
  rank_->type = RankSetting::kByUniqueValues;
  rank_->count = 2;
  // Colours are stored with red in the lowest byte, so 0x0000FF is red and 0x00FF00 is green.
  rank_->colors[0] = 0x0000FF;
  rank_->colors[1] = 0x00FF00;
  rank_->styles[0] = rank_->styles[1] = 0;
  rank_->legends[0] = "北海道";
  rank_->legends[1] = "東北";
  const RankLegendLayout layout = MeasureRankLegend(legend_);
  const QImage natural = RenderRankLegend(legend_, layout);
  EXPECT_EQ(natural.size(), layout.client);
  QImage page(600, 800, QImage::Format_RGB32);
  // Grey differs from the white ground and the black frame, which makes untouched paper
  // recognisable.
  page.fill(Qt::gray);
  {
    platform::Dc dc(&page);
    // The rectangle is the legend's place on the page in dots, and 600 the resolution from which
    // the frame's pen width is derived.
    DrawRankLegendPage(dc, legend_, layout, RECT{20, 20, 520, 720}, 600, true);
  }
  // The pen of 600 / 109 (5 dots) is centred on the edge; inside is white ground.
  EXPECT_EQ(page.pixelColor(20, 300), QColor(Qt::black));
  // A 5 dot pen centred on x = 20 covers about 18 to 22, so x = 14 is outside and must keep the
  // paper's grey.
  EXPECT_EQ(page.pixelColor(14, 300), QColor(Qt::gray));
  // Both class colours are on the page, the first above the second.
  int redRow = -1;
  int greenRow = -1;
  for (int y = 20; y < 720; ++y) {
    for (int x = 20; x < 200; ++x) {
      const QColor c = page.pixelColor(x, y);
      // Keeps only the first row in which the exact colour appears, so the order of the two
      // classes can be compared. The value -1 means it was not found.
      if (redRow < 0 && c == QColor(255, 0, 0)) redRow = y;
      if (greenRow < 0 && c == QColor(0, 255, 0)) greenRow = y;
    }
  }
  EXPECT_GE(redRow, 0);
  EXPECT_GT(greenRow, redRow);
}

// --- The graph legend ----------------------------------------------------------------------

GraphLegendContent GraphContent(const GraphSetting& graph) {
  // The content keeps a pointer to the setting, so the caller's GraphSetting must outlive it.
  // Names and ratio are worked out once here, so changing the item count, type or key values
  // afterwards calls for a new content.
  GraphLegendContent legend;
  legend.graph = &graph;
  legend.titleStyle.font.height = -13;
  legend.itemStyle.font.height = -12;
  for (int i = 0; i < graph.ItemCount(); ++i) legend.names.push_back("field" + std::to_string(i));
  legend.ratio = GraphLegendRatio(graph);
  return legend;
}

// The ratio is the middle value over the maximum, 100 / 400 = 0.25. For symbols compared by area
// the side or diameter counts, hence the square root 0.5.
TEST(GraphLegendLayout, RatiosOfTheKeyFollowTheGraphType) {
  GraphSetting g;
  g.legendMax = "400";
  g.legendMid = "100";
  const struct {
    int type;
    double ratio;
    const char* note;
  } cases[] = {{GraphSetting::kBar, 0.25, "bar heights: the values"},
               {GraphSetting::kPie, 0.5, "pie areas: the square roots"},
               {GraphSetting::kSquare, 0.5, "square areas: the square roots"}};
  for (const auto& c : cases) {
    g.type = c.type;
    EXPECT_DOUBLE_EQ(GraphLegendRatio(g), c.ratio) << c.note;
  }
  // A maximum of 0 must not be divided by; the result 0.0 leaves out the middle symbol.
  g.legendMax = "0";
  EXPECT_EQ(GraphLegendRatio(g), 0.0) << "no maximum, no middle symbol";
}

TEST(GraphLegendLayout, ItemsKeysAndTitles) {
  GraphSetting g;
  g.type = GraphSetting::kPie;
  g.count = 3;
  g.size = 20;
  g.legendMax = "300";
  g.legendMid = "75";
  g.title = "人口";
  const GraphLegendContent legend = GraphContent(g);
  const GraphLegendLayout titled = MeasureGraphLegend(legend);
  EXPECT_FALSE(titled.singleItem);
  GraphSetting untitledSetting = g;
  untitledSetting.title.clear();
  const GraphLegendLayout untitled = MeasureGraphLegend(GraphContent(untitledSetting));
  // A title costs its own height plus 8, and an empty title takes no space at all.
  EXPECT_EQ(untitled.window.height(), titled.window.height() - (titled.titleHeight + 8));
  // A fixed pie has no key: 2S + 12 less.
  GraphSetting fixed = g;
  fixed.fixed = 1;
  // With a size of 20 the key takes 2 * 20 + 12 = 52 pixels, and the rest of the layout is
  // unchanged.
  EXPECT_EQ(MeasureGraphLegend(GraphContent(fixed)).window.height(), titled.window.height() - (2 * 20 + 12));
  // One item: the single-item layout whatever the type.
  GraphSetting one = g;
  one.count = 1;
  one.type = GraphSetting::kBar;
  EXPECT_TRUE(MeasureGraphLegend(GraphContent(one)).singleItem);
  GraphSetting square = g;
  square.type = GraphSetting::kSquare;
  // Squares use the single-item layout even with three items, unlike the pie above with the same
  // count.
  EXPECT_TRUE(MeasureGraphLegend(GraphContent(square)).singleItem);
  // The single-item key is drawn in the item's colour.
  one.itemColor[0] = 0xFF0000;  // blue
  // Both colours are set alike, so the search for blue does not depend on which of them the key
  // uses.
  one.color = 0xFF0000;
  // Built anew after the colours are set and kept in a variable, since both measuring and drawing
  // need the same content.
  const GraphLegendContent oneLegend = GraphContent(one);
  const QImage picture = RenderGraphLegend(oneLegend, MeasureGraphLegend(oneLegend));
  bool blue = false;
  for (int y = 0; y < picture.height() && !blue; ++y) {
    for (int x = 0; x < picture.width() && !blue; ++x) blue = picture.pixelColor(x, y) == QColor(0, 0, 255);
  }
  EXPECT_TRUE(blue);
}

}  // namespace
