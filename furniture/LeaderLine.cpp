/*
 * Decides where a leader line runs and draws it. LeaderLineOnPage carries the window's world
 * rectangle and the anchor to page units with LeaderPagePoint, then lets LeaderCorner choose the
 * end. DrawLeaderSegment takes two finished points and a style, and leaves the surface's settings
 * as it found them.
 */
#include "furniture/LeaderLine.h"

#include "common/Numbers.h"
#include "platform/Dc.h"

namespace {

// The solid line-style codes; the others draw one pixel wide for the band.
constexpr int kWidestSolidStyle = 6;
// Pixels the band reaches beyond the pen's half width.
constexpr int kBandMargin = 2;

bool Inside(const RECT& r, const POINT& p) {
  // Right and bottom are exclusive: with right = 100, x = 99 is inside and 100 is not.
  return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

}  // namespace

bool GetLeaderStyle(const DocDisplaySetting& s, int kind, LeaderStyle& out) {
  switch (kind) {
    case kLeaderInfo: out = {s.showInfoLeader, s.infoLeaderColor, s.infoLeaderStyle}; return true;
    case kLeaderMeasure:
      out = {s.showMeasureLeader, s.measureLeaderColor, s.measureLeaderStyle};
      return true;
    case kLeaderProfile:
      out = {s.showProfileLeader, s.profileLeaderColor, s.profileLeaderStyle};
      return true;
    default: out = {}; return false;
  }
}

bool AnyLeaderShown(const DocDisplaySetting& s) {
  return s.showInfoLeader || s.showMeasureLeader || s.showProfileLeader;
}

int LeaderBandHalfWidth(int style) {
  const int width = style > kWidestSolidStyle ? 1 : style;
  // Rounds the half width up, so width 5 gives 3 + 2 = 5.
  return (width + 1) / 2 + kBandMargin;
}

// For a window from (100, 100) to (300, 200) and an anchor at (50, 50), the corners tried are
// (100, 100), (300, 100) and (100, 200), in that order.
bool LeaderCorner(const RECT& w, const POINT& anchor, const RECT& area, POINT& corner) {
  const int cx = (w.left + w.right) / 2;
  const int cy = (w.top + w.bottom) / 2;
  const int nearX = anchor.x < cx ? w.left : w.right;
  const int nearY = anchor.y < cy ? w.top : w.bottom;
  corner = {nearX, nearY};
  if (Inside(area, corner)) return true;
  corner = {anchor.x > cx ? w.left : w.right, nearY};
  if (Inside(area, corner)) return true;
  corner = {nearX, anchor.y > cy ? w.top : w.bottom};
  return Inside(area, corner);
}

POINT LeaderPagePoint(const VcTransform& t, const FPOINT& p) {
  // World y grows upwards and page y downwards, hence the subtraction: scale 2 and offset 500 take
  // y = 100 to 300.
  return {RoundToInt(t.scaleX * p.x + t.offsetX), RoundToInt(t.offsetY - t.scaleY * p.y)};
}

bool LeaderLineOnPage(const FRECT& worldRect, const FPOINT& outputAnchor, const VcTransform& t,
                      const RECT& pageMap, POINT& anchor, POINT& corner) {
  // Returns before anchor and corner are written, so the caller must not read them after this
  // failure.
  if (!HasOutputAnchor(outputAnchor)) return false;
  const POINT lowerLeft = LeaderPagePoint(t, {worldRect.xmin, worldRect.ymin});
  const POINT upperRight = LeaderPagePoint(t, {worldRect.xmax, worldRect.ymax});
  // With y flipped, the world's ymax supplies the top edge and ymin the bottom, which keeps top
  // above bottom as LeaderCorner and its centre test expect.
  const RECT window{lowerLeft.x, upperRight.y, upperRight.x, lowerLeft.y};
  anchor = LeaderPagePoint(t, outputAnchor);
  return LeaderCorner(window, anchor, pageMap, corner);
}

bool DrawLeaderSegment(platform::Dc& dc, const VcTransform& transform, const LeaderStyle& style,
                       const POINT& a, const POINT& b, bool transparent) {
  VcCoord coord;
  coord.SetTransform(transform);
  platform::Pen pen;
  const int kind = coord.CreatePenFromStyle(style.style, static_cast<platform::Colour>(style.colour), pen);
  // Tested before SaveDC, so this early return leaves no saved state without its RestoreDC.
  if (kind != kPenKindCosmetic && kind != kPenKindGeometric) return false;
  // The background mode, pen and brush set below last only until RestoreDC, so the caller's
  // drawing is not affected.
  dc.SaveDC();
  if (transparent) dc.SetBackgroundOpaque(false);
  dc.SelectPen(pen);
  dc.SelectBrush(platform::Brush{platform::BrushKind::Null, 0, 0, nullptr});
  const POINT line[2] = {a, b};
  dc.Polyline(line, 2);
  dc.RestoreDC();
  return true;
}
