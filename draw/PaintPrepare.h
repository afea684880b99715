// Setting a drawer's coordinates up for one paint, shared by the layer drawers and the
// base-map drawers.
#pragma once

#include <optional>

#include "common/FPoint.h"
#include "common/VcCoord.h"

namespace platform {
class Dc;
}

// Sets coord up for one paint on dc with the paint's transform, the client rectangle and
// the update rectangle (the part drawn now): thinning by scale, the drawing and print
// rectangles, the visible extent (a print's widened so that thick lines just outside the
// page still reach it), the brush origin anchored to the map and the print offset. Returns
// the visible extent, or nothing when the update rectangle has none.
std::optional<FRECT> PrepareCoordForPaint(VcCoord& coord, platform::Dc* dc, const VcTransform& transform,
                                          const RECT& client, const RECT& update);
