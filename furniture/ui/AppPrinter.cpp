#include "furniture/ui/AppPrinter.h"

#include <QPageSetupDialog>

#include "furniture/ui/QtPrinterDevice.h"

QPrinter& AppPrinter() {
  // Made at the first print and kept to the end of the run: the user's choice of printer
  // and paper lasts as long as the program.
  static QPrinter* printer = [] {
    auto* p = new QPrinter(QPrinter::HighResolution);
    return p;
  }();
  return *printer;
}

PrinterDevice& AppPrinterDevice() {
  static QtPrinterDevice* device = new QtPrinterDevice(AppPrinter());
  return *device;
}

bool RunPrinterSetup(QWidget* parent) {
  QPageSetupDialog dialog(&AppPrinter(), parent);
  return dialog.exec() == QDialog::Accepted;
}
