/*
 * Runs a search by distance from a click and paints the circles that were searched. The release of
 * the left button does the work: it fixes the centre, gets a radius, has the view's tool handlers
 * select the objects and keeps the circle points they hand back. Painting is indirect, since the
 * handlers change the stored circles and the two display flags, then invalidate the area
 * concerned, and Draw works from that state alone.
 */
#include "tools/VcToolFindArea.h"

#include <QColor>
#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "common/Messages.h"
#include "common/PointArray.h"
#include "common/WebMercator.h"
#include "tools/CFindAreaDlg.h"
#include "tools/VcToolHosts.h"
#include "tools/VcTrack.h"

namespace {

// The indexes of the circle's points that give the top, right, bottom and left of its box:
// the circle builder starts in the north and goes round clockwise in 120 steps.
constexpr std::size_t kTopPoint = 0;
// At 3 degrees a step, 30 steps make a quarter turn, so 30, 60 and 90 are east, south and west.
constexpr std::size_t kRightPoint = 30;
constexpr std::size_t kBottomPoint = 60;
constexpr std::size_t kLeftPoint = 90;
constexpr double kBoundaryPenWidth = 0.5;

QColor ToQColor(platform::Colour c, int alpha = 255) {
  return QColor(platform::RedOf(c), platform::GreenOf(c), platform::BlueOf(c), alpha);
}

}  // namespace

bool VcToolFindArea::DrawsAsEllipse(int width, int height) {
  // The limit is inclusive: 101 by 99 pixels differs by 2 and is an ellipse, 102 by 99 is a
  // polygon.
  return std::abs(width - height) <= kEllipseTolerance;
}

bool VcToolFindArea::IsCentreRefused(const FPOINT& centre, bool mercator, bool geographic) {
  if (mercator) {
    // In this display y is a projected coordinate, so it is turned back into degrees first.
    // Exactly 86 is still accepted, while the geographic test below refuses exactly 90.
    const double latitude = MercatorYToLat(centre.y);
    return latitude > kMercatorLatitudeLimit || latitude < -kMercatorLatitudeLimit;
  }
  return geographic &&
         (centre.y >= kGeographicLatitudeLimit || centre.y <= -kGeographicLatitudeLimit);
}

void VcToolFindArea::Activate() {
  circles_.clear();
  drawCircles_ = false;
  markShown_ = false;
  CreateTip(kTipSize);
}

void VcToolFindArea::Deactivate() {
  VcTool::Deactivate();
  ClearCircles();
}

void VcToolFindArea::ClearCircles() {
  const bool shown = !circles_.empty();
  std::vector<FRECT> boxes;
  // The boxes are taken before the list is emptied, because the repaint afterwards still needs to
  // know where the circles were.
  for (const auto& circle : circles_) {
    if (!circle.empty()) boxes.push_back(BoundsOf(circle));
  }
  circles_.clear();
  drawCircles_ = false;
  if (!shown || !HasTransform()) return;
  for (const FRECT& box : boxes) {
    InvalidateWorldRect({box.xmin, box.ymin}, {box.xmax, box.ymax}, kCircleMargin);
  }
}

void VcToolFindArea::OnLButtonDown(unsigned flags, const POINT& point) {
  StandardLButtonDown(flags, point);
}

void VcToolFindArea::OnMouseMove(unsigned flags, const POINT& point) {
  if (StandardMouseMove(flags, point)) return;
  // A repeated move at the same pixel leaves the tip as it is and skips the snapping query.
  if (!HasTransform() || point == tipAnchor_) return;
  FPOINT world = DeviceToWorld(point);
  const int kind = view_.ToolHandlers().SnapWorldPoint(world);
  tipAnchor_ = point;
  HideTip();
  if (kind != 0) ShowSnapTip(kind);
}

void VcToolFindArea::OnRButtonUp(unsigned flags, const POINT& point) {
  StandardRButtonUp(flags, point);
}

bool VcToolFindArea::AskRadius() {
  CFindAreaDlg dialog(setting_, view_.ToolWindow());
  return dialog.exec() == QDialog::Accepted;
}

void VcToolFindArea::OnLButtonUp(unsigned flags, const POINT& point) {
  if (StandardLButtonUp(flags, point)) return;
  if (!HasTransform()) return;
  // Earlier circles go before the new centre is checked, so a refused latitude or a cancelled
  // dialog also leaves them cleared.
  if ((flags & kMouseCtrl) == 0) {
    Deactivate();
    CreateTip(kTipSize);
  }
  FPOINT centre = DeviceToWorld(point);
  tipAnchor_ = point;
  HideTip();
  const int snapped = view_.ToolHandlers().SnapWorldPoint(centre);
  if (snapped != 0) ShowSnapTip(snapped);
  // Tested after snapping, which may have moved the centre. The two flags are opposites, so
  // exactly one limit applies.
  if (IsCentreRefused(centre, !IsGeographicDisplay(), IsGeographicDisplay())) {
    ShowWarning("%s", kLatitudeMessage);
    return;
  }
  // The centre mark shows while the dialog asks for the radius.
  centre_ = centre;
  markShown_ = true;
  InvalidateWorldRect(centre_, centre_, kCentreMarkReach);
  // Stays -1 when the dialog is cancelled, which then leaves by the same exit as a search that did
  // not run.
  int result = -1;
  std::vector<FPOINT> circle;
  if (AskRadius()) {
    const double radius = FindAreaSetting::RadiusMetres(setting_.radiusText, setting_.unit);
    result = view_.ToolHandlers().SelectByDistance(flags, centre_, radius, setting_.allLayers != 0, circle);
  }
  drawCircles_ = true;
  // Cleared before the repaint is requested, so that the repaint removes the mark.
  markShown_ = false;
  InvalidateWorldRect(centre_, centre_, kCentreMarkReach);
  if (result < 0 || circle.empty()) return;
  // A search that selects nothing (result 0) still keeps its circle, showing the range covered
  // when the warning appears.
  circles_.push_back(circle);
  InvalidateFigure(circles_.back(), kCircleMargin);
  if (result == 0) ShowWarning("%s", kNothingFoundMessage);
}

void VcToolFindArea::Draw(platform::Dc& dc) {
  if (markShown_) DrawPointMark(dc, centre_, kCentreMarkColour);
  if (!drawCircles_) return;
  for (const auto& circle : circles_) DrawCircle(dc, circle);
}

void VcToolFindArea::DrawCircle(platform::Dc& dc, const std::vector<FPOINT>& circle) const {
  QPainter* painter = dc.Painter();
  if (painter == nullptr || circle.size() < 3) return;
  dc.SaveDC();
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing, true);
  // Opacity is the alpha of the fill alone; the boundary keeps the default 255 and stays solid.
  painter->setBrush(ToQColor(setting_.fillColour, setting_.opacity));
  painter->setPen(QPen(ToQColor(setting_.boundaryColour), kBoundaryPenWidth));
  bool ellipse = false;
  // Index 90 must exist before the four extreme points are read; shorter outlines go straight to
  // the polygon.
  if (circle.size() > kLeftPoint) {
    const int top = WorldToLogical(circle[kTopPoint]).y;
    const int right = WorldToLogical(circle[kRightPoint]).x;
    const int bottom = WorldToLogical(circle[kBottomPoint]).y;
    const int left = WorldToLogical(circle[kLeftPoint]).x;
    if (DrawsAsEllipse(std::abs(right - left), std::abs(bottom - top))) {
      ellipse = true;
      // The corners are sorted, so the rectangle is valid whichever way the logical axes run.
      painter->drawEllipse(QRect(QPoint(std::min(left, right), std::min(top, bottom)),
                                 QPoint(std::max(left, right), std::max(top, bottom))));
    }
  }
  if (!ellipse) {
    QPolygon polygon(static_cast<int>(circle.size()));
    for (std::size_t i = 0; i < circle.size(); ++i) {
      const POINT p = WorldToLogical(circle[i]);
      polygon.setPoint(static_cast<int>(i), p.x, p.y);
    }
    painter->drawPolygon(polygon);
  }
  painter->restore();
  dc.RestoreDC();
}
