// VcTrack: the map view's tool manager. This part of it moves the map: the current extent
// and its history, the scale denominator, the home extent of the full-view commands, and
// the fitting of an extent to the window with its scroll area. It also owns the mouse
// tools (one object per built row of the tool table, ToolTable.h), keeps one of them
// current, picks the cursor for the current tool and pending operation, and follows the
// modifier keys that change the cursor (Space, Shift, Ctrl).
//
// World units are degrees (longitude, latitude) in geographic display and Web Mercator
// metres in Mercator display (the transform's WebMercator flag, fixed for the run: a new
// manager takes the application's setting, and the application hands the view its form
// once at start-up). The transform part
// (VcCoord) maps world coordinates to the view's logical coordinates: pixels of the whole
// scroll area, whose top-left corner is (0, 0).
//
// Rules the navigation keeps:
// - at most kHistoryLimit extents back; a new extent empties the forward list;
// - the scale never goes finer than 1 : maxDenomi of the view's settings (it stops there);
// - a ground resolution coarser than kMaxMetresPerPixel is refused without a message and
//   the previous scale and extent come back;
// - the scroll area never exceeds kMaxScrollSize pixels either way (the home extent is
//   halved about the current centre until it fits).
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "common/FPoint.h"
#include "common/VcCoord.h"

class Gen;
class QCursor;
namespace platform {
class Dc;
}
class QImage;
class QWidget;
class VcTool;
class ImgMap;
class VcReshapeHost;
class VcInfoTipHost;
class VcProfileMarkerHost;
class VcPrintRangeHost;
class VcToolHandlerHost;
class VcEditToolHost;
class VcAreaToolHost;
class VcImageAlignHost;

// What the tool manager needs of the window it moves.
class VcTrackView {
 public:
  virtual ~VcTrackView() = default;

  // The client area's size in pixels.
  virtual int ClientWidth() const = 0;
  virtual int ClientHeight() const = 0;
  // The client area's size with no scroll bar shown, and the room each bar takes.
  virtual int FullClientWidth() const { return ClientWidth(); }
  virtual int FullClientHeight() const { return ClientHeight(); }
  virtual int ScrollBarWidth() const { return 0; }   // the vertical bar's
  virtual int ScrollBarHeight() const { return 0; }  // the horizontal bar's
  // Shows or hides the bars at once, so that the client size is known before the fit.
  virtual void SetScrollBars(bool /*horizontal*/, bool /*vertical*/) {}
  // The client rectangle in logical units (the scroll position added).
  virtual RECT LogicalClientRect() const = 0;
  // The data extents the home extent comes from; false when the source has none.
  virtual bool GetDataExtent(FRECT& out) const = 0;
  virtual bool GetEditLayerExtent(FRECT& out) const = 0;
  // N of the finest scale 1 : N the view may show.
  virtual int MaxScaleDenominator() const = 0;
  // Sets the scroll area's size and scrolls to (x, y), with window updates held back, then
  // invalidates the whole view once.
  virtual void SetScrollArea(int totalWidth, int totalHeight, int x, int y) = 0;
  virtual void InvalidateAll() = 0;

  // --- What the tools need of the window; the defaults serve a window without tools ---------
  // The window the tools' tip windows belong to; none without one.
  virtual QWidget* ToolWindow() const { return nullptr; }
  // The map was dragged by (dx, dy) pixels: the information and measurement windows bound
  // to objects travel with it.
  virtual void MoveLeaderWindowsBy(int /*dx*/, int /*dy*/) {}
  // Asks for a repaint of a logical rectangle (the whole view by default).
  virtual void InvalidateLogical(const RECT& /*rect*/) { InvalidateAll(); }
  // The client area as the next paint would show it without a tool figure.
  virtual QImage SnapshotClient();
  // One line of scrolling towards an arrow key's side (37 left, 38 up, 39 right, 40 down),
  // when the scroll bar allows it, followed by the end of the scroll.
  virtual void ScrollStep(int /*arrowKey*/) {}
  // Ends the pending operation and makes the pan tool current.
  virtual void SetDefaultTool() {}
  // The pending operation (ViewMode), the edit layer's geometry kind (0 without user
  // layers) and where the select commands work (0 the edit layer, 1 all user layers).
  virtual int PendingOperation() const { return 0; }
  virtual int EditLayerGeometry() const { return 0; }
  virtual int SelectionTarget() const { return 0; }
  virtual void SetCursorShape(const QCursor& /*cursor*/) {}
  // Gives the window back its own cursor.
  virtual void UnsetCursorShape() {}
  // After every tool switch: the mark displays of the layers and the view's own refresh.
  virtual void OnToolSwitched(bool showsVertices) { (void)showsVertices; }
  // True while points of a point edit layer are being moved (the vertex marks show).
  virtual bool IsMovingPoints() const { return false; }
  // The origin tool of the scale and rotate operations, keeping the pending operation.
  virtual void StartOriginTool() {}
  // The select, drawing, circle and measuring tools' hand-overs (VcToolHosts.h).
  virtual VcToolHandlerHost& ToolHandlers();
  // The print-range tools' hand-overs (VcToolHosts.h).
  virtual VcPrintRangeHost& PrintRange();
  // The area tool's hand-over (VcToolHosts.h).
  virtual VcAreaToolHost& AreaPick();
  // Opens the pan tool's context menu over the edit layer at a client point.
  virtual void ShowContextMenu(const POINT& /*client*/) {}
  // The pan tool's hand-overs of the terrain-profile map markers (VcToolHosts.h).
  virtual VcProfileMarkerHost& ProfileMarkers();
  // Repaints a world rectangle of the edit layer (its label margins added), and the whole
  // map with every layer composed again.
  virtual void InvalidateEditLayerRect(const FRECT& /*r*/) {}
  virtual void RedrawAll() {}
  // The "continuousExec" setting: the scale and rotate tools stay for a further drag.
  virtual bool ContinuousExec() const { return false; }
  // The client point of the last left-button press in the view; false when none.
  virtual bool LastPressPoint(POINT& /*client*/) const { return false; }
  // The transform, extend/trim and join tools' hand-overs (VcToolHosts.h).
  virtual VcEditToolHost& EditTools();
  // The information tooltip (VcToolHosts.h).
  virtual VcInfoTipHost& InfoTip();
  // The reshape tools' hand-overs (VcToolHosts.h).
  virtual VcReshapeHost& Reshape();
  // The map-image placing tools' hand-overs (VcToolHosts.h).
  virtual VcImageAlignHost& ImageAlign();
  // The background composed again over world rectangles (the image moved).
  virtual void RedrawBackgroundInRects(const std::vector<FRECT>& /*rects*/) {}
};

class VcTrack : public VcCoord {
 public:
  static constexpr int kHistoryLimit = 21;
  static constexpr int kDefaultTool = 6;
  static constexpr int kDefaultDpi = 96;
  static constexpr double kMaxMetresPerPixel = 100000.0;
  static constexpr int kMaxScrollSize = 0x7FFFFFF;
  // The home extent is the data extent widened by this share of its size on every side.
  static constexpr double kHomeMargin = 0.05;
  // A zoom-in press and release closer than this many pixels (in x or in y) is a click.
  static constexpr int kClickTolerance = 7;
  static constexpr double kWheelFactor = 1.25;
  static constexpr double kClickFactor = 2.0;

  explicit VcTrack(VcTrackView& view);
  ~VcTrack() override;
  VcTrack(const VcTrack&) = delete;
  VcTrack& operator=(const VcTrack&) = delete;

  // --- Tools -------------------------------------------------------------------------
  static constexpr int kToolCount = 48;

  int ToolIndex() const { return toolIndex_; }
  // The current tool. A row whose class is not built yet is served by a tool of the
  // standard handlers alone (pans, zooms, the right button returns to the pan tool).
  VcTool* CurrentTool() const { return currentTool_; }
  // The object of a row; none for reserved rows and rows not built.
  VcTool* Tool(int index) const;
  // Puts the object of a row (a tool built outside the table, or a test's tool) in place;
  // when the row is current the new object becomes current.
  void SetToolObject(int index, std::unique_ptr<VcTool> tool);
  // Makes tool index current: the old one is deactivated (also when it is the same), the
  // new one activated, the cursor and the layers' mark displays follow. Indexes outside
  // 0-47 and reserved rows are refused (false) and nothing changes.
  bool SetTool(int index);

  // The cursor of the current tool and pending operation (ToolCursors.h): false, leaving
  // the window's own cursor, for an index outside the table and for the tools that need a
  // user layer when there is none. While a modifier cursor shows, it stays (true).
  bool UpdateCursor();
  // The cursor id last shown (ToolCursors.h), 0 when the window's own.
  int ShownCursor() const { return shownCursor_; }
  bool IsAddToolCurrent() const;
  bool IsRightAngleToolCurrent() const;
  bool IsSpaceHeld() const { return spaceHeld_; }
  bool HasModifierCursor() const { return modifierCursor_; }
  // Modifier keys: Space and Shift show the pan and zoom cursors while the current tool
  // holds no mouse or is entering a figure; Ctrl shows the copy cursor while the move tool
  // drags; their release puts the tool's cursor back.
  void OnSpaceDown();
  void OnShiftDown();
  void OnCtrlDown();
  void OnModifierUp();
  void OnCtrlUp();
  VcTrackView& View() const { return view_; }
  // The origins of scaling and rotating, picked by the origin tool for the tool after it.
  void SetScaleOrigin(const FPOINT& p) { scaleOrigin_ = p; }
  void SetRotateOrigin(const FPOINT& p) { rotateOrigin_ = p; }
  const FPOINT& ScaleOrigin() const { return scaleOrigin_; }
  const FPOINT& RotateOrigin() const { return rotateOrigin_; }
  // Shows cursor id (ToolCursors.h) in the window.
  void ShowCursor(int id);

  // --- Navigation state ----------------------------------------------------------------
  const FRECT& CurrentExtent() const { return current_; }
  const FRECT& HomeExtent() const { return home_; }
  const FRECT& LastAppliedExtent() const { return lastApplied_; }
  double PreviousScaleDenominator() const { return previousDenominator_; }
  // Oldest first, newest last.
  const std::vector<FRECT>& BackHistory() const { return back_; }
  const std::vector<FRECT>& ForwardHistory() const { return forward_; }
  void SetScreenDpi(int dpi) { dpi_ = dpi; }

  // --- Ground measures ------------------------------------------------------------------
  // Ground metres per pixel at world y (a latitude in geographic display, a Mercator y in
  // Mercator display; either taken as a latitude clamped to -86..86) for pixelsPerUnit
  // pixels per world unit in x, 0 meaning the current scale. 0 when there is no scale.
  double MetresPerPixel(double worldY, double pixelsPerUnit = 0.0) const;
  // The x/y scale ratio that keeps the ground square at world y: metres per second of
  // longitude over metres per second of latitude in geographic display, 1 in Mercator.
  double GeographicAspect(double worldY) const;
  // Arc-seconds of longitude per pixel at the current scale; 0 without a scale.
  double ArcSecondsPerPixel() const;

  // --- Navigation -----------------------------------------------------------------------
  // The home extent from all shown data, or from the edit layer only, widened by
  // kHomeMargin; all zero when the source has no extent.
  void SetHomeExtent(bool editLayerOnly);
  void ClearBackHistory() { back_.clear(); }
  // Puts back the previous scale denominator and the last applied extent.
  void RevertExtent();

  // Makes r the current extent; ApplyExtent shows it and then keeps the extent shown
  // before it in the history.
  void SetExtent(const FRECT& r);
  // Fits the current extent to the window (or uses sx, sy when keepScale is set), computes
  // the scale and the scroll area and shows it. False when there is no extent or the scale
  // was refused; false with the view as it was when the extent or the home extent is not
  // finite.
  bool ApplyExtent(bool keepScale, double sx = 0.0, double sy = 0.0);
  // Divides the scale denominator by factor and centres the view on p.
  bool ZoomAt(const FPOINT& p, double factor);
  bool SetScaleDenominator(double denominator);
  bool MoveCentreTo(const FPOINT& p);
  // Moves the view by a world offset at the pixel scales it has.
  bool PanBy(double dx, double dy);

  // Interactive zoom about points in logical coordinates: the point under the cursor stays
  // under it.
  void ZoomInClick(const POINT& press, const POINT& release);
  void ZoomOutClick(const POINT& point);
  void WheelZoomIn(const POINT& point);
  void WheelZoomOut(const POINT& point);

  bool UpdateFullExtent(bool move);
  bool ZoomToFullExtent();
  bool ZoomToEditLayer();
  bool ZoomToExtent(const FRECT& r);
  // Shows r without any history change.
  bool ShowExtent(const FRECT& r);

  // Steps through the history; out stays untouched when that side is empty.
  void TakePreviousExtent(FRECT& out);
  void TakeNextExtent(FRECT& out);

 private:
  FPOINT CentreOf(const FRECT& r) const;
  // After an extent was shown: the one shown before enters the history when the new one
  // was asked for through SetExtent.
  void RecordShownExtent();
  // The latitude in degrees of a world y, clamped to the Mercator limits.
  double ClampedLatitude(double worldY) const;
  FPOINT LogicalToWorld(const POINT& p) const;

  VcTrackView& view_;
  int toolIndex_ = kDefaultTool;
  std::array<std::unique_ptr<VcTool>, kToolCount> tools_;
  // Serves the rows not built yet.
  std::unique_ptr<VcTool> standardTool_;
  VcTool* currentTool_ = nullptr;
  bool modifierCursor_ = false;
  bool spaceHeld_ = false;
  int shownCursor_ = 0;
  FPOINT scaleOrigin_{};
  FPOINT rotateOrigin_{};
  FRECT current_{};
  FRECT home_{};
  FRECT lastApplied_{};
  // The extent last shown, and whether one was; set while the shown one was asked for.
  FRECT lastShown_{};
  bool hasShown_ = false;
  bool extentRequested_ = false;
  double previousDenominator_ = 0.0;
  std::vector<FRECT> back_;
  std::vector<FRECT> forward_;
  // Set while the scale is being clamped to 1 : maxDenomi, so that a result a rounding
  // step off cannot start the clamp again.
  bool clamping_ = false;
};
