// Measures the user sees: distances and lengths in metres, areas in square metres, the
// circles of the searches by distance, ground lengths of one arc-second, and the texts in
// which lengths and areas are shown.
//
// Points are longitude/latitude in degrees on GRS80. The routines that take map coordinates
// (ProjDistance, PolylineLength, UtmPolygonArea, GeodeticPolygonArea) first convert Web
// Mercator metres to degrees, on a copy, when the map coordinates are Web Mercator: callers
// pass the form of their transform, or false for a layer still in degrees while the map is
// shown in Web Mercator.
//
// Accuracy: GeodesicDistance (Lambert's formula) is within a few parts per million of the
// exact geodesic on lines of up to a few thousand kilometres, but below a few metres it
// resolves only to a few centimetres. The areas come from a projection (UTM or a transverse
// Mercator, about 0.1 % off) or, for polygons too large for one, from an equal-area sphere.
#pragma once

#include <string>
#include <vector>

#include "common/FPoint.h"
#include "common/GeoConstants.h"


// Ground length in metres of one arc-second of latitude / longitude at a latitude in degrees
// (clamped to -90..90), and their ratio longitude / latitude.
double MetresPerSecondLat(double lat);
double MetresPerSecondLon(double lat);
double LonLatAspect(double lat);

// A short-line distance in metres from the radii of curvature at the mean latitude.
double ApproxDistance(const FPOINT& p1, const FPOINT& p2);
// The ellipsoidal distance in metres by Lambert's formula; 0 for identical points.
double GeodesicDistance(const FPOINT& p1, const FPOINT& p2);
// The point distance metres from start (degrees) along the great circle of the sphere of
// radius kSphereRadius leaving at azimuth radians (clockwise from north). False, with out at
// the start's longitude and the pole's latitude, when the destination is a pole.
bool GreatCircleDestination(const FPOINT& start, double distance, double azimuth, FPOINT& out);

// Length in metres of the polyline of count points in map coordinates.
double PolylineLength(const FPOINT* points, int count, bool webMercator);

// Area in square metres of a polygon in map coordinates measured in its UTM zone; -1 when
// it spans more than 6 degrees of longitude or leaves latitudes -80..84. The stored measure
// of polygon objects.
double UtmPolygonArea(const FPOINT* points, int count, bool webMercator);

// Area in square metres of a polygon in map coordinates for the area measurement: within
// the limits of UtmPolygonArea in UTM (or a transverse Mercator on the polygon's middle when
// it reaches more than 4 degrees from the zone's meridian), beyond them on an equal-area
// sphere after densifying the outline to 0.1 degree.
double GeodeticPolygonArea(const FPOINT* points, int count, bool webMercator);

// A centre point with its circles and distances, made for one search by distance.
class ProjDistance {
 public:
  // centre in map coordinates.
  ProjDistance(const FPOINT& centre, bool webMercator);
  virtual ~ProjDistance() = default;

  const FPOINT& Centre() const { return centre_; }  // degrees

  // Replaces out by a closed ring around the centre (degrees) at radius metres, vertices + 1
  // points starting due north and running clockwise; the last repeats the first. Small
  // circles come from a local transverse Mercator, large ones or those reaching beyond
  // latitude 80 from great circles of the sphere. Returns the number of points: 0 when the
  // ring does not close (around a pole) or vertices is below 1.
  int MakeCircle(double radius, int vertices, std::vector<FPOINT>& out) const;
  int MakeCircleTM(double radius, int vertices, std::vector<FPOINT>& out) const;
  int MakeCircleSphere(double radius, int vertices, std::vector<FPOINT>& out) const;
  // The bounding rectangle of the centre and a circle of 120 vertices; the centre alone
  // when there is no circle.
  FRECT GetCircleExtent(double radius) const;
  // Metres from a point in map coordinates to the centre.
  double DistanceTo(const FPOINT& point) const;

 private:
  FPOINT centre_;
  bool webMercator_;
};

// "0.50m", "50.0m", "9999m", "10.00km", "1500km".
std::string FormatDistance(double metres);
// "2.50㎡", "50.0㎡", "5000㎡", "2.50k㎡"; "面積計測不可" for 0 or less (and no number).
std::string FormatArea(double squareMetres);
