#include "thematic/UniqueValueSort.h"

#include <algorithm>

#include "common/Numbers.h"

void SortUniqueValues(std::vector<ColumnValueEntry>& values) {
  const bool numbers = std::all_of(values.begin(), values.end(), [](const ColumnValueEntry& v) {
    return IsNumberText(v.first) == 1;
  });
  if (numbers) {
    std::stable_sort(values.begin(), values.end(), [](const ColumnValueEntry& a, const ColumnValueEntry& b) {
      return ParseNumber(a.first) < ParseNumber(b.first);
    });
  } else {
    std::stable_sort(values.begin(), values.end(), [](const ColumnValueEntry& a, const ColumnValueEntry& b) {
      return a.first < b.first;
    });
  }
}
