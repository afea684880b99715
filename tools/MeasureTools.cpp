/*
 * Measures a length or an area that the user clicks point by point on the map. Each left click
 * adds a point to points_, mouse moves stretch a band to the cursor and show a running result, and
 * Backspace takes points back. The right button ends the measurement and shows the result in a
 * dialog, or leaves the tool when nothing was clicked. The info tip is switched off at the first
 * point and must be given its saved state back on each way out.
 */
#include "tools/MeasureTools.h"

#include "draw/controls/ui/CTipWnd.h"
#include "furniture/ui/CCalcResultDlg.h"
#include "tools/VcToolHosts.h"
#include "tools/VcTrack.h"

VcToolCalcDist::VcToolCalcDist(VcTrack& track, bool area) : VcTool(track), area_(area) {}

void VcToolCalcDist::Activate() { drawing_ = false; }

void VcToolCalcDist::Deactivate() {
  VcTool::Deactivate();
  if (!points_.empty()) {
    // A measurement broken off: the figure and the band to the cursor go without a result.
    std::vector<FPOINT> all = points_;
    all.push_back(currentPoint_);
    // The points are cleared before the invalidation, because Draw paints nothing once they are
    // empty; the copy still tells which area to repaint.
    points_.clear();
    points_.shrink_to_fit();
    InvalidateFigure(all, kFigureMargin);
    view_.InfoTip().ActivateInfoTip(savedTooltipState_);
  }
  finished_ = false;
  runningText_.clear();
  drawing_ = false;
  ReleaseMouse();
}

std::vector<FPOINT> VcToolCalcDist::BandPoints() const {
  // Empty whenever no band is shown, so callers can invalidate the result without testing first.
  if (!drawing_ || points_.empty()) return {};
  std::vector<FPOINT> band = {startPoint_, currentPoint_};
  // For an area the band also runs from the cursor back to the first point, once two points make a
  // closing side possible.
  if (area_ && points_.size() >= 2) band.push_back(firstPoint_);
  return band;
}

void VcToolCalcDist::OnLButtonDown(unsigned flags, const POINT& point) {
  // The old band is taken before the standard press handling, which moves the start and current
  // points it is built from.
  const std::vector<FPOINT> before = BandPoints();
  if (StandardLButtonDown(flags, point)) {
    // The band goes on from the last point once the pan or zoom is over.
    if (!points_.empty()) startPoint_ = currentPoint_ = points_.back();
    return;
  }
  if (!HasTransform()) return;
  // Saved at the first point only: at a later one the info tip is already off, and that would be
  // stored as the state to restore.
  if (points_.empty()) savedTooltipState_ = view_.InfoTip().ActivateInfoTip(false);
  CreateTip(kMeasureTipSize);
  FPOINT snapped = startPoint_;
  if (view_.ToolHandlers().SnapWorldPoint(snapped) != 0) startPoint_ = currentPoint_ = snapped;
  points_.push_back(startPoint_);
  if (points_.size() == 1) firstPoint_ = startPoint_;
  drawing_ = true;
  finished_ = false;
  InvalidateFigure(before);
  std::vector<FPOINT> now = BandPoints();
  // The side just fixed runs from the previous point to the new one, so the previous point must be
  // in the repainted area too. At the third click of an area the list is point 3 twice, point 1
  // and point 2.
  if (points_.size() >= 2) now.push_back(points_[points_.size() - 2]);
  InvalidateFigure(now, kFigureMargin);
}

void VcToolCalcDist::OnLButtonUp(unsigned flags, const POINT& point) {
  if (StandardLButtonUp(flags, point)) {
    if (!points_.empty()) startPoint_ = currentPoint_ = points_.back();
    return;
  }
  // Between clicks the tool keeps the mouse, so that the band and the automatic scrolling
  // follow it beyond the window.
  captured_ = !points_.empty();
}

void VcToolCalcDist::OnMouseMove(unsigned flags, const POINT& point) {
  if (StandardMouseMove(flags, point)) return;
  // A repeated event at the same pixel is skipped, which saves measuring and repainting for
  // nothing.
  if (!drawing_ || !HasTransform() || point == lastDevice_) return;
  lastDevice_ = point;
  FPOINT world = DeviceToWorld(point);
  AutoScroll(world);
  view_.ToolHandlers().SnapWorldPoint(world);
  HideTip();
  InvalidateFigure(BandPoints());
  currentPoint_ = world;
  InvalidateFigure(BandPoints());
  // The anchor is set before the running result is shown, so the tip follows the current cursor
  // position.
  tipAnchor_ = point;
  ShowRunningResult();
}

void VcToolCalcDist::ShowRunningResult() {
  runningText_.clear();
  // An area needs three corners, and the cursor supplies the last of them; with one clicked point
  // there is nothing to show yet.
  if (area_ && points_.size() < 2) return;
  std::vector<FPOINT> running = points_;
  // The cursor is added as a last point to a copy, so points_ keeps only what was clicked.
  running.push_back(currentPoint_);
  if (area_) {
    view_.ToolHandlers().MeasureAreaText(running, runningText_);
  } else {
    view_.ToolHandlers().MeasureLengthText(running, runningText_);
  }
  ShowTip(runningText_);
}

void VcToolCalcDist::OnBackspace() {
  // The first point cannot be taken back this way; the right button drops it.
  if (points_.size() < 2) return;
  HideTip();
  if (area_) {
    RemoveLastPolygonVertex(points_);
  } else {
    RemoveLastLineVertex(points_);
  }
  ShowRunningResult();
}

void VcToolCalcDist::OnRButtonUp(unsigned flags, const POINT& point) {
  ReleaseMouse();
  if ((flags & kMouseShift) != 0) {
    ZoomOutAt(point);
    return;
  }
  if (IsSpacePanning() || IsZoomRect()) return;
  // The band is fetched before drawing_ is cleared, since BandPoints returns nothing afterwards.
  const std::vector<FPOINT> band = BandPoints();
  drawing_ = false;
  if (points_.empty()) {
    view_.SetDefaultTool();
    return;
  }
  view_.InfoTip().ActivateInfoTip(savedTooltipState_);
  tip_.reset();
  runningText_.clear();
  InvalidateFigure(band);
  // Three points for an area and two for a length; with fewer, the points are dropped without a
  // dialog and the tool stays active for a new start.
  const std::size_t needed = area_ ? 3 : 2;
  if (points_.size() < needed) {
    DropLonePoints();
    return;
  }
  Finish();
}

void VcToolCalcDist::DropLonePoints() {
  for (const FPOINT& p : points_) InvalidateFigure({p}, kLonePointMargin);
  points_.clear();
}

void VcToolCalcDist::Finish() {
  std::string first;
  std::string second;
  // Without the repeated first point the length would miss the closing side: a square of side 10
  // would give 30 instead of 40.
  if (area_) points_.push_back(firstPoint_);  // the ring closed
  // Set before the repaint so that Draw uses the finished look while the dialog is open.
  finished_ = true;
  InvalidateFigure(points_, kFigureMargin);
  if (area_) {
    lastArea_ = view_.ToolHandlers().MeasureAreaText(points_, first);
    lastLength_ = view_.ToolHandlers().MeasureLengthText(points_, second);
  } else {
    lastLength_ = view_.ToolHandlers().MeasureLengthText(points_, first);
  }
  ShowResult(first, second);
  // The figure is copied, cleared and then invalidated, so it disappears from the map once the
  // dialog has closed.
  const std::vector<FPOINT> figure = points_;
  points_.clear();
  finished_ = false;
  InvalidateFigure(figure, kFigureMargin);
}

void VcToolCalcDist::ShowResult(const std::string& first, const std::string& second) {
  if (area_) {
    CCalcAreaDlg dialog(first, second, view_.ToolWindow());
    dialog.exec();
  } else {
    CCalcDistDlg dialog(first, view_.ToolWindow());
    dialog.exec();
  }
}

void VcToolCalcDist::Draw(platform::Dc& dc) {
  if (points_.empty()) return;
  if (area_ && finished_) {
    DrawHatchedPolygon(dc, points_, kFinishedColour);
  } else if (points_.size() == 1) {
    // A single point has no line to draw, so a cross marks it.
    DrawVertexCross(dc, points_.front(), 0);
  } else {
    DrawPolyline(dc, points_, finished_ ? kFinishedColour : kFigureColour, true);
  }
  // The band is left out during a zoom rectangle and after the right button has cleared drawing_.
  if (!drawing_ || IsZoomRect()) return;
  DrawBandLine(dc, startPoint_, currentPoint_);
  if (area_ && points_.size() >= 2) DrawBandLine(dc, firstPoint_, currentPoint_);
}
