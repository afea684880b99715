// The Edit commands of the map view as rules: which pending operation (ViewMode) and tool
// each command starts with which status prompt, when choosing it again ends it, and when
// its menu item is enabled and checked. Their handlers (ViewEditToolCommands.h) run them; the
// rules live here as plain functions so that they can be read and tested in one place.
#pragma once

#include <span>

namespace viewcmd {

// The commands.
inline constexpr int kAdd = 32791;
inline constexpr int kAddRightAngle = 32792;
inline constexpr int kAddCircle = 32793;
inline constexpr int kAddRect = 32794;
inline constexpr int kDelete = 32796;
inline constexpr int kMoveCopy = 32797;
inline constexpr int kMove = 32798;
inline constexpr int kCopy = 32799;
inline constexpr int kRotate = 32800;
inline constexpr int kReshape = 32801;
inline constexpr int kScale = 32802;
inline constexpr int kSplitLine = 32805;
inline constexpr int kJoinLines = 32806;
inline constexpr int kReverseLines = 32807;
inline constexpr int kExtendTrim = 32808;
inline constexpr int kSplitOrReshapeKey = 32811;  // the T key, no menu item
inline constexpr int kReshapePolygon = 32812;
inline constexpr int kSplitPolygon = 32813;
inline constexpr int kMergePolygons = 32814;
inline constexpr int kRegionPolygons = 32815;
inline constexpr int kHolePolygons = 32816;
inline constexpr int kReleaseHoles = 32817;

// The view's Edit commands, in menu order, 32811 last.
std::span<const int> Commands();

// The pending operations (ViewMode) the commands set.
inline constexpr int kModeNone = 0;
inline constexpr int kModeDelete = 3;
inline constexpr int kModeMoveCopy = 4;
inline constexpr int kModeScale = 5;
inline constexpr int kModeRotate = 6;

// The prompt of the pan tool, shown whenever a command ends.
inline constexpr const char* kPanPrompt = "左ボタンドラッグで画面を移動します。";

// The edit layer as the rules see it.
struct EditLayerState {
  bool hasUserLayers = false;
  int geometry = 0;  // GeometryKind: 1 point, 2 line, 3 polygon, 5 text
  bool readOnly = false;
  bool graphsShown = false;
  bool empty = true;            // no object (or no user layer)
  bool editableLine = false;    // a non-empty writable line layer
  bool editablePolygon = false; // a non-empty writable polygon layer
  bool hasSelection = false;
};

// What a command starts: the pending operation (or the one there is kept), the tool and the
// prompt (none: the status pane keeps its text).
struct Start {
  bool keepMode = false;
  int mode = 0;
  int tool = 0;
  const char* prompt = nullptr;
  bool deselectFirst = false;  // the edit layer's selection is cleared before the tool starts
  bool originTool = false;     // the origin tool starts instead (its own prompt)
};
Start Plan(int id, const EditLayerState& layer, bool continuousExec);

// True when choosing command id now ends it (the pan tool comes back).
bool TogglesOff(int id, int tool, int mode, bool addToolCurrent);
bool Enabled(int id, const EditLayerState& layer);
// False also for the commands without a check mark.
bool Checked(int id, int tool, int mode, bool addToolCurrent);
bool HasCheck(int id);
// The command the T key runs: the line split on an editable line layer, otherwise the
// polygon reshape on an editable polygon layer, otherwise none (0).
int TKeyCommand(const EditLayerState& layer);

// True when the tool and the pending operation belong together as an add command.
bool IsAddTool(int tool, int mode);

}  // namespace viewcmd
