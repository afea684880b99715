// The list windows' table over a user layer: columns, cell texts, sorting, the caption and
// the work-file line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "attributes/AttrListLayout.h"
#include "attributes/AttrListSort.h"
#include "attributes/ListWindowLine.h"
#include "layers/Gen.h"
#include "tests/layers/LayerFixtures.h"
#include "tests/support/TestSupport.h"

namespace {

using layerfixtures::Box;
using layerfixtures::MakeLine;

// A point layer whose objects carry the given ids and titles (records in object order).
void MakePoints(Gen& layer, const std::vector<int>& ids, const std::vector<std::string>& titles) {
  // Object numbers start at 1, so an empty record goes in first and the record of object k + 1
  // lands at index k + 1. Without it every title would belong to the wrong object.
  layer.SetGeometryKind(kKindPoint);
  layer.Attributes().emplace_back();
  for (std::size_t k = 0; k < ids.size(); ++k) {
    GenPoint p;
    p.id = ids[k];
    p.x = 139.0 + 0.01 * static_cast<double>(k);
    p.y = 35.0;
    p.colour = static_cast<std::uint32_t>(k);
    layer.AppendPoint(p);
    GENATR r;
    // A titles list shorter than ids, even an empty one, leaves the remaining titles empty, which
    // the tie tests rely on.
    if (k < titles.size()) r.fields[kAttrTitle] = titles[k];
    layer.Attributes().push_back(r);
  }
}

std::vector<int> ObjectOrder(const std::vector<AttrListEntry>& rows) {
  std::vector<int> out;
  for (const AttrListEntry& r : rows) out.push_back(r.objectIndex);
  return out;
}

// The rows are collected afresh on each call, so a sort starts from object order and not from the
// result of an earlier sort. Ties could not be checked otherwise.
std::vector<AttrListEntry> SortedBy(const Gen& layer, int column, bool ascending) {
  std::vector<AttrListEntry> rows;
  CollectListEntries(layer, false, rows);
  SortListRows(layer, rows, column, ascending);
  return rows;
}

TEST(AttrListColumns, HeadingsAndCountsByKind) {
  Gen points, lines, polygons, texts, road, special;
  layerfixtures::MakePointLayer(points);
  layerfixtures::MakeLineLayer(lines);
  layerfixtures::MakePolygonLayer(polygons);
  texts.SetGeometryKind(kKindText);
  road.SetGeometryKind(kKindLine);
  road.SetAttributeLayout(kAttributeLayoutRoad);
  special.SetGeometryKind(kKindPolygon);
  // Layout 3 on a polygon layer has as many columns as the standard polygon layout, 17, but opens
  // in a wider window (1320 below).
  special.SetAttributeLayout(3);
  EXPECT_EQ(AttrListColumns(points).size(), 13u);
  EXPECT_EQ(AttrListColumns(lines).size(), 14u);
  EXPECT_EQ(AttrListColumns(polygons).size(), 17u);
  EXPECT_EQ(AttrListColumns(texts).size(), 2u);
  EXPECT_EQ(AttrListColumns(road).size(), 17u);
  EXPECT_EQ(AttrListColumns(special).size(), 17u);
  EXPECT_STREQ(AttrListColumns(points)[12].heading, "記号");
  EXPECT_STREQ(AttrListColumns(lines)[13].heading, "距離(m)");
  EXPECT_STREQ(AttrListColumns(polygons)[15].heading, "面積(m2)");
  EXPECT_STREQ(AttrListColumns(texts)[1].heading, "注記");
  EXPECT_EQ(AttrListColumns(texts)[1].width, 150);
  EXPECT_STREQ(AttrListColumns(road)[2].heading, "路線番号");
  EXPECT_TRUE(AttrListColumns(road)[2].rightAligned);

  EXPECT_EQ(AttrListInitialSize(points).width, 680);
  // Width follows the layout and not the number of columns: the road list and the special list
  // both have 17 columns, yet open at 920 and 1320.
  EXPECT_EQ(AttrListInitialSize(road).width, 920);
  EXPECT_EQ(AttrListInitialSize(special).width, 1320);
  EXPECT_EQ(AttrListInitialSize(texts).width, 200);
  EXPECT_EQ(AttrListInitialSize(texts).height, 400);
}

TEST(AttrListCells, StandardRoadAndTextCells) {
  Gen lines;
  lines.SetGeometryKind(kKindLine);
  lines.AppendLine(MakeLine(7, {{139.0, 35.0}, {140.0, 35.0}}, 0xFF, 12));
  // The length is overwritten after the append with a figure that does not match the geometry. The
  // cell "1,234,567" therefore shows that the list prints the stored length and does not measure
  // the line again.
  lines.Line(1).length = 1234567.4;
  lines.Attributes().emplace_back();
  GENATR r;
  r.fields[kAttrTitle] = "国道";
  r.fields[kAttrUpdateDate] = "2024/05/06";
  lines.Attributes().push_back(r);
  std::vector<AttrListEntry> rows;
  CollectListEntries(lines, false, rows);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(AttrListCellText(lines, rows[0], 0), "1");
  EXPECT_EQ(AttrListCellText(lines, rows[0], 1), "7");
  EXPECT_EQ(AttrListCellText(lines, rows[0], 2), "国道");
  EXPECT_EQ(AttrListCellText(lines, rows[0], 10), "2024/05/06");
  // Colour is printed as a decimal number: 0xFF becomes 255, and 0x10 in the road case below
  // becomes 16.
  EXPECT_EQ(AttrListCellText(lines, rows[0], 11), "255");
  EXPECT_EQ(AttrListCellText(lines, rows[0], 12), "12");
  EXPECT_EQ(AttrListCellText(lines, rows[0], 13), "1,234,567");
  // A line layer has columns 0 to 13, so 14 is the first one past the end. It gives an empty text
  // and not an error.
  EXPECT_EQ(AttrListCellText(lines, rows[0], 14), "");
  EXPECT_EQ(AttrListCellText(lines, AttrListEntry{1, 5, 0}, 1), "");  // no such object

  // The road-route layout over the same nine texts.
  Gen road;
  road.SetGeometryKind(kKindLine);
  road.SetAttributeLayout(kAttributeLayoutRoad);
  road.AppendLine(MakeLine(3, {{139.0, 35.0}, {140.0, 35.0}}, 0x10, 2));
  road.Line(1).length = 2500.6;
  road.Attributes().emplace_back();
  GENATR rr;
  rr.fields[0] = "70123";
  rr.fields[1] = "国道一号";
  // One text feeds three columns: it is split at the commas into columns 9, 10 and 11, and a part
  // that is not there leaves its cell empty.
  rr.fields[5] = "10,20";
  rr.fields[6] = "通称２";
  road.Attributes().push_back(rr);
  CollectListEntries(road, false, rows);
  struct Case {
    int column;
    const char* text;
    const char* note;
  };
  const Case cases[] = {
      {2, "12", "70123 mod 10000 = 123, / 10"},
      {3, "70123", "the identifier itself"},
      {4, "国道一号", "second text"},
      {6, "2,501", "length rounded with commas"},
      {9, "10", "first shared route"},
      {10, "20", "second shared route"},
      {11, "", "no third value"},
      {13, "通称２", "seventh text"},
      {15, "16", "colour"},
      {16, "2", "line style"},
  };
  for (const Case& c : cases) EXPECT_EQ(AttrListCellText(road, rows[0], c.column), c.text) << c.note;
  // 69999 is not reduced modulo 10000 the way 70123 is. It only loses its last digit, giving 6999,
  // where the reduction would have given 999. A text that is no number reads as 0.
  EXPECT_EQ(RoadRouteNumber("69999"), 6999);
  EXPECT_EQ(RoadRouteNumber("abc"), 0);

  Gen texts;
  layerfixtures::MakeTextLayer(texts);
  CollectListEntries(texts, false, rows);
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(AttrListCellText(texts, rows[0], 1), texts.Attributes()[1].fields[kAttrTitle]);
}

TEST(AttrListSort, TiesKeepObjectOrderAndReverseWhenDescending) {
  Gen layer;
  // Colours 0..5 by object; ids with ties: objects 1, 3, 5 share id 7, objects 2, 4 id 3.
  MakePoints(layer, {7, 3, 7, 3, 7, 1}, {});
  EXPECT_EQ(ObjectOrder(SortedBy(layer, 1, true)), (std::vector<int>{6, 2, 4, 1, 3, 5}));
  // Descending is the exact reverse of ascending, ties included. A stable descending sort would
  // give 1, 3, 5, 2, 4, 6 instead, so sorting with a flipped comparison breaks this test.
  EXPECT_EQ(ObjectOrder(SortedBy(layer, 1, false)), (std::vector<int>{5, 3, 1, 4, 2, 6}));
  // Equal empty titles: object order, and its reverse.
  EXPECT_EQ(ObjectOrder(SortedBy(layer, 2, true)), (std::vector<int>{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(ObjectOrder(SortedBy(layer, 2, false)), (std::vector<int>{6, 5, 4, 3, 2, 1}));
  // Row numbers stay with their rows.
  const std::vector<AttrListEntry> rows = SortedBy(layer, 1, false);
  // MakePoints rows are collected in object order, so row number and object index start out equal.
  // They must still be equal after the sort, which moves whole entries and does not renumber them.
  for (const AttrListEntry& r : rows) EXPECT_EQ(r.row, r.objectIndex);
  // A column outside the list changes nothing.
  EXPECT_EQ(ObjectOrder(SortedBy(layer, 13, false)), (std::vector<int>{1, 2, 3, 4, 5, 6}));
  // The point list has columns 0 to 12, so 13 and -1 lie just outside on either side. Descending
  // is asked for on purpose: the rows must not even be reversed.
  EXPECT_EQ(ObjectOrder(SortedBy(layer, -1, false)), (std::vector<int>{1, 2, 3, 4, 5, 6}));
}

TEST(AttrListSort, NumericTextFieldsWithEmptyValues) {
  Gen layer;
  // The comma in "1,200" is a thousands separator. Read as 1200 it sorts after "10"; if reading
  // stopped at the comma, object 5 would come between 0.5 and 10.
  MakePoints(layer, {1, 2, 3, 4, 5, 6}, {"10", "", "-3", "0", "1,200", "0.5"});
  // Empty counts as 1e-12: after zero and the negatives, before the positives.
  EXPECT_EQ(ObjectOrder(SortedBy(layer, 2, true)), (std::vector<int>{3, 4, 2, 6, 1, 5}));
  EXPECT_EQ(ObjectOrder(SortedBy(layer, 2, false)), (std::vector<int>{5, 1, 6, 2, 4, 3}));
  // One value that is no number turns the field into text: byte order.
  layer.Attributes()[6].fields[kAttrTitle] = "x";
  // The whole column changes its comparison, not just the row with "x". The empty text now comes
  // first, and "1,200" goes before "10" because a comma is a lower byte than the digit 0.
  EXPECT_EQ(ObjectOrder(SortedBy(layer, 2, true)), (std::vector<int>{2, 3, 4, 5, 1, 6}));
}

TEST(AttrListSort, DatesSortAsDatesWhenNotNumeric) {
  Gen layer;
  MakePoints(layer, {1, 2, 3, 4}, {});
  const char* dates[] = {"2024/10/1", "2024/9/30", "2023/12/31", "2024/10/01"};
  for (int i = 1; i <= 4; ++i) {
    layer.Attributes()[i].fields[kAttrRegistrationDate] = dates[i - 1];
    layer.Attributes()[i].fields[kAttrUpdateDate] = dates[i - 1];
    layer.Attributes()[i].fields[kAttrRegistrant] = dates[i - 1];
  }
  // As dates, 2024/9/30 precedes 2024/10/1 although its text is greater. Objects 1 and 4 hold the
  // same day written with and without a leading zero, so they tie and keep object order.
  EXPECT_EQ(ObjectOrder(SortedBy(layer, 3, true)), (std::vector<int>{3, 2, 1, 4}));
  EXPECT_EQ(ObjectOrder(SortedBy(layer, 10, true)), (std::vector<int>{3, 2, 1, 4}));
  // The same texts in the registrant column sort as texts ("/1" before "/9").
  EXPECT_EQ(ObjectOrder(SortedBy(layer, 4, true)), (std::vector<int>{3, 4, 1, 2}));
}

TEST(AttrListSort, TextOrderIsCp932ByteOrder) {
  // The expected order comes from outside tools and not from a list written by hand, so the test
  // is skipped where they are missing.
  if (!testsupport::HaveTool("iconv") || !testsupport::HaveTool("sort")) GTEST_SKIP() << "no iconv";
  // Hiragana, katakana, half-width katakana, kanji, full-width forms, symbols CP932 has
  // and plain ASCII: their UTF-8 order differs from their CP932 order.
  const std::vector<std::string> titles = {
      "あいう", "アイウ", "ｱｲｳ", "漢字", "亜", "～", "㎡", "ＡＢＣ", "abc", "ABC", "",
      "あい", "ー", "①", "Ω", "α", "表", "能", "ソ", "ｰ", "Zeta", "z", "〒", "÷"};
  Gen layer;
  std::vector<int> ids(titles.size());
  for (std::size_t k = 0; k < ids.size(); ++k) ids[k] = static_cast<int>(k + 1);
  MakePoints(layer, ids, titles);
  std::string input;
  for (const std::string& t : titles) input += t + "\n";
  // LC_ALL=C makes sort compare raw bytes, and it runs between the two conversions so that those
  // bytes are CP932. The result is turned back to UTF-8 to match the titles held by the layer. All
  // titles differ, so the treatment of ties cannot affect the comparison.
  const testsupport::CommandResult sorted = testsupport::Run(
      {"sh", "-c", "iconv -f UTF-8 -t CP932 | LC_ALL=C sort | iconv -f CP932 -t UTF-8"}, input);
  ASSERT_EQ(sorted.exitCode, 0);
  std::string ours;
  for (const AttrListEntry& r : SortedBy(layer, 2, true)) {
    ours += std::string(layer.Attributes()[static_cast<std::size_t>(r.objectIndex)].fields[kAttrTitle]) + "\n";
  }
  EXPECT_EQ(ours, sorted.out);
}

TEST(AttrListSort, MeasuresStylesAndTextLayers) {
  Gen polygons;
  polygons.SetGeometryKind(kKindPolygon);
  const double areas[] = {50.0, -1.0, 20.0};
  for (int k = 0; k < 3; ++k) {
    GenPolygon p;
    p.id = 3 - k;
    // The boundary line is appended first because the polygon refers to it by the index that
    // AppendLine returns.
    p.lines = {polygons.AppendLine(MakeLine(0, Box(k, 0, k + 1, 1)))};
    p.fillCode = k == 1 ? 9 : 2;
    p.area = areas[k];
    p.perimeter = 10.0 * (3 - k);
    polygons.UpdatePolygonExtent(polygons.AppendPolygon(p));
  }
  layerfixtures::AddRecords(polygons, 3, "面");
  // The area -1 sorts as an ordinary number, below 20 and 50, so object 2 comes first.
  EXPECT_EQ(ObjectOrder(SortedBy(polygons, 15, true)), (std::vector<int>{2, 3, 1}));
  EXPECT_EQ(ObjectOrder(SortedBy(polygons, 16, true)), (std::vector<int>{3, 2, 1}));
  // Fill codes are 2, 9, 2. Object 2 leads, and the tied objects 1 and 3 come out reversed, as in
  // the other descending sorts.
  EXPECT_EQ(ObjectOrder(SortedBy(polygons, 12, false)), (std::vector<int>{2, 3, 1}));
  EXPECT_EQ(ObjectOrder(SortedBy(polygons, 1, true)), (std::vector<int>{3, 2, 1}));

  Gen texts;
  texts.SetGeometryKind(kKindText);
  texts.Attributes().emplace_back();
  for (const char* t : {"b", "a", "c"}) {
    GenText text;
    texts.AppendText(text);
    texts.Attributes().push_back(layerfixtures::Record(t));
  }
  EXPECT_EQ(ObjectOrder(SortedBy(texts, 1, true)), (std::vector<int>{2, 1, 3}));
  EXPECT_EQ(ObjectOrder(SortedBy(texts, 0, false)), (std::vector<int>{3, 2, 1}));
}

TEST(AttrListSort, RoadLayoutBreaksTiesByRouteIdentifier) {
  Gen road;
  road.SetGeometryKind(kKindLine);
  road.SetAttributeLayout(kAttributeLayoutRoad);
  road.Attributes().emplace_back();
  // Route identifiers and shared routes; the style ties are broken by the identifier.
  const char* ids[] = {"70020", "120", "30", "x"};
  const char* shared[] = {"5,9", "", "7", "5"};
  for (int k = 0; k < 4; ++k) {
    road.AppendLine(MakeLine(k + 1, {{0, 0}, {1, 1}}, 1, 1));
    GENATR r;
    r.fields[0] = ids[k];
    r.fields[5] = shared[k];
    road.Attributes().push_back(r);
  }
  // Style 1 is equal everywhere: identifier order (x reads 0), then reversed.
  EXPECT_EQ(ObjectOrder(SortedBy(road, 15, true)), (std::vector<int>{4, 3, 2, 1}));
  // The identifier tie-break is reversed together with the column, so descending is again the
  // mirror image of ascending.
  EXPECT_EQ(ObjectOrder(SortedBy(road, 15, false)), (std::vector<int>{1, 2, 3, 4}));
  // Route numbers as shown: 2, 12, 3, 0.
  EXPECT_EQ(ObjectOrder(SortedBy(road, 2, true)), (std::vector<int>{4, 1, 3, 2}));
  // First shared route: 5, 0, 7, 5 (ties by identifier: "x" 0 before 70020).
  EXPECT_EQ(ObjectOrder(SortedBy(road, 9, true)), (std::vector<int>{2, 4, 1, 3}));
}

TEST(AttrListCaption, TotalsAndTheirUnits) {
  struct Case {
    int kind;
    int selected;
    // For polygons this value is the perimeter. From 1,000,000 m it is shown in km, divided by
    // 1000, so 2500000 gives 2,500km.
    double length;
    // A negative area stands for one that cannot be measured. Large areas are divided by
    // 1,000,000: 3000000000 gives 3,000k㎡, while 999999999 stays in ㎡.
    double area;
    const char* caption;
    const char* note;
  };
  const Case cases[] = {
      {kKindPoint, 2, 0, 0, "属性情報  a  [ 2/9 選択 ]", "points have no totals"},
      {kKindLine, 0, 5, 0, "属性情報  a  [ 0/9 選択 ]", "no totals without a selected row"},
      {kKindLine, 1, 999999.4, 0, "属性情報  a  [ 1/9 選択 ]   距離 999,999m", "below the threshold"},
      {kKindLine, 1, 1000000.0, 0, "属性情報  a  [ 1/9 選択 ]   距離 1,000km", "exactly 1,000,000 m"},
      {kKindPolygon, 2, 1500.0, -1.0, "属性情報  a  [ 2/9 選択 ]   面積集計不可   周長 1,500m",
       "an area that cannot be measured"},
      {kKindPolygon, 2, 2500000.0, 999999999.0,
       "属性情報  a  [ 2/9 選択 ]   面積 999,999,999㎡   周長 2,500km", "square metres, km"},
      {kKindPolygon, 2, 10.0, 3000000000.0, "属性情報  a  [ 2/9 選択 ]   面積 3,000k㎡   周長 10m",
       "square kilometres"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FormatAttrListCaption("a", c.kind, c.selected, 9, c.length, c.area), c.caption) << c.note;
  }
}

TEST(AttrListCaption, FromTheLayersSelection) {
  Gen layer;
  layer.SetGeometryKind(kKindPolygon);
  for (int k = 0; k < 2; ++k) {
    GenPolygon p;
    p.id = k + 1;
    p.lines = {layer.AppendLine(MakeLine(0, Box(k, 0, k + 1, 1)))};
    // A single unmeasurable area makes the whole area total unavailable; the caption must not show
    // 100 - 1 = 99. The perimeters are still added, and 2 x 600000 m passes the km threshold and
    // gives 1,200km.
    p.area = k == 0 ? 100.0 : -1.0;
    p.perimeter = 600000.0;
    p.state = kStateSelected;
    layer.UpdatePolygonExtent(layer.AppendPolygon(p));
  }
  layerfixtures::AddRecords(layer, 2, "面");
  layer.SetDisplayName("x.gen （面）");
  EXPECT_EQ(FormatAttrListCaption(layer, 2), "属性情報  x.gen （面）  [ 2/2 選択 ]   面積集計不可   周長 1,200km");
}

TEST(ListWindowLine, WritesAndReadsBack) {
  ListWindowLine line;
  line.visible = 1;
  line.left = -10;
  line.top = 20;
  line.right = 700;
  line.bottom = 220;
  line.widths = {30, 50, 100};
  line.sortColumn = 2;
  line.ascending = 0;
  line.check1021 = 1;
  line.check1022 = 0;
  line.order = {2, 0, 1};
  const std::string text = FormatListWindowLine(kAtrListWndKey, line);
  // The values are visibility, four window edges, the column count n, n widths, sort column,
  // direction, the two checks and n order entries: 2n + 10 in all, here 16.
  EXPECT_EQ(text, "AtrListWnd=1,-10,20,700,220,3,30,50,100,2,0,1,0,2,0,1\n");
  ListWindowLine back;
  // The reader takes the values only, so the 11 characters of "AtrListWnd=" are cut off. The line
  // break at the end stays in and must not spoil the last order entry.
  ASSERT_TRUE(ReadListWindowLine(text.substr(11), kAtrListWndMaxValues, kAtrListWndMinValuesAbove, back));
  EXPECT_EQ(back.widths, line.widths);
  EXPECT_EQ(back.order, line.order);
  // The test does not set hasSort or hasChecks before writing. The reader sets them to tell which
  // optional parts it found.
  EXPECT_TRUE(back.hasSort);
  EXPECT_TRUE(back.hasChecks);
  EXPECT_EQ(back.sortColumn, 2);
  EXPECT_EQ(back.ascending, 0);
  EXPECT_EQ(back.check1021, 1);
  EXPECT_EQ(back.left, -10);
}

TEST(ListWindowLine, ShortAndHostileLines) {
  struct Case {
    const char* values;
    bool taken;
    bool sort;
    bool checks;
    std::size_t order;
    const char* note;
  };
  const Case cases[] = {
      {"1,0,0,10,10,3,30,50,100", false, false, false, 0, "n = 3 with 9 values"},
      {"1,0,0,10,10,3,30,50,100,1,1", true, true, false, 0, "11 values: sorted, no checks"},
      {"1,0,0,10,10,3,30,50,100,1,1,1,1", true, true, true, 0, "13 values: checks, no order"},
      {"1,0,0,10,10,3,30,50,100,1,1,1,1,2,1", true, true, true, 0, "an order cut short"},
      {"1,0,0,10,10,99,1,2,3,4,5,6,7", false, false, false, 0, "more widths than values"},
      {"1,0,0,10,10,-2,1,2,3,4,5,6,7", false, false, false, 0, "a negative count"},
      {"1,0,0,10,10,999999999999,1,2,3,4,5,6", false, false, false, 0, "a huge count"},
      {"", false, false, false, 0, "nothing"},
  };
  for (const Case& c : cases) {
    // A new line for each case keeps flags and order entries of the previous case from leaking
    // into the next.
    ListWindowLine line;
    const bool taken = ReadListWindowLine(c.values, kAtrListWndMaxValues, kAtrListWndMinValuesAbove, line);
    EXPECT_EQ(taken, c.taken) << c.note;
    // For a refused line only the return value is checked; the contents of the line are left open.
    if (!taken) continue;
    EXPECT_EQ(line.hasSort, c.sort) << c.note;
    EXPECT_EQ(line.hasChecks, c.checks) << c.note;
    EXPECT_EQ(line.order.size(), c.order) << c.note;
  }
  // At most 80 values are looked at: a line of 40 columns has no room for its order.
  std::string wide = "1,0,0,10,10,40";
  // The 84 values are 40 widths, 2 for the sort, 2 checks and 40 order entries. With the six in
  // front that makes 90. A limit of 80 leaves just 30 for the order, so it is dropped while the
  // widths survive.
  for (int k = 0; k < 40 * 2 + 4; ++k) wide += ",1";
  ListWindowLine line;
  ASSERT_TRUE(ReadListWindowLine(wide, kAtrListWndMaxValues, kAtrListWndMinValuesAbove, line));
  EXPECT_EQ(line.widths.size(), 40u);
  EXPECT_TRUE(line.order.empty());
  // The joined-table list looks at many more.
  ASSERT_TRUE(ReadListWindowLine(wide, kCsvListWndMaxValues, kCsvListWndMinValuesAbove, line));
  // The same text now yields its complete order, so the limit passed in was the sole reason for
  // losing it above.
  EXPECT_EQ(line.order.size(), 40u);
}

}  // namespace
