// KbnPointStore: the points of a sheet's arcs, kept in a few large blocks that never move,
// so that every arc views its points in place. A sheet of hundreds of megabytes of GML then
// holds its points without an allocation per arc, and the blocks are given huge pages
// where the system offers them.
//
// Blocks grow from a first size the reader estimates from the file's size, doubling up to
// kMaxBlockPoints, so that a small sheet takes little. The store is moved, never copied;
// views of its points stay valid when it is moved.
//
// A store may also hand out views of points that stay where they lie in shared bytes (a
// converted file mapped into memory): it then keeps the bytes' owner alive for as long as it
// lives, so an arc's view is valid exactly as long as the store's own points are. Those
// points are read-only; CopySharedPoints brings an arc's points into the store's blocks when
// they are to be converted in place.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <span>
#include <vector>

#include "common/FPoint.h"
#include "platform/LargeBuffer.h"

// Whether a point of this machine is the 16 bytes the files store: two IEEE doubles, x then
// y, little-endian, nothing between them. Only then are points viewed or written as they lie.
inline constexpr bool kKbnPointsAsStored = std::endian::native == std::endian::little &&
                                           std::numeric_limits<double>::is_iec559 &&
                                           sizeof(FPOINT) == 16 && offsetof(FPOINT, y) == 8;

// Bytes whose lifetime owner holds, and which a store may view in place.
struct KbnSharedBytes {
  std::shared_ptr<const void> owner;
  std::span<const std::uint8_t> bytes;
};

class KbnPointStore {
 public:
  static constexpr std::size_t kMinBlockPoints = std::size_t{1} << 12;  // 64 KB
  static constexpr std::size_t kMaxBlockPoints = std::size_t{1} << 23;  // 128 MB

  // expectedPoints sizes the first block (clamped to the block limits). Packed points that
  // lie inside shared (when it has an owner) are viewed there instead of being copied.
  explicit KbnPointStore(std::size_t expectedPoints = 0, KbnSharedBytes shared = {});
  KbnPointStore(KbnPointStore&&) noexcept = default;
  KbnPointStore& operator=(KbnPointStore&&) noexcept = default;

  // The points copied into the store. Throws std::bad_alloc when memory runs out.
  std::span<const FPOINT> Add(std::span<const FPOINT> points);
  // Points from pairs of numbers, the first of each pair the latitude (y); an odd last
  // number is left out.
  std::span<const FPOINT> AddLatLonPairs(std::span<const double> numbers);
  // count points from little-endian pairs of doubles (x then y), 16 bytes each. They are
  // viewed where they lie when they lie inside the shared bytes and this machine's points
  // have that very layout at that address; otherwise they are copied.
  std::span<const FPOINT> AddPackedPoints(const std::uint8_t* bytes, std::size_t count);

  // Whether some points are viewed in the shared bytes, and whether these points are.
  bool ViewsShared() const { return viewsShared_; }
  bool IsShared(std::span<const FPOINT> points) const;
  // Lets go of the shared bytes; only once no arc views them any more.
  void ForgetShared();
  // The next block holds at least this many points (for a copy of many arcs at once).
  void ExpectPoints(std::size_t points);

  // The points in the store's own blocks (shared points not counted).
  std::size_t PointCount() const { return count_; }
  // Every point in the store's own blocks, block by block, for conversions of all
  // coordinates at once.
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
  KbnSharedBytes shared_;
  bool viewsShared_ = false;
};
