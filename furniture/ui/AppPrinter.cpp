#include "furniture/ui/AppPrinter.h"

#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrintPreviewDialog>

#include <algorithm>
#include <utility>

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

namespace {

PrintDialogHook& DialogHook() {
  static PrintDialogHook hook;
  return hook;
}

PrintPreviewHook& PreviewHook() {
  static PrintPreviewHook hook;
  return hook;
}

}  // namespace

PrintDialogHook SetPrintDialogHook(PrintDialogHook hook) { return std::exchange(DialogHook(), std::move(hook)); }

PrintPreviewHook SetPrintPreviewHook(PrintPreviewHook hook) {
  return std::exchange(PreviewHook(), std::move(hook));
}

bool RunPrintDialog(QPrinter& printer, int maxPage, QWidget* parent) {
  if (DialogHook()) return DialogHook()(printer, maxPage);
  printer.setFromTo(0, 0);
  QPrintDialog dialog(&printer, parent);
  dialog.setMinMax(1, std::max(1, maxPage));
  // The print-to-file choice stays: without a system printer a PDF file is the only one.
  dialog.setOption(QAbstractPrintDialog::PrintPageRange, maxPage > 1);
  return dialog.exec() == QDialog::Accepted;
}

void RunPrintPreview(QPrinter& printer, const std::function<void(QPrinter&)>& paint, QWidget* parent) {
  if (PreviewHook()) {
    PreviewHook()(printer, paint);
    return;
  }
  printer.setFromTo(0, 0);
  QPrintPreviewDialog dialog(&printer, parent);
  QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                   [&paint](QPrinter* target) { paint(*target); });
  dialog.exec();
}
