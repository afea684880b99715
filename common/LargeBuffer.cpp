#include "common/LargeBuffer.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

namespace {

constexpr std::uintptr_t kHugePage = std::uintptr_t{2} << 20;
// Below this a buffer is not worth a system call.
constexpr std::size_t kMinAdvisedBytes = std::size_t{16} << 20;

}  // namespace

void AdviseHugePages(void* data, std::size_t bytes) {
  if (data == nullptr || bytes < kMinAdvisedBytes) return;
  // Only whole huge pages inside the range: the advice applies to the pages it names.
  const auto start = reinterpret_cast<std::uintptr_t>(data);
  const std::uintptr_t first = (start + kHugePage - 1) & ~(kHugePage - 1);
  const std::uintptr_t last = (start + bytes) & ~(kHugePage - 1);
  if (last <= first) return;
  madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
}
