/*
 * Pins the date helpers to fixed results: text to a yyyymmdd number, text to local midnight, ISO
 * text to a time, and times back to text. Most expectations are offsets from kMarch5, midnight in
 * Japan, so they hold only where local time is taken as nine hours ahead of UTC.
 */
#include <gtest/gtest.h>

#include "common/DateTime.h"

namespace {

// 2024-03-05 00:00 in Japan time, computed by hand: 2024-03-04 15:00 UTC.
constexpr TimeValue kMarch5 = 1709564400;

// A missing or unreadable part counts as 0 in year * 10000 + month * 100 + day: "2024/3" gives
// 20240300, and a year that is no number leaves 1 * 100 + 2 = 102.
TEST(DateTime, DateTextToYmd) {
  struct Case {
    const char* text;
    int expected;
  } const cases[] = {
      {"2024/3/5", 20240305},        {"2024-03-05T10:00:00", 20240305},
      {"2024:12:31 23:59", 20241231}, {"2024/3", 20240300},
      {"", 0},                        {"1999/1/2 extra", 19990102},
      {"令和/1/2", 102},
  };
  for (const Case& c : cases) EXPECT_EQ(DateTextToYmd(c.text), c.expected) << c.text;
}

TEST(DateTime, DateTextToTimeIsLocalMidnight) {
  EXPECT_EQ(DateTextToTime("2024/3/5"), kMarch5);
  EXPECT_EQ(DateTextToTime("2024-03-05T23:00"), kMarch5);
  EXPECT_EQ(DateTextToTime("2024/3/0"), kMarch5 - 5 * 86400);  // day 0: last day of February
}

TEST(DateTime, ParseIsoDateTime) {
  EXPECT_EQ(ParseIsoDateTime("2024-03-05T00:00:00"), 0) << "19 characters";
  EXPECT_EQ(ParseIsoDateTime("2024-03-05T00:00:00+09:00"), kMarch5);
  // 37815 is 10 * 3600 + 30 * 60 + 15, the clock time as written.
  EXPECT_EQ(ParseIsoDateTime("2024-03-05T10:30:15-05:00"), kMarch5 + 37815) << "zone ignored";
  // 20:00 UTC is 05:00 of the next day in Japan.
  EXPECT_EQ(ParseIsoDateTime("2024-03-04T20:00:00Z"), kMarch5 + 5 * 3600);
  EXPECT_EQ(FormatIsoDateTime(false, ParseIsoDateTime("2024-03-04T20:00:00Z")),
            "2024-03-05T05:00:00+09:00");
}

TEST(DateTime, Formatting) {
  EXPECT_EQ(FormatIsoDateTime(false, kMarch5 + 3661), "2024-03-05T01:01:01+09:00");
  EXPECT_EQ(FormatIsoDateTime(true, kMarch5 + 3661), "2024-03-04T16:01:01Z");
  EXPECT_EQ(FormatDateYmd(kMarch5 + 86399), "2024-03-05");
  EXPECT_EQ(FormatTimeHms(kMarch5 + 86399), "23:59:59");
  EXPECT_EQ(FormatDateYmd(static_cast<TimeValue>(1) << 62), "") << "beyond the calendar";
}

}  // namespace
