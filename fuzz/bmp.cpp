// BMP files and packed bitmap blocks: the two headers alone, the whole file, and the same
// bytes taken as a packed block from outside (the clipboard's bitmap form). A bitmap that
// reads is turned into an image, probed and encoded again.
#include <cstddef>
#include <cstdint>
#include <vector>

#include <QImage>

#include "raster/CDib.h"
#include "fuzz/support/FuzzSupport.h"

namespace {

void Exercise(const CDib& dib) {
  if (dib.IsEmpty()) return;
  dib.GetPixelColor(0, 0);
  dib.GetPixelColor(dib.Width() - 1, dib.Height() - 1);
  dib.GetColor(dib.ColorCount() - 1);
  const QImage image = dib.CreateDeviceBitmap();
  std::vector<std::uint8_t> bytes;
  dib.EncodeBmp(bytes);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzsupport::InstallQuietUi();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  BmpInfo info;
  CDib::ReadBmpInfo(bytes, info);
  CDib file;
  if (file.ReadBmp(bytes) == kResultSuccess) Exercise(file);
  CDib block;
  block.Attach(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
  Exercise(block);
  return 0;
}
