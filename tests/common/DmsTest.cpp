#include <gtest/gtest.h>

#include "common/Dms.h"

namespace {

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
