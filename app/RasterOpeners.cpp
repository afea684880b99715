/*
 * Turns image files into layers for the raster kinds. The single-image openers share ReadImage and
 * differ only in the reader they give it; the normalized one also supplies hooks that reach the
 * view and a dialog. The KML opener checks the file kind, parses the file and builds one image per
 * ground overlay. Failures are shown to the user here, and a failed file comes back with no layer.
 */
#include "app/RasterOpeners.h"

#include <QApplication>

#include <memory>

#include "app/CKivApp.h"
#include "app/CKivDoc.h"
#include "app/CKivView.h"
#include "common/DataKinds.h"
#include "common/Messages.h"
#include "common/PathUtil.h"
#include "formats/kml/KmlReader.h"
#include "layers/ui/CImgPropDlg.h"
#include "raster/ImageOpeners.h"
#include "raster/ImgNrm.h"

namespace {

constexpr const char* kNotKml = "%s を開けませんでした。\nGoogle Earth KMLファイル ではありません。";
constexpr const char* kKmlParseFailed = "%s を開けませんでした。　%s";
constexpr const char* kNoGroundOverlay = "%s\n<GroundOverlay>タグがありませんでした。";

// One image read by reader, or nothing after its failure was shown.
template <typename Reader>
OpenedLayer ReadImage(const std::string& path, int dataKind, Reader reader) {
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
  ImagePlacementHooks hooks;
  // Without a view the hooks stay unset and the reader gets a null pointer instead of them. The
  // placement hook captures the view pointer by value.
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
  // The lambda borrows hooks and view by reference, which holds because ReadImage calls the reader
  // before this function returns.
  return ReadImage(path, dataKind, [&](ImgNrm& image, const std::string& p) {
    return OpenNormalizedImage(image, p, view != nullptr ? &hooks : nullptr);
  });
}

// Resolves a relative image reference against the folder of the KML file, not the working folder:
// img/a.png named in /maps/k.kml is looked up under /maps. The KML path is made absolute first.
// Web references and empty ones pass through unchanged.
std::string ResolveOverlayReference(const std::string& kmlPath, const std::string& reference) {
  if (reference.empty() || IsHttpUrl(reference)) return reference;
  return MakeAbsolutePath(GetFolderPart(MakeAbsolutePath("", kmlPath)), reference);
}

OpenedLayer OpenKmlOverlayFile(const std::string& path, int dataKind, const OpenOptions&) {
  const int kind = CKivDoc::SniffFileKind(path);
  if (kind != kDataKindKml) {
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
  // The images go into imported while the layer member stays empty, since one file can yield
  // several.
  for (const KmlOverlayRecord& overlay : handler.overlays) {
    const std::string reference = ResolveOverlayReference(path, overlay.image);
    auto image = std::make_unique<ImgNrm>();
    // A rotated overlay lies unturned in its box until images placed by four free corners
    // can be drawn.
    const FRECT box{overlay.west, overlay.south, overlay.east, overlay.north};
    const ResultCode result = OpenOverlayImageInBox(*image, reference, box);
    if (result != kResultSuccess) {
      ShowFileError(result, overlay.image);
      // A failed overlay is skipped and the others are still read, so imported may hold fewer
      // images than the file has overlays, or none.
      continue;
    }
    // The layer remembers the KML file; the overlay names it.
    image->SetPathName(path);
    image->SetDisplayName(overlay.name);
    opened.imported.push_back(std::move(image));
  }
  return opened;
}
