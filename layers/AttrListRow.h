// AttrListRow: one row of the attribute, search-result and joined-CSV list windows, as the
// user layer fills it (Gen::CollectListRows), and ColumnValueEntry, one distinct value of a
// list column (Gen::ListColumnValues), from which unique-value colour classes are made.
//
// A row points into its layer (the attribute record) and is valid only until the layer's
// next edit; the windows build their rows again after every change.
#pragma once

#include <cstdint>
#include <string>

class GENATR;
struct JoinedCsvRow;

struct AttrListRow {
  std::int32_t row = 0;          // 1..n in list order
  std::int32_t objectIndex = 0;  // the object's index (joined rows: the table position)
  std::int32_t userId = 0;       // the object's user id; for texts the text's index
  // Points: colour, symbol; lines: colour, line style; polygons: fill colour, fill code,
  // boundary colour, boundary style; texts: none.
  std::int32_t style1 = 0;
  std::int32_t style2 = 0;
  std::int32_t style3 = 0;
  std::int32_t style4 = 0;
  double measure1 = 0.0;  // metres (lines), square metres (polygons)
  double measure2 = 0.0;  // perimeter in metres (polygons)
  std::int32_t selected = 0;  // 1 when the object is selected
  const JoinedCsvRow* joinedRow = nullptr;
  const GENATR* attributes = nullptr;
};

// A distinct value of one column, or of a pair of columns (second empty without one).
struct ColumnValueEntry {
  std::string first;
  std::string second;
  std::int32_t flag = 1;
};

// The most distinct values a column-value list collects before it stops: one more entry
// tells the caller that the column has too many values.
inline constexpr std::size_t kMaxColumnValues = 1000;
// Bytes of a column value kept for the comparison (CP932, cut between characters).
inline constexpr std::size_t kColumnValueBytes = 63;
