// TooltipSettings: which attribute items the pointer-hover tooltip of a user layer shows.
// One record per layer, held by the layer's drawer and read and replaced whole through
// KivData::GetTooltipSettings and KivData::SetTooltipSettings.
#pragma once

#include <array>

struct TooltipSettings {
  static constexpr int kRows = 7;
  static constexpr int kNoItem = -1;

  int on = 1;  // 1 when at least one row is switched on
  std::array<int, kRows> shown{1, 0, 0, 0, 0, 0, 0};
  // Index into the tooltip item list (1 is "タイトル"); kNoItem for none.
  std::array<int, kRows> item{1, kNoItem, kNoItem, kNoItem, kNoItem, kNoItem, kNoItem};

  friend bool operator==(const TooltipSettings&, const TooltipSettings&) = default;
};
