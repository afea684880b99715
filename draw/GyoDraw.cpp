/*
 * Draws coastlines and boundaries from built-in arcs and writes names into the polygons these arcs
 * enclose. A polygon holds no points, just a list of signed arc numbers: the sign gives the
 * walking direction and 0 separates the outline from the lakes after it. Draw works on the arcs
 * alone, while the name methods build device rings from them with AppendRing. On screen DrawNames
 * searches for the label points itself; for other output it takes the world points that PlaceNames
 * stored, so PlaceNames has to run first, and after ToMercator, which does not convert stored
 * labels.
 */
#include "draw/GyoDraw.h"

#include <algorithm>
#include <cmath>

#include "common/CoastlineData.h"
#include "common/PointArray.h"
#include "common/WebMercator.h"
#include "draw/CPolFill.h"

namespace {

constexpr const char* kNameFace = "ＭＳ ゴシック";
constexpr int kNameFontHeight = -13;
constexpr int kNameFontWeight = 400;
// Off-screen output draws a little beyond the paint rectangle, as wide as a line of this
// nominal width, so that lines that cross its edge are drawn whole.
constexpr int kPrintMarginWidth = 4;
// A ring of fewer device points has no inside worth a name.
constexpr std::size_t kMinRingPoints = 4;

FRECT Union(const FRECT& a, const FRECT& b) {
  return {std::min(a.xmin, b.xmin), std::min(a.ymin, b.ymin), std::max(a.xmax, b.xmax),
          std::max(a.ymax, b.ymax)};
}

}  // namespace

GyoDraw::GyoDraw() {
  namespace data = coastline_data;
  arcs_.resize(static_cast<std::size_t>(data::kArcCount));
  // The points of the arcs lie end to end as pairs, and p runs on from one arc to the next: after
  // an arc of 3 points the next starts at number 6.
  const std::int32_t* p = data::kArcPoints;
  for (int i = 0; i < data::kArcCount; ++i) {
    Arc& arc = arcs_[static_cast<std::size_t>(i)];
    arc.kind = data::kArcKinds[i];
    const int n = data::kArcPointCounts[i];
    arc.points.resize(static_cast<std::size_t>(n));
    for (FPOINT& point : arc.points) {
      point = {p[0] / data::kMicroDegrees, p[1] / data::kMicroDegrees};
      p += 2;
    }
    // Draw sizes its shared device buffer by the longest arc.
    maxArcPoints_ = std::max(maxArcPoints_, n);
  }
  // Only the named entries are polygons; the others (islands) only advance the position in
  // the list of arc numbers.
  const std::int32_t* numbers = data::kPolygonArcNumbers;
  for (int i = 0; i < data::kPolygonCount; ++i) {
    const int count = data::kPolygonArcCounts[i];
    if (data::kPolygonNames[i][0] != '\0') {
      Polygon polygon;
      polygon.name = data::kPolygonNames[i];
      polygon.arcNumbers.assign(numbers, numbers + count);
      polygons_.push_back(std::move(polygon));
    }
    numbers += count;
  }
  ComputeExtents();
  // Polygon numbers start at 1, hence the extra entry; slot 0 stays unused.
  labels_.assign(polygons_.size() + 1, FPOINT{kNoLabel, kNoLabel});
}

GyoDraw::~GyoDraw() = default;

// Arc extents come first because the polygon extents are joined from them.
void GyoDraw::ComputeExtents() {
  for (Arc& arc : arcs_) {
    CalcBounds(arc.points.data(), static_cast<int>(arc.points.size()), arc.extent);
  }
  for (Polygon& polygon : polygons_) {
    bool first = true;
    for (int number : polygon.arcNumbers) {
      // The outline is enough: the rings after the first 0 are lakes inside it.
      if (number == 0) break;
      const FRECT& e = GetArc(std::abs(number)).extent;
      polygon.extent = first ? e : Union(polygon.extent, e);
      first = false;
    }
  }
  bool first = true;
  for (const Arc& arc : arcs_) {
    extent_ = first ? arc.extent : Union(extent_, arc.extent);
    first = false;
  }
}

bool GyoDraw::SetSetting(const GyoDispSetting& record) {
  if (record == setting_) return false;
  setting_ = record;
  return true;
}

void GyoDraw::ToMercator() {
  // A second conversion would take metres for degrees.
  if (mercator_) return;
  for (Arc& arc : arcs_) {
    LonLatArrayToMercator(arc.points.data(), static_cast<std::ptrdiff_t>(arc.points.size()));
  }
  // Extents still in degrees would make IsRectOutside reject the wrong arcs in a metre view.
  ComputeExtents();
  mercator_ = true;
}

// Common start of Draw and DrawNames. The thinning follows the transform because it is derived
// from its scale, and clip_ is kept for the label search in FindLabelPoint.
void GyoDraw::PrepareTransform(const VcTransform& transform, const RECT& view,
                               const RECT& paint) {
  SetTransform(transform);
  SetThinningFromScale();
  clip_ = view;
  SetPrintRect(paint);
  SetNoPrintOffset(transform.outputMode == kOutputPrintPage);
}

void GyoDraw::Draw(platform::Dc& dc, const VcTransform& transform, const RECT& view,
                   const RECT& paint) {
  if (transform.scaleX == 0.0 || setting_.show == 0) return;
  PrepareTransform(transform, view, paint);
  RECT visible = paint;
  if (transform.outputMode != kOutputScreen) InflateForPrinter(kPrintMarginWidth, visible);
  FRECT extent;
  DeviceRectToWorld(visible, extent);
  SetViewExtent(extent);

  platform::Pen coastPen;
  platform::Pen boundaryPen;
  const int coastKind = CreatePenFromStyle(setting_.style2,
                                           static_cast<platform::Colour>(setting_.colour2), coastPen);
  const int boundaryKind = CreatePenFromStyle(
      setting_.style1, static_cast<platform::Colour>(setting_.colour1), boundaryPen);
  auto drawable = [](int kind) { return kind == kPenKindCosmetic || kind == kPenKindGeometric; };
  // One unusable pen stops the whole drawing, including the lines of the other kind.
  if (!drawable(coastKind) || !drawable(boundaryKind)) return;

  buffer_.resize(static_cast<std::size_t>(maxArcPoints_));
  dc.SaveDC();
  for (const Arc& arc : arcs_) {
    if (IsRectOutside(arc.extent)) continue;
    const platform::Pen& pen = arc.kind == coastline_data::kKindBoundary ? boundaryPen : coastPen;
    dc.SelectPen(pen);
    const int n = WorldToDevicePolyline(static_cast<int>(arc.points.size()), arc.points.data(),
                                        buffer_.data());
    // An arc thinned down to one point becomes a pixel, so that a tiny island does not vanish at
    // small scales.
    if (n < 2) {
      if (n == 1) dc.SetPixel(buffer_[0].x, buffer_[0].y, pen.colour);
    } else {
      dc.Polyline(buffer_.data(), n);
    }
  }
  dc.RestoreDC();
}

// Appends the ring that begins at start and ends at the next 0 or the end of the list. For the
// list 2, -3 with arc 2 = a b c and arc 3 = a d c, arc 2 gives a b, arc 3 walked backwards gives c
// d, and the closing point is a: a b c d a. A ring that is too small leaves out as it was.
bool GyoDraw::AppendRing(const Polygon& polygon, std::size_t start, std::vector<POINT>& out) const {
  const std::size_t before = out.size();
  const std::vector<int>& list = polygon.arcNumbers;
  double lastX = 0.0;
  double lastY = 0.0;
  bool any = false;
  FPOINT closing{};
  for (std::size_t i = start; i < list.size() && list[i] != 0; ++i) {
    const Arc& arc = GetArc(std::abs(list[i]));
    const std::size_t n = arc.points.size();
    // Each arc gives all its points but its last in the walking direction; the meeting
    // point is the next arc's first.
    for (std::size_t k = 0; k + 1 < n; ++k) {
      const FPOINT& p = list[i] > 0 ? arc.points[k] : arc.points[n - 1 - k];
      // Measured from the last point kept, not the last one seen, so small steps add up until a
      // point is kept. A step that is large in one direction is enough.
      if (!any || std::fabs(p.x - lastX) >= ThinningDistanceX() ||
          std::fabs(p.y - lastY) >= ThinningDistanceY()) {
        POINT d;
        WorldXYToDevice(p.x, p.y, d);
        out.push_back(d);
        lastX = p.x;
        lastY = p.y;
        any = true;
      }
    }
    closing = list[i] > 0 ? arc.points[n - 1] : arc.points[0];
  }
  // The closing point bypasses the thinning, so that the ring ends where it began.
  if (any) {
    POINT d;
    WorldToDevice(closing, d);
    out.push_back(d);
  }
  if (out.size() - before < kMinRingPoints) {
    out.resize(before);
    return false;
  }
  return true;
}

bool GyoDraw::FindLabelPoint(int polygonNumber, POINT& out) {
  if (polygonNumber < 1 || polygonNumber > PolygonCount()) return false;
  const Polygon& polygon = GetPolygon(polygonNumber);
  std::vector<std::size_t> starts{0};
  // The list 3, -7, 0, 12 gives the ring starts 0 and 3.
  for (std::size_t i = 0; i < polygon.arcNumbers.size(); ++i) {
    if (polygon.arcNumbers[i] == 0) starts.push_back(i + 1);
  }
  std::vector<POINT> points;
  // Without a usable outline there is no name, whatever the lakes are.
  if (!AppendRing(polygon, starts[0], points)) return false;
  for (std::size_t r = 1; r < starts.size(); ++r) {
    // This is the outline's closing point for every lake, because the point pushed after a lake is
    // that same one.
    const POINT bridge = points.back();
    // The lakes join the outline through seams back to the point before them, so that the
    // filler's scan sees them as holes.
    if (AppendRing(polygon, starts[r], points)) points.push_back(bridge);
  }
  CPolFill fill;
  fill.SetClipRect(clip_);
  if (!fill.FindLabelPoint(points.data(), static_cast<int>(points.size()), out)) return false;
  // The filler answers one line above the widest span it found; where the outline narrows
  // just there (a neighbour's notch) that point lies outside, and the span's own line is
  // taken instead.
  FPOINT here;
  FPOINT below;
  // Checked in world coordinates against the full arcs, as the ring given to the filler was
  // thinned and rounded.
  DeviceToWorld(out, here);
  DeviceToWorld(POINT{out.x, out.y + 1}, below);
  // Device y grows downwards, so y + 1 is the line below. The point moves only if that really
  // brings it inside.
  if (!IsInside(polygon, here) && IsInside(polygon, below)) ++out.y;
  return true;
}

// Arc signs and order do not matter here, since a crossing counts the same in both directions.
bool GyoDraw::IsInside(const Polygon& polygon, const FPOINT& p) const {
  // Even-odd over every ring: a point in a lake is outside.
  bool inside = false;
  for (int number : polygon.arcNumbers) {
    if (number == 0) continue;
    const std::vector<FPOINT>& points = GetArc(std::abs(number)).points;
    for (std::size_t i = 1; i < points.size(); ++i) {
      const FPOINT& a = points[i - 1];
      const FPOINT& b = points[i];
      // An end at exactly p.y counts as not above, so a corner is not counted twice: at p.y = 5,
      // the edge from 3 to 5 is skipped and the one from 5 to 8 counts. Level edges drop out too,
      // which keeps the division below from dividing by zero.
      if ((a.y > p.y) != (b.y > p.y)) {
        // Where the edge meets the point's line: from (0, 0) to (4, 8) at p.y = 2, x is 1, and a
        // point at 0.5 toggles.
        const double x = a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y);
        if (p.x < x) inside = !inside;
      }
    }
  }
  return inside;
}

void GyoDraw::PlaceNames(const VcTransform& transform, const RECT& view) {
  if (transform.scaleX == 0.0 || setting_.names == 0 ||
      transform.scaleDenominator >= kNameScaleLimit) {
    return;
  }
  SetTransform(transform);
  SetThinningFromScale();
  clip_ = view;
  FRECT extent;
  DeviceRectToWorld(view, extent);
  SetViewExtent(extent);
  labels_.resize(polygons_.size() + 1, FPOINT{kNoLabel, kNoLabel});
  for (int i = 1; i <= PolygonCount(); ++i) {
    // A polygon outside the view keeps the label stored earlier; one in view without a label point
    // is overwritten with kNoLabel.
    if (IsRectOutside(GetPolygon(i).extent)) continue;
    POINT device;
    FPOINT world{kNoLabel, kNoLabel};
    if (FindLabelPoint(i, device)) DeviceToWorld(device, world);
    labels_[static_cast<std::size_t>(i)] = world;
  }
}

FPOINT GyoDraw::CachedLabelPoint(int polygon) const {
  // Numbers out of range give the same answer as a polygon without a label.
  if (polygon < 1 || static_cast<std::size_t>(polygon) >= labels_.size()) {
    return {kNoLabel, kNoLabel};
  }
  return labels_[static_cast<std::size_t>(polygon)];
}

void GyoDraw::DrawNames(platform::Dc& dc, const VcTransform& transform, const RECT& view,
                        const RECT& paint) {
  if (transform.scaleX == 0.0 || setting_.names == 0 ||
      transform.scaleDenominator >= kNameScaleLimit) {
    return;
  }
  PrepareTransform(transform, view, paint);
  FRECT extent;
  DeviceRectToWorld(view, extent);
  SetViewExtent(extent);
  platform::LogFont font;
  CreateNamedFont(kNameFontHeight, kNameFontWeight, kNameFace, font);
  dc.SaveDC();
  dc.SelectFont(font);
  dc.SetTextColour(static_cast<platform::Colour>(setting_.colour3));
  dc.SetTextAlign(platform::kTextCenter | platform::kTextTop);
  dc.SetBackgroundColour(0xFFFFFF);
  // The opaque white background keeps lines from running through the letters.
  dc.SetBackgroundOpaque(true);
  for (int i = 1; i <= PolygonCount(); ++i) {
    const Polygon& polygon = GetPolygon(i);
    if (IsRectOutside(polygon.extent)) continue;
    POINT point;
    // Printed names reuse the stored world points, so they stand at the places found for the view
    // given to PlaceNames rather than being searched again at the output's scale.
    if (transform.outputMode == kOutputScreen) {
      if (!FindLabelPoint(i, point)) continue;
    } else {
      const FPOINT cached = CachedLabelPoint(i);
      if (cached.x == kNoLabel && cached.y == kNoLabel) continue;
      WorldToDevice(cached, point);
    }
    ApplyPrintOffset(&point, 1);
    const platform::TextSize size = dc.GetTextExtent(polygon.name);
    // The alignment centres the text sideways only; half its height is taken off here, so a text
    // 16 high starts 8 above the point.
    dc.TextOut(point.x, point.y - size.cy / 2, polygon.name);
  }
  dc.RestoreDC();
}
