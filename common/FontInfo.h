// The one text style record of the system: labels of every layer kind, text defaults of user
// layers, legends, titles, link menus, information windows, base-map names and elevation
// legends. A font description paired with colours, a background mode and a placement
// relative to an anchor point (or inside a window).
//
// Two comma-separated text forms carry a style in files:
//   - the legend and work-file form (Format / ParseFields): height, weight, italic,
//     character set, face name, text colour, background colour, background mode,
//     horizontal placement, vertical placement; older lines hold only the first seven;
//   - the settings order (FormatTextStyleSetting / ParseSettingFields), used by the
//     settings file and the display lines of layers: the same fields with the background
//     colour last.
// Colours are COLORREF values (0x00BBGGRR) written as decimal numbers. Texts are UTF-8; the
// face name holds at most kFaceNameBytes CP932 bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "platform/LogFont.h"

using platform::LogFont;

struct FontInfo {
  // The face name is a 32-byte field with its terminator in the system's files.
  static constexpr std::size_t kFaceNameBytes = 31;

  static constexpr std::int32_t kBackTransparent = 1;
  static constexpr std::int32_t kBackOpaque = 2;

  LogFont font;
  std::uint32_t textColor = 0;
  std::uint32_t backColor = 0;
  std::int32_t backMode = 0;   // kBackTransparent or kBackOpaque
  std::int32_t horzPlace = 0;  // anchored: 0 right of, 1 centred, 2 left of the anchor;
                               // in a window: 0 left-aligned, 1 centred, 2 right-aligned
  std::int32_t vertPlace = 0;  // anchored: 0 below, 1 centred, 2 above;
                               // in a window: 0 top-aligned, 1 centred

  bool operator==(const FontInfo&) const = default;

  // Font cleared, then height -13, weight 400, Shift_JIS, "ＭＳ Ｐゴシック"; black text on a
  // white background, transparent; right of the anchor, vertically centred.
  void SetDefaults();

  // The legend and work-file form: ten fields separated by commas, no blanks.
  std::string Format() const;

  // Fills the style from that form already split at the commas. Fewer than 7 fields change
  // nothing; 7 to 9 fields replace the font and the two colours and keep background mode
  // and placements; exactly 10 fields replace everything.
  void ParseFields(std::span<const std::string> fields);

  // Fills the style from the settings order already split at the commas. 4 fields or fewer
  // change nothing; otherwise the style is cleared, the first five fields are read and
  // each later field only when present (text colour, background mode, horizontal and
  // vertical placement, background colour).
  void ParseSettingFields(std::span<const std::string> fields);
};

// The settings order of a style: ten fields separated by commas, background colour last.
std::string FormatTextStyleSetting(const FontInfo& style);

// The stored block of a text style: a LOGFONT of kFontInfoLogFontBytes bytes (height, width,
// escapement, orientation, weight as int32; italic, underline, strike-out, character set,
// output and clip precision, quality, pitch and family one byte each; the face name in
// CP932, NUL-terminated in 32 bytes), then text colour, background colour, background mode,
// horizontal and vertical placement as 32-bit values; little-endian.
inline constexpr std::size_t kFontInfoLogFontBytes = 60;
inline constexpr std::size_t kFontInfoBlockBytes = 80;
void AppendFontInfoBlock(std::string& out, const FontInfo& style);
// Reads kFontInfoBlockBytes bytes; false, changing nothing, when fewer are given.
bool ReadFontInfoBlock(std::span<const std::uint8_t> bytes, FontInfo& style);
