/*
 * Turns date texts into yyyymmdd numbers or time values, and time values back into text. Delimited
 * dates go through DateTokens, while ISO texts are read at fixed positions. Time values are made
 * by LocalToTime and taken apart by LocalFields, both in the time zone of the process. The UTC
 * forms shift by kJapanOffsetSeconds around these calls, which presumes that this zone is Japan's.
 */
#include "common/DateTime.h"

#include <cstdio>
#include <ctime>

#include "common/Numbers.h"
#include "platform/TextCodec.h"

namespace {

// Date texts are looked at only this far, as the longest date fields of the data do.
constexpr std::size_t kYmdTextBytes = 63;
constexpr std::size_t kTimeTextBytes = 127;
// Up to and including the character at index 19, where ParseIsoDateTime looks for the Z:
// "2024-01-02T03:04:05Z" is exactly 20 long.
constexpr std::size_t kIsoMinLength = 20;

// Splits like the C library's strtok: delimiters before a token are skipped, the token runs
// to the next delimiter.
class Tokens {
 public:
  explicit Tokens(std::string text) : text_(std::move(text)) {}
  // The token is a view into text_, valid only while this object lives. Once the text is used up,
  // the token is empty.
  std::string_view Next(std::string_view delimiters) {
    while (pos_ < text_.size() && delimiters.find(text_[pos_]) != std::string_view::npos) ++pos_;
    std::size_t start = pos_;
    while (pos_ < text_.size() && delimiters.find(text_[pos_]) == std::string_view::npos) ++pos_;
    std::string_view token = std::string_view(text_).substr(start, pos_ - start);
    // Steps over the ending delimiter, so the next call may use a different set without meeting
    // it.
    if (pos_ < text_.size()) ++pos_;
    return token;
  }

 private:
  std::string text_;
  std::size_t pos_ = 0;
};

struct Ymd {
  long long year, month, day;
};

Ymd DateTokens(std::string_view text, std::size_t maxBytes) {
  Tokens tokens(platform::CutToCp932Bytes(text, maxBytes));
  Ymd d;
  d.year = ReadLeadingInteger(tokens.Next("/:-"));
  d.month = ReadLeadingInteger(tokens.Next("/:-"));
  // The day ends at a blank or T, which keeps a time of day out of it: "2024/1/5 10:30" gives
  // 2024, 1 and 5.
  d.day = ReadLeadingInteger(tokens.Next(" T"));
  return d;
}

TimeValue LocalToTime(long long year, long long month, long long day, long long hour,
                      long long minute, long long second) {
  std::tm tm{};
  tm.tm_year = static_cast<int>(year - 1900);
  tm.tm_mon = static_cast<int>(month - 1);
  tm.tm_mday = static_cast<int>(day);
  tm.tm_hour = static_cast<int>(hour);
  tm.tm_min = static_cast<int>(minute);
  tm.tm_sec = static_cast<int>(second);
  tm.tm_isdst = 0;
  // mktime carries fields beyond their range into the next larger one, which ParseIsoDateTime
  // relies on, and gives -1 when the time cannot be represented.
  return static_cast<TimeValue>(std::mktime(&tm));
}

bool LocalFields(TimeValue t, std::tm& tm) {
  std::time_t tt = static_cast<std::time_t>(t);
  return localtime_r(&tt, &tm) != nullptr;
}

}  // namespace

int DateTextToYmd(std::string_view text) {
  Ymd d = DateTokens(text, kYmdTextBytes);
  char buffer[96];
  // Padding month and day to two digits keeps the places fixed: "2024/1/5" becomes "20240105" and
  // then the number 20240105.
  std::snprintf(buffer, sizeof buffer, "%lld%02lld%02lld", d.year, d.month, d.day);
  return static_cast<int>(ReadLeadingInteger(buffer));
}

TimeValue DateTextToTime(std::string_view text) {
  Ymd d = DateTokens(text, kTimeTextBytes);
  return LocalToTime(d.year, d.month, d.day, 0, 0, 0);
}

TimeValue ParseIsoDateTime(std::string_view text) {
  if (text.size() < kIsoMinLength) return 0;
  int year = ParseFixedInt(text.substr(0), 4);
  int month = ParseFixedInt(text.substr(5), 2);
  int day = ParseFixedInt(text.substr(8), 2);
  int hour = ParseFixedInt(text.substr(11), 2);
  int minute = ParseFixedInt(text.substr(14), 2);
  int second = ParseFixedInt(text.substr(17), 2);
  // The hour may pass 23 here: 20:00 Z on January 1 becomes hour 29, which LocalToTime turns into
  // 05:00 on January 2.
  if (text[19] == 'Z') hour += static_cast<int>(kJapanOffsetSeconds / 3600);
  return LocalToTime(year, month, day, hour, minute, second);
}

std::string FormatIsoDateTime(bool utc, TimeValue t) {
  std::tm tm{};
  // Shifting back first makes the local fields read as UTC, the reverse of what ParseIsoDateTime
  // does for Z.
  if (!LocalFields(utc ? t - kJapanOffsetSeconds : t, tm)) return {};
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02dT%02d:%02d:%02d%s", tm.tm_year + 1900,
                tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec,
                utc ? "Z" : "+09:00");
  return buffer;
}

std::string FormatDateYmd(TimeValue t) {
  std::tm tm{};
  if (!LocalFields(t, tm)) return {};
  char buffer[48];
  std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", tm.tm_year + 1900, tm.tm_mon + 1,
                tm.tm_mday);
  return buffer;
}

std::string FormatTimeHms(TimeValue t) {
  std::tm tm{};
  // As in the other formatters, a time that localtime_r cannot break down gives an empty text.
  if (!LocalFields(t, tm)) return {};
  char buffer[48];
  std::snprintf(buffer, sizeof buffer, "%02d:%02d:%02d", tm.tm_hour, tm.tm_min, tm.tm_sec);
  return buffer;
}
