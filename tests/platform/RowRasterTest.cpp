// Fills and one-pixel lines written into image rows, compared with what the painter draws for
// the same shapes through the Dc: every pixel either the same or explained by an edge one
// pixel away (what the drawers promise), and on this toolkit even the same pixel for pixel;
// and the surfaces the rows are offered for.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <random>
#include <string>
#include <vector>

#include "platform/Dc.h"
#include "platform/RowRaster.h"
#include "tests/support/ImageCompare.h"

namespace {

using platform::Brush;
using platform::BrushKind;
using platform::Dc;
using platform::FillMode;
using platform::Pen;
using platform::PixelRows;
using platform::RowRaster;
using testsupport::CountDifferentPixels;
using testsupport::CountUnexplainedPixels;

// The two pairs name the same colours in different byte orders: platform::Colour keeps red in its
// lowest byte, QRgb keeps blue there with alpha on top. So 0x80C0FF is red FF, green C0, blue 80,
// which reads 0xFFFFC080 as QRgb. Change both of a pair together, or every comparison between
// painter and rows fails.
constexpr platform::Colour kFill = 0x80C0FF;
constexpr platform::Colour kLine = 0x102030;
constexpr QRgb kFillArgb = 0xFFFFC080;
constexpr QRgb kLineArgb = 0xFF302010;

// All rings lie end to end in one list, and counts tells where each stops: eight points with
// counts {4, 4} are two squares. The counts must add up to the number of points, since the drawing
// code walks the list by them.
struct Shape {
  std::vector<POINT> points;
  std::vector<int> counts;  // points of each ring
  bool open = false;        // outlines end at the last point instead of closing the ring
};

// The values are bits, tested with &, so that kBoth (3 = 1 | 2) passes both tests.
enum Draws { kFillOnly = 1, kOutlineOnly = 2, kBoth = 3 };

// The shape drawn by the painter (through the Dc) and by the rows, on images of one size.
struct Pair {
  QImage painter;
  QImage rows;
};

// Draws the fill first and the outline over it, in the same order on both images, so that they can
// be compared pixel by pixel. The count behind leftToPainter is added to and not reset, which lets
// a caller sum it over many shapes.
Pair DrawBoth(const Shape& shape, int width, int height, int draws, bool winding, int shiftX = 0,
              int shiftY = 0, QImage::Format format = QImage::Format_RGB32, int* leftToPainter = nullptr) {
  int ignored = 0;
  // Gives the counter a target in any case, so the increment further down needs no null test.
  if (leftToPainter == nullptr) leftToPainter = &ignored;
  Pair pair{QImage(width, height, format), QImage(width, height, format)};
  pair.painter.fill(Qt::white);
  pair.rows.fill(Qt::white);
  {
    // Each Dc lives in a block of its own and is gone before the images are returned.
    Dc dc(&pair.painter);
    dc.SetViewportOrigin(shiftX, shiftY);
    dc.SetFillMode(winding ? FillMode::Winding : FillMode::Alternate);
    if ((draws & kFillOnly) != 0) {
      // A null pen keeps the painter from adding a border to the fill, which the rows do not draw
      // either.
      dc.SelectPen(Pen{platform::kPenNull, 1, 0, {}});
      dc.SelectBrush(Brush{BrushKind::Solid, kFill});
      // The rings are filled in one call because the fill rule works across them: a hole is only a
      // hole when counted together with the ring around it. Outlines have no such link and are
      // drawn ring by ring.
      dc.PolyPolygon(shape.points.data(), shape.counts.data(), static_cast<int>(shape.counts.size()));
    }
    if ((draws & kOutlineOnly) != 0) {
      dc.SelectPen(Pen{platform::kPenSolid, 1, kLine, {}});
      // Index of the current ring's first point. With counts {4, 3} the rings are points 0 to 3
      // and 4 to 6.
      int at = 0;
      for (int n : shape.counts) {
        std::vector<POINT> ring(shape.points.begin() + at, shape.points.begin() + at + n);
        // A polyline does not return to its start, so the first point is repeated: a triangle
        // becomes four points and three edges.
        if (!shape.open) ring.push_back(ring.front());
        dc.Polyline(ring.data(), static_cast<int>(ring.size()));
        at += n;
      }
    }
  }
  {
    Dc dc(&pair.rows);
    // The raster is given the same unshifted points as the painter, so the origin has to be set
    // before the rows are asked for; they are its only source for the shift.
    dc.SetViewportOrigin(shiftX, shiftY);
    PixelRows rows;
    EXPECT_TRUE(PlainPixelRows(dc, &rows));
    RowRaster raster(rows);
    if ((draws & kFillOnly) != 0) {
      // Unlike an outline, a fill has no fallback here: a refusal fails the test.
      EXPECT_TRUE(raster.FillRings(shape.points.data(), shape.counts.data(),
                                   static_cast<int>(shape.counts.size()), winding, kFillArgb));
    }
    if ((draws & kOutlineOnly) != 0) {
      int at = 0;
      for (int n : shape.counts) {
        std::vector<POINT> ring(shape.points.begin() + at, shape.points.begin() + at + n);
        if (!shape.open) ring.push_back(ring.front());
        // Lines reaching off the image are the painter's, as in the drawers.
        if (!raster.Polyline(ring.data(), static_cast<int>(ring.size()), kLineArgb)) {
          dc.SelectPen(Pen{platform::kPenSolid, 1, kLine, {}});
          dc.Polyline(ring.data(), static_cast<int>(ring.size()));
          // Such an outline is painted by the Dc on both images and so proves nothing about the
          // rows; the count lets a test limit how many there are.
          ++*leftToPainter;
        }
        at += n;
      }
    }
  }
  return pair;
}

QImage White(QSize size) {
  QImage image(size, QImage::Format_RGB32);
  image.fill(Qt::white);
  return image;
}

// Joins the rings into the flat form of Shape: a square and a hole give eight points and counts
// {4, 4}. The shape stays closed, as open keeps its default.
Shape Rings(std::initializer_list<std::vector<POINT>> rings) {
  Shape s;
  for (const std::vector<POINT>& r : rings) {
    s.points.insert(s.points.end(), r.begin(), r.end());
    s.counts.push_back(static_cast<int>(r.size()));
  }
  return s;
}

struct Case {
  const char* note;
  Shape shape;
  int draws;
  bool winding;
  int shiftX;
  int shiftY;
};

std::vector<Case> Cases() {
  // The square and the hole run in the same direction, holeReversed in the other. Under the
  // winding rule a point inside the hole is therefore counted 2 with hole, which fills it, and 0
  // with holeReversed, which leaves it empty. The alternate rule looks only at odd or even, so
  // there the direction does not matter.
  const std::vector<POINT> square{{4, 4}, {20, 4}, {20, 18}, {4, 18}};
  const std::vector<POINT> hole{{8, 8}, {14, 8}, {14, 13}, {8, 13}};
  const std::vector<POINT> holeReversed{{8, 8}, {8, 13}, {14, 13}, {14, 8}};
  return {
      {"an upright square, filled", Rings({square}), kFillOnly, false, 0, 0},
      {"an upright square, outlined", Rings({square}), kOutlineOnly, false, 0, 0},
      {"a triangle, both", Rings({{{3, 3}, {27, 9}, {10, 22}}}), kBoth, false, 0, 0},
      {"a hole, alternate", Rings({square, hole}), kBoth, false, 0, 0},
      {"a hole turning the same way, winding: no hole", Rings({square, hole}), kFillOnly, true, 0, 0},
      {"a hole turning the other way, winding", Rings({square, holeReversed}), kFillOnly, true, 0, 0},
      {"a concave comb", Rings({{{2, 2}, {26, 2}, {26, 20}, {22, 20}, {22, 6}, {18, 6}, {18, 20}, {12, 20},
                                 {12, 6}, {8, 20}, {2, 20}}}),
       kBoth, false, 0, 0},
      {"a star crossing itself, alternate", Rings({{{15, 1}, {21, 22}, {3, 8}, {27, 8}, {9, 22}}}), kBoth,
       false, 0, 0},
      {"a star crossing itself, winding", Rings({{{15, 1}, {21, 22}, {3, 8}, {27, 8}, {9, 22}}}), kFillOnly,
       true, 0, 0},
      {"two rings touching along an edge", Rings({{{2, 2}, {12, 2}, {12, 12}, {2, 12}}, {{12, 4}, {22, 4}, {22, 10}, {12, 10}}}),
       kBoth, false, 0, 0},
      {"two rings touching at a corner", Rings({{{2, 2}, {12, 2}, {12, 12}, {2, 12}}, {{12, 12}, {22, 22}, {12, 20}}}), kBoth,
       false, 0, 0},
      {"cut by every image edge", Rings({{{-6, 8}, {14, -9}, {40, 10}, {16, 45}}}), kBoth, false, 0, 0},
      {"off the image", Rings({{{-30, -30}, {-5, -30}, {-5, -2}}}), kBoth, false, 0, 0},
      {"a one-pixel square", Rings({{{5, 5}, {6, 5}, {6, 6}, {5, 6}}}), kBoth, false, 0, 0},
      {"a two-pixel triangle", Rings({{{5, 5}, {7, 5}, {5, 7}}}), kBoth, false, 0, 0},
      {"a three-pixel diamond", Rings({{{6, 4}, {8, 6}, {6, 8}, {4, 6}}}), kBoth, false, 0, 0},
      {"a sliver with no area", Rings({{{3, 3}, {15, 9}, {3, 3}}}), kBoth, false, 0, 0},
      {"shifted by the viewport origin", Rings({square, hole}), kBoth, false, 7, -3},
      {"a steep and a shallow edge", Rings({{{1, 1}, {3, 25}, {28, 26}}}), kBoth, false, 0, 0},
  };
}

TEST(RowRaster, ShapesMatchThePainterWithinAPixel) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.note);
    // The cases are laid out for this 30 by 24 image: the shape cut by every edge reaches from -6
    // to 40 across and from -9 to 45 down. Another size would change what some notes claim.
    const Pair pair = DrawBoth(c.shape, 30, 24, c.draws, c.winding, c.shiftX, c.shiftY);
    std::string where;
    // The count is taken both ways round because it is one-sided: this call looks for pixels only
    // the rows have, the next one for pixels only the painter has.
    EXPECT_EQ(CountUnexplainedPixels(pair.rows, pair.painter, &where), 0) << "written, not painted:" << where;
    where.clear();
    EXPECT_EQ(CountUnexplainedPixels(pair.painter, pair.rows, &where), 0) << "painted, not written:" << where;
    // On this toolkit the rows even match pixel for pixel.
    where.clear();
    EXPECT_EQ(CountDifferentPixels(pair.rows, pair.painter, &where), 0) << where;
    // Something was drawn where the painter drew something.
    EXPECT_EQ(CountDifferentPixels(pair.painter, White(pair.painter.size())) == 0,
              CountDifferentPixels(pair.rows, White(pair.rows.size())) == 0);
  }
}

// Random small rings, as a map at a small scale draws them: a few vertices within a few
// pixels, some crossing themselves, some across the image edge, some with a second ring;
// some outlines left open, as lines are.
TEST(RowRaster, RandomSmallRingsMatchThePainterWithinAPixel) {
  // The fixed seed gives the same rings on every run, so a ring number in a failure message can be
  // found again. Adding or reordering a draw from the generator changes all the rings after it.
  std::mt19937 random(3);
  std::uniform_int_distribution<int> vertices(3, 8);
  std::uniform_int_distribution<int> size(1, 12);
  std::uniform_int_distribution<int> place(-6, 22);
  long long differentFill = 0;
  long long differentLine = 0;
  long long drawn = 0;
  int leftToPainter = 0;
  for (int i = 0; i < 3000; ++i) {
    const int n = vertices(random);
    const int s = size(random);
    const int cx = place(random);
    const int cy = place(random);
    // Centres run from -6 to 22 and offsets reach 12 either way, so coordinates fall between -18
    // and 34.
    std::uniform_int_distribution<int> offset(-s, s);
    Shape shape;
    // Inside braces the x offset is drawn before the y offset; as function arguments the order
    // would be open.
    for (int k = 0; k < n; ++k) shape.points.push_back({cx + offset(random), cy + offset(random)});
    shape.counts.push_back(n);
    if (i % 5 == 0) {  // a second ring: a hole, an island or a crossing one
      // Half the offset around the same centre: with s = 12 the first ring reaches 12 pixels from
      // the centre and the second at most 6.
      for (int k = 0; k < n; ++k) shape.points.push_back({cx + offset(random) / 2, cy + offset(random) / 2});
      shape.counts.push_back(n);
    }
    // The options follow different remainders of i, so that they mix. Ring 5, for example, has a
    // second ring (5 % 5 = 0), winding fill (5 % 2 = 1), an open outline (5 % 4 = 1) and RGB32
    // pixels (5 % 3 = 2). An open shape is also a winding one, but the first affects only outlines
    // and the second only fills.
    const bool winding = i % 2 == 1;
    shape.open = i % 4 == 1;
    for (int draws : {kFillOnly, kOutlineOnly}) {
      // Fills across the image edge; outlines mostly within it (the rows take only those).
      const int margin = draws == kFillOnly ? 0 : 12;
      const Pair pair = DrawBoth(shape, 20 + 2 * margin, 18 + 2 * margin, draws, winding, margin, margin,
                                 i % 3 == 0 ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32,
                                 &leftToPainter);
      std::string where;
      // An assertion rather than an expectation: the loop ends at the first bad ring instead of
      // reporting thousands.
      ASSERT_EQ(CountUnexplainedPixels(pair.rows, pair.painter, &where), 0)
          << "ring " << i << (draws == kFillOnly ? " fill" : " outline") << ", written, not painted:" << where;
      ASSERT_EQ(CountUnexplainedPixels(pair.painter, pair.rows, &where), 0)
          << "ring " << i << (draws == kFillOnly ? " fill" : " outline") << ", painted, not written:" << where;
      (draws == kFillOnly ? differentFill : differentLine) += CountDifferentPixels(pair.rows, pair.painter);
      drawn += CountDifferentPixels(pair.painter, White(pair.painter.size()));
    }
  }
  // Blank images would match too, so the total shows that the painter really drew.
  EXPECT_GT(drawn, 50000);
  // There are 3600 outlines in all, 3000 first rings and 600 second ones. Keeping the fallback
  // under 600 means that most of them were drawn by the rows.
  EXPECT_LT(leftToPainter, 600);
  EXPECT_EQ(differentFill, 0);
  EXPECT_EQ(differentLine, 0);
}

TEST(RowRaster, FarPointsAndLinesOffTheImageAreLeftToThePainter) {
  QImage image(10, 10, QImage::Format_RGB32);
  image.fill(Qt::white);
  Dc dc(&image);
  PixelRows rows;
  ASSERT_TRUE(PlainPixelRows(dc, &rows));
  RowRaster raster(rows);
  // One past the limit is refused, while far - 1, the limit itself, is still accepted below; the
  // pair pins the comparison to the exact value.
  const int far = RowRaster::kCoordinateLimit + 1;
  const POINT ring[] = {{0, 0}, {far, 0}, {0, 8}};
  EXPECT_FALSE(raster.FillRing(ring, 3, false, kFillArgb));
  const POINT reachable[] = {{0, 0}, {far - 1, 0}, {0, 8}};
  EXPECT_TRUE(raster.FillRing(reachable, 3, false, kFillArgb));
  EXPECT_EQ(image.pixel(1, 1), kFillArgb);
  // Lines stay on the image.
  const POINT across[] = {{1, 1}, {10, 1}};
  // On an image ten pixels wide x = 10 is one past the last column. The line must be refused
  // before anything is written: (1, 1), its own first point, still has the fill colour afterwards.
  EXPECT_FALSE(raster.Polyline(across, 2, kLineArgb));
  EXPECT_EQ(image.pixel(1, 1), kFillArgb);
  const POINT within[] = {{0, 0}, {9, 9}};
  EXPECT_TRUE(raster.Polyline(within, 2, kLineArgb));
  EXPECT_EQ(image.pixel(0, 0), kLineArgb);
  // Single pixels off the image are dropped rather than refused, as there is no result to check.
  // Without that, x = 10 would be written past the end of its row.
  raster.SetPixel(-1, 3, kLineArgb);
  raster.SetPixel(10, 3, kLineArgb);
  raster.SetPixel(9, 9, kLineArgb);
  EXPECT_EQ(image.pixel(9, 9), kLineArgb);
}

// The rows are offered only where writing opaque colours into them is what the painter
// would do.
TEST(RowRaster, RowsOnlyForPlainlyPaintedImages) {
  struct Refusal {
    const char* note;
    QImage::Format format;
    // Runs on the painter before the Dc is made around it, as a caller's own painter would arrive
    // already set up.
    std::function<void(QPainter&)> set;
    bool smoothing;  // asked of the Dc, which otherwise turns antialiasing off
    bool offered;
  };
  const Refusal cases[] = {
      {"plain RGB32", QImage::Format_RGB32, [](QPainter&) {}, false, true},
      {"plain ARGB32", QImage::Format_ARGB32, [](QPainter&) {}, false, true},
      {"plain premultiplied ARGB32", QImage::Format_ARGB32_Premultiplied, [](QPainter&) {}, false, true},
      {"a whole-pixel shift", QImage::Format_RGB32, [](QPainter& p) { p.translate(3, -2); }, false, true},
      {"16-bit pixels", QImage::Format_RGB16, [](QPainter&) {}, false, false},
      {"24-bit pixels", QImage::Format_RGB888, [](QPainter&) {}, false, false},
      {"antialiased", QImage::Format_RGB32, [](QPainter&) {}, true, false},
      {"clipped", QImage::Format_RGB32, [](QPainter& p) { p.setClipRect(1, 1, 4, 4); }, false, false},
      {"translucent", QImage::Format_RGB32, [](QPainter& p) { p.setOpacity(0.5); }, false, false},
      {"another blend", QImage::Format_ARGB32, [](QPainter& p) { p.setCompositionMode(QPainter::CompositionMode_Multiply); }, false, false},
      {"a half-pixel shift", QImage::Format_RGB32, [](QPainter& p) { p.translate(0.5, 0); }, false, false},
      {"scaled", QImage::Format_RGB32, [](QPainter& p) { p.scale(2, 2); }, false, false},
  };
  for (const Refusal& c : cases) {
    SCOPED_TRACE(c.note);
    QImage image(12, 8, c.format);
    QPainter painter(&image);
    c.set(painter);
    Dc dc(&painter);
    if (c.smoothing) dc.SetSmoothing(true);
    PixelRows rows;
    EXPECT_EQ(PlainPixelRows(dc, &rows), c.offered);
    if (c.offered) {
      EXPECT_EQ(rows.width, 12);
      EXPECT_EQ(rows.height, 8);
      // The address is the start of the image even for the shifted painter, so the shift is not
      // worked into the pointer. constBits is used because bits could detach the image and return
      // another address.
      EXPECT_EQ(reinterpret_cast<const uchar*>(rows.first), image.constBits());
    }
  }
  QImage scaled(12, 8, QImage::Format_RGB32);
  // At a ratio of 2 one painter unit covers two pixels each way, so coordinates no longer name
  // single pixels.
  scaled.setDevicePixelRatio(2);
  Dc dc(&scaled);
  PixelRows rows;
  EXPECT_FALSE(PlainPixelRows(dc, &rows));
}

}  // namespace
