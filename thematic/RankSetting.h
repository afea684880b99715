// RankSetting: the colour classification of a layer, held by the layer (KivData) beside its
// display settings from the first time the layer is classified. The class of each object
// lives in the layer's records (each object's class colour and style, -1 as colour when it
// falls in no class); this record holds what the drawing of the classes reads: how the
// classes were made, how opaque they are drawn and whether objects outside every class are
// still shown. It is a plain value, copied and compared whole.
#pragma once

#include <cstdint>

struct RankSetting {
  static constexpr std::int32_t kByValueRanges = 0;  // any other method: by unique values
  static constexpr std::int32_t kOpaque = 255;
  static constexpr std::int32_t kHideUnmatched = 0;
  static constexpr std::int32_t kShowUnmatched = 1;

  std::int32_t method = kByValueRanges;
  std::int32_t opacity = kOpaque;  // 0-255 for every class
  std::int32_t unmatch = kShowUnmatched;

  bool IsTranslucent() const { return opacity < kOpaque; }
  bool operator==(const RankSetting&) const = default;
};
