// The terrain-profile windows' markers on the map under the pan tool: a press on one starts
// dragging it along its profile, hovering shows its tip.
#include "app/view/ViewProfileMarkers.h"

#include <QPoint>

#include "app/document/CKivDoc.h"
#include "app/document/LeaderWindows.h"
#include "app/view/ViewCommandHost.h"

QPoint ViewProfileMarkers::TipPoint(const POINT& client) const {
  // Beside the cursor, as far as a marker reaches.
  POINT p = view_.ClientToLogical({client.x + CLeadProfDlg::kMarkerReach, client.y});
  view_.LogicalToScreen(p);
  return QPoint(p.x, p.y);
}

bool ViewProfileMarkers::PressProfileMarker(const POINT& logical) {
  CKivDoc* doc = view_.GetDocument();
  CLeadProfDlg* window = doc != nullptr ? doc->Leaders().FindProfileMarkerAt(logical) : nullptr;
  if (window == nullptr) return false;
  draggedMarker_ = window;
  // The marker is drawn over the cached map by every paint: one full paint starts afresh.
  view_.RequestFullRedraw();
  view_.InvalidateAll();
  return true;
}

void ViewProfileMarkers::DragProfileMarker(const POINT& client, const FPOINT& world) {
  if (draggedMarker_.isNull()) return;
  const int sample = draggedMarker_->FindNearestSample(world);
  if (sample < 0) return;
  if (sample != draggedMarker_->MarkerSample()) draggedMarker_->MoveMarker(sample);
  draggedMarker_->ShowMarkerTip(TipPoint(client));
}

void ViewProfileMarkers::ReleaseProfileMarker() { draggedMarker_.clear(); }

void ViewProfileMarkers::HoverProfileMarker(const POINT& logical, const POINT& client) {
  CKivDoc* doc = view_.GetDocument();
  CLeadProfDlg* window = doc != nullptr ? doc->Leaders().FindProfileMarkerAt(logical) : nullptr;
  if (window == nullptr) {
    if (!hoveredMarker_.isNull()) hoveredMarker_->HideTip();
    hoveredMarker_.clear();
    return;
  }
  if (window == hoveredMarker_.data()) return;
  hoveredMarker_ = window;
  window->ShowMarkerTip(TipPoint(client));
}
