// The program's main window: menu bar, four toolbars, the five-pane status bar and, later,
// the map view. It builds the menus from the command table, hands every command to the
// command router (view, document, frame, application), refreshes the state of menu items
// before a menu opens and of toolbar buttons and status panes while idle, hosts the
// edit-layer combo box, and keeps its window rectangle (not the bar layout) in the settings.
#pragma once

#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QStatusBar>
#include <QTimer>

#include <array>
#include <map>
#include <string>
#include <vector>

#include "app/CommandTarget.h"

class CKivApp;
class CKivDoc;
class KivData;
class QComboBox;
class QMenu;
class QToolBar;
class QWidgetAction;

// One user layer as the edit-layer combo box lists it.
struct LayerComboEntry {
  std::string displayName;
  bool modified = false;
};

// The texts of the edit-layer combo box for entries in the order they are added: "* " before
// a modified layer, two blanks before the others; a text that is already there gets "[2]",
// "[3]" ... up to "[999]", the first one free, and stays plain when all are taken.
std::vector<std::string> MakeLayerComboTexts(const std::vector<LayerComboEntry>& entries);

// The menu bar; it keeps the arrow cursor whatever cursor the map view shows.
class CKivMenuBar : public QMenuBar {
 public:
  explicit CKivMenuBar(QWidget* parent);
};

// The status bar: pane 0 shows prompts and stretches; panes 1 to 4 (scale bar, scale,
// coordinates, elevation) have fixed widths and get their texts from update handlers.
class CKivStatusBar : public QStatusBar {
 public:
  static constexpr int kPaneCount = 5;
  static constexpr int kScalePane = 2;

  CKivStatusBar(CKivApp* app, QWidget* parent);

  // The indicator number of pane index (0 for the prompt pane).
  static int PaneId(int index);
  QLabel* Pane(int index) const { return panes_[static_cast<std::size_t>(index)]; }
  // The width of a pane's text area in pixels; 0 for the stretching prompt pane.
  int PaneWidth(int index) const { return widths_[static_cast<std::size_t>(index)]; }

  // Sets a pane's text and repaints it at once.
  void SetPaneText(int index, const QString& text);

  // True when the mouse cursor lies on the scale pane.
  bool IsCursorOverScalePane() const;

 protected:
  // A left click on the scale pane opens the scale list over it.
  void mousePressEvent(QMouseEvent* event) override;

 private:
  CKivApp* app_;
  std::array<QLabel*, kPaneCount> panes_{};
  std::array<int, kPaneCount> widths_{};
};

class CMainFrame : public QMainWindow, public CommandTarget {
 public:
  // Toolbar numbers, in the order they stand from left to right.
  static constexpr int kStandardBar = 128;
  static constexpr int kEditLayerBar = 133;
  static constexpr int kInfoBar = 135;
  static constexpr int kImageAlignBar = 134;
  static constexpr std::array<int, 4> kToolbarOrder = {kStandardBar, kEditLayerBar, kInfoBar,
                                                       kImageAlignBar};

  static constexpr int kMinimumWidth = 500;
  static constexpr int kMinimumHeight = 400;
  static constexpr int kDefaultLayerBarWidth = 200;

  // The window text until the document sets its own title.
  static std::string Title();

  CMainFrame(CKivApp* app, CKivDoc* doc);
  ~CMainFrame() override;

  // Builds the bars, places the window from the settings and sets the title: 0, or -1 when a
  // bar could not be made (which ends start-up).
  int OnCreate();

  CommandRouter& Router() { return router_; }
  // The map view joins the routing when it exists; the menus are rebuilt for its commands.
  void SetViewTarget(CommandTarget* view);

  QToolBar* ToolBar(int id) const;
  CKivStatusBar* StatusBar() const { return statusBar_; }
  QComboBox* LayerCombo() const { return layerCombo_; }
  // The action of command id shared by menus, toolbar buttons and the accelerator.
  QAction* Action(int id);

  // Stores the edit-layer combo box width and resets the toolbars, which rebuilds the box.
  void SetLayerBarWidth(int width);
  int LayerBarWidth() const { return layerBarWidth_; }
  // Fills a toolbar with its buttons again; toolbar 133 gets a new edit-layer combo box in
  // place of its first button.
  void OnToolbarReset(int toolbarId);
  void FocusLayerCombo();
  // Refills the edit-layer combo box with the document's user layers, topmost first and
  // without group entries, each carrying its layer, and selects the edit layer.
  void RefreshLayerCombo(const CKivDoc& doc);
  // The layer of a combo box item; nullptr outside the list.
  KivData* LayerComboItem(int index) const;

  // Sets a status pane's text; the tools write their prompts to pane 0.
  void SetStatusPaneText(int pane, const std::string& text);

  // Rebuilds the menu bar from the command table with the commands that have a handler now.
  void RebuildMenus();
  // The title of the top-level menu at position (counted from 0); its items stay. Titles
  // given here outlive a rebuild of the menus.
  std::string TopMenuTitle(int position) const;
  void SetTopMenuTitle(int position, const std::string& title);
  // Brings the items of menu up to date (run before it shows).
  void UpdateMenu(QMenu* menu);
  // Brings toolbar buttons and status panes up to date (run while idle).
  void OnIdleUpdateCmdUI();

  // Files dropped on the window (in drop order) at the screen point: images become points
  // of the edit layer at that point, else a first work file opens, else the user layers
  // open. Without a point the drop is taken at the mouse cursor.
  void OnDropFiles(const std::vector<std::string>& paths);
  void OnDropFiles(const std::vector<std::string>& paths, const QPoint& screenPoint);

 protected:
  void closeEvent(QCloseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  // Floating windows follow the main window (see FollowMove).
  void moveEvent(QMoveEvent* event) override;

 public:
  // The main window now stands at position: unless it is the far-off position of a
  // minimised window, the document moves the floating windows by the difference from the
  // last position followed, which position then becomes.
  void FollowMove(const QPoint& position);

 protected:

 private:
  // Follows the document's DocumentChanged notification: the data menu's title, the window
  // title and the edit-layer combo box.
  void OnDocumentChanged(unsigned what);
  void ApplyUpdate(QAction* action, int id);
  bool BuildMenu(QMenu* menu, const std::string& path);
  void OnViewToolbar();
  bool IsBarShown(int id) const;
  void ShowBar(int id, bool show);

  CKivApp* app_;
  CKivDoc* doc_;
  CommandRouter router_;
  CKivMenuBar* menuBar_ = nullptr;
  std::map<int, QToolBar*> toolBars_;
  CKivStatusBar* statusBar_ = nullptr;
  QComboBox* layerCombo_ = nullptr;
  QWidgetAction* layerComboAction_ = nullptr;
  int layerBarWidth_ = kDefaultLayerBarWidth;
  std::map<int, QAction*> actions_;
  std::vector<QMenu*> menus_;
  std::map<int, std::string> menuTitles_;  // titles set over those of the command table
  QTimer idleTimer_;
  QPoint lastPosition_;
};
