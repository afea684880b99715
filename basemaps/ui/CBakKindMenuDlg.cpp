/*
 * Lays out one button per entry of a caller's table and turns a click into the dialog's result.
 * The constructor binds each button to its id, and OnKindButton looks that id up in the same table
 * and ends the dialog with the entry's data kind. The table is held as a span, not copied, so it
 * must outlive the dialog.
 */
#include "basemaps/ui/CBakKindMenuDlg.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>

#include "draw/controls/ui/DialogParts.h"

namespace {

constexpr int kButtonWidth = 380;
constexpr int kButtonHeight = 26;
constexpr int kLineHeight = 16;

}  // namespace

CBakKindMenuDlg::CBakKindMenuDlg(int templateId, const char* title, std::span<const Button> buttons,
                                 const KindEnabled& enabled, QWidget* parent)
    : QDialog(parent), buttons_(buttons) {
  setObjectName(Number(templateId));
  setFont(PointFont(kFaceUiGothic, 9));
  setWindowTitle(FromUtf8(title));
  auto* layout = new QVBoxLayout(this);
  for (const Button& b : buttons_) {
    if (b.group != nullptr) layout->addWidget(new QLabel(FromUtf8(b.group), this));
    QPushButton* button = NumberedButton(FromUtf8(b.caption), b.id, this);
    button->setStyleSheet("text-align: left; padding-left: 4px;");
    // A caption of several lines (one button for several ways of opening) is a tall button.
    const int lines = 1 + static_cast<int>(std::count(b.caption, b.caption + std::strlen(b.caption), '\n'));
    // A caption of four lines, for example, gives 26 + 3 * 16 = 74 pixels.
    button->setFixedSize(kButtonWidth, kButtonHeight + (lines - 1) * kLineHeight);
    button->setAutoDefault(false);
    // An empty function leaves every button enabled.
    if (enabled) button->setEnabled(enabled(b.dataKind));
    const int id = b.id;
    connect(button, &QPushButton::clicked, this, [this, id] { OnKindButton(id); });
    layout->addWidget(button);
  }
}

// An id that is not in the table leaves the dialog open.
void CBakKindMenuDlg::OnKindButton(int id) {
  for (const Button& b : buttons_) {
    if (b.id == id) {
      done(b.dataKind);
      return;
    }
  }
}
