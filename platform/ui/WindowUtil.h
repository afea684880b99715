// Small helpers over the program's windows: translucency, the input method, visibility and
// the end of modeless windows.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QWidget>

namespace platform {

// Constant opacity of a top-level window, 0 (invisible) to 255 (opaque).
void SetWindowAlpha(QWidget* window, int alpha);

// Lets the window take text through the input method (open) or only direct key input
// (closed). The conversion mode of the input method itself (kana or direct) cannot be set
// from here.
void SetImeOpen(QWidget* window, bool open);
bool IsImeOpen(const QWidget* window);

// True when the window exists, is visible and the screen point lies in its frame.
bool IsPointInWindow(const QWidget* window, const QPoint& screenPoint);

// True when the window exists, is visible and is not minimised.
bool IsWindowDisplayed(const QWidget* window);

// Rectangles below are QRects: x, y, width and height, so the right edge x + width lies
// just outside, as in the system's stored rectangles.

// Moves rect inside virtualScreen, per axis: a rectangle longer than the screen becomes the
// screen's extent less one pixel; otherwise one that starts before the screen moves to its
// start, and one that reaches or passes its end moves back until it ends there.
QRect ClampRectToVirtualScreen(const QRect& rect, const QRect& virtualScreen);
// The same against the desktop spanned by all monitors.
QRect ClampRectToVirtualScreen(const QRect& rect);

// The window's screen rectangle (with its frame) moved inside the virtual screen, so that a
// dialog placed there stays reachable.
QRect GetClampedWindowRect(const QWidget* window);
// A rectangle in the main window's client coordinates (as the work file keeps the places of
// floating windows) converted to screen coordinates and moved inside the virtual screen.
QRect GetClampedWindowRect(const QWidget* mainWindow, const QRect& clientRect);

// A window's outer rectangle (its frame included) in the owner's client coordinates (on the
// screen without an owner), as the work file keeps the places of floating windows. A window
// placed by PlaceWindowFrame answers the rectangle it was placed at for as long as it keeps the
// size it was given there and stands where it was put: a window manager frames a window, and
// the main window, only once they are on the screen, so neither the frame nor the main
// window's move at that time is added to the rectangle at the next save.
QRect WindowFrameRect(const QWidget& window, const QWidget* owner);
// Places a top-level window at an outer rectangle in the owner's client coordinates (on the
// screen without an owner), moved inside the virtual screen: the frame known now is taken
// off, and the rectangle is remembered for WindowFrameRect.
void PlaceWindowFrame(QWidget& window, const QWidget* owner, const QRect& ownerRect);
// Remembers ownerRect for WindowFrameRect as the rectangle of a window that placed itself from
// it (fitting its size to its contents) and now stands where it is.
void RememberWindowPlace(QWidget& window, const QRect& ownerRect);

// Moves a main-window rectangle onto the primary screen of size screen: a right edge at or
// beyond the width moves it left until it ends there, a negative left moves it right to 0;
// the same for the vertical. A window larger than the screen keeps its top-left corner, and
// so its title bar, on the screen.
QRect ClampRectToScreenSize(const QRect& rect, const QSize& screen);

// Destroys the window held by window, if any, and sets the pointer to null.
template <typename W>
void DestroyModelessWindow(W*& window) {
  delete window;
  window = nullptr;
}

}  // namespace platform
