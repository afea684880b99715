/*
 * Reads a typed radius in metres, multiplying by kMetresPerKilometre only for kilometres.
 */
#include "tools/FindAreaSetting.h"

#include "tools/CAddRectDlg.h"

double FindAreaSetting::RadiusMetres(const std::string& text, int unit) {
  const double value = LeadingDecimal(text);
  return unit == kUnitKilometres ? value * kMetresPerKilometre : value;
}
