// The application object: one per run. It starts the program in a fixed order (profile,
// recent files, document and main window, fill patterns, settings, display form), owns what
// every part shares (the fill-pattern bitmaps of hatched brushes, fifteen user-interface
// fonts, the environment settings, the recent-file list, the drawing-blocked switch) and
// shuts the program down.
//
// The Qt application must exist before it is made. The steps of start-up and shut-down are
// recorded by name, in the order they ran, for tests and for diagnosing a failed start.
#pragma once

#include <QFont>

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "app/AppSettings.h"
#include "app/CommandTarget.h"
#include "app/RecentFileList.h"
#include "draw/FillPatterns.h"
#include "draw/MarkManager.h"
#include "draw/controls/ControlHost.h"

class CKivDoc;
class CKivView;
class CMainFrame;
class QMainWindow;

// The last of the command targets: application-wide commands reach it after the view, the
// document and the frame.
class CKivApp : public CommandTarget, public ControlHost {
 public:
  static constexpr const char* kApplicationId = "Olk.VandrelokDesk.Version4";
  static constexpr const char* kApplicationName = "VandrelokDesk";
  // The version shown in the main window's title.
  static constexpr const char* kVersion = "4.0";
  static constexpr int kRecentFileCount = 4;
  static constexpr int kFontCount = 15;

  CKivApp();
  ~CKivApp() override;
  CKivApp(const CKivApp&) = delete;
  CKivApp& operator=(const CKivApp&) = delete;

  // The one application object, or nullptr outside its lifetime.
  static CKivApp* Instance();

  // Start-up. False ends the program.
  bool InitInstance();
  // Shut-down: the document is destroyed first (it writes its last folders and styles and
  // removes the temporary files), then the settings and the recent-file list are saved.
  int ExitInstance();

  QMainWindow* MainWindow() const;
  CMainFrame* Frame() const { return frame_.get(); }
  CKivDoc* Document() const { return document_.get(); }
  // The map view; the frame owns it.
  CKivView* View() const { return view_; }

  // The paths named when the program was started, as one text (see CommandLine.h); the
  // view opens them after start-up.
  void SetCommandLine(std::string commandLine) { commandLine_ = std::move(commandLine); }
  const std::string& CommandLine() const { return commandLine_; }

  // The user-interface fonts, index 0 to 14.
  const QFont& Font(int index) const { return fonts_[static_cast<std::size_t>(index)]; }

  // The bitmap of fill pattern 1-6 for a device resolution, or 9-11; nullptr otherwise.
  CDib* GetFillPattern(int pattern, int dpi) { return fillPatterns_.GetFillPattern(pattern, dpi); }
  FillPatterns& FillPatternBitmaps() { return fillPatterns_; }

  // While true the view draws nothing; cleared once at the end of start-up.
  bool DrawingBlocked() const { return drawingBlocked_; }

  void LoadSettings() { settings_.LoadSettings(); }
  // Writes the settings only when they were loaded, so a start that failed early leaves the
  // user's settings alone.
  void SaveSettings() { settings_.SaveSettings(); }
  AppSettings& Settings() { return settings_; }
  // The environment options of the run; the document hands them to its layers.
  const SysEnvSettings& Environment() const { return settings_.Env(); }

  RecentFileList& RecentFiles() { return recentFiles_; }

  // The work-file line of the environment options: appended to out (see FormatSysEnvLine).
  void WriteSysEnvLine(std::string& out, std::string_view key) const;
  // Takes the options of such a line's value text, only while the option that takes them
  // from work files is on; a changed bar width resizes and refills the edit-layer box. No
  // other redraw.
  void ReadSysEnvLine(std::string_view value);

  // The one point-mark manager, made after the settings; nullptr before and after.
  MarkManager* GetMarkManager() const { return markManager_.get(); }

  // What the generic controls take from the application.
  MarkManager* Marks() override { return markManager_.get(); }
  FillPatterns* Patterns() override { return &fillPatterns_; }
  bool UseExtendedColourDialog() const override { return settings_.Env().mfcColorDialog != 0; }
  const void* EditLayer() const override;

  const std::vector<std::string>& Steps() const { return steps_; }

  // Brings the file associations of the current user in line with the regRelation setting;
  // with message the outcome is shown (FileAssociations.cpp).
  void UpdateFileAssociation(bool message);
  // Waits for the desktop's caches that the quiet update at start-up rebuilds on a thread.
  void FinishCacheRebuild();

 private:
  void CreateFonts();
  // Opens the recent file of the slot's command; a slot beyond the list does nothing.
  void OnOpenRecentFile(int id);
  void OnUpdateRecentFile(CommandUI& ui) const;
  // The Help menu (HelpCommands.cpp).
  void MapHelpCommands();
  void OnAppAbout();
  void OnAppTerms();
  void OnQuickManual();
  void OnUpdateQuickManual(CommandUI& ui) const;
  // The environment and proxy dialogs (SysEnvCommands.cpp).
  void MapSettingsCommands();
  void OnSysEnv();
  void OnProxySettings();

 public:
  // What the environment options changed from before cause at once: the edit-layer box's
  // width, the title, the notice that the display form waits for the next start, the file
  // associations (with their message), the finest scale or else a redraw for new marks.
  void ApplySysEnvChanges(const SysEnvSettings& before);

 private:
  void Step(const char* name);

  FillPatterns fillPatterns_;
  std::array<QFont, kFontCount> fonts_;
  bool drawingBlocked_ = true;
  AppSettings settings_;
  RecentFileList recentFiles_{kRecentFileCount};
  std::unique_ptr<MarkManager> markManager_;
  std::unique_ptr<CKivDoc> document_;
  std::unique_ptr<CMainFrame> frame_;
  CKivView* view_ = nullptr;
  std::string commandLine_;
  std::vector<std::string> steps_;
  std::thread cacheRebuild_;
};
