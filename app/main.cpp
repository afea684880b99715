// VandrelokDesk: a desktop GIS for Japan.
#include <QApplication>
#include <QMainWindow>

#include <clocale>
#include <string>
#include <vector>

#include "app/CKivApp.h"
#include "app/CommandLine.h"
#include "app/commands/HelpCommands.h"
#include "app/document/MapDrawAside.h"
#include "app/StartupStamps.h"
#include "attributes/ui/AttrObjectForms.h"
#include "platform/ui/QtUiServices.h"

int main(int argc, char* argv[]) {
  startupstamps::Mark("main");
  // Input that may change the document first stops the map drawn aside (MapDrawAside.h).
  GuardedApplication qtApp(argc, argv);
  startupstamps::Mark("toolkit");
  // Numbers in files and settings are written with a point whatever the user's locale.
  std::setlocale(LC_NUMERIC, "C");

  platform::InstallToolkitTranslations();
  platform::QtUiServices ui;
  platform::SetUiServices(&ui);
  // The user layer shows its objects' attribute forms through this.
  AttrObjectForms forms;
  SetObjectForms(&forms);

  CSplashWnd::EnableSplashScreen(true);
  CKivApp app;
  std::vector<std::string> arguments;
  for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
  app.SetCommandLine(CommandLineFromArguments(arguments));
  if (!app.InitInstance()) return 1;
  ui.SetMainWindow(app.MainWindow());
  QApplication::exec();
  ui.SetMainWindow(nullptr);
  int result = app.ExitInstance();
  SetObjectForms(nullptr);
  platform::SetUiServices(nullptr);
  return result;
}
