/*
 * Tracks the floating windows that lie over the map and treats them as a group: it tests points
 * against them, moves them along with the main window, records their places in map coordinates,
 * looks them up and closes them. An object can outlive its window, so most operations check
 * HasWindow or the displayed state before touching one. Further windows and services are reached
 * through optional callbacks, which are tested before use. CloseAll, also run by the destructor,
 * deletes what the registry owns.
 */
#include "furniture/ui/FurnitureRegistry.h"

#include <algorithm>

#include "furniture/MapTitle.h"
#include "platform/ui/WindowUtil.h"

namespace {

bool HasVisibleWindow(const CFloatingWnd* w) {
  return w != nullptr && w->HasWindow() && w->isVisible();
}

bool IsDisplayed(const CFloatingWnd* w) {
  return w != nullptr && w->HasWindow() && platform::IsWindowDisplayed(w);
}

// Tool windows may be plain widgets; for those the cast yields null and the HasWindow test is
// skipped. A floating window whose window is gone contains no point.
bool InWindow(const QWidget* w, const QPoint& p) {
  if (w == nullptr) return false;
  if (auto* f = qobject_cast<const CFloatingWnd*>(w); f != nullptr && !f->HasWindow()) return false;
  return platform::IsPointInWindow(w, p);
}

// The window is used only for a pointer comparison until a match is found. As it is not null, a
// null list entry can never match and is never dereferenced.
CFloatingWnd* FindIn(const std::vector<CFloatingWnd*>& list, const QWidget* window) {
  if (window == nullptr) return nullptr;
  for (CFloatingWnd* w : list) {
    if (w == window && w->HasWindow()) return w;
  }
  return nullptr;
}

// Destroys the windows of a list, deletes the objects and empties it.
void CloseList(std::vector<CFloatingWnd*>& list, bool leaders) {
  for (CFloatingWnd* w : list) {
    if (w == nullptr) continue;
    // The leader is invalidated while the window still exists, so this has to come before
    // DestroyWindow.
    if (leaders && w->HasWindow()) w->InvalidateLeader();
    w->DestroyWindow();
    delete w;
  }
  list.clear();
}

// Takes the pointer by reference to clear the caller's member, which makes a second CloseAll
// harmless.
template <typename W>
void DeleteWindow(W*& w) {
  delete w;
  w = nullptr;
}

}  // namespace

FurnitureRegistry::FurnitureRegistry() : defaultTitleStyle(DefaultTitleStyle()) {}

FurnitureRegistry::~FurnitureRegistry() { CloseAll(); }

// The web download window is not among the windows tested, although FollowOrder moves it. The
// drawer windows are asked last, and without that callback they count as not hit.
bool FurnitureRegistry::IsPointOutsideWindows(const QPoint& p) const {
  for (int t : {kLayerDisp, kLayerSnap, kFindAttr, kFindAttr2, kFindAttrTxt, kFindAttrNum,
                kFindDate}) {
    if (InWindow(toolWindows[static_cast<std::size_t>(t)], p)) return false;
  }
  if (InWindow(northArrowWindow, p) || InWindow(scaleBarWindow, p)) return false;
  for (const auto* list : {&leaderWindows, &titleWindows, &legendWindows, &linkMenuWindows,
                           &linkButtonMenuWindows}) {
    for (CFloatingWnd* w : *list) {
      if (InWindow(w, p)) return false;
    }
  }
  return !(pointInDrawerWindows && pointInDrawerWindows(p));
}

// The order fixes the sequence in which windows are moved, with the leader windows last. Entries
// may be null, and objects without a window are included, so callers have to filter.
std::vector<QWidget*> FurnitureRegistry::FollowOrder() const {
  std::vector<QWidget*> order;
  for (int t : {kLayerDisp, kLayerSnap, kFindAttr, kFindAttr2, kFindAttrTxt, kFindAttrNum,
                kFindDate}) {
    order.push_back(toolWindows[static_cast<std::size_t>(t)]);
  }
  order.push_back(northArrowWindow);
  order.push_back(scaleBarWindow);
  order.push_back(toolWindows[kWebDownload]);
  for (const auto* list : {&titleWindows, &legendWindows, &linkMenuWindows,
                           &linkButtonMenuWindows, &leaderWindows}) {
    order.insert(order.end(), list->begin(), list->end());
  }
  return order;
}

void FurnitureRegistry::FollowMainWindowMove(int dx, int dy, bool moveDialog) {
  if (moveDialog) {
    for (QWidget* w : FollowOrder()) {
      if (auto* f = qobject_cast<CFloatingWnd*>(w); f != nullptr && !f->HasWindow()) continue;
      MoveFloatingWindow(w, dx, dy);
    }
  }
  // Leader lines are redrawn even when the windows stay put, and only after the windows in
  // FollowOrder have reached their new places. Drawer windows and elevation legends follow after
  // that.
  if (drawAllLeaderLines) drawAllLeaderLines();
  if (!moveDialog) return;
  if (moveDrawerWindows) moveDrawerWindows(dx, dy);
  if (elevationLegends) {
    for (CFloatingWnd* w : elevationLegends()) {
      if (w != nullptr && w->HasWindow()) MoveFloatingWindow(w, dx, dy);
    }
  }
}

// Works on the frame rectangle, because clamping concerns the whole window, while resize() takes
// the size without the frame. Only the difference is therefore applied: a frame clamped from 300
// to 280 wide takes 20 off the inner width. move() places the frame's corner, so the clamped
// corner can be used directly.
void FurnitureRegistry::MoveFloatingWindow(QWidget* window, int dx, int dy) {
  if ((dx == 0 && dy == 0) || !platform::IsWindowDisplayed(window)) return;
  const QRect frame = window->frameGeometry();
  const QRect moved = platform::ClampRectToVirtualScreen(frame.translated(dx, dy));
  if (moved.size() != frame.size()) window->resize(window->size() + (moved.size() - frame.size()));
  window->move(moved.topLeft());
  window->update();
}

// The leader is switched off for the move and then returned to its earlier state, so a window
// whose leader was off does not gain one. Profile windows and those not visible stay where they
// are.
void FurnitureRegistry::MoveLeaderWindowsBy(int dx, int dy) {
  for (CFloatingWnd* w : leaderWindows) {
    if (!HasVisibleWindow(w) || w->Kind() == FloatingKind::kProfile) continue;
    const bool wasOn = w->IsLeaderOn();
    w->SetLeaderOn(false);
    MoveFloatingWindow(w, dx, dy);
    w->SetLeaderOn(wasOn);
  }
}

void FurnitureRegistry::StoreFloatingWindowPlaces(const QPoint& clientOrigin,
                                                  const QPoint& logicalOrigin,
                                                  const VcTransform& t) {
  // Both scales are divisors below; with a zero scale the stored rectangles are left as they were.
  if (t.scaleX == 0.0 || t.scaleY == 0.0) return;
  auto store = [&](CFloatingWnd* w) {
    if (!IsDisplayed(w)) return;
    // Shifts the frame from screen to logical coordinates. Windows that are not displayed have
    // already been passed over and keep their previous worldRect.
    const QRect r = w->frameGeometry().translated(logicalOrigin - clientOrigin);
    // The right and bottom edges lie just outside the window, as in the device rectangles.
    const double left = r.left();
    const double right = r.left() + r.width();
    const double top = r.top();
    const double bottom = r.top() + r.height();
    // Inverts the view transform; y changes sign, so the bottom edge yields ymin. With offsets 0
    // and scales 2, a window from 200 to 400 across and 50 to 150 down gives x 100 to 200 and y
    // -75 to -25.
    w->worldRect.xmin = (left - t.offsetX) / t.scaleX;
    w->worldRect.xmax = (right - t.offsetX) / t.scaleX;
    w->worldRect.ymin = -(bottom - t.offsetY) / t.scaleY;
    w->worldRect.ymax = -(top - t.offsetY) / t.scaleY;
  };
  store(northArrowWindow);
  store(scaleBarWindow);
  for (CFloatingWnd* w : legendWindows) store(w);
  for (CFloatingWnd* w : titleWindows) store(w);
  for (CFloatingWnd* w : leaderWindows) store(w);
  if (thematicLegends) {
    for (CFloatingWnd* w : thematicLegends()) store(w);
  }
  if (elevationLegends) {
    for (CFloatingWnd* w : elevationLegends()) store(w);
  }
}

// Like the other Find functions, confirms that a widget is the registered window and still has
// one; a null argument or a destroyed window gives null.
CFloatingWnd* FurnitureRegistry::FindNorthArrowWindow(const QWidget* window) const {
  return window != nullptr && window == northArrowWindow && northArrowWindow->HasWindow()
             ? northArrowWindow
             : nullptr;
}

CFloatingWnd* FurnitureRegistry::FindScaleBarWindow(const QWidget* window) const {
  return window != nullptr && window == scaleBarWindow && scaleBarWindow->HasWindow()
             ? scaleBarWindow
             : nullptr;
}

CFloatingWnd* FurnitureRegistry::FindTitleWindow(const QWidget* window) const {
  return FindIn(titleWindows, window);
}

CFloatingWnd* FurnitureRegistry::FindLegendWindow(const QWidget* window) const {
  return FindIn(legendWindows, window);
}

CFloatingWnd* FurnitureRegistry::FindLeaderWindow(const QWidget* window) const {
  return FindIn(leaderWindows, window);
}

CFloatingWnd* FurnitureRegistry::FindThematicLegendWindow(const QWidget* window) const {
  return thematicLegends ? FindIn(thematicLegends(), window) : nullptr;
}

CFloatingWnd* FurnitureRegistry::FindElevationLegendWindow(const QWidget* window) const {
  return elevationLegends ? FindIn(elevationLegends(), window) : nullptr;
}

// A scale bar that is not displayed is not laid out again and gives false; otherwise the answer is
// that of Relayout.
bool FurnitureRegistry::RedrawScaleBar() {
  return IsDisplayed(scaleBarWindow) && scaleBarWindow->Relayout();
}

CFloatingWnd* FurnitureRegistry::HideScaleBar() {
  if (!IsDisplayed(scaleBarWindow)) return nullptr;
  scaleBarWindow->hide();
  return scaleBarWindow;
}

// The answer tells whether the default changed. Titles already made hold their own copy of the
// style and are not touched.
bool FurnitureRegistry::SetDefaultTitleStyle(const FontInfo& style) {
  if (style == defaultTitleStyle) return false;
  defaultTitleStyle = style;
  return true;
}

// Called by the titles after an accepted edit, a hide or a close; without an open list window or a
// refresh callback it does nothing.
void FurnitureRegistry::RefreshTitleList() {
  if (titleListWindow != nullptr && refreshList) refreshList(titleListWindow);
}

void FurnitureRegistry::RefreshLegendList() {
  if (legendListWindow != nullptr && refreshList) refreshList(legendListWindow);
}

void FurnitureRegistry::RefreshLinkMenuList() {
  if (linkMenuListWindow != nullptr && refreshList) refreshList(linkMenuListWindow);
}

// Leader windows are the only list closed with leader invalidation.
void FurnitureRegistry::CloseLeaderWindows() { CloseList(leaderWindows, true); }

void FurnitureRegistry::CloseLegends() { CloseList(legendWindows, false); }

void FurnitureRegistry::CloseLinkMenus() {
  CloseList(linkMenuWindows, false);
  CloseList(linkButtonMenuWindows, false);
}

void FurnitureRegistry::CloseTitles() { CloseList(titleWindows, false); }

// Can be called repeatedly, since the lists are emptied and the pointers cleared. Of the tool
// windows only the web download window is deleted here, and legends reached through the callbacks
// are not deleted either.
void FurnitureRegistry::CloseAll() {
  CloseLeaderWindows();
  CloseLegends();
  CloseLinkMenus();
  CloseTitles();
  DeleteWindow(northArrowWindow);
  DeleteWindow(scaleBarWindow);
  DeleteWindow(titleListWindow);
  DeleteWindow(legendListWindow);
  DeleteWindow(linkMenuListWindow);
  DeleteWindow(toolWindows[kWebDownload]);
}

int IsWindowShown(const CFloatingWnd* window) { return HasVisibleWindow(window) ? 1 : 0; }
