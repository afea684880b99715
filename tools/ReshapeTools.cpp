/*
 * Edits the vertices of the reshape layer with the mouse: a left drag moves a vertex or inserts
 * one into a segment, a left rectangle gathers a group to move together, and the right button
 * deletes. The press chooses the mode and records it in hitKind_, groupDrag_, rectDrag_ or
 * rightDrag_; moves update currentPoint_ and the feedback, and the release clears the mode and
 * calls the view's reshape host for the edit. FeedbackPoints derives the figure from those same
 * flags, so the old figure has to be invalidated before a flag or point changes. VcToolShapePol
 * replaces the vertex press and release, so that all lines meeting at a node move together, and
 * leaves the rest to the base class.
 */
#include "tools/ReshapeTools.h"

#include <QCursor>
#include <QDialog>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "draw/controls/ui/CTipWnd.h"
#include "layers/Gen.h"
#include "tools/CToolShapeDlg.h"
#include "tools/VcToolHosts.h"
#include "tools/VcTrack.h"

namespace {

// Repaint reach around the group crosses, and around a feedback given up on deactivation.
constexpr int kMarkerMargin = 12;
constexpr int kDroppedFeedbackMargin = 12;

FRECT Normalised(const FPOINT& a, const FPOINT& b) {
  return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

void AddOnce(std::vector<FPOINT>& points, const FPOINT& p) {
  // Points are compared exactly. A neighbour shared by several lines at a polygon node gets into
  // the fan once.
  if (std::find(points.begin(), points.end(), p) == points.end()) points.push_back(p);
}

}  // namespace

// --- State -------------------------------------------------------------------------------------

Gen* VcToolShape::ShownLayer() const {
  // Null means there is nothing to edit now: no layer, no transform, or a layer that cannot be
  // selected at present. Handlers ask again on each event instead of keeping the pointer.
  Gen* layer = view_.Reshape().ReshapeLayer();
  return layer != nullptr && HasTransform() && layer->IsSelectableNow() ? layer : nullptr;
}

void VcToolShape::Activate() {
  groupMarkers_.clear();
  groupLines_.clear();
  groupVertices_.clear();
  groupDrag_ = false;
  neighbours_.clear();
  captured_ = false;
  hitKind_ = 0;
  horizontal_ = false;
  pendingChoice_ = false;
  rightDrag_ = false;
  rectDrag_ = false;
  doubleLeft_ = false;
  doubleRight_ = false;
  markersVisible_ = true;
  lastDevice_ = {-1, -1};
}

void VcToolShape::Deactivate() {
  VcTool::Deactivate();
  if (hitKind_ != 0 && captured_ && HasTransform()) {
    InvalidateFigure(FeedbackPoints(), kDroppedFeedbackMargin);
  }
  if (!groupMarkers_.empty() && HasTransform()) {
    std::vector<FPOINT> marks = groupMarkers_;
    InvalidateFigure(marks, kMarkerMargin);
  }
}

std::vector<FPOINT> VcToolShape::FeedbackPoints() const {
  // A rectangle needs its two corners, a vertex drag the fixed neighbours and the moving point.
  // The rectangle is tested first, as in Draw.
  if (rightDrag_ || rectDrag_) return {startPoint_, currentPoint_};
  if (hitKind_ != 0) {
    std::vector<FPOINT> points = neighbours_;
    points.push_back(currentPoint_);
    return points;
  }
  return {};
}

FPOINT VcToolShape::GroupOffset() const {
  if (!groupDrag_) return {0.0, 0.0};
  // The markers keep their original places during a group drag and only this offset moves them: a
  // press at (100, 50) with the cursor at (103, 48) gives (3, -2).
  return {currentPoint_.x - groupPress_.x, currentPoint_.y - groupPress_.y};
}

void VcToolShape::ClearGroup() {
  // This empties the lists and ends the drag, so a caller that still needs the offset or the
  // vertices must copy them first, as OnLButtonUp does.
  if (!groupMarkers_.empty() && HasTransform()) view_.InvalidateAll();
  groupMarkers_.clear();
  groupLines_.clear();
  groupVertices_.clear();
  groupDrag_ = false;
}

void VcToolShape::StartRectangle() {
  rectDrag_ = true;
  // The band starts without size; otherwise it could stretch to a point left from an earlier
  // action.
  currentPoint_ = startPoint_;
}

void VcToolShape::Draw(platform::Dc& dc) {
  if (!HasTransform()) return;
  if (rightDrag_ || rectDrag_) {
    DrawBandRect(dc, startPoint_, currentPoint_);
  } else if (hitKind_ != 0 && captured_) {
    DrawBandFan(dc, neighbours_);
  }
  if (markersVisible_ && !groupMarkers_.empty()) {
    const FPOINT offset = GroupOffset();
    DrawMoveMarks(dc, groupMarkers_, offset.x, offset.y);
  }
}

// --- Left button -------------------------------------------------------------------------------

bool VcToolShape::BeginPress(unsigned flags, const POINT& point) {
  // True tells the caller to look for a vertex or line under the press. False means the press is
  // already dealt with or cannot be used, which includes the start of a group drag.
  if (rightDrag_) return false;
  if (StandardLButtonDown(flags, point)) return false;
  if (ShownLayer() == nullptr) return false;
  // Ctrl counts at the moment of the press; releasing the key during the drag does not lift the
  // lock to a constant y.
  horizontal_ = (flags & kMouseCtrl) != 0;
  lastDevice_ = point;
  if (!groupMarkers_.empty()) {
    // A press near one of the marks grabs the whole group. A press elsewhere drops the group and
    // goes on as an ordinary press.
    if (IsNearVertex(groupMarkers_, startPoint_, ScaleX(), ScaleY())) {
      groupDrag_ = true;
      groupPress_ = currentPoint_ = startPoint_;
      return false;
    }
    ClearGroup();
  }
  return true;
}

void VcToolShape::TakePressVertex(const FPOINT& found) {
  currentPoint_ = pressVertex_ = found;
  const POINT device = WorldToDevice(found);
  if (QWidget* window = view_.ToolWindow()) {
    // The cursor is put exactly on the vertex, so that a click without a move leaves the vertex
    // where it is. QCursor takes screen coordinates, hence the mapping.
    QCursor::setPos(window->mapToGlobal(QPoint(device.x, device.y)));
  }
  // The mouse move that setPos may cause arrives at this position and is skipped by the comparison
  // in OnMouseMove.
  lastDevice_ = device;
  tipAnchor_ = device;
}

void VcToolShape::AddNeighbours(Gen& layer, int line, int i, int& kind) {
  const bool rings = layer.GeometryKind() == kKindPolygon;
  auto add = [&](int index) {
    FPOINT p{};
    if (layer.GetLineVertex(line, index, p)) AddOnce(neighbours_, p);
  };
  // The fixed ends of the fan depend on what was hit: inner vertex 4 gives 3 and 5, segment 4
  // gives its ends 4 and 5, and the end of an open line has one neighbour. For a ring's closing
  // node kind is changed to an inner vertex, which the caller sees through the reference.
  switch (kind) {
    case kOnFirstVertex:
    case kOnLastVertex:
      if (rings) {
        // The node where the ring closes: both of its neighbours.
        add(1);
        add(-1);
        kind = kOnInnerVertex;
      } else if (kind == kOnFirstVertex) {
        add(1);
      } else {
        add(i - 1);
      }
      break;
    case kOnInnerVertex:
      add(i - 1);
      add(i + 1);
      break;
    case kOnSegment:
      add(i);
      add(i + 1);
      break;
    default: break;
  }
}

void VcToolShape::OnLButtonDown(unsigned flags, const POINT& point) {
  if (!BeginPress(flags, point)) return;
  Gen* layer = ShownLayer();
  FPOINT found{};
  int line = 0;
  int index = 0;
  int kind = layer->SnapToNodeOrLine(startPoint_, found, line, index, true);
  if (kind == kOnNothing) {
    StartRectangle();
    return;
  }
  // A line chosen in the dialog counts for the next press that hits something, and only if that
  // press finds the same line and the same vertex. pressVertex_ still holds the earlier press
  // here, so this must come before TakePressVertex. The snap above must in turn run before the
  // deselection, since it relies on the chosen line being selected.
  if (pendingChoice_) {
    layer->DeselectAllAndRedraw();
    if (line == chosenLine_ && found == pressVertex_) {
      index = chosenVertex_;
      kind = chosenKind_;
    }
    pendingChoice_ = false;
  }
  hitLine_ = line;
  hitVertex_ = index;
  TakePressVertex(found);
  neighbours_.clear();
  AddNeighbours(*layer, line, index, kind);
  // Stored after AddNeighbours, which may have changed the kind for a ring.
  hitKind_ = kind;
  InvalidateFigure(FeedbackPoints());
  CreateTip();
}

void VcToolShape::OnLButtonDblClk(unsigned /*flags*/, const POINT& /*point*/) {
  // Only noted here; the release that follows clears it and does no edit.
  doubleLeft_ = true;
}

FPOINT VcToolShape::DragTarget(const POINT& point, bool release) {
  FPOINT world = DeviceToWorld(point);
  // The map scrolls only during the drag, not on the final position.
  if (!release) AutoScroll(world);
  // The horizontal lock goes before snapping: y stays that of the pressed vertex and no snap is
  // tried.
  if (horizontal_) {
    world.y = pressVertex_.y;
    return world;
  }
  if (polygonMode_) {
    view_.ToolHandlers().SnapWorldPoint(world);
  } else {
    // The dragged line and vertex are passed as the exception, so that the vertex is not caught by
    // its own old position.
    view_.Reshape().SnapWorldPointExcept(world, hitLine_, hitVertex_);
  }
  return world;
}

void VcToolShape::EndVertexDrag() {
  // Must come first: once hitKind_ is 0 and the neighbours are gone, the figure to repaint is no
  // longer known.
  InvalidateFigure(FeedbackPoints());
  hitKind_ = 0;
  neighbours_.clear();
}

bool VcToolShape::AskForLine(Gen& layer, const POINT& point, const FPOINT& vertex) {
  std::vector<int> lines;
  std::vector<int> vertices;
  std::vector<int> kinds;
  // With one line or none there is nothing to choose, and the caller goes on with the move. Once
  // the dialog has been shown the result is true even if it was cancelled, so the release makes no
  // edit.
  if (layer.FindLinesWithVertexAt(vertex, lines, vertices, kinds) <= 1) return false;
  QWidget* window = view_.ToolWindow();
  QPoint screen(point.x, point.y);
  QRect bounds;
  if (window != nullptr) {
    screen = window->mapToGlobal(screen);
    QWidget* top = window->window();
    bounds = QRect(top->mapToGlobal(QPoint(0, 0)), top->size());
  }
  CToolShapeDlg dialog(screen, &layer, lines, kinds, true, bounds, window);
  if (dialog.exec() == QDialog::Accepted && !dialog.ChosenRows().empty()) {
    // The dialog's row is an index into lines, vertices and kinds alike, which run in parallel;
    // only the first chosen row counts.
    const int row = dialog.ChosenRows().front();
    // The chosen line stays selected on the map, so that the next press finds it first.
    pendingChoice_ = true;
    chosenLine_ = lines[static_cast<std::size_t>(row)];
    chosenVertex_ = vertices[static_cast<std::size_t>(row)];
    chosenKind_ = kinds[static_cast<std::size_t>(row)];
  } else {
    layer.DeselectAllAndRedraw();
  }
  return true;
}

void VcToolShape::OnLButtonUp(unsigned flags, const POINT& point) {
  // Leaves before ReleaseMouse, so that a right drag in progress keeps the mouse.
  if (rightDrag_) return;
  ReleaseMouse();
  if (doubleLeft_) {
    doubleLeft_ = false;
    return;
  }
  if (StandardLButtonUp(flags, point)) return;
  Gen* layer = ShownLayer();
  if (layer == nullptr) {
    hitKind_ = 0;
    rectDrag_ = false;
    groupDrag_ = false;
    return;
  }
  if (hitKind_ != 0) {
    tip_.reset();
    const FPOINT target = DragTarget(point, true);
    horizontal_ = false;
    // Copied because EndVertexDrag sets hitKind_ to 0.
    const int kind = hitKind_;
    const int line = hitLine_;
    const int vertex = hitVertex_;
    EndVertexDrag();
    // If the vertex nearest to the release is still the pressed one, the user may be picking among
    // several lines that share it, and the dialog takes the place of a move. A hit on a segment
    // has no vertex to choose yet.
    if (kind != kOnSegment) {
      FPOINT near{};
      int nearVertex = 0;
      double distance = 0.0;
      if (layer->FindNearestLineVertex(target, near, nearVertex, distance, 0, -1) != 0 &&
          near == pressVertex_ && AskForLine(*layer, point, near)) {
        return;
      }
    }
    // A release exactly on the pressed vertex changes nothing, so no edit is made.
    if (target == pressVertex_) return;
    if (kind == kOnSegment) {
      view_.Reshape().InsertVertexAt(target, line, vertex);
    } else {
      view_.Reshape().MoveVertexTo(flags, target, line, vertex);
    }
    return;
  }
  if (groupDrag_) {
    // Offset and lists are taken before ClearGroup, after which the offset would be zero and the
    // lists empty.
    const FPOINT offset = GroupOffset();
    const std::vector<int> lines = groupLines_;
    const std::vector<std::vector<int>> vertices = groupVertices_;
    ClearGroup();
    view_.Reshape().MoveVerticesInArea(offset.x, offset.y, lines, vertices);
    return;
  }
  if (rectDrag_) {
    InvalidateFigure(FeedbackPoints());
    rectDrag_ = false;
    // The start is converted from world coordinates again, so the size is measured from where that
    // point lies on the screen now, even if the view has moved.
    const POINT a = WorldToDevice(startPoint_);
    if (std::abs(point.x - a.x) <= kRectMinPixels || std::abs(point.y - a.y) <= kRectMinPixels) {
      return;
    }
    std::vector<int> lines;
    std::vector<std::vector<int>> vertices;
    const FPOINT end = DeviceToWorld(point);
    if (layer->FindVerticesInArea(Normalised(startPoint_, end), lines, vertices) == 0) return;
    groupLines_ = std::move(lines);
    groupVertices_ = std::move(vertices);
    layer->CollectLineVertices(groupLines_, groupVertices_, groupMarkers_);
    InvalidateFigure(groupMarkers_, kMarkerMargin);
  }
}

// --- Mouse moves ------------------------------------------------------------------------------

void VcToolShape::OnMouseMove(unsigned flags, const POINT& point) {
  if (StandardMouseMove(flags, point)) return;
  if (!HasTransform() || point == lastDevice_) return;
  lastDevice_ = point;
  if (ShownLayer() == nullptr) return;
  if (rightDrag_ || rectDrag_) {
    InvalidateFigure(FeedbackPoints());
    currentPoint_ = DeviceToWorld(point);
    InvalidateFigure(FeedbackPoints());
    return;
  }
  if (hitKind_ != 0 && captured_) {
    int snapKind = 0;
    FPOINT world = DeviceToWorld(point);
    AutoScroll(world);
    // Follows the same order of rules as DragTarget, but keeps the kind of snap for the tip.
    if (horizontal_) {
      world.y = pressVertex_.y;
    } else if (polygonMode_) {
      snapKind = view_.ToolHandlers().SnapWorldPoint(world);
    } else {
      snapKind = view_.Reshape().SnapWorldPointExcept(world, hitLine_, hitVertex_);
    }
    tipAnchor_ = point;
    // The tip is hidden before the repaint and shown again last, when the figure and the snap
    // result are both up to date.
    HideTip();
    InvalidateFigure(FeedbackPoints());
    currentPoint_ = world;
    InvalidateFigure(FeedbackPoints());
    ShowSnapTip(snapKind);
    return;
  }
  if (groupDrag_ && captured_) {
    FPOINT world = DeviceToWorld(point);
    if (horizontal_) world.y = groupPress_.y;
    const FPOINT before = GroupOffset();
    // A shifted copy serves for repainting only; groupMarkers_ must stay at the original places
    // because Draw adds the offset itself.
    std::vector<FPOINT> old = groupMarkers_;
    for (FPOINT& p : old) {
      p.x += before.x;
      p.y += before.y;
    }
    InvalidateFigure(old, kMarkerMargin);
    currentPoint_ = world;
    const FPOINT after = GroupOffset();
    for (FPOINT& p : old) {
      // The copy already carries the old offset, so only the difference is added: from an offset
      // of 2 to one of 5 it moves by 3.
      p.x += after.x - before.x;
      p.y += after.y - before.y;
    }
    InvalidateFigure(old, kMarkerMargin);
  }
}

// --- Right button ------------------------------------------------------------------------------

void VcToolShape::OnRButtonDown(unsigned flags, const POINT& point) {
  // A right drag does not start beside another gesture or while a group is marked; the Space and
  // Shift combinations are left to panning and zooming.
  if (rectDrag_ || track_.IsSpaceHeld() || (flags & kMouseShift) != 0) return;
  if (IsSpacePanning() || IsZoomRect() || !groupMarkers_.empty()) return;
  if (ShownLayer() == nullptr) return;
  captured_ = true;
  rightDrag_ = true;
  rightPress_ = point;
  startPoint_ = currentPoint_ = DeviceToWorld(point);
}

void VcToolShape::OnRButtonDblClk(unsigned /*flags*/, const POINT& /*point*/) {
  doubleRight_ = true;
}

void VcToolShape::OnRButtonUp(unsigned flags, const POINT& point) {
  if (rectDrag_) return;
  ReleaseMouse();
  if ((flags & kMouseShift) != 0) {
    rightDrag_ = false;
    ZoomOutAt(point);
    return;
  }
  if (track_.IsSpaceHeld() || IsSpacePanning() || IsZoomRect()) return;
  if (doubleRight_) {
    doubleRight_ = false;
    rightDrag_ = false;
    view_.SetDefaultTool();
    return;
  }
  if (!rightDrag_) return;
  // Repainted while rightDrag_ is still set, since FeedbackPoints returns the rectangle only then.
  InvalidateFigure(FeedbackPoints());
  rightDrag_ = false;
  Gen* layer = ShownLayer();
  if (layer == nullptr || !groupMarkers_.empty()) return;
  // Only a release on the very pixel of the press is a click. It deletes the vertex there, and
  // when nothing was deleted it leaves the tool for the default one.
  if (point == rightPress_) {
    if (!view_.Reshape().DeleteVertexAt(startPoint_, polygonMode_)) view_.SetDefaultTool();
    return;
  }
  std::vector<int> lines;
  std::vector<std::vector<int>> vertices;
  const FPOINT end = DeviceToWorld(point);
  // The rectangle takes only vertices the layer reports as removable; if there are none, the drag
  // ends without an edit.
  if (layer->FindRemovableVerticesInArea(Normalised(startPoint_, end), lines, vertices) == 0) {
    return;
  }
  view_.Reshape().DeleteVerticesInArea(lines, vertices);
}

// --- VcToolShapePol ----------------------------------------------------------------------------

void VcToolShapePol::OnLButtonDown(unsigned flags, const POINT& point) {
  if (!BeginPress(flags, point)) return;
  Gen* layer = ShownLayer();
  FPOINT found{};
  if (layer->FindLinesAtPoint(startPoint_, found, nodeLines_, nodeVertices_, nodeKinds_) == 0) {
    StartRectangle();
    return;
  }
  TakePressVertex(found);
  neighbours_.clear();
  for (std::size_t e = 0; e < nodeLines_.size(); ++e) {
    // A local copy, because AddNeighbours may change the kind of a closing node; nodeKinds_ must
    // keep the layer's own values for MovePolygonNode.
    int kind = nodeKinds_[e];
    AddNeighbours(*layer, nodeLines_[e], nodeVertices_[e], kind);
  }
  // The first line stands for the node in the inherited code, where a hitKind_ other than 0 marks
  // a vertex drag in progress.
  hitLine_ = nodeLines_.front();
  hitVertex_ = nodeVertices_.front();
  hitKind_ = nodeKinds_.front();
  InvalidateFigure(FeedbackPoints());
  CreateTip();
}

void VcToolShapePol::OnLButtonUp(unsigned flags, const POINT& point) {
  // Group moves, rectangles and the release after a double click are the same as for lines; only a
  // node drag is finished here.
  if (rightDrag_ || hitKind_ == 0 || doubleLeft_) {
    VcToolShape::OnLButtonUp(flags, point);
    return;
  }
  ReleaseMouse();
  if (StandardLButtonUp(flags, point)) return;
  if (ShownLayer() == nullptr) {
    hitKind_ = 0;
    return;
  }
  tip_.reset();
  // Worked out before horizontal_ is cleared, since DragTarget reads it.
  const FPOINT target = DragTarget(point, true);
  horizontal_ = false;
  EndVertexDrag();
  // All lines found at the press move with the node, so no dialog has to pick one of them.
  view_.Reshape().MovePolygonNode(flags, target, nodeLines_, nodeVertices_, nodeKinds_);
}
