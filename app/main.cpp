// VandrelokDesk: a desktop GIS for Japan.
#include <QApplication>
#include <QMainWindow>

#include <clocale>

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
  int result = app.exec();
  platform::SetUiServices(nullptr);
  platform::Settings::Instance().Sync();
  return result;
}
