// Exif blocks made by hand, byte by byte, for the cases no tool writes on request and for the
// seed corpus of the exif fuzz target (which must not depend on a tool's version).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace exifblocks {

// A TIFF block being built in one byte order.
struct TiffBuilder {
  explicit TiffBuilder(bool bigEndian);
  bool big;
  std::vector<std::uint8_t> b;
  void U16(std::uint16_t v);
  void U32(std::uint32_t v);
  void Entry(std::uint16_t tag, std::uint16_t type, std::uint32_t count, std::uint32_t value);
  // An entry whose value field holds the bytes themselves (at most four).
  void InlineEntry(std::uint16_t tag, std::uint16_t type, std::uint32_t count, std::vector<std::uint8_t> bytes);
  void Set32(std::size_t at, std::uint32_t v);
};

// SOI, the Exif APP1 holding tiff, the rest of jpeg after its SOI (or a bare scan segment and
// EOI when jpeg is empty).
std::vector<std::uint8_t> JpegWith(const std::vector<std::uint8_t>& tiff,
                                   const std::vector<std::uint8_t>& jpeg = {});

// A photo with every IFD the system reads: IFD0 (model, title, copyright), the Exif IFD
// (original date-time, maker note, an interoperability IFD with an out-of-line value), the
// GPS IFD (position, altitude below sea level, direction, time, date, Tokyo datum) and IFD1
// with the thumbnail, in the given byte order; picture is a whole JPEG whose segments follow
// the Exif block, thumbnail a JPEG put in IFD1.
std::vector<std::uint8_t> FullPhoto(bool bigEndian, const std::vector<std::uint8_t>& picture,
                                    const std::vector<std::uint8_t>& thumbnail);

// An APP1 segment holding an XMP packet with the title.
std::vector<std::uint8_t> XmpSegment(const std::string& title);

}  // namespace exifblocks
