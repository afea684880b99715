// The view's print settings and the command that opens them.
#include <QImage>

#include <algorithm>
#include <QScrollBar>

#include "app/CKivApp.h"
#include "app/CKivDoc.h"
#include "app/CKivView.h"
#include "app/CMainFrame.h"
#include "platform/Dc.h"
#include "furniture/ui/AppPrinter.h"
#include "furniture/PrintRange.h"
#include "furniture/ui/CPrintAreaDlg.h"
#include "furniture/ui/CPrintEnvDlg.h"

void CKivView::MapPrintCommands() {
  MapCommand(kPrintSettingsCommand, [this] { OnPrintSettings(); });
  MapCommand(kPrintRangeCommand, [this] { OnPrintRange(); });
  MapPageCommands();
}

// Both sides must be greater than zero, so a zeroed range or one collapsed to a line counts as no
// range. rangeShown is not consulted: a range that is set but hidden still counts here.
bool CKivView::HasPrintRange() const {
  const FRECT& r = printSetting_.range;
  return r.xmax - r.xmin > 0.0 && r.ymax - r.ymin > 0.0;
}

FRECT CKivView::GetPrintExtent() const {
  if (HasPrintRange()) return printSetting_.range;
  FRECT visible{};
  GetViewExtent(visible);
  return visible;
}

QImage CKivView::PrintRangePicture(const QImage& screen) {
  // The map of the print range drawn at the window's scale, whether the window shows it or
  // not; without a range, the window as it shows the map.
  const auto transform = GetTransform();
  // The window picture is also what the caller gets at each failure below: a range that cannot be
  // converted, an empty or too large one, or an image that cannot be allocated.
  if (!HasPrintRange() || !transform || doc_ == nullptr) return screen;
  VcCoord coord;
  coord.SetTransform(*transform);
  RECT range{};
  if (!coord.WorldRectToDevice(printSetting_.range, range)) return screen;
  // The sides are widened before the subtraction and the product is taken in 64 bits. At a large
  // scale a range of 100000 by 100000 pixels is 10^10, which would overflow an int and could slip
  // past the size limit.
  const long long w = static_cast<long long>(range.right) - range.left;
  const long long h = static_cast<long long>(range.bottom) - range.top;
  if (w <= 0 || h <= 0 || w * h > kMaxRangePicturePixels) return screen;
  QImage picture(static_cast<int>(w), static_cast<int>(h), QImage::Format_RGB32);
  if (picture.isNull()) return screen;
  picture.fill(Qt::white);
  VcTransform t = *transform;
  // Moves the device origin to the top left corner of the range: what the window would draw at x =
  // range.left lands at x = 0 of the picture. The scale stays that of the window.
  t.offsetX -= range.left;
  t.offsetY -= range.top;
  const RECT area{0, 0, static_cast<int>(w), static_cast<int>(h)};
  {
    platform::Dc dc(&picture);
    DrawMap(dc, t, area, area);
    PrintFurniture(dc, t);
    DrawPageFrame(dc, area, t.dpi);
  }
  // The window's own composition is made again at its next paint.
  doc_->SetLayerImageStale();
  return picture;
}

void CKivView::OnPrintSettings() {
  // repaint() draws at once, where update() would only queue the paint, so both pictures below
  // show the current map. They must be taken before the dialog opens.
  viewport()->repaint();
  PreparePrint();
  const QImage screen = SnapshotClient();
  hardCopy_ = ComposeHardCopy(CaptureScreen());
  QWidget* mainWindow = frame_ != nullptr ? static_cast<QWidget*>(frame_) : window();
  CPrintEnvDlg dialog(printSetting_, AppPrinterDevice(), GetPrintExtent(), PrintRangePicture(screen),
                      hardCopy_, mainWindow);
  dialog.setIndexMapPath = [this](const std::string& path) { indexMapPath_ = path; };
  int endCommand = 0;
  // Printer setup runs while the dialog is still open. Another command is only noted, the last one
  // winning, and 0 means that none was sent. Capturing the local by reference is sound because
  // exec() returns before it goes out of scope.
  dialog.sendCommand = [&endCommand, mainWindow](int command) {
    if (command == CPrintEnvDlg::kPrinterSetupCommand) {
      RunPrinterSetup(mainWindow);
    } else {
      endCommand = command;
    }
  };
  dialog.exec();
  // Printing and the preview run after the dialog has closed.
  if (endCommand != 0 && frame_ != nullptr) frame_->Router().Execute(endCommand);
}

// The corners may come in either order: (5,1) and (2,4) give x from 2 to 5 and y from 1 to 4.
void CKivView::SetPrintRangeFromCorners(const FPOINT& a, const FPOINT& b) {
  SetPrintRange(true, FRECT{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)});
  RedrawAll();
}

// Centres the new range on the middle of the visible map. If no range can be made from the paper,
// the present one stays and nothing is redrawn.
void CKivView::SetPrintRangeFromPaper() {
  FRECT view{};
  GetViewExtent(view);
  const FPOINT centre{(view.xmin + view.xmax) / 2, (view.ymin + view.ymax) / 2};
  const auto range = PrintRangeFromPaper(AppPrinterDevice(), newRangeMargins_, newRangeScale_, centre);
  if (!range) return;
  SetPrintRange(true, *range);
  RedrawAll();
}

void CKivView::OnPrintRange() {
  QWidget* mainWindow = frame_ != nullptr ? static_cast<QWidget*>(frame_) : window();
  CPrintAreaDlg dialog(printSetting_, newRangeMethod_, mainWindow);
  // The callback carries no values, so printSetting_ must already hold the new range when it is
  // called.
  dialog.rangeChanged = [this] {
    SetPrintRange(printSetting_.rangeShown != 0, printSetting_.range);
    RedrawAll();
  };
  dialog.startRectTool = [this] { StartPrintRangeTool(); };
  dialog.startMoveTool = [this] { StartPrintMoveTool(); };
  dialog.newFromPaper = [this, &dialog, mainWindow] {
    CPrintAreaNewDlg2 paper(AppPrinterDevice(), newRangeScale_, newRangeMargins_, &dialog);
    paper.printerSetup = [mainWindow] { RunPrinterSetup(mainWindow); };
    // The range is computed from newRangeScale_ and newRangeMargins_ as they stand at that moment.
    paper.apply = [this] { SetPrintRangeFromPaper(); };
    return paper.exec() == QDialog::Accepted;
  };
  dialog.exec();
}
