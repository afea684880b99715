// The export of a user layer as GPX: the objects of a row list, in its order, written as the
// options' kind says (waypoints, one route or one track of points; a route or a track per
// line). A kind that does not fit the layer writes an empty gpx element. A layer shown in
// Web Mercator is written in degrees and is back in Web Mercator when the export returns.
#pragma once

#include <string>
#include <vector>

#include "common/Messages.h"
#include "formats/gpx/GpxLayerOptions.h"
#include "layers/AttrListRow.h"

class Gen;

namespace formats::gpx {

// kResultSuccess, or the result of writing the file (10, 12). The route or track made from
// points is named after the file's title.
ResultCode ExportGpx(Gen& layer, const std::string& path, const GpxLayerOptions& options,
                     const std::vector<AttrListRow>& rows);

}  // namespace formats::gpx
