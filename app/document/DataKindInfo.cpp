/*
 * Holds the fixed table of data kinds and answers lookups by kind number. The hand-written rows in
 * kRows come first and the tile slots are generated after them; MakeRows joins the two into one
 * vector, which DataKindInfos builds once and then shares. FindDataKindInfo turns a kind number
 * straight into a position in that vector, so the order of the rows is part of the contract: a row
 * inserted, dropped or moved shifts the answer for the kinds behind it. GetDataKindName goes
 * through the same lookup. The rows carry function pointers for managers and openers, but nothing
 * here calls them.
 */
#include "app/document/DataKindInfo.h"

#include "app/document/DocManagerTable.h"
#include "basemaps/DmBackgroundManager.h"
#include "app/commands/CsvImportCommands.h"
#include "app/commands/DxfImportCommands.h"
#include "layers/DxfBackgroundManager.h"
#include "app/commands/ExchangeCommands.h"
#include "app/commands/GeoJsonImportCommands.h"
#include "app/commands/KmlImportCommands.h"
#include "app/commands/MojMapImportCommands.h"
#include "app/document/RasterOpeners.h"
#include "layers/ShpBackgroundManager.h"
#include "app/document/ShapefileBackedOpen.h"
#include "app/commands/ShpImportCommands.h"
#include "common/DataKinds.h"

namespace {

using Role = DocLayerManager::Role;

// The places of the managers: the user layers (0); the vector backgrounds DXF, Digital Map
// 2500 and 25000, the three shapefile kinds and the three fundamental-data kinds (1-9);
// the rasters: map viewer and GSI images, relief images, normalised images (10-13), the
// web map tiles over them (14), the aligned images (15) and the image overlays (16).
constexpr int kTileManagerPlace = 14;
// The elevation backgrounds (17) lie over the other rasters: their kinds are drawn in the
// order they were opened, above what was there before.
constexpr int kElevationManagerPlace = 17;
// The highest place in the table, so the DM background comes after the rasters and elevation
// meshes although its role is a vector background. Places and kind numbers are separate scales:
// DXF backgrounds are kind 19 at place 1.
constexpr int kDmManagerPlace = 18;

// Each filter is a chain of label|pattern pairs closed by a doubled bar. The label is only shown
// to the user; the pattern behind it decides which files are listed, so a new extension has to go
// into the pattern as well as the label.
constexpr const char* kFilterVle = "Vandrelok用 標高メッシュ形式 (*.vle)|*.vle||";
constexpr const char* kFilterVlk = "Vandrelok用 基盤地図情報形式 (*.vlk)|*.vlk||";
// Shared by eight kinds: the imports 6 to 8, the layer edited in place (9), the statistics files
// (11) and the backgrounds 15 to 17. The extension therefore can't tell how a shapefile is to be
// read; that follows from the row whose dialog was used.
constexpr const char* kFilterShp = "シェープファイル (*.shp)|*.shp||";
// Serves kind 10, which imports into the user layers at place 0, and kind 19, which opens a
// background at place 1. The same file can take either way, and the opener in the row makes the
// difference.
constexpr const char* kFilterDxf = "AutoCAD DXFファイル (*.dxf)|*.dxf||";
constexpr const char* kFilterDm = "DM（デジタルマッピング） (*.dm)|*.dm||";
// Two pairs, so the dialog offers two file types and lists one of them at a time. Patterns joined
// by a semicolon within one pair, as in the GPX filter, are listed together instead.
constexpr const char* kFilterGeoJson =
    "GeoJSONファイル (*.geojson)|*.geojson|JSONファイル (*.json)|*.json||";
// Used by kind 21, which reads into the user layers, and by kind 55, which puts image overlays
// into the raster manager at place 16.
constexpr const char* kFilterKml = "Google Earth KMLファイル (*.kml)|*.kml||";
// Only kind 22 uses this filter, but its row names the same folder entry, kFolderKml, as the two
// KML kinds.
constexpr const char* kFilterKmz = "Google Earth KMZファイル (*.kmz)|*.kmz||";
// One pair with two patterns: .gpx and .tour files appear side by side and go to the same opener,
// OpenGpxFile.
constexpr const char* kFilterGpx = "GPXファイル (*.gpx, *.tour)|*.gpx;*.tour||";
// The pattern matches any XML file, so passing the filter says nothing about the contents.
constexpr const char* kFilterMapXml = "法務省 地図XMLファイル (*.xml)|*.xml||";
// The rows of kinds 28 and 29 share this filter, the folder and OpenCsvImport. They differ only in
// kind number, name and dialog title, so the kind is what separates geographic from plane
// coordinates.
constexpr const char* kFilterCsv = "カンマ区切りテキストファイル (*.csv, *.txt)|*.csv;*.txt||";
constexpr const char* kFilterAster = "ASTER GDEMファイル(*.tif)|*.tif||";
constexpr const char* kFilterGeoTiff = "GeoTIFF（標高）ファイル(*.tif)|*.tif||";
// With this filter the user picks the position file instead of the picture. The row still names
// OpenPlacedImageFile, the opener that kinds 51, 53 and 54 use for the pictures themselves.
constexpr const char* kFilterImw = "画像位置合せファイル(*.imw)|*.imw||";
// The label names four extensions while the pattern takes six: .jpeg and .tiff files are listed
// too. Kinds 47, 50, 51, 53 and 54 share it, so a format added here reaches three different
// openers.
constexpr const char* kFilterImage =
    "画像ファイル(*.bmp, *.jpg, *.png, *.tif)|*.bmp;*.jpg;*.jpeg;*.png;*.tif;*.tiff||";

// Ours: no other dialog chooses a shapefile to be edited as it is.
constexpr const char* kTitleShpEdit = "編集するシェープファイルの選択";
// Used by import kind 6 and background kind 15. The two dialogs look alike but have separate
// folder entries, kFolderGenShp and kFolderShp.
constexpr const char* kTitleShpGeographic = "シェープファイル（経緯度座標系）の選択";
// Shared in the same way by import kind 7 and background kind 16.
constexpr const char* kTitleShpPlane = "シェープファイル（平面直角座標系）の選択";
// Shared by import kind 8 and background kind 17.
constexpr const char* kTitleShpUtm = "シェープファイル（UTM座標系）の選択";
// Shared by DXF import and DXF background; these two also have one folder entry in common, unlike
// the shapefile pairs.
constexpr const char* kTitleDxf = "DXFファイルの選択";
// Shared by kinds 21 and 55, so a change of wording shows in both the KML import and the overlay
// dialog.
constexpr const char* kTitleKml = "Google Earth KMLファイルの選択";
// Shared by kinds 51 and 53, whose rows also agree in filter, folder, opener and manager place; of
// the two only kind 51 has a display name.
constexpr const char* kTitleImageToAlign = "地図画像（画像位置合せが必要）ファイルの選択";

// Kinds 1 to 62; the slots of the tile blocks (63-152) are added by AddTileSlotRows. Where a
// kind's opener or manager is not built yet, its field stays empty.
const DataKindInfo kRows[] = {
    {.dataKind = kDataKindVltOld, .managerPlace = 0, .role = Role::kUserLayers,
     .make = MakeUserLayers},
    {.dataKind = kDataKindVlt, .managerPlace = 0, .role = Role::kUserLayers,
     .make = MakeUserLayers},
    {.dataKind = kDataKindVle, .managerPlace = kElevationManagerPlace, .role = Role::kRaster,
     .make = MakeElevationBackgrounds, .filter = kFilterVle, .dialogTitle = "Vandrelok用 標高メッシュ形式ファイルの選択",
     .folder = CKivDoc::kFolderVle, .opener = ReadByElevationManager},
    {.dataKind = kDataKindVlk, .filter = kFilterVlk, .dialogTitle = "Vandrelok用 基盤地図情報形式ファイルの選択",
     .folder = CKivDoc::kFolderVlk},
    {.dataKind = kDataKindGen, .managerPlace = 0, .role = Role::kUserLayers,
     .make = MakeUserLayers},
    {.dataKind = kDataKindShpGeographic, .managerPlace = 0, .role = Role::kUserLayers,
     .make = MakeUserLayers, .filter = kFilterShp, .dialogTitle = kTitleShpGeographic,
     .folder = CKivDoc::kFolderGenShp, .opener = OpenShapefileImport},
    {.dataKind = kDataKindShpPlane, .managerPlace = 0, .role = Role::kUserLayers,
     .make = MakeUserLayers, .filter = kFilterShp, .dialogTitle = kTitleShpPlane,
     .folder = CKivDoc::kFolderGenShp, .opener = OpenShapefileImport},
    {.dataKind = kDataKindShpUtm, .managerPlace = 0, .role = Role::kUserLayers,
     .make = MakeUserLayers, .filter = kFilterShp, .dialogTitle = kTitleShpUtm,
     .folder = CKivDoc::kFolderGenShp, .opener = OpenShapefileImport},
    {.dataKind = kDataKindGenEx, .managerPlace = 0, .role = Role::kUserLayers,
     .make = MakeUserLayers, .filter = kFilterShp, .dialogTitle = kTitleShpEdit,
     .folder = CKivDoc::kFolderGenShp, .opener = OpenShapefileBackedLayer},
    {.dataKind = kDataKindDxfImport, .managerPlace = 0, .role = Role::kUserLayers,
     .make = MakeUserLayers, .filter = kFilterDxf, .dialogTitle = kTitleDxf,
     .folder = CKivDoc::kFolderDxf, .opener = OpenDxfImport},
    {.dataKind = kDataKindStatistics, .managerPlace = 0, .role = Role::kUserLayers,
     .make = MakeUserLayers, .filter = kFilterShp, .dialogTitle = "総務省 統計GISからダウンロードしたシェープファイルの選択",
     .folder = CKivDoc::kFolderPlaza, .opener = OpenShapefileImport},
    {.dataKind = kDataKindDigitalMap2500, .name = "数値地図2500（空間データ基盤）",
     .panelText = "数値地図2500（空間データ基盤）", .managerPlace = 2, .role = Role::kVectorBackground,
     .make = MakeKkdBackground},
    {.dataKind = kDataKindUnused13},
    {.dataKind = kDataKindDigitalMap25000, .name = "数値地図25000（空間データ基盤）",
     .panelText = "数値地図25000（空間データ基盤）", .managerPlace = 3, .role = Role::kVectorBackground,
     .make = MakeSalBackground},
    {.dataKind = kDataKindShpBackgroundGeographic, .name = "シェープファイル（経緯度座標系）", .managerPlace = 4,
     .role = Role::kVectorBackground, .make = MakeShapefileBackgrounds, .filter = kFilterShp,
     .dialogTitle = kTitleShpGeographic, .folder = CKivDoc::kFolderShp,
     .opener = OpenShapefileBackground},
    {.dataKind = kDataKindShpBackgroundPlane, .name = "シェープファイル（平面直角座標系）", .managerPlace = 5,
     .role = Role::kVectorBackground, .make = MakeShapefileBackgrounds, .filter = kFilterShp,
     .dialogTitle = kTitleShpPlane, .folder = CKivDoc::kFolderShp,
     .opener = OpenShapefileBackground},
    {.dataKind = kDataKindShpBackgroundUtm, .name = "シェープファイル（UTM座標系）", .managerPlace = 6,
     .role = Role::kVectorBackground, .make = MakeShapefileBackgrounds, .filter = kFilterShp,
     .dialogTitle = kTitleShpUtm, .folder = CKivDoc::kFolderShp, .opener = OpenShapefileBackground},
    {.dataKind = kDataKindDm, .name = "DM（デジタルマッピング）", .panelText = "DM（デジタルマッピング）",
     .managerPlace = kDmManagerPlace, .role = Role::kVectorBackground, .make = MakeDmBackground,
     .filter = kFilterDm, .dialogTitle = "DM（デジタルマッピング）の選択", .folder = CKivDoc::kFolderDm,
     .opener = ReadByDmManager},
    {.dataKind = kDataKindDxfBackground, .name = "DXFファイル", .managerPlace = 1,
     .role = Role::kVectorBackground, .make = MakeDxfBackgrounds, .filter = kFilterDxf,
     .dialogTitle = kTitleDxf, .folder = CKivDoc::kFolderDxf, .opener = OpenDxfBackground},
    {.dataKind = kDataKindGeoJson, .managerPlace = 0, .role = Role::kUserLayers,
     .make = MakeUserLayers, .filter = kFilterGeoJson, .dialogTitle = "GeoJSONファイルの選択",
     .folder = CKivDoc::kFolderGeoJson, .opener = OpenGeoJsonImport},
    {.dataKind = kDataKindKml, .managerPlace = 0, .role = Role::kUserLayers, .make = MakeUserLayers,
     .filter = kFilterKml, .dialogTitle = kTitleKml, .folder = CKivDoc::kFolderKml,
     .opener = OpenKmlFile},
    {.dataKind = kDataKindKmz, .managerPlace = 0, .role = Role::kUserLayers, .make = MakeUserLayers,
     .filter = kFilterKmz, .dialogTitle = "Google Earth KMZファイルの選択", .folder = CKivDoc::kFolderKml,
     .opener = OpenKmzFile},
    {.dataKind = kDataKindGpx, .managerPlace = 0, .role = Role::kUserLayers, .make = MakeUserLayers,
     .filter = kFilterGpx, .dialogTitle = "GPXファイルの選択", .folder = CKivDoc::kFolderGpx,
     .opener = OpenGpxFile},
    {.dataKind = kDataKindMapXml, .managerPlace = 0, .role = Role::kUserLayers,
     .make = MakeUserLayers, .filter = kFilterMapXml, .dialogTitle = "法務省 地図XMLファイルの選択",
     .folder = CKivDoc::kFolderZmn, .opener = OpenMojMapImport},
    {.dataKind = kDataKindKbnBasic, .name = "基盤地図情報 基本項目", .panelText = "基盤地図情報 基本項目",
     .managerPlace = 7, .role = Role::kVectorBackground, .make = MakeFgdBackground},
    {.dataKind = kDataKindKbn2500, .name = "基盤地図情報（縮尺レベル2500）", .panelText = "基盤地図情報 2500",
     .managerPlace = 8, .role = Role::kVectorBackground, .make = MakeFgdBackground},
    {.dataKind = kDataKindKbn25000, .name = "基盤地図情報（縮尺レベル25000）", .panelText = "基盤地図情報 25000",
     .managerPlace = 9, .role = Role::kVectorBackground, .make = MakeFgdBackground},
    {.dataKind = kDataKindCsvGeographic, .name = "CSVファイル（経緯度座標系）", .managerPlace = 0,
     .role = Role::kUserLayers, .make = MakeUserLayers, .filter = kFilterCsv,
     .dialogTitle = "Csvファイル（経緯度座標系）の選択", .folder = CKivDoc::kFolderImport,
     .opener = OpenCsvImport},
    {.dataKind = kDataKindCsvPlane, .name = "CSVファイル（平面直角座標系）", .managerPlace = 0,
     .role = Role::kUserLayers, .make = MakeUserLayers, .filter = kFilterCsv,
     .dialogTitle = "Csvファイル（平面直角座標系）の選択", .folder = CKivDoc::kFolderImport,
     .opener = OpenCsvImport},
    {.dataKind = kDataKindUserGroup, .managerPlace = 0, .role = Role::kUserLayers,
     .make = MakeUserLayers},
    {.dataKind = kDataKindShpGroup},
    {.dataKind = kDataKindDxfGroup},
    {.dataKind = kDataKindNormalisedImageGroup},
    {.dataKind = kDataKindAlignedImageGroup},
    {.dataKind = kDataKindFirstElevation, .name = "基盤地図情報 5mメッシュ", .panelText = "基盤地図情報5mメッシュ（標高）",
     .managerPlace = kElevationManagerPlace, .role = Role::kRaster, .make = MakeElevationBackgrounds,
     .folder = CKivDoc::kFolderDemGml5},
    {.dataKind = kDataKindFirstElevation + 1, .name = "基盤地図情報 10mメッシュ",
     .panelText = "基盤地図情報10mメッシュ（標高）",
     .managerPlace = kElevationManagerPlace, .role = Role::kRaster, .make = MakeElevationBackgrounds,
     .folder = CKivDoc::kFolderDemGml10},
    {.dataKind = kDataKindFirstElevation + 2, .name = "基盤地図情報 50mメッシュ",
     .panelText = "基盤地図情報50mメッシュ（標高）",
     .managerPlace = kElevationManagerPlace, .role = Role::kRaster, .make = MakeElevationBackgrounds,
     .folder = CKivDoc::kFolderDemGml50},
    {.dataKind = kDataKindFirstElevation + 3, .name = "基盤地図情報 250mメッシュ",
     .panelText = "基盤地図情報250mメッシュ（標高）",
     .managerPlace = kElevationManagerPlace, .role = Role::kRaster, .make = MakeElevationBackgrounds,
     .folder = CKivDoc::kFolderDemGml250},
    {.dataKind = kDataKindFirstElevation + 4, .name = "数値地図 2mメッシュ", .panelText = "数値地図2mメッシュ（標高）",
     .managerPlace = kElevationManagerPlace, .role = Role::kRaster, .make = MakeElevationBackgrounds,
     .folder = CKivDoc::kFolderDem2},
    {.dataKind = kDataKindFirstElevation + 5, .name = "数値地図 5mメッシュ", .panelText = "数値地図5mメッシュ（標高）",
     .managerPlace = kElevationManagerPlace, .role = Role::kRaster, .make = MakeElevationBackgrounds,
     .folder = CKivDoc::kFolderDem5},
    {.dataKind = kDataKindFirstElevation + 6, .name = "数値地図 50mメッシュ",
     .panelText = "数値地図50mメッシュ（標高）",
     .managerPlace = kElevationManagerPlace, .role = Role::kRaster, .make = MakeElevationBackgrounds,
     .folder = CKivDoc::kFolderDem50},
    {.dataKind = kDataKindFirstElevation + 7, .name = "数値地図 250mメッシュ",
     .panelText = "数値地図250mメッシュ（標高）",
     .managerPlace = kElevationManagerPlace, .role = Role::kRaster, .make = MakeElevationBackgrounds,
     .folder = CKivDoc::kFolderDem250},
    {.dataKind = kDataKindFirstElevation + 8, .name = "数値地図 1kmメッシュ",
     .panelText = "数値地図1kmメッシュ（標高）/（平均標高）",
     .managerPlace = kElevationManagerPlace, .role = Role::kRaster, .make = MakeElevationBackgrounds,
     .folder = CKivDoc::kFolderDem1km},
    {.dataKind = kDataKindFirstElevation + 9, .name = "航空レーザ 0.5mメッシュ",
     .panelText = "航空レーザ0.5mメッシュ（標高）",
     .managerPlace = kElevationManagerPlace, .role = Role::kRaster, .make = MakeElevationBackgrounds,
     .folder = CKivDoc::kFolderDem50cm},
    {.dataKind = kDataKindAster, .name = "ASTER GDEM（標高）", .panelText = "ASTER GDEM（標高）",
     .managerPlace = kElevationManagerPlace, .role = Role::kRaster, .make = MakeElevationBackgrounds,
     .filter = kFilterAster, .dialogTitle = "ASTER GDEMファイルの選択",
     .folder = CKivDoc::kFolderDemAster, .opener = ReadByElevationManager},
    {.dataKind = kDataKindGeoTiffElevation, .name = "GeoTIFF（標高）", .panelText = "GeoTIFF（標高）",
     .managerPlace = kElevationManagerPlace, .role = Role::kRaster, .make = MakeElevationBackgrounds,
     .filter = kFilterGeoTiff, .dialogTitle = "GeoTIFF（標高）ファイルの選択",
     .folder = CKivDoc::kFolderDemTiff, .opener = ReadByElevationManager},
    {.dataKind = kDataKindReliefImages, .name = "段彩・陰影画像（日本地図センター）",
     .panelText = "段彩・陰影画像（日本地図センター）", .managerPlace = 12, .role = Role::kRaster,
     .make = MakeRasterImages, .filter = kFilterImage,
     .dialogTitle = "25000段彩・陰影画像（日本地図センター）ファイルの選択", .folder = CKivDoc::kFolderImgJmc,
     .opener = OpenReliefImageFile},
    {.dataKind = kDataKindMapViewerImages, .name = "ウォッちず（国土地理院）", .panelText = "ウォッちず（国土地理院）",
     .managerPlace = 10, .role = Role::kRaster, .make = MakeRasterImages},
    {.dataKind = kDataKindGsiTileImages, .name = "地理院地図（手動で読み込み）", .panelText = "地理院地図（手動で読み込み）",
     .managerPlace = 11, .role = Role::kRaster, .make = MakeRasterImages},
    {.dataKind = kDataKindNormalisedImages, .name = "地図画像（正規化処理済）", .managerPlace = 13,
     .role = Role::kRaster, .make = MakeRasterImages, .filter = kFilterImage,
     .dialogTitle = "地図画像（正規化処理済）ファイルの選択", .folder = CKivDoc::kFolderImgNrm,
     .opener = OpenNormalizedImageFile},
    {.dataKind = kDataKindAlignedImages, .name = "地図画像（画像位置合せ）", .managerPlace = 15,
     .role = Role::kRaster, .make = MakeRasterImages, .filter = kFilterImage,
     .dialogTitle = kTitleImageToAlign, .folder = CKivDoc::kFolderImgMap, .opener = OpenPlacedImageFile},
    {.dataKind = kDataKindImagesByPositionFile, .managerPlace = 15, .role = Role::kRaster,
     .make = MakeRasterImages, .filter = kFilterImw, .dialogTitle = "地図画像（画像位置合せ済）ファイルの選択",
     .folder = CKivDoc::kFolderImgMap, .opener = OpenPlacedImageFile},
    {.dataKind = kDataKindImagesByScale, .managerPlace = 15, .role = Role::kRaster,
     .make = MakeRasterImages, .filter = kFilterImage, .dialogTitle = kTitleImageToAlign,
     .folder = CKivDoc::kFolderImgMap, .opener = OpenPlacedImageFile},
    {.dataKind = kDataKindImagesWithWorldFile, .name = "地図画像（平面直角座標系）", .managerPlace = 15,
     .role = Role::kRaster, .make = MakeRasterImages, .filter = kFilterImage,
     .dialogTitle = "地図画像（平面直角座標系）ファイルの選択", .folder = CKivDoc::kFolderImgMap, .opener = OpenPlacedImageFile},
    {.dataKind = kDataKindKmlOverlays, .name = "Google Earth イメージ オーバーレイ",
     .panelText = "Google Earth イメージ オーバーレイ", .managerPlace = 16, .role = Role::kRaster,
     .make = MakeRasterImages, .filter = kFilterKml, .dialogTitle = kTitleKml,
     .folder = CKivDoc::kFolderKml, .opener = OpenKmlOverlayFile},
    {.dataKind = kDataKindPhotoPeriodTiles, .panelText = "シームレス空中写真撮影期間"},
    {.dataKind = kDataKindMap500k, .panelText = "1/50万地図画像", .managerPlace = kTileManagerPlace,
     .role = Role::kRaster, .make = MakeTileLayers},
    {.dataKind = kDataKindReserved58},
    {.dataKind = kDataKindOsm, .panelText = "OpenStreetMap", .managerPlace = kTileManagerPlace,
     .role = Role::kRaster, .make = MakeTileLayers},
    {.dataKind = kDataKindReserved60},
    {.dataKind = kDataKindJinsoku, .panelText = "関東平野迅速測図（明治前期）", .managerPlace = kTileManagerPlace,
     .role = Role::kRaster, .make = MakeTileLayers},
    {.dataKind = kDataKindTokyo5000, .panelText = "東京 1:5000（明治前期）", .managerPlace = kTileManagerPlace,
     .role = Role::kRaster, .make = MakeTileLayers},
};

// The tile slots: each belongs to the tile manager and has no name of its own.
void AddTileSlotRows(std::vector<DataKindInfo>& rows) {
  // The upper bound is included: slots 63 to 152 give 90 rows. The first slot has to follow
  // directly on the last row of kRows, and the numbers have to rise by one, because lookups go by
  // position.
  for (int kind = kDataKindFirstGsiTile; kind <= kDataKindLast; ++kind) {
    // The fields left out keep their defaults: name, panelText, filter and opener stay null, so a
    // slot has neither a display name here nor a file dialog. Sharing one place means that all
    // slots are held by a single manager, together with kinds 57, 59, 61 and 62.
    rows.push_back({.dataKind = kind, .managerPlace = kTileManagerPlace, .role = Role::kRaster,
                    .make = MakeTileLayers});
  }
}

// Builds the complete table: 62 written rows and 90 generated ones make 152.
std::vector<DataKindInfo> MakeRows() {
  // Copies the structs but not their texts: the pointers lead to string literals, which last as
  // long as the program.
  std::vector<DataKindInfo> rows(std::begin(kRows), std::end(kRows));
  // Has to come after the copy, since it appends at the end: kind 63 must land at index 62.
  AddTileSlotRows(rows);
  return rows;
}

}  // namespace

// The vector is made on the first call and is const from then on, so it is never reallocated.
// References to it and pointers to its rows can therefore be kept until the program shuts down.
// Initialisation of a local static is also guarded by the language when several threads make the
// first call together.
const std::vector<DataKindInfo>& DataKindInfos() {
  static const std::vector<DataKindInfo> rows = MakeRows();
  return rows;
}

// Finds the row by arithmetic instead of a search: kind 19 is at index 18. The row's own dataKind
// is not compared, so a row out of order would be returned under the wrong number without any sign
// of it. The pointer belongs to the shared table and must not be freed.
const DataKindInfo* FindDataKindInfo(int dataKind) {
  const std::vector<DataKindInfo>& rows = DataKindInfos();
  // The rows are in kind order from kind 1 without gaps.
  if (dataKind < 1 || dataKind > static_cast<int>(rows.size())) return nullptr;
  // The subtraction comes after the range check; for kind 0 the cast would otherwise turn -1 into
  // a huge index.
  return &rows[static_cast<std::size_t>(dataKind - 1)];
}

// Returns a copy the caller owns. A kind without a name and a number that is no kind give the same
// result; a caller that has to tell them apart should use FindDataKindInfo.
std::string GetDataKindName(int dataKind) {
  const DataKindInfo* row = FindDataKindInfo(dataKind);
  // Both tests are needed: the row may be missing (kind 0 or 153), or be there with a null name,
  // as for GeoJSON (kind 20). Building a std::string from a null pointer is undefined behaviour.
  return row != nullptr && row->name != nullptr ? row->name : "";
}
