/*
 * Shows a colour on a push button and replaces it through the colour dialog. Clicks and Enter both
 * end in OnClicked, while the setters change the face without emitting ColourChanged.
 */
#include "draw/controls/ui/ColorButton.h"

#include <QKeyEvent>
#include <QPainter>

#include "draw/MarkTables.h"
#include "draw/controls/ButtonFaces.h"
#include "draw/controls/ControlHost.h"
#include "draw/controls/ui/DialogParts.h"
#include "platform/UiServices.h"

ColorButton::ColorButton(QWidget* parent)
    : QPushButton(parent), colour_(FromQColor(palette().color(QPalette::Button))) {
  connect(this, &QPushButton::clicked, this, &ColorButton::OnClicked);
}

void ColorButton::SetColour(platform::Colour colour) {
  // Keeps the low 24 bits: 0xFF102030 becomes 0x102030.
  colour_ = colour & 0xFFFFFF;
  update();
}

void ColorButton::FollowMark(int markCode) {
  const bool vectorMark = IsVectorMarkCode(markCode);
  if (vectorMark) SetColour(GetVectorMarkColor(markCode));
  setEnabled(!vectorMark);
}

void ColorButton::SetOpacity(int opacity) {
  opacity_ = opacity;
  update();
}

void ColorButton::OnClicked() {
  const std::optional<std::uint32_t> chosen =
      platform::Ui().ChooseColour(colour_, ControlUsesExtendedColourDialog());
  if (!chosen) return;
  colour_ = *chosen & 0xFFFFFF;
  // Paints before the signal goes out, so handlers that take long run with the new colour already
  // visible; update() would wait for the event loop.
  repaint();
  // An object name that is not a number is sent as 0.
  emit ColourChanged(colour_, objectName().toInt());
}

void ColorButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  platform::Dc dc(&painter);
  DrawColorButtonFace(dc, RECT{0, 0, width(), height()}, colour_, opacity_, isDown());
}

void ColorButton::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    event->accept();
    OnClicked();
    return;
  }
  QPushButton::keyPressEvent(event);
}
