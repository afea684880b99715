// The main of every test program: a Qt application on the offscreen platform (dialogs and
// windows are created for real), numbers in the C locale as in the program, a private
// settings file, a recording UiServices so that no test ever blocks on a box, and a
// recording desktop opener so that no test starts another program. The desktop's data and
// configuration folders are private too: the program registers its file associations there.
#include <QApplication>

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>

#include "platform/DesktopOpener.h"
#include "platform/Settings.h"
#include "platform/UiServices.h"
#include "tests/support/TestSupport.h"

int main(int argc, char** argv) {
  testsupport::TempDir xdgDir;
  setenv("XDG_DATA_HOME", (xdgDir / "data").c_str(), 1);
  setenv("XDG_CONFIG_HOME", (xdgDir / "config").c_str(), 1);
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  setenv("TZ", "Asia/Tokyo", 0);
  tzset();
  QApplication app(argc, argv);
  std::setlocale(LC_NUMERIC, "C");
  QApplication::setOrganizationName(platform::Settings::kOrganization);
  QApplication::setApplicationName(platform::Settings::kProduct);

  testsupport::TempDir settingsDir;
  platform::Settings::UseFile(settingsDir / "settings.ini");
  platform::RecordingUiServices ui;
  platform::SetUiServices(&ui);
  platform::ScopedRecordingOpener opener;  // no test starts a browser or a viewer

  ::testing::InitGoogleTest(&argc, argv);
  int result = RUN_ALL_TESTS();
  platform::SetUiServices(nullptr);
  return result;
}
