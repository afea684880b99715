/*
 * Hands out room for points from a series of growing blocks, so that spans returned earlier keep
 * pointing at the same memory while more points are added. The adding methods take raw room from
 * Reserve, fill it at once and return it as a read-only span. AddPackedPoints may instead return a
 * view into the shared bytes, which sets viewsShared_ and is not counted in count_; IsShared tells
 * the two kinds of span apart by address.
 */
#include "basemaps/fgd/KbnPointStore.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <utility>

namespace {

// Only machines whose points differ from the stored bytes use it.
[[maybe_unused]] double LittleEndianDouble(const std::uint8_t* p) {
  std::uint64_t u = 0;
  for (int i = 7; i >= 0; --i) u = u << 8 | p[i];
  return std::bit_cast<double>(u);
}

}  // namespace

KbnPointStore::KbnPointStore(std::size_t expectedPoints, KbnSharedBytes shared)
    : nextBlockPoints_(std::clamp(expectedPoints, kMinBlockPoints, kMaxBlockPoints)), shared_(std::move(shared)) {
  if (shared_.owner == nullptr) shared_.bytes = {};
}

FPOINT* KbnPointStore::Reserve(std::size_t n) {
  // A request has to fit in one block, so the rest of the last block stays unused when it is too
  // small. With 4000 of 4096 points used, a request for 200 starts a block of 8192. The adding
  // methods return early on zero points, since without a block blocks_.back() would have nothing
  // to refer to.
  if (capacity_ - used_ < n) {
    const std::size_t points = std::max(n, nextBlockPoints_);
    if (points > SIZE_MAX / sizeof(FPOINT)) throw std::bad_alloc();
    platform::LargeBuffer block(points * sizeof(FPOINT));
    if (block.data() == nullptr) throw std::bad_alloc();
    if (!blocks_.empty()) filled_.push_back(used_);
    blocks_.push_back(std::move(block));
    used_ = 0;
    capacity_ = points;
    nextBlockPoints_ = std::min(nextBlockPoints_ * 2, kMaxBlockPoints);
  }
  FPOINT* at = static_cast<FPOINT*>(blocks_.back().data()) + used_;
  used_ += n;
  count_ += n;
  return at;
}

std::span<const FPOINT> KbnPointStore::Add(std::span<const FPOINT> points) {
  if (points.empty()) return {};
  FPOINT* at = Reserve(points.size());
  std::uninitialized_copy(points.begin(), points.end(), at);
  return {at, points.size()};
}

std::span<const FPOINT> KbnPointStore::AddLatLonPairs(std::span<const double> numbers) {
  const std::size_t n = numbers.size() / 2;
  if (n == 0) return {};
  FPOINT* at = Reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    std::construct_at(at + i, FPOINT{numbers[2 * i + 1], numbers[2 * i]});
  }
  return {at, n};
}

std::span<const FPOINT> KbnPointStore::AddPackedPoints(const std::uint8_t* bytes, std::size_t count) {
  // An arc without points takes nothing (and there may be no block yet).
  if (count == 0) return {};
  if constexpr (kKbnPointsAsStored) {
    // Compared as addresses, so that bytes outside the shared ones are never assumed inside.
    const auto at = reinterpret_cast<std::uintptr_t>(bytes);
    const auto begin = reinterpret_cast<std::uintptr_t>(shared_.bytes.data());
    const std::size_t length = count * sizeof(FPOINT);
    // Subtracting keeps the range test from overflowing. With 100 shared bytes and a start at 96,
    // only 4 bytes remain for a point of 16, so it is copied.
    if (!shared_.bytes.empty() && at % alignof(FPOINT) == 0 && at >= begin &&
        at - begin <= shared_.bytes.size() && length <= shared_.bytes.size() - (at - begin)) {
      viewsShared_ = true;
      return {reinterpret_cast<const FPOINT*>(bytes), count};
    }
    FPOINT* to = Reserve(count);
    std::memcpy(static_cast<void*>(to), bytes, length);
    return {to, count};
  } else {
    FPOINT* to = Reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
      std::construct_at(to + i, FPOINT{LittleEndianDouble(bytes + 16 * i), LittleEndianDouble(bytes + 16 * i + 8)});
    }
    return {to, count};
  }
}

bool KbnPointStore::IsShared(std::span<const FPOINT> points) const {
  if (!viewsShared_ || points.empty()) return false;
  const auto at = reinterpret_cast<std::uintptr_t>(points.data());
  const auto begin = reinterpret_cast<std::uintptr_t>(shared_.bytes.data());
  return at >= begin && at - begin < shared_.bytes.size();
}

void KbnPointStore::ForgetShared() {
  shared_ = {};
  viewsShared_ = false;
}

void KbnPointStore::ExpectPoints(std::size_t points) {
  // A guess below the size already reached by doubling changes nothing.
  nextBlockPoints_ = std::max(nextBlockPoints_, std::min(points, kMaxBlockPoints));
}
