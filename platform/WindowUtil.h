// Small helpers over the program's windows: translucency, the input method, visibility and
// the end of modeless windows.
#pragma once

#include <QPoint>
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

// Destroys the window held by window, if any, and sets the pointer to null.
template <typename W>
void DestroyModelessWindow(W*& window) {
  delete window;
  window = nullptr;
}

}  // namespace platform
