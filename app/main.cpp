// VandrelokDesk: a desktop GIS for Japan.
#include <QApplication>
#include <QMainWindow>

#include <clocale>

#include "app/SysEnvSettings.h"
#include "common/MercatorDisplay.h"
#include "platform/QtUiServices.h"
#include "platform/Settings.h"

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  // Numbers in files and settings are written with a point whatever the user's locale.
  std::setlocale(LC_NUMERIC, "C");
  QApplication::setOrganizationName(platform::Settings::kOrganization);
  QApplication::setApplicationName(platform::Settings::kProduct);

  QMainWindow frame;
  frame.setWindowTitle("VandrelokDesk");
  platform::QtUiServices ui(&frame);
  platform::SetUiServices(&ui);

  frame.resize(1024, 768);
  frame.show();

  AppSettings settings;
  settings.LoadSettings();
  // The display form is fixed for the whole run; a changed setting applies at the next start.
  SetMercatorDisplayFlag(settings.Env().projMerca != 0);

  int result = app.exec();
  settings.SaveSettings();
  platform::SetUiServices(nullptr);
  platform::Settings::Instance().Sync();
  return result;
}
