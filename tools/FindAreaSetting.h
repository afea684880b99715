// FindAreaSetting: what the distance search remembers from one search to the next while the
// program runs: the radius as typed and its unit, whether every user layer is searched, and
// how the search circles look. Nothing of it is stored between runs.
#pragma once

#include <string>

#include "platform/Dc.h"

struct FindAreaSetting {
  static constexpr int kUnitMetres = 0;
  static constexpr int kUnitKilometres = 1;
  // The radii a search accepts, in metres; both ends included.
  static constexpr double kMinRadius = 10.0;
  static constexpr double kMaxRadius = 9000000.0;
  static constexpr double kMetresPerKilometre = 1000.0;

  std::string radiusText;  // as typed
  int unit = kUnitMetres;
  int allLayers = 0;       // 1: every selectable user layer, 0: the edit layer
  int opacity = 160;       // of the circle's fill, 0-255
  platform::Colour boundaryColour = platform::Rgb(255, 255, 0);
  platform::Colour fillColour = platform::Rgb(250, 250, 170);

  // The radius in metres: the leading decimal number of the text (0 for none), in
  // kilometres for unit 1.
  static double RadiusMetres(const std::string& text, int unit);
  static bool IsRadiusAccepted(double metres) {
    return metres >= kMinRadius && metres <= kMaxRadius;
  }
};
