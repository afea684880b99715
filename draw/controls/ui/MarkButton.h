// MarkButton: a push button that shows a point mark's picture and its code, and opens the
// mark selector when clicked or when Enter is pressed on it.
//
// The owner sets the code before the dialog shows and reads it back; after the user chose a
// mark in the selector the button repaints at once and emits MarkChanged with the new code.
// The pictures come from the application's MarkManager (ControlHost); the code is 1 until
// set.
#pragma once

#include <QPushButton>

class MarkButton : public QPushButton {
  Q_OBJECT

 public:
  explicit MarkButton(QWidget* parent = nullptr);

  int GetCode() const { return code_; }
  // Stores the code and repaints.
  void SetCode(int code);

  // The selector on the current code, as a click or Enter runs it: on OK the chosen code is
  // stored, the button repaints, and MarkChanged is emitted.
  void RunSelector();

 signals:
  void MarkChanged(int code);

 protected:
  void paintEvent(QPaintEvent* event) override;
  // Enter runs the selector and goes no further, so it never closes the owning dialog.
  void keyPressEvent(QKeyEvent* event) override;

 private:
  int code_ = 1;
};
