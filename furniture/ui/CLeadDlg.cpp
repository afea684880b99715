/*
 * Works out and paints the line that joins a floating window to its map object. For the view, the
 * layer's drawer gives the anchor and the window's frame gives the corner; both are remembered, so
 * that the strip the line covered can be repainted once something moves. For a page, the anchor is
 * found beforehand in world coordinates and the line is fitted to the page later. The free
 * functions at the end run these steps over a list of windows, skipping entries that are not
 * leader windows.
 */
#include "furniture/ui/CLeadDlg.h"

#include <QCloseEvent>
#include <QMoveEvent>
#include <QResizeEvent>
#include <QShowEvent>
#include <QHideEvent>

#include "draw/GenDraw.h"
#include "layers/Gen.h"
#include "platform/Dc.h"

namespace {

// The drawer of the bound object's layer, which knows where its objects attach.
GenDraw* DrawerOf(const ObjectRef& target) {
  // The result is null without a layer, and also when the layer's drawer is not a GenDraw, so
  // callers test it before use.
  return target.layer != nullptr ? dynamic_cast<GenDraw*>(target.layer->Drawer()) : nullptr;
}

// The anchor of object on the view, in the view's logical coordinates: the drawer is set to
// the view's transform and client area, as a paint of the view sets it.
bool ScreenAnchor(GenDraw& drawer, const VcTransform& transform, const RECT& client, int object,
                  POINT& out) {
  drawer.SetTransform(transform);
  drawer.SetThinningFromScale();
  drawer.SetDrawingRect(client);
  // The switch belongs to the drawer, which others use too, so its earlier value is put back
  // whether or not an anchor was found.
  const bool before = drawer.SetNoPrintOffset(true);
  const bool found = drawer.GetAnchorPoint(object, out);
  drawer.SetNoPrintOffset(before);
  return found;
}

CLeadDlg* AsLeader(CFloatingWnd* w) { return qobject_cast<CLeadDlg*>(w); }

bool KindShown(const DocDisplaySetting& setting, int kind) {
  LeaderStyle style;
  return GetLeaderStyle(setting, kind, style) && style.shown;
}

// The windows a pass considers: leader windows with a window, of a kind switched on.
template <typename F>
void ForEachShownKind(const std::vector<CFloatingWnd*>& windows, const DocDisplaySetting& setting,
                      F&& f) {
  if (!AnyLeaderShown(setting)) return;
  for (CFloatingWnd* w : windows) {
    CLeadDlg* leader = AsLeader(w);
    // The cast comes first because the list may hold other floating windows, for which it gives
    // null.
    if (leader == nullptr || !leader->HasWindow() || !KindShown(setting, leader->LeaderKind())) continue;
    f(*leader);
  }
}

}  // namespace

CLeadDlg::CLeadDlg(FloatingKind kind) : CFloatingWnd(kind) {}

CLeadDlg::~CLeadDlg() = default;

// Everything a former binding left is reset here except outputAnchor_, which UpdateAnchor sets
// anew. A derived class must set its kind after this call, or it stays kLeaderInfo.
void CLeadDlg::SetTarget(const ObjectRef& target, LeaderView* view) {
  view_ = view;
  target_ = target;
  leaderOn_ = true;
  leaderKind_ = kLeaderInfo;
  lastAnchor_ = {};
  lastCorner_ = {};
}

// Only the flag changes: nothing is repainted, unlike OnToggleLeader.
void CLeadDlg::SetLeaderOn(bool on) { leaderOn_ = on; }

bool CLeadDlg::IsWindowFor(const CLeadDlg* window, const KivData* layer, int index) {
  if (window == nullptr || !window->HasWindow() || window->target_.layer == nullptr) return false;
  // The bound layer is compared through its KivData base, by identity and not by content.
  if (static_cast<const KivData*>(window->target_.layer) != layer) return false;
  return index == -1 || index == window->target_.index;
}

// False without a view. Callers rely on this and use view_ without a test of their own once it has
// returned true.
bool CLeadDlg::KindStyle(LeaderStyle& style) const {
  return view_ != nullptr && GetLeaderStyle(view_->LeaderSettings(), leaderKind_, style);
}

bool CLeadDlg::ComputeLeader(POINT& anchor, POINT& corner) {
  if (!leaderOn_ || target_.layer == nullptr || view_ == nullptr) return false;
  GenDraw* drawer = DrawerOf(target_);
  const std::optional<VcTransform> transform = view_->ViewTransform();
  if (drawer == nullptr || !transform) return false;
  const RECT client = view_->ViewClientRect();
  if (!ScreenAnchor(*drawer, *transform, client, target_.index, anchor)) return false;
  // Stored before the corner is known, so the anchor is remembered even when no corner of the
  // window lies in the view.
  lastAnchor_ = anchor;
  // The window as the user sees it on the screen, in the view's logical coordinates.
  const QRect frame = frameGeometry();
  const POINT topLeft = view_->ScreenToLogical(frame.topLeft());
  // Only the top left is converted. Logical points differ from pixels by an offset alone, so width
  // and height carry over: a 300 by 200 frame whose corner maps to (50, 80) gives 50, 80, 350,
  // 280.
  const RECT window{topLeft.x, topLeft.y, topLeft.x + frame.width(), topLeft.y + frame.height()};
  const bool found = LeaderCorner(window, anchor, client, corner);
  lastCorner_ = corner;
  return found;
}

// The kind's shown switch is not tested here; DrawAllLeaderLines has filtered on it before
// calling.
void CLeadDlg::DrawLeader(platform::Dc& dc) {
  POINT anchor;
  POINT corner;
  LeaderStyle style;
  if (!KindStyle(style) || !ComputeLeader(anchor, corner)) return;
  const std::optional<VcTransform> transform = view_->ViewTransform();
  if (transform) DrawLeaderSegment(dc, *transform, style, anchor, corner, true);
}

void CLeadDlg::InvalidateLeaderBand() {
  LeaderStyle style;
  if (!KindStyle(style)) return;
  // The band comes from the remembered points, not from the present position, so this must run
  // before ComputeLeader replaces them.
  view_->InvalidateSegmentBand(lastAnchor_, lastCorner_, LeaderBandHalfWidth(style.style));
}

void CLeadDlg::InvalidateLeader() {
  LeaderStyle style;
  if (KindStyle(style) && style.shown) InvalidateLeaderBand();
}

// The order matters: the old band is repainted first, since ComputeLeader then overwrites the
// remembered line. With the window's own switch off ComputeLeader fails, and the call just removes
// the old line.
void CLeadDlg::RedrawLeader() {
  LeaderStyle style;
  if (!isVisible() || !KindStyle(style) || !style.shown) return;
  InvalidateLeader();
  // Lines are painted only by the view's paint: the new line's band is repainted, and the
  // paint draws the line there.
  POINT anchor;
  POINT corner;
  if (ComputeLeader(anchor, corner)) {
    view_->InvalidateSegmentBand(anchor, corner, LeaderBandHalfWidth(style.style));
  }
}

void CLeadDlg::UpdateAnchor(const VcTransform& transform, const RECT& rect) {
  // Cleared first, so that an object outside this output's rectangle does not keep the anchor of
  // an earlier output.
  outputAnchor_ = {kNoOutputAnchor, kNoOutputAnchor};
  GenDraw* drawer = DrawerOf(target_);
  if (!leaderOn_ || drawer == nullptr) return;
  drawer->SetTransform(transform);
  drawer->SetThinningFromScale();
  FPOINT world;
  if (drawer->GetAnchorPointInRect(transform, rect, target_.index, world)) outputAnchor_ = world;
}

// Relies on UpdateAnchor having run for the same output. It uses the window's world rectangle
// instead of its screen frame, and leaves the remembered view line untouched.
void CLeadDlg::DrawLeaderScaled(platform::Dc& dc, const VcTransform& transform, const RECT& pageMap) {
  LeaderStyle style;
  if (!leaderOn_ || target_.layer == nullptr || !KindStyle(style)) return;
  POINT anchor;
  POINT corner;
  if (!LeaderLineOnPage(worldRect, outputAnchor_, transform, pageMap, anchor, corner)) return;
  DrawLeaderSegment(dc, transform, style, anchor, corner, false);
}

void CLeadDlg::OnToggleLeader() {
  leaderOn_ = !leaderOn_;
  // Must come before the points are cleared: when the line is being switched off, its old band is
  // found from them.
  RedrawLeader();
  if (!leaderOn_) {
    lastAnchor_ = {};
    lastCorner_ = {};
  }
}

void CLeadDlg::moveEvent(QMoveEvent* event) {
  CFloatingWnd::moveEvent(event);
  if (leaderOn_) RedrawLeader();
}

void CLeadDlg::resizeEvent(QResizeEvent* event) {
  CFloatingWnd::resizeEvent(event);
  if (leaderOn_) RedrawLeader();
}

void CLeadDlg::showEvent(QShowEvent* event) {
  CFloatingWnd::showEvent(event);
  if (leaderOn_) RedrawLeader();
}

void CLeadDlg::hideEvent(QHideEvent* event) {
  CFloatingWnd::hideEvent(event);
  // RedrawLeader would return at once here, as the window is no longer visible; InvalidateLeader
  // does not ask for visibility.
  InvalidateLeader();
}

void CLeadDlg::closeEvent(QCloseEvent* event) {
  InvalidateLeader();
  DestroyWindow();
  // The window has already been dealt with by DestroyWindow, so Qt is told not to carry out the
  // close itself.
  event->ignore();
}

// --- The document's passes ----------------------------------------------------------------------

void DrawAllLeaderLines(const std::vector<CFloatingWnd*>& windows, const DocDisplaySetting& setting,
                        platform::Dc* dc) {
  ForEachShownKind(windows, setting, [dc](CLeadDlg& w) {
    if (!w.isVisible()) return;
    if (dc != nullptr) {
      w.DrawLeader(*dc);
    } else {
      w.RedrawLeader();
    }
  });
}

void DrawLeaderLines(const std::vector<CFloatingWnd*>& windows, const DocDisplaySetting& setting,
                     const KivData* layer, int index) {
  ForEachShownKind(windows, setting, [&](CLeadDlg& w) {
    if (w.isVisible() && CLeadDlg::IsWindowFor(&w, layer, index)) w.RedrawLeader();
  });
}

void InvalidateLeaderLines(const std::vector<CFloatingWnd*>& windows,
                           const DocDisplaySetting& setting, const KivData* layer, int index) {
  ForEachShownKind(windows, setting, [&](CLeadDlg& w) {
    // Calls the band directly because the kind's switch has already been tested by the pass.
    if (w.isVisible() && CLeadDlg::IsWindowFor(&w, layer, index)) w.InvalidateLeaderBand();
  });
}

void DrawLeaderLinesScaled(const std::vector<CFloatingWnd*>& windows,
                           const DocDisplaySetting& setting, platform::Dc& dc,
                           const VcTransform& transform, const RECT& pageMap) {
  ForEachShownKind(windows, setting, [&](CLeadDlg& w) {
    if (w.isVisible() && !w.isMinimized()) w.DrawLeaderScaled(dc, transform, pageMap);
  });
}

void UpdateLeaderAnchors(const std::vector<CFloatingWnd*>& windows,
                         const DocDisplaySetting& setting, const VcTransform& transform,
                         const RECT& rect) {
  // Kinds are not filtered here, so a window whose own kind is off still gets an anchor as long as
  // some other kind is on. DrawLeaderLinesScaled does the filtering when it draws.
  if (!AnyLeaderShown(setting)) return;
  for (CFloatingWnd* w : windows) {
    CLeadDlg* leader = AsLeader(w);
    if (leader != nullptr && leader->HasWindow() && leader->isVisible()) {
      leader->UpdateAnchor(transform, rect);
    }
  }
}

void UpdateMeasureWindows(const std::vector<CFloatingWnd*>& windows, const KivData* layer,
                          int index) {
  for (CFloatingWnd* w : windows) {
    CLeadDlg* leader = AsLeader(w);
    // The line switches play no part: the contents have to follow the object even when no line is
    // drawn.
    if (leader == nullptr || leader->LeaderKind() == kLeaderInfo) continue;
    if (CLeadDlg::IsWindowFor(leader, layer, index)) leader->Recalculate();
  }
}

void ForgetLeaderLayer(const std::vector<CFloatingWnd*>& windows, const KivData* layer) {
  for (CFloatingWnd* w : windows) {
    CLeadDlg* leader = AsLeader(w);
    if (leader == nullptr || leader->Target().layer == nullptr) continue;
    if (layer != nullptr && static_cast<const KivData*>(leader->Target().layer) != layer) continue;
    if (leader->HasWindow()) {
      // The band is repainted while the window and its view are still in place. Entries without a
      // window skip this but still drop their target below, so that no pointer to the layer
      // remains.
      leader->InvalidateLeader();
      leader->DestroyWindow();
    }
    leader->ForgetTarget();
  }
}

void DetachLeaderView(const std::vector<CFloatingWnd*>& windows, const LeaderView* view) {
  for (CFloatingWnd* w : windows) {
    CLeadDlg* leader = AsLeader(w);
    if (leader != nullptr && leader->View() == view) leader->DetachView();
  }
}
