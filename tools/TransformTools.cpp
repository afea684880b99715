#include "tools/TransformTools.h"

#include <cmath>

#include "common/VcCoord.h"
#include "tools/MarkOutlines.h"
#include "tools/VcToolHosts.h"
#include "tools/VcTrack.h"

namespace {

constexpr platform::Colour kOutlineColour = 0x00FF00;
constexpr platform::Colour kOriginColour = 0xFF00FF;
// The moved outlines of vector marks, in the mark's own shape.
constexpr platform::Colour kMarkOutlineColour = 0xFF00FF;
constexpr int kKindPoint = 1;
constexpr int kKindText = 5;

// Pending operations of the move tool and the commands sent again after it.
constexpr int kModeMove = 7;
constexpr int kModeCopy = 8;
constexpr int kCommandMoveCopy = 32797;
constexpr int kCommandMove = 32798;
constexpr int kCommandCopy = 32799;
constexpr int kCommandRotate = 32800;
constexpr int kCommandScale = 32802;

// The origin mark reaches 11 pixels from its centre; its repaint takes a little more.
constexpr int kOriginMargin = 14;
// Point outlines reach 8 pixels from their point.
constexpr int kPointMargin = 10;

platform::Pen OutlinePen() { return platform::Pen{platform::kPenSolid, 1, kOutlineColour, {}}; }

}  // namespace

// The pen of a line or ring part from its line-style code, in the outline colour: the
// decoded style and width, special lines as a flat pen a little wider than their width.
static platform::Pen PartPen(int code) {
  int style = 0;
  int width = 1;
  const int kind = DecodeLineStyle(code, style, width);
  switch (kind) {
    case 0: return platform::Pen{style, width, kOutlineColour, {}};
    case 1: return platform::Pen{style | platform::kPenGeometric, width, kOutlineColour, {}};
    case 2: {
      constexpr int kSpecialDotStyle = 7;
      const int wider = width + (style == kSpecialDotStyle ? 4 : 2);
      return platform::Pen{platform::kPenSolid | platform::kPenGeometric, wider, kOutlineColour, {}};
    }
    default: return OutlinePen();
  }
}

// Draws an outline in world points onto dc through toLogical: line and ring parts as
// polylines in their styles, points of a point layer (header, position pairs) as the
// outlines of their marks.
template <class ToLogical>
static void PaintOutline(platform::Dc& dc, const std::vector<FPOINT>& outline, bool pointLayer,
                         ToLogical toLogical) {
  if (pointLayer) {
    for (std::size_t i = 1; i < outline.size(); i += 2) {
      DrawMarkOutline(dc, static_cast<int>(outline[i - 1].y), toLogical(outline[i]), kOutlineColour);
    }
    return;
  }
  dc.SelectBrush(platform::Brush{platform::BrushKind::Null, 0, 0, nullptr});
  std::vector<POINT> part;
  auto flush = [&] {
    if (part.size() >= 2) dc.Polyline(part.data(), static_cast<int>(part.size()));
    part.clear();
  };
  for (const FPOINT& p : outline) {
    if (p.x == VcTool::kPartSeparator) {
      flush();
      dc.SelectPen(PartPen(static_cast<int>(p.y)));
      continue;
    }
    const POINT d = toLogical(p);
    // Consecutive equal pixels add nothing to the figure.
    if (!part.empty() && part.back() == d) continue;
    part.push_back(d);
  }
  flush();
}

// The positions of an outline without its headers (for the repaint boxes).
static std::vector<FPOINT> Positions(const std::vector<FPOINT>& outline, bool pointLayer) {
  std::vector<FPOINT> out;
  for (std::size_t i = 0; i < outline.size(); ++i) {
    if (pointLayer && i % 2 == 0) continue;
    if (outline[i].x == VcTool::kPartSeparator) continue;
    out.push_back(outline[i]);
  }
  return out;
}

// --- VcToolMoveObj --------------------------------------------------------------------------

void VcToolMoveObj::Activate() {
  POINT press{};
  if (!HasTransform() || !view_.LastPressPoint(press)) return;
  grab_ = DeviceToWorld(press);
  FPOINT vertex{};
  // A press near a selected vertex grabs the vertex itself, so that a snapped drop puts it
  // exactly on its target.
  const bool onVertex = view_.EditTools().NearestSelectedVertex(grab_, vertex);
  if (onVertex) {
    grab_ = vertex;
    press = WorldToDevice(vertex);
  }
  VcTool::OnLButtonDown(kMouseLeftButton, press);
  startPoint_ = currentPoint_ = grab_;
  outline_.clear();
  view_.EditTools().CollectSelectedGeometry(outline_);
  texts_ = view_.EditLayerGeometry() == kKindText;
  vectorMarks_ = view_.EditLayerGeometry() == kKindPoint && view_.EditTools().EditLayerDrawsVectorMarks();
  CreateTip();
  active_ = true;
}

void VcToolMoveObj::InvalidateMoved() {
  if (!HasTransform()) return;
  if (vectorMarks_) {
    // Vector marks grow with the scale: each repaints the box of its own outline.
    const double dx = currentPoint_.x - grab_.x;
    const double dy = currentPoint_.y - grab_.y;
    for (std::size_t i = 1; i < outline_.size(); i += 2) {
      RECT box{};
      if (view_.EditTools().VectorMarkOutlineRect(static_cast<int>(outline_[i - 1].x), static_cast<int>(outline_[i - 1].y),
                                      dx, dy, box)) {
        view_.InvalidateLogical(box);
      }
    }
    return;
  }
  InvalidateFigure(Positions(Moved(), view_.EditLayerGeometry() == kKindPoint), kPointMargin);
  if (texts_) view_.EditTools().InvalidateSelectedTextPreview(currentPoint_.x - grab_.x, currentPoint_.y - grab_.y, 0.0);
}

std::vector<FPOINT> VcToolMoveObj::Moved() const {
  const bool pointLayer = view_.EditLayerGeometry() == kKindPoint;
  const double dx = currentPoint_.x - grab_.x;
  const double dy = currentPoint_.y - grab_.y;
  std::vector<FPOINT> moved = outline_;
  for (std::size_t i = 0; i < moved.size(); ++i) {
    if (pointLayer && i % 2 == 0) continue;
    if (moved[i].x == kPartSeparator) continue;
    moved[i].x += dx;
    moved[i].y += dy;
  }
  return moved;
}

void VcToolMoveObj::OnMouseMove(unsigned flags, const POINT& point) {
  VcTool::OnMouseMove(flags, point);
  if (!active_ || !IsCaptured() || !HasTransform()) return;
  FPOINT p = DeviceToWorld(point);
  const int snap = view_.ToolHandlers().SnapWorldPoint(p);
  HideTip();
  InvalidateMoved();
  currentPoint_ = p;
  InvalidateMoved();
  if (snap != 0) {
    tipAnchor_ = point;
    ShowSnapTip(snap);
  }
}

void VcToolMoveObj::OnLButtonUp(unsigned flags, const POINT& /*point*/) {
  ReleaseMouse();
  if (!active_) return;
  InvalidateMoved();
  active_ = false;
  const double dx = currentPoint_.x - grab_.x;
  const double dy = currentPoint_.y - grab_.y;
  switch (view_.PendingOperation()) {
    case kModeCopy:
      view_.EditTools().CopySelection(dx, dy);
      view_.EditTools().RepeatCommand(kCommandCopy);
      break;
    case kModeMove:
      view_.EditTools().MoveSelection(dx, dy);
      view_.EditTools().RepeatCommand(kCommandMove);
      break;
    default:
      if ((flags & kMouseCtrl) != 0) {
        view_.EditTools().CopySelection(dx, dy);
      } else {
        view_.EditTools().MoveSelection(dx, dy);
      }
      view_.EditTools().RepeatCommand(kCommandMoveCopy);
      break;
  }
}

// The right button only lets go of the mouse: the figure stays where it is and the next
// left release applies that offset.
void VcToolMoveObj::OnRButtonUp(unsigned /*flags*/, const POINT& /*point*/) { ReleaseMouse(); }

void VcToolMoveObj::Draw(platform::Dc& dc) {
  if (!active_) return;
  if (texts_) {
    // Texts show themselves at the offset, with a mark on each moved anchor.
    view_.EditTools().DrawSelectedTextPreview(dc, currentPoint_.x - grab_.x, currentPoint_.y - grab_.y, 0.0);
    for (const FPOINT& anchor : Moved()) DrawPointMark(dc, anchor, kOriginColour);
    return;
  }
  if (vectorMarks_) {
    // Each mark shows its own shape, as the drawer draws it.
    dc.SelectPen(platform::Pen{platform::kPenSolid, 1, kMarkOutlineColour, {}});
    dc.SelectBrush(platform::Brush{platform::BrushKind::Null, 0, 0, nullptr});
    const double dx = currentPoint_.x - grab_.x;
    const double dy = currentPoint_.y - grab_.y;
    for (std::size_t i = 1; i < outline_.size(); i += 2) {
      view_.EditTools().DrawVectorMarkOutline(dc, static_cast<int>(outline_[i - 1].x), static_cast<int>(outline_[i - 1].y),
                                  dx, dy);
    }
    return;
  }
  const bool pointLayer = view_.EditLayerGeometry() == kKindPoint;
  PaintOutline(dc, Moved(), pointLayer, [this](const FPOINT& p) { return WorldToLogical(p); });
}

void VcToolMoveObj::Deactivate() {
  if (active_) InvalidateMoved();
  active_ = false;
  outline_.clear();
  VcTool::Deactivate();
}

// --- VcToolRotZoom --------------------------------------------------------------------------

void VcToolRotZoom::PixelOffset(const FPOINT& p, double& x, double& y) const {
  x = (p.x - origin_.x) * ScaleX();
  y = -(p.y - origin_.y) * ScaleY();
}

double VcToolRotZoom::Direction(const FPOINT& p) const {
  double x = 0.0;
  double y = 0.0;
  PixelOffset(p, x, y);
  return std::atan2(y, x);
}

double VcToolRotZoom::PixelDistance(const FPOINT& p) const {
  double x = 0.0;
  double y = 0.0;
  PixelOffset(p, x, y);
  return std::hypot(x, y);
}

void VcToolRotZoom::Measure() {
  factor_ = PixelDistance(currentPoint_) / startDistance_;
  const double turn = Direction(currentPoint_) - startAngle_;
  cosine_ = std::cos(turn);
  sine_ = std::sin(turn);
}

void VcToolRotZoom::Activate() {
  origin_ = HandedOrigin();
  FPOINT vertex{};
  if (view_.EditTools().NearestSelectedVertex(origin_, vertex)) origin_ = vertex;
  outline_.clear();
  view_.EditTools().CollectSelectedGeometry(outline_);
  originShown_ = true;
  transforming_ = false;
  if (HasTransform()) InvalidateWorldRect(origin_, origin_, kOriginMargin);
}

void VcToolRotZoom::OnLButtonDown(unsigned flags, const POINT& point) {
  if (StandardLButtonDown(flags, point)) return;
  if (!HasTransform()) return;
  FPOINT press = DeviceToWorld(point);
  if (view_.ToolHandlers().SnapWorldPoint(press) != 0) currentPoint_ = press;
  startAngle_ = Direction(currentPoint_);
  startDistance_ = PixelDistance(currentPoint_);
  // A press on the origin itself has no direction and no distance to scale by: that drag
  // does nothing, rather than hand an infinite or undefined factor to the document.
  transforming_ = startDistance_ > 0.0;
  factor_ = 1.0;
  cosine_ = 1.0;
  sine_ = 0.0;
}

std::vector<FPOINT> VcToolRotZoom::Transformed() const {
  const bool pointLayer = view_.EditLayerGeometry() == kKindPoint;
  std::vector<FPOINT> out = outline_;
  for (std::size_t i = 0; i < out.size(); ++i) {
    if (pointLayer && i % 2 == 0) continue;
    if (out[i].x == kPartSeparator) continue;
    double x = 0.0;
    double y = 0.0;
    PixelOffset(out[i], x, y);
    TransformPoint(x, y);
    out[i].x = origin_.x + x / ScaleX();
    out[i].y = origin_.y - y / ScaleY();
  }
  return out;
}

void VcToolRotZoom::OnMouseMove(unsigned flags, const POINT& point) {
  if (StandardMouseMove(flags, point)) return;
  if (!transforming_ || !IsCaptured() || !HasTransform()) return;
  FPOINT p = DeviceToWorld(point);
  view_.ToolHandlers().SnapWorldPoint(p);
  const bool pointLayer = view_.EditLayerGeometry() == kKindPoint;
  InvalidateFigure(Positions(Transformed(), pointLayer), kPointMargin);
  currentPoint_ = p;
  Measure();
  InvalidateFigure(Positions(Transformed(), pointLayer), kPointMargin);
}

void VcToolRotZoom::OnLButtonUp(unsigned flags, const POINT& point) {
  const bool wasTransforming = transforming_;
  transforming_ = false;
  if (StandardLButtonUp(flags, point)) return;
  if (!wasTransforming || !HasTransform()) return;
  const bool pointLayer = view_.EditLayerGeometry() == kKindPoint;
  InvalidateFigure(Positions(Transformed(), pointLayer), kPointMargin);
  // The release itself, snapped, ends the drag (a release without a move included).
  FPOINT release = DeviceToWorld(point);
  view_.ToolHandlers().SnapWorldPoint(release);
  // A release on the origin has no distance to scale by and no direction to turn to: the
  // drag is dropped, as a press there is.
  if (PixelDistance(release) == 0.0) return;
  currentPoint_ = release;
  Measure();
  ApplyTransform();
  outline_.clear();
  view_.EditTools().CollectSelectedGeometry(outline_);
  if (!view_.ContinuousExec()) view_.EditTools().RepeatCommand(Command());
}

void VcToolRotZoom::OnRButtonUp(unsigned flags, const POINT& point) {
  StandardRButtonUp(flags, point);
}

void VcToolRotZoom::Draw(platform::Dc& dc) {
  if (originShown_ && HasTransform()) DrawOriginMark(dc, origin_, kOriginColour);
  if (!transforming_) return;
  const bool pointLayer = view_.EditLayerGeometry() == kKindPoint;
  PaintOutline(dc, Transformed(), pointLayer, [this](const FPOINT& p) { return WorldToLogical(p); });
}

void VcToolRotZoom::Deactivate() {
  if (HasTransform()) {
    InvalidateWorldRect(origin_, origin_, kOriginMargin);
    if (transforming_) {
      InvalidateFigure(Positions(Transformed(), view_.EditLayerGeometry() == kKindPoint), kPointMargin);
    }
  }
  originShown_ = false;
  transforming_ = false;
  outline_.clear();
  VcTool::Deactivate();
}

// --- VcToolZoomObj, VcToolRotObj ------------------------------------------------------------

FPOINT VcToolZoomObj::HandedOrigin() const { return track_.ScaleOrigin(); }

void VcToolZoomObj::ApplyTransform() { view_.EditTools().ScaleSelection(origin_, factor_, factor_); }

int VcToolZoomObj::Command() const { return kCommandScale; }

void VcToolZoomObj::TransformPoint(double& x, double& y) const {
  x *= factor_;
  y *= factor_;
}

FPOINT VcToolRotObj::HandedOrigin() const { return track_.RotateOrigin(); }

void VcToolRotObj::ApplyTransform() {
  view_.EditTools().RotateSelection(origin_, Direction(currentPoint_) - startAngle_);
}

int VcToolRotObj::Command() const { return kCommandRotate; }

void VcToolRotObj::TransformPoint(double& x, double& y) const {
  const double rx = x * cosine_ - y * sine_;
  const double ry = x * sine_ + y * cosine_;
  x = rx;
  y = ry;
}

// --- VcToolRotTxt -----------------------------------------------------------------------------

double VcToolRotTxt::Direction(const FPOINT& p) const {
  const double x = (p.x - origin_.x) * ScaleX();
  const double y = -(p.y - origin_.y) * ScaleY();
  // A point on the origin has no direction: it counts as 0.
  return x == 0.0 && y == 0.0 ? 0.0 : std::atan2(y, x);
}

double VcToolRotTxt::Turn() const { return Direction(currentPoint_) - startAngle_; }

void VcToolRotTxt::OnLButtonDown(unsigned flags, const POINT& point) {
  VcTool::OnLButtonDown(flags, point);
  if (!HasTransform()) return;
  const FPOINT press = DeviceToWorld(point);
  origin_ = press;
  FPOINT anchor{};
  if (view_.EditTools().NearestSelectedVertex(press, anchor)) origin_ = anchor;
  startAngle_ = Direction(press);
  currentPoint_ = press;
  originShown_ = true;
  transforming_ = true;
  InvalidateWorldRect(origin_, origin_, kOriginMargin);
}

void VcToolRotTxt::OnMouseMove(unsigned flags, const POINT& point) {
  VcTool::OnMouseMove(flags, point);
  if (!transforming_ || !IsCaptured() || !HasTransform()) return;
  FPOINT p = DeviceToWorld(point);
  view_.ToolHandlers().SnapWorldPoint(p);
  view_.EditTools().InvalidateSelectedTextPreview(0.0, 0.0, Turn());
  currentPoint_ = p;
  view_.EditTools().InvalidateSelectedTextPreview(0.0, 0.0, Turn());
}

void VcToolRotTxt::OnLButtonUp(unsigned flags, const POINT& point) {
  VcTool::OnLButtonUp(flags, point);
  if (!transforming_) return;
  transforming_ = false;
  originShown_ = false;
  if (HasTransform()) {
    InvalidateWorldRect(origin_, origin_, kOriginMargin);
    view_.EditTools().InvalidateSelectedTextPreview(0.0, 0.0, Turn());
  }
  view_.EditTools().RotateSelection(origin_, Turn());
  view_.EditTools().RepeatCommand(kCommandRotate);
}

void VcToolRotTxt::OnRButtonUp(unsigned flags, const POINT& point) { StandardRButtonUp(flags, point); }

void VcToolRotTxt::Draw(platform::Dc& dc) {
  if (originShown_ && HasTransform()) DrawOriginMark(dc, origin_, kOriginColour);
  if (transforming_) view_.EditTools().DrawSelectedTextPreview(dc, 0.0, 0.0, Turn());
}

void VcToolRotTxt::Deactivate() {
  if (originShown_ && HasTransform()) InvalidateWorldRect(origin_, origin_, kOriginMargin);
  originShown_ = false;
  transforming_ = false;
  VcTool::Deactivate();
}
