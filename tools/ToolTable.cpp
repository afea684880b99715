/*
 * Maps a tool number to a fixed row holding its class name, its reserved mark and a factory
 * function, and answers questions about that number. The table is constant and holds no tool
 * objects: a caller finds a row, then calls its factory with a track and owns the tool that comes
 * back. Liveness is read from the same rows, while the vertex display rule compares tool numbers
 * and pending operations without touching the table.
 */
#include "tools/ToolTable.h"

#include <array>

#include "tools/CircleTools.h"
#include "tools/DrawingTools.h"
#include "tools/ImageAlignTools.h"
#include "tools/LineTools.h"
#include "tools/MeasureTools.h"
#include "tools/NavigationTools.h"
#include "tools/PrintRangeTools.h"
#include "tools/ReshapeTools.h"
#include "tools/SelectionTools.h"
#include "tools/SplitPolTool.h"
#include "tools/TransformTools.h"
#include "tools/VcTool.h"
#include "tools/VcToolFindArea.h"

namespace tool {

namespace {

// Gives each tool class a plain function of one common signature, so that its address fits the
// factory field of a row. T must derive from VcTool and be constructible from a VcTrack&; the
// result is later deleted through the base type.
template <class T>
std::unique_ptr<VcTool> Make(VcTrack& track) {
  return std::make_unique<T>(track);
}

constexpr Row Live(int index, const char* name, std::unique_ptr<VcTool> (*create)(VcTrack&)) {
  return {index, name, false, create};
}
// The null factory means a caller must test create before calling it.
constexpr Row Reserved(int index, const char* name) { return {index, name, true, nullptr}; }

// One row per index, in index order. The rows without a factory are served by the standard
// handlers until their classes are built with the features they belong to.
const std::array<Row, 48> kRows = {{
    Live(0, "VcToolNone", &Make<VcToolNone>),
    Live(1, "VcToolZoomIn", &Make<VcToolZoomIn>),
    Live(2, "VcToolZoomOut", &Make<VcToolZoomOut>),
    Live(3, "VcToolZoomObj", &Make<VcToolZoomObj>),
    Reserved(4, "VcToolZoom"),
    Reserved(5, "VcToolMove"),
    Live(6, "VcToolProf", &Make<VcToolProf>),
    Live(7, "VcToolSelect", &Make<VcToolSelect>),
    Live(8, "VcToolStd", &Make<VcToolStd>),
    Live(9, "VcToolStdSnap", &Make<VcToolStdSnap>),
    Live(10, "VcToolLasso", &Make<VcToolLasso>),
    Live(11, "VcToolShape", &Make<VcToolShape>),
    Live(12, "VcToolShapePol", &Make<VcToolShapePol>),
    Live(13, "VcToolSquareArc", &Make<VcToolSquareArc>),
    Live(14, "VcToolSquarePol", &Make<VcToolSquarePol>),
    Live(15, "VcToolCircle", &Make<VcToolCircle>),
    Live(16, "VcToolCircle2", &Make<VcToolCircle2>),
    Reserved(17, "VcToolDistArc"),
    Reserved(18, "VcToolDistArc2"),
    Live(19, "VcToolMoveObj", &Make<VcToolMoveObj>),
    Reserved(20, "VcToolMoveBend"),
    Reserved(21, "VcToolMoveNode"),
    Reserved(22, "VcToolMoveCoord"),
    Live(23, "VcToolRotObj", &Make<VcToolRotObj>),
    Reserved(24, "VcToolRotPnt"),
    Live(25, "VcToolRotTxt", &Make<VcToolRotTxt>),
    Live(26, "VcToolAddArc", &Make<VcToolAddArc>),
    Live(27, "VcToolAddPnt", &Make<VcToolAddPnt>),
    Live(28, "VcToolAddPol", &Make<VcToolAddPol>),
    Live(29, "VcToolAddTxt", &Make<VcToolAddTxt>),
    Live(30, "VcToolAddRect", &Make<VcToolAddRect>),
    Live(31, "VcToolJoinArc", &Make<VcToolJoinArc>),
    Reserved(32, "VcToolBkcross"),
    Live(33, "VcToolSplitPol", &Make<VcToolSplitPol>),
    Live(34, "VcToolExtrim", &Make<VcToolExtrim>),
    Reserved(35, "VcToolExtrimArea"),
    Live(36, "VcToolImageMove", &Make<VcToolImageMove>),
    Live(37, "VcToolImageSel", &Make<VcToolImageSel>),
    Live(38, "VcToolImageRot", &Make<VcToolImageRot>),
    Live(39, "VcToolImageZoom", &Make<VcToolImageZoom>),
    Live(40, "VcToolCalcDist", &Make<VcToolCalcDist>),
    Live(41, "VcToolCalcArea", &Make<VcToolCalcArea>),
    Reserved(42, "VcToolCalcAreaSquare"),
    Reserved(43, "VcToolCalcAngle"),
    Live(44, "VcToolFindArea", &Make<VcToolFindArea>),
    Live(45, "VcToolSetRect", &Make<VcToolSetRect>),
    Reserved(46, "VcToolJsiRect"),
    Live(47, "VcToolPrintMove", &Make<VcToolPrintMove>),
}};

}  // namespace

const Row* FindRow(int index) {
  // The position in the array is the key and the row's own index field isn't consulted, so a row
  // put in out of order would shift the lookups. The range test runs on the signed value, before
  // the cast would turn -1 into a huge number.
  if (index < 0 || index >= static_cast<int>(kRows.size())) return nullptr;
  return &kRows[static_cast<std::size_t>(index)];
}

bool IsLiveIndex(int index) {
  const Row* row = FindRow(index);
  // The null test must come first: 48 has no row and gives false, as does 24, whose row is
  // reserved.
  return row != nullptr && !row->reserved;
}

bool ShowsVertices(int index, int pendingOperation) {
  // The add tools need their own operation, and the pairs don't run in parallel: 26 goes with 10
  // but 27 with 9. Tools 11 and 12 qualify under any operation.
  return (index == kAddPnt && pendingOperation == 9) || (index == kAddArc && pendingOperation == 10) ||
         (index == kAddPol && pendingOperation == 11) || (index == kAddTxt && pendingOperation == 12) ||
         index == kShape || index == kShapePol;
}

}  // namespace tool
