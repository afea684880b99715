// Fuzz target of the KML reader: the bytes are one KML document read into placemark and
// overlay records.
#include <cstddef>
#include <cstdint>
#include <span>

#include "formats/kml/KmlReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  KmlHandler handler;
  ReadKml(std::span<const std::uint8_t>(data, size), handler);
  return 0;
}
