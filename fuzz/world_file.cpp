// World files from memory: the six numbers read, the check every opener applies, and for a
// file that passes it the corners of an image whose size the first two bytes give, taken as
// degrees and, in the plane zone the third byte names, converted to degrees.
#include <cstddef>
#include <cstdint>
#include <span>

#include "fuzz/support/FuzzSupport.h"
#include "raster/ImagePositions.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzsupport::InstallQuietUi();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  const int width = data[0] * 64 + 1;
  const int height = data[1] * 64 + 1;
  const int zone = data[2] % 20;
  WorldFileValues values;
  if (ParseWorldFile(std::span<const std::uint8_t>(data + 3, size - 3), values) != kResultSuccess) return 0;
  if (CheckWorldFile(values, width, height) != kResultSuccess) return 0;
  ImageCorners corners = WorldFileCorners(values, width, height);
  AreGeographicCorners(corners);
  if (PlaneCornersToDegrees(corners, zone)) AreAllCornersGeographic(corners);
  return 0;
}
