// The UiServices of the running program: Qt message boxes owned by the main window, with
// the application's name as caption.
#pragma once

#include "platform/UiServices.h"

class QWidget;

namespace platform {

class QtUiServices : public UiServices {
 public:
  // mainWindow owns the boxes and is activated before a warning; it may be set later.
  explicit QtUiServices(QWidget* mainWindow = nullptr) : mainWindow_(mainWindow) {}

  void SetMainWindow(QWidget* mainWindow) { mainWindow_ = mainWindow; }

  int Warning(const std::string& text, bool activateMainWindow) override;
  Answer AskYesNo(const std::string& text) override;
  Answer AskYesNoCancel(const std::string& text) override;
  int AskPlaneZone(const std::string& title, bool moreFilesFollow,
                   bool* sameForFollowing = nullptr) override;

 private:
  QWidget* mainWindow_;
};

}  // namespace platform
