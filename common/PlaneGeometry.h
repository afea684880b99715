// Plane geometry on FPOINT polylines: side tests, segment and polyline intersections, ring
// orientation and the prolongation of a line's end. Used by the line and polygon edits of
// user layers, by the searches for objects crossing a drawn line and by ParaLine.
//
// Everything works in the coordinates it is given (degrees or metres). Tolerances are
// absolute: a denominator counts as 0 below 1e-12, and line parameters within 1e-12 of 0 or 1
// count as exactly 0 or 1 where stated; coordinates are otherwise compared exactly. Left
// means a positive cross product a.x * b.y - a.y * b.x, the left side when y points up.
#pragma once

#include <cstdint>
#include <vector>

#include "common/FPoint.h"

// The sign of (b - a) x (p - a): 1 when p lies left of the directed line a -> b, -1 right,
// 0 exactly on the line (also beyond the segment's ends).
int SideOfLine(const FPOINT& p, const FPOINT& a, const FPOINT& b);

// The point where segments s1 (s1[0] -> s1[1]) and s2 meet, ends included. False for
// parallel (and collinear) segments and for segments that do not reach each other.
bool IntersectSegments(const FPOINT s1[2], const FPOINT s2[2], FPOINT& out);

// How the segment p1 - p2 meets the polyline of count points: 0 not at all, 1 only touching
// (an intersection at an end of the segment or of a polyline segment, or collinear segments
// that only share an end), 2 a proper crossing or a collinear overlap of positive length.
int SegmentCrossesPolyline(const FPOINT& p1, const FPOINT& p2, int count, const FPOINT* points);

// True for a simple closed ring (last point equal to the first) traversed counter-clockwise
// with y up: the turning angles sum to 2π. Figure-eights, exact reversals and rings with a
// zero-length edge at a real corner are not recognised. Fewer than 3 points give false.
bool IsCounterClockwiseRing(const FPOINT* points, int count);

// Modes of IntersectPolylines.
inline constexpr int kIntersectAll = 0;           // every contact point
inline constexpr int kIntersectCrossingsOnly = 1;  // proper crossings, no touching points
inline constexpr int kIntersectForRings = 2;       // also overlaps; not shared polyline ends

// Appends to out the contact points of polylines a and b that out does not hold yet (exact
// coordinates); returns how many it appended. Mode kIntersectAll keeps touching points,
// kIntersectCrossingsOnly drops them, kIntersectForRings also reports the ends of collinear
// overlaps and drops only points that are an end of both polylines.
int IntersectPolylines(int countA, const FPOINT* a, int countB, const FPOINT* b,
                       std::vector<FPOINT>& out, int mode);

// A hit of the prolongation of a polyline's end on another polyline.
struct RayHit {
  std::int32_t kind;   // 1 b's first point, 2 b's last point, 3 another vertex, 4 inside a segment
  std::int32_t index;  // the vertex hit (kinds 1-3) or the segment's first vertex (kind 4)
  double x;
  double y;
  std::int32_t reserved;  // always 0
};

// Modes of IntersectEndRay: which end of a is prolonged.
inline constexpr int kRayFromStart = 1;
inline constexpr int kRayFromEnd = 2;

// Appends the points where the ray prolonging a beyond its first point (kRayFromStart) or its
// last point (kRayFromEnd) meets b, each point once; returns out.size() afterwards. Another
// mode, or a polyline a whose points are all equal, appends nothing and returns 0.
int IntersectEndRay(int countA, const FPOINT* a, int countB, const FPOINT* b,
                    std::vector<RayHit>& out, int mode);

// Modes of FindSelfCrossings.
inline constexpr int kSelfCrossingsOfCut = 1;    // proper crossings of a cutting line
inline constexpr int kSelfCrossingsOfRings = 2;  // also touching points and shared starts

// Appends to out (unless an exactly equal point is there) the points where the polyline of
// n points meets itself: for every pair of non-neighbouring segments of non-zero length,
// their crossing (mode kSelfCrossingsOfCut: inside both; kSelfCrossingsOfRings: inside one
// and touching the other as well, and a point where two segments start), and the ends of
// collinear overlaps in both modes. The closing joint of a ring is no crossing, except in
// a three-point polyline that returns to its start.
void FindSelfCrossings(int n, const FPOINT* points, std::vector<FPOINT>& out, int mode);
