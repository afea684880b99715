/*
 * Applies small state changes to Qt widgets and fits rectangles to the desktop.
 * ClampRectToVirtualScreen does the fitting for the GetClampedWindowRect pair and for
 * PlaceWindowFrame. PlaceWindowFrame and RememberWindowPlace leave two dynamic properties on the
 * window, and WindowFrameRect later reads them to decide between the stored rectangle and the real
 * one. Owner coordinates become screen coordinates before clamping, because the clamp works on the
 * desktop.
 */
#include "platform/ui/WindowUtil.h"

#include <QGuiApplication>
#include <QInputMethod>
#include <QMargins>
#include <QScreen>
#include <QVariant>

#include <algorithm>

namespace platform {

void SetWindowAlpha(QWidget* window, int alpha) {
  if (window == nullptr) return;
  window->setWindowOpacity(std::clamp(alpha, 0, 255) / 255.0);
}

void SetImeOpen(QWidget* window, bool open) {
  if (window == nullptr) return;
  // The attribute itself is the state; IsImeOpen reads it back, so nothing is stored elsewhere.
  window->setAttribute(Qt::WA_InputMethodEnabled, open);
  // Let the input method learn the change for the widget that has the focus now.
  if (window->hasFocus()) QGuiApplication::inputMethod()->update(Qt::ImEnabled);
}

bool IsImeOpen(const QWidget* window) {
  return window != nullptr && window->testAttribute(Qt::WA_InputMethodEnabled);
}

// Meant for top-level windows: Qt gives a child's frameGeometry in its parent's coordinates, not
// the screen's.
bool IsPointInWindow(const QWidget* window, const QPoint& screenPoint) {
  return window != nullptr && window->isVisible() && window->frameGeometry().contains(screenPoint);
}

bool IsWindowDisplayed(const QWidget* window) {
  // Qt keeps isVisible true for a minimised window, hence the second test.
  return window != nullptr && window->isVisible() && !window->isMinimized();
}

namespace {

// One axis of ClampRectToVirtualScreen.
void ClampSpan(int& start, int& length, int origin, int size) {
  // With origin 0 and size 1920, a length of 2000 becomes start 0, length 1919.
  if (length > size) {
    start = origin;
    length = size - 1;
  } else if (start < origin) {
    start = origin;
  } else if (start + length >= origin + size) {
    // With origin 0 and size 1920, start 1800 and length 200 reach 2000, so start becomes 1720.
    start = origin + size - length;
  }
}

// One axis of ClampRectToScreenSize: the far edge first, the near edge last.
int ClampStart(int start, int length, int size) {
  // The order matters for a length above size: start 10, length 2000 and size 1920 give -80 here,
  // which the next line turns into 0.
  if (start + length >= size) start = size - length;
  if (start < 0) start = 0;
  return start;
}

}  // namespace

QRect ClampRectToVirtualScreen(const QRect& rect, const QRect& virtualScreen) {
  int x = rect.x(), y = rect.y(), w = rect.width(), h = rect.height();
  ClampSpan(x, w, virtualScreen.x(), virtualScreen.width());
  ClampSpan(y, h, virtualScreen.y(), virtualScreen.height());
  return QRect(x, y, w, h);
}

QRect ClampRectToVirtualScreen(const QRect& rect) {
  QScreen* screen = QGuiApplication::primaryScreen();
  // Without a screen there is nothing to clamp against, so the rectangle comes back unchanged.
  if (screen == nullptr) return rect;
  return ClampRectToVirtualScreen(rect, screen->virtualGeometry());
}

QRect GetClampedWindowRect(const QWidget* window) {
  if (window == nullptr) return QRect();
  return ClampRectToVirtualScreen(window->frameGeometry());
}

QRect GetClampedWindowRect(const QWidget* mainWindow, const QRect& clientRect) {
  QRect onScreen = clientRect;
  // Only the corner is mapped; the size stays. Without a main window clientRect is taken as screen
  // coordinates already.
  if (mainWindow != nullptr) onScreen.moveTopLeft(mainWindow->mapToGlobal(clientRect.topLeft()));
  return ClampRectToVirtualScreen(onScreen);
}

namespace {

// Where PlaceWindowFrame keeps, on the window itself, the rectangle as stored and the geometry
// (the window without its frame) it gave.
constexpr const char* kPlacedFrameProperty = "placedFrame";
constexpr const char* kPlacedGeometryProperty = "placedGeometry";

// The frame's thickness on each side, such as 4 on the left for an outer left of 100 and an inner
// left of 104. All are 0 while Qt reports both rectangles as equal.
QMargins FrameMargins(const QWidget& window) {
  const QRect outer = window.frameGeometry();
  const QRect inner = window.geometry();
  return {inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
          outer.bottom() - inner.bottom()};
}

}  // namespace

QRect WindowFrameRect(const QWidget& window, const QWidget* owner) {
  const QVariant placed = window.property(kPlacedFrameProperty);
  const QVariant given = window.property(kPlacedGeometryProperty);
  if (placed.isValid() && given.isValid()) {
    const QRect asked = given.toRect();
    // The window manager keeps either the window or its frame at the corner asked for,
    // depending on how it reads the position; any other place or size is the user's.
    const bool stands = window.geometry().topLeft() == asked.topLeft() ||
                        window.frameGeometry().topLeft() == asked.topLeft();
    // Answers the rectangle as it was stored, before clamping, so repeated saving and placing does
    // not make it drift.
    if (stands && window.size() == asked.size()) return placed.toRect();
  }
  QRect frame = window.frameGeometry();
  if (owner != nullptr) frame.moveTopLeft(owner->mapFromGlobal(frame.topLeft()));
  return frame;
}

void PlaceWindowFrame(QWidget& window, const QWidget* owner, const QRect& ownerRect) {
  const QRect outer = owner != nullptr ? GetClampedWindowRect(owner, ownerRect) : ClampRectToVirtualScreen(ownerRect);
  const QRect inner = outer.marginsRemoved(FrameMargins(window));
  // The maximum is applied last and wins over the minimum.
  const QSize size = inner.size().expandedTo(window.minimumSize()).boundedTo(window.maximumSize());
  window.setGeometry(QRect(inner.topLeft(), size));
  window.setProperty(kPlacedFrameProperty, ownerRect);
  // Keeps the geometry asked for, not window.geometry(), since WindowFrameRect compares against
  // the request.
  window.setProperty(kPlacedGeometryProperty, QRect(inner.topLeft(), size));
}

// Call it after the window has its final geometry, because that geometry is what later counts as
// unmoved.
void RememberWindowPlace(QWidget& window, const QRect& ownerRect) {
  window.setProperty(kPlacedFrameProperty, ownerRect);
  window.setProperty(kPlacedGeometryProperty, window.geometry());
}

QRect ClampRectToScreenSize(const QRect& rect, const QSize& screen) {
  return QRect(ClampStart(rect.x(), rect.width(), screen.width()),
               ClampStart(rect.y(), rect.height(), screen.height()), rect.width(),
               rect.height());
}

}  // namespace platform
