/*
 * Passes the map view's mouse events to the shared Standard handlers of VcTool and adds what each
 * tool does beyond them. A true result from a Standard handler is treated as "event taken", so a
 * tool's own action, such as starting a zoom rectangle, zooming out or panning, runs only on
 * false. VcToolProf also keeps a marker flag: the press sets it, and until the release clears it,
 * moves and the release bypass the standard path.
 */
#include "tools/NavigationTools.h"

#include "tools/VcToolHosts.h"
#include "tools/VcTrack.h"

// --- VcToolNone ------------------------------------------------------------------------------

void VcToolNone::OnLButtonDown(unsigned flags, const POINT& point) {
  StandardLButtonDown(flags, point);
}

void VcToolNone::OnMouseMove(unsigned flags, const POINT& point) { StandardMouseMove(flags, point); }

void VcToolNone::OnLButtonUp(unsigned flags, const POINT& point) { StandardLButtonUp(flags, point); }

// With Shift held this zooms out. Otherwise the context menu opens only when no Space pan or zoom
// rectangle is under way and the edit layer has a geometry kind other than 0.
void VcToolNone::OnRButtonUp(unsigned flags, const POINT& point) {
  ReleaseMouse();
  if ((flags & kMouseShift) != 0) {
    ZoomOutAt(point);
  } else if (!IsSpacePanning() && !IsZoomRect() && view_.EditLayerGeometry() != 0) {
    view_.ShowContextMenu(point);
  }
}

// --- VcToolZoomIn ------------------------------------------------------------------------------

void VcToolZoomIn::OnLButtonDown(unsigned flags, const POINT& point) {
  if (!StandardLButtonDown(flags, point)) BeginZoomRect();
}

void VcToolZoomIn::OnMouseMove(unsigned flags, const POINT& point) {
  StandardMouseMove(flags, point);
}

void VcToolZoomIn::OnLButtonUp(unsigned flags, const POINT& point) {
  StandardLButtonUp(flags, point);
}

void VcToolZoomIn::OnRButtonUp(unsigned flags, const POINT& point) {
  StandardRButtonUp(flags, point);
}

// --- VcToolZoomOut -----------------------------------------------------------------------------

void VcToolZoomOut::OnLButtonDown(unsigned flags, const POINT& point) {
  StandardLButtonDown(flags, point);
}

void VcToolZoomOut::OnMouseMove(unsigned flags, const POINT& point) {
  StandardMouseMove(flags, point);
}

void VcToolZoomOut::OnLButtonUp(unsigned flags, const POINT& point) {
  if (!StandardLButtonUp(flags, point)) ZoomOutAt(point);
}

void VcToolZoomOut::OnRButtonUp(unsigned flags, const POINT& point) {
  StandardRButtonUp(flags, point);
}

// --- VcToolProf --------------------------------------------------------------------------------

void VcToolProf::OnLButtonDown(unsigned flags, const POINT& point) {
  // Standard gestures have first claim on the press, then a profile marker; a pan begins only when
  // neither took it.
  if (StandardLButtonDown(flags, point)) return;
  // A press on a terrain-profile marker drags the marker instead of the map.
  if (view_.ProfileMarkers().PressProfileMarker(DeviceToLogical(point))) {
    draggingMarker_ = true;
    return;
  }
  BeginPan();
}

void VcToolProf::OnLButtonDblClk(unsigned /*flags*/, const POINT& point) {
  if (HasTransform()) track_.MoveCentreTo(DeviceToWorld(point));
}

void VcToolProf::OnMouseMove(unsigned flags, const POINT& point) {
  if (draggingMarker_) {
    // The upper bounds are exclusive: in a client area 800 wide, x = 799 is inside and 800 is not.
    // Outside, the marker stays where it was but the drag goes on.
    const bool inside = point.x >= 0 && point.y >= 0 && point.x < view_.ClientWidth() &&
                        point.y < view_.ClientHeight();
    if (inside && HasTransform()) view_.ProfileMarkers().DragProfileMarker(point, DeviceToWorld(point));
    return;
  }
  if (!IsDragging()) view_.ProfileMarkers().HoverProfileMarker(DeviceToLogical(point), point);
  StandardMouseMove(flags, point);
}

void VcToolProf::OnLButtonUp(unsigned flags, const POINT& point) {
  if (draggingMarker_) {
    draggingMarker_ = false;
    ReleaseMouse();
    view_.ProfileMarkers().ReleaseProfileMarker();
    // The marker press never began a pan, so the standard release is skipped.
    return;
  }
  StandardLButtonUp(flags, point);
}

void VcToolProf::OnRButtonUp(unsigned flags, const POINT& point) {
  ReleaseMouse();
  if ((flags & kMouseShift) != 0) {
    ZoomOutAt(point);
  } else if (!IsSpacePanning() && !IsZoomRect() && view_.EditLayerGeometry() != 0) {
    // Without user layers there is nothing to offer.
    view_.ShowContextMenu(point);
  }
}
