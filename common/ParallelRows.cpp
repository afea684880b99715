#include "common/ParallelRows.h"

#include <algorithm>
#include <thread>
#include <vector>

namespace {

// More threads than this gain nothing on grids that are read from memory faster than they
// are computed, and would take every core of a large machine from the user.
constexpr int kMaxThreads = 8;

}  // namespace

void ForEachRowBand(int rows, int minRowsPerBand, const std::function<void(int first, int last)>& work) {
  if (rows <= 0) return;
  const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  const int bands = std::clamp(rows / std::max(1, minRowsPerBand), 1, std::min(cores, kMaxThreads));
  if (bands == 1) {
    work(0, rows);
    return;
  }
  std::vector<std::jthread> threads;
  threads.reserve(static_cast<std::size_t>(bands - 1));
  const int step = (rows + bands - 1) / bands;
  for (int first = step; first < rows; first += step) {
    threads.emplace_back([&work, first, last = std::min(rows, first + step)] { work(first, last); });
  }
  work(0, std::min(rows, step));
}
