// The document's leader windows (furniture/ui/CLeadDlg.h): the passes over them with the
// document's display settings, the measurement and terrain-profile windows opened from the
// map, and the objects under a point that the information tool, the hover tip and the
// link-file mode share. The list itself stays in the furniture registry, which moves and
// closes every floating window together; this object adds to it and walks it.
#pragma once

#include <vector>

#include "common/FPoint.h"
#include "common/VcCoord.h"

class CKivApp;
class CKivView;
class CLeadCalcDlg;
class CLeadProfDlg;
class DocCommandHost;
class FurnitureRegistry;
class KivData;
class ManagerHost;
class QMainWindow;
class QPoint;
class SelectionCommands;
struct ObjectRef;
namespace platform {
class Dc;
}

class LeaderWindows {
 public:
  // doc: the user layers and the display settings; managers: the elevation data of the
  // profiles; furniture: the list of leader windows; selection: the hit test of the map;
  // app: the view and main window the windows open on (none in tests without one).
  LeaderWindows(DocCommandHost& doc, const ManagerHost& managers, FurnitureRegistry& furniture,
                SelectionCommands& selection, CKivApp* app);
  LeaderWindows(const LeaderWindows&) = delete;
  LeaderWindows& operator=(const LeaderWindows&) = delete;

  // dc: the view's surface in logical coordinates, or none to repaint each line at its
  // place.
  void DrawAllLeaderLines(platform::Dc* dc);
  // The windows of the layer's object index (-1: every object).
  void DrawLeaderLines(const KivData* layer, int index);
  void InvalidateLeaderLines(const KivData* layer, int index);
  void DrawLeaderLinesOf(const KivData* layer, const std::vector<int>& objects);
  void InvalidateLeaderLinesOf(const KivData* layer, const std::vector<int>& objects);
  void UpdateMeasureWindows(const KivData* layer, int index);
  void UpdateMeasureWindowsOf(const KivData* layer, const std::vector<int>& objects);
  // A print or image page: the lines after the map and before the floating windows.
  void DrawLeaderLinesScaled(platform::Dc& dc, const VcTransform& transform, const RECT& pageMap);
  // Before a page or image: the output anchors of the visible windows.
  void UpdateLeaderAnchors(const VcTransform& transform, const RECT& rect);
  // The layer is closed: its leader windows close and forget it; nullptr for every layer.
  void CloseLeaderWindowsOf(const KivData* layer);

  // The user-layer objects under a world point for the hover tooltip and the link-file
  // click: the nearest points over every selectable user layer, else the nearest lines,
  // else the nearest polygons (the hit test of the selection, 16 pixels), in hit order.
  void FindObjectsUnderPoint(const FPOINT& point, std::vector<ObjectRef>& out);

  // The measurement windows of the objects under a world point (the click of the
  // measurement-window mode): the nearest points over the visible user layers give position
  // windows, else the nearest lines distance windows, else the nearest polygons area
  // windows in the area format of the display settings; all open at the mouse cursor.
  // Nothing found: the not-found message.
  void OpenMeasureWindowsAt(const FPOINT& point);
  // Opens one measurement window of kind (1 position, 2 distance, 3 area) and format bound
  // to object on the view; none when its window cannot be made.
  CLeadCalcDlg* OpenMeasureWindow(const ObjectRef& object, int kind, int format);

  // The terrain profile windows of the lines at a world point (the click of the profile
  // mode), in the display format of the display settings, at the mouse cursor: false
  // without user layers, or (after the not-found message) without lines there.
  bool OpenProfileWindows(const FPOINT& point);
  // Opens one profile window of a line on the view at a screen point; none (after the
  // warning) when the line has no profile.
  CLeadProfDlg* OpenProfileWindow(const ObjectRef& object, int displayMode, const QPoint& at);
  // The first visible profile window with a marker whose map marker lies within 8 pixels
  // of a logical view point; none otherwise.
  CLeadProfDlg* FindProfileMarkerAt(const POINT& logical) const;
  // The map markers of the visible profile windows on the view's surface (logical
  // coordinates of transform); each window learns where its marker stands.
  void DrawProfileMarkers(platform::Dc& dc, const VcTransform& transform);

 private:
  CKivView* View() const;
  QMainWindow* MainWindow() const;

  DocCommandHost& doc_;
  const ManagerHost& managers_;
  FurnitureRegistry& furniture_;
  SelectionCommands& selection_;
  CKivApp* app_;
};
