/*
 * Works out how many printer pages a map extent covers at a given scale. ComputePageGrid divides
 * the map's size in dots by the room inside the margins. CountPrintPages feeds it the printer's
 * metrics, and ChooseOpeningPrintScale repeats that count over the listed scales when the current
 * one takes too many pages.
 */
#include "furniture/PrintPages.h"

#include <algorithm>
#include <cmath>

#include "common/MapScale.h"
#include "common/MercatorDisplay.h"
#include "common/WebMercator.h"

PageGrid ComputePageGrid(const PrinterMetrics& m, const Margins& margins, int scale,
                         const FRECT& extent) {
  PageGrid g;
  if (scale <= 0) return g;
  const double centreY = (extent.ymin + extent.ymax) / 2.0;
  const bool mercator = MercatorDisplayFlag();
  const double latitude = ClampMercatorLat(mercator ? MercatorYToLat(centreY) : centreY);
  const std::array<int, 4> d = MarginsToDevice(m, margins);
  double px = 0.0;
  double py = 0.0;
  ScaleToPixelsPerUnit(latitude, scale, m.dpi, mercator, px, py);
  g.printableWidth = m.printableWidth;
  g.printableHeight = m.printableHeight;
  // Rounded to whole dots before the division, so that a residue such as 4000.0000001 dots over
  // pages of 2000 gives 2 columns and not 3.
  g.mapWidth = std::round(px * (extent.xmax - extent.xmin));
  g.mapHeight = std::round(py * (extent.ymax - extent.ymin));
  const double pageWidth = std::max(1, m.printableWidth - d[kMarginLeft] - d[kMarginRight]);
  const double pageHeight = std::max(1, m.printableHeight - d[kMarginTop] - d[kMarginBottom]);
  const double columns = std::max(1.0, std::ceil(g.mapWidth / pageWidth));
  const double rows = std::max(1.0, std::ceil(g.mapHeight / pageHeight));
  // Kept as a double, since the product can exceed int even when columns and rows each fit.
  g.pages = columns * rows;
  g.columns = static_cast<int>(std::min(columns, 2147483647.0));
  g.rows = static_cast<int>(std::min(rows, 2147483647.0));
  g.transform.scaleX = px;
  g.transform.scaleY = py;
  g.transform.offsetX = -px * extent.xmin;
  g.transform.offsetY = py * extent.ymax;
  g.transform.scaleDenominator = scale;
  g.transform.dpi = m.dpi;
  g.transform.webMercator = mercator;
  return g;
}

double CountPrintPages(const PrinterDevice& printer, const Margins& margins, int scale,
                       const FRECT& extent) {
  if (scale == 0) return 0.0;
  if (!printer.Available()) return 1.0;
  const PrinterMetrics m = printer.Metrics();
  if (m.dpi <= 0) return 1.0;
  return ComputePageGrid(m, margins, scale, extent).pages;
}

int ChooseOpeningPrintScale(const PrinterDevice& printer, const Margins& margins, int scale,
                            const FRECT& extent) {
  if (CountPrintPages(printer, margins, scale, extent) <= kTooManyPages) return scale;
  for (const int candidate : kPrintScaleList) {
    // The list runs from large maps to small ones, so the first hit is the largest listed map
    // under the limit: counts of 60, 12 and 3 pick the third.
    if (CountPrintPages(printer, margins, candidate, extent) < kFewPages) return candidate;
  }
  return kPrintScaleList.back();
}
