/*
 * Turns mouse input for four tools into selections, standard clicks, origins and lasso outlines,
 * and passes the results to the view's tool handlers. Left-button releases go through
 * StandardLButtonUp first and stop there when it returns true. The select and lasso tools hold
 * dragging_ from press to release; it guards their painting and makes them ignore a right click in
 * the middle of a drag. The view's pending operation decides what follows: the select tool can
 * start the origin tool, which reads the same operation again to choose between scaling and
 * rotating.
 */
#include "tools/SelectionTools.h"

#include <cstdlib>

#include "tools/VcToolHosts.h"
#include "tools/VcTrack.h"

namespace {

// Pending operations the select tool treats itself.
constexpr int kModeSelectSeveral = 2;
constexpr int kModeMoveFirst = 4;  // 4, 7 and 8: a press on a selected object moves it
constexpr int kModeCopy = 7;
constexpr int kModeMoveCopy = 8;
constexpr int kModeOriginThenScale = 5;
constexpr int kModeOriginOrTextRotate = 6;
constexpr int kKindText = 5;
// Pending operations that act on the selection as soon as it is made.
constexpr int kModeDelete = 3;
constexpr int kModeReverseLines = 26;
constexpr int kModeMergePolygons = 29;
constexpr int kModeReleaseHoles = 32;

}  // namespace

// --- VcToolSelect ---------------------------------------------------------------------------

void VcToolSelect::OnLButtonDown(unsigned flags, const POINT& point) {
  if (StandardLButtonDown(flags, point)) return;
  const int mode = view_.PendingOperation();
  // In modes 4, 7 and 8 a press on an object that is already selected leaves the selection alone
  // and goes straight to the move tool. It returns before dragging_ is set, so no rectangle
  // starts.
  if ((mode == kModeMoveFirst || mode == kModeCopy || mode == kModeMoveCopy) &&
      view_.ToolHandlers().EditLayerHasSelection() && view_.ToolHandlers().IsSelectedAt(DeviceToWorld(point))) {
    ReleaseMouse();
    view_.ToolHandlers().StartMoveTool();
    return;
  }
  dragging_ = true;
}

void VcToolSelect::OnMouseMove(unsigned flags, const POINT& point) {
  if (StandardMouseMove(flags, point)) return;
  if (!dragging_ || !HasTransform()) return;
  // The old rectangle is invalidated before currentPoint_ changes and the new one after it;
  // without the first call, parts of the old band would stay on the screen.
  InvalidateWorldRect(startPoint_, currentPoint_);
  currentPoint_ = DeviceToWorld(point);
  InvalidateWorldRect(startPoint_, currentPoint_);
}

void VcToolSelect::OnLButtonUp(unsigned flags, const POINT& point) {
  if (StandardLButtonUp(flags, point)) return;
  // Without a transform the release has no world position, so the drag ends with no selection and
  // no follow-up operation.
  if (!HasTransform()) {
    dragging_ = false;
    return;
  }
  const FPOINT release = DeviceToWorld(point);
  if (dragging_) InvalidateWorldRect(startPoint_, currentPoint_);
  const int mode = view_.PendingOperation();
  // Mode 2 acts as if Ctrl were held, for the rectangle and the single click alike.
  if (mode == kModeSelectSeveral) flags |= kMouseCtrl;
  // The start is kept in pixels but currentPoint_ in world units, so it is converted back for the
  // comparison. Both sides must exceed 4: a 5 by 5 drag is a rectangle, while 40 by 4 counts as a
  // click at the release point.
  const POINT current = WorldToDevice(currentPoint_);
  const bool rect = dragging_ && std::abs(current.x - startDevice_.x) > kRectThreshold &&
                    std::abs(current.y - startDevice_.y) > kRectThreshold;
  dragging_ = false;
  if (rect) {
    view_.ToolHandlers().SelectInRect(flags, startPoint_, currentPoint_);
  } else {
    view_.ToolHandlers().SelectAtPoint(flags, release);
  }
  // These modes run before the check for a selection below, so ApplyToSelection is called even
  // when nothing was hit.
  if (mode == kModeDelete || mode == kModeReverseLines || mode == kModeMergePolygons ||
      mode == kModeReleaseHoles) {
    view_.ToolHandlers().ApplyToSelection();
    return;
  }
  if (!view_.ToolHandlers().EditLayerHasSelection()) return;
  if (mode == kModeOriginThenScale) {
    view_.StartOriginTool();
  } else if (mode == kModeOriginOrTextRotate) {
    // Texts go to their own rotate tool at once; the other geometries need an origin first.
    if (view_.EditLayerGeometry() == kKindText) {
      view_.ToolHandlers().StartTextRotateTool();
    } else {
      view_.StartOriginTool();
    }
  }
}

void VcToolSelect::OnRButtonUp(unsigned flags, const POINT& point) {
  if (dragging_) return;
  ReleaseMouse();
  if ((flags & kMouseShift) != 0) {
    ZoomOutAt(point);
    return;
  }
  if (IsSpacePanning() || IsZoomRect()) return;
  // The default tool is set only when ApplyOnRightClick reports that it did nothing.
  if (!view_.ToolHandlers().ApplyOnRightClick()) view_.SetDefaultTool();
}

void VcToolSelect::Draw(platform::Dc& dc) {
  if (dragging_) DrawBandRect(dc, startPoint_, currentPoint_);
}

void VcToolSelect::Deactivate() {
  // The band has to be invalidated while dragging_ and both corners still describe it.
  if (dragging_ && HasTransform()) InvalidateWorldRect(startPoint_, currentPoint_);
  dragging_ = false;
  VcTool::Deactivate();
}

// --- VcToolStd --------------------------------------------------------------------------------

void VcToolStd::OnLButtonDown(unsigned flags, const POINT& point) {
  StandardLButtonDown(flags, point);
}

void VcToolStd::OnMouseMove(unsigned flags, const POINT& point) { StandardMouseMove(flags, point); }

void VcToolStd::OnLButtonUp(unsigned flags, const POINT& point) {
  if (StandardLButtonUp(flags, point)) return;
  if (HasTransform()) view_.ToolHandlers().StandardToolClick(DeviceToWorld(point));
}

void VcToolStd::OnRButtonUp(unsigned flags, const POINT& point) { StandardRButtonUp(flags, point); }

// --- VcToolStdSnap ----------------------------------------------------------------------------

void VcToolStdSnap::Activate() { CreateTip(); }

void VcToolStdSnap::OnLButtonDown(unsigned flags, const POINT& point) {
  StandardLButtonDown(flags, point);
}

void VcToolStdSnap::OnMouseMove(unsigned flags, const POINT& point) {
  if (StandardMouseMove(flags, point)) return;
  // tipAnchor_ is the last pixel handled; a repeated event there leaves the tip alone instead of
  // hiding and showing it again.
  if (!HasTransform() || point == tipAnchor_) return;
  FPOINT world = DeviceToWorld(point);
  AutoScroll(world);
  const int kind = view_.ToolHandlers().SnapWorldPoint(world);
  tipAnchor_ = point;
  HideTip();
  if (kind != 0) ShowSnapTip(kind);
}

void VcToolStdSnap::OnLButtonUp(unsigned flags, const POINT& point) {
  if (StandardLButtonUp(flags, point)) return;
  if (!HasTransform()) return;
  FPOINT origin = DeviceToWorld(point);
  // The release point is snapped afresh, and the returned kind is ignored because an origin that
  // snapped to nothing is accepted too.
  view_.ToolHandlers().SnapWorldPoint(origin);
  HideTip();
  const int mode = view_.PendingOperation();
  if (mode == kModeOriginOrTextRotate) {
    // The origin is stored in the track before the tool that uses it starts.
    track_.SetRotateOrigin(origin);
    view_.ToolHandlers().StartRotateTool();
  } else if (mode == kModeOriginThenScale) {
    track_.SetScaleOrigin(origin);
    view_.ToolHandlers().StartScaleTool();
  }
}

void VcToolStdSnap::OnRButtonUp(unsigned flags, const POINT& point) {
  StandardRButtonUp(flags, point);
}

// --- VcToolLasso ------------------------------------------------------------------------------

void VcToolLasso::OnLButtonDown(unsigned flags, const POINT& point) {
  if (StandardLButtonDown(flags, point)) return;
  if (!HasTransform()) return;
  lastDevice_ = point;
  // The outline starts with the pressed point, so points_ is never empty while dragging_ is set
  // and OnMouseMove may call back().
  points_.assign(1, DeviceToWorld(point));
  dragging_ = true;
}

void VcToolLasso::OnMouseMove(unsigned flags, const POINT& point) {
  if (StandardMouseMove(flags, point)) return;
  if (!dragging_ || !HasTransform() || point == lastDevice_) return;
  const FPOINT previous = points_.back();
  points_.push_back(DeviceToWorld(point));
  lastDevice_ = point;
  // Just the newest segment needs painting, since the earlier ones have not moved.
  InvalidateFigure({previous, points_.back()});
}

void VcToolLasso::OnLButtonUp(unsigned flags, const POINT& point) {
  if (StandardLButtonUp(flags, point)) return;
  if (!dragging_) return;
  // Repeating the start closes the outline: a press at A and moves to B and C give A, B, C, A.
  points_.push_back(startPoint_);
  view_.ToolHandlers().SelectByInfoWindows(flags, points_);
  // The outline and what lies around it: the selected objects' windows reach past it.
  constexpr int kOutlineMargin = 16;
  // This must come before points_ is cleared, as the area to repaint is taken from it.
  InvalidateFigure(points_, kOutlineMargin);
  points_.clear();
  dragging_ = false;
}

void VcToolLasso::OnRButtonUp(unsigned flags, const POINT& point) {
  if (dragging_) return;
  StandardRButtonUp(flags, point);
}

void VcToolLasso::Draw(platform::Dc& dc) {
  if (dragging_) DrawPolyline(dc, points_, kBandColour, false);
}

void VcToolLasso::Deactivate() {
  if (dragging_ && HasTransform()) InvalidateFigure(points_);
  points_.clear();
  dragging_ = false;
  VcTool::Deactivate();
}
