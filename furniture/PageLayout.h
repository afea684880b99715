// The layout of printed pages and images: where the map lands on a page in each print mode,
// the bands a composed page is drawn in, the page-number text, and the index map of the
// pages printed by scale. Pure arithmetic on device units (printer dots or image pixels);
// the view does the drawing.
//
// Margins are device margins from the printable area's edges, by MarginSide.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "common/FPoint.h"
#include "common/Messages.h"
#include "common/VcCoord.h"
#include "furniture/PrintPages.h"

namespace platform {
class Dc;
}

using DeviceMargins = std::array<int, 4>;

// Where the map lies on one page or image.
struct PagePlacement {
  RECT map{};          // the page map rectangle: the whole map (mode 1: of all pages)
  RECT clip{};         // the part of it on this page
  VcTransform transform;
};

// Mode 0: the whole extent as large as the printable width x height allows less the
// margins, centred on the side with room to spare. aspect is the ground's width-to-height
// factor at the extent's centre (1 for plane coordinates).
PagePlacement LayoutOnePage(int width, int height, const DeviceMargins& margins, const FRECT& extent,
                            double aspect);

// Mode 1, page (1-based) of grid, on a printable area of width x height dots. Several pages
// run left to right, then top to bottom, each showing its piece of one large map; a single
// page is centred but never inside the margins.
PagePlacement LayoutByScale(const PageGrid& grid, const DeviceMargins& margins, int width, int height,
                            int page);

// Mode 2: the hard copy of pictureWidth x pictureHeight fitted into the page less the
// margins, keeping its shape; an empty rectangle for an empty picture.
RECT LayoutHardCopy(int pictureWidth, int pictureHeight, int width, int height,
                    const DeviceMargins& margins);

// "page/count" under a page printed by scale.
std::string PageNumberText(int page, double count);

// Composed pages are drawn through bitmaps of about this many bytes each.
inline constexpr double kBandBytes = 33554432.0;  // 2^25
// The screen's colour depth, by which a band's bytes are counted.
inline constexpr int kScreenBitsPerPixel = 32;

// The horizontal bands of a page map rectangle: about kBandBytes each at bitsPerPixel
// (the count to the nearest integer; a rectangle below half of that is one band). Each band
// is a page rectangle as wide as map; the last takes the rest of the height.
std::vector<RECT> PageBands(const RECT& map, int bitsPerPixel);

// Draws a page map rectangle band by band: each band is a white bitmap that draw paints
// (it gets the band's page rectangle; the band bitmap's (0, 0) is the band's top-left),
// then copied onto target at its place, one to one. No bitmap larger than one band is
// ever made. False when a band's bitmap could not be made (the rest is not drawn).
bool ComposeInBands(platform::Dc& target, const RECT& map, int bitsPerPixel,
                    const std::function<void(platform::Dc& band, const RECT& bandRect)>& draw);

// The frame of one printed page in longitude and latitude, collected while printing by
// scale for the index map.
// Writes the index map of frames: a Generate polygon file at path (one polygon per page,
// its id the page's number, centre then five corners) and its attribute CSV beside it with
// the extension ".csv" (title = page number, grey display, red border). Both are replaced
// only after complete writes.
ResultCode WriteIndexMap(const std::string& path, const std::vector<FRECT>& frames);

// The path of the index map's attribute CSV: path with its extension replaced by ".csv".
std::string IndexMapCsvPath(const std::string& path);
