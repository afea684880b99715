// The document's edit operations behind the mouse tools: the dispatchers of the view's
// pending operation, the object operations on the edit layer with their shared tail
// (count, extent, data windows, title, repaint), circles, rectangles, points typed as
// coordinates, and new layers made from a selection.
#include <QDialog>
#include <QMainWindow>

#include <algorithm>
#include <cmath>
#include <string>
#include <functional>
#include <vector>

#include "app/CKivApp.h"
#include "app/CKivDoc.h"
#include "app/CKivView.h"
#include "app/CLayerDispDlg.h"
#include "app/UserLayerManager.h"
#include "common/GeoConstants.h"
#include "common/MercatorDisplay.h"
#include "common/PointArray.h"
#include "common/ProjDistance.h"
#include "common/ProjGK.h"
#include "common/WebMercator.h"
#include "draw/controls/ui/CCoordDlg.h"
#include "layers/Gen.h"
#include "layers/GenRecords.h"
#include "layers/KivData.h"
#include "platform/UiServices.h"
#include "tools/CAddRectDlg.h"

namespace {

constexpr int kAddByCoordinatesCommand = 32795;

// Pending operations the dispatchers act on.
constexpr int kModeDelete = 3;
constexpr int kModeJoinLines = 14;
constexpr int kModeReverseLines = 26;
constexpr int kModeAddLine = 10;
constexpr int kModeAddPolygon = 11;
constexpr int kModeSelectInPolygon = 52;

constexpr const char* kUnsupportedRadius = "この基点に対してサポート外の半径です。";
constexpr const char* kAddPointTitle = "点データの追加";
// The coordinate dialog's marker value that hides its marker box.
constexpr int kCoordDialogNoMarker = 2;
// The rectangle's plane: a transverse Mercator on this ellipsoid about the base line's middle.
constexpr const char* kRectangleEllipsoid = "GRS80";
constexpr int kRectanglePoints = 5;

}  // namespace

void CKivDoc::MapEditCommands() {
  MapCommand(kAddByCoordinatesCommand, [this] {
    if (users_->GetLayerCount() > 0) AddPointByCoordinates();
  });
  MapUpdate(kAddByCoordinatesCommand, [this](CommandUI& ui) {
    const KivData* edit = users_->EditLayer();
    ui.Enable(!users_->Layers().empty() && edit != nullptr && !users_->IsEditLayerReadOnly() &&
              edit->GeometryKind() == kKindPoint);
  });
}

// --- The shared tail ----------------------------------------------------------------------

namespace {

int PendingOperation(CKivApp* app) {
  return app != nullptr && app->View() != nullptr ? app->View()->ViewMode() : 0;
}

}  // namespace

void CKivDoc::FinishEdit(KivData& layer, bool extent) {
  layer.AddEdits(1);
  if (extent) layer.CalcExtent();
  layer.RefreshDataWindows(nullptr);
  UpdateTitle();
}

void CKivDoc::RepaintEditLayer(const std::vector<FRECT>& rects) {
  SetLayerImageStale();
  const KivData* edit = users_->EditLayer();
  if (edit != nullptr && CKivView::NeedsFullRedraw(*edit)) {
    emit DocumentChanged(kChangeLayers, FRECT{});
    return;
  }
  for (const FRECT& r : rects) emit DocumentChanged(kChangeEditLayerObjects, r);
}

bool CKivDoc::EditLayerHasSelection() const { return users_->EditLayerHasSelection(); }

// --- Dispatchers --------------------------------------------------------------------------

void CKivDoc::ApplyToSelection() {
  if (!EditLayerHasSelection()) return;
  // Merging polygons and releasing holes join this dispatch with the layer operations
  // they run.
  switch (PendingOperation(app_)) {
    case kModeDelete: DeleteSelection(); break;
    case kModeJoinLines: JoinSelectedLines(); break;
    case kModeReverseLines: ReverseSelectedLines(); break;
    default: break;
  }
}

bool CKivDoc::ApplyOnRightClick() {
  if (!EditLayerHasSelection()) return false;
  // The region and hole operations of polygons answer here once the layer has them; until
  // then the right click ends the command.
  return false;
}

void CKivDoc::OnFigureDrawn(int flags, int n, const FPOINT* points) {
  switch (PendingOperation(app_)) {
    case kModeAddLine: AddLineFromPoints(n, points); break;
    case kModeAddPolygon: AddPolygonFromPoints(n, points); break;
    case kModeSelectInPolygon: SelectInPolygon(flags, n, points); break;
    default: break;
  }
}

// --- Adding objects -------------------------------------------------------------------------

void CKivDoc::AddPointAt(const FPOINT& point) {
  KivData* layer = users_->WritableEditLayer();
  if (layer == nullptr) return;
  if (layer->AddPoint(point, nullptr) != 0) FinishEdit(*layer);
  // Also when nothing was added: the tool's mark at the point goes.
  RepaintEditLayer({FRECT{point.x, point.y, point.x, point.y}});
}

int CKivDoc::AddLineFromPoints(int n, const FPOINT* points) {
  KivData* layer = users_->WritableEditLayer();
  if (layer == nullptr || n < 2 || points == nullptr) return 0;
  const int index = layer->AddLine(n, points);
  if (index != 0) FinishEdit(*layer);
  return index;
}

int CKivDoc::AddPolygonFromPoints(int n, const FPOINT* points) {
  KivData* layer = users_->WritableEditLayer();
  if (layer == nullptr || n < 3 || points == nullptr) return 0;
  const int index = layer->AddPolygon(n, points);
  if (index != 0) FinishEdit(*layer);
  return index;
}

void CKivDoc::AddTextAt(const FPOINT& point) {
  KivData* layer = users_->WritableEditLayer();
  if (layer == nullptr) return;
  if (layer->AddText(point) != 0) FinishEdit(*layer);
}

int CKivDoc::MakeCirclePoints(const FPOINT& centre, double radius, int vertices,
                              std::vector<FPOINT>& out) const {
  const bool mercator = MercatorDisplayFlag();
  const ProjDistance circle(centre, mercator);
  const int n = circle.MakeCircle(radius, vertices, out);
  if (n <= 0) {
    out.clear();
    return 0;
  }
  if (mercator) LonLatArrayToMercator(out.data(), n);
  return n;
}

void CKivDoc::AddCircle(const FPOINT& centre, double radius, int vertices) {
  KivData* layer = users_->WritableEditLayer();
  if (layer == nullptr) return;
  std::vector<FPOINT> points;
  const int n = MakeCirclePoints(centre, radius, vertices, points);
  if (n == 0) {
    platform::Ui().Warning(kUnsupportedRadius, true);
    RepaintEditLayer({FRECT{centre.x, centre.y, centre.x, centre.y}});
    return;
  }
  int index = 0;
  if (layer->GeometryKind() == kKindLine) index = layer->AddLine(n, points.data());
  if (layer->GeometryKind() == kKindPolygon) index = layer->AddPolygon(n, points.data());
  if (index != 0) FinishEdit(*layer);
  RepaintEditLayer({BoundsOf(points.data(), n)});
}

void CKivDoc::AddPointByCoordinates() {
  if (users_->WritableEditLayer() == nullptr) return;
  FPOINT start{};
  CKivView* view = app_ != nullptr ? app_->View() : nullptr;
  if (view != nullptr) {
    FRECT extent{};
    view->GetViewExtent(extent);
    start = {(extent.xmin + extent.xmax) / 2.0, (extent.ymin + extent.ymax) / 2.0};
    if (MercatorDisplayFlag()) MercatorToLonLat(FPOINT(start), start);
  }
  CCoordDlg dialog(kAddPointTitle, start, coordDecimal_, kCoordDialogNoMarker,
                   app_ != nullptr ? app_->MainWindow() : nullptr);
  if (dialog.exec() != QDialog::Accepted) return;
  coordDecimal_ = dialog.GetDecimal();
  FPOINT point = dialog.GetPoint();
  if (MercatorDisplayFlag()) LonLatToMercator(FPOINT(point), point);
  AddPointAt(point);
}

std::vector<FPOINT> CKivDoc::MakeRectangleRing(const FPOINT& a, const FPOINT& b, double length,
                                               double width) {
  const bool mercator = MercatorDisplayFlag();
  FPOINT base[2] = {a, b};
  if (mercator) MercatorArrayToLonLat(base, 2);
  const FPOINT origin{(base[0].x + base[1].x) / 2.0 * kDegToRad,
                      (base[0].y + base[1].y) / 2.0 * kDegToRad};
  LonLatToLocalTm(base, 2, origin, kRectangleEllipsoid);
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
  LocalTmToLonLat(ring.data(), kRectanglePoints, origin, kRectangleEllipsoid);
  if (mercator) LonLatArrayToMercator(ring.data(), kRectanglePoints);
  // The first corner is the clicked point itself, not its trip through the plane.
  ring.front() = ring.back() = a;
  return ring;
}

int CKivDoc::AddRectangle(const FPOINT& a, const FPOINT& b) {
  KivData* layer = users_->WritableEditLayer();
  if (layer == nullptr) return 0;
  CAddRectDlg dialog(rectLength_, rectWidth_, app_ != nullptr ? app_->MainWindow() : nullptr);
  if (dialog.exec() != QDialog::Accepted) return 0;
  // The texts are kept whole for the next rectangle: any text the dialog accepted is a
  // size, however many digits it carries.
  rectLength_ = dialog.LengthText();
  rectWidth_ = dialog.WidthText();
  const std::vector<FPOINT> ring =
      MakeRectangleRing(a, b, LeadingDecimal(rectLength_), LeadingDecimal(rectWidth_));
  const bool lineLayer = layer->GeometryKind() == kKindLine;
  const int index = lineLayer ? layer->AddLine(kRectanglePoints, ring.data())
                              : layer->AddPolygon(kRectanglePoints, ring.data());
  if (index == 0) return 0;
  layer->AddEdits(1);
  layer->DeselectAllAndRedraw();
  // The new object itself is selected: on a polygon layer the polygon (with its boundary
  // line), not whatever line happens to carry the polygon's number.
  layer->ToggleSelection(lineLayer ? kKindLine : kKindPolygon, index);
  layer->RefreshDataWindows(nullptr);
  layer->CalcExtent();
  UpdateTitle();
  if (layerPanel_ != nullptr && layerPanel_->isVisible()) layerPanel_->Refresh();
  RepaintEditLayer({BoundsOf(ring.data(), kRectanglePoints)});
  return index;
}

// --- Editing the selection --------------------------------------------------------------------

void CKivDoc::TransformSelection(const std::function<void(KivData&)>& transform) {
  KivData* layer = users_->WritableEditLayer();
  if (layer == nullptr) return;
  std::vector<int> selected;
  if (layer->GetSelectedIndices(selected) == 0) return;
  transform(*layer);
  if (Environment().notDeselect == 0) layer->ResetStates();
  FinishEdit(*layer);
  SetLayerImageStale();
  emit DocumentChanged(kChangeLayers, FRECT{});
}

void CKivDoc::MoveSelection(double dx, double dy) {
  TransformSelection([&](KivData& layer) { layer.MoveSelected(dx, dy); });
}

void CKivDoc::ScaleSelection(const FPOINT& origin, double fx, double fy) {
  TransformSelection([&](KivData& layer) { layer.ScaleSelected(origin, fx, fy); });
}

void CKivDoc::RotateSelection(const FPOINT& origin, double radians) {
  TransformSelection([&](KivData& layer) { layer.RotateSelected(origin, radians); });
}

void CKivDoc::CopySelection(double dx, double dy) {
  KivData* layer = users_->WritableEditLayer();
  if (layer == nullptr) return;
  std::vector<FRECT> rects;
  layer->CollectObjectRects(rects, kStateSelected);
  if (rects.empty()) return;
  layer->DuplicateSelected(dx, dy);
  layer->CollectObjectRects(rects, kStateSelected);
  layer->AddEdits(1);
  layer->CalcExtent();
  // Copies never stay selected, whatever the setting says for moves.
  layer->ResetStates();
  layer->RefreshDataWindows(nullptr);
  UpdateTitle();
  RepaintEditLayer(rects);
}

bool CKivDoc::DeleteSelection() {
  if (!EditLayerHasSelection()) return false;
  KivData* layer = users_->WritableEditLayer();
  if (layer == nullptr) return false;
  std::vector<int> selected;
  if (layer->GetSelectedIndices(selected) == 0) return false;
  std::vector<FRECT> rects;
  layer->CollectObjectRects(rects, kStateSelected);
  layer->DeleteSelected(true);
  // An emptied layer keeps the extent it had, so that the view has somewhere to go.
  FinishEdit(*layer, layer->GetTotalObjectCount() != 0);
  RepaintEditLayer(rects);
  return true;
}

KivData* CKivDoc::CreateLayerFromSelection(KivData* source, const std::string& path) {
  return users_->CreateLayerFromSelection(source, path);
}
