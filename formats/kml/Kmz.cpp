#include "formats/kml/Kmz.h"

#include <minizip/unzip.h>
#include <minizip/zip.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <cstdio>
#include <memory>
#include <set>

#include "common/FileUtil.h"
#include "common/MappedFile.h"
#include "common/PathUtil.h"
#include "common/TextHelpers.h"

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kCopyChunk = 64 * 1024;
// Unix file type bits of a member's external attributes (made on a Unix host).
constexpr uLong kUnixTypeMask = 0170000;
constexpr uLong kUnixSymlink = 0120000;
// General-purpose flag: the member name is UTF-8.
constexpr uLong kZipUtf8Flag = 0x800;
// Unpacked folders are named "<archive title>_kmz_" and six characters mkdtemp chooses.
constexpr const char* kKmzFolderInfix = "_kmz_";
constexpr std::size_t kUniqueSuffixLength = 6;
// The longest archive file name a mark is compared with.
constexpr std::size_t kMaxMarkBytes = 4096;

// minizip's input over a span: the stream is the position.
struct MemoryStream {
  std::span<const std::uint8_t> bytes;
  std::uint64_t position = 0;
};

voidpf ZCALLBACK MemoryOpen(voidpf opaque, const void*, int) { return opaque; }
uLong ZCALLBACK MemoryRead(voidpf, voidpf stream, void* buffer, uLong size) {
  auto* s = static_cast<MemoryStream*>(stream);
  const std::uint64_t left = s->bytes.size() - std::min<std::uint64_t>(s->position, s->bytes.size());
  const uLong n = static_cast<uLong>(std::min<std::uint64_t>(left, size));
  if (n > 0) std::memcpy(buffer, s->bytes.data() + s->position, n);
  s->position += n;
  return n;
}
uLong ZCALLBACK MemoryWrite(voidpf, voidpf, const void*, uLong) { return 0; }
ZPOS64_T ZCALLBACK MemoryTell(voidpf, voidpf stream) { return static_cast<MemoryStream*>(stream)->position; }
long ZCALLBACK MemorySeek(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
  auto* s = static_cast<MemoryStream*>(stream);
  std::uint64_t base = 0;
  if (origin == ZLIB_FILEFUNC_SEEK_CUR) base = s->position;
  else if (origin == ZLIB_FILEFUNC_SEEK_END) base = s->bytes.size();
  if (offset > s->bytes.size() || base + offset > s->bytes.size()) return -1;
  s->position = base + offset;
  return 0;
}
int ZCALLBACK MemoryClose(voidpf, voidpf) { return 0; }
int ZCALLBACK MemoryError(voidpf, voidpf) { return 0; }

void DosTime(const fs::path& file, tm_zip& out) {
  struct stat info {};
  std::time_t when = std::time(nullptr);
  if (::stat(file.c_str(), &info) == 0) when = info.st_mtime;
  std::tm local{};
  localtime_r(&when, &local);
  out.tm_sec = static_cast<uInt>(local.tm_sec);
  out.tm_min = static_cast<uInt>(local.tm_min);
  out.tm_hour = static_cast<uInt>(local.tm_hour);
  out.tm_mday = static_cast<uInt>(local.tm_mday);
  out.tm_mon = static_cast<uInt>(local.tm_mon);
  out.tm_year = static_cast<uInt>(local.tm_year + 1900);
}

bool AddMember(zipFile zip, const fs::path& file, const std::string& name) {
  zip_fileinfo info{};
  DosTime(file, info.tmz_date);
  // Names are UTF-8; the flag says so, so that every reader decodes them alike.
  const bool ascii = std::all_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  const uLong flags = ascii ? 0 : kZipUtf8Flag;
  if (zipOpenNewFileInZip4_64(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                              Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0,
                              0, flags, 0) != ZIP_OK) {
    return false;
  }
  std::unique_ptr<std::FILE, decltype(&std::fclose)> in(OpenRegularFileForReading(file), &std::fclose);
  bool ok = in != nullptr;
  std::vector<char> buffer(kCopyChunk);
  while (ok) {
    const std::size_t n = std::fread(buffer.data(), 1, buffer.size(), in.get());
    if (n > 0 && zipWriteInFileInZip(zip, buffer.data(), static_cast<unsigned>(n)) != ZIP_OK) ok = false;
    if (std::ferror(in.get()) != 0) ok = false;
    if (n < buffer.size()) break;
  }
  return zipCloseFileInZip(zip) == ZIP_OK && ok;
}

// Adds up the sizes the members declare (as many members as are ever unpacked): true when
// they come to more than the archive may unpack.
bool DeclaresTooMuch(unzFile unzip) {
  std::uint64_t total = 0;
  std::size_t members = 0;
  for (int status = unzGoToFirstFile(unzip); status == UNZ_OK && members < kMaxKmzMembers;
       status = unzGoToNextFile(unzip), ++members) {
    unz_file_info64 info{};
    if (unzGetCurrentFileInfo64(unzip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) break;
    if (info.uncompressed_size > kMaxKmzTotalBytes - total) return true;
    total += info.uncompressed_size;
  }
  return false;
}

// The text of the mark that an unpacked folder carries: the archive's file name.
std::string ReadFolderMark(const fs::path& folder) {
  std::error_code error;
  const fs::path mark = folder / kKmzFolderMark;
  if (!fs::is_regular_file(fs::symlink_status(mark, error))) return {};
  std::unique_ptr<std::FILE, decltype(&std::fclose)> in(OpenRegularFileForReading(mark), &std::fclose);
  if (in == nullptr) return {};
  char text[kMaxMarkBytes] = {};
  const std::size_t n = std::fread(text, 1, sizeof text, in.get());
  return std::string(text, n);
}

// The folder an earlier import of the archive unpacked it into: a real folder (no link)
// beside the archive named after it, whose mark names the archive. Empty when there is none.
fs::path FindUnpackedFolder(const std::string& kmzPath) {
  const std::string prefix = GetFileTitlePart(kmzPath) + kKmzFolderInfix;
  const std::string archive = GetFileNamePart(kmzPath);
  std::vector<fs::path> found;
  std::error_code error;
  for (auto it = fs::directory_iterator(GetFolderPart(kmzPath), error); !error && it != fs::directory_iterator();
       it.increment(error)) {
    const std::string name = it->path().filename().string();
    if (name.size() != prefix.size() + kUniqueSuffixLength || name.compare(0, prefix.size(), prefix) != 0) continue;
    if (!fs::is_directory(fs::symlink_status(it->path(), error))) continue;
    if (ReadFolderMark(it->path()) == archive) found.push_back(it->path());
  }
  if (found.empty()) return {};
  return *std::min_element(found.begin(), found.end());
}

// A new folder beside the archive, made for it alone, with its mark.
fs::path MakeUnpackedFolder(const std::string& kmzPath) {
  std::string pattern = GetFolderPart(kmzPath) + GetFileTitlePart(kmzPath) + kKmzFolderInfix +
                        std::string(kUniqueSuffixLength, 'X');
  if (::mkdtemp(pattern.data()) == nullptr) return {};
  const fs::path root(pattern);
  if (WriteFileReplacing(root / kKmzFolderMark, GetFileNamePart(kmzPath)) != kResultSuccess) {
    std::error_code error;
    fs::remove_all(root, error);
    return {};
  }
  return root;
}

// True when path lies inside root once links are followed: a folder of a reused unpacked
// folder may have been replaced by a link since.
bool StaysInside(const fs::path& root, const fs::path& path) {
  std::error_code error;
  const fs::path realRoot = fs::weakly_canonical(root, error);
  if (error) return false;
  const fs::path real = fs::weakly_canonical(path, error);
  if (error) return false;
  const auto [end, at] = std::mismatch(realRoot.begin(), realRoot.end(), real.begin(), real.end());
  return end == realRoot.end();
}

}  // namespace

ResultCode WriteKmz(const std::string& folder, const std::string& kmzPath) {
  const fs::path root(folder);
  std::error_code error;
  if (!fs::is_regular_file(root / "doc.kml", error)) return kResultNoData;
  std::vector<std::string> names;
  for (auto it = fs::recursive_directory_iterator(root, error); !error && it != fs::recursive_directory_iterator();
       it.increment(error)) {
    if (!it->is_regular_file(error) || it->is_symlink(error)) continue;
    const std::string name = it->path().lexically_relative(root).generic_string();
    if (name != "doc.kml") names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  names.insert(names.begin(), "doc.kml");
  zipFile zip = zipOpen64(kmzPath.c_str(), APPEND_STATUS_CREATE);
  if (zip == nullptr) return kResultCannotOpen;
  bool ok = true;
  for (const std::string& name : names) {
    if (!AddMember(zip, root / name, name)) {
      ok = false;
      break;
    }
  }
  if (zipClose(zip, nullptr) != ZIP_OK) ok = false;
  if (!ok) {
    fs::remove(kmzPath, error);
    return kResultWriteFailed;
  }
  return kResultSuccess;
}

namespace {

// Why a member was not unpacked, after its name in the list the user is shown.
constexpr const char* kSkipBeyondLimit = " 個を超えるファイルは展開しませんでした";
constexpr const char* kSkipNameTooLong = "（名前が長すぎます）";
constexpr const char* kSkipUnsafeName = "（展開先のフォルダーの外を指すか、使用できない名前です）";
constexpr const char* kSkipLink = "（リンクです）";
constexpr const char* kSkipUnreadable = "（読み込めませんでした）";
constexpr const char* kSkipDamaged = "（データが壊れています）";

}  // namespace

bool IsSafeKmzMemberName(const std::string& name) {
  if (name.empty() || name[0] == '/' || name[0] == '\\') return false;
  if (name.size() >= 2 && name[1] == ':') return false;  // a drive letter
  if (name.find('\0') != std::string::npos) return false;
  std::size_t start = 0;
  while (start <= name.size()) {
    std::size_t end = name.find_first_of("/\\", start);
    if (end == std::string::npos) end = name.size();
    const std::string_view part(name.data() + start, end - start);
    if (part.empty() || part == "." || part == "..") return false;
    start = end + 1;
  }
  return true;
}

ResultCode ReadKmz(std::span<const std::uint8_t> bytes,
                   const std::function<void(const std::string& name, const std::string& data)>& take,
                   KmzReport& report) {
  MemoryStream stream{bytes, 0};
  zlib_filefunc64_def functions{};
  functions.zopen64_file = MemoryOpen;
  functions.zread_file = MemoryRead;
  functions.zwrite_file = MemoryWrite;
  functions.ztell64_file = MemoryTell;
  functions.zseek64_file = MemorySeek;
  functions.zclose_file = MemoryClose;
  functions.zerror_file = MemoryError;
  functions.opaque = &stream;
  unzFile unzip = unzOpen2_64("", &functions);
  if (unzip == nullptr) return kResultBadFormat;
  if (DeclaresTooMuch(unzip)) {
    unzClose(unzip);
    return kResultBadFormat;
  }
  std::size_t members = 0;
  std::vector<char> buffer(kCopyChunk);
  for (int status = unzGoToFirstFile(unzip); status == UNZ_OK; status = unzGoToNextFile(unzip)) {
    if (++members > kMaxKmzMembers) {
      report.skipped.push_back(std::to_string(kMaxKmzMembers) + kSkipBeyondLimit);
      break;
    }
    unz_file_info64 info{};
    char rawName[1024] = {};
    if (unzGetCurrentFileInfo64(unzip, &info, rawName, sizeof rawName - 1, nullptr, 0, nullptr, 0) != UNZ_OK) break;
    const std::string name(rawName, strnlen(rawName, sizeof rawName));
    if (info.size_filename >= sizeof rawName - 1) {
      report.skipped.push_back(name + kSkipNameTooLong);
      continue;
    }
    if (!name.empty() && (name.back() == '/' || name.back() == '\\')) continue;  // a folder entry
    if (!IsSafeKmzMemberName(name)) {
      report.skipped.push_back(name + kSkipUnsafeName);
      continue;
    }
    if ((info.version >> 8) == 3 && ((info.external_fa >> 16) & kUnixTypeMask) == kUnixSymlink) {
      report.skipped.push_back(name + kSkipLink);
      continue;
    }
    if (unzOpenCurrentFile(unzip) != UNZ_OK) {
      report.skipped.push_back(name + kSkipUnreadable);
      continue;
    }
    std::string data;
    bool ok = true;
    for (;;) {
      const int n = unzReadCurrentFile(unzip, buffer.data(), static_cast<unsigned>(buffer.size()));
      if (n < 0) {
        ok = false;
        break;
      }
      if (n == 0) break;
      // The declared size may lie: never unpack more than it said, so that the declared
      // sizes, checked against the cap before, bound what is unpacked.
      if (data.size() + static_cast<std::size_t>(n) > info.uncompressed_size) {
        ok = false;
        break;
      }
      data.append(buffer.data(), static_cast<std::size_t>(n));
    }
    // A CRC mismatch is reported by the close.
    if (unzCloseCurrentFile(unzip) != UNZ_OK) ok = false;
    if (!ok || data.size() != info.uncompressed_size) {
      report.skipped.push_back(name + kSkipDamaged);
      continue;
    }
    take(name, data);
  }
  unzClose(unzip);
  return kResultSuccess;
}

ResultCode ExtractKmz(const std::string& kmzPath, std::string& docPath, std::string& folder, KmzReport& report) {
  docPath.clear();
  folder.clear();
  MappedFile file;
  if (file.Open(kmzPath) != kResultSuccess) return kResultCannotOpen;
  // The archive's own folder beside it, so that nothing of the user's can be overwritten;
  // it is made (or found again) only once a member is to be written, so that an archive
  // refused whole leaves nothing behind.
  const fs::path reused = FindUnpackedFolder(kmzPath);
  fs::path root = reused;
  bool cannotMake = false;
  std::set<fs::path> written;
  std::vector<std::string> rootKml;
  std::string doc;
  bool writeFailed = false;
  const ResultCode result = ReadKmz(file.Bytes(), [&](const std::string& name, const std::string& data) {
    if (root.empty() && !cannotMake) {
      root = MakeUnpackedFolder(kmzPath);
      cannotMake = root.empty();
    }
    if (root.empty()) return;
    const fs::path target = (root / fs::path(ToSlashPath(name))).lexically_normal();
    // A member may not replace one unpacked before it (names differing only in separators)
    // nor the folder's mark; files of an earlier import of the archive are replaced.
    if (target == (root / kKmzFolderMark).lexically_normal() || !written.insert(target).second) {
      report.skipped.push_back(name + ": duplicate");
      return;
    }
    std::error_code error;
    fs::create_directories(target.parent_path(), error);
    if (error || !StaysInside(root, target.parent_path())) {
      writeFailed = true;
      return;
    }
    if (WriteFileReplacing(target, data) != kResultSuccess) {
      writeFailed = true;
      return;
    }
    if (ToSlashPath(name).find('/') == std::string::npos && EqualsIgnoreCase(GetExtensionPart(name), ".kml")) {
      if (EqualsIgnoreCase(name, "doc.kml")) doc = target.string();
      rootKml.push_back(target.string());
    }
  }, report);
  if (cannotMake) return kResultCannotOpen;
  if (doc.empty() && rootKml.size() == 1) doc = rootKml[0];
  if (result != kResultSuccess || doc.empty()) {
    // A folder made for this import alone goes again; one reused keeps what an earlier
    // import's layers may point at.
    std::error_code error;
    if (!root.empty() && root != reused) fs::remove_all(root, error);
    return result != kResultSuccess ? result : kResultNoData;
  }
  if (writeFailed) report.skipped.push_back("some members could not be written");
  docPath = doc;
  folder = root.string();
  return kResultSuccess;
}
