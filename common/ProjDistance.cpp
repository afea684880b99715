/*
 * Measures distances, lengths and areas on the earth, builds circles around a centre and formats
 * the results as text. Points given in Web Mercator are first turned into degrees on a copy, so
 * the caller's data stays as it was. The method depends on size: small polygons and circles go
 * through a transverse Mercator plane, larger ones are worked out on a sphere. Circle extents are
 * taken from the ring that MakeCircle builds, so both follow the same choice.
 */
#include "common/ProjDistance.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "common/GeoConstants.h"
#include "common/ParaLine.h"
#include "common/PointArray.h"
#include "common/ProjGK.h"
#include "common/WebMercator.h"

namespace {

// The limits within which a polygon is measured in one UTM zone.
constexpr double kUtmMaxLonSpan = 6;
constexpr double kUtmMinLat = -80;
constexpr double kUtmMaxLat = 84;
// How far from its zone's meridian a polygon may reach before it gets a meridian of its own.
constexpr double kUtmMaxMeridianOffset = 4;
// Outline spacing in degrees before the equal-area sphere projection.
constexpr double kAreaDensifyDegrees = 0.1;

// A circle larger than this (degrees either way) or reaching beyond this latitude is built
// from great circles.
constexpr double kCircleTmMaxDegrees = 3;
constexpr double kCircleTmMaxLat = 80;
// Largest difference in degrees between the first and last longitude at which MakeCircleSphere
// accepts its ring as closed.
constexpr double kCircleClosure = 1e-12;
// Being a multiple of 4, this puts vertices at azimuths 0, 90, 180 and 270.
constexpr int kExtentCircleVertices = 120;

std::vector<FPOINT> ToLonLat(const FPOINT* points, int count, bool webMercator) {
  std::vector<FPOINT> copy(points, points + count);
  if (webMercator) {
    MercatorArrayToLonLat(copy.data(), static_cast<std::ptrdiff_t>(copy.size()));
  }
  return copy;
}

bool WithinUtmLimits(const FRECT& bounds) {
  return bounds.xmax - bounds.xmin <= kUtmMaxLonSpan && bounds.ymin >= kUtmMinLat &&
         bounds.ymax <= kUtmMaxLat;
}

std::string Printf(const char* format, double value) {
  char buffer[64];
  // snprintf cuts a text that is too long for the buffer and still terminates it.
  std::snprintf(buffer, sizeof buffer, format, value);
  return buffer;
}

// Web Mercator metres to degrees, on a copy.
FPOINT WebMercatorToLonLat(const FPOINT& p) {
  FPOINT out;
  MercatorToLonLat(p, out);
  return out;
}

}  // namespace

// The ellipsoid's radius of curvature along the meridian times one arc second in radians: about
// 30.7 m at the equator and 31.0 m at the poles.
double MetresPerSecondLat(double lat) {
  double phi = std::clamp(lat, -90.0, 90.0) * kDegToRad;
  double s = std::sin(phi);
  return (1 - kGrs80E2) * kGrs80A / std::pow(1 - kGrs80E2 * s * s, 1.5) * kArcSecondRadians;
}

// The radius of the parallel, which is the prime vertical radius times cos(phi), times one arc
// second. It shrinks from about 30.9 m at the equator to practically 0 at the poles, so dividing
// by it there gives huge values.
double MetresPerSecondLon(double lat) {
  double phi = std::clamp(lat, -90.0, 90.0) * kDegToRad;
  double s = std::sin(phi);
  return kGrs80A * std::cos(phi) / std::sqrt(1 - kGrs80E2 * s * s) * kArcSecondRadians;
}

// Width of a degree of longitude relative to one of latitude, about 0.5 at latitude 60.
double LonLatAspect(double lat) { return MetresPerSecondLon(lat) / MetresPerSecondLat(lat); }

double ApproxDistance(const FPOINT& p1, const FPOINT& p2) {
  double phiM = (p1.y + p2.y) / 2 * kDegToRad;
  double s = std::sin(phiM);
  // Both radii of curvature are taken at the mean latitude, and the two offsets are treated as
  // legs of a flat right triangle. This holds only for points close together.
  double w = std::sqrt(1 - kGrs80E2 * s * s);
  double m = (1 - kGrs80E2) * kGrs80A / (w * w * w);
  double n = kGrs80A / w;
  double dy = m * (p1.y - p2.y) * kDegToRad;
  double dx = n * std::cos(phiM) * (p1.x - p2.x) * kDegToRad;
  return std::sqrt(dx * dx + dy * dy);
}

double GeodesicDistance(const FPOINT& p1, const FPOINT& p2) {
  if (p1.x == p2.x && p1.y == p2.y) return 0;
  // Reduced latitudes place the points on an auxiliary sphere. The angle sigma between them there
  // is then corrected to the ellipsoid by the first-order flattening terms in the return value
  // (the Lambert-Andoyer formula).
  double beta1 = std::atan(kGrs80OneMinusF * std::tan(p1.y * kDegToRad));
  double beta2 = std::atan(kGrs80OneMinusF * std::tan(p2.y * kDegToRad));
  double dLambda = (p1.x - p2.x) * kDegToRad;
  double sb1 = std::sin(beta1), sb2 = std::sin(beta2);
  double cosSigma = sb1 * sb2 + std::cos(dLambda) * std::cos(beta1) * std::cos(beta2);
  // Rounding can push the cosine of a tiny angle just above 1, where acos has no value.
  double sigma = std::acos(std::clamp(cosSigma, -1.0, 1.0));
  // Different points a few centimetres apart can have a cosine that rounds to 1. The correction
  // would then divide by sinHalf * sinHalf = 0, so the flat formula takes over.
  if (sigma == 0) return ApproxDistance(p1, p2);
  double p = (sb1 + sb2) * (sb1 + sb2);
  double q = (sb1 - sb2) * (sb1 - sb2);
  double cosHalf = std::cos(sigma / 2);
  double sinHalf = std::sin(sigma / 2);
  double sinSigma = std::sin(sigma);
  return kGrs80A * (sigma + ((sinSigma - sigma) * p / (cosHalf * cosHalf) -
                             (sinSigma + sigma) * q / (sinHalf * sinHalf)) *
                                kGrs80FOver8);
}

bool GreatCircleDestination(const FPOINT& start, double distance, double azimuth, FPOINT& out) {
  double delta = distance / kSphereRadius;
  double lambda1 = start.x * kDegToRad;
  double phi1 = start.y * kDegToRad;
  double sinDelta = std::sin(delta), cosDelta = std::cos(delta);
  // The azimuth is in radians clockwise from north: with azimuth 0 this reduces to phi1 + delta,
  // short of the pole.
  double phi2 = std::asin(cosDelta * std::sin(phi1) + std::cos(phi1) * sinDelta * std::cos(azimuth));
  double cosPhi2 = std::cos(phi2);
  if (cosPhi2 == 0) {
    out = FPOINT{start.x, phi2 * 180 / kPi};
    return false;
  }
  double dLambda;
  // The general form below divides by sin(phi1), which is 0 on the equator, so the sine rule alone
  // is used there.
  if (phi1 == 0) {
    dLambda = std::asin(std::sin(azimuth) * sinDelta / cosPhi2);
  } else {
    // The arguments are the sine and cosine of the longitude difference, so atan2 finds the right
    // quadrant even beyond 90 degrees.
    dLambda = std::atan2(std::sin(azimuth) * sinDelta / cosPhi2,
                         (std::sin(phi2) * std::cos(phi1) - std::cos(azimuth) * sinDelta) /
                             cosPhi2 / std::sin(phi1));
  }
  // The longitude is not wrapped at 180 degrees, so a circle around a centre near that meridian
  // keeps continuous longitudes.
  out = FPOINT{(lambda1 + dLambda) * 180 / kPi, phi2 * 180 / kPi};
  return true;
}

double PolylineLength(const FPOINT* points, int count, bool webMercator) {
  if (count < 2 || points == nullptr) return 0;
  std::vector<FPOINT> lonLat = ToLonLat(points, count, webMercator);
  double length = 0;
  // No closing segment is added: the length of a ring is complete only if its last point repeats
  // the first.
  for (int i = 0; i + 1 < count; ++i) length += GeodesicDistance(lonLat[i], lonLat[i + 1]);
  return length;
}

double UtmPolygonArea(const FPOINT* points, int count, bool webMercator) {
  if (count < 1 || points == nullptr) return 0;
  std::vector<FPOINT> copy = ToLonLat(points, count, webMercator);
  FRECT bounds;
  CalcBounds(copy.data(), count, bounds);
  // -1 marks a polygon outside the limits, as opposed to an area of 0. FormatArea turns both into
  // its "not measurable" text.
  if (!WithinUtmLimits(bounds)) return -1;
  LonLatToUtm(copy.data(), count, "GRS80");
  return PolygonArea(copy.data(), count);
}

double GeodeticPolygonArea(const FPOINT* points, int count, bool webMercator) {
  if (count < 1 || points == nullptr) return 0;
  std::vector<FPOINT> copy = ToLonLat(points, count, webMercator);
  // Needs no initial value: count is at least 1 here, so CalcBounds fills it.
  FRECT bounds;
  CalcBounds(copy.data(), count, bounds);
  if (WithinUtmLimits(bounds)) {
    double middle = (bounds.xmin + bounds.xmax) / 2;
    int zone = UtmZoneOfLongitude(middle);
    // The zone's central meridian: zone 54 gives 53.5 * 6 - 180 = 141.
    double meridian = ((zone - 1) + 0.5) * 6 - 180;
    // A polygon from 142 to 147 degrees east has its middle at 144.5, in zone 55 with meridian
    // 147. Its west end is 5 degrees away, so it is projected around 144.5 instead, with both ends
    // 2.5 degrees off.
    if (std::fabs(bounds.xmin - meridian) > kUtmMaxMeridianOffset ||
        std::fabs(bounds.xmax - meridian) > kUtmMaxMeridianOffset) {
      LonLatToTm(copy.data(), count, middle, "GRS80");
    } else {
      LonLatToUtm(copy.data(), count, "GRS80");
    }
    return PolygonArea(copy.data(), count);
  }
  // Too large for one projection: an equal-area cylinder on the sphere, with the outline
  // densified so that its edges follow the parallels and meridians they span.
  std::vector<FPOINT> dense;
  DensifyPolyline(count, copy.data(), kAreaDensifyDegrees, dense);
  if (dense.empty()) dense = copy;
  for (FPOINT& p : dense) {
    // Lambert's cylindrical projection: taking the sine of the latitude compresses y by as much as
    // x is stretched, so the planar area equals the area on the sphere.
    p = FPOINT{p.x * kSphereRadius * kPi / 180, std::sin(p.y * kPi / 180) * kSphereRadius};
  }
  return PolygonArea(dense.data(), static_cast<int>(dense.size()));
}

// The centre is held in degrees whichever way it was given, and circles and extents come out in
// degrees too. DistanceTo reads its point in the coordinate system chosen here.
ProjDistance::ProjDistance(const FPOINT& centre, bool webMercator)
    : centre_(webMercator ? WebMercatorToLonLat(centre) : centre), webMercator_(webMercator) {}

int ProjDistance::MakeCircle(double radius, int vertices, std::vector<FPOINT>& out) const {
  // The radius in metres becomes arc seconds, then degrees. At latitude 35, 300 km is about 2.7
  // degrees of latitude but 3.3 of longitude, so that circle is built on the sphere.
  double dLat = radius / MetresPerSecondLat(centre_.y) / 3600;
  double dLon = radius / MetresPerSecondLon(centre_.y) / 3600;
  if (dLon > kCircleTmMaxDegrees || dLat > kCircleTmMaxDegrees ||
      centre_.y + dLat > kCircleTmMaxLat || centre_.y - dLat < -kCircleTmMaxLat) {
    return MakeCircleSphere(radius, vertices, out);
  }
  return MakeCircleTM(radius, vertices, out);
}

int ProjDistance::MakeCircleTM(double radius, int vertices, std::vector<FPOINT>& out) const {
  out.clear();
  if (vertices < 1) return 0;
  const FPOINT origin{centre_.x * kDegToRad, centre_.y * kDegToRad};
  const ProjGK proj = *ProjGK::ForLocalOrigin(origin, "GRS80");  // a known ellipsoid: never none
  FPOINT centre;
  // The offsets are added to the centre's own projected position, so the ring does not depend on
  // where the projection puts its zero point.
  proj.Forward(centre, origin);
  out.reserve(static_cast<std::size_t>(vertices) + 1);
  for (int i = 0; i < vertices; ++i) {
    double azimuth = i * 360.0 / vertices * kDegToRad;
    FPOINT lonLat;
    proj.InverseXY(lonLat, centre.x + radius * std::sin(azimuth),
                   centre.y + radius * std::cos(azimuth));
    out.push_back(FPOINT{lonLat.x * 180 / kPi, lonLat.y * 180 / kPi});
  }
  // Copying the first point closes the ring exactly, which recomputing it might not. The count
  // returned includes this point: 120 vertices give 121.
  out.push_back(out.front());
  return vertices + 1;
}

int ProjDistance::MakeCircleSphere(double radius, int vertices, std::vector<FPOINT>& out) const {
  out.clear();
  if (vertices < 1) return 0;
  // A circle that reaches a pole has no ring in longitude and latitude: its longitudes
  // jump by 360 degrees. The closure test below catches that only when rounding lets it.
  if (radius / kSphereRadius >= kPi / 2 - std::fabs(centre_.y) * kDegToRad) return 0;
  out.resize(static_cast<std::size_t>(vertices) + 1);
  // Runs through i == vertices, a full turn, so that the last point is computed independently and
  // can be compared with the first.
  for (int i = 0; i <= vertices; ++i) {
    GreatCircleDestination(centre_, radius, i * 360 * kDegToRad / vertices, out[i]);
  }
  if (std::fabs(out.front().x - out.back().x) < kCircleClosure) return vertices + 1;
  // Emptied so that the ring agrees with the returned count of 0.
  out.clear();
  return 0;
}

FRECT ProjDistance::GetCircleExtent(double radius) const {
  // Starting from the centre leaves a box of no size there when MakeCircle returns 0.
  FRECT extent{centre_.x, centre_.y, centre_.x, centre_.y};
  std::vector<FPOINT> circle;
  int n = MakeCircle(radius, kExtentCircleVertices, circle);
  for (int i = 0; i < n; ++i) {
    extent.xmin = std::min(extent.xmin, circle[i].x);
    extent.ymin = std::min(extent.ymin, circle[i].y);
    extent.xmax = std::max(extent.xmax, circle[i].x);
    extent.ymax = std::max(extent.ymax, circle[i].y);
  }
  return extent;
}

double ProjDistance::DistanceTo(const FPOINT& point) const {
  return GeodesicDistance(webMercator_ ? WebMercatorToLonLat(point) : point, centre_);
}

std::string FormatDistance(double metres) {
  // The limits apply to the unrounded value, so 99.96 is shown as 100.0m and not as 100m.
  if (metres < 1) return Printf("%.2fm", metres);
  if (metres < 100) return Printf("%.1fm", metres);
  if (metres < 10000) return Printf("%.0fm", metres);
  if (metres < 1000000) return Printf("%.2fkm", metres / 1000);
  return Printf("%.0fkm", metres / 1000);
}

std::string FormatArea(double squareMetres) {
  if (!(squareMetres > 0)) return "面積計測不可";  // also no number at all
  if (squareMetres < 1) return Printf("%.2f㎡", squareMetres);
  if (squareMetres < 100) return Printf("%.1f㎡", squareMetres);
  if (squareMetres < 1000000) return Printf("%.0f㎡", squareMetres);
  // Square metres to square kilometres: 2500000 gives 2.50k㎡.
  return Printf("%.2fk㎡", squareMetres / 1000000);
}
