// The environment settings of the application and the other values it keeps in the
// settings store: the twenty "Config" options (SysEnvSettings), the default printer's paper
// size and orientation, and the HTTP proxy settings of section "Settings".
//
// Values are read once at start-up (LoadSettings) and written once at shut-down
// (SaveSettings); nothing is written when they were never read, so a program that failed
// early cannot overwrite the user's settings with defaults. Missing keys take their
// defaults; stored values are not range-checked.
#pragma once

#include <filesystem>
#include <string>

#include "common/SysEnvSettings.h"

struct ProxySettings {
  int proxyServer = 0;  // 1: HTTP goes through the proxies below
  std::string httpAddress;
  std::string httpPort;
  std::string httpsAddress;
  std::string httpsPort;

  friend bool operator==(const ProxySettings&, const ProxySettings&) = default;
};

// The paper settings of the default printer, as far as the settings touch them. The
// printing code supplies it; without a printer there is none, and the paper keys are then
// neither applied nor written.
class PrinterPaperSetup {
 public:
  virtual ~PrinterPaperSetup() = default;
  virtual int PaperSize() const = 0;
  virtual int Orientation() const = 0;
  virtual void SetPaperSize(int paperSize) = 0;
  virtual void SetOrientation(int orientation) = 0;
};

class AppSettings {
 public:
  static constexpr const char* kConfigSection = "Config";
  static constexpr const char* kSettingsSection = "Settings";

  // Reads the twenty options, applies the stored paper size and orientation that are not 0
  // to printer (when there is one) and reads the proxy settings.
  void LoadSettings(PrinterPaperSetup* printer = nullptr);

  // Nothing when the settings were never loaded. Otherwise writes the twenty options, the
  // printer's paper size and orientation (when there is a printer) and the proxy settings,
  // and flushes the store.
  void SaveSettings(const PrinterPaperSetup* printer = nullptr);

  bool Loaded() const { return loaded_; }

  SysEnvSettings& Env() { return env_; }
  const SysEnvSettings& Env() const { return env_; }

  // The four proxy texts (HTTP address and port, secure address and port) and the on/off flag.
  // Loading and setting them hands them to the HTTP layer, which every request reads.
  int GetProxySettings(std::string& httpAddress, std::string& httpPort, std::string& httpsAddress,
                       std::string& httpsPort) const;
  void SetProxySettings(int on, const std::string& httpAddress, const std::string& httpPort,
                        const std::string& httpsAddress, const std::string& httpsPort);
  const ProxySettings& Proxy() const { return proxy_; }

 private:
  void PublishProxy() const;

  SysEnvSettings env_;
  ProxySettings proxy_;
  bool loaded_ = false;
};

// The folder the datum correction grids are read from at start-up (LoadDatumGrids): the
// "DatumGridFolder" entry of section "Settings", by default the "grids" folder under the
// user's configuration folder.
inline constexpr const char* kDatumGridFolderKey = "DatumGridFolder";
std::filesystem::path DatumGridFolder();
