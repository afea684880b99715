#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <utility>

#include "common/GridSysTbl.h"

namespace {

TEST(GridSysTbl, CornersOfKnownCodes) {
  struct Case {
    const char* code;
    std::optional<GridSysCorner> corner;
    const char* note;
  } const cases[] = {
      {"aa001", GridSysCorner{-160000, 298500}, "north-west sheet of the system"},
      {"aa002", GridSysCorner{-158000, 298500}, "quarter 2 lies 2,000 m east of quarter 1"},
      {"aa003", GridSysCorner{-160000, 297000}, "quarter 3 lies 1,500 m south of quarter 1"},
      {"aa004", GridSysCorner{-158000, 297000}, "quarter 4: east and south"},
      {"aa994", GridSysCorner{-122000, 270000}, "last sheet of the first block"},
      {"th994", GridSysCorner{158000, -300000}, "south-east sheet of the system"},
      {"ld351", GridSysCorner{-160000 + 3 * 40000 + 5 * 4000, 300000 - 11 * 30000 - 3 * 3000 - 1500},
       "a block in the middle"},
      {"AA001", std::nullopt, "upper case"},
      {"aA001", std::nullopt, "mixed case"},
      {"aa005", std::nullopt, "quarter 5"},
      {"aa000", std::nullopt, "quarter 0"},
      {"ua001", std::nullopt, "row letter beyond t"},
      {"ai001", std::nullopt, "column letter beyond h"},
      {"aa00", std::nullopt, "four characters"},
      {"aa0011", std::nullopt, "six characters"},
      {"", std::nullopt, "empty"},
      {"a a01", std::nullopt, "a blank"},
      {"aax01", std::nullopt, "a letter for a digit"},
      {"`a001", std::nullopt, "the character before a"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.note);
    EXPECT_EQ(GridSysTbl::Find(c.code), c.corner) << c.code;
  }
  EXPECT_EQ(GridSysTbl::Find(std::string("aa00\0", 5)), std::nullopt);
}

// Every one of the 64,000 codes names a sheet of its own, the sheets lie inside the
// system's bounds, and within a 3,000 x 4,000 m cell the four quarters tile it.
TEST(GridSysTbl, AllCodesTileTheSystem) {
  std::set<std::pair<int, int>> corners;
  std::string code = "aa001";
  for (char row = 'a'; row <= 't'; ++row) {
    for (char column = 'a'; column <= 'h'; ++column) {
      for (char i = '0'; i <= '9'; ++i) {
        for (char j = '0'; j <= '9'; ++j) {
          code = {row, column, i, j, '1'};
          const std::optional<GridSysCorner> nw = GridSysTbl::Find(code);
          ASSERT_TRUE(nw) << code;
          for (char q = '1'; q <= '4'; ++q) {
            code[4] = q;
            const std::optional<GridSysCorner> c = GridSysTbl::Find(code);
            ASSERT_TRUE(c) << code;
            EXPECT_GE(c->x, -160000);
            EXPECT_LE(c->x + 2000, 160000);
            EXPECT_GE(c->y, -300000);
            EXPECT_LE(c->y + 1500, 300000);
            EXPECT_EQ(c->x - nw->x, (q == '2' || q == '4') ? 2000 : 0) << code;
            EXPECT_EQ(nw->y - c->y, (q == '3' || q == '4') ? 1500 : 0) << code;
            EXPECT_EQ(c->x % 2000, 0);
            EXPECT_EQ(c->y % 1500, 0);
            corners.insert({c->x, c->y});
          }
        }
      }
    }
  }
  EXPECT_EQ(corners.size(), static_cast<std::size_t>(GridSysTbl::kCodeCount));
  // 320 km / 2 km by 600 km / 1.5 km sheets: the codes cover the whole system.
  EXPECT_EQ(GridSysTbl::kCodeCount, 160 * 400);
}

}  // namespace
