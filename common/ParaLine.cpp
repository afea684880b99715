#include "common/ParaLine.h"

#include <cmath>

#include "common/PlaneGeometry.h"

namespace {

// Records added beyond a request once the arrays have to grow, so that one ParaLine used for
// many polylines rarely reallocates.
constexpr int kRecordGrowth = 1000;

// Points closer than this (in the units of the polyline, device pixels) are one point.
constexpr double kSamePoint = 1e-9;

bool SamePoint(const FPOINT& a, const FPOINT& b) {
  return std::fabs(a.x - b.x) <= kSamePoint && std::fabs(a.y - b.y) <= kSamePoint;
}

// True when the segment after a vertex goes on in exactly the direction of the one before
// it: the direction from end.p to end.q (forwards) and from start.q to start.p (forwards).
bool ContinuesStraight(const ParaLine::OffsetRecord& end, const ParaLine::OffsetRecord& start) {
  double ax = end.q.x - end.p.x, ay = end.q.y - end.p.y;
  double bx = start.p.x - start.q.x, by = start.p.y - start.q.y;
  double cross = ax * by - ay * bx;
  double dot = ax * bx + ay * by;
  constexpr double kParallel = 1e-12;
  return dot > 0 && std::fabs(cross) <= kParallel * dot;
}

}  // namespace

void ParaLine::Build(int flags, int count, const POINT* points, double distance,
                     std::vector<FPOINT>& out) {
  if (count < 2 || points == nullptr) return;
  Reserve(2 * count - 2);
  OffsetSegments(count, points, distance);
  BuildOutline(flags, count, out);
}

void ParaLine::Reserve(int n) {
  if (n <= 0) return;
  if (capacity_ == 0) {
    capacity_ = n;
  } else if (n > capacity_) {
    capacity_ = n + kRecordGrowth;
  } else {
    return;
  }
  left_.resize(static_cast<std::size_t>(capacity_));
  right_.resize(static_cast<std::size_t>(capacity_));
}

void ParaLine::OffsetSegments(int count, const POINT* points, double distance) {
  for (int j = 0; j + 1 < count; ++j) {
    double x0 = points[j].x, y0 = points[j].y;
    double x1 = points[j + 1].x, y1 = points[j + 1].y;
    double theta = std::atan2(y1 - y0, x1 - x0);
    double alongX = distance * std::cos(theta);
    double alongY = distance * std::sin(theta);
    // Left offset (+d sin θ, -d cos θ), right offset the opposite.
    const double offsets[2][2] = {{alongY, -alongX}, {-alongY, alongX}};
    OffsetRecord* sides[2] = {&left_[2 * j], &right_[2 * j]};
    for (int side = 0; side < 2; ++side) {
      OffsetRecord& start = sides[side][0];
      OffsetRecord& end = sides[side][1];
      start.valid = 1;
      start.p = FPOINT{x0 + offsets[side][0], y0 + offsets[side][1]};
      start.q = FPOINT{start.p.x - alongX, start.p.y - alongY};
      end.valid = 1;
      end.p = FPOINT{x1 + offsets[side][0], y1 + offsets[side][1]};
      end.q = FPOINT{end.p.x + alongX, end.p.y + alongY};
    }
  }
}

void ParaLine::JoinSegments(int recordCount, OffsetRecord* records) {
  int segments = recordCount / 2;
  for (int k = 0; k + 1 < segments; ++k) {
    OffsetRecord& endK = records[2 * k + 1];
    OffsetRecord& startNext = records[2 * k + 2];
    // Each offset segment prolonged by the distance towards the other.
    const FPOINT s1[2] = {records[2 * k].p, endK.q};
    const FPOINT s2[2] = {startNext.q, records[2 * k + 3].p};
    FPOINT corner;
    if (IntersectSegments(s1, s2, corner)) {
      endK.p = corner;
      startNext.valid = 0;
    } else if (SamePoint(endK.q, startNext.q)) {
      // A right angle: the prolonged segments end in the mitre point itself, which rounding
      // may have put a hair outside one of them. One corner point, as for any other bend
      // up to 90 degrees.
      endK.p = endK.q;
      startNext.valid = 0;
    } else if (ContinuesStraight(endK, startNext)) {
      // No corner at all: the offset segments meet at the offset vertex. Prolonging both
      // would make the line run d past the vertex and back.
      startNext.valid = 0;
    } else {
      endK.p = endK.q;
      startNext.p = startNext.q;
    }
  }
}

void ParaLine::BuildOutline(int flags, int count, std::vector<FPOINT>& out) {
  int n = 2 * count - 2;
  if (n <= 0 || n > capacity_) return;
  bool left = (flags & kParaLineLeft) != 0;
  bool right = (flags & kParaLineRight) != 0;
  if (count > 2) {
    if (left) JoinSegments(n, left_.data());
    if (right) JoinSegments(n, right_.data());
  }
  std::size_t first = out.size();
  std::size_t room = flags == kParaLineOutline ? 2 * n + 1 : flags == kParaLineBoth ? 2 * n : n;
  out.reserve(first + room);
  if (left) {
    for (int i = 0; i < n; ++i) {
      if (left_[i].valid) out.push_back(left_[i].p);
    }
  }
  if (flags == kParaLineBoth) out.push_back(FPOINT{kParaLineSeparator, kParaLineSeparator});
  if (right) {
    if (flags == kParaLineOutline) {
      for (int i = n - 1; i >= 0; --i) {
        if (right_[i].valid) out.push_back(right_[i].p);
      }
    } else {
      for (int i = 0; i < n; ++i) {
        if (right_[i].valid) out.push_back(right_[i].p);
      }
    }
  }
  // The band closes on its own first point, also when out held points before.
  if (flags == kParaLineOutline && out.size() > first) out.push_back(out[first]);
}

void DensifyPolyline(int count, const FPOINT* points, double spacing, std::vector<FPOINT>& out) {
  if (count < 2 || points == nullptr) return;
  out.clear();
  out.push_back(points[0]);
  bool densify = spacing > 0 && std::isfinite(spacing);
  for (int i = 0; i + 1 < count; ++i) {
    const FPOINT& p0 = points[i];
    const FPOINT& p1 = points[i + 1];
    double dx = p1.x - p0.x;
    double dy = p1.y - p0.y;
    double length2 = dx * dx + dy * dy;
    if (densify && length2 > spacing * spacing) {
      double length = std::sqrt(length2);
      double stepX = dx * spacing / length;
      double stepY = dy * spacing / length;
      long long n = static_cast<long long>(std::ceil(length / spacing));
      FPOINT previous = p0;
      double remaining = length;  // from the previous point to p1
      for (long long j = 1; j < n; ++j) {
        FPOINT next{p0.x + j * stepX, p0.y + j * stepY};
        if (j == n - 1 && remaining < 2 * spacing) {
          next = FPOINT{(previous.x + p1.x) / 2, (previous.y + p1.y) / 2};
        }
        out.push_back(next);
        previous = next;
        remaining -= spacing;
      }
    }
    out.push_back(p1);
  }
}
