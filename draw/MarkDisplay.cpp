/*
 * Decides which editing marks a layer shows and turns that decision into drawing flags.
 * VertexMarksApply, EditMarksFor and TextMarksApply judge by the active tool and operation; the
 * With functions return a changed copy of the settings and leave the caller's own untouched. Tools
 * and operations are numbered separately, so 34 is one thing as a tool and another as an
 * operation.
 */
#include "draw/MarkDisplay.h"

#include <algorithm>
#include <cstdint>

namespace {

// Line flags: bit 1 vertex marks, bit 2 direction marks; node flags bits 0 and 1 the
// end-point marks of lines and polygon boundaries; text flags bit 0 anchor marks.
constexpr std::int32_t kLineKeep = 0x1 | 0x8;
constexpr std::int32_t kNodeKeep = 0x4 | 0x8;
constexpr std::int32_t kTextKeep = 0x8;
constexpr std::int32_t kVertexMarks = 0x2;
constexpr std::int32_t kDirectionMarks = 0x4;
constexpr std::int32_t kNodeMarks = 0x3;
constexpr std::int32_t kAnchorMarks = 0x1;

constexpr int kReshapeLineTool = 11;
constexpr int kReshapePolygonTool = 12;
constexpr int kSelectTool = 7;
constexpr int kAttributeTool = 8;
constexpr int kAttributeOperation = 34;
constexpr int kSplitLineOperation = 13;
constexpr int kSplitPolygonTool = 33;
constexpr int kDeleteOperation = 3;
constexpr int kMoveOperation = 4;
constexpr int kJoinTool = 31;
constexpr int kJoinOperation = 14;
constexpr int kExtendTrimTool = 34;
constexpr int kReverseOperation = 26;
constexpr int kTextOperations[] = {1, 3, 4, 6, 7, 8};
constexpr int kTextTools[] = {19, 25, 29};

}  // namespace

bool VertexMarksApply(bool addToolActive, int tool, bool movingPoints) {
  return addToolActive || tool == kReshapeLineTool || tool == kReshapePolygonTool || movingPoints;
}

// Masking first drops old marks, direction marks included: line flags 0xF become 0x9, then 0xB
// when on. WithEditMarks clears the same bits, so if both are applied in turn, the later one
// decides.
DrawSetting WithVertexMarks(const DrawSetting& settings, bool on) {
  DrawSetting s = settings;
  s.lineFlags &= kLineKeep;
  s.nodeFlags &= kNodeKeep;
  if (on) {
    s.lineFlags |= kVertexMarks;
    s.nodeFlags |= kNodeMarks;
  }
  return s;
}

// The attribute case is tested before editLayer, so it gives node marks on other layers too.
// Everything after it needs the edit layer: tool 7 with operation 4 gives kNodes there and kNone
// elsewhere.
EditMarks EditMarksFor(int tool, int operation, bool editLayer) {
  if (tool == kAttributeTool && operation == kAttributeOperation) return EditMarks::kNodes;
  if (!editLayer) return EditMarks::kNone;
  if ((tool == kAttributeTool && operation == kSplitLineOperation) || tool == kSplitPolygonTool) {
    return EditMarks::kVertexAndNodes;
  }
  if ((tool == kSelectTool && (operation == kDeleteOperation || operation == kMoveOperation)) ||
      (tool == kJoinTool && operation == kJoinOperation) || tool == kExtendTrimTool) {
    return EditMarks::kNodes;
  }
  if (tool == kSelectTool && operation == kReverseOperation) return EditMarks::kDirectionAndNodes;
  return EditMarks::kNone;
}

DrawSetting WithEditMarks(const DrawSetting& settings, EditMarks marks) {
  DrawSetting s = settings;
  s.lineFlags &= kLineKeep;
  s.nodeFlags &= kNodeKeep;
  switch (marks) {
    case EditMarks::kNone: break;
    case EditMarks::kNodes: s.nodeFlags |= kNodeMarks; break;
    case EditMarks::kVertexAndNodes:
      s.lineFlags |= kVertexMarks;
      s.nodeFlags |= kNodeMarks;
      break;
    case EditMarks::kDirectionAndNodes:
      s.lineFlags |= kDirectionMarks;
      s.nodeFlags |= kNodeMarks;
      break;
  }
  return s;
}

// The select tool counts only with a listed operation, whereas the tools in kTextTools count with
// any. Tool 7 with operation 13 gives false; tool 19 gives true whatever the operation.
bool TextMarksApply(int tool, int operation) {
  if (tool == kAttributeTool && operation == kAttributeOperation) return true;
  if (tool == kSelectTool && std::find(std::begin(kTextOperations), std::end(kTextOperations),
                                       operation) != std::end(kTextOperations)) {
    return true;
  }
  return std::find(std::begin(kTextTools), std::end(kTextTools), tool) != std::end(kTextTools);
}

DrawSetting WithAnchorMarks(const DrawSetting& settings, bool on) {
  DrawSetting s = settings;
  s.textFlags &= kTextKeep;
  if (on) s.textFlags |= kAnchorMarks;
  return s;
}
