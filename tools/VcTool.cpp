/*
 * Gives the map tools their shared press, move and release handling, their coordinate conversions
 * and their paint helpers. A press stores the start point in world units and may turn into a pan
 * or a zoom rectangle; the flags panning_ and zoomRect_ then steer the later moves, the release
 * and the painting. Moves only change fields and ask the view for a repaint, and PaintFeedback
 * draws from those fields when the paint comes. World points go through the track to logical
 * pixels before they are drawn, so a figure follows scrolling and zooming. The pan and the zoom
 * reach the track only at the release.
 */
#include "tools/VcTool.h"

#include <QWidget>

#include <algorithm>
#include <cmath>

#include "draw/controls/ui/CTipWnd.h"
#include "tools/ToolCursors.h"
#include "tools/ToolTable.h"
#include "tools/VcTrack.h"

namespace {

// Arrow-key codes of the scroll steps.
constexpr int kScrollLeft = 37;
constexpr int kScrollUp = 38;
constexpr int kScrollRight = 39;
constexpr int kScrollDown = 40;

constexpr platform::Colour kGreen = 0x00FF00;
constexpr platform::Colour kMagenta = 0xFF00FF;
// The hatch of the uncovered strips lies on the window's usual face colour.
constexpr platform::Colour kPanStripBack = 0xF0F0F0;

platform::Pen SolidPen(int width, platform::Colour colour) {
  return platform::Pen{platform::kPenSolid, width, colour, {}};
}

// Selected before a circle so that only its outline is drawn, and after a hatch so that the hatch
// does not fill the next figure.
platform::Brush NullBrush() { return platform::Brush{platform::BrushKind::Null, 0, 0, nullptr}; }

// Draws with whatever pen is selected on dc, so the caller selects it first.
void Line(platform::Dc& dc, int x0, int y0, int x1, int y1) {
  const POINT line[2] = {{x0, y0}, {x1, y1}};
  dc.Polyline(line, 2);
}

}  // namespace

// The track and its view are held by reference, so both must outlive the tool.
VcTool::VcTool(VcTrack& track) : track_(track), view_(track.View()) {}

// Defined here because the header only forward-declares CTipWnd, and the unique_ptr needs the
// complete type to delete it.
VcTool::~VcTool() = default;

// --- Operations -------------------------------------------------------------------------------

void VcTool::OnLButtonDown(unsigned /*flags*/, const POINT& point) {
  captured_ = true;
  startPoint_ = currentPoint_ = DeviceToWorld(point);
  startDevice_ = tipAnchor_ = point;
  UpdateViewExtent();
}

void VcTool::OnLButtonUp(unsigned /*flags*/, const POINT& /*point*/) { ReleaseMouse(); }

void VcTool::OnRButtonUp(unsigned /*flags*/, const POINT& /*point*/) { ReleaseMouse(); }

void VcTool::OnMouseMove(unsigned /*flags*/, const POINT& point) {
  // Without a scale there is no world position to compute; the last cursorPoint_ and its validity
  // stay as they were.
  if (!HasTransform()) return;
  cursorPoint_ = DeviceToWorld(point);
  cursorValid_ = true;
}

void VcTool::Deactivate() { tip_.reset(); }

// The position is written to out even when the result is false, so the caller must test the result
// before using it.
bool VcTool::GetCursorPosition(FPOINT& out) const {
  out = cursorPoint_;
  return cursorValid_;
}

void VcTool::PaintFeedback(platform::Dc& dc) {
  // A pan comes first and alone, because its snapshot already holds the map; a zoom rectangle is
  // painted over the tool's own figure.
  if (panning_) {
    PaintPan(dc);
    return;
  }
  Draw(dc);
  if (zoomRect_) PaintZoomRect(dc);
}

// --- Standard handlers --------------------------------------------------------------------------

bool VcTool::StandardLButtonDown(unsigned flags, const POINT& point) {
  // The qualified call runs the base version. An unqualified one would go to the derived override,
  // which may itself be the caller, and recurse.
  VcTool::OnLButtonDown(flags, point);
  return BeginPanOrZoom(flags);
}

bool VcTool::StandardMouseMove(unsigned flags, const POINT& point) {
  VcTool::OnMouseMove(flags, point);
  if (panning_) {
    PanMove(point);
    return true;
  }
  if (zoomRect_) {
    ZoomRectMove(point);
    return true;
  }
  return false;
}

bool VcTool::StandardLButtonUp(unsigned /*flags*/, const POINT& point) {
  ReleaseMouse();
  if (panning_) {
    EndPan(point);
    return true;
  }
  // On false neither gesture was running, and the release is left for the tool's own action.
  if (zoomRect_) {
    EndZoomRect(point);
    return true;
  }
  return false;
}

void VcTool::StandardRButtonUp(unsigned flags, const POINT& point) {
  ReleaseMouse();
  // Shift is tested first, so it zooms out even while a zoom rectangle runs; ZoomOutAt then drops
  // that rectangle.
  if ((flags & kMouseShift) != 0) {
    ZoomOutAt(point);
    return;
  }
  if (!panning_ && !zoomRect_) view_.SetDefaultTool();
}

// --- Pan and zoom ----------------------------------------------------------------------------------

bool VcTool::BeginPanOrZoom(unsigned flags) {
  // Space wins over Shift when both are held.
  if (track_.IsSpaceHeld()) {
    BeginPan();
    return true;
  }
  if ((flags & kMouseShift) != 0) {
    BeginZoomRect();
    return true;
  }
  return false;
}

void VcTool::BeginZoomRect() {
  zoomRect_ = true;
  currentPoint_ = startPoint_;
  if (track_.ToolIndex() != tool::kZoomIn) track_.ShowCursor(cursor::kZoom);
}

void VcTool::BeginPan() {
  if (!HasTransform()) return;
  // The snapshot is taken before the pan shows, so it holds the map and not the pan.
  panSnapshot_ = view_.SnapshotClient();
  // A zero offset puts the snapshot exactly over the map it was taken from, so nothing jumps
  // before the first move.
  panOffset_ = {};
  panning_ = true;
  track_.ShowCursor(cursor::kPan);
}

void VcTool::PanMove(const POINT& point) {
  currentPoint_ = DeviceToWorld(point);
  POINT offset{};
  // The offset is measured from the fixed press point and not from the last move, so rounding to
  // pixels cannot add up over a long drag.
  track_.WorldDeltaToDevice(currentPoint_.x - startPoint_.x, currentPoint_.y - startPoint_.y,
                            offset.x, offset.y);
  // A move that rounds to the same pixel offset changes nothing on the screen and costs no
  // repaint.
  if (offset == panOffset_) return;
  panOffset_ = offset;
  view_.InvalidateAll();
}

void VcTool::EndPan(const POINT& point) {
  // Cleared before the repaint is asked for, since PaintFeedback and CoversView go by this flag.
  panning_ = false;
  panSnapshot_ = QImage();
  panOffset_ = {};
  const FPOINT release = DeviceToWorld(point);
  // Start minus release, because the extent travels against the drag: a press at world x 100
  // released at 130 gives dx = -30, which moves the map content to the right.
  const double dx = startPoint_.x - release.x;
  const double dy = startPoint_.y - release.y;
  if (dx != 0.0 || dy != 0.0) {
    // The point grabbed at the press comes to lie under the release point, and the windows
    // bound to objects travel the same way.
    const POINT from = WorldToLogical(startPoint_);
    // Both pixel positions are taken before PanBy, which changes the view they are measured in.
    const POINT to = DeviceToLogical(point);
    track_.PanBy(dx, dy);
    view_.MoveLeaderWindowsBy(to.x - from.x, to.y - from.y);
  }
  // The snapshot goes; the composed map comes back from its cache.
  view_.InvalidateAll();
  // Takes back the cursor that BeginPan showed.
  track_.UpdateCursor();
}

void VcTool::ZoomRectMove(const POINT& point) {
  // The old rectangle has to be invalidated before currentPoint_ is overwritten; otherwise its
  // edges would stay on the screen when the rectangle shrinks.
  InvalidateWorldRect(startPoint_, currentPoint_);
  currentPoint_ = DeviceToWorld(point);
  InvalidateWorldRect(startPoint_, currentPoint_);
}

void VcTool::EndZoomRect(const POINT& point) {
  zoomRect_ = false;
  InvalidateWorldRect(startPoint_, currentPoint_);
  const POINT release = DeviceToLogical(point);
  // The start is kept in world units and converted only now, so both corners are logical pixels of
  // the view as it is at the release.
  const POINT start = WorldToLogical(startPoint_);
  track_.ZoomInClick(start, release);
  track_.UpdateCursor();
}

void VcTool::ZoomOutAt(const POINT& point) {
  zoomRect_ = false;
  track_.ZoomOutClick(DeviceToLogical(point));
}

bool VcTool::UpdateViewExtent() {
  FRECT e{};
  track_.DeviceRectToWorld(view_.LogicalClientRect(), e);
  // The comparison must come before the assignment, which replaces the old extent in either case.
  const bool same = e == viewExtent_;
  viewExtent_ = e;
  return same;
}

void VcTool::AutoScroll(const FPOINT& p) {
  if (!HasTransform()) return;
  FRECT e{};
  // Reads the extent afresh into a local, so viewExtent_ keeps the value that UpdateViewExtent
  // compares with.
  track_.DeviceRectToWorld(view_.LogicalClientRect(), e);
  if (p.x < e.xmin) view_.ScrollStep(kScrollLeft);
  if (p.x > e.xmax) view_.ScrollStep(kScrollRight);
  // World y grows upwards, so a point below ymin scrolls down. The four tests are independent:
  // with an extent of 0 to 100 both ways, the point (105, -2) scrolls right and down, while a
  // point exactly on an edge scrolls nothing.
  if (p.y < e.ymin) view_.ScrollStep(kScrollDown);
  if (p.y > e.ymax) view_.ScrollStep(kScrollUp);
}

// --- Conversions -----------------------------------------------------------------------------------

POINT VcTool::DeviceToLogical(const POINT& client) const {
  const RECT c = view_.LogicalClientRect();
  return {client.x + c.left, client.y + c.top};
}

POINT VcTool::LogicalToDevice(const POINT& logical) const {
  const RECT c = view_.LogicalClientRect();
  return {logical.x - c.left, logical.y - c.top};
}

FPOINT VcTool::DeviceToWorld(const POINT& client) const {
  FPOINT out{};
  track_.DeviceToWorld(DeviceToLogical(client), out);
  return out;
}

// What the track calls device pixels are logical pixels here. WorldToDevice of this class goes one
// step further, to client pixels, so the two must not be swapped.
POINT VcTool::WorldToLogical(const FPOINT& world) const {
  POINT out{};
  track_.WorldToDevice(world, out);
  return out;
}

POINT VcTool::WorldToDevice(const FPOINT& world) const {
  return LogicalToDevice(WorldToLogical(world));
}

double VcTool::ScaleX() const { return track_.ScaleX(); }
double VcTool::ScaleY() const { return track_.ScaleY(); }
// Both scales must be nonzero; a zero on one axis already counts as no transform.
bool VcTool::HasTransform() const { return track_.ScaleX() != 0.0 && track_.ScaleY() != 0.0; }
bool VcTool::IsGeographicDisplay() const { return !track_.WebMercator(); }

// --- Feedback ----------------------------------------------------------------------------------------

void VcTool::InvalidateFigure(const std::vector<FPOINT>& points, int margin) {
  if (points.empty() || !HasTransform()) return;
  RECT box{};
  bool first = true;
  for (const FPOINT& p : points) {
    const POINT d = WorldToLogical(p);
    // The first point seeds the box. Starting from the zero rectangle would stretch every repaint
    // to the logical origin.
    if (first) {
      box = {d.x, d.y, d.x, d.y};
      first = false;
    } else {
      box.left = std::min(box.left, d.x);
      box.top = std::min(box.top, d.y);
      box.right = std::max(box.right, d.x);
      box.bottom = std::max(box.bottom, d.y);
    }
  }
  // The extra 1 keeps the last pixel column and row inside the rectangle: points from x 10 to 20
  // with margin 4 give 6 to 25.
  view_.InvalidateLogical({box.left - margin, box.top - margin, box.right + margin + 1,
                           box.bottom + margin + 1});
}

void VcTool::InvalidateWorldRect(const FPOINT& a, const FPOINT& b, int margin) {
  InvalidateFigure({a, b}, margin);
}

void VcTool::DrawBandLine(platform::Dc& dc, const FPOINT& a, const FPOINT& b) const {
  const POINT p = WorldToLogical(a);
  const POINT q = WorldToLogical(b);
  dc.SelectPen(SolidPen(kBandWidth, kBandColour));
  Line(dc, p.x, p.y, q.x, q.y);
}

void VcTool::DrawBandRect(platform::Dc& dc, const FPOINT& a, const FPOINT& b) const {
  const POINT p = WorldToLogical(a);
  const POINT q = WorldToLogical(b);
  // The first corner is repeated to close the outline; a polyline leaves the inside unfilled.
  const POINT corners[5] = {{p.x, p.y}, {q.x, p.y}, {q.x, q.y}, {p.x, q.y}, {p.x, p.y}};
  dc.SelectPen(SolidPen(kBandWidth, kBandColour));
  dc.Polyline(corners, 5);
}

void VcTool::DrawBandQuad(platform::Dc& dc, const FPOINT corners[4], platform::Colour colour) const {
  POINT outline[5];
  for (int i = 0; i < 4; ++i) outline[i] = WorldToLogical(corners[i]);
  outline[4] = outline[0];
  // Colour 0 stands for the band colour, so black cannot be asked for.
  dc.SelectPen(SolidPen(kBandWidth, colour == 0 ? kBandColour : colour));
  dc.Polyline(outline, 5);
}

void VcTool::DrawBandFan(platform::Dc& dc, const std::vector<FPOINT>& points) const {
  const POINT from = WorldToLogical(currentPoint_);
  dc.SelectPen(SolidPen(kBandWidth, kBandColour));
  for (const FPOINT& p : points) {
    const POINT to = WorldToLogical(p);
    Line(dc, from.x, from.y, to.x, to.y);
  }
}

void VcTool::DrawOriginMark(platform::Dc& dc, const FPOINT& p, platform::Colour colour) const {
  const POINT d = WorldToLogical(p);
  const platform::Colour c = colour == 0 ? kGreen : colour;
  dc.SelectPen(SolidPen(1, c));
  Line(dc, d.x, d.y - 11, d.x, d.y + 11);
  Line(dc, d.x - 11, d.y, d.x + 11, d.y);
  dc.SelectPen(SolidPen(2, c));
  dc.SelectBrush(NullBrush());
  // The box runs from 6 before the centre to 7 after it, an odd width of 13, so the centre pixel
  // lies in the middle when the far edge is excluded.
  dc.Ellipse(d.x - 6, d.y - 6, d.x + 7, d.y + 7);
}

void VcTool::DrawVertexCross(platform::Dc& dc, const FPOINT& p, platform::Colour colour) const {
  const POINT d = WorldToLogical(p);
  dc.SelectPen(SolidPen(1, colour == 0 ? kGreen : colour));
  Line(dc, d.x - 3, d.y - 3, d.x + 3, d.y + 3);
  Line(dc, d.x - 3, d.y + 3, d.x + 3, d.y - 3);
}

void VcTool::DrawPointMark(platform::Dc& dc, const FPOINT& p, platform::Colour colour) const {
  // Goes first because it also selects the one-pixel pen that the circle below is drawn with.
  DrawVertexCross(dc, p, colour);
  const POINT d = WorldToLogical(p);
  dc.SelectBrush(NullBrush());
  dc.Ellipse(d.x - 5, d.y - 5, d.x + 6, d.y + 6);
}

void VcTool::DrawPolyline(platform::Dc& dc, const std::vector<FPOINT>& points,
                          platform::Colour colour, bool marks) const {
  if (points.size() < 2) return;
  std::vector<POINT> d;
  d.reserve(points.size());
  for (const FPOINT& p : points) d.push_back(WorldToLogical(p));
  dc.SelectPen(SolidPen(kBandWidth, colour));
  dc.Polyline(d.data(), static_cast<int>(d.size()));
  if (marks) {
    // The crosses come after the line so that they lie on top of it, and they reuse the converted
    // points.
    dc.SelectPen(SolidPen(1, kMagenta));
    for (const POINT& v : d) {
      Line(dc, v.x - 3, v.y - 3, v.x + 3, v.y + 3);
      Line(dc, v.x - 3, v.y + 3, v.x + 3, v.y - 3);
    }
  }
}

void VcTool::DrawHatchedPolygon(platform::Dc& dc, const std::vector<FPOINT>& points,
                                platform::Colour colour) const {
  if (points.size() < 3) return;
  std::vector<POINT> d;
  d.reserve(points.size());
  for (const FPOINT& p : points) d.push_back(WorldToLogical(p));
  // With a transparent background the map stays visible between the hatch lines.
  dc.SetBackgroundOpaque(false);
  dc.SelectBrush(platform::Brush{platform::BrushKind::Hatch, colour, platform::kHatchDiagonalCross, nullptr});
  dc.SelectPen(SolidPen(kBandWidth, colour));
  dc.Polygon(d.data(), static_cast<int>(d.size()));
  dc.SelectBrush(NullBrush());
}

void VcTool::DrawMoveMarks(platform::Dc& dc, const std::vector<FPOINT>& points, double dx,
                           double dy) const {
  dc.SelectPen(SolidPen(1, kMagenta));
  for (const FPOINT& p : points) {
    // The offset is added in world units before the conversion, so the marks land where the moved
    // points would be drawn.
    const POINT d = WorldToLogical({p.x + dx, p.y + dy});
    const int x = d.x;
    const int y = d.y;
    // Three parallel strokes a pixel apart make up each diagonal, which gives the thickness with a
    // one-pixel pen.
    Line(dc, x - 6, y - 5, x + 6, y + 7);
    Line(dc, x - 6, y - 6, x + 7, y + 7);
    Line(dc, x - 5, y - 6, x + 7, y + 6);
    Line(dc, x - 6, y + 5, x + 6, y - 7);
    Line(dc, x - 6, y + 6, x + 7, y - 7);
    Line(dc, x - 5, y + 6, x + 7, y - 6);
  }
}

void VcTool::PaintPan(platform::Dc& dc) const {
  const RECT c = view_.LogicalClientRect();
  // Everything the moved snapshot leaves uncovered shows the hatch; the snapshot goes over it.
  dc.FillRect(c.left, c.top, c.right, c.bottom, kPanStripBack);
  // No outline is wanted here, only the hatch.
  dc.SelectPen(platform::Pen{platform::kPenNull, 1, 0, {}});
  dc.SetBackgroundOpaque(false);
  dc.SelectBrush(platform::Brush{platform::BrushKind::Hatch, kPanHatchColour,
                                 platform::kHatchDiagonalCross, nullptr});
  dc.Rectangle(c.left, c.top, c.right + 1, c.bottom + 1);
  dc.SelectBrush(NullBrush());
  // An offset of x = 40 leaves a hatched strip 40 pixels wide at the left edge.
  dc.DrawImage(c.left + panOffset_.x, c.top + panOffset_.y, panSnapshot_);
}

void VcTool::PaintZoomRect(platform::Dc& dc) const { DrawBandRect(dc, startPoint_, currentPoint_); }

// --- Backspace --------------------------------------------------------------------------------------

void VcTool::RemoveLastVertex(std::vector<FPOINT>& vertices, bool polygon) {
  // The first vertex is kept, so a figure in progress always has a point to start its next segment
  // from.
  if (vertices.size() <= 1) return;
  const FPOINT removed = vertices.back();
  vertices.pop_back();
  // Built after the pop, so back() is now the neighbour of the removed vertex. With A, B, C
  // entered and the cursor at P, the repaint covers C, P and B, and the rubber band then starts at
  // B.
  std::vector<FPOINT> touched = {removed, currentPoint_, vertices.back(), startPoint_};
  // A polygon also shows a line back to its first vertex, which changes with the removal.
  if (polygon) touched.push_back(firstPoint_);
  InvalidateFigure(touched);
  startPoint_ = vertices.back();
}

void VcTool::RemoveLastLineVertex(std::vector<FPOINT>& vertices) { RemoveLastVertex(vertices, false); }

void VcTool::RemoveLastPolygonVertex(std::vector<FPOINT>& vertices) {
  RemoveLastVertex(vertices, true);
}

// --- Tip window -------------------------------------------------------------------------------------

void VcTool::CreateTip(int size) {
  // An existing tip is kept with the size it was created with; a new size takes effect only after
  // Deactivate has deleted it.
  if (tip_) return;
  tip_ = std::make_unique<CTipWnd>(size);
  // Without a tool window the tip object exists but is not created on screen, which is why HideTip
  // also tests Window().
  if (QWidget* window = view_.ToolWindow()) tip_->Create(window);
}

void VcTool::HideTip() {
  if (tip_ && tip_->Window() != nullptr) tip_->Window()->hide();
}

void VcTool::ShowTip(const std::string& text) {
  QWidget* window = view_.ToolWindow();
  if (!tip_ || window == nullptr) return;
  // The anchor and the bounds are both turned into global screen coordinates, so that the tip can
  // be placed and limited in one system.
  const QPoint anchor = window->mapToGlobal(QPoint(tipAnchor_.x, tipAnchor_.y));
  const QRect bounds(window->mapToGlobal(QPoint(0, 0)), window->size());
  tip_->ShowAt(anchor, bounds, text);
}

void VcTool::ShowSnapTip(int kind) {
  if (kind == 1) ShowTip("snap");
  if (kind == 2) ShowTip("snap 線分");
}
