/*
 * Decodes mesh codes by splitting off decimal digits and adding each level's offset to the
 * south-west corner. The third-order decoder strips two digits and builds on the second-order one,
 * which repeats the first-order arithmetic itself. For 53394611 the corner goes from 35.3333, 139
 * to 35.6667, 139.75 and ends at 35.675, 139.7625.
 */
#include "common/MeshCode.h"

namespace {

constexpr int kMesh1First = 3000;
constexpr int kMesh1Last = 7000;
constexpr int kMesh2First = 300000;
constexpr int kMesh2Last = 700000;
constexpr int kMesh3First = 30000000;
constexpr int kMesh3Last = 70000000;

// Sizes of the cells in arc-seconds.
constexpr double kMesh2LatSeconds = 300;
constexpr double kMesh2LonSeconds = 450;
constexpr double kMesh3LatSeconds = 30;
constexpr double kMesh3LonSeconds = 45;

}  // namespace

bool Mesh1ToLatLon(int code, double& outLat, double& outLon) {
  if (code < kMesh1First || code > kMesh1Last) return false;
  // Integer division must come first to drop qq: 5339 gives 53 * 2 / 3.0.
  outLat = (code / 100 * 2) / 3.0;
  outLon = code % 100 + 100;
  return true;
}

bool Mesh2ToLatLon(int code, double& outLat, double& outLon) {
  // Both bounds are exclusive, so 3000 and 7000 stay unexpanded and fail the next check.
  if (code > kMesh1First && code < kMesh1Last) code *= 100;
  if (code < kMesh2First || code > kMesh2Last) return false;
  const int r = (code / 10) % 10;
  const int s = code % 10;
  outLat = (code / 10000 * 2) / 3.0 + r * kMesh2LatSeconds / 3600;
  outLon = s * kMesh2LonSeconds / 3600 + (code / 100) % 100 + 100;
  return true;
}

bool Mesh3ToLatLon(int code, double& outLat, double& outLon) {
  if (code < kMesh3First || code > kMesh3Last) return false;
  double lat = 0;
  double lon = 0;
  if (!Mesh2ToLatLon(code / 100, lat, lon)) return false;
  const int u = (code / 10) % 10;
  const int v = code % 10;
  outLat = lat + u * kMesh3LatSeconds / 3600;
  outLon = lon + v * kMesh3LonSeconds / 3600;
  return true;
}
