/*
 * Answers questions of side, orientation and intersection for points, segments and polylines in
 * the plane. Nearly everything rests on the cross product: its sign gives a side or a turn, and
 * quotients of cross products give the place of an intersection as a parameter from 0 to 1 along
 * each segment. The polyline functions go through the segments in turn, skip those of zero length,
 * and treat a determinant below kGeometryEpsilon as parallel. No state is kept between calls;
 * points found are appended to the caller's vector, which is not cleared.
 */
#include "common/PlaneGeometry.h"

#include <algorithm>
#include <cmath>

#include "common/GeoConstants.h"

namespace {

// Denominators below this count as parallel; parameters this close to 0 or 1 snap to them.
constexpr double kGeometryEpsilon = 1e-12;

// The turning angles of a counter-clockwise ring add up to 2π; this much either way is
// allowed for rounding.
constexpr double kRingTurnLow = 1.99 * kPi;
constexpr double kRingTurnHigh = 2.01 * kPi;

// Positive when the turn from a to b is counter-clockwise with y pointing up, negative when
// clockwise, 0 when they are parallel.
inline double Cross(const FPOINT& a, const FPOINT& b) { return a.x * b.y - a.y * b.x; }
inline FPOINT Sub(const FPOINT& a, const FPOINT& b) { return FPOINT{a.x - b.x, a.y - b.y}; }

// Lets callers compare with 0 and 1 exactly: a parameter of 1 + 5e-13 becomes 1 and still counts
// as the end of the segment instead of falling outside it.
double SnapUnit(double v) {
  if (std::fabs(v) < kGeometryEpsilon) return 0.0;
  if (std::fabs(v - 1.0) < kGeometryEpsilon) return 1.0;
  return v;
}

// The bounding box of one segment, for the quick rejection of segments far apart.
struct SegmentBox {
  double minX, maxX, minY, maxY;
  SegmentBox(const FPOINT& p, const FPOINT& q)
      : minX(std::min(p.x, q.x)),
        maxX(std::max(p.x, q.x)),
        minY(std::min(p.y, q.y)),
        maxY(std::max(p.y, q.y)) {}
  // True only when both points lie beyond the same side of the box. Comparisons are strict, so
  // touching segments are not rejected; a false answer does not mean that they meet.
  bool Apart(const FPOINT& q1, const FPOINT& q2) const {
    return (q1.x < minX && q2.x < minX) || (q1.x > maxX && q2.x > maxX) ||
           (q1.y < minY && q2.y < minY) || (q1.y > maxY && q2.y > maxY);
  }
};

// Needs at least one point; IntersectPolylines has checked its counts before it asks.
bool IsEndOf(const FPOINT& p, int count, const FPOINT* points) {
  return p == points[0] || p == points[count - 1];
}

}  // namespace

// Gives 1 to the left of the line from a to b with y up: for a (0,0), b (1,0) and p (0,1) the
// product is 1. There is no tolerance, and equal a and b give 0.
int SideOfLine(const FPOINT& p, const FPOINT& a, const FPOINT& b) {
  double c = Cross(Sub(b, a), Sub(p, a));
  if (c > 0) return 1;
  if (c < 0) return -1;
  return 0;
}

// Solves s1[0] + s * d1 = s2[1] - t * d2. For (0,0)-(2,0) and (1,-1)-(1,1) den is 4 and both
// parameters are 2 / 4, so out is (1,0). Meeting at an end counts, parallel segments give false
// even when they overlap, and out is written only on success.
bool IntersectSegments(const FPOINT s1[2], const FPOINT s2[2], FPOINT& out) {
  FPOINT d1 = Sub(s1[1], s1[0]);
  FPOINT d2 = Sub(s2[1], s2[0]);
  double den = Cross(d1, d2);
  if (std::fabs(den) < kGeometryEpsilon) return false;
  FPOINT w = Sub(s2[1], s1[0]);
  double s = Cross(w, d2) / den;
  double tFromEnd = Cross(d1, w) / den;
  if (s < 0 || s > 1 || tFromEnd < 0 || tFromEnd > 1) return false;
  out = FPOINT{s1[0].x + s * d1.x, s1[0].y + s * d1.y};
  return true;
}

// Gives 2 for a proper crossing or an overlap along a stretch, 1 for mere touching, and 0
// otherwise. A 2 is final and returns at once, while a 1 is kept because a later segment may still
// raise it.
int SegmentCrossesPolyline(const FPOINT& p1, const FPOINT& p2, int count, const FPOINT* points) {
  if (p1 == p2 || count < 2 || points == nullptr) return 0;
  SegmentBox box(p1, p2);
  FPOINT dA = Sub(p2, p1);
  int result = 0;
  for (int i = 0; i + 1 < count; ++i) {
    const FPOINT& q1 = points[i];
    const FPOINT& q2 = points[i + 1];
    if (q1 == q2 || box.Apart(q1, q2)) continue;
    FPOINT dB = Sub(q2, q1);
    FPOINT r = Sub(q2, p1);
    double den = Cross(dA, dB);
    double v = Cross(r, dB);
    double w = Cross(dA, r);
    if (std::fabs(den) >= kGeometryEpsilon) {
      v /= den;  // parameter on p1 - p2
      w /= den;  // 1 - parameter on q1 - q2
      if (v < 0 || v > 1 || w < 0 || w > 1) continue;
      // Both parameters strictly inside means a real crossing. Passing exactly through a vertex of
      // the polyline has w at 0 or 1 and so counts as touching.
      if (v != 0 && v != 1 && w != 0 && w != 1) return 2;
      result = 1;
    } else if (v == 0 && w == 0) {
      // Collinear: where do q1 and q2 lie along p1 -> p2?
      double t1, t2;
      // p1 and p2 differ, so if their x agree their y do not, and the division is never by zero.
      if (p1.x != p2.x) {
        t1 = (q1.x - p1.x) / dA.x;
        t2 = (q2.x - p1.x) / dA.x;
      } else {
        t1 = (q1.y - p1.y) / dA.y;
        t2 = (q2.y - p1.y) / dA.y;
      }
      double lo = std::min(t1, t2);
      double hi = std::max(t1, t2);
      // With p1 - p2 from 0 to 2 on the x axis, a segment from 1 to 3 gives 0.5 and 1.5, an
      // overlap; one from 2 to 3 gives 1 and 1.5 and only touches.
      if (lo < 1 && hi > 0) return 2;
      if (lo == 1 || hi == 0) result = 1;
    }
  }
  return result;
}

// Adds up the signed turning angles at the vertices. The last point must repeat the first, which
// is why the walk starts with the edge from points[count - 2] into points[0].
bool IsCounterClockwiseRing(const FPOINT* points, int count) {
  if (count < 3 || points == nullptr) return false;
  FPOINT prev = points[count - 2];
  FPOINT cur = points[0];
  double inLength = std::hypot(cur.x - prev.x, cur.y - prev.y);
  double sum = 0;
  for (int i = 1; i < count; ++i) {
    const FPOINT& next = points[i];
    double outLength = std::hypot(next.x - cur.x, next.y - cur.y);
    if (inLength != 0 && outLength != 0) {
      FPOINT in = Sub(cur, prev);
      FPOINT out = Sub(next, cur);
      // m is the cosine of the turn. Rounding may carry it just past 1 or -1, where acos has no
      // value, so both ends are handled apart.
      double m = (out.x * in.x + out.y * in.y) / (inLength * outLength);
      // next - prev is in + out, and in crossed with itself is 0, so this equals the cross product
      // of the two edges.
      double cross = Cross(in, Sub(next, prev));
      if (m >= 1) {
        // straight on
      } else if (m <= -1) {
        if (cross == 0) return false;  // the ring doubles back on itself
        sum += cross > 0 ? kPi : -kPi;
      } else {
        sum += cross > 0 ? std::acos(m) : -std::acos(m);
      }
    }
    prev = cur;
    inLength = outLength;
    cur = next;
  }
  // A counter-clockwise square makes four turns of π/2 and passes; the same square clockwise adds
  // up to -2π, and a figure of eight to about 0.
  return sum > kRingTurnLow && sum < kRingTurnHigh;
}

// Compares every segment of a with every segment of b, collects candidates as mode allows, and
// appends them at the end. The mode matters for touching points and collinear segments; proper
// crossings are taken in every mode.
int IntersectPolylines(int countA, const FPOINT* a, int countB, const FPOINT* b,
                       std::vector<FPOINT>& out, int mode) {
  if (countA < 2 || countB < 2 || a == nullptr || b == nullptr) return 0;
  std::vector<FPOINT> candidates;
  auto endOfBoth = [&](const FPOINT& p) { return IsEndOf(p, countA, a) && IsEndOf(p, countB, b); };
  // Touching points: mode 1 never takes them, mode 2 not where both polylines end.
  auto takeTouching = [&](const FPOINT& p) {
    if (mode == kIntersectCrossingsOnly) return;
    if (mode == kIntersectForRings && endOfBoth(p)) return;
    candidates.push_back(p);
  };

  for (int i = 0; i + 1 < countA; ++i) {
    const FPOINT& a0 = a[i];
    const FPOINT& a1 = a[i + 1];
    if (a0 == a1) continue;
    SegmentBox box(a0, a1);
    FPOINT dA = Sub(a1, a0);
    for (int j = 0; j + 1 < countB; ++j) {
      const FPOINT& b0 = b[j];
      const FPOINT& b1 = b[j + 1];
      if (b0 == b1 || box.Apart(b0, b1)) continue;
      FPOINT dB = Sub(b1, b0);
      FPOINT r = Sub(b1, a0);
      double den = Cross(dA, dB);

      if (std::fabs(den) < kGeometryEpsilon) {
        if (mode != kIntersectForRings) continue;
        if (Cross(r, dB) != 0 || Cross(dA, r) != 0) continue;  // parallel, not collinear
        double t0, t1;
        // a0 and a1 differ, so one of the two axes has an extent to divide by. t0 and t1 place b's
        // ends along a's segment, 0 being a0 and 1 being a1.
        if (dA.x != 0) {
          t0 = (b0.x - a0.x) / dA.x;
          t1 = (b1.x - a0.x) / dA.x;
        } else {
          t0 = (b0.y - a0.y) / dA.y;
          t1 = (b1.y - a0.y) / dA.y;
        }
        double lo = std::min(t0, t1);
        double hi = std::max(t0, t1);
        // Both segments cover the same stretch, so no end lies strictly inside the other and the
        // test below would find nothing.
        if (lo == 0 && hi == 1) {
          candidates.push_back(a0);
          candidates.push_back(a1);
        } else if (lo < 1 && hi > 0) {
          // The ends of the overlap: the ends of each segment that lie strictly inside the
          // other, measured along the axis on which the four points spread further.
          double spreadX = std::max({a0.x, a1.x, b0.x, b1.x}) - std::min({a0.x, a1.x, b0.x, b1.x});
          double spreadY = std::max({a0.y, a1.y, b0.y, b1.y}) - std::min({a0.y, a1.y, b0.y, b1.y});
          bool alongX = spreadX > spreadY;
          auto key = [alongX](const FPOINT& p) { return alongX ? p.x : p.y; };
          FPOINT aLow = a0, aHigh = a1;
          if (key(aLow) > key(aHigh)) std::swap(aLow, aHigh);
          FPOINT bLow = b0, bHigh = b1;
          if (key(bLow) > key(bHigh)) std::swap(bLow, bHigh);
          auto strictlyInside = [&](const FPOINT& p, const FPOINT& low, const FPOINT& high) {
            return key(p) > key(low) && key(p) < key(high);
          };
          // For a from 0 to 4 and b from 2 to 6 this takes 4 as the high end of a and 2 as the low
          // end of b. An end the two segments share is not taken here.
          if (strictlyInside(aLow, bLow, bHigh)) candidates.push_back(aLow);
          if (strictlyInside(aHigh, bLow, bHigh)) candidates.push_back(aHigh);
          if (strictlyInside(bLow, aLow, aHigh)) candidates.push_back(bLow);
          if (strictlyInside(bHigh, aLow, aHigh)) candidates.push_back(bHigh);
        } else if (hi == 0 || lo == 1) {
          // The segments lie on one line and meet in a single point: b ends where a starts when hi
          // is 0, or starts where a ends when lo is 1.
          const FPOINT& end = hi == 0 ? a0 : a1;
          if (!endOfBoth(end)) candidates.push_back(end);
        }
        continue;
      }

      // Shared vertices are settled before any division, so the point is the vertex itself and not
      // a rounded neighbour of it.
      if (a0 == b0 || a0 == b1) {
        takeTouching(a0);
        continue;
      }
      if (a1 == b0 || a1 == b1) {
        takeTouching(a1);
        continue;
      }

      double u = SnapUnit(Cross(r, dB) / den);  // along a's segment
      double v = SnapUnit(Cross(dA, r) / den);  // from b's second point back to its first
      if (u < 0 || u > 1 || v < 0 || v > 1) continue;
      FPOINT p{a0.x + u * dA.x, a0.y + u * dA.y};
      // a0 + dA may miss a1 by rounding. Taking the vertex gives the same point as the next
      // segment of a, so the search for duplicates below can recognise it.
      if (u == 1) {
        p = a1;
      } else if (v == 1) {
        p = b0;
      }
      bool touching = u == 0 || u == 1 || v == 0 || v == 1;
      if (touching) {
        takeTouching(p);
      } else {
        candidates.push_back(p);
      }
    }
  }

  int appended = 0;
  for (const FPOINT& p : candidates) {
    // Searches all of out, so points from earlier calls suppress duplicates too and are not
    // counted in the result.
    if (std::find(out.begin(), out.end(), p) != out.end()) continue;
    out.push_back(p);
    ++appended;
  }
  return appended;
}

// Prolongs a beyond its first or last point and reports where that ray meets b. Hits come in the
// order of b's segments, not by distance, and the return value is the size of out, including what
// it held before.
int IntersectEndRay(int countA, const FPOINT* a, int countB, const FPOINT* b,
                    std::vector<RayHit>& out, int mode) {
  if (mode != kRayFromStart && mode != kRayFromEnd) return 0;
  if (countA < 1 || a == nullptr) return 0;
  FPOINT o = mode == kRayFromStart ? a[0] : a[countA - 1];
  const FPOINT* q = nullptr;
  // Repeated points at the end of a give no direction, so the first point that differs from o is
  // used; if there is none, there is no ray.
  for (int k = 1; k < countA && q == nullptr; ++k) {
    const FPOINT& candidate = mode == kRayFromStart ? a[k] : a[countA - 1 - k];
    if (!(candidate == o)) q = &candidate;
  }
  if (q == nullptr) return 0;
  FPOINT dir = Sub(*q, o);

  std::vector<FPOINT> found;
  for (int j = 0; b != nullptr && j + 1 < countB; ++j) {
    const FPOINT& b0 = b[j];
    const FPOINT& b1 = b[j + 1];
    if (b0 == b1) continue;
    FPOINT dB = Sub(b1, b0);
    double den = Cross(dir, dB);
    if (std::fabs(den) < kGeometryEpsilon) continue;
    FPOINT r = Sub(b1, o);
    double u = SnapUnit(Cross(r, dB) / den);
    double v = SnapUnit(Cross(dir, r) / den);  // 0 at b's second point, 1 at its first
    // dir points from o back into a, so the prolongation has negative u. A hit at o itself is
    // snapped to 0 and left out.
    if (!(u < 0) || v < 0 || v > 1) continue;
    // Kind 4 is a hit inside segment j. At a vertex the index becomes that of the vertex, and the
    // kind 1 for the first, 2 for the last and 3 for one between.
    RayHit hit{4, j, o.x + u * dir.x, o.y + u * dir.y, 0};
    if (v == 1) {
      hit.index = j;
      hit.kind = j == 0 ? 1 : 3;
    } else if (v == 0) {
      hit.index = j + 1;
      hit.kind = j + 1 == countB - 1 ? 2 : 3;
    }
    if (hit.kind != 4) {
      // A vertex hit is the vertex itself, so that the two segments meeting there agree.
      hit.x = b[hit.index].x;
      hit.y = b[hit.index].y;
    }
    FPOINT p{hit.x, hit.y};
    // A ray through an inner vertex meets both segments there. With three points in b, segment 0
    // reports vertex 1 with v = 0 and segment 1 reports it with v = 1; the second is dropped.
    if (std::find(found.begin(), found.end(), p) != found.end()) continue;
    found.push_back(p);
    out.push_back(hit);
  }
  return static_cast<int>(out.size());
}

namespace {

// Compares coordinates exactly, also with points that were in out before the call.
void AppendDistinct(std::vector<FPOINT>& out, const FPOINT& p) {
  for (const FPOINT& q : out) {
    if (q.x == p.x && q.y == p.y) return;
  }
  out.push_back(p);
}

// Boxes that only touch count as overlapping, so segments meeting at an edge of their boxes are
// still examined.
bool BoxesOverlap(const FPOINT& a0, const FPOINT& a1, const FPOINT& b0, const FPOINT& b1) {
  return std::min(a0.x, a1.x) <= std::max(b0.x, b1.x) && std::max(a0.x, a1.x) >= std::min(b0.x, b1.x) &&
         std::min(a0.y, a1.y) <= std::max(b0.y, b1.y) && std::max(a0.y, a1.y) >= std::min(b0.y, b1.y);
}

}  // namespace

// Looks at each pair of segments once, the second one later in the polyline. For rings, a vertex
// visited twice or lying on another segment counts as well; otherwise a pair that is not parallel
// must cross inside both segments.
void FindSelfCrossings(int n, const FPOINT* points, std::vector<FPOINT>& out, int mode) {
  if (n < 2 || points == nullptr) return;
  const bool rings = mode == kSelfCrossingsOfRings;
  // Three points of which the last repeats the first run out and back over the same segment.
  const bool returningTriangle = n == 3 && points[2] == points[0];
  for (int i = 0; i + 1 < n; ++i) {
    const FPOINT& a0 = points[i];
    const FPOINT& a1 = points[i + 1];
    if (a0 == a1) continue;
    for (int k = i + 1; k + 1 < n; ++k) {
      const FPOINT& b0 = points[k];
      const FPOINT& b1 = points[k + 1];
      if (b0 == b1) continue;
      // Two segments starting at the same point mean that the polyline passes this vertex twice.
      if (a0 == b0) {
        if (rings) AppendDistinct(out, a0);
        continue;
      }
      if (!BoxesOverlap(a0, a1, b0, b1)) continue;
      // The later segment ends where the earlier one starts, as at the closing joint of a ring;
      // this is reported only for the line that runs out and back.
      if (b1 == a0) {
        if (returningTriangle && i == 0 && k == 1) AppendDistinct(out, a0);
        continue;
      }
      if (a1 == b0) continue;  // neighbours share their joint
      const FPOINT dA = Sub(a1, a0);
      const FPOINT dB = Sub(b1, b0);
      const FPOINT q = Sub(b0, a0);
      const double den = Cross(dA, dB);
      const double tNum = Cross(q, dB);
      const double sNum = Cross(q, dA);
      if (std::fabs(den) >= kGeometryEpsilon) {
        // Both parameters run forwards here, t from a0 and s from b0. For (0,0)-(2,2) and
        // (2,0)-(0,2) den is 8 and both numerators are 4, so the crossing is at 0.5, the point
        // (1,1).
        const double t = SnapUnit(tNum / den);
        const double s = SnapUnit(sNum / den);
        const bool insideT = t > 0 && t < 1;
        const bool insideS = s > 0 && s < 1;
        const bool onT = t >= 0 && t <= 1;
        const bool onS = s >= 0 && s <= 1;
        // For rings one segment may be met at its end, but not both at once.
        const bool crossing = rings ? (insideT && onS) || (onT && insideS) : insideT && insideS;
        if (crossing) AppendDistinct(out, FPOINT{a0.x + t * dA.x, a0.y + t * dA.y});
        continue;
      }
      if (tNum != 0 || sNum != 0) continue;  // parallel, apart
      // Collinear: measured along x, or along y for a vertical segment i.
      const bool alongX = dA.x != 0;
      auto key = [alongX](const FPOINT& p) { return alongX ? p.x : p.y; };
      const double aLow = std::min(key(a0), key(a1)), aHigh = std::max(key(a0), key(a1));
      const double bLow = std::min(key(b0), key(b1)), bHigh = std::max(key(b0), key(b1));
      // The ends of segment i count even on the border of the other, those of segment k only
      // strictly inside: for 0 to 4 and 2 to 6 the points are 4 and then 2. This applies in both
      // modes.
      for (const FPOINT* p : {&a0, &a1}) {
        if (key(*p) >= bLow && key(*p) <= bHigh) AppendDistinct(out, *p);
      }
      for (const FPOINT* p : {&b0, &b1}) {
        if (key(*p) > aLow && key(*p) < aHigh) AppendDistinct(out, *p);
      }
    }
  }
}
