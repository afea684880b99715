/*
 * Draws a label as a link and opens its target on a click. hover_ drives colour, underline and
 * mouse grab together, and only SetHover changes it.
 */
#include "draw/controls/ui/CHrefStatic.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>

#include "common/FileUtil.h"
#include "draw/controls/ui/DialogParts.h"

CHrefStatic::CHrefStatic(QWidget* parent) : QLabel(parent) {
  setMouseTracking(true);
  setCursor(Qt::PointingHandCursor);
  setTextFormat(Qt::PlainText);
}

void CHrefStatic::SetToolTipText(const std::string& text) {
  toolTip_ = true;
  setToolTip(FromUtf8(text));
}

QFont CHrefStatic::LinkFont() const {
  // A label with a parent takes the font it inherits; the default serves only a parentless label
  // with no font set.
  QFont f = parentWidget() != nullptr || testAttribute(Qt::WA_SetFont)
                ? font()
                : PixelFont(kDefaultFace, kDefaultPixels);
  f.setUnderline(hover_);
  return f;
}

void CHrefStatic::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), palette().color(QPalette::Button));
  painter.setFont(LinkFont());
  painter.setPen(ToQColor(hover_ ? hoverColour_ : normal_));
  painter.drawText(contentsRect(), static_cast<int>(alignment()), text());
}

void CHrefStatic::SetHover(bool hover) {
  if (hover == hover_) return;
  hover_ = hover;
  if (hover_) {
    // Without the grab, moves outside the label would not arrive and mouseMoveEvent could not end
    // the hover.
    grabMouse();
  } else {
    releaseMouse();
  }
  update();
}

void CHrefStatic::mouseMoveEvent(QMouseEvent* event) {
  if (!hover_) {
    SetHover(true);
  } else if (!rect().contains(event->position().toPoint())) {
    SetHover(false);
  }
  QLabel::mouseMoveEvent(event);
}

void CHrefStatic::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
    OnClicked();
    return;
  }
  QLabel::mouseReleaseEvent(event);
}

void CHrefStatic::OnClicked() {
  // The text is stored as the target, so Link() returns it from then on.
  if (target_.empty()) target_ = text().toStdString();
  OpenLink(target_);
  SetHover(false);
}
