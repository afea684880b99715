// Spherical Web Mercator and XYZ tile numbers: the conversions between longitude/latitude
// in degrees and the metres of the map when it is shown in Web Mercator, the check that
// data fits the latitudes the display can hold, and the tile columns and rows of the tile
// services.
//
// Web Mercator here is spherical with radius 6378137 m. Latitudes are clamped to -86..86
// degrees before projecting (wider than the 85.0511 of the tile pyramid, so that data a
// little north of it still shows). The inverse does not clamp. Every routine accepts the
// same object as input and output.
#pragma once

#include <cstddef>
#include <string_view>

#include "common/FPoint.h"
#include "common/GeoConstants.h"

// The latitude limit of the Web Mercator display, degrees.
inline constexpr double kMercatorClampLat = 86.0;

// -86 below -86, 86 above 86, else lat itself (degrees).
double ClampMercatorLat(double lat);
// Longitude in degrees to Web Mercator x in metres.
double LonToMercatorX(double lon);
// Latitude in degrees (clamped first) to Web Mercator y in metres.
double LatToMercatorY(double lat);
// Both at once; returns y.
double LonLatToMercatorXY(double lon, double lat, double& outX, double& outY);
void LonLatToMercator(const FPOINT& in, FPOINT& out);
// Both corners converted, both latitudes clamped.
void LonLatRectToMercator(const FRECT& in, FRECT& out);
// Converts count points in place; nothing for count below 1.
void LonLatArrayToMercator(FPOINT* points, std::ptrdiff_t count);

double MercatorXToLon(double x);
double MercatorYToLat(double y);
// Both at once; returns the latitude.
double MercatorXYToLonLat(double x, double y, double& outLon, double& outLat);
void MercatorToLonLat(const FPOINT& in, FPOINT& out);
void MercatorRectToLonLat(const FRECT& in, FRECT& out);
// Converts count points in place; nothing for count below 1.
void MercatorArrayToLonLat(FPOINT* points, std::ptrdiff_t count);

// Warns, naming the file, when the extent (degrees) reaches beyond latitude -86 or 86 and
// returns false; true otherwise. It does not refuse anything: the caller converts anyway and
// the clamp moves such coordinates to the limit.
bool CheckMercatorRange(std::string_view fileName, const FRECT& extent);

// XYZ tiles. A zoom is a shift count; zooms below 0 count as 0 and zooms above
// kMaxTileZoom as kMaxTileZoom, the largest whose tile numbers all fit an int. Numbers are
// floored toward minus infinity and saturate at the limits of int (a latitude of ±90 gives
// a row far outside the pyramid, not a wrapped one).
inline constexpr int kMaxTileZoom = 30;

// Column of a longitude; 180 gives 2^z, one past the last column.
int LonToTileX(double lon, int z);
// Row of a latitude, counted from the north edge of the pyramid.
int LatToTileY(double lat, int z);
// Longitude of the west edge of column x.
double TileXToLon(int x, int z);
// Latitude of the north edge of row y.
double TileYToLat(int y, int z);
