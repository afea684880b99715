// The 1:2500 sheets of the large-scale national base map: the south-west corner, in metres
// of its plane rectangular zone, of the sheet a five-character code names.
//
// A code is five lower-case characters: the row ("a" to "t", from the north) and column
// ("a" to "h", from the west) of a 30,000 m x 40,000 m block, the row and column ("0" to
// "9") of a 3,000 m x 4,000 m cell in it, and the quarter ("1" north-west, "2" north-east,
// "3" south-west, "4" south-east) of 2,000 m x 1,500 m. The 64,000 codes "aa001" to
// "th994" cover -160,000 to 160,000 m east-west and -300,000 to 300,000 m north-south
// around the zone's origin.
//
// The corner is computed from the code rather than looked up in a stored table: the rule is
// exact, needs no memory and no start-up work, and cannot hold a duplicate.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

// The south-west corner of a sheet in metres of its zone.
struct GridSysCorner {
  std::int32_t x = 0;  // easting
  std::int32_t y = 0;  // northing
  friend bool operator==(const GridSysCorner&, const GridSysCorner&) = default;
};

class GridSysTbl {
 public:
  // Number of sheet codes.
  static constexpr int kCodeCount = 20 * 8 * 10 * 10 * 4;

  // The corner of a sheet code; none for anything that is not exactly one of the 64,000
  // lower-case codes (upper case, other lengths, letters or digits out of range). Callers
  // lower-case a code taken from a file name first.
  static std::optional<GridSysCorner> Find(std::string_view code);
};
