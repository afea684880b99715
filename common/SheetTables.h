// The index of the national topographic map sheets of the 1:200,000, 1:50,000 and 1:25,000
// series: for every sheet its mesh code and its four corners.
//
// The sheets were laid out on the Tokyo datum; the tables give their corners on JGD2000, so
// a corner lies some seconds off its round value and the four do not form an exact
// rectangle. A 1:200,000 sheet is a first-order mesh (1 degree by 40 minutes, keyed by the
// four-digit code), a 1:25,000 sheet a second-order mesh (7.5 by 5 minutes, six digits), a
// 1:50,000 sheet two by two second-order meshes (keyed by the code of its south-west one).
//
// The tables are built-in data (common/SheetTablesData.cpp, made by
// scripts/convert-sheet-tables.py): the sheets whose area holds land or coast of the
// built-in coastline map. The 1:200,000 and 1:50,000 tables ascend by code; the 1:25,000
// table does not (it lists the sheets of each 1:50,000 sheet together), so it is searched
// from end to end. The names of the 1:25,000 sheets are not part of the program.
#pragma once

#include <cstdint>
#include <span>

// One sheet: angles packed as DDDMMSSss (degrees, two digits of minutes, of seconds and of
// hundredths of a second: 35201174 is 35°20'11.74"). 36 bytes, as the tables are stored.
struct PackedSheetRecord {
  std::int32_t code;
  std::int32_t swLat, swLon;
  std::int32_t seLat, seLon;
  std::int32_t nwLat, nwLon;
  std::int32_t neLat, neLon;
};
static_assert(sizeof(PackedSheetRecord) == 36);

std::span<const PackedSheetRecord> SheetTable200000();
std::span<const PackedSheetRecord> SheetTable50000();
std::span<const PackedSheetRecord> SheetTable25000();

// The sheet of a first-order code, or null when the code has none.
const PackedSheetRecord* FindSheet200000(std::int32_t code);
// The 1:25,000 sheet of a second-order code, or null when the code has none.
const PackedSheetRecord* FindSheet25000(std::int32_t code);

// Degrees of a packed DDDMMSSss angle.
double PackedDmsToDegrees(std::int32_t value);

// The name (UTF-8) of the 1:25,000 sheet of a second-order code, or null when it has none;
// the program holds no names, so always null.
const char* SheetNameOfMesh(std::int32_t code);

namespace sheet_tables {

extern const std::int32_t kCount200000;
extern const std::int32_t kCount50000;
extern const std::int32_t kCount25000;
extern const PackedSheetRecord kSheets200000[];
extern const PackedSheetRecord kSheets50000[];
extern const PackedSheetRecord kSheets25000[];

}  // namespace sheet_tables
