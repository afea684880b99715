// The desktop's opener: hands web addresses to the browser and files and folders to the
// application the desktop associates with them. Only OpenLink (common/FileUtil.h) decides
// what may be opened; this seam only carries the request out, so tests can install a
// recording opener instead of starting programs.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace platform {

class DesktopOpener {
 public:
  virtual ~DesktopOpener() = default;
  // An http or https address.
  virtual bool OpenUrl(const std::string& url) = 0;
  // An existing file or folder.
  virtual bool OpenLocal(const std::filesystem::path& path) = 0;
};

// The installed opener; the desktop's (QDesktopServices) until another is installed.
DesktopOpener& Opener();

// Installs opener (not owned). nullptr restores the desktop's.
void SetDesktopOpener(DesktopOpener* opener);

// Records what would be opened, for tests; installed for the lifetime of the object.
class ScopedRecordingOpener : public DesktopOpener {
 public:
  ScopedRecordingOpener();
  ~ScopedRecordingOpener() override;
  ScopedRecordingOpener(const ScopedRecordingOpener&) = delete;
  ScopedRecordingOpener& operator=(const ScopedRecordingOpener&) = delete;

  bool OpenUrl(const std::string& url) override;
  bool OpenLocal(const std::filesystem::path& path) override;

  // "url:<address>" or "local:<path>" per request, in order.
  const std::vector<std::string>& opened() const { return opened_; }

 private:
  std::vector<std::string> opened_;
  DesktopOpener* previous_;
};

}  // namespace platform
