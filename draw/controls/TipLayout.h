// Where the tip windows of the mouse tools stand: a one-line tip above and to the right of
// the cursor, a multi-line tip hanging below and to the right of it, both kept inside a
// bounding rectangle (the view) at its top and right. Screen pixels, right and bottom
// excluded.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/FPoint.h"

// The one-line tip of a text measuring w by h at point p: (x + 4, y - h - 10) to
// (x + w + 10, y - 4).
RECT TipRectAbove(POINT p, int w, int h);

// The multi-line tip of a text whose widest line is w and whose lines add up to h:
// (x + 16, y) to (x + w + 26, y + h + 10).
RECT TipRectBelow(POINT p, int w, int h);

// Moves r down when its top lies above the bounds' top, then left when its right edge lies
// beyond the bounds' right.
void KeepTipInside(RECT& r, const RECT& bounds);

// The lines of a multi-line tip: the text split at its line feeds (a CR before a line feed
// is dropped); an empty text gives no line.
std::vector<std::string> TipLines(std::string_view text);
