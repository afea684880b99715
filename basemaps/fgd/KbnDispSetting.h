// KbnDispSetting: the display settings of one fundamental-geospatial-data background (all
// its sheets): a shape switch per feature item, a class style per class of every item, a
// name switch and a text style per named item, and an optional scale range.
//
// The record has two stored forms, both written and read field by field:
//   - the work-file value: 689 comma-separated decimals (switches, the class tables each
//     led by its entry count, the text styles in the ten-field form of FontInfo::Format,
//     the scale switch and range);
//   - the binary block of kBlockBytes little-endian bytes that the converted file keeps.
// Two older layouts (KbnDispSettingOld1, KbnDispSettingOld2) are still read from work files
// and converted files and converted onto a default record.
//
// Reading is bounded: a class-table count that is negative, larger than the table or that
// runs past the fields of the line makes the whole line refused, so a line never writes
// beyond a table and a refused line leaves the settings as they were.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "common/FontInfo.h"

// One class of one feature item.
struct KbnClassStyle {
  std::int32_t shown = 0;   // 1 drawn, 0 not
  std::uint32_t color = 0;  // COLORREF 0x00BBGGRR
  std::int32_t style = 0;   // line-style, brush or point-mark code, by the item
  bool operator==(const KbnClassStyle&) const = default;
};

// The feature items of the shape switches, in switch order.
enum KbnShapeItem : int {
  kKbnShapeAdmArea, kKbnShapeAdmBdry, kKbnShapeAdmPt, kKbnShapeBldA, kKbnShapeBldL,
  kKbnShapeCntrIndex, kKbnShapeCntrIntermediate, kKbnShapeCommBdry, kKbnShapeCommPt,
  kKbnShapeCstline, kKbnShapeElevPt, kKbnShapeGCP, kKbnShapeRailCL, kKbnShapeRdArea,
  kKbnShapeRdASL, kKbnShapeRdCompt, kKbnShapeRdEdg, kKbnShapeSBArea, kKbnShapeSBBdry,
  kKbnShapeSBAPt, kKbnShapeWA, kKbnShapeWL, kKbnShapeWStrA, kKbnShapeWStrL,
};

// The named items, in the order of the name switches and text styles.
enum KbnNameItem : int {
  kKbnNameAdmPt, kKbnNameBldA, kKbnNameBldL, kKbnNameCntrIndex, kKbnNameCntrIntermediate,
  kKbnNameCommPt, kKbnNameCstline, kKbnNameElevPt, kKbnNameGCP, kKbnNameRailCL,
  kKbnNameRdArea, kKbnNameRdCompt, kKbnNameRdEdg, kKbnNameSBAPt, kKbnNameWA, kKbnNameWL,
  kKbnNameWStrA, kKbnNameWStrL,
};

// The class tables, in record order (the contour items share one table of 8: index
// contours 0-3, intermediate contours 4-7).
enum KbnClassTableId : int {
  kKbnTableAdmArea, kKbnTableAdmBdry, kKbnTableAdmPt, kKbnTableBldA, kKbnTableBldL,
  kKbnTableCntr, kKbnTableCommBdry, kKbnTableCommPt, kKbnTableCstline, kKbnTableElevPt,
  kKbnTableGCP, kKbnTableRailCL, kKbnTableRdArea, kKbnTableRdASL, kKbnTableRdCompt,
  kKbnTableRdEdg, kKbnTableSBArea, kKbnTableSBBdry, kKbnTableSBAPt, kKbnTableWA, kKbnTableWL,
  kKbnTableWStrA, kKbnTableWStrL,
};
inline constexpr int kKbnTableCount = 23;

// Where a table stands in a record's class entries.
struct KbnClassTableSpan {
  int first = 0;
  int count = 0;
};

class KbnDispSettingOld1;
class KbnDispSettingOld2;

class KbnDispSetting {
 public:
  static constexpr int kShapeCount = 24;
  static constexpr int kNameCount = 18;
  static constexpr int kClassCount = 147;
  static constexpr std::size_t kBlockBytes = 3392;
  // Fields of a current line: all of them, the fewest read, the fewest that carry the
  // scale values, and the most split.
  static constexpr int kLineFields = 689;
  static constexpr int kMinLineFields = 686;
  static constexpr int kScaleLineFields = 689;
  static constexpr int kMaxLineFields = 700;

  std::array<std::int32_t, kShapeCount> shapeShown{};
  std::array<std::int32_t, kNameCount> nameShown{};
  std::array<KbnClassStyle, kClassCount> classStyle{};
  std::array<FontInfo, kNameCount> nameFont{};
  std::int32_t scaleLimited = 0;
  double minScaleDenominator = 0.0;
  double maxScaleDenominator = 0.0;

  KbnDispSetting() { SetDefaults(); }
  bool operator==(const KbnDispSetting&) const = default;

  // The whole record to the defaults.
  void SetDefaults();
  // True when any name switch is non-zero.
  bool HasLabels() const;
  void ShowAllShapes() { shapeShown.fill(1); }
  void HideAllShapes() { shapeShown.fill(0); }
  void ShowAllNames() { nameShown.fill(1); }
  void HideAllNames() { nameShown.fill(0); }

  // The table of an item in this record.
  static KbnClassTableSpan Table(KbnClassTableId id);
  const KbnClassStyle& Class(KbnClassTableId id, int index) const {
    return classStyle[static_cast<std::size_t>(Table(id).first + index)];
  }
  KbnClassStyle& Class(KbnClassTableId id, int index) {
    return classStyle[static_cast<std::size_t>(Table(id).first + index)];
  }

  // "key=" and the 689 values, ending in a line feed, appended to out.
  void PrintWorkLine(std::string& out, std::string_view key) const;
  // Reads the fields of a split current line over this record (set to the defaults by the
  // caller); the scale values only when readScale. False, with the record unchanged, when
  // a table count is out of bounds or fewer than kMinLineFields fields are given.
  bool ParseWorkLine(std::span<const std::string> fields, bool readScale);

  // Copies an older record over this one, which the caller has set to the defaults.
  void ConvertFromOld2(const KbnDispSettingOld2& old);
  void ConvertFromOld1(const KbnDispSettingOld1& old);

  // The binary block, field by field; FromBlock needs kBlockBytes bytes and changes nothing
  // when there are fewer.
  std::string ToBlock() const;
  bool FromBlock(std::span<const std::uint8_t> bytes);
};

// What both older layouts hold, in the counts of Layout (kShapeCount, kNameCount,
// kClassCount, kBlockBytes, kMinLineFields, kMaxLineFields): the switches, the class
// tables and the text styles, without a scale range. Table and the order of the tables in
// a line are each layout's own.
template <class Layout>
class KbnOldDispSetting {
 public:
  static constexpr int kShapeCount = Layout::kShapeCount;
  static constexpr int kNameCount = Layout::kNameCount;
  static constexpr int kClassCount = Layout::kClassCount;
  static constexpr std::size_t kBlockBytes = Layout::kBlockBytes;
  static constexpr int kMinLineFields = Layout::kMinLineFields;
  static constexpr int kMaxLineFields = Layout::kMaxLineFields;

  std::array<std::int32_t, kShapeCount> shapeShown{};
  std::array<std::int32_t, kNameCount> nameShown{};
  std::array<KbnClassStyle, kClassCount> classStyle{};
  std::array<FontInfo, kNameCount> nameFont{};

  KbnOldDispSetting() { Clear(); }
  // Every switch and class entry 0, every text style at the FontInfo defaults.
  void Clear();
  static KbnClassTableSpan Table(KbnClassTableId id);
  const KbnClassStyle& Class(KbnClassTableId id, int index) const {
    return classStyle[static_cast<std::size_t>(Table(id).first + index)];
  }
  bool ParseWorkLine(std::span<const std::string> fields);
  bool FromBlock(std::span<const std::uint8_t> bytes);
};

struct KbnOld2Layout {
  static constexpr int kShapeCount = 24;
  static constexpr int kNameCount = 18;
  static constexpr int kClassCount = 137;
  static constexpr std::size_t kBlockBytes = 3252;
  static constexpr int kMinLineFields = 656;
  static constexpr int kMaxLineFields = 700;
};

// No water structures, 22 shape and 16 name switches.
struct KbnOld1Layout {
  static constexpr int kShapeCount = 22;
  static constexpr int kNameCount = 16;
  static constexpr int kClassCount = 109;
  static constexpr std::size_t kBlockBytes = 2740;
  static constexpr int kMinLineFields = 546;
  static constexpr int kMaxLineFields = 600;
};

template <>
KbnClassTableSpan KbnOldDispSetting<KbnOld2Layout>::Table(KbnClassTableId id);
// Count 0 for the water structures, which this layout lacks.
template <>
KbnClassTableSpan KbnOldDispSetting<KbnOld1Layout>::Table(KbnClassTableId id);
extern template class KbnOldDispSetting<KbnOld2Layout>;
extern template class KbnOldDispSetting<KbnOld1Layout>;

// The block layout of the converted files of version 4 and of "...Disp3" lines.
class KbnDispSettingOld2 : public KbnOldDispSetting<KbnOld2Layout> {};

// The block layout of the converted files of version 3 and of "...Disp2" lines.
class KbnDispSettingOld1 : public KbnOldDispSetting<KbnOld1Layout> {};

// One class table of a line: the count, then shown, colour and style of every entry.
void PrintKbnClassTable(std::string& out, int count, const KbnClassStyle* first);
// Reads one table from fields at pos into entries of a table of capacity: the number of
// fields consumed (3 x count + 1), or -1 when the count is negative, above capacity or
// runs past the fields.
int ParseKbnClassTable(std::span<const std::string> fields, std::size_t pos,
                       KbnClassStyle* first, int capacity);
