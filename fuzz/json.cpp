// Fuzz target of the JSON reader and the GeoJSON reader built on it: the bytes are one JSON
// text, parsed whole into a tree and read as a feature collection.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "common/Json.h"
#include "formats/geojson/GeoJsonReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  JsonNode root;
  ParseJson(root, std::string_view(reinterpret_cast<const char*>(data), size));
  formats::geojson::GeoJsonData collection;
  formats::geojson::Read(std::span<const std::uint8_t>(data, size), collection);
  return 0;
}
