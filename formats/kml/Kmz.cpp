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
#include <fstream>
#include <memory>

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
  std::size_t members = 0;
  std::uint64_t total = 0;
  std::vector<char> buffer(kCopyChunk);
  for (int status = unzGoToFirstFile(unzip); status == UNZ_OK; status = unzGoToNextFile(unzip)) {
    if (++members > kMaxKmzMembers) {
      report.skipped.push_back("members beyond " + std::to_string(kMaxKmzMembers) + " skipped");
      break;
    }
    unz_file_info64 info{};
    char rawName[1024] = {};
    if (unzGetCurrentFileInfo64(unzip, &info, rawName, sizeof rawName - 1, nullptr, 0, nullptr, 0) != UNZ_OK) break;
    const std::string name(rawName, strnlen(rawName, sizeof rawName));
    if (info.size_filename >= sizeof rawName - 1) {
      report.skipped.push_back(name + ": name too long");
      continue;
    }
    if (!name.empty() && (name.back() == '/' || name.back() == '\\')) continue;  // a folder entry
    if (!IsSafeKmzMemberName(name)) {
      report.skipped.push_back(name + ": unsafe name");
      continue;
    }
    if ((info.version >> 8) == 3 && ((info.external_fa >> 16) & kUnixTypeMask) == kUnixSymlink) {
      report.skipped.push_back(name + ": link");
      continue;
    }
    if (info.uncompressed_size > kMaxKmzMemberBytes || total + info.uncompressed_size > kMaxKmzTotalBytes) {
      report.skipped.push_back(name + ": too large");
      continue;
    }
    if (unzOpenCurrentFile(unzip) != UNZ_OK) {
      report.skipped.push_back(name + ": cannot be read");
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
      // The declared size may lie: never unpack more than it said.
      if (data.size() + static_cast<std::size_t>(n) > info.uncompressed_size) {
        ok = false;
        break;
      }
      data.append(buffer.data(), static_cast<std::size_t>(n));
    }
    // A CRC mismatch is reported by the close.
    if (unzCloseCurrentFile(unzip) != UNZ_OK) ok = false;
    if (!ok || data.size() != info.uncompressed_size) {
      report.skipped.push_back(name + ": damaged");
      continue;
    }
    total += data.size();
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
  // The import's own folder beside the archive, so that relative image paths still resolve
  // under it and nothing of the user's can be overwritten.
  std::string pattern = GetFolderPart(kmzPath) + GetFileTitlePart(kmzPath) + "_kmz_XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) return kResultCannotOpen;
  const fs::path root(pattern);
  std::vector<std::string> rootKml;
  std::string doc;
  bool writeFailed = false;
  const ResultCode result = ReadKmz(file.Bytes(), [&](const std::string& name, const std::string& data) {
    const fs::path target = root / fs::path(ToSlashPath(name));
    std::error_code error;
    fs::create_directories(target.parent_path(), error);
    // A member may not replace one unpacked before it (names differing only in separators).
    if (fs::exists(fs::symlink_status(target, error)) ) {
      report.skipped.push_back(name + ": duplicate");
      return;
    }
    std::ofstream out(target, std::ios::binary);
    out.write(data.data(), static_cast<std::streamsize>(data.size()));
    if (!out) {
      writeFailed = true;
      return;
    }
    if (ToSlashPath(name).find('/') == std::string::npos && EqualsIgnoreCase(GetExtensionPart(name), ".kml")) {
      if (EqualsIgnoreCase(name, "doc.kml")) doc = target.string();
      rootKml.push_back(target.string());
    }
  }, report);
  if (doc.empty() && rootKml.size() == 1) doc = rootKml[0];
  std::error_code error;
  if (result != kResultSuccess || doc.empty()) {
    fs::remove_all(root, error);  // the folder was made for this import alone
    return result != kResultSuccess ? result : kResultNoData;
  }
  if (writeFailed) report.skipped.push_back("some members could not be written");
  docPath = doc;
  folder = root.string();
  return kResultSuccess;
}
