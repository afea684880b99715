/*
 * Ties each data kind number to what opening such a file takes: a dialog filter, a title, the
 * document's folder slot and an opener function. The table is fixed at startup, and a lookup by
 * kind hands out a pointer to a row in it. The file chooser takes such a row, runs the platform's
 * open dialog with it and returns the chosen paths, which for one kind are replaced by the images
 * they belong to. No opener is called here: a caller takes the function from the row and has to
 * test it for null first.
 */
#include "app/FileKindDispatch.h"

#include "app/ExchangeCommands.h"
#include "app/KmlImportCommands.h"
#include "app/ShpBackgroundManager.h"
#include "app/ShpImportCommands.h"
#include "common/DataKinds.h"
#include "common/FileUtil.h"
#include "platform/UiServices.h"

namespace {

// Each filter is a run of label and pattern pairs separated by a bar and closed by a double bar;
// several patterns for one label are joined with semicolons.
constexpr const char* kFilterVle = "Vandrelok用 標高メッシュ形式 (*.vle)|*.vle||";
constexpr const char* kFilterVlk = "Vandrelok用 基盤地図情報形式 (*.vlk)|*.vlk||";
constexpr const char* kFilterShp = "シェープファイル (*.shp)|*.shp||";
constexpr const char* kFilterDxf = "AutoCAD DXFファイル (*.dxf)|*.dxf||";
constexpr const char* kFilterDm = "DM（デジタルマッピング） (*.dm)|*.dm||";
// Two pairs, so .json is a second choice in the dialog's type list and .geojson files are shown
// first.
constexpr const char* kFilterGeoJson =
    "GeoJSONファイル (*.geojson)|*.geojson|JSONファイル (*.json)|*.json||";
constexpr const char* kFilterKml = "Google Earth KMLファイル (*.kml)|*.kml||";
constexpr const char* kFilterKmz = "Google Earth KMZファイル (*.kmz)|*.kmz||";
constexpr const char* kFilterGpx = "GPXファイル (*.gpx, *.tour)|*.gpx;*.tour||";
constexpr const char* kFilterMapXml = "法務省 地図XMLファイル (*.xml)|*.xml||";
constexpr const char* kFilterCsv = "カンマ区切りテキストファイル (*.csv, *.txt)|*.csv;*.txt||";
constexpr const char* kFilterAster = "ASTER GDEMファイル(*.tif)|*.tif||";
constexpr const char* kFilterGeoTiff = "GeoTIFF（標高）ファイル(*.tif)|*.tif||";
constexpr const char* kFilterImw = "画像位置合せファイル(*.imw)|*.imw||";
// The pattern list is wider than the label: .jpeg and .tiff files are matched too, although the
// label names only .jpg and .tif.
constexpr const char* kFilterImage =
    "画像ファイル(*.bmp, *.jpg, *.png, *.tif)|*.bmp;*.jpg;*.jpeg;*.png;*.tif;*.tiff||";

// Titles that more than one row uses are named here; a title used once is written in its row.
constexpr const char* kTitleShpGeographic = "シェープファイル（経緯度座標系）の選択";
constexpr const char* kTitleShpPlane = "シェープファイル（平面直角座標系）の選択";
constexpr const char* kTitleShpUtm = "シェープファイル（UTM座標系）の選択";
constexpr const char* kTitleDxf = "DXFファイルの選択";
constexpr const char* kTitleKml = "Google Earth KMLファイルの選択";
constexpr const char* kTitleImageToAlign = "地図画像（画像位置合せが必要）ファイルの選択";

// The openers join their rows as they are built; until then a row's opener is nullptr and
// the command of its kind does nothing.
const std::vector<FileKindEntry> kEntries = {
    {kDataKindVle, kFilterVle, "Vandrelok用 標高メッシュ形式ファイルの選択", CKivDoc::kFolderVle,
     nullptr},
    {kDataKindVlk, kFilterVlk, "Vandrelok用 基盤地図情報形式ファイルの選択", CKivDoc::kFolderVlk,
     nullptr},
    {kDataKindShpGeographic, kFilterShp, kTitleShpGeographic, CKivDoc::kFolderGenShp, OpenShapefileImport},
    {kDataKindShpPlane, kFilterShp, kTitleShpPlane, CKivDoc::kFolderGenShp, OpenShapefileImport},
    {kDataKindShpUtm, kFilterShp, kTitleShpUtm, CKivDoc::kFolderGenShp, OpenShapefileImport},
    {kDataKindDxfImport, kFilterDxf, kTitleDxf, CKivDoc::kFolderDxf, nullptr},
    {kDataKindStatistics, kFilterShp, "総務省 統計GISからダウンロードしたシェープファイルの選択",
     CKivDoc::kFolderPlaza, OpenShapefileImport},
    {kDataKindShpBackgroundGeographic, kFilterShp, kTitleShpGeographic, CKivDoc::kFolderShp,
     OpenShapefileBackground},
    {kDataKindShpBackgroundPlane, kFilterShp, kTitleShpPlane, CKivDoc::kFolderShp,
     OpenShapefileBackground},
    {kDataKindShpBackgroundUtm, kFilterShp, kTitleShpUtm, CKivDoc::kFolderShp,
     OpenShapefileBackground},
    {kDataKindDm, kFilterDm, "DM（デジタルマッピング）の選択", CKivDoc::kFolderDm, nullptr},
    {kDataKindDxfBackground, kFilterDxf, kTitleDxf, CKivDoc::kFolderDxf, nullptr},
    {kDataKindGeoJson, kFilterGeoJson, "GeoJSONファイルの選択", CKivDoc::kFolderGeoJson, nullptr},
    {kDataKindKml, kFilterKml, kTitleKml, CKivDoc::kFolderKml, OpenKmlFile},
    {kDataKindKmz, kFilterKmz, "Google Earth KMZファイルの選択", CKivDoc::kFolderKml, OpenKmzFile},
    {kDataKindGpx, kFilterGpx, "GPXファイルの選択", CKivDoc::kFolderGpx, OpenGpxFile},
    {kDataKindMapXml, kFilterMapXml, "法務省 地図XMLファイルの選択", CKivDoc::kFolderZmn, nullptr},
    {kDataKindCsvGeographic, kFilterCsv, "Csvファイル（経緯度座標系）の選択",
     CKivDoc::kFolderImport, nullptr},
    {kDataKindCsvPlane, kFilterCsv, "Csvファイル（平面直角座標系）の選択", CKivDoc::kFolderImport,
     nullptr},
    {kDataKindAster, kFilterAster, "ASTER GDEMファイルの選択", CKivDoc::kFolderDemAster, nullptr},
    {kDataKindGeoTiffElevation, kFilterGeoTiff, "GeoTIFF（標高）ファイルの選択",
     CKivDoc::kFolderDemTiff, nullptr},
    {kDataKindReliefImages, kFilterImage, "25000段彩・陰影画像（日本地図センター）ファイルの選択",
     CKivDoc::kFolderImgJmc, nullptr},
    {kDataKindNormalisedImages, kFilterImage, "地図画像（正規化処理済）ファイルの選択",
     CKivDoc::kFolderImgNrm, nullptr},
    {kDataKindAlignedImages, kFilterImage, kTitleImageToAlign, CKivDoc::kFolderImgMap, nullptr},
    {kDataKindImagesByPositionFile, kFilterImw, "地図画像（画像位置合せ済）ファイルの選択",
     CKivDoc::kFolderImgMap, nullptr},
    {kDataKindImagesByScale, kFilterImage, kTitleImageToAlign, CKivDoc::kFolderImgMap, nullptr},
    {kDataKindImagesWithWorldFile, kFilterImage, "地図画像（平面直角座標系）ファイルの選択",
     CKivDoc::kFolderImgMap, nullptr},
    {kDataKindKmlOverlays, kFilterKml, kTitleKml, CKivDoc::kFolderKml, nullptr},
};

}  // namespace

// The vector is filled during static initialisation, so code that runs from another source file's
// static initialisers must not count on it being ready.
const std::vector<FileKindEntry>& FileKindEntries() { return kEntries; }

// Scans the rows in order, so if two rows had the same kind the first would win. The table never
// changes after startup, which keeps the returned pointer valid for the rest of the run. Null
// means the kind has no row; a row that is found can still have a null opener.
const FileKindEntry* FindFileKindEntry(int dataKind) {
  for (const FileKindEntry& entry : kEntries) {
    if (entry.dataKind == dataKind) return &entry;
  }
  return nullptr;
}

// Multiple selection is on for every kind, so callers must be ready for several paths as well as
// for an empty result. The start folder is passed in by the caller; the row's folder slot is not
// looked up here.
std::vector<std::string> ChooseFilesOfKind(const FileKindEntry& entry,
                                           const std::string& startFolder) {
  platform::OpenFileRequest request;
  request.title = entry.title;
  request.filter = entry.filter;
  request.folder = startFolder;
  request.multiSelect = true;
  std::vector<std::string> chosen = platform::Ui().ChooseFilesToOpen(request);
  // For the other kinds the chosen file is the data itself, so the dialog's paths go back
  // unchanged.
  if (entry.dataKind != kDataKindImagesByPositionFile) return chosen;

  std::vector<std::string> images;
  for (const std::string& positionFile : chosen) {
    // A position file without a matching image is dropped with no message here. With three .imw
    // files chosen and an image found for two of them, two image paths come back in the order of
    // choice, so the result must not be paired with the chosen files by index.
    if (std::optional<std::string> image = FindImageWithBaseName(positionFile)) {
      images.push_back(*image);
    }
  }
  return images;
}
