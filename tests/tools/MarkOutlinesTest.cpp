// The outlines of point marks that the transform tools show: every code draws something,
// stays within the box of its mark, and reaches that box's edges.
#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/Dc.h"
#include "tools/MarkOutlines.h"

namespace {

struct Extent {
  int left = 1000, top = 1000, right = -1000, bottom = -1000;
  bool Empty() const { return right < left; }
};

// The box of the pixels the outline of code paints around the middle of an image.
Extent Paint(int code) {
  constexpr int kSize = 41;
  constexpr int kMiddle = 20;
  QImage image(kSize, kSize, QImage::Format_RGB32);
  image.fill(0xFFFFFFFF);
  {
    platform::Dc dc(&image);
    DrawMarkOutline(dc, code, POINT{kMiddle, kMiddle}, 0x00FF00);
  }
  Extent e;
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      if ((image.pixel(x, y) & 0xFFFFFF) == 0xFFFFFF) continue;
      e.left = std::min(e.left, x - kMiddle);
      e.right = std::max(e.right, x - kMiddle);
      e.top = std::min(e.top, y - kMiddle);
      e.bottom = std::max(e.bottom, y - kMiddle);
    }
  }
  return e;
}

TEST(MarkOutlines, EveryCodeStaysWithinItsBox) {
  struct Case {
    int code;
    int low, high;  // the box of the mark, from the table of outlines
    int slack;      // a two-pixel stroke reaches one pixel further
  };
  const Case cases[] = {
      {1, -4, 4, 0}, {2, -4, 4, 0}, {3, -4, 4, 0}, {4, -4, 4, 1}, {5, -4, 4, 0},
      {6, -7, 7, 0}, {7, -7, 7, 1}, {8, -6, 7, 1}, {9, -7, 7, 1}, {10, -7, 7, 0},
      {30, -5, 5, 0}, {31, -5, 5, 0}, {32, -5, 5, 0}, {33, -5, 5, 1}, {34, -5, 5, 0},
      {35, -6, 6, 0}, {36, -6, 6, 0}, {37, -6, 6, 0}, {38, -6, 6, 1}, {39, -6, 6, 0},
      {0, -5, 5, 0}, {40, -5, 5, 0}, {-3, -5, 5, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    const Extent e = Paint(c.code);
    ASSERT_FALSE(e.Empty());
    EXPECT_GE(e.left, c.low - c.slack);
    EXPECT_GE(e.top, c.low - c.slack);
    EXPECT_LE(e.right, c.high + c.slack);
    EXPECT_LE(e.bottom, c.high + c.slack);
    // The outline spans its box (within a pixel of antialiasing-free rounding).
    EXPECT_LE(e.left, c.low + 1);
    EXPECT_GE(e.right, c.high - 1);
  }
  for (int code = 11; code <= 29; ++code) {
    SCOPED_TRACE(code);
    const Extent e = Paint(code);
    ASSERT_FALSE(e.Empty());
    EXPECT_GE(e.left, -9);
    EXPECT_GE(e.top, -9);
    EXPECT_LE(e.right, 9);
    EXPECT_LE(e.bottom, 9);
    EXPECT_EQ(MarkOutlineReach(code), 8);
  }
}

// Each pictogram is its own picture.
TEST(MarkOutlines, PictogramsDiffer) {
  std::vector<QImage> pictures;
  for (int code = 11; code <= 29; ++code) {
    QImage image(41, 41, QImage::Format_RGB32);
    image.fill(0xFFFFFFFF);
    {
      platform::Dc dc(&image);
      DrawMarkOutline(dc, code, POINT{20, 20}, 0x00FF00);
    }
    for (const QImage& other : pictures) EXPECT_NE(image, other) << "code " << code;
    pictures.push_back(image);
  }
}

}  // namespace
