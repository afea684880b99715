/*
 * Turns the print settings into one comma-separated value and back, and checks what was typed in
 * the settings dialog. The writer and the reader depend on the same field order, so a change to
 * one needs the same change in the other. Ranges are converted between display coordinates and
 * longitude and latitude on the way.
 */
#include "furniture/PrintSetting.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "common/CsvFields.h"
#include "common/MercatorDisplay.h"
#include "common/Numbers.h"
#include "common/WebMercator.h"

namespace {

constexpr int kMaxFields = 16;

// The index counts from 1, and the caller must have checked that the field exists.
int IntField(const std::vector<std::string>& f, int oneBased) {
  return static_cast<int>(std::strtol(f[static_cast<std::size_t>(oneBased - 1)].c_str(), nullptr, 10));
}

double RealField(const std::vector<std::string>& f, int oneBased) {
  const double v = std::strtod(f[static_cast<std::size_t>(oneBased - 1)].c_str(), nullptr);
  // Infinity and NaN become 0, so they cannot enter the range or the margins.
  return std::isfinite(v) ? v : 0.0;
}

}  // namespace

std::string WritePrintEnvValue(const PrintSetting& s, const PaperChoice& paper) {
  FRECT r = s.range;
  if (MercatorDisplayFlag()) MercatorRectToLonLat(s.range, r);
  char text[512];
  // The fourth field is a constant 0, which the reader skips. Page numbers are not part of the
  // value.
  std::snprintf(text, sizeof text, "%d,%d,%d,%d,%.8f,%.8f,%.8f,%.8f,%.1f,%.1f,%.1f,%.1f,%d,%d",
                s.mode, s.scale, s.rangeShown, 0, r.xmin, r.ymin, r.xmax, r.ymax,
                s.margins[kMarginTop], s.margins[kMarginBottom], s.margins[kMarginLeft],
                s.margins[kMarginRight], paper.paperSize, paper.orientation);
  return text;
}

std::optional<PaperChoice> ReadPrintEnvValue(std::string_view value, PrintSetting& s) {
  std::vector<std::string> f;
  const int n = SplitCsvLine(value, kMaxFields, f);
  if (n < 2) return std::nullopt;
  const int mode = IntField(f, 1);
  // A mode outside 0 to 2, like a scale of 0 or less, leaves the setting as it was.
  if (mode >= 0 && mode <= 2) s.mode = mode;
  const int scale = IntField(f, 2);
  if (scale > 0) s.scale = scale;
  if (n >= 8) {
    s.rangeShown = IntField(f, 3);
    FRECT r{RealField(f, 5), RealField(f, 6), RealField(f, 7), RealField(f, 8)};
    if (MercatorDisplayFlag()) LonLatRectToMercator(FRECT(r), r);
    s.range = r;
  }
  if (n >= 12) {
    // Fields 9 to 12 follow the MarginSide order, so the loop index is also the side.
    for (int i = 0; i < 4; ++i) s.margins[static_cast<std::size_t>(i)] = RealField(f, 9 + i);
  }
  if (n >= 14) return PaperChoice{IntField(f, 13), IntField(f, 14)};
  return std::nullopt;
}

PrintCheck CheckPrintSettings(std::string_view scaleText, const std::array<std::string, 4>& marginTexts,
                              std::optional<std::pair<double, double>> printableMm) {
  // The first failed check returns its message. The scale is filled in only on success, while
  // margins read before a refusal stay in the result.
  PrintCheck c;
  const double scale = ParseNumber(scaleText);
  if (scale < kMinPrintScale) {
    c.message = "縮尺は100以上で指定して下さい。";
    c.scaleRefused = true;
    return c;
  }
  if (scale > kMaxPrintScale) {
    c.message = "縮尺は400,000,000以下で指定して下さい。";
    c.scaleRefused = true;
    return c;
  }
  for (std::size_t i = 0; i < 4; ++i) {
    c.margins[i] = ParseNumber(marginTexts[i]);
    if (c.margins[i] < 0.0) {
      c.message = "余白は 0 以上で指定して下さい。";
      return c;
    }
  }
  if (printableMm) {
    const auto [width, height] = *printableMm;
    // On a printable height of 277 mm, top and bottom margins adding up to 227 are refused, since
    // exactly 50 mm left is not enough.
    if (c.margins[kMarginTop] + c.margins[kMarginBottom] >= height - kMinPrintableLeft) {
      c.message = "上下余白が用紙サイズに対して大きすぎます。";
      return c;
    }
    if (c.margins[kMarginLeft] + c.margins[kMarginRight] >= width - kMinPrintableLeft) {
      c.message = "左右余白が用紙サイズに対して大きすぎます。";
      return c;
    }
  }
  // Rounding comes after the limits are checked, so the value fits an int.
  c.scale = RoundToInt(scale);
  c.ok = true;
  return c;
}
