/*
 * Lays the map, leader lines, floating windows and neat line over one another, in that order, on
 * printed pages, preview pages and images. PreparePrint has to come first: it fills opaque_, which
 * chooses between direct and banded map drawing on pages, and windows_, which PrintFurniture
 * walks. PrintPage lays out one page for the print mode and then either calls DrawPage or places
 * the stored hard copy; PrintDocument and DrawPreviewPages loop over it. While an index map path
 * is set, the frames of pages printed by scale gather in indexFrames_ until OnEndPrinting writes
 * and clears them.
 */
#include "furniture/PrintJob.h"

#include <QPagedPaintDevice>
#include <QPainter>

#include <algorithm>
#include <climits>
#include <cmath>

#include "common/MapScale.h"
#include "common/Messages.h"
#include "common/Numbers.h"
#include "common/WebMercator.h"
#include "furniture/PageLayout.h"
#include "furniture/PrintPages.h"
#include "platform/Dc.h"
#include "platform/LogFont.h"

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

// Rectangles that do not meet give an empty one, never a negative size: spans 0 to 100 and 150 to
// 200 give left 150 and right 100, and right is then raised to 150.
RECT Intersect(const RECT& a, const RECT& b) {
  RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
         std::min(a.bottom, b.bottom)};
  if (r.right < r.left) r.right = r.left;
  if (r.bottom < r.top) r.bottom = r.top;
  return r;
}

QRect ToQRect(const RECT& r) { return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top); }

// The page rectangle of a world rectangle and the magnification of a window drawn there:
// its width on the page over its width on the screen.
double MapWindowToPage(int screenWidth, const VcTransform& t, const FRECT& world, RECT& out) {
  out.left = RoundToInt(t.scaleX * world.xmin + t.offsetX);
  out.right = RoundToInt(t.scaleX * world.xmax + t.offsetX);
  out.top = RoundToInt(t.offsetY - t.scaleY * world.ymax);
  out.bottom = RoundToInt(t.offsetY - t.scaleY * world.ymin);
  return screenWidth > 0 ? static_cast<double>(out.right - out.left) / screenWidth : 1.0;
}

int ClampedRound(double v) {
  // Written as a negation so that NaN gives 0 too, along with zero and negative sizes; the cap
  // below keeps the cast within int.
  if (!(v > 0)) return 0;
  return static_cast<int>(std::min(std::llround(v), static_cast<long long>(INT_MAX)));
}

// Pixels per display unit across and down at 1:scale and dpi for the middle of extent.
void PixelsPerUnit(const FRECT& extent, double scale, int dpi, bool mercator, double& px, double& py) {
  const double centreY = (extent.ymin + extent.ymax) / 2;
  const double latitude = ClampMercatorLat(mercator ? MercatorYToLat(centreY) : centreY);
  px = 0.0;
  py = 0.0;
  ScaleToPixelsPerUnit(latitude, scale, dpi, mercator, px, py);
}

}  // namespace

bool PrintJob::WebMercator() const {
  const std::optional<VcTransform> transform = source_.GetTransform();
  return transform && transform->webMercator;
}

bool PrintJob::HasPrintRange() const {
  const FRECT& r = setting_.range;
  return r.xmax - r.xmin > 0.0 && r.ymax - r.ymin > 0.0;
}

FRECT PrintJob::GetPrintExtent() const {
  if (HasPrintRange()) return setting_.range;
  FRECT visible{};
  source_.GetViewExtent(visible);
  return visible;
}

// --- Preparation ---------------------------------------------------------------------------

void PrintJob::PreparePrint() {
  const auto transform = source_.GetTransform();
  if (!transform) return;
  VcCoord coord;
  coord.SetTransform(*transform);
  RECT rect{};
  coord.WorldRectToDevice(GetPrintExtent(), rect);
  // The windows are asked for after PrepareForPrint because that call stores the places they are
  // drawn at. Without a transform neither member changes.
  opaque_ = source_.PrepareForPrint(*transform, rect);
  windows_ = source_.ShownPageWindows();
}

QImage PrintJob::PrintRangePicture(const QImage& screen) {
  // The map of the print range drawn at the window's scale, whether the window shows it or
  // not; without a range, the window as it shows the map.
  const auto transform = source_.GetTransform();
  if (!HasPrintRange() || !transform) return screen;
  VcCoord coord;
  coord.SetTransform(*transform);
  RECT range{};
  if (!coord.WorldRectToDevice(setting_.range, range)) return screen;
  const long long w = static_cast<long long>(range.right) - range.left;
  const long long h = static_cast<long long>(range.bottom) - range.top;
  if (w <= 0 || h <= 0 || w * h > kMaxRangePicturePixels) return screen;
  QImage picture(static_cast<int>(w), static_cast<int>(h), QImage::Format_RGB32);
  if (picture.isNull()) return screen;
  picture.fill(Qt::white);
  VcTransform t = *transform;
  // Moves the origin to the range's corner: with range.left at 300, a point the window shows at x
  // 300 lands on column 0 of the picture.
  t.offsetX -= range.left;
  t.offsetY -= range.top;
  const RECT area{0, 0, static_cast<int>(w), static_cast<int>(h)};
  {
    platform::Dc dc(&picture);
    source_.DrawMap(dc, t, area, area);
    source_.DrawLeaderLines(dc, t, area);
    PrintFurniture(dc, t);
    DrawPageFrame(dc, area, t.dpi);
  }
  // The window's own composition is made again at its next paint.
  source_.MarkCompositionStale();
  return picture;
}

// --- One page ------------------------------------------------------------------------------

bool PrintJob::DrawMapOnPage(platform::Dc& dc, const VcTransform& transform, const RECT& map) {
  if (transform.outputMode == kOutputPrintPage) {
    // The clip passed is the whole map even when the page shows a piece of it; the painter's clip
    // rectangle set in DrawPage keeps the output to this page.
    source_.DrawMap(dc, transform, map, map);
    return true;
  }
  // Only the bands of the part of the map this page shows are drawn.
  const RECT region = Intersect(map, pageClip_);
  return ComposeInBands(dc, region, kScreenBitsPerPixel, [&](platform::Dc& band, const RECT& bandRect) {
    // The transform and the full map rectangle stay the same for every band and only the clip
    // changes, so positions on the map do not depend on the band.
    source_.DrawMap(band, transform, map, bandRect);
    if (bandDrawn_) bandDrawn_();
  });
}

void PrintJob::PrintFurniture(platform::Dc& dc, const VcTransform& transform) {
  const FRECT extent = GetPrintExtent();
  const double centreY = (extent.ymin + extent.ymax) / 2;
  PageWindowScale scale;
  scale.metresPerDot = source_.MetresPerDot(centreY, transform.scaleX).value_or(0.0);
  scale.dpi = transform.dpi;
  // windows_ lists the top window first, so it is walked backwards to let upper windows cover
  // lower ones.
  for (auto it = windows_.rbegin(); it != windows_.rend(); ++it) {
    PageWindow& window = **it;
    if (!window.Printable()) continue;
    RECT rect{};
    scale.magnification = MapWindowToPage(window.ScreenWidth(), transform, window.WorldRect(), rect);
    scale.printScale = setting_.scale;
    window.DrawOnPage(dc, rect, scale);
  }
}

void PrintJob::DrawPageFrame(platform::Dc& dc, const RECT& rect, int dpi) {
  dc.SaveDC();
  // Integer division: 600 dpi gives 5 dots, while 96 dpi gives 0, which is raised to 1. The null
  // brush keeps the map inside the frame from being painted over.
  dc.SelectPen(platform::Pen{platform::kPenSolid, std::max(1, dpi / kFrameDotsPerPen), 0, {}});
  dc.SelectBrush(platform::Brush{platform::BrushKind::Null, 0, 0, nullptr});
  dc.Rectangle(rect.left, rect.top, rect.right, rect.bottom);
  dc.RestoreDC();
}

void PrintJob::DrawPage(QPainter& painter, const VcTransform& transform, const RECT& map, const RECT& clip) {
  // Stored before drawing because DrawMapOnPage cuts its bands to pageClip_; pageMapRect_ stays
  // after the page for GetPrintMagnification.
  pageMapRect_ = map;
  pageClip_ = clip;
  painter.save();
  painter.setClipRect(ToQRect(clip));
  {
    platform::Dc dc(&painter);
    DrawMapOnPage(dc, transform, map);
    source_.DrawLeaderLines(dc, transform, map);
    PrintFurniture(dc, transform);
    // The frame goes round the whole map, not the clip, so a page of a larger grid shows just the
    // border edges that fall within its piece.
    DrawPageFrame(dc, map, transform.dpi);
  }
  painter.restore();
}

double PrintJob::GetPrintMagnification() const {
  const auto transform = source_.GetTransform();
  if (!transform) return 1.0;
  VcCoord coord;
  coord.SetTransform(*transform);
  RECT onScreen{};
  coord.WorldRectToDevice(GetPrintExtent(), onScreen);
  const int width = onScreen.right - onScreen.left;
  // A map 4800 dots wide from an extent 800 pixels wide on screen gives 6. The map is the last one
  // DrawPage was given, which in a print by scale spans all the pages.
  return width > 0 ? static_cast<double>(pageMapRect_.right - pageMapRect_.left) / width : 1.0;
}

// --- The three print modes ------------------------------------------------------------------

void PrintJob::PrintPage(QPainter& painter, const PrinterMetrics& m, int page, double pageCount) {
  const FRECT extent = GetPrintExtent();
  const DeviceMargins margins = MarginsToDevice(m, setting_.margins);
  const int outputMode = opaque_ ? kOutputPrintPage : kOutputPrint;
  const double centreY = (extent.ymin + extent.ymax) / 2;
  // Mode 2 bypasses DrawPage, so no windows or neat line are added, and an empty picture leaves
  // the page blank.
  if (setting_.mode == 2) {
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
  if (setting_.mode == 0) {
    const double aspect = source_.GeographicAspect(centreY).value_or(1.0);
    PagePlacement p = LayoutOnePage(m.printableWidth, m.printableHeight, margins, extent, aspect);
    if (p.map.right <= p.map.left) return;
    p.transform.outputMode = outputMode;
    p.transform.dpi = m.dpi;
    p.transform.scaleDenominator = source_.GetScaleDenominator();
    p.transform.webMercator = WebMercator();
    if (const auto metres = source_.MetresPerDot(centreY, p.transform.scaleX)) {
      // Metres per dot become ground millimetres, then inches, and times dpi the scale's
      // denominator: 1.058333 m at 600 dpi gives 25000. It is set before DrawPage because
      // PrintFurniture hands setting_.scale to the windows.
      setting_.scale = RoundToInt(*metres * 1000.0 / kMillimetresPerInch * m.dpi);
    }
    DrawPage(painter, p.transform, p.map, p.clip);
    return;
  }
  const PageGrid grid = ComputePageGrid(m, setting_.margins, setting_.scale, extent);
  PagePlacement p = LayoutByScale(grid, margins, m.printableWidth, m.printableHeight, page);
  p.transform.outputMode = outputMode;
  p.transform.dpi = m.dpi;
  p.transform.scaleDenominator = source_.GetScaleDenominator();
  p.transform.webMercator = WebMercator();
  if (!indexMapPath_.empty() && p.transform.scaleX != 0.0 && p.transform.scaleY != 0.0) {
    const VcTransform& t = p.transform;
    // Inverts the page transform to turn the clip's edges back into world units; y is flipped, so
    // clip.bottom gives the lower y. With offsetX -1000 and scaleX 0.5, a left edge at dot 0 is
    // world x 2000.
    FRECT frame{(p.clip.left - t.offsetX) / t.scaleX, -(p.clip.bottom - t.offsetY) / t.scaleY,
                (p.clip.right - t.offsetX) / t.scaleX, -(p.clip.top - t.offsetY) / t.scaleY};
    // The input is a copy because frame is also the output and must not change while it is still
    // being read.
    if (WebMercator()) MercatorRectToLonLat(FRECT(frame), frame);
    indexFrames_.push_back(frame);
  }
  DrawPage(painter, p.transform, p.map, p.clip);
  if (setting_.pageNumbers == 1) {
    // Runs after DrawPage has restored the painter, so the map's clip does not cut the number off
    // and it may stand in the margin.
    platform::Dc dc(&painter);
    platform::LogFont font;
    font.height = -(m.dpi * kPageNumberPixels / 96);
    font.weight = 400;
    font.charSet = 128;
    font.faceName = kPageNumberFace;
    dc.SelectFont(font);
    dc.SetTextColour(0);
    dc.SetBackgroundColour(0xFFFFFF);
    dc.SetBackgroundOpaque(true);
    const std::string text = PageNumberText(page, pageCount);
    const platform::TextSize size = dc.GetTextExtent(text);
    dc.TextOut((m.printableWidth - size.cx) / 2, m.printableHeight - RoundToInt(kPageNumberLift * size.cy), text);
    dc.SetBackgroundOpaque(false);
  }
}

int PrintJob::PrintPageCount(const PrinterDevice& printer) const {
  if (setting_.mode != 1) return 1;
  const double count = CountPrintPages(printer, setting_.margins, setting_.scale, GetPrintExtent());
  // A scale of 0 counts as 0 pages and is raised to 1 here; the upper bound keeps the cast within
  // int.
  return static_cast<int>(std::clamp(count, 1.0, static_cast<double>(INT_MAX)));
}

int PrintJob::LastPage(const PrinterMetrics& metrics, double& pageCount) const {
  pageCount = 1.0;
  if (setting_.mode != 1) return 1;
  pageCount = ComputePageGrid(metrics, setting_.margins, setting_.scale, GetPrintExtent()).pages;
  return static_cast<int>(std::clamp(pageCount, 1.0, static_cast<double>(INT_MAX)));
}

bool PrintJob::PrintDocument(QPagedPaintDevice& device, const PrinterMetrics& metrics, int fromPage, int toPage) {
  double pageCount = 1.0;
  int last = LastPage(metrics, pageCount);
  int first = 1;
  // Requests are pulled into the pages that exist: of 10 pages, 4 to 20 prints 4 to 10, 12 onwards
  // prints page 10 alone, and 5 to 3 prints page 5 alone.
  if (fromPage > 0) first = std::min(fromPage, last);
  if (toPage > 0) last = std::max(first, std::min(toPage, last));
  QPainter painter;
  if (metrics.dpi <= 0 || !painter.begin(&device)) {
    // Ending here as well drops the index map path, so that it does not carry over to the next
    // print.
    OnEndPrinting();
    return false;
  }
  for (int page = first; page <= last; ++page) {
    // The painter starts on the device's first page, so a new one is asked for only between pages;
    // a call after the last would add a blank sheet.
    if (page > first) device.newPage();
    PrintPage(painter, metrics, page, pageCount);
  }
  painter.end();
  OnEndPrinting();
  return true;
}

void PrintJob::DrawPreviewPages(QPagedPaintDevice& device, const PrinterMetrics& metrics) {
  double pageCount = 1.0;
  const int last = LastPage(metrics, pageCount);
  QPainter painter;
  if (!painter.begin(&device)) return;
  for (int page = 1; page <= last; ++page) {
    if (page > 1) device.newPage();
    PrintPage(painter, metrics, page, pageCount);
  }
}

void PrintJob::OnEndPrinting() {
  if (!indexMapPath_.empty() && !indexFrames_.empty()) {
    // A file that cannot be written is skipped without a message.
    WriteIndexMap(indexMapPath_, indexFrames_);
  }
  // Cleared whether or not a file was written, so a second call does nothing.
  indexMapPath_.clear();
  indexFrames_.clear();
}

bool PrintJob::CheckA3Limit(const PrinterMetrics& m) const {
  // Without a resolution the size cannot be read; nothing is printed then either.
  if (m.dpi <= 0) return true;
  const double width = m.printableWidth * kMillimetresPerInch / m.dpi;
  const double height = m.printableHeight * kMillimetresPerInch / m.dpi;
  // Both sides have to pass their limit, in either orientation: 300 x 430 mm is refused, while
  // exactly 297 x 420 and a long 250 x 1000 strip are let through.
  if ((width > kA3Short && height > kA3Long) || (width > kA3Long && height > kA3Short)) {
    ShowWarning(kA3Refusal);
    return false;
  }
  return true;
}

// --- The print image ------------------------------------------------------------------------

void PrintJob::GetPrintImageSize(double scale, int dpi, int& width, int& height) const {
  const FRECT extent = GetPrintExtent();
  double px = 0.0;
  double py = 0.0;
  // RenderPrintImage repeats this calculation, and the two have to stay in step or the map drawn
  // would not match the size given here.
  PixelsPerUnit(extent, scale, dpi, WebMercator(), px, py);
  width = ClampedRound(px * (extent.xmax - extent.xmin));
  height = ClampedRound(py * (extent.ymax - extent.ymin));
}

void PrintJob::RenderPrintImage(QPainter& painter, double scale, int dpi) {
  const FRECT extent = GetPrintExtent();
  const double centreY = (extent.ymin + extent.ymax) / 2;
  double px = 0.0;
  double py = 0.0;
  PixelsPerUnit(extent, scale, dpi, WebMercator(), px, py);
  const int w = ClampedRound(px * (extent.xmax - extent.xmin));
  const int h = ClampedRound(py * (extent.ymax - extent.ymin));
  VcTransform t;
  t.scaleX = px;
  t.scaleY = py;
  t.offsetX = -px * extent.xmin;
  t.offsetY = py * extent.ymax;
  t.scaleDenominator = source_.GetScaleDenominator();
  t.webMercator = WebMercator();
  t.outputMode = kOutputPrint;
  t.dpi = dpi;
  if (const auto metres = source_.MetresPerDot(centreY, px)) {
    // Overwrites the print scale with the one px gives at the extent's centre, before DrawPage
    // passes it on to the windows.
    setting_.scale = RoundToInt(*metres * 1000.0 / kMillimetresPerInch * dpi);
  }
  const RECT map{0, 0, w, h};
  DrawPage(painter, t, map, map);
}
