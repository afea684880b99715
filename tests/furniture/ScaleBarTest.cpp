#include <gtest/gtest.h>

#include <QImage>

#include "furniture/ScaleBar.h"
#include "platform/Dc.h"

namespace {

TEST(ScaleBarLength, RoundLengthsOfGroundDistances) {
  struct Case {
    double metres;
    long long unit;
    int count;
  } cases[] = {
      {0.0, 1, 1},       {1.0, 1, 1},       {1.5, 1, 1},         {9.99, 1, 9},
      {10.0, 10, 1},     {5550.0, 1000, 5}, {13000.0, 10000, 1}, {9500.0, 1000, 9},
      {999999.0, 100000, 9},
      {123456789012.0, 10000000000LL, 12},  // the exponent stops at 10
  };
  for (const auto& c : cases) {
    long long unit = 0;
    int count = 0;
    ChooseBarLength(c.metres, unit, count);
    EXPECT_EQ(unit, c.unit) << c.metres;
    EXPECT_EQ(count, c.count) << c.metres;
  }
}

TEST(ScaleBarLength, ScreenBarAndItsText) {
  struct Case {
    double metresPerPixel;
    double usable;
    long long metres;
    int pixels;
    int count;
    const char* text;
    const char* note;
  } cases[] = {
      {37, 150, 5000, 135, 5, "5km", "5550 m: 1000 x 5"},
      {100, 130, 10000, 100, 1, "10km", "13000 m: 10000 x 1 is 100 px, kept"},
      {100, 95, 10000, 100, 10, "10km", "9000 m is 90 px: the count goes up to 10"},
      {10, 150, 1000, 100, 1, "1000m", "1000 m stays in metres"},
      {20, 100, 2000, 100, 2, "2km", "2000 m in kilometres"},
      {0.005, 150, 1, 200, 1, "1m", "a usable metre or less gives 1 m"},
  };
  for (const auto& c : cases) {
    const BarChoice b = ChooseScreenBar(c.usable, c.metresPerPixel);
    EXPECT_EQ(b.metres, c.metres) << c.note;
    EXPECT_EQ(b.pixels, c.pixels) << c.note;
    EXPECT_EQ(b.count, c.count) << c.note;
    EXPECT_EQ(BarLengthText(b.metres), c.text) << c.note;
  }
  EXPECT_EQ(ScaleText(25000), "1：25,000");
  EXPECT_EQ(ScaleText(500), "1：500");
}

TEST(ScaleBarLength, WindowHeights) {
  ScaleBarSetting s;
  EXPECT_EQ(ScaleBarWindowHeight(s), 30);
  s.showScale = 0;
  s.smallFont = 1;
  EXPECT_EQ(ScaleBarWindowHeight(s), 20);
  s.showScale = 1;
  EXPECT_EQ(ScaleBarWindowHeight(s), 25);
}

bool IsDark(const QImage& image, int x, int y) { return qGray(image.pixel(x, y)) < 128; }

// Renders a 4-part bar of 400 m into 300 x 30 pixels.
QImage Render(int style, ScaleBarSetting& s) {
  QImage image(300, 30, QImage::Format_RGB32);
  image.fill(Qt::gray);
  s.style = style;
  platform::Dc dc(&image);
  RenderScaleBar(dc, RECT{0, 0, 300, 30}, 100, 4, 1.0, 96, 25000, s);
  return image;
}

TEST(ScaleBarDrawing, TheThreeStylesAsPixelProbes) {
  for (int style = 0; style <= 2; ++style) {
    ScaleBarSetting s;
    const QImage image = Render(style, s);
    EXPECT_EQ(s.lengthText, "400m");
    EXPECT_EQ(s.scaleText, "1：25,000");
    EXPECT_EQ(s.divisions, 4);
    // The fill is white, the corners untouched by the bar.
    EXPECT_EQ(image.pixel(299, 0), qRgb(255, 255, 255)) << style;
    // The bar's ends: find the first and last dark pixel on the row just above the base.
    const int base = style == 2 ? 30 - 2 : 30 - 1;
    int first = -1;
    int last = -1;
    for (int x = 0; x < 300; ++x) {
      if (IsDark(image, x, base - 1)) {
        if (first < 0) first = x;
        last = x;
      }
    }
    ASSERT_GE(first, 0) << style;
    const int quarter = (last - first) / 4;
    const int midFirstPart = first + quarter / 2;
    const int midSecondPart = first + quarter + quarter / 2;
    if (style == 0) {
      // A 2-pixel bar, then white, then the line 5 pixels above the base.
      EXPECT_TRUE(IsDark(image, midFirstPart, base - 2));
      EXPECT_FALSE(IsDark(image, midFirstPart, base - 3));
      EXPECT_TRUE(IsDark(image, midFirstPart, base - 5));
      EXPECT_TRUE(IsDark(image, midSecondPart, base - 5));
    } else if (style == 1) {
      // A 3-pixel bar and no line above it between the ticks.
      EXPECT_TRUE(IsDark(image, midFirstPart, base - 3));
      EXPECT_FALSE(IsDark(image, midFirstPart, base - 5));
      EXPECT_FALSE(IsDark(image, midSecondPart, base - 5));
    } else {
      // Checkered: parts 0 and 2 filled, parts 1 and 3 white inside their outline.
      EXPECT_TRUE(IsDark(image, midFirstPart, base - 3));
      EXPECT_FALSE(IsDark(image, midSecondPart, base - 3));
      EXPECT_TRUE(IsDark(image, midSecondPart, base - 7));  // the outline's top
      EXPECT_TRUE(IsDark(image, first + 2 * quarter + quarter / 2, base - 3));
    }
    // Ticks of styles 0 and 1 rise 9 pixels at the bar's quarter points.
    if (style != 2) {
      EXPECT_TRUE(IsDark(image, first + quarter, base - 8)) << style;
      EXPECT_FALSE(IsDark(image, midFirstPart, base - 8)) << style;
    }
    // Text lies above the bar: some dark pixel in the upper rows at both ends.
    bool leftText = false;
    bool rightText = false;
    for (int y = 0; y < base - 10; ++y) {
      for (int x = 0; x < 12; ++x) leftText |= IsDark(image, x, y);
      for (int x = 270; x < 300; ++x) rightText |= IsDark(image, x, y);
    }
    EXPECT_TRUE(leftText) << style;
    EXPECT_TRUE(rightText) << style;
  }
}

TEST(ScaleBarDrawing, ACountOfOneDrawsTenParts) {
  ScaleBarSetting s;
  s.showScale = 0;
  QImage image(300, 30, QImage::Format_RGB32);
  platform::Dc dc(&image);
  RenderScaleBar(dc, RECT{0, 0, 300, 30}, 1000, 1, 1.0, 96, 25000, s);
  EXPECT_EQ(s.lengthText, "1000m");
  // Eleven ticks: count the dark runs on a row where only ticks are.
  const int row = 30 - 1 - 7;
  int runs = 0;
  bool inRun = false;
  for (int x = 0; x < 300; ++x) {
    const bool dark = IsDark(image, x, row);
    if (dark && !inRun) ++runs;
    inRun = dark;
  }
  EXPECT_EQ(runs, 11);
}

}  // namespace
