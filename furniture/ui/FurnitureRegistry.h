// FurnitureRegistry: the document's side of the floating map windows. It owns the window
// objects (the north arrow, the scale bar, and the titles, legends, link menus and leader
// windows in creation order), knows the list windows and the modeless tool windows of other
// subsystems, and runs what concerns all of them: the look-up by window, the test of a
// screen point against every window, following the main window's moves, moving the leader
// windows with the map, storing each window's place over the map before printing, and
// closing all in order.
//
// The windows that other owners hold (the drawers' data windows and thematic legends, the
// elevation legends) are reached through the hooks below, which their owners set; a hook
// left empty stands for none of them. Every operation skips missing objects, objects
// without a window and hidden windows.
#pragma once

#include <QPoint>
#include <QWidget>

#include <array>
#include <functional>
#include <vector>

#include "common/FPoint.h"
#include "common/FontInfo.h"
#include "common/VcCoord.h"
#include "furniture/ui/CFloatingWnd.h"

class FurnitureRegistry {
 public:
  // The modeless tool windows of other subsystems that take part in the point test and in
  // following the main window.
  enum ToolWindow {
    kLayerDisp,   // layer panel
    kLayerSnap,   // snap layers
    kLayerSet,    // read-only layers (neither tested nor moved)
    kFindAttr,
    kFindAttr2,
    kFindAttrTxt,
    kFindAttrNum,
    kFindDate,
    kWebDownload,  // moved, not tested
    kToolWindowCount
  };

  FurnitureRegistry();
  ~FurnitureRegistry();
  FurnitureRegistry(const FurnitureRegistry&) = delete;
  FurnitureRegistry& operator=(const FurnitureRegistry&) = delete;

  // Owned window objects.
  CFloatingWnd* northArrowWindow = nullptr;
  CFloatingWnd* scaleBarWindow = nullptr;
  std::vector<CFloatingWnd*> titleWindows;
  std::vector<CFloatingWnd*> legendWindows;
  std::vector<CFloatingWnd*> linkMenuWindows;
  std::vector<CFloatingWnd*> linkButtonMenuWindows;
  std::vector<CFloatingWnd*> leaderWindows;
  // The list windows of titles, legends and link menus (owned: destroyed by CloseAll).
  QWidget* titleListWindow = nullptr;
  QWidget* legendListWindow = nullptr;
  QWidget* linkMenuListWindow = nullptr;
  // Tool windows of other subsystems; not owned, except the download window, which CloseAll
  // destroys.
  std::array<QWidget*, kToolWindowCount> toolWindows{};

  // The style every new title starts with: the default title style until a title editor
  // chooses another, then the last one chosen. Not stored anywhere.
  FontInfo defaultTitleStyle;
  // Copies style when it differs; true when it did.
  bool SetDefaultTitleStyle(const FontInfo& style);

  // Hooks of the windows other owners hold.
  // True when the screen point lies in a visible window of a drawer of a user layer.
  std::function<bool(const QPoint&)> pointInDrawerWindows;
  // Moves the drawers' windows by a pixel offset (each with MoveFloatingWindow).
  std::function<void(int dx, int dy)> moveDrawerWindows;
  // The thematic legends shown now (colour-class legends while colour classes are shown,
  // graph legends while graphs are), in layer order, colour-class legend first.
  std::function<std::vector<CFloatingWnd*>()> thematicLegends;
  // The elevation legends of the twelve elevation kinds (entries may be null).
  std::function<std::vector<CFloatingWnd*>()> elevationLegends;
  // Redraws every leader line (the leader windows' own code).
  std::function<void()> drawAllLeaderLines;
  // Refills a list window after a window of its kind was hidden, closed or changed.
  std::function<void(QWidget* listWindow)> refreshList;

  // True when the screen point lies in none of the tested windows.
  bool IsPointOutsideWindows(const QPoint& screenPoint) const;

  // Follows a move of the main window by (dx, dy) pixels. With moveDialog off only the
  // leader lines are redrawn; with it on every window is moved (MoveFloatingWindow), the
  // leader lines are redrawn, then the drawers' windows and the elevation legends move.
  void FollowMainWindowMove(int dx, int dy, bool moveDialog);
  // Moves one displayed window by (dx, dy) pixels, kept inside the virtual screen; nothing
  // for a zero offset or a window not displayed.
  static void MoveFloatingWindow(QWidget* window, int dx, int dy);
  // Moves the visible information and measurement windows with the map, their leader lines
  // off during the move.
  void MoveLeaderWindowsBy(int dx, int dy);

  // Stores the world rectangle of every displayed window: clientOrigin is the view's client
  // origin on the screen, logicalOrigin the logical coordinates of that origin (the scroll
  // position), transform the view's.
  void StoreFloatingWindowPlaces(const QPoint& clientOrigin, const QPoint& logicalOrigin,
                                 const VcTransform& transform);

  // Look-ups by window; nullptr when the window is not one of that kind.
  CFloatingWnd* FindNorthArrowWindow(const QWidget* window) const;
  CFloatingWnd* FindScaleBarWindow(const QWidget* window) const;
  CFloatingWnd* FindTitleWindow(const QWidget* window) const;
  CFloatingWnd* FindLegendWindow(const QWidget* window) const;
  CFloatingWnd* FindLeaderWindow(const QWidget* window) const;
  CFloatingWnd* FindThematicLegendWindow(const QWidget* window) const;
  CFloatingWnd* FindElevationLegendWindow(const QWidget* window) const;

  // Relays the displayed scale bar out for the current scale: its answer, false when none.
  bool RedrawScaleBar();
  // Hides the displayed scale bar and returns it (to be shown again after a screen copy);
  // nullptr when none is displayed.
  CFloatingWnd* HideScaleBar();

  void RefreshTitleList();
  void RefreshLegendList();
  void RefreshLinkMenuList();

  void CloseLeaderWindows();
  void CloseLegends();
  void CloseLinkMenus();
  void CloseTitles();
  // Everything, in the order leader windows, legends, link menus, titles, then the north
  // arrow, the scale bar, the three list windows and the download window.
  void CloseAll();

 private:
  // The windows moved in step 1 and 2 of following the main window, in order.
  std::vector<QWidget*> FollowOrder() const;
};

// 1 when the object exists, has a window and is visible, else 0.
int IsWindowShown(const CFloatingWnd* window);
