// Small pieces shared by the generic controls and dialogs: fonts named by their Windows
// face and pixel height (mapped to installed families), the dialog fonts of the templates,
// push buttons that carry their control number, conversions of COLORREF values, and the
// selection mark of owner-drawn list items.
#pragma once

#include <QColor>
#include <QFont>
#include <QRect>
#include <QString>

#include <initializer_list>
#include <string>

#include "platform/Dc.h"

class QButtonGroup;
class QDialog;
class QDialogButtonBox;
class QPainter;
class QPushButton;
class QVBoxLayout;
class QWidget;

// The faces the controls ask for.
inline constexpr const char* kFaceGothic = "ＭＳ ゴシック";          // fixed pitch
inline constexpr const char* kFacePGothic = "ＭＳ Ｐゴシック";      // proportional
inline constexpr const char* kFaceUiGothic = "MS UI Gothic";
inline constexpr const char* kFaceShellDlg = "MS Shell Dlg";

// A font of face with a character height of pixels (the Windows height -pixels).
QFont PixelFont(const char* face, int pixels, bool bold = false);
// A font of face in points, as dialog templates give it.
QFont PointFont(const char* face, int points);

// A push button whose objectName is its control number.
QPushButton* NumberedButton(const QString& text, int id, QWidget* parent);

// "OK" (1, the default) and "キャンセル" (2) in a button box, connected to accept and reject.
QDialogButtonBox* OkCancelButtons(QDialog* dialog);

// Radio buttons numbered from first in a group box titled title, laid out in a row and
// added to layout; the returned group gives each its index.
QButtonGroup* RadioRow(QWidget* parent, QVBoxLayout* layout, const char* title, int first,
                       std::initializer_list<const char*> texts);
// Checks the button of index in group; nothing when it has none.
void CheckButtonAt(QButtonGroup* group, int index);

QString Number(int id);
QString FromUtf8(const std::string& text);

QColor ToQColor(platform::Colour colour);
platform::Colour FromQColor(const QColor& colour);

// The mark of a selected owner-drawn item: the highlight colour laid over the item at a
// quarter opacity, framed in the highlight colour.
inline constexpr int kSelectionOverlayAlpha = 64;
void PaintSelectionOverlay(QPainter& painter, const QRect& rect, const QColor& highlight);
