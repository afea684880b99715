/*
 * Runs the GSI tile download from dialog to opened layers, and toggles the download-sites window.
 * OnGsiTileDownload stores the dialog's choices and starts the view's area pick; the picked
 * corners come in through DownloadTilesInArea, which asks, downloads and opens the saved tiles.
 * SetArea holds the area being confirmed, and DrawDownloadArea paints from that state. The area is
 * set before the question and cleared after it, so the shading lasts only for that one call.
 */
#include "app/commands/WebServiceCommands.h"

#include <QImage>
#include <QMainWindow>
#include <QPainter>

#include <algorithm>
#include <cmath>

#include "app/CKivApp.h"
#include "app/document/CKivDoc.h"
#include "app/view/CKivView.h"
#include "app/document/RasterOpeners.h"
#include "common/DataKinds.h"
#include "common/Messages.h"
#include "common/PathUtil.h"
#include "common/TextFormat.h"
#include "common/VcCoord.h"
#include "common/WebMercator.h"
#include "draw/ShadeOutside.h"
#include "draw/controls/ui/CProgressDlg.h"
#include "platform/UiServices.h"
#include "tiles/ui/CGsimapDlg.h"
#include "tiles/ui/CWebDlgs.h"

namespace {

constexpr const char* kAskDownload = " %d タイルをダウンロードします。";
// The 2000 is fixed in the text while the test uses kMaxDownloadTiles, so a change of the limit
// must change both.
constexpr const char* kTooMany = "指定した範囲が広すぎます。%d\n一度に指定できる範囲は、2000タイルです。";

// The application's progress window behind the downloader's progress.
class WindowProgress : public TileDownloadProgress {
 public:
  explicit WindowProgress(QWidget* owner) : owner_(owner) {}
  void Begin(const std::string& title, int count) override {
    dialog_.Create(owner_);
    dialog_.SetTitle(title);
    dialog_.SetRange(0, count);
  }
  void SetText(const std::string& text) override { dialog_.SetText(text); }
  void SetPos(int pos) override { dialog_.SetPos(pos); }
  bool IsCancelled() override { return dialog_.IsCancelled(); }

 private:
  // Kept because the window is created only in Begin, not when this object is made.
  QWidget* owner_;
  CProgressDlg dialog_;
};

// Halves go away from zero: 2.5 gives 3 and -2.5 gives -3.
int RoundHalfAway(double v) { return static_cast<int>(std::lround(v)); }

void Line(platform::Dc& dc, int x0, int y0, int x1, int y1) {
  const POINT points[2] = {{x0, y0}, {x1, y1}};
  dc.Polyline(points, 2);
}

}  // namespace

WebServiceCommands::WebServiceCommands(CKivDoc& doc, CKivApp* app) : doc_(doc), app_(app) {
  MapCommand(kDownloadSites, [this] { OnDownloadSites(); });
  MapUpdate(kDownloadSites, [this](CommandUI& ui) {
    ui.Enable(true);
    ui.SetCheck(IsDownloadSitesVisible() ? 1 : 0);
  });
}

WebServiceCommands::~WebServiceCommands() { DestroyDownloadSites(); }

void WebServiceCommands::OnDownloadSites() {
  // sites_ is a QPointer, so it turns null by itself if Qt deletes the window with its owner; the
  // window is then made anew here, and DestroyDownloadSites does not delete it twice.
  if (sites_ == nullptr) {
    QWidget* owner = app_ != nullptr ? app_->MainWindow() : nullptr;
    sites_ = new CWebDownLoadDlg([this] { OnGsiTileDownload(); }, owner);
  }
  sites_->setVisible(!sites_->isVisible());
}

bool WebServiceCommands::IsDownloadSitesVisible() const { return sites_ != nullptr && sites_->isVisible(); }

void WebServiceCommands::DestroyDownloadSites() {
  if (sites_ != nullptr) delete sites_.data();
  sites_ = nullptr;
}

void WebServiceCommands::MoveDownloadSites(int dx, int dy) {
  if (sites_ != nullptr) sites_->move(sites_->pos() + QPoint(dx, dy));
}

std::string WebServiceCommands::Folder() const { return doc_.GetLastFolder(DocCommandHost::kFolderImgGsi2); }

void WebServiceCommands::OnGsiTileDownload() {
  QWidget* owner = app_ != nullptr ? app_->MainWindow() : nullptr;
  CGsimapDlg dialog(Folder(), type, zoom, owner);
  if (dialog.exec() != QDialog::Accepted) return;
  // The choices are kept even when there is no view, and DownloadTilesInArea reads folder, type
  // and zoom from here, not from the dialog, which is gone by then.
  doc_.SetLastFolder(DocCommandHost::kFolderImgGsi2, dialog.Folder());
  type = dialog.Type();
  zoom = dialog.Zoom();
  CKivView* view = app_ != nullptr ? app_->View() : nullptr;
  if (view == nullptr) return;
  if (doc_.IsEmpty()) view->SetScaleDenominator(kEmptyDocumentScale);
  view->AreaPick().StartTileDownloadArea();
}

void WebServiceCommands::SetArea(const FRECT& area, double widthSeconds, double heightSeconds) {
  area_ = area;
  tileWidthSeconds_ = widthSeconds;
  tileHeightSeconds_ = heightSeconds;
  // The layer image must be marked stale before the redraw, so that the shading appears or
  // disappears with it.
  doc_.SetLayerImageStale();
  if (app_ != nullptr && app_->View() != nullptr) app_->View()->RedrawAll();
}

void WebServiceCommands::DownloadTilesInArea(const FPOINT& a, const FPOINT& b) {
  // The drag may run in any direction, so the corners are sorted: (5, 1) and (2, 4) give x 2 to 5
  // and y 1 to 4.
  FRECT box{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
  // The downloader takes degrees, so a box picked on the Mercator display is converted first.
  if (!CKivDoc::IsGeographicDisplay()) {
    FRECT degrees{};
    MercatorRectToLonLat(box, degrees);
    box = degrees;
  }
  TileDownloader downloader(box, zoom);
  // Shows the downloader's own bounds, not the dragged box, while the question is open.
  SetArea(FRECT{downloader.west, downloader.south, downloader.east, downloader.north},
          downloader.GetTileWidthSeconds(), downloader.GetTileHeightSeconds());
  if (downloader.count <= kMaxDownloadTiles) {
    if (platform::Ui().AskYesNo(FormatText(kAskDownload, downloader.count)) == platform::Answer::Yes) {
      std::vector<std::string> saved;
      WindowProgress progress(app_ != nullptr ? app_->MainWindow() : nullptr);
      const int n = downloader.Download(saved, type, AddBackslash(Folder()), &progress);
      ShowWarning("%s", TileDownloadReport(n, downloader.failed).c_str());
      // The GSI tile images have no file dialog: they open by their paths.
      DocLayerManager* manager = doc_.ManagerOfKind(kDataKindGsiTileImages);
      // Even after a partly failed download the tiles that were saved are opened; with none saved
      // there is nothing to open.
      if (manager != nullptr && !saved.empty()) manager->OpenFiles(saved, kDataKindGsiTileImages, OpenGsiTileImageFile);
    }
  } else {
    ShowWarning(kTooMany, downloader.count);
  }
  // Reached after a refusal, a download or a too large area alike, so the shading never stays
  // behind.
  SetArea(FRECT{}, 0.0, 0.0);
}

void WebServiceCommands::DrawDownloadArea(QImage& image, const VcTransform& transform, const RECT& update) const {
  if (area_.xmax == area_.xmin || image.isNull()) return;
  FRECT area = area_;
  if (transform.webMercator) LonLatRectToMercator(area_, area);
  VcCoord coord;
  coord.SetTransform(transform);
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  // World y grows upwards and device y downwards, so ymax gives the top edge and ymin the bottom.
  coord.WorldToDeviceF(FPOINT{area.xmin, area.ymax}, x0, y0);
  coord.WorldToDeviceF(FPOINT{area.xmax, area.ymin}, x1, y1);
  // Device positions become positions in image: x 300 with update.left 100 is column 200.
  const int left = RoundHalfAway(x0) - update.left;
  const int top = RoundHalfAway(y0) - update.top;
  const int right = RoundHalfAway(x1) - update.left;
  const int bottom = RoundHalfAway(y1) - update.top;
  const int w = image.width();
  const int h = image.height();
  // The area may reach beyond the image: with a width of 800, edges at -50 and 900 become 0 and
  // 800. The unclamped edges are still needed below to place the grid lines.
  const int clipLeft = std::clamp(left, 0, w);
  const int clipRight = std::clamp(right, 0, w);
  const int clipTop = std::clamp(top, 0, h);
  const int clipBottom = std::clamp(bottom, 0, h);

  // Outside the area the map is darkened by half; the area itself is copied back unchanged.
  constexpr int kHalfOpacity = 128;
  ShadeOutside(image, QRect(clipLeft, clipTop, clipRight - clipLeft, clipBottom - clipTop), kHalfOpacity);

  platform::Dc dc(&image);
  dc.SelectPen(platform::Pen{platform::kPenSolid, 1, 0x0000FF, {}});
  dc.SelectBrush(platform::Brush{platform::BrushKind::Null, 0});
  // Without a tile size there is no grid to step through, so only the outline is drawn.
  if (tileWidthSeconds_ == 0.0) {
    dc.Rectangle(left, bottom, right, top);
    return;
  }
  const double scaleX = std::fabs(transform.scaleX);
  const double scaleY = std::fabs(transform.scaleY);
  const double widthDegrees = tileWidthSeconds_ / 3600.0;
  const double heightDegrees = tileHeightSeconds_ / 3600.0;
  // Mercator x is proportional to longitude, so one step fits every column. A tile of 1800 seconds
  // is 0.5 degrees wide.
  const double columnStep = (transform.webMercator ? LonToMercatorX(widthDegrees) : widthDegrees) * scaleX;
  // A step of zero would keep x at left and the loop would not end.
  if (columnStep <= 0.0) return;
  for (int k = 0;; ++k) {
    const int x = left + RoundHalfAway(k * columnStep);
    if (x > right) break;
    Line(dc, x, clipTop, x, clipBottom);
  }
  // In a degree display rows are evenly spaced and can be stepped in pixels from the top.
  if (!transform.webMercator) {
    const double rowStep = heightDegrees * scaleY;
    if (rowStep <= 0.0) return;
    for (int k = 0;; ++k) {
      const int y = top + RoundHalfAway(k * rowStep);
      if (y > bottom) break;
      Line(dc, left, y, right, y);
    }
    return;
  }
  if (heightDegrees <= 0.0) return;
  // Mercator stretches latitude towards the poles, so each row is projected by itself. Rows start
  // at the south edge, in degrees from area_, and climb; y shrinks until it passes top.
  for (int k = 0;; ++k) {
    const double latitude = area_.ymin + k * heightDegrees;
    double xd = 0, yd = 0;
    coord.WorldToDeviceF(FPOINT{area.xmin, LatToMercatorY(latitude)}, xd, yd);
    const int y = RoundHalfAway(yd) - update.top;
    if (y < top) break;
    Line(dc, left, y, right, y);
  }
}
