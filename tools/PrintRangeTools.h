// The area tool (45), which drags a rectangle for the pending area operation; of those the
// print range is built: the dragged rectangle becomes the view's range and the tool stays.
// The tool that moves and resizes the print range of the view (47). A press grabs a corner,
// an edge or the inside of the range as it shows on the screen, a drag moves what was
// grabbed, and the release hands the new range to the view.
#pragma once

#include "tools/VcTool.h"

class VcToolPrintMove : public VcTool {
 public:
  // Hit codes: the corners (xmin, ymin), (xmin, ymax), (xmax, ymax), (xmax, ymin); the
  // inside; the edges at xmin, ymax, xmax and ymin; nothing.
  static constexpr int kHitCorner0 = 0;
  static constexpr int kHitInside = 4;
  static constexpr int kHitEdge0 = 5;
  static constexpr int kHitNothing = -1;
  // A corner is grabbed when its squared pixel distance is below this (8 pixels are, 9 are
  // not), an edge when its squared distance is below kEdgeReachSq inside a box of
  // kTestBoxHalf pixels around the point.
  static constexpr int kCornerReachSq = 72;
  static constexpr int kEdgeReachSq = 32;
  static constexpr int kTestBoxHalf = 4;

  using VcTool::VcTool;
  void Activate() override;
  void Deactivate() override;
  void OnLButtonDown(unsigned flags, const POINT& point) override;
  void OnMouseMove(unsigned flags, const POINT& point) override;
  void OnLButtonUp(unsigned flags, const POINT& point) override;
  void OnRButtonUp(unsigned flags, const POINT& point) override;
  void Draw(platform::Dc& dc) override;
  int CursorHit() const override { return hit_; }

  // What a press at a client point would grab; stored as the last hit.
  int HitTest(const POINT& client);
  int DragHit() const { return dragHit_; }

 private:
  // Applies the cursor's world point to range_ by dragHit_.
  void DragTo(const FPOINT& world);

  RECT testBox_{};
  int hit_ = kHitNothing;
  int dragHit_ = kHitNothing;
  FRECT range_{};
};

class VcToolSetRect : public VcTool {
 public:
  // The pending operation of a new print range drawn on the map.
  static constexpr int kModePrintRange = 45;
  // A rectangle is more than this many pixels wide and high.
  static constexpr int kRectThreshold = 4;

  using VcTool::VcTool;
  void OnLButtonDown(unsigned flags, const POINT& point) override;
  void OnMouseMove(unsigned flags, const POINT& point) override;
  void OnLButtonUp(unsigned flags, const POINT& point) override;
  void OnRButtonUp(unsigned flags, const POINT& point) override;
  void Draw(platform::Dc& dc) override;
  void Deactivate() override;
};
