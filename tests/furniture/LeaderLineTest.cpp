#include <gtest/gtest.h>

#include <QImage>

#include "furniture/DocDisplaySetting.h"
#include "furniture/LeaderLine.h"
#include "platform/Dc.h"

namespace {

// The corner rule: the near corner, then the one across in x, then the one across in y
// from the first; right and bottom edges of the area lie outside it.
struct CornerCase {
  RECT window;
  POINT anchor;
  RECT area;
  bool found;
  POINT corner;
  const char* note;
};

constexpr CornerCase kCornerCases[] = {
    {{100, 100, 200, 150}, {50, 50}, {0, 0, 400, 300}, true, {100, 100}, "up left: top left"},
    {{100, 100, 200, 150}, {300, 250}, {0, 0, 400, 300}, true, {200, 150}, "down right: bottom right"},
    {{100, 100, 200, 150}, {300, 50}, {0, 0, 400, 300}, true, {200, 100}, "up right: top right"},
    {{100, 100, 200, 150}, {50, 250}, {0, 0, 400, 300}, true, {100, 150}, "down left: bottom left"},
    {{100, 100, 200, 150}, {150, 125}, {0, 0, 400, 300}, true, {200, 150},
     "level with the centre: right and bottom"},
    {{5, 100, 105, 150}, {0, 50}, {10, 10, 400, 300}, true, {105, 100},
     "near corner off the area: across in x"},
    {{50, 5, 150, 55}, {300, 0}, {10, 10, 400, 300}, true, {150, 55},
     "near and across in x off the area: across in y from the first"},
    {{100, 5, 200, 55}, {150, 0}, {10, 10, 400, 300}, true, {200, 55},
     "level in x: right also in the flipped try"},
    {{5, 5, 105, 55}, {0, 0}, {10, 10, 400, 300}, false, {5, 55},
     "all three off the area: none, the last try kept"},
    {{100, 100, 200, 150}, {300, 300}, {0, 0, 200, 150}, false, {200, 100},
     "right and bottom edges lie outside; the opposite corner is never tried"},
};

TEST(LeaderLine, CornerRule) {
  for (const CornerCase& c : kCornerCases) {
    POINT corner{-1, -1};
    EXPECT_EQ(LeaderCorner(c.window, c.anchor, c.area, corner), c.found) << c.note;
    EXPECT_EQ(corner.x, c.corner.x) << c.note;
    EXPECT_EQ(corner.y, c.corner.y) << c.note;
  }
}

TEST(LeaderLine, BandHalfWidthByStyle) {
  // ((s > 6 ? 1 : s) + 1) / 2 + 2: the solid widths, then every dashed, patterned and
  // special code as width 1.
  const struct {
    int style;
    int half;
  } kCases[] = {{0, 2}, {1, 3}, {2, 3}, {3, 4}, {4, 4}, {5, 5}, {6, 5},
                {7, 3}, {8, 3}, {10, 3}, {11, 3}, {59, 3}, {65, 3}, {1003, 3}};
  for (const auto& c : kCases) EXPECT_EQ(LeaderBandHalfWidth(c.style), c.half) << c.style;
}

TEST(LeaderLine, KindSettings) {
  DocDisplaySetting s = DocDisplaySetting::Defaults();
  s.showInfoLeader = true;
  s.infoLeaderColor = 0x0000FF;
  s.infoLeaderStyle = 3;
  s.showMeasureLeader = false;
  s.measureLeaderColor = 0x00FF00;
  s.measureLeaderStyle = 8;
  s.showProfileLeader = true;
  s.profileLeaderColor = 0xFF0000;
  s.profileLeaderStyle = 5;
  LeaderStyle style;
  ASSERT_TRUE(GetLeaderStyle(s, kLeaderInfo, style));
  EXPECT_TRUE(style.shown);
  EXPECT_EQ(style.colour, 0x0000FFu);
  EXPECT_EQ(style.style, 3);
  ASSERT_TRUE(GetLeaderStyle(s, kLeaderMeasure, style));
  EXPECT_FALSE(style.shown);
  EXPECT_EQ(style.style, 8);
  ASSERT_TRUE(GetLeaderStyle(s, kLeaderProfile, style));
  EXPECT_EQ(style.colour, 0xFF0000u);
  EXPECT_FALSE(GetLeaderStyle(s, 3, style));
  EXPECT_FALSE(GetLeaderStyle(s, -1, style));
  EXPECT_TRUE(AnyLeaderShown(s));
  s.showInfoLeader = s.showProfileLeader = false;
  EXPECT_FALSE(AnyLeaderShown(s));
}

TEST(LeaderLine, PagePointsAndThePrintedLine) {
  // 10 dots per world unit, world y 100 at the page's top.
  VcTransform t;
  t.scaleX = 10.0;
  t.scaleY = 10.0;
  t.offsetX = 0.0;
  t.offsetY = 1000.0;
  // Halves go away from zero.
  EXPECT_EQ(LeaderPagePoint(t, {0.05, 0.0}).x, 1);
  EXPECT_EQ(LeaderPagePoint(t, {-0.05, 0.0}).x, -1);
  EXPECT_EQ(LeaderPagePoint(t, {0.0, 0.05}).y, 1000);  // 999.5 rounds up to 1000
  EXPECT_EQ(LeaderPagePoint(t, {0.0, -0.05}).y, 1001);  // 1000.5 rounds up to 1001

  // The window over world (10, 50)-(20, 60) stands at dots (100, 400)-(200, 500).
  const FRECT window{10, 50, 20, 60};
  const RECT page{0, 0, 1000, 1000};
  POINT anchor{};
  POINT corner{};
  ASSERT_TRUE(LeaderLineOnPage(window, {0, 80}, t, page, anchor, corner));
  EXPECT_EQ(anchor.x, 0);
  EXPECT_EQ(anchor.y, 200);
  EXPECT_EQ(corner.x, 100);
  EXPECT_EQ(corner.y, 400);
  ASSERT_TRUE(LeaderLineOnPage(window, {30, 10}, t, page, anchor, corner));
  EXPECT_EQ(corner.x, 200);
  EXPECT_EQ(corner.y, 500);
  // An object without an anchor on the page has no line.
  EXPECT_FALSE(LeaderLineOnPage(window, {kNoOutputAnchor, kNoOutputAnchor}, t, page, anchor, corner));
  // A window off the page map has none either.
  EXPECT_FALSE(LeaderLineOnPage(window, {0, 80}, t, RECT{0, 0, 50, 50}, anchor, corner));
}

TEST(LeaderLine, SegmentDrawsWithTheKindsPenOrNothing) {
  QImage image(40, 20, QImage::Format_RGB32);
  image.fill(Qt::white);
  VcTransform t;
  t.scaleX = 1.0;
  t.scaleY = 1.0;
  {
    platform::Dc dc(&image);
    // Solid width 3 in red (0x00BBGGRR).
    EXPECT_TRUE(DrawLeaderSegment(dc, t, LeaderStyle{true, 0x0000FF, 3}, {5, 10}, {35, 10}, true));
    // A style that draws no line.
    EXPECT_FALSE(DrawLeaderSegment(dc, t, LeaderStyle{true, 0xFF0000, 95}, {5, 3}, {35, 3}, true));
  }
  EXPECT_EQ(image.pixel(20, 10), qRgb(255, 0, 0));
  EXPECT_EQ(image.pixel(20, 11), qRgb(255, 0, 0));  // three pixels wide
  EXPECT_EQ(image.pixel(20, 3), qRgb(255, 255, 255));
}

}  // namespace
