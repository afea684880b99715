#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "raster/CDib.h"
#include "raster/CImageRender.h"
#include "tests/support/TestSupport.h"

namespace {

using namespace testsupport;

using Quad = std::array<CImageRender::DevicePoint, 4>;

// The source pattern the reference script rebuilds (ImageRender.py); sy from the bottom.
void FillSource(CDib& dib, int ws, int hs, int bits) {
  ASSERT_TRUE(dib.Create(ws, hs, bits));
  if (bits == 8) {
    std::vector<RgbQuad> grey(256);
    for (int i = 0; i < 256; ++i) grey[i] = RgbQuad{std::uint8_t(i), std::uint8_t(i), std::uint8_t(i), 0};
    dib.SetColorTable(grey);
  }
  const int stride = dib.Stride();
  for (int sy = 0; sy < hs; ++sy) {
    for (int sx = 0; sx < ws; ++sx) {
      std::uint8_t* p = dib.Pixels().data() + sy * stride + sx * (bits / 8);
      if (bits == 8) {
        p[0] = std::uint8_t((sx * 7 + sy * 3 + 1) & 255);
      } else {
        p[0] = std::uint8_t((sx * 7 + 1) & 255);
        p[1] = std::uint8_t((sy * 13 + 2) & 255);
        p[2] = std::uint8_t((sx * sy + sx + 3) & 255);
        if (bits == 32) p[3] = 0x5A;  // alpha, never drawn
      }
    }
  }
}

// What the resampler draws for a w x h device, band by band: device rows top-down (one
// byte per pixel for 8 bits, three otherwise), then one cover byte per pixel.
std::string RenderAll(const Quad& q, int w, int h, const CDib& src, int bandRows) {
  const int channels = src.BitsPerPixel() == 8 ? 1 : 3;
  std::string pixels(static_cast<std::size_t>(w) * h * channels, '\xff');
  std::string cover(static_cast<std::size_t>(w) * h, '\0');
  CImageRender render;
  const auto srcBytes = src.Pixels();
  for (int top = 0; top < h; top += bandRows) {
    const int rows = std::min(bandRows, h - top);
    render.Setup(q, w, h, src.Width(), src.Height(), top, rows);
    EXPECT_EQ(render.BandRows(), rows);
    CDib band;
    CDib mask;
    EXPECT_TRUE(band.CreateBlank(w, rows, src));
    EXPECT_TRUE(mask.Create(w, rows, 1));
    std::fill(mask.Pixels().begin(), mask.Pixels().end(), std::uint8_t{0xFF});
    render.RenderRows(band.Pixels().data(), w, band.Stride(), mask.Pixels().data(), mask.Stride(),
                      srcBytes.data(), src.Stride(), src.BitsPerPixel(),
                      static_cast<std::int64_t>(src.Height()) * src.Stride());
    for (int r = 0; r < rows; ++r) {
      const std::uint8_t* b = band.Pixels().data() + (rows - 1 - r) * band.Stride();
      const std::uint8_t* m = mask.Pixels().data() + (rows - 1 - r) * mask.Stride();
      for (int x = 0; x < w; ++x) {
        const std::size_t at = static_cast<std::size_t>(top + r) * w + x;
        for (int c = 0; c < channels; ++c) pixels[at * channels + c] = char(b[x * channels + c]);
        cover[at] = (m[x >> 3] & (0x80 >> (x & 7))) ? 0 : 1;
      }
    }
  }
  return pixels + cover;
}

// Runs the reference script over what was drawn; the number of pixels it compared.
long Compare(const std::string& mode, const Quad& q, int w, int h, const CDib& src, int bandRows) {
  TempDir dir;
  const auto drawn = dir.path() / "drawn.bin";
  WriteFileBytes(drawn, RenderAll(q, w, h, src, bandRows));
  std::vector<std::string> args{mode, drawn.string(), std::to_string(w), std::to_string(h),
                                std::to_string(src.Width()), std::to_string(src.Height()),
                                std::to_string(src.BitsPerPixel())};
  for (const auto& p : q) {
    char text[2][40];
    std::snprintf(text[0], sizeof text[0], "%.17g", p.x);
    std::snprintf(text[1], sizeof text[1], "%.17g", p.y);
    args.emplace_back(text[0]);
    args.emplace_back(text[1]);
  }
  const std::string script = ReadFileBytes(std::filesystem::path(VANDRELOK_SOURCE_DIR) / "tests/raster/ImageRender.py");
  const CommandResult result = RunPython(script, args);
  EXPECT_EQ(result.exitCode, 0) << result.out;
  long compared = -1;
  long mismatches = -1;
  EXPECT_EQ(std::sscanf(result.out.c_str(), "compared %ld mismatches %ld", &compared, &mismatches), 2) << result.out;
  EXPECT_EQ(mismatches, 0) << mode << ": " << result.out;
  return compared;
}

Quad Turned(double cx, double cy, double halfW, double halfH, double degrees) {
  const double a = degrees * M_PI / 180.0;
  const double c = std::cos(a);
  const double s = std::sin(a);
  const double local[4][2] = {{-halfW, halfH}, {-halfW, -halfH}, {halfW, -halfH}, {halfW, halfH}};
  Quad q{};
  for (int i = 0; i < 4; ++i) {
    q[i] = {cx + local[i][0] * c - local[i][1] * s, cy + local[i][0] * s + local[i][1] * c};
  }
  return q;
}

}  // namespace

// Every kind of placement, compared pixel for pixel with the row rule written out
// independently: turned, sheared, mirrored, partly outside on every side, and free
// quadrilaterals.
TEST(ImageRender, MatchesTheRowRuleReference) {
  struct Case {
    const char* note;
    Quad q;
    int w, h, ws, hs, bits;
  };
  const Case cases[] = {
      {"turned 30 degrees", Turned(80, 60, 50, 30, 30), 160, 120, 37, 23, 24},
      {"turned 200 degrees, enlarged", Turned(70, 55, 60, 45, 200), 150, 110, 9, 7, 24},
      {"turned -73 degrees, shrunk", Turned(60, 60, 40, 25, -73), 120, 120, 131, 77, 8},
      {"sheared", Quad{{{12.5, 90.25}, {40.75, 8.5}, {140.1, 10.3}, {111.9, 92.05}}}, 150, 100, 40, 30, 24},
      {"mirrored left to right", Quad{{{120, 90}, {120, 10}, {20, 10}, {20, 90}}}, 140, 100, 31, 17, 24},
      {"partly above, left, right and below", Turned(50, 40, 90, 70, 17), 100, 80, 45, 35, 32},
      {"free quadrilateral", Quad{{{5.5, 95.2}, {30.1, 3.3}, {125.7, 20.9}, {100.2, 77.7}}}, 130, 100, 50, 40, 24},
      {"bow-tie", Quad{{{10, 90}, {110, 10}, {10, 10}, {110, 90}}}, 120, 100, 20, 20, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.note);
    CDib src;
    FillSource(src, c.ws, c.hs, c.bits);
    EXPECT_GT(Compare("rows", c.q, c.w, c.h, src, CImageRender::kBandRows), 0);
    // Bands of 7 rows give the very same pixels.
    Compare("rows", c.q, c.w, c.h, src, 7);
  }
}

// Parallelograms whose edges step by whole pixels are mapped exactly affinely: away from the
// edges every pixel is the one PIL's affine nearest-pixel transform takes.
TEST(ImageRender, ParallelogramsMatchAnAffineTransform) {
  struct Case {
    const char* note;
    Quad q;
    int w, h, ws, hs, bits;
  };
  const Case cases[] = {
      {"axis-parallel, twice enlarged", Quad{{{10, 70}, {10, 10}, {90, 10}, {90, 70}}}, 100, 80, 40, 30, 24},
      {"axis-parallel, halved", Quad{{{4, 30}, {4, 6}, {36, 6}, {36, 30}}}, 40, 36, 64, 48, 24},
      {"sheared one pixel per row", Quad{{{10, 70}, {70, 10}, {150, 10}, {90, 70}}}, 160, 80, 40, 30, 24},
      {"turned 45 degrees", Quad{{{60, 100}, {20, 60}, {60, 20}, {100, 60}}}, 120, 120, 40, 40, 8},
      {"upside down", Quad{{{90, 10}, {90, 70}, {10, 70}, {10, 10}}}, 100, 80, 40, 30, 24},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.note);
    CDib src;
    FillSource(src, c.ws, c.hs, c.bits);
    EXPECT_GT(Compare("pil", c.q, c.w, c.h, src, CImageRender::kBandRows), 100);
  }
}

// A print band far taller than one band table: 40,000 rows, drawn in bands of
// kBandRows, is the row rule's picture of the whole device.
TEST(ImageRender, FortyThousandRowDevice) {
  CDib src;
  FillSource(src, 13, 900, 24);
  const Quad q{{{2.5, 39990.5}, {9.25, -15.0}, {30.75, 3.5}, {24.0, 40010.0}}};
  EXPECT_EQ(Compare("rows", q, 32, 40000, src, CImageRender::kBandRows), 32L * 40000);
}

// Edge rules that hold whatever the picture: the row of the upper corners is past the
// source and stays uncovered, the row of the lower corners shows the bottom source row,
// the pixel at a row's right crossing is not drawn, and a quadrilateral wholly above or
// below touches nothing.
TEST(ImageRender, EdgeRowsAndColumns) {
  CDib src;
  FillSource(src, 4, 3, 24);
  const Quad q{{{2, 8}, {2, 2}, {10, 2}, {10, 8}}};  // two device pixels per source pixel
  const std::string out = RenderAll(q, 12, 10, src, CImageRender::kBandRows);
  const std::size_t coverAt = 12 * 10 * 3;
  auto covered = [&](int x, int y) { return out[coverAt + y * 12 + x] != 0; };
  for (int x = 0; x < 12; ++x) EXPECT_FALSE(covered(x, 2)) << "upper corners' row, x " << x;
  for (int x = 2; x < 10; ++x) EXPECT_TRUE(covered(x, 8)) << "lower corners' row, x " << x;
  EXPECT_FALSE(covered(10, 5)) << "right crossing";
  EXPECT_TRUE(covered(2, 5));
  // Device (2, 8) shows source (0, 0): blue 1, green 2, red 3.
  EXPECT_EQ(out.substr((8 * 12 + 2) * 3, 3), std::string("\x01\x02\x03", 3));

  CImageRender render;
  const Quad above{{{2, -3}, {2, -9}, {10, -9}, {10, -3}}};
  const Quad below{{{2, 19}, {2, 11}, {10, 11}, {10, 19}}};
  EXPECT_FALSE(render.Setup(above, 12, 10, 4, 3));
  EXPECT_FALSE(render.Setup(below, 12, 10, 4, 3));
}

// The column is tested against the source width: in a mirrored placement the left end of
// every row asks for the column just past the last one, and that pixel stays uncovered
// instead of showing the first pixel of the next source row.
TEST(ImageRender, NoPixelFromTheNextRow) {
  CDib src;
  FillSource(src, 4, 4, 8);
  const Quad mirrored{{{8, 8}, {8, 0}, {0, 0}, {0, 8}}};
  const std::string out = RenderAll(mirrored, 8, 8, src, CImageRender::kBandRows);
  const std::size_t coverAt = 8 * 8;
  for (int y = 1; y < 8; ++y) {
    EXPECT_EQ(out[coverAt + y * 8 + 0], 0) << "row " << y << ": column past the source";
    for (int x = 1; x < 8; ++x) EXPECT_EQ(out[coverAt + y * 8 + x], 1) << "row " << y << " x " << x;
  }
}
