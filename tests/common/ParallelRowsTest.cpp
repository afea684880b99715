// The bands of rows shared out among threads cover every row exactly once, whatever the
// number of rows and the smallest band.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <vector>

#include "common/ParallelRows.h"

namespace {

TEST(ParallelRows, BandsCoverEveryRowOnce) {
  struct Case {
    int rows;
    int minRowsPerBand;
  } const cases[] = {{0, 256}, {1, 256}, {511, 256}, {512, 256}, {1000, 1}, {10007, 256}, {7, 0}, {3, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.rows) + "/" + std::to_string(c.minRowsPerBand));
    std::vector<std::atomic<int>> seen(static_cast<std::size_t>(c.rows));
    std::atomic<int> bands = 0;
    ForEachRowBand(c.rows, c.minRowsPerBand, [&](int first, int last) {
      ++bands;
      EXPECT_LT(first, last);
      for (int r = first; r < last; ++r) ++seen[static_cast<std::size_t>(r)];
    });
    for (int r = 0; r < c.rows; ++r) EXPECT_EQ(seen[static_cast<std::size_t>(r)], 1) << r;
    EXPECT_EQ(bands == 0, c.rows == 0);
    // Small grids are not split.
    if (c.rows > 0 && c.rows < 2 * std::max(1, c.minRowsPerBand)) {
      EXPECT_EQ(bands, 1);
    }
  }
}

}  // namespace
