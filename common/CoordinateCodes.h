// The codes a layer keeps for the form of its coordinates (its coordinate kind, unit and
// datum), as the program's layer files, work files and conversions write and read them.
#pragma once

// Coordinate kinds.
inline constexpr int kCoordGeographic = 1;
inline constexpr int kCoordPlane = 2;
inline constexpr int kCoordWebMercator = 3;
inline constexpr int kCoordUtm = 4;

// Units of the coordinates.
inline constexpr int kUnitNone = 0;
inline constexpr int kUnitDegree = 1;
inline constexpr int kUnitMetre = 2;
inline constexpr int kUnitCentimetre = 4;
inline constexpr int kUnitMillimetre = 5;

// Datums.
inline constexpr int kDatumTokyo = 1;
inline constexpr int kDatumJgd2000 = 2;
inline constexpr int kDatumJgd2011 = 3;
inline constexpr int kDatumWgs84 = 4;
