// The application's settings commands: the environment dialog, with what each changed option
// causes at once, and the proxy settings dialog.
#include "app/CKivApp.h"
#include "app/document/CKivDoc.h"
#include "app/view/CKivView.h"
#include "app/CMainFrame.h"
#include "app/ui/CProxyNameDlg.h"
#include "app/ui/CSysEnvDlg.h"
#include "app/CommandTable.h"
#include "common/Messages.h"

namespace {

constexpr const char* kDisplayFormNextStart =
    "地図表示の設定は、次回VandrelokDeskの起動時に反映されます。";

}  // namespace

void CKivApp::MapSettingsCommands() {
  MapCommand(commands::kSysEnv, [this] { OnSysEnv(); });
  MapCommand(commands::kProxySettings, [this] { OnProxySettings(); });
}

void CKivApp::OnSysEnv() {
  CSysEnvDlg dialog(settings_.Env(), MainWindow());
  if (dialog.exec() != QDialog::Accepted) return;
  const SysEnvSettings before = settings_.Env();
  settings_.Env() = dialog.Result();
  ApplySysEnvChanges(before);
}

void CKivApp::ApplySysEnvChanges(const SysEnvSettings& before) {
  const SysEnvSettings& now = settings_.Env();
  if (now.layerBarWidth != before.layerBarWidth && frame_ != nullptr) {
    frame_->SetLayerBarWidth(now.layerBarWidth);
    if (document_ != nullptr) frame_->RefreshLayerCombo(*document_);
  }
  if (now.titleFullpath != before.titleFullpath && document_ != nullptr) document_->UpdateTitle();
  // The display form is fixed for the run (every layer and background holds its coordinates
  // in it), so the change waits for the next start.
  if (now.projMerca != before.projMerca) ShowWarning("%s", kDisplayFormNextStart);
  if (now.regRelation != before.regRelation) UpdateFileAssociation(true);
  if (now.maxDenomi > before.maxDenomi) {
    if (view_ != nullptr) view_->SetScaleDenominator(now.maxDenomi);
  } else if (now.bendColor != before.bendColor || now.bendStyle != before.bendStyle ||
             now.tnodeColor != before.tnodeColor || now.tnodeStyle != before.tnodeStyle) {
    // The drawers read the marks from the record at every paint: only the cached image of
    // the layers is out of date.
    if (document_ != nullptr) document_->SetLayerImageStale();
    if (view_ != nullptr) view_->RedrawAll();
  }
}

void CKivApp::OnProxySettings() {
  CProxyNameDlg dialog(settings_.Proxy(), MainWindow());
  if (dialog.exec() != QDialog::Accepted) return;
  const ProxySettings& p = dialog.Result();
  settings_.SetProxySettings(p.proxyServer, p.httpAddress, p.httpPort, p.httpsAddress,
                             p.httpsPort);
}
