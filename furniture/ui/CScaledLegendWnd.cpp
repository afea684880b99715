/*
 * Keeps a legend window in proportion to its framed picture and decides at paint time which
 * picture is drawn. Installing a natural picture or returning to the natural size drops the
 * enlarged one; a resize first fits the window, then renders or discards it. The two free
 * functions serve replacement: RetireLegend yields the old window's corner, which PlaceLegend uses
 * when no rectangle is stored.
 */
#include "furniture/ui/CScaledLegendWnd.h"

#include <QPainter>

#include "common/Numbers.h"
#include "furniture/MapLegend.h"
#include "platform/ui/WindowUtil.h"

namespace {

constexpr int kBorders = 2 * kLegendBorder;

// QRect::right() is left + width - 1, hence the + 1. Dragging the left edge of a window at 100
// with width 200 down to width 150 gives 299 + 1 - 150 = 150, so the right edge stays put.
QRect KeepOpposite(const QRect& geometry, const QSize& size, int handle) {
  const bool movesLeft = handle == kHitTopLeft || handle == kHitBottomLeft || handle == kHitLeft;
  const bool movesTop = handle == kHitTopLeft || handle == kHitTopRight;
  const int left = movesLeft ? geometry.right() + 1 - size.width() : geometry.left();
  const int top = movesTop ? geometry.bottom() + 1 - size.height() : geometry.top();
  return {QPoint(left, top), size};
}

}  // namespace

QSize CScaledLegendWnd::NaturalClient() const { return NaturalSize() - QSize(kBorders, kBorders); }

const QImage& CScaledLegendWnd::ShownPicture() const {
  return usesEnlarged_ && !enlarged_.isNull() ? enlarged_ : Picture();
}

void CScaledLegendWnd::SetClientPicture(const QImage& client) {
  usesEnlarged_ = false;
  enlarged_ = QImage();
  SetPicture(FrameLegendPicture(client));
}

void CScaledLegendWnd::RestoreNaturalSize() {
  if (size() == NaturalSize()) return;
  usesEnlarged_ = false;
  enlarged_ = QImage();
  resize(NaturalSize());
  update();
}

void CScaledLegendWnd::PlaceAt(const QRect& rect) {
  setGeometry(rect);
  UserResized(kHitBottomRight);
}

RECT CScaledLegendWnd::WindowRectIn(const QWidget* owner) const {
  const QRect r = platform::WindowFrameRect(*this, owner);
  return RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

void CScaledLegendWnd::UserResized(int handle) {
  const QSize natural = NaturalClient();
  if (natural.width() <= 0 || natural.height() <= 0) return;
  const int w = width() - kBorders;
  const int h = height() - kBorders;
  // The width leads unless the height it asks for does not fit. With a natural client of 200x100,
  // a 302x92 window has w 300 and h 90; 150 is too tall, so the client becomes 180x90 and the
  // window 182x92.
  int fittedW = w;
  int fittedH = RoundToInt(static_cast<double>(w) * natural.height() / natural.width());
  if (fittedH > h) {
    fittedH = h;
    fittedW = RoundToInt(static_cast<double>(h) * natural.width() / natural.height());
  }
  const QSize size(fittedW + kBorders, fittedH + kBorders);
  if (size != this->size()) setGeometry(KeepOpposite(geometry(), size, handle));
  // Only a window larger both ways is drawn again; a smaller one shrinks the natural picture.
  if (size.width() > NaturalSize().width() && size.height() > NaturalSize().height()) {
    enlarged_ = FrameLegendPicture(RenderEnlargedClient(QSize(fittedW, fittedH)));
    usesEnlarged_ = true;
  } else {
    enlarged_ = QImage();
    usesEnlarged_ = false;
  }
  update();
}

void CScaledLegendWnd::paintEvent(QPaintEvent* event) {
  // The enlarged picture matches the window only once UserResized has run for the current size;
  // until then the base class paints.
  if (!usesEnlarged_ || enlarged_.size() != size()) {
    CFloatingWnd::paintEvent(event);
    return;
  }
  QPainter painter(this);
  painter.drawImage(0, 0, enlarged_);
}

std::optional<QPoint> RetireLegend(CScaledLegendWnd* legend) {
  if (legend == nullptr) return std::nullopt;
  std::optional<QPoint> corner;
  if (legend->HasWindow() && !legend->isMinimized()) corner = legend->pos();
  legend->DestroyWindow();
  legend->deleteLater();
  return corner;
}

void PlaceLegend(CScaledLegendWnd& legend, QWidget* owner, const RECT& stored, std::optional<QPoint> oldCorner) {
  // The stored right and bottom edges lie just outside the rectangle, while QRect's two-point
  // constructor takes the last pixel inside, hence the - 1.
  if (stored.left != stored.right || stored.top != stored.bottom) {
    const QRect client(QPoint(stored.left, stored.top), QPoint(stored.right - 1, stored.bottom - 1));
    legend.PlaceAt(platform::GetClampedWindowRect(owner, client));
    platform::RememberWindowPlace(legend, client);
  } else if (oldCorner) {
    legend.move(*oldCorner);
  }
}

