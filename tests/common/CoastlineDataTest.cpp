#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "common/CoastlineData.h"
#include "tests/support/TestSupport.h"

namespace {

namespace data = coastline_data;

struct Vertex {
  std::int32_t x;
  std::int32_t y;
  friend bool operator==(const Vertex&, const Vertex&) = default;
};

// Arc number (1-based) -> offset of its first point in kArcPoints (in points).
std::vector<std::int32_t> ArcOffsets() {
  std::vector<std::int32_t> offsets(static_cast<std::size_t>(data::kArcCount) + 1, 0);
  std::int32_t at = 0;
  for (int i = 0; i < data::kArcCount; ++i) {
    offsets[static_cast<std::size_t>(i) + 1] = at;
    at += data::kArcPointCounts[i];
  }
  return offsets;
}

Vertex PointOf(std::int32_t index) {
  return {data::kArcPoints[2 * index], data::kArcPoints[2 * index + 1]};
}

// The first and last vertex of an arc in the direction its signed number gives.
std::pair<Vertex, Vertex> Ends(const std::vector<std::int32_t>& offsets, int number) {
  const int a = std::abs(number);
  const std::int32_t first = offsets[static_cast<std::size_t>(a)];
  const std::int32_t last = first + data::kArcPointCounts[a - 1] - 1;
  return number > 0 ? std::pair{PointOf(first), PointOf(last)} : std::pair{PointOf(last), PointOf(first)};
}

TEST(CoastlineData, FortySevenNamedPrefecturesInCodeOrderThenIslands) {
  // The prefectures by their codes 1 to 47, without the 都, 府 or 県 suffix.
  const char* const kNames[47] = {
      "北海道", "青森", "岩手", "宮城", "秋田", "山形", "福島", "茨城", "栃木", "群馬",
      "埼玉", "千葉", "東京", "神奈川", "新潟", "富山", "石川", "福井", "山梨", "長野",
      "岐阜", "静岡", "愛知", "三重", "滋賀", "京都", "大阪", "兵庫", "奈良", "和歌山",
      "鳥取", "島根", "岡山", "広島", "山口", "徳島", "香川", "愛媛", "高知", "福岡",
      "佐賀", "長崎", "熊本", "大分", "宮崎", "鹿児島", "沖縄"};
  ASSERT_EQ(data::kNamedPolygonCount, 47);
  ASSERT_GE(data::kPolygonCount, 47);
  for (int i = 0; i < 47; ++i) EXPECT_STREQ(data::kPolygonNames[i], kNames[i]) << i + 1;
  for (int i = 47; i < data::kPolygonCount; ++i) EXPECT_STREQ(data::kPolygonNames[i], "") << i + 1;
}

TEST(CoastlineData, RingsCloseAndArcsMeetEndToEnd) {
  const std::vector<std::int32_t> offsets = ArcOffsets();
  long long points = 0;
  for (int i = 0; i < data::kArcCount; ++i) {
    EXPECT_GE(data::kArcPointCounts[i], 2) << "arc " << i + 1;
    EXPECT_TRUE(data::kArcKinds[i] == data::kKindCoast || data::kArcKinds[i] == data::kKindBoundary)
        << "arc " << i + 1 << ": the source has no lakes";
    points += data::kArcPointCounts[i];
  }
  EXPECT_EQ(points, data::kPointCount);

  // Every arc is used: a coastline by one polygon, a boundary by two, in opposite directions.
  std::map<int, std::vector<int>> uses;
  const std::int32_t* numbers = data::kPolygonArcNumbers;
  long long total = 0;
  for (int p = 0; p < data::kPolygonCount; ++p) {
    const int count = data::kPolygonArcCounts[p];
    ASSERT_GE(count, 1) << "polygon " << p + 1;
    total += count;
    // No polygon has a lake (no 0) and the outline is one closed ring.
    for (int k = 0; k < count; ++k) {
      ASSERT_NE(numbers[k], 0) << "polygon " << p + 1;
      ASSERT_LE(std::abs(numbers[k]), data::kArcCount);
      uses[std::abs(numbers[k])].push_back(numbers[k]);
      const Vertex end = Ends(offsets, numbers[k]).second;
      const Vertex next = Ends(offsets, numbers[(k + 1) % count]).first;
      EXPECT_EQ(end, next) << "polygon " << p + 1 << " arc " << numbers[k];
    }
    numbers += count;
  }
  EXPECT_EQ(total, data::kArcNumberCount);
  ASSERT_EQ(static_cast<int>(uses.size()), data::kArcCount) << "every arc belongs to a ring";
  for (const auto& [arc, signs] : uses) {
    if (data::kArcKinds[arc - 1] == data::kKindCoast) {
      EXPECT_EQ(signs.size(), 1u) << "coast arc " << arc;
    } else {
      ASSERT_EQ(signs.size(), 2u) << "boundary arc " << arc;
      EXPECT_EQ(signs[0], -signs[1]) << "boundary arc " << arc;
    }
  }
}

TEST(CoastlineData, ExtentIsThatOfThePointsAndNearThePublishedFigures) {
  std::int32_t box[4] = {INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
  for (std::int32_t i = 0; i < data::kPointCount; ++i) {
    const Vertex v = PointOf(i);
    box[0] = std::min(box[0], v.x);
    box[1] = std::min(box[1], v.y);
    box[2] = std::max(box[2], v.x);
    box[3] = std::max(box[3], v.y);
  }
  for (int k = 0; k < 4; ++k) EXPECT_EQ(box[k], data::kExtentMicro[k]) << k;
  // The figures of the map this one replaces (without its southernmost reef): the 1:10m
  // source differs by a few kilometres at most.
  const FRECT e = data::ExtentDegrees();
  EXPECT_NEAR(e.xmin, 122.933922, 0.05);
  EXPECT_NEAR(e.ymin, 24.045645, 0.05);
  EXPECT_NEAR(e.xmax, 153.986645, 0.05);
  EXPECT_NEAR(e.ymax, 45.556932, 0.05);
}

TEST(CoastlineData, PartsAndExtentAgreeWithTheSource) {
  const std::filesystem::path source =
      testsupport::SharedDataDir() / "coastline" / "ne_10m_admin_1_japan.geojson";
  if (!std::filesystem::exists(source)) GTEST_SKIP() << "source not found: " << source;
  // Python's json reads the source on its own: the number of polygon parts and the extent.
  const char* kProgram = R"(
import json, sys
d = json.load(open(sys.argv[1], encoding='utf-8'))
parts = 0; xs = []; ys = []
for f in d['features']:
    g = f['geometry']
    polys = g['coordinates'] if g['type'] == 'MultiPolygon' else [g['coordinates']]
    parts += len(polys)
    for poly in polys:
        for x, y in poly[0]:
            xs.append(x); ys.append(y)
print(parts, round(min(xs) * 1e6), round(min(ys) * 1e6), round(max(xs) * 1e6), round(max(ys) * 1e6))
)";
  testsupport::CommandResult r = testsupport::RunPython(kProgram, {source.string()});
  ASSERT_EQ(r.exitCode, 0);
  long long parts = 0;
  long long box[4] = {};
  ASSERT_EQ(std::sscanf(r.out.c_str(), "%lld %lld %lld %lld %lld", &parts, &box[0], &box[1], &box[2],
                        &box[3]),
            5);
  EXPECT_EQ(parts, data::kPolygonCount) << "one polygon entry per part: islands are no lakes";
  for (int k = 0; k < 4; ++k) EXPECT_EQ(box[k], data::kExtentMicro[k]) << k;
}

}  // namespace
