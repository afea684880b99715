/*
 * Draws a tiny image whose pixels all differ in colour through ImgNrmDraw::Draw and reads the
 * surface back, so a shift, a flip or a wrong scale shows up as a wrong colour. MakeImage fills
 * the bitmap and places it on the map, Set or ApplyDispSettings changes how it is shown,
 * ViewTransform fixes the view, and DrawOn paints. Without a Dc the same Draw only answers whether
 * the image would show and updates the flags in RasterQuery, which outlive the call and have to be
 * reset between uses. The last test takes pixels and corners from a GeoTIFF written by
 * gdal_translate instead.
 */
#include <gtest/gtest.h>

#include <QImage>

#include <cmath>
#include <string>
#include <vector>

#include "draw/ImgNrmDraw.h"
#include "platform/Dc.h"
#include "raster/ImgNrm.h"
#include "raster/TiffGeoInfo.h"
#include "tests/support/TestSupport.h"

namespace {

// The image: 20 x 10 pixels of 0.01 degree over (140, 35)-(140.2, 35.1); pixel (x, y), y
// from the top, is red 10x + 5, green 20y + 5, blue 77.
constexpr int kW = 20;
constexpr int kH = 10;
// The largest values, 195 and 185, fit a byte. With blue fixed at 77 no image pixel can be taken
// for the white surface, the green frame or the blue label.
QRgb Expected(int x, int y) { return qRgb(10 * x + 5, 20 * y + 5, 77); }

// Returns void because ASSERT_TRUE needs it; a failure leaves this function but not the test that
// called it.
void MakeImage(ImgNrm& image) {
  ASSERT_TRUE(image.Bitmap().Create(kW, kH, 24));
  const int stride = image.Bitmap().Stride();
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      // Rows are stored bottom up and bytes run blue, green, red. With a stride of 60, pixel (5,
      // 3) starts at (10 - 1 - 3) * 60 + 15 = 375.
      std::uint8_t* p = image.Bitmap().Pixels().data() + (kH - 1 - y) * stride + 3 * x;
      p[0] = 77;
      p[1] = static_cast<std::uint8_t>(20 * y + 5);
      p[2] = static_cast<std::uint8_t>(10 * x + 5);
    }
  }
  // Corners are longitude and latitude, in the order south-west, north-west, north-east,
  // south-east. The pixel scale is computed last, once both the bitmap's size and the corners are
  // in place.
  image.SetCorners({{{140, 35}, {140, 35.1}, {140.2, 35.1}, {140.2, 35}}});
  image.ComputePixelScale();
}

// Changes a copy of the current settings and applies it whole, so fields left alone keep their
// values. A plain function pointer takes only lambdas without captures; tests that need a loop
// variable do these steps by hand.
void Set(ImgNrm& image, void (*change)(ImageDispSetting&)) {
  ImageDispSetting s = image.Display();
  change(s);
  image.ApplyDispSettings(s);
}

// 1000 pixels per degree: the image covers device x 100-300 and y 100-200, ten device
// pixels per image pixel.
VcTransform ViewTransform(double denominator = 25000) {
  // Device x is 1000 * lon + offsetX and y is offsetY - 1000 * lat: longitude 140 lands on 100,
  // latitude 35.1 on 35200 - 35100 = 100. The denominator does not affect these positions.
  VcTransform t;
  t.scaleX = 1000;
  t.scaleY = 1000;
  t.offsetX = -139.9 * 1000;
  t.offsetY = 35.2 * 1000;
  t.scaleDenominator = denominator;
  return t;
}

constexpr RECT kView{0, 0, 400, 300};

QImage Surface(int w = 400, int h = 300, QRgb fill = qRgb(255, 255, 255)) {
  QImage s(w, h, QImage::Format_RGB32);
  s.fill(fill);
  return s;
}

bool DrawOn(QImage& surface, ImgNrm& image, const VcTransform& t, const RECT& drawRect,
            const RECT& areaRect = kView) {
  // The Dc ends with this call, so painting is finished before the caller reads the surface.
  platform::Dc dc(&surface);
  return ImgNrmDraw::Draw(image, &dc, t, drawRect, areaRect);
}

// Drops the alpha byte so that pixels compare with plain literals such as 0xFFFFFF.
QRgb Pixel(const QImage& image, int x, int y) { return image.pixel(x, y) & 0xFFFFFF; }

bool IsWhite(const QImage& image) {
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      if (Pixel(image, x, y) != 0xFFFFFF) return false;
    }
  }
  return true;
}

TEST(ImgNrmDraw, PixelsLandWhereTheExtentSays) {
  ImgNrm image;
  MakeImage(image);
  // The fast mode repeats source pixels unmixed; smoothing would blend neighbours and spoil exact
  // comparison.
  Set(image, [](ImageDispSetting& s) { s.stretchMode = kStretchModeFast; });
  QImage surface = Surface();
  ASSERT_TRUE(DrawOn(surface, image, ViewTransform(), kView));
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      // The first and last device pixel of the 10 x 10 block and one within it: a block one pixel
      // off fails at a corner.
      for (auto [dx, dy] : {std::pair{0, 0}, {9, 9}, {5, 2}}) {
        ASSERT_EQ(Pixel(surface, 100 + 10 * x + dx, 100 + 10 * y + dy), Expected(x, y) & 0xFFFFFF)
            << x << "," << y;
      }
    }
  }
  // The right and bottom ends are exclusive, so 300 and 200 are already outside, as 99 is on the
  // other two sides.
  for (auto [x, y] : {std::pair{99, 150}, {300, 150}, {200, 99}, {200, 200}}) {
    EXPECT_EQ(Pixel(surface, x, y), 0xFFFFFFu) << "outside at " << x << "," << y;
  }
  EXPECT_EQ(image.Bitmap().GetStretchMode(), CDib::kStretchColorOnColor);
}

TEST(ImgNrmDraw, HiddenOutOfRangeAndOutsideDrawNothing) {
  struct Case {
    void (*change)(ImageDispSetting&);
    double denominator;
    double shiftDegrees;  // the view moved east
    bool drawn;
    const char* note;
  } const cases[] = {
      {[](ImageDispSetting& s) { s.flags = 0; }, 25000, 0, false, "hidden"},
      {[](ImageDispSetting& s) { s.scaleLimit = 1, s.minDenominator = 1000, s.maxDenominator = 5000; },
       1000, 0, true, "at the largest scale of the range"},
      {[](ImageDispSetting& s) { s.scaleLimit = 1, s.minDenominator = 1000, s.maxDenominator = 5000; },
       5000, 0, true, "at the smallest scale of the range"},
      {[](ImageDispSetting& s) { s.scaleLimit = 1, s.minDenominator = 1000, s.maxDenominator = 5000; },
       999, 0, false, "just larger"},
      {[](ImageDispSetting& s) { s.scaleLimit = 1, s.minDenominator = 1000, s.maxDenominator = 5000; },
       5001, 0, false, "just smaller"},
      {[](ImageDispSetting& s) { s.scaleLimit = 0, s.minDenominator = 1000, s.maxDenominator = 5000; },
       5001, 0, true, "a range that is switched off"},
      {[](ImageDispSetting&) {}, 25000, 0.5, false, "wholly outside the view"},
  };
  // Both ends of the scale range belong to it: 1000 and 5000 draw, 999 and 5001 do not, and
  // scaleLimit 0 ignores the range.
  for (const Case& c : cases) {
    ImgNrm image;
    MakeImage(image);
    Set(image, c.change);
    VcTransform t = ViewTransform(c.denominator);
    // Half a degree moves the image 500 pixels left, to x -400 to -200, clear of the view.
    t.offsetX -= c.shiftDegrees * 1000;
    QImage surface = Surface();
    EXPECT_EQ(DrawOn(surface, image, t, kView), c.drawn) << c.note;
    // The surface must agree with the returned value: a draw that reports false may not leave a
    // pixel behind.
    EXPECT_EQ(IsWhite(surface), !c.drawn) << c.note;
  }
}

TEST(ImgNrmDraw, AQueryPassOnlySetsTheFlags) {
  struct Case {
    void (*change)(ImageDispSetting&);
    bool visible;
    bool opaque;
    const char* note;
  } const cases[] = {
      {[](ImageDispSetting&) {}, true, true, "opaque: the all-opaque flag stays"},
      {[](ImageDispSetting& s) { s.alpha = 200; }, true, false, "translucent"},
      {[](ImageDispSetting& s) { s.multiply = 1; }, true, false, "multiplied"},
      {[](ImageDispSetting& s) { s.flags = 0, s.alpha = 200; }, false, true, "hidden: no answer"},
  };
  // The hidden case is translucent as well: an image that is not drawn must not clear allOpaque.
  for (const Case& c : cases) {
    ImgNrm image;
    MakeImage(image);
    Set(image, c.change);
    // The flags are shared by all calls. The fresh record has rasterVisible off and allOpaque on,
    // and a query only moves them away from that.
    RasterQuery() = RasterQueryFlags{};
    EXPECT_EQ(ImgNrmDraw::Draw(image, nullptr, ViewTransform(), kView, kView), c.visible) << c.note;
    EXPECT_EQ(RasterQuery().rasterVisible, c.visible) << c.note;
    EXPECT_EQ(RasterQuery().allOpaque, c.opaque) << c.note;
  }
  // Leaves the shared flags fresh for whatever runs next.
  RasterQuery() = RasterQueryFlags{};
}

// Composing the view in parts (as scrolling and partial repaints do) gives the pixels of the
// whole: the visible source pixels are snapped to whole pixels, so their edges stay put.
TEST(ImgNrmDraw, PartsOfTheViewComposeToTheWhole) {
  for (int mode : {kStretchModeFast, kStretchModeQuality}) {
    ImgNrm image;
    MakeImage(image);
    ImageDispSetting s = image.Display();
    s.stretchMode = mode;
    image.ApplyDispSettings(s);
    QImage whole = Surface();
    ASSERT_TRUE(DrawOn(whole, image, ViewTransform(), kView));
    // The cuts at 187 and 143 fall inside image pixels, whose blocks span 180-189 and 140-149, so
    // a part that started its source at the cut would scale it differently. The last part lies
    // wholly inside the image.
    for (const RECT& part : {RECT{0, 0, 187, 300}, RECT{187, 0, 400, 300}, RECT{0, 143, 400, 300},
                             RECT{150, 120, 260, 170}}) {
      // The surface is only as large as the part, whose top-left corner is drawn at (0, 0); vx and
      // vy lead back to view coordinates.
      QImage strip = Surface(part.right - part.left, part.bottom - part.top);
      ASSERT_TRUE(DrawOn(strip, image, ViewTransform(), part));
      for (int y = 0; y < strip.height(); ++y) {
        for (int x = 0; x < strip.width(); ++x) {
          const int vx = part.left + x;
          const int vy = part.top + y;
          // Smoothing at the seam of a part interpolates towards the part's own edge pixels:
          // within half an image pixel of the cut the two may differ.
          const bool nearCut = mode == kStretchModeQuality &&
                               ((part.left > 0 && vx < part.left + 5) || (part.right < 400 && vx >= part.right - 5) ||
                                (part.top > 0 && vy < part.top + 5) || (part.bottom < 300 && vy >= part.bottom - 5));
          // An image pixel is ten device pixels wide, so half of one is 5: at the cut x = 187 the
          // left part skips 182-186 and the right part 187-191. Edges shared with the view get no
          // allowance.
          if (nearCut) continue;
          ASSERT_EQ(Pixel(strip, x, y), Pixel(whole, vx, vy))
              << "mode " << mode << " part " << part.left << "," << part.top << " at " << vx << "," << vy;
        }
      }
    }
  }
}

TEST(ImgNrmDraw, AnImageExactlyFillingTheViewIsDrawnWhole) {
  ImgNrm image;
  MakeImage(image);
  Set(image, [](ImageDispSetting& s) { s.stretchMode = kStretchModeFast; });
  // The offsets put the image's top-left corner at (0, 0), so 20 x 10 pixels at ten device pixels
  // each fill 200 x 100 exactly.
  VcTransform t = ViewTransform();
  t.offsetX = -140.0 * 1000;
  t.offsetY = 35.1 * 1000;
  const RECT fill{0, 0, 200, 100};
  // It touches every edge of the drawn area: the partial path, and its pixels are all of them.
  image.SetTransform(t);
  FRECT clip{};
  image.DeviceRectToWorld(fill, clip);
  // The span holds first and end column, then first and end row, with exclusive ends. Rounding in
  // the degrees must not lose or add a pixel at an edge.
  EXPECT_EQ(image.VisibleSourceRect(clip), (SourceSpan{0, kW, 0, kH}));
  QImage surface = Surface(200, 100);
  ASSERT_TRUE(DrawOn(surface, image, t, fill, fill));
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      ASSERT_EQ(Pixel(surface, 10 * x + 4, 10 * y + 4), Expected(x, y) & 0xFFFFFF) << x << "," << y;
    }
  }
}

TEST(ImgNrmDraw, FrameAndLabel) {
  ImgNrm image;
  MakeImage(image);
  image.SetLabel("14/14559/6451");
  Set(image, [](ImageDispSetting& s) { s.frame = 1, s.tileLabel = 1, s.stretchMode = kStretchModeFast; });
  QImage surface = Surface();
  ASSERT_TRUE(DrawOn(surface, image, ViewTransform(), kView));
  const QRgb green = qRgb(0, 128, 0) & 0xFFFFFF;
  // Pixels 299 and 199 are the last inside the extent: the frame lies on the image's own border
  // pixels, not around them.
  for (auto [x, y] : {std::pair{100, 100}, {299, 199}, {200, 100}, {100, 150}}) {
    EXPECT_EQ(Pixel(surface, x, y), green) << "frame at " << x << "," << y;
  }
  EXPECT_EQ(Pixel(surface, 101, 101), Expected(0, 0) & 0xFFFFFF) << "inside the frame";

  // Blue text on white, its cell ending 4 pixels above the image centre (200, 150).
  int blue = 0, white = 0, top = 300, bottom = -1;
  for (int y = 100; y < 150; ++y) {
    for (int x = 100; x < 300; ++x) {
      const QRgb c = Pixel(surface, x, y);
      // Neither the image, with blue 77, nor the frame has pure blue or white, so both counts come
      // from the label alone.
      if (c == 0x0000FFu) {
        ++blue;
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
      if (c == 0xFFFFFFu) ++white;
    }
  }
  // This guards the bounds below: without any blue, top stays 300 and bottom -1, and both of those
  // checks would pass.
  EXPECT_GT(blue, 20);
  EXPECT_GT(white, 20) << "an opaque white background";
  // The centre row 150 less 4 is 146, where the text cell ends.
  EXPECT_LT(bottom, 146);
  EXPECT_GT(top, 120);
  EXPECT_EQ(ImgNrmDraw::LabelFont().weight, 700);
  EXPECT_EQ(ImgNrmDraw::LabelFont().height, -16);
}

TEST(ImgNrmDraw, OpacityAndMultiply) {
  const QRgb below = qRgb(200, 100, 50);
  struct Case {
    int alpha;
    int multiply;
  } const cases[] = {{128, 0}, {255, 1}, {90, 1}};
  // Plain opacity, plain multiplication, and the two together.
  for (const Case& c : cases) {
    ImgNrm image;
    MakeImage(image);
    ImageDispSetting s = image.Display();
    s.alpha = c.alpha;
    s.multiply = c.multiply;
    s.stretchMode = kStretchModeFast;
    image.ApplyDispSettings(s);
    QImage surface = Surface(400, 300, below);
    ASSERT_TRUE(DrawOn(surface, image, ViewTransform(), kView));
    const QRgb got = surface.pixel(155, 135);  // image pixel (5, 3)
    const QRgb src = Expected(5, 3);
    const double a = c.alpha / 255.0;
    // Multiplying first fades the source towards white by its opacity, so alpha 0 would leave the
    // surface as it was. For red, 200 below and 55 above: alpha 128 mixes to about 127.2,
    // multiplying at 255 gives 43.1, and at 90 the source becomes 184.4 and the result 144.6.
    auto mix = [&](int d, int v) {
      return c.multiply ? d * (v * a + 255 * (1 - a)) / 255 : d * (1 - a) + v * a;
    };
    // The painter blends in 8-bit steps: within two levels of the exact value.
    EXPECT_NEAR(qRed(got), mix(qRed(below), qRed(src)), 2.01) << c.alpha << " " << c.multiply;
    EXPECT_NEAR(qGreen(got), mix(qGreen(below), qGreen(src)), 2.01);
    EXPECT_NEAR(qBlue(got), mix(qBlue(below), qBlue(src)), 2.01);
    EXPECT_EQ(surface.pixel(50, 50), below) << "outside untouched";
  }
}

TEST(ImgNrmDraw, PrinterPagesKeepPageCoordinates) {
  struct Case {
    int outputMode;
    int left;  // where the image's left edge lands on the surface
  } const cases[] = {{kOutputPrintPage, 100}, {kOutputPrint, 50}, {kOutputScreen, 50}};
  // The drawn rectangle starts at (50, 50) and the image at (100, 100) in the view. A print page
  // keeps 100, while the other modes count from the rectangle's corner and give 50. Both axes
  // shift alike, so c.left serves as x and y.
  for (const Case& c : cases) {
    ImgNrm image;
    MakeImage(image);
    Set(image, [](ImageDispSetting& s) { s.stretchMode = kStretchModeFast; });
    VcTransform t = ViewTransform();
    t.outputMode = c.outputMode;
    QImage surface = Surface(450, 350);
    const RECT drawn{50, 50, 450, 350};
    ASSERT_TRUE(DrawOn(surface, image, t, drawn, drawn));
    EXPECT_EQ(Pixel(surface, c.left, c.left), Expected(0, 0) & 0xFFFFFF) << c.outputMode;
    // The pixel just before the edge must still be white, which pins the edge to one exact column.
    EXPECT_EQ(Pixel(surface, c.left - 1, c.left), 0xFFFFFFu) << c.outputMode;
  }
}

TEST(ImgNrmDraw, AGeoTiffLandsWhereItsGeoreferenceSays) {
  ASSERT_TRUE(testsupport::HaveTool("gdal_translate"));
  testsupport::TempDir dir;
  // 50 x 40 pixels, 0.01 degree each, from 139.5 E 36.0 N to 140.0 E 35.6 N; each corner
  // pixel has a colour of its own.
  const std::string png = (dir / "corners.png").string();
  const std::string tif = (dir / "corners.tif").string();
  ASSERT_EQ(testsupport::RunPython(R"PY(
import sys
from PIL import Image
im = Image.new('RGB', (50, 40), (128, 128, 128))
for (x, y), c in {(0, 0): (255, 0, 0), (49, 0): (0, 255, 0), (0, 39): (0, 0, 255), (49, 39): (255, 255, 0)}.items():
    im.putpixel((x, y), c)
im.save(sys.argv[1])
)PY", {png}).exitCode, 0);
  // -a_ullr takes the upper-left, then the lower-right corner, as longitude and latitude: 0.5
  // degree over 50 pixels and 0.4 over 40 both give 0.01.
  ASSERT_EQ(testsupport::Run({"gdal_translate", "-q", "-a_srs", "EPSG:6668", "-a_ullr", "139.5", "36.0",
                              "140.0", "35.6", png, tif})
                .exitCode,
            0);

  ImgNrm image;
  ASSERT_EQ(image.ReadTiff(tif), kResultSuccess);
  TiffGeoInfo geo;
  // The pixels and the georeference are read separately; the corners found here are what places
  // the image.
  ASSERT_EQ(geo.Read(tif), kResultSuccess);
  image.SetCorners(geo.corners);
  image.ComputePixelScale();
  Set(image, [](ImageDispSetting& s) { s.stretchMode = kStretchModeFast; });

  // 400 pixels per degree: four device pixels per image pixel, the image from (40, 40).
  VcTransform t;
  t.scaleX = 400;
  t.scaleY = 400;
  t.offsetX = -139.4 * 400;
  t.offsetY = 36.1 * 400;
  t.scaleDenominator = 100000;
  auto device = [&](double lon, double lat) {
    // Rounded, because a product such as 400 * 139.5 less the offset may come out a hair under 40
    // and would be cut to 39. The corners land on x 40 and 240, y 40 and 200.
    return std::pair{static_cast<int>(std::lround(400 * lon + t.offsetX)),
                     static_cast<int>(std::lround(-400 * lat + t.offsetY))};
  };
  QImage surface = Surface(320, 240);
  const RECT view{0, 0, 320, 240};
  ASSERT_TRUE(DrawOn(surface, image, t, view, view));
  const struct Probe {
    double lon, lat;
    int dx, dy;  // inwards from the corner
    QRgb colour;
  } probes[] = {
      {139.5, 36.0, 1, 1, qRgb(255, 0, 0)},
      {140.0, 36.0, -2, 1, qRgb(0, 255, 0)},
      {139.5, 35.6, 1, -2, qRgb(0, 0, 255)},
      {140.0, 35.6, -2, -2, qRgb(255, 255, 0)},
  };
  // A corner's device position is the first pixel inside on the left and top but the first one
  // outside on the right and bottom. So 1 and -2 both land in the corner's four-pixel block, and
  // the outside check steps back by 1 only on the left and top.
  for (const Probe& p : probes) {
    const auto [x, y] = device(p.lon, p.lat);
    EXPECT_EQ(Pixel(surface, x + p.dx, y + p.dy), p.colour & 0xFFFFFF) << p.lon << " " << p.lat;
    // Just outside the corner the map stays white.
    EXPECT_EQ(Pixel(surface, x + (p.dx > 0 ? -1 : 0), y + (p.dy > 0 ? -1 : 0)), 0xFFFFFFu)
        << p.lon << " " << p.lat;
  }
}

}  // namespace
