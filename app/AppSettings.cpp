/*
 * Moves the options, the printer's paper values and the proxy values between the settings store
 * and memory. One table of key names and member pointers drives both directions for the options,
 * so loading and saving use the same keys. LoadSettings has to run before SaveSettings, which
 * otherwise returns without writing. Loading and setting the proxy values both end in
 * PublishProxy, which hands them to the HTTP layer. The datum grid folder is not held in memory
 * but looked up in the store at each call.
 */
#include "app/AppSettings.h"

#include <utility>

#include "platform/HttpClient.h"
#include "platform/Settings.h"

namespace {

// Key names of the twenty options, in their order.
struct EnvKey {
  const char* key;
  // Pointer to an int member, so an option of another type does not fit this table. An option
  // without a row here is neither loaded nor saved.
  int SysEnvSettings::*field;
};

constexpr EnvKey kEnvKeys[] = {
    {"titleFullpath", &SysEnvSettings::titleFullpath},
    {"setCurLayer", &SysEnvSettings::setCurLayer},
    {"askSaveLayer", &SysEnvSettings::askSaveLayer},
    {"deselectAllData", &SysEnvSettings::deselectAllData},
    {"setSelectLayer", &SysEnvSettings::setSelectLayer},
    {"ctrlRectSelect", &SysEnvSettings::ctrlRectSelect},
    {"notDeselect", &SysEnvSettings::notDeselect},
    {"continuousExec", &SysEnvSettings::continuousExec},
    {"moveDialog", &SysEnvSettings::moveDialog},
    {"mouseWheel", &SysEnvSettings::mouseWheel},
    {"mfcColorDialog", &SysEnvSettings::mfcColorDialog},
    {"getSysEnvMode", &SysEnvSettings::getSysEnvMode},
    {"projMerca", &SysEnvSettings::projMerca},
    {"regRelation", &SysEnvSettings::regRelation},
    {"layerBarWidth", &SysEnvSettings::layerBarWidth},
    {"maxDenomi", &SysEnvSettings::maxDenomi},
    {"bendColor", &SysEnvSettings::bendColor},
    {"bendStyle", &SysEnvSettings::bendStyle},
    {"tnodeColor", &SysEnvSettings::tnodeColor},
    {"tnodeStyle", &SysEnvSettings::tnodeStyle},
};

constexpr const char* kPaperSizeKey = "dmPaperSize";
constexpr const char* kOrientationKey = "dmOrientation";
constexpr const char* kProxyServerKey = "proxyServer";
constexpr const char* kProxyHttpAddressKey = "proxyAdrsHttp";
constexpr const char* kProxyHttpPortKey = "proxyPortHttp";
constexpr const char* kProxyHttpsAddressKey = "proxyAdrsHttps";
constexpr const char* kProxyHttpsPortKey = "proxyPortHttps";

}  // namespace

void AppSettings::LoadSettings(PrinterPaperSetup* printer) {
  platform::Settings& store = platform::Settings::Instance();
  const SysEnvSettings defaults;
  for (const EnvKey& k : kEnvKeys) {
    // The fallback comes from a fresh SysEnvSettings, not from env_, so loading again resets a
    // field whose key is missing.
    env_.*k.field = store.GetInt(kConfigSection, k.key, defaults.*k.field);
  }
  loaded_ = true;
  if (printer != nullptr) {
    int paperSize = store.GetInt(kConfigSection, kPaperSizeKey, 0);
    int orientation = store.GetInt(kConfigSection, kOrientationKey, 0);
    // 0 means that nothing is stored, and the printer then keeps its own value. The two values are
    // tested separately, so a stored size applies even without an orientation.
    if (paperSize != 0) printer->SetPaperSize(paperSize);
    if (orientation != 0) printer->SetOrientation(orientation);
  }
  proxy_.proxyServer = store.GetInt(kSettingsSection, kProxyServerKey, 0);
  proxy_.httpAddress = store.GetString(kSettingsSection, kProxyHttpAddressKey, "");
  proxy_.httpPort = store.GetString(kSettingsSection, kProxyHttpPortKey, "");
  proxy_.httpsAddress = store.GetString(kSettingsSection, kProxyHttpsAddressKey, "");
  proxy_.httpsPort = store.GetString(kSettingsSection, kProxyHttpsPortKey, "");
  PublishProxy();
}

void AppSettings::SaveSettings(const PrinterPaperSetup* printer) {
  if (!loaded_) return;
  platform::Settings& store = platform::Settings::Instance();
  for (const EnvKey& k : kEnvKeys) store.SetInt(kConfigSection, k.key, env_.*k.field);
  // Without a printer the paper keys keep what an earlier run stored.
  if (printer != nullptr) {
    store.SetInt(kConfigSection, kPaperSizeKey, printer->PaperSize());
    store.SetInt(kConfigSection, kOrientationKey, printer->Orientation());
  }
  store.SetInt(kSettingsSection, kProxyServerKey, proxy_.proxyServer);
  store.SetString(kSettingsSection, kProxyHttpAddressKey, proxy_.httpAddress);
  store.SetString(kSettingsSection, kProxyHttpPortKey, proxy_.httpPort);
  store.SetString(kSettingsSection, kProxyHttpsAddressKey, proxy_.httpsAddress);
  store.SetString(kSettingsSection, kProxyHttpsPortKey, proxy_.httpsPort);
  store.Sync();
}

// The texts are filled in even when the returned flag is 0, so switched-off proxy addresses can
// still be shown and edited.
int AppSettings::GetProxySettings(std::string& httpAddress, std::string& httpPort,
                                  std::string& httpsAddress, std::string& httpsPort) const {
  httpAddress = proxy_.httpAddress;
  httpPort = proxy_.httpPort;
  httpsAddress = proxy_.httpsAddress;
  httpsPort = proxy_.httpsPort;
  return proxy_.proxyServer;
}

void AppSettings::SetProxySettings(int on, const std::string& httpAddress,
                                   const std::string& httpPort, const std::string& httpsAddress,
                                   const std::string& httpsPort) {
  // The values follow the member order of ProxySettings; two swapped strings would still compile.
  // Only memory changes here, and the store follows at SaveSettings.
  proxy_ = {on, httpAddress, httpPort, httpsAddress, httpsPort};
  PublishProxy();
}

void AppSettings::PublishProxy() const {
  // Any flag other than 0 counts as on: 2 is published as true, while proxy_ keeps 2 and saves it
  // as 2.
  SetHttpProxySettings({proxy_.proxyServer != 0, proxy_.httpAddress, proxy_.httpPort,
                        proxy_.httpsAddress, proxy_.httpsPort});
}

std::filesystem::path DatumGridFolder() {
  std::string folder =
      platform::Settings::Instance().GetString(AppSettings::kSettingsSection, kDatumGridFolderKey, "");
  // An entry stored as empty text also leads to the default folder.
  if (folder.empty()) return platform::Settings::ConfigFolder() / "grids";
  return std::filesystem::path(folder);
}
