/*
 * Decides, without touching the view, what an Edit command starts, when choosing it again ends it,
 * and when it is enabled and checked. The caller passes in the edit layer's state, the current
 * tool and the pending operation, so the same input gives the same answer. Plan and TogglesOff
 * search the same two tables, and Checked falls back on TogglesOff, so one table row serves all
 * three. Enabled has its own switch and refuses an id without a case there.
 */
#include "app/commands/ViewToolCommands.h"

#include <array>

#include "tools/ToolTable.h"

namespace viewcmd {

namespace {

// The values of EditLayerState::geometry that the rules tell apart; with any other value Plan
// starts no add tool.
constexpr int kPoint = 1;
constexpr int kLine = 2;
constexpr int kPolygon = 3;
constexpr int kText = 5;

// The size is written out: an id too many does not compile, while a size too large leaves zeros at
// the end that are no command.
constexpr std::array<int, 22> kCommands = {
    kAdd, kAddRightAngle, kAddRect, kAddCircle, kDelete, kMoveCopy, kMove, kCopy,
    kReshape, kScale, kRotate, kSplitLine, kJoinLines, kReverseLines, kExtendTrim,
    kReshapePolygon, kSplitPolygon, kMergePolygons, kRegionPolygons, kHolePolygons,
    kReleaseHoles, kSplitOrReshapeKey,
};

// Commands that run the select tool (7) with their own pending operation.
struct SelectCommand {
  int id;
  // Has to differ in each row: all these commands share the select tool, so the mode alone tells
  // TogglesOff which one is running.
  int mode;
  const char* prompt;
};
constexpr SelectCommand kSelectCommands[] = {
    {kDelete, kModeDelete, "図形データを削除します。"},
    {kMoveCopy, kModeMoveCopy, "図形データを移動またはコピーします。"},
    {kMove, 7, "図形データを移動します。"},
    {kCopy, 8, "図形データを移動先へコピーします。"},
    {kScale, kModeScale, "点・線・面を拡大・縮小します。"},
    {kRotate, kModeRotate, "図形データを回転します。"},
    {kReverseLines, 26, "線の方向を反転します。"},
    {kMergePolygons, 29, "複数の面データを１つの面データにします。"},
    {kRegionPolygons, 30, "複数の面を１つの面として認識できるようにします。"},
    {kHolePolygons, 31, "面を中抜きします。"},
    {kReleaseHoles, 32, "面の中抜けやリージョンを解除します。"},
};

// Commands whose tool alone marks them (no pending operation).
struct ToolCommand {
  int id;
  // Has to differ in each row, because TogglesOff compares only the tool for these commands.
  int tool;
  const char* prompt;
};
constexpr ToolCommand kToolCommands[] = {
    {kAddRect, tool::kAddRect, "矩形データを作成します。"},
    {kAddCircle, tool::kCircle, "等距離円データを作成します。"},
    {kReshape, tool::kShape, "線・面の形状を変更します。"},
    {kExtendTrim, tool::kExtrim, "線を指定した線まで延長します。または指定した線で切り取ります。"},
    {kReshapePolygon, tool::kShapePol, "面の形状を変更します。"},
    {kSplitPolygon, tool::kSplitPol, "面を２つに分割します。"},
};

const SelectCommand* FindSelect(int id) {
  for (const SelectCommand& c : kSelectCommands) {
    if (c.id == id) return &c;
  }
  return nullptr;
}

const ToolCommand* FindTool(int id) {
  for (const ToolCommand& c : kToolCommands) {
    if (c.id == id) return &c;
  }
  return nullptr;
}

// The edit layer may take new objects: user layers, no graphs shown, writable.
bool Usable(const EditLayerState& s) { return s.hasUserLayers && !s.graphsShown && !s.readOnly; }
// The edit layer's objects may be edited: as usable, and not empty.
bool Editable(const EditLayerState& s) { return !s.empty && !s.graphsShown && !s.readOnly; }

}  // namespace

std::span<const int> Commands() { return kCommands; }

// Both halves have to match, since the add tools serve elsewhere too: the polygon tool with mode
// 11 adds, but with mode 52 it is the selection by area.
bool IsAddTool(int t, int mode) {
  return (t == tool::kAddPnt && mode == 9) || (t == tool::kAddArc && mode == 10) ||
         (t == tool::kAddPol && mode == 11) || (t == tool::kAddTxt && mode == 12);
}

// Neither Enabled nor TogglesOff is consulted here, so the caller has to ask them first.
Start Plan(int id, const EditLayerState& layer, bool continuousExec) {
  Start s;
  if (id == kAdd) {
    switch (layer.geometry) {
      case kPoint: return {false, 9, tool::kAddPnt, "点（ポイント）データを作成します。"};
      case kLine: return {false, 10, tool::kAddArc, "線（ライン）データを作成します。"};
      case kPolygon: return {false, 11, tool::kAddPol, "面（ポリゴン）データを作成します。"};
      case kText: return {false, 12, tool::kAddTxt, "注記データを作成します。"};
      default:
        // An unknown geometry keeps the pending operation and the null prompt, which leaves the
        // status text alone.
        s.keepMode = true;
        s.tool = tool::kNone;
        return s;
    }
  }
  if (id == kAddRightAngle) {
    return {false, kModeNone, layer.geometry == kLine ? tool::kSquareArc : tool::kSquarePol,
            "直角データを作成します。"};
  }
  if (id == kSplitLine) return {false, 13, tool::kStd, "線を分割します。"};
  // The trailing true is deselectFirst: joining starts with the selection cleared.
  if (id == kJoinLines) return {false, 14, tool::kJoinArc, "線を結合します。", true};
  if (const SelectCommand* c = FindSelect(id)) {
    s = {false, c->mode, tool::kSelect, c->prompt};
    // With continuous execution and a selection, the step of picking objects is skipped: kScale
    // gives mode 5 with kStdSnap and originTool set. Without a selection it gives mode 5 with the
    // select tool.
    if ((id == kScale || id == kRotate) && continuousExec && layer.hasSelection) {
      s.tool = tool::kStdSnap;
      s.originTool = true;
    }
    return s;
  }
  if (const ToolCommand* c = FindTool(id)) {
    s = {false, kModeNone, c->tool, c->prompt};
    s.deselectFirst = id == kExtendTrim;
    return s;
  }
  // Reached by ids in no table, such as kSplitOrReshapeKey, which TKeyCommand has to turn into a
  // real command first; the tool -1 marks that there is nothing to start.
  s.keepMode = true;
  s.tool = -1;
  return s;
}

// Compares with the tool the command starts with, not with a later one: kMove in mode 7 ends while
// the select tool is current, but not once kMoveObj is, although Checked is still true then.
bool TogglesOff(int id, int t, int mode, bool addToolCurrent) {
  if (id == kAdd) return addToolCurrent;
  // The layer is not known here, so the line and the polygon variant both count.
  if (id == kAddRightAngle) return t == tool::kSquareArc || t == tool::kSquarePol;
  if (id == kSplitLine) return t == tool::kStd && mode == 13;
  if (id == kJoinLines) return t == tool::kJoinArc && mode == 14;
  if (const SelectCommand* c = FindSelect(id)) return t == tool::kSelect && mode == c->mode;
  if (const ToolCommand* c = FindTool(id)) return t == c->tool;
  return false;
}

bool Enabled(int id, const EditLayerState& s) {
  const bool lineOrPolygon = s.editableLine || s.editablePolygon;
  switch (id) {
    case kAdd: return Usable(s);
    case kAddRightAngle: case kAddRect: case kAddCircle:
      // An empty layer passes, because Usable does not ask for objects; the first one can be
      // drawn.
      return Usable(s) && s.geometry != kPoint && s.geometry != kText;
    case kDelete: case kMoveCopy: case kMove: case kCopy: case kRotate: return Editable(s);
    case kScale: return Editable(s) && s.geometry != kText;
    // editableLine and editablePolygon already imply a writable layer with objects, so only the
    // graphs remain to be tested.
    case kReshape: case kSplitOrReshapeKey: return lineOrPolygon && !s.graphsShown;
    case kSplitLine: case kJoinLines: case kExtendTrim: return s.editableLine && !s.graphsShown;
    // The reverse stays enabled while graphs are shown, unlike the other line commands.
    case kReverseLines: return s.editableLine;
    case kReshapePolygon: case kSplitPolygon: case kMergePolygons: case kRegionPolygons:
    case kHolePolygons: case kReleaseHoles:
      return s.editablePolygon && !s.graphsShown;
    default: return false;
  }
}

bool HasCheck(int id) { return id != kSplitOrReshapeKey; }

bool Checked(int id, int t, int mode, bool addToolCurrent) {
  switch (id) {
    // The check mark stays through both steps, picking the objects and then moving them; the mode
    // keeps the three move commands apart.
    case kMoveCopy: return mode == kModeMoveCopy && (t == tool::kSelect || t == tool::kMoveObj);
    case kMove: return mode == 7 && (t == tool::kSelect || t == tool::kMoveObj);
    case kCopy: return mode == 8 && (t == tool::kSelect || t == tool::kMoveObj);
    case kScale: return mode == kModeScale && (t == tool::kSelect || t == tool::kZoomObj);
    case kRotate: return mode == kModeRotate && (t == tool::kSelect || t == tool::kRotObj);
    case kSplitOrReshapeKey: return false;
    default: return TogglesOff(id, t, mode, addToolCurrent);
  }
}

// The line is tested first, and 0 equals no command id. Graphs are left to Enabled.
int TKeyCommand(const EditLayerState& layer) {
  if (layer.editableLine) return kSplitLine;
  if (layer.editablePolygon) return kReshapePolygon;
  return 0;
}

}  // namespace viewcmd
