/*
 * Keeps one printer for the whole run and shows the setup, print and preview dialogs for printers,
 * carrying paper and orientation to and from the settings. The first use of the printer builds it
 * and loads the stored paper; a confirmed setup stores it again. The print and preview dialogs
 * each give way to a hook when one is installed.
 */
#include "furniture/ui/AppPrinter.h"

#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPageLayout>
#include <QPageSize>

#include <algorithm>
#include <utility>

#include "furniture/ui/QtPrinterDevice.h"
#include "platform/Settings.h"

QPrinter& AppPrinter() {
  // Made at the first print and kept to the end of the run: the user's choice of printer
  // and paper lasts as long as the program.
  static QPrinter* printer = [] {
    // Not deleted anywhere here, so its destructor does not run during static teardown, when the
    // QApplication may already be gone.
    auto* p = new QPrinter(QPrinter::HighResolution);
    LoadPaperSettings(*p);
    return p;
  }();
  return *printer;
}

PrinterDevice& AppPrinterDevice() {
  // Wraps the shared printer, so a first call here also makes that printer and loads its paper.
  static QtPrinterDevice* device = new QtPrinterDevice(AppPrinter());
  return *device;
}

bool RunPrinterSetup(QWidget* parent) {
  QPageSetupDialog dialog(&AppPrinter(), parent);
  if (dialog.exec() != QDialog::Accepted) return false;
  SavePaperSettings(AppPrinter());
  return true;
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
  // The printer outlives each print, so a page range from the last one is cleared; to Qt 0 to 0
  // means no range is set.
  printer.setFromTo(0, 0);
  QPrintDialog dialog(&printer, parent);
  // A maxPage of 0 still gives the valid range 1 to 1.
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
  // Qt asks for the pages again when the preview's layout changes, so paint must bear repeated
  // calls. Capturing it by reference holds because exec returns before paint goes out of scope.
  QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                   [&paint](QPrinter* target) { paint(*target); });
  dialog.exec();
}

namespace {

// The printer driver's paper codes of the common sheets.
struct PaperCode {
  int code;
  QPageSize::PageSizeId id;
};
constexpr PaperCode kPaperCodes[] = {
    {1, QPageSize::Letter}, {5, QPageSize::Legal}, {8, QPageSize::A3},  {9, QPageSize::A4},
    {11, QPageSize::A5},    {12, QPageSize::B4},   {13, QPageSize::B5}, {66, QPageSize::A2},
};
constexpr int kPortrait = 1;
constexpr int kLandscape = 2;

}  // namespace

PaperChoice GetPaperSettings(const QPrinter& printer) {
  PaperChoice paper;
  const QPageSize::PageSizeId id = printer.pageLayout().pageSize().id();
  for (const PaperCode& p : kPaperCodes) {
    // A sheet missing from the table leaves paperSize as PaperChoice initialises it.
    if (p.id == id) paper.paperSize = p.code;
  }
  paper.orientation = printer.pageLayout().orientation() == QPageLayout::Landscape ? kLandscape : kPortrait;
  return paper;
}

void SetPaperSettings(QPrinter& printer, const PaperChoice& paper) {
  for (const PaperCode& p : kPaperCodes) {
    if (p.code == paper.paperSize) printer.setPageSize(QPageSize(p.id));
  }
  if (paper.orientation == kPortrait) printer.setPageOrientation(QPageLayout::Portrait);
  if (paper.orientation == kLandscape) printer.setPageOrientation(QPageLayout::Landscape);
}

void LoadPaperSettings(QPrinter& printer) {
  const platform::Settings& settings = platform::Settings::Instance();
  // The 0 passed with each key matches no paper code and no orientation, so SetPaperSettings
  // changes nothing for it.
  SetPaperSettings(printer, PaperChoice{settings.GetInt("Config", kPaperSizeKey, 0),
                                        settings.GetInt("Config", kOrientationKey, 0)});
}

void SavePaperSettings(const QPrinter& printer) {
  const PaperChoice paper = GetPaperSettings(printer);
  platform::Settings& settings = platform::Settings::Instance();
  settings.SetInt("Config", kPaperSizeKey, paper.paperSize);
  settings.SetInt("Config", kOrientationKey, paper.orientation);
}
