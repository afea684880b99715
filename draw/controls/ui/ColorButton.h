// ColorButton: a push button that shows one colour at its opacity and lets the user pick
// another in the colour dialog.
//
// The owning dialog sets and reads the colour (COLORREF) and the opacity (0-255) at any
// time. A click, or Enter on the focused button, opens the colour dialog (through
// UiServices; the extended form when the environment option asks for it); on OK the colour
// is taken, the button repaints at once and ColourChanged is emitted with the colour and
// the button's control number. Cancel changes nothing and emits nothing.
#pragma once

#include <QPushButton>

#include "platform/Dc.h"

class ColorButton : public QPushButton {
  Q_OBJECT

 public:
  // The colour starts as the system's button face, the opacity at 255.
  explicit ColorButton(QWidget* parent = nullptr);

  platform::Colour GetColour() const { return colour_; }
  void SetColour(platform::Colour colour);
  // A vector mark carries its own colour: the button shows it and is locked; any other
  // mark code unlocks the button and keeps its colour.
  void FollowMark(int markCode);
  int GetOpacity() const { return opacity_; }
  void SetOpacity(int opacity);

  // The colour dialog, as a click runs it.
  void OnClicked();

 signals:
  // controlId: the button's control number (its objectName).
  void ColourChanged(platform::Colour colour, int controlId);

 protected:
  void paintEvent(QPaintEvent* event) override;
  // Enter opens the colour dialog and goes no further, so it never closes the owning dialog.
  void keyPressEvent(QKeyEvent* event) override;

 private:
  platform::Colour colour_;
  int opacity_ = 255;
};
