// Byte-order readers and writers of the TIFF walkers and the Exif reader and writer.
//
// The Get functions read from memory the caller has checked to hold the bytes. The Read
// functions take the next value from a ByteSource and answer false, leaving the position
// alone, when the bytes are not there. The Write functions append to a byte vector.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

std::uint16_t GetUInt16LE(const std::uint8_t* p);
std::uint16_t GetUInt16BE(const std::uint8_t* p);
std::uint32_t GetUInt32LE(const std::uint8_t* p);
std::uint32_t GetUInt32BE(const std::uint8_t* p);
double GetDoubleLE(const std::uint8_t* p);
double GetDoubleBE(const std::uint8_t* p);

// A position in a run of bytes.
struct ByteSource {
  std::span<const std::uint8_t> bytes;
  std::size_t pos = 0;

  std::size_t Remaining() const { return pos <= bytes.size() ? bytes.size() - pos : 0; }
  // Moves to offset; false (position unchanged) beyond the end.
  bool Seek(std::uint64_t offset);
};

bool ReadUInt16LE(ByteSource& in, std::uint16_t& value);
bool ReadUInt16BE(ByteSource& in, std::uint16_t& value);
bool ReadUInt32LE(ByteSource& in, std::uint32_t& value);
bool ReadUInt32BE(ByteSource& in, std::uint32_t& value);
bool ReadDoubleLE(ByteSource& in, double& value);
bool ReadDoubleBE(ByteSource& in, double& value);

void WriteUInt16LE(std::vector<std::uint8_t>& out, std::uint16_t value);
void WriteUInt32LE(std::vector<std::uint8_t>& out, std::uint32_t value);
void WriteUInt16BE(std::vector<std::uint8_t>& out, std::uint16_t value);
void WriteUInt32BE(std::vector<std::uint8_t>& out, std::uint32_t value);

// The readers of one byte order, chosen once per file.
struct ByteOrderReaders {
  bool bigEndian = false;

  std::uint16_t U16(const std::uint8_t* p) const { return bigEndian ? GetUInt16BE(p) : GetUInt16LE(p); }
  std::uint32_t U32(const std::uint8_t* p) const { return bigEndian ? GetUInt32BE(p) : GetUInt32LE(p); }
  double F64(const std::uint8_t* p) const { return bigEndian ? GetDoubleBE(p) : GetDoubleLE(p); }
  bool Read16(ByteSource& in, std::uint16_t& v) const {
    return bigEndian ? ReadUInt16BE(in, v) : ReadUInt16LE(in, v);
  }
  bool Read32(ByteSource& in, std::uint32_t& v) const {
    return bigEndian ? ReadUInt32BE(in, v) : ReadUInt32LE(in, v);
  }
  bool ReadF64(ByteSource& in, double& v) const {
    return bigEndian ? ReadDoubleBE(in, v) : ReadDoubleLE(in, v);
  }
};
