// The feature types of the national fundamental geospatial data (basic items), one per file
// and per sheet: their numbers, their GML element names, the record family each becomes, and
// the type-name tables whose order is the order of the drawing classes.
//
// The numbers are stored in converted files and index the display settings, so from 13 on
// they do not follow the alphabetical order of the element names. Type texts are UTF-8, as
// every text in memory.
#pragma once

#include <span>
#include <string_view>

enum KbnFeatureType : int {
  kKbnNoType = 0,
  kKbnAdmArea = 1,
  kKbnAdmBdry = 2,
  kKbnAdmPt = 3,
  kKbnBldA = 4,
  kKbnBldL = 5,
  kKbnCntr = 6,
  kKbnCommBdry = 7,
  kKbnCommPt = 8,
  kKbnCstline = 9,
  kKbnElevPt = 10,
  kKbnGCP = 11,
  kKbnRailCL = 12,
  kKbnRdEdg = 13,
  kKbnWL = 14,
  kKbnRdArea = 15,
  kKbnRdASL = 16,
  kKbnRdCompt = 17,
  kKbnWA = 18,
  kKbnSBArea = 19,
  kKbnSBBdry = 20,
  kKbnSBAPt = 21,
  kKbnWStrA = 22,
  kKbnWStrL = 23,
};

inline constexpr int kKbnFeatureTypeCount = 23;

// Record families, numbered as the geometry modes of the GML reader.
inline constexpr int kKbnPointFamily = 1;
inline constexpr int kKbnLineFamily = 2;
inline constexpr int kKbnPolygonFamily = 3;

// True for 1-23.
bool IsKbnFeatureType(int type);

// The GML element of a feature type ("AdmArea"); empty for other numbers.
std::string_view KbnElementName(int type);

// The family whose records a feature type makes; 0 for other numbers.
int KbnFamilyOf(int type);

// The type-name table of a feature type; empty for RdArea, RdASL, SBBdry, SBAPt and for
// numbers that are no feature type.
std::span<const std::string_view> KbnTypeTable(int type);

// The control-point class table, which gives control points their drawing class.
std::span<const std::string_view> KbnGcpClassTable();
