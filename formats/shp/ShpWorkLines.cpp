/*
 * Turns the display settings of a shapefile layer into one comma-separated value and back, and
 * reads the short integer list that carries a plane zone and a datum flag. Two parsers cover the
 * current and the older field layout. Each splits the value, refuses it on its field count, fills
 * a copy of the caller's starting settings and assigns the output last, so a refused value leaves
 * the output untouched and fields the line lacks keep their starting values.
 */
#include "formats/shp/ShpWorkLines.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <span>
#include <vector>

#include "common/CsvFields.h"
#include "common/Numbers.h"
#include "common/WorkFileSyntax.h"

namespace formats::shp {

namespace {

// The label style takes this many fields in the settings order.
constexpr int kLabelStyleFields = 10;
// The older layout holds the point mark from this many fields on.
constexpr int kOldPointMarkFields = 22;
// ... and its label style when it holds more than this many.
constexpr int kOldLabelStyleAfter = 20;
// Brush codes of the older layout that meant a border in the fill colour.
constexpr int kOldBorderBrushFirst = 7;
constexpr int kOldBorderBrushLast = 8;
constexpr int kOldBorderStyleOffset = 6;

// The number is 1-based and is not checked here, so the caller's field count test has to cover it.
// A value beyond int32 is held at the limit instead of wrapping: 3000000000 becomes 2147483647.
int IntField(const std::vector<std::string>& f, int number) {
  const long long v = ReadLeadingInteger(f[static_cast<std::size_t>(number - 1)]);
  return static_cast<int>(std::clamp<long long>(v, INT32_MIN, INT32_MAX));
}

// Colours travel as signed int32 text: 0xFF000000 is written as -16777216, and the cast here
// restores the same bits. Written unsigned, it would hit the clamp in IntField and change.
std::uint32_t ColourField(const std::vector<std::string>& f, int number) {
  return static_cast<std::uint32_t>(IntField(f, number));
}

// Fields number .. number + 9 (as many as there are) into the label style.
void ReadLabelStyle(const std::vector<std::string>& f, int number, FontInfo& style) {
  // The early return also protects the unsigned subtraction below. With 20 fields and number 16,
  // first is 15 and the five fields left are passed on.
  const std::size_t first = static_cast<std::size_t>(number - 1);
  if (first >= f.size()) return;
  const std::size_t count = std::min<std::size_t>(f.size() - first, kLabelStyleFields);
  style.ParseSettingFields(std::span<const std::string>(f).subspan(first, count));
}

void AppendInt(std::string& out, long long v) {
  out += std::to_string(v);
  out += ',';
}

// Counts the fields up to one more than maxFields, so that a line with too many shows.
int SplitFields(std::string_view value, int maxFields, std::vector<std::string>& f) {
  return SplitCsvLine(value, maxFields + 1, f);
}

}  // namespace

// The order must match the field numbers in ParseShpDispValue. AppendInt leaves a trailing comma,
// so the label style follows directly, while the tail brings its own leading comma.
std::string FormatShpDispValue(const DrawSetting& s) {
  std::string out;
  AppendInt(out, s.layerFlags);
  AppendInt(out, s.lineFlags);
  AppendInt(out, s.pointFlags);
  AppendInt(out, s.polygonFlags);
  AppendInt(out, static_cast<std::int32_t>(s.lineColor));
  AppendInt(out, s.lineStyle);
  AppendInt(out, static_cast<std::int32_t>(s.pointColor));
  AppendInt(out, s.pointMark);
  AppendInt(out, static_cast<std::int32_t>(s.fillColor));
  AppendInt(out, s.brush);
  AppendInt(out, static_cast<std::int32_t>(s.borderColor));
  AppendInt(out, s.borderStyle);
  AppendInt(out, s.lineLabelColumn);
  AppendInt(out, s.pointLabelColumn);
  AppendInt(out, s.polygonLabelColumn);
  out += FormatTextStyleSetting(s.labelStyle);
  char tail[96];
  std::snprintf(tail, sizeof tail, ",%d,%.0f,%.0f", s.shapeRangeOn, s.shapeRangeMax, s.shapeRangeMin);
  out += tail;
  return out;
}

ResultCode ParseShpDispValue(std::string_view value, const DrawSetting& start, DrawSetting& out) {
  std::vector<std::string> f;
  const int n = SplitFields(value, kShpDispMaxFields, f);
  if (n < kShpDispMinFields || n > kShpDispMaxFields) return kResultBadFormat;
  DrawSetting s = start;
  s.layerFlags = IntField(f, 1);
  s.lineFlags = IntField(f, 2);
  s.pointFlags = IntField(f, 3);
  s.polygonFlags = IntField(f, 4);
  s.lineColor = ColourField(f, 5);
  s.lineStyle = IntField(f, 6);
  s.pointColor = ColourField(f, 7);
  s.pointMark = IntField(f, 8);
  s.fillColor = ColourField(f, 9);
  s.brush = IntField(f, 10);
  s.borderColor = ColourField(f, 11);
  s.borderStyle = IntField(f, 12);
  s.lineLabelColumn = IntField(f, 13);
  s.pointLabelColumn = IntField(f, 14);
  s.polygonLabelColumn = IntField(f, 15);
  ReadLabelStyle(f, 16, s.labelStyle);
  // The three range fields are taken together or not at all. Fields 27 and 28 are f[26] and f[27],
  // because the vector counts from 0.
  if (n > 27) {
    s.shapeRangeOn = IntField(f, 26);
    s.shapeRangeMax = ReadDouble(f[26]);
    s.shapeRangeMin = ReadDouble(f[27]);
  }
  out = s;
  return kResultSuccess;
}

ResultCode ParseShpDispOldValue(std::string_view value, const DrawSetting& start, DrawSetting& out) {
  std::vector<std::string> f;
  const int n = SplitFields(value, kShpDispMaxFields, f);
  if (n < kShpDispOldMinFields || n > kShpDispMaxFields) return kResultBadFormat;
  DrawSetting s = start;
  s.layerFlags = IntField(f, 1);
  s.lineFlags = IntField(f, 2);
  s.pointFlags = IntField(f, 3);
  s.polygonFlags = IntField(f, 4);
  s.lineColor = ColourField(f, 5);
  s.lineStyle = IntField(f, 6);
  s.pointColor = ColourField(f, 7);
  int k = 8;
  // With 22 fields the mark is field 8, the fill colour field 9 and the label style starts at 14;
  // with 21 there is no mark, and they move to 8 and 13.
  if (n >= kOldPointMarkFields) s.pointMark = IntField(f, k++);
  s.fillColor = ColourField(f, k);
  s.brush = IntField(f, k + 1);
  s.lineLabelColumn = IntField(f, k + 2);
  s.pointLabelColumn = IntField(f, k + 3);
  s.polygonLabelColumn = IntField(f, k + 4);
  if (n > kOldLabelStyleAfter) ReadLabelStyle(f, k + 5, s.labelStyle);
  // Brush 7 gives border style 1 and brush 8 gives 2; the brush code itself is kept.
  if (s.brush >= kOldBorderBrushFirst && s.brush <= kOldBorderBrushLast) {
    s.borderColor = s.fillColor;
    s.borderStyle = s.brush - kOldBorderStyleOffset;
  }
  out = s;
  return kResultSuccess;
}

ResultCode ParseShpPathFields(std::string_view rest, bool plane, ShpPathFields& out) {
  std::vector<int> values;
  const int maxCount = plane ? 2 : 1;
  if (!ParseWorkIntList(rest, maxCount, 0, kShpMaxPlaneZone, values)) return kResultBadFormat;
  ShpPathFields fields;
  std::size_t next = 0;
  if (plane && next < values.size()) fields.zone = values[next++];
  if (next < values.size()) {
    // The list is parsed with one upper limit, the largest zone, so the flag needs its own test.
    // For a plane path, 2 and 1 mean zone 2 with tokyo set; otherwise the single value is the
    // flag.
    if (values[next] > 1) return kResultBadFormat;
    fields.tokyo = values[next] == 1;
  }
  out = fields;
  return kResultSuccess;
}

}  // namespace formats::shp
