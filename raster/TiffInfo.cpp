/*
 * Walks the first directory of a TIFF held in memory, or mapped from a path, and gathers size, bit
 * depth and resolution text without touching the pixel data. The first four bytes choose the byte
 * order, and the ByteOrderReaders set from them decode the later numbers. The directory loop
 * collects raw values in locals; the range checks and the writes to the caller's variables come
 * after it, so a failed read leaves those variables as they were. The path version adds the
 * mapping and its own failure code.
 */
#include "raster/TiffInfo.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "common/MappedFile.h"
#include "raster/ByteOrder.h"

namespace {

constexpr std::uint16_t kTagImageWidth = 256;
constexpr std::uint16_t kTagImageLength = 257;
constexpr std::uint16_t kTagBitsPerSample = 258;
constexpr std::uint16_t kTagSamplesPerPixel = 277;
constexpr std::uint16_t kTagXResolution = 282;
constexpr std::uint16_t kTagYResolution = 283;
constexpr std::uint16_t kTagResolutionUnit = 296;
constexpr std::uint16_t kTypeShort = 3;
constexpr std::uint16_t kTypeRational = 5;
constexpr std::uint16_t kUnitInch = 2;
constexpr std::uint16_t kUnitCentimetre = 3;
constexpr std::size_t kHeaderBytes = 8;
constexpr std::size_t kEntryBytes = 12;

// The value of a SHORT entry of count 1 or 2 sits in the first bytes of its value field;
// everything else is read as a 32-bit value or offset.
std::uint32_t EntryValue(const ByteOrderReaders& order, std::uint16_t type, std::uint32_t count,
                         const std::uint8_t* field) {
  // A big-endian field 00 08 00 00 holds the SHORT 8; read as 32 bits it would come out as 524288.
  // For count 2 this gives only the first value.
  if (type == kTypeShort && (count == 1 || count == 2)) return order.U16(field);
  return order.U32(field);
}

// numerator / denominator of the RATIONAL at offset; 0 when it lies past the end or the
// denominator is 0.
double ReadRational(const ByteOrderReaders& order, std::span<const std::uint8_t> bytes,
                    std::uint32_t offset) {
  // The offset is compared first so that the unsigned subtraction cannot wrap. With 100 bytes,
  // offset 96 leaves 4, too few for the two 32-bit halves.
  if (offset > bytes.size() || bytes.size() - offset < 8) return 0.0;
  const std::uint32_t num = order.U32(bytes.data() + offset);
  const std::uint32_t den = order.U32(bytes.data() + offset + 4);
  return den == 0 ? 0.0 : static_cast<double>(num) / den;
}

std::string FormatResolution(double r, std::uint16_t unit) {
  char text[64];
  std::snprintf(text, sizeof text, r == std::floor(r) ? "%.0f" : "%.3f", r);
  std::string out = text;
  if (unit == kUnitInch) out += "dpi";
  if (unit == kUnitCentimetre) out += "dots/cm";
  return out;
}

}  // namespace

ResultCode ReadTiffInfo(std::span<const std::uint8_t> bytes, int& width, int& height,
                        int& bitsPerPixel, std::string& resolution) {
  if (bytes.size() < kHeaderBytes) return kResultDecoderFailed;
  ByteOrderReaders order;
  const std::uint8_t* b = bytes.data();
  if (b[0] == 0x49 && b[1] == 0x49 && b[2] == 0x2A && b[3] == 0x00) {
    order.bigEndian = false;
  } else if (b[0] == 0x4D && b[1] == 0x4D && b[2] == 0x00 && b[3] == 0x2A) {
    order.bigEndian = true;
  } else {
    return kResultDecoderFailed;
  }
  // A header whose directory follows at once and one that points elsewhere read alike.
  ByteSource in{bytes, 0};
  std::uint16_t count = 0;
  if (!in.Seek(order.U32(b + 4)) || !order.Read16(in, count)) return kResultDecoderFailed;

  // 64 bits keep a long sum of 16-bit values from wrapping before the check against the int range.
  // samples starts at 1, the value for a file without that tag.
  std::uint64_t w = 0, h = 0, bits = 0, samples = 1;
  bool bitsGiven = false;
  double xres = 0.0, yres = 0.0;
  std::uint16_t unit = 0;
  // A directory cut short ends the loop after the last whole entry, and what was gathered up to
  // there is still used.
  for (std::uint32_t i = 0; i < count && in.Remaining() >= kEntryBytes; ++i) {
    const std::uint8_t* e = bytes.data() + in.pos;
    in.pos += kEntryBytes;
    const std::uint16_t tag = order.U16(e);
    const std::uint16_t type = order.U16(e + 2);
    const std::uint32_t n = order.U32(e + 4);
    const std::uint8_t* field = e + 8;
    const std::uint32_t value = EntryValue(order, type, n, field);
    switch (tag) {
      case kTagImageWidth: w = value; break;
      case kTagImageLength: h = value; break;
      case kTagSamplesPerPixel: samples = value; break;
      case kTagBitsPerSample:
        if (type != kTypeShort) break;
        bitsGiven = true;
        if (n == 1) {
          bits = order.U16(field);
        } else if (n == 2) {
          // Two SHORTs still fit in the four-byte field, so 8 and 8 give 16 without following an
          // offset.
          bits = std::uint64_t{order.U16(field)} + order.U16(field + 2);
        } else {
          // Summed over the values that lie inside the bytes.
          bits = 0;
          std::uint64_t at = value;
          for (std::uint32_t k = 0; k < n && at + 2 <= bytes.size(); ++k, at += 2) {
            bits += order.U16(bytes.data() + at);
          }
        }
        break;
      case kTagXResolution:
        if (type == kTypeRational) xres = ReadRational(order, bytes, value);
        break;
      case kTagYResolution:
        if (type == kTypeRational) yres = ReadRational(order, bytes, value);
        break;
      case kTagResolutionUnit: unit = static_cast<std::uint16_t>(value); break;
      default: break;
    }
  }
  // Without the tag every sample has the TIFF default of one bit (bilevel images often
  // leave it out).
  if (!bitsGiven) bits = samples;
  constexpr std::uint64_t kIntMax = std::numeric_limits<int>::max();
  if (w == 0 || h == 0 || bits == 0 || w > kIntMax || h > kIntMax || bits > kIntMax) {
    return kResultDecoderFailed;
  }
  width = static_cast<int>(w);
  height = static_cast<int>(h);
  bitsPerPixel = static_cast<int>(bits);
  // A missing or unreadable resolution is 0 and loses to the other: 0 and 300 with the inch unit
  // give "300dpi".
  resolution = FormatResolution(std::max(xres, yres), unit);
  return kResultSuccess;
}

ResultCode ReadTiffInfo(const std::string& path, int& width, int& height, int& bitsPerPixel,
                        std::string& resolution) {
  MappedFile file;
  if (file.Open(path) != kResultSuccess) return kResultCannotOpen;
  return ReadTiffInfo(file.Bytes(), width, height, bitsPerPixel, resolution);
}
