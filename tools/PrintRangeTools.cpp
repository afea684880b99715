/*
 * Lets the user drag the print range, or a new rectangle, with a rubber band that is repainted at
 * its old and new place on each step. VcToolPrintMove hit-tests the view's range in screen pixels,
 * changes a private copy in world coordinates and hands it back on release. VcToolSetRect spans a
 * rectangle from the press to the cursor and gives it to the print range or to the pending area
 * operation. In both, the standard gestures are tried first, and the own drag runs only when they
 * decline the event.
 */
#include "tools/PrintRangeTools.h"

#include <algorithm>
#include <cstdlib>

#include "tools/VcToolHosts.h"
#include "tools/VcTrack.h"

namespace {

int SquaredPixels(const POINT& a, const POINT& b) {
  // The distance stays squared, so no root is needed: an offset of (6, 5) gives 61 and is within a
  // corner's reach of 72, while (6, 6) gives exactly 72 and is not.
  const int dx = a.x - b.x;
  const int dy = a.y - b.y;
  return dx * dx + dy * dy;
}

bool BoxesOverlap(const RECT& box, const POINT& a, const POINT& b) {
  // Touching counts as overlap. Around y = 100 the test box spans 96 to 104, so a level edge at y
  // = 104 still goes on to the distance test.
  return std::min(a.x, b.x) <= box.right && std::max(a.x, b.x) >= box.left &&
         std::min(a.y, b.y) <= box.bottom && std::max(a.y, b.y) >= box.top;
}

// A range dragged past its opposite side is kept the right way round, so that the shade,
// the page grid and the next hit test all see xmin < xmax and ymin < ymax.
FRECT Ordered(const FRECT& r) {
  return {std::min(r.xmin, r.xmax), std::min(r.ymin, r.ymax), std::max(r.xmin, r.xmax),
          std::max(r.ymin, r.ymax)};
}

}  // namespace

void VcToolPrintMove::Activate() { view_.PrintRange().ShowPrintRangeWhileMoving(); }

void VcToolPrintMove::Deactivate() {
  // The band is repainted while dragHit_ and range_ still describe it; the unfinished change is
  // not handed to the view.
  if (dragHit_ != kHitNothing && HasTransform()) {
    InvalidateWorldRect({range_.xmin, range_.ymin}, {range_.xmax, range_.ymax});
  }
  dragHit_ = kHitNothing;
  hit_ = kHitNothing;
  view_.PrintRange().ShowPrintRangeWhileMoving();
  VcTool::Deactivate();
}

int VcToolPrintMove::HitTest(const POINT& client) {
  hit_ = kHitNothing;
  FRECT range{};
  if (!HasTransform() || !view_.PrintRange().GetPrintRange(range)) return hit_;
  // The order of the corners is fixed by the hit codes: corner i has code i, and edge i runs from
  // corner i to the next one. Edge 0 is thus the xmin side (code 5), and edge 3 wraps round to
  // corner 0 as the ymin side (code 8). DragTo depends on the same numbering.
  const POINT corners[4] = {WorldToDevice({range.xmin, range.ymin}),
                            WorldToDevice({range.xmin, range.ymax}),
                            WorldToDevice({range.xmax, range.ymax}),
                            WorldToDevice({range.xmax, range.ymin})};
  for (int i = 0; i < 4; ++i) {
    // Corners are tested before edges, because a point close to a corner is also close to the two
    // edges meeting there.
    if (SquaredPixels(client, corners[i]) < kCornerReachSq) {
      hit_ = kHitCorner0 + i;
      return hit_;
    }
  }
  testBox_ = {client.x - kTestBoxHalf, client.y - kTestBoxHalf, client.x + kTestBoxHalf,
              client.y + kTestBoxHalf};
  // Starting at the limit makes one comparison do both jobs: an edge must be within reach and
  // nearer than the edges before it. On a tie the earlier edge stays, and a negative distance is
  // no hit.
  double best = kEdgeReachSq;
  for (int i = 0; i < 4; ++i) {
    const POINT& a = corners[i];
    const POINT& b = corners[(i + 1) % 4];
    if (!BoxesOverlap(testBox_, a, b)) continue;
    const double d = SegmentDistanceInBox(testBox_, client, a, b);
    if (d >= 0.0 && d < best) {
      best = d;
      hit_ = kHitEdge0 + i;
    }
  }
  if (hit_ != kHitNothing) return hit_;
  // Corners 0 and 2 are opposite, so they span the box whichever way the axes run on the screen.
  // The comparison is strict: a range without width or height has no inside.
  const int left = std::min(corners[0].x, corners[2].x);
  const int right = std::max(corners[0].x, corners[2].x);
  const int top = std::min(corners[0].y, corners[2].y);
  const int bottom = std::max(corners[0].y, corners[2].y);
  if (client.x > left && client.x < right && client.y > top && client.y < bottom) {
    hit_ = kHitInside;
  }
  return hit_;
}

void VcToolPrintMove::OnLButtonDown(unsigned flags, const POINT& point) {
  if (StandardLButtonDown(flags, point)) return;
  dragHit_ = HitTest(point);
  if (dragHit_ == kHitNothing) return;
  // The drag works on this copy; the view's own range stays unchanged until the release.
  view_.PrintRange().GetPrintRange(range_);
  InvalidateWorldRect({range_.xmin, range_.ymin}, {range_.xmax, range_.ymax});
}

void VcToolPrintMove::OnMouseMove(unsigned flags, const POINT& point) {
  if (StandardMouseMove(flags, point)) return;
  if (dragHit_ == kHitNothing) {
    const int before = hit_;
    // The cursor is refreshed only when the hit code changes, not on each move.
    if (HitTest(point) != before) track_.UpdateCursor();
    return;
  }
  if (!HasTransform()) return;
  InvalidateWorldRect({range_.xmin, range_.ymin}, {range_.xmax, range_.ymax});
  DragTo(DeviceToWorld(point));
  InvalidateWorldRect({range_.xmin, range_.ymin}, {range_.xmax, range_.ymax});
}

void VcToolPrintMove::DragTo(const FPOINT& world) {
  const double dx = world.x - currentPoint_.x;
  const double dy = world.y - currentPoint_.y;
  // A corner jumps to the cursor and returns at once. Edges and the inside add the step since the
  // last move, so they must break to advance currentPoint_. With xmax = 500 grabbed at 510, a move
  // to 515 gives 505, and the grab offset of 10 is kept.
  switch (dragHit_) {
    case 0: range_.xmin = world.x, range_.ymin = world.y; return;
    case 1: range_.xmin = world.x, range_.ymax = world.y; return;
    case 2: range_.xmax = world.x, range_.ymax = world.y; return;
    case 3: range_.xmax = world.x, range_.ymin = world.y; return;
    case kHitInside:
      range_.xmin += dx, range_.xmax += dx, range_.ymin += dy, range_.ymax += dy;
      break;
    case 5: range_.xmin += dx; break;
    case 6: range_.ymax += dy; break;
    case 7: range_.xmax += dx; break;
    case 8: range_.ymin += dy; break;
    default: return;
  }
  currentPoint_ = world;
}

void VcToolPrintMove::OnLButtonUp(unsigned flags, const POINT& point) {
  if (StandardLButtonUp(flags, point)) return;
  if (dragHit_ == kHitNothing) return;
  // Sides may cross during the drag and are put in order only here: with xmax = 200, dragging xmin
  // from 100 to 300 ends as 200 to 300.
  view_.PrintRange().SetPrintRangeFromTool(Ordered(range_));
  dragHit_ = kHitNothing;
}

void VcToolPrintMove::OnRButtonUp(unsigned flags, const POINT& point) {
  StandardRButtonUp(flags, point);
}

void VcToolPrintMove::Draw(platform::Dc& dc) {
  if (dragHit_ != kHitNothing) DrawBandRect(dc, {range_.xmin, range_.ymin}, {range_.xmax, range_.ymax});
}

// --- VcToolSetRect ----------------------------------------------------------------------------

void VcToolSetRect::OnLButtonDown(unsigned flags, const POINT& point) {
  if (StandardLButtonDown(flags, point)) return;
  dragging_ = true;
}

void VcToolSetRect::OnMouseMove(unsigned flags, const POINT& point) {
  if (StandardMouseMove(flags, point)) return;
  if (!dragging_ || !HasTransform()) return;
  InvalidateWorldRect(startPoint_, currentPoint_);
  currentPoint_ = DeviceToWorld(point);
  InvalidateWorldRect(startPoint_, currentPoint_);
}

void VcToolSetRect::OnLButtonUp(unsigned flags, const POINT& point) {
  if (StandardLButtonUp(flags, point)) return;
  if (!dragging_ || !HasTransform()) {
    dragging_ = false;
    return;
  }
  InvalidateWorldRect(startPoint_, currentPoint_);
  dragging_ = false;
  const POINT current = WorldToDevice(currentPoint_);
  // One small side is enough to drop the rectangle: 200 by 4 pixels is ignored, 5 by 5 is
  // accepted.
  if (std::abs(current.x - startDevice_.x) <= kRectThreshold ||
      std::abs(current.y - startDevice_.y) <= kRectThreshold) {
    return;
  }
  if (view_.PendingOperation() != kModePrintRange) {
    // Other area operations receive the press point and the end point as dragged, not sorted into
    // minimum and maximum.
    view_.AreaPick().OnAreaTool(startPoint_, currentPoint_);
    return;
  }
  view_.PrintRange().SetPrintRangeFromTool(FRECT{std::min(startPoint_.x, currentPoint_.x), std::min(startPoint_.y, currentPoint_.y),
                                    std::max(startPoint_.x, currentPoint_.x),
                                    std::max(startPoint_.y, currentPoint_.y)});
}

void VcToolSetRect::OnRButtonUp(unsigned flags, const POINT& point) {
  // The right button is ignored while a rectangle is being dragged, so that it cannot start
  // another action in the middle.
  if (dragging_) return;
  StandardRButtonUp(flags, point);
}

void VcToolSetRect::Draw(platform::Dc& dc) {
  if (dragging_) DrawBandRect(dc, startPoint_, currentPoint_);
}

void VcToolSetRect::Deactivate() {
  if (dragging_ && HasTransform()) InvalidateWorldRect(startPoint_, currentPoint_);
  dragging_ = false;
  VcTool::Deactivate();
}
