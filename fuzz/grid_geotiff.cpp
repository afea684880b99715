// The GeoTIFF form of the datum correction grids, cut into meshes when it reads.
#include <cstddef>
#include <cstdint>
#include <string>

#include "common/GridGeoTiff.h"
#include "fuzz/support/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzsupport::InstallQuietUi();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  if (!LooksLikeTiff(bytes)) return 0;
  GridNodes nodes;
  std::string detail;
  if (ReadGridGeoTiff(bytes, nodes, detail) == kResultSuccess) nodes.BuildGrid();
  return 0;
}
