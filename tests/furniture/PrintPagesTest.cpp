#include <gtest/gtest.h>

#include "common/MapScale.h"
#include "common/MercatorDisplay.h"
#include "furniture/PrintPages.h"

namespace {

RecordingPrinter A4At600() {
  RecordingPrinter p;
  p.metrics = {600, 4800, 6800, 4800, 6800, 0, 0};
  return p;
}

class PrintPages : public ::testing::Test {
 protected:
  void SetUp() override {
    mercator_ = MercatorDisplayFlag();
    SetMercatorDisplayFlag(false);
  }
  void TearDown() override { SetMercatorDisplayFlag(mercator_); }
  bool mercator_ = false;
};

// An extent centred on (139.7, 35.7) whose map at 1:scale on the A4 printer is pagesAcross
// pages wide and pagesDown high.
FRECT ExtentOfPages(double pagesAcross, double pagesDown, int scale, double pageWidth = 4800,
                    double pageHeight = 6800) {
  double px = 0.0;
  double py = 0.0;
  ScaleToPixelsPerUnit(35.7, scale, 600, false, px, py);
  const double hw = pagesAcross * pageWidth / px / 2;
  const double hh = pagesDown * pageHeight / py / 2;
  return {139.7 - hw, 35.7 - hh, 139.7 + hw, 35.7 + hh};
}

TEST_F(PrintPages, ColumnsAndRowsRoundUpAndMultiply) {
  const RecordingPrinter printer = A4At600();
  struct Case {
    double across;
    double down;
    Margins margins;
    int columns;
    int rows;
    const char* note;
  } cases[] = {
      {2.5, 1.2, {}, 3, 2, "2.5 x 1.2 pages: 3 columns, 2 rows"},
      {0.4, 0.3, {}, 1, 1, "smaller than a page: one"},
      {2.0, 1.0, {}, 2, 1, "two pages wide exactly (within a dot)"},
      {1.0, 1.0, {0, 0, 25.4, 0}, 2, 1, "an inch of left margin pushes the map onto a second column"},
  };
  for (const Case& c : cases) {
    // Shrink the page a hair so that whole multiples do not round over an edge.
    const FRECT extent = ExtentOfPages(c.across, c.down, 25000, 4799.5, 6799.5);
    const PageGrid g = ComputePageGrid(printer.metrics, c.margins, 25000, extent);
    EXPECT_EQ(g.columns, c.columns) << c.note;
    EXPECT_EQ(g.rows, c.rows) << c.note;
    EXPECT_DOUBLE_EQ(g.pages, c.columns * c.rows) << c.note;
    EXPECT_EQ(g.printableWidth, 4800);
    EXPECT_EQ(g.printableHeight, 6800);
    EXPECT_NEAR(g.mapWidth, c.across * 4799.5, 1.0) << c.note;
    EXPECT_NEAR(g.mapHeight, c.down * 6799.5, 1.0) << c.note;
    // The transform puts the extent's top-left corner on dot (0, 0) and its bottom-right on
    // the far corner of the map.
    const VcTransform& t = g.transform;
    EXPECT_NEAR(t.scaleX * extent.xmin + t.offsetX, 0.0, 1e-6);
    EXPECT_NEAR(t.offsetY - t.scaleY * extent.ymax, 0.0, 1e-6);
    EXPECT_NEAR(t.scaleX * extent.xmax + t.offsetX, g.mapWidth, 0.5);
    EXPECT_NEAR(t.offsetY - t.scaleY * extent.ymin, g.mapHeight, 0.5);
    EXPECT_EQ(t.dpi, 600);
  }
}

TEST_F(PrintPages, NoScaleNoPrinterAndNoRoomOnThePage) {
  RecordingPrinter printer = A4At600();
  const FRECT extent = ExtentOfPages(3, 3, 25000);
  EXPECT_DOUBLE_EQ(CountPrintPages(printer, {}, 0, extent), 0.0);
  const PageGrid none = ComputePageGrid(printer.metrics, {}, 0, extent);
  EXPECT_DOUBLE_EQ(none.pages, 1.0);
  EXPECT_EQ(none.columns, 1);
  EXPECT_DOUBLE_EQ(none.mapWidth, 0.0);
  // Margins as wide as the sheet leave one dot: a large count, never a division by zero or
  // a negative count.
  const double crowded = CountPrintPages(printer, {0, 0, 150, 150}, 25000, extent);
  EXPECT_GT(crowded, 1000.0);
  printer.available = false;
  EXPECT_DOUBLE_EQ(CountPrintPages(printer, {}, 25000, extent), 1.0);
}

TEST_F(PrintPages, TooManyPagesAtOpeningChooseTheFirstListScaleUnderTenPages) {
  const RecordingPrinter printer = A4At600();
  // Half a degree square near Tokyo: about 45 x 56 km, 452 x 555 mm at 1:100,000 (3 x 2
  // pages of 203 x 288 mm), 904 x 1110 mm at 1:50,000 (5 x 4 = 20 pages).
  const FRECT prefecture{139.45, 35.45, 139.95, 35.95};
  EXPECT_GT(CountPrintPages(printer, {}, 1000, prefecture), 100.0);
  EXPECT_DOUBLE_EQ(CountPrintPages(printer, {}, 100000, prefecture), 6.0);
  EXPECT_DOUBLE_EQ(CountPrintPages(printer, {}, 50000, prefecture), 20.0);
  EXPECT_EQ(ChooseOpeningPrintScale(printer, {}, 1000, prefecture), 100000);
  // 20 pages are not too many: the scale stays.
  EXPECT_EQ(ChooseOpeningPrintScale(printer, {}, 50000, prefecture), 50000);
  // 120 x 80 degrees about the equator are 28 pages even at 1:10,000,000: the last scale.
  const FRECT wide{80.0, -40.0, 200.0, 40.0};
  EXPECT_GE(CountPrintPages(printer, {}, 10000000, wide), 10.0);
  EXPECT_EQ(ChooseOpeningPrintScale(printer, {}, 1000, wide), 10000000);
  // Without a printer one page: nothing is too many.
  RecordingPrinter none = printer;
  none.available = false;
  EXPECT_EQ(ChooseOpeningPrintScale(none, {}, 1000, prefecture), 1000);
}

}  // namespace
