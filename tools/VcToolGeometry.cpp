// The geometry helpers of the mouse tools: nearness to vertices, distances to segments in a
// test box, and the right-angle constructions of the right-angle drawing tools.
#include <algorithm>
#include <cmath>

#include "common/ParaLine.h"
#include "common/ProjGK.h"
#include "tools/VcTool.h"

namespace {

// The right-angle constructions work in metres on this ellipsoid when the display is in
// degrees.
constexpr const char* kUtmEllipsoid = "GRS80";

double Cross(double ax, double ay, double bx, double by) { return ax * by - ay * bx; }

// The meeting point of segments p0-p1 and q0-q1, ends included; false for parallel or
// degenerate segments and segments that do not meet.
bool SegmentsMeet(const FPOINT& p0, const FPOINT& p1, const FPOINT& q0, const FPOINT& q1,
                  FPOINT& out) {
  const double rx = p1.x - p0.x;
  const double ry = p1.y - p0.y;
  const double sx = q1.x - q0.x;
  const double sy = q1.y - q0.y;
  const double denominator = Cross(rx, ry, sx, sy);
  if (denominator == 0.0 || !std::isfinite(denominator)) return false;
  const double qpx = q0.x - p0.x;
  const double qpy = q0.y - p0.y;
  const double t = Cross(qpx, qpy, sx, sy) / denominator;
  const double u = Cross(qpx, qpy, rx, ry) / denominator;
  if (t < 0.0 || t > 1.0 || u < 0.0 || u > 1.0) return false;
  out = {p0.x + t * rx, p0.y + t * ry};
  return true;
}

// The perpendicular through `through` to the segment from-to, reaching kCloseReach times
// the segment's length to both sides.
void Perpendicular(const FPOINT& from, const FPOINT& to, const FPOINT& through, FPOINT& a,
                   FPOINT& b) {
  const double nx = -(to.y - from.y) * VcTool::kCloseReach;
  const double ny = (to.x - from.x) * VcTool::kCloseReach;
  a = {through.x - nx, through.y - ny};
  b = {through.x + nx, through.y + ny};
}

}  // namespace

bool VcTool::IsNearVertex(const std::vector<FPOINT>& points, const FPOINT& p, double scaleX,
                          double scaleY) {
  if (!(scaleX > 0.0) || !(scaleY > 0.0)) return false;
  const double rx = kNearVertexPixels / scaleX;
  const double ry = kNearVertexPixels / scaleY;
  const double radius2 = rx * rx + ry * ry;
  for (const FPOINT& v : points) {
    if (v.x <= kParaLineSeparatorLimit) continue;
    const double dx = v.x - p.x;
    const double dy = v.y - p.y;
    if (dx * dx + dy * dy <= radius2) return true;
  }
  return false;
}

double VcTool::SegmentDistanceInBox(const RECT& box, const POINT& p, const POINT& a,
                                    const POINT& b) {
  if (a == b) return -1.0;
  constexpr int kLeft = 1;
  constexpr int kRight = 2;
  constexpr int kAbove = 4;
  constexpr int kBelow = 8;
  auto code = [&box](double x, double y) {
    int c = 0;
    if (x < box.left) c |= kLeft;
    if (x > box.right) c |= kRight;
    if (y < box.top) c |= kAbove;
    if (y > box.bottom) c |= kBelow;
    return c;
  };
  double x0 = a.x, y0 = a.y, x1 = b.x, y1 = b.y;
  int c0 = code(x0, y0);
  int c1 = code(x1, y1);
  // Each pass moves one outside end onto a box edge; four edges bound the passes.
  for (int pass = 0; pass < 8 && (c0 | c1) != 0; ++pass) {
    if ((c0 & c1) != 0) return -1.0;
    const int c = c0 != 0 ? c0 : c1;
    double x = 0.0;
    double y = 0.0;
    if ((c & kAbove) != 0) {
      x = x0 + (x1 - x0) * (box.top - y0) / (y1 - y0);
      y = box.top;
    } else if ((c & kBelow) != 0) {
      x = x0 + (x1 - x0) * (box.bottom - y0) / (y1 - y0);
      y = box.bottom;
    } else if ((c & kRight) != 0) {
      y = y0 + (y1 - y0) * (box.right - x0) / (x1 - x0);
      x = box.right;
    } else {
      y = y0 + (y1 - y0) * (box.left - x0) / (x1 - x0);
      x = box.left;
    }
    if (c == c0) {
      x0 = x, y0 = y, c0 = code(x0, y0);
    } else {
      x1 = x, y1 = y, c1 = code(x1, y1);
    }
  }
  if ((c0 | c1) != 0) return -1.0;
  const double vx = x1 - x0;
  const double vy = y1 - y0;
  const double length2 = vx * vx + vy * vy;
  // A segment that only touches the box at a corner is that point.
  double t = length2 > 0.0 ? ((p.x - x0) * vx + (p.y - y0) * vy) / length2 : 0.0;
  t = std::clamp(t, 0.0, 1.0);
  const double dx = x0 + t * vx - p.x;
  const double dy = y0 + t * vy - p.y;
  return dx * dx + dy * dy;
}

void VcTool::PerpendicularPoint(FPOINT abst[4], bool geographic) {
  FPOINT q[4] = {abst[0], abst[1], abst[2], abst[3]};
  int zone = 0;
  if (geographic) zone = LonLatToUtm(q, 4, kUtmEllipsoid);
  const FPOINT& a = q[0];
  const FPOINT& b = q[1];
  const FPOINT& s = q[2];
  const FPOINT& t = q[3];
  FPOINT result = abst[3];
  if (a != b) {
    const double angle = std::atan2(b.y - a.y, b.x - a.x);
    const double d = std::hypot(t.x - s.x, t.y - s.y);
    const bool left = Cross(b.x - a.x, b.y - a.y, t.x - a.x, t.y - a.y) > 0.0;
    const double ux = left ? -std::sin(angle) : std::sin(angle);
    const double uy = left ? std::cos(angle) : -std::cos(angle);
    result = {s.x + d * ux, s.y + d * uy};
    if (geographic) UtmToLonLat(result, zone, kUtmEllipsoid);
  }
  abst[0] = result;
}

bool VcTool::CloseRightAngle(std::vector<FPOINT>& vertices, bool geographic) {
  const std::size_t n = vertices.size();
  if (n < 3) return false;
  std::vector<FPOINT> q = vertices;
  int zone = 0;
  if (geographic) zone = LonLatToUtm(q.data(), static_cast<std::ptrdiff_t>(n), kUtmEllipsoid);
  FPOINT firstA, firstB, lastA, lastB;
  Perpendicular(q[0], q[1], q[0], firstA, firstB);
  Perpendicular(q[n - 2], q[n - 1], q[n - 1], lastA, lastB);
  FPOINT corner{};
  bool replaceLast = false;
  if (!SegmentsMeet(firstA, firstB, lastA, lastB, corner)) {
    if (n <= 3) return false;
    Perpendicular(q[n - 3], q[n - 2], q[n - 2], lastA, lastB);
    if (!SegmentsMeet(firstA, firstB, lastA, lastB, corner)) return false;
    replaceLast = true;
  }
  if (geographic) UtmToLonLat(corner, zone, kUtmEllipsoid);
  if (replaceLast) {
    vertices.back() = corner;
  } else {
    vertices.push_back(corner);
  }
  return true;
}
