// The GeoTIFF grid form of the datum correction grids: one image of two 32-bit float
// samples per pixel in separate planes (latitude then longitude correction, arc-seconds,
// longitude positive east), tiled or in strips, any compression libtiff decodes. Pixels are
// the third-order mesh nodes: the pixel scale must be 45" x 30" and the tie point must put
// the pixels on mesh nodes (PixelIsPoint; for PixelIsArea the node is the pixel's centre).
// A pixel whose two corrections are both 0 is the sea and gives no node; so does a pixel
// holding a value that is not a finite number below kMaxCorrectionSeconds.
//
// Only the first image of the file is read.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "common/DatumGrids.h"
#include "common/Messages.h"

// Limits that a grid of Japan stays inside (TKY2JGD: 1833 x 2580 nodes; the whole country
// from 122 to 154 E and 20 to 46 N would be 2561 x 3121).
inline constexpr std::uint32_t kMaxGridSide = 8192;
inline constexpr std::uint64_t kMaxGridPixels = 8u << 20;
inline constexpr std::uint32_t kMaxGridBlockSide = 4096;

// Larger corrections are not corrections between the two datums.
inline constexpr float kMaxCorrectionSeconds = 1000.0f;

// True when bytes begin with a classic TIFF header (either byte order).
bool LooksLikeTiff(std::span<const std::uint8_t> bytes);

// Adds the nodes of the grid in bytes to nodes. kResultBadFormat with a short explanation
// in detail (and nodes unchanged) when bytes are not such a grid or are damaged.
ResultCode ReadGridGeoTiff(std::span<const std::uint8_t> bytes, GridNodes& nodes,
                           std::string& detail);
