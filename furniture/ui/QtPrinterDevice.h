// The program's printer: a QPrinter (the system's printers through CUPS where present, or
// a PDF file) seen through PrinterDevice.
#pragma once

#include <QPrinter>

#include "furniture/PrinterDevice.h"

class QtPrinterDevice : public PrinterDevice {
 public:
  explicit QtPrinterDevice(QPrinter& printer) : printer_(printer) {}
  bool Available() const override;
  PrinterMetrics Metrics() const override;

 private:
  QPrinter& printer_;
};
