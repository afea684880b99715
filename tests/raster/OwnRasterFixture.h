// Own raster files (.vlr) made for tests: the 80-byte header (level 7, 5 x 3 pixels, 24 bits,
// extent 139.5 35.25 139.75 35.5) and the payload at 80 for version '1', at 128 otherwise.
// sizeDelta is added to the stored file size.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

namespace rasterfixtures {

inline std::string Le32(std::int32_t v) {
  std::string s(4, '\0');
  for (int i = 0; i < 4; ++i) s[static_cast<std::size_t>(i)] = static_cast<char>((static_cast<std::uint32_t>(v) >> (8 * i)) & 0xFF);
  return s;
}

inline std::string LeDouble(double d) {
  std::uint64_t bits = 0;
  std::memcpy(&bits, &d, 8);
  std::string s(8, '\0');
  for (int i = 0; i < 8; ++i) s[static_cast<std::size_t>(i)] = static_cast<char>((bits >> (8 * i)) & 0xFF);
  return s;
}

inline std::string OwnRaster(char version, int format, const std::string& payload, int sizeDelta = 0) {
  std::string head = std::string("Vandrelok Image v") + version + "xx";
  const std::size_t offset = version == '1' ? 80 : 128;
  const auto size = static_cast<std::int32_t>(offset + payload.size()) + sizeDelta;
  head += Le32(size) + Le32(format) + Le32(7) + Le32(0) + Le32(5) + Le32(3) + Le32(24);
  head += LeDouble(139.5) + LeDouble(35.25) + LeDouble(139.75) + LeDouble(35.5);
  head.resize(offset, '\0');
  return head + payload;
}

}  // namespace rasterfixtures
