// The whole content of a file as bytes, for the readers of formats, which parse bytes and
// leave opening files to thin wrappers like this one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "common/Messages.h"

class MappedFile;

// Reads the regular file at path into bytes (replaced). kResultCannotOpen when it cannot be
// opened or is not a regular file; kResultBadFormat when it is larger than maxBytes;
// kResultNoMemory when it does not fit in memory; kResultReadFailed when reading fails.
ResultCode LoadFileBytes(const std::string& path, std::vector<std::uint8_t>& bytes,
                         std::uint64_t maxBytes);

// The same into a string (replaced), for readers that keep the bytes as text.
ResultCode LoadFileText(const std::string& path, std::string& text, std::uint64_t maxBytes);

// A file's bytes for files of hundreds of megabytes (tables and shapes of millions of
// records): mapped from the page cache, so that they are neither copied nor cleared first;
// read into memory of its own where the file cannot be mapped. Valid while the object lives.
class FileBuffer {
 public:
  FileBuffer();
  ~FileBuffer();
  FileBuffer(FileBuffer&&) noexcept;
  FileBuffer& operator=(FileBuffer&&) noexcept;

  std::span<const std::uint8_t> Bytes() const { return {data_, size_}; }

 private:
  friend ResultCode LoadFileBuffer(const std::string& path, FileBuffer& buffer, std::uint64_t maxBytes);
  std::unique_ptr<MappedFile> mapped_;
  std::unique_ptr<std::uint8_t[]> read_;
  const std::uint8_t* data_ = nullptr;
  std::size_t size_ = 0;
};

// LoadFileBytes into a FileBuffer (emptied on failure).
ResultCode LoadFileBuffer(const std::string& path, FileBuffer& buffer, std::uint64_t maxBytes);

// The first bytes of the file, at most maxBytes (all of a shorter file). Results as
// LoadFileBytes, without the size refusal.
ResultCode LoadFileHead(const std::string& path, std::vector<std::uint8_t>& bytes,
                        std::size_t maxBytes);
