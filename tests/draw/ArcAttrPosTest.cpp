/*
 * Checks where anchors are placed along polylines clipped to a rectangle. Compute cuts a line into
 * its visible runs and adds one anchor per run, while ClipSegment, which handles a single segment,
 * is also called directly. Anchors pile up over calls on one object, so each table row starts with
 * a fresh one.
 */
#include "draw/ArcAttrPos.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(ArcAttrPos, OneAnchorPerVisiblePieceAtTheMiddleOfItsMiddleSegment) {
  struct Case {
    RECT clip;
    std::vector<POINT> line;
    std::vector<POINT> anchors;
    const char* note;
  };
  const RECT box{0, 0, 100, 100};
  // In the two-point row the middle is (20.5, 25.5), expected as (20, 25). In the row that leaves
  // and re-enters, both long segments are cut to x = 0 to 100, giving x = 50 twice.
  const Case cases[] = {
      {box, {{10, 10}, {20, 10}, {30, 30}, {40, 50}, {50, 50}}, {{25, 20}},
       "five points inside: the middle of points 1 and 2"},
      {box, {{10, 10}, {31, 41}}, {{20, 25}}, "two points: the middle of the only segment, halves truncated"},
      {box, {{-50, -50}, {-10, -80}, {-20, 150}}, {}, "wholly outside"},
      {box, {{-10, 50}, {110, 50}, {110, 80}, {-10, 80}}, {{50, 50}, {50, 80}},
       "out, in, out, in: one anchor per visible piece"},
      {box, {{10, 10}, {50, 10}, {90, 10}}, {{30, 10}}, "touching pieces stay one run: points 0 and 1 of 3"},
      {box, {{10, 10}, {10, 10}, {50, 10}, {50, 10}, {90, 10}}, {{30, 10}}, "repeated points do not break a run"},
      {RECT{0, 0, 0, 100}, {{0, 10}, {0, 90}}, {}, "a rectangle of zero width"},
      {RECT{0, 0, 100, 0}, {{10, 0}, {90, 0}}, {}, "a rectangle of zero height"},
      {box, {{-100, 50}, {200, 50}}, {{50, 50}}, "one segment clipped at both ends: the middle of the visible part"},
      {box, {{100, 0}, {100, 100}}, {{100, 50}}, "the right edge is inside"},
      {box, {{50, 50}}, {}, "a single point"},
  };
  for (const Case& c : cases) {
    ArcAttrPos search;
    search.Compute(c.clip, static_cast<int>(c.line.size()), c.line.data());
    EXPECT_EQ(search.Anchors(), c.anchors) << c.note;
  }
}

TEST(ArcAttrPos, ClippingRoundsHalfAwayFromZeroAndAnchorsAccumulateOverLines) {
  ArcAttrPos search;
  const RECT box{0, 0, 10, 10};
  // From (-5, 0) to (15, 3): entering at x = 0, y = 0.75 → 1; leaving at x = 10, y = 2.25 → 2.
  search.Compute(box, 0, nullptr);  // keeps the rectangle, finds nothing
  EXPECT_TRUE(search.Anchors().empty());
  std::vector<POINT> run;
  // A starting value that no segment here touches; after the clip it must equal the run's final
  // point, (10, 2).
  POINT last{-999999999, -999999999};
  ASSERT_TRUE(search.ClipSegment({-5, 0}, {15, 3}, run, last));
  ASSERT_EQ(run.size(), 2u);
  EXPECT_EQ(run[0], (POINT{0, 1}));
  EXPECT_EQ(run[1], (POINT{10, 2}));
  EXPECT_EQ(last, (POINT{10, 2}));
  EXPECT_FALSE(search.ClipSegment({3, 3}, {3, 3}, run, last)) << "a segment of two equal points";
  EXPECT_FALSE(search.ClipSegment({20, 0}, {30, 5}, run, last)) << "both ends right of the box";

  const POINT first[] = {{0, 0}, {4, 4}};
  const POINT second[] = {{6, 6}, {8, 8}};
  search.Compute(box, 2, first);
  // The second call must keep the first line's anchor (2, 2) and append (7, 7).
  search.Compute(box, 2, second);
  EXPECT_EQ(search.Anchors(), (std::vector<POINT>{{2, 2}, {7, 7}}));
  // Far-off coordinates: no overflow in the clip or the halving.
  ArcAttrPos far;
  // The x difference is 4,000,000,000, more than a signed 32-bit integer holds; the visible part
  // is still x = 0 to 10.
  const POINT wide[] = {{-2000000000, 5}, {2000000000, 5}};
  far.Compute(box, 2, wide);
  EXPECT_EQ(far.Anchors(), (std::vector<POINT>{{5, 5}}));
}

}  // namespace
