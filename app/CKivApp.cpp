#include "app/CKivApp.h"

#include <QApplication>
#include <QMainWindow>

#include "app/CKivDoc.h"
#include "common/MercatorDisplay.h"
#include "platform/Dc.h"
#include "platform/Settings.h"

namespace {

CKivApp* g_app = nullptr;

struct FontSpec {
  const char* face;
  int height;  // negative: character height in pixels
  bool bold;
};

// Indexed as the windows and dialogs ask for them.
constexpr FontSpec kFonts[CKivApp::kFontCount] = {
    {"ＭＳ Ｐゴシック", -10, false}, {"ＭＳ ゴシック", -11, false},
    {"ＭＳ ゴシック", -12, false},   {"ＭＳ Ｐゴシック", -12, false},
    {"ＭＳ Ｐゴシック", -12, true},  {"ＭＳ ゴシック", -13, false},
    {"ＭＳ Ｐゴシック", -13, false}, {"ＭＳ Ｐゴシック", -13, true},
    {"ＭＳ ゴシック", -14, false},   {"ＭＳ Ｐゴシック", -14, false},
    {"ＭＳ Ｐゴシック", -14, true},  {"ＭＳ ゴシック", -16, false},
    {"ＭＳ Ｐゴシック", -16, false}, {"ＭＳ Ｐゴシック", -16, true},
    {"MS UI Gothic", -12, false},
};

constexpr int kInitialWidth = 1024;
constexpr int kInitialHeight = 768;

}  // namespace

CKivApp::CKivApp() {
  g_app = this;
  CreateFonts();
}

CKivApp::~CKivApp() {
  document_.reset();
  markManager_.reset();
  mainWindow_.reset();
  if (g_app == this) g_app = nullptr;
}

CKivApp* CKivApp::Instance() { return g_app; }

void CKivApp::CreateFonts() {
  for (int i = 0; i < kFontCount; ++i) {
    QFont font(QString::fromStdString(platform::FontFamilyForFace(kFonts[i].face)));
    font.setPixelSize(-kFonts[i].height);
    font.setWeight(kFonts[i].bold ? QFont::Bold : QFont::Normal);
    fonts_[static_cast<std::size_t>(i)] = font;
  }
}

bool CKivApp::InitInstance() {
  Step("framework");
  QApplication::setOrganizationName(platform::Settings::kOrganization);
  QApplication::setApplicationName(kApplicationName);
  Step("profile key");
  recentFiles_.Load();
  Step("recent files");

  document_ = std::make_unique<CKivDoc>(this);
  mainWindow_ = std::make_unique<QMainWindow>();
  mainWindow_->setWindowTitle(kApplicationName);
  mainWindow_->resize(kInitialWidth, kInitialHeight);
  Step("document and main window");

  mainWindow_->show();
  Step("show");

  fillPatterns_.LoadFillPatterns();
  Step("fill patterns");

  LoadSettings();
  Step("settings");

  markManager_ = std::make_unique<MarkManager>();
  Step("point-mark manager");

  // The display form is fixed for the whole run; a changed setting applies at the next start.
  SetMercatorDisplayFlag(settings_.Env().projMerca != 0);
  Step("mercator display");

  drawingBlocked_ = false;
  Step("drawing unblocked");
  return true;
}

int CKivApp::ExitInstance() {
  document_.reset();
  Step("document destroyed");
  SaveSettings();
  Step("settings saved");
  recentFiles_.Save();
  platform::Settings::Instance().Sync();
  Step("recent files saved");
  markManager_.reset();
  mainWindow_.reset();
  return 0;
}
