// CircleRequest: what the circle tools and the circle dialog agree on for the next
// equidistance circle. The values carry over from one circle to the next.
#pragma once

#include <string>

#include "common/FPoint.h"

struct CircleRequest {
  static constexpr int kRadiusOnMap = 0;
  static constexpr int kRadiusByNumber = 1;
  static constexpr int kUnitMetres = 0;
  static constexpr int kUnitKilometres = 1;
  static constexpr int kDefaultCount = 120;

  FPOINT centre{};          // longitude and latitude in degrees, whatever the display
  std::string radiusText;   // as typed; read in unit
  int radiusMode = kRadiusOnMap;
  int unit = kUnitMetres;
  int count = kDefaultCount;  // vertices of the circle
};
