// The line operations on a writable line edit layer: reversing and joining the selected
// lines, splitting a line at a click and extending or trimming chosen line ends up to
// another line. Each runs the layer's operation (which records its own undo group) and
// then the edit's tail: the change counted, the title and the changed boxes announced.
#pragma once

#include <vector>

#include "common/FPoint.h"

class DocCommandHost;

// Reverses the selected lines: false when nothing was selected.
bool ReverseSelectedLines(DocCommandHost& doc);
// Joins the two selected lines at the selected nodes, warning when the numbers of lines or
// nodes do not fit.
void JoinSelectedLines(DocCommandHost& doc);
// Splits the line under a click: true when split.
bool SplitLineAt(DocCommandHost& doc, const FPOINT& point);
// Extends or trims the chosen line ends (1 start, 2 end) up to the line under the click:
// false when no line other than the chosen ones lies there.
bool ExtendTrimAtPoint(DocCommandHost& doc, const std::vector<int>& lines,
                       const std::vector<int>& ends, const FPOINT& point);
// Clears the edit layer's selection with a quick redraw.
void DeselectEditLayer(DocCommandHost& doc);
