// A file mapped read-only into memory, for the path wrappers of readers that take bytes
// but look only at a few places of a possibly large file (headers, directories): only the
// pages read are loaded. The bytes stay valid while the object lives.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>

#include "common/Messages.h"

class MappedFile {
 public:
  MappedFile() = default;
  ~MappedFile();
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;

  // kResultSuccess (an empty file gives no bytes), or kResultCannotOpen.
  ResultCode Open(const std::filesystem::path& path);
  std::span<const std::uint8_t> Bytes() const { return {data_, size_}; }

 private:
  void Close();

  const std::uint8_t* data_ = nullptr;
  std::size_t size_ = 0;
};
