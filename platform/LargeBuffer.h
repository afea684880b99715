// LargeBuffer: anonymous memory for big arrays that fill gradually (the points of a large
// base-map sheet). Pages are given only as they are first written, and the system is asked
// for huge pages where it offers them, so that filling hundreds of megabytes costs one page
// fault per 2 MB instead of one per 4 KB.
//
// AdviseHugePages asks the same for memory that is already allocated (a vector reserved
// for many records) and changes nothing else about it.
#pragma once

#include <cstddef>

namespace platform {

class LargeBuffer {
 public:
  LargeBuffer() = default;
  // bytes of zeroed memory; empty (data() null) when the system refuses it.
  explicit LargeBuffer(std::size_t bytes);
  ~LargeBuffer();
  LargeBuffer(LargeBuffer&& other) noexcept;
  LargeBuffer& operator=(LargeBuffer&& other) noexcept;
  LargeBuffer(const LargeBuffer&) = delete;
  LargeBuffer& operator=(const LargeBuffer&) = delete;

  void* data() const { return data_; }
  std::size_t size() const { return size_; }

 private:
  void* data_ = nullptr;
  std::size_t size_ = 0;
};

// A hint for [data, data + bytes): back the whole huge pages inside it with huge pages.
void AdviseHugePages(void* data, std::size_t bytes);

}  // namespace platform
