// The one rule for coordinates in degrees that every user layer keeps: what an import
// takes, a save writes and a reopen accepts.
#pragma once

#include <cmath>

// A longitude and latitude a user layer can hold: finite, within ±180° and ±90°.
inline bool IsWithinDegrees(double lon, double lat) {
  return std::isfinite(lon) && std::isfinite(lat) && std::fabs(lon) <= 180.0 && std::fabs(lat) <= 90.0;
}

// Said once by an import that left out objects breaking the rule (with their rows): the
// file's path and the number left out.
inline constexpr const char* kObjectsOutsideDegrees = "%s\n座標値が不正な図形が %d ありました。読み込みません。";
