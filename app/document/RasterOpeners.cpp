/*
 * Turns a chosen file into new image layers, joining the raster readers to the view, the dialogs
 * and the downloader. The single-image openers build an image object, let a reader fill it, and
 * hand it over only on success; after a failure an error is shown and an empty result returned.
 * Where a reader may need a position, it is given callbacks into the view and the dialogs, or a
 * null pointer when there is no view. The KML opener instead gathers many images and passes over
 * those that fail.
 */
#include "app/document/RasterOpeners.h"

#include <QApplication>
#include <QMainWindow>

#include <memory>

#include "app/CKivApp.h"
#include "app/document/CKivDoc.h"
#include "app/view/CKivView.h"
#include "common/DataKinds.h"
#include "common/Messages.h"
#include "common/FileUtil.h"
#include "common/PathUtil.h"
#include "formats/kml/KmlReader.h"
#include "layers/ui/CImgPropDlg.h"
#include "raster/ImgMap.h"
#include "raster/ui/ImageAlignDialogs.h"
#include "common/WebMercator.h"
#include "common/MercatorDisplay.h"
#include "draw/controls/ui/CProgressDlg.h"
#include "platform/HttpClient.h"
#include "platform/HttpQueue.h"
#include "raster/ImageOpeners.h"
#include "raster/ImgNrm.h"

namespace {

constexpr const char* kNotKml = "%s を開けませんでした。\nGoogle Earth KMLファイル ではありません。";
constexpr const char* kKmlParseFailed = "%s を開けませんでした。　%s";
constexpr const char* kNoGroundOverlay = "%s\n<GroundOverlay>タグがありませんでした。";
constexpr const char* kOverlayTimedOut = "%s\nダウンロードが時間内に終わりませんでした。";
constexpr const char* kOverlayFetchTitle = "ダウンロード中";

// The image at url, fetched beside the event loop behind a progress window whose キャンセル
// ends it at once. kResultSuccess with its bytes; kResultReported after a cancel or a
// message shown here (no connection, a time limit); kResultDecoderFailed when the server
// gave no body.
ResultCode FetchOverlayImage(const std::string& url, std::vector<std::uint8_t>& bytes) {
  CKivApp* app = CKivApp::Instance();
  CProgressDlg progress;
  progress.Create(app != nullptr ? app->MainWindow() : nullptr);
  progress.SetTitle(kOverlayFetchTitle);
  progress.SetText(url);
  progress.SetRange(0, 1);
  DownloadStatus status = kDownloadFailed;
  bool timedOut = false;
  const bool answered = FetchWhileWaiting(
      {url}, kMaxBodyBytes,
      [&](std::size_t, DownloadStatus s, std::vector<std::uint8_t>& body) {
        status = s;
        // The time-limit flag is taken together with the status inside the callback; both are
        // judged only after the progress window is gone.
        timedOut = DownloadTimedOut();
        bytes = std::move(body);
      },
      [&] { return !progress.IsCancelled(); });
  progress.DestroyWindow();
  // Without an answer, status still holds its initial kDownloadFailed, so this test has to come
  // before the status is looked at. Otherwise a cancel would end as a decoder failure and bring up
  // an error message.
  if (!answered) return kResultReported;
  if (status == kDownloadReceived) return kResultSuccess;
  if (status == kDownloadNoConnection) {
    ReportNoConnection();
    return kResultReported;
  }
  if (timedOut) {
    ShowWarning(kOverlayTimedOut, url.c_str());
    return kResultReported;
  }
  return kResultDecoderFailed;
}

// One image read by reader, or nothing after its failure was shown.
template <typename Reader>
OpenedLayer ReadImage(const std::string& path, int dataKind, Reader reader) {
  // The reader may be a plain function or a lambda carrying more arguments, as long as it takes
  // the image and the path. The image belongs to this function until it succeeds, so a failed one
  // is freed on return.
  auto image = std::make_unique<ImgNrm>();
  const ResultCode result = reader(*image, path);
  if (result != kResultSuccess) {
    ShowFileError(result, path);
    return {};
  }
  return {std::move(image), dataKind};
}

}  // namespace

OpenedLayer OpenReliefImageFile(const std::string& path, int dataKind, const OpenOptions&) {
  return ReadImage(path, dataKind, OpenReliefImage);
}

OpenedLayer OpenWatchizuImageFile(const std::string& path, int dataKind, const OpenOptions&) {
  return ReadImage(path, dataKind, OpenWatchizuImage);
}

OpenedLayer OpenGsiTileImageFile(const std::string& path, int dataKind, const OpenOptions&) {
  return ReadImage(path, dataKind, OpenGsiTileImage);
}

OpenedLayer OpenNormalizedImageFile(const std::string& path, int dataKind, const OpenOptions&) {
  CKivApp* app = CKivApp::Instance();
  CKivView* view = app != nullptr ? app->View() : nullptr;
  // The hooks live on this stack frame and are passed by address, which holds because ReadImage
  // runs the reader before it returns.
  ImagePlacementHooks hooks;
  if (view != nullptr) {
    hooks.placementRect = [view](int width, int height) {
      FRECT r{};
      view->GetPlacementRect(r, width, height);
      return r;
    };
    hooks.editCorners = [](Ras& image) {
      CImgPropDlg dialog(QApplication::activeWindow(), image);
      return dialog.exec() == QDialog::Accepted;
    };
  }
  return ReadImage(path, dataKind, [&](ImgNrm& image, const std::string& p) {
    return OpenNormalizedImage(image, p, view != nullptr ? &hooks : nullptr);
  });
}

OpenedLayer OpenPlacedImageFile(const std::string& chosen, int dataKind, const OpenOptions& options) {
  std::string path = chosen;
  // A position file chosen for kind 52 stands for the image of its base name; without one
  // it is dropped.
  if (dataKind == kDataKindImagesByPositionFile && QString::fromStdString(GetExtensionPart(path)).compare(".imw", Qt::CaseInsensitive) == 0) {
    const std::optional<std::string> image = FindImageWithBaseName(path);
    if (!image) return {};
    path = *image;
  }
  auto image = std::make_unique<ImgMap>();
  ResultCode result = kResultSuccess;
  // Only the world-file kind takes its zone from the options and gets no hooks; the other kinds
  // may ask the view and the user.
  if (dataKind == kDataKindImagesWithWorldFile) {
    result = OpenPlaneImage(*image, path, options.planeZone);
  } else {
    CKivApp* app = CKivApp::Instance();
    CKivView* view = app != nullptr ? app->View() : nullptr;
    PlacedImageHooks hooks;
    if (view != nullptr) {
      hooks.placementRect = [view](int width, int height) {
        FRECT r{};
        view->GetPlacementRect(r, width, height);
        return r;
      };
      hooks.viewCentre = [view] {
        FRECT r{};
        view->GetViewExtent(r);
        // The middle is taken in the view's own coordinates and converted to degrees afterwards.
        // Under Mercator the order matters: halfway between latitudes 0 and 60 on the screen lies
        // about 35.3 degrees, not 30.
        FPOINT centre{(r.xmin + r.xmax) / 2, (r.ymin + r.ymax) / 2};
        if (MercatorDisplayFlag()) {
          FPOINT degrees{};
          MercatorToLonLat(centre, degrees);
          centre = degrees;
        }
        return centre;
      };
      hooks.askScale = [](ScaleQuestion& q) {
        CImageScaleDlg dialog(QApplication::activeWindow(), q.scale, q.dpi, q.coordSystem, q.zone);
        return dialog.exec() == QDialog::Accepted;
      };
    }
    result = OpenPlacedImage(*image, path, view != nullptr ? &hooks : nullptr, dataKind);
  }
  if (result != kResultSuccess) {
    ShowFileError(result, path);
    return {};
  }
  return {std::move(image), kDataKindAlignedImages};
}

std::string ResolveOverlayReference(const std::string& kmlPath, const std::string& reference) {
  // An empty reference stays empty; joined to the folder it would name the folder itself.
  if (reference.empty() || IsHttpUrl(reference)) return reference;
  // The KML path is made absolute first, so the folder taken from it is a full one: for
  // C:\maps\a.kml the reference img\b.png gives C:\maps\img\b.png.
  return MakeAbsolutePath(GetFolderPart(MakeAbsolutePath("", kmlPath)), reference);
}

OpenedLayer OpenKmlOverlayFile(const std::string& path, int dataKind, const OpenOptions&) {
  const int kind = CKivDoc::SniffFileKind(path);
  if (kind != kDataKindKml) {
    // A file sniffed as kind 0 is given up without a message here; only one recognised as some
    // other kind gets the warning.
    if (kind != 0) ShowWarning(kNotKml, path.c_str());
    return {};
  }
  KmlHandler handler;
  std::string error;
  if (ReadKmlFile(path, handler, &error) != kResultSuccess) {
    ShowWarning(kKmlParseFailed, path.c_str(), error.c_str());
    return {};
  }
  if (handler.overlays.empty()) {
    ShowWarning(kNoGroundOverlay, path.c_str());
    return {};
  }
  OpenedLayer opened;
  opened.dataKind = dataKind;
  // Overlays succeed or fail one by one. Cancelling a download skips that overlay alone, and the
  // next remote one opens a progress window of its own. If all fail, the result has no images.
  for (const KmlOverlayRecord& overlay : handler.overlays) {
    const std::string reference = ResolveOverlayReference(path, overlay.image);
    std::unique_ptr<Ras> image;
    std::vector<std::uint8_t> fetched;
    const bool remote = IsHttpUrl(reference);
    // A local reference needs no download and starts as a success, so that one of the two branches
    // below reads it.
    ResultCode result = remote ? FetchOverlayImage(reference, fetched) : kResultSuccess;
    if (result == kResultSuccess && overlay.rotation != 0.0) {
      // A turned overlay lies on its four corners, as an image placed by hand does.
      auto placed = std::make_unique<ImgMap>();
      result = OpenOverlayImage(*placed, reference, overlay.corners, remote ? &fetched : nullptr);
      image = std::move(placed);
    } else if (result == kResultSuccess) {
      // An overlay with zero rotation is described fully by its west, south, east and north edges,
      // so it becomes an ImgNrm and its corners are not used.
      auto boxed = std::make_unique<ImgNrm>();
      const FRECT box{overlay.west, overlay.south, overlay.east, overlay.north};
      result = OpenOverlayImageInBox(*boxed, reference, box, remote ? &fetched : nullptr);
      image = std::move(boxed);
    }
    // After a failed download neither branch ran and image is still null; the continue keeps the
    // setters below from being called on it.
    if (result != kResultSuccess) {
      // kResultReported means the user has already seen a message or cancelled, so a second one is
      // held back. The error names the reference as the KML file wrote it, not the resolved path.
      if (result != kResultReported) ShowFileError(result, overlay.image);
      continue;
    }
    // The layer remembers the KML file; the overlay names it.
    image->SetPathName(path);
    image->SetOverlayImagePath(reference);
    image->SetDisplayName(overlay.name);
    opened.imported.push_back(std::move(image));
  }
  return opened;
}
