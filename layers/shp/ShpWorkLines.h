// The work-file lines of a shapefile background: the path line of each coordinate kind and
// the display line that follows it.
//
// Path lines (written relative to the work file by the caller): "ShpFile=path,tokyo" for
// longitude and latitude, "ShpxyFile=path,zone,tokyo" for plane rectangular coordinates,
// "ShputmFile=path" for UTM; tokyo is 1 when the data was converted from the Tokyo datum on
// loading.
//
// Display lines ("ShpDisp1", "ShpxyDisp1", "ShputmDisp"): 15 integers (layer, line, point
// and polygon flags, line colour and style, point colour and mark, fill colour, brush,
// border colour and style, the line, point and polygon label columns), the label style in
// the settings order (10 fields), the shape scale range switch and its maximum and minimum.
// The older "ShpDisp" and "ShpxyDisp" are read, never written.
#pragma once

#include <string>
#include <string_view>

#include "common/Messages.h"
#include "layers/DrawSetting.h"

namespace formats::shp {

inline constexpr int kShpDispMaxFields = 40;
inline constexpr int kShpDispMinFields = 25;
inline constexpr int kShpDispOldMinFields = 12;
// Plane rectangular zones are numbered 1 to 19; 0 means none chosen.
inline constexpr int kShpMaxPlaneZone = 19;

// The value of a display line (without "key=").
std::string FormatShpDispValue(const DrawSetting& setting);
// Reads a display line over start (the layer's current settings): fields 1 to 15, the
// label style from field 16 and, with more than 27 fields, the scale range. 1, with out
// set; kResultBadFormat (out untouched) for fewer than 25 or more than 40 fields.
ResultCode ParseShpDispValue(std::string_view value, const DrawSetting& start, DrawSetting& out);
// The older layout, at least 12 fields: without the point mark below 22 fields; a brush
// code of 7 or 8 draws the border in the fill colour with style code - 6. 1 or
// kResultBadFormat as above.
ResultCode ParseShpDispOldValue(std::string_view value, const DrawSetting& start, DrawSetting& out);

// The fields after the path of a path line.
struct ShpPathFields {
  int zone = 0;       // plane rectangular only; 0 when none or out of 1-19
  bool tokyo = false;
};
// rest: the fields after the path, as written ("zone,tokyo" or "tokyo"); plane: whether the
// zone comes first. Fields are read as leading integers; a missing field keeps its
// default; a zone outside 0-19, a switch other than 0 and 1 or more fields than the kind
// writes refuse the line (kResultBadFormat, out untouched).
ResultCode ParseShpPathFields(std::string_view rest, bool plane, ShpPathFields& out);

}  // namespace formats::shp
