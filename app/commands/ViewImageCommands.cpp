// The print image and the screen image: the map rendered like a printed page, or as the
// window shows it, written as BMP, PNG, JPEG or GeoTIFF with a world file and a KML
// overlay beside it.
#include "app/commands/ViewImageCommands.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <climits>
#include <cmath>
#include <filesystem>
#include <utility>

#include "app/view/CKivView.h"
#include "app/commands/PrintCommands.h"
#include "common/FileUtil.h"
#include "common/Messages.h"
#include "common/WebMercator.h"
#include "common/WorldFile.h"
#include "draw/controls/ui/CProgressDlg.h"
#include "layers/kml/KmlWriter.h"
#include "furniture/ImageOutput.h"
#include "furniture/ui/CPrintImageDlg.h"
#include "raster/Ras.h"

namespace {

constexpr const char* kWatchizuRefusal =
    "「ウォッちず」が表示されているため、\n\n印刷イメージを作成できません。";
constexpr const char* kNoMemoryToStart = "メモリの確保に失敗しました。\n印刷イメージの作成を中止します。";
constexpr const char* kNoMemory = "メモリの確保に失敗しました。";
constexpr const char* kPrintImageTitle = "印刷イメージの作成";
constexpr const char* kPrintImageMaking = "印刷イメージの作成中";
constexpr const char* kPrintImageWriting = "印刷イメージをファイルへ書き込み中";

// Each command's choices last while the program runs.
ImageOutputOptions& PrintImageOptions() {
  static ImageOutputOptions options;
  return options;
}

ImageOutputOptions& ScreenImageOptions() {
  static ImageOutputOptions options;
  return options;
}

// The message window of a print image: while it is open the main window is disabled, so it
// is closed before any message box (a box over a disabled owner could not be answered).
// Painting it again handles no other event, so nothing else runs in the middle of the work.
class ImageMessage {
 public:
  explicit ImageMessage(QWidget* mainWindow) {
    if (!dlg_.Create(mainWindow)) return;
    dlg_.SetTitle(kPrintImageTitle);
    dlg_.SetText(kPrintImageMaking);
    CMessageDlg::PumpMessages();
  }
  void SetText(const char* text) {
    dlg_.SetText(text);
    CMessageDlg::PumpMessages();
  }
  void Repaint() {
    if (QDialog* window = dlg_.Window()) window->repaint();
  }
  void Close() { dlg_.DestroyWindow(); }

 private:
  CMessageDlg dlg_;
};

// Writes picture with its extent (display units; none when empty) as the options ask, with
// the world file and the overlay after a successful write. In Web Mercator display the
// image keeps its extent in metres: the GeoTIFF is tagged EPSG 3857 and the world file is in
// metres, so the image lands where it was drawn; the overlay, which takes degrees, gets the
// extent in longitude and latitude.
// A print image's message window (none for the screen image) tells of the writing and is
// closed when it ends, before any message.
void WriteMapImage(QImage picture, const FRECT* extent, bool mercator, const ImageOutputOptions& options, double dpi,
                   ImageMessage* message = nullptr) {
  auto close = [message] {
    if (message != nullptr) message->Close();
  };
  const int width = picture.width();
  const int height = picture.height();
  Ras image;
  const bool made = image.Bitmap().CreateFromBitmap(picture);
  // The file is written from the bitmap alone: the page, which the caller handed over, is
  // let go before the write, so that a large page is not held twice meanwhile.
  picture = QImage();
  if (!made) {
    close();
    ShowWarning("%s", kNoMemory);
    return;
  }
  FRECT lonLat{};
  if (extent != nullptr) {
    image.SetExtent(*extent);
    image.SetWebMercatorExtent(mercator);
    lonLat = *extent;
    if (mercator) MercatorRectToLonLat(*extent, lonLat);
  }
  if (message != nullptr) message->SetText(kPrintImageWriting);
  const ResultCode written = image.WriteImageFile(options.path, options.compression, dpi);
  close();
  if (written != kResultSuccess) {
    ShowFileError(written, options.path);
    return;
  }
  if (extent == nullptr) return;
  if (options.worldFile != 0) {
    const std::string world = WorldFilePathFor(options.path);
    if (!world.empty()) WriteWorldFile(world, *extent, width, height);
  }
  if (options.kmlOverlay != 0) {
    const std::filesystem::path imagePath(options.path);
    const std::string kml = ToCrLf(MakeGroundOverlayKml(imagePath.filename().string(), lonLat));
    const std::string kmlPath = std::filesystem::path(imagePath).replace_extension(".kml").string();
    const ResultCode result = WriteFileReplacing(kmlPath, kml);
    if (result != kResultSuccess) ShowFileError(result, kmlPath);
  }
}

void RunPrintImage(CKivView& view) {
  if (IsWatchizuShown(view)) {
    ShowWarning("%s", kWatchizuRefusal);
    return;
  }
  PrintJob& job = view.Printing();
  ImageOutputOptions& options = PrintImageOptions();
  QWidget* mainWindow = MainWindowOf(view);
  CPrintImageDlg dialog(options, view.GetScaleDenominator(),
                        [&job](double scale, int dpi, int& w, int& h) { job.GetPrintImageSize(scale, dpi, w, h); },
                        mainWindow);
  if (dialog.exec() != QDialog::Accepted) return;
  const int w = dialog.ImageWidth();
  const int h = dialog.ImageHeight();
  // The limits hold before any memory is taken, whoever asked.
  const std::string refusal = CheckPrintImageSize(dialog.Scale(), w, h);
  if (!refusal.empty()) {
    ShowWarning("%s", refusal.c_str());
    return;
  }
  ImageMessage message(mainWindow);
  QImage picture;
  try {
    picture = QImage(w, h, QImage::Format_RGB32);
  } catch (const std::bad_alloc&) {
    picture = QImage();
  }
  if (picture.isNull()) {
    message.Close();
    ShowWarning("%s", kNoMemoryToStart);
    return;
  }
  picture.fill(Qt::white);
  job.PreparePrint();
  // An image is always composed in bitmaps.
  job.SetOpaque(false);
  job.SetBandDrawn([&message] { message.Repaint(); });
  {
    QPainter painter(&picture);
    job.RenderPrintImage(painter, dialog.Scale(), options.dpi);
  }
  job.SetBandDrawn(nullptr);
  const FRECT extent = job.GetPrintExtent();
  WriteMapImage(std::move(picture), &extent, view.WebMercator(), options, options.dpi, &message);
}

void RunScreenImage(CKivView& view) {
  ImageOutputOptions& options = ScreenImageOptions();
  CPrintImageDlg2 dialog(options, MainWindowOf(view));
  if (dialog.exec() != QDialog::Accepted) return;
  if (options.withFrame != 0) {
    const QImage capture = CaptureScreen(view, ScaleBarInCapture::kLeftOut);
    WriteMapImage(ComposeHardCopy(view, capture), nullptr, view.WebMercator(), options, 0);
    return;
  }
  QImage capture = CaptureScreen(view, ScaleBarInCapture::kShown);
  FRECT extent{};
  view.GetViewExtent(extent);
  WriteMapImage(std::move(capture), &extent, view.WebMercator(), options, 0);
}

}  // namespace

void WriteMapImageFile(QImage picture, const FRECT* extent, bool mercator, const ImageOutputOptions& options,
                       double dpi) {
  WriteMapImage(std::move(picture), extent, mercator, options, dpi);
}

ViewCommands ViewImageCommands(CKivView& view) {
  return {
      {viewcmd::kPrintImageCommand, [&view] { RunPrintImage(view); }, {}},
      {viewcmd::kScreenImageCommand, [&view] { RunScreenImage(view); }, {}},
  };
}
