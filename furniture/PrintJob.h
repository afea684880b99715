// PrintJob: the print of the map window. It keeps the print settings and what one print
// carries from its preparation to its end (the layers' opaque answer, the floating windows
// shown over the map, the hard copy, the frames of the index map), and composes pages and
// images: the map of the page map rectangle, the floating windows at their places over it
// and the neat line, in the three print modes (the whole range on one page, by scale over
// several pages, the hard copy of the window). Printers, dialogs and the window itself stay
// outside: the job reaches the window through PrintSource and draws only through
// platform::Dc on a QPainter of whatever paged device it is given.
//
// Units: world rectangles are in the display's units (degrees, plane metres or Web Mercator
// metres); page rectangles are device dots of the printer or pixels of the image.
#pragma once

#include <QImage>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/FPoint.h"
#include "common/VcCoord.h"
#include "furniture/PrintSetting.h"
#include "furniture/PrinterDevice.h"

class QPagedPaintDevice;
class QPainter;

namespace platform {
class Dc;
}

// How a floating window is drawn on the page: its page width over its screen width, the
// ground metres of one device dot at the print extent's centre (0 when unknown), the
// device's resolution and the print scale's denominator.
struct PageWindowScale {
  double magnification = 1.0;
  double metresPerDot = 0.0;
  int dpi = 0;
  int printScale = 0;
};

// A floating window shown over the map that prints at its place on the page.
class PageWindow {
 public:
  virtual ~PageWindow() = default;
  // False while it cannot print (no window, minimised).
  virtual bool Printable() const = 0;
  // Its place over the map (world units) and its width on the screen (pixels).
  virtual FRECT WorldRect() const = 0;
  virtual int ScreenWidth() const = 0;
  // Draws it into rect of the page.
  virtual void DrawOnPage(platform::Dc& dc, const RECT& rect, const PageWindowScale& scale) = 0;
};

// What a print job asks of the map window it prints.
class PrintSource {
 public:
  virtual ~PrintSource() = default;
  // The window's transform; none before it has a scale or without a document.
  virtual std::optional<VcTransform> GetTransform() const = 0;
  // The world extent of the window's client area.
  virtual void GetViewExtent(FRECT& out) const = 0;
  virtual double GetScaleDenominator() const = 0;
  // Ground metres per device dot at y for a transform's scaleX, and the ground's width to
  // height factor at y; none before the window has its tool manager.
  virtual std::optional<double> MetresPerDot(double y, double scaleX) const = 0;
  virtual std::optional<double> GeographicAspect(double y) const = 0;
  // Draws the map of the page map rectangle map, limited to clip, with transform.
  virtual void DrawMap(platform::Dc& dc, const VcTransform& transform, const RECT& map, const RECT& clip) = 0;
  // Before a page or an image: labels and leader anchors placed for the print extent (rect,
  // in the window's device units), the floating windows' places stored; true when the
  // layers may be drawn straight onto the page.
  virtual bool PrepareForPrint(const VcTransform& transform, const RECT& rect) = 0;
  // The floating windows shown now, top first.
  virtual std::vector<std::unique_ptr<PageWindow>> ShownPageWindows() = 0;
  // The window's own map composition is to be made again at its next paint.
  virtual void MarkCompositionStale() = 0;
  // The leader lines of the shown windows bound to objects, on a page of transform whose
  // map lies in pageMap; drawn after the map and before the floating windows.
  virtual void DrawLeaderLines(platform::Dc& /*dc*/, const VcTransform& /*transform*/,
                               const RECT& /*pageMap*/) {}
};

class PrintJob {
 public:
  // Range pictures above this many pixels give the window's picture instead.
  static constexpr long long kMaxRangePicturePixels = 16LL << 20;

  // The last choices for a new print range: drawn (0) or from the paper (1), and the scale
  // and margins of a range from the paper; kept while the program runs.
  struct NewRangeChoice {
    int method = 0;
    int scale = 25000;
    Margins margins{};
  };

  explicit PrintJob(PrintSource& source) : source_(source) {}
  PrintJob(const PrintJob&) = delete;
  PrintJob& operator=(const PrintJob&) = delete;

  PrintSetting& GetPrintSetting() { return setting_; }
  NewRangeChoice& NewRange() { return newRange_; }
  // The print range exists when it has a positive width and height, shown or not.
  bool HasPrintRange() const;
  // The print range when it exists, else the world extent of the window.
  FRECT GetPrintExtent() const;

  // Before a page or an image is drawn: the window prepared for the print extent, the
  // opaque answer kept, the shown floating windows taken in their order.
  void PreparePrint();
  // An image is always composed in bitmaps: false after PreparePrint.
  void SetOpaque(bool on) { opaque_ = on; }
  // Called after each band of a composed page map is drawn; empty for none.
  void SetBandDrawn(std::function<void()> drawn) { bandDrawn_ = std::move(drawn); }

  // The map of the print range at the window's scale for the print settings' picture,
  // framed, with the floating windows; screen itself when there is no range or the range
  // would take more than kMaxRangePicturePixels.
  QImage PrintRangePicture(const QImage& screen);

  // The shown floating windows at their places over the page's map, the top one last.
  void PrintFurniture(platform::Dc& dc, const VcTransform& transform);
  // The neat line around a device rectangle, its width following the dpi.
  static void DrawPageFrame(platform::Dc& dc, const RECT& rect, int dpi);
  // One page or image in order: clip, map, furniture, neat line, clip removed.
  void DrawPage(QPainter& painter, const VcTransform& transform, const RECT& map, const RECT& clip);
  // (right - left of the page map rectangle) / device width of the print extent on screen.
  double GetPrintMagnification() const;

  // Draws page (1-based) of the current print mode on a painter of a printer with metrics;
  // pageCount is the count of the print. A page of mode 0 sets the print scale to its own.
  void PrintPage(QPainter& painter, const PrinterMetrics& metrics, int page, double pageCount);
  // The page count the print dialog offers on printer: 1, or the count of the print by scale.
  int PrintPageCount(const PrinterDevice& printer) const;
  // The pages of a print on device with metrics: the print mode's pages, cut to fromPage to
  // toPage where those are positive, then the end of printing. False when the device could
  // not be painted on.
  bool PrintDocument(QPagedPaintDevice& device, const PrinterMetrics& metrics, int fromPage, int toPage);
  // Every page of the print on device, as a preview draws them; the print does not end.
  void DrawPreviewPages(QPagedPaintDevice& device, const PrinterMetrics& metrics);
  // After printing or closing the preview: the index map of the pages, then no index map.
  void OnEndPrinting();
  // False, with the terms' message, for a printable area beyond A3 (the limit that holds
  // while map-viewer images are shown).
  bool CheckA3Limit(const PrinterMetrics& metrics) const;

  // The hard copy of print mode 2, and whether the preview made it for the print after it.
  const QImage& HardCopyPicture() const { return hardCopy_; }
  void SetHardCopyPicture(const QImage& picture) { hardCopy_ = picture; }
  bool HardCopyFromPreview() const { return hardCopyReady_; }
  void SetHardCopyFromPreview(bool on) { hardCopyReady_ = on; }

  // The Generate file the page frames of the next print by scale go to; empty for none.
  const std::string& IndexMapPath() const { return indexMapPath_; }
  void SetIndexMapPath(const std::string& path) { indexMapPath_ = path; }
  // The frames of the pages printed by scale while an index map is asked for.
  const std::vector<FRECT>& IndexMapFrames() const { return indexFrames_; }

  // The pixel size of the print extent at 1:scale and dpi.
  void GetPrintImageSize(double scale, int dpi, int& width, int& height) const;
  // Draws the print extent at 1:scale and dpi into painter from (0, 0); composed in bands.
  void RenderPrintImage(QPainter& painter, double scale, int dpi);

 private:
  // World units of the source are Web Mercator metres, as its transform says.
  bool WebMercator() const;
  // The map of the page map rectangle: straight onto dc in output mode 1, through white
  // band bitmaps in output mode 2.
  bool DrawMapOnPage(platform::Dc& dc, const VcTransform& transform, const RECT& map);
  // The page count of the print on a printer with metrics and its last page.
  int LastPage(const PrinterMetrics& metrics, double& pageCount) const;

  PrintSource& source_;
  PrintSetting setting_;
  NewRangeChoice newRange_;
  std::string indexMapPath_;
  // The opaque flag (layers drawn straight onto the printer), the page map rectangle and
  // clip of the page being drawn, the hard copy and whether the preview made it, the frames
  // of the index map, and the floating windows shown at the preparation, top first.
  bool opaque_ = false;
  RECT pageMapRect_{};
  RECT pageClip_{};
  QImage hardCopy_;
  bool hardCopyReady_ = false;
  std::vector<FRECT> indexFrames_;
  std::vector<std::unique_ptr<PageWindow>> windows_;
  std::function<void()> bandDrawn_;
};
