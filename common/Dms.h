// Degree-minute-second texts of angles in degrees.
#pragma once

#include <string>
#include <string_view>

#include "common/FPoint.h"

// "135:30:05.25" for 135.5014583 with 2 decimals; no sign. Values beyond ±100000 are plane
// coordinates in metres and come back as signed fixed-point numbers, as do the infinities
// and NaN.
std::string FormatDms(double value, int decimals);

// The packed form DDDMMSS.ss, with "-" in front of a negative value; values that are no
// angle as for FormatDms.
std::string FormatDmsPacked(double value, int decimals);

// "N 35:30:00  E 139:45:00": latitude letter and value, two blanks, longitude letter and
// value. Longitudes beyond ±180 are folded into the other hemisphere.
std::string FormatLatLonDmsXY(double x, double y, int decimals);
std::string FormatLatLonDms(const FPOINT& point, int decimals);

// Degrees of a packed DDDMMSS.ss text.
double ParseDmsPacked(std::string_view text);
