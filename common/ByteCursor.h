// Little-endian bytes: a reader that checks every read against what is left, and the
// appenders that write the same values. Binary formats and in-memory snapshots are read
// through ByteReader so that a count or size taken from the bytes can never carry a read
// past their end: every read answers false, leaving the position alone, when the bytes
// are not there.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

class ByteReader {
 public:
  explicit ByteReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  std::size_t Position() const { return pos_; }
  std::size_t Remaining() const { return bytes_.size() - pos_; }
  bool AtEnd() const { return pos_ == bytes_.size(); }
  // What is left, without moving.
  std::span<const std::uint8_t> Rest() const { return bytes_.subspan(pos_); }

  bool ReadI32(std::int32_t& value) {
    std::uint32_t u = 0;
    if (!ReadU32(u)) return false;
    value = static_cast<std::int32_t>(u);
    return true;
  }
  bool ReadU32(std::uint32_t& value) {
    if (Remaining() < 4) return false;
    const std::uint8_t* p = bytes_.data() + pos_;
    value = static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
            static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
    pos_ += 4;
    return true;
  }
  bool ReadU8(std::uint8_t& value) {
    if (Remaining() < 1) return false;
    value = bytes_[pos_++];
    return true;
  }
  bool ReadF64(double& value) {
    if (Remaining() < 8) return false;
    std::uint64_t u = 0;
    for (int i = 7; i >= 0; --i) u = u << 8 | bytes_[pos_ + static_cast<std::size_t>(i)];
    value = std::bit_cast<double>(u);
    pos_ += 8;
    return true;
  }
  // The next n bytes, without copying.
  bool ReadBytes(std::size_t n, std::span<const std::uint8_t>& out) {
    if (Remaining() < n) return false;
    out = bytes_.subspan(pos_, n);
    pos_ += n;
    return true;
  }
  bool Skip(std::size_t n) {
    if (Remaining() < n) return false;
    pos_ += n;
    return true;
  }

 private:
  std::span<const std::uint8_t> bytes_;
  std::size_t pos_ = 0;
};

inline void AppendU32(std::string& out, std::uint32_t value) {
  const char b[4] = {static_cast<char>(value), static_cast<char>(value >> 8),
                     static_cast<char>(value >> 16), static_cast<char>(value >> 24)};
  out.append(b, 4);
}
inline void AppendI32(std::string& out, std::int32_t value) {
  AppendU32(out, static_cast<std::uint32_t>(value));
}
inline void AppendF64(std::string& out, double value) {
  const std::uint64_t u = std::bit_cast<std::uint64_t>(value);
  AppendU32(out, static_cast<std::uint32_t>(u));
  AppendU32(out, static_cast<std::uint32_t>(u >> 32));
}

// The bytes of a std::string as the readers take them.
inline std::span<const std::uint8_t> AsBytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}
