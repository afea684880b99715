// The print range: the part of the map that printing and the print image use. This part
// holds the range made from the paper: the world rectangle that one printable page covers at
// a scale, centred on a point of the map.
#pragma once

#include <optional>

#include "common/FPoint.h"
#include "furniture/PrinterDevice.h"

// The range that fills the printable area less the margins (mm) at 1 : scale, centred on
// centre (world coordinates of the display: degrees, or Web Mercator metres). None without a
// printer or when the margins leave no page.
std::optional<FRECT> PrintRangeFromPaper(const PrinterDevice& printer, const Margins& margins,
                                         int scale, const FPOINT& centre);
