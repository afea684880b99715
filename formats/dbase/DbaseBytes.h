// Small helpers shared by the parts of Dbase: values in record buffers, CP932 cuts and the
// printf forms of numbers. Internal to formats/dbase.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace dbase_detail {

inline std::int32_t LoadInt(const std::uint8_t* p) {
  std::int32_t v = 0;
  std::memcpy(&v, p, sizeof v);
  return v;
}
inline void StoreInt(std::uint8_t* p, std::int32_t v) { std::memcpy(p, &v, sizeof v); }
inline double LoadDouble(const std::uint8_t* p) {
  double v = 0;
  std::memcpy(&v, p, sizeof v);
  return v;
}
inline void StoreDouble(std::uint8_t* p, double v) { std::memcpy(p, &v, sizeof v); }

// A lead byte of a CP932 double-byte character.
inline bool IsCp932Lead(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

// The length of the longest leading part of CP932 bytes that takes at most maxBytes and
// ends between characters.
std::size_t Cp932CutLength(std::string_view cp932, std::size_t maxBytes);

// The text of a text field: its bytes up to the first NUL within the size.
std::string_view StoredText(const std::uint8_t* value, std::size_t size);

// Stores CP932 bytes in a text field of size bytes, NUL-padded (the caller has cut them).
void StoreText(std::uint8_t* value, std::size_t size, std::string_view cp932);

// Rounds half away from zero into the int32 range (saturating; not-a-number gives 0).
std::int32_t RoundToInt32(double x);

// printf "%*d" and "%*.*f" (width 0 for none), in the C locale's form.
std::string FormatInt(std::int32_t v, int width);
std::string FormatFixedPoint(double v, int width, int decimals);

// The UTF-8 text a number takes in a text field: "%.0f" for reals.
std::string FormatWholeNumber(double v);

}  // namespace dbase_detail
