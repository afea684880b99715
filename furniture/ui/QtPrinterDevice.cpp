/*
 * Reads the printer's resolution and page layout afresh on each call, giving page sizes in pixels
 * at that resolution.
 */
#include "furniture/ui/QtPrinterDevice.h"

#include <QPageLayout>

bool QtPrinterDevice::Available() const { return printer_.isValid(); }

PrinterMetrics QtPrinterDevice::Metrics() const {
  PrinterMetrics m;
  m.dpi = printer_.resolution();
  const QRect page = printer_.pageLayout().paintRectPixels(m.dpi);
  const QRect paper = printer_.pageLayout().fullRectPixels(m.dpi);
  m.printableWidth = page.width();
  m.printableHeight = page.height();
  m.paperWidth = paper.width();
  m.paperHeight = paper.height();
  // The left margin in pixels: 0.5 inch at 600 dpi gives 300.
  m.offsetX = page.x() - paper.x();
  m.offsetY = page.y() - paper.y();
  return m;
}
