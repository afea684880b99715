// The printer as printing and the print settings see it: its resolution, its printable area
// and where that area lies on the paper. The program's printer is a QPrinter
// (QtPrinterDevice, PDF or the system's printers); tests use RecordingPrinter, whose metrics
// they set.
//
// Device units are printer dots; the printable area's top-left dot is device (0, 0).
#pragma once

#include <array>

// Sides in the order the print settings keep margins.
enum MarginSide { kMarginTop, kMarginBottom, kMarginLeft, kMarginRight };
using Margins = std::array<double, 4>;  // millimetres, by MarginSide

struct PrinterMetrics {
  int dpi = 0;              // dots per inch across (the resolution the drawing scales by)
  int printableWidth = 0;   // dots
  int printableHeight = 0;
  int paperWidth = 0;       // the whole sheet, dots
  int paperHeight = 0;
  int offsetX = 0;          // the printable area's top-left on the sheet, dots
  int offsetY = 0;
  friend bool operator==(const PrinterMetrics&, const PrinterMetrics&) = default;
};

class PrinterDevice {
 public:
  virtual ~PrinterDevice() = default;
  // False when there is no printer to ask.
  virtual bool Available() const = 0;
  virtual PrinterMetrics Metrics() const = 0;
};

// A printer whose metrics the test sets.
class RecordingPrinter : public PrinterDevice {
 public:
  bool Available() const override { return available; }
  PrinterMetrics Metrics() const override { return metrics; }

  bool available = true;
  PrinterMetrics metrics;
};

// The printer's unprintable margins in millimetres (the sheet outside the printable area on
// each side); all zero for metrics without a resolution.
Margins UnprintableMargins(const PrinterMetrics& metrics);
// Margins in dots from the printable area's edges: each margin less the printer's own on
// that side (never below 0), at the printer's resolution, to the nearest dot.
std::array<int, 4> MarginsToDevice(const PrinterMetrics& metrics, const Margins& margins);
