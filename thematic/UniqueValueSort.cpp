/*
 * Puts distinct column values, or pairs of them, in ascending order. Both forms first scan the
 * texts to settle whether a key compares as numbers or as bytes, and only then sort, so that one
 * sort never mixes the two.
 */
#include "thematic/UniqueValueSort.h"

#include <algorithm>

#include "common/Numbers.h"

void SortUniqueValues(std::vector<ColumnValueEntry>& values) {
  // A single text of another kind, an empty one included, makes the whole list sort as text: "10"
  // then comes before "9".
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

void SortUniqueValues(int src, int first, int second, std::vector<ColumnValueEntry>& values) {
  const auto numeric = [&](int field, auto text) {
    // An empty text does not prevent a numeric key, but a key of empty texts alone is not numeric.
    if (src != 0) {
      bool any = false;
      for (const ColumnValueEntry& v : values) {
        const int kind = IsNumberText(text(v));
        if (kind == 0) return false;
        any = any || kind == 1;
      }
      return any;
    }
    return field == 0 || field >= 10;
  };
  const auto firstText = [](const ColumnValueEntry& v) -> const std::string& { return v.first; };
  const auto secondText = [](const ColumnValueEntry& v) -> const std::string& { return v.second; };
  const bool numeric1 = numeric(first, firstText);
  // With no second key its texts are not examined.
  const bool numeric2 = second >= 0 && numeric(second, secondText);
  // -1, 0 or 1 as a is before, with or after b.
  const auto compare = [](const std::string& a, const std::string& b, bool asNumbers) {
    if (asNumbers) {
      const double x = ReadDouble(a);
      const double y = ReadDouble(b);
      return x < y ? -1 : y < x ? 1 : 0;
    }
    const int c = a.compare(b);  // char_traits<char> compares as unsigned bytes
    return c < 0 ? -1 : c > 0 ? 1 : 0;
  };
  std::sort(values.begin(), values.end(), [&](const ColumnValueEntry& a, const ColumnValueEntry& b) {
    const int c = compare(a.first, b.first, numeric1);
    // The second key decides only when the first keys are equal, and "1" and "1.0" are equal as
    // numbers.
    if (c != 0 || second < 0) return c < 0;
    return compare(a.second, b.second, numeric2) < 0;
  });
}
