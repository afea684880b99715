// Where a map point lies in a grab of the map view's viewport, for tests that probe the
// pixels of the window as the user sees it.
#pragma once

#include <QPoint>

#include "app/view/CKivView.h"
#include "common/VcCoord.h"

namespace viewpixels {

// The viewport pixel of longitude x and latitude y (display coordinates) as view shows them.
inline QPoint Pixel(const CKivView& view, double x, double y) {
  VcCoord coord;
  coord.SetTransform(*view.GetTransform());
  POINT p{};
  coord.WorldXYToDevice(x, y, p);
  const RECT client = view.LogicalClientRect();
  return QPoint(p.x - client.left, p.y - client.top);
}

}  // namespace viewpixels
