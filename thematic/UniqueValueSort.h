// The order in which distinct column values are listed: by their first text, as numbers
// when every one of them reads as a number, else by their bytes.
#pragma once

#include <vector>

#include "layers/AttrListRow.h"

void SortUniqueValues(std::vector<ColumnValueEntry>& values);
