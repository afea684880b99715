/*
 * Collects clicks into points, texts, lines, polygons and rectangle base lines and passes each
 * result to view_.ToolHandlers(). The point tools add on button up. The others share
 * VcToolPolyline: a press appends a vertex, a move shifts the band's end, and a right click
 * finishes; subclasses vary this through VertexAt, BandEndAt, BeforeClosing and Deliver, while
 * VcToolAddRect replaces the button handlers. The band runs from startPoint_ to currentPoint_, so
 * code that places a vertex must set both. The information tip goes off at the first vertex, and
 * every path that empties the vertex list has to restore it.
 */
#include "tools/DrawingTools.h"

#include <algorithm>

#include "common/PointArray.h"
#include "tools/VcToolHosts.h"
#include "tools/VcTrack.h"

namespace {

constexpr platform::Colour kMagenta = 0xFF00FF;
// Repaint reach around a point mark (its circle's radius and pen) and around vertex crosses.
constexpr int kMarkerMargin = 8;
constexpr int kCrossMargin = VcTool::kBandWidth + 5;
// What stays on screen of a figure given up when its tool stops being current.
constexpr int kDroppedFigureMargin = 12;

}  // namespace

// --- VcToolAddPnt, VcToolAddTxt ---------------------------------------------------------------

void VcToolAddPnt::Activate() { CreateTip(); }

void VcToolAddPnt::Deactivate() {
  HideMarker();
  VcTool::Deactivate();
}

void VcToolAddPnt::HideMarker() {
  // Without a transform there is no screen position to repaint, but the flag is cleared all the
  // same.
  if (markerShown_ && HasTransform()) InvalidateFigure({marker_}, kMarkerMargin);
  markerShown_ = false;
}

void VcToolAddPnt::OnLButtonDown(unsigned flags, const POINT& point) {
  if ((flags & kMouseShift) != 0) HideMarker();
  StandardLButtonDown(flags, point);
}

void VcToolAddPnt::OnMouseMove(unsigned flags, const POINT& point) {
  if (StandardMouseMove(flags, point)) return;
  if (!HasTransform()) return;
  // lastDevice_ is left unchanged here, so the marker comes back with the first move to another
  // pixel after Shift is released.
  if ((flags & kMouseShift) != 0) {
    HideMarker();
    return;
  }
  if (point == lastDevice_) return;
  lastDevice_ = point;
  FPOINT world = DeviceToWorld(point);
  const int kind = view_.ToolHandlers().SnapWorldPoint(world);
  tipAnchor_ = point;
  HideTip();
  // Repaints the old place, so it has to come before marker_ is overwritten.
  HideMarker();
  marker_ = world;
  markerShown_ = true;
  InvalidateFigure({marker_}, kMarkerMargin);
  ShowSnapTip(kind);
}

void VcToolAddPnt::OnLButtonUp(unsigned flags, const POINT& point) {
  if (StandardLButtonUp(flags, point)) return;
  if (!HasTransform()) return;
  FPOINT world = DeviceToWorld(point);
  view_.ToolHandlers().SnapWorldPoint(world);
  HideMarker();
  marker_ = world;
  // While AddAt runs, Draw paints the magenta mark instead of the cursor marker. HideMarker has
  // cleared markerShown_, so afterwards nothing is drawn until the cursor moves on.
  adding_ = true;
  InvalidateFigure({marker_}, kMarkerMargin);
  AddAt(world);
  adding_ = false;
  InvalidateFigure({marker_}, kMarkerMargin);
}

void VcToolAddPnt::OnRButtonUp(unsigned flags, const POINT& point) {
  ReleaseMouse();
  if ((flags & kMouseShift) != 0) {
    ZoomOutAt(point);
    return;
  }
  HideMarker();
  if (!IsSpacePanning() && !IsZoomRect()) view_.SetDefaultTool();
}

void VcToolAddPnt::Draw(platform::Dc& dc) {
  if (adding_) {
    DrawPointMark(dc, marker_, kMagenta);
  } else if (markerShown_) {
    DrawPointMark(dc, marker_, 0);
  }
}

void VcToolAddPnt::AddAt(const FPOINT& point) { view_.ToolHandlers().AddPointAt(point); }

void VcToolAddTxt::AddAt(const FPOINT& point) {
  view_.ToolHandlers().AddTextAt(point);
  // A text reaches as far as its letters do, which the point alone does not say.
  view_.RedrawAll();
}

// --- VcToolPolyline ---------------------------------------------------------------------------

int VcToolPolyline::Snap(FPOINT& p) const { return view_.ToolHandlers().SnapWorldPoint(p); }

std::vector<FPOINT> VcToolPolyline::BandPoints() const {
  // Callers pass this result on to InvalidateFigure unchecked, so it is empty whenever no band is
  // drawn. For a polygon with A and B entered and the cursor at C, it is B, C, A.
  if (!drawing_ || vertices_.empty()) return {};
  std::vector<FPOINT> band = {startPoint_, currentPoint_};
  if (polygon_ && vertices_.size() >= 2) band.push_back(firstPoint_);
  return band;
}

FPOINT VcToolPolyline::VertexAt(unsigned /*flags*/, const FPOINT& snapped) {
  // Both ends start at the new vertex, so the band has no length until the cursor moves.
  startPoint_ = currentPoint_ = snapped;
  return snapped;
}

FPOINT VcToolPolyline::BandEndAt(unsigned /*flags*/, const FPOINT& world, int& snapKind) {
  FPOINT p = world;
  snapKind = Snap(p);
  return p;
}

void VcToolPolyline::Activate() {
  drawing_ = false;
  CreateTip();
}

void VcToolPolyline::Deactivate() {
  VcTool::Deactivate();
  // A non-empty list means a figure is in progress; it is dropped, not delivered. The band's end
  // joins the copy so that the band is repainted too.
  if (!vertices_.empty()) {
    std::vector<FPOINT> all = vertices_;
    all.push_back(currentPoint_);
    InvalidateFigure(all, kDroppedFigureMargin);
    vertices_.clear();
    view_.InfoTip().ActivateInfoTip(savedTip_);
  }
  drawing_ = false;
  ReleaseMouse();
}

void VcToolPolyline::OnLButtonDown(unsigned flags, const POINT& point) {
  if (StandardLButtonDown(flags, point)) return;
  if (!HasTransform()) return;
  // Only the first vertex saves the state; a later click would save the switched-off one.
  if (vertices_.empty()) savedTip_ = view_.InfoTip().ActivateInfoTip(false);
  const std::vector<FPOINT> before = BandPoints();
  // The click position is taken from startPoint_, not from point, so StandardLButtonDown has to
  // run first.
  FPOINT snapped = startPoint_;
  Snap(snapped);
  const FPOINT vertex = VertexAt(flags, snapped);
  vertices_.push_back(vertex);
  if (vertices_.size() == 1) firstPoint_ = vertex;
  drawing_ = true;
  InvalidateFigure(before, kCrossMargin);
  std::vector<FPOINT> now = BandPoints();
  // The band now starts at the new vertex, so the one before it is added to cover the segment just
  // fixed.
  now.push_back(vertices_.size() >= 2 ? vertices_[vertices_.size() - 2] : vertex);
  InvalidateFigure(now, kCrossMargin);
}

void VcToolPolyline::OnLButtonUp(unsigned flags, const POINT& point) {
  if (StandardLButtonUp(flags, point)) {
    // The band goes on from the last vertex after the map moved.
    if (!vertices_.empty()) startPoint_ = currentPoint_ = vertices_.back();
    return;
  }
  // Between clicks the tool keeps the mouse, so that the band and the automatic scrolling
  // follow it beyond the window.
  captured_ = !vertices_.empty();
}

void VcToolPolyline::OnMouseMove(unsigned flags, const POINT& point) {
  if (StandardMouseMove(flags, point)) return;
  if (!HasTransform() || point == lastDevice_) return;
  lastDevice_ = point;
  const FPOINT world = DeviceToWorld(point);
  if (drawing_) AutoScroll(world);
  int kind = 0;
  const FPOINT end = BandEndAt(flags, world, kind);
  tipAnchor_ = point;
  HideTip();
  if (drawing_) {
    // Called on both sides of the change: first for the band as painted, then for its new place.
    InvalidateFigure(BandPoints());
    currentPoint_ = end;
    InvalidateFigure(BandPoints());
  }
  ShowSnapTip(kind);
}

void VcToolPolyline::OnRButtonUp(unsigned flags, const POINT& point) {
  ReleaseMouse();
  if ((flags & kMouseShift) != 0) {
    ZoomOutAt(point);
    return;
  }
  if (IsSpacePanning() || IsZoomRect()) return;
  // Must precede clearing drawing_, after which BandPoints returns nothing.
  InvalidateFigure(BandPoints());
  drawing_ = false;
  // With no vertex entered the tip was never switched off, so there is nothing to restore.
  if (vertices_.empty()) {
    view_.SetDefaultTool();
    return;
  }
  view_.InfoTip().ActivateInfoTip(savedTip_);
  const std::size_t needed = polygon_ ? 3 : 2;
  if (vertices_.size() < needed) {
    // Too few vertices: the figure is given up without a word.
    InvalidateFigure(vertices_, kCrossMargin);
    vertices_.clear();
    return;
  }
  if (polygon_) {
    // Runs while the ring is still open, because it may add or move corners. The first vertex is
    // then repeated at the end: three clicks give four points.
    BeforeClosing();
    vertices_.push_back(vertices_.front());
  }
  // The figure stays on screen while the document asks for its attributes.
  const std::vector<FPOINT> figure = vertices_;
  Deliver(flags, figure);
  vertices_.clear();
  // The copy is needed here because vertices_ is already empty.
  InvalidateFigure(figure, kCrossMargin);
  view_.InvalidateEditLayerRect(BoundsOf(figure));
}

void VcToolPolyline::OnBackspace() {
  HideTip();
  // The first vertex cannot be taken back; a right click gives up the figure instead.
  if (vertices_.size() <= 1) return;
  if (polygon_) {
    RemoveLastPolygonVertex(vertices_);
  } else {
    RemoveLastLineVertex(vertices_);
  }
}

void VcToolPolyline::Draw(platform::Dc& dc) {
  if (vertices_.empty()) return;
  if (vertices_.size() == 1) {
    DrawVertexCross(dc, vertices_.front(), 0);
  } else {
    DrawPolyline(dc, vertices_, kBandColour, true);
  }
  // The entered vertices stay visible during a zoom rectangle; only the band is left out.
  if (!drawing_ || IsZoomRect()) return;
  DrawBandLine(dc, startPoint_, currentPoint_);
  if (polygon_ && vertices_.size() >= 2) DrawBandLine(dc, firstPoint_, currentPoint_);
}

// --- VcToolAddArc, VcToolAddPol ---------------------------------------------------------------

void VcToolAddArc::Activate() {
  horizontal_ = false;
  VcToolPolyline::Activate();
}

FPOINT VcToolAddArc::VertexAt(unsigned flags, const FPOINT& snapped) {
  // Ctrl acts one click late: the flag set by one click shapes the vertex of the next. With the
  // last vertex at y 20, a click at (30, 27) then gives (30, 20).
  previousHorizontal_ = horizontal_;
  horizontal_ = (flags & kMouseCtrl) != 0;
  // The list is checked as well, since the flag can be left over from the last click of the
  // previous figure.
  if (previousHorizontal_ && !vertices_.empty()) {
    // After a Ctrl click the segment runs east-west: the click gives only its x.
    const FPOINT vertex{startPoint_.x, vertices_.back().y};
    startPoint_ = currentPoint_ = vertex;
    return vertex;
  }
  return VcToolPolyline::VertexAt(flags, snapped);
}

FPOINT VcToolAddArc::BandEndAt(unsigned flags, const FPOINT& world, int& snapKind) {
  if (horizontal_ && !vertices_.empty()) {
    // The held end is not snapped, so no snap tip is shown for it.
    snapKind = 0;
    return {world.x, startPoint_.y};
  }
  return VcToolPolyline::BandEndAt(flags, world, snapKind);
}

void VcToolAddArc::Deliver(unsigned flags, const std::vector<FPOINT>& figure) {
  view_.ToolHandlers().OnFigureDrawn(flags, figure);
}

void VcToolAddPol::Deliver(unsigned flags, const std::vector<FPOINT>& figure) {
  view_.ToolHandlers().OnFigureDrawn(flags, figure);
}

// --- VcToolAddRect ----------------------------------------------------------------------------

void VcToolAddRect::OnLButtonDown(unsigned flags, const POINT& point) {
  // Two vertices are a complete base line; a further press must not add a third.
  if (vertices_.size() >= 2) return;
  VcToolPolyline::OnLButtonDown(flags, point);
}

void VcToolAddRect::OnLButtonUp(unsigned flags, const POINT& point) {
  if (StandardLButtonUp(flags, point)) {
    // The standard handling used this release, so the band starts again from the last vertex.
    if (!vertices_.empty()) startPoint_ = currentPoint_ = vertices_.back();
    return;
  }
  if (vertices_.size() < 2) {
    captured_ = !vertices_.empty();
    return;
  }
  InvalidateFigure(BandPoints());
  drawing_ = false;
  view_.InfoTip().ActivateInfoTip(savedTip_);
  const std::vector<FPOINT> base = vertices_;
  // The vertices are cleared only afterwards, so Draw still shows the base line during this call.
  view_.ToolHandlers().AddRectangle(base[0], base[1]);
  vertices_.clear();
  InvalidateFigure(base, kCrossMargin);
  view_.InvalidateEditLayerRect(BoundsOf(base));
}

// With a vertex entered, a right click drops the base line but keeps the tool current; with none,
// the standard handling applies.
void VcToolAddRect::OnRButtonUp(unsigned flags, const POINT& point) {
  if (vertices_.empty()) {
    StandardRButtonUp(flags, point);
    return;
  }
  ReleaseMouse();
  if ((flags & kMouseShift) != 0) {
    ZoomOutAt(point);
    return;
  }
  if (IsSpacePanning() || IsZoomRect()) return;
  view_.InfoTip().ActivateInfoTip(savedTip_);
  std::vector<FPOINT> touched = vertices_;
  touched.push_back(currentPoint_);
  InvalidateFigure(touched, kCrossMargin);
  vertices_.clear();
  drawing_ = false;
}

// --- VcToolSquareArc, VcToolSquarePol -------------------------------------------------------

FPOINT VcToolSquare::Construct(const FPOINT& snapped) const {
  // Needs two vertices: with fewer, n - 2 would wrap round, so both callers check the size first.
  const std::size_t n = vertices_.size();
  // The first pair is the last segment, the second pair the line from its end towards the cursor;
  // the constructed point comes back in abst[0].
  FPOINT abst[4] = {vertices_[n - 2], vertices_[n - 1], vertices_[n - 1], snapped};
  PerpendicularPoint(abst, IsGeographicDisplay());
  return abst[0];
}

FPOINT VcToolSquare::VertexAt(unsigned flags, const FPOINT& snapped) {
  const bool ctrl = (flags & kMouseCtrl) != 0;
  if (vertices_.empty()) allRightAngles_ = true;
  // One free corner marks the whole figure until the next first vertex. Ctrl on the first two
  // clicks changes nothing, as no corner exists yet.
  if (vertices_.size() >= 2 && ctrl) allRightAngles_ = false;
  if (vertices_.size() >= 2 && !ctrl) {
    const FPOINT vertex = Construct(snapped);
    startPoint_ = currentPoint_ = vertex;
    return vertex;
  }
  return VcToolPolyline::VertexAt(flags, snapped);
}

FPOINT VcToolSquare::BandEndAt(unsigned flags, const FPOINT& world, int& snapKind) {
  FPOINT p = world;
  // The cursor is snapped before the construction, so the tip names the snap target although the
  // band may end elsewhere.
  snapKind = Snap(p);
  if (vertices_.size() >= 2 && (flags & kMouseCtrl) == 0) return Construct(p);
  return p;
}

void VcToolSquare::Deliver(unsigned /*flags*/, const std::vector<FPOINT>& figure) {
  if (polygon_) {
    view_.ToolHandlers().AddPolygonFromPoints(figure);
  } else {
    view_.ToolHandlers().AddLineFromPoints(figure);
  }
}

void VcToolSquare::BeforeClosing() {
  if (vertices_.size() <= 2 || !allRightAngles_) return;
  // Requested before CloseRightAngle changes the vertices, so the area covers the figure as it was
  // drawn.
  view_.InvalidateEditLayerRect(BoundsOf(vertices_));
  CloseRightAngle(vertices_, IsGeographicDisplay());
}
