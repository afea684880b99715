/*
 * Recognises a binary layer file by its magic text and version digit.
 */
#include "formats/binary/LayerImage.h"

#include <cstring>

namespace formats::binary {

bool Identify(std::span<const std::uint8_t> bytes) {
  if (bytes.size() <= kLayerImageVersionOffset) return false;
  if (std::memcmp(bytes.data(), kLayerImageMagic.data(), kLayerImageMagic.size()) != 0) {
    return false;
  }
  // A byte that is no digit lands outside 3 to 6.
  const int version = bytes[kLayerImageVersionOffset] - '0';
  return version >= kLayerImageOldestVersion && version <= kLayerImageNewestVersion;
}

}  // namespace formats::binary
