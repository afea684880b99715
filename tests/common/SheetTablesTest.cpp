/*
 * Checks the built-in tables of sheet corners for the 1:200,000, 1:50,000 and 1:25,000 series.
 * Each record holds a mesh code and four corners as packed degree-minute-second integers. The
 * tests go from single published records and the angle format, through the lookups by code, to
 * whole-table rules: how the series nest, which corners they share, and how far a corner may lie
 * from the round position its code stands for.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <set>
#include <span>

#include "common/MeshCode.h"
#include "common/SheetTables.h"

namespace {

// One unit of the last packed digit, in degrees (about 2.8e-6).
constexpr double kHundredthSecond = 0.01 / 3600.0;

// Order is south-west, south-east, north-west, north-east, latitude before longitude. The
// published angles and the nominal corners further down are listed in the same order and compared
// index by index, so a change here must be made there too.
std::array<std::int32_t, 8> Angles(const PackedSheetRecord& r) {
  return {r.swLat, r.swLon, r.seLat, r.seLon, r.nwLat, r.nwLon, r.neLat, r.neLon};
}

// A linear scan that returns the first match, or null when the code is absent. The pointer refers
// into the storage behind the span, not to a copy.
const PackedSheetRecord* FindIn(std::span<const PackedSheetRecord> table, std::int32_t code) {
  auto it = std::find_if(table.begin(), table.end(),
                         [code](const PackedSheetRecord& r) { return r.code == code; });
  return it == table.end() ? nullptr : &*it;
}

TEST(SheetTables, PublishedRecordsWithinAHundredthOfASecond) {
  enum Series { k200000, k50000, k25000 };
  struct Case {
    Series series;
    std::int32_t code;
    std::array<std::int32_t, 8> angles;  // the published record
  } const cases[] = {
      {k200000, 5339,
       {35201174, 138594864, 35201183, 139594832, 36001145, 138594858, 36001152, 139594824}},
      {k50000, 533944,
       {35401163, 139294844, 35401166, 139444837, 35501156, 139294842, 35501158, 139444835}},
      {k25000, 533946,
       {35401166, 139444837, 35401167, 139521833, 35451162, 139444835, 35451163, 139521832}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    const PackedSheetRecord* r = c.series == k200000  ? FindSheet200000(c.code)
                                 : c.series == k25000 ? FindSheet25000(c.code)
                                                      : FindIn(SheetTable50000(), c.code);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->code, c.code);
    const std::array<std::int32_t, 8> got = Angles(*r);
    for (std::size_t k = 0; k < got.size(); ++k) {
      // Angles are compared in degrees because packed numbers jump at each carry: 35205999 and
      // 35210000 are a hundredth of a second apart but differ by 4001. The factor 1.001 lets a
      // difference of exactly one unit pass despite floating-point rounding.
      EXPECT_NEAR(PackedDmsToDegrees(got[k]), PackedDmsToDegrees(c.angles[k]), kHundredthSecond * 1.001)
          << "angle " << k << ": " << got[k];
    }
  }
}

// The last four digits are hundredths of a second, the two before them minutes, and the rest
// degrees: 35201174 is 35 degrees, 20 minutes, 11.74 seconds. Leading zeros vanish, so 1 is just a
// hundredth of a second.
TEST(SheetTables, PackedAnglesToDegrees) {
  struct Case {
    std::int32_t packed;
    double degrees;
  } const cases[] = {
      {35201174, 35 + 20 / 60.0 + 11.74 / 3600.0},
      {138594864, 138 + 59 / 60.0 + 48.64 / 3600.0},
      {0, 0.0},
      {36000000, 36.0},
      {1, 0.01 / 3600.0},
      {59595999, 59 + 59 / 60.0 + 59.99 / 3600.0},
      {180000000, 180.0},
  };
  for (const Case& c : cases) EXPECT_NEAR(PackedDmsToDegrees(c.packed), c.degrees, 1e-12) << c.packed;
  EXPECT_NEAR(PackedDmsToDegrees(35201174), 35.336594444444, 1e-11);
}

// Codes of four and six digits must not be mistaken for each other, so each lookup is also given a
// code of the other order.
TEST(SheetTables, CodesWithoutASheetGiveNull) {
  EXPECT_EQ(FindSheet200000(3000), nullptr) << "the open sea south of Kyushu";
  EXPECT_EQ(FindSheet200000(0), nullptr);
  EXPECT_EQ(FindSheet200000(533946), nullptr) << "a second-order code is no first-order one";
  EXPECT_EQ(FindSheet25000(362300), nullptr) << "the sea west of Yonaguni";
  EXPECT_EQ(FindSheet25000(5339), nullptr) << "a first-order code is no second-order one";
  EXPECT_EQ(FindSheet25000(-1), nullptr);
  // The program holds no sheet names.
  EXPECT_EQ(SheetNameOfMesh(533946), nullptr);
  EXPECT_EQ(SheetNameOfMesh(362300), nullptr);
}

TEST(SheetTables, TheUnsortedTableIsSearchedToItsEnd) {
  std::span<const PackedSheetRecord> table = SheetTable25000();
  ASSERT_FALSE(table.empty());
  const auto byCode = [](const PackedSheetRecord& a, const PackedSheetRecord& b) { return a.code < b.code; };
  // Guards the premise of the test: were this table ever sorted, the lookups below would no longer
  // show that a search relying on order fails on it.
  EXPECT_FALSE(std::is_sorted(table.begin(), table.end(), byCode));
  // Every record is found, itself (so no code is there twice), first and last included.
  for (const PackedSheetRecord& r : table) ASSERT_EQ(FindSheet25000(r.code), &r) << r.code;
  for (const PackedSheetRecord& r : SheetTable200000()) ASSERT_EQ(FindSheet200000(r.code), &r) << r.code;
}

// The larger series are sorted and made of the sheets of the 1:25,000 one: a 1:50,000 or
// 1:200,000 sheet exists exactly when one of its 1:25,000 sheets does, and shares its
// corners with them, as both come from the same Tokyo-datum corner.
TEST(SheetTables, SeriesNestAndShareTheirCorners) {
  // Looks for a neighbouring pair that does not increase; using >= makes equal codes count as a
  // fault too, so passing also means there are no duplicates.
  const auto ascending = [](std::span<const PackedSheetRecord> t) {
    return std::adjacent_find(t.begin(), t.end(), [](const PackedSheetRecord& a, const PackedSheetRecord& b) {
             return a.code >= b.code;
           }) == t.end();
  };
  EXPECT_TRUE(ascending(SheetTable200000()));
  EXPECT_TRUE(ascending(SheetTable50000()));
  std::set<std::int32_t> parents50000;
  std::set<std::int32_t> parents200000;
  for (const PackedSheetRecord& r : SheetTable25000()) {
    SCOPED_TRACE(r.code);
    const int row = r.code / 10 % 10;
    const int column = r.code % 10;
    ASSERT_LT(row, 8);
    ASSERT_LT(column, 8);
    // Rounds row and column down to even numbers, as a 1:50,000 sheet covers two by two smaller
    // ones and bears the code of its south-west one: 533957 has row 5 and column 7, giving 533957
    // - 10 - 1 = 533946.
    const std::int32_t code50000 = r.code - row % 2 * 10 - column % 2;
    parents50000.insert(code50000);
    parents200000.insert(r.code / 100);
    const PackedSheetRecord* sheet50000 = FindIn(SheetTable50000(), code50000);
    ASSERT_NE(sheet50000, nullptr);
    // Only the south-west sheet of the four has its own south-west corner in common with the
    // larger sheet.
    if (code50000 == r.code) {
      EXPECT_EQ(sheet50000->swLat, r.swLat);
      EXPECT_EQ(sheet50000->swLon, r.swLon);
    }
    // Row 7, column 7 is the north-east end of the eight by eight division, so this sheet's
    // north-east corner is also that of the 1:200,000 sheet.
    if (r.code % 100 == 77) {
      const PackedSheetRecord* sheet200000 = FindSheet200000(r.code / 100);
      ASSERT_NE(sheet200000, nullptr);
      EXPECT_EQ(sheet200000->neLat, r.neLat);
      EXPECT_EQ(sheet200000->neLon, r.neLon);
    }
  }
  std::set<std::int32_t> codes50000;
  for (const PackedSheetRecord& r : SheetTable50000()) {
    EXPECT_EQ(r.code / 10 % 2 + r.code % 2, 0) << r.code << " is not the south-west mesh of a sheet";
    codes50000.insert(r.code);
  }
  std::set<std::int32_t> codes200000;
  for (const PackedSheetRecord& r : SheetTable200000()) codes200000.insert(r.code);
  // Equality of the sets works both ways: no larger sheet without a smaller one in it, and no
  // smaller one without its larger sheet.
  EXPECT_EQ(codes50000, parents50000);
  EXPECT_EQ(codes200000, parents200000);
}

// Each corner lies within the shift between the two datums (under 25 seconds) of the
// round corner of its code, and the sheets of Japan's land are there.
TEST(SheetTables, CornersLieNearTheirCodesCorners) {
  constexpr double kMaxShift = 25.0 / 3600.0;
  struct Table {
    std::span<const PackedSheetRecord> records;
    double width, height;
    bool firstOrder;
  } const tables[] = {{SheetTable200000(), 1.0, 2.0 / 3.0, true},
                      {SheetTable50000(), 0.25, 1.0 / 6.0, false},
                      {SheetTable25000(), 0.125, 1.0 / 12.0, false}};
  for (const Table& t : tables) {
    for (const PackedSheetRecord& r : t.records) {
      double lat = 0, lon = 0;
      // The code itself gives the round south-west corner: 5339 is latitude 53 / 1.5 = 35 degrees
      // 20 minutes and longitude 100 + 39 = 139 degrees. The published record for it is off by
      // 11.74 seconds north and 11.36 seconds west, hence the absolute value below.
      ASSERT_TRUE(t.firstOrder ? Mesh1ToLatLon(r.code, lat, lon) : Mesh2ToLatLon(r.code, lat, lon)) << r.code;
      const double nominal[8] = {lat, lon, lat, lon + t.width, lat + t.height, lon, lat + t.height, lon + t.width};
      const std::array<std::int32_t, 8> got = Angles(r);
      for (std::size_t k = 0; k < got.size(); ++k) {
        ASSERT_LT(std::abs(PackedDmsToDegrees(got[k]) - nominal[k]), kMaxShift) << r.code << " angle " << k;
        // Minutes of 60 or seconds of 60.00 would still convert to a sensible angle and pass the
        // distance check, so the digit fields are checked on their own.
        ASSERT_LT(got[k] / 10000 % 100, 60) << r.code;
        ASSERT_LT(got[k] % 10000, 6000) << r.code;
      }
    }
  }
  // Sapporo, Naha, Chichijima (Ogasawara) and Minami-Torishima have their sheets.
  for (std::int32_t code : {644142, 392725, 404241}) EXPECT_NE(FindSheet25000(code), nullptr) << code;
  EXPECT_NE(FindSheet200000(3653), nullptr);
}

}  // namespace
