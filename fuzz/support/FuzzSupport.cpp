/*
 * Lets fuzz targets run code that would otherwise ask a user, need a file path or need a Qt
 * application. The quiet answers, the folder and the application are set up on first use and kept
 * in statics, so the helpers can be called again for every input. WriteFuzzFile and RemoveFuzzFile
 * both reach the disk through Folder. A folder or file that cannot be made aborts the run, so it
 * is not mistaken for a reader refusing its input.
 */
#include "fuzz/support/FuzzSupport.h"

#include <QGuiApplication>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <system_error>

#include <unistd.h>

#include "platform/UiServices.h"

namespace fuzzsupport {
namespace {

// The plane zone answered when a reader asks (Tokyo's).
constexpr int kQuietPlaneZone = 9;

class QuietUiServices : public platform::UiServices {
 public:
  int Warning(const std::string&, bool) override { return 1; }
  platform::Answer AskYesNo(const std::string&) override { return platform::Answer::Yes; }
  platform::Answer AskYesNoCancel(const std::string&) override { return platform::Answer::Yes; }
  std::vector<std::string> ChooseFilesToOpen(const platform::OpenFileRequest&) override { return {}; }
  std::optional<platform::SaveFileChoice> ChooseFileToSave(const platform::SaveFileRequest&) override {
    return std::nullopt;
  }
  int AskPlaneZone(const std::string&, bool, bool* sameForFollowing) override {
    if (sameForFollowing != nullptr) *sameForFollowing = false;
    return kQuietPlaneZone;
  }
  std::optional<std::uint32_t> ChooseColour(std::uint32_t, bool) override { return std::nullopt; }
  std::optional<std::string> ChooseFolder(const std::string&, const std::string&) override {
    return std::nullopt;
  }
};

// Shared by Folder and RemoveFolder; an empty path means that no folder has been made yet.
std::filesystem::path& FolderPath() {
  static std::filesystem::path folder;
  return folder;
}

void RemoveFolder() {
  std::error_code ec;
  if (!FolderPath().empty()) std::filesystem::remove_all(FolderPath(), ec);
}

const std::filesystem::path& Folder() {
  std::filesystem::path& folder = FolderPath();
  if (folder.empty()) {
    // Every input is written and read back through this folder: memory-backed /dev/shm
    // keeps that many times faster than a disk, unless TMPDIR names another place.
    std::error_code ec;
    std::filesystem::path base = "/dev/shm";
    // A set TMPDIR wins even when /dev/shm is writable. If it names no directory,
    // temp_directory_path sets ec and /tmp is used.
    if (std::getenv("TMPDIR") != nullptr || access(base.c_str(), W_OK) != 0) {
      base = std::filesystem::temp_directory_path(ec);
      if (ec) base = "/tmp";
    }
    // mkdtemp replaces the six X in place, so it needs a writable string.
    std::string pattern = (base / "vandrelok-fuzz-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
      std::perror("mkdtemp");
      std::abort();
    }
    folder = pattern;
    // Registered after the static path was constructed, so at exit it runs before that path is
    // destroyed.
    std::atexit(RemoveFolder);
  }
  return folder;
}

}  // namespace

void InstallQuietUi() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  static QuietUiServices ui;
  platform::SetUiServices(&ui);
  setenv("TZ", "Asia/Tokyo", 1);
  // Makes the C library take up the TZ value just set.
  tzset();
  std::setlocale(LC_NUMERIC, "C");
}

void EnsureGuiApplication() {
  if (QGuiApplication::instance() == nullptr) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Qt keeps references to argc and argv, so both must outlive the application.
    static int argc = 1;
    static char name[] = "vandrelok-fuzz";
    static char* argv[] = {name, nullptr};
    // Lives until the process ends: libFuzzer leaves through exit, never through main.
    static QGuiApplication* app = new QGuiApplication(argc, argv);
    (void)app;
  }
  InstallQuietUi();
  // Constructing the application can reset the locale from the environment, and InstallQuietUi
  // returns early when it has already run, so the numeric locale is set again here.
  std::setlocale(LC_NUMERIC, "C");
}

std::filesystem::path WriteFuzzFile(std::string_view name, std::span<const std::uint8_t> bytes) {
  const std::filesystem::path path = Folder() / std::string(name);
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) {
    std::perror(path.c_str());
    std::abort();
  }
  if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) {
    std::perror(path.c_str());
    std::abort();
  }
  std::fclose(f);
  return path;
}

void RemoveFuzzFile(std::string_view name) {
  std::error_code ec;
  std::filesystem::remove(Folder() / std::string(name), ec);
}

SplitInput SplitAt(std::span<const std::uint8_t> bytes, std::uint8_t separator) {
  const auto it = std::find(bytes.begin(), bytes.end(), separator);
  // Both parts are views into bytes, not copies. With the separator at index 2 of 5 bytes, head
  // has 2 bytes and tail the last 2; a separator in last place gives an empty tail with found
  // true.
  if (it == bytes.end()) return {bytes, {}, false};
  const std::size_t at = static_cast<std::size_t>(it - bytes.begin());
  return {bytes.first(at), bytes.subspan(at + 1), true};
}

}  // namespace fuzzsupport
