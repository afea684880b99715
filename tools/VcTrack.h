// VcTrack: the map view's tool manager. This part of it moves the map: the current extent
// and its history, the scale denominator, the home extent of the full-view commands, and
// the fitting of an extent to the window with its scroll area. The mouse tools join it
// later; until then there is no current tool and input does nothing.
//
// World units are degrees (longitude, latitude) in geographic display and Web Mercator
// metres in Mercator display (MercatorDisplayFlag, fixed for the run). The transform part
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

#include <vector>

#include "common/FPoint.h"
#include "common/VcCoord.h"

class VcTool;

// What the tool manager needs of the window it moves.
class VcTrackView {
 public:
  virtual ~VcTrackView() = default;

  // The client area's size in pixels.
  virtual int ClientWidth() const = 0;
  virtual int ClientHeight() const = 0;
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
  int ToolIndex() const { return toolIndex_; }
  // The current tool; none until the tools exist.
  VcTool* CurrentTool() const { return nullptr; }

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

  // Makes r the current extent, keeping the one before in the history. Shown only by
  // ApplyExtent.
  void SetExtent(const FRECT& r);
  // Fits the current extent to the window (or uses sx, sy when keepScale is set), computes
  // the scale and the scroll area and shows it. False when there is no extent or the scale
  // was refused.
  bool ApplyExtent(bool keepScale, double sx = 0.0, double sy = 0.0);
  // Divides the scale denominator by factor and centres the view on p.
  bool ZoomAt(const FPOINT& p, double factor);
  bool SetScaleDenominator(double denominator);
  bool MoveCentreTo(const FPOINT& p);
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
  // The latitude in degrees of a world y, clamped to the Mercator limits.
  double ClampedLatitude(double worldY) const;
  FPOINT LogicalToWorld(const POINT& p) const;

  VcTrackView& view_;
  int toolIndex_ = kDefaultTool;
  FRECT current_{};
  FRECT home_{};
  FRECT lastApplied_{};
  double previousDenominator_ = 0.0;
  std::vector<FRECT> back_;
  std::vector<FRECT> forward_;
  // Set while the scale is being clamped to 1 : maxDenomi, so that a result a rounding
  // step off cannot start the clamp again.
  bool clamping_ = false;
};
