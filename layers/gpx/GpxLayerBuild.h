// The user layers made from a GPX file: one layer per import product, its objects taken
// from the handler's waypoints, routes and tracks, its attribute records from the product's
// rows through a mapping, its styles from the options.
#pragma once

#include <string>
#include <vector>

#include "formats/gpx/GpxHandler.h"
#include "formats/gpx/GpxLayerOptions.h"
#include "formats/gpx/GpxWriter.h"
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

// The GPS log as layers: kind 1 one point per fix, kind 2 one line of all fixes.
inline constexpr int kGpsLogPoints = 1;
inline constexpr int kGpsLogLine = 2;

// The rows of the log's layer: for points one row per fix (date, time of day in Japan
// time, the UTC time with "Z", the altitude as "%.1fm"); for the line one row (date, time
// of day and UTC time of the first fix, the number of fixes). None when the log has too
// few fixes (1 for points, 2 for the line).
std::vector<SourceRow> MakeGpsLogRows(const std::vector<GpsLogPoint>& fixes, int kind);
std::vector<std::string> GpsLogColumnNames(int kind);

// Fills the empty layer with the log: points or one line, colour and mark or line style as
// given, record n from rows[n - 1] through mapping. kResultNoData when the log has too few
// usable fixes; kResultNoMemory.
ResultCode BuildGpsLogLayer(Gen& layer, const std::vector<GpsLogPoint>& fixes, int kind,
                            const AttributeMapping& mapping, const std::vector<SourceRow>& rows,
                            std::uint32_t colour, int symbolOrStyle);

}  // namespace formats::gpx
