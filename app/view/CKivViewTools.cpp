// The map view's side of the mouse tools: the tool and pending operation the command
// handlers start, the switches of one operation from tool to tool, and what the tool
// manager and the tools ask of the window and hand to the document.
#include <QCursor>
#include <QImage>
#include <QScrollBar>

#include <cmath>
#include <string>
#include <vector>

#include "app/CKivApp.h"
#include "app/document/CKivDoc.h"
#include "app/commands/WayfoldCommands.h"
#include "app/view/CKivView.h"
#include "app/CMainFrame.h"
#include "app/commands/EditCommands.h"
#include "app/commands/SelectionCommands.h"
#include "app/document/UserLayerManager.h"
#include "app/commands/ViewEditToolCommands.h"
#include "app/commands/ViewWebCommands.h"
#include "app/commands/WebServiceCommands.h"
#include "common/ProjDistance.h"
#include "common/WebMercator.h"
#include "draw/MeshDraw.h"
#include "layers/KivData.h"
#include "tools/ToolTable.h"
#include "tools/VcTool.h"

namespace {

// Arrow-key codes of ScrollStep.
constexpr int kKeyLeft = 37;
constexpr int kKeyUp = 38;
constexpr int kKeyRight = 39;

}  // namespace

void CKivView::StartTool(int mode, int tool, const char* prompt) {
  if (!track_) return;
  viewMode_ = mode;
  track_->SetTool(tool);
  ShowPrompt(prompt);
}

void CKivView::ShowPrompt(const std::string& text) {
  if (frame_ != nullptr) frame_->SetStatusPaneText(0, text);
}

void CKivView::SetDefaultTool() { StartTool(viewcmd::kModeNone, tool::kProf, viewcmd::kPanPrompt); }

void CKivView::StartOriginTool() {
  if (!track_) return;
  track_->SetTool(tool::kStdSnap);
  ShowPrompt("原点を入力します。");
}

// --- Queries -----------------------------------------------------------------------------------

bool CKivView::GetCursorWorldPosition(FPOINT& out) const {
  return ScreenToWorld(QCursor::pos(), out);
}

bool CKivView::ScreenToWorld(const QPoint& screen, FPOINT& out) const {
  const QPoint client = viewport()->mapFromGlobal(screen);
  if (!viewport()->rect().contains(client)) return false;
  const POINT logical = ClientToLogical({client.x(), client.y()});
  if (!track_) {
    out = {static_cast<double>(logical.x), static_cast<double>(logical.y)};
    return true;
  }
  track_->DeviceToWorld(logical, out);
  return true;
}

void CKivView::LogicalToScreen(POINT& p) const {
  const QPoint screen = viewport()->mapToGlobal(
      QPoint(p.x - horizontalScrollBar()->value(), p.y - verticalScrollBar()->value()));
  p = {screen.x(), screen.y()};
}

bool CKivView::WorldToScreen(const FPOINT& world, POINT& out) const {
  if (!track_) return false;
  track_->WorldToDevice(world, out);
  LogicalToScreen(out);
  return true;
}

void CKivView::GetPlacementRect(FRECT& out, int width, int height) const {
  out = {0.0, 0.0, static_cast<double>(width), static_cast<double>(height)};
  if (!track_ || !track_->GetTransform() || width <= 0 || height <= 0) return;
  constexpr double kMarginShare = 0.05;
  const RECT c = LogicalClientRect();
  auto roundAway = [](double v) { return static_cast<int>(v >= 0 ? std::floor(v + 0.5) : -std::floor(-v + 0.5)); };
  const int mx = roundAway((c.right - c.left) * kMarginShare);
  const int my = roundAway((c.bottom - c.top) * kMarginShare);
  double left = c.left + mx, right = c.right - mx, top = c.top + my, bottom = c.bottom - my;
  const double w = right - left;
  const double h = bottom - top;
  if (w <= 0 || h <= 0) return;
  // Shrunk one way to the image's shape, centred.
  if (w / h > static_cast<double>(width) / height) {
    const double fitted = h * width / height;
    left += (w - fitted) / 2.0;
    right = left + fitted;
  } else {
    const double fitted = w * height / width;
    top += (h - fitted) / 2.0;
    bottom = top + fitted;
  }
  FPOINT lt{}, rb{};
  track_->DeviceFToWorld(left, top, lt);
  track_->DeviceFToWorld(right, bottom, rb);
  out = {lt.x, rb.y, rb.x, lt.y};
  if (WebMercator()) {
    FPOINT a{}, b{};
    MercatorToLonLat({out.xmin, out.ymin}, a);
    MercatorToLonLat({out.xmax, out.ymax}, b);
    out = {a.x, a.y, b.x, b.y};
  }
}

// --- VcTrackView: what the tools ask of the window ------------------------------------------------

QWidget* CKivView::ToolWindow() const { return viewport(); }

QImage CKivView::SnapshotClient() {
  // Opaque like the window itself: what the map leaves unpainted shows as in the window.
  QImage image(viewport()->size(), QImage::Format_RGB32);
  image.fill(viewport()->palette().color(QPalette::Base));
  viewport()->render(&image);
  return image;
}

void CKivView::ScrollStep(int arrowKey) {
  const bool horizontal = arrowKey == kKeyLeft || arrowKey == kKeyRight;
  QScrollBar* bar = horizontal ? horizontalScrollBar() : verticalScrollBar();
  if (bar->maximum() <= bar->minimum()) return;  // no scroll bar that way
  const bool back = arrowKey == kKeyLeft || arrowKey == kKeyUp;
  if (back ? bar->value() <= 0 : bar->value() >= bar->maximum()) return;
  bar->setValue(bar->value() + (back ? -kLineScroll : kLineScroll));
  OnEndScroll();
}

int CKivView::EditLayerGeometry() const {
  if (doc_ == nullptr || doc_->Users().Layers().empty()) return 0;
  const KivData* edit = doc_->Users().EditLayer();
  // A user layer of no known kind still counts as a user layer.
  constexpr int kUnknownKind = -1;
  return edit != nullptr && edit->GeometryKind() != 0 ? edit->GeometryKind() : kUnknownKind;
}

void CKivView::SetCursorShape(const QCursor& cursor) { viewport()->setCursor(cursor); }

void CKivView::UnsetCursorShape() { viewport()->unsetCursor(); }

void CKivView::OnToolSwitched(bool /*showsVertices*/) {
  // The vertex, edit and text marks of the user layers follow the tool here once the
  // layers draw them; a pick of files on the map ends when another tool takes over.
  areaPick_->EndAreaPick();
}

bool CKivView::IsMovingPoints() const {
  if (!track_ || EditLayerGeometry() != 1) return false;
  const int t = track_->ToolIndex();
  return t == tool::kMoveObj || (t == tool::kSelect && viewMode_ == viewcmd::kModeMoveCopy);
}

// --- VcTrackView: what the select and standard tools hand to the document -------------------

// --- VcTrackView: what the select and drawing tools hand to the document ---------------------
