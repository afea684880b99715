// Fuzz target of the projection-file reader: the bytes as a ".prj", and the texts the
// writers give for what was read.
#include <cstddef>
#include <cstdint>
#include <span>

#include "formats/prj/Prj.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  IdentifyPrj(bytes);
  PrjCoordinates read;
  if (ParsePrj(bytes, read) == kResultSuccess) {
    MakeGeographicPrj(read.datum);
    MakePlanePrj(read.datum, read.planeZone);
    MakeUtmPrj(read.datum, read.utmZone, 0.0);
  }
  return 0;
}
