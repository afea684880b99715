// The print image and the screen image: the map rendered like a printed page, or as the
// window shows it, written as BMP, PNG, JPEG or GeoTIFF with a world file and a KML
// overlay beside it.
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <climits>
#include <cmath>
#include <filesystem>

#include "app/CKivView.h"
#include "app/CMainFrame.h"
#include "common/FileUtil.h"
#include "common/MapScale.h"
#include "common/Messages.h"
#include "common/Numbers.h"
#include "common/WebMercator.h"
#include "common/WorldFile.h"
#include "draw/controls/ui/CProgressDlg.h"
#include "formats/kml/KmlWriter.h"
#include "furniture/ImageOutput.h"
#include "furniture/ui/CPrintImageDlg.h"
#include "raster/Ras.h"

namespace {

constexpr double kMillimetresPerInch = 25.4;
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

int ClampedRound(double v) {
  if (!(v > 0)) return 0;
  return static_cast<int>(std::min(std::llround(v), static_cast<long long>(INT_MAX)));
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
void WriteMapImage(const QImage& picture, const FRECT* extent, bool mercator,
                   const ImageOutputOptions& options, double dpi, ImageMessage* message = nullptr) {
  auto close = [message] {
    if (message != nullptr) message->Close();
  };
  Ras image;
  if (!image.Bitmap().CreateFromBitmap(picture)) {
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
    if (!world.empty()) WriteWorldFile(world, *extent, picture.width(), picture.height());
  }
  if (options.kmlOverlay != 0) {
    const std::filesystem::path imagePath(options.path);
    const std::string kml = ToCrLf(MakeGroundOverlayKml(imagePath.filename().string(), lonLat));
    const std::string kmlPath = std::filesystem::path(imagePath).replace_extension(".kml").string();
    const ResultCode result = WriteFileReplacing(kmlPath, kml);
    if (result != kResultSuccess) ShowFileError(result, kmlPath);
  }
}

}  // namespace

void CKivView::GetPrintImageSize(double scale, int dpi, int& width, int& height) const {
  const FRECT extent = GetPrintExtent();
  const double centreY = (extent.ymin + extent.ymax) / 2;
  const double latitude = ClampMercatorLat(WebMercator() ? MercatorYToLat(centreY) : centreY);
  double px = 0.0;
  double py = 0.0;
  ScaleToPixelsPerUnit(latitude, scale, dpi, WebMercator(), px, py);
  width = ClampedRound(px * (extent.xmax - extent.xmin));
  height = ClampedRound(py * (extent.ymax - extent.ymin));
}

void CKivView::RenderPrintImage(QPainter& painter, double scale, int dpi) {
  const FRECT extent = GetPrintExtent();
  const double centreY = (extent.ymin + extent.ymax) / 2;
  const double latitude = ClampMercatorLat(WebMercator() ? MercatorYToLat(centreY) : centreY);
  double px = 0.0;
  double py = 0.0;
  ScaleToPixelsPerUnit(latitude, scale, dpi, WebMercator(), px, py);
  const int w = ClampedRound(px * (extent.xmax - extent.xmin));
  const int h = ClampedRound(py * (extent.ymax - extent.ymin));
  VcTransform t;
  t.webMercator = WebMercator();
  t.scaleX = px;
  t.scaleY = py;
  t.offsetX = -px * extent.xmin;
  t.offsetY = py * extent.ymax;
  t.scaleDenominator = GetScaleDenominator();
  t.outputMode = kOutputPrint;
  t.dpi = dpi;
  if (track_) {
    printSetting_.scale =
        RoundToInt(track_->MetresPerPixel(centreY, px) * 1000.0 / kMillimetresPerInch * dpi);
  }
  const RECT map{0, 0, w, h};
  DrawPage(painter, t, map, map);
}

void CKivView::OnPrintImage() {
  if (IsWatchizuShown()) {
    ShowWarning("%s", kWatchizuRefusal);
    return;
  }
  ImageOutputOptions& options = PrintImageOptions();
  QWidget* mainWindow = frame_ != nullptr ? static_cast<QWidget*>(frame_) : window();
  CPrintImageDlg dialog(options, GetScaleDenominator(),
                        [this](double scale, int dpi, int& w, int& h) { GetPrintImageSize(scale, dpi, w, h); },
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
  PreparePrint();
  // An image is always composed in bitmaps.
  printOpaque_ = false;
  pageBandDrawn_ = [&message] { message.Repaint(); };
  {
    QPainter painter(&picture);
    RenderPrintImage(painter, dialog.Scale(), options.dpi);
  }
  pageBandDrawn_ = nullptr;
  const FRECT extent = GetPrintExtent();
  WriteMapImage(picture, &extent, WebMercator(), options, options.dpi, &message);
}

void CKivView::OnScreenImage() {
  ImageOutputOptions& options = ScreenImageOptions();
  QWidget* mainWindow = frame_ != nullptr ? static_cast<QWidget*>(frame_) : window();
  CPrintImageDlg2 dialog(options, mainWindow);
  if (dialog.exec() != QDialog::Accepted) return;
  const QImage capture = CaptureScreen();
  if (options.withFrame != 0) {
    WriteMapImage(ComposeHardCopy(capture), nullptr, WebMercator(), options, 0);
    return;
  }
  FRECT extent{};
  GetViewExtent(extent);
  WriteMapImage(capture, &extent, WebMercator(), options, 0);
}
