#include "layers/UserLayerWorkLines.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <span>
#include <vector>

#include "common/CsvFields.h"
#include "common/Numbers.h"

namespace {

int IntField(const std::vector<std::string>& f, int number) {
  const long long v = ReadLeadingInteger(f[static_cast<std::size_t>(number - 1)]);
  if (v < INT32_MIN) return INT32_MIN;
  if (v > INT32_MAX) return INT32_MAX;
  return static_cast<int>(v);
}

double DoubleField(const std::vector<std::string>& f, int number) {
  return ReadDouble(f[static_cast<std::size_t>(number - 1)]);
}

void AppendInt(std::string& out, long long v) {
  out += std::to_string(v);
  out += ',';
}

void AppendFixed0(std::string& out, double v) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.0f,", v);
  out += buffer;
}

}  // namespace

std::string FormatGenDispValue(const DrawSetting& s) {
  std::string out;
  AppendInt(out, s.layerFlags);
  AppendInt(out, s.lineFlags & 9);  // vertex and direction marks follow the current tool
  AppendInt(out, s.pointFlags);
  AppendInt(out, s.polygonFlags);
  AppendInt(out, s.lineLabelSource);
  AppendInt(out, s.pointLabelSource);
  AppendInt(out, s.polygonLabelSource);
  AppendInt(out, static_cast<int>(s.lineColor));
  AppendInt(out, s.lineStyle);
  AppendInt(out, static_cast<int>(s.pointColor));
  AppendInt(out, s.pointMark);
  AppendInt(out, static_cast<int>(s.fillColor));
  AppendInt(out, s.brush);
  out += FormatTextStyleSetting(s.labelStyle);
  out += ',';
  AppendInt(out, s.textFlags);
  AppendInt(out, s.newTextVertical);
  AppendInt(out, s.newTextSize);
  AppendInt(out, static_cast<int>(s.borderColor));
  AppendInt(out, s.borderStyle);
  AppendInt(out, s.labelDataSource);
  AppendInt(out, s.lineLabelColumn);
  AppendInt(out, s.pointLabelColumn);
  AppendInt(out, s.polygonLabelColumn);
  AppendInt(out, s.shapeRangeOn);
  AppendInt(out, s.labelRangeOn);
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
  s.SetDefaults();
  s.labelStyle = defaultLabelStyle;
  s.layerFlags = IntField(f, 1);
  s.lineFlags = IntField(f, 2);
  s.nodeFlags = 0;
  s.pointFlags = IntField(f, 3);
  s.polygonFlags = IntField(f, 4);
  s.lineLabelSource = IntField(f, 5);
  s.pointLabelSource = IntField(f, 6);
  s.polygonLabelSource = IntField(f, 7);
  s.lineColor = static_cast<std::uint32_t>(IntField(f, 8));
  s.lineStyle = IntField(f, 9);
  s.pointColor = static_cast<std::uint32_t>(IntField(f, 10));
  if (n >= 22) {
    s.pointMark = IntField(f, 11);
    s.fillColor = static_cast<std::uint32_t>(IntField(f, 12));
    s.brush = IntField(f, 13);
    const std::size_t styleEnd = std::min<std::size_t>(static_cast<std::size_t>(n), 23);
    s.labelStyle.ParseSettingFields(std::span<const std::string>(f).subspan(13, styleEnd - 13));
  } else {
    s.fillColor = static_cast<std::uint32_t>(IntField(f, 11));
    if (n >= 12) s.brush = IntField(f, 12);
  }
  if (n > 25) {
    s.textFlags = IntField(f, 24);
    s.newTextVertical = IntField(f, 25);
    s.newTextSize = IntField(f, 26);
  }
  if (n > 27) {
    s.borderColor = static_cast<std::uint32_t>(IntField(f, 27));
    s.borderStyle = IntField(f, 28);
  }
  if (n >= 32) {
    s.labelDataSource = IntField(f, 29);
    s.lineLabelColumn = IntField(f, 30);
    s.pointLabelColumn = IntField(f, 31);
    s.polygonLabelColumn = IntField(f, 32);
  }
  if (n > 37) {
    s.shapeRangeOn = IntField(f, 33);
    s.labelRangeOn = IntField(f, 34);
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
    s.shown[row] = IntField(f, 2 * i + 1);
    const int item = IntField(f, 2 * i + 2);
    s.item[row] = item < TooltipSettings::kNoItem ? TooltipSettings::kNoItem : item;
    if (s.shown[row] != 0) s.on = 1;
  }
  out = s;
  return true;
}
