// CPolFill: finds a point well inside a polygon that is already in device pixels, within a
// clip rectangle, so that a label or a name can be written inside the visible part of the
// polygon. One object serves every polygon of a drawing call; its buffers grow only when a
// polygon needs more edges than they hold.
//
// The polygon is one point sequence, closed or not. A polygon with holes comes as the
// drawers build it: its rings joined by seams (each further ring followed by a copy of the
// point before it), the seams' two crossings of a scan line cancelling out.
//
// The scan runs over the lines of the clipped bounding box from the bottom up, keeps the
// widest inside span of each line and takes, among the middle half of those lines, the
// widest span (ties towards the middle); only when that is narrower than 3 pixels the whole
// height is searched. The answer is the middle of the chosen span, one line above it.
#pragma once

#include <vector>

#include "common/FPoint.h"

class CPolFill {
 public:
  CPolFill();
  virtual ~CPolFill();

  // Stores the clip rectangle and prepares the buffers.
  void SetClipRect(const RECT& rect);

  // True with a point inside the polygon and the clip rectangle; false with the first
  // vertex (out untouched for count 0) when the polygon has 3 points or fewer, lies outside
  // the rectangle or has no inside span there.
  bool FindLabelPoint(const POINT* points, int count, POINT& out);

 private:
  struct Edge {
    int x1 = 0;  // the end with the larger y
    int y1 = 0;
    int x2 = 0;
    int y2 = 0;
    double slope = 0.0;  // dx / dy
    bool active = false;
  };
  struct Span {
    int x0 = 0;
    int x1 = 0;
    int y = 0;
  };

  RECT clip_{};
  std::vector<Edge> edges_;
  std::vector<Span> spans_;  // the widest span of every scanned line
  std::vector<int> crossings_;
};
