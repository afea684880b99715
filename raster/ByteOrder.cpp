/*
 * Assembles and splits integers byte by byte, so results depend neither on the host's byte order
 * nor on alignment. The public Read functions are instances of ReadWith, which pairs a value type
 * with its Get function, and the Write functions all go through Append. Doubles are built as
 * 64-bit patterns from two 32-bit halves.
 */
#include "raster/ByteOrder.h"

#include <bit>

// Bytes 34 12 (hex) give 0x1234.
std::uint16_t GetUInt16LE(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
std::uint16_t GetUInt16BE(const std::uint8_t* p) {
  return static_cast<std::uint16_t>((p[0] << 8) | p[1]);
}
std::uint32_t GetUInt32LE(const std::uint8_t* p) {
  // Each byte is widened before the shift; as a promoted signed int, a byte of 0x80 or more would
  // reach the sign bit when shifted by 24.
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
std::uint32_t GetUInt32BE(const std::uint8_t* p) {
  return (static_cast<std::uint32_t>(p[0]) << 24) | (static_cast<std::uint32_t>(p[1]) << 16) |
         (static_cast<std::uint32_t>(p[2]) << 8) | static_cast<std::uint32_t>(p[3]);
}
double GetDoubleLE(const std::uint8_t* p) {
  // The low half comes first here; GetDoubleBE takes the high half first.
  const std::uint64_t v = GetUInt32LE(p) | (static_cast<std::uint64_t>(GetUInt32LE(p + 4)) << 32);
  return std::bit_cast<double>(v);
}
double GetDoubleBE(const std::uint8_t* p) {
  const std::uint64_t v = (static_cast<std::uint64_t>(GetUInt32BE(p)) << 32) | GetUInt32BE(p + 4);
  return std::bit_cast<double>(v);
}

bool ByteSource::Seek(std::uint64_t offset) {
  // An offset equal to the size is accepted and leaves nothing to read.
  if (offset > bytes.size()) return false;
  pos = static_cast<std::size_t>(offset);
  return true;
}

namespace {

template <typename T, T (*Get)(const std::uint8_t*)>
bool ReadWith(ByteSource& in, T& value) {
  // Checked before anything is touched, so a failure changes neither value nor position.
  if (in.Remaining() < sizeof(T)) return false;
  value = Get(in.bytes.data() + in.pos);
  in.pos += sizeof(T);
  return true;
}

void Append(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes, bool bigEndian) {
  for (int i = 0; i < bytes; ++i) {
    // For four bytes the shifts run 24, 16, 8, 0 big-endian and 0, 8, 16, 24 little-endian.
    const int shift = bigEndian ? 8 * (bytes - 1 - i) : 8 * i;
    out.push_back(static_cast<std::uint8_t>(value >> shift));
  }
}

}  // namespace

bool ReadUInt16LE(ByteSource& in, std::uint16_t& v) { return ReadWith<std::uint16_t, GetUInt16LE>(in, v); }
bool ReadUInt16BE(ByteSource& in, std::uint16_t& v) { return ReadWith<std::uint16_t, GetUInt16BE>(in, v); }
bool ReadUInt32LE(ByteSource& in, std::uint32_t& v) { return ReadWith<std::uint32_t, GetUInt32LE>(in, v); }
bool ReadUInt32BE(ByteSource& in, std::uint32_t& v) { return ReadWith<std::uint32_t, GetUInt32BE>(in, v); }
bool ReadDoubleLE(ByteSource& in, double& v) { return ReadWith<double, GetDoubleLE>(in, v); }
bool ReadDoubleBE(ByteSource& in, double& v) { return ReadWith<double, GetDoubleBE>(in, v); }

void WriteUInt16LE(std::vector<std::uint8_t>& out, std::uint16_t v) { Append(out, v, 2, false); }
void WriteUInt32LE(std::vector<std::uint8_t>& out, std::uint32_t v) { Append(out, v, 4, false); }
void WriteUInt16BE(std::vector<std::uint8_t>& out, std::uint16_t v) { Append(out, v, 2, true); }
void WriteUInt32BE(std::vector<std::uint8_t>& out, std::uint32_t v) { Append(out, v, 4, true); }
