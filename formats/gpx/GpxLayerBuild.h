// The user layers made from a GPX file: one layer per import product, its objects taken
// from the handler's waypoints, routes and tracks, its attribute records from the product's
// rows through a mapping, its styles from the options.
#pragma once

#include <string>
#include <vector>

#include "formats/gpx/GpxHandler.h"
#include "formats/gpx/GpxLayerOptions.h"
#include "layers/Gen.h"

namespace formats::gpx {

// The geometry kind of a product's layer: points (1, 2, 5), lines (3, 6), polygons (4, 7).
int ProductGeometryKind(int product);

// Fills the empty layer with the product named by options.kind: objects, their attribute
// records (record n from rows[n - 1] through mapping; records start with the empty record
// 0) and styles (style1 colour, style3 mark or line style or fill; style2 and style4 the
// boundary of polygons). A route or track with fewer than two points, or of exactly two
// equal points, makes no line; one with fewer than three distinct points makes no polygon;
// their rows are used up all the same. kResultSuccess; kResultNoData when no object was
// made; kResultNoMemory.
ResultCode BuildGpxLayer(Gen& layer, const GpxLayerOptions& options, const GpxHandler& handler,
                         const AttributeMapping& mapping, const std::vector<SourceRow>& rows);

}  // namespace formats::gpx
