// The numbers of angles and of the earth that geodesy, projections, measures and the map
// display share, each kept once.
//
// Derived values of the ellipsoids are stored as literals, not computed here: every routine
// must use the very same doubles it always used, because converted coordinates are written
// to files to the last bit. Where a literal is not the correctly rounded value of its
// formula, the comment says so.
#pragma once

#include <numbers>

// --- Angles ---------------------------------------------------------------------------------
inline constexpr double kPi = std::numbers::pi;
inline constexpr double kHalfPi = std::numbers::pi / 2;
inline constexpr double kTwoPi = 2.0 * std::numbers::pi;
inline constexpr double kDegToRad = std::numbers::pi / 180;  // 0.017453292519943295
inline constexpr double kRadToDeg = 180 / std::numbers::pi;
inline constexpr double kSecondsPerDegree = 3600.0;
// One arc-second in radians; the ground lengths of the geodesic routines are built on it.
inline constexpr double kArcSecondRadians = std::numbers::pi / 180 / 3600;

// The Tokyo-datum shift through geocentric coordinates is defined with the degree factors
// rounded to 15 significant digits; its results follow them to the last bit.
inline constexpr double kShiftDegToRad = 0.0174532925199433;
inline constexpr double kShiftRadToDeg = 57.2957795130823;

// --- GRS80 (JGD2000, JGD2011) -----------------------------------------------------------------
inline constexpr double kGrs80A = 6378137;
inline constexpr double kGrs80InverseFlattening = 298.257222101;
inline constexpr double kGrs80E2 = 0.006694380022900787;
inline constexpr double kGrs80OneMinusF = 0.9966471893188177;
inline constexpr double kGrs80FOver8 = 0.00041910133514778985;
inline constexpr double kGrs80E2A = 42697.67291612436;  // e² · a
inline constexpr double kGrs80InverseA = 1.567855942887398e-07;
inline constexpr double kGrs80OneMinusE2 = 0.9933056199770992;
inline constexpr double kGrs80InverseOneMinusE2 = 1.006739496775479;

// --- Bessel 1841 (Tokyo datum) ------------------------------------------------------------------
inline constexpr double kBesselA = 6377397.155;
inline constexpr double kBesselInverseFlattening = 299.1528128;
inline constexpr double kBesselE2 = 0.006674372231802145;
inline constexpr double kBesselInverseA = 1.5680378306312334e-07;
inline constexpr double kBesselOneMinusE2 = 0.9933256277681979;
inline constexpr double kBesselInverseOneMinusE2 = 1.0067192187991747;
// The published Tokyo-datum shift uses Bessel with 1/f = 299.152813 instead.
inline constexpr double kShiftBesselE2 = 0.006674372227347433;
inline constexpr double kShiftBesselOneMinusE2 = 0.9933256277726525;

// --- WGS84 ------------------------------------------------------------------------------------
inline constexpr double kWgs84A = 6378137;
inline constexpr double kWgs84InverseFlattening = 298.257223563;

// --- Spheres ----------------------------------------------------------------------------------
// Web Mercator's sphere.
inline constexpr double kWebMercatorRadius = 6378137.0;
// The sphere of great-circle work and of the equal-area fallback of areas.
inline constexpr double kSphereRadius = 6371000;
