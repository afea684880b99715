#include "common/MappedFile.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/RegularFile.h"

MappedFile::~MappedFile() { Close(); }

void MappedFile::Close() {
  if (data_ != nullptr) munmap(const_cast<std::uint8_t*>(data_), size_);
  data_ = nullptr;
  size_ = 0;
}

ResultCode MappedFile::Open(const std::filesystem::path& path, Access access) {
  Close();
  const int fd = platform::OpenRegularFile(path.string());
  if (fd < 0) return kResultCannotOpen;
  struct stat st {};
  if (fstat(fd, &st) != 0) {
    ::close(fd);
    return kResultCannotOpen;
  }
  if (st.st_size > 0) {
    // A whole-file parse touches every page: mapping them all at once spares a fault per page.
    const int flags = access == Access::kSequential ? MAP_PRIVATE | MAP_POPULATE : MAP_PRIVATE;
    void* p = mmap(nullptr, static_cast<std::size_t>(st.st_size), PROT_READ, flags, fd, 0);
    if (p == MAP_FAILED) {
      ::close(fd);
      return kResultCannotOpen;
    }
    data_ = static_cast<const std::uint8_t*>(p);
    size_ = static_cast<std::size_t>(st.st_size);
  }
  // The mapping keeps the file's pages; the descriptor is not needed any more.
  ::close(fd);
  return kResultSuccess;
}
