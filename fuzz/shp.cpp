// Fuzz target of the shapefile's main file and index: the bytes as a main file walked
// without an index, then split in two (the first byte says where) as a main file and its
// index. A file that reads is written again and read back.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "formats/shp/ShpFile.h"

namespace {

void ReadAndWrite(std::span<const std::uint8_t> shp, std::span<const std::uint8_t> shx) {
  ShpContents contents;
  ShpReadReport report;
  if (formats::shp::Read(shp, shx, contents, report) != kResultSuccess) return;
  std::string outShp, outShx;
  const int plain = ShpPlainType(contents.shapeType);
  if (!formats::shp::Write(plain, contents.box, contents, outShp, outShx)) return;
  ShpContents again;
  formats::shp::Read(std::span(reinterpret_cast<const std::uint8_t*>(outShp.data()), outShp.size()),
                     std::span(reinterpret_cast<const std::uint8_t*>(outShx.data()), outShx.size()),
                     again, report);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  ReadAndWrite(bytes, {});
  if (size > 1) {
    const std::size_t cut = 1 + (static_cast<std::size_t>(data[0]) * (size - 1)) / 255;
    ReadAndWrite(bytes.subspan(1, cut - 1), bytes.subspan(cut));
  }
  return 0;
}
