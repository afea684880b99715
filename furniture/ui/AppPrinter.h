// The program's printer: one QPrinter for the whole run (the system's printers through
// CUPS, or a PDF file when there are none), which the print settings, the print range and
// printing share, and the printer setup that changes it.
#pragma once

#include <QPrinter>

#include "furniture/PrinterDevice.h"

class QWidget;

QPrinter& AppPrinter();
PrinterDevice& AppPrinterDevice();
// The printer, paper and orientation chosen by the user; true when confirmed.
bool RunPrinterSetup(QWidget* parent);
