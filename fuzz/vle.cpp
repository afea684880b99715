// The own elevation file from memory: the head's kind query, then the file read into the
// background its head names, prepared, classified and coloured.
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
  const std::span<const std::uint8_t> bytes(data, size);
  int kind = 0;
  if (ReadVleKind(bytes, kind) != kResultSuccess) return 0;
  GsiDem dem(kind);
  dem.LoadVle(bytes, "input.vle", false);
  return 0;
}
