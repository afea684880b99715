/*
 * Answers questions about floating windows from the arguments alone, without keeping state or
 * touching a window. The kind selects the rule in each switch, and the hit test's answer is what
 * OpensWindowMenu expects as its hit, so the codes returned by one decide what the other allows.
 * Size limits and proportion fitting are separate steps: FitToPictureAspect knows nothing of the
 * tracking limits.
 */
#include "furniture/FloatingWindowRules.h"

#include <cmath>
#include <cstdlib>

namespace {

// Corner squares of side square, anything else the drag handle.
int CornerHit(const RECT& c, const POINT& p, int square) {
  // The right and bottom edges are exclusive, so the far squares come out one pixel smaller. With
  // left 100, right 300 and square 16, the left square covers x 100 to 115 and the right one 285
  // to 299. In a window too small for separate squares, left wins over right and top over bottom.
  const bool left = p.x < c.left + square;
  const bool right = p.x > c.right - square;
  const bool top = p.y < c.top + square;
  const bool bottom = p.y > c.bottom - square;
  if (left && top) return kHitTopLeft;
  if (left && bottom) return kHitBottomLeft;
  if (right && top) return kHitTopRight;
  if (right && bottom) return kHitBottomRight;
  return kHitCaption;
}

// The scale bar is sized by its corners and its left and right edges; its top and bottom
// bands alone are drag handle, since its height follows its text.
int ScaleBarHit(const RECT& c, const POINT& p) {
  const bool left = p.x < c.left + kScaleBarNearBand;
  const bool right = p.x > c.right - kScaleBarFarBand;
  const bool top = p.y < c.top + kScaleBarNearBand;
  const bool bottom = p.y > c.bottom - kScaleBarFarBand;
  // Corners must be tested before the plain edges, or a corner would answer as left or right and
  // size the width only.
  if (left && top) return kHitTopLeft;
  if (left && bottom) return kHitBottomLeft;
  if (right && top) return kHitTopRight;
  if (right && bottom) return kHitBottomRight;
  if (left) return kHitLeft;
  if (right) return kHitRight;
  return kHitCaption;
}

// Minimum sizes of the information window by display format 1 to 5.
constexpr TrackingLimits kInfoLimits[5] = {
    {80, 70, 0, 0}, {42, 42, 0, 0}, {20, 20, 0, 0}, {42, 62, 0, 0}, {24, 32, 0, 0},
};

}  // namespace

int FloatingHitTest(FloatingKind kind, const RECT& client, const POINT& point, int defaultAnswer,
                    bool minimised, bool titleFixed) {
  if (minimised) return defaultAnswer;
  switch (kind) {
    case FloatingKind::kTitle:
      // This answer is neither drag handle nor sizing corner, yet OpensWindowMenu accepts it for a
      // title, so a fixed title still has its menu.
      if (titleFixed) return kHitSysMenu;
      return CornerHit(client, point, kCornerSquare);
    case FloatingKind::kLegend:
    case FloatingKind::kNorthArrow:
    case FloatingKind::kRankLegend:
    case FloatingKind::kGraphLegend:
    case FloatingKind::kElevationLegend:
      return CornerHit(client, point, kCornerSquare);
    case FloatingKind::kMeasure:
      return CornerHit(client, point, kMeasureCornerSquare);
    case FloatingKind::kScaleBar:
      return ScaleBarHit(client, point);
    case FloatingKind::kLinkMenu:
    case FloatingKind::kLinkButtonMenu:
      return kHitCaption;
    case FloatingKind::kInfo:
      // The window's body acts as drag handle, while answers about its own frame and buttons pass
      // through.
      return defaultAnswer == kHitClient ? kHitCaption : defaultAnswer;
    case FloatingKind::kProfile:
      return defaultAnswer;
  }
  return defaultAnswer;
}

TrackingLimits FloatingTrackingLimits(FloatingKind kind, int naturalWidth, int naturalHeight,
                                      int infoFormat) {
  switch (kind) {
    case FloatingKind::kTitle:
      // With the natural size as maximum, the window can be made smaller but not larger than its
      // last layout.
      return {40, 20, naturalWidth, naturalHeight};
    case FloatingKind::kLegend:
      return {40, 40, 0, 0};
    case FloatingKind::kNorthArrow:
      return {40, 40, naturalWidth, naturalHeight};
    case FloatingKind::kScaleBar:
      // Only the height is capped; the zero leaves the width free.
      return {60, 10, 0, naturalHeight};
    case FloatingKind::kRankLegend:
    case FloatingKind::kGraphLegend:
    case FloatingKind::kElevationLegend:
      return {60, 60, 0, 0};
    case FloatingKind::kMeasure:
      return {24, 16, naturalWidth, naturalHeight};
    case FloatingKind::kProfile:
      return {150, 200, 0, 0};
    case FloatingKind::kInfo:
      return kInfoLimits[infoFormat >= 1 && infoFormat <= 5 ? infoFormat - 1 : 0];
    case FloatingKind::kLinkMenu:
    case FloatingKind::kLinkButtonMenu:
      return {};
  }
  return {};
}

FittedSize FitToPictureAspect(int pictureWidth, int pictureHeight, int newWidth, int newHeight) {
  if (pictureWidth <= 0 || pictureHeight <= 0) return {newWidth, newHeight};
  const double ratio = static_cast<double>(pictureHeight) / pictureWidth;
  const int height = static_cast<int>(std::lround(newWidth * ratio));
  // For a 200 x 100 picture, asking 300 x 200 gives 300 x 150. Asking 300 x 100 would need a
  // height of 150, so the height decides and the result is 200 x 100. Neither side exceeds the
  // asked size.
  if (height <= newHeight) return {newWidth, height};
  return {static_cast<int>(std::lround(newHeight / ratio)), newHeight};
}

bool OpensWindowMenu(FloatingKind kind, int hit, bool minimised) {
  if (minimised) return false;
  if (hit == kHitCaption) return true;
  return kind == FloatingKind::kTitle && hit == kHitSysMenu;
}

bool KeepsBorder(FloatingKind kind) {
  switch (kind) {
    case FloatingKind::kLegend:
    case FloatingKind::kLinkMenu:
    case FloatingKind::kRankLegend:
    case FloatingKind::kGraphLegend:
    case FloatingKind::kElevationLegend:
      return true;
    default:
      return false;
  }
}

bool IsFollowedMainWindowPosition(int x, int y) {
  // The limit itself still counts as followed: 10000 passes, 10001 or -10001 on either axis does
  // not.
  return std::abs(x) <= kMaxFollowedPosition && std::abs(y) <= kMaxFollowedPosition;
}
