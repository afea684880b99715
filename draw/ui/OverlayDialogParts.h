// Pieces shared by the overlay settings dialogs (coastline map, graticule, regional mesh):
// the controls made with their control numbers, and the dialogs' opening place beside the
// mouse cursor.
#pragma once

#include <QString>

class QCheckBox;
class QComboBox;
class QDialog;
class QHBoxLayout;
class QPushButton;
class QRadioButton;
class QWidget;
class ColorButton;
class ComboLine;

namespace overlay_dialog {

QCheckBox* MakeCheck(QWidget* parent, int id, const QString& text);
QRadioButton* MakeRadio(QWidget* parent, int id, const QString& text);
ColorButton* MakeColour(QWidget* parent, int id);
// A combo box filled with list's styles, the item of code selected (none when the list
// does not offer it).
QComboBox* MakeStyleList(QWidget* parent, int id, const ComboLine& list, int code);
// The selected style's code, or 1 when nothing is selected.
int SelectedStyle(const QComboBox* combo);
// OK (1) and Cancel (2), connected to accept and reject.
void AddOkCancel(QDialog* dialog, QWidget*& okOut, QWidget*& cancelOut);
// The same buttons in a row of their own, pushed to the right.
QHBoxLayout* OkCancelRow(QDialog* dialog);
// Moves dialog's top-left corner 100 pixels left of and 16 pixels above the mouse cursor.
void PlaceAtCursor(QDialog* dialog);

}  // namespace overlay_dialog
