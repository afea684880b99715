/*
 * Checks the rules that floating windows follow, using plain rectangles, points and numbers, so no
 * window is created. Most tests walk a table whose rows hold the input, the expected answer and
 * often a note that is printed on failure. The hit test turns a point into an action such as
 * sizing or dragging, and the menu rule takes that answer as its input. The tracking limits and
 * the fit to the picture's proportion bound the size a window may take.
 */
#include <gtest/gtest.h>

#include "furniture/FloatingWindowRules.h"

namespace {

using K = FloatingKind;

// One call of the hit test. client and point share one coordinate system, and defaultAnswer is
// what comes back where the rules do not decide, as for a minimised window. titleFixed is set in
// title rows: a fixed title gives kHitSysMenu at the corner as well as in the middle, so it cannot
// be sized.
struct HitCase {
  K kind;
  RECT client;
  POINT point;
  int defaultAnswer;
  bool minimised;
  bool titleFixed;
  int expected;
  const char* note;
};

constexpr RECT kBox{100, 200, 300, 400};     // 200 x 200, right and bottom exclusive
constexpr RECT kScaleBar{0, 0, 200, 20};

// The two sides are compared differently. With 16-pixel corners the left side takes x from 100 to
// 115, which is 16 pixels, while the right side takes x > 300 - 16, that is 285 to 299, which is
// 15 because right is exclusive. The scale bar has bands at x 0 to 3 and 196 to 199. Its left and
// right bands size alone, but its top and bottom bands count only where they meet a side band. An
// info window turns kHitClient into a drag and keeps its other default answers.
const HitCase kHitCases[] = {
    {K::kLegend, kBox, {100, 200}, 1, false, false, kHitTopLeft, "first pixel"},
    {K::kLegend, kBox, {115, 215}, 1, false, false, kHitTopLeft, "last pixel of the square"},
    {K::kLegend, kBox, {116, 215}, 1, false, false, kHitCaption, "just right of the square"},
    {K::kLegend, kBox, {115, 216}, 1, false, false, kHitCaption, "just below the square"},
    {K::kLegend, kBox, {100, 385}, 1, false, false, kHitBottomLeft, "y > bottom - 16"},
    {K::kLegend, kBox, {100, 384}, 1, false, false, kHitCaption, "y = bottom - 16"},
    {K::kLegend, kBox, {285, 200}, 1, false, false, kHitTopRight, "x > right - 16"},
    {K::kLegend, kBox, {284, 200}, 1, false, false, kHitCaption, "x = right - 16"},
    {K::kLegend, kBox, {299, 399}, 1, false, false, kHitBottomRight, "last pixel"},
    {K::kLegend, kBox, {200, 300}, 1, false, false, kHitCaption, "middle: drag handle"},
    {K::kLegend, kBox, {100, 200}, 1, true, false, 1, "minimised: default answer"},
    {K::kNorthArrow, kBox, {290, 390}, 1, false, false, kHitBottomRight, "north arrow corner"},
    {K::kRankLegend, kBox, {101, 390}, 1, false, false, kHitBottomLeft, "colour-class legend"},
    {K::kGraphLegend, kBox, {290, 201}, 1, false, false, kHitTopRight, "graph legend"},
    {K::kElevationLegend, kBox, {105, 205}, 1, false, false, kHitTopLeft, "elevation legend"},
    {K::kTitle, kBox, {100, 200}, 1, false, false, kHitTopLeft, "free title sizes"},
    {K::kTitle, kBox, {100, 200}, 1, false, true, kHitSysMenu, "fixed title: corner"},
    {K::kTitle, kBox, {200, 300}, 1, false, true, kHitSysMenu, "fixed title: middle"},
    {K::kTitle, kBox, {200, 300}, 1, true, true, 1, "minimised fixed title"},
    {K::kMeasure, kBox, {107, 207}, 1, false, false, kHitTopLeft, "8-pixel square"},
    {K::kMeasure, kBox, {108, 207}, 1, false, false, kHitCaption, "outside the 8 pixels"},
    {K::kMeasure, kBox, {292, 392}, 1, false, false, kHitCaption, "x = right - 8"},
    {K::kMeasure, kBox, {293, 393}, 1, false, false, kHitBottomRight, "x > right - 8"},
    {K::kScaleBar, kScaleBar, {0, 0}, 1, false, false, kHitTopLeft, "scale bar corner"},
    {K::kScaleBar, kScaleBar, {3, 10}, 1, false, false, kHitLeft, "left band"},
    {K::kScaleBar, kScaleBar, {4, 10}, 1, false, false, kHitCaption, "right of the left band"},
    {K::kScaleBar, kScaleBar, {196, 10}, 1, false, false, kHitRight, "right band x > right - 5"},
    {K::kScaleBar, kScaleBar, {195, 10}, 1, false, false, kHitCaption, "x = right - 5"},
    {K::kScaleBar, kScaleBar, {100, 0}, 1, false, false, kHitCaption, "top band alone drags"},
    {K::kScaleBar, kScaleBar, {100, 19}, 1, false, false, kHitCaption, "bottom band alone"},
    {K::kScaleBar, kScaleBar, {3, 16}, 1, false, false, kHitBottomLeft, "y > bottom - 5"},
    {K::kScaleBar, kScaleBar, {3, 15}, 1, false, false, kHitLeft, "y = bottom - 5"},
    {K::kScaleBar, kScaleBar, {199, 3}, 1, false, false, kHitTopRight, "top right"},
    {K::kScaleBar, kScaleBar, {199, 19}, 1, false, false, kHitBottomRight, "bottom right"},
    {K::kLinkMenu, kBox, {100, 200}, 1, false, false, kHitCaption, "link menu never sizes"},
    {K::kLinkButtonMenu, kBox, {299, 399}, 1, false, false, kHitCaption, "button menu"},
    {K::kInfo, kBox, {200, 300}, kHitClient, false, false, kHitCaption, "inside drags"},
    {K::kInfo, kBox, {100, 200}, kHitTopLeft, false, false, kHitTopLeft, "own frame"},
    {K::kProfile, kBox, {200, 300}, kHitClient, false, false, kHitClient, "profile: default"},
};

TEST(FloatingHitTest, TableOfKindsAndPoints) {
  for (const HitCase& c : kHitCases) {
    EXPECT_EQ(FloatingHitTest(c.kind, c.client, c.point, c.defaultAnswer, c.minimised,
                              c.titleFixed),
              c.expected)
        << c.note << " at " << c.point.x << "," << c.point.y;
  }
}

// The limits are the least width and height, then the greatest width and height, where 0 means no
// upper limit. infoFormat matters for kInfo.
struct LimitCase {
  K kind;
  int infoFormat;
  TrackingLimits expected;
};

// The natural size shows up as the upper limit: a title stays within 120 x 50, while a scale bar
// may grow in width but not above 50 in height. Info formats 0 and 6 lie outside 1 to 5 and get
// the limits of format 1.
TEST(FloatingTrackingLimits, TableWithNaturalSize120x50) {
  const LimitCase cases[] = {
      {K::kTitle, 1, {40, 20, 120, 50}},        {K::kLegend, 1, {40, 40, 0, 0}},
      {K::kNorthArrow, 1, {40, 40, 120, 50}},   {K::kScaleBar, 1, {60, 10, 0, 50}},
      {K::kRankLegend, 1, {60, 60, 0, 0}},      {K::kGraphLegend, 1, {60, 60, 0, 0}},
      {K::kElevationLegend, 1, {60, 60, 0, 0}}, {K::kMeasure, 1, {24, 16, 120, 50}},
      {K::kProfile, 1, {150, 200, 0, 0}},       {K::kInfo, 1, {80, 70, 0, 0}},
      {K::kInfo, 2, {42, 42, 0, 0}},            {K::kInfo, 3, {20, 20, 0, 0}},
      {K::kInfo, 4, {42, 62, 0, 0}},            {K::kInfo, 5, {24, 32, 0, 0}},
      {K::kInfo, 0, {80, 70, 0, 0}},            {K::kInfo, 6, {80, 70, 0, 0}},
      {K::kLinkMenu, 1, {0, 0, 0, 0}},
  };
  for (const LimitCase& c : cases) {
    EXPECT_EQ(FloatingTrackingLimits(c.kind, 120, 50, c.infoFormat), c.expected)
        << static_cast<int>(c.kind) << " format " << c.infoFormat;
  }
}

// The height that belongs to the asked width is tried first. For a 200 x 100 picture, 100 wide
// needs 50 high, which fits into 100, so the width decides. 300 wide would need 150, more than the
// 100 asked, so the height decides and the width becomes 200. An empty picture has no proportion,
// and the asked size comes back unchanged.
TEST(FitToPictureAspect, WidthDecidesUnlessTheHeightWouldGrow) {
  struct Case {
    int pw, ph, w, h;
    FittedSize expected;
    const char* note;
  } cases[] = {
      {200, 100, 100, 100, {100, 50}, "width decides"},
      {200, 100, 300, 100, {200, 100}, "height decides"},
      {200, 100, 200, 100, {200, 100}, "same proportion"},
      {3, 1, 10, 10, {10, 3}, "3.33 rounds to 3"},
      {2, 3, 5, 100, {5, 8}, "7.5 rounds half away to 8"},
      {0, 0, 70, 40, {70, 40}, "no picture keeps the size"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FitToPictureAspect(c.pw, c.ph, c.w, c.h), c.expected) << c.note;
  }
}

// The second argument is an answer of the hit test. kHitSysMenu opens the menu for a title but not
// for a legend, and a third argument of true keeps the menu shut even on the drag handle.
TEST(FloatingWindowMenu, OpensOnTheDragHandleOnly) {
  EXPECT_TRUE(OpensWindowMenu(K::kLegend, kHitCaption, false));
  EXPECT_FALSE(OpensWindowMenu(K::kLegend, kHitTopLeft, false));  // a corner sizes
  EXPECT_FALSE(OpensWindowMenu(K::kLegend, kHitCaption, true));
  EXPECT_TRUE(OpensWindowMenu(K::kTitle, kHitSysMenu, false));     // the fixed title
  EXPECT_FALSE(OpensWindowMenu(K::kLegend, kHitSysMenu, false));
  EXPECT_FALSE(OpensWindowMenu(K::kScaleBar, kHitLeft, false));
}

// The two link menus differ here: the text one keeps its border and the button one does not.
TEST(FloatingWindowBorder, KeptByLegendsAndTextLinkMenus) {
  for (K k : {K::kLegend, K::kLinkMenu, K::kRankLegend, K::kGraphLegend, K::kElevationLegend}) {
    EXPECT_TRUE(KeepsBorder(k)) << static_cast<int>(k);
  }
  for (K k : {K::kTitle, K::kNorthArrow, K::kScaleBar, K::kLinkButtonMenu}) {
    EXPECT_FALSE(KeepsBorder(k)) << static_cast<int>(k);
  }
}

// The limit itself still counts, so 10000 is followed and 10001 is not, and one coordinate beyond
// it is enough to refuse the position. Windows parks minimised windows near -32000; following such
// a jump would carry the floating windows off the screen.
TEST(FollowRule, PositionsBeyondTenThousandAreNotFollowed) {
  EXPECT_TRUE(IsFollowedMainWindowPosition(0, 0));
  EXPECT_TRUE(IsFollowedMainWindowPosition(10000, -10000));
  EXPECT_FALSE(IsFollowedMainWindowPosition(10001, 0));
  EXPECT_FALSE(IsFollowedMainWindowPosition(0, -10001));
  EXPECT_FALSE(IsFollowedMainWindowPosition(-32000, -32000));  // a minimised window
}

}  // namespace
