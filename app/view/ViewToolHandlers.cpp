// The map view's side of the select, drawing, circle and measuring tools: what they hand to
// the document, the snapping of their points and the switches of one operation from tool to
// tool.
#include "app/view/ViewToolHandlers.h"

#include <string>
#include <vector>

#include "app/document/CKivDoc.h"
#include "app/commands/EditCommands.h"
#include "app/commands/SelectionCommands.h"
#include "app/document/UserLayerManager.h"
#include "app/view/ViewCommandHost.h"
#include "app/commands/ViewWebCommands.h"
#include "app/commands/WayfoldCommands.h"
#include "common/ProjDistance.h"
#include "layers/KivData.h"
#include "tools/ToolTable.h"
#include "tools/VcTrack.h"

namespace {

// World units are Web Mercator metres: the form of the view's transform.
bool WebMercatorOf(const ViewCommandHost& view) {
  // Without a tool manager the answer is false, and the measuring methods below then compute with
  // that.
  return view.Track() != nullptr && view.Track()->WebMercator();
}

}  // namespace

void ViewToolHandlers::SelectAtPoint(unsigned flags, const FPOINT& point) {
  CKivDoc* doc = view_.GetDocument();
  if (doc == nullptr) return;
  doc->Selection().SelectAtPoint(static_cast<int>(flags), point);
  // Sent after the selection has changed, so that the keywords are those of the new selection.
  // SelectInRect keeps the same order.
  doc->Wayfold().SendSelectedKeywords();
}

void ViewToolHandlers::SelectInRect(unsigned flags, const FPOINT& a, const FPOINT& b) {
  CKivDoc* doc = view_.GetDocument();
  if (doc == nullptr) return;
  doc->Selection().SelectInRect(static_cast<int>(flags), a, b);
  doc->Wayfold().SendSelectedKeywords();
}

void ViewToolHandlers::StandardToolClick(const FPOINT& point) {
  CKivDoc* doc = view_.GetDocument();
  // The web map is offered the click first. When it takes the click, the selection does not get
  // it, so one click does not do both.
  if (OpenWebMapAt(view_, point)) return;
  if (doc != nullptr) doc->Selection().OnStandardToolClick(point);
}

bool ViewToolHandlers::EditLayerHasSelection() const {
  CKivDoc* doc = view_.GetDocument();
  return doc != nullptr && doc->Users().EditLayerHasSelection();
}

// Asks the edit layer alone; a selected object of another layer at this point does not count.
bool ViewToolHandlers::IsSelectedAt(const FPOINT& point) const {
  CKivDoc* doc = view_.GetDocument();
  if (doc == nullptr) return false;
  KivData* edit = doc->Users().EditLayer();
  return edit != nullptr && edit->IsSelectedAt(point);
}

// The switches inside one operation keep its pending operation.
void ViewToolHandlers::StartMoveTool() {
  VcTrack* track = view_.Track();
  // Without a tool manager the prompt is left alone too, so it does not announce a tool that was
  // not set. The other Start methods do the same.
  if (track == nullptr) return;
  track->SetTool(tool::kMoveObj);
  view_.ShowPrompt("図形データを移動またはコピーします。コピーは［Ctrl］キーを押しながらドラッグします。");
}

void ViewToolHandlers::StartTextRotateTool() {
  VcTrack* track = view_.Track();
  if (track == nullptr) return;
  track->SetTool(tool::kRotTxt);
  view_.ShowPrompt("注記データを回転します。");
}

int ViewToolHandlers::SnapWorldPoint(FPOINT& point) {
  CKivDoc* doc = view_.GetDocument();
  // The same SnapPoint serves ViewReshape::SnapWorldPointExcept, which passes the dragged line and
  // vertex where zeros stand here. The point may be changed in place.
  return doc != nullptr ? doc->Selection().SnapPoint(&point, 0, 0) : 0;
}

void ViewToolHandlers::StartScaleTool() {
  VcTrack* track = view_.Track();
  if (track == nullptr) return;
  track->SetTool(tool::kZoomObj);
  view_.ShowPrompt("線・面データを拡大・縮小します。");
}

void ViewToolHandlers::StartRotateTool() {
  VcTrack* track = view_.Track();
  if (track == nullptr) return;
  track->SetTool(tool::kRotObj);
  view_.ShowPrompt("図形データを回転します。");
}

void ViewToolHandlers::SelectByInfoWindows(unsigned flags, const std::vector<FPOINT>& outline) {
  CKivDoc* doc = view_.GetDocument();
  if (doc != nullptr) {
    // The outline goes on as a count and a pointer into the caller's vector, even when it is
    // empty; the figure methods below drop empty input instead.
    doc->Selection().SelectByInfoWindows(static_cast<int>(flags), static_cast<int>(outline.size()),
                                     outline.data());
  }
}

int ViewToolHandlers::SelectByDistance(unsigned flags, const FPOINT& centre, double radius,
                                       bool allLayers, std::vector<FPOINT>& circle) {
  CKivDoc* doc = view_.GetDocument();
  // Here -1 means that there is no document, and circle is left untouched.
  if (doc == nullptr) return -1;
  return doc->Selection().SelectByDistance(static_cast<int>(flags), centre, radius, allLayers, circle);
}

void ViewToolHandlers::ApplyToSelection() {
  CKivDoc* doc = view_.GetDocument();
  if (doc != nullptr) doc->Edit().ApplyToSelection();
}

// The result is the edit command's own answer; without a document it is false, as when nothing was
// applied.
bool ViewToolHandlers::ApplyOnRightClick() {
  CKivDoc* doc = view_.GetDocument();
  return doc != nullptr && doc->Edit().ApplyOnRightClick();
}

void ViewToolHandlers::AddPointAt(const FPOINT& point) {
  CKivDoc* doc = view_.GetDocument();
  if (doc != nullptr) doc->Edit().AddPointAt(point);
}

void ViewToolHandlers::AddTextAt(const FPOINT& point) {
  CKivDoc* doc = view_.GetDocument();
  if (doc != nullptr) doc->Edit().AddTextAt(point);
}

void ViewToolHandlers::OnFigureDrawn(unsigned flags, const std::vector<FPOINT>& points) {
  CKivDoc* doc = view_.GetDocument();
  // An empty figure stops here, so the edit commands get a count of at least one and a pointer to
  // real points. The line and polygon methods guard in the same way.
  if (doc == nullptr || points.empty()) return;
  doc->Edit().OnFigureDrawn(static_cast<int>(flags), static_cast<int>(points.size()), points.data());
}

void ViewToolHandlers::AddLineFromPoints(const std::vector<FPOINT>& points) {
  CKivDoc* doc = view_.GetDocument();
  if (doc != nullptr && !points.empty()) {
    doc->Edit().AddLineFromPoints(static_cast<int>(points.size()), points.data());
  }
}

void ViewToolHandlers::AddPolygonFromPoints(const std::vector<FPOINT>& ring) {
  CKivDoc* doc = view_.GetDocument();
  if (doc != nullptr && !ring.empty()) {
    doc->Edit().AddPolygonFromPoints(static_cast<int>(ring.size()), ring.data());
  }
}

void ViewToolHandlers::AddRectangle(const FPOINT& a, const FPOINT& b) {
  CKivDoc* doc = view_.GetDocument();
  if (doc != nullptr) doc->Edit().AddRectangle(a, b);
}

int ViewToolHandlers::MakeCirclePoints(const FPOINT& centre, double radius, int vertices,
                                       std::vector<FPOINT>& out) {
  // The leading :: is essential: the plain name would find this method, which takes the same
  // arguments, and it would call itself without end. No document is needed, as the points are just
  // computed into out.
  return ::MakeCirclePoints(centre, radius, vertices, out);
}

// Hands over centre, radius and vertex count, not the points of MakeCirclePoints, so making the
// outline is left to the edit command.
void ViewToolHandlers::AddCircle(const FPOINT& centre, double radius, int vertices) {
  CKivDoc* doc = view_.GetDocument();
  if (doc != nullptr) doc->Edit().AddCircle(centre, radius, vertices);
}

void ViewToolHandlers::StartCircleRadiusTool() {
  VcTrack* track = view_.Track();
  if (track == nullptr) return;
  track->SetTool(tool::kCircle2);
  view_.ShowPrompt("等距離円データを作成します。");
}

// The text is formatted from the very number returned, so the two agree. The transform's form
// decides how the world units are turned into metres on the ground.
double ViewToolHandlers::MeasureLengthText(const std::vector<FPOINT>& points, std::string& text) const {
  const double metres =
      PolylineLength(points.data(), static_cast<int>(points.size()), WebMercatorOf(view_));
  text = FormatDistance(metres);
  return metres;
}

double ViewToolHandlers::MeasureAreaText(const std::vector<FPOINT>& points, std::string& text) const {
  // The ring goes on as the tool gave it; no closing point is added here.
  const double area =
      GeodeticPolygonArea(points.data(), static_cast<int>(points.size()), WebMercatorOf(view_));
  text = FormatArea(area);
  return area;
}
