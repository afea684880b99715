// The cursors of the map view's tools: which cursor a tool shows for the pending operation
// and the edit layer's geometry, and the pictures of the cursors, drawn here in code.
//
// A cursor id is a cursor number of the tool table (151 to 246) or one of the system cursors
// below (negative); 0 means none: the window keeps its own cursor.
#pragma once

#include <QCursor>

namespace cursor {

inline constexpr int kArrow = -1;
inline constexpr int kSizeAll = -2;   // the four-way move cursor
inline constexpr int kSizeNesw = -3;  // north-east / south-west
inline constexpr int kSizeNwse = -4;  // north-west / south-east
inline constexpr int kSizeWe = -5;
inline constexpr int kSizeNs = -6;

inline constexpr int kGeneric = 151;
inline constexpr int kPan = 154;
inline constexpr int kZoom = 155;

// What the cursor of a tool depends on.
struct Query {
  int tool = 0;
  int pendingOperation = 0;
  int geometry = 0;          // the edit layer's GeometryKind; 0 without user layers
  bool hasUserLayers = false;
  int selectionTarget = 0;   // 1: the select commands work on all user layers
  int hitCode = -1;          // the image tool's or the print-range tool's last hit
};

// The cursor id for q; 0 for an index outside 0-47 and, without user layers, for the tools
// that work on the edit layer.
int ForTool(const Query& q);
// The copy cursor of a move cursor of the same geometry (179 -> 184, 178 -> 183,
// 180 -> 185, 182 -> 186); 0 for other cursors.
int CopyCursorOf(int moveCursor);

// The picture of a cursor id (the system shape for the negative ones), made once.
QCursor Make(int id);
// The ids that have a picture of their own.
bool HasPicture(int id);

}  // namespace cursor
