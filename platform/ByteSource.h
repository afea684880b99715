// ByteSource: bytes read in chunks, so that a reader can stream a file of any size through a
// fixed buffer, or be fed the same bytes from memory in a test or a fuzz target.
//
// FileByteSource reads a regular file with plain read(2); SpanByteSource hands out
// a span it does not own (the span must outlive the source).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace platform {

class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Copies up to capacity bytes into buffer and returns how many; 0 at the end of the
  // bytes, -1 when reading failed (the source stays failed).
  virtual std::ptrdiff_t Read(std::uint8_t* buffer, std::size_t capacity) = 0;
  // The total number of bytes when known, else 0. Only progress reports use it.
  virtual std::uint64_t SizeHint() const { return 0; }
};

class SpanByteSource final : public ByteSource {
 public:
  explicit SpanByteSource(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  std::ptrdiff_t Read(std::uint8_t* buffer, std::size_t capacity) override;
  std::uint64_t SizeHint() const override { return bytes_.size(); }

 private:
  std::span<const std::uint8_t> bytes_;
  std::size_t pos_ = 0;
};

class FileByteSource final : public ByteSource {
 public:
  FileByteSource() = default;
  ~FileByteSource() override;
  FileByteSource(const FileByteSource&) = delete;
  FileByteSource& operator=(const FileByteSource&) = delete;

  // Opens path (UTF-8) for reading. False, with nothing open, for anything but a readable
  // regular file (see platform/RegularFile.h).
  bool Open(const std::string& path);
  bool IsOpen() const { return fd_ >= 0; }
  std::ptrdiff_t Read(std::uint8_t* buffer, std::size_t capacity) override;
  std::uint64_t SizeHint() const override { return size_; }

 private:
  int fd_ = -1;
  std::uint64_t size_ = 0;
  bool failed_ = false;
};

}  // namespace platform
