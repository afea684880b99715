/*
 * Checks KbnData and KbnPointStore on records made by hand, with no file involved. Points go into
 * a store, arcs refer to them there, and polygons name their arcs by number; SetRecords then hands
 * all of it to a sheet, whose extents and label points are computed afterwards. Entry 0 of the
 * record arrays is a filler, so arcs, points and polygons are numbered from 1. Messages to the
 * user are caught by a ScopedRecordingUi and compared where they matter.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "basemaps/fgd/KbnData.h"
#include "basemaps/fgd/KbnPointStore.h"
#include "common/PointArray.h"
#include "platform/UiServices.h"

namespace {

// The arc refers to points that the store keeps, so the store, or the sheet it is moved into, must
// live as long as the arc is used. The extent is computed from the points and therefore comes
// second.
KbnArc Ring(KbnPointStore& store, const std::vector<FPOINT>& points) {
  KbnArc a;
  a.points = store.Add(points);
  a.UpdateExtent();
  return a;
}

// Five points, the last equal to the first, which the point counts further down rely on.
std::vector<FPOINT> Square(double x0, double y0, double x1, double y1) {
  return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}};
}

// A polygon sheet of the given patches (rings: exterior first); a single ring without
// patches makes a polygon of patch count 0, as the reader does.
struct SheetBuilder {
  KbnPointStore store;
  std::vector<KbnArc> arcs{KbnArc{}};
  std::vector<KbnPolygon> polygons{KbnPolygon{}};

  // A polygon with two holes in its first patch and one plain ring as its second gets patchCount
  // 2, ringsPerPatch {3, 1} and, as the first polygon, arcNumbers {1, 2, 3, 4}. The arc numbers
  // run through all patches without a break.
  void Add(const std::vector<std::vector<std::vector<FPOINT>>>& patches) {
    KbnPolygon g;
    const bool oneRing = patches.size() == 1 && patches[0].size() == 1;
    if (!oneRing) g.patchCount = static_cast<int>(patches.size());
    for (const auto& patch : patches) {
      if (!oneRing) g.ringsPerPatch.push_back(static_cast<int>(patch.size()));
      for (const auto& ring : patch) {
        // Taken before the arc is appended, so the size is the index the arc is about to get.
        g.arcNumbers.push_back(static_cast<int>(arcs.size()));
        arcs.push_back(Ring(store, ring));
      }
    }
    polygons.push_back(g);
  }
  // Moves the store out, so a builder can fill one sheet only. The polygon extents are computed
  // from the arcs and have to wait until SetRecords has placed them.
  void Fill(KbnData& sheet) {
    sheet.SetFeatureType(kKbnBldA);
    sheet.SetRecords(std::move(store), arcs, {}, polygons);
    sheet.UpdatePolygonExtents();
  }
};

TEST(KbnData, TypeIndexFollowsTheTypeTables) {
  struct Case {
    int featureType;
    const char* type;
    int index;
    const char* note;
  } const cases[] = {
      {kKbnAdmArea, "都道府県", 0, "first entry"},
      {kKbnAdmPt, "北海道総合振興局・振興局", 7, "last entry of the administrative table"},
      {kKbnCommPt, "大字・町・丁目", 4, "CommPt shares the administrative table"},
      {kKbnAdmBdry, "市区町村界", 8, "administrative boundary"},
      {kKbnCommBdry, "大字・町・丁目界", 4, ""},
      {kKbnBldA, "堅ろう無壁舎", 3, "building"},
      {kKbnBldL, "普通建物", 0, "BldL shares the building table"},
      {kKbnCntr, "凹地等高線", 1, "contour"},
      {kKbnCstline, "敷石斜坂", 10, "coast line"},
      {kKbnElevPt, "等高線構成点", 1, "elevation point"},
      {kKbnGCP, "公共基準点", 6, "control point"},
      {kKbnRailCL, "索道", 3, "railway"},
      {kKbnRdEdg, "庭園路等", 3, "road edge"},
      {kKbnWL, "一条河川", 2, "water line"},
      {kKbnRdCompt, "雨水桝", 4, "road component"},
      {kKbnWA, "河川・湖池", 5, "water area"},
      {kKbnSBArea, "その他の地域", 1, "block area"},
      {kKbnWStrA, "砂防ダム", 3, "water structure"},
      {kKbnWStrL, "透過水制", 8, "WStrL shares it"},
      {kKbnBldA, "謎の建物", 5, "no equal entry: the last index (不明)"},
      {kKbnGCP, "謎", 9, "the last control-point entry (その他の基準点)"},
      {kKbnBldA, "普通建物 ", 5, "the comparison is exact"},
      {kKbnBldA, "", 5, "an empty type"},
      {kKbnRdArea, "真幅道路", 0, "no table"},
      {kKbnRdASL, "x", 0, "no table"},
      {kKbnSBBdry, "x", 0, "no table"},
      {kKbnSBAPt, "x", 0, "no table"},
  };
  // Each case gets a new sheet and a new recorder, so a message is charged to the case that caused
  // it. A type text without an equal entry is no reason for a message.
  for (const Case& c : cases) {
    platform::ScopedRecordingUi ui;
    KbnData sheet;
    sheet.SetFeatureType(c.featureType);
    EXPECT_EQ(sheet.FindTypeIndex(c.type), c.index) << c.featureType << " " << c.note;
    EXPECT_TRUE(ui.shown().empty());
  }

  platform::ScopedRecordingUi ui;
  KbnData sheet;
  // These numbers are no feature types. Each gives index 0 and the message once, which makes three
  // in the one recorder.
  for (int bad : {0, 24, -1}) {
    sheet.SetFeatureType(bad);
    EXPECT_EQ(sheet.FindTypeIndex("都道府県"), 0) << bad;
  }
  EXPECT_EQ(ui.Texts(), std::vector<std::string>(3, "Error getTypeStr"));
}

TEST(KbnData, ControlPointAndContourClasses) {
  struct GcpCase {
    const char* text;
    int cls;
  } const gcp[] = {
      {"電子基準点", 0}, {"一等三角点", 1}, {"四等三角点", 4}, {"水準点", 5},
      {"多角点", 6},     {"GPS固定点", 7},  {"その他", 8},     {"一等水準点", 5},
      {"二等多角点", 6}, {"三角点", 8},     {"", 8},
  };
  // The grade at the start counts only for triangulation points: 一等三角点 gives 1, but 一等水準点 gives 5
  // like 水準点 alone. A triangulation point without a grade falls to the last class, 8.
  for (const GcpCase& c : gcp) EXPECT_EQ(KbnData::GcpClassOf(c.text), c.cls) << c.text;

  struct ClassCase {
    int featureType;
    int typeIndex;
    int altitudeMm;
    const char* gcpClass;
    int cls;
    const char* note;
  } const classes[] = {
      {kKbnCntr, 0, 100000, "", 0, "100.0 m is a multiple of 50 m"},
      {kKbnCntr, 1, 110000, "", 5, "110.0 m is not"},
      {kKbnCntr, 0, 99900, "", 4, "99.9 m"},
      {kKbnCntr, 2, 50700, "", 2, "50.7 m counts as 50 m"},
      {kKbnCntr, 0, -50700, "", 0, "-50.7 m counts as -50 m"},
      {kKbnCntr, 3, 0, "", 3, "sea level"},
      {kKbnCntr, 0, 49999, "", 4, "49.999 m"},
      {kKbnElevPt, 2, 12346, "", 2, "elevation points: the type index"},
      {kKbnGCP, 1, 0, "三等三角点", 3, "control points: the class text"},
      {kKbnAdmPt, 3, 0, "", 0, ""},
      {kKbnCommPt, 4, 0, "", 0, ""},
      {kKbnSBAPt, 0, 0, "", 0, ""},
      {kKbnRdASL, 0, 0, "", 0, ""},
      {kKbnSBBdry, 0, 0, "", 0, ""},
      {kKbnRdEdg, 2, 0, "", 2, "other lines: the type index"},
      {kKbnWA, 5, 0, "", 5, "polygons: the type index"},
  };
  // A contour keeps its type index when its height in whole metres is a multiple of 50, and gets 4
  // added otherwise: type 1 at 110 m gives 5. The fraction is cut towards zero, so 49.999 m counts
  // as 49 and gives 4, while -50.7 m counts as -50 and gives 0.
  for (const ClassCase& c : classes) {
    EXPECT_EQ(KbnData::DrawingClass(c.featureType, c.typeIndex, c.altitudeMm, c.gcpClass), c.cls)
        << c.note;
  }
}

TEST(KbnData, LabelPointsStayInsideTheirPolygon) {
  platform::ScopedRecordingUi ui;
  SheetBuilder b;
  // 1: a ring around a hole in the middle: the middle is refused, the third of the six
  //    horizontal samples in the ring is taken.
  b.Add({{Square(0, 0, 10, 10), Square(3, 3, 7, 7)}});
  // 2: a sliver first and a large square second: the label comes from the square, whose
  //    middle is the sixth of eleven samples.
  b.Add({{Square(0, 0, 10, 0.01)}, {Square(20, 0, 30, 10)}});
  // 3: one L-shaped ring: the middle lies outside; two samples each way, the first taken.
  b.Add({{{{0, 0}, {10, 0}, {10, 2}, {2, 2}, {2, 10}, {0, 10}, {0, 0}}}});
  // 4: a thin frame: every sample falls in the hole, the outward search finds the frame
  //    48 steps of 1/100 right of the middle.
  b.Add({{Square(0, 0, 10, 10), Square(0.25, 0.25, 9.75, 9.75)}});
  // 5, 6: rings without inside: the first point of the exterior, one warning for both.
  b.Add({{{{0, 0}, {1, 1}, {2, 2}, {0, 0}}}});
  b.Add({{{{5, 5}, {6, 6}, {7, 7}, {5, 5}}}});
  KbnData sheet;
  b.Fill(sheet);
  // Works on the extents that Fill has computed, so it has to come after it.
  for (int i = 1; i <= sheet.GetPolygonCount(); ++i) sheet.ComputeLabelPoint(i);

  // The frame of polygon 4 is 0.25 wide. At 47 steps x is 9.7, still in the hole that ends at
  // 9.75; at 48 steps it is 9.8, inside the frame.
  struct Expected {
    FPOINT label;
    const char* note;
  } const expected[] = {
      {{2.5, 5}, "ring around a hole"},
      {{25, 5}, "largest patch"},
      {{0.5, 5}, "L shape"},
      {{5 + 48 * 0.1, 5}, "outward search"},
      {{0, 0}, "degenerate"},
      {{5, 5}, "degenerate"},
  };
  for (int i = 1; i <= sheet.GetPolygonCount(); ++i) {
    const FPOINT& p = sheet.Polygon(i).labelPoint;
    EXPECT_DOUBLE_EQ(p.x, expected[i - 1].label.x) << expected[i - 1].note;
    EXPECT_DOUBLE_EQ(p.y, expected[i - 1].label.y) << expected[i - 1].note;
  }
  // Polygons 5 and 6 both fail, but the text names only 5, the first of them.
  EXPECT_EQ(ui.Texts(), std::vector<std::string>{"ポリゴン(5)のCentroidを生成できませんでした。\n"});

  // The label of every polygon with an inside lies in its patch and outside its holes.
  for (int i = 1; i <= 4; ++i) {
    const KbnPolygon& g = sheet.Polygon(i);
    // Index in arcNumbers of the exterior of the current patch. It grows by the ring count of each
    // patch passed: for polygon 2 it is 0 for the sliver and 1 for the large square.
    int position = 0;
    bool inSome = false;
    // A patch count of 0 stands for one patch with one ring, and ringsPerPatch is then empty and
    // must not be read.
    const int patches = g.patchCount == 0 ? 1 : g.patchCount;
    for (int p = 0; p < patches; ++p) {
      inSome = inSome || sheet.IsInsidePatch(g.labelPoint, i, position, p);
      position += g.patchCount == 0 ? 1 : g.ringsPerPatch[static_cast<std::size_t>(p)];
    }
    EXPECT_TRUE(inSome) << i;
  }
}

TEST(KbnData, InsidePatchAndStoredNumbersOutsideTheArrays) {
  SheetBuilder b;
  // The first patch has three rings at positions 0 to 2, so the second patch starts at position 3.
  // That is the pair 3, 1 in the cases below; positions outside the ring list answer false.
  b.Add({{Square(0, 0, 10, 10), Square(2, 2, 4, 4), Square(6, 6, 8, 8)}, {Square(20, 0, 30, 10)}});
  KbnData sheet;
  b.Fill(sheet);
  struct Case {
    FPOINT p;
    int position;
    int patch;
    bool inside;
  } const cases[] = {
      {{1, 1}, 0, 0, true},   {{3, 3}, 0, 0, false}, {{7, 7}, 0, 0, false},
      {{5, 5}, 0, 0, true},   {{25, 5}, 3, 1, true}, {{25, 5}, 0, 0, false},
      {{1, 1}, 99, 0, false}, {{1, 1}, -1, 0, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(sheet.IsInsidePatch(c.p, 1, c.position, c.patch), c.inside)
        << c.p.x << "," << c.p.y << " at " << c.position;
  }
  EXPECT_FALSE(sheet.IsInsidePatch({1, 1}, 2, 0, 0)) << "no polygon 2";
  // Four closed squares of five points each.
  EXPECT_EQ(sheet.CountPolygonPoints(1), 20);
  EXPECT_EQ(sheet.Polygon(1).extent, (FRECT{0, 0, 30, 10}));

  // Arc numbers as a converted file may hand them in: negative ones stand for their
  // absolute value, 0 and numbers beyond the arcs are skipped.
  KbnPointStore store;
  std::vector<KbnArc> arcs{KbnArc{}, Ring(store, Square(0, 0, 1, 1)), Ring(store, Square(5, 5, 6, 7))};
  KbnPolygon g;
  g.patchCount = 1;
  g.ringsPerPatch = {4};
  // Of these only 1 and -2 lead to an arc, which gives two rings of five points and an extent
  // reaching from the first square to the top of the second.
  g.arcNumbers = {1, -2, 0, 99};
  KbnPolygon lost;
  lost.patchCount = 3;  // more patches than rings
  lost.ringsPerPatch = {1};
  // INT32_MIN has no positive counterpart in an int, so turning it round with a plain minus would
  // overflow. With 7 being beyond the two arcs, the polygon ends up without points.
  lost.arcNumbers = {INT32_MIN, 7};
  KbnData odd;
  odd.SetRecords(std::move(store), arcs, {}, {KbnPolygon{}, g, lost});
  odd.UpdatePolygonExtents();
  EXPECT_EQ(odd.Polygon(1).extent, (FRECT{0, 0, 6, 7}));
  EXPECT_EQ(odd.CountPolygonPoints(1), 10);
  EXPECT_EQ(odd.CountPolygonPoints(2), 0);
  platform::ScopedRecordingUi ui;
  odd.ComputeLabelPoint(1);
  odd.ComputeLabelPoint(2);
  // There is no polygon 3; the call has to return without harm.
  odd.ComputeLabelPoint(3);
  // The exterior is the unit square, and the second ring lies far from its middle, so the middle
  // is accepted.
  EXPECT_DOUBLE_EQ(odd.Polygon(1).labelPoint.x, 0.5);
}

TEST(KbnData, ExtentsOfPointsAndArcs) {
  KbnData points;
  KbnPoint a;
  a.x = 139.5;
  a.y = 35.5;
  KbnPoint b;
  b.x = 139.7;
  b.y = 35.6;
  // The filler at index 0 must stay out of the extent, which has to span a and b alone.
  points.SetRecords(KbnPointStore(), {}, {KbnPoint{}, a, b}, {});
  points.CalcExtent();
  EXPECT_EQ(points.Extent(), (FRECT{139.5, 35.5, 139.7, 35.6}));

  KbnData one;
  one.SetRecords(KbnPointStore(), {}, {KbnPoint{}, a}, {});
  one.CalcExtent();
  // One point has neither width nor height. The extent gets 0.009 degrees on each side, about one
  // kilometre in latitude.
  EXPECT_EQ(one.Extent(), (FRECT{139.5 - 0.009, 35.5 - 0.009, 139.5 + 0.009, 35.5 + 0.009}))
      << "a single point is widened";

  KbnData lines;
  KbnPointStore lineStore;
  std::vector<KbnArc> lineArcs{KbnArc{}, Ring(lineStore, {{139, 35}, {139.1, 35.2}}),
                               Ring(lineStore, {{138.9, 35.1}, {139.05, 35.05}})};
  lines.SetRecords(std::move(lineStore), lineArcs, {}, {});
  lines.CalcExtent();
  // The edges come from different lines: the west from the second, the other three from the first.
  EXPECT_EQ(lines.Extent(), (FRECT{138.9, 35, 139.1, 35.2}));
  // The arc array has three entries, but the filler does not count as a line.
  EXPECT_EQ(lines.GetLineCount(), 2);
  EXPECT_EQ(lines.GetPointCount(), 0);
  EXPECT_EQ(lines.GetPolygonCount(), 0);
}

TEST(KbnData, WebMercatorAndBack) {
  SheetBuilder b;
  b.Add({{Square(139.7, 35.6, 139.8, 35.7), Square(139.72, 35.62, 139.74, 35.64)}});
  KbnData sheet;
  b.Fill(sheet);
  sheet.ComputeLabelPoint(1);
  sheet.CalcExtent();
  // Copied, because the points of the arc are read again after each conversion and then hold other
  // values.
  const std::vector<FPOINT> before(sheet.Arc(1).points.begin(), sheet.Arc(1).points.end());
  const FPOINT label = sheet.Polygon(1).labelPoint;

  // Each conversion accepts a sheet only in the system it starts from and returns false otherwise.
  // Kind 1 with unit 1 is degrees, kind 3 with unit 0 is Web Mercator.
  EXPECT_FALSE(sheet.WebMercatorToGeographic()) << "already geographic";
  ASSERT_TRUE(sheet.ToWebMercator());
  EXPECT_EQ(sheet.CoordinateKind(), 3);
  EXPECT_EQ(sheet.Unit(), 0);
  // x is the longitude in radians times the radius 6378137, about 15.55 million metres here.
  EXPECT_NEAR(sheet.Arc(1).points[0].x, 139.7 * 6378137.0 * M_PI / 180.0, 1e-6);
  // The polygon extent has to follow its exterior arc; left in degrees it would still be near
  // 139.8.
  EXPECT_NEAR(sheet.Polygon(1).extent.xmax, sheet.Arc(1).extent.xmax, 1e-9);
  EXPECT_FALSE(sheet.ToWebMercator()) << "only from degrees";

  ASSERT_TRUE(sheet.WebMercatorToGeographic());
  EXPECT_EQ(sheet.CoordinateKind(), 1);
  EXPECT_EQ(sheet.Unit(), 1);
  for (std::size_t i = 0; i < before.size(); ++i) {
    EXPECT_NEAR(sheet.Arc(1).points[i].x, before[i].x, 1e-9);
    EXPECT_NEAR(sheet.Arc(1).points[i].y, before[i].y, 1e-9);
  }
  // Point 2 of the hole is its upper right corner, so y is the northern edge.
  EXPECT_NEAR(sheet.Arc(2).points[2].y, 35.64, 1e-9) << "the hole converted too";
  EXPECT_NEAR(sheet.Polygon(1).labelPoint.y, label.y, 1e-9);
  EXPECT_NEAR(sheet.Extent().ymin, 35.6, 1e-9);
}

}  // namespace

namespace {

// Spans are collected while the store grows and are compared only at the end, after a move. A
// store that copied its points to a larger array, as a vector does, would leave the early spans
// dangling.
TEST(KbnPointStore, PointsStayWhereTheyAreAcrossBlocksAndMoves) {
  KbnPointStore store(10);  // the smallest first block
  std::vector<std::span<const FPOINT>> spans;
  std::vector<std::vector<FPOINT>> expected;
  // Enough points for several blocks, and one request larger than any block so far.
  for (int i = 0; i < 300; ++i) {
    std::vector<FPOINT> ring;
    // The sizes run from 1 to 97 and start again, so block ends fall at varied places in a ring.
    // Ring 150 asks for three times the smallest block size in one piece.
    const int n = i == 150 ? static_cast<int>(KbnPointStore::kMinBlockPoints) * 3 : 1 + i % 97;
    for (int k = 0; k < n; ++k) ring.push_back({i + k * 1e-3, -i - k * 1e-3});
    spans.push_back(store.Add(ring));
    expected.push_back(std::move(ring));
  }
  const std::vector<double> numbers = {35.1, 139.1, 35.2, 139.2, 35.3};
  const std::span<const FPOINT> pairs = store.AddLatLonPairs(numbers);
  EXPECT_EQ(std::vector<FPOINT>(pairs.begin(), pairs.end()),
            (std::vector<FPOINT>{{139.1, 35.1}, {139.2, 35.2}}))
      << "latitude first; an odd last number is left out";

  KbnPointStore moved = std::move(store);
  // Starts at 2 for the two pairs added after the loop, which are not in spans.
  std::size_t total = 2;
  for (std::size_t i = 0; i < spans.size(); ++i) {
    // The spans were taken from store but are read while moved owns the points, so the move must
    // pass the blocks on at their old addresses.
    ASSERT_EQ(std::vector<FPOINT>(spans[i].begin(), spans[i].end()), expected[i]) << i;
    total += expected[i].size();
  }
  EXPECT_EQ(moved.PointCount(), total);
  std::size_t seen = 0;
  // Each block has to be handed out with its filled part only; unused room at its end would make
  // the sum too large.
  moved.ForEachBlock([&](std::span<FPOINT> block) { seen += block.size(); });
  EXPECT_EQ(seen, total) << "the blocks hold exactly the stored points";
}

}  // namespace
