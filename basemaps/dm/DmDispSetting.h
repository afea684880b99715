// DmDispSetting: the one display settings record of the DM background: a switch per code
// group, three switches that draw the text groups with their recorded direction, angle and
// size, the rows (show, colour, style) of every class of every group, thirteen text styles
// and a scale range outside which nothing of the background is drawn.
//
// The work-file value ("DmDisp") holds 456 comma-separated fields; the older layout ends
// before the scale range (453). Reading is bounded by the record: a block's rows beyond its
// size are skipped (the position still moves past them) and fields beyond the value keep
// their defaults.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "common/FontInfo.h"
#include "formats/dm/DmFile.h"

struct DmClassRow {
  std::int32_t show = 0;
  std::uint32_t colour = 0;  // COLORREF 0x00BBGGRR
  std::int32_t style = 0;    // line-style code or point-mark code, by the row
  bool operator==(const DmClassRow&) const = default;
};

// The row blocks, one per code group in group order.
inline constexpr std::array<int, kDmGroupCount> kDmBlockRows = {6, 7, 5, 7, 2, 5, 2, 2, 2, 2,
                                                                8, 2, 3, 2, 2, 11, 2, 14, 10};
inline constexpr int kDmRowCount = 94;
inline constexpr int kDmTextStyleCount = 13;
// The text styles: contour labels 0-1, control point labels 2-3, annotations 4-12.
inline constexpr int kDmFirstContourLabelStyle = 0;
inline constexpr int kDmFirstControlLabelStyle = 2;
inline constexpr int kDmFirstAnnotationStyle = 4;
// Rows inside the blocks of the text groups.
inline constexpr int kDmContourLabelRow = 9;         // group 71: rows 9, 10
inline constexpr int kDmControlLabelRow = 12;        // group 73: rows 12, 13
inline constexpr int kDmAnnotationSymbolRow = 9;     // group 81: the 8199 row

class DmDispSetting {
 public:
  static constexpr int kSwitchCount = 22;
  static constexpr int kLineFields = 456;
  static constexpr int kMinLineFields = 453;
  static constexpr int kScaleLineFields = 456;  // more than 455 carry the scale range
  static constexpr int kMaxLineFields = 600;

  std::array<std::int32_t, kDmGroupCount> groupShown{};
  // Contour labels (71), control point labels (73), annotations (81).
  std::array<std::int32_t, 3> recordedText{};
  std::array<DmClassRow, kDmRowCount> rows{};
  std::array<FontInfo, kDmTextStyleCount> textStyles{};
  std::int32_t scaleLimited = 0;
  double smallestScale = 0.0;  // the largest denominator drawn
  double largestScale = 0.0;   // the smallest denominator drawn

  DmDispSetting() { SetDefaults(); }
  bool operator==(const DmDispSetting&) const = default;

  void SetDefaults();
  // True when some group that draws texts is on with one of its label rows shown.
  bool HasLabels() const;
  void ShowAllGroups() { groupShown.fill(1); }
  void HideAllGroups() { groupShown.fill(0); }

  // The first row of group g's block.
  static int BlockStart(int g);
  const DmClassRow& Row(int g, int row) const { return rows[static_cast<std::size_t>(BlockStart(g) + row)]; }
  DmClassRow& Row(int g, int row) { return rows[static_cast<std::size_t>(BlockStart(g) + row)]; }
  // The row of group g for class c, or nullptr when c lies outside the block.
  const DmClassRow* RowOf(int g, int c) const;

  // "key=" and the 456 fields, ending in a line feed, appended to out.
  void WriteWorkLine(std::string& out, std::string_view key) const;
  // Reads split fields over this record; the scale range only when withScaleRange.
  void ReadFields(std::span<const std::string> fields, bool withScaleRange);
};
