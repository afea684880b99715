/*
 * Builds fonts, numbered buttons and radio rows for dialogs, and converts colours and text between
 * Qt and platform types. Control numbers are stored as decimal object names, which lets other code
 * find a control or read its number back.
 */
#include "draw/controls/ui/DialogParts.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

QFont PixelFont(const char* face, int pixels, bool bold) {
  QFont font(QString::fromStdString(platform::FontFamilyForFace(face)));
  font.setPixelSize(pixels);
  font.setWeight(bold ? QFont::Bold : QFont::Normal);
  return font;
}

QFont PointFont(const char* face, int points) {
  return QFont(QString::fromStdString(platform::FontFamilyForFace(face)), points);
}

QPushButton* NumberedButton(const QString& text, int id, QWidget* parent) {
  auto* button = new QPushButton(text, parent);
  button->setObjectName(Number(id));
  return button;
}

QDialogButtonBox* OkCancelButtons(QDialog* dialog) {
  auto* buttons = new QDialogButtonBox(dialog);
  QPushButton* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
  ok->setObjectName(Number(1));
  ok->setDefault(true);
  buttons->addButton(QStringLiteral("キャンセル"), QDialogButtonBox::RejectRole)->setObjectName(Number(2));
  // accept and reject are virtual, so a dialog that overrides them gets its own version called.
  QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
  return buttons;
}

QButtonGroup* RadioRow(QWidget* parent, QVBoxLayout* layout, const char* title, int first,
                       std::initializer_list<const char*> texts) {
  auto* box = new QGroupBox(FromUtf8(title), parent);
  auto* row = new QHBoxLayout(box);
  auto* group = new QButtonGroup(parent);
  int index = 0;
  for (const char* text : texts) {
    auto* radio = new QRadioButton(FromUtf8(text), box);
    // The name uses index before the next line advances it: with first 100 and three texts, the
    // names are 100 to 102 and the group ids 0 to 2.
    radio->setObjectName(Number(first + index));
    group->addButton(radio, index++);
    row->addWidget(radio);
  }
  layout->addWidget(box);
  return group;
}

void CheckButtonAt(QButtonGroup* group, int index) {
  // In an exclusive group, the QButtonGroup default, this also unchecks the previous button.
  if (QAbstractButton* b = group->button(index)) b->setChecked(true);
}

QString Number(int id) { return QString::number(id); }

QString FromUtf8(const std::string& text) { return QString::fromStdString(text); }

QColor ToQColor(platform::Colour c) {
  return QColor(platform::RedOf(c), platform::GreenOf(c), platform::BlueOf(c));
}

// Alpha is dropped, so a translucent colour comes back from ToQColor opaque.
platform::Colour FromQColor(const QColor& c) { return platform::Rgb(c.red(), c.green(), c.blue()); }

void PaintSelectionOverlay(QPainter& painter, const QRect& rect, const QColor& highlight) {
  QColor overlay = highlight;
  overlay.setAlpha(kSelectionOverlayAlpha);
  painter.fillRect(rect, overlay);
  painter.save();
  painter.setPen(QPen(highlight, 1));
  painter.setBrush(Qt::NoBrush);
  // A one-pixel pen draws one pixel beyond the rectangle's width and height. For a 20 by 10 item
  // at the origin, the reduced rectangle puts the frame on columns 0 and 19 and rows 0 and 9,
  // inside the item.
  painter.drawRect(rect.adjusted(0, 0, -1, -1));
  painter.restore();
}
