// The batch conversion of data files into an output folder, one file at a time, in three
// modes: 0 dBase tables recoded from UTF-8 to CP932; 1 shapefiles in geographic
// coordinates and 2 shapefiles in plane rectangular coordinates, both converted from the
// Tokyo datum to JGD2011 with the correction grids. The file list dialog drives it.
#pragma once

#include <string>

inline constexpr int kConvertCharacterCode = 0;
inline constexpr int kConvertGeographicDatum = 1;
inline constexpr int kConvertPlaneDatum = 2;

// The output of input in folder (ending in a separator): its file title with ".dbf" (mode
// 0) or ".shp".
std::string ConversionOutputPath(const std::string& folder, const std::string& input, int mode);

// True when output names the same file as input (the same path, or a link to it): the
// conversion would write over its own source.
bool IsSameFile(const std::string& input, const std::string& output);

// Modes 1 and 2: whether the shapefile may be converted. Every refusal is shown, naming
// the file, with "このファイルの変換を中止します。" as its second line where it is the
// program's own message.
bool AcceptShapefileForConversion(const std::string& path, int mode);

// Converts input to output by the mode; true when the output was written. Failures are
// reported by the step that failed (the read, the load, the save).
bool ConvertDataFile(const std::string& input, const std::string& output, int mode);
