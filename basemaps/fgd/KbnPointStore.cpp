#include "basemaps/fgd/KbnPointStore.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <cstdint>
#include <memory>
#include <new>

KbnPointStore::KbnPointStore(std::size_t expectedPoints)
    : nextBlockPoints_(std::clamp(expectedPoints, kMinBlockPoints, kMaxBlockPoints)) {}

FPOINT* KbnPointStore::Reserve(std::size_t n) {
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
  FPOINT* at = Reserve(points.size());
  std::uninitialized_copy(points.begin(), points.end(), at);
  return {at, points.size()};
}

std::span<const FPOINT> KbnPointStore::AddLatLonPairs(std::span<const double> numbers) {
  const std::size_t n = numbers.size() / 2;
  FPOINT* at = Reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    std::construct_at(at + i, FPOINT{numbers[2 * i + 1], numbers[2 * i]});
  }
  return {at, n};
}

std::span<const FPOINT> KbnPointStore::AddPackedPoints(const std::uint8_t* bytes, std::size_t count) {
  static_assert(sizeof(FPOINT) == 16 && std::endian::native == std::endian::little,
                "points are copied as the file stores them");
  // An arc without points takes nothing (and there may be no block yet).
  if (count == 0) return {};
  FPOINT* at = Reserve(count);
  std::memcpy(static_cast<void*>(at), bytes, count * sizeof(FPOINT));
  return {at, count};
}
