/*
 * Checks the conversion between a point and the boxes of a coordinate entry form, in both
 * directions. ShowCoordPoint fills the hemisphere choices, the degree, minute and second boxes and
 * the decimal texts from one point. ReadCoordPoint takes the set of boxes that the decimal flag
 * selects and gives back a point, or nothing when a number is too large for a double. The two text
 * parsers are tested on their own: the integer one is strict, the real-number one lenient.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>

#include "common/CoordEntry.h"

namespace {

// Hemisphere and size are stored apart, so the boxes hold no minus sign. A longitude from 180 to
// 360 is shown as 360 minus itself: 200 becomes 160 with kWestRight, while -170 becomes 170 with
// kWestLeft. The two western choices must stay distinct, or reading back could not tell 200 from
// -160.
TEST(CoordEntry, ShowsAPointInBothForms) {
  struct Case {
    FPOINT point;
    int northSouth;
    int latDegrees, latMinutes;
    const char* latSeconds;
    const char* latDecimal;
    int eastWest;
    int lonDegrees, lonMinutes;
    const char* lonSeconds;
    const char* lonDecimal;
    const char* note;
  } const cases[] = {
      {{139.75, 35.9999999999}, kNorth, 36, 0, "0.000", "36.00000000", kEast, 139, 45, "0.000",
       "139.75000000", "the rounding carries through seconds and minutes"},
      {{10.0, -0.5}, kSouth, 0, 30, "0.000", "0.50000000", kEast, 10, 0, "0.000", "10.00000000",
       "a southern latitude below one degree"},
      {{200.0, 1.0}, kNorth, 1, 0, "0.000", "1.00000000", kWestRight, 160, 0, "0.000",
       "160.00000000", "east of Japan beyond 180: west, right of Japan"},
      {{-170.0, 0.0}, kNorth, 0, 0, "0.000", "0.00000000", kWestLeft, 170, 0, "0.000",
       "170.00000000", "a negative longitude: west, left of Japan"},
      {{139.123456, 35.123456}, kNorth, 35, 7, "24.442", "35.12345600", kEast, 139, 7, "24.442",
       "139.12345600", "seconds with three decimals"},
      {{360.0, 90.0}, kNorth, 90, 0, "0.000", "90.00000000", kWestRight, 0, 0, "0.000",
       "0.00000000", "360 is the last longitude with a hemisphere choice"},
      {{-180.0, -90.0}, kSouth, 90, 0, "0.000", "90.00000000", kWestLeft, 180, 0, "0.000",
       "180.00000000", "-180 is the first"},
      {{400.0, 0.0}, kNorth, 0, 0, "0.000", "0.00000000", kEast, 400, 0, "0.000", "400.00000000",
       "beyond 360: shown as it is"},
      {{-200.0, 0.0}, kNorth, 0, 0, "0.000", "0.00000000", kWestLeft, 200, 0, "0.000",
       "200.00000000", "below -180: shown as it is, with the choice that keeps its sign"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.note);
    CoordEntryFields f;
    ShowCoordPoint(c.point, f);
    EXPECT_EQ(f.northSouth, c.northSouth);
    EXPECT_EQ(f.latDegrees, c.latDegrees);
    EXPECT_EQ(f.latMinutes, c.latMinutes);
    EXPECT_EQ(f.latSeconds, c.latSeconds);
    EXPECT_EQ(f.latDecimal, c.latDecimal);
    EXPECT_EQ(f.eastWest, c.eastWest);
    EXPECT_EQ(f.lonDegrees, c.lonDegrees);
    EXPECT_EQ(f.lonMinutes, c.lonMinutes);
    EXPECT_EQ(f.lonSeconds, c.lonSeconds);
    EXPECT_EQ(f.lonDecimal, c.lonDecimal);
    EXPECT_EQ(f.decimal, 0) << "showing never changes the entry form";

    // Read back from either form, the point is the one shown (to the shown precision).
    for (int decimal : {0, 1}) {
      // The same fields are read twice, and only this flag decides whether the degree, minute and
      // second boxes or the decimal texts count.
      f.decimal = decimal;
      const std::optional<FPOINT> back = ReadCoordPoint(f);
      ASSERT_TRUE(back.has_value());
      // Seconds are shown with three decimals, so rounding can move the point by half of 0.001
      // second, which is 0.0005 / 3600 degree. Example: 35.123456 is 35° 7' 24.4416", shown as
      // 24.442. The decimal form has eight places, hence 1e-8.
      const double tolerance = decimal == 1 ? 1e-8 : 0.0005 / 3600.0;
      EXPECT_NEAR(back->x, c.point.x, tolerance) << "decimal " << decimal;
      EXPECT_NEAR(back->y, c.point.y, tolerance) << "decimal " << decimal;
    }
  }
}

TEST(CoordEntry, ReadsTheFormInUseWithTheHemispheres) {
  struct Case {
    // The initialisers run decimal flag, north/south, east/west, then latitude degrees, minutes
    // and seconds, the same for longitude, and last the decimal texts, latitude first. The
    // expected FPOINT has them the other way round: x is the longitude, y the latitude.
    CoordEntryFields fields;
    FPOINT expected;
    const char* note;
  } const cases[] = {
      {{0, kSouth, kEast, 35, 30, "15.5", 139, 45, "0", "", ""},
       {139.75, -(35.0 + 30.0 / 60 + 15.5 / 3600)}, "south negates the latitude"},
      {{0, kNorth, kWestLeft, 0, 0, "", 170, 0, "", "", ""}, {-170.0, 0.0},
       "west left of Japan negates; empty seconds read 0"},
      {{0, kNorth, kWestRight, 0, 0, "", 160, 0, "", "", ""}, {200.0, 0.0},
       "west right of Japan is 360 minus the value"},
      {{1, kNorth, kEast, 99, 99, "99", 99, 99, "99", "35.5abc", "139.25"}, {139.25, 35.5},
       "decimal form: the DMS boxes do not count; trailing text is ignored"},
      {{1, -1, -1, 0, 0, "", 0, 0, "", "abc", "nan"}, {0.0, 0.0},
       "texts that do not begin with a number read 0; no choice changes nothing"},
      {{0, kNorth, kEast, 35, 75, "0", 0, 0, "-30", "", ""}, {-30.0 / 3600, 36.25},
       "out-of-range minutes and signed seconds add up as they stand"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.note);
    const std::optional<FPOINT> p = ReadCoordPoint(c.fields);
    // Odd input such as 75 minutes must still give a point: 35 + 75 / 60 is 36.25.
    ASSERT_TRUE(p.has_value());
    EXPECT_NEAR(p->x, c.expected.x, 1e-12);
    EXPECT_NEAR(p->y, c.expected.y, 1e-12);
  }
}

TEST(CoordEntry, RefusesNumbersThatCannotBeHeld) {
  CoordEntryFields f;
  f.decimal = 1;
  f.latDecimal = "1e999";
  f.lonDecimal = "0";
  // One number beyond the range of a double is enough to refuse the whole point, even though the
  // longitude is a plain 0.
  EXPECT_FALSE(ReadCoordPoint(f).has_value());
  f.decimal = 0;
  f.latSeconds = "-1e400";
  EXPECT_FALSE(ReadCoordPoint(f).has_value());
  f.latSeconds = "1e300";
  // 1e300 is absurd as seconds but fits a double, so it is accepted. latDecimal still holds 1e999
  // here, which shows that boxes of the form not in use cannot cause a refusal.
  EXPECT_TRUE(ReadCoordPoint(f).has_value());

  // A huge point is shown without overflowing the integer boxes.
  ShowCoordPoint(FPOINT{1e300, -1e300}, f);
  // Converting a double outside the range of int is undefined in C++, so the degrees must be
  // clipped first. The latitude is negative, yet its box holds +INT_MAX because the sign has gone
  // into northSouth.
  EXPECT_EQ(f.latDegrees, INT_MAX);
  EXPECT_EQ(f.lonDegrees, INT_MAX);
  EXPECT_EQ(f.northSouth, kSouth);
}

// Blanks around the number and a sign are allowed, but anything else left over fails. A value one
// past INT_MAX is refused, not clipped.
TEST(CoordEntry, IntegerBoxesTakeWholeNumbersOnly) {
  struct Case {
    const char* text;
    bool ok;
    int value;
  } const cases[] = {
      {"12", true, 12},          {" -5 ", true, -5},           {"+7", true, 7},
      {"0", true, 0},            {"2147483647", true, INT_MAX}, {"-2147483648", true, INT_MIN},
      {"2147483648", false, 0},  {"99999999999", false, 0},     {"1.5", false, 0},
      {"", false, 0},            {" ", false, 0},               {"abc", false, 0},
      {"1 2", false, 0},         {"12x", false, 0},             {"-", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    int value = 0;
    EXPECT_EQ(ParseEntryInteger(c.text, value), c.ok);
    if (c.ok) {
      EXPECT_EQ(value, c.value);
    }
  }
}

// Text without a leading number counts as 0 and succeeds; failure is kept for numbers that
// overflow. An exponent letter without digits is ignored, so "7e" is 7, and "0x10" stops after its
// 0.
TEST(CoordEntry, NumberBoxesReadTheLeadingNumber) {
  struct Case {
    const char* text;
    bool ok;
    double value;
  } const cases[] = {
      {"15.25", true, 15.25}, {"  -3.5e1x", true, -35.0}, {".5", true, 0.5},
      {"12.", true, 12.0},    {"7e", true, 7.0},          {"", true, 0.0},
      {"abc", true, 0.0},     {"inf", true, 0.0},         {"nan", true, 0.0},
      {"0x10", true, 0.0},    {"1e999", false, 0.0},      {"-1e999", false, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Starting from -1 proves that a result of 0 was really written by the parser.
    double value = -1.0;
    EXPECT_EQ(ParseEntryNumber(c.text, value), c.ok);
    if (c.ok) {
      EXPECT_EQ(value, c.value);
    }
  }
}

}  // namespace
