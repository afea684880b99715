// Room for buffers of hundreds of megabytes (elevation grids, their images): asked of the
// kernel in huge pages where it gives them, so filling a fresh buffer takes one page fault
// per two megabytes rather than one per four kilobytes, which on large grids cost more than
// the work done on them.
#pragma once

#include <cstddef>
#include <vector>

// Asks that [data, data + bytes) be backed by huge pages; a hint, without effect on small
// ranges or where the kernel has none.
void AdviseHugePages(void* data, std::size_t bytes);

// Empties v and gives it room for n elements, fresh and advised for huge pages when the old
// room is too small. The caller fills it (assign, resize) next.
template <class T>
void ReserveLarge(std::vector<T>& v, std::size_t n) {
  v.clear();
  if (v.capacity() >= n) return;
  std::vector<T> fresh;
  fresh.reserve(n);
  AdviseHugePages(fresh.data(), n * sizeof(T));
  v.swap(fresh);
}
