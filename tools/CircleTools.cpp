/*
 * Takes a circle from the centre click to the finished figure in two steps that share one
 * CircleRequest. VcToolCircle snaps the click, keeps the centre in degrees and runs the dialog; a
 * typed radius goes straight to AddCircle, while a radius on the map is copied to VcToolCircle2 by
 * TakeRequest. That tool previews a circle as the cursor moves, adds the real one at the click and
 * repeats the circle command. Both tools convert the centre for a Mercator display, because
 * repainting and drawing work in display coordinates.
 */
#include "tools/CircleTools.h"

#include <QCursor>
#include <QWidget>

#include <algorithm>

#include "common/Messages.h"
#include "common/ProjDistance.h"
#include "common/WebMercator.h"
#include "tools/CAddCircleDlg.h"
#include "tools/CAddRectDlg.h"
#include "tools/VcToolHosts.h"
#include "tools/VcTrack.h"

namespace {

constexpr double kMetresPerKilometre = 1000.0;
// The command that makes the circle tool current again after a circle on the map.
constexpr int kAddCircleCommand = 32793;

}  // namespace

// --- VcToolCircle ----------------------------------------------------------------------------

bool VcToolCircle::IsLatitudeRefused(double latitude, bool mercator) {
  // The Mercator limit itself still passes (86.0 is accepted, 86.1 refused), while the geographic
  // limit does not (90.0 is refused).
  if (mercator) return latitude > kMercatorLatitudeLimit || latitude < -kMercatorLatitudeLimit;
  return latitude >= kGeographicLatitudeLimit || latitude <= -kGeographicLatitudeLimit;
}

FPOINT VcToolCircle::DisplayPoint(const FPOINT& lonLat) const {
  if (!mercator_) return lonLat;
  FPOINT out;
  LonLatToMercator(lonLat, out);
  return out;
}

void VcToolCircle::Activate() {
  // Read once per activation; DisplayPoint and the click handler rely on it until the next one.
  mercator_ = !IsGeographicDisplay();
  markShown_ = false;
  CreateTip();
}

void VcToolCircle::OnLButtonDown(unsigned flags, const POINT& point) { StandardLButtonDown(flags, point); }

void VcToolCircle::OnMouseMove(unsigned flags, const POINT& point) {
  if (StandardMouseMove(flags, point)) return;
  // tipAnchor_ doubles as the last cursor position, so a repeated move on the same pixel does not
  // redo the snap.
  if (!HasTransform() || point == tipAnchor_) return;
  FPOINT world = DeviceToWorld(point);
  const int kind = view_.ToolHandlers().SnapWorldPoint(world);
  tipAnchor_ = point;
  HideTip();
  ShowSnapTip(kind);
}

void VcToolCircle::OnRButtonUp(unsigned flags, const POINT& point) { StandardRButtonUp(flags, point); }

bool VcToolCircle::AskCircle() {
  const FPOINT before = request_.centre;
  CAddCircleDlg dialog(
      request_, coordinateFormat_,
      [this, before] {
        // The centre changed in the dialog: the mark moves with it.
        InvalidateWorldRect(DisplayPoint(before), DisplayPoint(before), kCentreMarkReach);
        InvalidateWorldRect(DisplayPoint(request_.centre), DisplayPoint(request_.centre), kCentreMarkReach);
      },
      view_.ToolWindow());
  return dialog.exec() == QDialog::Accepted;
}

void VcToolCircle::OnLButtonUp(unsigned flags, const POINT& point) {
  if (StandardLButtonUp(flags, point)) return;
  if (!HasTransform()) return;
  FPOINT world = DeviceToWorld(point);
  view_.ToolHandlers().SnapWorldPoint(world);
  FPOINT lonLat = world;
  if (mercator_) MercatorToLonLat(world, lonLat);
  // Tested before the request is touched, so a refused click leaves the previous centre in place.
  if (IsLatitudeRefused(lonLat.y, mercator_)) {
    ShowWarning("%s", kLatitudeMessage);
    return;
  }
  request_.centre = lonLat;
  // Set before the dialog runs, so that a repaint behind it shows the mark.
  markShown_ = true;
  InvalidateWorldRect(world, world, kCentreMarkReach);
  const bool ok = AskCircle();
  markShown_ = false;
  if (!ok) {
    view_.InvalidateAll();
    return;
  }
  // Read again from the request, since the dialog may have changed the centre that was clicked.
  const FPOINT centre = DisplayPoint(request_.centre);
  InvalidateWorldRect(centre, centre, kCentreMarkReach);
  if (request_.radiusMode == CircleRequest::kRadiusByNumber) {
    double radius = LeadingDecimal(request_.radiusText);
    // AddCircle gets metres: 2.5 typed with kilometres becomes 2500.
    if (request_.unit == CircleRequest::kUnitKilometres) radius *= kMetresPerKilometre;
    view_.ToolHandlers().AddCircle(centre, radius, request_.count);
    return;
  }
  // The radius on the map: the cursor goes onto the centre and the radius tool takes over.
  if (QWidget* window = view_.ToolWindow()) {
    const POINT d = WorldToDevice(centre);
    QCursor::setPos(window->mapToGlobal(QPoint(d.x, d.y)));
  }
  // A row that holds no VcToolCircle2 gives null, and the circle is dropped without a message.
  auto* radiusTool = dynamic_cast<VcToolCircle2*>(track_.Tool(kCircle2Index));
  if (radiusTool == nullptr) return;
  // The request goes over before the tool starts; VcToolCircle2::Activate only creates the tip and
  // so leaves this state intact.
  radiusTool->TakeRequest(request_);
  view_.ToolHandlers().StartCircleRadiusTool();
}

void VcToolCircle::Draw(platform::Dc& dc) {
  if (markShown_) DrawPointMark(dc, DisplayPoint(request_.centre), kCentreColour);
}

// --- VcToolCircle2 ---------------------------------------------------------------------------

void VcToolCircle2::TakeRequest(const CircleRequest& request) {
  request_ = request;
  mercator_ = !IsGeographicDisplay();
  geographic_ = IsGeographicDisplay();
  centre_ = request_.centre;
  if (mercator_) LonLatToMercator(request_.centre, centre_);
  startPoint_ = currentPoint_ = centre_;
  feedback_.clear();
  captured_ = true;
  // The earlier state is kept for RestoreTooltip, which has to run before another hand-over, or
  // the switched-off state would be saved instead.
  savedTooltip_ = view_.InfoTip().ActivateInfoTip(false);
  tooltipSaved_ = true;
}

void VcToolCircle2::RestoreTooltip() {
  // Click, right click and Deactivate all come here; the flag lets the first restore and makes the
  // others do nothing.
  if (!tooltipSaved_) return;
  view_.InfoTip().ActivateInfoTip(savedTooltip_);
  tooltipSaved_ = false;
}

void VcToolCircle2::Activate() { CreateTip(); }

void VcToolCircle2::Deactivate() {
  VcTool::Deactivate();
  // The repaint area comes from the points, so it is requested before they are cleared.
  if (!feedback_.empty()) InvalidateFigure(feedback_);
  feedback_.clear();
  RestoreTooltip();
  ReleaseMouse();
}

double VcToolCircle2::RadiusTo(const FPOINT& point) const {
  const FPOINT segment[2] = {centre_, point};
  return PolylineLength(segment, 2, mercator_);
}

void VcToolCircle2::OnLButtonDown(unsigned flags, const POINT& point) { StandardLButtonDown(flags, point); }

void VcToolCircle2::OnMouseMove(unsigned flags, const POINT& point) {
  if (StandardMouseMove(flags, point)) return;
  if (!HasTransform() || point == lastDevice_) return;
  lastDevice_ = point;
  FPOINT world = DeviceToWorld(point);
  AutoScroll(world);
  const int kind = view_.ToolHandlers().SnapWorldPoint(world);
  tipAnchor_ = point;
  HideTip();
  // The old circle is repainted before MakeCirclePoints overwrites its points, the new one after.
  if (!feedback_.empty()) InvalidateFigure(feedback_);
  currentPoint_ = world;
  // A request for 360 vertices previews with 120; the click still passes on all 360.
  view_.ToolHandlers().MakeCirclePoints(centre_, RadiusTo(world), std::min(request_.count, kFeedbackVertices), feedback_);
  if (!feedback_.empty()) InvalidateFigure(feedback_);
  ShowSnapTip(kind);
}

void VcToolCircle2::OnLButtonUp(unsigned flags, const POINT& point) {
  if (StandardLButtonUp(flags, point)) return;
  if (!HasTransform()) return;
  FPOINT world = DeviceToWorld(point);
  view_.ToolHandlers().SnapWorldPoint(world);
  const double latitude = mercator_ ? MercatorYToLat(world.y) : world.y;
  if (VcToolCircle::IsLatitudeRefused(latitude, mercator_)) {
    ShowWarning("%s", VcToolCircle::kLatitudeMessage);
    // Keeps the mouse held, so another click can give the radius for the same centre.
    captured_ = true;
    return;
  }
  if (!feedback_.empty()) InvalidateFigure(feedback_);
  feedback_.clear();
  // The radius is measured from this click, not from the last preview.
  view_.ToolHandlers().AddCircle(centre_, RadiusTo(world), request_.count);
  RestoreTooltip();
  view_.EditTools().RepeatCommand(kAddCircleCommand);
}

void VcToolCircle2::OnRButtonUp(unsigned flags, const POINT& point) {
  ReleaseMouse();
  if ((flags & kMouseShift) != 0) {
    ZoomOutAt(point);
    return;
  }
  // A right click during a pan or a zoom rectangle does not cancel the circle.
  if (IsSpacePanning() || IsZoomRect()) return;
  if (!feedback_.empty()) InvalidateFigure(feedback_);
  feedback_.clear();
  InvalidateWorldRect(centre_, centre_, kCancelReach);
  RestoreTooltip();
  view_.SetDefaultTool();
}

void VcToolCircle2::Draw(platform::Dc& dc) {
  DrawPointMark(dc, centre_, VcToolCircle::kCentreColour);
  if (!feedback_.empty()) DrawPolyline(dc, feedback_, kBandColour, false);
}
