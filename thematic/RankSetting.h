// RankSetting: the colour classification of a user layer, held by the layer (KivData) beside
// its display settings from the first time the layer is classified. Two methods: class
// ranges over one numeric field (at most kMaxRangeClasses classes between boundaries) and
// unique values of one or two fields (at most kMaxUniqueClasses classes). The class of each
// object lives in the layer's records (class colour and style, -1 as colour when it falls in
// no class); this record says how the classes are made and drawn.
//
// It is a plain value of fixed capacity, copied and compared whole: editors keep a copy to
// put back on Cancel and detect a change by comparing records. It is large (about 150 KB),
// so layers and dialogs keep it on the heap. Texts are UTF-8, each held to the CP932 byte
// limit of the field it is stored in by the setters of its readers (kTextBytes, kUnitBytes).
// Colours are COLORREF values (0x00BBGGRR).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "common/FontInfo.h"
#include "common/Messages.h"
#include "thematic/ClassBreaks.h"

// The most classes a classification by unique values holds.
inline constexpr int kMaxUniqueClasses = 1000;

struct RankSetting {
  static constexpr std::int32_t kByValueRanges = 0;
  static constexpr std::int32_t kByUniqueValues = 1;
  static constexpr std::int32_t kFromAttributes = 0;
  static constexpr std::int32_t kFromJoinedTable = 1;
  static constexpr std::int32_t kOpaque = 255;
  static constexpr std::int32_t kHideUnmatched = 0;
  static constexpr std::int32_t kShowUnmatched = 1;
  // How a key compares with the class values.
  static constexpr std::int32_t kKeyText = 0;
  static constexpr std::int32_t kKeyInteger = 1;
  static constexpr std::int32_t kKeyReal = 2;
  static constexpr std::int32_t kDefaultCount = 10;
  static constexpr std::uint32_t kDefaultBorderColour = 0xA0A0A0;  // RGB(160,160,160)
  static constexpr std::uint32_t kRampFirst = 0x6060FF;            // RGB(255,96,96)
  static constexpr std::uint32_t kRampLast = 0xE0E080;             // RGB(128,224,224)
  static constexpr int kBoundCapacity = 24;
  static constexpr int kMaxDecimals = 10;
  // CP932 bytes of text a 64-byte field (title, legend names, values) and the 24-byte unit
  // field hold before their terminator.
  static constexpr std::size_t kTextBytes = 63;
  static constexpr std::size_t kUnitBytes = 23;

  // The non-polygon defaults, with the default colour ramp in the first classes.
  RankSetting();

  std::int32_t type = kByValueRanges;
  std::int32_t src = kFromAttributes;
  std::int32_t item1 = -1;
  std::int32_t item2 = -1;
  // Further key fields: kept from settings files and work files, used by no operation.
  std::int32_t item3 = -1;
  std::int32_t item4 = -1;
  std::int32_t item5 = -1;
  std::int32_t item6 = -1;
  std::int32_t count = kDefaultCount;
  std::int32_t style = 1;  // mark code, line-style code or brush of every class range
  std::uint32_t color2 = kDefaultBorderColour;
  std::int32_t style2 = 1;
  std::int32_t alpha = kOpaque;  // 0-255 for every class
  std::int32_t unmatch = kHideUnmatched;
  std::string title;
  std::array<std::uint32_t, kMaxUniqueClasses> colors{};
  std::array<std::uint32_t, kMaxUniqueClasses> colors2{};
  std::int32_t decimal = 0;  // decimals of the class boundaries, 0-kMaxDecimals
  std::string unit;
  std::array<double, kBoundCapacity> bounds{};  // largest first, count + 1 used
  std::array<std::int32_t, kMaxUniqueClasses> styles{};
  std::array<std::int32_t, kMaxUniqueClasses> styles2{};
  std::array<std::string, kMaxUniqueClasses> legends;
  std::array<std::string, kMaxUniqueClasses> values1;
  std::array<std::string, kMaxUniqueClasses> values2;
  std::array<std::int32_t, kMaxUniqueClasses> valueInts1{};
  std::array<std::int32_t, kMaxUniqueClasses> valueInts2{};
  std::array<double, kMaxUniqueClasses> valueReals1{};
  std::array<double, kMaxUniqueClasses> valueReals2{};
  std::int32_t keyKind1 = kKeyText;
  std::int32_t keyKind2 = kKeyText;

  bool operator==(const RankSetting&) const = default;

  // Every field to its default; a polygon layer's record draws its ranges with brush 0.
  void SetDefaults(bool polygon);

  // The most classes the record's method holds: kMaxRangeClasses for class ranges,
  // kMaxUniqueClasses otherwise.
  static int CapacityOf(std::int32_t type) {
    return type == kByValueRanges ? kMaxRangeClasses : kMaxUniqueClasses;
  }

  // Decides how key (1 or 2) compares by its field number on the attribute table and fills
  // the numeric forms of the class values: on non-polygon layers fields 0, 10 and 11 are
  // integers and 12 (length) real; on polygon layers 0 and 10-13 integers and 14, 15 (area,
  // perimeter) real; every other field text.
  void PrepareKeyValues(int key, bool polygon);

  // The class range holding value: class i takes bounds[i+1] <= value < bounds[i], class 0
  // also bounds[0] itself; -1 above bounds[0], below bounds[count], for the no-number marker
  // and for a count outside 1-kMaxRangeClasses.
  int RangeClassOf(double value) const;

  // The class-range arrays styles, colors2 and styles2 take the record-wide style, color2
  // and style2, so that both methods read alike.
  void SpreadRangeStyles();

  bool IsTranslucent() const { return alpha < kOpaque; }

  // --- Work-file lines (RankWorkLines.cpp) ----------------------------------------------
  // The most fields each form is split into.
  static constexpr int kRank3MaxFields = 7100;
  static constexpr int kRank12MaxFields = 6100;
  static constexpr int kRankMaxFields = 40;

  // The "Rank3" line of the record up to and with its class data: key, "=", the legend
  // window's state and rectangle (legendPlace), the settings, the title, four reserved
  // zeros, then per class range its colour and upper boundary, the lowest boundary and the
  // unit, or per unique class colour, style, border colour, border style and the legend
  // name and two values with their line breaks escaped. Every field ends with a comma: the
  // document's two legend text styles follow.
  void PrintWorkLine(std::string& out, std::string_view key, const std::array<int, 5>& legendPlace) const;
  // Fill a newly constructed record from the split fields of a "Rank3", "Rank2" or "Rank1"
  // line, or of the oldest "Rank" line (its own fix-ups left to the caller). False, with the
  // record to be thrown away, when the line is too short for its class data or its class
  // count is negative or beyond the capacity of its method.
  bool ParseWorkLineV3(std::span<const std::string> fields);
  bool ParseWorkLineV2(std::span<const std::string> fields);
  bool ParseWorkLineV1(std::span<const std::string> fields);
  bool ParseWorkLineV0(std::span<const std::string> fields);

  // --- Settings file (RankSettingsFile.cpp) ---------------------------------------------
  // The text of the settings file (UTF-8, LF line ends): the header lines, with the border
  // lines only for polygon dialogs, then the rows of the method (the polygon row form of
  // unique values with polygon).
  std::string FormatSettingsText(bool polygon) const;
  // Reads the bytes of a settings file (CP932, any line ends) into the record, which is not
  // reset first. kResultSuccess, or kResultNoData when the bytes hold no record.
  ResultCode ReadSettingsBytes(std::span<const std::uint8_t> bytes);
  // The file of path read as ReadSettingsBytes; a file that cannot be read shows
  // ShowFileError 10, one without a record 17: false then.
  bool ReadSettingsFile(const std::string& path);
  // The save dialog, then the text written over the file chosen (CP932, CR LF); a file that
  // cannot be written shows ShowFileError 10. False when cancelled or not written.
  bool SaveSettingsFile(bool polygon) const;
  // The open dialog, then ReadSettingsFile; false when cancelled or not read.
  bool LoadSettingsFile();
};

// The two legend text styles in the seven-field work-file form (height, weight, italic,
// character set, face name, text colour, background colour), each field followed by a
// comma except the last.
std::string FormatRankLegendStyles(const FontInfo& title, const FontInfo& items);

