#include "formats/FileBytes.h"

#include "common/FileUtil.h"

#include <sys/stat.h>

#include <cstdio>
#include <memory>
#include <new>
#include <stdexcept>

namespace {

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

// Opens path, checks it is a regular file of at most maxBytes, asks allocate for a buffer
// of its size and reads the file into it.
template <typename Allocate>
ResultCode ReadWholeFile(const std::string& path, std::uint64_t maxBytes, Allocate allocate) {
  std::unique_ptr<std::FILE, FileCloser> file(OpenRegularFileForReading(path));
  if (file == nullptr) return kResultCannotOpen;
  struct stat info {};
  if (fstat(fileno(file.get()), &info) != 0 || !S_ISREG(info.st_mode)) return kResultCannotOpen;
  const std::uint64_t size = static_cast<std::uint64_t>(info.st_size);
  if (size > maxBytes) return kResultBadFormat;
  std::uint8_t* data = nullptr;
  try {
    data = allocate(static_cast<std::size_t>(size));
  } catch (const std::bad_alloc&) {
    return kResultNoMemory;
  } catch (const std::length_error&) {
    return kResultNoMemory;
  }
  if (size > 0 && std::fread(data, 1, static_cast<std::size_t>(size), file.get()) != size) {
    return kResultReadFailed;
  }
  return kResultSuccess;
}

}  // namespace

ResultCode LoadFileBytes(const std::string& path, std::vector<std::uint8_t>& bytes,
                         std::uint64_t maxBytes) {
  return ReadWholeFile(path, maxBytes, [&bytes](std::size_t size) {
    bytes.assign(size, 0);
    return bytes.data();
  });
}

ResultCode LoadFileBuffer(const std::string& path, FileBuffer& buffer, std::uint64_t maxBytes) {
  buffer = FileBuffer{};
  const ResultCode rc = ReadWholeFile(path, maxBytes, [&buffer](std::size_t size) {
    buffer.data_.reset(new std::uint8_t[size]);  // left unset: the read fills it
    buffer.size_ = size;
    return buffer.data_.get();
  });
  if (rc != kResultSuccess) buffer = FileBuffer{};
  return rc;
}

ResultCode LoadFileHead(const std::string& path, std::vector<std::uint8_t>& bytes,
                        std::size_t maxBytes) {
  std::unique_ptr<std::FILE, FileCloser> file(OpenRegularFileForReading(path));
  if (file == nullptr) return kResultCannotOpen;
  struct stat info {};
  if (fstat(fileno(file.get()), &info) != 0 || !S_ISREG(info.st_mode)) return kResultCannotOpen;
  try {
    bytes.assign(maxBytes, 0);
  } catch (const std::exception&) {
    return kResultNoMemory;
  }
  const std::size_t got = maxBytes == 0 ? 0 : std::fread(bytes.data(), 1, maxBytes, file.get());
  if (got < maxBytes && std::ferror(file.get())) return kResultReadFailed;
  bytes.resize(got);
  return kResultSuccess;
}
