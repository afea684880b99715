// The family of background menus: a modal dialog with one push button per data kind and no
// OK or Cancel button. Every button ends the dialog with its data kind as the result; the
// close box and Esc end it with the cancel result 2, which no menu uses as a kind. Captions
// begin with an ideographic space and are left-aligned. The close menus grey the buttons of
// the kinds that are not open.
#pragma once

#include <QDialog>

#include <functional>
#include <span>

class CBakKindMenuDlg : public QDialog {
 public:
  static constexpr int kCancelResult = 2;
  struct Button {
    int id;
    const char* caption;
    int dataKind;
    // A caption over the buttons from this one on (a group of kinds); nullptr: none.
    const char* group = nullptr;
  };
  // Tells whether the button of a data kind is enabled when the dialog opens.
  using KindEnabled = std::function<bool(int dataKind)>;

  // Ends the dialog with the data kind of the button id.
  void OnKindButton(int id);

 protected:
  CBakKindMenuDlg(int templateId, const char* title, std::span<const Button> buttons,
                  const KindEnabled& enabled, QWidget* parent);
  void reject() override { done(kCancelResult); }

 private:
  std::span<const Button> buttons_;
};
