/*
 * Turns the texts typed in the scale dialogs into checked numbers, and a scale and resolution into
 * ground metres per pixel. The two checks read their fields in order and return at the first
 * refusal, so a result carries one message at most. Nothing is kept between calls.
 */
#include "furniture/ScaleSettings.h"

#include <cctype>
#include <cmath>
#include <cstdlib>

#include "common/Numbers.h"

namespace {

constexpr double kMillimetresPerInch = 25.4;

}  // namespace

int DialogIntValue(std::string_view text) {
  std::size_t b = 0;
  std::size_t e = text.size();
  while (b < e && (text[b] == ' ' || text[b] == '\t')) ++b;
  while (e > b && (text[e - 1] == ' ' || text[e - 1] == '\t')) --e;
  std::size_t i = b;
  if (i < e && (text[i] == '-' || text[i] == '+')) ++i;
  if (i == e) return 0;
  // Longer runs than an int holds are refused like other malformed texts.
  constexpr std::size_t kMaxDigits = 9;
  // The sign is not counted, so 999999999 passes and a run of ten digits reads as 0.
  if (e - i > kMaxDigits) return 0;
  for (std::size_t j = i; j < e; ++j) {
    // The cast keeps bytes above 0x7F from reaching isdigit as negative values, which is
    // undefined.
    if (!std::isdigit(static_cast<unsigned char>(text[j]))) return 0;
  }
  return static_cast<int>(std::strtol(std::string(text.substr(b, e - b)).c_str(), nullptr, 10));
}

int ComboScaleFromText(std::string_view text) {
  const double value = ParseNumber(text);
  // Tested before rounding, so that a huge value is not converted to an int it does not fit.
  if (value > kMaxScaleDenominator) return static_cast<int>(kMaxScaleDenominator);
  if (value < 1.0) return 1;
  return RoundToInt(value);
}

ScaleCheck CheckScaleSetting(std::string_view dpiText, std::string_view scaleText) {
  ScaleCheck check;
  check.dpi = DialogIntValue(dpiText);
  if (check.dpi < kMinScreenDpi || check.dpi > kMaxScreenDpi) {
    check.message = "DPIは、20以上300以下で指定して下さい。";
    return check;
  }
  const double value = ParseNumber(scaleText);
  if (value > kMaxScaleDenominator) {
    check.message = "縮尺は、370,000,000未満で指定して下さい。";
    return check;
  }
  check.scale = RoundToInt(value);
  if (check.scale <= 0) {
    check.message = "縮尺は、1以上で指定して下さい。";
    return check;
  }
  check.ok = true;
  return check;
}

ScaleCheck ComputeScreenDpi(std::string_view pixelsText, std::string_view millimetresText) {
  ScaleCheck check;
  const int pixels = DialogIntValue(pixelsText);
  if (pixels < kMinScreenPixels || pixels > kMaxScreenPixels) {
    check.message = "画面解像度は、800以上2560以下で指定して下さい。";
    return check;
  }
  const int millimetres = DialogIntValue(millimetresText);
  if (millimetres < kMinScreenMillimetres || millimetres > kMaxScreenMillimetres) {
    check.message = "画面サイズは、100以上2000以下で指定して下さい。";
    return check;
  }
  // The constant is a double, so nothing is cut before rounding: 1920 pixels on 480 mm give 101.6,
  // hence 102.
  check.dpi = RoundToInt(pixels * kMillimetresPerInch / millimetres);
  check.ok = true;
  return check;
}

double MetresPerScreenPixel(double denominator, int dpi) {
  if (dpi <= 0) return 0.0;
  // Inches become metres here: 1 : 25,000 at 100 dpi gives 6.35 m per pixel.
  return denominator * kMillimetresPerInch / 1000.0 / dpi;
}
