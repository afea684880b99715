// VcTool: the base of every mouse tool of the map view. The view hands every mouse message
// of its window to the current tool, lets it paint its figure in progress at the end of
// every paint, and reads from it whether it holds the mouse (dragging, or panning with Space
// held) and where the cursor last was in world coordinates.
//
// The base gives every tool the same frame: panning with Space held at the press, a zoom
// rectangle with Shift held at the press, zooming out with Shift and the right button, one
// line of automatic scrolling when a dragged point leaves the visible extent, a one-line tip
// window, and the conversions between client pixels, logical pixels (client plus the scroll
// position) and world coordinates.
//
// Feedback is state, never pixels drawn on the screen: a tool keeps its figure in fields,
// asks for a repaint of the logical rectangle that the old and the new figure cover
// (InvalidateFigure), and paints it in Draw, which the view calls after the map. So a
// figure can never leave stale pixels behind, whatever scrolled or repainted meanwhile, and
// the cached map image is never composed again for a figure that moves.
//
// Points handed to the mouse operations are client pixels of the view; flags are the
// kMouse... bits. World points are FPOINT, in the display's world units.
#pragma once

#include <QImage>

#include <memory>
#include <string>
#include <vector>

#include "common/FPoint.h"
#include "platform/Dc.h"

class CTipWnd;
class VcTrack;
class VcTrackView;

// Key and button state that comes with a mouse message.
inline constexpr unsigned kMouseLeftButton = 0x0001;
inline constexpr unsigned kMouseRightButton = 0x0002;
inline constexpr unsigned kMouseShift = 0x0004;
inline constexpr unsigned kMouseCtrl = 0x0008;  // the same bit as kMouseFlagCtrl of the layers
inline constexpr unsigned kMouseMiddleButton = 0x0010;

class VcTool {
 public:
  // Rubber bands: grey, three pixels wide.
  static constexpr platform::Colour kBandColour = 0x808080;
  static constexpr int kBandWidth = 3;
  // The strips that a panned snapshot leaves uncovered: a diagonal cross hatch in this grey.
  static constexpr platform::Colour kPanHatchColour = 0xC0C0C0;
  // Radius in pixels of IsNearVertex.
  static constexpr int kNearVertexPixels = 8;
  // The x of a vertex that separates the parts of a multi-part vertex list.
  static constexpr double kPartSeparator = -999999999.0;
  // The perpendiculars that close a right-angled polygon reach this many times their
  // segment's length to both sides.
  static constexpr double kCloseReach = 100.0;
  // Tip window size argument of the tools whose tip shows one line.
  static constexpr int kTipSize = 12;

  explicit VcTool(VcTrack& track);
  virtual ~VcTool();
  VcTool(const VcTool&) = delete;
  VcTool& operator=(const VcTool&) = delete;

  // --- The tool's operations, in the order the view calls them -----------------------------
  // Base: remembers the press (startPoint, currentPoint, startDevice, tipAnchor) and the
  // visible extent, and marks the mouse as held.
  virtual void OnLButtonDown(unsigned flags, const POINT& point);
  virtual void OnLButtonDblClk(unsigned /*flags*/, const POINT& /*point*/) {}
  // Base: releases the mouse.
  virtual void OnLButtonUp(unsigned flags, const POINT& point);
  virtual void OnRButtonDown(unsigned /*flags*/, const POINT& /*point*/) {}
  virtual void OnRButtonDblClk(unsigned /*flags*/, const POINT& /*point*/) {}
  // Base: releases the mouse.
  virtual void OnRButtonUp(unsigned flags, const POINT& point);
  // Base: remembers the cursor's world position while the view has a transform.
  virtual void OnMouseMove(unsigned flags, const POINT& point);
  // The tool becomes current / stops being current. Base Deactivate deletes the tip.
  virtual void Activate() {}
  virtual void Deactivate();
  // Paints the tool's own figure in progress (logical coordinates on dc).
  virtual void Draw(platform::Dc& /*dc*/) {}
  // Drops the last entered vertex (only the tools that enter vertices are given it).
  virtual void OnBackspace() {}
  // The last hit code of the tools whose cursor shows what a press would grab; -1 none.
  virtual int CursorHit() const { return -1; }

  // What the view paints last: the pan snapshot or the zoom rectangle while one of them
  // runs, otherwise the tool's own Draw.
  void PaintFeedback(platform::Dc& dc);
  // True while the tool's feedback covers the whole client area (a pan), so that the view
  // need not draw the map under it.
  bool CoversView() const { return panning_; }

  // The last cursor position in world coordinates; false while there is none.
  bool GetCursorPosition(FPOINT& out) const;

  // --- State the view and the tool manager read --------------------------------------------
  bool IsCaptured() const { return captured_; }
  bool IsDrawing() const { return drawing_; }
  // While either is set the view leaves the wheel and the tool keys alone.
  bool IsDragging() const { return dragging_; }
  bool IsSpacePanning() const { return panning_; }
  bool IsZoomRect() const { return zoomRect_; }
  bool IsTransforming() const { return transforming_; }
  bool HasTip() const { return tip_ != nullptr; }

  // --- Geometry helpers (pure; geographic means the display is in degrees) -----------------
  // True when p lies within kNearVertexPixels of a vertex of points for the pixel scales
  // scaleX, scaleY (pixels per world unit); separators are skipped; false when empty or
  // without a scale.
  static bool IsNearVertex(const std::vector<FPOINT>& points, const FPOINT& p, double scaleX,
                           double scaleY);
  // The squared distance from p to the part of segment a-b inside box (left, top, right,
  // bottom, device pixels, y down); -1 when the segment has no length or lies wholly
  // outside the box.
  static double SegmentDistanceInBox(const RECT& box, const POINT& p, const POINT& a,
                                     const POINT& b);
  // Right-angle constraint: abst = {A, B, S, T}; abst[0] becomes the point at distance |T-S|
  // from S, perpendicular to A->B, on the side of line A->B where T lies. In degrees the
  // four points are handled in the UTM zone (GRS80) of their longitudes. When A and B
  // coincide there is no direction: the result is T itself.
  static void PerpendicularPoint(FPOINT abst[4], bool geographic);
  // Closes a right-angled polygon: appends the meeting point of the perpendicular to the
  // first segment through the first vertex and the perpendicular to the last segment
  // through the last vertex; failing that (more than three vertices) tries the
  // last-but-one segment and replaces the last vertex by a corner found. False when no
  // corner was found (the list is unchanged).
  static bool CloseRightAngle(std::vector<FPOINT>& vertices, bool geographic);

 protected:
  // --- Standard handlers ----------------------------------------------------------------------
  // Base down, then a Space pan or a Shift zoom rectangle; true when one started (the tool's
  // own action is skipped then).
  bool StandardLButtonDown(unsigned flags, const POINT& point);
  // Base move, then the pan or the zoom rectangle; true when one of them took the move.
  bool StandardMouseMove(unsigned flags, const POINT& point);
  // Release, then the end of the pan or the zoom rectangle; true when one of them ended.
  bool StandardLButtonUp(unsigned flags, const POINT& point);
  // Release; Shift zooms out about the point; otherwise, unless a pan or zoom rectangle
  // runs, the tool ends and the pan tool becomes current.
  void StandardRButtonUp(unsigned flags, const POINT& point);

  void ReleaseMouse() { captured_ = false; }
  bool BeginPanOrZoom(unsigned flags);
  void BeginZoomRect();
  void BeginPan();
  void PanMove(const POINT& point);
  void EndPan(const POINT& point);
  void ZoomRectMove(const POINT& point);
  void EndZoomRect(const POINT& point);
  void ZoomOutAt(const POINT& point);
  // Reads the visible extent into viewExtent_: true when it equals the one read before.
  bool UpdateViewExtent();
  // One line of scrolling towards every side of the visible extent that p lies beyond.
  void AutoScroll(const FPOINT& p);

  // --- Conversions ------------------------------------------------------------------------
  POINT DeviceToLogical(const POINT& client) const;
  POINT LogicalToDevice(const POINT& logical) const;
  FPOINT DeviceToWorld(const POINT& client) const;
  POINT WorldToDevice(const FPOINT& world) const;
  POINT WorldToLogical(const FPOINT& world) const;
  // The pixel scales of the view; 0 before it has a transform.
  double ScaleX() const;
  double ScaleY() const;
  bool HasTransform() const;
  bool IsGeographicDisplay() const;

  // --- Feedback ----------------------------------------------------------------------------
  // Asks for a repaint of the logical rectangle around world points, grown by margin pixels
  // (the pen's reach). Call it with the old figure's points and again with the new ones.
  void InvalidateFigure(const std::vector<FPOINT>& points, int margin = kBandWidth + 1);
  void InvalidateWorldRect(const FPOINT& a, const FPOINT& b, int margin = kBandWidth + 1);
  // Paint helpers; points are world points, drawing goes to logical coordinates on dc.
  void DrawBandLine(platform::Dc& dc, const FPOINT& a, const FPOINT& b) const;
  void DrawBandRect(platform::Dc& dc, const FPOINT& a, const FPOINT& b) const;
  // Closed outline through four corners: the band, or colour when it is not 0.
  void DrawBandQuad(platform::Dc& dc, const FPOINT corners[4], platform::Colour colour) const;
  // Band lines from currentPoint to every point.
  void DrawBandFan(platform::Dc& dc, const std::vector<FPOINT>& points) const;
  // Crossed circle of an origin: green (0x00FF00) when colour is 0.
  void DrawOriginMark(platform::Dc& dc, const FPOINT& p, platform::Colour colour) const;
  // Diagonal cross and circle of a point (green when colour is 0).
  void DrawPointMark(platform::Dc& dc, const FPOINT& p, platform::Colour colour) const;
  void DrawVertexCross(platform::Dc& dc, const FPOINT& p, platform::Colour colour) const;
  // Polyline of width 3 in colour, with magenta crosses on the vertices when marks is set;
  // nothing below 2 points.
  void DrawPolyline(platform::Dc& dc, const std::vector<FPOINT>& points, platform::Colour colour,
                    bool marks) const;
  // Polygon hatched with a diagonal cross and outlined 3 wide in colour; nothing below 3.
  void DrawHatchedPolygon(platform::Dc& dc, const std::vector<FPOINT>& points,
                          platform::Colour colour) const;
  // Thick magenta crosses on the points moved by the world offset (dx, dy).
  void DrawMoveMarks(platform::Dc& dc, const std::vector<FPOINT>& points, double dx,
                     double dy) const;

  // Backspace of the drawing tools: drops the last vertex (nothing for one vertex or none),
  // makes the new last vertex startPoint and repaints around the dropped segment.
  void RemoveLastLineVertex(std::vector<FPOINT>& vertices);
  void RemoveLastPolygonVertex(std::vector<FPOINT>& vertices);

  // --- Tip window ----------------------------------------------------------------------------
  // Creates the tip window (kTipSize: one line) unless there is one.
  void CreateTip(int size = kTipSize);
  void HideTip();
  // Shows text next to tipAnchor, kept inside the client area.
  void ShowTip(const std::string& text);
  // Kind 1 (vertex) "snap", kind 2 (segment) "snap 線分"; other kinds show nothing.
  void ShowSnapTip(int kind);

  VcTrack& track_;
  VcTrackView& view_;

  bool captured_ = false;
  bool drawing_ = false;
  bool dragging_ = false;
  bool panning_ = false;
  bool zoomRect_ = false;
  bool transforming_ = false;
  bool cursorValid_ = false;
  FPOINT startPoint_{};
  FPOINT currentPoint_{};
  FPOINT firstPoint_{};
  FPOINT cursorPoint_{};
  POINT startDevice_{};
  FRECT viewExtent_{};
  POINT tipAnchor_{};
  std::unique_ptr<CTipWnd> tip_;

 private:
  void PaintPan(platform::Dc& dc) const;
  void PaintZoomRect(platform::Dc& dc) const;
  void RemoveLastVertex(std::vector<FPOINT>& vertices, bool polygon);

  // The client area as it was when the pan began, and how far it has moved (pixels).
  QImage panSnapshot_;
  POINT panOffset_{};
};
