// Fuzz target of the KMZ reader: the bytes are one archive whose acceptable members are
// unpacked in memory; a member named doc.kml is read as KML too.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "formats/kml/KmlReader.h"
#include "formats/kml/Kmz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  KmzReport report;
  ReadKmz(std::span<const std::uint8_t>(data, size), [](const std::string& name, const std::string& bytes) {
    if (name != "doc.kml") return;
    KmlHandler handler;
    ReadKml(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), handler);
  }, report);
  return 0;
}
