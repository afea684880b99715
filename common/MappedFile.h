// A file mapped read-only into memory, for the path wrappers of readers that take bytes:
// only the pages read are loaded, and a whole-file parse reads from the page cache without
// a copy. The bytes stay valid while the object lives.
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

  // How the reader walks the bytes: a whole-file parse reads ahead.
  enum class Access { kRandom, kSequential };

  // kResultSuccess (an empty file gives no bytes), or kResultCannotOpen.
  ResultCode Open(const std::filesystem::path& path, Access access = Access::kRandom);
  std::span<const std::uint8_t> Bytes() const { return {data_, size_}; }

 private:
  void Close();

  const std::uint8_t* data_ = nullptr;
  std::size_t size_ = 0;
};
