// Constant-opacity and multiply blits of the drawing surface.
#include <QImage>

#include <gtest/gtest.h>

#include <cmath>

#include "platform/Dc.h"

namespace {

// Each case paints a 2 x 2 picture over a plain surface and compares one covered pixel with the
// formula worked out in floating point.
TEST(DcBlend, ConstantOpacityAndMultiplyFollowTheirFormulas) {
  const QRgb below = qRgb(200, 100, 40);
  const QRgb image = qRgb(20, 220, 100);
  struct Case {
    bool multiply;
    int amount;
    const char* note;
  } const cases[] = {
      {false, 255, "opaque: the image"},   {false, 128, "half"}, {false, 0, "nothing"},
      {true, 255, "full multiply"},        {true, 100, "partial multiply"},
      {true, 0, "no strength: nothing"},
  };
  for (const Case& c : cases) {
    QImage surface(6, 4, QImage::Format_RGB32);
    surface.fill(below);
    QImage picture(2, 2, QImage::Format_RGB32);
    picture.fill(image);
    {
      // The inner block ends the Dc before the surface is read.
      platform::Dc dc(&surface);
      if (c.multiply) {
        dc.MultiplyBlend(3, 1, picture, c.amount);
      } else {
        dc.AlphaBlend(3, 1, picture, c.amount);
      }
    }
    // For red at amount 128, the plain blend gives 200 × 127 / 255 + 20 × 128 / 255, about 109.6.
    // Multiplying at amount 100 gives 200 × (7.8 + 155) / 255, about 127.7.
    const double a = c.amount / 255.0;
    auto expected = [&](int d, int s) {
      // surface × (1 − a) + image × a; multiplied: surface × (image × a + 255 × (1 − a)) / 255.
      return c.multiply ? d * (s * a + 255 * (1 - a)) / 255 : d * (1 - a) + s * a;
    };
    // The painter blends in 8-bit steps: within two levels of the exact value.
    const QRgb got = surface.pixel(3, 1);
    EXPECT_NEAR(qRed(got), expected(qRed(below), qRed(image)), 2.01) << c.note;
    EXPECT_NEAR(qGreen(got), expected(qGreen(below), qGreen(image)), 2.01) << c.note;
    EXPECT_NEAR(qBlue(got), expected(qBlue(below), qBlue(image)), 2.01) << c.note;
    // The picture covers x 3 to 4 and y 1 to 2, so (2, 1) touches its left side and (5, 3) its
    // lower right corner.
    EXPECT_EQ(surface.pixel(2, 1), below) << c.note << ": only under the image";
    EXPECT_EQ(surface.pixel(5, 3), below) << c.note;
  }
}

}  // namespace
