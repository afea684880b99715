/*
 * Converts between what a form shows and what a record stores, mostly as pairs of opposite
 * functions that share no state. Input that cannot be used gives a fallback instead of an error:
 * 0, an empty text, a date with zero parts or the nearest 32-bit limit. Callers that must refuse
 * such input have to test for the fallback.
 */
#include "attributes/AttrFormRules.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <vector>

#include "common/CsvFields.h"
#include "common/Numbers.h"
#include "platform/TextCodec.h"

namespace {

// Reads the decimal digits at text[pos...] (none gives 0) and moves pos past them; the
// value stops growing far beyond any real date part so that long digit runs cannot overflow.
int ReadDatePart(std::string_view text, std::size_t& pos) {
  constexpr int kPartLimit = 1000000;
  int value = 0;
  while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
    // Further digits are skipped but still consumed, so the result never exceeds 9999999 and pos
    // ends behind the whole run.
    if (value < kPartLimit) value = value * 10 + (text[pos] - '0');
    ++pos;
  }
  return value;
}

bool IsDateSeparator(char c) { return c == '/' || c == ':' || c == '-'; }

}  // namespace

// Code 3 with an arrow is stored as 1003.
std::int32_t LineStyleValue(int code, bool arrow) { return arrow ? code + kArrowStyleOffset : code; }

// The comparison is strict: 1000 itself counts as a plain style code, so only codes from 1 up keep
// their arrow through LineStyleValue and back.
bool HasArrow(std::int32_t lineStyle) { return lineStyle > kArrowStyleOffset; }

int LineStyleCode(std::int32_t lineStyle) {
  return HasArrow(lineStyle) ? lineStyle - kArrowStyleOffset : lineStyle;
}

std::int32_t UserIdFromText(std::string_view text) {
  const long long n = ReadLeadingInteger(text);
  // Limits the number while it is still 64 bits wide; casting first could turn a large id into an
  // unrelated one.
  if (n > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
  if (n < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(n);
}

int RouteNumberFromId(std::string_view idText) {
  const long long n = ReadLeadingInteger(idText);
  // The last digit is dropped in both cases: 12345 gives 1234, while 71234 is first cut to 1234
  // and gives 123.
  const long long number = n < kRouteNumberSplit ? n / 10 : (n % 10000) / 10;
  return static_cast<int>(number);
}

FormDate ReadFormDate(std::string_view text) {
  FormDate date;
  if (text.size() >= kFormDateTextBytes) return date;
  std::size_t pos = 0;
  // For "2024-01-05T10:00" this reads 2024, then month 1, then day 5. Characters between the
  // digits and the next separator are skipped. When a separator is missing, the parts read so far
  // are returned. Ranges are not checked, so month 13 passes through.
  date.year = ReadDatePart(text, pos);
  while (pos < text.size() && !IsDateSeparator(text[pos])) ++pos;
  if (pos >= text.size()) return date;
  ++pos;
  date.month = ReadDatePart(text, pos);
  while (pos < text.size() && !IsDateSeparator(text[pos])) ++pos;
  if (pos >= text.size()) return date;
  ++pos;
  // The day runs up to a blank or "T" (a time may follow).
  std::size_t end = pos;
  while (end < text.size() && text[end] != ' ' && text[end] != 'T') ++end;
  // Counts within the cut-out day text, not within the whole text. A blank straight after the
  // separator makes that text empty and the day 0.
  std::size_t dayPos = 0;
  date.day = ReadDatePart(text.substr(pos, end - pos), dayPos);
  return date;
}

std::string FormatFormDate(int year, int month, int day) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", year, month, day);
  return text;
}

std::int32_t RealSizeFromMetres(std::string_view text) {
  // strtod needs a terminated string, which a string_view does not promise.
  const std::string copy(text);
  char* end = nullptr;
  const double metres = std::strtod(copy.c_str(), &end);
  // No characters consumed means no number. Text after the number is ignored, so "2.5m" gives 250.
  if (end == copy.c_str() || !std::isfinite(metres)) return 0;
  const double centimetres = std::round(metres * 100.0);  // half away from zero
  if (centimetres < 1.0) return 0;
  // Must come before the cast, because converting a double outside the integer's range is
  // undefined.
  if (centimetres > std::numeric_limits<std::int32_t>::max()) return 0;
  return static_cast<std::int32_t>(centimetres);
}

std::string MetresText(std::int32_t centimetres) {
  char text[48];
  std::snprintf(text, sizeof text, "%.2f", centimetres / 100.0);
  return text;
}

// Horizontal and vertical each run from 0 to 2: vertical 1 and horizontal 2 give 5, and 5 % 3 and
// 5 / 3 give them back.
int PlacementIndex(int horizontal, int vertical) { return vertical * 3 + horizontal; }
int PlacementHorizontal(int index) { return index % 3; }
int PlacementVertical(int index) { return index / 3; }

std::array<std::string, kSharedRouteCount> SplitSharedRoutes(std::string_view field) {
  std::array<std::string, kSharedRouteCount> routes;
  if (field.empty()) return routes;
  std::vector<std::string> values;
  SplitCsvToVector(field, values);
  // Stops at the shorter of the two lists; routes without a value stay empty.
  for (std::size_t i = 0; i < routes.size() && i < values.size(); ++i) routes[i] = values[i];
  return routes;
}

std::string JoinSharedRoutes(const std::array<std::string, kSharedRouteCount>& routes) {
  // Three commas are written even when all routes are empty, which keeps each route at its
  // position. The values must not contain commas themselves, since they are not quoted.
  return routes[0] + "," + routes[1] + "," + routes[2] + "," + routes[3];
}

std::string LineBreaksForEdit(std::string_view stored) {
  std::string out;
  out.reserve(stored.size());
  for (std::size_t i = 0; i < stored.size(); ++i) {
    // Drops a CR only directly before an LF; a lone CR is kept.
    if (stored[i] == '\r' && i + 1 < stored.size() && stored[i + 1] == '\n') continue;
    out += stored[i];
  }
  return out;
}

std::string LineBreaksForRecord(std::string_view edited) {
  std::string out;
  out.reserve(edited.size() + 8);
  for (std::size_t i = 0; i < edited.size(); ++i) {
    // Adds a CR only where the LF has none, so text that already has CR LF passes unchanged.
    if (edited[i] == '\n' && (i == 0 || edited[i - 1] != '\r')) out += '\r';
    out += edited[i];
  }
  return out;
}

bool FitsCp932(std::string_view text) {
  // Converts there and back; a character that returns different makes the texts unequal.
  return platform::Utf8FromCp932(platform::Cp932FromUtf8(text)) == text;
}
