#include <gtest/gtest.h>

#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>

#include "common/MercatorDisplay.h"
#include "common/WebMercator.h"
#include "furniture/PrintRange.h"
#include "furniture/PrinterDevice.h"
#include "furniture/ui/QtPrinterDevice.h"
#include "tests/support/TestSupport.h"

namespace {

std::string Fixed(double v) {
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "%.12f", v);
  return buffer;
}

// Geodesic distance in metres between two (lon, lat) points on GRS80, from GeodSolve.
double GeodSolveDistance(const FPOINT& a, const FPOINT& b) {
  const std::string input = Fixed(a.y) + " " + Fixed(a.x) + " " + Fixed(b.y) + " " + Fixed(b.x) + "\n";
  const testsupport::CommandResult r = testsupport::Run(
      {"GeodSolve", "-i", "-p", "6", "-e", "6378137", "1/298.257222101"}, input);
  if (r.exitCode != 0) return -1.0;
  std::istringstream in(r.out);
  double azi1 = 0.0;
  double azi2 = 0.0;
  double s12 = -1.0;
  in >> azi1 >> azi2 >> s12;
  return s12;
}

// The printable area of an A4 printer at 600 dpi, no margins of its own.
RecordingPrinter A4At600() {
  RecordingPrinter p;
  p.metrics = {600, 4800, 6800, 4800, 6800, 0, 0};
  return p;
}

class PrintRange : public ::testing::Test {
 protected:
  void SetUp() override {
    mercator_ = MercatorDisplayFlag();
    SetMercatorDisplayFlag(false);
  }
  void TearDown() override { SetMercatorDisplayFlag(mercator_); }
  bool mercator_ = false;
};

TEST_F(PrintRange, OnePageAt25000IsAbout5By7KilometresOfGround) {
  if (!testsupport::HaveTool("GeodSolve")) GTEST_SKIP() << "GeodSolve is missing";
  const RecordingPrinter printer = A4At600();
  for (const FPOINT centre : {FPOINT{139.7, 35.7}, FPOINT{141.35, 43.06}, FPOINT{127.68, 26.21}}) {
    const auto range = PrintRangeFromPaper(printer, Margins{}, 25000, centre);
    ASSERT_TRUE(range.has_value());
    EXPECT_DOUBLE_EQ((range->xmin + range->xmax) / 2, centre.x);
    EXPECT_DOUBLE_EQ((range->ymin + range->ymax) / 2, centre.y);
    // 4800 dots at 600 dpi are 203.2 mm, 5080 m at 1:25,000; 6800 dots 7196.67 m.
    const double across = GeodSolveDistance({range->xmin, centre.y}, {range->xmax, centre.y});
    const double along = GeodSolveDistance({centre.x, range->ymin}, {centre.x, range->ymax});
    EXPECT_NEAR(across, 5080.0, 5080.0 * 1e-3) << centre.y;
    EXPECT_NEAR(along, 7196.67, 7196.67 * 1e-3) << centre.y;
  }
}

TEST_F(PrintRange, MarginsBeyondThePrintersOwnShrinkThePage) {
  RecordingPrinter printer = A4At600();
  // The printer keeps 4.2 mm (about 99 dots) at the top and 6 mm at the left of the sheet.
  printer.metrics = {600, 4700, 6600, 4960, 7016, 142, 99};
  const Margins own = UnprintableMargins(printer.metrics);
  EXPECT_NEAR(own[kMarginTop], 99 * 25.4 / 600, 1e-12);
  EXPECT_NEAR(own[kMarginLeft], 142 * 25.4 / 600, 1e-12);
  EXPECT_NEAR(own[kMarginRight], (4960 - 4700 - 142) * 25.4 / 600, 1e-12);
  EXPECT_NEAR(own[kMarginBottom], (7016 - 6600 - 99) * 25.4 / 600, 1e-12);

  // 3 mm at the top lies inside the printer's 4.2 mm: no dots; 10 mm at the left are
  // 10 - 6.01 mm beyond it.
  const std::array<int, 4> dots = MarginsToDevice(printer.metrics, Margins{3.0, 0.0, 10.0, 0.0});
  EXPECT_EQ(dots[kMarginTop], 0);
  EXPECT_EQ(dots[kMarginLeft], static_cast<int>(std::lround(600 * (10.0 - 142 * 25.4 / 600) / 25.4)));
  EXPECT_EQ(dots[kMarginBottom], 0);

  const auto full = PrintRangeFromPaper(printer, Margins{}, 25000, {139.7, 35.7});
  const auto less = PrintRangeFromPaper(printer, Margins{3.0, 0.0, 10.0, 0.0}, 25000, {139.7, 35.7});
  ASSERT_TRUE(full && less);
  EXPECT_NEAR((less->xmax - less->xmin) / (full->xmax - full->xmin),
              (4700.0 - dots[kMarginLeft]) / 4700.0, 1e-12);
  EXPECT_DOUBLE_EQ(less->ymax - less->ymin, full->ymax - full->ymin);
}

TEST_F(PrintRange, NoPrinterNoScaleOrNoPageGiveNoRange) {
  RecordingPrinter printer = A4At600();
  printer.available = false;
  EXPECT_FALSE(PrintRangeFromPaper(printer, Margins{}, 25000, {139.7, 35.7}).has_value());
  printer.available = true;
  EXPECT_FALSE(PrintRangeFromPaper(printer, Margins{}, 0, {139.7, 35.7}).has_value());
  // Margins wider than the sheet leave no page: no range rather than a turned-over one.
  EXPECT_FALSE(PrintRangeFromPaper(printer, Margins{0, 0, 150, 150}, 25000, {139.7, 35.7}));
}

TEST_F(PrintRange, WebMercatorDisplayUsesTheLatitudeOfTheCentre) {
  const RecordingPrinter printer = A4At600();
  SetMercatorDisplayFlag(true);
  const FPOINT centre{LonToMercatorX(139.7), LatToMercatorY(35.7)};
  const auto range = PrintRangeFromPaper(printer, Margins{}, 25000, centre);
  ASSERT_TRUE(range.has_value());
  // Web Mercator metres are ground metres divided by the cosine of the latitude.
  const double expected = 5080.0 / std::cos(35.7 * 3.14159265358979323846 / 180.0);
  EXPECT_NEAR(range->xmax - range->xmin, expected, expected * 1e-9);
}

TEST(QtPrinterDevice, APdfPrinterReportsItsPrintableArea) {
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setResolution(600);
  printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                    QMarginsF(10, 5, 10, 5), QPageLayout::Millimeter));
  const QtPrinterDevice device(printer);
  ASSERT_TRUE(device.Available());
  const PrinterMetrics m = device.Metrics();
  EXPECT_EQ(m.dpi, 600);
  // Qt keeps page sizes and margins in whole points, so within half a millimetre (12 dots).
  constexpr double kDotsPerMm = 600 / 25.4;
  EXPECT_NEAR(m.paperWidth, 210.0 * kDotsPerMm, 12);
  EXPECT_NEAR(m.printableWidth, 190.0 * kDotsPerMm, 12);
  EXPECT_NEAR(m.printableHeight, 287.0 * kDotsPerMm, 12);
  const Margins own = UnprintableMargins(m);
  EXPECT_NEAR(own[kMarginLeft], 10.0, 0.5);
  EXPECT_NEAR(own[kMarginRight], 10.0, 0.5);
  EXPECT_NEAR(own[kMarginTop], 5.0, 0.5);
  EXPECT_NEAR(own[kMarginBottom], 5.0, 0.5);
}

}  // namespace
