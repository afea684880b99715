#include "common/CoordEntry.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <string>

#include "common/Numbers.h"

namespace {

// Added to a magnitude before it is cut into parts, so that values just below a whole
// second, minute or degree by binary rounding show the whole one.
constexpr double kCutBias = 1e-12;

// The part of a number that fits the int boxes; values beyond the range of int saturate
// (they cannot be typed back, but they never overflow).
int WholePart(double v) {
  if (!(v < static_cast<double>(INT_MAX))) return INT_MAX;
  if (!(v > static_cast<double>(INT_MIN))) return INT_MIN;
  return static_cast<int>(v);
}

std::string Format(const char* format, double v) {
  char buffer[400];
  std::snprintf(buffer, sizeof buffer, format, v);
  return buffer;
}

// One magnitude into degrees, minutes, seconds text and decimal text.
void ShowMagnitude(double value, int& degrees, int& minutes, std::string& seconds,
                   std::string& decimal) {
  const double c = std::fabs(value) + kCutBias;
  decimal = Format("%.8f", c);
  degrees = WholePart(c);
  const double minutesExact = (c - std::trunc(c)) * 60.0;
  minutes = static_cast<int>(minutesExact);
  double s = (minutesExact - minutes) * 60.0;
  if (s < 0.0) s = 0.0;
  if (Format("%.3f", s).starts_with("60")) {
    ++minutes;
    s = 0.0;
    if (minutes == 60) {
      if (degrees < INT_MAX) ++degrees;
      minutes = 0;
    }
  }
  seconds = Format("%.3f", s);
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

void ShowCoordPoint(const FPOINT& point, CoordEntryFields& f) {
  f.northSouth = point.y < 0.0 ? kSouth : kNorth;
  ShowMagnitude(point.y, f.latDegrees, f.latMinutes, f.latSeconds, f.latDecimal);

  double x = point.x;
  if (!(x > kLongitudeShownMax) && !(x < kLongitudeShownMin)) {
    if (x > 180.0) {
      f.eastWest = kWestRight;
      x = 360.0 - x;
    } else if (x < 0.0) {
      f.eastWest = kWestLeft;
      x = -x;
    } else {
      f.eastWest = kEast;
    }
  } else {
    // Shown as it is, with the choice that gives its sign back.
    f.eastWest = x < 0.0 ? kWestLeft : kEast;
  }
  ShowMagnitude(x, f.lonDegrees, f.lonMinutes, f.lonSeconds, f.lonDecimal);
}

std::optional<FPOINT> ReadCoordPoint(const CoordEntryFields& f) {
  FPOINT p;
  if (f.decimal == 1) {
    if (!ParseEntryNumber(f.latDecimal, p.y) || !ParseEntryNumber(f.lonDecimal, p.x)) {
      return std::nullopt;
    }
  } else {
    double latSeconds = 0.0;
    double lonSeconds = 0.0;
    if (!ParseEntryNumber(f.latSeconds, latSeconds) || !ParseEntryNumber(f.lonSeconds, lonSeconds)) {
      return std::nullopt;
    }
    p.y = (latSeconds + (f.latDegrees * 60.0 + f.latMinutes) * 60.0) / 3600.0;
    p.x = (lonSeconds + (f.lonDegrees * 60.0 + f.lonMinutes) * 60.0) / 3600.0;
  }
  if (f.northSouth == kSouth) p.y = -p.y;
  if (f.eastWest == kWestLeft) p.x = -p.x;
  if (f.eastWest == kWestRight) p.x = 360.0 - p.x;
  if (!std::isfinite(p.x) || !std::isfinite(p.y)) return std::nullopt;
  return p;
}

bool ParseEntryInteger(std::string_view text, int& value) {
  std::size_t i = 0;
  while (i < text.size() && IsBlank(text[i])) ++i;
  std::size_t end = text.size();
  while (end > i && IsBlank(text[end - 1])) --end;
  std::string_view body = text.substr(i, end - i);
  bool negative = false;
  if (!body.empty() && (body.front() == '-' || body.front() == '+')) {
    negative = body.front() == '-';
    body.remove_prefix(1);
  }
  if (body.empty()) return false;
  long long v = 0;
  for (char c : body) {
    if (!IsDigit(c)) return false;
    v = v * 10 + (c - '0');
    if (v > static_cast<long long>(INT_MAX) + 1) return false;
  }
  if (negative) v = -v;
  if (v > INT_MAX || v < INT_MIN) return false;
  value = static_cast<int>(v);
  return true;
}

bool ParseEntryNumber(std::string_view text, double& value) {
  std::size_t i = 0;
  while (i < text.size() && IsBlank(text[i])) ++i;
  const std::size_t start = i;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
  std::size_t digits = 0;
  while (i < text.size() && IsDigit(text[i])) ++i, ++digits;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && IsDigit(text[i])) ++i, ++digits;
  }
  if (digits == 0) {
    // "nan", "inf" and hexadecimal forms are not numbers to the user.
    value = 0.0;
    return true;
  }
  std::size_t end = i;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    std::size_t j = i + 1;
    if (j < text.size() && (text[j] == '-' || text[j] == '+')) ++j;
    if (j < text.size() && IsDigit(text[j])) {
      while (j < text.size() && IsDigit(text[j])) ++j;
      end = j;
    }
  }
  const double v = ReadDouble(text.substr(start, end - start));
  if (!std::isfinite(v)) return false;
  value = v;
  return true;
}
