/*
 * Stores GPS positions as world points and paints the newest one as two circles, with the track
 * under them when it is shown. AddPoint converts a position before storing it and leaves earlier
 * points as they are, so SetMercator belongs before the first AddPoint. Draw keeps the transform
 * it is given, and GetRedrawRect later uses that scale to turn the circles' pixels into world
 * units.
 */
#include "draw/GpsDraw.h"

#include <algorithm>

#include "common/PointArray.h"
#include "common/WebMercator.h"

namespace {

// Colours hold red in the low byte: 0x4080FF is red 255, green 128, blue 64.
constexpr platform::Colour kCasingColour = 0xFFFFFF;
constexpr platform::Colour kTrackColour = 0x4080FF;
constexpr platform::Colour kFixColour = 0x0000FF;
constexpr platform::Colour kNoFixColour = 0xA0A0A0;
constexpr int kInnerRadius = 4;

platform::Pen SolidPen(int width, platform::Colour colour) {
  platform::Pen pen;
  pen.style = platform::kPenSolid;
  pen.width = width;
  pen.colour = colour;
  return pen;
}

}  // namespace

void GpsDraw::AddPoint(const FPOINT& lonLat) {
  // Grows while one slot is still free: capacity goes from 0 to 1001, then at 1000 points to 3003.
  if (points_.capacity() - points_.size() <= 1) {
    const std::size_t capacity = points_.capacity();
    points_.reserve(capacity == 0 ? 1 + 1000 : 2 * capacity + 1000 + 1);
  }
  FPOINT p = lonLat;
  if (mercator_) LonLatToMercator(lonLat, p);
  points_.push_back(p);
}

void GpsDraw::Clear() {
  points_.clear();
  fix_ = false;
  showTrack_ = false;
}

void GpsDraw::Draw(platform::Dc& dc, const VcTransform* transform) {
  // Leaving before SetTransform keeps the previous scale for GetRedrawRect.
  if (transform == nullptr || points_.empty() || transform->scaleX == 0.0) return;
  SetTransform(*transform);
  SetThinningFromScale();
  dc.SaveDC();
  if (showTrack_) {
    // Room for the case that thinning drops no point; n is the number really written.
    device_.resize(points_.size());
    const int n = WorldToDevicePolyline(static_cast<int>(points_.size()), points_.data(), device_.data());
    if (n > 1) {
      dc.SelectPen(SolidPen(ScaleLineWidth(3), kCasingColour));
      dc.Polyline(device_.data(), n);
      dc.SelectPen(SolidPen(ScaleLineWidth(1), kTrackColour));
      dc.Polyline(device_.data(), n);
    }
  }
  POINT p{};
  WorldToDevice(points_.back(), p);
  ApplyPrintOffset(&p, 1);
  if (!IsFarOffDevice(p)) {
    const platform::Colour colour = fix_ ? kFixColour : kNoFixColour;
    platform::Brush hollow;
    hollow.kind = platform::BrushKind::Null;
    dc.SelectBrush(hollow);
    // The circles keep their pixel size on paper: they mark a place, not a distance.
    dc.SelectPen(SolidPen(ScaleLineWidth(2), colour));
    // The +1 makes the box 33 pixels wide, 16 on either side of the centre pixel.
    dc.Ellipse(p.x - kPositionRadius, p.y - kPositionRadius, p.x + kPositionRadius + 1, p.y + kPositionRadius + 1);
    dc.SelectPen(SolidPen(ScaleLineWidth(1), colour));
    dc.Ellipse(p.x - kInnerRadius, p.y - kInnerRadius, p.x + kInnerRadius + 1, p.y + kInnerRadius + 1);
  }
  dc.RestoreDC();
}

bool GpsDraw::GetRedrawRect(FRECT& rect) const {
  if (points_.empty()) return false;
  const FPOINT& last = points_.back();
  // Pixels divided by pixels per world unit: at a scale of 0.5 the margin is 32 units. A zero
  // scale gives no margin.
  const double dx = sx_ != 0.0 ? kPositionRadius / sx_ : 0.0;
  const double dy = sy_ != 0.0 ? kPositionRadius / sy_ : 0.0;
  rect = {last.x - dx, last.y - dy, last.x + dx, last.y + dy};
  if (showTrack_) {
    FRECT bounds;
    CalcBounds(points_.data(), static_cast<int>(points_.size()), bounds);
    rect.xmin = std::min(rect.xmin, bounds.xmin);
    rect.ymin = std::min(rect.ymin, bounds.ymin);
    rect.xmax = std::max(rect.xmax, bounds.xmax);
    rect.ymax = std::max(rect.ymax, bounds.ymax);
  }
  return true;
}
