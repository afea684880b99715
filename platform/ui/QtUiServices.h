// The UiServices of the running program: Qt message boxes owned by the main window, with
// the application's name as caption.
#pragma once

#include <string_view>

#include <QStringList>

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
  std::vector<std::string> ChooseFilesToOpen(const OpenFileRequest& request) override;
  std::optional<SaveFileChoice> ChooseFileToSave(const SaveFileRequest& request) override;
  std::optional<OpenFileChoice> ChooseFileToOpen(const OpenFileRequest& request) override;
  int AskPlaneZone(const std::string& title, bool moreFilesFollow,
                   bool* sameForFollowing = nullptr) override;
  // The toolkit has one colour dialog; both forms open it, without a parent.
  std::optional<std::uint32_t> ChooseColour(std::uint32_t initial, bool extended) override;
  std::optional<LogFont> ChooseFont(const LogFont& initial) override;
  std::optional<FontChoice> ChooseTextFont(const FontRequest& request) override;
  std::optional<std::string> ChooseFolder(const std::string& title,
                                          const std::string& folder) override;

 private:
  QWidget* mainWindow_;
};

// The toolkit's name filters for a filter of the system's form ("DXF (*.dxf)|*.dxf||"):
// one entry per description, its patterns in parentheses after it. Every pattern comes
// also in upper case, because names here are case-sensitive and data from Windows often
// carries upper-case extensions. The dialog hides the parenthesised patterns, so the user
// sees the descriptions as the system words them.
QStringList QtNameFilters(std::string_view filter);

// The index of the entry of filters (as QtNameFilters makes them) that a dialog reports as
// selected, whether it reports the entry whole or without its patterns; -1 when none.
int NameFilterIndex(const QStringList& filters, const QString& selected);

// The extension (without the dot) of the first pattern of filter entry index ("*.vlt" gives
// "vlt"); empty when the entry has none or its pattern has no fixed extension.
std::string FilterEntryExtension(std::string_view filter, int index);

// Makes the toolkit's own dialogs and buttons (はい, いいえ, キャンセル, the file dialog)
// speak Japanese with the toolkit's translations. False when they are not installed; the
// dialogs then keep the toolkit's English.
bool InstallToolkitTranslations();

}  // namespace platform
