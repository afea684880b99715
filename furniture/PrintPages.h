// The grid of printed pages: how many pages a print extent takes at a scale on the current
// printer, and the transform that puts the whole map onto one large sheet of printer dots
// that the pages cut into pieces. The print settings dialog counts pages with it and
// chooses a scale when a print would run to too many pages.
#pragma once

#include <array>

#include "common/FPoint.h"
#include "common/VcCoord.h"
#include "furniture/PrinterDevice.h"

struct PageGrid {
  double pages = 1.0;       // columns x rows
  int columns = 1;
  int rows = 1;
  int printableWidth = 0;   // the printer's printable area, dots
  int printableHeight = 0;
  double mapWidth = 0.0;    // the whole map at the scale, dots
  double mapHeight = 0.0;
  VcTransform transform;    // world to the map's dots, origin at its top-left corner
};

// The grid of extent (display coordinates) at 1:scale on a printer of metrics, the margins
// (mm) less the printer's own. A scale of 0 or less gives 1 page and nothing else. Margins
// that leave no room on a page are taken as leaving one dot, so the count stays finite.
PageGrid ComputePageGrid(const PrinterMetrics& metrics, const Margins& margins, int scale,
                         const FRECT& extent);

// The page count on the current printer: 0 for a scale of 0, 1 without a printer.
double CountPrintPages(const PrinterDevice& printer, const Margins& margins, int scale,
                       const FRECT& extent);

// The scales the print dialogs list, smallest denominator first.
inline constexpr std::array<int, 13> kPrintScaleList = {
    1000,   2500,   5000,    10000,   25000,   50000,    100000,
    200000, 500000, 1000000, 2000000, 5000000, 10000000};
// Above this many pages a print at the current scale is not taken as meant.
inline constexpr double kTooManyPages = 100.0;
// The scale chosen instead gives fewer pages than this.
inline constexpr double kFewPages = 10.0;

// The scale to open the print settings with: scale itself, unless it gives more than
// kTooManyPages pages; then the first list scale giving fewer than kFewPages pages, or the
// list's last.
int ChooseOpeningPrintScale(const PrinterDevice& printer, const Margins& margins, int scale,
                            const FRECT& extent);
