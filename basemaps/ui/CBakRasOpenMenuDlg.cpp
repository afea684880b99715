/*
 * Supplies the button tables and titles of two raster map menus; the base class builds the buttons
 * and handles the clicks. The close menu reuses captions of the open menu but folds four of its
 * kinds into one tall button. Both tables are static arrays, so the span the base class keeps
 * stays valid for as long as a dialog lives.
 */
#include "basemaps/ui/CBakRasOpenMenuDlg.h"

#include "common/DataKinds.h"

namespace {

constexpr const char* kGsiTiles = "　国土地理院　地理院地図（手動で読み込み）";
constexpr const char* kMapViewer = "　国土地理院　2万5千分1 ウォッちず";
constexpr const char* kRelief = "　日本地図センター　25000段彩・陰影画像";
constexpr const char* kKml = "　Google Earth KML ファイル （イメージ オーバーレイ）";
constexpr const char* kGeographic = "　位置情報のある地図・航空写真画像（経緯度座標系）";
constexpr const char* kPlane = "　位置情報のある地図・航空写真画像（平面直角座標系）";
constexpr const char* kAligned = "　Vandrelokで画像位置合せをした地図・航空写真画像";
constexpr const char* kToAlign = "　位置情報のない地図・航空写真画像【要：画像位置合せ】";
constexpr const char* kByScale = "　位置情報のない地図・航空写真画像（縮尺あり）【要：画像位置合せ】";

// The four ways of opening a map image the user places, one line each.
constexpr const char* kPlacedImages =
    "　位置情報のある地図・航空写真画像（平面直角座標系）\n"
    "　Vandrelokで画像位置合せをした地図・航空写真画像\n"
    "　位置情報のない地図・航空写真画像【要：画像位置合せ】\n"
    "　位置情報のない地図・航空写真画像（縮尺あり）【要：画像位置合せ】";

}  // namespace

const CBakKindMenuDlg::Button CBakRasOpenMenuDlg::kButtons[9] = {
    {1071, kGsiTiles, kDataKindGsiTileImages},
    {1072, kMapViewer, kDataKindMapViewerImages},
    {1073, kRelief, kDataKindReliefImages},
    {1074, kKml, kDataKindKmlOverlays},
    {1075, kGeographic, kDataKindNormalisedImages},
    {1076, kPlane, kDataKindImagesWithWorldFile},
    {1077, kAligned, kDataKindImagesByPositionFile},
    {1078, kToAlign, kDataKindAlignedImages},
    {1079, kByScale, kDataKindImagesByScale},
};

// An id has a meaning only within its own table: 1076 opens images with a world file in the open
// menu, but here it closes the placed images as a whole.
const CBakKindMenuDlg::Button CBakRasCloseMenuDlg::kButtons[6] = {
    {1071, kGsiTiles, kDataKindGsiTileImages},
    {1072, kMapViewer, kDataKindMapViewerImages},
    {1073, kRelief, kDataKindReliefImages},
    {1074, kKml, kDataKindKmlOverlays},
    {1075, kGeographic, kDataKindNormalisedImages},
    {1076, kPlacedImages, kDataKindAlignedImages},
};

// The nullptr becomes an empty KindEnabled, so no button is greyed.
CBakRasOpenMenuDlg::CBakRasOpenMenuDlg(QWidget* parent)
    : CBakKindMenuDlg(kTemplateId, "ラスタ地図を開く", kButtons, nullptr, parent) {}

CBakRasCloseMenuDlg::CBakRasCloseMenuDlg(const KindEnabled& isOpen, QWidget* parent)
    : CBakKindMenuDlg(kTemplateId, "ラスタ地図を閉じる", kButtons, isOpen, parent) {}
