/*
 * Draws an image held by four free corners by resampling it in horizontal bands. Draw rejects the
 * image early on visibility, scale and extent, answers a query when there is no surface, and
 * otherwise renders each band into a bitmap plus a coverage mask, which Compose merges into one
 * picture for the surface. The image carries state between these steps: its transform must be set
 * before device and world coordinates are converted, and its view extent before the outside test.
 */
#include "draw/ImgMapDraw.h"

#include <algorithm>
#include <array>

#include "draw/ImgNrmDraw.h"
#include "raster/CImageRender.h"
#include "raster/ImgMap.h"

namespace {

constexpr int kOpaque = 255;

bool IsDrawableDepth(int bits) { return bits == 1 || bits == 4 || bits == 8 || bits == 24 || bits == 32; }

// A one-bit mask of width x rows, every bit set (nothing covered yet), black and white.
bool MakeMask(CDib& mask, int width, int rows) {
  if (!mask.Create(width, rows, 1)) return false;
  const RgbQuad table[2] = {RgbQuad{0, 0, 0, 0}, RgbQuad{255, 255, 255, 0}};
  mask.SetColorTable(table);
  std::fill(mask.Pixels().begin(), mask.Pixels().end(), std::uint8_t{0xFF});
  return true;
}

}  // namespace

QImage ImgMapDraw::Compose(const CDib& band, const CDib& mask, bool whiteTransparent) {
  QImage picture = band.CreateDeviceBitmap().convertToFormat(QImage::Format_ARGB32);
  if (picture.isNull()) return picture;
  const int w = picture.width();
  const int h = picture.height();
  const auto bits = mask.Pixels();
  const int stride = mask.Stride();
  for (int y = 0; y < h; ++y) {
    auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
    const std::uint8_t* m = bits.data() + static_cast<std::size_t>(h - 1 - y) * static_cast<std::size_t>(stride);
    for (int x = 0; x < w; ++x) {
      // The leftmost pixel is the highest bit of its byte: x = 10 tests bit 0x20 of byte 1.
      const bool uncovered = (m[x >> 3] & (0x80 >> (x & 7))) != 0;
      if (uncovered || (whiteTransparent && (line[x] & 0xFFFFFF) == 0xFFFFFF)) line[x] = 0;
    }
  }
  return picture;
}

bool ImgMapDraw::Draw(ImgMap& image, platform::Dc* dc, const VcTransform& transform, const RECT& drawRect) {
  const ImageDispSetting& display = image.Display();
  if (!display.IsShown()) return false;
  image.SetTransform(transform);
  if (display.scaleLimit == 1 && (transform.scaleDenominator < display.minDenominator ||
                                  transform.scaleDenominator > display.maxDenominator)) {
    return false;
  }
  FRECT clip{};
  if (image.DeviceRectToWorld(drawRect, clip) == 0) return false;
  image.SetViewExtent(clip);
  if (image.IsRectOutside(image.Extent())) return false;
  if (dc == nullptr) {
    RasterQuery().rasterVisible = true;
    RasterQuery().allOpaque = false;  // the uncovered corners of the box are see-through
    return true;
  }

  const bool pageCoordinates = transform.outputMode == kOutputPrintPage;
  const double ox = pageCoordinates ? 0.0 : drawRect.left;
  const double oy = pageCoordinates ? 0.0 : drawRect.top;
  const long long wide = static_cast<long long>(drawRect.right) - drawRect.left;
  const long long high = static_cast<long long>(drawRect.bottom) - drawRect.top;
  const CDib& bitmap = image.Bitmap();
  const int bits = bitmap.BitsPerPixel();
  // A bitmap or rectangle that fails these tests skips only the pixels; the frame below is still
  // drawn and the result is still true.
  if (!bitmap.IsEmpty() && IsDrawableDepth(bits) && wide > 0 && high > 0 && wide < (1LL << 20) &&
      high < (1LL << 30)) {
    const int w = static_cast<int>(wide);
    const int h = static_cast<int>(high);
    std::array<CImageRender::DevicePoint, 4> q{};
    for (std::size_t i = 0; i < 4; ++i) {
      image.WorldToDeviceF(image.Corners()[i], q[i].x, q[i].y);
      q[i].x -= ox;
      q[i].y -= oy;
    }
    CImageRender render;
    const auto src = bitmap.Pixels();
    const int srcStride = bitmap.Stride();
    // Widened before multiplying: 40000 rows of 120000 bytes make 4.8 billion, past the range of
    // int.
    const std::int64_t srcSize = static_cast<std::int64_t>(bitmap.Height()) * srcStride;
    const int atX = pageCoordinates ? drawRect.left : 0;
    const int atY = pageCoordinates ? drawRect.top : 0;
    for (int top = 0; top < h; top += CImageRender::kBandRows) {
      const int rows = std::min(CImageRender::kBandRows, h - top);
      if (!render.Setup(q, w, h, bitmap.Width(), bitmap.Height(), top, rows)) break;
      // A band the quadrilateral does not reach is passed over before its bitmaps are allocated;
      // MinRow and MaxRow are read after the Setup call for this band.
      if (render.MaxRow() < top || render.MinRow() >= top + rows) continue;
      CDib band;
      CDib mask;
      if (!band.CreateBlank(w, rows, bitmap) || !MakeMask(mask, w, rows)) break;
      render.RenderRows(band.Pixels().data(), w, band.Stride(), mask.Pixels().data(), mask.Stride(),
                        src.data(), srcStride, bits, srcSize);
      // Multiply wins over opacity. White is kept for multiplying and at alpha 255, but at alpha
      // 128 a white pixel becomes fully transparent.
      if (display.multiply != 0) {
        dc->MultiplyBlend(atX, atY + top, Compose(band, mask, false), display.alpha);
      } else if (display.alpha >= kOpaque) {
        dc->DrawImage(atX, atY + top, Compose(band, mask, false));
      } else {
        dc->AlphaBlend(atX, atY + top, Compose(band, mask, true), display.alpha);
      }
    }
  }

  if (display.frame != 0) {
    POINT ring[5]{};
    for (std::size_t i = 0; i < 4; ++i) {
      image.WorldToDevice(image.Corners()[i], ring[i]);
      if (!pageCoordinates) {
        ring[i].x -= drawRect.left;
        ring[i].y -= drawRect.top;
      }
    }
    // Polyline does not close the figure itself, so the first corner is repeated as the fifth
    // point.
    ring[4] = ring[0];
    dc->SaveDC();
    dc->SelectPen(platform::Pen{platform::kPenSolid, image.ScaleLineWidth(kFrameWidth), kFrameColour, {}});
    dc->SelectBrush(platform::Brush{platform::BrushKind::Null, 0, platform::kHatchHorizontal, nullptr});
    dc->Polyline(ring, 5);
    dc->RestoreDC();
  }
  return true;
}
