// GsiDemDraw: the drawing of an elevation background (GsiDem) into one map composition,
// through the drawing surface only. Every grid's coloured image is blitted whole when it
// lies strictly inside the part being drawn, else only the whole cells covering the visible
// part; ASTER tiles draw only their visible sub-images; grids of the plane kinds are warped
// into their four sheet corners at scales of 1:20000 and larger. Opacity, multiply and the
// green grid frames come from the relief setting of the background's method. Grids that
// are not coloured yet are coloured first.
//
// A pass without a surface is a query: true when a grid would be drawn (the map then cannot
// be printed opaque).
#pragma once

#include "common/VcCoord.h"
#include "platform/Dc.h"

class GsiDem;

class GsiDemDraw {
 public:
  static constexpr platform::Colour kFrameColour = 0x008000;  // RGB(0, 128, 0)
  // Plane grids are warped at scale denominators up to this one.
  static constexpr double kWarpDenominator = 20000.0;

  // drawRect: the device rectangle the surface covers (its top-left is the surface's (0, 0),
  // except in output mode 1, where the surface keeps page coordinates). True when a grid was
  // (or would be) drawn.
  static bool Draw(GsiDem& dem, platform::Dc* dc, const VcTransform& transform, const RECT& drawRect);
};
