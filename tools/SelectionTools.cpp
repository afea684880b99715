#include "tools/SelectionTools.h"

#include <cstdlib>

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

}  // namespace

// --- VcToolSelect ---------------------------------------------------------------------------

void VcToolSelect::OnLButtonDown(unsigned flags, const POINT& point) {
  if (StandardLButtonDown(flags, point)) return;
  const int mode = view_.PendingOperation();
  if ((mode == kModeMoveFirst || mode == kModeCopy || mode == kModeMoveCopy) &&
      view_.EditLayerHasSelection() && view_.IsSelectedAt(DeviceToWorld(point))) {
    ReleaseMouse();
    view_.StartMoveTool();
    return;
  }
  dragging_ = true;
}

void VcToolSelect::OnMouseMove(unsigned flags, const POINT& point) {
  if (StandardMouseMove(flags, point)) return;
  if (!dragging_ || !HasTransform()) return;
  InvalidateWorldRect(startPoint_, currentPoint_);
  currentPoint_ = DeviceToWorld(point);
  InvalidateWorldRect(startPoint_, currentPoint_);
}

void VcToolSelect::OnLButtonUp(unsigned flags, const POINT& point) {
  if (StandardLButtonUp(flags, point)) return;
  if (!HasTransform()) {
    dragging_ = false;
    return;
  }
  const FPOINT release = DeviceToWorld(point);
  if (dragging_) InvalidateWorldRect(startPoint_, currentPoint_);
  const int mode = view_.PendingOperation();
  if (mode == kModeSelectSeveral) flags |= kMouseCtrl;
  const POINT current = WorldToDevice(currentPoint_);
  const bool rect = dragging_ && std::abs(current.x - startDevice_.x) > kRectThreshold &&
                    std::abs(current.y - startDevice_.y) > kRectThreshold;
  dragging_ = false;
  if (rect) {
    view_.SelectInRect(flags, startPoint_, currentPoint_);
  } else {
    view_.SelectAtPoint(flags, release);
  }
  // Operations that run at once on the selection (3, 26, 29, 32) and those that end by a
  // right click join here with the document's edit operations.
  if (!view_.EditLayerHasSelection()) return;
  if (mode == kModeOriginThenScale) {
    view_.StartOriginTool();
  } else if (mode == kModeOriginOrTextRotate) {
    if (view_.EditLayerGeometry() == kKindText) {
      view_.StartTextRotateTool();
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
  if (!IsSpacePanning() && !IsZoomRect()) view_.SetDefaultTool();
}

void VcToolSelect::Draw(platform::Dc& dc) {
  if (dragging_) DrawBandRect(dc, startPoint_, currentPoint_);
}

void VcToolSelect::Deactivate() {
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
  if (HasTransform()) view_.StandardToolClick(DeviceToWorld(point));
}

void VcToolStd::OnRButtonUp(unsigned flags, const POINT& point) { StandardRButtonUp(flags, point); }
