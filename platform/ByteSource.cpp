/*
 * Serves bytes from memory or from a regular file through the same Read. The file variant must be
 * opened first, and opens through OpenRegularFile, which screens out pipes, devices and
 * directories before any byte is read.
 */
#include "platform/ByteSource.h"
#include "platform/RegularFile.h"

#include <cerrno>
#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

std::ptrdiff_t SpanByteSource::Read(std::uint8_t* buffer, std::size_t capacity) {
  // pos_ never passes the size, so the subtraction cannot wrap; at the end n is 0.
  const std::size_t n = std::min(capacity, bytes_.size() - pos_);
  if (n > 0) std::memcpy(buffer, bytes_.data() + pos_, n);
  pos_ += n;
  return static_cast<std::ptrdiff_t>(n);
}

FileByteSource::~FileByteSource() {
  if (fd_ >= 0) ::close(fd_);
}

int OpenRegularFile(const std::string& path) {
  // O_NONBLOCK: opening a pipe without a writer would wait for one for ever.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return -1;
  struct stat info {};
  const int flags = ::fcntl(fd, F_GETFL);
  // Tests the open descriptor instead of the path, so the file tested is the file read, then
  // restores blocking mode.
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || flags < 0 ||
      ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

bool FileByteSource::Open(const std::string& path) {
  // Resetting first closes the previous file even when the new one cannot be opened, and clears an
  // earlier read failure.
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  size_ = 0;
  failed_ = false;
  const int fd = OpenRegularFile(path);
  if (fd < 0) return false;
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    ::close(fd);
    return false;
  }
  fd_ = fd;
  size_ = static_cast<std::uint64_t>(st.st_size);
  ::posix_fadvise(fd_, 0, 0, POSIX_FADV_SEQUENTIAL);
  return true;
}

std::ptrdiff_t FileByteSource::Read(std::uint8_t* buffer, std::size_t capacity) {
  if (fd_ < 0 || failed_) return -1;
  for (;;) {
    const ssize_t n = ::read(fd_, buffer, capacity);
    if (n >= 0) return n;
    if (errno == EINTR) continue;
    failed_ = true;
    return -1;
  }
}

}  // namespace platform
