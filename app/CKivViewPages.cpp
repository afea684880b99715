// The view's pages: the preparation before a print or an image, the page drawn in order
// (map, floating windows, neat line), the layouts of the three print modes, printing and
// its preview through the program's printer, the index map of the pages, and the screen
// hard copy.
#include <QApplication>
#include <QPainter>
#include <QPrinter>
#include <QScrollBar>

#include <algorithm>
#include <climits>
#include <cmath>

#include "layers/BackgroundListManager.h"
#include "app/CKivDoc.h"
#include "app/CKivView.h"
#include "app/CMainFrame.h"
#include "common/DataKinds.h"
#include "common/MercatorDisplay.h"
#include "common/Numbers.h"
#include "common/WebMercator.h"
#include "draw/GyoDraw.h"
#include "furniture/HardCopy.h"
#include "furniture/PageLayout.h"
#include "furniture/PrintPages.h"
#include "furniture/ScaleBar.h"
#include "furniture/ui/AppPrinter.h"
#include "furniture/ui/CAzimuthDlg.h"
#include "furniture/ui/CFloatingWnd.h"
#include "furniture/ui/CScaleBarDlg.h"
#include "furniture/ui/FurnitureRegistry.h"
#include "furniture/ui/QtPrinterDevice.h"
#include "platform/Dc.h"
#include "platform/LogFont.h"
#include "platform/UiServices.h"

namespace {

constexpr double kMillimetresPerInch = 25.4;
// The terms of the map-viewer images allow prints up to A3 (mm, either orientation).
constexpr double kA3Short = 297.0;
constexpr double kA3Long = 420.0;
constexpr const char* kA3Refusal =
    "地理院タイル利用規約により、\n\nA3サイズを超える大きさでは印刷できません。";
// The neat line is one dot per this much of the dpi.
constexpr int kFrameDotsPerPen = 109;
// Page numbers: the face and its height at 96 dpi.
constexpr const char* kPageNumberFace = "ＭＳ Ｐゴシック";
constexpr int kPageNumberPixels = 16;
constexpr double kPageNumberLift = 1.1;

// Rectangles that do not meet give an empty result instead of a negative size: 0 to 10 and 20 to
// 30 give left 20 and right 10, and right is then raised to 20.
RECT Intersect(const RECT& a, const RECT& b) {
  RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
         std::min(a.bottom, b.bottom)};
  if (r.right < r.left) r.right = r.left;
  if (r.bottom < r.top) r.bottom = r.top;
  return r;
}

QRect ToQRect(const RECT& r) { return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top); }

// The page rectangle of a world rectangle and the magnification of the window drawn there:
// its width on the page over its width on the screen.
double MapWindowToPage(const QWidget& window, const VcTransform& t, const FRECT& world, RECT& out) {
  // World y grows upwards and page y downwards, so the top comes from ymax. With scaleY 2 and
  // offsetY 100, a ymax of 30 gives top 40 and a ymin of 10 gives bottom 80.
  out.left = RoundToInt(t.scaleX * world.xmin + t.offsetX);
  out.right = RoundToInt(t.scaleX * world.xmax + t.offsetX);
  out.top = RoundToInt(t.offsetY - t.scaleY * world.ymax);
  out.bottom = RoundToInt(t.offsetY - t.scaleY * world.ymin);
  return window.width() > 0 ? static_cast<double>(out.right - out.left) / window.width() : 1.0;
}

}  // namespace

void CKivView::MapPageCommands() {
  MapCommand(kPrintCommand, [this] { OnFilePrint(); });
  MapCommand(kPrintPreviewCommand, [this] { OnFilePrintPreview(); });
  MapCommand(kPrintImageCommand, [this] { OnPrintImage(); });
  MapCommand(kScreenImageCommand, [this] { OnScreenImage(); });
}

// --- Preparation ---------------------------------------------------------------------------

void CKivView::UpdateFloatingWindowRects() {
  // Floating windows are placed in global screen pixels, so the viewport's global origin, the
  // scroll position and the transform are handed over together to relate them to the map. Without
  // a transform the stored places stay as they are.
  const auto transform = GetTransform();
  if (!transform || doc_ == nullptr) return;
  const QPoint scroll(horizontalScrollBar()->value(), verticalScrollBar()->value());
  doc_->Furniture().StoreFloatingWindowPlaces(viewport()->mapToGlobal(QPoint(0, 0)), scroll, *transform);
}

// Sets state that the page drawing reads later: printOpaque_ selects the output mode in PrintPage,
// and printWindows_ is the list PrintFurniture draws. Without a transform or a document it returns
// early and both keep their former values.
void CKivView::PreparePrint() {
  const auto transform = GetTransform();
  if (!transform || doc_ == nullptr) return;
  VcCoord coord;
  coord.SetTransform(*transform);
  RECT rect{};
  // The print extent is measured here with the screen transform, not the page's, and the label
  // anchors, coast names and opacity test all work from that rectangle.
  coord.WorldRectToDevice(GetPrintExtent(), rect);
  doc_->PrepareLabelAnchors(*transform, rect);
  coastline_->PlaceNames(*transform, rect);
  printOpaque_ = doc_->CanPrintOpaque(*transform, rect);
  UpdateFloatingWindowRects();
  // The shown floating windows, top first. Qt does not tell the stacking order of tool
  // windows, so the kinds keep a fixed one: the scale bar and the north arrow over titles,
  // legends and the leader windows.
  printWindows_.clear();
  FurnitureRegistry& furniture = doc_->Furniture();
  auto take = [this](CFloatingWnd* w) {
    if (IsWindowShown(w) != 0) printWindows_.push_back(w);
  };
  take(furniture.scaleBarWindow);
  take(furniture.northArrowWindow);
  for (CFloatingWnd* w : furniture.titleWindows) take(w);
  for (CFloatingWnd* w : furniture.legendWindows) take(w);
  // The two legend sources are callables that may be unset, so each is tested before it is called.
  if (furniture.thematicLegends) {
    for (CFloatingWnd* w : furniture.thematicLegends()) take(w);
  }
  if (furniture.elevationLegends) {
    for (CFloatingWnd* w : furniture.elevationLegends()) take(w);
  }
  for (CFloatingWnd* w : furniture.leaderWindows) take(w);
}

// --- One page ------------------------------------------------------------------------------

bool CKivView::DrawMapOnPage(platform::Dc& dc, const VcTransform& transform, const RECT& map) {
  // Output chosen as opaque is drawn straight on the page in one pass, with the whole map as the
  // part to draw. Other output is composed in bitmaps, band by band.
  if (transform.outputMode == kOutputPrintPage) {
    DrawMap(dc, transform, map, map);
    return true;
  }
  // Only the bands of the part of the map this page shows are drawn.
  const RECT region = Intersect(map, pageClip_);
  // Each band gets the full map rectangle for placement and its own rectangle as the part to draw,
  // so the bands join up. The callback after a band lets OnPrintImage repaint its message window
  // during long work.
  return ComposeInBands(dc, region, kScreenBitsPerPixel, [&](platform::Dc& band, const RECT& bandRect) {
    DrawMap(band, transform, map, bandRect);
    if (pageBandDrawn_) pageBandDrawn_();
  });
}

void CKivView::PrintFurniture(platform::Dc& dc, const VcTransform& transform) {
  if (doc_ == nullptr) return;
  FurnitureRegistry& furniture = doc_->Furniture();
  const FRECT extent = GetPrintExtent();
  const double centreY = (extent.ymin + extent.ymax) / 2;
  const double metresPerDot = track_ ? track_->MetresPerPixel(centreY, transform.scaleX) : 0.0;
  // printWindows_ lists the top window first, so it is walked backwards: the leader windows are
  // drawn first and the scale bar last, over the others.
  for (auto it = printWindows_.rbegin(); it != printWindows_.rend(); ++it) {
    auto* window = static_cast<CFloatingWnd*>(*it);
    if (!window->HasWindow() || window->isMinimized()) continue;
    RECT rect{};
    const double magnification = MapWindowToPage(*window, transform, window->worldRect, rect);
    if (furniture.FindScaleBarWindow(window) != nullptr) {
      auto* bar = static_cast<CScaleBarDlg*>(window);
      ScaleBarSetting setting = bar->Setting();
      // printSetting_.scale must already fit this page. One-page printing and RenderPrintImage
      // compute it before they call DrawPage; printing by scale uses the value as set.
      DrawScaledScaleBar(dc, rect, setting, bar->BarMetres(), bar->DisplayFactor(), magnification,
                         metresPerDot, transform.dpi, printSetting_.scale);
    } else if (furniture.FindNorthArrowWindow(window) != nullptr) {
      static_cast<CAzimuthDlg*>(window)->DrawScaled(dc, rect);
    } else if (!window->Picture().isNull() && dc.Painter() != nullptr) {
      // Titles, legends and leader windows print the picture they show, at their place.
      dc.Painter()->drawImage(ToQRect(rect), window->Picture());
    }
  }
}

void CKivView::DrawPageFrame(platform::Dc& dc, const RECT& rect, int dpi) {
  dc.SaveDC();
  // The division drops the fraction, so low resolutions need the minimum of one dot: 96 dpi gives
  // 0, raised to 1, and 600 dpi gives 5. The null brush keeps the rectangle from covering the map.
  dc.SelectPen(platform::Pen{platform::kPenSolid, std::max(1, dpi / kFrameDotsPerPen), 0, {}});
  dc.SelectBrush(platform::Brush{platform::BrushKind::Null, 0, 0, nullptr});
  dc.Rectangle(rect.left, rect.top, rect.right, rect.bottom);
  dc.RestoreDC();
}

// The two rectangles are stored before anything is drawn, because DrawMapOnPage limits its bands
// by pageClip_ and GetPrintMagnification measures pageMapRect_. The order sets what lies on top:
// map, floating windows, then the neat line.
void CKivView::DrawPage(QPainter& painter, const VcTransform& transform, const RECT& map, const RECT& clip) {
  pageMapRect_ = map;
  pageClip_ = clip;
  painter.save();
  painter.setClipRect(ToQRect(clip));
  {
    // The Dc draws through this painter, so its scope ends before the painter's saved state is
    // restored.
    platform::Dc dc(&painter);
    DrawMapOnPage(dc, transform, map);
    PrintFurniture(dc, transform);
    DrawPageFrame(dc, map, transform.dpi);
  }
  painter.restore();
}

// Compares the width of the print extent on the page last passed to DrawPage with its width on the
// screen: 4800 dots against 800 pixels give 6. It falls back to 1 without a transform or a screen
// width.
double CKivView::GetPrintMagnification() const {
  const auto transform = GetTransform();
  if (!transform) return 1.0;
  VcCoord coord;
  coord.SetTransform(*transform);
  RECT onScreen{};
  coord.WorldRectToDevice(GetPrintExtent(), onScreen);
  const int width = onScreen.right - onScreen.left;
  return width > 0 ? static_cast<double>(pageMapRect_.right - pageMapRect_.left) / width : 1.0;
}

// --- The three print modes ------------------------------------------------------------------

void CKivView::PrintPage(QPainter& painter, const PrinterMetrics& m, int page, double pageCount) {
  // Mode 2 places the stored hard copy, mode 0 fits the extent on one page, and any other mode
  // cuts it into pages at the set scale.
  const FRECT extent = GetPrintExtent();
  const DeviceMargins margins = MarginsToDevice(m, printSetting_.margins);
  const int outputMode = printOpaque_ ? kOutputPrintPage : kOutputPrint;
  const double centreY = (extent.ymin + extent.ymax) / 2;
  // Nothing is rendered here: hardCopy_ has to be filled beforehand, as the print and preview
  // commands do. If the margins leave no room, the page stays blank.
  if (printSetting_.mode == 2) {
    const RECT r = LayoutHardCopy(hardCopy_.width(), hardCopy_.height(), m.printableWidth,
                                  m.printableHeight, margins);
    if (r.right > r.left && r.bottom > r.top) {
      painter.save();
      painter.setClipRect(ToQRect(r));
      painter.drawImage(ToQRect(r), hardCopy_);
      painter.restore();
    }
    return;
  }
  if (printSetting_.mode == 0) {
    const double aspect = track_ ? track_->GeographicAspect(centreY) : 1.0;
    PagePlacement p = LayoutOnePage(m.printableWidth, m.printableHeight, margins, extent, aspect);
    if (p.map.right <= p.map.left) return;
    p.transform.outputMode = outputMode;
    p.transform.dpi = m.dpi;
    p.transform.scaleDenominator = GetScaleDenominator();
    if (track_) {
      // Metres per dot become millimetres, then inches, and times the dpi give the scale
      // denominator: 2.5 m per dot at 600 dpi is 2500 / 25.4 * 600, about 59055. The result
      // replaces printSetting_.scale, which PrintFurniture passes to the scale bar.
      printSetting_.scale = RoundToInt(track_->MetresPerPixel(centreY, p.transform.scaleX) * 1000.0 /
                                       kMillimetresPerInch * m.dpi);
    }
    DrawPage(painter, p.transform, p.map, p.clip);
    return;
  }
  // The grid is computed again for each page from the same inputs, so the pages stay consistent as
  // long as the settings and the extent do not change during a job. Page numbers start at 1.
  const PageGrid grid = ComputePageGrid(m, printSetting_.margins, printSetting_.scale, extent);
  PagePlacement p = LayoutByScale(grid, margins, m.printableWidth, m.printableHeight, page);
  p.transform.outputMode = outputMode;
  p.transform.dpi = m.dpi;
  p.transform.scaleDenominator = GetScaleDenominator();
  // Page frames are collected only when an index map was asked for. The scales are divisors below,
  // so zero is excluded.
  if (!indexMapPath_.empty() && p.transform.scaleX != 0.0 && p.transform.scaleY != 0.0) {
    const VcTransform& t = p.transform;
    // Reverses the page transform to get the world rectangle of this page. The bottom edge gives
    // ymin: with offsetY 100 and scaleY 2, a clip bottom of 80 gives 10 and a top of 40 gives 30.
    FRECT frame{(p.clip.left - t.offsetX) / t.scaleX, -(p.clip.bottom - t.offsetY) / t.scaleY,
                (p.clip.right - t.offsetX) / t.scaleX, -(p.clip.top - t.offsetY) / t.scaleY};
    // The source is a temporary copy, since frame is also the target and would otherwise be
    // overwritten while it is read.
    if (MercatorDisplayFlag()) MercatorRectToLonLat(FRECT(frame), frame);
    indexFrames_.push_back(frame);
  }
  DrawPage(painter, p.transform, p.map, p.clip);
  // Drawn after DrawPage has restored the painter, so the page clip no longer applies and the
  // number can stand outside the map.
  if (printSetting_.pageNumbers == 1) {
    platform::Dc dc(&painter);
    platform::LogFont font;
    // Scales the height from 96 dpi to the printer: 600 dpi gives 100 dots. A negative height
    // follows the Windows convention of giving the character height without internal leading.
    font.height = -(m.dpi * kPageNumberPixels / 96);
    font.weight = 400;
    font.charSet = 128;
    font.faceName = kPageNumberFace;
    dc.SelectFont(font);
    dc.SetTextColour(0);
    dc.SetBackgroundColour(0xFFFFFF);
    // The text gets a white ground, so it stays readable where it falls on the map.
    dc.SetBackgroundOpaque(true);
    const std::string text = PageNumberText(page, pageCount);
    const platform::TextSize size = dc.GetTextExtent(text);
    // Centred across the printable width and lifted from its bottom edge by 1.1 text heights, so a
    // text 100 dots high is placed 110 dots above the edge.
    dc.TextOut((m.printableWidth - size.cx) / 2, m.printableHeight - RoundToInt(kPageNumberLift * size.cy), text);
    dc.SetBackgroundOpaque(false);
  }
}

// Only mode 1 can take more than one page. The count is a double and is limited to 1 to INT_MAX
// before the cast, because converting a value outside the int range is undefined.
int CKivView::PrintPageCount() {
  if (printSetting_.mode != 1) return 1;
  const double count = CountPrintPages(AppPrinterDevice(), printSetting_.margins, printSetting_.scale,
                                       GetPrintExtent());
  return static_cast<int>(std::clamp(count, 1.0, static_cast<double>(INT_MAX)));
}

bool CKivView::PrintDocument(QPrinter& printer) {
  // The metrics are read from the printer as it stands now, so the page count follows the paper
  // and resolution in force after the print dialog, not the count that was offered to it.
  const PrinterMetrics metrics = QtPrinterDevice(printer).Metrics();
  double pageCount = 1.0;
  int last = 1;
  if (printSetting_.mode == 1) {
    pageCount = ComputePageGrid(metrics, printSetting_.margins, printSetting_.scale, GetPrintExtent()).pages;
    last = static_cast<int>(std::clamp(pageCount, 1.0, static_cast<double>(INT_MAX)));
  }
  int first = 1;
  // Qt reports 0 when no range was chosen, and the whole job is printed then. A range is kept
  // within the existing pages: with 6 pages, 2 to 4 stays as it is and 8 to 9 prints page 6.
  if (printer.fromPage() > 0) first = std::min(printer.fromPage(), last);
  if (printer.toPage() > 0) last = std::max(first, std::min(printer.toPage(), last));
  QPainter painter;
  // A job that cannot start still goes through OnEndPrinting, so its index map path does not carry
  // over to the next job.
  if (metrics.dpi <= 0 || !painter.begin(&printer)) {
    OnEndPrinting();
    return false;
  }
  for (int page = first; page <= last; ++page) {
    // QPainter::begin has already opened the first page, so a new one is started only before the
    // later ones.
    if (page > first) printer.newPage();
    PrintPage(painter, metrics, page, pageCount);
  }
  painter.end();
  OnEndPrinting();
  return true;
}

// Closes a job whether it was printed, cancelled or failed to start. The index map is written only
// if pages were collected. Path and frames are then cleared, so each job that wants an index map
// needs its path set again.
void CKivView::OnEndPrinting() {
  if (!indexMapPath_.empty() && !indexFrames_.empty()) {
    // A file that cannot be written is skipped without a message.
    WriteIndexMap(indexMapPath_, indexFrames_);
  }
  indexMapPath_.clear();
  indexFrames_.clear();
}

// --- Commands ----------------------------------------------------------------------------

bool CKivView::IsWatchizuShown() const {
  // The images count as shown only if their kind is switched on and at least one of them meets the
  // current view; an image loaded elsewhere does not restrict printing.
  if (doc_ == nullptr || !doc_->DisplaySetting().IsBackgroundShown(kDataKindMapViewerImages)) return false;
  const LayerList* images = BackgroundListOf(*doc_, kDataKindMapViewerImages);
  if (images == nullptr) return false;
  FRECT view{};
  GetViewExtent(view);
  for (const auto& image : *images) {
    const FRECT& e = image->Extent();
    // Extents that merely share an edge count as meeting.
    if (e.xmax >= view.xmin && e.xmin <= view.xmax && e.ymax >= view.ymin && e.ymin <= view.ymax) return true;
  }
  return false;
}

bool CKivView::CheckA3Limit(const PrinterMetrics& m) const {
  // Without a resolution the size cannot be read; nothing is printed then either.
  if (m.dpi <= 0) return true;
  const double width = m.printableWidth * kMillimetresPerInch / m.dpi;
  const double height = m.printableHeight * kMillimetresPerInch / m.dpi;
  // Refused only when both sides exceed A3 in one of the orientations. An area of 300 by 400 mm
  // passes, since 400 is below 420, while 300 by 430 mm is refused. The printable area is
  // measured, not the sheet.
  if ((width > kA3Short && height > kA3Long) || (width > kA3Long && height > kA3Short)) {
    ShowWarning(kA3Refusal);
    return false;
  }
  return true;
}

void CKivView::OnFilePrint() {
  QPrinter& printer = AppPrinter();
  if (IsWatchizuShown() && !CheckA3Limit(QtPrinterDevice(printer).Metrics())) return;
  // A hard copy prepared by the preview is used again, so the print matches what was previewed.
  // The flag is cleared at once, even if the dialog is then cancelled, and the next print captures
  // afresh.
  if (printSetting_.mode == 2 && !hardCopyReady_) hardCopy_ = ComposeHardCopy(CaptureScreen());
  hardCopyReady_ = false;
  QWidget* mainWindow = frame_ != nullptr ? static_cast<QWidget*>(frame_) : window();
  if (!RunPrintDialog(printer, PrintPageCount(), mainWindow)) {
    OnEndPrinting();
    return;
  }
  PrintDocument(printer);
}

void CKivView::OnFilePrintPreview() {
  QPrinter& printer = AppPrinter();
  if (IsWatchizuShown() && !CheckA3Limit(QtPrinterDevice(printer).Metrics())) return;
  PreparePrint();
  if (printSetting_.mode == 2) {
    // Taken once before the preview opens, so its repaints all show the same picture, and a print
    // started from it can use that picture too.
    hardCopy_ = ComposeHardCopy(CaptureScreen());
    hardCopyReady_ = true;
  }
  QWidget* mainWindow = frame_ != nullptr ? static_cast<QWidget*>(frame_) : window();
  // Every repaint of the preview draws the pages again; the index map collects each time,
  // and the end of the preview writes it.
  const std::string indexPath = indexMapPath_;
  RunPrintPreview(printer, [this, &indexPath](QPrinter& target) {
    // OnEndPrinting clears the member, so the local copy restores the path for each repaint and
    // for the final write, even if a job has ended in between.
    indexMapPath_ = indexPath;
    const PrinterMetrics metrics = QtPrinterDevice(target).Metrics();
    double pageCount = 1.0;
    int last = 1;
    if (printSetting_.mode == 1) {
      pageCount = ComputePageGrid(metrics, printSetting_.margins, printSetting_.scale, GetPrintExtent()).pages;
      last = static_cast<int>(std::clamp(pageCount, 1.0, static_cast<double>(INT_MAX)));
    }
    QPainter painter;
    // Unlike PrintDocument, this return does not end the job; that happens once, after the preview
    // closes. The preview also ignores any page range and draws from page 1 to the last.
    if (!painter.begin(&target)) return;
    for (int page = 1; page <= last; ++page) {
      if (page > 1) target.newPage();
      PrintPage(painter, metrics, page, pageCount);
    }
  }, mainWindow);
  indexMapPath_ = indexPath;
  OnEndPrinting();
}

// --- Screen hard copy ----------------------------------------------------------------------

QImage CKivView::CaptureScreen() {
  // The map is rendered anew into an image of the viewport's size, not copied from the screen. A
  // null image is returned as it is, and without a transform or a document the result is plain
  // white.
  QImage capture(viewport()->size(), QImage::Format_RGB32);
  const auto transform = GetTransform();
  if (capture.isNull()) return capture;
  capture.fill(Qt::white);
  if (!transform || doc_ == nullptr) return capture;
  const RECT client = LogicalClientRect();
  {
    // The Dc's scope ends before the second painter opens, because Qt allows only one active
    // painter on an image at a time.
    platform::Dc dc(&capture);
    // Moves the corner of the logical client rectangle to pixel 0, 0 of the image; with
    // client.left at 200, what lies at x 200 lands in the first column.
    dc.SetViewportOrigin(-client.left, -client.top);
    DrawMap(dc, *transform, client, client);
  }
  // The floating windows lie over the map as the user sees them; the scale bar never does,
  // the hard copy has its own.
  QPainter painter(&capture);
  const QPoint origin = viewport()->mapToGlobal(QPoint(0, 0));
  FurnitureRegistry& furniture = doc_->Furniture();
  // Listed bottom first, the reverse of printWindows_: the windows are painted in list order, so
  // the north arrow ends up on top.
  std::vector<CFloatingWnd*> windows;
  for (CFloatingWnd* w : furniture.leaderWindows) windows.push_back(w);
  for (CFloatingWnd* w : furniture.legendWindows) windows.push_back(w);
  for (CFloatingWnd* w : furniture.titleWindows) windows.push_back(w);
  if (furniture.thematicLegends) {
    for (CFloatingWnd* w : furniture.thematicLegends()) windows.push_back(w);
  }
  if (furniture.elevationLegends) {
    for (CFloatingWnd* w : furniture.elevationLegends()) windows.push_back(w);
  }
  windows.push_back(furniture.northArrowWindow);
  for (CFloatingWnd* w : windows) {
    if (IsWindowShown(w) == 0 || w->isMinimized() || w->Picture().isNull()) continue;
    // The frame is in global coordinates, so the viewport's origin is subtracted: a window at 500,
    // 300 over a viewport at 120, 80 is drawn at 380, 220. The picture is stretched to the frame's
    // size.
    const QRect place = w->frameGeometry().translated(-origin);
    painter.drawImage(place, w->Picture());
  }
  return capture;
}

QImage CKivView::ComposeHardCopy(const QImage& capture) {
  CornerTexts corners;
  const auto transform = GetTransform();
  if (transform) {
    VcCoord coord;
    coord.SetTransform(*transform);
    FRECT world{};
    coord.DeviceRectToWorld(LogicalClientRect(), world);
    // The corners run from the top left down and round to the top right, and corners is filled by
    // the same index, so the order must stay as it is.
    const FPOINT at[4] = {{world.xmin, world.ymax}, {world.xmin, world.ymin}, {world.xmax, world.ymin},
                          {world.xmax, world.ymax}};
    for (int i = 0; i < 4; ++i) {
      std::string text;
      // A corner whose coordinates cannot be formatted keeps its initial value, as do all four
      // when there is no transform.
      if (FormatCursorCoordinates(at[i], text)) corners[static_cast<std::size_t>(i)] = text;
    }
  }
  return ComposeHardCopyImage(capture, GetGroundResolution(), corners);
}
