/*
 * Carries out what the mouse tools and the coordinate command ask of the edit layer: adding
 * objects, and transforming, copying or deleting the selected ones. Three dispatchers read the
 * view's mode, or the current tool, and pick the operation. Operations fetch the layer through the
 * user layers' manager and stop when it gives none; after a change they count the edit, refresh
 * the data windows and have the map redrawn, mostly through FinishEdit and RepaintEditLayer.
 * Points come and go in display coordinates, so code that needs degrees or metres converts them
 * and converts back while the Mercator display is on.
 */
#include <QDialog>
#include <QMainWindow>
#include <QPoint>

#include <algorithm>
#include <cmath>
#include <string>
#include <functional>
#include <vector>

#include "app/commands/EditCommands.h"

#include "app/CKivApp.h"
#include "app/document/CKivDoc.h"
#include "app/commands/WayfoldCommands.h"
#include "app/view/CKivView.h"
#include "app/document/DocCommandHost.h"
#include "app/commands/LineOpCommands.h"
#include "app/commands/PhotoCommands.h"
#include "app/commands/PolygonOpCommands.h"
#include "app/commands/SelectionCommands.h"
#include "app/document/UserLayerManager.h"
#include "common/DataKinds.h"
#include "common/GeoConstants.h"
#include "common/Messages.h"
#include "common/PathUtil.h"
#include "common/SysEnvSettings.h"
#include "common/MercatorDisplay.h"
#include "common/PointArray.h"
#include "common/ProjDistance.h"
#include "common/ProjGK.h"
#include "common/WebMercator.h"
#include "draw/controls/ui/CCoordDlg.h"
#include "fielddata/ExifInfo.h"
#include "layers/Gen.h"
#include "layers/GenRecords.h"
#include "layers/KivData.h"
#include "platform/UiServices.h"
#include "tools/CAddRectDlg.h"
#include "tools/ToolTable.h"
#include "tools/VcTrack.h"

namespace {

constexpr int kAddByCoordinatesCommand = 32795;

// Pending operations the dispatchers act on.
constexpr int kModeDelete = 3;
constexpr int kModeJoinLines = 14;
constexpr int kModeReverseLines = 26;
constexpr int kModeAddLine = 10;
constexpr int kModeAddPolygon = 11;
constexpr int kModeSelectInPolygon = 52;
constexpr int kModeMergePolygons = 29;
constexpr int kModeRegionPolygons = 30;
constexpr int kModeHolePolygons = 31;
constexpr int kModeReleaseHoles = 32;

constexpr const char* kUnsupportedRadius = "この基点に対してサポート外の半径です。";
constexpr const char* kAddPointTitle = "点データの追加";
// The coordinate dialog's marker value that hides its marker box.
constexpr int kCoordDialogNoMarker = 2;
// The rectangle's plane: a transverse Mercator on this ellipsoid about the base line's middle.
constexpr const char* kRectangleEllipsoid = "GRS80";
// Four corners and the first one again to close the ring.
constexpr int kRectanglePoints = 5;

constexpr const char* kUntitledLayer = "無題";
constexpr const char* kNotPointLayer =
    "編集レイヤが点データのレイヤではありません。\n編集レイヤを点データのレイヤに変更して下さい。\n";
constexpr const char* kGraphsShown =
    "編集レイヤのグラフ表示中は点データの追加はできせん。\nグラフ表示解除を実行して下さい。\n";

}  // namespace

EditCommands::EditCommands(DocCommandHost& doc, CKivApp* app, SelectionCommands& selection,
                           PhotoCommands& photos)
    : doc_(doc), app_(app), selection_(selection), photos_(photos) {
  MapCommand(kAddByCoordinatesCommand, [this] {
    if (doc_.Users().GetLayerCount() > 0) AddPointByCoordinates();
  });
  // The command is offered only for a writable edit layer of points; the handler above checks
  // merely that some user layer exists.
  MapUpdate(kAddByCoordinatesCommand, [this](CommandUI& ui) {
    const UserLayerManager& users = doc_.Users();
    const KivData* edit = users.EditLayer();
    ui.Enable(!users.Layers().empty() && edit != nullptr && !users.IsEditLayerReadOnly() &&
              edit->GeometryKind() == kKindPoint);
  });
}

// 0 matches no case in the dispatchers, so without a view they run no pending operation.
int EditCommands::PendingOperation() const {
  return app_ != nullptr && app_->View() != nullptr ? app_->View()->ViewMode() : 0;
}

// --- Dispatchers --------------------------------------------------------------------------

void EditCommands::ApplyToSelection() {
  if (!doc_.Users().EditLayerHasSelection()) return;
  // Modes 30 and 31 fall to the default here, because they wait for the right click in
  // ApplyOnRightClick.
  switch (PendingOperation()) {
    case kModeDelete: DeleteSelection(); break;
    case kModeJoinLines: JoinSelectedLines(doc_); break;
    case kModeReverseLines: ReverseSelectedLines(doc_); break;
    case kModeMergePolygons: MergeSelectedPolygons(doc_); break;
    case kModeReleaseHoles: ReleaseHolesAndRegions(doc_); break;
    default: break;
  }
}

bool EditCommands::ApplyOnRightClick() {
  if (!doc_.Users().EditLayerHasSelection()) return false;
  // Regions and holes gather several clicks' selection: the right click runs them.
  switch (PendingOperation()) {
    // True says that the operation was run, not that it changed anything.
    case kModeRegionPolygons: RegionizeSelectedPolygons(doc_); return true;
    case kModeHolePolygons: CutHolesInSelectedPolygons(doc_); return true;
    default: return false;
  }
}

void EditCommands::OnFigureDrawn(int flags, int n, const FPOINT* points) {
  // The split tool runs without a pending operation: its line is known by the tool.
  CKivView* view = app_ != nullptr ? app_->View() : nullptr;
  // This branch returns even when the line is too short, so a figure of the split tool never
  // reaches the pending operation below.
  if (view != nullptr && view->Track()->ToolIndex() == tool::kSplitPol) {
    if (n >= 2 && points != nullptr) SplitPolygonsAlongLine(doc_, std::vector<FPOINT>(points, points + n));
    return;
  }
  switch (PendingOperation()) {
    case kModeAddLine: AddLineFromPoints(n, points); break;
    case kModeAddPolygon: AddPolygonFromPoints(n, points); break;
    case kModeSelectInPolygon:
      selection_.SelectInPolygon(flags, n, points);
      // Sent after the selection is made, so that it is the new one that goes out.
      if (app_ != nullptr && app_->Document() != nullptr) app_->Document()->Wayfold().SendSelectedKeywords();
      break;
    default: break;
  }
}

// --- Adding objects -------------------------------------------------------------------------

void EditCommands::AddPointAt(const FPOINT& point) {
  KivData* layer = doc_.Users().WritableEditLayer();
  if (layer == nullptr) return;
  // The layer's add calls give the new object's index, and 0 for nothing added; only a real
  // addition is finished as an edit.
  if (layer->AddPoint(point, nullptr) != 0) FinishEdit(doc_, *layer);
  // Also when nothing was added: the tool's mark at the point goes.
  RepaintEditLayer(doc_, {FRECT{point.x, point.y, point.x, point.y}});
}

int EditCommands::AddLineFromPoints(int n, const FPOINT* points) {
  KivData* layer = doc_.Users().WritableEditLayer();
  if (layer == nullptr || n < 2 || points == nullptr) return 0;
  const int index = layer->AddLine(n, points);
  if (index != 0) FinishEdit(doc_, *layer);
  return index;
}

int EditCommands::AddPolygonFromPoints(int n, const FPOINT* points) {
  KivData* layer = doc_.Users().WritableEditLayer();
  // points is a closed ring, so n counts the repeated first point too: a triangle arrives as 4.
  if (layer == nullptr || n < 3 || points == nullptr) return 0;
  const int index = layer->AddPolygon(n, points);
  if (index != 0) FinishEdit(doc_, *layer);
  return index;
}

void EditCommands::AddTextAt(const FPOINT& point) {
  KivData* layer = doc_.Users().WritableEditLayer();
  if (layer == nullptr) return;
  if (layer->AddText(point) != 0) FinishEdit(doc_, *layer);
}

int MakeCirclePoints(const FPOINT& centre, double radius, int vertices, std::vector<FPOINT>& out) {
  // Read once, so that the centre's interpretation and the conversion of the ring cannot disagree.
  const bool mercator = MercatorDisplayFlag();
  const ProjDistance circle(centre, mercator);
  const int n = circle.MakeCircle(radius, vertices, out);
  // out is emptied on failure, so the caller never sees a partial ring.
  if (n <= 0) {
    out.clear();
    return 0;
  }
  // The circle comes back in degrees even for a Mercator centre; it is converted in place to match
  // the display.
  if (mercator) LonLatArrayToMercator(out.data(), n);
  return n;
}

void EditCommands::AddCircle(const FPOINT& centre, double radius, int vertices) {
  KivData* layer = doc_.Users().WritableEditLayer();
  if (layer == nullptr) return;
  std::vector<FPOINT> points;
  const int n = MakeCirclePoints(centre, radius, vertices, points);
  if (n == 0) {
    platform::Ui().Warning(kUnsupportedRadius, true);
    RepaintEditLayer(doc_, {FRECT{centre.x, centre.y, centre.x, centre.y}});
    return;
  }
  // Stays 0 for a layer that is neither of lines nor of polygons: no edit is counted then, but the
  // circle's box is still repainted.
  int index = 0;
  if (layer->GeometryKind() == kKindLine) index = layer->AddLine(n, points.data());
  if (layer->GeometryKind() == kKindPolygon) index = layer->AddPolygon(n, points.data());
  if (index != 0) FinishEdit(doc_, *layer);
  RepaintEditLayer(doc_, {BoundsOf(points.data(), n)});
}

void EditCommands::AddPointByCoordinates() {
  if (doc_.Users().WritableEditLayer() == nullptr) return;
  // Without a view the dialog starts at 0, 0; with one, at the middle of the visible extent, so x
  // from 135 to 137 gives 136.
  FPOINT start{};
  CKivView* view = app_ != nullptr ? app_->View() : nullptr;
  if (view != nullptr) {
    FRECT extent{};
    view->GetViewExtent(extent);
    start = {(extent.xmin + extent.xmax) / 2.0, (extent.ymin + extent.ymax) / 2.0};
    // The temporary copy keeps the input apart from the output, which is the same variable.
    if (MercatorDisplayFlag()) MercatorToLonLat(FPOINT(start), start);
  }
  CCoordDlg dialog(kAddPointTitle, start, coordDecimal_, kCoordDialogNoMarker,
                   app_ != nullptr ? app_->MainWindow() : nullptr);
  if (dialog.exec() != QDialog::Accepted) return;
  // Kept only after OK; a cancelled dialog does not change the form offered next time.
  coordDecimal_ = dialog.GetDecimal();
  FPOINT point = dialog.GetPoint();
  // The dialog works in degrees, AddPointAt in display coordinates.
  if (MercatorDisplayFlag()) LonLatToMercator(FPOINT(point), point);
  AddPointAt(point);
}

std::vector<FPOINT> EditCommands::MakeRectangleRing(const FPOINT& a, const FPOINT& b, double length,
                                               double width) {
  const bool mercator = MercatorDisplayFlag();
  FPOINT base[2] = {a, b};
  if (mercator) MercatorArrayToLonLat(base, 2);
  // The projection takes its origin in radians but the points in degrees, so only the origin is
  // scaled. Taking the middle of the base line keeps the plane's distortion small around the
  // rectangle.
  const FPOINT origin{(base[0].x + base[1].x) / 2.0 * kDegToRad,
                      (base[0].y + base[1].y) / 2.0 * kDegToRad};
  LonLatToLocalTm(base, 2, origin, kRectangleEllipsoid);
  // b gives only the direction; the size comes from length and width. With b due east of a, the
  // angle is 0, d is (1, 0) and r is (0, -1): for 100 by 50 the corners are p, p + (100, 0), p +
  // (100, -50) and p + (0, -50). If a and b coincide, atan2(0, 0) is 0 and the rectangle runs
  // east.
  const double angle = std::atan2(base[1].y - base[0].y, base[1].x - base[0].x);
  // Along the base line, and a quarter turn clockwise from it: the rectangle lies to the
  // right of the direction from the first point to the second.
  const FPOINT d{std::cos(angle), std::sin(angle)};
  const FPOINT r{std::sin(angle), -std::cos(angle)};
  const FPOINT& p = base[0];
  std::vector<FPOINT> ring = {
      p,
      {p.x + length * d.x, p.y + length * d.y},
      {p.x + length * d.x + width * r.x, p.y + length * d.y + width * r.y},
      {p.x + width * r.x, p.y + width * r.y},
      p,
  };
  // The way back must use the same origin and ellipsoid as the way in, or the ring would be
  // shifted.
  LocalTmToLonLat(ring.data(), kRectanglePoints, origin, kRectangleEllipsoid);
  if (mercator) LonLatArrayToMercator(ring.data(), kRectanglePoints);
  // The first corner is the clicked point itself, not its trip through the plane.
  ring.front() = ring.back() = a;
  return ring;
}

int EditCommands::AddRectangle(const FPOINT& a, const FPOINT& b) {
  KivData* layer = doc_.Users().WritableEditLayer();
  if (layer == nullptr) return 0;
  CAddRectDlg dialog(rectLength_, rectWidth_, app_ != nullptr ? app_->MainWindow() : nullptr);
  if (dialog.exec() != QDialog::Accepted) return 0;
  // The texts are kept whole for the next rectangle: any text the dialog accepted is a
  // size, however many digits it carries.
  rectLength_ = dialog.LengthText();
  rectWidth_ = dialog.WidthText();
  // The dialog's texts become numbers only here, while the members keep them as typed.
  const std::vector<FPOINT> ring =
      MakeRectangleRing(a, b, LeadingDecimal(rectLength_), LeadingDecimal(rectWidth_));
  const bool lineLayer = layer->GeometryKind() == kKindLine;
  const int index = lineLayer ? layer->AddLine(kRectanglePoints, ring.data())
                              : layer->AddPolygon(kRectanglePoints, ring.data());
  if (index == 0) return 0;
  layer->AddEdits(1);
  // Cleared first because the next step toggles: an object already selected would otherwise be
  // switched off.
  layer->DeselectAllAndRedraw();
  // The new object itself is selected: on a polygon layer the polygon (with its boundary
  // line), not whatever line happens to carry the polygon's number.
  layer->ToggleSelection(lineLayer ? kKindLine : kKindPolygon, index);
  // Refreshed after the selection is set, so that the data windows find the new object selected.
  layer->RefreshDataWindows(nullptr);
  layer->CalcExtent();
  // The title's notification refreshes the display-items panel as well.
  doc_.Notify(DocCommandHost::kChangeTitle, FRECT{});
  RepaintEditLayer(doc_, {BoundsOf(ring.data(), kRectanglePoints)});
  return index;
}

// --- Editing the selection --------------------------------------------------------------------

void EditCommands::TransformSelection(const std::function<void(KivData&)>& transform) {
  KivData* layer = doc_.Users().WritableEditLayer();
  if (layer == nullptr) return;
  // Noted before the transform, since ResetStates may clear the selection and LeadersFollowEdit
  // still needs to know which objects changed.
  std::vector<int> selected;
  if (layer->GetSelectedIndices(selected) == 0) return;
  transform(*layer);
  if (doc_.Environment().notDeselect == 0) layer->ResetStates();
  FinishEdit(doc_, *layer);
  // No boxes are gathered here, unlike in copying and deleting: the whole layer image is made
  // stale and redrawn.
  doc_.SetLayerImageStale();
  doc_.Notify(DocCommandHost::kChangeLayers, FRECT{});
  LeadersFollowEdit(doc_, *layer, selected);
}

// The lambda runs before TransformSelection returns, so its captures by reference stay valid;
// scaling and rotating rely on the same.
void EditCommands::MoveSelection(double dx, double dy) {
  TransformSelection([&](KivData& layer) { layer.MoveSelected(dx, dy); });
}

void EditCommands::ScaleSelection(const FPOINT& origin, double fx, double fy) {
  TransformSelection([&](KivData& layer) { layer.ScaleSelected(origin, fx, fy); });
}

void EditCommands::RotateSelection(const FPOINT& origin, double radians) {
  TransformSelection([&](KivData& layer) { layer.RotateSelected(origin, radians); });
}

void EditCommands::CopySelection(double dx, double dy) {
  KivData* layer = doc_.Users().WritableEditLayer();
  if (layer == nullptr) return;
  std::vector<FRECT> rects;
  layer->CollectObjectRects(rects, kStateSelected);
  // The first gathering also serves as the test for a selection: with no boxes, nothing is
  // duplicated.
  if (rects.empty()) return;
  layer->DuplicateSelected(dx, dy);
  // Asked again after duplicating and before ResetStates, which clears the very state these boxes
  // are found by.
  layer->CollectObjectRects(rects, kStateSelected);
  layer->AddEdits(1);
  layer->CalcExtent();
  // Copies never stay selected, whatever the setting says for moves.
  layer->ResetStates();
  layer->RefreshDataWindows(nullptr);
  doc_.Notify(DocCommandHost::kChangeTitle, FRECT{});
  RepaintEditLayer(doc_, rects);
}

bool EditCommands::DeleteSelection() {
  if (!doc_.Users().EditLayerHasSelection()) return false;
  KivData* layer = doc_.Users().WritableEditLayer();
  if (layer == nullptr) return false;
  // Both the indices and the boxes must be read before DeleteSelected: afterwards the objects are
  // gone, yet the repaint needs where they were and LeadersFollowEdit which they were.
  std::vector<int> selected;
  if (layer->GetSelectedIndices(selected) == 0) return false;
  std::vector<FRECT> rects;
  layer->CollectObjectRects(rects, kStateSelected);
  layer->DeleteSelected(true);
  // An emptied layer keeps the extent it had, so that the view has somewhere to go.
  FinishEdit(doc_, *layer, layer->GetTotalObjectCount() != 0);
  RepaintEditLayer(doc_, rects);
  LeadersFollowEdit(doc_, *layer, selected);
  return true;
}

KivData* EditCommands::CreateLayerFromSelection(KivData* source, const std::string& path) {
  return doc_.Users().CreateLayerFromSelection(source, path);
}

// --- Dropped images ------------------------------------------------------------------------

void EditCommands::AddDroppedImages(const std::vector<std::string>& paths, const QPoint& screenPoint) {
  CKivView* view = app_ != nullptr ? app_->View() : nullptr;
  FPOINT at{};
  if (view == nullptr || paths.empty() || !view->ScreenToWorld(screenPoint, at)) return;
  // Only an empty layer list gets a new layer. It must exist before the edit layer is fetched
  // below.
  if (doc_.Users().Layers().empty()) {
    doc_.Users().CreateUserLayer(kUntitledLayer, kDataKindGen, kKindPoint, 0);
  }
  KivData* layer = doc_.Users().EditLayer();
  if (layer == nullptr || doc_.Users().IsEditLayerReadOnly()) return;
  if (layer->GeometryKind() != kKindPoint) {
    ShowWarning("%s", kNotPointLayer);
    return;
  }
  if (doc_.Users().IsEditLayerGraphShown()) {
    ShowWarning("%s", kGraphsShown);
    return;
  }
  // A photo whose Exif holds a position goes to the photo import, which places it there;
  // every other image takes the drop position.
  bool added = false;
  std::vector<std::string> photos;
  for (const std::string& path : paths) {
    ExifInfo exif;
    // Success here means the photo import takes the file; a file that cannot be read this way is
    // treated as a plain image.
    if (exif.ReadJpeg(path) == kResultSuccess) {
      photos.push_back(path);
      continue;
    }
    // An image the layer does not take is passed over and the rest are still tried.
    if (layer->AddPoint(at, &path) == 0) continue;
    added = true;
    // Counted per image, so three images added make three edits.
    layer->AddEdits(1);
    doc_.SetLastFolder(DocCommandHost::kFolderCamera, GetFolderPart(path));
  }
  if (!photos.empty() && photos_.ImportGeotaggedJpegs(photos)) return;
  if (!added) return;
  layer->RefreshDataWindows(nullptr);
  layer->CalcExtent();
  doc_.Notify(DocCommandHost::kChangeTitle, FRECT{});
  // The images added here share the drop position, so one box without width or height stands for
  // them all.
  RepaintEditLayer(doc_, {FRECT{at.x, at.y, at.x, at.y}});
}
