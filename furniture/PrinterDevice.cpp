/*
 * Converts page margins between printer dots and millimetres, taking off the strip that the
 * printer cannot reach.
 */
#include "furniture/PrinterDevice.h"

#include <algorithm>

#include "common/Numbers.h"

namespace {

constexpr double kMillimetresPerInch = 25.4;

}  // namespace

Margins UnprintableMargins(const PrinterMetrics& m) {
  // Zero margins here also avoid dividing by a resolution of 0.
  if (m.dpi <= 0) return {};
  const double mmPerDot = kMillimetresPerInch / m.dpi;
  Margins out{};
  out[kMarginTop] = m.offsetY * mmPerDot;
  out[kMarginBottom] = (m.paperHeight - m.printableHeight - m.offsetY) * mmPerDot;
  out[kMarginLeft] = m.offsetX * mmPerDot;
  out[kMarginRight] = (m.paperWidth - m.printableWidth - m.offsetX) * mmPerDot;
  for (double& v : out) v = std::max(0.0, v);
  return out;
}

std::array<int, 4> MarginsToDevice(const PrinterMetrics& m, const Margins& margins) {
  const Margins own = UnprintableMargins(m);
  std::array<int, 4> out{};
  for (std::size_t i = 0; i < out.size(); ++i) {
    // At 254 dpi, a 20 mm margin with 5 mm unprintable leaves 15 mm, which is 150 dots.
    out[i] = RoundToInt(m.dpi * std::max(0.0, margins[i] - own[i]) / kMillimetresPerInch);
  }
  return out;
}
