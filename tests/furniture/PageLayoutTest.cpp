/*
 * Checks the arithmetic that places maps, pictures and hard copies on paper, and the drawing that
 * rests on it. Layouts are compared as whole rectangles with numbers worked out by hand; y grows
 * downwards in them. Banding is checked twice: first the cuts that PageBands makes, then a page
 * that ComposeInBands paints in four bands against the same page painted in one. The index map is
 * read back by an independent Python script, and the hard-copy sheet is read back as pixels.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <functional>
#include <string_view>
#include <vector>

#include "furniture/HardCopy.h"
#include "furniture/PageLayout.h"
#include "platform/Dc.h"
#include "tests/support/TestSupport.h"

namespace {

bool SameRect(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Uses the same order as the rectangles in the case tables, so a failure can be compared with its
// row by eye.
std::string Show(const RECT& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
         std::to_string(r.bottom);
}

TEST(PageLayout, BandsHoldAboutThirtyTwoMebibytesOfScreenPixels) {
  // The number of bands follows from the bytes: 7000 x 5000 x 4 = 140,000,000 over 33,554,432 is
  // 4.17, so 4, and a rectangle with an area never gets fewer than 1. The height of a band is the
  // map's height over that number, rounded up: 5001 / 4 gives 1,251, which leaves 5001 - 3 x 1251
  // = 1,248 for the last band.
  struct Case {
    RECT map;
    int bits;
    int bands;
    int firstHeight;
    int lastHeight;
    const char* note;
  } const cases[] = {
      {{0, 0, 7000, 5000}, 32, 4, 1250, 1250, "140 MB: four bands of 1,250 rows"},
      {{0, 0, 1000, 1000}, 32, 1, 1000, 1000, "4 MB rounds to no band: one of the full height"},
      {{100, 50, 4196, 2098}, 32, 1, 2048, 2048, "exactly 32 MiB: one band"},
      {{0, 0, 7000, 5001}, 32, 4, 1251, 1248, "the last band takes the rest"},
      {{0, 0, 7000, 5000}, 24, 3, 1667, 1666, "a 24-bit screen: 105 MB in three bands"},
      {{0, 0, 0, 5000}, 32, 0, 0, 0, "an empty rectangle has no band"},
  };
  for (const Case& c : cases) {
    const std::vector<RECT> bands = PageBands(c.map, c.bits);
    ASSERT_EQ(static_cast<int>(bands.size()), c.bands) << c.note;
    // front() and back() need at least one band; the empty rectangle is already settled by its
    // count of zero.
    if (bands.empty()) continue;
    EXPECT_EQ(bands.front().top, c.map.top) << c.note;
    EXPECT_EQ(bands.front().bottom - bands.front().top, c.firstHeight) << c.note;
    EXPECT_EQ(bands.back().bottom - bands.back().top, c.lastHeight) << c.note;
    EXPECT_EQ(bands.back().bottom, c.map.bottom) << c.note;
    // A band has to start on the row where the one before it ends: a gap would leave rows
    // unpainted, an overlap would paint them twice. The cuts divide only the height, so left and
    // right repeat the map's.
    for (std::size_t i = 1; i < bands.size(); ++i) {
      EXPECT_EQ(bands[i].top, bands[i - 1].bottom) << c.note;
      EXPECT_EQ(bands[i].left, c.map.left) << c.note;
      EXPECT_EQ(bands[i].right, c.map.right) << c.note;
    }
  }
}

// A drawing in page coordinates that crosses every band edge: slanted lines, filled shapes,
// a hatch anchored at the page origin and text.
void DrawPagePicture(platform::Dc& dc, const RECT& band) {
  // Page coordinates on the band; the hatch stays anchored at the page's origin.
  dc.SetViewportOrigin(-band.left, -band.top);
  // A brush origin that moved with the band would shift the diagonal hatch at each band edge, and
  // the page would differ from the one painted in a single band.
  dc.SetBrushOrigin(0, 0);
  dc.SelectPen(platform::Pen{platform::kPenSolid, 9, platform::Rgb(200, 0, 0), {}});
  // The lines run from row 0 to row 4,999, so with four bands each one crosses the edges at 1,250,
  // 2,500 and 3,750. The first goes from (0, 0) to (6999, 4999), the last from (6125, 0) to (1749,
  // 4999).
  for (int i = 0; i < 8; ++i) {
    const POINT line[2] = {{i * 875, 0}, {6999 - i * 750, 4999}};
    dc.Polyline(line, 2);
  }
  dc.SelectPen(platform::Pen{platform::kPenSolid, 3, platform::Rgb(0, 0, 160), {}});
  dc.SelectBrush(platform::Brush{platform::BrushKind::Hatch, platform::Rgb(0, 120, 0),
                                 platform::kHatchDiagonalCross, nullptr});
  dc.Ellipse(4500, 1000, 6500, 2600);  // across the edge at row 1,250
  dc.SelectBrush(platform::Brush{platform::BrushKind::Solid, platform::Rgb(250, 200, 0), 0, nullptr});
  // Rows 1,100 to 3,900 take the triangle over all three band edges. It is painted after the lines
  // and the ellipse, so its inside has the plain colour that the test reads at (3500, 3000).
  const POINT triangle[3] = {{3500, 1100}, {5200, 3900}, {1800, 3900}};
  dc.Polygon(triangle, 3);
  platform::LogFont font;
  // With letters about 400 rows high, the text at row 1,050 crosses the edge at 1,250 and the one
  // at row 2,400 crosses the edge at 2,500.
  font.height = -400;
  font.faceName = "ＭＳ Ｐゴシック";
  dc.SelectFont(font);
  dc.TextOut(500, 1050, "帯の境目");
  dc.TextOut(4000, 2400, "band edge");
}

// One hash stands for a row of pixels, so a page of 140 MB can be dropped before the next one is
// composed, and a difference can still be reported by its row. The image must have 4 bytes per
// pixel, because width x 4 bytes are hashed.
std::vector<std::size_t> RowHashes(const QImage& image) {
  std::vector<std::size_t> rows;
  rows.reserve(static_cast<std::size_t>(image.height()));
  for (int y = 0; y < image.height(); ++y) {
    const auto* line = reinterpret_cast<const char*>(image.constScanLine(y));
    rows.push_back(std::hash<std::string_view>{}(std::string_view(line, static_cast<std::size_t>(image.width()) * 4)));
  }
  return rows;
}

TEST(PageLayout, AComposedPageInFourBandsHasThePixelsOfOneBand) {
  const RECT map{0, 0, 7000, 5000};
  // Paints the picture on a fresh page and counts the runs of the callback in calls; bits decides
  // the number of bands. The page starts black, so a white pixel afterwards shows that a band has
  // covered it.
  auto compose = [&map](int bits, int& calls) {
    QImage page(7000, 5000, QImage::Format_RGB32);
    page.fill(Qt::black);
    calls = 0;
    {
      // The Dc works on the page through its address, so the inner block ends its life before the
      // page is returned.
      platform::Dc target(&page);
      EXPECT_TRUE(ComposeInBands(target, map, bits, [&calls](platform::Dc& dc, const RECT& band) {
        ++calls;
        DrawPagePicture(dc, band);
      }));
    }
    return page;
  };
  int banded = 0;
  QImage fourBands = compose(kScreenBitsPerPixel, banded);
  EXPECT_EQ(banded, 4);
  EXPECT_EQ(fourBands.pixelColor(0, 2500), QColor(Qt::white)) << "the band is white under the drawing";
  EXPECT_EQ(fourBands.pixelColor(3500, 3000), QColor(250, 200, 0)) << "the triangle across a band edge";
  const std::vector<std::size_t> expected = RowHashes(fourBands);
  // Frees the first page before the second is composed; from here on only the hashes of its rows
  // are needed.
  fourBands = QImage();
  int whole = 0;
  const std::vector<std::size_t> got = RowHashes(compose(0, whole));  // one band of the full height
  EXPECT_EQ(whole, 1);
  ASSERT_EQ(got.size(), expected.size());
  for (std::size_t y = 0; y < got.size(); ++y) {
    // ASSERT stops at the first row that differs, so one shifted band does not give thousands of
    // messages.
    ASSERT_EQ(got[y], expected[y]) << "row " << y;
  }
}

TEST(PageLayout, ByScaleCutsOneMapIntoPagesLeftToRightThenDown) {
  // 2.5 x 1.2 printable pages of 4,000 x 6,000 dots inside margins of 100 (top), 200
  // (bottom), 300 (left) and 400 (right).
  const DeviceMargins margins{100, 200, 300, 400};
  // The size of the paper includes the margins: 4,000 + 300 + 400 across and 6,000 + 100 + 200
  // down.
  const int width = 4700;
  const int height = 6300;
  PageGrid grid;
  grid.columns = 3;
  grid.rows = 2;
  grid.pages = 6;
  grid.mapWidth = 10000;
  grid.mapHeight = 7200;
  grid.transform.scaleX = 10;
  grid.transform.scaleY = 10;
  grid.transform.offsetX = -1000;
  grid.transform.offsetY = 5000;
  struct Case {
    int page;
    RECT map;
    RECT clip;
    const char* note;
  } const cases[] = {
      {1, {300, 100, 10300, 7300}, {300, 100, 4300, 6100}, "first page: a full printable area"},
      {3, {-7700, 100, 2300, 7300}, {300, 100, 2300, 6100}, "end of the first row: half a page"},
      {4, {300, -5900, 10300, 1300}, {300, 100, 4300, 1300}, "page 4 starts the second row"},
      {6, {-7700, -5900, 2300, 1300}, {300, 100, 2300, 1300}, "the last corner"},
  };
  // The whole map is moved left by 4,000 for each column and up by 6,000 for each row, so that the
  // wanted part falls on the sheet. Page 3 is in the third column: 300 - 2 x 4000 = -7700. The
  // clip is the part of the map inside the printable area, so its right side there is -7700 +
  // 10000 = 2300 and not 4300.
  for (const Case& c : cases) {
    const PagePlacement p = LayoutByScale(grid, margins, width, height, c.page);
    EXPECT_TRUE(SameRect(p.map, c.map)) << c.note << ": " << Show(p.map);
    EXPECT_TRUE(SameRect(p.clip, c.clip)) << c.note << ": " << Show(p.clip);
    // The offsets of the grid belong to a map with its corner at 0, 0; the place of the map on the
    // page is added to them. For page 3 that makes -1000 - 7700 = -8700.
    EXPECT_DOUBLE_EQ(p.transform.offsetX, -1000 + c.map.left) << c.note;
    EXPECT_DOUBLE_EQ(p.transform.offsetY, 5000 + c.map.top) << c.note;
    // The brush origin moves with the map, so a hatch goes on without a break from one sheet to
    // the next.
    EXPECT_EQ(p.transform.brushOriginX, c.map.left) << c.note;
    EXPECT_EQ(p.transform.brushOriginY, c.map.top) << c.note;
  }

  // One page smaller than the printable area: centred, never inside the margins.
  PageGrid small = grid;
  small.columns = small.rows = 1;
  small.pages = 1;
  small.mapWidth = 1000;
  small.mapHeight = 6000;
  const PagePlacement one = LayoutByScale(small, margins, width, height, 1);
  // Across, (4700 - 1000) / 2 = 1850. Down, (6300 - 6000) / 2 = 150 would end at 6150, past the
  // bottom margin that begins at 6100, so the map is raised to 100.
  EXPECT_TRUE(SameRect(one.map, RECT{1850, 100, 2850, 6100})) << Show(one.map);
  EXPECT_TRUE(SameRect(one.clip, one.map));
  small.mapWidth = 4600;  // spare 100: half of it is inside the left margin
  EXPECT_EQ(LayoutByScale(small, margins, width, height, 1).map.left, 300);
}

TEST(PageLayout, OnePageFillsTheSideThatDecidesAndCentresTheOther) {
  const DeviceMargins margins{100, 100, 200, 200};
  // Printable 4,000 x 6,000 dots less margins: 3,600 x 5,800.
  const FRECT wide{139.0, 35.0, 140.0, 35.25};  // 4 : 1
  // The last argument is the x scale over the y scale. At 1.0 the extent of 1 by 0.25 is limited
  // by its width: 3,600 dots per unit make it 900 high, and its top is (6000 - 900) / 2 = 2550.
  const PagePlacement w = LayoutOnePage(4000, 6000, margins, wide, 1.0);
  EXPECT_TRUE(SameRect(w.map, RECT{200, 2550, 3800, 3450})) << Show(w.map);
  EXPECT_DOUBLE_EQ(w.transform.scaleX, 3600.0);
  EXPECT_DOUBLE_EQ(w.transform.scaleY, 3600.0);
  EXPECT_DOUBLE_EQ(w.transform.offsetX, 200 - 139.0 * 3600);
  // World y grows upwards and dots grow downwards, so y is subtracted from the offset; ymax,
  // 35.25, then lands on row 2550.
  EXPECT_DOUBLE_EQ(w.transform.offsetY, 35.25 * 3600 + 2550);
  // The world's corners land on the rectangle's corners.
  EXPECT_NEAR(w.transform.scaleX * 140.0 + w.transform.offsetX, 3800, 1e-6);
  EXPECT_NEAR(w.transform.offsetY - w.transform.scaleY * 35.0, 3450, 1e-6);

  // Filling the width would take 3600 / 0.125 = 28,800 dots per unit across and 24,000 down, far
  // too high for 5,800 dots, so here the height decides.
  const FRECT tall{139.0, 35.0, 139.125, 36.0};
  const PagePlacement t = LayoutOnePage(4000, 6000, margins, tall, 1.2);
  // sy = 5800, sx = 6960, width 870 centred: (4000 - 870) / 2 = 1565.
  EXPECT_TRUE(SameRect(t.map, RECT{1565, 100, 2435, 5900})) << Show(t.map);
  EXPECT_DOUBLE_EQ(t.transform.scaleY, 5800.0);
  EXPECT_NEAR(t.transform.scaleX, 6960.0, 1e-9);

  // Uneven margins: a centred map that would run into the bottom margin is raised.
  const DeviceMargins deep{0, 3000, 0, 0};
  // The width decides: 1,000 dots per unit make a map of 4000 x 2000. Centred it would end at row
  // 4000, but the bottom margin begins at 3000, so it moves up by 1,000.
  const PagePlacement d = LayoutOnePage(4000, 6000, deep, FRECT{0, 0, 4, 2}, 1.0);
  EXPECT_TRUE(SameRect(d.map, RECT{0, 1000, 4000, 3000})) << Show(d.map);
  EXPECT_TRUE(SameRect(LayoutOnePage(4000, 6000, margins, FRECT{0, 0, 0, 1}, 1.0).map, RECT{}))
      << "an empty extent places nothing";
}

TEST(PageLayout, HardCopyKeepsItsShapeInsideTheMargins) {
  const DeviceMargins margins{100, 100, 200, 200};
  struct Case {
    int w, h;
    RECT expected;
    const char* note;
  } const cases[] = {
      {800, 400, {200, 2100, 3800, 3900}, "wider than the page: full width, centred"},
      {400, 800, {550, 100, 3450, 5900}, "narrower: full height, trunc(5800 x 0.5) wide"},
      {300, 900, {1033, 100, 2966, 5900}, "tall: 1,933 wide, centred across"},
      {0, 900, {}, "empty picture"},
  };
  // One factor serves both sides, inside 3,600 x 5,800 dots. The 300 x 900 picture is limited by
  // its height: 5800 / 3 is cut to 1933 and (4000 - 1933) / 2 to 1033, which puts the right side
  // at 2966.
  for (const Case& c : cases) {
    const RECT r = LayoutHardCopy(c.w, c.h, 4000, 6000, margins);
    EXPECT_TRUE(SameRect(r, c.expected)) << c.note << ": " << Show(r);
  }
}

TEST(PageLayout, PageNumbersCountAllPages) {
  EXPECT_EQ(PageNumberText(1, 1), "1/1");
  EXPECT_EQ(PageNumberText(4, 6), "4/6");
  // The total may come as a double; it is written without a decimal point.
  EXPECT_EQ(PageNumberText(12, 120.0), "12/120");
}

TEST(PageLayout, IndexMapIsAPolygonLayerWithThePageNumbersAsTitles) {
  testsupport::TempDir dir;
  const std::string path = (dir / "index.gen").string();
  // The place in the vector, counted from 1, becomes both the id of the polygon and its title.
  const std::vector<FRECT> frames = {{139.0, 35.0, 139.5, 35.5}, {139.5, 35.0, 140.0, 35.5},
                                     {139.0, 34.5, 139.5, 35.0}};
  ASSERT_EQ(WriteIndexMap(path, frames), kResultSuccess);
  const std::string gen = testsupport::ReadFileBytes(path);
  // A polygon opens with its number and its centre, here (139.0 + 139.5) / 2 = 139.25. The ring
  // starts at the lower-left corner and goes up first.
  const std::string head =
      "1  139.25000000  35.25000000\r\n 139.00000000  35.00000000\r\n 139.00000000  35.50000000\r\n";
  EXPECT_EQ(gen.substr(0, head.size()), head);
  // The first END closes the last ring, the second the whole text.
  EXPECT_EQ(gen.substr(gen.size() - 10), "END\r\nEND\r\n");

  // An independent reading: polygons by id with their rings, and the CSV rows in CP932.
  const auto result = testsupport::RunPython(R"(
import csv, io, sys
text = open(sys.argv[1], newline='').read()
lines = text.split('\r\n')
ids = []
i = 0
while lines[i] != 'END':
    head = lines[i].split()
    ring = []
    i += 1
    while lines[i] != 'END':
        ring.append(tuple(float(v) for v in lines[i].split()))
        i += 1
    i += 1
    assert ring[0] == ring[-1] and len(ring) == 5, ring
    xs = [p[0] for p in ring]; ys = [p[1] for p in ring]
    assert abs((min(xs) + max(xs)) / 2 - float(head[1])) < 1e-9
    ids.append(int(head[0]))
rows = list(csv.reader(io.StringIO(open(sys.argv[2], encoding='cp932', newline='').read())))
print(ids, len(rows) - 1, rows[0][1], rows[0][10], rows[2][:2], rows[2][10:16])
)",
                                             {path, (dir / "index.csv").string()});
  ASSERT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.out,
            "[1, 2, 3] 3 タイトル 表示色 ['2', '2'] ['12632256', '7', '255', '2', '0', '0']\n");

  EXPECT_NE(WriteIndexMap((dir / "missing" / "index.gen").string(), frames), kResultSuccess)
      << "a folder that does not exist";
}

TEST(HardCopy, TheBarKeepsTheLeadingDigitOfItsTargetLength) {
  // The target length depends on the width of the picture, and d is the number of metres it
  // covers. Trailing digits of d become zeros: 7460 gives 7000, and the bar is 7000 / 37.3 =
  // 187.7, so 188 pixels long. As no more than nine digits are dropped, 23,000,000,000 keeps two.
  struct Case {
    int width;
    double metresPerPixel;
    long long metres;
    int length;
    const char* label;
    const char* note;
  } const cases[] = {
      {1000, 37.3, 7000, 188, "7km", "200-pixel target: d = 7460"},
      {600, 10.0, 1000, 100, "1km", "600 wide: 120-pixel target, d = 1200"},
      {650, 10.0, 1000, 100, "1km", "650 wide: 150-pixel target, d = 1500"},
      {650, 1.0, 100, 100, "100m", "150-pixel target at 1 m: d = 150"},
      {1000, 0.004, 1, 250, "1m", "d = 0: one metre"},
      {1000, 1.15e8, 23000000000LL, 200, "23000000km", "at most nine digits are dropped"},
  };
  for (const Case& c : cases) {
    const HardCopyBar bar = ChooseHardCopyBar(c.width, c.metresPerPixel);
    EXPECT_EQ(bar.metres, c.metres) << c.note;
    EXPECT_EQ(bar.length, c.length) << c.note;
    EXPECT_EQ(bar.label, c.label) << c.note;
    // The bar starts 0.6 of its length left of the middle: for 188 pixels, 500 - 112.8 + 0.5 =
    // 387.7, cut to 387.
    EXPECT_EQ(bar.x0, static_cast<int>(c.width / 2 - 0.6 * c.length + 0.5)) << c.note;
  }
}

TEST(HardCopy, TheSheetFramesTheCaptureWithTheBarAndCorners) {
  QImage capture(600, 400, QImage::Format_RGB32);
  capture.fill(QColor(0, 200, 255));
  // The order is upper left, lower left, lower right, upper right; an empty text draws nothing in
  // its corner.
  const CornerTexts corners = {"N 35:00:00.00 E 139:00:00.00", "N 34:00:00.00 E 139:00:00.00",
                               "N 34:00:00.00 E 140:00:00.00", ""};
  const QImage sheet = ComposeHardCopyImage(capture, 10.0, corners);
  // White strips of 30 rows above and below the capture make 400 + 60 = 460, so the capture lies
  // on rows 30 to 429.
  ASSERT_EQ(sheet.size(), QSize(600, 460));
  EXPECT_EQ(sheet.pixelColor(300, 200), QColor(0, 200, 255)) << "the capture moved down 30 rows";
  EXPECT_EQ(sheet.pixelColor(300, 30), QColor(Qt::black)) << "the frame's top";
  EXPECT_EQ(sheet.pixelColor(0, 200), QColor(Qt::black)) << "the frame's left";
  EXPECT_EQ(sheet.pixelColor(599, 200), QColor(Qt::black)) << "the frame's right";
  // 120-pixel target at 10 m: 1 km of 100 pixels from x0 = trunc(300 - 60 + 0.5) = 240.
  EXPECT_EQ(sheet.pixelColor(290, 450), QColor(Qt::black)) << "the bar";
  EXPECT_EQ(sheet.pixelColor(240, 445), QColor(Qt::black)) << "the left tick";
  EXPECT_EQ(sheet.pixelColor(340, 445), QColor(Qt::black)) << "the right tick";
  EXPECT_EQ(sheet.pixelColor(230, 450), QColor(Qt::white));
  // bottom() and right() of a QRect are the last row and column inside it, hence the <=. The areas
  // asked for lie in the white strips, so a single pixel of another colour is enough to show text.
  auto inked = [&sheet](QRect area) {
    for (int y = area.top(); y <= area.bottom(); ++y) {
      for (int x = area.left(); x <= area.right(); ++x) {
        if (sheet.pixelColor(x, y) != QColor(Qt::white)) return true;
      }
    }
    return false;
  };
  EXPECT_TRUE(inked({5, 10, 60, 16})) << "upper-left corner text";
  EXPECT_TRUE(inked({5, 435, 60, 16})) << "lower-left corner text";
  EXPECT_TRUE(inked({540, 435, 55, 16})) << "lower-right corner text, right-aligned";
  EXPECT_FALSE(inked({400, 5, 190, 22})) << "the upper-right corner beyond the display is left out";
  EXPECT_TRUE(inked({348, 435, 30, 18})) << "the bar's label after its right end";
}

}  // namespace
