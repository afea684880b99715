#include "common/FileUtil.h"

#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <system_error>

#include "common/Messages.h"
#include "common/PathUtil.h"
#include "platform/DesktopOpener.h"
#include "platform/RegularFile.h"
#include "platform/UiServices.h"

namespace fs = std::filesystem;

namespace {

char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string AsciiLowerText(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = AsciiLower(c);
  return out;
}

// The order of every listing: names without regard to ASCII case, ties by bytes.
bool NameOrder(const std::string& a, const std::string& b) {
  std::string la = AsciiLowerText(a), lb = AsciiLowerText(b);
  return la != lb ? la < lb : a < b;
}

// Entries of a folder in name order; folders that are links are reported as files only when
// they are not folders.
struct Entry {
  std::string name;
  fs::path path;
  bool folder;  // a real folder, not a link to one
  bool file;    // a regular file (also through a link)
};

bool ListFolder(const fs::path& folder, std::vector<Entry>& out) {
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  if (ec) return false;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) return false;
    const fs::directory_entry& e = *it;
    std::error_code ignore;
    bool link = e.is_symlink(ignore);
    bool folderEntry = !link && e.is_directory(ignore);
    bool fileEntry = e.is_regular_file(ignore);
    out.push_back({e.path().filename().string(), e.path(), folderEntry, fileEntry});
  }
  std::sort(out.begin(), out.end(), [](const Entry& a, const Entry& b) { return NameOrder(a.name, b.name); });
  return true;
}

bool ExtensionMatches(const std::string& name, std::string_view ext) {
  return AsciiLowerText(GetExtensionPart(name)) == AsciiLowerText(ext);
}

// A trailing separator would make the last component empty.
std::string WithoutTrailingSeparators(std::string_view path) {
  std::string p(path);
  while (p.size() > 1 && (p.back() == '/' || p.back() == '\\')) p.pop_back();
  return p;
}

void ListFilesIn(const fs::path& folder, std::string_view ext, std::vector<std::string>& files,
                 int depth) {
  std::vector<Entry> entries;
  if (!ListFolder(folder, entries)) return;
  for (const Entry& e : entries) {
    if (e.folder) {
      if (depth > 0) ListFilesIn(e.path, ext, files, depth - 1);
    } else if (e.file && (ext.empty() || ExtensionMatches(e.name, ext))) {
      files.push_back(e.path.string());
    }
  }
}

bool HasFileIn(const fs::path& folder, std::string_view ext, int depth) {
  std::vector<Entry> entries;
  if (!ListFolder(folder, entries)) return false;
  for (const Entry& e : entries) {
    if (e.file && ExtensionMatches(e.name, ext)) return true;
  }
  if (depth <= 0) return false;
  for (const Entry& e : entries) {
    if (e.folder && HasFileIn(e.path, ext, depth - 1)) return true;
  }
  return false;
}

// --- temporary files -------------------------------------------------------------------

struct TempRegistry {
  std::mutex mutex;
  std::string folder;  // the private folder, made on first use
  bool cleanupRegistered = false;
};

TempRegistry& Temps() {
  static TempRegistry* registry = new TempRegistry;  // outlives the exit handlers
  return *registry;
}

std::string TempBase() {
  for (const char* name : {"TMPDIR", "TMP"}) {
    const char* v = std::getenv(name);
    std::error_code ec;
    if (v != nullptr && *v == '/' && fs::is_directory(v, ec) && access(v, W_OK | X_OK) == 0) {
      return v;
    }
  }
  return "/tmp";
}

// The private folder; empty when it cannot be made. Called with the mutex held.
const std::string& PrivateTempFolder(TempRegistry& r) {
  if (r.folder.empty()) {
    std::string pattern = WithoutTrailingSeparators(TempBase()) + "/vandrelok-XXXXXX";
    if (mkdtemp(pattern.data()) != nullptr) r.folder = pattern;  // mode 0700
    if (!r.folder.empty() && !r.cleanupRegistered) {
      r.cleanupRegistered = true;
      std::atexit(DeleteTempFiles);
    }
  }
  return r.folder;
}

// --- links -------------------------------------------------------------------------------

// Extensions of files that start programs when the desktop opens them.
const char* const kProgramExtensions[] = {
    ".exe", ".com", ".bat", ".cmd", ".msi", ".scr", ".pif", ".lnk", ".vbs", ".ps1",
    ".desktop", ".sh", ".run", ".appimage", ".jar",
};

bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && AsciiLowerText(text.substr(0, prefix.size())) == prefix;
}

bool IsWebAddress(std::string_view target) {
  for (std::string_view scheme : {std::string_view("http://"), std::string_view("https://")}) {
    if (target.size() > scheme.size() && StartsWithIgnoringCase(target, scheme)) {
      for (char c : target) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
      }
      return true;
    }
  }
  return false;
}

// True for a binary program or a script: by its extension or by its first bytes.
bool IsProgramFile(const fs::path& path) {
  std::string ext = AsciiLowerText(GetExtensionPart(path.filename().string()));
  for (const char* p : kProgramExtensions) {
    if (ext == p) return true;
  }
  std::FILE* in = OpenRegularFileForReading(path);
  if (in == nullptr) return false;
  char head[4] = {};
  const std::size_t got = std::fread(head, 1, sizeof head, in);
  std::fclose(in);
  if (got >= 4 && head[0] == 0x7F && head[1] == 'E' && head[2] == 'L' && head[3] == 'F') return true;
  if (got >= 2 && head[0] == '#' && head[1] == '!') return true;
  if (got >= 2 && head[0] == 'M' && head[1] == 'Z') return true;  // Windows program
  return false;
}

bool RefuseLink(std::string_view target) {
  std::string t(target);
  ShowWarning("%s を開くことができません。", t.c_str());
  return false;
}

}  // namespace

std::optional<std::string> FindImageWithBaseName(std::string_view path) {
  static const char* const kImageExtensions[] = {".bmp", ".jpg", ".jpeg", ".png", ".tif", ".tiff"};
  for (const char* ext : kImageExtensions) {
    std::string candidate = ReplaceExtension(path, ext);
    std::error_code ec;
    if (fs::is_regular_file(candidate, ec)) return candidate;
    if (std::optional<fs::path> found = FindPathIgnoringCase(candidate)) {
      if (fs::is_regular_file(*found, ec)) return found->string();
    }
  }
  return std::nullopt;
}

bool HasFileWithExtension(std::string_view folder, std::string_view ext, int depth) {
  return HasFileIn(fs::path(WithoutTrailingSeparators(folder)), ext, depth);
}

void ListFiles(std::string_view folder, std::string_view ext, std::vector<std::string>& files,
               int depth) {
  ListFilesIn(fs::path(WithoutTrailingSeparators(folder)), ext, files, depth);
}

bool DeleteFolderTree(std::string_view path) {
  std::string p = WithoutTrailingSeparators(path);
  if (p.empty() || p == "/" || p == "\\") return false;
  std::error_code ec;
  fs::file_status st = fs::symlink_status(p, ec);
  if (ec || !fs::is_directory(st)) return false;
  fs::remove_all(p, ec);
  return !ec && !fs::exists(fs::symlink_status(p, ec));
}

bool EnsureFolder(std::string_view path) {
  if (path.empty()) {
    ShowWarning("フォルダ名を指定して下さい。");
    return false;
  }
  std::string p(path);
  if (p.front() != '/') {
    ShowWarning("フォルダ名は絶対パスで指定して下さい。");
    return false;
  }
  std::error_code ec;
  if (fs::is_directory(p, ec)) return true;
  if (fs::exists(p, ec)) {
    ShowWarning("%s\nこのフォルダ名は、ファイルとして存在します。", p.c_str());
    return false;
  }
  if (platform::Ui().AskYesNo(p + "\nこのフォルダは存在しません。\n\n新しく作成しますか？") !=
      platform::Answer::Yes) {
    return false;
  }
  // Each level in turn, so that the message can name the one that failed.
  std::string prefix;
  std::size_t i = 1;
  while (i <= p.size()) {
    std::size_t j = p.find('/', i);
    if (j == std::string::npos) j = p.size();
    prefix = p.substr(0, j);
    i = j + 1;
    if (prefix.empty() || prefix.back() == '/') continue;
    if (fs::is_directory(prefix, ec)) continue;
    if (!fs::create_directory(prefix, ec) || ec) {
      if (!fs::is_directory(prefix, ec)) {
        ShowWarning("フォルダ[%s]の作成に失敗しました。", prefix.c_str());
        return false;
      }
    }
  }
  return true;
}

std::uint64_t GetFileSizeByPath(std::string_view path) {
  if (path.empty()) return 0;
  struct stat st {};
  std::string p(path);
  if (stat(p.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return 0;
  return static_cast<std::uint64_t>(st.st_size);
}

bool GetFileLocalTime(std::string_view path, LocalDateTime& time) {
  if (path.empty()) return false;
  struct stat st {};
  std::string p(path);
  if (stat(p.c_str(), &st) != 0) return false;
  std::tm tm {};
  std::time_t t = st.st_mtime;
  if (localtime_r(&t, &tm) == nullptr) return false;
  time.year = tm.tm_year + 1900;
  time.month = tm.tm_mon + 1;
  time.dayOfWeek = tm.tm_wday;
  time.day = tm.tm_mday;
  time.hour = tm.tm_hour;
  time.minute = tm.tm_min;
  time.second = tm.tm_sec;
  time.milliseconds = 0;
  return true;
}

std::uint64_t GetFileLength(std::FILE* stream) {
  if (stream == nullptr) return 0;
  if (fseeko(stream, 0, SEEK_END) != 0) return 0;
  off_t length = ftello(stream);
  fseeko(stream, 0, SEEK_SET);
  return length < 0 ? 0 : static_cast<std::uint64_t>(length);
}

std::string MakeTempFileName() {
  TempRegistry& r = Temps();
  std::lock_guard<std::mutex> lock(r.mutex);
  const std::string& folder = PrivateTempFolder(r);
  if (folder.empty()) return {};
  std::string pattern = folder + "/vandrelokXXXXXX";
  int fd = mkstemp(pattern.data());  // mode 0600
  if (fd < 0) return {};
  close(fd);
  return pattern;
}

std::string MakeTempFolder() {
  TempRegistry& r = Temps();
  std::lock_guard<std::mutex> lock(r.mutex);
  const std::string& folder = PrivateTempFolder(r);
  if (folder.empty()) return {};
  std::string pattern = folder + "/vandrelokXXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) return {};
  return pattern;
}

void DeleteTempFiles() {
  TempRegistry& r = Temps();
  std::lock_guard<std::mutex> lock(r.mutex);
  if (r.folder.empty()) return;
  // The folder is private to this process (made by mkdtemp, mode 0700): all it holds is ours.
  std::error_code ec;
  fs::remove_all(r.folder, ec);
  r.folder.clear();
}

bool OpenLink(std::string_view target) {
  if (IsWebAddress(target)) return platform::Opener().OpenUrl(std::string(target));
  // A Windows program with arguments ("x.exe args") is never run.
  if (!StartsWithIgnoringCase(target, "http") && target.find(".exe ") != std::string_view::npos) {
    return RefuseLink(target);
  }
  std::string p = ToSlashPath(target);
  if (p.empty() || p.front() != '/') return RefuseLink(target);
  std::optional<fs::path> found = FindPathIgnoringCase(p);
  if (!found) return RefuseLink(target);
  std::error_code ec;
  if (fs::is_directory(*found, ec)) return platform::Opener().OpenLocal(*found);
  if (!fs::is_regular_file(*found, ec) || IsProgramFile(*found)) return RefuseLink(target);
  return platform::Opener().OpenLocal(*found);
}

namespace {

// A file written beside its target and not yet in place. Where the file system allows,
// it has no name until the whole save is complete (O_TMPFILE), so a save killed half-way
// leaves nothing behind; elsewhere it is a hidden file named after the target.
struct PendingFile {
  int fd = -1;       // the unnamed file, open until it is linked
  std::string temp;  // the named file, or the name the unnamed one was linked under
};

// The permissions of the file at path, or the usual ones for a new file.
mode_t ModeFor(const std::filesystem::path& path) {
  struct stat old {};
  if (stat(path.c_str(), &old) == 0) return old.st_mode & 07777;
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

bool WriteAll(int fd, std::span<const std::uint8_t> bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return fsync(fd) == 0;
}

std::filesystem::path FolderOf(const std::filesystem::path& path) {
  return path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
}

std::string HiddenNamePattern(const std::filesystem::path& path) {
  return (FolderOf(path) / ("." + path.filename().string() + ".XXXXXX")).string();
}

// Writes bytes to a new private file beside path, with the permissions path has (or the
// usual ones), synced. Nothing is left behind on failure.
ResultCode WriteTemporaryBeside(const std::filesystem::path& path,
                                std::span<const std::uint8_t> bytes, PendingFile& pending) {
  const mode_t mode = ModeFor(path);
  pending = PendingFile{};
  // An unnamed file gets its name through /proc; without /proc it could never be linked.
  static const bool canLinkUnnamed = access("/proc/self/fd", X_OK) == 0;
  const int unnamed = canLinkUnnamed
                          ? open(FolderOf(path).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode)
                          : -1;
  if (unnamed >= 0) {
    if (fchmod(unnamed, mode) != 0 || !WriteAll(unnamed, bytes)) {
      close(unnamed);
      return kResultWriteFailed;
    }
    pending.fd = unnamed;
    return kResultSuccess;
  }
  // EACCES, EROFS and the like refuse a named file as well; only a file system without
  // unnamed files falls back to a named one.
  if (canLinkUnnamed && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
    return kResultCannotOpen;
  }

  std::string temp = HiddenNamePattern(path);
  const int fd = mkstemp(temp.data());
  if (fd < 0) return kResultCannotOpen;
  bool ok = fchmod(fd, mode) == 0 && WriteAll(fd, bytes);
  if (close(fd) != 0) ok = false;
  if (!ok) {
    unlink(temp.c_str());
    return kResultWriteFailed;
  }
  pending.temp = std::move(temp);
  return kResultSuccess;
}

// Gives an unnamed pending file a hidden name beside path, so that it can be renamed into
// place; a named one keeps its name.
bool NamePending(const std::filesystem::path& path, PendingFile& pending) {
  if (pending.fd < 0) return true;
  const std::string proc = "/proc/self/fd/" + std::to_string(pending.fd);
  static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  constexpr int kAttempts = 100;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    std::string name = HiddenNamePattern(path);
    for (std::size_t i = name.size() - 6; i < name.size(); ++i) {
      name[i] = kLetters[static_cast<std::size_t>(std::rand()) % (sizeof kLetters - 1)];
    }
    if (linkat(AT_FDCWD, proc.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
      close(pending.fd);
      pending.fd = -1;
      pending.temp = std::move(name);
      return true;
    }
    if (errno != EEXIST) return false;
  }
  return false;
}

void DiscardPending(PendingFile& pending) {
  if (pending.fd >= 0) close(pending.fd);
  if (!pending.temp.empty()) unlink(pending.temp.c_str());
  pending = PendingFile{};
}

}  // namespace

std::FILE* OpenRegularFileForReading(const std::filesystem::path& path) {
  const int fd = platform::OpenRegularFile(path.string());
  if (fd < 0) return nullptr;
  std::FILE* stream = fdopen(fd, "rb");
  if (stream == nullptr) close(fd);
  return stream;
}

ResultCode WriteFileReplacing(const std::filesystem::path& path,
                              std::span<const std::uint8_t> bytes) {
  const ReplacedFile file{path, std::string_view(reinterpret_cast<const char*>(bytes.data()),
                                                 bytes.size())};
  return WriteFilesReplacing(std::span(&file, 1));
}

ResultCode WriteFilesReplacing(std::span<const ReplacedFile> files) {
  std::vector<PendingFile> pending(files.size());
  ResultCode result = kResultSuccess;
  for (std::size_t i = 0; result == kResultSuccess && i < files.size(); ++i) {
    result = WriteTemporaryBeside(
        files[i].path,
        std::span(reinterpret_cast<const std::uint8_t*>(files[i].bytes.data()), files[i].bytes.size()),
        pending[i]);
  }
  // Every file is complete: only now do they get names and go into place.
  for (std::size_t i = 0; result == kResultSuccess && i < files.size(); ++i) {
    if (!NamePending(files[i].path, pending[i])) {
      result = kResultWriteFailed;
    } else if (std::rename(pending[i].temp.c_str(), files[i].path.c_str()) != 0) {
      result = kResultWriteFailed;
    } else {
      pending[i].temp.clear();
    }
  }
  for (PendingFile& file : pending) DiscardPending(file);
  return result;
}

ResultCode WriteFileReplacing(const std::filesystem::path& path, std::string_view bytes) {
  return WriteFileReplacing(
      path, std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                          bytes.size()));
}
