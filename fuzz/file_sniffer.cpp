// The file-kind sniffer on the first bytes of a file, alone and followed by the format
// drivers. The first byte chooses the file name's extension; the head is the rest. The path
// forms read the same bytes from a file.
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>

#include "common/FileKindSniffer.h"
#include "formats/FormatDriver.h"
#include "fuzz/support/FuzzSupport.h"

namespace {

constexpr const char* kExtensions[] = {".gen", ".vlt", ".shp", ".kml", ".gpx", ".xml", ".dxf", ".csv", ""};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzsupport::InstallQuietUi();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::string extension = kExtensions[data[0] % std::size(kExtensions)];
  const std::span<const std::uint8_t> head(data + 1, size - 1);
  SniffFileKindFromBytes(head, extension);
  SniffFileKindWithDrivers(head, extension);
  const auto path = fuzzsupport::WriteFuzzFile("sniffed" + extension, head);
  SniffFileKindOfFile(path.string());
  SniffFileKindOfFileWithDrivers(path.string());
  return 0;
}
