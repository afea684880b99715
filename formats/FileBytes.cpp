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

}  // namespace

ResultCode LoadFileBytes(const std::string& path, std::vector<std::uint8_t>& bytes,
                         std::uint64_t maxBytes) {
  std::unique_ptr<std::FILE, FileCloser> file(OpenRegularFileForReading(path));
  if (file == nullptr) return kResultCannotOpen;
  struct stat info {};
  if (fstat(fileno(file.get()), &info) != 0 || !S_ISREG(info.st_mode)) return kResultCannotOpen;
  const std::uint64_t size = static_cast<std::uint64_t>(info.st_size);
  if (size > maxBytes) return kResultBadFormat;
  try {
    bytes.assign(static_cast<std::size_t>(size), 0);
  } catch (const std::bad_alloc&) {
    return kResultNoMemory;
  } catch (const std::length_error&) {
    return kResultNoMemory;
  }
  if (!bytes.empty() && std::fread(bytes.data(), 1, bytes.size(), file.get()) != bytes.size()) {
    return kResultReadFailed;
  }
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
  if (got < maxBytes && std::ferror(file.get())) return kResultReadFailed;
  bytes.resize(got);
  return kResultSuccess;
}
