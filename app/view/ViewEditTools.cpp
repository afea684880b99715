// What the view gives the transform tools and the extend/trim tool: the selection's
// outline and vertices of the edit layer, the document operations they end in, the
// "continuousExec" setting and the command sent again after an operation.
#include "app/view/ViewEditTools.h"

#include <QDialog>
#include <QImage>
#include <QMainWindow>
#include <QPoint>
#include <QRect>

#include <algorithm>
#include <vector>

#include "app/AppSettings.h"
#include "app/CKivApp.h"
#include "app/document/CKivDoc.h"
#include "app/commands/EditCommands.h"
#include "app/commands/LineOpCommands.h"
#include "app/document/UserLayerManager.h"
#include "app/view/ViewCommandHost.h"
#include "app/commands/ViewEditToolCommands.h"
#include "draw/GenDraw.h"
#include "layers/Gen.h"
#include "layers/KivData.h"
#include "platform/Dc.h"
#include "tools/CToolShapeDlg.h"
#include "tools/VcTrack.h"

namespace {

// Folds a missing document into a null result, so the callers need one null test for both the
// document and the layer.
KivData* EditLayerOf(CKivDoc* doc) { return doc != nullptr ? doc->Users().EditLayer() : nullptr; }

}  // namespace

// Without an edit layer the points stay as the caller passed them.
void ViewEditTools::CollectSelectedGeometry(std::vector<FPOINT>& points) const {
  if (KivData* edit = EditLayerOf(view_.GetDocument())) edit->CollectSelectedGeometry(points);
}

// False also stands for a missing edit layer, and vertex is then left unwritten.
bool ViewEditTools::NearestSelectedVertex(const FPOINT& point, FPOINT& vertex) const {
  KivData* edit = EditLayerOf(view_.GetDocument());
  return edit != nullptr && edit->NearestSelectedVertex(point, vertex);
}

// This and the three transforms below go through the document's edit commands instead of changing
// the layer here; without a document they do nothing.
void ViewEditTools::MoveSelection(double dx, double dy) {
  if (CKivDoc* doc = view_.GetDocument()) doc->Edit().MoveSelection(dx, dy);
}

void ViewEditTools::CopySelection(double dx, double dy) {
  if (CKivDoc* doc = view_.GetDocument()) doc->Edit().CopySelection(dx, dy);
}

void ViewEditTools::ScaleSelection(const FPOINT& origin, double fx, double fy) {
  if (CKivDoc* doc = view_.GetDocument()) doc->Edit().ScaleSelection(origin, fx, fy);
}

void ViewEditTools::RotateSelection(const FPOINT& origin, double radians) {
  if (CKivDoc* doc = view_.GetDocument()) doc->Edit().RotateSelection(origin, radians);
}

void ViewEditTools::RepeatCommand(int command) { RunEditToolCommand(view_, command); }

// Works only on an edit layer that is a Gen of line geometry. For any other the result is 0 and
// both lists keep what the caller had in them.
int ViewEditTools::FindLineEndsInArea(const FRECT& area, std::vector<int>& lines, std::vector<int>& ends) {
  auto* edit = dynamic_cast<Gen*>(EditLayerOf(view_.GetDocument()));
  if (edit == nullptr || edit->GeometryKind() != kKindLine) return 0;
  return edit->FindLineEndsInArea(area, lines, ends);
}

// The line number comes back twice, as the result and in line, while FindNearestNode fills in end.
// On an edit layer without line geometry neither reference is written, so the caller has to test
// the result for 0 before using them.
int ViewEditTools::FindNearestLineEnd(const FPOINT& point, int& line, int& end) {
  auto* edit = dynamic_cast<Gen*>(EditLayerOf(view_.GetDocument()));
  if (edit == nullptr || edit->GeometryKind() != kKindLine) return 0;
  line = edit->FindNearestNode(point, end);
  return line;
}

void ViewEditTools::ToggleLines(const std::vector<int>& lines) {
  KivData* edit = EditLayerOf(view_.GetDocument());
  if (edit == nullptr || lines.empty()) return;
  edit->ToggleSelectionList(kKindLine, lines);
  // One repaint request after the whole list has been toggled; an empty list has already returned
  // and asks for none.
  edit->RedrawSelectionChange(nullptr);
}

bool ViewEditTools::ExtendTrimAtPoint(const std::vector<int>& lines, const std::vector<int>& ends,
                                      const FPOINT& point) {
  CKivDoc* doc = view_.GetDocument();
  // The leading :: reaches the free function that takes the document. Without it the name would
  // find this method, whose parameters do not fit the call.
  return doc != nullptr && ::ExtendTrimAtPoint(*doc, lines, ends, point);
}

void ViewEditTools::DeselectEditLayer() {
  if (CKivDoc* doc = view_.GetDocument()) ::DeselectEditLayer(*doc);
}

// --- The join tool ------------------------------------------------------------------------------

namespace {

// A node selection of the edit layer stands alone: the other user layers let go of theirs.
void ClearOtherLayers(CKivDoc* doc, const KivData* edit) {
  // doc must not be null here: the callers come this far only with an edit layer, which they got
  // from that document. The edit layer is told apart by its address, and layers of a user group
  // kind are passed over.
  for (const auto& layer : doc->Users().Layers()) {
    if (layer.get() != edit && !CKivDoc::IsUserGroupKind(layer->DataKind())) {
      layer->DeselectAllAndRedraw();
    }
  }
}

}  // namespace

bool ViewEditTools::IsEditLayerSelectableNow() const {
  const KivData* edit = EditLayerOf(view_.GetDocument());
  return edit != nullptr && edit->IsSelectableNow();
}

void ViewEditTools::SelectEditLayerNodesInRect(unsigned flags, const FPOINT& a, const FPOINT& b) {
  KivData* edit = EditLayerOf(view_.GetDocument());
  if (edit == nullptr) return;
  // The drag may run in any direction, so the corners are sorted first: a = (5, 2) and b = (1, 8)
  // give 1, 2, 5, 8.
  const FRECT area{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
  edit->SelectInArea(static_cast<int>(flags), area, kKindNode);
  // Runs after each selection by rectangle, even when no node lay inside it.
  ClearOtherLayers(view_.GetDocument(), edit);
}

void ViewEditTools::SelectEditLayerNodeAtPoint(unsigned flags, const FPOINT& point) {
  KivData* edit = EditLayerOf(view_.GetDocument());
  if (edit == nullptr) return;
  edit->SelectAtPoint(static_cast<int>(flags), point, kKindNode);
  ClearOtherLayers(view_.GetDocument(), edit);
}

// The two lists run in parallel, the end at an index belonging to the line at the same index;
// ChooseLinesFromList relies on this pairing.
int ViewEditTools::FindNodeLineEnds(const FPOINT& point, std::vector<int>& lines, std::vector<int>& ends) {
  auto* edit = dynamic_cast<Gen*>(EditLayerOf(view_.GetDocument()));
  if (edit == nullptr || edit->GeometryKind() != kKindLine) return 0;
  return edit->FindNodeLineEnds(point, lines, ends);
}

void ViewEditTools::ToggleLinesAndNode(const std::vector<int>& lines, int node) {
  KivData* edit = EditLayerOf(view_.GetDocument());
  if (edit == nullptr) return;
  for (int line : lines) edit->ToggleSelection(kKindLine, line);
  // Node 0 means that only the lines are toggled.
  if (node != 0) edit->ToggleSelection(kKindNode, node);
  edit->RedrawSelectionChange(nullptr);
  ClearOtherLayers(view_.GetDocument(), edit);
}

// True only when the user accepts the list, and the selection then stays as the dialog left it. A
// missing Gen edit layer, an empty list of lines or a missing tool manager gives false before
// anything is shown or deselected.
bool ViewEditTools::ChooseLinesFromList(const POINT& client, const std::vector<int>& lines) {
  auto* edit = dynamic_cast<Gen*>(EditLayerOf(view_.GetDocument()));
  VcTrack* track = view_.Track();
  if (edit == nullptr || lines.empty() || track == nullptr) return false;
  // Where the node lies on each line, as the list shows it.
  FPOINT world{};
  // The scroll position has to be added before the conversion to world coordinates, and the same
  // logical point later places the dialog on the screen.
  const POINT logical = view_.ClientToLogical(client);
  track->DeviceToWorld(logical, world);
  std::vector<int> found;
  std::vector<int> ends;
  // The caller hands over line numbers only, so the node is looked up again at the clicked point
  // to learn the end of each line.
  edit->FindNodeLineEnds(world, found, ends);
  std::vector<int> kinds;
  for (int line : lines) {
    const auto at = std::find(found.begin(), found.end(), line);
    kinds.push_back(at != found.end() ? ends[static_cast<std::size_t>(at - found.begin())] : 0);
  }
  POINT onScreen = logical;
  view_.LogicalToScreen(onScreen);
  const QPoint screen(onScreen.x, onScreen.y);
  QWidget* window = app_ != nullptr ? app_->MainWindow() : nullptr;
  // The bounds are in global coordinates like the screen point beside them; without a main window
  // they are an empty rectangle.
  const QRect bounds = window != nullptr ? QRect(window->mapToGlobal(QPoint(0, 0)), window->size()) : QRect();
  CToolShapeDlg dialog(screen, edit, lines, kinds, false, bounds, view_.DialogParent());
  if (dialog.exec() == QDialog::Accepted) return true;
  // A cancelled list takes back the lines its rows had selected.
  edit->DeselectAllAndRedraw();
  return false;
}

// --- Text previews ------------------------------------------------------------------------------

namespace {

// The drawer and selected texts of a text edit layer; false for any other edit layer.
bool SelectedTexts(CKivDoc* doc, GenDraw*& drawer, std::vector<int>& texts) {
  // A false result can come after drawer has been set, as when no text is selected, so callers
  // must go by the result and not by the pointer.
  KivData* edit = EditLayerOf(doc);
  if (edit == nullptr || edit->GeometryKind() != kKindText) return false;
  drawer = dynamic_cast<GenDraw*>(edit->Drawer());
  if (drawer == nullptr) return false;
  texts.clear();
  edit->GetSelectedIndices(texts);
  return !texts.empty();
}

}  // namespace

void ViewEditTools::DrawSelectedTextPreview(platform::Dc& dc, double dx, double dy, double radians) {
  GenDraw* drawer = nullptr;
  std::vector<int> texts;
  if (!SelectedTexts(view_.GetDocument(), drawer, texts)) return;
  // Each selected text is drawn with the same shift and angle.
  for (int text : texts) drawer->DrawTextPreview(dc, text, dx, dy, radians);
}

// --- Vector-mark outlines -----------------------------------------------------------------------

namespace {

// The drawer of a point edit layer that draws vector marks; none for any other.
GenDraw* VectorMarkDrawer(CKivDoc* doc) {
  KivData* edit = EditLayerOf(doc);
  // The layer itself tells through NeedsSymbolBounds whether its marks count; a drawer that is no
  // GenDraw also ends in null.
  if (edit == nullptr || !edit->NeedsSymbolBounds()) return nullptr;
  return dynamic_cast<GenDraw*>(edit->Drawer());
}

}  // namespace

bool ViewEditTools::EditLayerDrawsVectorMarks() const { return VectorMarkDrawer(view_.GetDocument()) != nullptr; }

void ViewEditTools::DrawVectorMarkOutline(platform::Dc& dc, int point, int code, double dx, double dy) {
  if (GenDraw* drawer = VectorMarkDrawer(view_.GetDocument())) drawer->DrawMarkOutline(dc, point, code, dx, dy, 0.0);
}

bool ViewEditTools::VectorMarkOutlineRect(int point, int code, double dx, double dy, RECT& rect) const {
  // Takes the same point, code, shift and final 0.0 as DrawVectorMarkOutline, so the rectangle
  // belongs to the outline drawn there. Without a drawer rect is not written.
  const GenDraw* drawer = VectorMarkDrawer(view_.GetDocument());
  return drawer != nullptr && drawer->GetMarkDeviceRect(point, code, dx, dy, 0.0, rect);
}

// Covers a preview only when called with the shift and angle that DrawSelectedTextPreview got for
// it.
void ViewEditTools::InvalidateSelectedTextPreview(double dx, double dy, double radians) {
  GenDraw* drawer = nullptr;
  std::vector<int> texts;
  if (!SelectedTexts(view_.GetDocument(), drawer, texts)) return;
  // The frames are measured on a scratch surface: only their device box matters here.
  QImage scratch(1, 1, QImage::Format_RGB32);
  platform::Dc dc(&scratch);
  for (int text : texts) {
    POINT frame[5];
    // A text without a frame is skipped and the remaining ones are still repainted.
    if (!drawer->GetTextRotateFrame(dc, text, dx, dy, radians, frame)) continue;
    // Starts from the first corner, because a box starting at zero would stretch to the origin.
    RECT box{frame[0].x, frame[0].y, frame[0].x, frame[0].y};
    for (const POINT& p : frame) {
      box.left = std::min(box.left, p.x);
      box.top = std::min(box.top, p.y);
      box.right = std::max(box.right, p.x);
      box.bottom = std::max(box.bottom, p.y);
    }
    constexpr int kMarkMargin = 8;
    // Each text gets its own rectangle, grown on all sides: a box 100, 50, 180, 70 becomes 92, 42,
    // 188, 78.
    view_.InvalidateLogicalRect({box.left - kMarkMargin, box.top - kMarkMargin, box.right + kMarkMargin,
                       box.bottom + kMarkMargin});
  }
}
