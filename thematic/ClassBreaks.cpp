/*
 * Finds the two ends in one pass over the values, then steps evenly down from the upper one.
 */
#include "thematic/ClassBreaks.h"

#include <algorithm>
#include <cmath>

std::vector<double> EqualIntervalBreaks(std::span<const double> values, int classCount) {
  if (classCount < 1 || classCount > kMaxRangeClasses) return {};
  bool any = false;
  double low = 0.0;
  double high = 0.0;
  for (const double v : values) {
    if (!std::isfinite(v)) continue;
    // The first finite value replaces the starting 0, which would otherwise count as data.
    low = any ? std::min(low, v) : v;
    high = any ? std::max(high, v) : v;
    any = true;
  }
  low = std::floor(low);
  high = std::ceil(high);
  std::vector<double> breaks(static_cast<std::size_t>(classCount) + 1);
  breaks.front() = high;
  for (int i = 1; i < classCount; ++i) {
    // Values 1.2 to 9.7 in 4 classes give 10, 7.75, 5.5, 3.25 and 1.
    breaks[static_cast<std::size_t>(i)] = high - (static_cast<double>(i) / classCount) * (high - low);
  }
  breaks.back() = low;
  return breaks;
}
