/*
 * Routes open requests through one shared pointer that falls back to a QDesktopServices opener
 * while null; a recorder swaps itself in and later puts the earlier pointer back.
 */
#include "platform/DesktopOpener.h"

#include <QDesktopServices>
#include <QString>
#include <QUrl>

namespace platform {
namespace {

class QtDesktopOpener : public DesktopOpener {
 public:
  bool OpenUrl(const std::string& url) override {
    QUrl u(QString::fromStdString(url));
    // An address QUrl cannot parse fails here without reaching the desktop.
    if (!u.isValid()) return false;
    return QDesktopServices::openUrl(u);
  }
  bool OpenLocal(const std::filesystem::path& path) override {
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(path.string())));
  }
};

QtDesktopOpener& Desktop() {
  static QtDesktopOpener opener;
  return opener;
}

// Read and written without a lock; null selects Desktop().
DesktopOpener* g_opener = nullptr;

}  // namespace

DesktopOpener& Opener() { return g_opener ? *g_opener : Desktop(); }

void SetDesktopOpener(DesktopOpener* opener) { g_opener = opener; }

ScopedRecordingOpener::ScopedRecordingOpener() : previous_(g_opener) { g_opener = this; }

// Nested recorders must end in reverse order, or this reinstalls one already destroyed.
ScopedRecordingOpener::~ScopedRecordingOpener() { g_opener = previous_; }

bool ScopedRecordingOpener::OpenUrl(const std::string& url) {
  opened_.push_back("url:" + url);
  return true;
}

bool ScopedRecordingOpener::OpenLocal(const std::filesystem::path& path) {
  opened_.push_back("local:" + path.string());
  return true;
}

}  // namespace platform
