/*
 * Loads regular files into memory, whole or only their beginning, and reports failures as result
 * codes. LoadFileBytes and LoadFileText share ReadWholeFile and differ only in the buffer they
 * allocate. LoadFileBuffer tries a mapping first and falls back to ReadWholeFile. Whole files are
 * measured against maxBytes before memory is taken for them.
 */
#include "formats/FileBytes.h"

#include "common/FileUtil.h"
#include "common/MappedFile.h"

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
  // Asking the open handle, not the path, makes type and size those of the very file that is read.
  struct stat info {};
  if (fstat(fileno(file.get()), &info) != 0 || !S_ISREG(info.st_mode)) return kResultCannotOpen;
  const std::uint64_t size = static_cast<std::uint64_t>(info.st_size);
  // A file of exactly maxBytes is accepted.
  if (size > maxBytes) return kResultBadFormat;
  std::uint8_t* data = nullptr;
  try {
    data = allocate(static_cast<std::size_t>(size));
  } catch (const std::bad_alloc&) {
    return kResultNoMemory;
  } catch (const std::length_error&) {
    return kResultNoMemory;
  }
  // An empty file skips the read, as data may be null then. Fewer bytes than fstat stated, as when
  // the file has shrunk, count as a failure.
  if (size > 0 && std::fread(data, 1, static_cast<std::size_t>(size), file.get()) != size) {
    return kResultReadFailed;
  }
  return kResultSuccess;
}

}  // namespace

// bytes keeps its old content when the file is refused before allocation, but after
// kResultReadFailed it has the new size and incomplete content.
ResultCode LoadFileBytes(const std::string& path, std::vector<std::uint8_t>& bytes,
                         std::uint64_t maxBytes) {
  return ReadWholeFile(path, maxBytes, [&bytes](std::size_t size) {
    bytes.assign(size, 0);
    return bytes.data();
  });
}

ResultCode LoadFileText(const std::string& path, std::string& text, std::uint64_t maxBytes) {
  return ReadWholeFile(path, maxBytes, [&text](std::size_t size) {
    text.assign(size, '\0');
    return reinterpret_cast<std::uint8_t*>(text.data());
  });
}

// These are defined here because deleting a MappedFile needs its complete type, which the header
// only declares.
FileBuffer::FileBuffer() = default;
FileBuffer::~FileBuffer() = default;
FileBuffer::FileBuffer(FileBuffer&&) noexcept = default;
FileBuffer& FileBuffer::operator=(FileBuffer&&) noexcept = default;

ResultCode LoadFileBuffer(const std::string& path, FileBuffer& buffer, std::uint64_t maxBytes) {
  // Releases the previous content before the new file is loaded, so the two are not held together.
  buffer = FileBuffer{};
  // The size is judged before anything is mapped: mapping reads every page ahead.
  {
    std::unique_ptr<std::FILE, FileCloser> file(OpenRegularFileForReading(path));
    if (file == nullptr) return kResultCannotOpen;
    struct stat info {};
    if (fstat(fileno(file.get()), &info) != 0 || !S_ISREG(info.st_mode)) return kResultCannotOpen;
    if (static_cast<std::uint64_t>(info.st_size) > maxBytes) return kResultBadFormat;
  }
  try {
    auto mapped = std::make_unique<MappedFile>();
    // The size is tested again because the file may have grown since the first check. If it is now
    // too large, control falls through to ReadWholeFile, which applies the limit itself.
    if (mapped->Open(path, MappedFile::Access::kSequential) == kResultSuccess &&
        mapped->Bytes().size() <= maxBytes) {
      // The pointer stays valid after the move below, since only ownership of the MappedFile
      // passes on.
      buffer.data_ = mapped->Bytes().data();
      buffer.size_ = mapped->Bytes().size();
      buffer.mapped_ = std::move(mapped);
      return kResultSuccess;
    }
  } catch (const std::bad_alloc&) {
    return kResultNoMemory;
  }
  // A file system that cannot map the file: its bytes are read.
  const ResultCode rc = ReadWholeFile(path, maxBytes, [&buffer](std::size_t size) {
    buffer.read_.reset(new std::uint8_t[size]);  // left unset: the read fills it
    buffer.size_ = size;
    return buffer.read_.get();
  });
  if (rc != kResultSuccess) {
    // The allocation may already have set read_ and size_ while data_ is still null, so the buffer
    // is emptied as a whole.
    buffer = FileBuffer{};
    return rc;
  }
  buffer.data_ = buffer.read_.get();
  return kResultSuccess;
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
  // A short read is normal here, and ferror tells a failure from the end of the file. With
  // maxBytes 4096 and a file of 300 bytes, got is 300 and bytes shrinks to that.
  if (got < maxBytes && std::ferror(file.get())) return kResultReadFailed;
  bytes.resize(got);
  return kResultSuccess;
}
