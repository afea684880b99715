#include "app/FileAssociations.h"

#include <QCoreApplication>
#include <QStandardPaths>
#include <QString>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <sstream>
#include <system_error>
#include <thread>
#include <vector>

#include "app/ui/AppIcon.h"
#include "app/CKivApp.h"
#include "common/FileUtil.h"
#include "platform/ChildStarts.h"
#include "platform/UiServices.h"

namespace fs = std::filesystem;

namespace fileassoc {
namespace {

constexpr const char* kDesktopFileName = "vandrelokdesk.desktop";
constexpr const char* kMimeTypeKey = "MimeType=";

fs::path XdgHome(const char* variable, const char* fallbackBelowHome) {
  // A relative value is invalid by the convention and is ignored.
  if (const char* value = std::getenv(variable); value != nullptr && value[0] == '/') {
    return value;
  }
  // Without a home folder there is no user's place: never a folder relative to wherever the
  // program was started.
  const char* home = std::getenv("HOME");
  if (home == nullptr || home[0] != '/') return {};
  return fs::path(home) / fallbackBelowHome;
}

}  // namespace

fs::path DataHome() { return XdgHome("XDG_DATA_HOME", ".local/share"); }
fs::path ConfigHome() { return XdgHome("XDG_CONFIG_HOME", ".config"); }
fs::path DesktopEntryPath() {
  const fs::path home = DataHome();
  return home.empty() ? home : home / "applications" / kDesktopFileName;
}
fs::path MimePackagePath(std::string_view programId) {
  const fs::path home = DataHome();
  return home.empty() ? home
                      : home / "mime" / "packages" /
                            ("vandrelokdesk-" + std::string(programId) + ".xml");
}

fs::path IconPath() {
  const fs::path home = DataHome();
  return home.empty() ? home
                      : home / "icons" / "hicolor" / "scalable" / "apps" /
                            (std::string(kProgramIconName) + ".svg");
}

}  // namespace fileassoc

namespace {

using fileassoc::Association;
using fileassoc::kAssociations;

const Association* FindByExtension(std::string_view extension) {
  for (const Association& a : kAssociations) {
    if (extension == a.extension) return &a;
  }
  return nullptr;
}

const Association* FindByProgramId(std::string_view programId) {
  for (const Association& a : kAssociations) {
    if (programId == a.programId) return &a;
  }
  return nullptr;
}

std::optional<std::string> ReadText(const fs::path& path) {
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) return std::nullopt;
  std::unique_ptr<std::FILE, decltype(&std::fclose)> in(OpenRegularFileForReading(path), &std::fclose);
  if (in == nullptr) return std::nullopt;
  std::string text;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, in.get())) > 0;) text.append(buffer, n);
  if (std::ferror(in.get()) != 0) return std::nullopt;
  return text;
}

// Writes text unless the file already holds it; a half-written file never replaces a good one.
bool WriteIfDifferent(const fs::path& path, const std::string& text, bool& changed) {
  if (ReadText(path) == text) return true;
  std::error_code ec;
  fs::create_directories(path.parent_path(), ec);
  const fs::path temporary = path.string() + ".new";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out << text;
    out.close();
    if (!out) {
      fs::remove(temporary, ec);
      return false;
    }
  }
  fs::rename(temporary, path, ec);
  if (ec) {
    fs::remove(temporary, ec);
    return false;
  }
  changed = true;
  return true;
}

// True when the file is gone afterwards.
bool RemoveFile(const fs::path& path, bool& changed) {
  std::error_code ec;
  const fs::file_status status = fs::symlink_status(path, ec);
  if (!fs::exists(status)) return true;
  if (fs::is_directory(status)) return false;  // not ours to remove
  if (!fs::remove(path, ec) || ec) return false;
  changed = true;
  return true;
}

// An installed tool and the folder it rebuilds.
struct ToolRun {
  std::string program;
  std::string folder;
};

// Runs an installed tool without a shell and waits a bounded time; a missing or failing
// tool only leaves the desktop's caches stale until its next rebuild. Touches nothing but
// its own arguments, so that it may run on a thread of its own.
void RunTool(ToolRun run) {
  std::string& program = run.program;
  std::string& argument = run.folder;
  char* argv[] = {program.data(), argument.data(), nullptr};
  posix_spawn_file_actions_t actions;
  if (posix_spawn_file_actions_init(&actions) != 0) return;
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int spawned = platform::StartChild(&pid, program.c_str(), &actions, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return;
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(fileassoc::kToolTimeoutMs);
  int status = 0;
  for (;;) {
    const pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid || (done < 0 && errno != EINTR)) return;
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

// The cache tools found on the search path, with the folders of the current user.
std::vector<ToolRun> CacheTools() {
  std::vector<ToolRun> runs;
  const auto add = [&runs](const char* name, const fs::path& folder) {
    const QString found = QStandardPaths::findExecutable(QString::fromUtf8(name));
    if (!found.isEmpty()) runs.push_back({found.toStdString(), folder.string()});
  };
  add("update-mime-database", fileassoc::DataHome() / "mime");
  add("update-desktop-database", fileassoc::DataHome() / "applications");
  return runs;
}

void RunTools(const std::vector<ToolRun>& runs) {
  for (const ToolRun& run : runs) RunTool(run);
}

void RebuildCaches() { RunTools(CacheTools()); }

std::string MimePackage(const Association& a) {
  std::string xml =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n";
  xml += "  <mime-type type=\"" + std::string(a.mimeType) + "\">\n";
  xml += "    <comment>" + std::string(a.comment) + "</comment>\n";
  xml += "    <glob pattern=\"*" + std::string(a.extension) + "\"/>\n";
  xml += "  </mime-type>\n</mime-info>\n";
  return xml;
}

// The executable as the first word of an Exec line: quoted, with the characters special
// inside quotes escaped, then escaped once more as a desktop-entry string. Nullopt for a
// path no Exec line can carry.
std::optional<std::string> ExecWord(const std::string& path) {
  std::string quoted = "\"";
  for (const char c : path) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return std::nullopt;
    if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
    if (c == '%') quoted += '%';
    quoted += c;
  }
  quoted += '"';
  std::string escaped;
  for (const char c : quoted) {
    if (c == '\\') escaped += '\\';
    escaped += c;
  }
  return escaped;
}

// The associated types named by the program's desktop entry, in association order.
std::vector<const Association*> EntryTypes() {
  std::vector<const Association*> types;
  const std::optional<std::string> text = ReadText(fileassoc::DesktopEntryPath());
  if (!text) return types;
  std::istringstream lines(*text);
  std::string line;
  std::string value;
  while (std::getline(lines, line)) {
    if (line.rfind(fileassoc::kMimeTypeKey, 0) == 0) value = line;
  }
  for (const Association& a : kAssociations) {
    if (value.find(std::string(a.mimeType) + ";") != std::string::npos) types.push_back(&a);
  }
  return types;
}

// The whole desktop entry for the types, its Exec line from exePath or, without one, taken
// over from the entry on disk.
std::optional<std::string> DesktopEntry(const std::vector<const Association*>& types,
                                        const std::string& exePath) {
  std::string exec;
  if (!exePath.empty()) {
    const std::optional<std::string> word = ExecWord(exePath);
    if (!word) return std::nullopt;
    exec = "Exec=" + *word + " %f";
  } else if (const std::optional<std::string> text = ReadText(fileassoc::DesktopEntryPath())) {
    std::istringstream lines(*text);
    std::string line;
    while (std::getline(lines, line)) {
      if (line.rfind("Exec=", 0) == 0) exec = line;
    }
  }
  if (exec.empty()) return std::nullopt;
  std::string entry =
      "[Desktop Entry]\n"
      "Type=Application\n"
      "Name=VandrelokDesk\n"
      "Comment=Desktop GIS for Japan\n";
  entry += exec + "\n";
  entry += "Icon=" + std::string(kProgramIconName) + "\n";
  entry += "Terminal=false\nCategories=Science;Geography;\n";
  entry += fileassoc::kMimeTypeKey;
  for (const Association* a : types) entry += std::string(a->mimeType) + ";";
  entry += "\n";
  return entry;
}

std::string FormatMessage(const char* format) {
  std::string text = format;
  const std::size_t at = text.find("%s");
  if (at != std::string::npos) text.replace(at, 2, fileassoc::kSubject);
  return text;
}

}  // namespace

bool ClearUserChoice(std::string_view extension) {
  const Association* a = FindByExtension(extension);
  if (a == nullptr) return false;
  if (fileassoc::ConfigHome().empty()) return false;
  const fs::path path = fileassoc::ConfigHome() / "mimeapps.list";
  const std::optional<std::string> text = ReadText(path);
  if (!text) return true;
  const std::string key = std::string(a->mimeType) + "=";
  std::istringstream lines(*text);
  std::string line;
  std::string kept;
  bool removed = false;
  while (std::getline(lines, line)) {
    if (line.rfind(key, 0) == 0) {
      removed = true;
      continue;
    }
    kept += line + "\n";
  }
  if (!removed) return true;
  bool changed = false;
  return WriteIfDifferent(path, kept, changed);
}

namespace {

// The two operations without the cache rebuild, so that a run over all three rebuilds once;
// changed tells whether a file was written or removed.
bool Register(std::string_view programId, std::string_view extension, const std::string& exePath,
              bool& changed) {
  const Association* a = FindByProgramId(programId);
  if (a == nullptr || a != FindByExtension(extension) || exePath.empty()) return false;
  if (fileassoc::DataHome().empty()) return false;
  if (!WriteIfDifferent(fileassoc::MimePackagePath(programId), MimePackage(*a), changed)) {
    return false;
  }
  std::vector<const Association*> types = EntryTypes();
  std::vector<const Association*> wanted;
  for (const Association& each : kAssociations) {
    if (&each == a || std::find(types.begin(), types.end(), &each) != types.end()) {
      wanted.push_back(&each);
    }
  }
  const std::optional<std::string> entry = DesktopEntry(wanted, exePath);
  if (!entry || !WriteIfDifferent(fileassoc::DesktopEntryPath(), *entry, changed)) return false;
  // Without its icon the entry still opens the files: a failure here is no failure.
  if (const QByteArray icon = ProgramIconSvg(); !icon.isEmpty()) {
    WriteIfDifferent(fileassoc::IconPath(), icon.toStdString(), changed);
  }
  ClearUserChoice(extension);
  return true;
}

bool Unregister(std::string_view programId, std::string_view extension, bool& changed) {
  const Association* a = FindByProgramId(programId);
  if (a == nullptr || a != FindByExtension(extension)) return false;
  if (fileassoc::DataHome().empty()) return false;
  bool gone = RemoveFile(fileassoc::MimePackagePath(programId), changed);
  std::vector<const Association*> types = EntryTypes();
  if (const auto it = std::find(types.begin(), types.end(), a); it != types.end()) {
    types.erase(it);
    if (types.empty()) {
      gone = RemoveFile(fileassoc::DesktopEntryPath(), changed) && gone;
      RemoveFile(fileassoc::IconPath(), changed);
    } else {
      const std::optional<std::string> entry = DesktopEntry(types, std::string());
      gone = entry && WriteIfDifferent(fileassoc::DesktopEntryPath(), *entry, changed) && gone;
    }
  }
  gone = ClearUserChoice(extension) && gone;
  return gone;
}

}  // namespace

bool RegisterFileType(std::string_view programId, std::string_view extension,
                      const std::string& exePath) {
  bool changed = false;
  const bool result = Register(programId, extension, exePath, changed);
  if (changed) RebuildCaches();
  return result;
}

bool UnregisterFileType(std::string_view programId, std::string_view extension) {
  bool changed = false;
  const bool result = Unregister(programId, extension, changed);
  if (changed) RebuildCaches();
  return result;
}

void CKivApp::UpdateFileAssociation(bool message) {
  // A rebuild still running from the start ends before the files change again.
  FinishCacheRebuild();
  const bool on = settings_.Env().regRelation != 0;
  bool all = true;
  bool changed = false;
  if (on) {
    const std::string exePath = QCoreApplication::applicationFilePath().toStdString();
    for (const Association& a : kAssociations) {
      if (!Register(a.programId, a.extension, exePath, changed)) {
        all = false;
        break;
      }
    }
  } else {
    for (const Association& a : kAssociations) {
      if (!Unregister(a.programId, a.extension, changed)) {
        all = false;
        break;
      }
    }
  }
  if (changed && message) RebuildCaches();
  // The quiet update of the start does not hold the first window back: the desktop's caches
  // (a second or so of the tools' work on a busy machine) are rebuilt beside it.
  if (changed && !message) cacheRebuild_ = std::thread(RunTools, CacheTools());
  if (!message) return;
  const char* format = on ? (all ? fileassoc::kRegistered : fileassoc::kNotRegistered)
                          : (all ? fileassoc::kUnregistered : fileassoc::kNotUnregistered);
  platform::Ui().Warning(FormatMessage(format), true);
}

void CKivApp::FinishCacheRebuild() {
  if (cacheRebuild_.joinable()) cacheRebuild_.join();
}
