// ViewProfileMarkers: the pan tool's hand-overs of the terrain-profile windows' markers on
// the map. A press on a marker starts dragging it (the marker moves to the sample nearest the
// cursor, its tip following), the release ends the drag, and hovering over a marker shows its
// tip. It keeps the window whose marker is dragged and the one whose tip shows; the windows
// are the document's.
#pragma once

#include <QPointer>

#include "furniture/ui/CLeadProfDlg.h"
#include "tools/VcToolHosts.h"

class QPoint;
class ViewCommandHost;

class ViewProfileMarkers : public VcProfileMarkerHost {
 public:
  explicit ViewProfileMarkers(ViewCommandHost& view) : view_(view) {}

  bool PressProfileMarker(const POINT& logical) override;
  void DragProfileMarker(const POINT& client, const FPOINT& world) override;
  void ReleaseProfileMarker() override;
  void HoverProfileMarker(const POINT& logical, const POINT& client) override;

 private:
  // The screen point of a marker's tip for the cursor at a client point.
  QPoint TipPoint(const POINT& client) const;

  ViewCommandHost& view_;
  QPointer<CLeadProfDlg> draggedMarker_;
  QPointer<CLeadProfDlg> hoveredMarker_;
};
