// The elevation-model XML from memory into the grid of a 10 m and of a 5 m background (the
// first byte chooses), then the classes and colours of the background made from it.
#include <cstddef>
#include <cstdint>
#include <memory>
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
  GsiDem dem((data[0] & 1) != 0 ? 1 : 2);
  auto mesh = std::make_unique<GsiDemMesh>(dem);
  if (mesh->ReadGsiXml(bytes, "input.xml") == kResultSuccess) {
    mesh->ComputeShadeAngles(dem.Relief());
    dem.makeDemRank(dem.Relief());
  }
  return 0;
}
