// CKivView: the one map window, a scroll view inside the main frame. It owns the tool
// manager (VcTrack), which moves the map; it paints the map the document composes and then
// the current tool's figure; it hands every mouse and key message to the current tool and
// keeps the scroll bars; after start-up it opens the paths named on the command line. Each
// area of its own (the tools' hand-overs, image alignment, area picks, GPS, the marker, the
// print range, the status panes, the tooltip) is an object it holds, most working through
// ViewCommandHost as its command handlers (View*Commands) do; PrintJob holds its printing.
//
// Coordinates: client points are pixels of the viewport; logical points add the scroll
// position, so the logical plane is the whole scroll area, whose world mapping is the tool
// manager's transform. Until start-up unblocks drawing the view only erases its background.
#pragma once

#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QPixmap>
#include <QPointer>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/CommandTarget.h"
#include "app/view/ViewCommandHost.h"
#include "app/view/ViewAreaPick.h"
#include "app/view/ViewEditTools.h"
#include "app/view/ViewFeedback.h"
#include "app/view/ViewGps.h"
#include "app/view/ViewInfoTip.h"
#include "app/view/ViewMarker.h"
#include "app/view/ViewImageAlign.h"
#include "app/view/ViewPrintRange.h"
#include "app/view/ViewProfileMarkers.h"
#include "app/view/ViewReshape.h"
#include "app/view/ViewStatusPanes.h"
#include "app/commands/ViewToolCommands.h"
#include "app/view/ViewToolHandlers.h"
#include "common/FPoint.h"
#include "common/VcCoord.h"
#include "draw/DrawerHost.h"
#include "draw/MeshDraw.h"
#include "furniture/PrintJob.h"
#include "furniture/PrintSetting.h"
#include "furniture/ui/CLeadDlg.h"
#include "tools/VcTrack.h"

class ImgMap;
class BlDraw;
class CKivApp;
class CKivDoc;
class GyoDraw;
class MeshDraw;
class WtzDraw;
class CMainFrame;
class CLeadProfDlg;
class KivData;
class QImage;
class QPainter;
class VcTool;
struct SysEnvSettings;

class CKivView : public QAbstractScrollArea,
                 public CommandTarget,
                 public VcTrackView,
                 public DrawerHost,
                 public LeaderView,
                 public ViewCommandHost {
 public:
  // Scroll amounts of a page and a line (arrow buttons and arrow keys), in pixels.
  static constexpr int kPageScroll = 64;
  static constexpr int kLineScroll = 16;
  // A paint draws its update rectangle grown by this many pixels, so that marks and
  // labels that reach over its edge are drawn whole.
  static constexpr int kClipMargin = 10;
  // Repaint margins in pixels: edits of layers, changes of backgrounds, the squares around
  // moved points; above kMaxPointSquares points the whole view is repainted instead.
  static constexpr int kLayerRepaintMargin = 12;
  static constexpr int kBackgroundRepaintMargin = 3;
  static constexpr int kPointSquareHalfSize = 8;
  static constexpr int kMaxPointSquares = 100;
  // Timers of the view.
  static constexpr int kGpsTimer = 1;
  static constexpr int kLinkTimer = 3;

  CKivView(CKivApp* app, CKivDoc* doc, QWidget* parent = nullptr);
  ~CKivView() override;

  // First update: the frame is taken, the tool manager is made and the full extent shown.
  void OnInitialUpdate(CMainFrame* frame);

  CKivDoc* GetDocument() const override { return doc_; }
  // The main frame; null before the first update.
  CMainFrame* Frame() const { return frame_; }
  // The overlays the view owns for its lifetime: the built-in coastline map (which the
  // document draws into its map image), the candidate-file frames, the regional mesh and
  // the graticule.
  GyoDraw& CoastlineMap() const override { return *coastline_; }
  WtzDraw& FrameOverlay() const override { return *frames_; }
  MeshDraw& MeshOverlay() const override { return *mesh_; }
  BlDraw& GraticuleOverlay() const override { return *graticule_; }
  // The display form of the run, once, at start-up: the view's transform takes it, and in
  // Web Mercator the overlays are switched to it.
  void SetMercatorDisplay(bool on);
  // World units are Web Mercator metres: the form of the view's transform.
  bool WebMercator() const;
  // Move to coordinates and the location marker.
  ViewMarker& Marker() const { return *marker_; }
  // The extent of the built-in coastline map in the display's units.
  FRECT GetCoastlineExtent() const;
  VcTrack* Track() const override { return track_.get(); }

  // --- ViewCommandHost ----------------------------------------------------------------------
  int ViewMode() const override { return viewMode_; }
  void SetViewMode(int mode) override { viewMode_ = mode; }
  int GetSelectionTarget() const override { return selectionTarget_; }
  void SetSelectionTarget(int target) override { selectionTarget_ = target; }
  const SysEnvSettings* Environment() const override;
  QWidget* DialogParent() override { return this; }
  void StartTool(int mode, int tool, const char* prompt) override;
  void ShowPrompt(const std::string& text) override;

  // --- Tools --------------------------------------------------------------------------------
  void SetDefaultTool() override;
  // The select, drawing, circle and measuring tools' hand-overs.
  ViewToolHandlers& ToolHandlers() override { return *toolHandlers_; }
  // The origin tool of the scale and rotate operations; it shows its prompt.
  void StartOriginTool() override;
  // The transform, extend/trim and join tools' hand-overs.
  ViewEditTools& EditTools() override { return *editTools_; }
  bool ContinuousExec() const override;
  bool LastPressPoint(POINT& client) const override;
  // The mouse position in world coordinates when it lies in the client area.
  bool GetCursorWorldPosition(FPOINT& out) const;
  // A screen point in world coordinates when it lies in the client area.
  bool ScreenToWorld(const QPoint& screen, FPOINT& out) const;
  // A logical point to the screen, and a world point to the screen (false without tools).
  void LogicalToScreen(POINT& p) const override;
  bool WorldToScreen(const FPOINT& world, POINT& out) const;
  // Where a new image of width x height pixels is placed: the client area less 5 % on each
  // side, cut to the image's shape and centred; in degrees also in Mercator display.
  // (0, 0, width, height) without a transform.
  void GetPlacementRect(FRECT& out, int width, int height) const;

  // --- Navigation -------------------------------------------------------------------------
  // 1 before the tool manager exists.
  double GetScaleDenominator() const;
  void SetScaleDenominator(double denominator);
  // 96 before the tool manager exists.
  int GetScreenDpi() const;
  // None before the tool manager exists or while it has no scale.
  std::optional<VcTransform> GetTransform() const;
  bool UpdateFullExtent(bool move) override;
  // The view area of a work file: zooms to r.
  bool SetViewArea(const FRECT& r);
  void ClearViewHistory();
  // Moves the centre to p when p lies outside the client's world extent; true then.
  bool EnsurePointVisible(const FPOINT& p) override;
  // Keeps the map centre on the middle of the client area after a resize or a scroll.
  void RecentreAfterResize();
  bool CentreOnRect(const FRECT& r);
  // Moves the centre to p unless p and the client extent are those of the last call.
  bool CentreOnPoint(const FPOINT& p);
  // True once after CentreOnPoint moved the map; the quick edit repaint reads and clears it.
  bool TakeRecentred();
  // The world extent of the client area.
  void GetViewExtent(FRECT& out) const override;
  // Ground metres per pixel at the middle of the client area for scale (0: the current
  // one); 1 before the tool manager exists.
  double GetGroundResolution(double scale = 0.0) const;
  // The text of the coordinate pane for a world point: "N 35:00:00.00  E 135:00:00.00";
  // false, with the placeholder text, beyond the latitudes the display can show.
  bool FormatCursorCoordinates(const FPOINT& world, std::string& text) const;
  static constexpr const char* kNoCoordinatesText = " 緯度            経度";

  // --- Repaint operations -----------------------------------------------------------------
  // Rectangles are in logical units. World rectangles become logical ones through the tool
  // manager's transform (left from xmin, top from ymax) and are grown by a margin on every
  // side and then by label margins (left, top, right, bottom).
  static RECT WorldRectToRepaint(const VcCoord& coord, const FRECT& r, int margin,
                                 const RECT& labelMargin = RECT{});
  // The squares of half size kPointSquareHalfSize around the points moved by (dx, dy)
  // pixels; false (whole view) above kMaxPointSquares points.
  static bool SquaresAroundPoints(const VcCoord& coord, const std::vector<FPOINT>& points,
                                  int dx, int dy, std::vector<RECT>& out);
  // True when edits of layer must repaint the whole view.
  static bool NeedsFullRedraw(const KivData& layer);

  void RedrawAll() override;
  void InvalidateWorldRect(const FRECT& r, int margin) override;
  void InvalidateWorldRects(const std::vector<FRECT>& rects, int margin);
  void RedrawLayersInRect(const FRECT& r);
  void RedrawLayersInRects(const std::vector<FRECT>& rects) override;
  void RedrawBackgroundInRect(const FRECT& r);
  void RedrawBackgroundInRects(const std::vector<FRECT>& rects) override;
  void InvalidateLayerRect(KivData& layer, const FRECT& r);
  void InvalidateLayerRects(KivData& layer, const std::vector<FRECT>& rects);
  void InvalidateLayer(KivData& layer);
  void InvalidateEditLayerRect(const FRECT& r) override;
  void InvalidateChangedObjects(KivData& layer);
  void InvalidateDataExtent(KivData& layer);
  void InvalidateAroundPoint(const POINT& logical, int half);
  void RepaintAroundWorldPoint(const FPOINT& p, int half) override;
  void RepaintAroundPoints(const std::vector<FPOINT>& points, int dx, int dy);
  void InvalidateSegmentBand(const POINT& a, const POINT& b, int half) override;

  // The print settings and the pages of a print.
  PrintJob& Printing() { return *printJob_; }
  PrintSetting& GetPrintSetting() { return printJob_->GetPrintSetting(); }
  // The print range: set by the print-range dialogs, the tools and a work file, and drawn
  // over the map.
  ViewPrintRange& PrintRange() override { return *printRange_; }
  // Draws the map of the page map rectangle map, limited to clip: the document's map, then
  // the view's overlays. False while the user layers are drawn aside (MapComposition::DrawMap).
  bool DrawMap(platform::Dc& dc, const VcTransform& transform, const RECT& map, const RECT& clip);

  // --- DrawerHost ---------------------------------------------------------------------------
  void SetQuickRedrawCancelled(bool on) override { quickRedrawCancelled_ = on; }
  bool QuickRedrawCancelled() const override { return quickRedrawCancelled_; }
  std::optional<VcTransform> ViewTransform() const override { return GetTransform(); }
  RECT ViewClientRect() const override { return LogicalClientRect(); }
  QImage* CurrentLayerImage() override;
  void ShowPatchedLayerImage() override;
  void InvalidateLogicalRect(const RECT& rect) override;
  bool IsTopUserLayer(const KivData* layer) const override;
  void ShowCrossingCircles(const std::vector<FPOINT>& points) override;

  // --- LeaderView (the leader windows' lines over the map) -------------------------------
  const DocDisplaySetting& LeaderSettings() const override;
  POINT ScreenToLogical(const QPoint& screen) const override;

  // --- Hover tooltip -----------------------------------------------------------------------
  ViewInfoTip& InfoTip() override { return *infoTip_; }

  // --- Input ------------------------------------------------------------------------------
  // A tool key; true when it was used.
  bool HandleToolKey(int key, unsigned flags);
  // Shift or Space pressed or released in a floating window: the press goes to the tool
  // keys, the release restores the tool's cursor; true when the message was used.
  bool HandleToolModifierKey(const QKeyEvent& event);
  // The wheel at a client point; delta as the wheel reports it (positive: away from the
  // user). Handled always; zooms unless ignored.
  void OnMouseWheel(int delta, const POINT& client);
  // True when the mouse cursor lies in the client area.
  bool IsCursorInMapArea() const;
  // Sends the cursor position through the mouse-move handling without buttons, so that the
  // tooltip and the tool see it after a keyboard scroll.
  void RefreshCursorFeedback();
  POINT ClientToLogical(const POINT& client) const override;
  // The next paint draws the whole client area.
  void RequestFullRedraw() override { fullRedraw_ = true; }
  // How many paints have drawn the map of the whole client area (a pan's moved snapshot
  // draws none); what waits for a finished paint watches it.
  int WholeMapPaints() const { return wholeMapPaints_; }
  bool IsScrollTracking() const { return scrollTracking_; }

  // The rectangle a paint draws: the whole client after a full-redraw request, otherwise
  // the update rectangle grown by kClipMargin and cut to the client.
  static RECT DrawingRect(const RECT& clip, const RECT& client, bool fullRedraw);

  // Runs the open of the paths named on the command line (posted at the end of start-up)
  // and returns what it asked for.
  CommandLineOpen OnOpenCommandLine(const std::string& commandLine);

  // Starts the link poll timer with a period in seconds unless it runs already.
  void StartLinkTimer(int seconds);
  bool IsTimerRunning(int id) const;

  // --- GPS navigation ---------------------------------------------------------------------
  ViewGps& GpsNavigation() const { return *gps_; }

  // --- VcTrackView --------------------------------------------------------------------------
  int ClientWidth() const override;
  int ClientHeight() const override;
  RECT LogicalClientRect() const override;
  int FullClientWidth() const override;
  int FullClientHeight() const override;
  int ScrollBarWidth() const override;
  int ScrollBarHeight() const override;
  void SetScrollBars(bool horizontal, bool vertical) override;
  bool GetDataExtent(FRECT& out) const override;
  bool GetEditLayerExtent(FRECT& out) const override;
  int MaxScaleDenominator() const override;
  void SetScrollArea(int totalWidth, int totalHeight, int x, int y) override;
  void InvalidateAll() override;
  QWidget* ToolWindow() const override;
  void MoveLeaderWindowsBy(int dx, int dy) override;
  void InvalidateLogical(const RECT& rect) override { InvalidateLogicalRect(rect); }
  QImage SnapshotClient() override;
  void ScrollStep(int arrowKey) override;
  int PendingOperation() const override { return viewMode_; }
  int EditLayerGeometry() const override;
  int SelectionTarget() const override { return selectionTarget_; }
  void SetCursorShape(const QCursor& cursor) override;
  void UnsetCursorShape() override;
  void OnToolSwitched(bool showsVertices) override;
  bool IsMovingPoints() const override;
  // Picking background files on the map and the area tool's hand-over.
  ViewAreaPick& AreaPick() override { return *areaPick_; }
  void ShowContextMenu(const POINT& client) override;
  // The terrain-profile markers under the pan tool.
  ViewProfileMarkers& ProfileMarkers() override { return *profileMarkers_; }
  // The map-image placing tools' hand-overs and commands.
  ViewImageAlign& ImageAlign() override { return *imageAlign_; }
  // The reshape tools' hand-overs.
  VcReshapeHost& Reshape() override { return *reshape_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  void timerEvent(QTimerEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Follows the document's DocumentChanged notification.
  void OnDocumentChanged(unsigned what, const FRECT& rect);
  void OnDraw(QPainter& painter, const RECT& clip);
  // Repaints the logical rectangles (or the whole view) at once, without the wait cursor.
  void RepaintNow(const std::vector<RECT>& logical, bool whole);
  void OnMouseMove(unsigned flags, const POINT& client);
  void OnEndScroll();
  bool ScrollByLine(Qt::Orientation orientation, int direction);
  VcTool* CurrentTool() const;
  // Maps the handlers of one area's commands.
  void MapViewCommands(const ViewCommands& commands);

  CKivApp* app_;
  CKivDoc* doc_;
  CMainFrame* frame_ = nullptr;
  std::unique_ptr<VcTrack> track_;
  std::unique_ptr<GyoDraw> coastline_;
  std::unique_ptr<WtzDraw> frames_;
  std::unique_ptr<MeshDraw> mesh_;
  std::unique_ptr<BlDraw> graticule_;
  // The client extent the prefecture names were last placed for.
  FRECT namesPlacedFor_{};
  int viewMode_ = 0;
  int selectionTarget_ = 0;
  bool scrollTracking_ = false;
  bool fullRedraw_ = false;
  int wholeMapPaints_ = 0;
  bool recentred_ = false;
  bool waitCursor_ = true;
  // The client point of the last left-button press, for the tools that take over a drag.
  POINT lastPress_{};
  bool hasPress_ = false;
  bool settingScrollBars_ = false;  // the track is showing or hiding the scroll bars
  bool resizedOnce_ = false;
  // The point and client extent of the last CentreOnPoint that moved the map.
  FPOINT lastCentre_{-999999999.999, -999999999.999};
  FRECT lastCentreExtent_{};
  // The world extent of the client area at the last paint.
  FRECT clientExtent_{};
  QBasicTimer linkTimer_;
  std::unique_ptr<ViewGps> gps_;
  bool quickRedrawCancelled_ = false;
  // Crossing points waiting for the next paint, which circles them once.
  std::vector<FPOINT> crossingCircles_;
  std::unique_ptr<PrintSource> printSource_;
  std::unique_ptr<PrintJob> printJob_;
  std::unique_ptr<ViewReshape> reshape_;
  std::unique_ptr<ViewInfoTip> infoTip_;
  std::unique_ptr<ViewProfileMarkers> profileMarkers_;
  std::unique_ptr<ViewPrintRange> printRange_;
  std::unique_ptr<ViewStatusPanes> statusPanes_;
  std::unique_ptr<ViewToolHandlers> toolHandlers_;
  std::unique_ptr<ViewEditTools> editTools_;
  std::unique_ptr<ViewMarker> marker_;
  std::unique_ptr<ViewAreaPick> areaPick_;
  std::unique_ptr<ViewImageAlign> imageAlign_;
};
