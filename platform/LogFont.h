// A font request in the form the system's settings and files keep it (the font part of a
// text style, and what the drawing surface selects).
//   height < 0: the character height (em) in device units; > 0: the cell height (ascent
//   plus descent); 0: the surface's default size. weight: 100-900 (400 normal, 700 bold;
//   0 normal). escapement: angle of the baseline in tenths of a degree, counter-clockwise.
//   faceName: the face name as stored (UTF-8); Windows faces are mapped to installed
//   families by FontFamilyForFace (Dc.h).
// Only height, weight, italic, character set and face name travel in the text forms of a
// style; the other members are kept for completeness of the stored record.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

struct LogFont {
  std::int32_t height = 0;
  std::int32_t width = 0;
  std::int32_t escapement = 0;
  std::int32_t orientation = 0;
  std::int32_t weight = 0;
  std::uint8_t italic = 0;
  std::uint8_t underline = 0;
  std::uint8_t strikeOut = 0;
  std::uint8_t charSet = 0;  // 128 Shift_JIS, 1 default
  std::uint8_t outPrecision = 0;
  std::uint8_t clipPrecision = 0;
  std::uint8_t quality = 0;
  std::uint8_t pitchAndFamily = 0;
  std::string faceName;

  friend bool operator==(const LogFont&, const LogFont&) = default;
};

}  // namespace platform
