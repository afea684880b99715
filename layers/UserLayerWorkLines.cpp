/*
 * Converts a layer's display settings and tooltip settings to comma-separated work-file values and
 * back. Fields are identified by position alone, so each Format function and its Parse counterpart
 * must keep the same order, and a new display field belongs at the end, where shorter lines simply
 * lack it. Both readers fill a local record and assign it to out as the last step, so a refused
 * line leaves the caller's settings as they were.
 */
#include "layers/UserLayerWorkLines.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <span>
#include <vector>

#include "common/CsvFields.h"
#include "common/Numbers.h"
#include "common/WorkFileSyntax.h"

namespace {

// number counts from 1, as in the field numbers of the readers, so field 35 is f[34]. The caller
// must have checked that the field exists.
double DoubleField(const std::vector<std::string>& f, int number) {
  return ReadDouble(f[static_cast<std::size_t>(number - 1)]);
}

// Rounds to a whole number and brings its own comma: 2500.4 is written as "2500,".
void AppendFixed0(std::string& out, double v) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.0f,", v);
  out += buffer;
}

}  // namespace

std::string FormatGenDispValue(const DrawSetting& s) {
  std::string out;
  AppendWorkInt(out, s.layerFlags);
  // The mask keeps the bits of value 1 and 8, so flags of 15 are stored as 9.
  AppendWorkInt(out, s.lineFlags & 9);  // vertex and direction marks follow the current tool
  AppendWorkInt(out, s.pointFlags);
  AppendWorkInt(out, s.polygonFlags);
  AppendWorkInt(out, s.lineLabelSource);
  AppendWorkInt(out, s.pointLabelSource);
  AppendWorkInt(out, s.polygonLabelSource);
  // Colours are unsigned but written as int; the reader casts them back to std::uint32_t.
  AppendWorkInt(out, static_cast<int>(s.lineColor));
  AppendWorkInt(out, s.lineStyle);
  AppendWorkInt(out, static_cast<int>(s.pointColor));
  AppendWorkInt(out, s.pointMark);
  AppendWorkInt(out, static_cast<int>(s.fillColor));
  AppendWorkInt(out, s.brush);
  // The style takes up fields 14 to 23, so textFlags after it is field 24.
  out += FormatTextStyleSetting(s.labelStyle);
  out += ',';
  AppendWorkInt(out, s.textFlags);
  AppendWorkInt(out, s.newTextVertical);
  AppendWorkInt(out, s.newTextSize);
  AppendWorkInt(out, static_cast<int>(s.borderColor));
  AppendWorkInt(out, s.borderStyle);
  AppendWorkInt(out, s.labelDataSource);
  AppendWorkInt(out, s.lineLabelColumn);
  AppendWorkInt(out, s.pointLabelColumn);
  AppendWorkInt(out, s.polygonLabelColumn);
  AppendWorkInt(out, s.shapeRangeOn);
  AppendWorkInt(out, s.labelRangeOn);
  AppendFixed0(out, s.shapeRangeMax);
  AppendFixed0(out, s.shapeRangeMin);
  AppendFixed0(out, s.labelRangeMax);
  AppendFixed0(out, s.labelRangeMin);
  WriteCsvField(out, s.attributeExpression);
  WriteCsvLastField(out, s.tableExpression);
  return out;
}

bool ParseGenDispValue(std::string_view value, const FontInfo& defaultLabelStyle,
                       DrawSetting& out) {
  std::vector<std::string> f;
  const int n = SplitCsvLine(value, kGenDispMaxFields, f);
  if (n <= 11) return false;
  DrawSetting s;
  // Whatever the line does not carry keeps these defaults, and the final assignment replaces the
  // whole of out, not just the fields read.
  s.SetDefaults();
  s.labelStyle = defaultLabelStyle;
  s.layerFlags = WorkIntField(f, 1);
  s.lineFlags = WorkIntField(f, 2);
  s.nodeFlags = 0;
  s.pointFlags = WorkIntField(f, 3);
  s.polygonFlags = WorkIntField(f, 4);
  s.lineLabelSource = WorkIntField(f, 5);
  s.pointLabelSource = WorkIntField(f, 6);
  s.polygonLabelSource = WorkIntField(f, 7);
  s.lineColor = static_cast<std::uint32_t>(WorkIntField(f, 8));
  s.lineStyle = WorkIntField(f, 9);
  s.pointColor = static_cast<std::uint32_t>(WorkIntField(f, 10));
  if (n >= 22) {
    s.pointMark = WorkIntField(f, 11);
    s.fillColor = static_cast<std::uint32_t>(WorkIntField(f, 12));
    s.brush = WorkIntField(f, 13);
    // Field 14 is index 13. A line of 22 fields passes nine style fields, one of 23 or more passes
    // ten, so textFlags in field 24 is never taken for part of the style.
    const std::size_t styleEnd = std::min<std::size_t>(static_cast<std::size_t>(n), 23);
    s.labelStyle.ParseSettingFields(std::span<const std::string>(f).subspan(13, styleEnd - 13));
  } else {
    // Here n is 12 to 21. This layout has no point mark, so the fill colour and brush stand one
    // field earlier and pointMark keeps its default.
    s.fillColor = static_cast<std::uint32_t>(WorkIntField(f, 11));
    if (n >= 12) s.brush = WorkIntField(f, 12);
  }
  // This and the following groups are read only if their last field is present. A line of 30
  // fields thus gets its border from fields 27 and 28, while labelDataSource and the label columns
  // keep their defaults although fields 29 and 30 exist.
  if (n > 25) {
    s.textFlags = WorkIntField(f, 24);
    s.newTextVertical = WorkIntField(f, 25);
    s.newTextSize = WorkIntField(f, 26);
  }
  if (n > 27) {
    s.borderColor = static_cast<std::uint32_t>(WorkIntField(f, 27));
    s.borderStyle = WorkIntField(f, 28);
  }
  if (n >= 32) {
    s.labelDataSource = WorkIntField(f, 29);
    s.lineLabelColumn = WorkIntField(f, 30);
    s.pointLabelColumn = WorkIntField(f, 31);
    s.polygonLabelColumn = WorkIntField(f, 32);
  }
  if (n > 37) {
    s.shapeRangeOn = WorkIntField(f, 33);
    s.labelRangeOn = WorkIntField(f, 34);
    s.shapeRangeMax = DoubleField(f, 35);
    s.shapeRangeMin = DoubleField(f, 36);
    s.labelRangeMax = DoubleField(f, 37);
    s.labelRangeMin = DoubleField(f, 38);
  }
  if (n >= 40) {
    s.SetAttributeExpression(f[38]);
    s.SetTableExpression(f[39]);
  }
  out = s;
  return true;
}

std::string FormatInfoToolTipValue(const TooltipSettings& settings) {
  std::string out;
  for (int i = 0; i < TooltipSettings::kRows; ++i) {
    // The comma goes before each pair but the first, so the value ends without one. The on switch
    // is not written; the reader derives it from the shown values.
    if (i > 0) out += ',';
    out += std::to_string(settings.shown[static_cast<std::size_t>(i)]);
    out += ',';
    out += std::to_string(settings.item[static_cast<std::size_t>(i)]);
  }
  return out;
}

bool ParseInfoToolTipValue(std::string_view value, TooltipSettings& out) {
  std::vector<std::string> f;
  const int n = SplitCsvLine(value, kInfoToolTipMaxFields, f);
  if (n < kInfoToolTipMinFields) return false;
  TooltipSettings s;
  s.on = 0;
  for (int i = 0; i < TooltipSettings::kRows; ++i) {
    const auto row = static_cast<std::size_t>(i);
    // Row 0 reads fields 1 and 2, row 6 fields 13 and 14, which is why fewer than 14 fields are
    // refused.
    s.shown[row] = WorkIntField(f, 2 * i + 1);
    const int item = WorkIntField(f, 2 * i + 2);
    s.item[row] = item < TooltipSettings::kNoItem ? TooltipSettings::kNoItem : item;
    if (s.shown[row] != 0) s.on = 1;
  }
  out = s;
  return true;
}
