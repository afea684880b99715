/*
 * Fixes the text forms of angles in degrees: colon separated, packed digits, and latitude with
 * longitude and compass letters, as well as the parsing of the packed form. Values beyond 100000
 * in size are no angles and come out as plain decimal numbers, which lets plane coordinates pass
 * through the same functions.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "common/Dms.h"

namespace {

// The colon form drops the sign, so -35.5 gives 35:30:00, while the packed form keeps it. Packed
// minutes and seconds have two digits each and degrees are not padded. A null packed text skips
// that check.
TEST(Dms, Format) {
  struct Case {
    double value;
    int decimals;
    const char* dms;
    const char* packed;
  } const cases[] = {
      {135.5014583, 2, "135:30:05.25", "1353005.25"},
      {35.9999999, 2, "36:00:00.00", "360000.00"},  // seconds carry into minutes and degrees
      {-35.5, 0, "35:30:00", "-353000"},
      {0.0, 1, "0:00:00.0", "00000.0"},
      {12.5 / 60.0, 0, "0:12:30", "01230"},
      {-123456.789, 2, "-123456.79", nullptr},  // a plane coordinate in metres
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FormatDms(c.value, c.decimals), c.dms) << c.value;
    if (c.packed) {
      EXPECT_EQ(FormatDmsPacked(c.value, c.decimals), c.packed) << c.value;
    }
  }
}

// Values no int can hold as degrees are written as plain numbers by every form (found by
// fuzzing: a layer with 1e284 in it).
TEST(Dms, ValuesThatAreNoAngleArePlainNumbers) {
  struct Case {
    double value;
    int decimals;
    const char* text;
  } const cases[] = {
      {1e20, 1, "100000000000000000000.0"},
      {-3e9, 0, "-3000000000"},
      {std::numeric_limits<double>::infinity(), 2, "inf"},
      {-std::numeric_limits<double>::infinity(), 2, "-inf"},
      {std::numeric_limits<double>::quiet_NaN(), 2, "nan"},
      {100000.0, 0, "100000:00:00"},  // the limit itself is still an angle
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FormatDms(c.value, c.decimals), c.text) << c.value;
    if (std::fabs(c.value) > 100000.0 || !std::isfinite(c.value)) {
      EXPECT_EQ(FormatDmsPacked(c.value, c.decimals), c.text) << c.value;
    }
  }
  // The number has 285 digits before the point, so just its ends are compared.
  const std::string huge = FormatDmsPacked(1e284, 2);
  EXPECT_EQ(huge.substr(0, 4), "1000");
  EXPECT_EQ(huge.substr(huge.size() - 3), ".00");
  EXPECT_EQ(FormatLatLonDmsXY(1e284, -1e284, 0).substr(0, 6), "S -100");
}

// 190 - 360 = -170 is written as W 170, and -190 + 360 = 170 as E 170. 180 stays east. Beyond 360
// nothing is folded, and a blank or minus sign replaces the letter.
TEST(Dms, LatLonLettersAndFolding) {
  struct Case {
    double x, y;
    const char* text;
  } const cases[] = {
      {190, -10, "S 10:00:00  W 170:00:00"},
      {139.5, 35.25, "N 35:15:00  E 139:30:00"},
      {-75.5, 40, "N 40:00:00  W 75:30:00"},
      {-190, 0, "N 0:00:00  E 170:00:00"},
      {400, 1, "N 1:00:00    400:00:00"},
      {-400, 1, "N 1:00:00  - 400:00:00"},
      {180, 1, "N 1:00:00  E 180:00:00"},
      {360, 1, "N 1:00:00  W 0:00:00"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FormatLatLonDmsXY(c.x, c.y, 0), c.text) << c.x;
    EXPECT_EQ(FormatLatLonDms(FPOINT{c.x, c.y}, 0), c.text) << c.x;
  }
}

// Digits are taken from the right: two for seconds, two for minutes, the rest degrees. "3015" is
// therefore 0 degrees 30' 15", and a minus sign applies to the whole angle.
TEST(Dms, ParsePacked) {
  struct Case {
    const char* text;
    double degrees;
  } const cases[] = {
      {"1353005.25", 135.0 + 30.0 / 60 + 5.25 / 3600},
      {"-353000", -35.5},
      {"0", 0},
      {"", 0},
      {"3015", 0.0 + 30.0 / 60 + 15.0 / 3600},
  };
  for (const Case& c : cases) EXPECT_NEAR(ParseDmsPacked(c.text), c.degrees, 1e-12) << c.text;
}

}  // namespace
