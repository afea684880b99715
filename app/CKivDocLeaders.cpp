// The document's side of the leader windows and the objects under a point: the passes of
// furniture/ui/CLeadDlg.h over the document's leader windows with its display settings.
#include <QCursor>
#include <QMainWindow>

#include <cstdlib>
#include <vector>

#include "app/CKivApp.h"
#include "app/CKivView.h"

#include "app/CKivDoc.h"
#include "app/SelectionCommands.h"
#include "app/UserLayerManager.h"
#include "furniture/ui/CLeadCalcDlg.h"
#include "furniture/ui/CLeadDlg.h"
#include "furniture/ui/CLeadProfDlg.h"
#include "raster/ElevationManager.h"
#include "furniture/ui/FurnitureRegistry.h"
#include "layers/Gen.h"
#include "layers/ObjectRef.h"

// Opens measurement and profile windows for the objects under a point, and runs the drawing and
// update passes over them. Both sorts of window share one list, furniture_->leaderWindows: the
// open methods append to it, the leader passes hand it on whole, and the profile marker methods
// pick out their own windows by cast. Hit tests come from selection_, and only objects of Gen
// layers are taken from them. DrawProfileMarkers gives each window its marker's pixel, and
// FindProfileMarkerAt compares a point with the pixel the window reports.
void CKivDoc::DrawAllLeaderLines(platform::Dc* dc) {
  ::DrawAllLeaderLines(furniture_->leaderWindows, displaySetting_, dc);
}

void CKivDoc::DrawLeaderLines(const KivData* layer, int index) {
  ::DrawLeaderLines(furniture_->leaderWindows, displaySetting_, layer, index);
}

void CKivDoc::InvalidateLeaderLines(const KivData* layer, int index) {
  ::InvalidateLeaderLines(furniture_->leaderWindows, displaySetting_, layer, index);
}

void CKivDoc::DrawLeaderLinesOf(const KivData* layer, const std::vector<int>& objects) {
  for (int index : objects) DrawLeaderLines(layer, index);
}

void CKivDoc::InvalidateLeaderLinesOf(const KivData* layer, const std::vector<int>& objects) {
  for (int index : objects) InvalidateLeaderLines(layer, index);
}

void CKivDoc::UpdateMeasureWindows(const KivData* layer, int index) {
  ::UpdateMeasureWindows(furniture_->leaderWindows, layer, index);
}

void CKivDoc::UpdateMeasureWindowsOf(const KivData* layer, const std::vector<int>& objects) {
  for (int index : objects) UpdateMeasureWindows(layer, index);
}

void CKivDoc::DrawLeaderLinesScaled(platform::Dc& dc, const VcTransform& transform,
                                    const RECT& pageMap) {
  ::DrawLeaderLinesScaled(furniture_->leaderWindows, displaySetting_, dc, transform, pageMap);
}

void CKivDoc::UpdateLeaderAnchors(const VcTransform& transform, const RECT& rect) {
  ::UpdateLeaderAnchors(furniture_->leaderWindows, displaySetting_, transform, rect);
}

void CKivDoc::CloseLeaderWindowsOf(const KivData* layer) {
  ForgetLeaderLayer(furniture_->leaderWindows, layer);
}

void CKivDoc::FindObjectsUnderPoint(const FPOINT& point, std::vector<ObjectRef>& out) {
  if (Users().GetLayerCount() == 0) return;
  // Kinds are tried in this order and the first with a hit ends the search, so a point lying on a
  // polygon yields the point alone.
  for (int kind : {kKindPoint, kKindLine, kKindPolygon}) {
    SelectionCommands::HitList hits;
    if (selection_->HitTestObjects(kind, point, hits) == 0) continue;
    for (const SelectionCommands::HitEntry& entry : hits) {
      auto* layer = dynamic_cast<Gen*>(entry.layer);
      if (layer == nullptr) continue;
      // Results are appended and out is never cleared, so a caller that reuses the vector keeps
      // its earlier entries.
      for (int index : entry.objects) out.push_back(MakeObjectRef(layer, index));
    }
    // The search ends here even when each hit was in a layer that is not a Gen, which leaves out
    // as it was.
    return;
  }
}

// Returns the window still hidden, for the caller to place and show, or null when it could not be
// created. A returned window is already in the shared list, so the caller must not simply delete
// it.
CLeadCalcDlg* CKivDoc::OpenMeasureWindow(const ObjectRef& object, int kind, int format) {
  CKivView* view = app_ != nullptr ? app_->View() : nullptr;
  auto* window = new CLeadCalcDlg;
  window->Init(object, view, kind, format);
  if (!window->CreateWindow(app_ != nullptr ? app_->MainWindow() : nullptr)) {
    // The window has not joined the list yet, so deleting it leaves no dangling pointer behind for
    // the passes.
    delete window;
    return nullptr;
  }
  furniture_->leaderWindows.push_back(window);
  return window;
}

void CKivDoc::OpenMeasureWindowsAt(const FPOINT& point) {
  if (Users().GetLayerCount() == 0) return;
  // Points win over lines, lines over polygons.
  constexpr struct {
    int geometry;
    int measureKind;
  } kKinds[] = {{kKindPoint, CLeadCalcDlg::kPosition},
                {kKindLine, CLeadCalcDlg::kDistance},
                {kKindPolygon, CLeadCalcDlg::kArea}};
  for (const auto& kind : kKinds) {
    SelectionCommands::HitList hits;
    if (selection_->HitTestObjects(kind.geometry, point, hits) == 0) continue;
    // Only area windows take a format from the display setting; position and distance windows get
    // 0.
    const int format = kind.measureKind == CLeadCalcDlg::kArea ? displaySetting_.areaFormat : 0;
    // Read once before the loop, so that all windows of one call open at the same place even if
    // the mouse moves meanwhile.
    const QPoint cursor = QCursor::pos();
    for (const SelectionCommands::HitEntry& entry : hits) {
      auto* layer = dynamic_cast<Gen*>(entry.layer);
      if (layer == nullptr) continue;
      for (int index : entry.objects) {
        CLeadCalcDlg* window = OpenMeasureWindow(MakeObjectRef(layer, index), kind.measureKind, format);
        // A failed window costs only its own object; the remaining hits still get theirs.
        if (window == nullptr) continue;
        window->move(cursor);
        window->show();
      }
    }
    return;
  }
  // Reached only when none of the three kinds had a hit. With no user layers the method has
  // already returned without a message.
  SelectionCommands::ShowNotFoundMessage(0);
}

// --- Terrain profile windows -------------------------------------------------------------------

CLeadProfDlg* CKivDoc::OpenProfileWindow(const ObjectRef& object, int displayMode, const QPoint& at) {
  CKivView* view = app_ != nullptr ? app_->View() : nullptr;
  auto* window = new CLeadProfDlg;
  // Create runs only if Init succeeded. Failure of either ends in the same delete, before the
  // window is listed.
  if (!window->Init(object, view, displayMode, Elevation()) ||
      !window->Create(app_ != nullptr ? app_->MainWindow() : nullptr, at)) {
    delete window;
    return nullptr;
  }
  furniture_->leaderWindows.push_back(window);
  return window;
}

bool CKivDoc::OpenProfileWindows(const FPOINT& point) {
  if (Users().GetLayerCount() == 0) return false;
  SelectionCommands::HitList hits;
  // Only lines are tested here, so a point or polygon under the cursor still leads to the
  // not-found message.
  if (selection_->HitTestObjects(kKindLine, point, hits) == 0) {
    SelectionCommands::ShowNotFoundMessage(0);
    return false;
  }
  CKivView* view = app_ != nullptr ? app_->View() : nullptr;
  const QPoint cursor = QCursor::pos();
  for (const SelectionCommands::HitEntry& entry : hits) {
    auto* layer = dynamic_cast<Gen*>(entry.layer);
    if (layer == nullptr) continue;
    for (int index : entry.objects) {
      CLeadProfDlg* window =
          OpenProfileWindow(MakeObjectRef(layer, index), displaySetting_.profileFormat, cursor);
      if (window == nullptr) continue;
      window->show();
      FPOINT world;
      // The marker is drawn on the map, not in the window, so the map around it must be repainted
      // for it to appear. Without a view or a marker position there is nothing to repaint.
      if (view != nullptr && window->MarkerWorld(world)) {
        view->RepaintAroundWorldPoint(world, CLeadProfDlg::kMarkerReach);
      }
    }
  }
  // True means that a line was hit, not that a window opened: it is also returned when each window
  // failed.
  return true;
}

CLeadProfDlg* CKivDoc::FindProfileMarkerAt(const POINT& logical) const {
  for (CFloatingWnd* entry : furniture_->leaderWindows) {
    auto* window = qobject_cast<CLeadProfDlg*>(entry);
    // A negative sample counts as no marker, and a hidden window's marker cannot be hit.
    if (window == nullptr || !window->HasWindow() || !window->isVisible() || window->MarkerSample() < 0) {
      continue;
    }
    const POINT p = window->MapMarkerPixel();
    // The hit area is a square around the marker and its limit is exclusive: an offset equal to
    // kMarkerReach on either axis misses, one pixel less hits. Where markers overlap, the window
    // earliest in the list wins.
    if (std::abs(p.x - logical.x) < CLeadProfDlg::kMarkerReach &&
        std::abs(p.y - logical.y) < CLeadProfDlg::kMarkerReach) {
      return window;
    }
  }
  return nullptr;
}

void CKivDoc::DrawProfileMarkers(platform::Dc& dc, const VcTransform& transform) {
  for (CFloatingWnd* entry : furniture_->leaderWindows) {
    auto* window = qobject_cast<CLeadProfDlg*>(entry);
    FPOINT world;
    // MarkerWorld stands last because it fills world, which is used below only when the call
    // succeeded.
    if (window == nullptr || !window->HasWindow() || !window->isVisible() || !window->IsMarkerShown() ||
        !window->MarkerWorld(world)) {
      continue;
    }
    const POINT p = LeaderPagePoint(transform, world);
    // Set before the off-device test, so a marker scrolled far away does not keep its former pixel
    // and get hit where it is no longer drawn.
    window->SetMapMarkerPixel(p);
    if (!IsFarOffDevice(p)) DrawProfileMarker(dc, p);
  }
}
