// File names that carry their place: the plane rectangular zone number at the start of a
// file name, and the corners of the 1:2500 national base-map sheets and their 1:1000
// quarters named by their files.
//
// A sheet file's title (the name without folder and extension) starts with the two-digit
// zone ("09") followed by the five-character 1:2500 sheet code (GridSysTbl.h), in either
// case; a 1:1000 file adds the quarter in the eighth character. Corners come out in
// longitude/latitude degrees on JGD2011 (GRS80).
#pragma once

#include <array>
#include <string_view>

#include "common/FPoint.h"

// Sizes of the sheets in metres of the zone.
inline constexpr double kSheet2500Width = 2000;
inline constexpr double kSheet2500Height = 1500;
inline constexpr double kSheet1000Width = 1000;
inline constexpr double kSheet1000Height = 750;

// The zone 1 to 19 formed by the first two characters when both are decimal digits
// ("09x" gives 9); 0 otherwise (shorter text, a non-digit, 00 or 20 and above).
int ParseZoneNumber(std::string_view text);

// The zone of a 1:2500 sheet file, with the corners of the sheet in the order south-west,
// north-west, north-east, south-east and, when rect is given, the sheet rectangle in metres
// of the zone. 0, with nothing written, when the title is shorter than 7 characters or its
// code is no sheet code; 0 with the projection's zone message when the zone is not 1 to 19.
int GetSheetCorners2500(std::string_view path, std::array<FPOINT, 4>& corners,
                        FRECT* rect = nullptr);

// The same for a 1:1000 sheet file (title of at least 8 characters). The eighth character
// names the quarter of the 1:2500 sheet: "1" north-west, "2" north-east, "4" south-east,
// anything else south-west.
int GetSheetCorners1000(std::string_view path, std::array<FPOINT, 4>& corners,
                        FRECT* rect = nullptr);
