/*
 * Pins down how VcCoord turns world coordinates into device pixels and back, and how it sizes
 * pens, fonts and margins for a printer. The mapping is x = scaleX * wx + offsetX and y = -scaleY
 * * wy + offsetY, rounded half away from zero, so world y grows upwards and device y downwards.
 * Conversions return 1 on success and 0 while no transform is set, so a scale and offset, or a
 * whole transform record, has to come first. Printer sizes follow width * dpi / 109, cut to a
 * whole number; an object without a print mode keeps the size.
 */
#include "common/VcCoord.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

// Setting scale and offset is enough to count as a transform, so the result converts at once. The
// output mode is left alone, and the pen test relies on that to get an object that does not scale
// for a printer.
VcCoord MakeCoord(double sx, double sy, double ox, double oy) {
  VcCoord c;
  c.SetScaleOffset(sx, sy, ox, oy);
  return c;
}

TEST(VcCoord, MappingExamples) {
  struct Case {
    double sx, sy, ox, oy;
    FPOINT world;
    POINT device;
    const char* note;
  };
  static const Case kCases[] = {
      {2, 2, 100, 50, {10, 10}, {120, 30}, "scaled and offset; y flips"},
      {1, 1, 0, 0, {-2.5, 2.5}, {-3, -3}, "half away from zero, negative side"},
      {1, 1, 0, 0, {2.5, -2.5}, {3, 3}, "half away from zero, positive side"},
      {1, 1, 0, 0, {2.4999, -1.5}, {2, 2}, "below the half rounds towards zero"},
      {1, 1, 0.5, 0, {0, 0}, {1, 0}, "the offset takes part in the rounding"},
  };
  for (const Case& c : kCases) {
    VcCoord v = MakeCoord(c.sx, c.sy, c.ox, c.oy);
    POINT d{-77, -77};
    EXPECT_EQ(v.WorldToDevice(c.world, d), 1) << c.note;
    EXPECT_EQ(d, c.device) << c.note;
    int x = 0, y = 0;
    EXPECT_EQ(v.WorldXYToDeviceInts(c.world.x, c.world.y, x, y), 1);
    EXPECT_EQ((POINT{x, y}), c.device) << c.note;
  }
  VcCoord v = MakeCoord(2, 2, 100, 50);
  FPOINT w;
  // The inverse undoes both steps: (120 - 100) / 2 = 10 and (50 - 30) / 2 = 10.
  ASSERT_EQ(v.DeviceToWorld({120, 30}, w), 1);
  EXPECT_EQ(w, (FPOINT{10, 10}));
  int dx = 0, dy = 0;
  ASSERT_EQ(v.WorldDeltaToDevice(1.25, 1.25, dx, dy), 1);
  EXPECT_EQ(dx, 3) << "2.5 rounds away from zero, no offset";
  EXPECT_EQ(dy, -3);
  double fx = 0, fy = 0;
  ASSERT_EQ(v.WorldToDeviceF({0.3, 0.3}, fx, fy), 1);
  EXPECT_DOUBLE_EQ(fx, 100.6);
  EXPECT_DOUBLE_EQ(fy, 49.4);
}

TEST(VcCoord, NothingIsConvertedBeforeATransformIsSet) {
  VcCoord v;
  EXPECT_FALSE(v.GetTransform().has_value());
  EXPECT_EQ(v.Dpi(), 96);
  // Outputs start at 7 so that the checks below can tell an untouched variable from one that was
  // zeroed or converted; a refused call must leave its output alone.
  POINT p{7, 7};
  FPOINT w{7, 7};
  int x = 7, y = 7;
  double fx = 7, fy = 7;
  RECT r{7, 7, 7, 7};
  FRECT fr{7, 7, 7, 7};
  POINT corners[2] = {{7, 7}, {7, 7}};
  EXPECT_EQ(v.WorldToDevice({1, 1}, p), 0);
  EXPECT_EQ(v.WorldXYToDevice(1, 1, p), 0);
  EXPECT_EQ(v.WorldToDeviceInts({1, 1}, x, y), 0);
  EXPECT_EQ(v.WorldToDeviceF({1, 1}, fx, fy), 0);
  EXPECT_EQ(v.WorldDeltaToDevice(1, 1, x, y), 0);
  EXPECT_EQ(v.WorldRectToDevice({0, 0, 1, 1}, r), 0);
  EXPECT_EQ(v.WorldCornersToDevice({0, 0, 1, 1}, corners), 0);
  EXPECT_EQ(v.DeviceToWorld({1, 1}, w), 0);
  EXPECT_EQ(v.DeviceFToWorld(1, 1, w), 0);
  EXPECT_EQ(v.DeviceRectToWorld({0, 0, 1, 1}, fr), 0);
  std::vector<FPOINT> line = {{0, 0}, {1, 1}};
  std::vector<POINT> out(2, POINT{7, 7});
  EXPECT_EQ(v.WorldToDevicePolyline(2, line.data(), out.data()), 0);
  EXPECT_EQ(p, (POINT{7, 7}));
  EXPECT_EQ(w, (FPOINT{7, 7}));
  EXPECT_EQ(x, 7);
  EXPECT_EQ(y, 7);
  EXPECT_EQ(fx, 7);
  EXPECT_EQ(r, (RECT{7, 7, 7, 7}));
  EXPECT_EQ(fr, (FRECT{7, 7, 7, 7}));
  EXPECT_EQ(corners[0], (POINT{7, 7}));
  EXPECT_EQ(out[0], (POINT{7, 7}));
}

TEST(VcCoord, TransformRecordRoundTrip) {
  VcCoord a;
  VcTransform t;
  // The scales, offsets, dpi and brush origins all differ, so two of them swapped on the way in or
  // out would fail the comparison. The reserved field is not set here and has to come back as 0.
  t.scaleX = 3;
  t.scaleY = 4;
  t.offsetX = 5;
  t.offsetY = 6;
  t.scaleDenominator = 25000;
  t.outputMode = kOutputPrint;
  t.dpi = 600;
  t.brushOriginX = 11;
  t.brushOriginY = 12;
  t.webMercator = true;
  EXPECT_FALSE(a.WebMercator()) << "a new transform is in degrees";
  // Both are set before SetTransform to show that they live outside the record: replacing the
  // transform must not reset them.
  a.SetViewExtent({1, 2, 3, 4});
  a.SetNoPrintOffset(true);
  a.SetTransform(t);
  EXPECT_EQ(a.ViewExtent(), (FRECT{1, 2, 3, 4})) << "extent is left as it was";
  EXPECT_TRUE(a.NoPrintOffset()) << "no-offset flag is left as it was";
  auto back = a.GetTransform();
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->scaleX, 3);
  EXPECT_EQ(back->scaleY, 4);
  EXPECT_EQ(back->offsetX, 5);
  EXPECT_EQ(back->offsetY, 6);
  EXPECT_EQ(back->scaleDenominator, 25000);
  EXPECT_EQ(back->reserved, 0);
  EXPECT_EQ(back->outputMode, kOutputPrint);
  EXPECT_EQ(back->dpi, 600);
  EXPECT_EQ(back->brushOriginX, 11);
  EXPECT_EQ(back->brushOriginY, 12);
  EXPECT_TRUE(back->webMercator);
  EXPECT_TRUE(a.WebMercator());
  t.webMercator = false;
  a.SetTransform(t);
  EXPECT_FALSE(a.GetTransform()->webMercator) << "the flag goes both ways";
  EXPECT_TRUE(a.SetNoPrintOffset(false)) << "returns the previous value";
  EXPECT_FALSE(a.NoPrintOffset());
}

TEST(VcCoord, RectanglesPutTheTopAtYmax) {
  VcCoord v = MakeCoord(2, 2, 100, 50);
  FRECT extent{-10, -5, 30, 20};
  RECT r;
  ASSERT_EQ(v.WorldRectToDevice(extent, r), 1);
  // Left is 2 * -10 + 100 = 80 and top is -2 * 20 + 50 = 10: ymax supplies the top, so the device
  // rectangle keeps top below bottom in value.
  EXPECT_EQ(r, (RECT{80, 10, 160, 60}));
  FRECT back;
  ASSERT_EQ(v.DeviceRectToWorld(r, back), 1);
  EXPECT_EQ(back, extent);
  POINT corners[2];
  ASSERT_EQ(v.WorldCornersToDevice(extent, corners), 1);
  EXPECT_EQ(corners[0], (POINT{80, 60})) << "(xmin, ymin)";
  EXPECT_EQ(corners[1], (POINT{160, 10})) << "(xmax, ymax)";

  // Rounding loses at most half a pixel on each edge.
  VcCoord odd = MakeCoord(3.7, 2.9, 11.3, 401.6);
  FRECT e{0.123, -4.56, 70.89, 100.01};
  ASSERT_EQ(odd.WorldRectToDevice(e, r), 1);
  ASSERT_EQ(odd.DeviceRectToWorld(r, back), 1);
  EXPECT_NEAR(back.xmin, e.xmin, 0.5 / 3.7);
  EXPECT_NEAR(back.xmax, e.xmax, 0.5 / 3.7);
  EXPECT_NEAR(back.ymin, e.ymin, 0.5 / 2.9);
  EXPECT_NEAR(back.ymax, e.ymax, 0.5 / 2.9);
}

TEST(VcCoord, WorldDeviceWorldWithinHalfAPixel) {
  std::mt19937 rng(1234);
  std::uniform_real_distribution<double> lon(122.0, 154.0), lat(20.0, 46.0);
  std::uniform_real_distribution<double> scale(0.5, 200000.0);
  for (int i = 0; i < 2000; ++i) {
    double sx = scale(rng);
    double sy = sx * 1.23;
    // The offsets put longitude 138, latitude 36 at pixel (0, 0). No point is more than 16 degrees
    // off in either direction, at most about 16 * 246000 = 3.9 million pixels, so no coordinate
    // reaches the int clamp, which would spoil the round trip.
    VcCoord v = MakeCoord(sx, sy, -138.0 * sx, 36.0 * sy);
    FPOINT p{lon(rng), lat(rng)};
    POINT d;
    ASSERT_EQ(v.WorldToDevice(p, d), 1);
    FPOINT back;
    ASSERT_EQ(v.DeviceToWorld(d, back), 1);
    EXPECT_LE(std::fabs(back.x - p.x) * sx, 0.5 + 1e-6) << i;
    EXPECT_LE(std::fabs(back.y - p.y) * sy, 0.5 + 1e-6) << i;
  }
}

TEST(VcCoord, FarPointsAreClampedNotWrapped) {
  VcCoord v = MakeCoord(1e9, 1e9, 0, 0);
  POINT d;
  ASSERT_EQ(v.WorldToDevice({1e6, -1e6}, d), 1);
  EXPECT_EQ(d.x, 2147483647);
  EXPECT_EQ(d.y, 2147483647);
  ASSERT_EQ(v.WorldToDevice({-1e6, 1e6}, d), 1);
  EXPECT_EQ(d.x, -2147483647 - 1);
  EXPECT_EQ(d.y, -2147483647 - 1);
}

TEST(VcCoord, PolylineThinning) {
  VcCoord v = MakeCoord(10, 10, 0, 0);  // one pixel is 0.1 world units
  // The distances become the world size of one pixel, 1 / 10 = 0.1. A point has to move at least
  // that far from the last kept one, in x or in y, to be kept for its own sake.
  v.SetThinningFromScale();
  EXPECT_DOUBLE_EQ(v.ThinningDistanceX(), 0.1);
  EXPECT_EQ(v.ThinningStepX(), 0);

  // 1,000 points within one pixel of each other.
  std::vector<FPOINT> dense;
  // The last point, i = 999, is (5.04995, 4.96004), still under 0.1 from the first in both
  // directions, so the points between are dropped.
  for (int i = 0; i < 1000; ++i) dense.push_back({5.0 + i * 0.00005, 5.0 - i * 0.00004});
  std::vector<POINT> out(dense.size());
  int n = v.WorldToDevicePolyline(1000, dense.data(), out.data());
  EXPECT_GE(n, 1);
  EXPECT_LE(n, 2);
  EXPECT_EQ(out[0], (POINT{50, -50})) << "the first point is always kept";

  // A line whose last point rounds to the pixel of the only kept point: one point.
  std::vector<FPOINT> tiny = {{1.0, 1.0}, {1.01, 1.01}, {1.02, 1.0}};
  // The last point maps to (10.2, -10), which rounds to the pixel already written, so it is not
  // added a second time.
  n = v.WorldToDevicePolyline(3, tiny.data(), out.data());
  EXPECT_EQ(n, 1);
  EXPECT_EQ(out[0], (POINT{10, -10}));

  // A single point gives one point.
  n = v.WorldToDevicePolyline(1, tiny.data(), out.data());
  EXPECT_EQ(n, 1);

  // The last point is kept even when close to the previous kept point, once the line has
  // more than one point.
  std::vector<FPOINT> two = {{0, 0}, {1, 0}, {1.01, 0}};
  n = v.WorldToDevicePolyline(3, two.data(), out.data());
  ASSERT_EQ(n, 3);
  EXPECT_EQ(out[2], (POINT{10, 0}));
}

// On a random walk every dropped point lies within one pixel of the last kept point in both
// directions, and every kept point is at least a pixel away in one of them.
TEST(VcCoord, ThinningDropsOnlyPointsWithinAPixel) {
  VcCoord v = MakeCoord(7.5, 9.25, 3, 4);
  v.SetThinningFromScale();
  std::mt19937 rng(99);
  // A pixel is 1 / 7.5 = 0.133 by 1 / 9.25 = 0.108 world units, so steps of about 0.08 give a mix
  // of kept and dropped points. The fixed seed repeats the same walk on each run.
  std::normal_distribution<double> step(0.0, 0.08);
  std::vector<FPOINT> walk{{0, 0}};
  for (int i = 1; i < 5000; ++i) walk.push_back({walk.back().x + step(rng), walk.back().y + step(rng)});
  std::vector<POINT> out(walk.size());
  int n = v.WorldToDevicePolyline(static_cast<int>(walk.size()), walk.data(), out.data());
  // Replay the rule independently to find which points must be kept.
  std::vector<POINT> expected;
  // So far off that the first point always counts as kept.
  FPOINT last{-1e300, -1e300};
  // The end point is left out of the loop because it is added afterwards whether or not it is far
  // enough. Distances are taken from the last kept world point, not from its rounded pixel or from
  // the previous point; small steps therefore add up until a point is kept.
  for (std::size_t i = 0; i + 1 < walk.size(); ++i) {
    bool far = std::fabs(last.x - walk[i].x) >= 1 / 7.5 || std::fabs(last.y - walk[i].y) >= 1 / 9.25;
    if (far) {
      expected.push_back({static_cast<int>(std::lround(7.5 * walk[i].x + 3)),
                          static_cast<int>(std::lround(-9.25 * walk[i].y + 4))});
      last = walk[i];
    }
  }
  expected.push_back({static_cast<int>(std::lround(7.5 * walk.back().x + 3)),
                      static_cast<int>(std::lround(-9.25 * walk.back().y + 4))});
  ASSERT_EQ(n, static_cast<int>(expected.size()));
  EXPECT_LT(n, 5000) << "the walk has sub-pixel steps to drop";
  for (int i = 0; i < n; ++i) EXPECT_EQ(out[i], expected[i]) << i;
}

TEST(VcCoord, PrintOffset) {
  VcCoord v = MakeCoord(1, 1, 0, 0);
  // The polyline call subtracts the rectangle's left and top from the device points: (150, -250)
  // maps to (150, 250), and less (100, 200) that gives (50, 50).
  v.SetPrintRect({100, 200, 500, 600});
  std::vector<FPOINT> line = {{150, -250}, {300, -400}};
  std::vector<POINT> out(2);
  ASSERT_EQ(v.WorldToDevicePolyline(2, line.data(), out.data()), 2);
  EXPECT_EQ(out[0], (POINT{50, 50}));
  EXPECT_EQ(out[1], (POINT{200, 200}));
  v.SetNoPrintOffset(true);
  ASSERT_EQ(v.WorldToDevicePolyline(2, line.data(), out.data()), 2);
  EXPECT_EQ(out[0], (POINT{150, 250})) << "page coordinates are kept";
  v.SetNoPrintOffset(false);
  POINT pts[1] = {{100, 200}};
  v.ApplyPrintOffset(pts, 1);
  EXPECT_EQ(pts[0], (POINT{0, 0}));
}

// Far-off points sit at the ends of int; the print offset keeps them there instead of
// overflowing (found by fuzzing: a layer with a vertex at 1e20 printed in bands).
TEST(VcCoord, PrintOffsetOfFarPointsSaturates) {
  constexpr int kMax = 2147483647;
  constexpr int kMin = -2147483647 - 1;
  VcCoord v = MakeCoord(1, 1, 0, 0);
  v.SetPrintRect({24, -30, 500, 600});
  POINT pts[3];
  ASSERT_EQ(v.WorldToDevice({-1e20, -1e20}, pts[0]), 1);
  ASSERT_EQ(v.WorldToDevice({1e20, 1e20}, pts[1]), 1);
  pts[2] = {kMin + 10, kMax - 10};
  v.ApplyPrintOffset(pts, 3);
  // Subtracting 24 from kMin and -30 from kMax would leave int, so both stay at the end. The
  // second point moves inwards and shifts normally. The third starts 10 short of the ends and is
  // stopped there, since kMin + 10 - 24 is below kMin.
  EXPECT_EQ(pts[0], (POINT{kMin, kMax}));
  EXPECT_EQ(pts[1], (POINT{kMax - 24, kMin + 30}));
  EXPECT_EQ(pts[2], (POINT{kMin, kMax}));
}

TEST(VcCoord, ClipCodesAndRectangleTests) {
  VcCoord v;
  v.SetViewExtent({0, 0, 10, 10});
  struct ClipCase {
    double x, y;
    int code;
    const char* note;
  };
  static const ClipCase kClip[] = {
      {5, 5, 0, "inside"},   {0, 5, 0, "on xmin"},       {10, 10, 0, "on the top-right corner"},
      {-1, 5, 1, "left"},    {11, 5, 2, "right"},        {5, -1, 4, "below"},
      {5, 11, 8, "above"},   {-1, 11, 9, "left and above"}, {11, -1, 6, "right and below"},
  };
  // The codes are bits: 1 left, 2 right, 4 below, 8 above, added for corners, as in 1 + 8 = 9. A
  // point on an edge counts as inside.
  for (const ClipCase& c : kClip) {
    EXPECT_EQ(v.ClipCodeXY(c.x, c.y), c.code) << c.note;
    EXPECT_EQ(v.ClipCode({c.x, c.y}), c.code) << c.note;
  }
  struct RectCase {
    FRECT r;
    bool outside, notInside;
    const char* note;
  };
  static const RectCase kRects[] = {
      {{2, 2, 8, 8}, false, false, "inside"},
      {{0, 0, 10, 10}, false, false, "the extent itself"},
      {{10, 2, 12, 8}, false, true, "shares the right edge only: not outside"},
      {{-5, 10, 5, 15}, false, true, "shares the top edge only"},
      {{10.5, 2, 12, 8}, true, true, "right of the extent"},
      {{2, -8, 8, -0.1}, true, true, "below the extent"},
      {{-1, -1, 11, 11}, false, true, "covers the extent"},
  };
  // Outside means wholly beyond one side; touching an edge is not enough. Not inside means some
  // part sticks out, so it also holds for a rectangle that covers the extent.
  for (const RectCase& c : kRects) {
    EXPECT_EQ(v.IsRectOutside(c.r), c.outside) << c.note;
    EXPECT_EQ(v.IsRectNotInside(c.r), c.notInside) << c.note;
  }
  // Each of the four numbers is rounded in its own slot, with no y flip and no reordering,
  // although ymin is the larger here.
  v.SetViewExtent({-2.5, 2.5, 1.49, -1.5});
  EXPECT_EQ(v.ViewExtentRounded(), (RECT{-3, 3, 1, -2})) << "half away from zero";
}

TEST(PrinterLineWidth, TableAndFormula) {
  struct Case {
    int width, dpi, dots;
    const char* note;
  };
  // Rows marked table agree with the formula too, for instance 4 * 300 / 109 = 11.009 gives 11.
  // Division truncates: 4200 / 109 = 38.53 gives 38. A thin line at low dpi can come out as 0, as
  // 96 / 109 does.
  static const Case kCases[] = {
      {1, 300, 2, "table"},  {2, 300, 5, "table"},   {3, 300, 8, "table"},
      {4, 300, 11, "table"}, {5, 300, 13, "table"},  {6, 300, 16, "table"},
      {1, 360, 3, "table"},  {4, 360, 13, "table"},  {6, 360, 19, "table"},
      {1, 600, 5, "table"},  {2, 600, 11, "table"},  {3, 600, 16, "table"},
      {4, 600, 22, "table"}, {5, 600, 27, "table"},  {6, 600, 33, "table"},
      {1, 720, 6, "table"},  {5, 720, 33, "table"},  {6, 720, 39, "table"},
      {1, 1200, 11, "table"}, {3, 1200, 33, "table"}, {6, 1200, 66, "table"},
      {7, 600, 38, "width outside the table: 4200 / 109"},
      {1, 400, 3, "dpi outside the table: 400 / 109"},
      {18, 600, 99, "a dash length at 600 dpi"},
      {6, 600, 33, "a gap length at 600 dpi (table)"},
      {1, 96, 0, "96 dpi: below one dot"},
      {0, 600, 0, "width 0"},
      {9, 300, 24, "the print margin width: 2700 / 109"},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(PrinterLineWidth(c.width, c.dpi), c.dots)
        << c.width << " at " << c.dpi << " dpi: " << c.note;
  }
}

TEST(DecodeLineStyle, Codes) {
  using namespace platform;
  struct Case {
    int code, kind, style, width;
    const char* note;
  };
  // Codes 0 to 10 are direct choices; from 11 to 89 the tens digit selects the pattern and the
  // units digit the width, with 0 read as 1. Codes above 1000 drop 1000 first, so 1075 decodes as
  // 75: pattern 7, width 5.
  static const Case kCases[] = {
      {-1, kPenKindNone, 0, 1, "negative: no line"},
      {0, kPenKindCosmetic, kPenSolid, 1, "0 gives width 1"},
      {3, kPenKindCosmetic, kPenSolid, 3, "solid of the code's width"},
      {6, kPenKindCosmetic, kPenSolid, 6, "widest cosmetic solid"},
      {7, kPenKindCosmetic, kPenDot, 1, "dot"},
      {8, kPenKindCosmetic, kPenDash, 1, "dash"},
      {9, kPenKindCosmetic, kPenDashDot, 1, "dash dot"},
      {10, kPenKindCosmetic, kPenDashDotDot, 1, "dash dot dot"},
      {11, kPenKindGeometric, kPenGeometric | kPenEndcapFlat | kPenDash, 1, "flat dash"},
      {10 + 9, kPenKindGeometric, kPenGeometric | kPenEndcapFlat | kPenDash, 9, "units digit"},
      {20, kPenKindGeometric, kPenGeometric | kPenDot, 1, "round dot, 0 gives width 1"},
      {34, kPenKindGeometric, kPenGeometric | kPenEndcapFlat | kPenDot, 4, "flat dot"},
      {42, kPenKindGeometric, kPenGeometric | kPenEndcapFlat | kPenDashDot, 2, "flat dash dot"},
      {59, kPenKindGeometric, kPenGeometric | kPenEndcapFlat | kPenDashDotDot, 9, "dash dot dot"},
      {60, kPenKindSpecial, 6, 1, "special pattern 6"},
      {75, kPenKindSpecial, 7, 5, "special pattern 7, width 5"},
      {89, kPenKindSpecial, 8, 9, "special pattern 8"},
      {90, kPenKindNone, 0, 1, "90 and above: no line"},
      {999, kPenKindNone, 0, 1, "large"},
      {1000, kPenKindNone, 0, 1, "1000 itself is not reduced"},
      {1005, kPenKindCosmetic, kPenSolid, 5, "1005 stands for 5"},
      {1020, kPenKindGeometric, kPenGeometric | kPenDot, 1, "1020 stands for 20"},
      {1075, kPenKindSpecial, 7, 5, "1075 stands for 75"},
  };
  for (const Case& c : kCases) {
    // No row expects -99, so both outputs must be written, even when the kind is none.
    int style = -99, width = -99;
    EXPECT_EQ(DecodeLineStyle(c.code, style, width), c.kind) << c.code << ": " << c.note;
    EXPECT_EQ(style, c.style) << c.code << ": " << c.note;
    EXPECT_EQ(width, c.width) << c.code << ": " << c.note;
  }
}

TEST(VcCoord, PensFromStyleCodes) {
  using namespace platform;
  VcCoord printer;
  VcTransform t;
  t.scaleX = 1;
  t.scaleY = 1;
  t.outputMode = kOutputPrint;
  t.dpi = 600;
  printer.SetTransform(t);
  VcCoord screen = MakeCoord(1, 1, 0, 0);

  struct Case {
    const VcCoord* coord;
    int code;
    int kind;
    int style;
    int width;
    std::vector<int> pattern;
    const char* note;
  };
  // The table points at the two objects above, so it must not outlive them. Patterns go through
  // the 600 dpi widths: 18 gives 99, 9 gives 49, 6 gives 33 and 3 gives 16. Dashed and dotted
  // codes turn geometric on the printer, with width 1 becoming 600 / 109 = 5; solid lines stay
  // cosmetic.
  const Case kCases[] = {
      {&printer, 8, kPenKindGeometric, kPenGeometric | kPenEndcapFlat | kPenDash, 5, {99, 33},
       "dashed on a 600 dpi printer: dashes 18 and 6 through the printer table"},
      {&printer, 7, kPenKindGeometric, kPenGeometric | kPenEndcapFlat | kPenDot, 5, {16, 16},
       "dotted on a printer: 3 dots become 1800 / 109"},
      {&printer, 9, kPenKindGeometric, kPenGeometric | kPenEndcapFlat | kPenDashDot, 5,
       {49, 33, 16, 33}, "dash dot on a printer"},
      {&printer, 10, kPenKindGeometric, kPenGeometric | kPenEndcapFlat | kPenDashDotDot, 5,
       {49, 16, 16, 16, 16, 16}, "dash dot dot on a printer"},
      {&screen, 8, kPenKindCosmetic, kPenDash, 1, {}, "dashed on screen: cosmetic width 1"},
      {&printer, 3, kPenKindCosmetic, kPenSolid, 16, {}, "solid width 3 on a printer"},
      {&screen, 3, kPenKindCosmetic, kPenSolid, 3, {}, "solid width 3 on screen"},
      {&printer, 24, kPenKindGeometric, kPenGeometric | kPenDot, 22, {},
       "geometric: the decoded style at the printer width"},
      {&screen, 75, kPenKindSpecial, 0, 0, {}, "special line: no pen is made"},
      {&screen, 95, kPenKindNone, kPenSolid, 1, {}, "no line: callers draw nothing"},
  };
  for (const Case& c : kCases) {
    Pen pen;
    pen.style = -1;
    pen.width = 0;
    int kind = c.coord->CreatePenFromStyle(c.code, Rgb(1, 2, 3), pen);
    EXPECT_EQ(kind, c.kind) << c.note;
    if (kind == kPenKindSpecial) {
      EXPECT_EQ(pen.style, -1) << c.note << ": the pen is left alone";
      continue;
    }
    EXPECT_EQ(pen.style, c.style) << c.note;
    EXPECT_EQ(pen.width, c.width) << c.note;
    EXPECT_EQ(pen.userPattern, c.pattern) << c.note;
    EXPECT_EQ(pen.colour, Rgb(1, 2, 3)) << c.note;
  }
  int style = 0, width = 0;
  Pen pen;
  // The optional pointers hand back the decoded pattern and width, which a caller needs for a
  // special line since the pen is left unfilled.
  screen.CreatePenFromStyle(75, 0, pen, &style, &width);
  EXPECT_EQ(style, 7);
  EXPECT_EQ(width, 5);
}

TEST(VcCoord, PrinterScalingOfFontsAndMargins) {
  VcCoord printer;
  VcTransform t;
  t.scaleX = 1;
  t.outputMode = kOutputPrintPage;
  t.dpi = 600;
  printer.SetTransform(t);
  VcCoord screen;

  platform::LogFont lf;
  lf.height = -12;
  lf.weight = 700;
  lf.faceName = "ＭＳ ゴシック";
  platform::LogFont out;
  printer.CreateScaledFont(lf, out);
  EXPECT_EQ(out.height, -66) << "-7200 / 109 truncated towards zero";
  EXPECT_EQ(out.weight, 700);
  EXPECT_EQ(out.faceName, lf.faceName);
  screen.CreateScaledFont(lf, out);
  EXPECT_EQ(out.height, -12);
  printer.CreateNamedFont(13, 400, "MS UI Gothic", out);
  EXPECT_EQ(out.height, 71) << "7800 / 109";
  EXPECT_EQ(out.faceName, "MS UI Gothic");

  EXPECT_EQ(printer.ScaleLineWidth(2), 11);
  EXPECT_EQ(screen.ScaleLineWidth(2), 2);
  RECT r{100, 100, 200, 200};
  // The margin is 9 * 600 / 109 = 49, taken off left and top and added to right and bottom: 100 -
  // 49 = 51 and 200 + 49 = 249. The screen call below still returns the margin but leaves the
  // rectangle.
  EXPECT_EQ(printer.InflateForPrinter(9, r), 49);
  EXPECT_EQ(r, (RECT{51, 51, 249, 249}));
  RECT s{100, 100, 200, 200};
  EXPECT_EQ(screen.InflateForPrinter(9, s), 9);
  EXPECT_EQ(s, (RECT{100, 100, 200, 200}));
}

}  // namespace
