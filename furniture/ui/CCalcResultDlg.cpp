/*
 * Builds the two result dialogs of measuring, one for a distance and one for an area with its
 * perimeter. The values arrive as finished text and go unchanged into centred labels, so nothing
 * is computed or formatted here. Each constructor stacks its labels and then the OK row, while the
 * position is left to showEvent, which takes the cursor's place at the time of showing.
 */
#include "furniture/ui/CCalcResultDlg.h"

#include <QCursor>
#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/Dc.h"

namespace {

// The application's font of the measuring results: "ＭＳ ゴシック", 16 pixels.
constexpr const char* kResultFace = "ＭＳ ゴシック";
constexpr int kResultFontPixels = 16;

QFont ResultFont() {
  QFont font(QString::fromStdString(platform::FontFamilyForFace(kResultFace)));
  // Set in pixels, so the size does not follow the screen's point scaling.
  font.setPixelSize(kResultFontPixels);
  return font;
}

QLabel* ResultStatic(const std::string& text, int id, QWidget* parent) {
  auto* label = new QLabel(QString::fromStdString(text), parent);
  label->setObjectName(QString::number(id));
  label->setAlignment(Qt::AlignCenter);
  label->setFont(ResultFont());
  // Lets the user select the value with the mouse and copy it.
  label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  return label;
}

// Appends to the bottom of layout, so it must be called after the other rows are added.
void AddOkButton(QDialog* dialog, QVBoxLayout* layout) {
  auto* ok = new QPushButton(QStringLiteral("OK"), dialog);
  ok->setObjectName(QStringLiteral("1"));
  ok->setDefault(true);
  QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
  auto* row = new QHBoxLayout;
  row->addStretch();
  row->addWidget(ok);
  row->addStretch();
  layout->addLayout(row);
}

void MoveToCursor(QDialog* dialog, int left, int up) {
  // left and up are subtracted: with the cursor at (500, 400), 40 and 30 put the dialog at (460,
  // 370).
  dialog->move(QCursor::pos() - QPoint(left, up));
}

}  // namespace

CCalcDistDlg::CCalcDistDlg(const std::string& distance, QWidget* parent) : QDialog(parent) {
  setObjectName(QString::number(kTemplateId));
  setWindowTitle(QStringLiteral("距離"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(ResultStatic(distance, kResultStatic, this));
  AddOkButton(this, layout);
}

void CCalcDistDlg::showEvent(QShowEvent* event) {
  MoveToCursor(this, kCursorOffsetLeft, kCursorOffsetUp);
  QDialog::showEvent(event);
}

CCalcAreaDlg::CCalcAreaDlg(const std::string& area, const std::string& perimeter, QWidget* parent)
    : QDialog(parent) {
  setObjectName(QString::number(kTemplateId));
  setWindowTitle(QStringLiteral("面積"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(ResultStatic(area, kAreaStatic, this));
  auto* perimeterRow = new QHBoxLayout;
  auto* label = new QLabel(QStringLiteral("周長"), this);
  perimeterRow->addWidget(label);
  // The stretch of 1 gives the spare width to the value and leaves the caption at its own width.
  perimeterRow->addWidget(ResultStatic(perimeter, kPerimeterStatic, this), 1);
  layout->addLayout(perimeterRow);
  AddOkButton(this, layout);
}

void CCalcAreaDlg::showEvent(QShowEvent* event) {
  MoveToCursor(this, kCursorOffsetLeft, kCursorOffsetUp);
  QDialog::showEvent(event);
}
