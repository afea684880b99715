/*
 * Checks the blending draws of CDib against formulas worked out here. Paint fills a 4 x 4 target
 * with kDest and runs one draw call on it, usually placing the 2 x 2 picture from MakeImage at (1,
 * 1), so that source pixel (x, y) lands on (x + 1, y + 1). Expected applies a formula to each
 * channel of kDest and the image. Translucent results may be one step off, while pixels that are
 * kept or copied must match exactly.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <cmath>

#include "raster/CDib.h"

namespace {

constexpr QRgb kDest = 0xFFC86432;  // (200, 100, 50)

// A 2 x 2 bitmap: red-ish, white, black, mid grey.
const QRgb kImage[2][2] = {{0xFF4080C0, 0xFFFFFFFF}, {0xFF000000, 0xFF808080}};

CDib MakeImage() {
  QImage q(2, 2, QImage::Format_RGB32);
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 2; ++x) q.setPixel(x, y, kImage[y][x]);
  }
  CDib dib;
  // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that returns
  // a value.
  EXPECT_TRUE(dib.CreateFromBitmap(q));
  return dib;
}

// A 1-bit mask whose top-right and bottom-left pixels are white.
CDib MakeMask() {
  QImage q(2, 2, QImage::Format_Mono);
  // setPixel stores an index in this format, so the two table entries fix that 0 means black and 1
  // white.
  q.setColor(0, 0xFF000000);
  q.setColor(1, 0xFFFFFFFF);
  q.setPixel(0, 0, 0);
  q.setPixel(1, 0, 1);
  q.setPixel(0, 1, 1);
  q.setPixel(1, 1, 0);
  CDib dib;
  EXPECT_TRUE(dib.CreateFromBitmap(q));
  // The mask tests rely on the bitmap staying one bit deep after the conversion.
  EXPECT_EQ(dib.BitsPerPixel(), 1);
  return dib;
}

template <typename Draw>
QImage Paint(Draw draw) {
  QImage target(4, 4, QImage::Format_RGB32);
  target.fill(kDest);
  QPainter painter(&target);
  draw(&painter);
  // Painting has to end here: the painter would otherwise be destroyed only after the return value
  // has been made from target.
  painter.end();
  return target;
}

int Channel(QRgb c, int shift) { return static_cast<int>((c >> shift) & 0xFF); }

// The expected colour of every channel, computed here from the blend's definition.
template <typename F>
QRgb Expected(QRgb image, F channel) {
  // The formula receives the destination channel first and the image channel second.
  int r = channel(Channel(kDest, 16), Channel(image, 16));
  int g = channel(Channel(kDest, 8), Channel(image, 8));
  int b = channel(Channel(kDest, 0), Channel(image, 0));
  return qRgb(r, g, b);
}

void ExpectNear(QRgb got, QRgb want, const char* note) {
  for (int shift : {16, 8, 0}) {
    // One step of tolerance leaves room for a different rounding in the blend.
    EXPECT_NEAR(Channel(got, shift), Channel(want, shift), 1) << note << " shift " << shift;
  }
}

TEST(CDibBlend, ConstantOpacity) {
  const CDib dib = MakeImage();
  for (int opacity : {0, 128, 255}) {
    QImage out = Paint([&](QPainter* p) { dib.DrawAlpha(p, 1, 1, 2, 2, opacity); });
    const double a = opacity / 255.0;
    for (int y = 0; y < 2; ++y) {
      for (int x = 0; x < 2; ++x) {
        QRgb want = Expected(kImage[y][x], [a](int d, int i) {
          // At opacity 128 the red of the top-left pixel is 200 * 127/255 + 64 * 128/255 = 131.7,
          // so 132.
          return static_cast<int>(std::lround(d * (1 - a) + i * a));
        });
        ExpectNear(out.pixel(x + 1, y + 1), want, "alpha");
      }
    }
    EXPECT_EQ(out.pixel(0, 0), kDest) << "outside the destination";
  }
}

TEST(CDibBlend, MultiplyWithStrength) {
  const CDib dib = MakeImage();
  for (int strength : {0, 128, 255}) {
    QImage out = Paint([&](QPainter* p) { dib.DrawMultiply(p, 1, 1, 2, 2, strength); });
    const double s = strength / 255.0;
    for (int y = 0; y < 2; ++y) {
      for (int x = 0; x < 2; ++x) {
        QRgb want = Expected(kImage[y][x], [s](int d, int i) {
          // Strength first moves the image channel towards 255, the value that changes nothing. At
          // 128 a red of 64 becomes 159.1, and 200 * 159.1 / 255 gives 125; at strength 0 the
          // destination is left as it was.
          return static_cast<int>(std::lround(d * (i * s + 255 * (1 - s)) / 255));
        });
        ExpectNear(out.pixel(x + 1, y + 1), want, "multiply");
      }
    }
  }
  // Pure multiply: white leaves the map unchanged, black makes black.
  QImage pure = Paint([&](QPainter* p) { dib.DrawMultiply(p, 1, 1, 2, 2, 255); });
  EXPECT_EQ(pure.pixel(2, 1), kDest);
  EXPECT_EQ(pure.pixel(1, 2), 0xFF000000u);
}

TEST(CDibBlend, TransparentWhiteAndMasks) {
  const CDib dib = MakeImage();
  const CDib mask = MakeMask();

  QImage transparent = Paint([&](QPainter* p) { dib.DrawTransparent(p, 1, 1, 2, 2); });
  EXPECT_EQ(transparent.pixel(1, 1), kImage[0][0]);
  EXPECT_EQ(transparent.pixel(2, 1), kDest) << "white is transparent";
  EXPECT_EQ(transparent.pixel(1, 2), kImage[1][0]);

  QImage masked = Paint([&](QPainter* p) { dib.DrawMasked(p, 1, 1, 2, 2, mask); });
  EXPECT_EQ(masked.pixel(1, 1), kImage[0][0]);
  EXPECT_EQ(masked.pixel(2, 1), kDest) << "white mask keeps the destination";
  EXPECT_EQ(masked.pixel(1, 2), kDest);
  EXPECT_EQ(masked.pixel(2, 2), kImage[1][1]);

  // Opaque with a mask: the mask decides alone, so white of the image is drawn.
  QImage opaqueMask = Paint([&](QPainter* p) { dib.DrawTransparentAlpha(p, 1, 1, 2, 2, 255, &mask); });
  // The whole target is compared, so full opacity must give the same picture as DrawMasked.
  EXPECT_EQ(opaqueMask, masked);
  CDib unmasked = MakeImage();
  QImage whiteKept = Paint([&](QPainter* p) {
    CDib none;
    unmasked.DrawMasked(p, 1, 1, 2, 2, none);  // an empty mask hides nothing
  });
  EXPECT_EQ(whiteKept.pixel(2, 1), 0xFFFFFFFFu);

  // Translucent with a mask: white of the image and of the mask keep the destination.
  QImage half = Paint([&](QPainter* p) { dib.DrawTransparentAlpha(p, 1, 1, 2, 2, 128, &mask); });
  const double a = 128 / 255.0;
  auto blend = [a](int d, int i) { return static_cast<int>(std::lround(d * (1 - a) + i * a)); };
  ExpectNear(half.pixel(1, 1), Expected(kImage[0][0], blend), "blended");
  EXPECT_EQ(half.pixel(2, 1), kDest);
  EXPECT_EQ(half.pixel(1, 2), kDest);
  // Grey is neither white in the image nor masked, so it must be blended.
  ExpectNear(half.pixel(2, 2), Expected(kImage[1][1], blend), "blended");

  QImage multiplied = Paint([&](QPainter* p) { dib.DrawMultiplyMasked(p, 1, 1, 2, 2, 255, mask); });
  EXPECT_EQ(multiplied.pixel(1, 2), kDest) << "masked out";
  // Adding 127 before the division rounds to the nearest value: for red (200 * 128 + 127) / 255 =
  // 100.
  EXPECT_EQ(multiplied.pixel(2, 2), Expected(kImage[1][1], [](int d, int i) { return (d * i + 127) / 255; }));
}

TEST(CDibBlend, StretchedSourceRectangle) {
  const CDib dib = MakeImage();
  // The right column (white over grey) stretched over a 2 x 4 area, white transparent.
  QImage out = Paint([&](QPainter* p) {
    // The target rectangle comes first, then the source. Each source row covers two target rows:
    // rows 0 and 1 come from white and keep the destination, rows 2 and 3 are grey.
    dib.DrawTransparentRect(p, QRect(0, 0, 2, 4), QRect(1, 0, 1, 2));
  });
  EXPECT_EQ(out.pixel(0, 0), kDest);
  EXPECT_EQ(out.pixel(1, 1), kDest);
  EXPECT_EQ(out.pixel(0, 2), kImage[1][1]);
  EXPECT_EQ(out.pixel(1, 3), kImage[1][1]);
  EXPECT_EQ(out.pixel(2, 3), kDest);
}

}  // namespace
