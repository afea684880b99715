// The rules every floating map window follows, as plain functions a test can drive: which
// part of a window the cursor is on (drag handle, sizing corner or edge), how small and how
// large the user may size it, how a resize keeps the picture's proportion, when its window
// menu opens, and when a move of the main window is followed at all.
//
// Coordinates are screen pixels; a RECT's right and bottom edges are the last pixel column
// and row plus one, as Qt's QRect::right() + 1 gives them.
#pragma once

#include "platform/DeviceCoords.h"

// The kinds of floating window; each row of the tables below names the kinds it serves.
enum class FloatingKind {
  kTitle,            // map title
  kLegend,           // legend
  kNorthArrow,       // north arrow
  kRankLegend,       // colour-class legend of a user layer
  kGraphLegend,      // graph legend of a user layer
  kElevationLegend,  // legend of an elevation background
  kMeasure,          // measurement window bound to an object
  kScaleBar,         // scale bar
  kLinkMenu,         // text link menu
  kLinkButtonMenu,   // button link menu
  kInfo,             // information window (own caption and frame)
  kProfile,          // terrain profile window (own caption and frame)
};

// What the cursor is on; the numbers are those a window test answers in the system's
// window protocol, kept so that remembered answers and tests read the same.
enum HitCode : int {
  kHitClient = 1,
  kHitCaption = 2,
  kHitSysMenu = 3,
  kHitMinButton = 8,
  kHitMaxButton = 9,
  kHitLeft = 10,
  kHitRight = 11,
  kHitTop = 12,
  kHitTopLeft = 13,
  kHitTopRight = 14,
  kHitBottom = 15,
  kHitBottomLeft = 16,
  kHitBottomRight = 17,
  kHitClose = 20,
};

// Side of the sizing squares in the corners of legends, north arrow and thematic legends.
inline constexpr int kCornerSquare = 16;
// The same for measurement windows.
inline constexpr int kMeasureCornerSquare = 8;
// The scale bar's sizing bands: its left and top bands are 4 pixels, its right and bottom
// bands 5 (the right and bottom edges are exclusive, so both bands cover 4 pixel columns).
inline constexpr int kScaleBarNearBand = 4;
inline constexpr int kScaleBarFarBand = 5;

// The answer of the hit test of a window of kind whose client rectangle on the screen is
// client, for the cursor at point. defaultAnswer is what the window system would answer
// (used by the kinds with their own frame and by a minimised window); titleFixed is the
// title's fixed-position state.
int FloatingHitTest(FloatingKind kind, const RECT& client, const POINT& point, int defaultAnswer,
                    bool minimised = false, bool titleFixed = false);

// The sizes the user may track a window to. A zero maximum means no limit that way.
struct TrackingLimits {
  int minWidth = 0;
  int minHeight = 0;
  int maxWidth = 0;
  int maxHeight = 0;
  friend bool operator==(const TrackingLimits&, const TrackingLimits&) = default;
};
// naturalWidth and naturalHeight: the size the window's last layout gave it; infoFormat: the
// information window's display format 1 to 5 (others give the first format's limit).
TrackingLimits FloatingTrackingLimits(FloatingKind kind, int naturalWidth, int naturalHeight,
                                      int infoFormat = 1);

// The size a resize to newWidth x newHeight gives a window that keeps the proportion of a
// picture of pictureWidth x pictureHeight: the width decides the height unless that height
// is larger than asked, then the height decides the width. Sizes round to the nearest
// pixel; an empty picture keeps the asked size.
struct FittedSize {
  int width = 0;
  int height = 0;
  friend bool operator==(const FittedSize&, const FittedSize&) = default;
};
FittedSize FitToPictureAspect(int pictureWidth, int pictureHeight, int newWidth, int newHeight);

// Whether a right press with the hit-test answer hit opens the window's menu: only on the
// drag handle (the title also on its fixed answer), never on a minimised window.
bool OpensWindowMenu(FloatingKind kind, int hit, bool minimised);

// Whether the window keeps a thin border (given back when it is restored).
bool KeepsBorder(FloatingKind kind);

// A main-window position beyond this in x or y is that of a minimised window: such a move
// is not followed and not recorded.
inline constexpr int kMaxFollowedPosition = 10000;
bool IsFollowedMainWindowPosition(int x, int y);
