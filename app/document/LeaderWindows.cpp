// The document's leader windows: the passes of furniture/ui/CLeadDlg.h over the list with the
// document's display settings, the measurement and profile windows, the objects under a point.
#include "app/document/LeaderWindows.h"

#include <QCursor>
#include <QMainWindow>

#include <cstdlib>
#include <vector>

#include "app/CKivApp.h"
#include "app/view/CKivView.h"
#include "app/document/DocCommandHost.h"
#include "app/document/DocManagerAccess.h"
#include "app/commands/SelectionCommands.h"
#include "app/document/UserLayerManager.h"
#include "furniture/DocDisplaySetting.h"
#include "furniture/ui/CLeadCalcDlg.h"
#include "furniture/ui/CLeadDlg.h"
#include "furniture/ui/CLeadProfDlg.h"
#include "furniture/ui/FurnitureRegistry.h"
#include "layers/Gen.h"
#include "layers/ObjectRef.h"
#include "raster/ElevationManager.h"

// Only references and the app pointer are kept, so what they name must outlive this object.
LeaderWindows::LeaderWindows(DocCommandHost& doc, const ManagerHost& managers, FurnitureRegistry& furniture,
                             SelectionCommands& selection, CKivApp* app)
    : doc_(doc), managers_(managers), furniture_(furniture), selection_(selection), app_(app) {}

CKivView* LeaderWindows::View() const { return app_ != nullptr ? app_->View() : nullptr; }

QMainWindow* LeaderWindows::MainWindow() const { return app_ != nullptr ? app_->MainWindow() : nullptr; }

// The leading :: here and in the methods below names the free function that does the work. Without
// it the member of the same name would hide that function and the call would not compile.
void LeaderWindows::DrawAllLeaderLines(platform::Dc* dc) {
  ::DrawAllLeaderLines(furniture_.leaderWindows, doc_.DisplaySetting(), dc);
}

void LeaderWindows::DrawLeaderLines(const KivData* layer, int index) {
  ::DrawLeaderLines(furniture_.leaderWindows, doc_.DisplaySetting(), layer, index);
}

void LeaderWindows::InvalidateLeaderLines(const KivData* layer, int index) {
  ::InvalidateLeaderLines(furniture_.leaderWindows, doc_.DisplaySetting(), layer, index);
}

// Each object gets its own pass over the list of leader windows, so the cost grows with the number
// of objects times the number of windows. The other methods ending in Of that take a list of
// objects work the same way.
void LeaderWindows::DrawLeaderLinesOf(const KivData* layer, const std::vector<int>& objects) {
  for (int index : objects) DrawLeaderLines(layer, index);
}

void LeaderWindows::InvalidateLeaderLinesOf(const KivData* layer, const std::vector<int>& objects) {
  for (int index : objects) InvalidateLeaderLines(layer, index);
}

void LeaderWindows::UpdateMeasureWindows(const KivData* layer, int index) {
  ::UpdateMeasureWindows(furniture_.leaderWindows, layer, index);
}

void LeaderWindows::UpdateMeasureWindowsOf(const KivData* layer, const std::vector<int>& objects) {
  for (int index : objects) UpdateMeasureWindows(layer, index);
}

void LeaderWindows::DrawLeaderLinesScaled(platform::Dc& dc, const VcTransform& transform,
                                    const RECT& pageMap) {
  ::DrawLeaderLinesScaled(furniture_.leaderWindows, doc_.DisplaySetting(), dc, transform, pageMap);
}

void LeaderWindows::UpdateLeaderAnchors(const VcTransform& transform, const RECT& rect) {
  ::UpdateLeaderAnchors(furniture_.leaderWindows, doc_.DisplaySetting(), transform, rect);
}

void LeaderWindows::CloseLeaderWindowsOf(const KivData* layer) {
  ForgetLeaderLayer(furniture_.leaderWindows, layer);
}

// Tries points, then lines, then polygons, and stops at the first geometry with a hit: a point
// lying on a polygon yields the point alone. Results are appended to out, which is not cleared, so
// callers pass an empty list.
void LeaderWindows::FindObjectsUnderPoint(const FPOINT& point, std::vector<ObjectRef>& out) {
  if (doc_.Users().GetLayerCount() == 0) return;
  for (int kind : {kKindPoint, kKindLine, kKindPolygon}) {
    SelectionCommands::HitList hits;
    if (selection_.HitTestObjects(kind, point, hits) == 0) continue;
    for (const SelectionCommands::HitEntry& entry : hits) {
      auto* layer = dynamic_cast<Gen*>(entry.layer);
      // Hits on layers that are not a Gen are dropped, but they still end the search. The result
      // can therefore be empty although something was hit.
      if (layer == nullptr) continue;
      for (int index : entry.objects) out.push_back(MakeObjectRef(layer, index));
    }
    return;
  }
}

// The window joins the list only once it has been created; after a failure it is deleted and
// nullptr returned. It is not shown here, so the caller can place it first.
CLeadCalcDlg* LeaderWindows::OpenMeasureWindow(const ObjectRef& object, int kind, int format) {
  CKivView* view = View();
  auto* window = new CLeadCalcDlg;
  window->Init(object, view, kind, format);
  if (!window->CreateWindow(MainWindow())) {
    delete window;
    return nullptr;
  }
  furniture_.leaderWindows.push_back(window);
  return window;
}

// The first geometry with a hit also settles what is measured: position for points, distance for
// lines, area for polygons. The message at the end is reached only when none of the three searches
// hits anything.
void LeaderWindows::OpenMeasureWindowsAt(const FPOINT& point) {
  if (doc_.Users().GetLayerCount() == 0) return;
  // Points win over lines, lines over polygons.
  constexpr struct {
    int geometry;
    int measureKind;
  } kKinds[] = {{kKindPoint, CLeadCalcDlg::kPosition},
                {kKindLine, CLeadCalcDlg::kDistance},
                {kKindPolygon, CLeadCalcDlg::kArea}};
  for (const auto& kind : kKinds) {
    SelectionCommands::HitList hits;
    if (selection_.HitTestObjects(kind.geometry, point, hits) == 0) continue;
    // Only areas take their format from the display settings; positions and distances use 0.
    const int format = kind.measureKind == CLeadCalcDlg::kArea ? doc_.DisplaySetting().areaFormat : 0;
    // Read once before the loop, so that windows opened by one click share a place even if the
    // mouse moves meanwhile.
    const QPoint cursor = QCursor::pos();
    for (const SelectionCommands::HitEntry& entry : hits) {
      auto* layer = dynamic_cast<Gen*>(entry.layer);
      if (layer == nullptr) continue;
      for (int index : entry.objects) {
        CLeadCalcDlg* window = OpenMeasureWindow(MakeObjectRef(layer, index), kind.measureKind, format);
        if (window == nullptr) continue;
        window->move(cursor);
        window->show();
      }
    }
    return;
  }
  SelectionCommands::ShowNotFoundMessage(0);
}

// --- Terrain profile windows -------------------------------------------------------------------

CLeadProfDlg* LeaderWindows::OpenProfileWindow(const ObjectRef& object, int displayMode, const QPoint& at) {
  CKivView* view = View();
  auto* window = new CLeadProfDlg;
  // Create is not tried when Init fails. Either failure deletes the window before it has entered
  // the list.
  if (!window->Init(object, view, displayMode, ElevationOf(managers_)) ||
      !window->Create(MainWindow(), at)) {
    delete window;
    return nullptr;
  }
  furniture_.leaderWindows.push_back(window);
  return window;
}

// Only lines have profiles, so the other geometries are not searched. The result says whether a
// line was hit, not whether a window opened: it stays true even if every window failed to be made.
bool LeaderWindows::OpenProfileWindows(const FPOINT& point) {
  if (doc_.Users().GetLayerCount() == 0) return false;
  SelectionCommands::HitList hits;
  if (selection_.HitTestObjects(kKindLine, point, hits) == 0) {
    SelectionCommands::ShowNotFoundMessage(0);
    return false;
  }
  CKivView* view = View();
  const QPoint cursor = QCursor::pos();
  for (const SelectionCommands::HitEntry& entry : hits) {
    auto* layer = dynamic_cast<Gen*>(entry.layer);
    if (layer == nullptr) continue;
    for (int index : entry.objects) {
      CLeadProfDlg* window =
          OpenProfileWindow(MakeObjectRef(layer, index), doc_.DisplaySetting().profileFormat, cursor);
      if (window == nullptr) continue;
      window->show();
      FPOINT world;
      // The new window's marker is painted on the map, not in the window, so the map around it
      // must be repainted for the marker to appear.
      if (view != nullptr && window->MarkerWorld(world)) {
        view->RepaintAroundWorldPoint(world, CLeadProfDlg::kMarkerReach);
      }
    }
  }
  return true;
}

// Compares the given point with the pixel stored in each window by DrawProfileMarkers, so the
// answer fits the map as last drawn. Windows that are hidden or have no marker sample are skipped.
// Where markers overlap, the window earliest in the list wins.
CLeadProfDlg* LeaderWindows::FindProfileMarkerAt(const POINT& logical) const {
  for (CFloatingWnd* entry : furniture_.leaderWindows) {
    auto* window = qobject_cast<CLeadProfDlg*>(entry);
    if (window == nullptr || !window->HasWindow() || !window->isVisible() || window->MarkerSample() < 0) {
      continue;
    }
    const POINT p = window->MapMarkerPixel();
    // The reach is exclusive and is measured separately in x and y, so the area that catches the
    // point is a square around the marker.
    if (std::abs(p.x - logical.x) < CLeadProfDlg::kMarkerReach &&
        std::abs(p.y - logical.y) < CLeadProfDlg::kMarkerReach) {
      return window;
    }
  }
  return nullptr;
}

// Besides drawing, this pass refreshes the pixel that FindProfileMarkerAt compares with. After a
// change of the transform, hit tests are out of date until it has run.
void LeaderWindows::DrawProfileMarkers(platform::Dc& dc, const VcTransform& transform) {
  for (CFloatingWnd* entry : furniture_.leaderWindows) {
    auto* window = qobject_cast<CLeadProfDlg*>(entry);
    FPOINT world;
    // MarkerWorld comes last because it fills world, which is used only when every earlier test
    // has passed.
    if (window == nullptr || !window->HasWindow() || !window->isVisible() || !window->IsMarkerShown() ||
        !window->MarkerWorld(world)) {
      continue;
    }
    const POINT p = LeaderPagePoint(transform, world);
    // Stored before the distance test, so a marker too far off to be drawn still gets its new
    // position and is not found at its old one.
    window->SetMapMarkerPixel(p);
    if (!IsFarOffDevice(p)) DrawProfileMarker(dc, p);
  }
}
