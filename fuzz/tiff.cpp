// Fuzz target of the TIFF readers: the decoder (under a small pixel cap, so that a run stays
// within the fuzzer's memory), the header query and the GeoTIFF tag reader, all on the same
// bytes. A decoded image is read back whole, so that a pixel left uninitialised or a block
// shorter than its header says shows up under the sanitizers.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "platform/UiServices.h"
#include "raster/Ras.h"
#include "raster/TiffGeoInfo.h"
#include "raster/TiffInfo.h"

namespace {

constexpr std::uint64_t kFuzzMaxPixels = std::uint64_t{1} << 22;

// The "too large" message goes to a recorder instead of a dialog.
platform::RecordingUiServices& Recorder() {
  static platform::RecordingUiServices* ui = [] {
    auto* recorder = new platform::RecordingUiServices;
    platform::SetUiServices(recorder);
    return recorder;
  }();
  return *ui;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Recorder().Clear();
  const std::span<const std::uint8_t> bytes(data, size);

  Ras ras;
  if (ras.ReadTiff(bytes, kFuzzMaxPixels) == kResultSuccess) {
    const CDib& dib = ras.Bitmap();
    std::uint32_t sum = 0;
    for (std::uint8_t b : dib.Pixels()) sum += b;
    for (int i = 0; i < dib.ColorCount(); ++i) sum += dib.GetColor(i).red;
    sum += dib.GetPixelColor(dib.Width() - 1, dib.Height() - 1);
    volatile std::uint32_t keep = sum;
    (void)keep;
  }

  int width = 0, height = 0, bits = 0;
  std::string resolution;
  ReadTiffInfo(bytes, width, height, bits, resolution);

  TiffGeoInfo geo;
  geo.Read(bytes);
  return 0;
}
