/*
 * Answers lookups by feature type number from constant tables. Each number selects a row of
 * kTypes, which holds the element name, the record family and a view of a type-name table, and the
 * accessors check the number before indexing. The control-point classes stand outside kTypes and
 * have their own accessor. The data is static and constant, so returned views stay valid for the
 * whole run.
 */
#include "basemaps/fgd/KbnFeatureType.h"

#include <array>

namespace {

using Table = std::span<const std::string_view>;

// Shared by AdmArea, AdmPt and CommPt. An entry's position is its meaning, so inserting or
// reordering a name here shifts the later classes of all three.
constexpr std::string_view kAdministrative[] = {
    "都道府県", "北海道の支庁", "郡市・東京都の区", "町村・指定都市の区",
    "大字・町・丁目", "その他", "不明", "北海道総合振興局・振興局"};

constexpr std::string_view kAdministrativeBoundary[] = {
    "都道府県界", "北海道の支庁界", "郡市・東京都の区界", "町村・指定都市の区界",
    "大字・町・丁目界", "その他", "不明", "北海道総合振興局・振興局界", "市区町村界"};

constexpr std::string_view kBuilding[] = {"普通建物", "堅ろう建物", "普通無壁舎",
                                          "堅ろう無壁舎", "その他", "不明"};

// The display settings keep contour classes 0-3 for index and 4-7 for intermediate contours, so
// each half has room for exactly these four names.
constexpr std::string_view kContour[] = {"一般等高線", "凹地等高線", "その他", "不明"};

constexpr std::string_view kCoastLine[] = {
    "海岸線", "露岩", "その他", "不明", "桟橋（鉄，コンクリート）", "桟橋（木製，浮桟橋）",
    "被覆", "防波堤", "せき", "水門", "敷石斜坂"};

constexpr std::string_view kElevationPoint[] = {"標高点（測点）", "等高線構成点", "その他",
                                                "不明"};

constexpr std::string_view kControlPoint[] = {
    "電子基準点", "三角点", "水準点", "多角点", "その他の国家基準点",
    "水路測量標", "公共基準点", "公共水準点", "街区基準点", "その他の基準点"};

constexpr std::string_view kRailway[] = {"普通鉄道", "路面の鉄道", "特殊軌道", "索道",
                                         "トンネル内の鉄道", "建設中の鉄道", "その他", "不明"};

constexpr std::string_view kRoadEdge[] = {"真幅道路", "軽車道", "徒歩道", "庭園路等",
                                          "トンネル内の道路", "建設中の道路", "その他", "不明"};

constexpr std::string_view kWaterLine[] = {
    "水涯線（河川）", "水涯線（湖池）", "一条河川", "用水路", "露岩", "その他", "不明",
    "桟橋（鉄，コンクリート）", "桟橋（木製，浮桟橋）", "被覆", "せき", "水門", "敷石斜坂"};

constexpr std::string_view kRoadComponent[] = {"歩道", "側溝", "分離帯", "安全地帯",
                                               "雨水桝", "その他", "不明"};

constexpr std::string_view kWaterArea[] = {"海", "河川", "湖池", "その他", "不明",
                                           "河川・湖池"};

constexpr std::string_view kBlockArea[] = {"住居表示地域", "その他の地域", "不明"};

constexpr std::string_view kWaterStructure[] = {
    "桟橋（鉄，コンクリート）", "防波堤", "ダム", "砂防ダム", "滝", "せき", "水門",
    "不透過水制", "透過水制", "敷石斜坂", "雨水桝", "その他", "不明"};

// Positions here differ from those in kControlPoint: 水準点 is at 5 here but at 2 there, counting
// from 0, so an index into one must not be used in the other.
constexpr std::string_view kGcpClass[] = {"電子基準点", "一等三角点", "二等三角点",
                                          "三等三角点", "四等三角点", "水準点",
                                          "多角点", "GPS固定点", "その他"};

struct TypeInfo {
  std::string_view element;
  int family;
  // A view only; the rows of types 15, 16, 20 and 21 leave it empty.
  Table table;
};

// Indexed by the feature type number; entry 0 stands for "no type".
const std::array<TypeInfo, kKbnFeatureTypeCount + 1> kTypes = {{
    {"", 0, {}},
    {"AdmArea", kKbnPolygonFamily, kAdministrative},
    {"AdmBdry", kKbnLineFamily, kAdministrativeBoundary},
    {"AdmPt", kKbnPointFamily, kAdministrative},
    {"BldA", kKbnPolygonFamily, kBuilding},
    {"BldL", kKbnLineFamily, kBuilding},
    {"Cntr", kKbnLineFamily, kContour},
    {"CommBdry", kKbnLineFamily, kAdministrativeBoundary},
    {"CommPt", kKbnPointFamily, kAdministrative},
    {"Cstline", kKbnLineFamily, kCoastLine},
    {"ElevPt", kKbnPointFamily, kElevationPoint},
    {"GCP", kKbnPointFamily, kControlPoint},
    {"RailCL", kKbnLineFamily, kRailway},
    {"RdEdg", kKbnLineFamily, kRoadEdge},
    {"WL", kKbnLineFamily, kWaterLine},
    {"RdArea", kKbnPolygonFamily, {}},
    {"RdASL", kKbnLineFamily, {}},
    {"RdCompt", kKbnLineFamily, kRoadComponent},
    {"WA", kKbnPolygonFamily, kWaterArea},
    {"SBArea", kKbnPolygonFamily, kBlockArea},
    {"SBBdry", kKbnLineFamily, {}},
    {"SBAPt", kKbnPointFamily, {}},
    {"WStrA", kKbnPolygonFamily, kWaterStructure},
    {"WStrL", kKbnLineFamily, kWaterStructure},
}};

}  // namespace

// This range guards every kTypes access below: without it, -1 cast to size_t would index far past
// the array.
bool IsKbnFeatureType(int type) { return type >= 1 && type <= kKbnFeatureTypeCount; }

std::string_view KbnElementName(int type) {
  return IsKbnFeatureType(type) ? kTypes[static_cast<std::size_t>(type)].element : std::string_view();
}

int KbnFamilyOf(int type) {
  return IsKbnFeatureType(type) ? kTypes[static_cast<std::size_t>(type)].family : 0;
}

// An empty result does not show that the number is bad: 15 (RdArea) and 99 both give one, and only
// IsKbnFeatureType tells them apart.
std::span<const std::string_view> KbnTypeTable(int type) {
  return IsKbnFeatureType(type) ? kTypes[static_cast<std::size_t>(type)].table : Table();
}

std::span<const std::string_view> KbnGcpClassTable() { return kGcpClass; }
