// The document's selection of user-layer objects: the select tool's click and drag, the
// area selection, the hit test over all user layers, the edit layer's select-all, invert
// and clear commands, the standard tool's click, and snapping over the user layers.
#include <QScrollBar>

#include <algorithm>
#include <cmath>
#include <optional>
#include <set>
#include <utility>
#include <string>
#include <vector>

#include "app/CKivApp.h"
#include "app/view/CKivView.h"
#include "layers/DocLayerManager.h"
#include "app/document/DocCommandHost.h"
#include "app/commands/EditCommands.h"
#include "app/commands/LineOpCommands.h"
#include "app/commands/SelectionCommands.h"
#include "common/DataKinds.h"
#include "app/document/UserLayerManager.h"
#include "common/PlaneGeometry.h"
#include "common/PointArray.h"
#include "attributes/ui/GenDataWindows.h"
#include "draw/GenDraw.h"
#include "furniture/ui/CLeadDlg.h"
#include "furniture/ui/FurnitureRegistry.h"
#include "layers/Gen.h"
#include "layers/GenRecords.h"
#include "layers/KivData.h"
#include "platform/UiServices.h"

namespace {

// Pending operations of the select commands.
constexpr int kModeSelect = 1;
// A click handles this mode like kModeSelect, but SelectInRect tests for kModeSelect alone, so a
// drag in this mode goes to the edit layer without a message or a selection window.
constexpr int kModeSelectSeveral = 2;
// Pending operations of the standard tool's click.
constexpr int kModeEditAttributes = 34;
constexpr int kModeSplitLine = 13;
constexpr int kModeMeasureWindows = 37;
constexpr int kModeProfileWindows = 38;
constexpr int kModeInfoWindows = 36;
constexpr int kModeLinkFiles = 39;
// The data windows' shared check box "情報ウィンドウの表示".
constexpr int kInfoWindowCheck = 1021;

// The kinds a click over all layers tries, first kind with a hit wins.
constexpr int kClickKindOrder[] = {kKindPoint, kKindText, kKindLine, kKindPolygon};

constexpr const char* kAllLayersNotFound =
    "データが見つかりません。\n図形の中心付近をクリックするか、ドラッグして囲んで下さい。";

// The distance search's circle: vertices asked of the circle builder, and the message for a
// radius the circle builder cannot draw around the centre.
constexpr int kDistanceCircleVertices = 120;
constexpr const char* kUnsupportedRadiusText = "この基点に対してサポート外の半径です。";

constexpr int kInvertCommand = 32786;
constexpr int kDeselectCommand = 32787;
constexpr int kSelectAllCommand = 57642;

// Groups sit in the same list as the layers that hold objects, so each loop over Layers() in this
// file tests for them before it selects, clears, hit tests or snaps.
bool IsGroup(const KivData& layer) { return DocCommandHost::IsUserGroupKind(layer.DataKind()); }

// A window's world rectangle meets the lasso: a corner lies inside it or an edge crosses it.
bool RectMeetsOutline(const FRECT& r, int n, const FPOINT* outline) {
  // The corners run round the rectangle, so corner i and corner (i + 1) % 4 always form an edge;
  // corner 3 pairs with corner 0.
  const FPOINT corners[4] = {{r.xmin, r.ymin}, {r.xmax, r.ymin}, {r.xmax, r.ymax}, {r.xmin, r.ymax}};
  for (const FPOINT& c : corners) {
    if (PointInPolygon(c, n, outline)) return true;
  }
  // The outline arrives without its closing point. Appending the first point lets the crossing
  // test see the last edge too: a lasso of 3 points becomes a ring of 4 with 3 segments. This
  // reads outline[0], so n must be at least 1, which SelectByInfoWindows checks before it calls.
  std::vector<FPOINT> ring(outline, outline + n);
  ring.push_back(outline[0]);
  for (int i = 0; i < 4; ++i) {
    if (SegmentCrossesPolyline(corners[i], corners[(i + 1) % 4], static_cast<int>(ring.size()), ring.data()) != 0) {
      return true;
    }
  }
  return false;
}

}  // namespace

namespace {

// The zeros also stand for "no view". They match neither select mode nor the all-layers target 1,
// so a gesture without a view falls back to the edit layer.
struct ViewState {
  int pending = 0;
  int target = 0;
};

ViewState ReadView(CKivApp* app) {
  ViewState s;
  if (app == nullptr || app->View() == nullptr) return s;
  s.pending = app->View()->ViewMode();
  s.target = app->View()->GetSelectionTarget();
  return s;
}

}  // namespace

SelectionCommands::SelectionCommands(DocCommandHost& doc, CKivApp* app) : doc_(doc), app_(app) {
  MapCommand(kSelectAllCommand, [this] { SelectAllInEditLayer(); });
  MapCommand(kInvertCommand, [this] { InvertEditLayerSelection(); });
  MapCommand(kDeselectCommand, [this] { DeselectAll(); });
  // Select all and invert act on the edit layer's objects; clearing on any user layer.
  MapUpdate(kSelectAllCommand, [this](CommandUI& ui) { ui.Enable(!doc_.Users().IsEditLayerEmpty()); });
  MapUpdate(kInvertCommand, [this](CommandUI& ui) { ui.Enable(!doc_.Users().IsEditLayerEmpty()); });
  MapUpdate(kDeselectCommand, [this](CommandUI& ui) { ui.Enable(doc_.Users().AnyLayerHasSelection()); });
}

// Clears layer by layer whatever the edit layer is; SelectByInfoWindows uses it too, as its first
// step without Ctrl.
void SelectionCommands::DeselectAll() {
  for (const auto& layer : doc_.Users().Layers()) {
    if (!IsGroup(*layer)) layer->DeselectAllAndRedraw();
  }
}

// Builds the text in steps: kNotFoundText already ends its line, hints 1 and 2 share the
// click-or-drag sentence, and hint 2 adds a line about the target layer. Callers pass 2 only when
// there is more than one user layer, since with a single one there is no other target to choose.
void SelectionCommands::ShowNotFoundMessage(int hint) {
  std::string text = kNotFoundText;
  if (hint == 0) {
    text += "図形の中心付近をクリックして下さい。";
  } else {
    text += "図形の中心付近をクリックするか、ドラッグして囲んで下さい。";
    if (hint == 2) text += "\nあるいは選択対象のレイヤが正しく選ばれているか確認して下さい。";
  }
  platform::Ui().Warning(text, true);
}

// Walks the layers from last to first with one shrinking distance limit, so a later layer has to
// match or beat what was found before. The list is not emptied at the start: callers hand in an
// empty one, and it stays empty when nothing is hit.
int SelectionCommands::HitTestObjects(int kind, const FPOINT& point, HitList& hits) {
  bool first = true;
  double best = 0.0;
  const LayerList& layers = doc_.Users().Layers();
  for (auto it = layers.rbegin(); it != layers.rend(); ++it) {
    KivData& layer = **it;
    if (IsGroup(layer) || layer.GeometryKind() != kind || !layer.IsSelectableNow()) continue;
    // The first layer that qualifies sets the starting limit. For the others the returned value is
    // dropped, because taking it would widen a limit that an earlier hit has already narrowed.
    if (first) {
      best = layer.SetHitRect(point, kHitPixelsNear);
      first = false;
    } else {
      layer.SetHitRect(point, kHitPixelsNear);  // the layer's clip extent for its finder
    }
    // FindNearObjects lowers best when it finds something nearer, so the old limit is kept for
    // comparison. With start at 4.0 and a find at 2.5, the earlier hits are replaced; if the next
    // layer also finds at 2.5, the difference is 0 and its objects are added beside them.
    const double start = best;
    std::vector<int> found;
    if (layer.FindNearObjects(kind, point, best, found) <= 0) continue;
    if (std::fabs(best - start) < kHitTie) {
      hits.push_back({&layer, std::move(found)});
    } else if (best < start) {
      hits.clear();
      hits.push_back({&layer, std::move(found)});
    }
  }
  return static_cast<int>(hits.size());
}

// Clears, hit tests and toggles first and redraws at the end, so a layer that lost its selection
// without being hit is redrawn as well. The count is of objects, not layers; the entries stay in
// hits so that the caller can open the windows of the layers concerned.
int SelectionCommands::SelectNearestInLayers(int kind, const FPOINT& point, HitList& hits, int flags) {
  const LayerList& layers = doc_.Users().Layers();
  if ((flags & kMouseFlagCtrl) == 0) {
    for (const auto& layer : layers) {
      if (!IsGroup(*layer)) layer->DeselectAll();
    }
  }
  HitTestObjects(kind, point, hits);
  int count = 0;
  for (const HitEntry& entry : hits) {
    entry.layer->ToggleSelectionList(kind, entry.objects);
    count += static_cast<int>(entry.objects.size());
  }
  for (const auto& layer : layers) {
    if (!IsGroup(*layer)) layer->RedrawSelectionChange(nullptr);
  }
  return count;
}

// Outside the two select modes the click goes to the edit layer alone, with no window and no
// message. Within them, target 1 searches over all the user layers and other targets search the
// edit layer. Where the edit layer is searched, the other layers lose their selection even with
// Ctrl held.
void SelectionCommands::SelectAtPoint(int flags, const FPOINT& point) {
  if (doc_.Users().GetLayerCount() == 0) return;
  KivData* edit = doc_.Users().EditLayer();
  const ViewState view = ReadView(app_);
  const auto clearOthers = [&] {
    for (const auto& layer : doc_.Users().Layers()) {
      if (layer.get() != edit && !IsGroup(*layer)) layer->DeselectAllAndRedraw();
    }
  };
  if (view.pending != kModeSelect && view.pending != kModeSelectSeveral) {
    if (edit != nullptr) edit->SelectAtPoint(flags, point, 0);
    clearOthers();
    return;
  }
  if (view.target == 1) {
    bool found = false;
    // SelectNearestInLayers runs once per kind until one hits, so a point lying on a polygon is
    // taken before the polygon is tried. The loop stops at the first hit, so objects are toggled
    // in one round at most.
    for (int kind : kClickKindOrder) {
      HitList hits;
      if (SelectNearestInLayers(kind, point, hits, flags) > 0) {
        for (const HitEntry& entry : hits) entry.layer->ShowSelectionWindow();
        found = true;
        break;
      }
    }
    if (!found) platform::Ui().Warning(kAllLayersNotFound, true);
  } else {
    // A missing edit layer takes the same path as a miss: the user gets the message and the other
    // layers are still cleared.
    if (edit != nullptr && edit->SelectNearPoint(flags, point) > 0) {
      edit->ShowSelectionWindow();
    } else {
      ShowNotFoundMessage(doc_.Users().GetLayerCount() == 1 ? 1 : 2);
    }
    clearOthers();
  }
}

void SelectionCommands::SelectInRect(int flags, const FPOINT& a, const FPOINT& b) {
  if (doc_.Users().GetLayerCount() == 0) return;
  // The drag may run in any direction, so the corners are sorted: from (5, 1) to (2, 4) gives x 2
  // to 5 and y 1 to 4.
  const FRECT area{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x),
                   std::max(a.y, b.y)};
  KivData* edit = doc_.Users().EditLayer();
  const ViewState view = ReadView(app_);
  const auto clearOthers = [&] {
    for (const auto& layer : doc_.Users().Layers()) {
      if (layer.get() != edit && !IsGroup(*layer)) layer->DeselectAllAndRedraw();
    }
  };
  if (view.pending != kModeSelect) {
    if (edit != nullptr) edit->SelectInArea(flags, area, 0);
    clearOthers();
    return;
  }
  // Unlike a click, the drag does not stop at the first hit: each layer with objects in the area
  // keeps them and shows its window. The message comes once, after the last layer, and uses hint 1
  // because advice about the target layer would not help when all were searched.
  if (view.target == 1) {
    bool found = false;
    for (const auto& layer : doc_.Users().Layers()) {
      if (IsGroup(*layer)) continue;
      if (layer->SelectInArea(flags, area, 0) > 0) {
        layer->ShowSelectionWindow();
        found = true;
      }
    }
    if (!found) ShowNotFoundMessage(1);
  } else {
    if (edit != nullptr && edit->SelectInArea(flags, area, 0) > 0) {
      edit->ShowSelectionWindow();
    } else {
      ShowNotFoundMessage(doc_.Users().GetLayerCount() == 1 ? 1 : 2);
    }
    clearOthers();
  }
}

// Follows SelectInRect but looks only at the selection target, not at the pending operation, so a
// miss is reported whatever the mode.
void SelectionCommands::SelectInPolygon(int flags, int n, const FPOINT* points) {
  if (doc_.Users().GetLayerCount() == 0 || n <= 0 || points == nullptr) return;
  KivData* edit = doc_.Users().EditLayer();
  if (ReadView(app_).target == 1) {
    bool found = false;
    for (const auto& layer : doc_.Users().Layers()) {
      if (IsGroup(*layer)) continue;
      if (layer->SelectAlongPath(flags, n, points) > 0) {
        layer->ShowSelectionWindow();
        found = true;
      }
    }
    if (!found) ShowNotFoundMessage(1);
  } else {
    if (edit != nullptr && edit->SelectAlongPath(flags, n, points) > 0) {
      edit->ShowSelectionWindow();
    } else {
      ShowNotFoundMessage(doc_.Users().GetLayerCount() == 1 ? 1 : 2);
    }
    for (const auto& layer : doc_.Users().Layers()) {
      if (layer.get() != edit && !IsGroup(*layer)) layer->DeselectAllAndRedraw();
    }
  }
}

void SelectionCommands::SelectByInfoWindows(int flags, int n, const FPOINT* points) {
  if (doc_.Users().GetLayerCount() == 0 || n <= 0 || points == nullptr) return;
  // The clearing comes before the transform is checked, so a lasso without a usable view still
  // drops the old selection.
  if ((flags & kMouseFlagCtrl) == 0) DeselectAll();
  CKivView* view = app_ != nullptr ? app_->View() : nullptr;
  const std::optional<VcTransform> transform = view != nullptr ? view->GetTransform() : std::nullopt;
  if (!transform) return;
  FurnitureRegistry& furniture = doc_.Furniture();
  // Done before the loop, which compares each window's worldRect with an outline in map
  // coordinates; the viewport origin, scroll offsets and transform passed here are those of this
  // moment.
  furniture.StoreFloatingWindowPlaces(
      view->viewport()->mapToGlobal(QPoint(0, 0)),
      QPoint(view->horizontalScrollBar()->value(), view->verticalScrollBar()->value()), *transform);
  // Each object once, however many of its windows the lasso meets; no not-found message.
  std::set<std::pair<KivData*, int>> seen;
  // The objects are collected completely before the first one is toggled, so the walk over
  // leaderWindows is finished when selection changes begin to act on windows. The vector also
  // keeps the order of the windows, which the set, sorted by pointer, would lose.
  std::vector<std::pair<KivData*, int>> hits;
  for (CFloatingWnd* w : furniture.leaderWindows) {
    auto* leader = qobject_cast<CLeadDlg*>(w);
    if (leader == nullptr || !leader->HasWindow() || !leader->isVisible() || leader->isMinimized()) continue;
    KivData* layer = leader->Target().layer;
    const int index = leader->Target().index;
    if (layer == nullptr || !RectMeetsOutline(leader->worldRect, n, points)) continue;
    // The second member is true only for a new pair. Without this test an object with two windows
    // under the lasso would be toggled twice and end as it began.
    if (seen.insert({layer, index}).second) hits.emplace_back(layer, index);
  }
  for (const auto& [layer, index] : hits) {
    // The data windows would open an information window for the changed selection: the
    // windows the lasso picked by are there already.
    const auto* drawer = dynamic_cast<const GenDraw*>(layer->Drawer());
    // A layer with another kind of drawer, or without these data windows, leaves this null; info
    // is then false and the check box is left alone.
    auto* windows = drawer != nullptr ? dynamic_cast<GenDataWindows*>(drawer->DataWindows()) : nullptr;
    const bool info = windows != nullptr && windows->IsCheckedInOtherWindow(nullptr, kInfoWindowCheck);
    if (info) windows->SyncCheckButton(nullptr, kInfoWindowCheck, false);
    layer->ToggleSelectionList(layer->GeometryKind(), {index});
    layer->RedrawSelectionChange(nullptr);
    layer->ShowSelectionWindow();
    // Switched back on only if it was on before, so the user's setting outlasts the selection;
    // this must follow both the toggle and the window call.
    if (info) windows->SyncCheckButton(nullptr, kInfoWindowCheck, true);
  }
}

int SelectionCommands::SelectByDistance(int flags, const FPOINT& centre, double radius, bool allLayers,
                              std::vector<FPOINT>& circle) {
  circle.clear();
  if (doc_.Users().GetLayerCount() == 0) return -1;
  // The circle is built before any selection is touched, so a refused radius leaves the selection
  // as it was. A valid search that finds nothing returns 0, not -1, and the caller still gets the
  // circle.
  if (MakeCirclePoints(centre, radius, kDistanceCircleVertices, circle) == 0) {
    platform::Ui().Warning(kUnsupportedRadiusText, true);
    return -1;
  }
  const KivData* edit = doc_.Users().EditLayer();
  int total = 0;
  for (const auto& layer : doc_.Users().Layers()) {
    if (IsGroup(*layer)) continue;
    // This stands ahead of the two filters below, so layers outside the search, and those not
    // selectable now, lose their selection too.
    if ((flags & kMouseFlagCtrl) == 0) layer->DeselectAllAndRedraw();
    if (!allLayers && layer.get() != edit) continue;
    if (!layer->IsSelectableNow()) continue;
    const int count = layer->SelectWithinDistance(centre, radius);
    if (count <= 0) continue;
    layer->RedrawSelectionChange(nullptr);
    layer->ShowSelectionWindow();
    total += count;
  }
  return total;
}

void SelectionCommands::SelectAllInEditLayer() {
  KivData* edit = doc_.Users().EditLayer();
  if (doc_.Users().GetLayerCount() == 0 || edit == nullptr) return;
  // Nothing is announced when nothing was selected. Otherwise the whole extent is passed, since
  // the change is not confined to one part of the layer.
  if (edit->SelectAll() > 0) {
    edit->RefreshDataWindows(nullptr);
    doc_.Notify(DocCommandHost::kChangeEditLayerObjects, edit->Extent());
  }
}

void SelectionCommands::InvertEditLayerSelection() {
  KivData* edit = doc_.Users().EditLayer();
  if (doc_.Users().GetLayerCount() == 0 || edit == nullptr) return;
  // Announced without looking at a count: inverting a fully selected layer leaves nothing
  // selected, yet the map has to be redrawn.
  edit->InvertSelection();
  edit->RefreshDataWindows(nullptr);
  doc_.Notify(DocCommandHost::kChangeEditLayerObjects, edit->Extent());
}

// The click of the standard tool acts by the pending operation. The operations whose
// windows or services are not built yet (profile windows, web maps) join this dispatch
// with them.
void SelectionCommands::OnStandardToolClick(const FPOINT& point) {
  switch (ReadView(app_).pending) {
    case kModeEditAttributes: EditAttributesAt(point); break;
    case kModeSplitLine: SplitLineAt(doc_, point); break;
    case kModeMeasureWindows: doc_.OpenMeasureWindowsAt(point); break;
    case kModeProfileWindows: doc_.OpenProfileWindows(point); break;
    case kModeInfoWindows: doc_.OpenInfoWindowsAt(point); break;
    case kModeLinkFiles: doc_.OpenLinksAt(point); break;
    default: break;
  }
}

bool SelectionCommands::EditAttributesAt(const FPOINT& point) {
  if (doc_.Users().GetLayerCount() == 0) return false;
  HitList hits;
  if (ReadView(app_).target == 1) {
    // A kind without a hit leaves the list empty, so the next kind can reuse it. HitTestObjects is
    // used directly because editing attributes does not change the selection.
    for (int kind : kClickKindOrder) {
      if (HitTestObjects(kind, point, hits) > 0) break;
    }
    if (hits.empty()) {
      ShowNotFoundMessage(0);
      return false;
    }
  } else {
    KivData* edit = doc_.Users().EditLayer();
    if (edit == nullptr || !edit->IsSelectableNow()) return false;
    double best = edit->SetHitRect(point, kHitPixelsNear);
    std::vector<int> found;
    if (edit->FindNearObjects(edit->GeometryKind(), point, best, found) <= 0) {
      ShowNotFoundMessage(0);
      return true;
    }
    hits.push_back({edit, std::move(found)});
  }
  const KivData* edit = doc_.Users().EditLayer();
  for (const HitEntry& entry : hits) {
    for (int index : entry.objects) {
      // When the change is not made, the object is passed over: no repaint, no counted edit, no
      // title update.
      if (!entry.layer->ChangeObjectAttributes(entry.layer->GeometryKind(), index)) continue;
      std::vector<FPOINT> points;
      FRECT box{};
      bool boxed = false;
      if (entry.layer->GetObjectGeometry(points, index) && !points.empty()) {
        // The box starts from the first point rather than from zeros, which could stretch it to
        // the origin: (3, 7) and (5, 2) give x 3 to 5 and y 2 to 7.
        box = FRECT{points[0].x, points[0].y, points[0].x, points[0].y};
        for (const FPOINT& p : points) {
          box.xmin = std::min(box.xmin, p.x);
          box.ymin = std::min(box.ymin, p.y);
          box.xmax = std::max(box.xmax, p.x);
          box.ymax = std::max(box.ymax, p.y);
        }
        boxed = true;
      } else {
        // A polygon keeps its coordinates in its boundary lines: its box stands for them.
        boxed = entry.layer->GetObjectBox(box, index);
      }
      // Without a box only the repaint is left out; the data windows, the edit count and the title
      // still follow the change.
      if (boxed) {
        // Another layer's label margins are not the edit layer's: the whole map repaints.
        if (entry.layer == edit) {
          // A changed style, or a class that followed the attributes, is drawn anew.
          RepaintEditLayer(doc_, {box});
        } else {
          // The image is marked stale before the notification, so that a repaint triggered by it
          // does not reuse the old one.
          doc_.SetLayerImageStale();
          doc_.Notify(DocCommandHost::kChangeLayers, FRECT{});
        }
      }
      entry.layer->RefreshDataWindows(nullptr);
      // Counted per object, so a click that changes three tied objects adds three edits.
      entry.layer->AddEdits(1);
      doc_.Notify(DocCommandHost::kChangeTitle, FRECT{});
    }
  }
  return true;
}

// --- Snapping ----------------------------------------------------------------------------

int SelectionCommands::SnapPoint(FPOINT* point, int skipObject, int skipVertex) {
  if (point == nullptr) return 0;
  // Distances are measured from this copy of the original position, so one layer's snap does not
  // shift the starting point for the next; *point is written once, at the end.
  const FPOINT p = *point;
  int bestKind = 0;
  double bestDistance = 0.0;
  FPOINT bestPoint = p;
  // Takes the first candidate whatever its distance, as bestDistance means nothing while bestKind
  // is 0. After that only a strictly smaller squared distance wins, so in a tie the earlier offer
  // stays and user layers come before the backgrounds.
  const auto offer = [&](int kind, const FPOINT& at, double distanceSq) {
    if (bestKind == 0 || distanceSq < bestDistance) {
      bestKind = kind;
      bestDistance = distanceSq;
      bestPoint = at;
    }
  };
  KivData* edit = doc_.Users().EditLayer();
  for (const auto& entry : doc_.Users().Layers()) {
    KivData& layer = *entry;
    if (IsGroup(layer) || layer.GeometryKind() == kKindText || layer.GetSnapMode() == 0 ||
        !layer.IsSelectableNow()) {
      continue;
    }
    FPOINT at = p;
    double distanceSq = 0.0;
    if (layer.GeometryKind() == kKindPoint) {
      if (layer.FindNearestPoint(p, at, distanceSq) > 0) offer(1, at, distanceSq);
      continue;
    }
    const bool isEdit = &layer == edit;
    // The skipped object and vertex are numbers within the edit layer; passed to another layer
    // they would hide an unrelated vertex there.
    const int kind = layer.SnapPoint(p, at, distanceSq, isEdit ? skipObject : 0,
                                     isEdit ? skipVertex : 0);
    if (kind != 0) offer(kind, at, distanceSq);
  }
  // The vector backgrounds in their drawing order, each through its kind's manager.
  for (const DocOrderEntry& entry : doc_.VectorOrder()) {
    if (entry.layer == nullptr) {
      // A family that snaps as a whole: its manager reads the family's mode.
      DocLayerManager* manager = doc_.ManagerOfKind(entry.kind);
      if (manager == nullptr) continue;
      // The manager starts from the best result so far. If it leaves the candidate alone, the
      // offer below has an equal distance and changes nothing: with a best of 9.0, a returned 9.0
      // is ignored and 4.0 replaces it.
      SnapCandidate candidate{bestPoint, bestKind, bestDistance};
      manager->Snap(p, &entry, 0, 0, candidate);
      if (candidate.kind != 0) offer(candidate.kind, candidate.point, candidate.distanceSq);
      continue;
    }
    KivData& layer = *entry.layer;
    // For an entry with its own layer, the snap mode and selectability are checked here, before
    // its manager is called.
    if (layer.GetSnapMode() == 0 || !layer.IsSelectableNow()) continue;
    DocLayerManager* manager = doc_.ManagerOfKind(entry.DataKind());
    if (manager == nullptr) continue;
    SnapCandidate candidate{bestPoint, bestKind, bestDistance};
    manager->Snap(p, &entry, 0, 0, candidate);
    if (candidate.kind != 0) offer(candidate.kind, candidate.point, candidate.distanceSq);
  }
  // When nothing snapped, the caller's point keeps its value and the result is 0.
  if (bestKind != 0) *point = bestPoint;
  return bestKind;
}
