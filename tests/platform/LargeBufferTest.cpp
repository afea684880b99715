/*
 * Checks that a large allocation starts zeroed, keeps its address while ownership moves between
 * buffers, and is null for size zero, and that the huge-page hint leaves contents alone.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/LargeBuffer.h"

namespace {

TEST(LargeBuffer, ZeroedMemoryThatMovesWithItsOwner) {
  constexpr std::size_t kBytes = std::size_t{5} << 20;
  platform::LargeBuffer a(kBytes);
  ASSERT_NE(a.data(), nullptr);
  EXPECT_EQ(a.size(), kBytes);
  auto* bytes = static_cast<unsigned char*>(a.data());
  EXPECT_EQ(bytes[0], 0);
  EXPECT_EQ(bytes[kBytes - 1], 0);
  bytes[kBytes / 2] = 7;

  // Move construction and move assignment are separate paths; the raw pointer taken before either
  // of them serves as the reference for both.
  platform::LargeBuffer b = std::move(a);
  EXPECT_EQ(a.data(), nullptr);
  EXPECT_EQ(b.data(), bytes) << "the memory itself never moves";
  EXPECT_EQ(static_cast<unsigned char*>(b.data())[kBytes / 2], 7);
  platform::LargeBuffer c;
  c = std::move(b);
  EXPECT_EQ(c.data(), bytes);
  EXPECT_EQ(platform::LargeBuffer(0).data(), nullptr);

  // The hint changes nothing about memory it is given, aligned or not, large or small.
  std::vector<std::uint64_t> v(1 << 20, 42);
  platform::AdviseHugePages(v.data(), v.size() * sizeof(std::uint64_t));
  // Three bytes past the start is no page boundary, and 100 bytes are less than a page.
  platform::AdviseHugePages(reinterpret_cast<char*>(v.data()) + 3, 100);
  EXPECT_EQ(v.front(), 42u);
  EXPECT_EQ(v.back(), 42u);
}

}  // namespace
