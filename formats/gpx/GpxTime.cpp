/*
 * Converts between GPX time texts and seconds since 1970 by calendar arithmetic alone.
 * ParseGpxTime checks the fields, counts the days with DaysFromCivil and takes off the zone
 * offset. The formatters go the other way through CivilFromSeconds, and the Japan forms add their
 * offset before the split, so that the date moves along with the hour.
 */
#include "formats/gpx/GpxTime.h"

#include <cstdint>
#include <cstdio>

namespace formats::gpx {
namespace {

constexpr std::int64_t kSecondsPerDay = 86400;
// Years outside this range are no time of a GPS receiver and would overflow the day count.
constexpr int kFirstYear = 1;
constexpr int kLastYear = 9999;

// Days since 1970-01-01 of a proleptic Gregorian date.
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
  // Years are counted from 1 March, which puts the leap day last. January and February therefore
  // belong to the year before.
  y -= m <= 2 ? 1 : 0;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const auto yoe = static_cast<unsigned>(y - era * 400);
  // Day of the March-based year, from 0: 1 March gives 0 and 31 December 305.
  const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // 400 years hold 146097 days. For 1970-01-01 the era is 4 and doe 135080, so 584388 + 135080 -
  // 719468 gives 0.
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

struct Civil {
  std::int64_t year;
  unsigned month, day, hour, minute, second;
};

Civil CivilFromSeconds(TimeValue t) {
  std::int64_t days = t / kSecondsPerDay;
  std::int64_t rest = t % kSecondsPerDay;
  // Division truncates towards zero, so times before 1970 need a step back: -1 becomes day -1 with
  // 86399 seconds, 1969-12-31 23:59:59.
  if (rest < 0) {
    rest += kSecondsPerDay;
    --days;
  }
  const std::int64_t z = days + 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const auto doe = static_cast<unsigned>(z - era * 146097);
  // The corrections take out the leap days, so that the last day of a 400-year cycle still falls
  // in year 399 and not 400.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  Civil c{};
  c.day = doy - (153 * mp + 2) / 5 + 1;
  // Month 0 is March, so 10 and 11 are January and February, which the next line moves into the
  // following calendar year.
  c.month = mp < 10 ? mp + 3 : mp - 9;
  c.year = static_cast<std::int64_t>(yoe) + era * 400 + (c.month <= 2 ? 1 : 0);
  c.hour = static_cast<unsigned>(rest / 3600);
  c.minute = static_cast<unsigned>(rest / 60 % 60);
  c.second = static_cast<unsigned>(rest % 60);
  return c;
}

// Reads exactly count digits; signs and blanks fail. After a failure out may hold a partial value.
bool Digits(std::string_view text, std::size_t at, std::size_t count, int& out) {
  if (at + count > text.size()) return false;
  out = 0;
  for (std::size_t i = at; i < at + count; ++i) {
    const char c = text[i];
    if (c < '0' || c > '9') return false;
    out = out * 10 + (c - '0');
  }
  return true;
}

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int DaysInMonth(int y, int m) {
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && IsLeap(y) ? 29 : kDays[m - 1];
}

}  // namespace

std::optional<TimeValue> ParseGpxTime(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' ||
                           text.back() == '\n'))
    text.remove_suffix(1);
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  // The length test comes first because the separators are indexed directly.
  if (text.size() < 19 || !Digits(text, 0, 4, year) || text[4] != '-' ||
      !Digits(text, 5, 2, month) || text[7] != '-' || !Digits(text, 8, 2, day) ||
      (text[10] != 'T' && text[10] != 't' && text[10] != ' ') || !Digits(text, 11, 2, hour) ||
      text[13] != ':' || !Digits(text, 14, 2, minute) || text[16] != ':' ||
      !Digits(text, 17, 2, second))
    return std::nullopt;
  // The month is checked before DaysInMonth uses it as an index. Second 60 is let through for leap
  // seconds and runs on into the next minute.
  if (year < kFirstYear || year > kLastYear || month < 1 || month > 12 || day < 1 ||
      day > DaysInMonth(year, month) || hour > 23 || minute > 59 || second > 60)
    return std::nullopt;
  std::size_t at = 19;
  if (at < text.size() && text[at] == '.') {
    ++at;
    const std::size_t first = at;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') ++at;
    if (at == first) return std::nullopt;
  }
  TimeValue offset = kJapanOffsetSeconds;
  const std::string_view zone = text.substr(at);
  if (zone == "Z" || zone == "z") {
    offset = 0;
  } else if (!zone.empty()) {
    if (zone[0] != '+' && zone[0] != '-') return std::nullopt;
    int zh = 0, zm = 0;
    // The empty branches are matches: Digits has already filled zh and zm. Any other length or
    // shape is refused.
    if (zone.size() == 3 && Digits(zone, 1, 2, zh)) {
    } else if (zone.size() == 5 && Digits(zone, 1, 2, zh) && Digits(zone, 3, 2, zm)) {
    } else if (zone.size() == 6 && zone[3] == ':' && Digits(zone, 1, 2, zh) &&
               Digits(zone, 4, 2, zm)) {
    } else {
      return std::nullopt;
    }
    if (zh > 14 || zm > 59) return std::nullopt;
    offset = (zh * 3600 + zm * 60) * (zone[0] == '-' ? -1 : 1);
  }
  const std::int64_t days =
      DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
  // The offset is taken off to reach UTC: 09:00:00+09:00 becomes 00:00:00, and a negative offset
  // moves the time later.
  return days * kSecondsPerDay + hour * 3600 + minute * 60 + second - offset;
}

std::string FormatGpxUtc(TimeValue t) {
  const Civil c = CivilFromSeconds(t);
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%04lld-%02u-%02uT%02u:%02u:%02uZ",
                static_cast<long long>(c.year), c.month, c.day, c.hour, c.minute, c.second);
  return buffer;
}

std::string FormatJapanDate(TimeValue t) {
  // The offset goes in before the split, so a late UTC evening already shows the next day's date.
  const Civil c = CivilFromSeconds(t + kJapanOffsetSeconds);
  char buffer[48];
  std::snprintf(buffer, sizeof buffer, "%04lld-%02u-%02u", static_cast<long long>(c.year),
                c.month, c.day);
  return buffer;
}

std::string FormatJapanTimeOfDay(TimeValue t) {
  const Civil c = CivilFromSeconds(t + kJapanOffsetSeconds);
  char buffer[48];
  std::snprintf(buffer, sizeof buffer, "%02u:%02u:%02u", c.hour, c.minute, c.second);
  return buffer;
}

}  // namespace formats::gpx
