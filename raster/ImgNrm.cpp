/*
 * Converts between world rectangles and bitmap pixels for an image lying parallel to the axes.
 * VisibleSourceRect and SpanToWorld are counterparts that share the extent and the pixel scales,
 * so both must be current before either is called. ToWebMercator changes the extent and therefore
 * renews the scales.
 */
#include "raster/ImgNrm.h"

#include <algorithm>
#include <cmath>

#include "common/CoordinateCodes.h"
#include "common/WebMercator.h"
#include "platform/TextCodec.h"

namespace {

// The value is clamped before the cast, since converting a double outside the range of int is
// undefined.
int FloorToInt(double v) { return static_cast<int>(std::clamp(std::floor(v), -2147483648.0, 2147483647.0)); }
int CeilToInt(double v) { return static_cast<int>(std::clamp(std::ceil(v), -2147483648.0, 2147483647.0)); }

}  // namespace

ImgNrm::ImgNrm() { display_.frame = 0; }

void ImgNrm::SetLabel(const std::string& label) {
  // The stored text ends with a terminator in its 40 bytes.
  label_ = platform::CutToCp932Bytes(label, kLabelBytes - 1);
}

bool ImgNrm::ToWebMercator() {
  if (CoordinateKind() == kCoordWebMercator) return true;
  SetCoordinateKind(kCoordWebMercator);
  CheckMercatorRange(PathName(), Extent());
  FRECT converted{};
  LonLatRectToMercator(Extent(), converted);
  SetExtent(converted);
  LonLatArrayToMercator(corners_.data(), static_cast<std::ptrdiff_t>(corners_.size()));
  ComputePixelScale();
  return true;
}

SourceSpan ImgNrm::VisibleSourceRect(const FRECT& part) const {
  const FRECT& e = Extent();
  SourceSpan s;
  // At 2 pixels per world unit, a part from 1.3 to 2.6 units right of xmin gives floor(2.6) = 2
  // and ceil(5.2) = 6, so columns 2 to 5.
  s.left = std::max(0, FloorToInt((part.xmin - e.xmin) * pixelScaleX_));
  s.right = std::min(bitmap_.Width(), CeilToInt((part.xmax - e.xmin) * pixelScaleX_));
  s.bottomRow = std::max(0, FloorToInt((part.ymin - e.ymin) * pixelScaleY_));
  s.topRow = std::min(bitmap_.Height(), CeilToInt((part.ymax - e.ymin) * pixelScaleY_));
  return s;
}

FRECT ImgNrm::SpanToWorld(const SourceSpan& span) const {
  const FRECT& e = Extent();
  return FRECT{e.xmin + span.left / pixelScaleX_, e.ymin + span.bottomRow / pixelScaleY_,
               e.xmin + span.right / pixelScaleX_, e.ymin + span.topRow / pixelScaleY_};
}

int ImgNrm::ChooseStretchMode(const SourceSpan& span) const {
  const long long pixels = static_cast<long long>(std::max(0, span.right - span.left)) *
                           std::max(0, span.topRow - span.bottomRow);
  // The integer divisions drop the remainder: 100,999,999 pixels still count as 100 and keep the
  // display setting.
  return pixels / 1000 / 1000 > kLargeImageMegapixels ? kStretchModeFast : display_.stretchMode;
}

int ImgNrm::ChooseStretchMode() const {
  return ChooseStretchMode(SourceSpan{0, bitmap_.Width(), 0, bitmap_.Height()});
}
