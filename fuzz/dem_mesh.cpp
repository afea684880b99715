// The digital-map mesh files from memory: the first byte chooses a 50 m mesh file (.mem) or
// a sheet-coded file of a small size the second and third bytes give (.lem, read as a 5 m
// sheet of the zone-9 sheet the name gives).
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
  if (size < 3) return 0;
  const std::span<const std::uint8_t> bytes(data + 3, size - 3);
  if ((data[0] & 1) == 0) {
    GsiDem dem(6);
    GsiDemMesh mesh(dem);
    if (mesh.ReadMeshFile(bytes, "input.mem") == kResultSuccess) mesh.ComputeShadeAngles(dem.Relief());
  } else {
    GsiDem dem(5);
    GsiDemMesh mesh(dem);
    const int width = 1 + data[1] % 32;
    const int height = 1 + data[2] % 32;
    if (mesh.ReadSheetMeshFile(bytes, "/fuzz/09LD352.lem", width, height, false) == kResultSuccess) {
      mesh.ComputeShadeAngles(dem.Relief());
      mesh.GetValuePlane(FPOINT{(mesh.Extent().xmin + mesh.Extent().xmax) / 2,
                                (mesh.Extent().ymin + mesh.Extent().ymax) / 2});
    }
  }
  return 0;
}
