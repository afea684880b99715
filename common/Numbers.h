// Reading and writing numbers in the system's texts: the no-number marker, numbers with
// thousands commas, fixed-width fields of record-oriented files, and the 21-character
// exponent form of the Generate text format. Independent of the user's locale.
#pragma once

#include <string>
#include <string_view>

// The value of a missing or unreadable number throughout the system (attributes, joined
// table fields, sorting).
inline constexpr double kNoNumber = 1e-12;

// Rounds half away from zero; the rounding of every world-to-device conversion. Values
// beyond the range of int are clamped to its ends and NaN gives 0, so that coordinates of any
// size a file can hold never overflow.
inline int RoundToInt(double x) {
  const double r = x >= 0.0 ? x + 0.5 : x - 0.5;
  if (!(r < 2147483647.0)) return r >= 2147483647.0 ? 2147483647 : 0;
  if (!(r > -2147483648.0)) return -2147483647 - 1;
  return static_cast<int>(r);
}

// v clamped to the range of int: sums and differences of device units are taken in 64 bits
// and brought back through it, so that a coordinate clamped by RoundToInt stays clamped.
inline int ClampToInt(long long v) {
  return v > 2147483647LL ? 2147483647 : v < -2147483648LL ? -2147483647 - 1 : static_cast<int>(v);
}

// Reads a number that may carry thousands commas. An empty or blank text, or one longer
// than 31 characters after its leading blanks, gives kNoNumber; a text that does not begin
// with a number gives 0; "12abc" gives 12.
double ParseNumber(std::string_view text);

// -1 for an empty or blank text; 1 when, after trimming and one leading minus, at most 16
// characters remain and all are digits, commas or points; else 0.
int IsNumberText(std::string_view text);

// "-1234567.891" → "-1,234,567.891".
std::string FormatThousands(std::string_view numberText);

// Integer, hexadecimal and decimal fields of len bytes at the start of text (fewer when
// text is shorter).
int ParseFixedInt(std::string_view text, int len);
unsigned ParseFixedHex(std::string_view text, int len);
double ParseFixedDouble(std::string_view text, int len);

// The standard decimal conversion in the C locale: leading white space skipped, the longest
// numeric prefix read, 0 when there is none. end (optional) receives the bytes consumed.
double ReadDouble(std::string_view text, std::size_t* consumed = nullptr);

// The leading integer of text as the C library's atoi reads it, 0 when there is none.
long long ReadLeadingInteger(std::string_view text);

// The 21-character coordinate form of the Generate text format: " 1.23456789012345E+02".
// A value that cannot be written so (infinite, not a number) is reported with a warning
// and its text returned as printf wrote it.
std::string make_E21(double value);
// The same text appended to out (writers of many coordinates).
void AppendE21(std::string& out, double value);

// True when a and b differ by less than 1e-12 (so 1 and 1 + 1e-12 are not nearly equal).
inline bool IsNearlyEqual(double a, double b) {
  const double d = a - b;
  return (d < 0 ? -d : d) < 1e-12;
}
