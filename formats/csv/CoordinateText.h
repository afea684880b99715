// Coordinate texts of the CSV import in one of nine notations, read as degrees. The
// notations are the choices of the coordinate-format dialog:
//   0 degrees "35.67"           1 minutes "2140.2"          2 seconds "128412"
//   3 "35:40:12.5"              4 "35.40.12.5"              5 half-width marks "35ﾟ40'12.5""
//   6 "35°40′12.5″" (also ゜ ’ ”)  7 "35度40分12.5秒"       8 packed "354012.5" (DDDMMSS.ss)
// In notations 3 to 7 degrees and minutes are whole numbers (a fraction is dropped), the
// seconds keep their fraction, a component missing at the end counts as 0, and a leading
// "-" negates the value. Texts are UTF-8; at most 63 CP932 bytes of them are looked at.
#pragma once

#include <string_view>

inline constexpr int kCoordinateNotations = 9;

double ParseCoordinateValue(int notation, std::string_view text);
