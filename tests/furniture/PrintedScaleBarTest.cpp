/*
 * Draws scale bars on a grey image and measures the pixels, then checks the text value that stores
 * the bar's window rectangle and style. Drawing returns the rectangle it used and also writes the
 * length text, divisions, factor and scale text into the setting passed in, so the tests read
 * both. The value tests need no image.
 */
#include <gtest/gtest.h>

#include <QImage>

#include "furniture/ScaleBar.h"
#include "platform/Dc.h"

namespace {

// The first and last dark pixel of a row, or (-1, -1).
std::pair<int, int> DarkRun(const QImage& image, int y) {
  int first = -1;
  int last = -1;
  for (int x = 0; x < image.width(); ++x) {
    // Qt::gray has a grey value of 160, so only the dark drawing counts, not the background.
    // Lighter gaps inside the run do not end it.
    if (qGray(image.pixel(x, y)) < 100) {
      if (first < 0) first = x;
      last = x;
    }
  }
  return {first, last};
}

TEST(PrintedScaleBar, ShowsTheRoundLengthAtThePageScaleCentredInItsPlace) {
  struct Case {
    double displayFactor;
    double magnification;
    double metresPerDot;
    // Shown length over metres per dot: 7000 / 25 = 280 in the second case, since the 7500 m are
    // first cut to 7000.
    int barPixels;
    const char* text;
    int divisions;
    const char* note;
  } cases[] = {
      {1.0, 1.25, 25.0, 200, "5km", 5, "5000 m at 25 m a dot; factor 1.25 x 0.8 = 1"},
      {1.5, 1.25, 25.0, 280, "7km", 7, "stretched 1.5 times: 7500 m shows 7000 m"},
      {1.0, 2.5, 10.0, 500, "5km", 5, "a finer page: 500 dots, texts twice as large"},
  };
  for (const Case& c : cases) {
    QImage image(1000, 200, QImage::Format_RGB32);
    image.fill(Qt::gray);
    ScaleBarSetting s;
    s.style = 1;
    s.showScale = 0;
    RECT placed{};
    {
      // The Dc lives only in this block, so it is gone before the pixels are read.
      platform::Dc dc(&image);
      placed = DrawScaledScaleBar(dc, RECT{0, 0, 1000, 200}, s, 5000, c.displayFactor,
                                  c.magnification, c.metresPerDot, 600, 25000);
    }
    EXPECT_EQ(s.lengthText, c.text) << c.note;
    EXPECT_EQ(s.divisions, c.divisions) << c.note;
    EXPECT_DOUBLE_EQ(s.factor, c.magnification * 0.8 * c.displayFactor) << c.note;
    // Centred across the given rectangle, standing on its bottom.
    EXPECT_NEAR(placed.left + placed.right, 1000, 1) << c.note;
    EXPECT_EQ(placed.bottom, 200) << c.note;
    EXPECT_EQ(qGray(image.pixel(placed.left + 2, placed.top + 1)), 255) << "white inside";
    EXPECT_NE(qGray(image.pixel(placed.left - 2, placed.top + 1)), 255) << "untouched outside";
    // The bar (style 1: a filled bar three factors high over the base line) spans the
    // ground length at the page's metres per dot.
    const int base = 200 - static_cast<int>(s.factor);
    const auto [first, last] = DarkRun(image, base - 1);
    ASSERT_GE(first, 0) << c.note;
    // The end ticks are drawn with a pen 600 / 109 = 5 dots wide: 2 more dots each side.
    EXPECT_NEAR(last - first, c.barPixels + 4, 1) << c.note;
  }
}

TEST(PrintedScaleBar, TheScaleTextRaisesTheTopAndShowsThePrintScale) {
  QImage image(1000, 200, QImage::Format_RGB32);
  image.fill(Qt::gray);
  ScaleBarSetting withText;
  ScaleBarSetting without;
  without.showScale = 0;
  platform::Dc dc(&image);
  const RECT a = DrawScaledScaleBar(dc, RECT{0, 0, 1000, 200}, withText, 5000, 1.0, 1.25, 25.0, 600, 12345);
  const RECT b = DrawScaledScaleBar(dc, RECT{0, 0, 1000, 200}, without, 5000, 1.0, 1.25, 25.0, 600, 12345);
  // y grows downwards, so the smaller top is the taller drawing. The second call paints over the
  // first, which does not matter as only the returned rectangles are compared.
  EXPECT_LT(a.top, b.top);
  EXPECT_EQ(withText.scaleText, "1：12,345");
}

TEST(ScaleWndValue, WrittenWithTheTextMarginAndReadWithItsDefaults) {
  ScaleBarSetting s;
  s.style = 2;
  s.showScale = 0;
  s.smallFont = 1;
  // The text margin is taken off the left edge alone: 100 - 17 = 83. Reading below returns 83 as
  // it stands, without adding the margin back.
  EXPECT_EQ(WriteScaleWndValue(RECT{100, 20, 300, 50}, 17, s), "83,20,300,50,2,0,1");

  struct Case {
    const char* value;
    bool ok;
    RECT rect;
    int style;
    int showScale;
    int smallFont;
    const char* note;
  } cases[] = {
      {"83,20,300,50,2,0,1", true, {83, 20, 300, 50}, 2, 0, 1, "all seven"},
      {"10,20,300,50,1", true, {10, 20, 300, 50}, 1, 1, 0, "five: scale text shown, normal font"},
      {"10,20,300,50,1,0", true, {10, 20, 300, 50}, 1, 0, 0, "six"},
      {"10,20,300,50", false, {7, 7, 7, 7}, 0, 0, 1, "four: nothing"},
      {"10,20,300,50,9", true, {10, 20, 300, 50}, 2, 1, 0, "an unknown style is the last"},
  };
  for (const Case& c : cases) {
    RECT r{7, 7, 7, 7};
    ScaleBarSetting read;
    // Both flags start opposite to what a short value gives them. Five fields must turn 0 and 1
    // into 1 and 0, while the refused four-field value must leave them, and the sevens of the
    // rectangle, untouched.
    read.showScale = 0;
    read.smallFont = 1;
    EXPECT_EQ(ReadScaleWndValue(c.value, r, read), c.ok) << c.note;
    EXPECT_EQ(r.left, c.rect.left) << c.note;
    EXPECT_EQ(r.top, c.rect.top) << c.note;
    EXPECT_EQ(r.right, c.rect.right) << c.note;
    EXPECT_EQ(r.bottom, c.rect.bottom) << c.note;
    EXPECT_EQ(read.style, c.style) << c.note;
    EXPECT_EQ(read.showScale, c.showScale) << c.note;
    EXPECT_EQ(read.smallFont, c.smallFont) << c.note;
  }
}

}  // namespace
