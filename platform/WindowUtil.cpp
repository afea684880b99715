/*
 * Sets and reads the state of single widgets; with a null window the setters do nothing and the
 * queries answer false.
 */
#include "platform/WindowUtil.h"

#include <QGuiApplication>
#include <QInputMethod>

#include <algorithm>

namespace platform {

void SetWindowAlpha(QWidget* window, int alpha) {
  if (window == nullptr) return;
  // Dividing by 255.0 keeps the fraction: 128 gives about 0.502. Values outside 0 to 255 are first
  // brought to the nearer end.
  window->setWindowOpacity(std::clamp(alpha, 0, 255) / 255.0);
}

void SetImeOpen(QWidget* window, bool open) {
  if (window == nullptr) return;
  window->setAttribute(Qt::WA_InputMethodEnabled, open);
  // Let the input method learn the change for the widget that has the focus now.
  if (window->hasFocus()) QGuiApplication::inputMethod()->update(Qt::ImEnabled);
}

bool IsImeOpen(const QWidget* window) {
  return window != nullptr && window->testAttribute(Qt::WA_InputMethodEnabled);
}

bool IsPointInWindow(const QWidget* window, const QPoint& screenPoint) {
  return window != nullptr && window->isVisible() && window->frameGeometry().contains(screenPoint);
}

bool IsWindowDisplayed(const QWidget* window) {
  return window != nullptr && window->isVisible() && !window->isMinimized();
}

}  // namespace platform
