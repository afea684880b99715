// The program's printer: one QPrinter for the whole run (the system's printers through
// CUPS, or a PDF file when there are none), which the print settings, the print range and
// printing share, and the printer setup that changes it.
#pragma once

#include <QPrinter>

#include <functional>

#include "furniture/PrintSetting.h"
#include "furniture/PrinterDevice.h"

class QWidget;

QPrinter& AppPrinter();
PrinterDevice& AppPrinterDevice();
// The printer, paper and orientation chosen by the user; true when confirmed.
bool RunPrinterSetup(QWidget* parent);

// The print dialog before a print: printer, copies and the pages from 1 to maxPage (the
// print-to-file box hidden). True to print. Tests install a hook in its place.
bool RunPrintDialog(QPrinter& printer, int maxPage, QWidget* parent);
// The print preview of printer's pages, drawn by paint; returns when the preview closes.
void RunPrintPreview(QPrinter& printer, const std::function<void(QPrinter&)>& paint, QWidget* parent);

using PrintDialogHook = std::function<bool(QPrinter& printer, int maxPage)>;
using PrintPreviewHook = std::function<void(QPrinter& printer, const std::function<void(QPrinter&)>& paint)>;
// Replaces the dialogs (an empty hook restores them); returns the previous hook.
PrintDialogHook SetPrintDialogHook(PrintDialogHook hook);
PrintPreviewHook SetPrintPreviewHook(PrintPreviewHook hook);

// The paper of the printer as the settings file keeps it between runs: "Config" keys
// "dmPaperSize" and "dmOrientation" in the printer driver's codes (a 0 leaves the printer's
// own). The program's printer loads them when it is made and saves them after the printer
// setup.
inline constexpr const char* kPaperSizeKey = "dmPaperSize";
inline constexpr const char* kOrientationKey = "dmOrientation";
PaperChoice GetPaperSettings(const QPrinter& printer);
// A 0 leaves that part as it is; an unknown paper code leaves the paper.
void SetPaperSettings(QPrinter& printer, const PaperChoice& paper);
void LoadPaperSettings(QPrinter& printer);
void SavePaperSettings(const QPrinter& printer);
