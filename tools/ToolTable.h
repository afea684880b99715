// The tool table of the map view: the 48 tool numbers (ToolIndex), the class that serves
// each, and which rows are reserved. Reserved rows never become current and get no object.
// A row whose class is not built yet has no factory: the tool manager serves it with the
// standard handlers alone until the class joins this table.
#pragma once

#include <memory>

class VcTool;
class VcTrack;

namespace tool {

inline constexpr int kNone = 0;
inline constexpr int kZoomIn = 1;
inline constexpr int kZoomOut = 2;
inline constexpr int kZoomObj = 3;
inline constexpr int kProf = 6;  // the pan tool, current whenever no command is pending
inline constexpr int kSelect = 7;
inline constexpr int kStd = 8;
inline constexpr int kStdSnap = 9;
inline constexpr int kLasso = 10;
inline constexpr int kShape = 11;
inline constexpr int kShapePol = 12;
inline constexpr int kSquareArc = 13;
inline constexpr int kSquarePol = 14;
inline constexpr int kCircle = 15;
inline constexpr int kCircle2 = 16;
inline constexpr int kMoveObj = 19;
inline constexpr int kRotObj = 23;
inline constexpr int kRotPnt = 24;
inline constexpr int kRotTxt = 25;
inline constexpr int kAddArc = 26;
inline constexpr int kAddPnt = 27;
inline constexpr int kAddPol = 28;
inline constexpr int kAddTxt = 29;
inline constexpr int kAddRect = 30;
inline constexpr int kJoinArc = 31;
inline constexpr int kSplitPol = 33;
inline constexpr int kExtrim = 34;
inline constexpr int kImageMove = 36;
inline constexpr int kImageSel = 37;
inline constexpr int kImageRot = 38;
inline constexpr int kImageZoom = 39;
inline constexpr int kCalcDist = 40;
inline constexpr int kCalcArea = 41;
inline constexpr int kFindArea = 44;
inline constexpr int kSetRect = 45;
inline constexpr int kAreaPick = 46;
inline constexpr int kPrintMove = 47;

struct Row {
  int index;
  const char* className;
  bool reserved;  // created by no command and made current by no tool
  // Makes the row's tool; nullptr while the class is not built.
  std::unique_ptr<VcTool> (*create)(VcTrack& track);
};

// The row of index, or nullptr outside 0-47.
const Row* FindRow(int index);
// True for the rows that may become current.
bool IsLiveIndex(int index);
// True for the tools that show the vertices of the edit layer while current (the add tools
// with their own pending operation, the reshape tools).
bool ShowsVertices(int index, int pendingOperation);

}  // namespace tool
