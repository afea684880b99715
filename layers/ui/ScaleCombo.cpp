#include "layers/ui/ScaleCombo.h"

#include <QComboBox>

#include <cmath>
#include <cstdio>

#include "common/Numbers.h"

namespace {

const char* const kScaleTexts[] = {"1",         "1,000",     "2,500",     "5,000",     "10,000",
                                   "25,000",    "50,000",    "100,000",   "250,000",   "500,000",
                                   "1,000,000", "2,500,000", "5,000,000", "10,000,000"};

}  // namespace

void FillScaleCombo(QComboBox* combo) {
  for (const char* text : kScaleTexts) combo->addItem(QString::fromLatin1(text));
}

QString FormatDenominator(double denominator) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.0f", denominator);
  return QString::fromStdString(FormatThousands(buffer));
}

double ReadDenominator(const QString& text) {
  const double value = ParseNumber(text.toStdString());
  // The no-number marker of an empty text is below one and cuts to 0 like any fraction.
  if (!std::isfinite(value)) return 0.0;
  return std::trunc(value);
}
