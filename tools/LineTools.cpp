/*
 * Handles the mouse for choosing line ends to extend or trim, and for choosing lines and nodes to
 * join. The extend/trim tool works in two steps told apart by lines_: while it is empty a release
 * chooses ends, and once it is filled a release names the place to extend or trim to. The join
 * tool keeps no choice of its own; it changes the view's selection and then has it applied. Both
 * draw a band rectangle while dragging and treat a short drag as a click.
 */
#include "tools/LineTools.h"

#include <algorithm>
#include <cstdlib>

#include "tools/VcToolHosts.h"
#include "tools/VcTrack.h"

void VcToolExtrim::Activate() {
  // A choice left from an earlier use is dropped here, since Deactivate does not clear it;
  // otherwise the first click would already extend or trim.
  lines_.clear();
  ends_.clear();
}

void VcToolExtrim::OnLButtonDown(unsigned flags, const POINT& point) {
  if (StandardLButtonDown(flags, point)) return;
  dragging_ = true;
}

void VcToolExtrim::OnMouseMove(unsigned flags, const POINT& point) {
  if (StandardMouseMove(flags, point)) return;
  if (!dragging_ || !HasTransform()) return;
  // The band is invalidated with the old corner and again with the new one, so that a shrinking
  // rectangle leaves no trace.
  InvalidateWorldRect(startPoint_, currentPoint_);
  currentPoint_ = DeviceToWorld(point);
  InvalidateWorldRect(startPoint_, currentPoint_);
}

void VcToolExtrim::OnLButtonUp(unsigned flags, const POINT& point) {
  if (StandardLButtonUp(flags, point)) return;
  const bool wasDragging = dragging_;
  // The flag is cleared before the band is invalidated, so the repaint no longer draws it.
  dragging_ = false;
  if (!HasTransform()) return;
  if (wasDragging) InvalidateWorldRect(startPoint_, currentPoint_);
  const FPOINT release = DeviceToWorld(point);
  if (lines_.empty()) {
    // Both directions must exceed 4 pixels: a drag of 20 by 3 is still a click on a line end.
    const bool rect = wasDragging && std::abs(point.x - startDevice_.x) > kRectThreshold &&
                      std::abs(point.y - startDevice_.y) > kRectThreshold;
    if (rect) {
      // The drag may run in any direction, so the corners are sorted into minimum and maximum
      // first.
      const FRECT area{std::min(startPoint_.x, release.x), std::min(startPoint_.y, release.y),
                       std::max(startPoint_.x, release.x), std::max(startPoint_.y, release.y)};
      if (view_.EditTools().FindLineEndsInArea(area, lines_, ends_) > 0) view_.EditTools().ToggleLines(lines_);
    } else {
      int line = 0;
      int end = 0;
      if (view_.EditTools().FindNearestLineEnd(release, line, end) != 0) {
        // lines_ and ends_ are filled together, as entry i of one belongs to entry i of the other.
        lines_.push_back(line);
        ends_.push_back(end);
        view_.EditTools().ToggleLines({line});
      }
    }
    return;
  }
  // A click beside any other line keeps the choice for another try.
  if (view_.EditTools().ExtendTrimAtPoint(lines_, ends_, release)) {
    lines_.clear();
    ends_.clear();
  }
}

void VcToolExtrim::OnRButtonUp(unsigned flags, const POINT& point) {
  ReleaseMouse();
  // Zooming out with Shift returns before the choice is cleared, so the user can zoom between
  // choosing the ends and the second click.
  if ((flags & kMouseShift) != 0) {
    ZoomOutAt(point);
    return;
  }
  if (IsSpacePanning() || IsZoomRect()) return;
  lines_.clear();
  ends_.clear();
  view_.EditTools().DeselectEditLayer();
  view_.SetDefaultTool();
}

void VcToolExtrim::Draw(platform::Dc& dc) {
  if (dragging_) DrawBandRect(dc, startPoint_, currentPoint_);
}

void VcToolExtrim::Deactivate() {
  // The band must be invalidated while its two corners are still known and before the flag that
  // makes Draw show it is cleared.
  if (dragging_ && HasTransform()) InvalidateWorldRect(startPoint_, currentPoint_);
  dragging_ = false;
  VcTool::Deactivate();
}

// --- VcToolJoinArc ----------------------------------------------------------------------------

namespace {

// The pending operation under which a click on a node with exactly two lines selects them without
// showing the list.
constexpr int kModeJoinLines = 14;

}  // namespace

void VcToolJoinArc::OnLButtonDown(unsigned flags, const POINT& point) {
  if (StandardLButtonDown(flags, point)) return;
  // When the edit layer cannot be selected, no drag starts, and the release then does nothing
  // because it finds dragging_ unset.
  if (view_.EditTools().IsEditLayerSelectableNow()) dragging_ = true;
}

void VcToolJoinArc::OnMouseMove(unsigned flags, const POINT& point) {
  if (StandardMouseMove(flags, point)) return;
  if (!dragging_ || !HasTransform()) return;
  InvalidateWorldRect(startPoint_, currentPoint_);
  currentPoint_ = DeviceToWorld(point);
  InvalidateWorldRect(startPoint_, currentPoint_);
}

void VcToolJoinArc::OnLButtonUp(unsigned flags, const POINT& point) {
  if (StandardLButtonUp(flags, point)) return;
  const bool wasDragging = dragging_;
  dragging_ = false;
  if (!wasDragging || !HasTransform()) return;
  InvalidateWorldRect(startPoint_, currentPoint_);
  const FPOINT release = DeviceToWorld(point);
  const bool rect = std::abs(point.x - startDevice_.x) > kRectThreshold &&
                    std::abs(point.y - startDevice_.y) > kRectThreshold;
  if (rect) {
    // The corners are passed as dragged, not sorted, together with the mouse flags.
    view_.EditTools().SelectEditLayerNodesInRect(flags, startPoint_, release);
  } else {
    std::vector<int> lines;
    std::vector<int> ends;
    const int node = view_.EditTools().FindNodeLineEnds(release, lines, ends);
    // A closed line ends at its node twice; it is still one line.
    std::sort(lines.begin(), lines.end());
    // unique removes neighbouring duplicates only, hence the sort: 7, 3, 7 becomes 3, 7 and counts
    // as two lines. After this, lines no longer matches ends entry by entry; ends is not read
    // again.
    lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
    if (view_.PendingOperation() == kModeJoinLines && lines.size() == 2) {
      view_.EditTools().ToggleLinesAndNode(lines, node);
    } else if (lines.size() > 1) {
      // The node is added only if the user chose from the list. Two lines also come here when
      // another operation is pending.
      if (view_.EditTools().ChooseLinesFromList(point, lines)) view_.EditTools().ToggleLinesAndNode({}, node);
    } else {
      view_.EditTools().SelectEditLayerNodeAtPoint(flags, release);
    }
  }
  // Reached after a rectangle and after a click alike, even when the list was left without a
  // choice.
  view_.ToolHandlers().ApplyToSelection();
}

void VcToolJoinArc::OnRButtonUp(unsigned flags, const POINT& point) {
  // During a left drag the right button is ignored altogether, so the mouse stays captured and the
  // band goes on.
  if (dragging_) return;
  ReleaseMouse();
  if ((flags & kMouseShift) != 0) {
    ZoomOutAt(point);
    return;
  }
  if (IsSpacePanning() || IsZoomRect()) return;
  view_.EditTools().DeselectEditLayer();
  view_.SetDefaultTool();
}

void VcToolJoinArc::Draw(platform::Dc& dc) {
  if (dragging_) DrawBandRect(dc, startPoint_, currentPoint_);
}

void VcToolJoinArc::Deactivate() {
  if (dragging_ && HasTransform()) InvalidateWorldRect(startPoint_, currentPoint_);
  dragging_ = false;
  VcTool::Deactivate();
}
