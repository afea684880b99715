/*
 * Checks the graticule: which interval is chosen, how labels read, how settings change and where
 * the lines land. The line test builds a transform for a known view, draws into a QImage through a
 * platform::Dc and finds the lines again by colour with FindLines. In the Mercator display the
 * expected positions come from the external cs2cs tool, so they do not depend on the projection
 * code under test.
 */
#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "common/WebMercator.h"
#include "draw/BlDraw.h"
#include "platform/Dc.h"
#include "tests/support/TestSupport.h"

namespace {

constexpr int kWidth = 400;
constexpr int kHeight = 300;
constexpr RECT kView{0, 0, kWidth, kHeight};

TEST(BlDraw, ChoosesTheIntervalByScale) {
  // Intervals are in arc-seconds, 3600 to the degree. At 54 per pixel, 100 pixels span 5400, so
  // the next larger step, 7200, is taken. Interval row 12 is 1 degree: at 180 per pixel 100 pixels
  // hold 18000 / 3600 = 5 lines and the fixed choice gives way, at 179 they hold 4.97 and it
  // stays.
  struct Case {
    int fixed;       // interval row, -1 automatic
    double perPixel; // arc-seconds per pixel
    int expected;
    const char* note;
  } const cases[] = {
      {-1, 54.0, 7200, "100 pixels span 1.5 degrees: 2 degrees"},
      {-1, 36.0, 7200, "exactly 1 degree per 100 pixels is passed over: 2 degrees"},
      {-1, 0.001, 1, "the smallest interval"},
      {-1, 5000.0, 324000, "beyond 30 degrees per 100 pixels: 90 degrees"},
      {0, 36.0, 7200, "a fixed second at a small scale yields to the automatic interval"},
      {0, 0.019, 1, "a fixed second holds while 100 pixels show fewer than 5 lines"},
      {18, 16199.0, 324000, "fixed 90 degrees while 100 pixels span less than 450 degrees"},
      {18, 16200.0, 324000, "at 450 degrees the automatic choice is 90 degrees too"},
      {12, 180.0, 36000, "1 degree would put 5 lines in 100 pixels: automatic, 5 degrees passed over"},
      {12, 179.0, 3600, "just under 5 lines: the fixed degree holds"},
  };
  for (const Case& c : cases) {
    BlDraw grid;
    BlGridSetting s = grid.Setting();
    s.interval = c.fixed;
    grid.SetSetting(s);
    EXPECT_EQ(grid.ChooseInterval(c.perPixel), c.expected) << c.note;
  }
}

TEST(BlDraw, FormatsLabels) {
  // Values are arc-seconds. 648060 is 180 degrees 1 minute, which taken from 360 degrees leaves
  // 179 degrees 59 minutes west; -900000 is -250 degrees, the same meridian as 110 east. 1300000
  // lies beyond a full turn and is shown as it is, 361 degrees 6 minutes 40 seconds, with no
  // hemisphere letter.
  struct Case {
    long long value;
    bool latitude;
    const char* expected;
  } const cases[] = {
      {0, false, "0ﾟE"},
      {648000, false, "180ﾟE"},
      {648060, false, "179ﾟ59'W"},
      {-648000, false, "180ﾟW"},
      {-900000, false, "110ﾟE"},
      {1300000, false, "361ﾟ6'40\""},
      {-1300000, false, "-361ﾟ6'40\""},
      {487800, false, "135ﾟ30'E"},
      {-1800, true, "0ﾟ30'S"},
      {128730, true, "35ﾟ45'30\"N"},
      {0, true, "0ﾟN"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(BlDraw::FormatLabel(c.value, c.latitude), c.expected) << c.value;
  }
}

TEST(BlDraw, MercatorModeLimitsTheLatitudesAndChangesAreReported) {
  BlDraw grid;
  BlGridSetting s = grid.Setting();
  EXPECT_EQ(s.show, 0);
  EXPECT_EQ(s.west, -30.0);
  EXPECT_EQ(s.east, 330.0);
  // Writing back unchanged settings returns false; turning show from 0 to 1 returns true.
  EXPECT_FALSE(grid.SetSetting(s));
  s.show = 1;
  EXPECT_TRUE(grid.SetSetting(s));
  grid.SetMercatorMode();
  EXPECT_TRUE(grid.IsMercator());
  // Web Mercator's y grows without bound towards the poles, so the latitudes have to stop short of
  // 90 degrees.
  EXPECT_EQ(grid.Setting().south, -86.0);
  EXPECT_EQ(grid.Setting().north, 86.0);
}

// The columns and rows where a full line of the graticule colour runs across the image.
void FindLines(const QImage& image, std::vector<int>& columns, std::vector<int>& rows) {
  // Only an exact colour match counts, so FindLines depends on the grid's default colour and on
  // lines drawn without smoothing.
  const QRgb green = qRgb(0, 192, 0);
  for (int x = 0; x < image.width(); ++x) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y) n += image.pixel(x, y) == green ? 1 : 0;
    // A column needs more than 225 of its 300 pixels. A horizontal line adds a single pixel to
    // each column it crosses, so crossings alone never make a column count.
    if (n > image.height() * 3 / 4) columns.push_back(x);
  }
  for (int y = 0; y < image.height(); ++y) {
    int n = 0;
    for (int x = 0; x < image.width(); ++x) n += image.pixel(x, y) == green ? 1 : 0;
    if (n > image.width() * 3 / 4) rows.push_back(y);
  }
}

// Lines stand at whole degrees in both displays: in longitude and latitude, and in Web
// Mercator, where cs2cs gives the metres of the round values.
TEST(BlDraw, LinesStandAtRoundValuesInBothDisplays) {
  if (!testsupport::HaveTool("cs2cs")) GTEST_SKIP() << "cs2cs (proj-bin) missing";
  for (bool mercator : {false, true}) {
    SCOPED_TRACE(mercator);
    BlDraw grid;
    BlGridSetting s = grid.Setting();
    s.show = 1;
    s.labels = 0;
    s.interval = 12;  // 1 degree
    grid.SetSetting(s);
    if (mercator) grid.SetMercatorMode();
    // The view: 137.5 to 141.5 E, 34.3 to 37.3 N in degrees; its Mercator image.
    const double lon0 = 137.5, lat1 = 37.3, lat0 = 34.3;
    VcTransform t;
    t.scaleDenominator = 2000000.0;
    double expectedX[4];
    double expectedY[3];
    if (!mercator) {
      // At 100 pixels per degree the offsets put 137.5 E at x = 0 and 37.3 N at y = 0, with y
      // growing southwards. So 138 E falls on x = 50 and 36 N on y = 130.
      t.scaleX = t.scaleY = 100.0;
      t.offsetX = -lon0 * 100.0;
      t.offsetY = lat1 * 100.0;
      for (int i = 0; i < 4; ++i) expectedX[i] = (138 + i - lon0) * 100.0;
      for (int i = 0; i < 3; ++i) expectedY[i] = (lat1 - (35 + i)) * 100.0;
    } else {
      std::string input;
      char line[64];
      // One cs2cs run converts ten points: the first five lines carry longitudes, of which x is
      // used, the last five latitudes, of which y is used.
      for (double lon : {lon0, 138.0, 139.0, 140.0, 141.0}) {
        std::snprintf(line, sizeof line, "%.6f 0\n", lon);
        input += line;
      }
      for (double lat : {lat1, lat0, 35.0, 36.0, 37.0}) {
        std::snprintf(line, sizeof line, "0 %.6f\n", lat);
        input += line;
      }
      testsupport::CommandResult r = testsupport::Run(
          {"cs2cs", "-f", "%.4f", "+proj=longlat", "+R=6378137", "+to", "+proj=merc", "+R=6378137"},
          input);
      ASSERT_EQ(r.exitCode, 0);
      std::vector<double> xs;
      std::vector<double> ys;
      const char* p = r.out.c_str();
      for (int i = 0; i < 10; ++i) {
        double x = 0, y = 0;
        int used = 0;
        // The height is read but not stored, and %n does not count as a conversion, so a good line
        // gives 2. The consumed length then moves p on to the next line.
        ASSERT_EQ(std::sscanf(p, "%lf %lf %*f%n", &x, &y, &used), 2);
        p += used;
        (i < 5 ? xs : ys).push_back(i < 5 ? x : y);
      }
      t.scaleX = 50.0 / (xs[1] - xs[0]);  // half a degree of longitude is 50 pixels
      t.scaleY = t.scaleX;
      t.offsetX = -xs[0] * t.scaleX;
      t.offsetY = ys[0] * t.scaleY;
      for (int i = 0; i < 4; ++i) expectedX[i] = (xs[1 + i] - xs[0]) * t.scaleX;
      // ys begins with the view's top and bottom latitudes, so 35 degrees is found at index 2.
      for (int i = 0; i < 3; ++i) expectedY[i] = (ys[0] - ys[2 + i]) * t.scaleY;
    }
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
      // The Dc lives only in this block, so it is gone before the pixels are read.
      platform::Dc dc(&image);
      // Arc-seconds per pixel along the equator. The Mercator scale is in pixels per metre, so it
      // is multiplied by the length of one degree; both displays come to 3600 / 100 = 36.
      const double perPixel = 3600.0 / (mercator ? t.scaleX * 6378137.0 * M_PI / 180.0 : t.scaleX);
      grid.Draw(dc, t, kView, kView, perPixel);
    }
    std::vector<int> columns;
    std::vector<int> rows;
    FindLines(image, columns, rows);
    std::vector<int> wantColumns;
    for (double x : expectedX) {
      if (std::lround(x) < kWidth) wantColumns.push_back(static_cast<int>(std::lround(x)));
    }
    std::vector<int> wantRows;
    for (double y : expectedY) {
      if (std::lround(y) >= 0 && std::lround(y) < kHeight) wantRows.push_back(static_cast<int>(std::lround(y)));
    }
    // expectedY runs from south to north, bottom line first, while FindLines reports rows from the
    // top down.
    std::sort(wantRows.begin(), wantRows.end());
    EXPECT_EQ(columns, wantColumns);
    EXPECT_EQ(rows, wantRows);
  }
}

TEST(BlDraw, NothingIsDrawnWhenOffOrWithASpecialLineStyle) {
  BlDraw grid;
  VcTransform t;
  t.scaleX = t.scaleY = 100.0;
  t.offsetX = -13750.0;
  t.offsetY = 3730.0;
  t.scaleDenominator = 2000000.0;
  for (int style : {1, 61}) {
    BlGridSetting s = grid.Setting();
    // Style 1 goes with show off and style 61 with show on, so each pass has just one reason to
    // leave the image white.
    s.show = style == 1 ? 0 : 1;
    s.style = style;
    grid.SetSetting(s);
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
      platform::Dc dc(&image);
      grid.Draw(dc, t, kView, kView, 36.0);
    }
    QImage white(kWidth, kHeight, QImage::Format_RGB32);
    white.fill(Qt::white);
    EXPECT_EQ(image, white) << style;
  }
}

}  // namespace
