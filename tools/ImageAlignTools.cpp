/*
 * Lets the user place map images by mouse: move or deform one, pick one for turning or scaling,
 * then turn or scale it about a centre. The move tool works on a copy of the four corners and
 * changes the image at release, while the rotate and zoom tools preview on the image itself from
 * corners saved at the press. Both kinds take an undo snapshot of the untouched image before the
 * final change. Press, move and release share the start point, the current point and the hit or
 * centre, so a release relies on what the earlier events left there.
 */
#include "tools/ImageAlignTools.h"

#include <cmath>
#include <vector>

#include "common/PointArray.h"
#include "draw/controls/ui/CTipWnd.h"
#include "raster/ImgMap.h"
#include "tools/VcToolHosts.h"
#include "tools/VcTrack.h"

namespace {

// The centre mark reaches this many pixels around the centre.
constexpr int kCentreMarkReach = 12;

}  // namespace

// --- VcToolImageMove ---------------------------------------------------------------------------

int VcToolImageMove::HitTest(const POINT& client) {
  // The old hit is cleared first, so a miss or a view without a transform leaves neither a stale
  // code nor a stale image behind.
  hoverHit_ = kImageHitNone;
  hitImage_ = nullptr;
  if (!HasTransform()) return hoverHit_;
  const RECT box{client.x - kHitBox, client.y - kHitBox, client.x + kHitBox, client.y + kHitBox};
  // The first image in this order with a hit of some kind wins: an edge or the inside of an
  // earlier image is taken before a corner of a later one.
  for (ImgMap* image : view_.ImageAlign().AlignableImages()) {
    POINT ring[5]{};
    for (int i = 0; i < 4; ++i) ring[i] = WorldToDevice(image->Corners()[static_cast<std::size_t>(i)]);
    // The first corner is repeated at the end so that edge 3 can be read as ring[3] to ring[4]
    // like the other edges.
    ring[4] = ring[0];
    for (int i = 0; i < 4; ++i) {
      const long dx = ring[i].x - client.x;
      const long dy = ring[i].y - client.y;
      if (dx * dx + dy * dy < kCornerReach2) {
        hoverHit_ = i;
        hitImage_ = image;
        return hoverHit_;
      }
    }
    double best = kEdgeReach2;
    // Unlike the corners, where the first one in reach is taken, the edges compete and the nearest
    // wins. A negative distance counts as no hit, and a distance equal to the limit of 32 is
    // already too far.
    for (int j = 0; j < 4; ++j) {
      const double d = SegmentDistanceInBox(box, client, ring[j], ring[j + 1]);
      if (d >= 0.0 && d < best) {
        best = d;
        hoverHit_ = kImageHitFirstEdge + j;
      }
    }
    if (hoverHit_ == kImageHitNone && PointInPolygonInt(client, 5, ring)) hoverHit_ = kImageHitInside;
    if (hoverHit_ != kImageHitNone) {
      hitImage_ = image;
      return hoverHit_;
    }
  }
  return hoverHit_;
}

void VcToolImageMove::InvalidateWorking() {
  // The four corners are copied into a vector because that is the form InvalidateFigure is given
  // its points in.
  InvalidateFigure(std::vector<FPOINT>(working_.begin(), working_.end()));
}

void VcToolImageMove::OnLButtonDown(unsigned flags, const POINT& point) {
  if (StandardLButtonDown(flags, point)) return;
  // Ctrl is read at the press and kept for the whole drag; pressing or letting go of it later
  // changes nothing until the next press.
  constraint_ = (flags & kMouseCtrl) != 0;
  dragHit_ = HitTest(point);
  if (dragHit_ == kImageHitNone || hitImage_ == nullptr) {
    dragHit_ = kImageHitNone;
    return;
  }
  // From here the drag changes this copy alone. The image keeps its corners until the release, so
  // a drag that is broken off needs nothing restored.
  hitImage_->GetCorners(working_);
  InvalidateWorking();
  CreateTip();
}

void VcToolImageMove::OnMouseMove(unsigned flags, const POINT& point) {
  if (StandardMouseMove(flags, point)) return;
  // Without a drag the move merely refreshes the hover hit, which CursorHit hands out.
  if (dragHit_ == kImageHitNone || !IsCaptured()) {
    HitTest(point);
    return;
  }
  FPOINT p = DeviceToWorld(point);
  const int snapped = view_.ToolHandlers().SnapWorldPoint(p);
  HideTip();
  // The figure is invalidated at its old place here and at its new place after the change; without
  // the first call the old outline would stay on the screen.
  InvalidateWorking();
  // This is the step since the last move, not since the press, because it is added to corners that
  // already hold the earlier steps.
  double dx = p.x - currentPoint_.x;
  double dy = p.y - currentPoint_.y;
  if (dragHit_ < kImageHitInside) {
    // A dragged corner goes to the snapped point itself rather than by a step, so it lands exactly
    // on what it snapped to.
    working_[static_cast<std::size_t>(dragHit_)] = p;
  } else if (dragHit_ == kImageHitInside) {
    for (FPOINT& c : working_) {
      c.x += dx;
      c.y += dy;
    }
  } else {
    // Hit codes 5 to 8 become edges 0 to 3. Code 8 gives edge 3, which moves corners 3 and 0; with
    // Ctrl its odd number clears dx, so it moves up and down only. Edges 0 and 2 lose dy instead.
    const int e = dragHit_ - kImageHitFirstEdge;
    if (constraint_) (e % 2 == 0 ? dy : dx) = 0.0;
    for (int k : {e, (e + 1) % 4}) {
      working_[static_cast<std::size_t>(k)].x += dx;
      working_[static_cast<std::size_t>(k)].y += dy;
    }
  }
  // The full point is kept even under the Ctrl constraint. The blocked direction is dropped again
  // from each step here and from the total at the release, so both give the same shift.
  currentPoint_ = p;
  InvalidateWorking();
  if (snapped != 0) ShowSnapTip(snapped);
}

void VcToolImageMove::OnLButtonUp(unsigned flags, const POINT& point) {
  const bool ended = StandardLButtonUp(flags, point);
  tip_.reset();
  // A release consumed by the standard handling, or one without a hit, ends the drag with the
  // image unchanged.
  if (ended || dragHit_ == kImageHitNone || hitImage_ == nullptr) {
    dragHit_ = kImageHitNone;
    return;
  }
  ImgMap& image = *hitImage_;
  InvalidateWorking();
  view_.ImageAlign().SetCurrentImage(&image);
  // The group and the snapshot must come before the corners change, or undo would bring back the
  // new position instead of the old one.
  image.UndoStack()->BeginGroup(kImageDeformGroup, true);
  image.Undo().SnapshotImage();
  // The extent is taken before the change so that the area the image leaves is redrawn along with
  // the one it now covers.
  const FRECT before = image.Extent();
  // The image still has its corners from the press, so it gets the whole shift from the start
  // point in one call, not the last step.
  double dx = currentPoint_.x - startPoint_.x;
  double dy = currentPoint_.y - startPoint_.y;
  if (dragHit_ < kImageHitInside) {
    image.SetCorner(dragHit_, currentPoint_);
  } else if (dragHit_ == kImageHitInside) {
    image.MoveBy(dx, dy);
  } else {
    const int e = dragHit_ - kImageHitFirstEdge;
    if (constraint_) (e % 2 == 0 ? dy : dx) = 0.0;
    image.MoveEdge(e, dx, dy);
  }
  view_.RedrawBackgroundInRects({before, image.Extent()});
  dragHit_ = kImageHitNone;
  constraint_ = false;
}

void VcToolImageMove::OnRButtonUp(unsigned flags, const POINT& point) { StandardRButtonUp(flags, point); }

void VcToolImageMove::Draw(platform::Dc& dc) {
  // The outline is shown during a drag only; at other times working_ holds the corners of an
  // earlier one.
  if (dragHit_ == kImageHitNone || !HasTransform()) return;
  DrawBandQuad(dc, working_.data(), kImageFigureColour);
}

// --- VcToolImageSel ----------------------------------------------------------------------------

void VcToolImageSel::OnLButtonDown(unsigned flags, const POINT& point) { StandardLButtonDown(flags, point); }

void VcToolImageSel::OnMouseMove(unsigned flags, const POINT& point) { StandardMouseMove(flags, point); }

void VcToolImageSel::OnRButtonUp(unsigned flags, const POINT& point) { StandardRButtonUp(flags, point); }

void VcToolImageSel::OnLButtonUp(unsigned flags, const POINT& point) {
  // Picking happens at the release, so a gesture that the standard handling consumes never changes
  // the current image.
  if (StandardLButtonUp(flags, point) || !HasTransform()) return;
  ImgMap* picked = nullptr;
  for (ImgMap* image : view_.ImageAlign().AlignableImages()) {
    POINT ring[5]{};
    for (int i = 0; i < 4; ++i) ring[i] = WorldToDevice(image->Corners()[static_cast<std::size_t>(i)]);
    ring[4] = ring[0];
    // Only the inside counts here, with no reach around corners or edges, and the first image
    // containing the point is taken.
    if (PointInPolygonInt(point, 5, ring)) {
      picked = image;
      break;
    }
  }
  if (picked == nullptr) return;
  view_.ImageAlign().SetCurrentImage(picked);
  picked->SetCentre(DeviceToWorld(point));
  // Ctrl goes before the pending operation. With neither Ctrl nor a zoom or rotate pending, the
  // image is just made current with its new centre.
  if ((flags & kMouseCtrl) != 0) {
    view_.ImageAlign().RunImageNumericInput();
  } else if (view_.PendingOperation() == kImageOpZoom) {
    view_.ImageAlign().BeginImageZoom();
  } else if (view_.PendingOperation() == kImageOpRotate) {
    view_.ImageAlign().BeginImageRotate();
  }
}

// --- VcToolImage -------------------------------------------------------------------------------

void VcToolImage::InvalidateImageFigure(const ImgMap& image) {
  std::vector<FPOINT> points(image.Corners().begin(), image.Corners().end());
  InvalidateFigure(points);
  // The mark is invalidated at the tool's centre_, which may differ from the image's own centre
  // while the user is moving it.
  InvalidateWorldRect(centre_, centre_, kCentreMarkReach);
}

void VcToolImage::Activate() {
  ImgMap* image = view_.ImageAlign().CurrentImage();
  if (image == nullptr) return;
  centre_ = image->Centre();
  figure_ = true;
  InvalidateImageFigure(*image);
}

void VcToolImage::Deactivate() {
  VcTool::Deactivate();
  ImgMap* image = view_.ImageAlign().CurrentImage();
  if (image == nullptr) return;
  // The flag is cleared before the invalidation so that the repaint finds the figure switched off
  // and erases it.
  figure_ = false;
  InvalidateImageFigure(*image);
}

void VcToolImage::Draw(platform::Dc& dc) {
  ImgMap* image = view_.ImageAlign().CurrentImage();
  if (image == nullptr || !figure_ || !HasTransform()) return;
  // The corners come straight from the image because the preview is applied to it during the drag.
  DrawBandQuad(dc, image->Corners().data(), kImageFigureColour);
  DrawOriginMark(dc, centre_, kImageFigureColour);
}

void VcToolImage::OnLButtonDown(unsigned flags, const POINT& point) {
  ImgMap* image = view_.ImageAlign().CurrentImage();
  // Ctrl is tested before the standard press handling, so the numeric input opens without a drag
  // being started.
  if ((flags & kMouseCtrl) != 0 && image != nullptr) {
    view_.ImageAlign().RunImageNumericInput();
    return;
  }
  if (StandardLButtonDown(flags, point)) return;
  if (image == nullptr || !HasTransform()) return;
  const double dx = currentPoint_.x - centre_.x;
  const double dy = currentPoint_.y - centre_.y;
  // World distances are turned into device pixels, so the reach around the centre, about 11 pixels
  // (the root of 128), is the same at any zoom.
  const double px = dx * ScaleX();
  const double py = dy * ScaleY();
  if (px * px + py * py < kCentreReach2) {
    movingCentre_ = true;
    return;
  }
  movingCentre_ = false;
  image->SetCentre(centre_);
  // The corners and extent are saved before the preview changes them: the release needs them to
  // restore the image and to redraw the area it covered.
  image->SaveCorners();
  pressExtent_ = image->Extent();
  startAngle_ = std::atan2(-dy, dx);
  // Modes 1 and 2 keep the sign of the distance, so dragging across the centre makes the scale
  // factor negative; the other modes use the plain distance.
  reference_ = aspectMode_ == 1 ? dy : aspectMode_ == 2 ? dx : std::hypot(dx, dy);
  CreateTip();
}

void VcToolImage::OnMouseMove(unsigned flags, const POINT& point) {
  if (StandardMouseMove(flags, point)) return;
  if (!IsCaptured() || !HasTransform()) return;
  FPOINT p = DeviceToWorld(point);
  const int snapped = view_.ToolHandlers().SnapWorldPoint(p);
  ImgMap* image = view_.ImageAlign().CurrentImage();
  if (movingCentre_) {
    InvalidateWorldRect(centre_, centre_, kCentreMarkReach);
    centre_ = p;
    InvalidateWorldRect(centre_, centre_, kCentreMarkReach);
  } else if (image != nullptr) {
    InvalidateImageFigure(*image);
    ApplyTransform(*image, p);
    InvalidateImageFigure(*image);
  }
  currentPoint_ = p;
  HideTip();
  if (snapped != 0) ShowSnapTip(snapped);
}

void VcToolImage::OnLButtonUp(unsigned flags, const POINT& point) {
  ImgMap* image = view_.ImageAlign().CurrentImage();
  if (StandardLButtonUp(flags, point)) {
    if (image != nullptr) {
      centre_ = image->Centre();
      figure_ = true;
    }
    return;
  }
  if (image == nullptr) return;
  tip_.reset();
  const bool moved = currentPoint_.x != startPoint_.x || currentPoint_.y != startPoint_.y;
  // A press away from the centre that ends where it began is a click, and goes to the branch that
  // moves the centre.
  if (!movingCentre_ && moved) {
    // The record holds the position before the drag: the preview is taken back first.
    image->RestoreCorners();
    image->UndoStack()->BeginGroup(kImageRotZoomGroup, true);
    image->Undo().SnapshotImage();
    // The same point as in the last preview is applied again, so the committed image matches what
    // the user saw.
    ApplyTransform(*image, currentPoint_);
    image->AddEdits(1);
    view_.RedrawBackgroundInRects({pressExtent_, image->Extent()});
  } else {
    InvalidateWorldRect(centre_, centre_, kCentreMarkReach);
    centre_ = currentPoint_;
    movingCentre_ = false;
    image->SetCentre(currentPoint_);
    InvalidateWorldRect(centre_, centre_, kCentreMarkReach);
  }
}

void VcToolImage::OnRButtonUp(unsigned flags, const POINT& point) {
  if ((flags & kMouseCtrl) != 0) {
    ReleaseMouse();
    // The choice works on a copy, so aspectMode_ stays as it was when ChooseImageAspect returns
    // false.
    int mode = aspectMode_;
    if (view_.ImageAlign().ChooseImageAspect(mode)) aspectMode_ = mode;
    return;
  }
  StandardRButtonUp(flags, point);
}

void VcToolImageRot::ApplyTransform(ImgMap& image, const FPOINT& p) {
  // This is the whole turn since the press, with y negated as for startAngle_. Going from 170 to
  // -170 degrees gives -340, the same position as a turn of +20.
  const double angle = std::atan2(-(p.y - centre_.y), p.x - centre_.x) - startAngle_;
  image.SetCentre(centre_);
  image.Rotate(angle);
}

void VcToolImageZoom::ApplyTransform(ImgMap& image, const FPOINT& p) {
  // A press level with the centre gives no height to scale by in mode 1 (nor a width in
  // mode 2): such a drag leaves the image as it was rather than make it infinite.
  if (reference_ == 0.0) return;
  const double dx = p.x - centre_.x;
  const double dy = p.y - centre_.y;
  image.SetCentre(centre_);
  switch (aspectMode_) {
    case 1: image.Zoom(1.0, dy / reference_); break;
    case 2: image.Zoom(dx / reference_, 1.0); break;
    default: {
      // With the press 50 from the centre and the pointer now at 100, both directions are scaled
      // by 2. Modes 1 and 2 form the same ratio from one direction and leave the other at 1.0.
      const double f = std::hypot(dx, dy) / reference_;
      image.Zoom(f, f);
    }
  }
}
