#include "draw/ImgNrmDraw.h"

#include <QImage>
#include <QRect>

#include <algorithm>

#include "raster/ImgNrm.h"

static_assert(kStretchModeFast == CDib::kStretchColorOnColor &&
                  kStretchModeQuality == CDib::kStretchHalftone,
              "display settings and bitmaps number the stretch modes alike");

namespace {

constexpr int kOpaque = 255;
constexpr const char* kLabelFace = "ＭＳ Ｐゴシック";
constexpr int kLabelHeight = -16;
constexpr int kLabelWeight = 700;
constexpr int kDefaultCharSet = 1;

// Device rectangles of an image seen from very close can reach the limits of int; their
// sizes are taken in 64 bits and such rectangles are not drawn.
constexpr long long kMaxDeviceSpan = 1LL << 30;

long long Width(const RECT& r) { return static_cast<long long>(r.right) - r.left; }
long long Height(const RECT& r) { return static_cast<long long>(r.bottom) - r.top; }

int ClampToInt(long long v) {
  return static_cast<int>(std::clamp<long long>(v, -2147483647LL - 1, 2147483647LL));
}

RECT Shifted(const RECT& r, int dx, int dy) {
  return RECT{ClampToInt(0LL + r.left + dx), ClampToInt(0LL + r.top + dy),
              ClampToInt(0LL + r.right + dx), ClampToInt(0LL + r.bottom + dy)};
}

QRect ToQRect(const RECT& r) {
  return QRect(r.left, r.top, static_cast<int>(Width(r)), static_cast<int>(Height(r)));
}

FRECT Intersect(const FRECT& a, const FRECT& b) {
  return FRECT{std::max(a.xmin, b.xmin), std::max(a.ymin, b.ymin), std::min(a.xmax, b.xmax),
               std::min(a.ymax, b.ymax)};
}

bool StrictlyInside(const FRECT& inner, const FRECT& outer) {
  return inner.xmin > outer.xmin && inner.ymin > outer.ymin && inner.xmax < outer.xmax &&
         inner.ymax < outer.ymax;
}

// The bitmap rectangle of span in the bitmap's own terms: rows counted from the top.
QRect SourceRect(const SourceSpan& span, int bitmapHeight) {
  return QRect(span.left, bitmapHeight - span.topRow, span.right - span.left,
               span.topRow - span.bottomRow);
}

// Lays the stretched pixels of src onto dest, as far as the surface reaches.
void Blit(platform::Dc& dc, const CDib& bitmap, const RECT& dest, const QRect& src,
          const QRect& surface, const ImageDispSetting& display) {
  if (Width(dest) <= 0 || Height(dest) <= 0 || Width(dest) > kMaxDeviceSpan ||
      Height(dest) > kMaxDeviceSpan || src.isEmpty()) {
    return;
  }
  const QRect target = ToQRect(dest);
  const QImage part = bitmap.StretchToImage(target, src, surface);
  if (part.isNull()) return;
  // The part starts where the visible destination does.
  const QPoint at = target.intersected(surface).topLeft();
  if (display.multiply != 0) {
    dc.MultiplyBlend(at.x(), at.y(), part, display.alpha);
  } else if (display.alpha >= kOpaque) {
    dc.DrawImage(at.x(), at.y(), part);
  } else {
    dc.AlphaBlend(at.x(), at.y(), part, display.alpha);
  }
}

}  // namespace

RasterQueryFlags& RasterQuery() {
  static RasterQueryFlags flags;
  return flags;
}

platform::LogFont ImgNrmDraw::LabelFont() {
  platform::LogFont font;
  font.height = kLabelHeight;
  font.weight = kLabelWeight;
  font.charSet = kDefaultCharSet;
  font.faceName = kLabelFace;
  return font;
}

bool ImgNrmDraw::Draw(ImgNrm& image, platform::Dc* dc, const VcTransform& transform,
                      const RECT& drawRect, const RECT& areaRect) {
  const ImageDispSetting& display = image.Display();
  if (!display.IsShown()) return false;
  image.SetTransform(transform);
  // Both limits count as inside the range.
  if (display.scaleLimit == 1 && (transform.scaleDenominator < display.minDenominator ||
                                  transform.scaleDenominator > display.maxDenominator)) {
    return false;
  }
  FRECT clip{};
  if (image.DeviceRectToWorld(drawRect, clip) == 0) return false;
  image.SetViewExtent(clip);
  const FRECT extent = image.Extent();
  if (image.IsRectOutside(extent)) return false;

  if (dc == nullptr) {
    RasterQuery().rasterVisible = true;
    if (display.alpha != kOpaque || display.multiply != 0) RasterQuery().allOpaque = false;
    return true;
  }

  // The surface starts at the top-left of drawRect, except on a printer page drawn directly.
  const bool pageCoordinates = transform.outputMode == kOutputPrintPage;
  const int dx = pageCoordinates ? 0 : -drawRect.left;
  const int dy = pageCoordinates ? 0 : -drawRect.top;
  const QRect surface = ToQRect(Shifted(drawRect, dx, dy));
  CDib& bitmap = image.Bitmap();

  RECT whole{};
  image.WorldRectToDevice(extent, whole);
  whole = Shifted(whole, dx, dy);
  if (StrictlyInside(extent, clip)) {
    bitmap.SetStretchMode(image.ChooseStretchMode());
    Blit(*dc, bitmap, whole, QRect(0, 0, bitmap.Width(), bitmap.Height()), surface, display);
  } else {
    const SourceSpan span = image.VisibleSourceRect(Intersect(clip, extent));
    RECT dest{};
    image.WorldRectToDevice(image.SpanToWorld(span), dest);
    dest = Shifted(dest, dx, dy);
    // The stretch mode follows what the whole map area shows of the image, so that every
    // strip of one composition is stretched alike.
    FRECT area{};
    image.DeviceRectToWorld(areaRect, area);
    bitmap.SetStretchMode(image.ChooseStretchMode(image.VisibleSourceRect(Intersect(area, extent))));
    Blit(*dc, bitmap, dest, SourceRect(span, bitmap.Height()), surface, display);
  }

  if (display.frame != 0) {
    dc->SaveDC();
    dc->SelectPen(platform::Pen{platform::kPenSolid, image.ScaleLineWidth(1), kFrameColour, {}});
    dc->SelectBrush(platform::Brush{platform::BrushKind::Null, 0, platform::kHatchHorizontal, nullptr});
    dc->Rectangle(whole.left, whole.top, whole.right, whole.bottom);
    dc->RestoreDC();
  }
  if (display.tileLabel != 0) {
    dc->SaveDC();
    dc->SelectFont(LabelFont());
    const platform::TextSize size = dc->GetTextExtent(image.Label());
    dc->SetTextColour(kLabelColour);
    dc->SetTextAlign(platform::kTextLeft | platform::kTextTop);
    dc->SetBackgroundColour(kLabelBackground);
    dc->SetBackgroundOpaque(true);
    dc->TextOut((whole.left + whole.right - size.cx) / 2,
                (whole.top + whole.bottom) / 2 - size.cy - kLabelRaise, image.Label());
    dc->SetBackgroundOpaque(false);
    dc->RestoreDC();
  }
  return true;
}
