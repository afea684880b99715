// Drawing a tile manager's visible tiles: images at their place, placeholders with "No Data"
// only when the manager shows tiles without data.
#include <gtest/gtest.h>

#include <QImage>

#include "common/WebMercator.h"
#include "draw/TileDraw.h"
#include "platform/Dc.h"
#include "tests/support/TestSupport.h"
#include "tiles/TileManagers.h"

namespace {

// Zoom 14 has 16384 columns and rows. Column 14552 begins at 14552 / 16384 * 360 - 180, about
// 139.75 degrees east.
constexpr int kZoom = 14;
constexpr int kColumn = 14552;
constexpr int kRow = 6451;

// One tile fills device x 100-300, y 50-250 of a 400 x 300 surface.
VcTransform Transform() {
  const FRECT e = TileExtent(kZoom, kColumn, kRow, false);
  VcTransform t;
  t.scaleX = 200 / (e.xmax - e.xmin);
  t.scaleY = 200 / (e.ymax - e.ymin);
  t.offsetX = 100 - e.xmin * t.scaleX;
  // Device y runs down while map y runs up, so ymax lands on 50 and ymin on 250.
  t.offsetY = 50 + e.ymax * t.scaleY;
  t.scaleDenominator = 40000;
  return t;
}

int CountColour(const QImage& s, QRgb colour) {
  int n = 0;
  // The mask drops the top byte, which holds alpha and says nothing about the colour.
  for (int y = 0; y < s.height(); ++y)
    for (int x = 0; x < s.width(); ++x) n += (s.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF);
  return n;
}

TEST(TileDraw, PlaceholdersWithNoDataOnlyWhenShown) {
  testsupport::TempDir cache;
  const FRECT e = TileExtent(kZoom, kColumn, kRow, false);
  // Drawing in the area by a tenth of a tile on each side keeps it clear of the neighbours, so the
  // grid holds exactly one tile.
  const double dx = (e.xmax - e.xmin) / 10, dy = (e.ymax - e.ymin) / 10;
  struct Case {
    bool showNoData;
    int drawn;
    bool ivory, label;
  } cases[] = {{false, 0, false, false}, {true, 1, true, true}};
  for (const Case& c : cases) {
    GsimapManager m(1);
    // Offline with a fresh cache folder, the manager has no image for the tile, which is the case
    // under test.
    m.offline = true;
    m.cacheRoot = cache.path().string();
    m.showNoData = c.showNoData;
    ASSERT_TRUE(m.ComputeTileGrid(40000, FRECT{e.xmin + dx, e.ymin + dy, e.xmax - dx, e.ymax - dy}));
    ASSERT_EQ(m.FetchTiles(), kResultSuccess);
    ASSERT_EQ(m.Count(), 1);
    QImage s(400, 300, QImage::Format_RGB32);
    s.fill(qRgb(0, 0, 0));
    const RECT view{0, 0, 400, 300};
    {
      // The inner block ends the drawing context before the pixels are read.
      platform::Dc dc(&s);
      EXPECT_EQ(DrawTiles(m, &dc, Transform(), view, view), c.drawn);
    }
    const int ivory = CountColour(s, qRgb(255, 255, 240));
    // The tile covers 200 * 200 = 40000 pixels, and 30000 leaves room for the label and any
    // outline.
    EXPECT_EQ(ivory > 30000, c.ivory) << ivory;
    EXPECT_EQ(CountColour(s, qRgb(0x40, 0x40, 0x40)) > 0, c.label) << "the \"No Data\" label";
    // Nothing outside the tile.
    EXPECT_EQ(s.pixel(50, 20) & 0xFFFFFF, 0u);
  }
}

TEST(TileAttribution, TextsByKindAndZoomLevel) {
  // The spaces at either end are part of the expected text, and they differ between kinds. Kinds
  // 143, 56 and 58 show no level even when levels are asked for.
  struct Case {
    int kind;
    bool levels;
    const char* text;
  };
  const Case cases[] = {
      {59, false, " Licensed CC-BY-SA by OpenStreetMap "},
      {59, true, " Licensed CC-BY-SA by OpenStreetMap レベル 15 "},
      {61, false, " 農研機構 関東平野迅速測図"},
      {61, true, " 農研機構 関東平野迅速測図 レベル 15 "},
      {62, false, " 農研機構 東京 1:5000"},
      {62, true, " 農研機構 東京 1:5000 レベル 15 "},
      {63, false, " 地理院地図 "},
      {102, true, " 地理院地図 レベル 15 "},
      {103, false, ""},
      {142, true, " レベル 15 "},
      {143, true, "今昔マップ on the web"},
      {152, false, "今昔マップ on the web"},
      {56, true, ""},
      {58, true, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(TileAttributionText(c.kind, c.levels, 15), c.text) << c.kind;
  const std::string level9 = " レベル 9 ";
  const std::string map500kAt9 = TileAttributionText(57, true, 9);
  // The size is checked first because the subtraction below is unsigned: a text one byte too short
  // would give the same value as a failed rfind, and the comparison would pass.
  ASSERT_GE(map500kAt9.size(), level9.size());
  EXPECT_EQ(map500kAt9.rfind(level9), map500kAt9.size() - level9.size());
}

TEST(TileAttribution, BoxSitsInTheBottomLeftCorner) {
  QImage image(200, 100, QImage::Format_RGB32);
  image.fill(QColor(0, 200, 0));
  {
    platform::Dc dc(&image);
    const RECT client{0, 0, 200, 100};
    VcTransform t;
    DrawTileAttribution(dc, t, client, client, "ABC");
  }
  // The box: 2 pixels from the left, its bottom row 2 pixels above the bottom edge.
  EXPECT_EQ(QColor(image.pixel(2, 97)), QColor(Qt::white));
  EXPECT_EQ(QColor(image.pixel(1, 97)), QColor(0, 200, 0));
  EXPECT_EQ(QColor(image.pixel(2, 98)), QColor(0, 200, 0));
  int dark = 0;
  for (int y = 70; y < 98; ++y) {
    // The green background has a qGray of 200 * 16 / 32 = 100, so the strict limit leaves it out
    // and counts only darker pixels.
    for (int x = 2; x < 40; ++x) dark += qGray(image.pixel(x, y)) < 100;
  }
  EXPECT_GT(dark, 10) << "black text in the box";
}

}  // namespace
