// Which vertex, end-point, direction and anchor marks the user layers show while a tool is
// current. The view runs these rules after every tool change on a copy of each layer's
// DrawSetting and writes the copy back (repainting the layer only when it changed); the
// functions here hold the rules themselves: which tools ask for which marks, and which bits
// of the settings they touch. Every other bit of the settings is left as it was.
//
// Tools are the tool manager's tool numbers; operations the pending operation of the view.
#pragma once

#include "layers/DrawSetting.h"

// The marks an editing tool shows on a layer.
enum class EditMarks {
  kNone,
  kNodes,              // end-point marks
  kVertexAndNodes,     // vertex and end-point marks
  kDirectionAndNodes,  // direction and end-point marks
};

// Vertex marks for the tools that add or reshape objects or move points: the add tools,
// reshaping a line (11) or a polygon (12), moving points.
bool VertexMarksApply(bool addToolActive, int tool, bool movingPoints);
// With them, a line or polygon layer shows vertex and end-point marks when it snaps (snap
// mode not 0) or is the edit layer; otherwise those marks are off.
DrawSetting WithVertexMarks(const DrawSetting& settings, bool on);

// The edit marks of a line or polygon layer for a tool and operation: the attribute tool
// (8 with 34) shows end points on every layer; the others only on the edit layer: line
// split (8 with 13) and polygon split (33) vertices and end points; delete (7 with 3), move
// or copy (7 with 4), line join (31 with 14) and extend and trim (34) end points; reverse
// (7 with 26) directions and end points.
EditMarks EditMarksFor(int tool, int operation, bool editLayer);
DrawSetting WithEditMarks(const DrawSetting& settings, EditMarks marks);

// Anchor marks of texts: with the attribute tool (8 with 34), tool 7 with operation 1, 3,
// 4, 6, 7 or 8, or tools 19, 25 and 29, on the edit layer.
bool TextMarksApply(int tool, int operation);
DrawSetting WithAnchorMarks(const DrawSetting& settings, bool on);
