// The order in which distinct column values are listed: by their first text, as numbers
// when every one of them reads as a number, else by their bytes.
#pragma once

#include <vector>

#include "layers/AttrListRow.h"

void SortUniqueValues(std::vector<ColumnValueEntry>& values);

// The order of the value pairs of the unique-value classes, ascending by the first key and
// then by the second (second -1: one key). A key of the joined table (src 1) is numeric when
// every one of its texts is a number or empty and one at least is a number; a key of the
// attribute table when its field is the object number (0) or a style or measure (10 on).
// Numeric keys compare as the texts read as decimal numbers (empty as 0), text keys by
// their bytes, a prefix first.
void SortUniqueValues(int src, int first, int second, std::vector<ColumnValueEntry>& values);
