// The short index list of polygon records: every operation leaves the same indexes as a
// std::vector given the same operations, across the changes between the empty list, one
// inline index and a heap block; indexes taken from the list itself survive the list moving
// them; copies are deep and moves leave the source empty; a list of one index lives inside
// the eight bytes of the list.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <span>
#include <utility>
#include <vector>

#include "layers/GenIndexList.h"
#include "layers/GenRecords.h"

namespace {

using Indexes = std::vector<std::int32_t>;

Indexes Of(const GenIndexList& list) { return Indexes(list.begin(), list.end()); }

TEST(GenIndexListTest, OneIndexLivesInsideTheList) {
  static_assert(sizeof(GenIndexList) == 8);
  GenIndexList list;
  EXPECT_TRUE(list.empty());
  EXPECT_EQ(list.begin(), list.end());
  list.push_back(-7);
  const auto* self = reinterpret_cast<const unsigned char*>(&list);
  const auto* first = reinterpret_cast<const unsigned char*>(list.data());
  EXPECT_TRUE(first >= self && first < self + sizeof list) << "no heap block for one index";
  EXPECT_EQ(Of(list), (Indexes{-7}));
  list.push_back(1);  // any odd value next to it must not read as the inline mark
  EXPECT_EQ(Of(list), (Indexes{-7, 1}));
  list.erase(list.begin());
  EXPECT_EQ(Of(list), (Indexes{1}));
  list.clear();
  EXPECT_TRUE(list.empty());
}

// Each step applies the same operation to the list and to a vector; afterwards both must
// hold the same indexes. The values include the inline mark's bit pattern (1) and extremes.
TEST(GenIndexListTest, RandomOperationsMatchAVector) {
  std::mt19937 random(95);
  const std::int32_t values[] = {0, 1, -1, 2, 3, 0x7FFFFFFF, -0x7FFFFFFF - 1, 99999, -99999};
  auto value = [&] { return values[random() % std::size(values)]; };
  for (int run = 0; run < 200; ++run) {
    GenIndexList list;
    Indexes model;
    for (int step = 0; step < 60; ++step) {
      const std::size_t n = model.size();
      const std::size_t at = n == 0 ? 0 : random() % (n + 1);
      switch (random() % 12) {
        case 0:
        case 1: {
          const std::int32_t v = value();
          list.push_back(v);
          model.push_back(v);
          break;
        }
        case 2:
          if (n > 0) {
            list.push_back(list[at % n]);  // one of its own
            model.push_back(model[at % n]);
          }
          break;
        case 3: {
          const std::int32_t v = value();
          list.insert(list.begin() + at, v);
          model.insert(model.begin() + static_cast<std::ptrdiff_t>(at), v);
          break;
        }
        case 4:
          if (n > 0) {
            list.erase(list.begin() + at % n);
            model.erase(model.begin() + static_cast<std::ptrdiff_t>(at % n));
          }
          break;
        case 5: {
          const std::size_t to = at + (n - at) / 2;
          list.erase(list.begin() + at, list.begin() + to);
          model.erase(model.begin() + static_cast<std::ptrdiff_t>(at), model.begin() + static_cast<std::ptrdiff_t>(to));
          break;
        }
        case 6: {
          const std::size_t size = random() % 5;
          list.resize(size, 4);
          model.resize(size, 4);
          break;
        }
        case 7: {
          // Its own indexes inserted into itself.
          const Indexes copy = model;
          list.insert(list.begin() + at, list.begin(), list.end());
          model.insert(model.begin() + static_cast<std::ptrdiff_t>(at), copy.begin(), copy.end());
          break;
        }
        case 8:
          list.assign(list.begin() + at, list.end());
          model.assign(model.begin() + static_cast<std::ptrdiff_t>(at), model.end());
          break;
        case 9:
          list.reserve(random() % 6);
          break;
        case 10:
          if (n > 0) {
            list.pop_back();
            model.pop_back();
          }
          break;
        default: {
          const Indexes replacement(random() % 4, value());
          list = replacement;
          model = replacement;
          break;
        }
      }
      ASSERT_EQ(Of(list), model) << "run " << run << " step " << step;
      ASSERT_EQ(list.size(), model.size());
      ASSERT_GE(list.capacity(), list.size());
      ASSERT_EQ(list.empty(), model.empty());
    }
  }
}

TEST(GenIndexListTest, CopiesAreDeepAndMovesEmptyTheSource) {
  for (const Indexes& values : {Indexes{}, Indexes{5}, Indexes{5, 6, 7}}) {
    GenIndexList list(values);
    GenIndexList copy = list;
    if (!values.empty()) copy[0] = 42;
    EXPECT_EQ(Of(list), values) << "the copy shares nothing";
    GenIndexList moved = std::move(list);
    EXPECT_EQ(Of(moved), values);
    EXPECT_TRUE(list.empty());  // NOLINT(bugprone-use-after-move): a moved list is empty
    list = moved;
    const GenIndexList& itself = list;
    list = itself;  // assignment to itself keeps the indexes
    EXPECT_EQ(Of(list), values);
    GenIndexList other{9, 8};
    swap(other, list);
    EXPECT_EQ(Of(other), values);
    EXPECT_EQ(Of(list), (Indexes{9, 8}));
    EXPECT_TRUE(list == (Indexes{9, 8}));
    const Indexes back = list;
    EXPECT_EQ(back, (Indexes{9, 8}));
    EXPECT_EQ(std::span<const std::int32_t>(list).size(), 2u);
  }
}

TEST(GenIndexListTest, PolygonRecordsStaySmall) {
  // What a polygon record costs beside its boundary lines: the two index lists inline.
  static_assert(sizeof(GenPolygon) <= 120);
  GenPolygon polygon;
  polygon.lines.push_back(3);
  polygon.ringsPerRegion = {1};
  std::vector<GenPolygon> records(2);
  records[1] = polygon;
  records.resize(100);  // moves the records
  EXPECT_EQ(Of(records[1].lines), (Indexes{3}));
  EXPECT_EQ(Of(records[1].ringsPerRegion), (Indexes{1}));
  EXPECT_TRUE(records[0].lines.empty());
}

}  // namespace
