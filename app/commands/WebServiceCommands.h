// The document's side of the web sites: the download-sites window (33091), the GSI tile
// download of an area (its dialog, the area pick, the confirmation, the download with its
// progress window, the opening of the saved tiles) and the shading of the area while the
// download is being confirmed.
#pragma once

#include <QPointer>

#include <string>
#include <vector>

#include "app/CommandTarget.h"
#include "common/FPoint.h"
#include "platform/Dc.h"
#include "tiles/TileDownloader.h"
#include "tiles/ui/CWebDlgs.h"

class CKivApp;
class CKivDoc;

class QImage;
struct VcTransform;

class WebServiceCommands : public CommandTarget {
 public:
  static constexpr int kDownloadSites = 33091;
  // The view's scale when a download starts on an empty document.
  static constexpr double kEmptyDocumentScale = 500000.0;

  WebServiceCommands(CKivDoc& doc, CKivApp* app);
  ~WebServiceCommands() override;

  // Command 33091: makes the window on first use, then shows it when hidden and hides it
  // when shown.
  void OnDownloadSites();
  bool IsDownloadSitesVisible() const;
  CWebDownLoadDlg* DownloadSites() const { return sites_; }
  // The document closes all its data: the window goes.
  void DestroyDownloadSites();
  // The window moves with the main window.
  void MoveDownloadSites(int dx, int dy);

  // The download dialog, then the view's area pick for the download.
  void OnGsiTileDownload();
  // The rectangle dragged in the download mode (world corners).
  void DownloadTilesInArea(const FPOINT& a, const FPOINT& b);

  // The area of a download being confirmed, in degrees (xmax == xmin: none), and the tile
  // size in seconds of arc.
  const FRECT& DownloadArea() const { return area_; }
  // Shades the map outside the area and draws its tile grid in red, over image, the part
  // update of the view drawn with transform.
  void DrawDownloadArea(QImage& image, const VcTransform& transform, const RECT& update) const;

  // The dialogs' values: the folder (also the settings' "ImgGsi2" folder), the map type and
  // the zoom.
  std::string Folder() const;
  int type = 0;
  int zoom = kDefaultDownloadZoom;

 private:
  void SetArea(const FRECT& area, double widthSeconds, double heightSeconds);

  CKivDoc& doc_;
  CKivApp* app_;
  QPointer<CWebDownLoadDlg> sites_;
  FRECT area_{};
  double tileWidthSeconds_ = 0.0;
  double tileHeightSeconds_ = 0.0;
};
