/*
 * Holds the mark tables, the lookup that turns a code into a page and cell, and the vector shapes
 * to values written out by hand. A strip's table supplies the rows of one page, and FindMark
 * searches those rows by code. Alias codes take another way: their position in an alias table
 * becomes the cell on page 14, 15 or 16. The shape tests read point lists in which a special end
 * point closes each figure. The table and shape tests need no manager; the lookup tests share one.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "draw/MarkManager.h"
#include "draw/MarkTables.h"

namespace {

// One manager for the whole program: building it draws every strip.
MarkManager& Marks() {
  // Built on the first call, so a run limited to the table and shape tests does not draw the
  // strips.
  static MarkManager marks;
  return marks;
}

TEST(MarkTables, EveryStripHasItsRowCountAndItsCodesInItsFamily) {
  struct Case {
    int strip;
    int page;
    int rows;
    int low;
    int high;
  };
  // The family table: codes, page, strip and cell count of each family.
  static const Case kCases[] = {
      {821, 0, 39, 1, 39},          {823, 12, 30, 1002, 1094},   {824, 13, 44, 1106, 1307},
      {825, 1, 92, 2001, 2841},     {826, 2, 65, 3001, 3236},    {827, 3, 62, 3501, 3843},
      {828, 4, 88, 4001, 4991},     {829, 5, 77, 5001, 5253},    {830, 6, 75, 5301, 5833},
      {831, 7, 109, 6001, 6782},    {832, 8, 77, 7001, 7462},    {833, 9, 14, 7501, 7631},
      {834, 10, 31, 8001, 8162},    {835, 11, 105, 8501, 9202},  {836, 14, 80, 10001, 10420},
      {837, 15, 99, 10101, 10199},  {838, 16, 99, 10301, 10399},
  };
  // Declared outside the loop so that a code repeated in another strip is caught too. The range
  // checks cannot do this: the range of strip 836, 10001 to 10420, encloses those of 837 and 838.
  std::set<int> seen;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.strip);
    EXPECT_EQ(MarkPageOfStrip(c.strip), c.page);
    EXPECT_EQ(MarkStripOfPage(c.page), c.strip);
    const auto& rows = MarkStripTable(c.strip);
    EXPECT_EQ(static_cast<int>(rows.size()), c.rows);
    for (const MarkRow& row : rows) {
      EXPECT_GE(row.code, c.low);
      EXPECT_LE(row.code, c.high);
      EXPECT_TRUE(seen.insert(row.code).second) << "code in two tables: " << row.code;
      EXPECT_NE(std::string(row.name), "");
    }
  }
  // 822 lies between two strips in use but has no family, and 17 is one past the last page. The
  // page lookup answers -1 because 0 is a real page, while the strip lookup can use 0 for none.
  EXPECT_TRUE(MarkStripTable(822).empty());
  EXPECT_EQ(MarkPageOfStrip(822), -1);
  EXPECT_EQ(MarkStripOfPage(17), 0);
}

// Cells count from 0, so the 39 rows of strip 821 end at cell 38. Most cases sit at the ends of
// runs, where a missing or extra row shows up as a shift. In strip 835 the 20 numbered points fill
// cells 13 to 32, the 26 letters 33 to 58, and their 46 partners 59 to 104.
TEST(MarkTables, RowsAndNamesAsListed) {
  struct Case {
    int strip;
    int cell;
    int code;
    const char* name;
  };
  static const Case kCases[] = {
      {821, 0, 1, "icon_p01"},
      {821, 38, 39, "icon_p39"},
      {823, 0, 1002, "三角点"},
      {823, 29, 1094, "坑口"},
      {824, 31, 1204, "ﾃﾞﾊﾟｰﾄ・ｽｰﾊﾟｰﾏｰｹｯﾄ"},
      {825, 1, 2002, "県庁"},
      {825, 91, 2841, "階段"},
      {828, 87, 4991, "その他の店"},
      {831, 108, 6782, "星"},
      {832, 0, 7001, "草木が茂り見えにくい場所"},
      {832, 40, 7461, "陸橋"},
      // The first part lists 41 codes (the run 7311-7314 included), then the 36 partners.
      {832, 41, 7002, "草木が茂り見えにくい場所"},        // partner named as code minus 1
      {832, 66, 7342, "通行の妨げになる障害物がある場所"},  // the one partner named apart
      {832, 76, 7462, "陸橋"},
      {835, 13, 9011, "ポイント１"},
      {835, 32, 9201, "ポイント２０"},
      {835, 33, 8611, "ポイントＡ"},
      {835, 58, 8861, "ポイントＺ"},
      {835, 59, 9012, "ポイント１"},
      {835, 104, 8862, "ポイントＺ"},
      {836, 0, 10001, "集団施設地区"},
      {836, 39, 10055, "自然再生施設"},
      {836, 40, 10201, "自転車道1"},
      {836, 79, 10420, "船舶運送施設等20"},
      {837, 98, 10199, "車道等99"},
      {838, 0, 10301, "歩道1"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.code);
    const auto& rows = MarkStripTable(c.strip);
    // Fatal, since the next lines index the vector without a check of their own.
    ASSERT_LT(c.cell, static_cast<int>(rows.size()));
    EXPECT_EQ(rows[static_cast<std::size_t>(c.cell)].code, c.code);
    EXPECT_STREQ(rows[static_cast<std::size_t>(c.cell)].name, c.name);
  }
}

// Order matters as much as content here, because FindMark uses an alias's position as its cell. A
// row inserted in the middle would give every later alias the picture of its neighbour.
TEST(MarkTables, AliasTablesHaveTheirRowsInOrder) {
  EXPECT_EQ(StylePointAliasTable().size(), 11u);
  EXPECT_EQ(BaseMapAliasTable().size(), 172u);
  EXPECT_EQ(SurveyAliasTable().size(), 78u);
  struct Case {
    const std::vector<MarkRow>* table;
    int position;
    int code;
    const char* name;
  };
  const Case cases[] = {
      {&StylePointAliasTable(), 0, 0, "style_pnt00"},
      {&StylePointAliasTable(), 10, 110, "style_pnt10"},
      {&BaseMapAliasTable(), 0, 12201, "togo2201"},
      {&BaseMapAliasTable(), 122, 101220, "burk101220"},
      {&BaseMapAliasTable(), 171, 701920, "burk701920"},
      {&SurveyAliasTable(), 0, 30621, "gsi0621"},
      {&SurveyAliasTable(), 27, 43200, "gsi43200"},
      {&SurveyAliasTable(), 77, 48105, "gsi48105"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ((*c.table)[static_cast<std::size_t>(c.position)].code, c.code);
    EXPECT_STREQ((*c.table)[static_cast<std::size_t>(c.position)].name, c.name);
  }
}

// Traces the alias rule to its limit: 23615 has position 98 and page 15 has 99 rows, so it lands
// on the last cell, that of 10199. The next alias has position 99 and finds nothing, although it
// is listed.
TEST(MarkManager, FindMarkAsACaseTable) {
  struct Case {
    int code;
    int page;
    int cell;
    const char* note;
  };
  static const Case kCases[] = {
      {9011, 11, 13, "ポイント１ follows the 13 rows before the series"},
      {9000, -1, -1, "inside the walking range but unlisted"},
      {10002, -1, -1, "gap in the park-plan facilities"},
      {101, 14, 1, "old point style: the picture of 10005"},
      {0, 14, 0, "style_pnt00"},
      {110, 14, 10, "last style code"},
      {111, -1, -1, "style code without a row; no other table is tried"},
      {100, -1, -1, "style range but unlisted"},
      {12201, 15, 0, "first base-map alias"},
      {30621, 16, 0, "first survey alias"},
      {23615, 15, 98, "base-map alias position 98"},
      {23616, -1, -1, "base-map alias position 99 is beyond page 15"},
      {701920, -1, -1, "last base-map alias, position 171"},
      {48105, 16, 77, "last survey alias"},
      {1, 0, 0, "first simple icon"},
      {39, 0, 38, "last simple icon"},
      {40, -1, -1, "below 1000 but not an icon"},
      {1002, 12, 0, "buildings"},
      {1307, 13, 43, "other base-map symbols"},
      {2841, 1, 91, "public"},
      {3236, 2, 64, "transport"},
      {3843, 3, 61, "tourism"},
      {4991, 4, 87, "commerce"},
      {5253, 5, 76, "animals"},
      {5833, 6, 74, "plants"},
      {6782, 7, 108, "other"},
      {7002, 8, 41, "first partner code, after the 41 listed first"},
      {7631, 9, 13, "barrier-free"},
      {8162, 10, 30, "disaster prevention"},
      {8862, 11, 104, "walking, last row"},
      {10001, 14, 0, "vector facility"},
      {10420, 14, 79, "last row of page 14"},
      {10101, 15, 0, "roads"},
      {10199, 15, 98, "roads"},
      {10100, -1, -1, "road range but unlisted"},
      {10301, 16, 0, "footpaths"},
      {10500, -1, -1, "base-map range, not in the alias table"},
      {50000, -1, -1, "base-map range, not in the alias table"},
      {800000, -1, -1, "beyond every family"},
      {-5, -1, -1, "negative"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.note);
    // A value that is neither a cell nor -1, so the check on misses proves that FindMark writes -1
    // itself rather than leaving the variable alone.
    int cell = 12345;
    EXPECT_EQ(Marks().FindMark(c.code, &cell), c.page < 0 ? -1 : c.page) << c.code;
    EXPECT_EQ(cell, c.cell) << c.code;
  }
  // The cell pointer is optional; a caller that wants only the page passes null.
  EXPECT_EQ(Marks().FindMark(1, nullptr), 0);
}

// The result is the row on the page, not the alias row: 101 has position 1 in the style table, and
// cell 1 of page 14 holds 10005. A code that FindMark cannot place gives null.
TEST(MarkManager, FindPageRowGivesTheRowAnAliasNames) {
  const MarkRow* row = Marks().FindPageRow(101);
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->code, 10005);
  EXPECT_STREQ(row->name, "広場");
  row = Marks().FindPageRow(12201);
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->code, 10101);
  EXPECT_EQ(Marks().FindPageRow(9000), nullptr);
}

TEST(MarkManager, MarkFamiliesAndVectorColours) {
  struct Case {
    int code;
    bool vector;
    bool style;
    std::uint32_t colour;
  };
  using platform::Rgb;
  // Pairs such as 10049 and 10050 stand on both sides of a colour change. The colour does not tell
  // whether a code is a vector mark: 10000 gets the same one as 10001 but is outside the range.
  static const Case kCases[] = {
      {10001, true, false, Rgb(242, 70, 34)},  {10049, true, false, Rgb(242, 70, 34)},
      {10050, true, false, Rgb(82, 150, 68)},  {10099, true, false, Rgb(82, 150, 68)},
      {10100, true, false, Rgb(242, 70, 34)},  {10199, true, false, Rgb(242, 70, 34)},
      {10200, true, false, Rgb(180, 124, 68)}, {10300, true, false, Rgb(45, 160, 60)},
      {10400, true, false, Rgb(24, 152, 234)}, {10499, true, false, Rgb(24, 152, 234)},
      {10500, false, false, Rgb(0, 0, 0)},     {10000, false, false, Rgb(242, 70, 34)},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(IsVectorMarkCode(c.code), c.vector);
    EXPECT_EQ(GetVectorMarkColor(c.code), c.colour);
  }
  // Style codes are 0 and 100 to 999. The test goes by range, not by listing: 100 passes although
  // FindMark has no row for it.
  EXPECT_TRUE(IsStylePointCode(0));
  EXPECT_TRUE(IsStylePointCode(100));
  EXPECT_TRUE(IsStylePointCode(999));
  EXPECT_FALSE(IsStylePointCode(99));
  EXPECT_FALSE(IsStylePointCode(1000));
  EXPECT_FALSE(IsStylePointCode(-1));
}

TEST(MarkShapes, PointAndFigureCountsOfEveryTable) {
  struct Case {
    int code;
    int points;
    int figures;
  };
  // Counts include the end points. 10001 is the outline alone, 121 points and one end point; 10005
  // has 128, so its second figure is 5 points and an end point.
  static const Case kCases[] = {
      {10001, 122, 1}, {10005, 128, 2}, {10006, 262, 6}, {10007, 133, 3}, {10008, 139, 4},
      {10009, 137, 4}, {10010, 132, 2}, {10011, 131, 2}, {10012, 130, 3}, {10013, 270, 5},
      {10014, 152, 4}, {10015, 133, 3}, {10016, 136, 4}, {10017, 131, 3}, {10018, 178, 2},
      {10019, 199, 5}, {10020, 166, 4}, {10021, 179, 5}, {10022, 137, 5}, {10030, 154, 4},
      {10031, 157, 6}, {10032, 136, 2}, {10033, 152, 5}, {10034, 162, 3}, {10035, 136, 5},
      {10036, 154, 5}, {10037, 161, 4}, {10038, 154, 6}, {10039, 160, 3}, {10040, 134, 4},
      {10041, 205, 3}, {10042, 150, 2}, {10045, 132, 3}, {10046, 387, 4}, {10047, 153, 3},
      {10051, 403, 10}, {10052, 146, 4}, {10053, 132, 2}, {10054, 133, 3}, {10055, 443, 17},
      {10101, 122, 1}, {10150, 122, 1}, {10220, 122, 1}, {10499, 122, 1},
      {10003, 0, 0},   {10100, 0, 0},   {10500, 0, 0},   {0, 0, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.code);
    const FPOINT* points = nullptr;
    const int n = GetVectorMarkShape(c.code, &points);
    // Fatal, because the loop below reads as many points as the function reported.
    ASSERT_EQ(n, c.points);
    if (n == 0) {
      EXPECT_EQ(points, nullptr);
      continue;
    }
    int figures = 0;
    // Points since the last end point. It has to be back at 0 after the loop, or the last figure
    // was left open.
    int figureLength = 0;
    for (int i = 0; i < n; ++i) {
      if (points[i].x > kShapeEndX) {
        // Every figure ends with the end point (100, 0), which asks for a stroke; a figure
        // needs at least two points.
        EXPECT_EQ(points[i].x, 100.0);
        EXPECT_EQ(points[i].y, 0.0);
        EXPECT_GE(figureLength, 2) << "figure " << figures;
        ++figures;
        figureLength = 0;
      } else {
        // 1.25 is the largest outline radius. Keeping real coordinates this small is what lets a
        // large x serve as the end mark without confusion.
        EXPECT_LE(std::abs(points[i].x), 1.25);
        EXPECT_LE(std::abs(points[i].y), 1.25);
        ++figureLength;
      }
    }
    EXPECT_EQ(figureLength, 0) << "the table ends with an end point";
    EXPECT_EQ(figures, c.figures);
    // The outline circle first: 121 points on the circle, closed, then its end point.
    const double radius = c.code == 10001 ? 1.25 : c.code >= 10101 ? 0.75 : 1.0;
    for (int i = 0; i < 121; ++i) {
      EXPECT_NEAR(std::hypot(points[i].x, points[i].y), radius, 1e-12) << i;
    }
    // Compared exactly, unlike the radius: the closing point must equal the first, not merely come
    // close through rounding.
    EXPECT_EQ(points[0], points[120]);
    EXPECT_GT(points[121].x, kShapeEndX);
  }
  const FPOINT* a = nullptr;
  const FPOINT* b = nullptr;
  GetVectorMarkShape(10101, &a);
  GetVectorMarkShape(10450, &b);
  // Compares addresses, not contents, so equal copies would fail.
  EXPECT_EQ(a, b) << "one shared table";
}

// Complements the hand-picked counts above: a row added to strips 836 to 838 without a shape fails
// here. Only the count is wanted, so the point pointer may be null.
TEST(MarkShapes, EveryListedVectorCodeHasATable) {
  for (int strip : {836, 837, 838}) {
    for (const MarkRow& row : MarkStripTable(strip)) {
      EXPECT_GT(GetVectorMarkShape(row.code, nullptr), 0) << row.code;
    }
  }
}

}  // namespace
