/*
 * Gives the floating windows their shared life cycle, painting, stacking order and mouse handling.
 * CreateWindow ties the widget to its owner and runs Layout, whose override delivers a picture
 * through SetPicture for paintEvent to copy or stretch. A left press stores the hit-test answer,
 * the press point and the geometry; mouse moves drag or size from that stored start until the
 * release clears tracking_. Stacking numbers come from one counter shared by the windows, so two
 * windows can be compared.
 */
#include "furniture/ui/CFloatingWnd.h"

#include <QEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace {

// QRect::right() and bottom() name the last pixel inside, while RECT ends one past it: left 10
// with width 5 gives right() 14 and RECT right 15.
RECT ToRect(const QRect& r) { return {r.left(), r.top(), r.right() + 1, r.bottom() + 1}; }

// The last stacking number handed out; each window brought to the top takes the next.
unsigned long long g_lastStackOrder = 0;

// A bound of zero or less means no limit on that side. The upper bound is applied last, so it wins
// if the two conflict.
int Clamp(int v, int lo, int hi) {
  if (lo > 0) v = std::max(v, lo);
  if (hi > 0) v = std::min(v, hi);
  return v;
}

}  // namespace

CFloatingWnd::CFloatingWnd(FloatingKind kind) : kind_(kind) {
  setAttribute(Qt::WA_DeleteOnClose, false);
  // Without tracking, moves arrive only while a button is down and the resize cursors would not
  // follow a hovering mouse.
  setMouseTracking(true);
}

CFloatingWnd::~CFloatingWnd() = default;

bool CFloatingWnd::CreateWindow(QWidget* owner) {
  if (owner == nullptr) return false;
  setParent(owner, Qt::Tool | Qt::FramelessWindowHint);
  // The opaque picture covers the whole window: nothing is erased before the paint.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAttribute(Qt::WA_ShowWithoutActivating);
  // A tool window is placed in screen coordinates. The central widget is preferred, so the window
  // starts over the map area and not over the menu or tool bars.
  QPoint origin = owner->mapToGlobal(QPoint(0, 0));
  if (auto* frame = qobject_cast<QMainWindow*>(owner); frame && frame->centralWidget()) {
    origin = frame->centralWidget()->mapToGlobal(QPoint(0, 0));
  }
  move(origin);
  hasWindow_ = true;
  Layout();
  return true;
}

void CFloatingWnd::DestroyWindow() {
  hide();
  hasWindow_ = false;
}

// Each call overwrites lastHit_, for hovering as well as pressing. mouseMoveEvent does not call it
// while tracking, so the press's answer stands during a resize.
int CFloatingWnd::HitTest(const QPoint& screenPoint) const {
  const QRect client(mapToGlobal(QPoint(0, 0)), size());
  lastHit_ = FloatingHitTest(kind_, ToRect(client), {screenPoint.x(), screenPoint.y()},
                             DefaultHit(screenPoint), isMinimized(), IsPositionFixed());
  return lastHit_;
}

TrackingLimits CFloatingWnd::Limits() const {
  return FloatingTrackingLimits(kind_, naturalSize_.width(), naturalSize_.height());
}

QRect CFloatingWnd::TrackedGeometry(const QRect& asked, int handle) const {
  const TrackingLimits limits = Limits();
  int w = Clamp(asked.width(), limits.minWidth, limits.maxWidth);
  int h = Clamp(asked.height(), limits.minHeight, limits.maxHeight);
  const bool edge = handle == kHitLeft || handle == kHitRight;
  // The limits come first and the proportion is fitted to the limited size. Left and right edges
  // skip the fit, so they can change the width alone.
  if (KeepsAspect() && !edge && !picture_.isNull()) {
    const FittedSize fit = FitToPictureAspect(picture_.width(), picture_.height(), w, h);
    w = fit.width;
    h = fit.height;
  }
  // The corner or edge opposite the handle stays.
  const bool movesLeft = handle == kHitTopLeft || handle == kHitBottomLeft || handle == kHitLeft;
  const bool movesTop = handle == kHitTopLeft || handle == kHitTopRight || handle == kHitTop;
  // Example: asked spans 100 to 149 (width 50) and w is limited to 30; left becomes 150 - 30 =
  // 120, so the right side stays put.
  const int left = movesLeft ? asked.right() + 1 - w : asked.left();
  const int top = movesTop ? asked.bottom() + 1 - h : asked.top();
  return {left, top, w, h};
}

void CFloatingWnd::SetPicture(QImage picture) {
  picture_ = std::move(picture);
  naturalSize_ = picture_.size();
  isLaidOut_ = true;
  resize(naturalSize_);
  // resize() does nothing when the size is unchanged, so the new picture needs its own repaint
  // request.
  update();
}

void CFloatingWnd::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  // The window is marked as painting itself opaquely, so it must fill its area even before a
  // picture exists.
  if (picture_.isNull()) {
    painter.fillRect(rect(), palette().window());
    return;
  }
  if (picture_.size() == size()) {
    painter.drawImage(0, 0, picture_);
    return;
  }
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawImage(rect(), picture_);
}

void CFloatingWnd::BringToTop() {
  raise();
  stackOrder_ = ++g_lastStackOrder;
}

void CFloatingWnd::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  stackOrder_ = ++g_lastStackOrder;
}

void CFloatingWnd::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // ActivationChange also arrives when a window loses activation; that must not lift it.
  if (event->type() == QEvent::ActivationChange && isActiveWindow()) stackOrder_ = ++g_lastStackOrder;
}

void CFloatingWnd::mousePressEvent(QMouseEvent* event) {
  // The window system raises a window the user presses on.
  stackOrder_ = ++g_lastStackOrder;
  const QPoint global = event->globalPosition().toPoint();
  const int hit = HitTest(global);
  if (event->button() == Qt::RightButton) {
    if (!OpensWindowMenu(kind_, hit, isMinimized())) return;
    QMenu menu(this);
    FillWindowMenu(menu);
    if (!menu.isEmpty()) menu.exec(global);
    return;
  }
  if (event->button() != Qt::LeftButton || hit == kHitSysMenu || hit == kHitClient) return;
  tracking_ = hit;
  pressPoint_ = global;
  pressGeometry_ = geometry();
}

void CFloatingWnd::mouseMoveEvent(QMouseEvent* event) {
  const QPoint global = event->globalPosition().toPoint();
  if (tracking_ == 0) {
    UpdateCursor(HitTest(global));
    return;
  }
  // The offset is taken from the press, not from the last move, so limiting the size on one move
  // does not build up drift on the next.
  const QPoint d = global - pressPoint_;
  if (tracking_ == kHitCaption) {
    move(pressGeometry_.topLeft() + d);
    return;
  }
  QRect asked = pressGeometry_;
  switch (tracking_) {
    case kHitTopLeft: asked.setTopLeft(asked.topLeft() + d); break;
    case kHitTopRight: asked.setTopRight(asked.topRight() + d); break;
    case kHitBottomLeft: asked.setBottomLeft(asked.bottomLeft() + d); break;
    case kHitBottomRight: asked.setBottomRight(asked.bottomRight() + d); break;
    case kHitLeft: asked.setLeft(asked.left() + d.x()); break;
    case kHitRight: asked.setRight(asked.right() + d.x()); break;
    case kHitTop: asked.setTop(asked.top() + d.y()); break;
    case kHitBottom: asked.setBottom(asked.bottom() + d.y()); break;
    default: return;
  }
  // Dragging a corner past its opposite gives a negative size; normalized() swaps the sides before
  // the limits apply.
  setGeometry(TrackedGeometry(asked.normalized(), tracking_));
  // Called after the geometry is set, so an override may read size() and correct it with resize().
  UserResized(tracking_);
  update();
}

void CFloatingWnd::mouseReleaseEvent(QMouseEvent* /*event*/) { tracking_ = 0; }

void CFloatingWnd::UpdateCursor(int hit) {
  switch (hit) {
    case kHitTopLeft:
    case kHitBottomRight: setCursor(Qt::SizeFDiagCursor); break;
    case kHitTopRight:
    case kHitBottomLeft: setCursor(Qt::SizeBDiagCursor); break;
    case kHitLeft:
    case kHitRight: setCursor(Qt::SizeHorCursor); break;
    case kHitTop:
    case kHitBottom: setCursor(Qt::SizeVerCursor); break;
    default: setCursor(Qt::ArrowCursor); break;
  }
}
