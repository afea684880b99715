// The view's print commands: the print settings and the print range with their dialogs,
// printing and its preview through the program's printer, and the view's side of the print
// job.
#include "app/commands/PrintCommands.h"

#include <QPainter>
#include <QPrinter>
#include <QScrollBar>

#include <algorithm>
#include <string>
#include <vector>

#include "layers/BackgroundListManager.h"
#include "app/document/CKivDoc.h"
#include "app/document/LeaderWindows.h"
#include "app/view/CKivView.h"
#include "app/CMainFrame.h"
#include "common/DataKinds.h"
#include "draw/GyoDraw.h"
#include "furniture/HardCopy.h"
#include "furniture/PrintRange.h"
#include "furniture/ScaleBar.h"
#include "furniture/ui/AppPrinter.h"
#include "furniture/ui/CAzimuthDlg.h"
#include "furniture/ui/CFloatingWnd.h"
#include "furniture/ui/CLeadDlg.h"
#include "furniture/ui/CLegendDlg.h"
#include "raster/ui/CDemLegendDlg.h"
#include "thematic/ui/CGraphNameDlg.h"
#include "thematic/ui/CRankNameDlg.h"
#include "furniture/ui/CTitleDlg.h"
#include "furniture/ui/CPrintAreaDlg.h"
#include "furniture/ui/CPrintEnvDlg.h"
#include "furniture/ui/CScaleBarDlg.h"
#include "furniture/ui/FurnitureRegistry.h"
#include "furniture/ui/QtPrinterDevice.h"
#include "platform/Dc.h"
#include "tools/ToolTable.h"
#include "tools/VcTrack.h"

namespace {

// The tool that draws a new print range, and the pending operation it hands it to.
constexpr int kModeNewPrintRange = 45;

// --- The floating windows on the page --------------------------------------------------------

// A floating window on the page: the scale bar and the north arrow draw themselves at the
// page's resolution; titles, legends and leader windows print the picture they show.
class FloatingPageWindow : public PageWindow {
 public:
  FloatingPageWindow(CFloatingWnd& window, FurnitureRegistry& furniture) : window_(window), furniture_(furniture) {}
  // A minimised window, or one for which HasWindow() is false, is reported as not printable, even
  // though ShownPageWindows may have listed it.
  bool Printable() const override { return window_.HasWindow() && !window_.isMinimized(); }
  FRECT WorldRect() const override { return window_.worldRect; }
  int ScreenWidth() const override { return window_.width(); }
  // The first matching branch draws. The scale bar and the north arrow are recognised by asking
  // the registry for this very window, and only that answer justifies the static_cast that
  // follows; the other kinds are told apart by their type. A new kind of window needs a branch
  // before the last one, or it falls through to its plain picture, and with no picture or no
  // painter nothing is drawn.
  void DrawOnPage(platform::Dc& dc, const RECT& rect, const PageWindowScale& scale) override {
    if (furniture_.FindScaleBarWindow(&window_) != nullptr) {
      auto& bar = static_cast<CScaleBarDlg&>(window_);
      // A local copy goes to the drawing, so the page's scaling is worked out apart from the
      // setting the window holds.
      ScaleBarSetting setting = bar.Setting();
      DrawScaledScaleBar(dc, rect, setting, bar.BarMetres(), bar.DisplayFactor(), scale.magnification,
                         scale.metresPerDot, scale.dpi, scale.printScale);
    } else if (furniture_.FindNorthArrowWindow(&window_) != nullptr) {
      static_cast<CAzimuthDlg&>(window_).DrawScaled(dc, rect);
    } else if (auto* leader = qobject_cast<CLeadDlg*>(&window_)) {
      leader->DrawScaled(dc, rect, scale.magnification, scale.dpi);
    } else if (auto* legend = qobject_cast<CLegendDlg*>(&window_)) {
      legend->DrawScaled(dc, rect, scale.dpi, true);
    } else if (auto* relief = qobject_cast<CDemLegendDlg*>(&window_)) {
      relief->DrawScaled(dc, rect, scale.dpi, true);
    } else if (auto* classes = qobject_cast<CRankNameDlg*>(&window_)) {
      classes->DrawScaled(dc, rect, scale.dpi, true);
    } else if (auto* graphs = qobject_cast<CGraphNameDlg*>(&window_)) {
      graphs->DrawScaled(dc, rect, scale.dpi, true);
    } else if (auto* title = qobject_cast<CTitleDlg*>(&window_)) {
      title->DrawScaled(dc, rect, scale.dpi);
    } else if (!window_.Picture().isNull() && dc.Painter() != nullptr) {
      // The picture is stretched to the rectangle. The right and bottom edges of a RECT lie
      // outside it, so the width is the plain difference: left 10 and right 110 give 100 dots.
      dc.Painter()->drawImage(QRect(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top),
                              window_.Picture());
    }
  }

 private:
  CFloatingWnd& window_;
  FurnitureRegistry& furniture_;
};

// --- The view as the print job sees it -------------------------------------------------------

class ViewPrintSource : public PrintSource {
 public:
  // Only a reference is kept, so the view must outlive the print job's source.
  explicit ViewPrintSource(CKivView& view) : view_(view) {}

  // An empty result tells the job that there is no map to print. DrawMap and PrepareForPrint use
  // the document without testing it, so they may be called only while there is one.
  std::optional<VcTransform> GetTransform() const override {
    if (view_.GetDocument() == nullptr) return std::nullopt;
    return view_.GetTransform();
  }
  void GetViewExtent(FRECT& out) const override { view_.GetViewExtent(out); }
  double GetScaleDenominator() const override { return view_.GetScaleDenominator(); }
  // Without a track there is no resolution to give; the empty optional keeps that case apart from
  // a real number, and GeographicAspect answers the same way.
  std::optional<double> MetresPerDot(double y, double scaleX) const override {
    if (view_.Track() == nullptr) return std::nullopt;
    return view_.Track()->MetresPerPixel(y, scaleX);
  }
  std::optional<double> GeographicAspect(double y) const override {
    if (view_.Track() == nullptr) return std::nullopt;
    return view_.Track()->GeographicAspect(y);
  }
  void DrawMap(platform::Dc& dc, const VcTransform& transform, const RECT& map, const RECT& clip) override {
    // Page images and the range picture carry no tile attribution; a page drawn straight
    // onto the printer does.
    CKivDoc& doc = *view_.GetDocument();
    // The switch belongs to the document's composition, which the screen drawing shares, so it is
    // set just for this one drawing and cleared right after it. Left on, later drawings would lose
    // their attributions too.
    doc.Composition().SuppressAttributions(transform.outputMode != kOutputPrintPage);
    view_.DrawMap(dc, transform, map, clip);
    doc.Composition().SuppressAttributions(false);
  }
  // Places what depends on the transform and the rectangle: label anchors, place names, leader
  // anchors and the floating windows. It has to run with the same transform and rectangle as the
  // drawing that follows, or these would sit where another extent put them. The result says
  // whether the document can be printed opaque.
  bool PrepareForPrint(const VcTransform& transform, const RECT& rect) override {
    CKivDoc& doc = *view_.GetDocument();
    doc.PrepareLabelAnchors(transform, rect);
    view_.CoastlineMap().PlaceNames(transform, rect);
    const bool opaque = doc.CanPrintOpaque(transform, rect);
    doc.Leaders().UpdateLeaderAnchors(transform, rect);
    // Each shown floating window's place over the map.
    const QPoint scroll(view_.horizontalScrollBar()->value(), view_.verticalScrollBar()->value());
    // The viewport's corner in screen coordinates and the scroll position go along, because the
    // windows' own places are known on the screen and have to be related to the map.
    doc.Furniture().StoreFloatingWindowPlaces(view_.viewport()->mapToGlobal(QPoint(0, 0)), scroll, transform);
    return opaque;
  }
  std::vector<std::unique_ptr<PageWindow>> ShownPageWindows() override {
    // The shown printable windows, top of the stacking order first, as the page draws them
    // from the last to the first. Link menus are never printed.
    FurnitureRegistry& furniture = view_.GetDocument()->Furniture();
    std::vector<CFloatingWnd*> windows;
    // A window that turns up in more than one list is taken once; otherwise it would be drawn
    // twice on the page.
    auto take = [&](CFloatingWnd* w) {
      if (IsWindowShown(w) != 0 && std::find(windows.begin(), windows.end(), w) == windows.end()) windows.push_back(w);
    };
    take(furniture.scaleBarWindow);
    take(furniture.northArrowWindow);
    for (CFloatingWnd* w : furniture.titleWindows) take(w);
    for (CFloatingWnd* w : furniture.legendWindows) take(w);
    // The thematic and the elevation legends come from hooks that may be unset, so each hook is
    // tested before it is called; an unset one adds no windows.
    if (furniture.thematicLegends) {
      for (CFloatingWnd* w : furniture.thematicLegends()) take(w);
    }
    if (furniture.elevationLegends) {
      for (CFloatingWnd* w : furniture.elevationLegends()) take(w);
    }
    for (CFloatingWnd* w : furniture.leaderWindows) take(w);
    // Descending order puts the topmost window first: stack orders 1, 3, 2 become 3, 2, 1, and
    // drawing from the last to the first paints 1, 2, 3. The sort is stable, so windows of equal
    // order keep the order in which they were taken above.
    std::stable_sort(windows.begin(), windows.end(),
                     [](const CFloatingWnd* a, const CFloatingWnd* b) { return a->StackOrder() > b->StackOrder(); });
    std::vector<std::unique_ptr<PageWindow>> shown;
    // Each wrapper refers to its window and does not own it, so the list is good only while the
    // floating windows live.
    for (CFloatingWnd* w : windows) shown.push_back(std::make_unique<FloatingPageWindow>(*w, furniture));
    return shown;
  }
  // Makes the screen's layer image count as out of date. Like DrawLeaderLines, it does nothing
  // without a document.
  void MarkCompositionStale() override {
    if (CKivDoc* doc = view_.GetDocument()) doc->SetLayerImageStale();
  }
  void DrawLeaderLines(platform::Dc& dc, const VcTransform& transform, const RECT& pageMap) override {
    if (CKivDoc* doc = view_.GetDocument()) doc->Leaders().DrawLeaderLinesScaled(dc, transform, pageMap);
  }

 private:
  CKivView& view_;
};

// --- The commands --------------------------------------------------------------------------

void RunPrintSettings(CKivView& view) {
  PrintJob& job = view.Printing();
  // repaint() paints at once, where update() would only queue the work, so the view is up to date
  // before its picture is taken. Both pictures are made before the dialog opens, since the dialog
  // shows them.
  view.viewport()->repaint();
  job.PreparePrint();
  const QImage screen = view.SnapshotClient();
  // The scale bar is left out of the capture because the composed sheet draws a bar of its own;
  // with both, the sheet would show two.
  job.SetHardCopyPicture(ComposeHardCopy(view, CaptureScreen(view, ScaleBarInCapture::kLeftOut)));
  QWidget* mainWindow = MainWindowOf(view);
  CPrintEnvDlg dialog(job.GetPrintSetting(), AppPrinterDevice(), job.GetPrintExtent(), job.PrintRangePicture(screen),
                      job.HardCopyPicture(), mainWindow);
  dialog.setIndexMapPath = [&job](const std::string& path) { job.SetIndexMapPath(path); };
  int endCommand = 0;
  // Printer setup runs at once over the open dialog. Another command is only noted, the last one
  // sent winning, and 0 means that none was sent. The local is captured by reference, which holds
  // because exec() returns only after the dialog has closed.
  dialog.sendCommand = [&endCommand, mainWindow](int command) {
    if (command == CPrintEnvDlg::kPrinterSetupCommand) {
      RunPrinterSetup(mainWindow);
    } else {
      endCommand = command;
    }
  };
  dialog.exec();
  // Printing and the preview run after the dialog has closed.
  if (endCommand != 0 && view.Frame() != nullptr) view.Frame()->Router().Execute(endCommand);
}

// The range one printed page covers at the new-range scale and margins, centred on the
// view; nothing without a printer.
void SetPrintRangeFromPaper(CKivView& view) {
  FRECT shown{};
  view.GetViewExtent(shown);
  // The middle of the extent on each axis: xmin 100 and xmax 300 give x 200.
  const FPOINT centre{(shown.xmin + shown.xmax) / 2, (shown.ymin + shown.ymax) / 2};
  // The choice is read from the job at each call, so applying again from the open dialog uses the
  // scale and margins as they stand then.
  const PrintJob::NewRangeChoice& choice = view.Printing().NewRange();
  const auto range = PrintRangeFromPaper(AppPrinterDevice(), choice.margins, choice.scale, centre);
  if (!range) return;
  // The first argument is the shown flag, as in RunPrintRange, so a range made from the paper is
  // also turned on.
  view.PrintRange().SetPrintRange(true, *range);
  view.RedrawAll();
}

void RunPrintRange(CKivView& view) {
  QWidget* mainWindow = MainWindowOf(view);
  PrintJob& job = view.Printing();
  // A reference, not a copy: the dialog edits the job's own setting, and rangeChanged then carries
  // the flag and the range over to the view. The callbacks refer to locals of this function, which
  // live until exec() returns.
  PrintSetting& setting = job.GetPrintSetting();
  CPrintAreaDlg dialog(setting, job.NewRange().method, mainWindow);
  dialog.rangeChanged = [&view, &setting] {
    view.PrintRange().SetPrintRange(setting.rangeShown != 0, setting.range);
    view.RedrawAll();
  };
  dialog.startRectTool = [&view] { StartPrintRangeTool(view); };
  dialog.startMoveTool = [&view] { StartPrintMoveTool(view); };
  // The paper dialog stands over the range dialog. The range itself is set by apply, while the
  // returned value only tells the range dialog whether the paper dialog was accepted.
  dialog.newFromPaper = [&view, &job, &dialog, mainWindow] {
    CPrintAreaNewDlg2 paper(AppPrinterDevice(), job.NewRange().scale, job.NewRange().margins, &dialog);
    paper.printerSetup = [mainWindow] { RunPrinterSetup(mainWindow); };
    paper.apply = [&view] { SetPrintRangeFromPaper(view); };
    return paper.exec() == QDialog::Accepted;
  };
  dialog.exec();
}

// Checks the size limit, makes sure of the hard copy picture, asks through the print dialog and
// then prints. The picture has to be ready before the dialog, because the page count is asked of
// the job at that point.
void RunPrint(CKivView& view) {
  PrintJob& job = view.Printing();
  QPrinter& printer = AppPrinter();
  // The limit is checked only while map-viewer images lie in the window, and a failed check ends
  // the command before anything is captured or changed.
  if (IsWatchizuShown(view) && !job.CheckA3Limit(QtPrinterDevice(printer).Metrics())) return;
  // Mode 2 prints the hard copy picture. When the preview has just made one, it is used again, so
  // that the print shows what the preview showed.
  if (job.GetPrintSetting().mode == 2 && !job.HardCopyFromPreview()) {
    job.SetHardCopyPicture(ComposeHardCopy(view, CaptureScreen(view, ScaleBarInCapture::kLeftOut)));
  }
  // The mark serves one print only. It is cleared before the dialog, so even after a cancelled
  // print the next one captures the window afresh.
  job.SetHardCopyFromPreview(false);
  if (!RunPrintDialog(printer, job.PrintPageCount(AppPrinterDevice()), MainWindowOf(view))) {
    // A cancelled print never reaches PrintDocument, so the job is closed here.
    job.OnEndPrinting();
    return;
  }
  // The device is wrapped anew after the dialog, so the metrics are those of the printer as it was
  // set there. QPrinter gives 0 for both page numbers when no range is set.
  job.PrintDocument(printer, QtPrinterDevice(printer).Metrics(), printer.fromPage(), printer.toPage());
}

void RunPreview(CKivView& view) {
  PrintJob& job = view.Printing();
  QPrinter& printer = AppPrinter();
  if (IsWatchizuShown(view) && !job.CheckA3Limit(QtPrinterDevice(printer).Metrics())) return;
  // Unlike RunPrint, the preview prepares the job itself before it captures anything.
  job.PreparePrint();
  if (job.GetPrintSetting().mode == 2) {
    job.SetHardCopyPicture(ComposeHardCopy(view, CaptureScreen(view, ScaleBarInCapture::kLeftOut)));
    // Tells a following RunPrint that the picture in the job is the one previewed and need not be
    // captured again.
    job.SetHardCopyFromPreview(true);
  }
  // Every repaint of the preview draws the pages again; the index map collects each time,
  // and the end of the preview writes it.
  const std::string indexPath = job.IndexMapPath();
  RunPrintPreview(printer, [&job, &indexPath](QPrinter& target) {
    // The saved path is put back before every pass, so each repaint starts from the same path,
    // whatever the last pass left in the job.
    job.SetIndexMapPath(indexPath);
    job.DrawPreviewPages(target, QtPrinterDevice(target).Metrics());
  }, MainWindowOf(view));
  // The path is restored once more because OnEndPrinting works with the path the job holds at that
  // moment.
  job.SetIndexMapPath(indexPath);
  job.OnEndPrinting();
}

}  // namespace

QWidget* MainWindowOf(CKivView& view) {
  return view.Frame() != nullptr ? static_cast<QWidget*>(view.Frame()) : view.window();
}

// The handlers capture the view by reference, so the table must not be used after the view is
// gone.
ViewCommands PrintCommands(CKivView& view) {
  return {
      {viewcmd::kPrintSettingsCommand, [&view] { RunPrintSettings(view); }, {}},
      {viewcmd::kPrintRangeCommand, [&view] { RunPrintRange(view); }, {}},
      {viewcmd::kPrintCommand, [&view] { RunPrint(view); }, {}},
      {viewcmd::kPrintPreviewCommand, [&view] { RunPreview(view); }, {}},
  };
}

std::unique_ptr<PrintSource> MakeViewPrintSource(CKivView& view) { return std::make_unique<ViewPrintSource>(view); }

void StartPrintRangeTool(ViewCommandHost& view) {
  view.StartTool(kModeNewPrintRange, tool::kSetRect, "マウスドラッグで、印刷する範囲を指定します。");
}

// Passes 0 where StartPrintRangeTool passes its mode, since no new rectangle is to be handed over
// here.
void StartPrintMoveTool(ViewCommandHost& view) {
  view.StartTool(0, tool::kPrintMove, "印刷範囲を移動・変更します。");
}

// The cheap tests come first: without a document, with the image background switched off or
// without an image list the answer is false, and no extents are compared.
bool IsWatchizuShown(const CKivView& view) {
  const CKivDoc* doc = view.GetDocument();
  if (doc == nullptr || !doc->DisplaySetting().IsBackgroundShown(kDataKindMapViewerImages)) return false;
  const LayerList* images = BackgroundListOf(*doc, kDataKindMapViewerImages);
  if (images == nullptr) return false;
  FRECT shown{};
  view.GetViewExtent(shown);
  for (const auto& image : *images) {
    const FRECT& e = image->Extent();
    // Two boxes overlap when they overlap on both axes. The comparisons include the edges, so an
    // image from x 100 to 200 counts for a view from 0 to 100. One such image is enough.
    if (e.xmax >= shown.xmin && e.xmin <= shown.xmax && e.ymax >= shown.ymin && e.ymin <= shown.ymax) return true;
  }
  return false;
}

// --- Screen hard copy ----------------------------------------------------------------------

QImage CaptureScreen(CKivView& view, ScaleBarInCapture scaleBar) {
  QImage capture(view.viewport()->size(), QImage::Format_RGB32);
  const auto transform = view.GetTransform();
  // A viewport without area gives a null image, which cannot be painted on; it is returned as it
  // is.
  if (capture.isNull()) return capture;
  // A new QImage holds undefined pixels. The white also is the whole result when there is no
  // transform or no document.
  capture.fill(Qt::white);
  CKivDoc* doc = view.GetDocument();
  if (!transform || doc == nullptr) return capture;
  const RECT client = view.LogicalClientRect();
  {
    // The inner block ends this drawing context before the QPainter below opens on the same image,
    // as Qt allows one active painter on a device.
    platform::Dc dc(&capture);
    // Moves the logical client corner to pixel 0, 0: with client.left at 200, map x 200 lands in
    // the first column.
    dc.SetViewportOrigin(-client.left, -client.top);
    view.DrawMap(dc, *transform, client, client);
    // The leader lines lie over the map as on the screen.
    doc->Leaders().DrawAllLeaderLines(&dc);
  }
  // The floating windows lie over the map as the user sees them.
  QPainter painter(&capture);
  const QPoint origin = view.viewport()->mapToGlobal(QPoint(0, 0));
  FurnitureRegistry& furniture = doc->Furniture();
  // Windows are painted in the order they are listed, so a later one covers an earlier one: leader
  // windows lie lowest, and the scale bar, when asked for, on top.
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
  if (scaleBar == ScaleBarInCapture::kShown) windows.push_back(furniture.scaleBarWindow);
  for (CFloatingWnd* w : windows) {
    if (IsWindowShown(w) == 0 || w->isMinimized() || w->ShownPicture().isNull()) continue;
    // Turns the place on the screen into a place in the capture: with the viewport's corner at
    // 500, 300, a window at 650, 420 is drawn at 150, 120.
    const QRect place = w->frameGeometry().translated(-origin);
    painter.drawImage(place, w->ShownPicture());
  }
  return capture;
}

QImage ComposeHardCopy(const CKivView& view, const QImage& capture) {
  CornerTexts corners;
  // The corner coordinates come from the view as it is now, not from the capture, so the view must
  // not move between the two or the texts would belong to another extent.
  const auto transform = view.GetTransform();
  if (transform) {
    VcCoord coord;
    coord.SetTransform(*transform);
    FRECT world{};
    coord.DeviceRectToWorld(view.LogicalClientRect(), world);
    // The order is fixed, as the index is also the place in the corner texts: xmin with ymax, then
    // xmin with ymin, xmax with ymin, and xmax with ymax. A corner whose coordinates cannot be
    // formatted keeps its default text, and so do all four without a transform.
    const FPOINT at[4] = {{world.xmin, world.ymax}, {world.xmin, world.ymin}, {world.xmax, world.ymin},
                          {world.xmax, world.ymax}};
    for (int i = 0; i < 4; ++i) {
      std::string text;
      if (view.FormatCursorCoordinates(at[i], text)) corners[static_cast<std::size_t>(i)] = text;
    }
  }
  return ComposeHardCopyImage(capture, view.GetGroundResolution(), corners);
}
