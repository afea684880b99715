// Legend: one entry of a legend, a colour classification or a card: a style sample (a point
// mark, a line, or a fill with its border) and the texts shown beside it.
//
// The record is copied whole (three texts and nine integers); the two reserved integers are
// kept and copied but mean nothing here. Colours are COLORREF values (0x00BBGGRR); texts are
// UTF-8.
#pragma once

#include <cstdint>
#include <string>

#include "platform/Dc.h"

// Kinds of sample.
inline constexpr std::int32_t kLegendMark = 0;
inline constexpr std::int32_t kLegendLine = 1;
inline constexpr std::int32_t kLegendFill = 2;

// The style of an item that has none yet: no sample is drawn.
inline constexpr std::int32_t kLegendNoStyle = -1;

struct Legend {
  std::string legendName;  // name of a classification entry
  std::string text;        // shown beside the sample; first key value of a unique-value class
  std::string text2;       // second key value of a unique-value class
  std::int32_t reserved1 = 0;
  std::int32_t twoValues = 0;  // 1: a unique-value class with a second key value
  std::int32_t kind = kLegendMark;
  platform::Colour colour = 0x0000FF;        // mark, line or fill colour (red)
  platform::Colour borderColour = 0xA0A0A0;  // the fill's border
  // Kind 0 a point-mark code, kind 1 a line-style code, kind 2 a brush code;
  // kLegendNoStyle: nothing is drawn.
  std::int32_t style = 1;
  // Line-style code of the fill's border; 0 or less: no border.
  std::int32_t borderStyle = 1;
  std::int32_t reserved2 = 0;
  // 0-255; below 255 lines and fills are drawn translucent over white.
  std::int32_t opacity = 255;

  friend bool operator==(const Legend&, const Legend&) = default;
};
