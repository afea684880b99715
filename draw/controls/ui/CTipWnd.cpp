/*
 * Shows short texts in a tool-tip window that reads its text through a pointer into the owning
 * CTipWnd. Create must come first and makes the window hidden. ShowAt then measures the text, gets
 * a rectangle from the tip layout functions, moves it into the bounds and passes it to Place,
 * which stores the text, sets the geometry and shows the window. Because of the shared text
 * pointer the window must not outlive its CTipWnd.
 */
#include "draw/controls/ui/CTipWnd.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

#include "draw/controls/TipLayout.h"
#include "draw/controls/ui/DialogParts.h"

namespace {

constexpr int kSmallTipPixels = 12;
constexpr int kLargeTipPixels = 16;
constexpr int kMultiLinePixels = 12;
// The multi-line text starts this far inside the window.
constexpr int kMultiLineInset = 4;

// QRect::right() is left + width - 1 while RECT excludes its right edge, so the edges are computed
// from the size: QRect(10, 20, 30, 5) becomes 10, 20, 40, 25, and ToQRect gives the same QRect
// back.
RECT ToRect(const QRect& r) { return RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}; }
QRect ToQRect(const RECT& r) { return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top); }

// The window of a tip: a tool-tip window that cannot be activated or focused and hides
// when the mouse reaches it.
class TipWindow : public QWidget {
 public:
  TipWindow(QWidget* parent, const std::string* text, const QFont& font, bool multiLine)
      : QWidget(parent, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus),
        text_(text),
        font_(font),
        multiLine_(multiLine) {
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_OpaquePaintEvent);  // the paint covers everything
    setFocusPolicy(Qt::NoFocus);
    // Without tracking, move events come only while a button is held, and a tip would ignore a
    // pointer moving over it.
    setMouseTracking(true);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    if (text_->empty()) return;
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::ToolTipBase));
    painter.setPen(palette().color(QPalette::ToolTipText));
    // A one-pixel pen draws one pixel beyond the rectangle's size, so a 50 by 16 window needs a 49
    // by 15 rectangle to keep its right and bottom lines visible.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));  // the thin border
    painter.setFont(font_);
    const QRect client = rect().adjusted(1, 1, -1, -1);
    const QString text = FromUtf8(*text_);
    if (multiLine_) {
      painter.drawText(client.adjusted(kMultiLineInset, kMultiLineInset, -kMultiLineInset,
                                       -kMultiLineInset),
                       Qt::AlignLeft | Qt::AlignTop, text);
    } else {
      painter.drawText(client, Qt::AlignCenter | Qt::TextSingleLine, text);
    }
  }
  void mouseMoveEvent(QMouseEvent*) override { hide(); }
  void enterEvent(QEnterEvent*) override { hide(); }

 private:
  const std::string* text_;
  QFont font_;
  bool multiLine_;
};

}  // namespace

CTipWnd::CTipWnd(int size)
    : font_(PixelFont(kFacePGothic, size == kSmallTipPixels ? kSmallTipPixels : kLargeTipPixels, true)) {}

CTipWnd::CTipWnd(const QFont& font, bool multiLine) : font_(font), multiLine_(multiLine) {}

// The parent window may have deleted the tip window already; the QPointer is then null and the
// delete does nothing.
CTipWnd::~CTipWnd() { delete window_.data(); }

bool CTipWnd::Create(QWidget* parent) {
  if (window_) return true;
  window_ = new TipWindow(parent != nullptr ? parent->window() : nullptr, &text_, font_, multiLine_);
  return true;
}

void CTipWnd::ShowAt(QPoint p, const QRect& bounds, const std::string& text) {
  // An empty text does not hide a tip that is showing: it stays with its former text until
  // HideTipWindow or the mouse hides it.
  if (!window_ || text.empty()) return;
  const QFontMetrics metrics(font_);
  const QString shown = FromUtf8(text);
  RECT r = TipRectAbove(POINT{p.x(), p.y()}, metrics.horizontalAdvance(shown), metrics.height());
  KeepTipInside(r, ToRect(bounds));
  Place(ToQRect(r), text);
}

void CTipWnd::Place(const QRect& rect, const std::string& text) {
  text_ = text;
  if (window_->geometry() != rect) window_->setGeometry(rect);
  window_->show();
  // When only the text changed, neither setGeometry nor show repaints a visible window, so the
  // repaint is asked for here.
  window_->update();
}

CTipWnd2::CTipWnd2() : CTipWnd(PixelFont(kFaceGothic, kMultiLinePixels), true) {}

void CTipWnd2::ShowAt(QPoint p, const std::optional<QRect>& bounds, const std::string& text) {
  if (Window() == nullptr || text.empty()) return;
  const QFontMetrics metrics(Font());
  int w = 0;
  int h = 0;
  for (const std::string& line : TipLines(text)) {
    w = std::max(w, metrics.horizontalAdvance(FromUtf8(line)));
    h += metrics.height();
  }
  RECT r = TipRectBelow(POINT{p.x(), p.y()}, w, h);
  if (bounds) KeepTipInside(r, ToRect(*bounds));
  Place(ToQRect(r), text);
}

void HideTipWindow(CTipWnd* tip) {
  if (tip != nullptr && tip->Window() != nullptr) tip->Window()->hide();
}
