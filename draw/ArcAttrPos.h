// ArcAttrPos: where the labels of a line go on screen. A line that leaves the clip
// rectangle and comes back gets one anchor per visible piece, each at the middle of that
// piece's middle segment, so that every visible stretch of a long road carries its name.
//
// Points and the rectangle are device pixels; the rectangle's right and bottom edges are
// inside it (a point on any edge is visible). Anchors accumulate over Compute calls in
// the order of the lines and their pieces.
#pragma once

#include <vector>

#include "common/FPoint.h"

class ArcAttrPos {
 public:
  ArcAttrPos() = default;
  virtual ~ArcAttrPos() = default;

  // Appends the anchors of the polyline of count points; nothing when the rectangle has
  // zero (or negative) width or height, or fewer than two points are given. The rectangle
  // is kept for ClipSegment.
  void Compute(const RECT& clip, int count, const POINT* points);

  const std::vector<POINT>& Anchors() const { return anchors_; }
  void Clear() { anchors_.clear(); }

  // Clips segment a-b to the rectangle (Cohen-Sutherland on integer points). A visible
  // segment whose clipped start is not last starts a new run (the old one emits its
  // anchor); its clipped end joins the run and becomes last. False for an invisible or
  // degenerate segment, which leaves the run alone.
  bool ClipSegment(POINT a, POINT b, std::vector<POINT>& run, POINT& last);
  // Appends the anchor of a finished run: the middle of its middle segment (points
  // n/2 − 1 and n/2), halves truncated towards zero; nothing for fewer than two points.
  void EmitAnchor(const std::vector<POINT>& run);

 private:
  int OutCode(const POINT& p) const;

  RECT clip_{};
  std::vector<POINT> anchors_;
};
