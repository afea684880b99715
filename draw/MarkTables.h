// The point-mark vocabulary as data: the seventeen strip tables (one per selector page, rows
// in cell order), the three alias tables of codes without a strip of their own, and the
// built-in colours and outline shapes of the vector marks (codes 10001-10499).
//
// Rows are {code, name}; names are UTF-8 texts owned by the tables for the whole run, so a
// row may be copied and kept anywhere. Strip numbers are those of the pictures (821,
// 823-838); pages are the selector's (0-16).
#pragma once

#include <cstdint>
#include <vector>

#include "common/FPoint.h"

struct MarkRow {
  int code = 0;
  const char* name = "";
};

inline constexpr int kMarkPageCount = 17;   // pages 0-16 with a strip
inline constexpr int kMyPageIndex = 17;     // the my-page list in the selector
inline constexpr int kMarkCellSize = 17;    // pixels of one square strip cell

// The strip of page 0-16, and the page of strip 821, 823-838; 0 and -1 for others.
int MarkStripOfPage(int page);
int MarkPageOfStrip(int strip);

// The rows of strip 821, 823-838 in cell order; empty for any other number.
const std::vector<MarkRow>& MarkStripTable(int strip);

// The alias tables: positions stand for cells of page 14, 15 and 16 respectively.
const std::vector<MarkRow>& StylePointAliasTable();
const std::vector<MarkRow>& BaseMapAliasTable();
const std::vector<MarkRow>& SurveyAliasTable();

// 10001 <= code <= 10499: drawn from an outline table by the user-layer drawer.
bool IsVectorMarkCode(int code);
// The old point-style codes: 0 and 100-999.
bool IsStylePointCode(int code);

// The built-in colour (COLORREF 0x00BBGGRR) of a vector code.
std::uint32_t GetVectorMarkColor(int code);

// The outline table of a vector code: points in a design square of -1.25 to 1.25, x to
// the right, y upwards. A point whose x exceeds kShapeEndX ends the current figure; when
// its y also exceeds kShapeEndX the figure is to be filled rather than stroked. The first
// figure is always the outline circle. Returns the number of points (0 and points null
// when the code has no table); the table lives for the whole run.
inline constexpr double kShapeEndX = 99.0;
int GetVectorMarkShape(int code, const FPOINT** points);
