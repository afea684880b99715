// The rules of the coordinate entry dialog: one longitude and latitude typed either as
// degrees, minutes and seconds with hemisphere choices or as decimal degrees.
//
// CoordEntryFields are the values of the dialog's boxes; ShowCoordPoint writes a point into
// both representations at once and ReadCoordPoint reads the point back from the one that
// is in use, so that both always stand for the same point. Angles are degrees; the point's
// x is the longitude and y the latitude.
//
// Longitudes are written with three hemisphere choices: east (0) as it is, "west left of
// Japan" (1) as a negative number, and "west right of Japan" (2) as 360 minus the value, so
// that longitudes east of Japan run on beyond 180.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "common/FPoint.h"

// The standard refusals of number boxes: the degree and minute boxes take integers, the
// second and decimal boxes numbers.
inline constexpr const char* kEnterIntegerMessage = "整数を入力してください。";
inline constexpr const char* kEnterNumberMessage = "数値を入力してください。";

// Hemisphere choices (-1: none chosen).
inline constexpr int kNorth = 0;
inline constexpr int kSouth = 1;
inline constexpr int kEast = 0;
inline constexpr int kWestLeft = 1;   // west of Japan, a negative longitude
inline constexpr int kWestRight = 2;  // east of Japan beyond 180, written as 360 minus it

// Longitudes in [kLongitudeShownMin, kLongitudeShownMax] are shown with a hemisphere choice.
inline constexpr double kLongitudeShownMin = -180.0;
inline constexpr double kLongitudeShownMax = 360.0;

struct CoordEntryFields {
  int decimal = 0;      // 1: the decimal-degree boxes are in use
  int northSouth = -1;  // kNorth, kSouth
  int eastWest = -1;    // kEast, kWestLeft, kWestRight
  int latDegrees = 0;
  int latMinutes = 0;
  std::string latSeconds;
  int lonDegrees = 0;
  int lonMinutes = 0;
  std::string lonSeconds;
  std::string latDecimal;
  std::string lonDecimal;

  friend bool operator==(const CoordEntryFields&, const CoordEntryFields&) = default;
};

// Writes point into every box and the hemisphere choices; decimal stays as it is.
// Magnitudes get 1e-12 added before they are cut into degrees, minutes and seconds, and a
// seconds text that would read "60.000" carries into the minutes (and on into the degrees),
// so 35.9999999999 shows 36 degrees 0 minutes "0.000". A longitude outside -180..360 is
// shown as it is, with the east choice when it is positive and the west-left choice when it
// is negative, so that reading it back gives the same longitude.
void ShowCoordPoint(const FPOINT& point, CoordEntryFields& fields);

// The point of the boxes in use with the hemisphere choices applied; nothing when a seconds
// or decimal text does not give a finite number (see ParseEntryNumber).
std::optional<FPOINT> ReadCoordPoint(const CoordEntryFields& fields);

// The integer of a degree or minute box: optional blanks, an optional sign, decimal digits,
// optional blanks, and nothing else; false for any other text and for values beyond the
// range of int.
bool ParseEntryInteger(std::string_view text, int& value);

// The number at the start of a seconds or decimal box: leading blanks, an optional sign,
// digits with an optional decimal point, an optional exponent; the rest of the text is
// ignored and a text that does not begin with such a number gives 0. False when the number
// is too large to be held (it would be infinite).
bool ParseEntryNumber(std::string_view text, double& value);
