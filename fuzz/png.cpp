// PNG: the header query and the decoder from memory (under a small pixel cap, so that a run
// stays within the fuzzer's memory). A decoded image is read back whole and written again,
// and what the writer makes must read again.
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
  ReadPngInfo(bytes, &width, &height, &bits, &resolution);
  Ras ras;
  if (ras.LoadPngFromMemory(bytes, nullptr, kFuzzMaxPixels) != kResultSuccess) return 0;
  const CDib& dib = ras.Bitmap();
  std::uint32_t sum = 0;
  for (std::uint8_t b : dib.Pixels()) sum += b;
  for (int i = 0; i < dib.ColorCount(); ++i) sum += dib.GetColor(i).red;
  volatile std::uint32_t keep = sum;
  (void)keep;
  std::vector<std::uint8_t> written;
  if (ras.EncodePng(written, 1) != kResultSuccess) std::abort();
  Ras again;
  if (again.LoadPngFromMemory(written) != kResultSuccess) std::abort();
  return 0;
}
