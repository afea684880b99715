// KbnPointStore: the points of a sheet's arcs, kept in a few large blocks that never move,
// so that every arc views its points in place. A sheet of hundreds of megabytes of GML then
// holds its points without an allocation per arc, and the blocks are given huge pages
// where the system offers them.
//
// Blocks grow from a first size the reader estimates from the file's size, doubling up to
// kMaxBlockPoints, so that a small sheet takes little. The store is moved, never copied;
// views of its points stay valid when it is moved.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "common/FPoint.h"
#include "platform/LargeBuffer.h"

class KbnPointStore {
 public:
  static constexpr std::size_t kMinBlockPoints = std::size_t{1} << 12;  // 64 KB
  static constexpr std::size_t kMaxBlockPoints = std::size_t{1} << 23;  // 128 MB

  // expectedPoints sizes the first block (clamped to the block limits).
  explicit KbnPointStore(std::size_t expectedPoints = 0);
  KbnPointStore(KbnPointStore&&) noexcept = default;
  KbnPointStore& operator=(KbnPointStore&&) noexcept = default;

  // The points copied into the store. Throws std::bad_alloc when memory runs out.
  std::span<const FPOINT> Add(std::span<const FPOINT> points);
  // Points from pairs of numbers, the first of each pair the latitude (y); an odd last
  // number is left out.
  std::span<const FPOINT> AddLatLonPairs(std::span<const double> numbers);
  // count points from little-endian pairs of doubles (x then y), 16 bytes each.
  std::span<const FPOINT> AddPackedPoints(const std::uint8_t* bytes, std::size_t count);

  std::size_t PointCount() const { return count_; }
  // Every stored point, block by block, for conversions of all coordinates at once.
  template <typename Fn>
  void ForEachBlock(Fn fn) {
    for (std::size_t i = 0; i < blocks_.size(); ++i) {
      fn(std::span<FPOINT>(static_cast<FPOINT*>(blocks_[i].data()), i + 1 == blocks_.size() ? used_ : filled_[i]));
    }
  }

 private:
  FPOINT* Reserve(std::size_t n);

  std::vector<platform::LargeBuffer> blocks_;
  std::vector<std::size_t> filled_;  // points used in each block but the last
  std::size_t used_ = 0;             // points used in the last block
  std::size_t capacity_ = 0;         // points the last block holds
  std::size_t nextBlockPoints_ = kMinBlockPoints;
  std::size_t count_ = 0;
};
