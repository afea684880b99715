// Helpers over arrays of points used by drawing, hit testing and measuring: point in
// polygon, bounding rectangles, planar polygon area and a positive direction angle.
//
// Standard C++ only, so that geodesy and layer code can use them without the drawing layer.
#pragma once

#include <vector>

#include "common/FPoint.h"

// Even-odd test of p against the polygon of n points (the ring need not repeat its first
// point), counting crossings of a ray towards +x. An edge counts when p.y lies in
// [lower y, upper y), so a point on the bottom edge of an axis-aligned square is inside and
// one on its top edge outside. Fewer than 3 points give false.
bool PointInPolygon(const FPOINT& p, int n, const FPOINT* points);

// The same test for device points; the crossing abscissa is computed in double.
bool PointInPolygonInt(const POINT& p, int n, const POINT* points);

// Bounding rectangle of n points; out is left untouched when n < 1.
void CalcBounds(const FPOINT* points, int n, FRECT& out);

// Bounding rectangle of the points; out is left untouched when points is empty.
void CalcVectorBounds(const std::vector<FPOINT>& points, FRECT& out);

// The same rectangles as values; no points give a zero box.
FRECT BoundsOf(const FPOINT* points, int n);
FRECT BoundsOf(const std::vector<FPOINT>& points);

// Device bounding rectangle: left and top the smallest x and y, right and bottom the
// largest. out is left untouched when n < 1.
void CalcBoundsInt(const POINT* points, int n, RECT& out);

// Planar area of the ring of n points in squared world units: the absolute value of half
// the shoelace sum, closing the ring when its first and last points differ. Fewer than 2
// points give 0.
double PolygonArea(const FPOINT* points, int n);

// Direction of the vector (x, y) in radians, in [0, 2π).
double Atan2Positive(double x, double y);
