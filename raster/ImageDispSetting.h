// ImageDispSetting: how one raster image, or every tile of a tile layer, is shown. A plain
// record, copied and compared as a whole, byte for byte (two records are the same setting
// exactly when their bytes are), so it has no padding and no members with their own storage.
#pragma once

#include <cstdint>

// Stretch modes: nearest pixel ("高速") and smoothed ("高画質").
inline constexpr std::int32_t kStretchModeFast = 3;
inline constexpr std::int32_t kStretchModeQuality = 4;

struct ImageDispSetting {
  // The only bit of flags in use: the image is shown.
  static constexpr std::int32_t kShown = 8;

  std::int32_t flags = kShown;
  std::int32_t frame = 1;       // 1: the border of the image is drawn
  std::int32_t tileLabel = 0;   // 1: the label is drawn at the image centre
  std::int32_t tone = 0;        // lightening level 0 (as is), 1 (lighter), 2 (lightest)
  std::int32_t alpha = 255;     // opacity 0-255; the dialogs show 255 - alpha
  std::int32_t multiply = 0;    // 1: multiplied into what is already drawn
  std::int32_t stretchMode = kStretchModeQuality;
  std::int32_t colorChange = 0;  // 1: a 1-bit or 8-bit image is drawn in color
  std::uint32_t color = 0;       // COLORREF 0x00BBGGRR
  std::int32_t scaleLimit = 0;   // 1: shown only between the two denominators
  double maxDenominator = 100000000.0;  // smallest scale shown
  double minDenominator = 1.0;          // largest scale shown

  // The defaults above.
  void SetDefaults() { *this = ImageDispSetting{}; }
  bool IsShown() const { return (flags & kShown) != 0; }
  void SetShown(bool on) { flags = on ? (flags | kShown) : (flags & ~kShown); }

  // Byte for byte.
  friend bool operator==(const ImageDispSetting& a, const ImageDispSetting& b);
};

static_assert(sizeof(ImageDispSetting) == 10 * 4 + 2 * 8, "the record has no padding");
