/*
 * Tests that AppSettings loads its defaults, saves and reloads its values, and writes nothing
 * unless it was loaded first. The settings store and the HTTP proxy settings are shared by the
 * whole process, so the fixture points the store at a file in a temporary folder for each test and
 * puts the earlier path back. A fake printer stands in for the paper setup.
 */
#include "app/AppSettings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "platform/HttpClient.h"
#include "platform/Settings.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;

namespace {

// Each test gets a settings file of its own; the program's test file is restored after.
class SettingsTest : public ::testing::Test {
 protected:
  // The current path must be read before UseFile replaces it, or TearDown would have nothing to go
  // back to.
  void SetUp() override {
    previous_ = platform::Settings::Instance().FilePath();
    file_ = dir_ / "VandrelokDesk.ini";
    platform::Settings::UseFile(file_);
  }
  void TearDown() override { platform::Settings::UseFile(previous_); }

  testsupport::TempDir dir_;
  fs::path file_;
  fs::path previous_;
};

// Starts with paper size 9 and orientation 1 and counts setter calls, so a test can tell a value
// that was left alone from one that was set again to the same number.
class FakePrinter : public PrinterPaperSetup {
 public:
  int PaperSize() const override { return paperSize; }
  int Orientation() const override { return orientation; }
  void SetPaperSize(int v) override { paperSize = v; ++sets; }
  void SetOrientation(int v) override { orientation = v; ++sets; }
  int paperSize = 9;
  int orientation = 1;
  int sets = 0;
};

TEST_F(SettingsTest, AFreshFileGivesTheDefaults) {
  AppSettings s;
  FakePrinter printer;
  s.LoadSettings(&printer);
  EXPECT_TRUE(s.Loaded());
  const SysEnvSettings& e = s.Env();
  struct Case {
    const char* key;
    int value;
    int expected;
  };
  const Case kCases[] = {
      {"titleFullpath", e.titleFullpath, 1},   {"setCurLayer", e.setCurLayer, 0},
      {"askSaveLayer", e.askSaveLayer, 1},     {"deselectAllData", e.deselectAllData, 1},
      {"setSelectLayer", e.setSelectLayer, 1}, {"ctrlRectSelect", e.ctrlRectSelect, 0},
      {"notDeselect", e.notDeselect, 0},       {"continuousExec", e.continuousExec, 0},
      {"moveDialog", e.moveDialog, 1},         {"mouseWheel", e.mouseWheel, 0},
      {"mfcColorDialog", e.mfcColorDialog, 0}, {"getSysEnvMode", e.getSysEnvMode, 0},
      {"projMerca", e.projMerca, 1},           {"regRelation", e.regRelation, 1},
      {"layerBarWidth", e.layerBarWidth, 200}, {"maxDenomi", e.maxDenomi, 50},
      {"bendColor", e.bendColor, 0xC00000},    {"bendStyle", e.bendStyle, 2},
      {"tnodeColor", e.tnodeColor, 0xFF0000},  {"tnodeStyle", e.tnodeStyle, 1},
  };
  // The key is added to the message because the comparison alone would not say which setting
  // differs.
  for (const Case& c : kCases) EXPECT_EQ(c.value, c.expected) << c.key;
  EXPECT_EQ(s.Proxy(), ProxySettings{});
  // A fresh file has no paper values; counting calls shows that the setters were not reached at
  // all.
  EXPECT_EQ(printer.sets, 0) << "paper values of 0 are not applied";
  EXPECT_EQ(printer.paperSize, 9);
}

TEST_F(SettingsTest, SaveThenLoadRoundTripsEveryValue) {
  AppSettings s;
  // Loading comes first because SaveSettings writes nothing for an object that was never loaded.
  s.LoadSettings();
  SysEnvSettings changed;
  // The twenty fields get 1000 to 1019 in list order, so two keys swapped between saving and
  // loading would show up as a difference. maxDenomi, the sixteenth, gets 1015.
  int v = 1000;
  // Every field gets a value of its own, far from its default.
  for (int* field : {&changed.titleFullpath, &changed.setCurLayer, &changed.askSaveLayer,
                     &changed.deselectAllData, &changed.setSelectLayer, &changed.ctrlRectSelect,
                     &changed.notDeselect, &changed.continuousExec, &changed.moveDialog,
                     &changed.mouseWheel, &changed.mfcColorDialog, &changed.getSysEnvMode,
                     &changed.projMerca, &changed.regRelation, &changed.layerBarWidth,
                     &changed.maxDenomi, &changed.bendColor, &changed.bendStyle,
                     &changed.tnodeColor, &changed.tnodeStyle}) {
    *field = v++;
  }
  // Replaces the 1016 from the loop with a full colour value, 1193046 in decimal, which is how the
  // file is expected to hold it.
  changed.bendColor = 0x123456;
  s.Env() = changed;
  // The arguments are the switch, then address and port for HTTP, then address and port for HTTPS.
  s.SetProxySettings(1, "proxy.example.jp", "8080", "secure.example.jp", "8443");
  FakePrinter printer;
  printer.paperSize = 8;
  printer.orientation = 2;
  s.SaveSettings(&printer);

  // What an independent INI reader finds in the file.
  auto r = testsupport::RunPython(
      "import configparser, sys\n"
      "c = configparser.ConfigParser(interpolation=None)\n"
      "c.optionxform = str\n"
      "c.read(sys.argv[1], encoding='utf-8')\n"
      "print(c['Config']['maxDenomi'], c['Config']['bendColor'], c['Config']['dmPaperSize'],\n"
      "      c['Config']['dmOrientation'], c['Settings']['proxyServer'],\n"
      "      c['Settings']['proxyAdrsHttp'], c['Settings']['proxyPortHttps'])\n",
      {file_.string()});
  ASSERT_EQ(r.exitCode, 0);
  // The whole line expected is "1015 1193046 8 2 1 proxy.example.jp 8443": both paper values, then
  // the proxy switch, the HTTP address and the HTTPS port.
  EXPECT_EQ(r.out, std::to_string(changed.maxDenomi) + " " + std::to_string(0x123456) +
                       " 8 2 1 proxy.example.jp 8443\n");

  // A fresh store on the same file, as at the next start.
  platform::Settings::UseFile(dir_ / "other.ini");
  platform::Settings::UseFile(file_);
  AppSettings next;
  FakePrinter nextPrinter;
  next.LoadSettings(&nextPrinter);
  EXPECT_EQ(next.Env(), changed);
  EXPECT_EQ(next.Proxy(), (ProxySettings{1, "proxy.example.jp", "8080", "secure.example.jp", "8443"}));
  std::string a, b, c, d;
  // The return value is the proxy switch; the four strings are filled in the order of
  // SetProxySettings.
  EXPECT_EQ(next.GetProxySettings(a, b, c, d), 1);
  EXPECT_EQ(a + b + c + d, "proxy.example.jp8080secure.example.jp8443");
  EXPECT_EQ(nextPrinter.paperSize, 8) << "stored paper size applied to the printer";
  EXPECT_EQ(nextPrinter.orientation, 2);
  // The loaded proxy is what every HTTP request now uses.
  const HttpProxySettings http = GetHttpProxySettings();
  EXPECT_TRUE(http.on);
  EXPECT_EQ(http.httpAddress + http.httpPort + http.httpsAddress + http.httpsPort,
            "proxy.example.jp8080secure.example.jp8443");
  // Turning the proxy off takes effect without a save. It also leaves the process-wide setting off
  // for tests that run later.
  next.SetProxySettings(0, "", "", "", "");
  EXPECT_FALSE(GetHttpProxySettings().on);
}

TEST_F(SettingsTest, NothingIsWrittenWhenNeverLoaded) {
  testsupport::WriteFileBytes(file_, "[Config]\nprojMerca=0\n");
  // Selected again because SetUp chose this path before the file had any content.
  platform::Settings::UseFile(file_);
  AppSettings s;
  // Both values differ from the file, or are absent from it, so a save that went through would
  // change the bytes.
  s.Env().projMerca = 1;
  s.Env().layerBarWidth = 999;
  FakePrinter printer;
  s.SaveSettings(&printer);
  // Flushes the store first, so that a write still held in memory would be seen in the comparison.
  platform::Settings::Instance().Sync();
  EXPECT_EQ(testsupport::ReadFileBytes(file_), "[Config]\nprojMerca=0\n");
  EXPECT_FALSE(s.Loaded());
}

// Passing a null printer to both load and save must neither change a stored paper key nor create a
// missing one.
TEST_F(SettingsTest, WithoutAPrinterThePaperKeysAreLeftAlone) {
  testsupport::WriteFileBytes(file_, "[Config]\ndmPaperSize=9\ntnodeStyle=7\n");
  platform::Settings::UseFile(file_);
  AppSettings s;
  s.LoadSettings(nullptr);
  EXPECT_EQ(s.Env().tnodeStyle, 7) << "a stored value is taken";
  s.SaveSettings(nullptr);
  platform::Settings& store = platform::Settings::Instance();
  // The fallback -1 differs from the stored 9, so a lost key cannot pass for a kept one.
  EXPECT_EQ(store.GetInt("Config", "dmPaperSize", -1), 9);
  EXPECT_FALSE(store.Contains("Config", "dmOrientation"));
}

}  // namespace

namespace {

// The fixture is visible here because unnamed namespaces in one source file are the same
// namespace. The first check relies on the fresh file having no folder key; the second sets a path
// containing a space, which must come back whole.
TEST_F(SettingsTest, DatumGridFolderDefaultsToGridsUnderTheConfigurationFolder) {
  EXPECT_EQ(DatumGridFolder(), platform::Settings::ConfigFolder() / "grids");
  platform::Settings::Instance().SetString(AppSettings::kSettingsSection, kDatumGridFolderKey,
                                           "/data/jgd grids");
  EXPECT_EQ(DatumGridFolder(), fs::path("/data/jgd grids"));
}

}  // namespace
