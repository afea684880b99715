/*
 * Turns a map scale into pixels per world unit and device units back into ground metres. Both
 * functions branch on the kind of coordinates and test Mercator first, so that flag overrides the
 * metric latitude mark.
 */
#include "common/MapScale.h"

#include <algorithm>
#include <cmath>

#include "common/GeoConstants.h"
#include "common/ProjDistance.h"
#include "common/WebMercator.h"

namespace {

constexpr double kMillimetresPerInch = 25.4;
// Latitudes above this mark metric data.
constexpr double kMetricLatitude = 999;

}  // namespace

void ScaleToPixelsPerUnit(double latitude, double scaleDenominator, double dpi, bool webMercator,
                          double& outX, double& outY) {
  // 1000 / 25.4 is inches per metre: 96 dpi at 1:25000 gives about 0.151 pixels per metre.
  const double pixelsPerMetre = dpi * 1000 / kMillimetresPerInch / scaleDenominator;
  if (webMercator) {
    outX = outY = pixelsPerMetre * std::cos(latitude * kDegToRad);
    return;
  }
  if (latitude > kMetricLatitude) {
    outX = outY = pixelsPerMetre;
    return;
  }
  const double secondLon = MetresPerSecondLon(latitude);
  outX = secondLon * 3600 * 1000 * dpi / kMillimetresPerInch / scaleDenominator;
  // Dividing by the ratio cancels the longitude length, leaving the scale for a degree of
  // latitude.
  outY = outX / (secondLon / MetresPerSecondLat(latitude));
}

double GroundMetresPerDeviceUnit(double worldY, double pixelsPerUnit, bool webMercator) {
  if (pixelsPerUnit == 0.0) return 0.0;
  const double y = webMercator ? MercatorYToLat(worldY) : worldY;
  const double lat = std::clamp(y, -kMercatorClampLat, kMercatorClampLat);
  if (webMercator) return std::cos(lat * kPi / 180.0) / pixelsPerUnit;
  return (1.0 / pixelsPerUnit) * kSecondsPerDegree * MetresPerSecondLon(lat);
}
