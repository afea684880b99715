#include "app/CKivApp.h"

#include <QApplication>
#include <QMainWindow>

#include "app/ui/AppIcon.h"
#include "app/commands/HelpCommands.h"
#include "app/document/CKivDoc.h"
#include "app/commands/WayfoldCommands.h"
#include "app/document/UserLayerManager.h"
#include "app/view/CKivView.h"
#include "app/CommandTable.h"
#include "app/CMainFrame.h"
#include "app/StartupStamps.h"
#include "common/DatumGrids.h"
#include "common/MercatorDisplay.h"
#include "platform/Dc.h"
#include "platform/KeyState.h"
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

}  // namespace

CKivApp::CKivApp() {
  g_app = this;
  SetControlHost(this);
  CreateFonts();
  MapCommandRange(commands::kFirstRecentFile, commands::kLastRecentFile,
                  [this](int id) { OnOpenRecentFile(id); });
  MapUpdateRange(commands::kFirstRecentFile, commands::kLastRecentFile,
                 [this](CommandUI& ui) { OnUpdateRecentFile(ui); });
  MapHelpCommands();
  MapSettingsCommands();
}

void CKivApp::OnOpenRecentFile(int id) {
  const int index = id - commands::kFirstRecentFile;
  if (index < 0 || index >= recentFiles_.count() || document_ == nullptr) return;
  const std::string path = recentFiles_.Get(index);
  if (CKivDoc::IsWorkFilePath(path)) {
    document_->OpenWorkFile(path);
    return;
  }
  document_->Users().OpenUserLayers({path});
}

void CKivApp::OnUpdateRecentFile(CommandUI& ui) const {
  const int index = ui.id() - commands::kFirstRecentFile;
  const int count = recentFiles_.count();
  if (count == 0) {
    // An empty list shows its one slot greyed, so the menu says where the files will be.
    ui.Show(index == 0);
    ui.Enable(false);
    return;
  }
  ui.Show(index < count);
  ui.Enable(index < count);
  if (index >= count) return;
  // The number is the item's mnemonic; an ampersand of the path is shown as itself.
  std::string text = "&";
  text += std::to_string(index + 1);
  text += ' ';
  for (char c : recentFiles_.Get(index)) {
    text += c;
    if (c == '&') text += '&';
  }
  ui.SetText(text);
}

CKivApp::~CKivApp() {
  FinishCacheRebuild();
  view_ = nullptr;
  frame_.reset();
  document_.reset();
  markManager_.reset();
  if (GetControlHost() == this) SetControlHost(nullptr);
  if (g_app == this) g_app = nullptr;
}

CKivApp* CKivApp::Instance() { return g_app; }

const void* CKivApp::EditLayer() const {
  return document_ != nullptr ? static_cast<const void*>(document_->Users().EditLayer()) : nullptr;
}

QMainWindow* CKivApp::MainWindow() const { return frame_.get(); }

void CKivApp::CreateFonts() {
  for (int i = 0; i < kFontCount; ++i) {
    QFont font(QString::fromStdString(platform::FontFamilyForFace(kFonts[i].face)));
    font.setPixelSize(-kFonts[i].height);
    font.setWeight(kFonts[i].bold ? QFont::Bold : QFont::Normal);
    fonts_[static_cast<std::size_t>(i)] = font;
  }
}

void CKivApp::Step(const char* name) {
  steps_.emplace_back(name);
  startupstamps::Step(name);
}

bool CKivApp::InitInstance() {
  // Snapping and selection read Tab and the No-convert key from anywhere in the program.
  platform::InstallKeyStateFilter();
  Step("framework");
  QApplication::setOrganizationName(platform::Settings::kOrganization);
  QApplication::setApplicationName(kApplicationName);
  Step("profile key");
  recentFiles_.Load();
  Step("recent files");

  document_ = std::make_unique<CKivDoc>(this);
  Step("document");
  // Every window of the program, dialogs too, shows the program's icon.
  QApplication::setWindowIcon(ProgramIcon());
  frame_ = std::make_unique<CMainFrame>(this, document_.get());
  if (frame_->OnCreate() != 0) return false;
  Step("main frame");
  // The view is the frame's client; its first update makes the tool manager and shows the
  // full extent.
  view_ = new CKivView(this, document_.get(), frame_.get());
  frame_->setCentralWidget(view_);
  frame_->SetViewTarget(view_);
  view_->OnInitialUpdate(frame_.get());
  Step("view");

  frame_->show();
  CSplashWnd::ShowSplashScreenAfterFirstPaint(frame_.get(), view_->viewport());
  Step("show");

  fillPatterns_.LoadFillPatterns();
  Step("fill patterns");

  LoadSettings();
  Step("settings");

  frame_->SetLayerBarWidth(settings_.Env().layerBarWidth);
  Step("layer bar width");

  markManager_ = std::make_unique<MarkManager>();
  Step("point-mark manager");

  // The correction grids of the Tokyo datum are public data the user installs; without them
  // datum conversion falls back to the three-parameter shift.
  LoadDatumGrids(DatumGridFolder());
  Step("datum grids");

  // The display form is fixed for the whole run; a changed setting applies at the next start.
  SetMercatorDisplayFlag(settings_.Env().projMerca != 0);
  view_->SetMercatorDisplay(MercatorDisplayFlag());
  Step("mercator display");

  drawingBlocked_ = false;
  Step("drawing unblocked");

  view_->UpdateFullExtent(true);
  // The extents shown before this point were in the display units of the defaults, not
  // necessarily those of this run; stepping back to them would show a wrong place.
  view_->ClearViewHistory();
  Step("full extent");

  // The paths are opened after start-up has returned, from the event loop.
  if (!commandLine_.empty()) {
    QMetaObject::invokeMethod(
        view_, [view = view_, text = commandLine_] { view->OnOpenCommandLine(text); },
        Qt::QueuedConnection);
  }
  Step("command line");

  UpdateFileAssociation(false);
  Step("file associations");
  if (document_ != nullptr) document_->Wayfold().ReadWayfoldLinkSettings();
  Step("navigation link");
  return true;
}

void CKivApp::WriteSysEnvLine(std::string& out, std::string_view key) const {
  out += FormatSysEnvLine(settings_.Env(), key);
}

void CKivApp::ReadSysEnvLine(std::string_view value) {
  SysEnvSettings& env = settings_.Env();
  if (env.getSysEnvMode == 0) return;
  const int width = env.layerBarWidth;
  if (!ReadSysEnvFields(value, env)) return;
  if (env.layerBarWidth != width && frame_ != nullptr) {
    frame_->SetLayerBarWidth(env.layerBarWidth);
    if (document_ != nullptr) frame_->RefreshLayerCombo(*document_);
  }
}

int CKivApp::ExitInstance() {
  // The frame goes first: it routes commands to the document.
  view_ = nullptr;
  frame_.reset();
  Step("main frame destroyed");
  document_.reset();
  Step("document destroyed");
  markManager_.reset();
  FinishCacheRebuild();
  SaveSettings();
  Step("settings saved");
  recentFiles_.Save();
  platform::Settings::Instance().Sync();
  Step("recent files saved");
  return 0;
}
