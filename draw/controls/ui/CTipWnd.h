// The tip windows of the mouse tools: small borderless windows with a short text next to
// the cursor.
//   CTipWnd   one line (snap hints, distances, areas, angles), above and to the right of
//             the cursor, in a bold proportional font;
//   CTipWnd2  several lines (the terrain-profile readout), hanging below and to the right,
//             in the fixed-pitch font.
// A tip never takes the focus and never activates: the window the user works in stays the
// active one. It sizes itself to its text, stays inside the bounding rectangle given (the
// view, in screen coordinates) at its top and right, and hides as soon as the mouse moves
// onto it. Hiding keeps the text.
//
// The object owns its window: Create makes it (hidden, owned by the parent's window), the
// destructor destroys it. Before Create, and for an empty text, ShowAt does nothing.
#pragma once

#include <QFont>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include <optional>
#include <string>

class CTipWnd {
 public:
  // size 12 gives the bold proportional font of 12 pixels, anything else 16 pixels.
  explicit CTipWnd(int size = 16);
  virtual ~CTipWnd();
  CTipWnd(const CTipWnd&) = delete;
  CTipWnd& operator=(const CTipWnd&) = delete;

  bool Create(QWidget* parent);

  // Shows text at the screen point p, moved into bounds at its top and right. A tip whose
  // rectangle is unchanged is only shown, neither moved nor resized.
  void ShowAt(QPoint p, const QRect& bounds, const std::string& text);

  const std::string& Text() const { return text_; }
  const QFont& Font() const { return font_; }
  // The window, nullptr before Create.
  QWidget* Window() const { return window_; }

 protected:
  // The multi-line tip draws its lines from the top-left corner.
  explicit CTipWnd(const QFont& font, bool multiLine);
  void Place(const QRect& rect, const std::string& text);

 private:
  std::string text_;
  QFont font_;
  bool multiLine_ = false;
  QPointer<QWidget> window_;
};

class CTipWnd2 : public CTipWnd {
 public:
  CTipWnd2();

  // As CTipWnd::ShowAt, below and to the right of p; without bounds the tip is not moved.
  void ShowAt(QPoint p, const std::optional<QRect>& bounds, const std::string& text);
};

// Hides the tip when its window exists.
void HideTipWindow(CTipWnd* tip);
