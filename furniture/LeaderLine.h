// The leader line of a window bound to one map object: from the object's anchor to the
// window corner nearest to it. Plain rules that the leader windows and the page drawing
// share, so that a test can check them without a window: which corner the line ends at,
// the band a drawn line covers, the switch, colour and line style of each kind of window,
// the page points of a printed line, and the line drawn through the drawing surface.
//
// Points and rectangles are device units of one surface (logical pixels of the map view,
// or dots of a page); a RECT's right and bottom edges lie just outside it.
#pragma once

#include <cstdint>

#include "common/FPoint.h"
#include "common/VcCoord.h"
#include "furniture/DocDisplaySetting.h"

namespace platform {
class Dc;
}

// The kind of a leader window.
enum LeaderKind : int {
  kLeaderInfo = 0,     // information window
  kLeaderMeasure = 1,  // measurement window
  kLeaderProfile = 2,  // terrain profile window
};

// The object of a printed window has no anchor on the page.
inline constexpr double kNoOutputAnchor = -9999.0;
inline bool HasOutputAnchor(const FPOINT& p) {
  return !(p.x == kNoOutputAnchor && p.y == kNoOutputAnchor);
}

// The display settings of one kind's leader lines.
struct LeaderStyle {
  bool shown = false;
  std::uint32_t colour = 0;  // 0x00BBGGRR
  int style = 0;             // line-style code
};
// The settings of kind; false (and nothing shown) for a kind outside 0 to 2.
bool GetLeaderStyle(const DocDisplaySetting& setting, int kind, LeaderStyle& out);
// True when the leader lines of any kind are switched on.
bool AnyLeaderShown(const DocDisplaySetting& setting);

// Half width in pixels of the band a line of style covers: the solid widths 0 to 6 give
// 2, 3, 3, 4, 4, 5, 5; every other code counts as width 1 and gives 3.
int LeaderBandHalfWidth(int style);

// The corner of window (left, top, right, bottom) a line from anchor ends at. First the
// corner on the anchor's side in x and y; when that lies outside area, the corner across in
// x; when that lies outside too, the corner across in y from the first (the fully opposite
// corner is never tried). An anchor level with the centre counts as right of it (below it).
// corner receives the last corner tried; false when none lies inside area.
bool LeaderCorner(const RECT& window, const POINT& anchor, const RECT& area, POINT& corner);

// The page point of a world point: (round(sx·X + ox), round(oy − sy·Y)), halves away from
// zero.
POINT LeaderPagePoint(const VcTransform& transform, const FPOINT& world);

// The printed line of a window whose place over the map is worldRect and whose object's
// anchor is outputAnchor, on a page of transform whose map lies in pageMap: false when the
// anchor is missing or no corner lies on the page map.
bool LeaderLineOnPage(const FRECT& worldRect, const FPOINT& outputAnchor,
                      const VcTransform& transform, const RECT& pageMap, POINT& anchor,
                      POINT& corner);

// Draws the line from a to b with the pen of style and colour made for transform's output
// (printer widths scale with the dpi). Only cosmetic and geometric pens draw; false when the
// style gives none. transparent sets the background mode for the dashes' gaps.
bool DrawLeaderSegment(platform::Dc& dc, const VcTransform& transform, const LeaderStyle& style,
                       const POINT& a, const POINT& b, bool transparent);
