// The parameter-file text form of the datum correction grids, cut into meshes when it reads.
#include <cstddef>
#include <cstdint>
#include <string>

#include "common/GridParFile.h"
#include "fuzz/support/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzsupport::InstallQuietUi();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  GridNodes nodes;
  std::string detail;
  if (ReadGridParFile({data, size}, nodes, detail) == kResultSuccess) nodes.BuildGrid();
  return 0;
}
