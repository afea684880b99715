// Object lists, list rows, column values and boxes of the user layer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <memory>

#include "common/Numbers.h"
#include "draw/GenDraw.h"
#include "layers/Gen.h"
#include "tests/layers/LayerFixtures.h"
#include "thematic/RankSetting.h"

namespace {

using layerfixtures::Box;
using layerfixtures::MakeLine;

// Three polygons (the second deleted), with styles and measures of their own.
void MakeThreePolygons(Gen& layer) {
  layer.SetGeometryKind(kKindPolygon);
  // Polygon numbers start at 1, so k = 2 makes polygon 3: id 12, a box from x = 4 to 5, fill
  // colour 0x102, area 1236.5 and perimeter 300. The tests below rely on these numbers.
  for (int k = 0; k < 3; ++k) {
    GenPolygon p;
    p.id = 10 + k;
    p.lines = {layer.AppendLine(MakeLine(0, Box(k * 2.0, 0, k * 2.0 + 1, 1)))};
    p.ringsPerRegion = {1};
    p.fillColour = 0x100 + static_cast<std::uint32_t>(k);
    p.fillCode = 3;
    p.boundaryColour = 0x20;
    p.boundaryStyle = 4;
    // The measures are set by hand and differ from those of the unit squares (1 and 4), so a test
    // that reads 1236.5 knows it got the stored value and not a calculated one.
    p.area = 1234.5 + k;
    p.perimeter = 100.0 * (k + 1);
    layer.UpdatePolygonExtent(layer.AppendPolygon(p));
  }
  layerfixtures::AddRecords(layer, 3, "面");
  // A polygon and its record carry separate states, so both are marked to keep the two in step.
  // Record 2 belongs to polygon 2.
  layer.Polygon(2).state = kStateDeleted;
  layer.Attributes()[2].state = kStateDeleted;
}

TEST(GenObjectLists, ListRowsLiveOrdinalsAndIndexes) {
  Gen layer;
  MakeThreePolygons(layer);
  layer.Polygon(3).state = kStateSelected;

  std::vector<AttrListRow> rows;
  // With false the rows cover the live polygons, selected ones included. Row numbers run on
  // without a gap while objectIndex keeps the layer's number, so polygon 3 becomes row 2.
  layer.CollectListRows(rows, false);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].row, 1);
  EXPECT_EQ(rows[1].row, 2);
  EXPECT_EQ(rows[1].objectIndex, 3);
  EXPECT_EQ(rows[1].userId, 12);
  EXPECT_EQ(rows[1].style1, 0x102);
  EXPECT_EQ(rows[1].style2, 3);
  EXPECT_EQ(rows[1].style3, 0x20);
  EXPECT_EQ(rows[1].style4, 4);
  EXPECT_DOUBLE_EQ(rows[1].measure1, 1236.5);
  EXPECT_DOUBLE_EQ(rows[1].measure2, 300.0);
  EXPECT_EQ(rows[1].selected, 1);
  // The row points at the layer's own record, not at a copy, so it must not be used after that
  // record has moved or gone.
  EXPECT_EQ(rows[1].attributes, &layer.Attributes()[3]);
  // 1236.5 lies exactly halfway and comes out as 1236, as rounding half to even gives; rounding
  // half up would give 1237.
  EXPECT_EQ(layer.FormatListColumn(14, rows[1]), std::optional<std::string>("1236"))
      << "the area rounded to whole square metres";
  EXPECT_EQ(layer.FormatListColumn(1, rows[1]), std::optional<std::string>("面3"));
  EXPECT_EQ(layer.FormatListColumn(-1, rows[1]), std::nullopt);

  // With true only selected polygons are listed. The old rows are replaced, and the numbering
  // starts again at 1.
  layer.CollectListRows(rows, true);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].row, 1);
  EXPECT_EQ(rows[0].objectIndex, 3);

  EXPECT_EQ(layer.GetLiveOrdinal(1), 1);
  EXPECT_EQ(layer.GetLiveOrdinal(2), 0) << "deleted";
  EXPECT_EQ(layer.GetLiveOrdinal(3), 2);
  EXPECT_EQ(layer.GetLiveOrdinal(4), 0) << "out of range";

  // The two sevens must disappear: the index list is replaced, not extended.
  std::vector<int> indexes{7, 7};
  EXPECT_EQ(layer.ListLiveObjects(indexes), 2);
  EXPECT_EQ(indexes, std::vector<int>({1, 3}));
  EXPECT_EQ(layer.GetSelectedIndices(indexes), 1);
  EXPECT_EQ(indexes, std::vector<int>({3}));
  EXPECT_EQ(layer.FindObjectsById(11, indexes), 0) << "the deleted one";
  EXPECT_EQ(layer.FindObjectsById(12, indexes), 1);
  std::vector<int> ids;
  EXPECT_EQ(layer.GetSelectedIds(ids), 1);
  EXPECT_EQ(ids, std::vector<int>({12}));

  EXPECT_DOUBLE_EQ(layer.GetSelectedLengthTotal(), 300.0);
  EXPECT_DOUBLE_EQ(layer.GetSelectedAreaTotal(), 1236.5);
  layer.Polygon(1).state = kStateSelected;
  // A negative area stands for one that could not be measured. Plain adding would give 1236.5 - 1
  // = 1235.5; the total has to be -1 instead, so that a partial sum is not taken for the whole.
  layer.Polygon(1).area = -1;
  EXPECT_DOUBLE_EQ(layer.GetSelectedAreaTotal(), -1.0) << "one area not measurable";
}

TEST(GenObjectLists, TextRowsCarryTheIndex) {
  Gen layer;
  layerfixtures::MakeTextLayer(layer);
  // The id of a text plays no part in these lookups: text 2 shows its index 2 as userId, the
  // search for 55 finds nothing, and even a live text has ordinal 0.
  layer.Text(2).id = 55;
  std::vector<AttrListRow> rows;
  layer.CollectListRows(rows, false);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[1].userId, 2);
  EXPECT_EQ(rows[1].style1, 0);
  EXPECT_EQ(rows[1].style2, 0);
  std::vector<int> indexes;
  EXPECT_EQ(layer.FindObjectsById(55, indexes), 0);
  EXPECT_EQ(layer.GetLiveOrdinal(1), 0);
  EXPECT_EQ(layer.FindFirstSelectedText(), nullptr);
  layer.Text(2).state = kStateSelected;
  EXPECT_EQ(layer.FindFirstSelectedText(), &layer.Text(2));
}

TEST(GenObjectLists, BoxesAndRects) {
  Gen layer;
  MakeThreePolygons(layer);
  FRECT box{9, 9, 9, 9};
  // Three polygons have the indexes 1 to 3, so both 0 and 4 are refused.
  EXPECT_FALSE(layer.GetObjectBox(box, 0));
  EXPECT_FALSE(layer.GetObjectBox(box, 4));
  EXPECT_TRUE(layer.GetObjectBox(box, 3));
  EXPECT_EQ(box, (FRECT{4, 0, 5, 1}));
  FRECT extent;
  EXPECT_FALSE(layer.GetSelectionExtent(extent));
  layer.Polygon(1).state = kStateSelected;
  layer.Polygon(3).state = kStateSelected;
  ASSERT_TRUE(layer.GetSelectionExtent(extent));
  // The union of the boxes {0, 0, 1, 1} and {4, 0, 5, 1}; the deleted polygon between them adds
  // nothing of its own.
  EXPECT_EQ(extent, (FRECT{0, 0, 5, 1}));
  std::vector<FRECT> rects;
  layer.CollectObjectRects(rects, kStateSelected);
  EXPECT_EQ(rects.size(), 2u);
  // This call adds to the list instead of replacing it: the two selected boxes stay in front and
  // the deleted polygon 2 comes third.
  layer.CollectObjectRects(rects, kStateDeleted);
  ASSERT_EQ(rects.size(), 3u);
  EXPECT_EQ(rects[2], (FRECT{2, 0, 3, 1}));

  Gen points;
  layerfixtures::MakePointLayer(points);
  EXPECT_TRUE(points.GetObjectBox(box, 2));
  EXPECT_EQ(box, (FRECT{140.0, 35.25, 140.0, 35.25}));
  Gen none;
  box = FRECT{1, 2, 3, 4};
  EXPECT_TRUE(none.GetObjectBox(box, 1)) << "a layer of no kind answers true";
  EXPECT_EQ(box, (FRECT{1, 2, 3, 4}));
}

TEST(GenObjectLists, SelectionOutline) {
  Gen layer;
  layerfixtures::MakeLineLayer(layer);
  layer.Line(2).state = kStateSelected;
  // The pair put in beforehand must vanish. A line part starts with a header, the marker and the
  // line style (3 here), followed by its vertices.
  std::vector<FPOINT> outline{{1, 1}};
  layer.CollectSelectedGeometry(outline);
  const std::vector<FPOINT> expected{{kOutlinePartMarker, 3}, {140.0, 35.0}, {140.5, 36.0}};
  EXPECT_EQ(outline, expected);

  Gen points;
  layerfixtures::MakePointLayer(points);
  points.Point(3).state = kStateSelected;
  points.CollectSelectedGeometry(outline);
  const std::vector<FPOINT> expectedPoints{{3, 3}, {140.25, 35.125}};
  EXPECT_EQ(outline, expectedPoints);

  Gen polygons;
  layerfixtures::MakePolygonLayer(polygons);
  polygons.Polygon(1).state = kStateSelected;
  polygons.CollectSelectedGeometry(outline);
  // 2 * (1 + 5) = 12 entries, which puts the second header at index 6.
  ASSERT_EQ(outline.size(), 12u) << "two rings of five vertices, each after its header";
  EXPECT_EQ(outline[0], (FPOINT{kOutlinePartMarker, 1.0}));
  EXPECT_EQ(outline[6], (FPOINT{kOutlinePartMarker, 1.0}));

  std::vector<FPOINT> vertices{{9, 9}};
  polygons.CollectLineVertices({1, 99, 2}, {{0, 2, 17}, {0}, {4}}, vertices);
  const std::vector<FPOINT> expectedVertices{{139.0, 35.0}, {139.5, 35.5}, {139.1, 35.1}};
  EXPECT_EQ(vertices, expectedVertices);
}

TEST(GenObjectLists, SelectionOutlineWithHiddenClasses) {
  Gen layer;
  layerfixtures::MakeLineLayer(layer);
  layer.Line(1).state = kStateSelected;
  layer.Line(2).state = kStateSelected;
  // A class colour of -1 marks a line that fell into no class. It drops out of the outline here
  // because unmatched objects are set to be hidden and classes are shown.
  layer.Line(1).classColour = -1;
  layer.Line(2).classColour = 0xFF;
  layer.Line(2).classLineStyle = 25;
  auto drawer = std::make_unique<GenDraw>(&layer, nullptr, nullptr);
  RankSetting rank;
  rank.unmatch = RankSetting::kHideUnmatched;
  layer.EnsureRankSetting();
  layer.SetRankSetting(rank);
  layer.SetDrawer(std::move(drawer));
  // The settings are read, changed in one flag and handed back, so the other settings keep their
  // values.
  DrawSetting settings = layer.GetDrawSettings();
  settings.thematicFlags |= DrawSetting::kClassesShown;
  layer.SetDrawSettings(settings);
  std::vector<FPOINT> outline;
  layer.CollectSelectedGeometry(outline);
  const std::vector<FPOINT> expected{{kOutlinePartMarker, 25}, {140.0, 35.0}, {140.5, 36.0}};
  EXPECT_EQ(outline, expected) << "the unclassified line left out, the other in its class style";
}

TEST(GenObjectLists, ColumnNumbersAndRanges) {
  Gen layer;
  MakeThreePolygons(layer);
  // The comma is a thousands separator: the text has to be read as 1200, not as 1.
  layer.Attributes()[1].fields[kAttrKeyword] = "1,200";
  layer.Attributes()[3].fields[kAttrKeyword] = "-7.5";
  std::vector<AttrListRow> rows;
  layer.CollectListRows(rows, false);
  EXPECT_DOUBLE_EQ(layer.GetColumnNumber(false, 4, rows[0]), 1200.0);
  EXPECT_DOUBLE_EQ(layer.GetColumnNumber(false, 0, rows[1]), 12.0);
  EXPECT_DOUBLE_EQ(layer.GetColumnNumber(false, 15, rows[1]), 300.0);
  EXPECT_EQ(layer.GetColumnNumber(false, 2, rows[1]), kNoNumber);
  EXPECT_EQ(layer.GetColumnNumber(true, 0, rows[1]), kNoNumber) << "no joined table";
  EXPECT_EQ(layer.GetColumnText(false, 4, rows[1]), std::optional<std::string>("-7.5"));

  double min = 0, max = 0;
  layer.GetColumnRange(false, 4, min, max);
  EXPECT_DOUBLE_EQ(min, -7.5);
  EXPECT_DOUBLE_EQ(max, 1200.0);
  // Values that no column holds, to show that a column without numbers leaves both variables as
  // they were.
  min = -99;
  max = 99;
  layer.GetColumnRange(false, 2, min, max);
  EXPECT_EQ(min, -99) << "no row has a number: the caller's values stay";
  EXPECT_EQ(max, 99);
}

TEST(GenObjectLists, ColumnValuesStopAfterTooMany) {
  Gen layer;
  layer.SetGeometryKind(kKindPoint);
  // Record 0 is a filler. It makes the record of a point have the same number as the point, which
  // counts from 1.
  layer.Attributes().emplace_back();
  for (int k = 0; k < 5000; ++k) {
    GenPoint p;
    p.id = k;
    p.colour = static_cast<std::uint32_t>(k);
    layer.AppendPoint(p);
    layer.Attributes().push_back(layerfixtures::Record("v" + std::to_string(k), k % 2 ? "奇" : "偶"));
  }
  std::vector<ColumnValueEntry> entries;
  std::vector<std::uint32_t> colours;
  // All 5000 titles differ, and the listing ends with the 1001st value. The colours stay parallel
  // to the entries: entry 1000 comes from the point with k = 1000.
  layer.ListColumnValues(false, 1, -1, entries, colours);
  EXPECT_EQ(entries.size(), 1001u);
  EXPECT_EQ(colours.size(), 1001u);
  EXPECT_EQ(colours[1000], 1000u);

  entries.clear();
  colours.clear();
  // The limit counts different values, not rows: 5000 points with two keywords give two entries.
  layer.ListColumnValues(false, 4, -1, entries, colours);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].first, "偶");
  EXPECT_EQ(colours, std::vector<std::uint32_t>({0, 1})) << "the colour of the first of each";

  entries.clear();
  layer.ListColumnValues2(false, kAttrKeyword, entries);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[1].first, "奇");
  EXPECT_EQ(entries[1].second, "奇");

  // Texts are cut to 63 bytes and trimmed before they are compared.
  Gen cut;
  cut.SetGeometryKind(kKindPoint);
  cut.Attributes().emplace_back();
  // 70 and 71 characters both shrink to the same 63, and the padded x equals the plain one after
  // trimming, so four points give two entries.
  const std::string longText(70, 'a');
  for (const std::string& text : {longText, longText + "b", std::string("  x\t"), std::string("x")}) {
    cut.AppendPoint(GenPoint{});
    cut.Attributes().push_back(layerfixtures::Record(text));
  }
  entries.clear();
  colours.clear();
  cut.ListColumnValues(false, 1, -1, entries, colours);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].first, std::string(63, 'a'));
  EXPECT_EQ(entries[1].first, "x");
}

}  // namespace
