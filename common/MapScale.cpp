#include "common/MapScale.h"

#include <cmath>

#include "common/GeoConstants.h"
#include "common/MercatorDisplay.h"
#include "common/ProjDistance.h"

namespace {

constexpr double kMillimetresPerInch = 25.4;
// Latitudes above this mark metric data.
constexpr double kMetricLatitude = 999;

}  // namespace

void ScaleToPixelsPerUnit(double latitude, double scaleDenominator, double dpi, double& outX,
                          double& outY) {
  const double pixelsPerMetre = dpi * 1000 / kMillimetresPerInch / scaleDenominator;
  if (MercatorDisplayFlag()) {
    outX = outY = pixelsPerMetre * std::cos(latitude * kDegToRad);
    return;
  }
  if (latitude > kMetricLatitude) {
    outX = outY = pixelsPerMetre;
    return;
  }
  const double secondLon = MetresPerSecondLon(latitude);
  outX = secondLon * 3600 * 1000 * dpi / kMillimetresPerInch / scaleDenominator;
  outY = outX / (secondLon / MetresPerSecondLat(latitude));
}
