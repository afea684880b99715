// The plain coordinate records every subsystem shares.
//
// FPOINT and FRECT hold world coordinates: longitude and latitude in degrees, or metres of a
// projected system (x is longitude or easting, y latitude or northing; y grows upwards).
// POINT and RECT, the device coordinates, come with them (platform/DeviceCoords.h). They are
// aggregates so that arrays of them can be read and written as blocks.
#pragma once

#include "platform/DeviceCoords.h"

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
