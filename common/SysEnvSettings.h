// SysEnvSettings: the twenty environment options of the application, in their order, with
// their defaults; each is stored under the "Config" key of the same name. Colours are
// 0x00BBGGRR. A plain record: the application owns the one of the run (AppSettings loads and
// saves it), and layers and drawers are handed a reference to it by whoever owns them.
#pragma once

#include <string>
#include <string_view>

struct SysEnvSettings {
  int titleFullpath = 1;    // the title shows the edit layer's whole path
  int setCurLayer = 0;      // choosing a layer in the display settings window makes it the edit layer
  int askSaveLayer = 1;     // switching the edit layer asks to save the previous one
  int deselectAllData = 1;  // switching the edit layer clears every selection
  int setSelectLayer = 1;   // selection commands ask for the target layer
  int ctrlRectSelect = 0;   // a rectangle selection with Ctrl keeps the selection
  int notDeselect = 0;      // move, scale and rotate keep the selection
  int continuousExec = 0;   // scale and rotate repeat (with notDeselect)
  int moveDialog = 1;       // floating windows follow the main window
  int mouseWheel = 0;       // reversed wheel zoom
  int mfcColorDialog = 0;   // the hexagon-palette colour dialog
  int getSysEnvMode = 0;    // work files bring their environment settings
  int projMerca = 1;        // Web Mercator display from the next start
  int regRelation = 1;      // file associations registered
  int layerBarWidth = 200;  // width of the edit-layer combo box, 100 to 800 pixels
  int maxDenomi = 50;       // finest display scale 1 : maxDenomi
  int bendColor = 0xC00000;  // vertex marks
  int bendStyle = 2;
  int tnodeColor = 0xFF0000;  // end-point marks
  int tnodeStyle = 1;

  friend bool operator==(const SysEnvSettings&, const SysEnvSettings&) = default;
};

// The options before any were read: what layers and drawers see until they are handed the
// application's record.
inline constexpr SysEnvSettings kDefaultSysEnvSettings{};

// The line of a work file that carries the options (the key, "=", 24 decimal integers
// separated by commas): positions 1 to 15 layerBarWidth, setCurLayer, askSaveLayer,
// deselectAllData, setSelectLayer, moveDialog, mouseWheel, getSysEnvMode, 0, titleFullpath,
// maxDenomi, ctrlRectSelect, notDeselect, continuousExec, mfcColorDialog; 16 to 20 zero;
// 21 to 24 bendColor, bendStyle, tnodeColor, tnodeStyle. projMerca and regRelation never
// travel in work files. The line ends with "\n".
std::string FormatSysEnvLine(const SysEnvSettings& env, std::string_view key);

// Takes the options of such a line's value text into env: nothing with fewer than 20
// fields; positions 1 to 8 and 10 to 15, and 21 to 24 when there are more than 23 fields.
// The line comes from a file: a field that is not a decimal integer, or whose value lies
// outside what the environment dialog accepts (bar width 100 to 800, finest scale 1 to
// 99,999, a colour 0 to 0xFFFFFF, a mark style 0 to 8), leaves its option as it was. True
// when the line had enough fields to be taken.
bool ReadSysEnvFields(std::string_view value, SysEnvSettings& env);
