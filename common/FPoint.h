// The plain coordinate records every subsystem shares.
//
// FPOINT and FRECT hold world coordinates: longitude and latitude in degrees, or metres of a
// projected system (x is longitude or easting, y latitude or northing; y grows upwards).
// POINT and RECT hold device coordinates: pixels of a window or bitmap, dots of a printer
// page (y grows downwards). They are aggregates so that arrays of them can be read and
// written as blocks.
#pragma once

#include <cstdint>

struct FPOINT {
  double x = 0.0;
  double y = 0.0;
  friend bool operator==(const FPOINT&, const FPOINT&) = default;
};

struct FRECT {
  double xmin = 0.0;
  double ymin = 0.0;
  double xmax = 0.0;
  double ymax = 0.0;
  friend bool operator==(const FRECT&, const FRECT&) = default;
};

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
