/*
 * Paints a mark face in place of the standard button and lets a modal selector change the code.
 * Clicks and Enter both lead to RunSelector, and painting reads whatever code is stored.
 */
#include "draw/controls/ui/MarkButton.h"

#include <QFontInfo>
#include <QKeyEvent>
#include <QPainter>

#include "draw/controls/ButtonFaces.h"
#include "draw/controls/ControlHost.h"
#include "draw/controls/ui/CMarkCategoryDlg.h"
#include "draw/controls/ui/DialogParts.h"
#include "platform/Dc.h"

MarkButton::MarkButton(QWidget* parent) : QPushButton(parent) {
  connect(this, &QPushButton::clicked, this, &MarkButton::RunSelector);
}

void MarkButton::SetCode(int code) {
  code_ = code;
  update();
}

void MarkButton::RunSelector() {
  CMarkCategoryDlg selector(code_, window());
  // Cancelling leaves the code as it was and emits nothing.
  if (selector.exec() != QDialog::Accepted) return;
  code_ = selector.GetCode();
  // Draws synchronously, so the new face is painted before receivers of MarkChanged run.
  repaint();
  emit MarkChanged(code_);
}

void MarkButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  platform::Dc dc(&painter);
  platform::LogFont font;
  // QFontInfo gives a real pixel size even for a font set in points, where QFont::pixelSize() is
  // -1.
  font.height = -QFontInfo(this->font()).pixelSize();
  font.faceName = this->font().family().toStdString();
  dc.SelectFont(font);
  dc.SetTextColour(FromQColor(palette().color(QPalette::ButtonText)));
  DrawMarkButtonFace(dc, RECT{0, 0, width(), height()}, ControlMarks(), code_, isDown());
}

void MarkButton::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    event->accept();
    RunSelector();
    return;
  }
  QPushButton::keyPressEvent(event);
}
