// The first record of a joined CSV table (layers/joincsv reads and writes the table): the
// join key and at least one more field, so its first line holds a comma.
#pragma once

#include <cstdint>
#include <span>

namespace formats::joincsv {

// A cheap test: the first line holds a comma.
bool Identify(std::span<const std::uint8_t> bytes);

}  // namespace formats::joincsv
