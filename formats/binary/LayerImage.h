// The layout of the binary layer file (.vlt) and of the object image that the clipboard
// carries: a header, the point, line, polygon and text records, then the attribute records.
// Little-endian, no padding. Versions 3 to 6 are read; version 5 is written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

// The first 18 bytes of every version; byte 18 is the version digit, byte 19 a NUL.
inline constexpr std::string_view kLayerImageMagic = "Vandrelok Binary v";
inline constexpr std::size_t kLayerImageVersionOffset = 18;
inline constexpr int kLayerImageVersionWritten = 5;
inline constexpr int kLayerImageOldestVersion = 3;
inline constexpr int kLayerImageNewestVersion = 6;

// The header's words start here: the size (versions 4 to 6; the flag word in version 3).
inline constexpr std::size_t kLayerImageSizeOffset = 20;
// The size field is a signed 32-bit word.
inline constexpr std::size_t kLayerImageMaxSize = 0x7fffffff;

// From version 5 on the header is 64 bytes with the text count and the attribute layout,
// and polygons carry their boundary colour and style (older ones take it from the fill).
inline constexpr int kLayerImageFullVersion = 5;
inline constexpr std::size_t kLayerImageHeaderSize = 64;     // versions 5 and 6
inline constexpr std::size_t kLayerImageOldHeaderSize = 48;  // versions 3 and 4
// The flag word value that states the size 2 bytes larger than the image.
inline constexpr std::int32_t kLayerImageSizePlusTwoFlag = 2;

// The flag byte of a version 5 text: bit 0 italic, bits 2-3 the horizontal and bits 4-5
// the vertical placement. Version 6 reads any bit as italic.
inline constexpr std::uint8_t kImageItalicBit = 0x01;
inline constexpr int kImageHorizontalShift = 2;
inline constexpr int kImageVerticalShift = 4;
inline constexpr std::uint8_t kImagePlacementMask = 0x03;
// Bytes after a version 6 text's placements that are not read.
inline constexpr std::size_t kImageTextV6Tail = 8;

inline constexpr std::size_t kImagePointSize = 28;
inline constexpr std::size_t kImageLineFixedSize = 16;        // + 16 per vertex
inline constexpr std::size_t kImagePolygonFixedSize = 44;     // + 4 per line and region
inline constexpr std::size_t kImageOldPolygonFixedSize = 36;  // versions 3 and 4
inline constexpr std::size_t kImageTextSize = 85;             // version 5
inline constexpr std::size_t kImageTextSizeV6 = 101;
// Version 6 texts keep their placements in two words after the flag byte.
inline constexpr int kLayerImagePlacementVersion = 6;
inline constexpr std::size_t kImageFaceNameSize = 32;
// The smallest attribute record: nine empty texts, nine NULs.
inline constexpr std::size_t kImageMinAttributeSize = 9;

// The attribute section is stored with every non-zero byte moved this many steps forward
// through the 255 non-zero byte values (255 follows 1), so that no text byte ever becomes a
// terminator and the reader restores every byte exactly. Zero bytes stay as they are.
inline constexpr int kAttributeByteShift = 53;

namespace formats::binary {

// A cheap test: the magic text and a version digit that the reader knows.
bool Identify(std::span<const std::uint8_t> bytes);

}  // namespace formats::binary

inline std::uint8_t ShiftAttributeByte(std::uint8_t b) {
  return b == 0 ? 0 : static_cast<std::uint8_t>((b - 1 + kAttributeByteShift) % 255 + 1);
}
inline std::uint8_t UnshiftAttributeByte(std::uint8_t b) {
  return b == 0 ? 0 : static_cast<std::uint8_t>((b - 1 + 255 - kAttributeByteShift) % 255 + 1);
}
