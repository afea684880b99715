// The resampler that lays a bitmap's pixels onto a destination without copying the bitmap.
#include <gtest/gtest.h>

#include <QImage>
#include <QRect>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "raster/CDib.h"

namespace {

// A 24-bit bitmap whose pixel (x, y) (y from the top) is red x, green y, blue x + y.
CDib Ramp(int w, int h) {
  CDib dib;
  EXPECT_TRUE(dib.Create(w, h, 24));
  const int stride = dib.Stride();
  for (int y = 0; y < h; ++y) {
    std::uint8_t* row = dib.Pixels().data() + static_cast<std::size_t>(h - 1 - y) * stride;
    for (int x = 0; x < w; ++x) {
      row[3 * x] = static_cast<std::uint8_t>(x + y);
      row[3 * x + 1] = static_cast<std::uint8_t>(y);
      row[3 * x + 2] = static_cast<std::uint8_t>(x);
    }
  }
  return dib;
}

QRgb At(const QImage& image, int x, int y) { return image.pixel(x, y) & 0xFFFFFF; }

TEST(CDibStretch, NearestPixelTakesThePixelUnderEachCentre) {
  CDib dib = Ramp(8, 6);
  dib.SetStretchMode(CDib::kStretchColorOnColor);
  // Three device pixels per bitmap pixel, the destination at (10, 20).
  const QImage image = dib.StretchToImage(QRect(10, 20, 24, 18), QRect(0, 0, 8, 6), QRect(0, 0, 100, 100));
  ASSERT_EQ(image.size(), QSize(24, 18));
  for (int y = 0; y < 18; ++y) {
    for (int x = 0; x < 24; ++x) {
      ASSERT_EQ(At(image, x, y), qRgb(x / 3, y / 3, x / 3 + y / 3) & 0xFFFFFF) << x << "," << y;
    }
  }
  // A source rectangle: columns 2-5, rows 1-3 (from the top), one to one.
  const QImage part = dib.StretchToImage(QRect(0, 0, 4, 3), QRect(2, 1, 4, 3), QRect(0, 0, 4, 3));
  EXPECT_EQ(At(part, 0, 0), qRgb(2, 1, 3) & 0xFFFFFF);
  EXPECT_EQ(At(part, 3, 2), qRgb(5, 3, 8) & 0xFFFFFF);
}

TEST(CDibStretch, SmoothingAveragesWhenShrinking) {
  CDib dib = Ramp(8, 6);
  dib.SetStretchMode(CDib::kStretchHalftone);
  const QImage half = dib.StretchToImage(QRect(0, 0, 4, 3), QRect(0, 0, 8, 6), QRect(0, 0, 4, 3));
  ASSERT_EQ(half.size(), QSize(4, 3));
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 4; ++x) {
      // The mean of the 2 x 2 block: red 2x + 0.5, green 2y + 0.5, blue 2x + 2y + 1, rounded.
      const QRgb c = At(half, x, y);
      EXPECT_NEAR(qRed(c), 2 * x + 0.5, 0.51) << x << "," << y;
      EXPECT_NEAR(qGreen(c), 2 * y + 0.5, 0.51) << x << "," << y;
      EXPECT_EQ(qBlue(c), 2 * x + 2 * y + 1) << x << "," << y;
    }
  }
  // Enlarging interpolates: halfway between two source pixels lies their mean.
  const QImage twice = dib.StretchToImage(QRect(0, 0, 16, 12), QRect(0, 0, 8, 6), QRect(0, 0, 16, 12));
  EXPECT_EQ(qRed(At(twice, 0, 0)), 0) << "the edge repeats the edge pixel";
  EXPECT_NEAR(qRed(At(twice, 2, 0)), 0.75, 0.51);
  EXPECT_NEAR(qRed(At(twice, 3, 0)), 1.25, 0.51);
}

TEST(CDibStretch, ClippedPartsEqualThePartOfTheWhole) {
  for (int mode : {CDib::kStretchColorOnColor, CDib::kStretchHalftone}) {
    CDib dib = Ramp(53, 41);
    dib.SetStretchMode(mode);
    const QRect dest(-7, 5, 130, 17);  // enlarged across, shrunk down
    const QImage whole = dib.StretchToImage(dest, QRect(3, 2, 47, 37), QRect(-100, -100, 400, 400));
    ASSERT_EQ(whole.size(), dest.size());
    const QRect clip(0, 9, 40, 6);
    const QImage part = dib.StretchToImage(dest, QRect(3, 2, 47, 37), clip);
    ASSERT_EQ(part.size(), clip.size());
    for (int y = 0; y < clip.height(); ++y) {
      for (int x = 0; x < clip.width(); ++x) {
        ASSERT_EQ(At(part, x, y), At(whole, clip.left() + x - dest.left(), clip.top() + y - dest.top()))
            << "mode " << mode << " at " << x << "," << y;
      }
    }
  }
}

TEST(CDibStretch, PaletteDepthsAndEdges) {
  CDib bits;
  ASSERT_TRUE(bits.Create(9, 2, 1));
  const std::vector<RgbQuad> table = {{0, 0, 255, 0}, {255, 0, 0, 0}};  // red, blue
  bits.SetColorTable(table);
  bits.Pixels()[bits.Stride()] = 0x80;  // the top row's first pixel takes entry 1
  const QImage one = bits.StretchToImage(QRect(0, 0, 9, 2), QRect(0, 0, 9, 2), QRect(0, 0, 9, 2));
  EXPECT_EQ(At(one, 0, 0), 0x0000FFu);
  EXPECT_EQ(At(one, 1, 0), 0xFF0000u);
  EXPECT_EQ(At(one, 0, 1), 0xFF0000u);

  CDib dib = Ramp(4, 4);
  EXPECT_TRUE(dib.StretchToImage(QRect(0, 0, 8, 8), QRect(0, 0, 4, 4), QRect(20, 20, 5, 5)).isNull())
      << "nothing inside the clip";
  EXPECT_TRUE(dib.StretchToImage(QRect(0, 0, 0, 8), QRect(0, 0, 4, 4), QRect(0, 0, 9, 9)).isNull());
  EXPECT_TRUE(CDib().StretchToImage(QRect(0, 0, 4, 4), QRect(0, 0, 4, 4), QRect(0, 0, 4, 4)).isNull());
  // A source reaching beyond the bitmap keeps its share: the right half of the destination.
  dib.SetStretchMode(CDib::kStretchColorOnColor);
  const QImage beyond = dib.StretchToImage(QRect(0, 0, 8, 4), QRect(-4, 0, 8, 4), QRect(0, 0, 8, 4));
  ASSERT_EQ(beyond.size(), QSize(4, 4));
  EXPECT_EQ(At(beyond, 0, 0), qRgb(0, 0, 0) & 0xFFFFFF);
  EXPECT_EQ(At(beyond, 3, 3), qRgb(3, 3, 6) & 0xFFFFFF);
}

// A web map tile in geographic degrees: drawn at its own width but shrunk in height. Every
// pixel is the area mean of the rows it covers, taken column by column, as a plain
// double-precision loop finds it.
TEST(CDibStretch, SmoothingAlongOneAxisLeavesTheOtherAsItIs) {
  constexpr int kWidth = 19, kHeight = 23, kOutHeight = 17;
  CDib dib;
  ASSERT_TRUE(dib.Create(kWidth, kHeight, 24));
  auto sample = [](int x, int y, int channel) { return (x * 37 + y * 101 + channel * 59 + x * y * 13) % 256; };
  for (int y = 0; y < kHeight; ++y) {
    std::uint8_t* row = dib.Pixels().data() + static_cast<std::size_t>(kHeight - 1 - y) * dib.Stride();
    for (int x = 0; x < kWidth; ++x) {
      for (int c = 0; c < 3; ++c) row[3 * x + c] = static_cast<std::uint8_t>(sample(x, y, c));
    }
  }
  dib.SetStretchMode(CDib::kStretchHalftone);
  const QImage out = dib.StretchToImage(QRect(0, 0, kWidth, kOutHeight), QRect(0, 0, kWidth, kHeight),
                                        QRect(0, 0, kWidth, kOutHeight));
  ASSERT_EQ(out.size(), QSize(kWidth, kOutHeight));
  const double scale = static_cast<double>(kHeight) / kOutHeight;
  for (int i = 0; i < kOutHeight; ++i) {
    const double lo = i * scale, hi = (i + 1) * scale;
    for (int x = 0; x < kWidth; ++x) {
      double mean[3] = {};
      for (int y = 0; y < kHeight; ++y) {
        const double share = std::max(0.0, std::min<double>(y + 1, hi) - std::max<double>(y, lo));
        for (int c = 0; c < 3; ++c) mean[c] += share * sample(x, y, c);
      }
      const QRgb got = out.pixel(x, i);
      // Blue, green, red: the samples' channel order in the bitmap.
      EXPECT_NEAR(qBlue(got), mean[0] / scale, 0.75) << x << "," << i;
      EXPECT_NEAR(qGreen(got), mean[1] / scale, 0.75) << x << "," << i;
      EXPECT_NEAR(qRed(got), mean[2] / scale, 0.75) << x << "," << i;
    }
  }
}

}  // namespace
