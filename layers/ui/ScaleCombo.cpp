/*
 * Turns denominators into comma-grouped text and back, and builds the editable boxes that show
 * them. Both ways of entering a value, typing and picking from the list, end in ReadDenominator
 * and then in the caller's store function. Nothing is kept between calls: the box's text is the
 * only place where the current value lives here.
 */
#include "layers/ui/ScaleCombo.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

#include <cmath>
#include <cstdio>

#include "common/Numbers.h"

namespace {

const char* const kScaleTexts[] = {"1",         "1,000",     "2,500",     "5,000",     "10,000",
                                   "25,000",    "50,000",    "100,000",   "250,000",   "500,000",
                                   "1,000,000", "2,500,000", "5,000,000", "10,000,000"};

// The drop-downs are wide enough for "100,000,000".
constexpr int kDenominatorChars = 11;

}  // namespace

void FillScaleCombo(QComboBox* combo) {
  for (const char* text : kScaleTexts) combo->addItem(QString::fromLatin1(text));
}

QString FormatDenominator(double denominator) {
  // Rounds, where ReadDenominator cuts: 2500.7 passed in directly shows as 2,501, while the same
  // number typed by the user becomes 2500 first.
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.0f", denominator);
  return QString::fromStdString(FormatThousands(buffer));
}

double ReadDenominator(const QString& text) {
  const double value = ParseNumber(text.toStdString());
  // The no-number marker of an empty text is below one and cuts to 0 like any fraction.
  if (!std::isfinite(value)) return 0.0;
  // Cuts toward zero and sets no lower bound, so 2500.9 gives 2500 and a negative number is not
  // raised to 0.
  return std::trunc(value);
}

QComboBox* MakeScaleBox(QWidget* parent, int id, double denominator) {
  auto* combo = new QComboBox(parent);
  combo->setObjectName(QString::number(id));
  combo->setEditable(true);
  // Without this, Enter would add the typed text to the list.
  combo->setInsertPolicy(QComboBox::NoInsert);
  combo->setMinimumContentsLength(kDenominatorChars);
  FillScaleCombo(combo);
  // Must follow the filling: the first item added to an empty box becomes current and would
  // overwrite this text with "1".
  combo->setEditText(FormatDenominator(denominator));
  return combo;
}

ScaleRangeControls MakeScaleRangeGroup(QWidget* parent, int onId, int largestId, int smallestId, bool on,
                                       double largest, double smallest) {
  ScaleRangeControls c;
  c.group = new QGroupBox(QStringLiteral("縮尺による表示制御"), parent);
  auto* rows = new QGridLayout(c.group);
  c.on = new QCheckBox(c.group);
  c.on->setObjectName(QString::number(onId));
  c.on->setChecked(on);
  c.largest = MakeScaleBox(c.group, largestId, largest);
  c.smallest = MakeScaleBox(c.group, smallestId, smallest);
  rows->addWidget(c.on, 0, 0, 2, 1);
  rows->addWidget(new QLabel(QStringLiteral("最小縮尺（分母）"), c.group), 0, 1);
  rows->addWidget(c.largest, 1, 1);
  rows->addWidget(new QLabel(QStringLiteral("～"), c.group), 1, 2);
  rows->addWidget(new QLabel(QStringLiteral("最大縮尺（分母）"), c.group), 0, 3);
  rows->addWidget(c.smallest, 1, 3);
  return c;
}

double TakeTypedDenominator(QComboBox* combo) {
  const double value = ReadDenominator(combo->currentText());
  combo->setEditText(FormatDenominator(value));
  return value;
}

double ChosenDenominator(const QComboBox* combo) { return ReadDenominator(combo->currentText()); }

void ConnectScaleBoxes(QWidget* dialog, const ScaleRangeControls& controls,
                       const std::function<void(QComboBox* combo, double denominator)>& store) {
  for (QComboBox* combo : {controls.largest, controls.smallest}) {
    // Each lambda holds its own copy of store, so the caller's may go away; with dialog as
    // context, the connection ends when the dialog is destroyed.
    QObject::connect(combo->lineEdit(), &QLineEdit::editingFinished, dialog,
                     [combo, store] { store(combo, TakeTypedDenominator(combo)); });
    QObject::connect(combo, &QComboBox::activated, dialog, [combo, store] { store(combo, ChosenDenominator(combo)); });
  }
}
