// The own raster form: header and payload (PNG or JPEG) from memory, under a small pixel cap,
// and the header query through a file as the extension dispatch reaches it.
#include <cstddef>
#include <cstdint>
#include <span>

#include "fuzz/support/FuzzSupport.h"
#include "raster/Ras.h"

namespace {

constexpr std::uint64_t kFuzzMaxPixels = std::uint64_t{1} << 20;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzsupport::InstallQuietUi();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  Ras ras;
  if (ras.ReadOwnRaster(bytes, kFuzzMaxPixels) == kResultSuccess) {
    std::uint32_t sum = 0;
    for (std::uint8_t b : ras.Bitmap().Pixels()) sum += b;
    volatile std::uint32_t keep = sum;
    (void)keep;
  }
  const auto path = fuzzsupport::WriteFuzzFile("input.vlr", bytes);
  int width = 0, height = 0, bits = 0;
  Ras::ReadImageInfo(path.string(), &width, &height, &bits, nullptr);
  return 0;
}
