/*
 * Fills three variants of one button menu: each class passes its template number, title and static
 * button table to CBakKindMenuDlg. A table row holds a button id, its text and the data kind it
 * stands for; a fourth text, a heading, is given only on a row that begins a group. The close and
 * save menus also hand on isOpen, while the open menu passes nullptr in its place.
 */
#include "raster/ui/CBakDemMenuDlg.h"

#include "common/DataKinds.h"

namespace {

constexpr const char* kGroupFgd = "国土地理院　基盤地図情報　数値標高モデル";
constexpr const char* kGroupDigitalMap = "国土地理院　数値地図 CD-ROM版";
constexpr const char* kGroupLaser = "航空レーザ　LEM形式";
constexpr const char* kGeoTiff = "　GeoTIFFファイル （標高データ）";
constexpr const char* kAster = "　ASTER全球3次元地形データ （ASTER GDEM）";

}  // namespace

const CBakKindMenuDlg::Button CBakDemOpenMenuDlg::kButtons[13] = {
    {1071, "5mメッシュ", 35, kGroupFgd},
    {1072, "10mメッシュ", 36},
    {1073, "50mメッシュ", 37},
    {1074, "250mメッシュ", 38},
    {1075, "2mﾒｯｼｭ", 39, kGroupDigitalMap},
    {1076, "5mﾒｯｼｭ", 40},
    {1077, "50mﾒｯｼｭ", 41},
    {1078, "250mﾒｯｼｭ", 42},
    {1079, "1kmﾒｯｼｭ", 43},
    {1083, "0.5mﾒｯｼｭ", 44, kGroupLaser},
    {1080, "　Vandrelok用　標高メッシュ形式（*.vle）", kDataKindVle},
    {1081, kGeoTiff, kDataKindGeoTiffElevation},
    {1082, kAster, kDataKindAster},
};

// Ids are local to each table: 1082 is the 0.5 m mesh here but ASTER in the open menu, so a button
// must be matched to its kind through its own table.
const CBakKindMenuDlg::Button CBakDemCloseMenuDlg::kButtons[12] = {
    {1071, "5mメッシュ", 35, kGroupFgd},
    {1072, "10mメッシュ", 36},
    {1073, "50mメッシュ", 37},
    {1074, "250mメッシュ", 38},
    {1075, "2mﾒｯｼｭ", 39, kGroupDigitalMap},
    {1076, "5mﾒｯｼｭ", 40},
    {1077, "50mﾒｯｼｭ", 41},
    {1078, "250mﾒｯｼｭ", 42},
    {1079, "1kmﾒｯｼｭ", 43},
    {1082, "0.5mﾒｯｼｭ", 44, kGroupLaser},
    {1080, kGeoTiff, kDataKindGeoTiffElevation},
    {1081, kAster, kDataKindAster},
};

// The row count is fixed in the class declaration too, so a new row needs both changed.
const CBakKindMenuDlg::Button CBakSaveMenuDlg::kButtons[13] = {
    {1071, "　国土地理院　基盤地図情報　基本項目", kDataKindKbnBasic, "ベクタ"},
    {1072, "　国土地理院　基盤地図情報 （縮尺レベル2500）", kDataKindKbn2500},
    {1073, "　国土地理院　基盤地図情報 （縮尺レベル25000）", kDataKindKbn25000},
    {1081, "5mメッシュ", 35, "標高メッシュ"},
    {1082, "10mメッシュ", 36},
    {1083, "50mメッシュ", 37},
    {1084, "250mメッシュ", 38},
    {1085, "2mﾒｯｼｭ", 39},
    {1086, "5mﾒｯｼｭ", 40},
    {1087, "50mﾒｯｼｭ", 41},
    {1088, "250mﾒｯｼｭ", 42},
    {1089, "1kmﾒｯｼｭ", 43},
    {1090, "0.5mﾒｯｼｭ", 44},
};

CBakDemOpenMenuDlg::CBakDemOpenMenuDlg(QWidget* parent)
    : CBakKindMenuDlg(kTemplateId, "標高メッシュを開く", kButtons, nullptr, parent) {}

CBakDemCloseMenuDlg::CBakDemCloseMenuDlg(const KindEnabled& isOpen, QWidget* parent)
    : CBakKindMenuDlg(kTemplateId, "標高メッシュを閉じる", kButtons, isOpen, parent) {}

CBakSaveMenuDlg::CBakSaveMenuDlg(const KindEnabled& isOpen, QWidget* parent)
    : CBakKindMenuDlg(kTemplateId, "背景地図を名前を付けて保存", kButtons, isOpen, parent) {}
