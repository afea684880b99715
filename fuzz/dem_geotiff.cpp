// Elevation GeoTIFFs from memory: the first byte chooses the single-band GeoTIFF reader or
// the ASTER GDEM tile reader.
#include <cstddef>
#include <cstdint>
#include <span>

#include "fuzz/support/FuzzSupport.h"
#include "raster/GsiDem.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzsupport::InstallQuietUi();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::span<const std::uint8_t> bytes(data + 1, size - 1);
  const bool aster = (data[0] & 1) != 0;
  GsiDem dem(aster ? 11 : 12);
  GsiDemMesh mesh(dem);
  const ResultCode r = aster ? mesh.ReadAsterGdem(bytes, "input.tif", 0.0, 0.0) : mesh.ReadGeoTiff(bytes, "input.tif");
  if (r == kResultSuccess) {
    const FRECT& e = mesh.Extent();
    mesh.GetValue(FPOINT{(e.xmin + e.xmax) / 2, (e.ymin + e.ymax) / 2});
  }
  return 0;
}
