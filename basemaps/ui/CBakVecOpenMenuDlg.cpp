/*
 * Supplies the tables and titles for opening and closing vector maps, and leaves layout and click
 * handling to the shared base dialog. Each entry ties a button id to a caption and to the data
 * kind the dialog returns. The tables are static because the base class keeps only a view of them.
 */
#include "basemaps/ui/CBakVecOpenMenuDlg.h"

#include "common/DataKinds.h"

namespace {

constexpr const char* kKbnBasic = "　国土地理院　基盤地図情報　基本項目";
constexpr const char* kKbn2500 = "　国土地理院　基盤地図情報 （縮尺レベル2500）";
constexpr const char* kKbn25000 = "　国土地理院　基盤地図情報 （縮尺レベル25000）";
constexpr const char* kDigitalMap2500 = "　国土地理院　数値地図２５００ （空間データ基盤）";
constexpr const char* kDigitalMap25000 = "　国土地理院　数値地図２５０００ （空間データ基盤）";
constexpr const char* kShpGeographic = "　シェープファイル （経緯度座標系）";
constexpr const char* kShpPlane = "　シェープファイル （平面直角座標系）";
constexpr const char* kShpUtm = "　シェープファイル （UTM座標系）";
constexpr const char* kDm = "　DMデータファイル（デジタルマッピング）";
constexpr const char* kDxf = "　AutoCAD DXF ファイル（平面直角座標系）";

}  // namespace

const CBakKindMenuDlg::Button CBakVecOpenMenuDlg::kButtons[11] = {
    {1071, kKbnBasic, kDataKindKbnBasic},
    {1072, kKbn2500, kDataKindKbn2500},
    {1073, kKbn25000, kDataKindKbn25000},
    {1074, "　Vandrelok用　基盤地図情報形式（*.vlk）", kDataKindVlk},
    {1075, kDigitalMap2500, kDataKindDigitalMap2500},
    {1076, kDigitalMap25000, kDataKindDigitalMap25000},
    {1077, kShpGeographic, kDataKindShpBackgroundGeographic},
    {1078, kShpPlane, kDataKindShpBackgroundPlane},
    {1079, kShpUtm, kDataKindShpBackgroundUtm},
    {1080, kDm, kDataKindDm},
    {1081, kDxf, kDataKindDxfBackground},
};

// Without the *.vlk entry the later ids move down by one: DM is 1080 in the open menu and 1079
// here. Callers must therefore compare data kinds, not button ids, across the two menus.
const CBakKindMenuDlg::Button CBakVecCloseMenuDlg::kButtons[10] = {
    {1071, kKbnBasic, kDataKindKbnBasic},
    {1072, kKbn2500, kDataKindKbn2500},
    {1073, kKbn25000, kDataKindKbn25000},
    {1074, kDigitalMap2500, kDataKindDigitalMap2500},
    {1075, kDigitalMap25000, kDataKindDigitalMap25000},
    {1076, kShpGeographic, kDataKindShpBackgroundGeographic},
    {1077, kShpPlane, kDataKindShpBackgroundPlane},
    {1078, kShpUtm, kDataKindShpBackgroundUtm},
    {1079, kDm, kDataKindDm},
    {1080, kDxf, kDataKindDxfBackground},
};

CBakVecOpenMenuDlg::CBakVecOpenMenuDlg(QWidget* parent)
    : CBakKindMenuDlg(kTemplateId, "ベクタ地図を開く", kButtons, nullptr, parent) {}

// isOpen is asked once per button while the base constructor runs, so the greying does not follow
// changes made while the menu is up.
CBakVecCloseMenuDlg::CBakVecCloseMenuDlg(const KindEnabled& isOpen, QWidget* parent)
    : CBakKindMenuDlg(kTemplateId, "ベクタ地図を閉じる", kButtons, isOpen, parent) {}
