/*
 * Fixes the numbering of data kinds and the functions that depend on it: display names, code
 * conversions, range tests, tile slots and the drawing order of image layers. The kind numbers
 * form adjoining blocks, so most checks sit on the first and last number of a block and on the
 * neighbour just outside. Conversions are tested in both directions where an inverse exists, along
 * with the value that stands for no counterpart. The last two tests cover CompareImageLayers,
 * first by its sign on single pairs and then as the order given to std::sort.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "app/document/DataKindInfo.h"
#include "common/DataKinds.h"

namespace {

TEST(DataKinds, DisplayNames) {
  // The display names of the data-kind table; every other kind has none.
  const std::map<int, std::string> named = {
      {12, "数値地図2500（空間データ基盤）"},
      {14, "数値地図25000（空間データ基盤）"},
      {15, "シェープファイル（経緯度座標系）"},
      {16, "シェープファイル（平面直角座標系）"},
      {17, "シェープファイル（UTM座標系）"},
      {18, "DM（デジタルマッピング）"},
      {19, "DXFファイル"},
      {25, "基盤地図情報 基本項目"},
      {26, "基盤地図情報（縮尺レベル2500）"},
      {27, "基盤地図情報（縮尺レベル25000）"},
      {28, "CSVファイル（経緯度座標系）"},
      {29, "CSVファイル（平面直角座標系）"},
      {35, "基盤地図情報 5mメッシュ"},
      {36, "基盤地図情報 10mメッシュ"},
      {37, "基盤地図情報 50mメッシュ"},
      {38, "基盤地図情報 250mメッシュ"},
      {39, "数値地図 2mメッシュ"},
      {40, "数値地図 5mメッシュ"},
      {41, "数値地図 50mメッシュ"},
      {42, "数値地図 250mメッシュ"},
      {43, "数値地図 1kmメッシュ"},
      {44, "航空レーザ 0.5mメッシュ"},
      {45, "ASTER GDEM（標高）"},
      {46, "GeoTIFF（標高）"},
      {47, "段彩・陰影画像（日本地図センター）"},
      {48, "ウォッちず（国土地理院）"},
      {49, "地理院地図（手動で読み込み）"},
      {50, "地図画像（正規化処理済）"},
      {51, "地図画像（画像位置合せ）"},
      {54, "地図画像（平面直角座標系）"},
      {55, "Google Earth イメージ オーバーレイ"},
  };
  // Runs past both ends of the kind range and through the gaps in the table, such as 13 or 52,
  // where the name must be empty. A new named kind therefore has to be added to the map above.
  for (int kind = -2; kind <= kMaxOrderListDataKind + 2; ++kind) {
    auto it = named.find(kind);
    EXPECT_EQ(GetDataKindName(kind), it == named.end() ? "" : it->second) << kind;
  }
  // The extreme values show that a kind far outside the table gives an empty name too.
  EXPECT_EQ(GetDataKindName(std::numeric_limits<int>::max()), "");
  EXPECT_EQ(GetDataKindName(std::numeric_limits<int>::min()), "");
}

TEST(DataKinds, DxfUnitChoice) {
  struct Case {
    int index, unit;
  } const pairs[] = {{0, 2}, {1, 4}, {2, 5}};  // metre, centimetre, millimetre
  for (const Case& c : pairs) {
    EXPECT_EQ(UnitIndexToCoordUnit(c.index), c.unit);
    EXPECT_EQ(CoordUnitToUnitIndex(c.unit), c.index);
  }
  // Index 3 and unit code 1 (degree) have no counterpart; nor has anything else.
  for (int index : {3, -1, 4, std::numeric_limits<int>::min()}) {
    EXPECT_EQ(UnitIndexToCoordUnit(index), -1) << index;
  }
  for (int unit : {1, 0, 3, 6, -2}) EXPECT_EQ(CoordUnitToUnitIndex(unit), -1) << unit;
}

// The codes cannot be computed with one offset. Kinds 35 to 38 and 44 to 46 are their code plus
// 34, kinds 40 to 43 are their code plus 35, and 39 stands alone with code 9. Unknown values give
// 0 in both directions.
TEST(DataKinds, CodesOfElevationAndFundamentalDataKinds) {
  struct Case {
    int kind, code;
  } const elevation[] = {{35, 1}, {36, 2}, {37, 3}, {38, 4}, {39, 9},   {40, 5},
                         {41, 6}, {42, 7}, {43, 8}, {44, 10}, {45, 11}, {46, 12}};
  for (const Case& c : elevation) {
    EXPECT_EQ(ElevationCodeOfDataKind(c.kind), c.code) << c.kind;
    EXPECT_EQ(DataKindOfElevationCode(c.code), c.kind) << c.code;
  }
  EXPECT_EQ(ElevationCodeOfDataKind(34), 0);
  EXPECT_EQ(ElevationCodeOfDataKind(47), 0);
  EXPECT_EQ(DataKindOfElevationCode(0), 0);
  EXPECT_EQ(DataKindOfElevationCode(13), 0);

  // The order differs here as well: kind 25 has code 3, while 26 and 27 have 1 and 2.
  const Case kbn[] = {{25, 3}, {26, 1}, {27, 2}};
  for (const Case& c : kbn) {
    EXPECT_EQ(KbnCodeOfDataKind(c.kind), c.code) << c.kind;
    EXPECT_EQ(DataKindOfKbnCode(c.code), c.kind) << c.code;
  }
  EXPECT_EQ(KbnCodeOfDataKind(24), 0);
  EXPECT_EQ(KbnCodeOfDataKind(28), 0);
  EXPECT_EQ(DataKindOfKbnCode(4), 0);
}

TEST(DataKinds, TileSlotsAndRanges) {
  struct Case {
    int kind, slot;
    const char* note;
  } const cases[] = {
      {63, 0, "first GSI tile layer"},      {102, 39, "last GSI tile layer"},
      {103, 0, "first local tile folder"},  {122, 19, "last local tile folder"},
      {123, 0, "first other tile map"},     {142, 19, "last other tile map"},
      {143, 0, "first historical map"},     {152, 9, "last historical map"},
      {62, -1, "a fixed service has no slot"}, {56, -1, "vector tiles have no slot"},
      {153, -1, "beyond the last kind"},    {0, -1, "no kind"},
  };
  // A slot is the kind minus the first kind of its own block, so it restarts at 0 in each: 122 -
  // 103 is 19, and 123 is 0 again.
  for (const Case& c : cases) EXPECT_EQ(TileSlotOfDataKind(c.kind), c.slot) << c.note;

  // Kinds 56 and 62 are tile kinds but have slot -1, so a true result here does not mean that the
  // slot can be used as an index.
  EXPECT_TRUE(IsTileDataKind(56));
  EXPECT_TRUE(IsTileDataKind(152));
  EXPECT_FALSE(IsTileDataKind(55));
  EXPECT_FALSE(IsTileDataKind(153));
  EXPECT_TRUE(IsImageDataKind(47));
  EXPECT_TRUE(IsImageDataKind(55));
  EXPECT_FALSE(IsImageDataKind(46));
  EXPECT_TRUE(IsElevationDataKind(35));
  EXPECT_TRUE(IsElevationDataKind(46));
  EXPECT_FALSE(IsElevationDataKind(47));
  EXPECT_TRUE(IsBinaryVectorKind(1));
  EXPECT_TRUE(IsBinaryVectorKind(2));
  EXPECT_FALSE(IsBinaryVectorKind(5));
  EXPECT_TRUE(IsOrderListDataKind(183));
  EXPECT_FALSE(IsOrderListDataKind(184));
}

TEST(DataKinds, ImageLayerOrder) {
  struct Case {
    ImageOrderKey a, b;
    int sign;  // of CompareImageLayers(a, b)
    const char* note;
  } const cases[] = {
      {{1, {139, 35, 140, 36}}, {2, {130, 40, 131, 41}}, -1, "the lower level first, wherever it lies"},
      {{3, {139, 36, 140, 37}}, {3, {139, 35, 140, 36}}, -1, "same level: the northern one first"},
      {{3, {139, 35, 140, 36}}, {3, {138, 35, 139, 36}}, 1,
       "same level and southern edge: west to east"},
      {{3, {138, 35, 139, 36}}, {3, {139, 35, 140, 36}}, -1, "west to east, the other way round"},
      {{3, {139, 35, 140, 36}}, {3, {139, 35, 141, 38}}, 0, "only the south-west corner counts"},
  };
  // Only the sign of the comparison is promised, so it is reduced to -1, 0 or 1 before comparing.
  auto sign = [](int v) { return (v > 0) - (v < 0); };
  for (const Case& c : cases) {
    EXPECT_EQ(sign(CompareImageLayers(c.a, c.b)), c.sign) << c.note;
    // Swapping the arguments must flip the sign, and equal layers must stay equal.
    EXPECT_EQ(sign(CompareImageLayers(c.b, c.a)), -c.sign) << c.note;
  }
}

// With a plain < on the coordinates, NaN would count as equal to both 35 and 36 although those two
// differ. Such an order is not a strict weak ordering, and std::sort has undefined behaviour with
// it.
TEST(DataKinds, ImageLayerOrderStaysConsistentWithDamagedExtents) {
  // Sorting relies on a consistent order; extents read from damaged files may be NaN.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  std::vector<ImageOrderKey> keys;
  for (int level : {2, 1}) {
    for (double y : {35.0, nan, 36.0}) {
      // Two levels with three y and three x values make 18 keys, of which four per level have no
      // NaN in their corner.
      for (double x : {nan, 140.0, 139.0}) keys.push_back({level, {x, y, x + 1, y + 1}});
    }
  }
  for (const ImageOrderKey& a : keys) {
    EXPECT_EQ(CompareImageLayers(a, a), 0);
    for (const ImageOrderKey& b : keys) {
      EXPECT_EQ(CompareImageLayers(a, b) < 0, CompareImageLayers(b, a) > 0);
    }
  }
  std::sort(keys.begin(), keys.end(), [](const ImageOrderKey& a, const ImageOrderKey& b) {
    return CompareImageLayers(a, b) < 0;
  });
  // The level is compared before the corner, so a damaged extent cannot move a layer out of its
  // level.
  EXPECT_EQ(keys.front().level, 1);
  EXPECT_EQ(keys.back().level, 2);
  // Among the numbers of level 1: 36 before 35, and 139 before 140.
  std::vector<FPOINT> level1;
  for (const ImageOrderKey& k : keys) {
    // Keys with NaN are skipped because the test leaves their place within the level open; it asks
    // only that the sound ones around them are in the right order.
    if (k.level == 1 && !std::isnan(k.extent.xmin) && !std::isnan(k.extent.ymin)) {
      level1.push_back({k.extent.xmin, k.extent.ymin});
    }
  }
  const std::vector<FPOINT> expected = {{139, 36}, {140, 36}, {139, 35}, {140, 35}};
  EXPECT_EQ(level1, expected);
}

}  // namespace
