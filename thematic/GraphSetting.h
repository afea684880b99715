// GraphSetting: what the graphs of a user layer show and how: a pie, a square or a group of
// bars at every object, made from up to kMaxItems numeric fields of the attribute records or
// of the joined table. The layer's drawer holds one; the graph dialog edits a copy. Whether
// graphs are shown is the display settings' thematic flag, not part of this record.
//
// A plain value, copied and compared whole. Texts are UTF-8 held to the CP932 byte limits of
// the fields they are stored in (kTitleBytes, kUnitBytes, kValueBytes). The legend values are
// kept as typed, so that the legend shows them exactly; LegendMaximum reads the number.
// Colours are COLORREF values (0x00BBGGRR).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "common/FontInfo.h"

struct GraphSetting {
  static constexpr int kMaxItems = 16;
  static constexpr std::int32_t kFromAttributes = 0;
  static constexpr std::int32_t kFromJoinedTable = 1;
  static constexpr std::int32_t kPie = 0;
  static constexpr std::int32_t kSquare = 1;
  static constexpr std::int32_t kBar = 2;
  static constexpr std::int32_t kOpaque = 255;
  static constexpr std::int32_t kSmallestSize = 15;
  static constexpr std::int32_t kLargestSize = 60;
  static constexpr std::size_t kTitleBytes = 63;
  static constexpr std::size_t kUnitBytes = 23;
  static constexpr std::size_t kValueBytes = 31;

  std::int32_t src = kFromAttributes;
  std::int32_t type = kPie;
  std::int32_t fixed = 0;   // 1: every pie has the radius size
  std::int32_t size = 40;   // screen pixels: largest radius, or half the tallest bar
  std::int32_t width = 15;  // screen pixels of one bar
  std::int32_t alpha = kOpaque;
  std::uint32_t color = 0xC0C0C0;  // outline
  std::int32_t count = 0;
  std::array<std::int32_t, kMaxItems> item{};
  std::array<std::uint32_t, kMaxItems> itemColor{};
  std::string title;
  std::string unit;
  std::string legendMax;
  std::string legendMid;

  bool operator==(const GraphSetting&) const = default;

  void SetDefaults() { *this = GraphSetting{}; }
  static GraphSetting Reset() { return GraphSetting{}; }

  // The item count as the arrays hold it (0 to kMaxItems).
  int ItemCount() const;
  bool IsTranslucent() const { return alpha < kOpaque; }
  // The legend maximum read as a number (its leading number, 0 when there is none).
  double LegendMaximum() const;
  // Texts cut to the byte limits of their fields.
  void SetTitle(std::string_view text);
  void SetUnit(std::string_view text);
  void SetLegendValues(std::string_view maxText, std::string_view midText);

  // --- Work-file lines (GraphWorkLines.cpp) ---------------------------------------------
  // The legend window's state (0 none, 1 shown, 2 hidden) and rectangle as the lines carry
  // them.
  using LegendPlace = std::array<int, 5>;
  // The most values a graph line is split into.
  static constexpr int kMaxLineFields = 100;
  // Values of a "Graph3" line before the item pairs, and of the two text styles.
  static constexpr int kGraph3ItemStart = 18;
  static constexpr int kStyleFields = 7;

  enum class LineResult { kRead, kTooShort, kBadCount, kBadField };

  // Fills the record from the split values of a "Graph3" line (numbered from 0 after the
  // equals sign) and place from its first five. kTooShort when the line lacks the values of
  // its items (the record is then unusable), kBadCount for an item count outside 0 to
  // kMaxItems.
  LineResult ParseWorkLine(std::span<const std::string> fields, LegendPlace& place);
  // "Graph1" and "Graph2" (one item; the size stored doubled) and the oldest "Graph" (one item
  // from the joined table, its legend window at the default place). kBadField for a field
  // number above 9. missingLegend tells that the legend values must be computed from the data.
  LineResult ParseGraph12Line(std::span<const std::string> fields, LegendPlace& place, bool& missingLegend);
  LineResult ParseGraph0Line(std::span<const std::string> fields, LegendPlace& place);
  // The "Graph3" line up to and with the item pairs: key, "=", place, the settings, a 0, the
  // title, unit and legend values, then each item's field number and colour, every value
  // followed by a comma: the document's two legend text styles follow.
  void PrintWorkLine(std::string& out, std::string_view key, const LegendPlace& place) const;
};

// The two legend text styles in the seven-value form of the graph lines, the last without a
// comma.
std::string FormatGraphLegendStyles(const FontInfo& title, const FontInfo& items);
