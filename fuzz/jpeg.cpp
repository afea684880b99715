// JPEG: the header query and the decoder from memory (under a small pixel cap). A decoded
// colour image is encoded again, and the encoder's stream must decode.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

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
  int width = 0, height = 0, bits = 0;
  std::string resolution;
  ReadJpegInfo(bytes, &width, &height, &bits, &resolution);
  Ras ras;
  if (ras.DecodeJpeg(bytes, kFuzzMaxPixels) != kResultSuccess) return 0;
  const CDib& dib = ras.Bitmap();
  std::uint32_t sum = 0;
  for (std::uint8_t b : dib.Pixels()) sum += b;
  volatile std::uint32_t keep = sum;
  (void)keep;
  if (dib.BitsPerPixel() != 24) return 0;
  std::vector<std::uint8_t> written;
  if (ras.EncodeJpeg(written, 75) != kResultSuccess) std::abort();
  Ras again;
  if (again.DecodeJpeg(written) != kResultSuccess) std::abort();
  return 0;
}
