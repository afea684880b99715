// The vector open menu (dialog 351, "ベクタ地図を開く"): one push button per data kind that
// the background menu opens, each ending the dialog with its data kind as the result; the
// close box and Esc end it with the cancel result 2, which is never a kind. Captions begin
// with an ideographic space and are left-aligned.
#pragma once

#include <QDialog>

class CBakVecOpenMenuDlg : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kTemplateId = 351;
  static constexpr int kCancelResult = 2;
  struct Button {
    int id;
    const char* caption;
    int dataKind;
  };
  // The buttons in their order on the dialog.
  static const Button kButtons[11];

  explicit CBakVecOpenMenuDlg(QWidget* parent = nullptr);

  // Ends the dialog with the data kind of the button id.
  void OnKindButton(int id);

 protected:
  void reject() override { done(kCancelResult); }
};
