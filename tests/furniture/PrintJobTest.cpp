#include <gtest/gtest.h>

#include <QImage>
#include <QPdfWriter>

#include <memory>
#include <string>
#include <vector>

#include "common/MapScale.h"
#include "common/MercatorDisplay.h"
#include "furniture/PrintJob.h"
#include "platform/Dc.h"
#include "tests/support/TestSupport.h"

namespace {

// What the fake window saw: one line per call.
using Log = std::vector<std::string>;

class FakeWindow : public PageWindow {
 public:
  FakeWindow(std::string name, FRECT world, int screenWidth, bool printable, Log& log)
      : name_(std::move(name)), world_(world), screenWidth_(screenWidth), printable_(printable), log_(log) {}
  bool Printable() const override { return printable_; }
  FRECT WorldRect() const override { return world_; }
  int ScreenWidth() const override { return screenWidth_; }
  void DrawOnPage(platform::Dc& /*dc*/, const RECT& r, const PageWindowScale& s) override {
    char line[160];
    std::snprintf(line, sizeof line, "%s %d %d %d %d x%.2f m%.2f dpi%d 1:%d", name_.c_str(), r.left, r.top, r.right,
                  r.bottom, s.magnification, s.metresPerDot, s.dpi, s.printScale);
    log_.push_back(line);
  }

 private:
  std::string name_;
  FRECT world_;
  int screenWidth_;
  bool printable_;
  Log& log_;
};

// A window without a map: it counts the maps drawn and the preparations, and offers the
// windows of windows_.
class FakeSource : public PrintSource {
 public:
  std::optional<VcTransform> GetTransform() const override { return transform; }
  void GetViewExtent(FRECT& out) const override { out = view; }
  double GetScaleDenominator() const override { return 25000.0; }
  std::optional<double> MetresPerDot(double y, double scaleX) const override {
    if (!hasTrack) return std::nullopt;
    // Distinct from every other input so that the test sees which y and scale were asked.
    return y + scaleX;
  }
  std::optional<double> GeographicAspect(double /*y*/) const override {
    if (!hasTrack) return std::nullopt;
    return 1.0;
  }
  void DrawMap(platform::Dc& /*dc*/, const VcTransform& t, const RECT& /*map*/, const RECT& /*clip*/) override {
    maps.push_back(t);
  }
  bool PrepareForPrint(const VcTransform& /*t*/, const RECT& /*rect*/) override {
    ++prepared;
    return opaque;
  }
  std::vector<std::unique_ptr<PageWindow>> ShownPageWindows() override {
    std::vector<std::unique_ptr<PageWindow>> shown;
    shown.push_back(std::make_unique<FakeWindow>("arrow", FRECT{10, 10, 20, 30}, 5, true, log));
    shown.push_back(std::make_unique<FakeWindow>("minimised", FRECT{0, 0, 1, 1}, 5, false, log));
    shown.push_back(std::make_unique<FakeWindow>("legend", FRECT{40, 50, 60, 60}, 0, true, log));
    return shown;
  }
  void MarkCompositionStale() override { ++stale; }

  std::optional<VcTransform> transform = VcTransform{1.0, 1.0, 0.0, 100.0};
  FRECT view{0, 0, 100, 100};
  bool hasTrack = true;
  bool opaque = true;
  int prepared = 0;
  int stale = 0;
  std::vector<VcTransform> maps;
  Log log;
};

// The windows print at their world places on the page, the top one (first offered) last,
// with the page's magnification, and those that cannot print are left out.
TEST(PrintJob, FloatingWindowsPrintAtTheirPlacesTopLast) {
  FakeSource source;
  PrintJob job(source);
  job.GetPrintSetting().range = FRECT{0, 0, 100, 80};
  job.GetPrintSetting().scale = 50000;
  job.PreparePrint();
  EXPECT_EQ(source.prepared, 1);
  // A page of 2 dots per world unit, world y 0 at dot 200.
  QImage page(300, 300, QImage::Format_RGB32);
  platform::Dc dc(&page);
  VcTransform t{2.0, 2.0, 0.0, 200.0};
  t.dpi = 300;
  job.PrintFurniture(dc, t);
  // The range's centre is y 40: metres per dot 40 + scaleX 2.
  const Log expected = {
      "legend 80 80 120 100 x1.00 m42.00 dpi300 1:50000",  // no screen width: magnification 1
      "arrow 20 140 40 180 x4.00 m42.00 dpi300 1:50000",   // 20 dots for 5 screen pixels
  };
  EXPECT_EQ(source.log, expected);
}

// Without a scale the window has nothing to prepare or picture: the picture is the screen's.
TEST(PrintJob, WithoutATransformNothingIsPreparedAndTheScreenIsThePicture) {
  FakeSource source;
  source.transform.reset();
  PrintJob job(source);
  job.GetPrintSetting().range = FRECT{0, 0, 10, 10};
  job.PreparePrint();
  EXPECT_EQ(source.prepared, 0);
  QImage screen(4, 4, QImage::Format_RGB32);
  screen.fill(Qt::blue);
  EXPECT_EQ(job.PrintRangePicture(screen), screen);
  EXPECT_EQ(source.stale, 0);
  QImage page(4, 4, QImage::Format_RGB32);
  platform::Dc dc(&page);
  job.PrintFurniture(dc, VcTransform{1, 1, 0, 0});
  EXPECT_TRUE(source.log.empty()) << "no windows were taken";
}

// The range picture is the range drawn at the window's scale, and the window's own map is
// composed again afterwards.
TEST(PrintJob, RangePictureIsTheRangeAtTheWindowsScale) {
  FakeSource source;
  source.transform = VcTransform{2.0, 2.0, 0.0, 200.0};
  PrintJob job(source);
  job.GetPrintSetting().range = FRECT{10, 20, 40, 30};
  const QImage picture = job.PrintRangePicture(QImage(1, 1, QImage::Format_RGB32));
  EXPECT_EQ(picture.width(), 60);
  EXPECT_EQ(picture.height(), 20);
  ASSERT_EQ(source.maps.size(), 1u);
  EXPECT_DOUBLE_EQ(source.maps[0].offsetX, -20.0) << "the range's left edge at x 0";
  EXPECT_DOUBLE_EQ(source.maps[0].offsetY, 200.0 - 140.0) << "the range's top edge at y 0";
  EXPECT_EQ(source.stale, 1);
}

// Printing by scale: an extent 2.5 pages wide and one high at 1:25,000 on a 600 dpi page
// of 4,800 x 6,800 dots is three pages; the printer's from-to choice cuts them.
TEST(PrintJob, PagesByScaleFollowThePrintersFromAndToPages) {
  testsupport::TempDir dir;
  const bool mercator = MercatorDisplayFlag();
  SetMercatorDisplayFlag(false);
  double px = 0.0;
  double py = 0.0;
  ScaleToPixelsPerUnit(35.7, 25000, 600, false, px, py);
  const double hw = 2.5 * 4799.5 / px / 2;
  const double hh = 6799.5 / py / 2;
  const FRECT extent{139.7 - hw, 35.7 - hh, 139.7 + hw, 35.7 + hh};
  PrinterMetrics metrics;
  metrics.dpi = 600;
  metrics.printableWidth = metrics.paperWidth = 4800;
  metrics.printableHeight = metrics.paperHeight = 6800;
  struct Case {
    int from;
    int to;
    int pages;
    const char* note;
  } const cases[] = {
      {0, 0, 3, "no choice: every page"},
      {2, 0, 2, "from page 2 to the end"},
      {2, 2, 1, "page 2 alone"},
      {3, 1, 1, "to before from: the from page"},
      {9, 0, 1, "from beyond the end: the last page"},
  };
  for (const Case& c : cases) {
    FakeSource source;
    PrintJob job(source);
    PrintSetting& s = job.GetPrintSetting();
    s.mode = 1;
    s.scale = 25000;
    s.range = extent;
    s.margins = {0, 0, 0, 0};
    job.PreparePrint();
    const std::string index = (dir / "pages.gen").string();
    job.SetIndexMapPath(index);
    QPdfWriter pdf(QString::fromStdString((dir / "print.pdf").string()));
    pdf.setResolution(600);
    ASSERT_TRUE(job.PrintDocument(pdf, metrics, c.from, c.to)) << c.note;
    EXPECT_EQ(static_cast<int>(source.maps.size()), c.pages) << c.note;
    for (const VcTransform& t : source.maps) EXPECT_EQ(t.outputMode, kOutputPrintPage) << "opaque layers";
    EXPECT_EQ(testsupport::ReadFileBytes(index).empty(), false) << c.note << ": the index map is written";
    EXPECT_TRUE(job.IndexMapPath().empty()) << c.note << ": one index map per print";
    EXPECT_TRUE(job.IndexMapFrames().empty());
  }
  SetMercatorDisplayFlag(mercator);
}

}  // namespace
