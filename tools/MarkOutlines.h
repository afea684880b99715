// The outline of a point's mark, as the transform tools show points being moved, scaled
// or rotated: drawn without fill in one colour around a device point. Offsets are pixels
// from the point with right and bottom edges inclusive; every outline stays within the
// box of its mark (a two-pixel stroke may reach one pixel further).
#pragma once

#include "platform/Dc.h"
#include "platform/DeviceCoords.h"

// The half size of the box an outline stays within, by mark code (8 for the pictograms
// 11 to 29, 5 for unknown codes).
int MarkOutlineReach(int code);

// Draws the outline of mark code centred on point in colour onto dc (pen and brush are
// left selected).
void DrawMarkOutline(platform::Dc& dc, int code, const POINT& point, platform::Colour colour);
