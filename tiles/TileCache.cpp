/*
 * Builds the path of a tile below a cache root and puts tile bytes there. Each folder part goes
 * through the safety check, and a refusal comes back as an empty path, which a caller must test
 * before writing. The writer fills a temporary file and renames it over the target, so readers
 * find the old tile or the whole new one.
 */
#include "tiles/TileCache.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <system_error>

bool IsSafeCachePart(std::string_view part) {
  if (part.empty() || part == "." || part == "..") return false;
  for (const char c : part) {
    // Unsigned, so the bytes of a UTF-8 name (0x80 and above) do not compare as negative and fall
    // below 0x20.
    const auto u = static_cast<unsigned char>(c);
    if (c == '/' || c == '\\' || c == ':' || u < 0x20 || u == 0x7F) return false;
  }
  return true;
}

std::string CacheTilePath(const std::string& root, std::initializer_list<std::string_view> folders,
                          int zoom, int column, int row, std::string_view extension) {
  if (root.empty()) return {};
  std::string path = root;
  if (path.back() != '/') path += '/';
  for (const std::string_view f : folders) {
    if (!IsSafeCachePart(f)) return {};
    path.append(f);
    path += '/';
  }
  char tail[96];
  std::snprintf(tail, sizeof tail, "%d/%d/%d.", zoom, column, row);
  path += tail;
  path.append(extension);
  return path;
}

ResultCode WriteCacheFile(const std::string& path, std::span<const std::uint8_t> bytes) {
  namespace fs = std::filesystem;
  const fs::path target(path);
  std::error_code ec;
  fs::create_directories(target.parent_path(), ec);
  if (ec) return kResultCannotOpen;
  // In the target's own folder, because rename cannot move a file across file systems.
  std::string temp = (target.parent_path() / ".tileXXXXXX").string();
  const int fd = mkstemp(temp.data());
  if (fd < 0) return kResultCannotOpen;
  std::size_t done = 0;
  bool ok = true;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = false;
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  // mkstemp makes the file private; a cache tile is an ordinary file of the user's.
  if (ok) ok = ::fchmod(fd, 0644) == 0;
  // close can be the first to report a failed write, so it is checked before the rename.
  if (::close(fd) != 0) ok = false;
  if (ok) ok = std::rename(temp.c_str(), path.c_str()) == 0;
  if (!ok) {
    ::unlink(temp.c_str());
    return kResultWriteFailed;
  }
  return kResultSuccess;
}
