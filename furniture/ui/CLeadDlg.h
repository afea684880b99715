// CLeadDlg: the base of the floating windows bound to one map object by a leader line (the
// information, measurement and terrain profile windows). It keeps the bound object, the
// window's own leader switch, its kind, the last line drawn (so that its band can be
// repainted away) and the object's anchor for printed output, and draws the line on the map
// view, on a print page and in an image.
//
// The line is never part of the map's cached images: the view draws every leader line at
// the end of each paint (DrawLeader), and a line that moves has the band of its old and its
// new place repainted (RedrawLeader). Whether a kind's lines are drawn at all, and with which
// colour and style, is the document's display settings' (furniture/LeaderLine.h); a line is
// drawn only when both that switch and the window's own are on.
//
// The document owns the window objects (FurnitureRegistry::leaderWindows); a closed window
// keeps its object in that list without a window, and every pass below skips it.
#pragma once

#include <optional>
#include <vector>

#include "common/FPoint.h"
#include "common/VcCoord.h"
#include "furniture/DocDisplaySetting.h"
#include "furniture/LeaderLine.h"
#include "furniture/ui/CFloatingWnd.h"
#include "layers/ObjectRef.h"

class KivData;
class QPoint;

namespace platform {
class Dc;
}

// What a leader window needs of the map view it belongs to. Logical points are the view's
// drawing coordinates: client pixels plus the scroll position.
class LeaderView {
 public:
  virtual ~LeaderView() = default;
  // The display settings of the view's document (the leader switches, colours, styles).
  virtual const DocDisplaySetting& LeaderSettings() const = 0;
  // The view's transform, none before it has a scale, and its client area in logical
  // units (the area the layers are drawn in).
  virtual std::optional<VcTransform> ViewTransform() const = 0;
  virtual RECT ViewClientRect() const = 0;
  // A screen point in the view's logical coordinates.
  virtual POINT ScreenToLogical(const QPoint& screen) const = 0;
  // Repaints, with the map under it, the segment from a to b lengthened by half pixels at
  // both ends and widened by half on both sides (logical points).
  virtual void InvalidateSegmentBand(const POINT& a, const POINT& b, int half) = 0;
  // Repaints at once, with the map under it, the square of half pixels around a world
  // point (a profile marker that moves).
  virtual void RepaintAroundWorldPoint(const FPOINT& /*world*/, int /*half*/) {}
  // Moves the map's centre to a world point outside the view; true when it moved.
  virtual bool EnsurePointVisible(const FPOINT& /*world*/) { return false; }
};

class CLeadDlg : public CFloatingWnd {
  Q_OBJECT

 public:
  // kind: kInfo, kMeasure or kProfile (the frame's rules of that window class).
  explicit CLeadDlg(FloatingKind kind);
  ~CLeadDlg() override;

  // Binds the window to target on view: the leader switch on, kind 0 (the derived class
  // sets its own after), no line drawn yet.
  void SetTarget(const ObjectRef& target, LeaderView* view);
  const ObjectRef& Target() const { return target_; }
  // The view is gone: nothing is drawn or repainted from now on.
  void DetachView() { view_ = nullptr; }
  // The bound object's layer is gone: the window is bound to nothing from now on.
  void ForgetTarget() { target_ = ObjectRef{}; }
  LeaderView* View() const { return view_; }
  int LeaderKind() const { return leaderKind_; }
  void SetLeaderKind(int kind) { leaderKind_ = kind; }

  bool IsLeaderOn() const override { return leaderOn_; }
  // The previous value is IsLeaderOn before the call.
  void SetLeaderOn(bool on) override;
  // True when window exists, has a window, is bound to layer and index is -1 or its
  // object's index.
  static bool IsWindowFor(const CLeadDlg* window, const KivData* layer, int index);

  // The line as it would be drawn now, in the view's logical coordinates: false when the
  // window's switch is off, it has no object, the object has no anchor in the view, or no
  // corner of the window lies in the view. lastAnchor is updated whenever an anchor is
  // found.
  bool ComputeLeader(POINT& anchor, POINT& corner);
  // Draws the line on the view's surface (logical coordinates), as the view's paint does.
  void DrawLeader(platform::Dc& dc);
  // Repaints the band of the last line drawn, whatever the switches; the same only when
  // the kind's switch is on.
  void InvalidateLeaderBand();
  void InvalidateLeader() override;
  // The old line's band repainted and the new line's band painted, so that the line
  // follows the window or its object at once; nothing while the window is not visible or
  // the kind's switch is off.
  void RedrawLeader();

  // The anchor of the object for printed output: world coordinates for the output's
  // transform and device rectangle, or (kNoOutputAnchor, kNoOutputAnchor) without one.
  void UpdateAnchor(const VcTransform& transform, const RECT& rect);
  FPOINT OutputAnchor() const { return outputAnchor_; }
  // Draws the line on a print or image page whose map lies in pageMap.
  void DrawLeaderScaled(platform::Dc& dc, const VcTransform& transform, const RECT& pageMap);

  // The window's contents drawn into page (a print or image rectangle); magnification is
  // the page width over the window's screen width.
  virtual void DrawScaled(platform::Dc& dc, const RECT& page, double magnification, int dpi) = 0;
  // Recomputes the contents after the bound object changed (measurement and profile
  // windows).
  virtual void Recalculate() {}

  // The window menu's "引き出し線の表示": the switch turned over and the line redrawn; a
  // line switched off forgets where it was.
  void OnToggleLeader();

  POINT LastAnchor() const { return lastAnchor_; }
  POINT LastCorner() const { return lastCorner_; }

 protected:
  // Moving or sizing the window moves its line at once.
  void moveEvent(QMoveEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  // A window shown draws its line; a hidden one has it repainted away.
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  // Closing repaints the line away and leaves the object without a window.
  void closeEvent(QCloseEvent* event) override;

 private:
  bool KindStyle(LeaderStyle& style) const;

  LeaderView* view_ = nullptr;
  ObjectRef target_;
  bool leaderOn_ = true;
  int leaderKind_ = kLeaderInfo;
  POINT lastAnchor_{};
  POINT lastCorner_{};
  FPOINT outputAnchor_{};
};

// The document's passes over its leader windows, first to last. Each considers only the
// entries that are leader windows with a window of a kind whose switch is on, and does
// nothing at all when every kind is switched off.
//
// Every line on the view's surface (dc in logical coordinates); without a surface each
// line is repainted at its place.
void DrawAllLeaderLines(const std::vector<CFloatingWnd*>& windows, const DocDisplaySetting& setting,
                        platform::Dc* dc);
// The lines of the windows of layer's object index (-1: every object of the layer) drawn
// afresh, or only their bands repainted away.
void DrawLeaderLines(const std::vector<CFloatingWnd*>& windows, const DocDisplaySetting& setting,
                     const KivData* layer, int index);
void InvalidateLeaderLines(const std::vector<CFloatingWnd*>& windows,
                           const DocDisplaySetting& setting, const KivData* layer, int index);
// The lines of every visible, not minimised window on a print or image page.
void DrawLeaderLinesScaled(const std::vector<CFloatingWnd*>& windows,
                           const DocDisplaySetting& setting, platform::Dc& dc,
                           const VcTransform& transform, const RECT& pageMap);
// Before a page or image: every visible window's output anchor for the output's transform
// and device rectangle.
void UpdateLeaderAnchors(const std::vector<CFloatingWnd*>& windows,
                         const DocDisplaySetting& setting, const VcTransform& transform,
                         const RECT& rect);
// The measurement and profile windows of layer's object index (-1: every object) that have
// a window recompute their contents.
void UpdateMeasureWindows(const std::vector<CFloatingWnd*>& windows, const KivData* layer,
                          int index);
// The layer goes: its windows are closed (their lines repainted away) and every entry bound
// to it, with or without a window, forgets it. nullptr stands for every layer.
void ForgetLeaderLayer(const std::vector<CFloatingWnd*>& windows, const KivData* layer);
// The view goes before the windows bound on it.
void DetachLeaderView(const std::vector<CFloatingWnd*>& windows, const LeaderView* view);
