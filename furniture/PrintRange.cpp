#include "furniture/PrintRange.h"

#include "common/MapScale.h"
#include "common/MercatorDisplay.h"
#include "common/WebMercator.h"

std::optional<FRECT> PrintRangeFromPaper(const PrinterDevice& printer, const Margins& margins,
                                         int scale, const FPOINT& centre) {
  if (!printer.Available() || scale <= 0) return std::nullopt;
  const PrinterMetrics m = printer.Metrics();
  if (m.dpi <= 0) return std::nullopt;
  const std::array<int, 4> d = MarginsToDevice(m, margins);
  const double latitude =
      ClampMercatorLat(MercatorDisplayFlag() ? MercatorYToLat(centre.y) : centre.y);
  double px = 0.0;
  double py = 0.0;
  ScaleToPixelsPerUnit(latitude, scale, m.dpi, px, py);
  const double width = m.printableWidth - d[kMarginLeft] - d[kMarginRight];
  const double height = m.printableHeight - d[kMarginTop] - d[kMarginBottom];
  if (!(px > 0.0) || !(py > 0.0) || width <= 0.0 || height <= 0.0) return std::nullopt;
  const double hw = width / px / 2.0;
  const double hh = height / py / 2.0;
  return FRECT{centre.x - hw, centre.y - hh, centre.x + hw, centre.y + hh};
}
