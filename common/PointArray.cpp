/*
 * Tests points against polygons and derives bounds, planar areas and direction angles from plain
 * point arrays. The world and device polygon tests share one template, and the FRECT variants all
 * end in the pointer form of CalcBounds, so a change to either rule reaches its callers at once.
 * Nothing is kept between calls.
 */
#include "common/PointArray.h"

#include <algorithm>
#include <cmath>

#include "common/GeoConstants.h"

namespace {

// One crossing test shared by the world and device variants; Pt has members x and y.
template <typename Pt>
bool CrossingTest(const Pt& p, int n, const Pt* points) {
  if (n < 3 || points == nullptr) return false;
  const double px = p.x;
  const double py = p.y;
  bool inside = false;
  // Starting from the last point closes the ring. If the ring already repeats its first point,
  // this extra edge has no length and is skipped as horizontal.
  const Pt* prev = &points[n - 1];
  for (int i = 0; i < n; ++i) {
    const Pt* cur = &points[i];
    const double xPrev = prev->x, yPrev = prev->y;
    const double xCur = cur->x, yCur = cur->y;
    prev = cur;
    // Skipping horizontal edges also keeps the divisor yPrev - yCur below from being 0.
    if (yPrev == yCur) continue;
    if (px >= std::max(xPrev, xCur)) continue;
    const double yLow = std::min(yPrev, yCur);
    const double yHigh = std::max(yPrev, yCur);
    // The half-open range counts a vertex shared by two rising edges once: with edges from y 0 to
    // 1 and from 1 to 2, a point at y 1 meets only the second.
    if (!(yLow <= py && py < yHigh)) continue;
    bool counts;
    if (px < std::min(xPrev, xCur)) {
      counts = true;
    } else {
      // The edge's x at height py. From prev (4, 4) to cur (0, 0) with py 1 it is 0 + 1 / 4 * 4 =
      // 1, so px 0.5 counts and px 1 does not.
      counts = xCur + (py - yCur) / (yPrev - yCur) * (xPrev - xCur) > px;
    }
    if (counts) inside = !inside;
  }
  return inside;
}

}  // namespace

bool PointInPolygon(const FPOINT& p, int n, const FPOINT* points) {
  return CrossingTest(p, n, points);
}

bool PointInPolygonInt(const POINT& p, int n, const POINT* points) {
  return CrossingTest(p, n, points);
}

void CalcBounds(const FPOINT* points, int n, FRECT& out) {
  if (n < 1 || points == nullptr) return;
  FRECT r{points[0].x, points[0].y, points[0].x, points[0].y};
  for (int i = 1; i < n; ++i) {
    r.xmin = std::min(r.xmin, points[i].x);
    r.ymin = std::min(r.ymin, points[i].y);
    r.xmax = std::max(r.xmax, points[i].x);
    r.ymax = std::max(r.ymax, points[i].y);
  }
  out = r;
}

void CalcVectorBounds(const std::vector<FPOINT>& points, FRECT& out) {
  CalcBounds(points.data(), static_cast<int>(points.size()), out);
}

FRECT BoundsOf(const FPOINT* points, int n) {
  // Zeroed because CalcBounds leaves its output alone when there are no points.
  FRECT r{};
  CalcBounds(points, n, r);
  return r;
}

FRECT BoundsOf(const std::vector<FPOINT>& points) {
  return BoundsOf(points.data(), static_cast<int>(points.size()));
}

void CalcBoundsInt(const POINT* points, int n, RECT& out) {
  if (n < 1 || points == nullptr) return;
  RECT r{points[0].x, points[0].y, points[0].x, points[0].y};
  for (int i = 1; i < n; ++i) {
    r.left = std::min(r.left, points[i].x);
    r.top = std::min(r.top, points[i].y);
    r.right = std::max(r.right, points[i].x);
    r.bottom = std::max(r.bottom, points[i].y);
  }
  out = r;
}

double PolygonArea(const FPOINT* points, int n) {
  if (n < 2 || points == nullptr) return 0.0;
  double sum = 0.0;
  for (int i = 1; i < n; ++i) {
    sum += points[i - 1].x * points[i].y - points[i].x * points[i - 1].y;
  }
  // Adds the closing edge only if the ring lacks it. For (1, 0), (3, 0), (3, 2) the loop gives 6
  // and this edge -2, so the area is 2.
  if (!(points[0] == points[n - 1])) {
    sum += points[n - 1].x * points[0].y - points[0].x * points[n - 1].y;
  }
  // The sum is negative for clockwise rings with y up, hence the absolute value.
  return std::fabs(sum * 0.5);
}

double Atan2Positive(double x, double y) {
  // The standard function takes y first. The vector (0, -1) gives -π/2, which becomes 3π/2.
  double a = std::atan2(y, x);
  if (a < 0.0) a += kTwoPi;
  // A tiny negative angle plus 2π rounds to 2π itself, which lies outside the promised range;
  // that direction is 0.
  if (a >= kTwoPi) a = 0.0;
  return a + 0.0;  // no negative zero
}
