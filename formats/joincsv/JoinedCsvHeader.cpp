/*
 * Scans up to the first line feed and accepts on meeting a comma; empty input is refused.
 */
#include "formats/joincsv/JoinedCsvHeader.h"

namespace formats::joincsv {

bool Identify(std::span<const std::uint8_t> bytes) {
  for (std::uint8_t b : bytes) {
    if (b == '\n') return false;
    if (b == ',') return true;
  }
  return false;
}

}  // namespace formats::joincsv
