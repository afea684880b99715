/*
 * Converts degrees of longitude and latitude to spherical Mercator metres and back, and finds map
 * tile indices and tile edges. The point, rectangle and array forms all go through the same
 * per-axis functions, so the latitude clamp in LatToMercatorY holds for each of them. The tile
 * functions work straight from degrees and do not clamp. Nothing is kept between calls.
 */
#include "common/WebMercator.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "common/GeoConstants.h"
#include "common/Messages.h"

namespace {

// 2^z as a double, with z brought into 0..kMaxTileZoom.
double TileCount(int z) { return std::ldexp(1.0, std::clamp(z, 0, kMaxTileZoom)); }

// The floor of v as an int, saturating at the limits of int; not a number gives 0.
int FloorToInt(double v) {
  // Tested first because both limit comparisons below are false for NaN, which would then reach
  // the cast; casting NaN or an out-of-range double to int is undefined.
  if (std::isnan(v)) return 0;
  const double f = std::floor(v);
  if (f <= static_cast<double>(std::numeric_limits<int>::min())) {
    return std::numeric_limits<int>::min();
  }
  if (f >= static_cast<double>(std::numeric_limits<int>::max())) {
    return std::numeric_limits<int>::max();
  }
  return static_cast<int>(f);
}

}  // namespace

double ClampMercatorLat(double lat) {
  if (lat < -kMercatorClampLat) return -kMercatorClampLat;
  if (lat > kMercatorClampLat) return kMercatorClampLat;
  return lat;
}

double LonToMercatorX(double lon) { return lon * kWebMercatorRadius * kDegToRad; }

// The clamp keeps the logarithm finite: at -90 degrees the tangent would be 0. Latitude 0 gives
// tan(pi / 4) = 1 and so y = 0.
double LatToMercatorY(double lat) {
  lat = ClampMercatorLat(lat);
  return std::log(std::tan(kPi * lat / 360 + kPi * 0.25)) * kWebMercatorRadius;
}

double LonLatToMercatorXY(double lon, double lat, double& outX, double& outY) {
  const double y = LatToMercatorY(lat);
  outX = LonToMercatorX(lon);
  outY = y;
  return y;
}

void LonLatToMercator(const FPOINT& in, FPOINT& out) {
  const FPOINT p = in;
  LonLatToMercatorXY(p.x, p.y, out.x, out.y);
}

// Each axis depends on one coordinate alone and grows with it, so converting two corners is enough
// and min stays min. in and out may be the same rectangle.
void LonLatRectToMercator(const FRECT& in, FRECT& out) {
  const FRECT r = in;
  out.xmin = LonToMercatorX(r.xmin);
  out.ymin = LatToMercatorY(r.ymin);
  out.xmax = LonToMercatorX(r.xmax);
  out.ymax = LatToMercatorY(r.ymax);
}

void LonLatArrayToMercator(FPOINT* points, std::ptrdiff_t count) {
  for (std::ptrdiff_t i = 0; i < count; ++i) LonLatToMercator(points[i], points[i]);
}

double MercatorXToLon(double x) { return x * 180 / kPi / kWebMercatorRadius; }

// Latitude 0 comes back from y = 0 as 2 * atan(1) - pi / 2. A latitude clamped on the way in
// returns as the clamp limit, not as its first value.
double MercatorYToLat(double y) {
  return (2 * std::atan(std::exp(y / kWebMercatorRadius)) - kPi * 0.5) * 180 / kPi;
}

double MercatorXYToLonLat(double x, double y, double& outLon, double& outLat) {
  const double lat = MercatorYToLat(y);
  outLon = MercatorXToLon(x);
  outLat = lat;
  return lat;
}

void MercatorToLonLat(const FPOINT& in, FPOINT& out) {
  const FPOINT p = in;
  MercatorXYToLonLat(p.x, p.y, out.x, out.y);
}

void MercatorRectToLonLat(const FRECT& in, FRECT& out) {
  const FRECT r = in;
  out.xmin = MercatorXToLon(r.xmin);
  out.ymin = MercatorYToLat(r.ymin);
  out.xmax = MercatorXToLon(r.xmax);
  out.ymax = MercatorYToLat(r.ymax);
}

void MercatorArrayToLonLat(FPOINT* points, std::ptrdiff_t count) {
  for (std::ptrdiff_t i = 0; i < count; ++i) MercatorToLonLat(points[i], points[i]);
}

// Only warns and returns false; the coordinates are not changed here. Longitudes are not tested,
// and a latitude exactly at the limit passes.
bool CheckMercatorRange(std::string_view fileName, const FRECT& extent) {
  if (extent.ymin >= -kMercatorClampLat && extent.ymax <= kMercatorClampLat) return true;
  // A string_view need not end in a NUL, which %s requires.
  const std::string name(fileName);
  ShowWarning(
      "\"%s\"\n\n座標値がVandrelokのメルカトル表示で扱える範囲を超えています。\n\n"
      "北緯86～90度の座標値を北緯86度に、\n南緯86～90度の座標値を南緯86度に変更します。\n\n"
      "ファイルを上書き保存する場合は注意してください。",
      name.c_str());
  return false;
}

// Flooring puts longitudes west of -180 into negative columns instead of column 0. Longitude 180
// gives 2 at zoom 1, one past the last column.
int LonToTileX(double lon, int z) { return FloorToInt((lon + 180) / 360 * TileCount(z)); }

// Rows count from the north: latitude 0 at zoom 1 gives 2 * (1 - 0) * 0.5 = 1.
int LatToTileY(double lat, int z) {
  const double phi = lat * kDegToRad;
  return FloorToInt(TileCount(z) * (1 - std::log(std::tan(phi) + 1 / std::cos(phi)) / kPi) *
                    0.5);
}

double TileXToLon(int x, int z) { return x / TileCount(z) * 360 - 180; }

// Gives the northern edge of row y; y + 1 gives the southern one. At zoom 1, row 1 makes c zero
// and so starts at the equator.
double TileYToLat(int y, int z) {
  const double c = kPi - 2 * kPi * y / TileCount(z);
  const double sinhC = (std::exp(c) - std::exp(-c)) * 0.5;
  return std::atan(sinhC) * 180 / kPi;
}
