// The drawing of the photo-period vector tiles into one map composition: each polygon in
// view hatched with diagonal crosses in its colour (on printers above 200 dpi the printer's
// pattern of the same hatch) and outlined in light grey; a tile without data shows "No Data"
// when the layer asks for it.
#pragma once

#include "common/VcCoord.h"
#include "platform/Dc.h"

class FillPatterns;
class VecTileLayer;

inline constexpr int kVecTileFillPattern = 6;
inline constexpr platform::Colour kVecTileOutline = 0xC0C0C0;

// Nothing (false) when the layer is closed, the view is beyond its scale or holds no tile;
// else the tiles memory and the disk hold for the view, the cells still missing kept for the
// downloads after the paint. client is the composition's whole rectangle, clip the part
// drawn now.
bool DrawVecTileLayer(VecTileLayer& layer, platform::Dc* dc, const VcTransform& transform, const RECT& client,
                      const RECT& clip, FillPatterns* patterns);
