/*
 * Makes the controls, the button row and the opening position for the overlay dialogs, with each
 * control's number stored as its Qt object name so that it can be looked up by number.
 */
#include "draw/ui/OverlayDialogParts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>

#include "draw/controls/ui/ColorButton.h"
#include "draw/controls/ui/ComboBoxImageList.h"

namespace overlay_dialog {

namespace {
constexpr int kCursorOffsetLeft = 100;
constexpr int kCursorOffsetUp = 16;
}  // namespace

QCheckBox* MakeCheck(QWidget* parent, int id, const QString& text) {
  auto* box = new QCheckBox(text, parent);
  box->setObjectName(QString::number(id));
  return box;
}

QRadioButton* MakeRadio(QWidget* parent, int id, const QString& text) {
  auto* button = new QRadioButton(text, parent);
  button->setObjectName(QString::number(id));
  return button;
}

ColorButton* MakeColour(QWidget* parent, int id) {
  auto* button = new ColorButton(parent);
  button->setObjectName(QString::number(id));
  return button;
}

QComboBox* MakeStyleList(QWidget* parent, int id, const ComboLine& list, int code) {
  auto* combo = new QComboBox(parent);
  combo->setObjectName(QString::number(id));
  list.Fill(combo);
  // An index of -1 clears the selection, the state SelectedStyle answers with 1.
  combo->setCurrentIndex(list.FindCode(code));
  return combo;
}

int SelectedStyle(const QComboBox* combo) {
  // The code is read from the item's user data, so the list's Fill has to store it there.
  return combo->currentIndex() < 0 ? 1 : combo->currentData().toInt();
}

void AddOkCancel(QDialog* dialog, QWidget*& okOut, QWidget*& cancelOut) {
  auto* ok = new QPushButton(QStringLiteral("OK"), dialog);
  ok->setObjectName(QStringLiteral("1"));
  ok->setDefault(true);
  auto* cancel = new QPushButton(QStringLiteral("ｷｬﾝｾﾙ"), dialog);
  cancel->setObjectName(QStringLiteral("2"));
  QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
  QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
  okOut = ok;
  cancelOut = cancel;
}

// The buttons belong to dialog, but the row has no parent yet: the caller must add it to a layout,
// which then owns it.
QHBoxLayout* OkCancelRow(QDialog* dialog) {
  QWidget* ok = nullptr;
  QWidget* cancel = nullptr;
  AddOkCancel(dialog, ok, cancel);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  return buttons;
}

void PlaceAtCursor(QDialog* dialog) {
  // A cursor at (500, 300) puts the corner at (400, 284).
  dialog->move(QCursor::pos() + QPoint(-kCursorOffsetLeft, -kCursorOffsetUp));
}

}  // namespace overlay_dialog
