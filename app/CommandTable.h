// The one table of the program's commands: each command number with its menu text, keyboard
// accelerator, place in the menus and string-table text (status prompt and tooltip).
//
// Menus are built from this table, listing only the commands that some command target
// handles, so a command appears as soon as its handler exists. Every subsystem adds the rows
// of its commands here; the numbers never change, since work files, toolbars and tests name
// commands by number.
#pragma once

#include <span>
#include <string>

struct CommandRow {
  enum Kind { kCommand, kSeparator, kSubmenu };

  Kind kind;
  int id;               // command number; 0 for separators and sub-menus
  const char* menu;     // menu path: a top-level title, sub-menus after " > "; nullptr: none
  int position;         // order inside that menu, smallest first
  const char* text;     // item text as the menu shows it ("\t" before the accelerator's
                        // text); the title of a sub-menu
  const char* accelerator;  // key sequence in portable form ("Ctrl+Z"), or nullptr
  const char* prompt;   // string-table text: status-bar prompt, a line break, the tooltip
};

namespace commands {

// Command numbers the frame and the router name in code.
constexpr int kViewToolbar = 59392;
constexpr int kViewEditLayerBar = 32847;
constexpr int kViewImageAlignBar = 32849;
constexpr int kEditLayerCombo = 33025;
// The recent-file slots of the File menu, the newest first.
constexpr int kFirstRecentFile = 57616;
constexpr int kLastRecentFile = 57631;
// The Help menu.
constexpr int kQuickManual = 33081;
constexpr int kUserGuide = 33083;
constexpr int kSurveyProcedures = 33095;
constexpr int kAppTerms = 33082;
constexpr int kAppAbout = 57664;
// The notes on the use of downloaded data (the Web sites menu).
constexpr int kDownloadNotes = 33093;
// The settings dialogs of the application.
constexpr int kSysEnv = 32776;
constexpr int kProxySettings = 33092;

// Status-bar indicators: their texts come from update handlers like command states.
constexpr int kIndicatorScaleBar = 59143;
constexpr int kIndicatorScale = 59144;
constexpr int kIndicatorCoordinates = 59145;
constexpr int kIndicatorElevation = 59146;

// The top-level menus in menu-bar order.
std::span<const char* const> TopMenus();

std::span<const CommandRow> Table();

// The row of command id, or nullptr.
const CommandRow* Find(int id);

// The status-bar prompt (string-table text before the line break) and the tooltip (after
// it); empty when the command has no such text.
std::string Prompt(int id);
std::string Tooltip(int id);

}  // namespace commands
