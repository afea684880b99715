// POINT and RECT: device coordinates, pixels of a window or bitmap, dots of a printer page
// (y grows downwards). Aggregates, so that arrays of them can be read and written as blocks.
#pragma once

#include <cstdint>

struct POINT {
  std::int32_t x = 0;
  std::int32_t y = 0;
  friend bool operator==(const POINT&, const POINT&) = default;
};

struct RECT {
  std::int32_t left = 0;
  std::int32_t top = 0;
  std::int32_t right = 0;
  std::int32_t bottom = 0;
  friend bool operator==(const RECT&, const RECT&) = default;
};
