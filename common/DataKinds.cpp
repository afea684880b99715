#include "common/DataKinds.h"

#include <array>
#include <cmath>
#include <cstddef>

namespace {

// Display names of kinds 1 to 55, by kind - 1; nullptr where a kind has none. Kinds above
// 55 (the tile layers) have none.
constexpr std::array<const char*, kDataKindKmlOverlays> kNames = {
    nullptr,                                  // 1
    nullptr,                                  // 2
    nullptr,                                  // 3
    nullptr,                                  // 4
    nullptr,                                  // 5
    nullptr,                                  // 6
    nullptr,                                  // 7
    nullptr,                                  // 8
    nullptr,                                  // 9
    nullptr,                                  // 10
    nullptr,                                  // 11
    "数値地図2500（空間データ基盤）",          // 12
    nullptr,                                  // 13
    "数値地図25000（空間データ基盤）",         // 14
    "シェープファイル（経緯度座標系）",        // 15
    "シェープファイル（平面直角座標系）",      // 16
    "シェープファイル（UTM座標系）",           // 17
    "DM（デジタルマッピング）",                // 18
    "DXFファイル",                             // 19
    nullptr,                                  // 20
    nullptr,                                  // 21
    nullptr,                                  // 22
    nullptr,                                  // 23
    nullptr,                                  // 24
    "基盤地図情報 基本項目",                   // 25
    "基盤地図情報（縮尺レベル2500）",          // 26
    "基盤地図情報（縮尺レベル25000）",         // 27
    "CSVファイル（経緯度座標系）",             // 28
    "CSVファイル（平面直角座標系）",           // 29
    nullptr,                                  // 30
    nullptr,                                  // 31
    nullptr,                                  // 32
    nullptr,                                  // 33
    nullptr,                                  // 34
    "基盤地図情報 5mメッシュ",                 // 35
    "基盤地図情報 10mメッシュ",                // 36
    "基盤地図情報 50mメッシュ",                // 37
    "基盤地図情報 250mメッシュ",               // 38
    "数値地図 2mメッシュ",                     // 39
    "数値地図 5mメッシュ",                     // 40
    "数値地図 50mメッシュ",                    // 41
    "数値地図 250mメッシュ",                   // 42
    "数値地図 1kmメッシュ",                    // 43
    "航空レーザ 0.5mメッシュ",                 // 44
    "ASTER GDEM（標高）",                      // 45
    "GeoTIFF（標高）",                         // 46
    "段彩・陰影画像（日本地図センター）",      // 47
    "ウォッちず（国土地理院）",                // 48
    "地理院地図（手動で読み込み）",            // 49
    "地図画像（正規化処理済）",                // 50
    "地図画像（画像位置合せ）",                // 51
    nullptr,                                  // 52
    nullptr,                                  // 53
    "地図画像（平面直角座標系）",              // 54
    "Google Earth イメージ オーバーレイ",      // 55
};

// Elevation kind codes of the data kinds 35 to 46, in kind order.
constexpr std::array<int, 12> kElevationCodes = {1, 2, 3, 4, 9, 5, 6, 7, 8, 10, 11, 12};

// Fundamental-data kind codes of the data kinds 25, 26, 27.
constexpr std::array<int, 3> kKbnCodes = {3, 1, 2};

// Unit codes of the DXF unit list, by list index.
constexpr std::array<int, 3> kDxfUnits = {2, 4, 5};

struct TileBlock {
  int first;
  int slots;
};
constexpr TileBlock kTileBlocks[] = {
    {kDataKindFirstGsiTile, kGsiTileSlots},
    {kDataKindFirstTileFolder, kTileFolderSlots},
    {kDataKindFirstOtherTile, kOtherTileSlots},
    {kDataKindFirstHistorical, kHistoricalSlots},
};

// Three-way comparison of doubles in which a NaN (an extent read from damaged data) is
// greater than every number and equal to another NaN, so that sorting stays well-defined.
int CompareAscending(double a, double b) {
  const bool nanA = std::isnan(a);
  const bool nanB = std::isnan(b);
  if (nanA || nanB) return nanA == nanB ? 0 : (nanA ? 1 : -1);
  return a < b ? -1 : (a > b ? 1 : 0);
}

}  // namespace

std::string GetDataKindName(int dataKind) {
  if (dataKind < 1 || dataKind > static_cast<int>(kNames.size())) return {};
  const char* name = kNames[static_cast<std::size_t>(dataKind - 1)];
  return name != nullptr ? name : "";
}

int TileSlotOfDataKind(int dataKind) {
  for (const TileBlock& block : kTileBlocks) {
    if (dataKind >= block.first && dataKind < block.first + block.slots) {
      return dataKind - block.first;
    }
  }
  return -1;
}

int ElevationCodeOfDataKind(int dataKind) {
  if (!IsElevationDataKind(dataKind)) return 0;
  return kElevationCodes[static_cast<std::size_t>(dataKind - kDataKindFirstElevation)];
}

int DataKindOfElevationCode(int code) {
  for (std::size_t i = 0; i < kElevationCodes.size(); ++i) {
    if (kElevationCodes[i] == code) return kDataKindFirstElevation + static_cast<int>(i);
  }
  return 0;
}

int KbnCodeOfDataKind(int dataKind) {
  if (dataKind < kDataKindKbnBasic || dataKind > kDataKindKbn25000) return 0;
  return kKbnCodes[static_cast<std::size_t>(dataKind - kDataKindKbnBasic)];
}

int DataKindOfKbnCode(int code) {
  for (std::size_t i = 0; i < kKbnCodes.size(); ++i) {
    if (kKbnCodes[i] == code) return kDataKindKbnBasic + static_cast<int>(i);
  }
  return 0;
}

int UnitIndexToCoordUnit(int index) {
  if (index < 0 || index >= static_cast<int>(kDxfUnits.size())) return -1;
  return kDxfUnits[static_cast<std::size_t>(index)];
}

int CoordUnitToUnitIndex(int unit) {
  for (std::size_t i = 0; i < kDxfUnits.size(); ++i) {
    if (kDxfUnits[i] == unit) return static_cast<int>(i);
  }
  return -1;
}

int CompareImageLayers(const ImageOrderKey& a, const ImageOrderKey& b) {
  if (a.level != b.level) return a.level < b.level ? -1 : 1;
  // Northern images first: the southern edge descending.
  if (int c = CompareAscending(b.extent.ymin, a.extent.ymin); c != 0) return c;
  return CompareAscending(a.extent.xmin, b.extent.xmin);
}
