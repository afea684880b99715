// AttrListRow: one row of the attribute list, the search-result list and the joined-CSV
// list windows. Attribute rows describe an object (its index, user id, style values and
// measures); joined-CSV rows describe a row of the joined table (its position in the table
// in place of the object index, its id) and the objects joined to it.
#pragma once

#include <cstdint>

class GENATR;
struct JoinedCsvRow;

struct AttrListRow {
  std::int32_t rowNumber = 0;    // 1..n in list order
  std::int32_t objectIndex = 0;  // the object's index; a joined row's position (0-based)
  std::int32_t userId = 0;       // the object's user id (texts: their index); the row's id
  // Colour; symbol, line style or fill; boundary colour; boundary style. A joined row
  // carries -1 in style1 when every object joined to it is hidden by the colour classes.
  std::int32_t style1 = 0;
  std::int32_t style2 = 0;
  std::int32_t style3 = 0;
  std::int32_t style4 = 0;
  double measure1 = 0.0;  // length (lines) or area (polygons), metres and square metres
  double measure2 = 0.0;  // perimeter (polygons)
  std::int32_t selected = 0;  // 1 when the object (for a joined row: any joined object) is selected
  const JoinedCsvRow* joinedRow = nullptr;
  GENATR* attributes = nullptr;
};
