// The one place where the system tells the user something or asks a question.
//
// Logic code never builds a message box or a file dialog itself: it calls the installed
// UiServices. The program installs the Qt implementation at start; tests install a
// recording implementation that keeps every text and answers from a script. Until one is
// installed, texts go to stderr and questions take their safe answer (No, Cancel), so that
// code running without a user never blocks.
#pragma once

#include <cstdint>
#include <deque>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/LogFont.h"

namespace platform {

enum class Answer { Yes, No, Cancel };

// An open-file dialog for existing files, with read-only choices hidden.
struct OpenFileRequest {
  std::string title;
  // The system's filter form: description and patterns alternate, separated by "|", the
  // patterns of one entry by ";", and the text ends in "||" ("DXF (*.dxf)|*.dxf||").
  std::string filter;
  std::string folder;  // where the dialog starts; empty: wherever the toolkit chooses
  bool multiSelect = true;
  std::string fileName;  // a file proposed (selected) when the dialog opens; empty: none
  int filterIndex = 0;   // the filter entry (0-based) selected when the dialog opens
};

// The file chosen in a single-file open dialog and the filter entry (0-based) selected
// when the user confirmed.
struct OpenFileChoice {
  std::string path;
  int filterIndex = 0;
};

// A save-file dialog, with read-only choices hidden, that asks before overwriting unless
// told not to.
struct SaveFileRequest {
  std::string title;   // empty: the toolkit's own title
  std::string filter;  // as OpenFileRequest::filter
  std::string folder;  // where the dialog starts
  std::string defaultName;       // the name proposed in the dialog
  std::string defaultExtension;  // without the dot; given to a name typed without one
  int filterIndex = 0;           // the filter entry (0-based) selected when the dialog opens
  // False: an existing file is chosen without the dialog's question (the caller asks where
  // it must).
  bool confirmOverwrite = true;
};

// The file chosen in a save dialog: its absolute path and the filter entry (0-based) that
// was selected when the user confirmed.
struct SaveFileChoice {
  std::string path;
  int filterIndex = 0;
};

// The font chooser of text styles: it opens on a font and a text colour, and offers the
// effects part (underline, strike-out and the colour) only when asked.
struct FontRequest {
  LogFont initial;
  std::uint32_t colour = 0;  // COLORREF
  bool effects = false;
};

// The chooser's answer: the font (underline and strike-out included) and the colour.
struct FontChoice {
  LogFont font;
  std::uint32_t colour = 0;
};

class UiServices {
 public:
  virtual ~UiServices() = default;

  // A modal warning box with a single OK button; activateMainWindow first makes the main
  // window the active one. Returns the OK button's value 1.
  virtual int Warning(const std::string& text, bool activateMainWindow) = 0;

  // A Yes/No question with No as the default button.
  virtual Answer AskYesNo(const std::string& text) = 0;

  // A Yes/No/Cancel question with Yes as the default button.
  virtual Answer AskYesNoCancel(const std::string& text) = 0;

  // The chosen files as absolute paths in selection order; empty when the user cancels.
  virtual std::vector<std::string> ChooseFilesToOpen(const OpenFileRequest& request) = 0;

  // The file to save to; nothing when the user cancels.
  virtual std::optional<SaveFileChoice> ChooseFileToSave(const SaveFileRequest& request) = 0;

  // One existing file, for commands whose filter entry means something (the key of a
  // joined table); the dialog starts on request.filterIndex. Nothing when the user cancels.
  // The default asks ChooseFilesToOpen and reports the starting entry.
  virtual std::optional<OpenFileChoice> ChooseFileToOpen(const OpenFileRequest& request);

  // The plane rectangular zone of data whose files do not state it (the zone dialog titled
  // with title; moreFilesFollow offers to keep the answer for the following files, which
  // sameForFollowing then receives when given). The zone 1-19, or 0 when cancelled.
  virtual int AskPlaneZone(const std::string& title, bool moreFilesFollow,
                           bool* sameForFollowing = nullptr) = 0;

  // The colour dialog opened on initial (COLORREF 0x00BBGGRR); extended asks for the
  // richer form of the dialog where the toolkit has one. The chosen colour, or nothing when
  // the user cancels.
  virtual std::optional<std::uint32_t> ChooseColour(std::uint32_t initial, bool extended) = 0;

  // The folder picker titled title, starting at folder. The chosen folder, or nothing when
  // the user cancels.
  virtual std::optional<std::string> ChooseFolder(const std::string& title,
                                                  const std::string& folder) = 0;

  // The font dialog (screen fonts, hidden faces listed too) opened on initial's face,
  // height, weight and italic flag. The chosen font: those four members replaced, the others
  // as in initial; a face shown under the installed family of initial's face keeps initial's
  // name. Nothing when the user cancels; the default cancels.
  virtual std::optional<LogFont> ChooseFont(const LogFont& initial);

  // The font chooser of text styles. The default asks ChooseFont and keeps the request's
  // colour, underline and strike-out.
  virtual std::optional<FontChoice> ChooseTextFont(const FontRequest& request);
};

// The installed implementation.
UiServices& Ui();

// Installs ui (not owned; it must outlive its use). nullptr restores the console fallback.
void SetUiServices(UiServices* ui);

// Records every message and question and answers from a script; for tests.
class RecordingUiServices : public UiServices {
 public:
  enum class Kind { Warning, WarningNoActivate, YesNo, YesNoCancel, PlaneZone };
  struct Shown {
    Kind kind;
    std::string text;
  };

  int Warning(const std::string& text, bool activateMainWindow) override;
  Answer AskYesNo(const std::string& text) override;
  Answer AskYesNoCancel(const std::string& text) override;
  std::vector<std::string> ChooseFilesToOpen(const OpenFileRequest& request) override;
  std::optional<SaveFileChoice> ChooseFileToSave(const SaveFileRequest& request) override;
  // Records the request among openDialogs(); answers from the open-file script, else from
  // the files script with the starting filter entry.
  std::optional<OpenFileChoice> ChooseFileToOpen(const OpenFileRequest& request) override;

  // Records the title; answers from the zone script (0, cancel, when it is empty).
  int AskPlaneZone(const std::string& title, bool moreFilesFollow,
                   bool* sameForFollowing = nullptr) override;

  // Answers from the colour and folder scripts; a dialog without a scripted answer is
  // cancelled (and counted as unscripted).
  std::optional<std::uint32_t> ChooseColour(std::uint32_t initial, bool extended) override;
  std::optional<std::string> ChooseFolder(const std::string& title,
                                          const std::string& folder) override;
  // Answers from the font script; a dialog without a scripted answer is cancelled (and
  // counted as unscripted).
  std::optional<LogFont> ChooseFont(const LogFont& initial) override;
  // Records the request (its font also among fontDialogs()); answers from the text-font
  // script, else from the font script with the request's colour and effects.
  std::optional<FontChoice> ChooseTextFont(const FontRequest& request) override;

  // What the next colour dialogs return, in order: a colour, or nothing for Cancel.
  void ScriptColour(std::optional<std::uint32_t> colour) { colours_.push_back(colour); }
  struct ColourDialog {
    std::uint32_t initial;
    bool extended;
  };
  const std::vector<ColourDialog>& colourDialogs() const { return colourDialogs_; }

  // What the next folder pickers return, in order: a folder, or nothing for Cancel.
  void ScriptFolder(std::optional<std::string> folder) { folders_.push_back(std::move(folder)); }
  struct FolderDialog {
    std::string title;
    std::string folder;
  };
  const std::vector<FolderDialog>& folderDialogs() const { return folderDialogs_; }

  // What the next font dialogs return, in order: a font, or nothing for Cancel.
  void ScriptFont(std::optional<LogFont> font) { fonts_.push_back(std::move(font)); }
  const std::vector<LogFont>& fontDialogs() const { return fontDialogs_; }
  // What the next text-style font choosers return, in order: a choice, or nothing for
  // Cancel.
  void ScriptTextFont(std::optional<FontChoice> choice) { textFonts_.push_back(std::move(choice)); }
  const std::vector<FontRequest>& textFontDialogs() const { return textFontDialogs_; }

  // Zones given to the next zone questions, in order.
  void ScriptZones(std::initializer_list<int> zones) { zones_.insert(zones_.end(), zones); }

  // Answers given to the next questions, in order. When the script is empty a question
  // gets its safe answer (No, Cancel) and is counted as unscripted.
  void Script(std::initializer_list<Answer> answers) { answers_.insert(answers_.end(), answers); }

  // What the next file dialogs return, in order. A dialog without a scripted choice is
  // cancelled (and counted as unscripted).
  void ScriptFiles(std::vector<std::string> paths) { files_.push_back(std::move(paths)); }
  // Every file dialog shown, in order; not among shown().
  const std::vector<OpenFileRequest>& openDialogs() const { return openDialogs_; }

  // What the next save dialogs return, in order: a chosen file, or nothing for Cancel. A
  // save dialog without a scripted choice is cancelled (and counted as unscripted).
  void ScriptSaveFile(std::optional<SaveFileChoice> choice) { saveFiles_.push_back(std::move(choice)); }
  const std::vector<SaveFileRequest>& saveDialogs() const { return saveDialogs_; }

  // What the next single-file open dialogs return, in order: a file with its filter entry,
  // or nothing for Cancel.
  void ScriptOpenFile(std::optional<OpenFileChoice> choice) { openFiles_.push_back(std::move(choice)); }

  const std::vector<Shown>& shown() const { return shown_; }
  std::vector<std::string> Texts() const;
  int unscripted() const { return unscripted_; }
  void Clear();

 private:
  Answer Next(Answer safe);

  std::vector<Shown> shown_;
  std::deque<Answer> answers_;
  std::vector<OpenFileRequest> openDialogs_;
  std::deque<std::vector<std::string>> files_;
  std::vector<SaveFileRequest> saveDialogs_;
  std::deque<std::optional<SaveFileChoice>> saveFiles_;
  std::deque<std::optional<OpenFileChoice>> openFiles_;
  std::deque<int> zones_;
  std::deque<std::optional<std::uint32_t>> colours_;
  std::vector<ColourDialog> colourDialogs_;
  std::deque<std::optional<std::string>> folders_;
  std::vector<FolderDialog> folderDialogs_;
  std::deque<std::optional<LogFont>> fonts_;
  std::vector<LogFont> fontDialogs_;
  std::deque<std::optional<FontChoice>> textFonts_;
  std::vector<FontRequest> textFontDialogs_;
  int unscripted_ = 0;
};

// Installs a RecordingUiServices for the lifetime of the object, then restores the one
// that was installed before.
class ScopedRecordingUi : public RecordingUiServices {
 public:
  ScopedRecordingUi();
  ~ScopedRecordingUi() override;
  ScopedRecordingUi(const ScopedRecordingUi&) = delete;
  ScopedRecordingUi& operator=(const ScopedRecordingUi&) = delete;

 private:
  UiServices* previous_;
};

}  // namespace platform
