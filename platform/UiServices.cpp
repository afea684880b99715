/*
 * Keeps the pointer to the installed user interface and supplies two implementations that need no
 * user: a console one that prints to stderr and takes the safe answer, and a recording one for
 * tests. Callers go through Ui(), which falls back to the console while no pointer is set. The
 * recorder's questions store what they were asked and then take the front of a script queue; an
 * empty queue gives the cancelling answer and raises the unscripted count. The base class builds
 * its single-file and text-font dialogs on the simpler ones, and the recorder falls back to these
 * when the more specific script is empty.
 */
#include "platform/UiServices.h"

#include <cstdio>

namespace platform {
namespace {

// The dialogs not overridden here also end in a cancel: the base ChooseFileToOpen gets an empty
// list from ChooseFilesToOpen, and the base ChooseTextFont gets nothing from ChooseFont.
class ConsoleUiServices : public UiServices {
 public:
  int Warning(const std::string& text, bool) override {
    std::fprintf(stderr, "%s\n", text.c_str());
    return 1;
  }
  Answer AskYesNo(const std::string& text) override {
    std::fprintf(stderr, "%s [No]\n", text.c_str());
    return Answer::No;
  }
  Answer AskYesNoCancel(const std::string& text) override {
    std::fprintf(stderr, "%s [Cancel]\n", text.c_str());
    return Answer::Cancel;
  }
  std::vector<std::string> ChooseFilesToOpen(const OpenFileRequest& request) override {
    std::fprintf(stderr, "%s [Cancel]\n", request.title.c_str());
    return {};
  }
  std::optional<SaveFileChoice> ChooseFileToSave(const SaveFileRequest& request) override {
    std::fprintf(stderr, "%s [Cancel]\n", request.title.c_str());
    return std::nullopt;
  }
  int AskPlaneZone(const std::string& title, bool, bool*) override {
    std::fprintf(stderr, "%s: plane zone [Cancel]\n", title.c_str());
    return 0;
  }
  std::optional<std::uint32_t> ChooseColour(std::uint32_t, bool) override {
    std::fprintf(stderr, "colour [Cancel]\n");
    return std::nullopt;
  }
  std::optional<std::string> ChooseFolder(const std::string& title, const std::string&) override {
    std::fprintf(stderr, "%s [Cancel]\n", title.c_str());
    return std::nullopt;
  }
};

// The local static is made on first use, so the fallback exists even for a call made during the
// static initialisation of another file.
ConsoleUiServices& Console() {
  static ConsoleUiServices console;
  return console;
}

// Null means that nothing is installed. The object pointed to is never deleted here.
UiServices* g_installed = nullptr;

}  // namespace

UiServices& Ui() { return g_installed ? *g_installed : Console(); }

void SetUiServices(UiServices* ui) { g_installed = ui; }

int RecordingUiServices::Warning(const std::string& text, bool activateMainWindow) {
  shown_.push_back({activateMainWindow ? Kind::Warning : Kind::WarningNoActivate, text});
  return 1;
}

Answer RecordingUiServices::AskYesNo(const std::string& text) {
  shown_.push_back({Kind::YesNo, text});
  return Next(Answer::No);
}

Answer RecordingUiServices::AskYesNoCancel(const std::string& text) {
  shown_.push_back({Kind::YesNoCancel, text});
  return Next(Answer::Cancel);
}

std::vector<std::string> RecordingUiServices::ChooseFilesToOpen(const OpenFileRequest& request) {
  openDialogs_.push_back(request);
  if (files_.empty()) {
    ++unscripted_;
    return {};
  }
  std::vector<std::string> paths = std::move(files_.front());
  files_.pop_front();
  return paths;
}

std::optional<LogFont> UiServices::ChooseFont(const LogFont&) { return std::nullopt; }

std::optional<FontChoice> UiServices::ChooseTextFont(const FontRequest& request) {
  const std::optional<LogFont> font = ChooseFont(request.initial);
  if (!font) return std::nullopt;
  FontChoice choice{*font, request.colour};
  // Underline and strike-out come from the request, whatever an override of ChooseFont put in its
  // result.
  choice.font.underline = request.initial.underline;
  choice.font.strikeOut = request.initial.strikeOut;
  return choice;
}

std::optional<FontChoice> RecordingUiServices::ChooseTextFont(const FontRequest& request) {
  textFontDialogs_.push_back(request);
  // The base version calls the virtual ChooseFont, which records the font itself; recording it
  // before this test would list it twice.
  if (textFonts_.empty()) return UiServices::ChooseTextFont(request);
  fontDialogs_.push_back(request.initial);
  std::optional<FontChoice> choice = std::move(textFonts_.front());
  textFonts_.pop_front();
  return choice;
}

std::optional<LogFont> RecordingUiServices::ChooseFont(const LogFont& initial) {
  fontDialogs_.push_back(initial);
  if (fonts_.empty()) {
    ++unscripted_;
    return std::nullopt;
  }
  std::optional<LogFont> font = std::move(fonts_.front());
  fonts_.pop_front();
  return font;
}

std::optional<OpenFileChoice> UiServices::ChooseFileToOpen(const OpenFileRequest& request) {
  OpenFileRequest one = request;
  one.multiSelect = false;
  std::vector<std::string> paths = ChooseFilesToOpen(one);
  if (paths.empty()) return std::nullopt;
  // ChooseFilesToOpen returns paths only, so the entry reported is the one the dialog started on,
  // not one the user may have switched to.
  return OpenFileChoice{std::move(paths.front()), request.filterIndex};
}

std::optional<OpenFileChoice> RecordingUiServices::ChooseFileToOpen(const OpenFileRequest& request) {
  // The fallback reaches this class's ChooseFilesToOpen, which records the request (with
  // multiSelect cleared) and counts a missing answer, so neither is done here.
  if (openFiles_.empty()) return UiServices::ChooseFileToOpen(request);
  openDialogs_.push_back(request);
  std::optional<OpenFileChoice> choice = std::move(openFiles_.front());
  openFiles_.pop_front();
  return choice;
}

std::optional<SaveFileChoice> RecordingUiServices::ChooseFileToSave(
    const SaveFileRequest& request) {
  saveDialogs_.push_back(request);
  if (saveFiles_.empty()) {
    ++unscripted_;
    return std::nullopt;
  }
  // A scripted Cancel is a queue entry that holds nothing: it is used up here like any other and,
  // unlike an empty queue, does not raise the unscripted count.
  std::optional<SaveFileChoice> choice = std::move(saveFiles_.front());
  saveFiles_.pop_front();
  return choice;
}

int RecordingUiServices::AskPlaneZone(const std::string& title, bool, bool* sameForFollowing) {
  shown_.push_back({Kind::PlaneZone, title});
  // Cleared before the script is looked at, so the caller's flag is false on both the scripted and
  // the cancelled path.
  if (sameForFollowing != nullptr) *sameForFollowing = false;
  if (zones_.empty()) {
    ++unscripted_;
    return 0;
  }
  const int zone = zones_.front();
  zones_.pop_front();
  return zone;
}

std::optional<std::uint32_t> RecordingUiServices::ChooseColour(std::uint32_t initial, bool extended) {
  colourDialogs_.push_back({initial, extended});
  if (colours_.empty()) {
    ++unscripted_;
    return std::nullopt;
  }
  const std::optional<std::uint32_t> colour = colours_.front();
  colours_.pop_front();
  return colour;
}

std::optional<std::string> RecordingUiServices::ChooseFolder(const std::string& title,
                                                            const std::string& folder) {
  folderDialogs_.push_back({title, folder});
  if (folders_.empty()) {
    ++unscripted_;
    return std::nullopt;
  }
  std::optional<std::string> chosen = std::move(folders_.front());
  folders_.pop_front();
  return chosen;
}

// Both kinds of question draw on the same queue. With only Yes scripted, AskYesNo followed by
// AskYesNoCancel gives Yes and then Cancel, and leaves the unscripted count at 1.
Answer RecordingUiServices::Next(Answer safe) {
  if (answers_.empty()) {
    ++unscripted_;
    return safe;
  }
  Answer a = answers_.front();
  answers_.pop_front();
  return a;
}

std::vector<std::string> RecordingUiServices::Texts() const {
  std::vector<std::string> texts;
  for (const Shown& s : shown_) texts.push_back(s.text);
  return texts;
}

// Drops the pending scripts as well as the records, so answers for the next step must be scripted
// after this call.
void RecordingUiServices::Clear() {
  shown_.clear();
  answers_.clear();
  openDialogs_.clear();
  files_.clear();
  saveDialogs_.clear();
  saveFiles_.clear();
  openFiles_.clear();
  zones_.clear();
  colours_.clear();
  colourDialogs_.clear();
  fonts_.clear();
  fontDialogs_.clear();
  textFonts_.clear();
  textFontDialogs_.clear();
  folders_.clear();
  folderDialogs_.clear();
  unscripted_ = 0;
}

// Ui() gives the console object when nothing is installed, so previous_ is never null; putting
// that object back acts the same as installing nullptr.
ScopedRecordingUi::ScopedRecordingUi() : previous_(&Ui()) { SetUiServices(this); }

// Nested objects must end in reverse order of creation, or a recorder already destroyed would be
// installed again.
ScopedRecordingUi::~ScopedRecordingUi() { SetUiServices(previous_); }

}  // namespace platform
