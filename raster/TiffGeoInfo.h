// TiffGeoInfo: the georeferencing of a GeoTIFF as four corners, read from the first
// directory by the system's own tag walker, together with the size and strip lists that the
// elevation readers use. Corners are in the file's model coordinates (for the callers:
// degrees), in the order lower-left, upper-left, upper-right, lower-right; they come from a
// tie point at the first pixel's corner or centre with a pixel scale, or else from a model
// transformation matrix, and lie on the outer edges of the pixels also for a raster whose
// GeoKeys say its points are the pixels' centres (PixelIsPoint). The coordinate reference
// system is not looked at.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "common/FPoint.h"
#include "common/Messages.h"

struct TiffGeoInfo {
  // Single-valued tags; 0 when absent or not a single value.
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::int32_t samplesPerPixel = 0;
  std::int32_t rowsPerStrip = 0;
  std::vector<std::uint32_t> stripOffsets;
  std::vector<std::uint32_t> stripByteCounts;
  double pixelScaleX = 0.0;
  double pixelScaleY = 0.0;
  double tiePointX = 0.0;  // model point of the tie point
  double tiePointY = 0.0;
  bool pixelIsPoint = false;  // GTRasterTypeGeoKey 2: the model points are pixel centres
  std::array<FPOINT, 4> corners{};

  // Zeroes everything.
  void Clear() { *this = TiffGeoInfo{}; }
  // Releases the lists.
  void Free() {
    std::vector<std::uint32_t>().swap(stripOffsets);
    std::vector<std::uint32_t>().swap(stripByteCounts);
  }

  // kResultSuccess; kResultBadFormat when the bytes are not a TIFF, a directory or a tag's
  // values lie past the end, the two strip lists differ in length, or there is no usable
  // georeferencing (a tie point elsewhere than (0, 0) or (0.5, 0.5), a zero pixel scale,
  // neither tie point nor matrix).
  ResultCode Read(std::span<const std::uint8_t> bytes);
  // The same for a file; kResultCannotOpen when it cannot be opened.
  ResultCode Read(const std::string& path);
};
