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
  t.offsetY = 50 + e.ymax * t.scaleY;
  t.scaleDenominator = 40000;
  return t;
}

int CountColour(const QImage& s, QRgb colour) {
  int n = 0;
  for (int y = 0; y < s.height(); ++y)
    for (int x = 0; x < s.width(); ++x) n += (s.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF);
  return n;
}

TEST(TileDraw, PlaceholdersWithNoDataOnlyWhenShown) {
  testsupport::TempDir cache;
  const FRECT e = TileExtent(kZoom, kColumn, kRow, false);
  const double dx = (e.xmax - e.xmin) / 10, dy = (e.ymax - e.ymin) / 10;
  struct Case {
    bool showNoData;
    int drawn;
    bool ivory, label;
  } cases[] = {{false, 0, false, false}, {true, 1, true, true}};
  for (const Case& c : cases) {
    GsimapManager m(1);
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
      platform::Dc dc(&s);
      EXPECT_EQ(DrawTiles(m, &dc, Transform(), view, view), c.drawn);
    }
    const int ivory = CountColour(s, qRgb(255, 255, 240));
    EXPECT_EQ(ivory > 30000, c.ivory) << ivory;
    EXPECT_EQ(CountColour(s, qRgb(0x40, 0x40, 0x40)) > 0, c.label) << "the \"No Data\" label";
    // Nothing outside the tile.
    EXPECT_EQ(s.pixel(50, 20) & 0xFFFFFF, 0u);
  }
}

}  // namespace
