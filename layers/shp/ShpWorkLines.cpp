/*
 * Converts the display settings of a shapefile background to and from the comma-separated values
 * of its work-file lines, and reads the fields after the path. Values are identified by position
 * alone, so the writer and the current reader must keep the same field order. The readers split
 * the line, check the field count, fill a local copy and assign the output only at the end, so a
 * refused line changes nothing. The older layout has its own reader, which works out its shifted
 * positions from the number of fields.
 */
#include "layers/shp/ShpWorkLines.h"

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
// Brush 7 becomes border style 1 and brush 8 becomes style 2.
constexpr int kOldBorderStyleOffset = 6;

// Colours are written as signed integers, so a value with the top bit set appears negative. The
// cast back restores it: 0xFFFFFFFF is written as -1 and read as 0xFFFFFFFF.
std::uint32_t ColourField(const std::vector<std::string>& f, int number) {
  return static_cast<std::uint32_t>(WorkIntField(f, number));
}

// Fields number .. number + 9 (as many as there are) into the label style.
void ReadLabelStyle(const std::vector<std::string>& f, int number, FontInfo& style) {
  // number counts from 1, as in WorkIntField, while f counts from 0. A line that ends early passes
  // on only the fields it has: 21 fields read from number 14 give 8 of the 10.
  const std::size_t first = static_cast<std::size_t>(number - 1);
  if (first >= f.size()) return;
  const std::size_t count = std::min<std::size_t>(f.size() - first, kLabelStyleFields);
  style.ParseSettingFields(std::span<const std::string>(f).subspan(first, count));
}

// Counts the fields up to one more than maxFields, so that a line with too many shows.
int SplitFields(std::string_view value, int maxFields, std::vector<std::string>& f) {
  // With a limit of 40, a line of 45 fields is counted as 41, which the callers refuse. Stopping
  // at the limit itself would make it look valid.
  return SplitCsvLine(value, maxFields + 1, f);
}

}  // namespace

std::string FormatShpDispValue(const DrawSetting& s) {
  std::string out;
  AppendWorkInt(out, s.layerFlags);
  AppendWorkInt(out, s.lineFlags);
  AppendWorkInt(out, s.pointFlags);
  AppendWorkInt(out, s.polygonFlags);
  AppendWorkInt(out, static_cast<std::int32_t>(s.lineColor));
  AppendWorkInt(out, s.lineStyle);
  AppendWorkInt(out, static_cast<std::int32_t>(s.pointColor));
  AppendWorkInt(out, s.pointMark);
  AppendWorkInt(out, static_cast<std::int32_t>(s.fillColor));
  AppendWorkInt(out, s.brush);
  AppendWorkInt(out, static_cast<std::int32_t>(s.borderColor));
  AppendWorkInt(out, s.borderStyle);
  AppendWorkInt(out, s.lineLabelColumn);
  AppendWorkInt(out, s.pointLabelColumn);
  AppendWorkInt(out, s.polygonLabelColumn);
  out += FormatTextStyleSetting(s.labelStyle);
  char tail[96];
  // The maximum goes before the minimum, as ParseShpDispValue reads them. Both are rounded to
  // whole numbers, so fractions do not survive saving.
  std::snprintf(tail, sizeof tail, ",%d,%.0f,%.0f", s.shapeRangeOn, s.shapeRangeMax, s.shapeRangeMin);
  out += tail;
  return out;
}

ResultCode ParseShpDispValue(std::string_view value, const DrawSetting& start, DrawSetting& out) {
  std::vector<std::string> f;
  const int n = SplitFields(value, kShpDispMaxFields, f);
  if (n < kShpDispMinFields || n > kShpDispMaxFields) return kResultBadFormat;
  // Starting from a copy keeps the current value of whatever the line does not hold, and lets
  // start and out be the same object.
  DrawSetting s = start;
  s.layerFlags = WorkIntField(f, 1);
  s.lineFlags = WorkIntField(f, 2);
  s.pointFlags = WorkIntField(f, 3);
  s.polygonFlags = WorkIntField(f, 4);
  s.lineColor = ColourField(f, 5);
  s.lineStyle = WorkIntField(f, 6);
  s.pointColor = ColourField(f, 7);
  s.pointMark = WorkIntField(f, 8);
  s.fillColor = ColourField(f, 9);
  s.brush = WorkIntField(f, 10);
  s.borderColor = ColourField(f, 11);
  s.borderStyle = WorkIntField(f, 12);
  s.lineLabelColumn = WorkIntField(f, 13);
  s.pointLabelColumn = WorkIntField(f, 14);
  s.polygonLabelColumn = WorkIntField(f, 15);
  ReadLabelStyle(f, 16, s.labelStyle);
  // The range is taken only when all three of its fields are present. WorkIntField counts from 1
  // and f[] from 0, so these are fields 26, 27 and 28; a line of 26 or 27 fields keeps the range
  // of start.
  if (n > 27) {
    s.shapeRangeOn = WorkIntField(f, 26);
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
  s.layerFlags = WorkIntField(f, 1);
  s.lineFlags = WorkIntField(f, 2);
  s.pointFlags = WorkIntField(f, 3);
  s.polygonFlags = WorkIntField(f, 4);
  s.lineColor = ColourField(f, 5);
  s.lineStyle = WorkIntField(f, 6);
  s.pointColor = ColourField(f, 7);
  // k is the field number of the fill colour. Below 22 fields there is no point mark and it stays
  // 8, so a line of 12 fields ends exactly with the polygon label column. From 22 on, the mark
  // takes field 8 and everything after it moves up by one.
  int k = 8;
  if (n >= kOldPointMarkFields) s.pointMark = WorkIntField(f, k++);
  s.fillColor = ColourField(f, k);
  s.brush = WorkIntField(f, k + 1);
  s.lineLabelColumn = WorkIntField(f, k + 2);
  s.pointLabelColumn = WorkIntField(f, k + 3);
  s.polygonLabelColumn = WorkIntField(f, k + 4);
  if (n > kOldLabelStyleAfter) ReadLabelStyle(f, k + 5, s.labelStyle);
  // This layout has no border fields, so for other brush codes the border stays as in start. The
  // brush code itself is kept as read.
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
  // One range check serves both fields, so a switch of 2 to 19 passes here and is refused below.
  if (!ParseWorkIntList(rest, maxCount, 0, kShpMaxPlaneZone, values)) return kResultBadFormat;
  ShpPathFields fields;
  std::size_t next = 0;
  // With plane set, "9,1" gives zone 9 and tokyo true, while "9" alone gives zone 9 and leaves
  // tokyo false. Without plane, a single "1" is the switch.
  if (plane && next < values.size()) fields.zone = values[next++];
  if (next < values.size()) {
    if (values[next] > 1) return kResultBadFormat;
    fields.tokyo = values[next] == 1;
  }
  out = fields;
  return kResultSuccess;
}

}  // namespace formats::shp
