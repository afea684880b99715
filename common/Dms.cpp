/*
 * Converts angles in degrees to degree-minute-second texts and packed texts back to degrees.
 * Formatting checks IsAngle first, then lets SplitDms work on the magnitude. The sign is therefore
 * lost unless the caller expresses it, as FormatDmsPacked does with "-" and FormatLatLonDmsXY with
 * letters.
 */
#include "common/Dms.h"

#include <cmath>
#include <cstdio>

#include "common/Numbers.h"

namespace {

// Larger magnitudes cannot be angles: they are plane coordinates in metres.
constexpr double kPlaneCoordinateLimit = 100000.0;
// Keeps values such as 35.9999999999 from showing as 35:59:60 through rounding below.
constexpr double kDmsNudge = 1e-12;

// Values that split into degrees, minutes and seconds; anything else (metres, infinities,
// NaN) is written as a plain signed number, as no int can hold its degrees.
bool IsAngle(double value) {
  return std::isfinite(value) && std::fabs(value) <= kPlaneCoordinateLimit;
}

std::string PlainNumber(double value, int decimals) {
  // A finite double can have 309 digits before the point; the buffer leaves room for sign and
  // decimals.
  char buffer[400];
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
  return buffer;
}

struct DmsParts {
  int degrees;
  int minutes;
  std::string seconds;
};

std::string FormatSeconds(double seconds, int decimals) {
  char buffer[64];
  if (decimals > 0) {
    // The width counts two digits, the point and the decimals, so 5.25 with 2 decimals gives
    // "05.25".
    std::snprintf(buffer, sizeof buffer, "%0*.*f", decimals + 3, decimals, seconds);
  } else {
    std::snprintf(buffer, sizeof buffer, "%02.0f", seconds);
  }
  return buffer;
}

// value must be an angle (IsAngle).
DmsParts SplitDms(double value, int decimals) {
  double v = std::fabs(value) + kDmsNudge;
  double degrees = std::trunc(v);
  double minutesExact = (v - degrees) * 60.0;
  double minutes = std::trunc(minutesExact);
  double seconds = (minutesExact - minutes) * 60.0;
  if (seconds < 0) seconds = 0;
  DmsParts parts{static_cast<int>(degrees), static_cast<int>(minutes),
                 FormatSeconds(seconds, decimals)};
  // The carry is tested on the rounded text, since rounding is what produces 60. With 0 decimals,
  // 35.99999 gives 59 minutes and 59.964 seconds, written "60"; the carries make it 36:00:00.
  if (parts.seconds.compare(0, 2, "60") == 0) {
    ++parts.minutes;
    parts.seconds = FormatSeconds(0, decimals);
  }
  if (parts.minutes >= 60) {
    ++parts.degrees;
    parts.minutes = 0;
  }
  return parts;
}

}  // namespace

std::string FormatDms(double value, int decimals) {
  if (!IsAngle(value)) return PlainNumber(value, decimals);
  DmsParts p = SplitDms(value, decimals);
  char buffer[128];
  std::snprintf(buffer, sizeof buffer, "%d:%02d:%s", p.degrees, p.minutes, p.seconds.c_str());
  return buffer;
}

std::string FormatDmsPacked(double value, int decimals) {
  if (!IsAngle(value)) return PlainNumber(value, decimals);
  DmsParts p = SplitDms(value, decimals);
  char buffer[128];
  // The sign comes from value because the degrees may be 0: -0.5 with 0 decimals gives "-03000".
  std::snprintf(buffer, sizeof buffer, "%s%d%02d%s", value < 0 ? "-" : "", p.degrees, p.minutes,
                p.seconds.c_str());
  return buffer;
}

std::string FormatLatLonDmsXY(double x, double y, int decimals) {
  char lonLetter;
  double lon;
  // 190 becomes W 170 and -190 becomes E 170, while exactly 180 stays E and -180 stays W. Beyond
  // ±360 nothing is folded.
  if (x > 360) {
    lonLetter = ' ';
    lon = x;
  } else if (x > 180) {
    lonLetter = 'W';
    lon = 360 - x;
  } else if (x >= -360 && x < -180) {
    lonLetter = 'E';
    lon = x + 360;
  } else if (x < -360) {
    lonLetter = '-';
    lon = x;
  } else if (x < 0) {
    lonLetter = 'W';
    lon = x;
  } else {
    lonLetter = 'E';
    lon = x;
  }
  std::string text;
  text += y < 0 ? 'S' : 'N';
  text += ' ';
  text += FormatDms(y, decimals);
  text += "  ";
  text += lonLetter;
  text += ' ';
  text += FormatDms(lon, decimals);
  return text;
}

std::string FormatLatLonDms(const FPOINT& point, int decimals) {
  return FormatLatLonDmsXY(point.x, point.y, decimals);
}

// Splits the magnitude and restores the sign last. 1353005.25 gives d = 135, m = 30, s = 5.25,
// about 135.5014583 degrees.
double ParseDmsPacked(std::string_view text) {
  double v = ReadDouble(text);
  double a = std::fabs(v);
  double d = std::trunc(a / 10000.0);
  double m = std::trunc((a - 10000.0 * d) / 100.0);
  double s = a - 10000.0 * d - 100.0 * m;
  double degrees = (3600.0 * d + 60.0 * m + s) / 3600.0;
  return v < 0 ? -degrees : degrees;
}
