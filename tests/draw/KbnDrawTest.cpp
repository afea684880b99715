// Drawing of fundamental-data sheets, checked by pixels: holes stay empty, hatches turn into
// the printer patterns above 200 dpi, contour order, the scale range, the pattern test of
// opaque printing, labels and altitude texts, and a page printed to PDF and rasterised by
// poppler's pdftoppm.
#include <gtest/gtest.h>

#include <QImage>
#include <QPrinter>

#include <cstdlib>
#include <memory>
#include <string>

#include "basemaps/fgd/Kbn.h"
#include "common/ByteCursor.h"
#include "draw/BaseMapDraw.h"
#include "draw/FillPatterns.h"
#include "draw/KbnDraw.h"
#include "draw/MarkManager.h"
#include "platform/UiServices.h"
#include "tests/basemaps/FgdFixtures.h"
#include "tests/support/TestSupport.h"

namespace {

using fgdfixtures::GmlFeature;

constexpr int kSize = 400;
// World 139.70-139.80 east, 35.60-35.70 north on 400 x 400 pixels.
constexpr double kPixelsPerDegree = 4000.0;
constexpr double kWest = 139.70;
constexpr double kNorth = 35.70;

// Builds the world-to-device transform that puts the north-west corner on device (0, 0). With
// factor 1 offsetX is -139.70 * 4000 = -558800 and offsetY is 35.70 * 4000 = 142800. The factor
// multiplies scale and offsets alike, so 5 enlarges the same map about that corner instead of
// shifting it.
VcTransform MapTransform(int outputMode = kOutputScreen, int dpi = 96, double factor = 1.0) {
  VcTransform t;
  t.scaleX = t.scaleY = kPixelsPerDegree * factor;
  t.offsetX = -kWest * kPixelsPerDegree * factor;
  t.offsetY = kNorth * kPixelsPerDegree * factor;
  t.scaleDenominator = 10000;
  t.outputMode = outputMode;
  t.dpi = dpi;
  return t;
}

// Device pixel of a world point under MapTransform.
int Px(double x) { return static_cast<int>((x - kWest) * kPixelsPerDegree); }
// Rows grow downwards while latitude grows northwards, hence kNorth - y: 35.62 gives 0.08 * 4000 =
// 320. The cast truncates, so a product just short of a whole number can land one pixel low.
int Py(double y) { return static_cast<int>((kNorth - y) * kPixelsPerDegree); }

FPOINT P(double x, double y) { return FPOINT{x, y}; }

// A closed ring: the fifth point repeats the first. Outer rings and holes built here run the same
// way round, so a hole is told from its outer ring by its place in the patch and not by its
// direction.
fgdfixtures::Ring Square(double x0, double y0, double x1, double y1) {
  return {P(x0, y0), P(x1, y0), P(x1, y1), P(x0, y1), P(x0, y0)};
}

// Writes the features as GML and reads them back through KbnData, so the drawing tests work on
// parsed sheets. A read failure is reported with EXPECT, because ASSERT needs a function returning
// void; the sheet is handed over even then.
std::unique_ptr<KbnData> Sheet(const std::vector<GmlFeature>& features, const std::string& name) {
  auto sheet = std::make_unique<KbnData>();
  const std::string gml = fgdfixtures::WriteGml(features);
  EXPECT_EQ(sheet->ReadBytes(AsBytes(gml), "/data/" + name + ".xml"), kResultSuccess) << name;
  return sheet;
}

// A water area with a hole in its middle.
GmlFeature WaterWithHole() {
  GmlFeature f;
  f.element = "WA";
  f.type = "海";
  // One patch, outer ring first, then the hole. In pixels the outer square spans 40 to 360 both
  // ways and the hole 160 to 240; the probe points rely on this.
  f.patches = {{Square(139.71, 35.61, 139.79, 35.69), Square(139.74, 35.64, 139.76, 35.66)}};
  return f;
}

GmlFeature Contour(double x0, double x1, const char* alti) {
  GmlFeature f;
  f.element = "Cntr";
  f.type = "一般等高線";
  f.alti = alti;
  f.points = {P(x0, 35.65), P(x1, 35.65)};
  return f;
}

// Keeps the mark manager and the loaded patterns alive for the drawers that point to them. Paint
// makes a new white image and a new KbnDraw on every call, so nothing drawn earlier shows in a
// later picture.
struct Painter {
  MarkManager marks;
  FillPatterns patterns;
  Painter() { patterns.LoadFillPatterns(); }

  // Runs the passes from first up to but not including end: 0, 1 paints pass 0 alone and 3, 7 the
  // passes 3 to 6.
  QImage Paint(const Kbn& kbn, const VcTransform& t, int first = 0, int end = kKbnPassCount,
               int size = kSize) {
    QImage image(size, size, QImage::Format_RGB32);
    image.fill(Qt::white);
    platform::Dc dc(&image);
    KbnDraw drawer(&marks, &patterns);
    const RECT all{0, 0, size, size};
    DrawKbnPasses(drawer, kbn, dc, t, all, all, first, end);
    return image;
  }
};

bool IsWhite(QRgb c) { return qRed(c) == 255 && qGreen(c) == 255 && qBlue(c) == 255; }
// Compares the sum of the three channel differences: with 12, three channels may be off by 4 each
// or a single one by 12. Alpha is ignored.
bool Near(QRgb got, QRgb want, int tolerance = 12) {
  return std::abs(qRed(got) - qRed(want)) + std::abs(qGreen(got) - qGreen(want)) +
             std::abs(qBlue(got) - qBlue(want)) <=
         tolerance;
}

}  // namespace

TEST(KbnDraw, WaterAreaLeavesItsHoleEmpty) {
  platform::ScopedRecordingUi ui;
  Kbn kbn(Kbn::kKindBasic);
  ASSERT_TRUE(kbn.AddSheet(Sheet({WaterWithHole()}, "wa")));
  Painter painter;
  const QImage image = painter.Paint(kbn, MapTransform(), 0, 1);
  // The default water colour 0xFFFFC0 (COLORREF) is red 0xC0, green and blue 0xFF.
  EXPECT_TRUE(Near(image.pixel(Px(139.72), Py(35.62)), qRgb(0xC0, 0xFF, 0xFF)));
  EXPECT_TRUE(IsWhite(image.pixel(Px(139.75), Py(35.65)))) << "the hole";
  EXPECT_TRUE(IsWhite(image.pixel(Px(139.705), Py(35.65)))) << "outside";
  // Hidden class, or a no-fill style: nothing.
  KbnDispSetting s = kbn.DispSetting();
  s.Class(kKbnTableWA, 0).style = kBaseMapBrushNoFill;
  kbn.SetDispSetting(s);
  EXPECT_TRUE(IsWhite(painter.Paint(kbn, MapTransform(), 0, 1).pixel(Px(139.72), Py(35.62))));
}

TEST(KbnDraw, PrintedHatchesBecomePatternsAbove200Dpi) {
  platform::ScopedRecordingUi ui;
  Kbn kbn(Kbn::kKindBasic);
  ASSERT_TRUE(kbn.AddSheet(Sheet({WaterWithHole()}, "wa")));
  KbnDispSetting s = kbn.DispSetting();
  s.Class(kKbnTableWA, 0) = {1, 0x000000, 1};  // horizontal hatch in black
  kbn.SetDispSetting(s);
  Painter painter;
  // A region inside the polygon, clear of the hole.
  const int x0 = Px(139.715), x1 = Px(139.735), y0 = Py(35.685), y1 = Py(35.665);

  // 200 dpi: the surface's own hatch, a whole line every 8 pixels.
  const QImage hatch = painter.Paint(kbn, MapTransform(kOutputPrint, 200), 0, 1);
  // The hatch's starting row is measured instead of assumed: the first inked row among eight in
  // column x0 gives the phase, for example row 66 gives 66 % 8 = 2. If none is inked, phase stays
  // -1 and the ASSERT ends the test before the loops use it.
  int phase = -1;
  for (int y = y0; y < y0 + 8 && phase < 0; ++y) {
    if (!IsWhite(hatch.pixel(x0, y))) phase = y % 8;
  }
  ASSERT_GE(phase, 0);
  for (int y = y0; y < y1; ++y) {
    const bool line = y % 8 == phase;
    for (int x = x0; x < x1; ++x) {
      ASSERT_EQ(!IsWhite(hatch.pixel(x, y)), line) << x << "," << y;
    }
  }
  // 201 dpi: the pattern bitmap of the same number tiled from the brush origin.
  const QImage pattern = painter.patterns.GetFillPattern(1, 201)->CreateDeviceBitmap();
  ASSERT_FALSE(pattern.isNull());
  const QImage filled = painter.Paint(kbn, MapTransform(kOutputPrint, 201), 0, 1);
  // Counts the inked pixels the pattern calls for. Without it a blank pattern and a blank fill
  // would agree everywhere and the comparison would pass.
  int dark = 0;
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      // Tiling is computed from absolute device coordinates, so the pattern must start at (0, 0)
      // and not at the polygon's corner: with a width of 8, column 60 would show pattern column 4.
      const bool want = !IsWhite(pattern.pixel(x % pattern.width(), y % pattern.height()));
      ASSERT_EQ(!IsWhite(filled.pixel(x, y)), want) << x << "," << y;
      dark += want;
    }
  }
  EXPECT_GT(dark, 0);
  // On screen the hatch stays a hatch whatever the screen's dpi.
  const QImage screen = painter.Paint(kbn, MapTransform(kOutputScreen, 300), 0, 1);
  // With y0 = 60 the row is 8 * (7 + 1) + phase, somewhere from 64 to 71 and so inside the region;
  // the phase is the one measured at 200 dpi. Three rows further down no line can fall, as the
  // lines are eight rows apart.
  EXPECT_FALSE(IsWhite(screen.pixel(x0 + 3, 8 * (y0 / 8 + 1) + phase)));
  EXPECT_TRUE(IsWhite(screen.pixel(x0 + 3, 8 * (y0 / 8 + 1) + phase + 3)));
}

TEST(KbnDraw, IndexContoursLieOverIntermediateOnes) {
  platform::ScopedRecordingUi ui;
  Kbn kbn(Kbn::kKindBasic);
  // 100 m is an index contour (class 0), 110 m an intermediate one (class 4).
  ASSERT_TRUE(kbn.AddSheet(Sheet({Contour(139.71, 139.75, "100"), Contour(139.71, 139.79, "110")}, "cntr")));
  ASSERT_EQ(kbn.Sheets()[0]->Arc(1).drawClass, 0);
  ASSERT_EQ(kbn.Sheets()[0]->Arc(2).drawClass, 4);
  KbnDispSetting s = kbn.DispSetting();
  s.Class(kKbnTableCntr, 0) = {1, 0x0000FF, 5};  // red, five pixels
  s.Class(kKbnTableCntr, 4) = {1, 0xFF0000, 5};  // blue
  kbn.SetDispSetting(s);
  Painter painter;
  const QImage both = painter.Paint(kbn, MapTransform());
  // In pixels the 100 m line runs from 40 to 200 and the 110 m line from 40 to 360, so column 120
  // is covered by both and column 280 by the second alone. The index contour comes first in the
  // sheet; painting in file order would leave blue at column 120.
  EXPECT_TRUE(Near(both.pixel(Px(139.73), Py(35.65)), qRgb(255, 0, 0))) << "index on top";
  EXPECT_TRUE(Near(both.pixel(Px(139.77), Py(35.65)), qRgb(0, 0, 255)));
  // Only the index contours: the switch of the intermediate ones counts only when it is 1.
  s.shapeShown[kKbnShapeCntrIntermediate] = 2;
  kbn.SetDispSetting(s);
  const QImage index = painter.Paint(kbn, MapTransform());
  EXPECT_TRUE(Near(index.pixel(Px(139.73), Py(35.65)), qRgb(255, 0, 0)));
  EXPECT_TRUE(IsWhite(index.pixel(Px(139.77), Py(35.65))));
}

TEST(KbnDraw, ScaleRangeDecidesWhetherAnythingIsDrawn) {
  platform::ScopedRecordingUi ui;
  Kbn kbn(Kbn::kKindBasic);
  ASSERT_TRUE(kbn.AddSheet(Sheet({WaterWithHole()}, "wa")));
  KbnDispSetting s = kbn.DispSetting();
  s.scaleLimited = 1;
  // The limits are denominators, so the minimum scale has the larger number. The cases show that
  // 25000 itself still draws, while 50000 and 999 lie outside the range.
  s.minScaleDenominator = 25000;
  s.maxScaleDenominator = 1000;
  kbn.SetDispSetting(s);
  Painter painter;
  struct Case {
    double denominator;
    bool drawn;
  } cases[] = {{50000, false}, {10000, true}, {25000, true}, {999, false}};
  for (const Case& c : cases) {
    VcTransform t = MapTransform();
    t.scaleDenominator = c.denominator;
    EXPECT_EQ(!IsWhite(painter.Paint(kbn, t).pixel(Px(139.72), Py(35.62))), c.drawn) << c.denominator;
  }
}

TEST(KbnDraw, RailwaysAndCasedLines) {
  platform::ScopedRecordingUi ui;
  GmlFeature rail;
  rail.element = "RailCL";
  rail.type = "普通鉄道";
  rail.points = {P(139.71, 35.65), P(139.79, 35.65)};
  Kbn kbn(Kbn::kKindBasic);
  ASSERT_TRUE(kbn.AddSheet(Sheet({rail}, "rail")));
  KbnDispSetting s = kbn.DispSetting();
  s.Class(kKbnTableRailCL, 0) = {1, 0x000000, 82};  // black, white dashes of 15 px, 2 px wide
  kbn.SetDispSetting(s);
  Painter painter;
  QImage image = painter.Paint(kbn, MapTransform());
  const int y = Py(35.65);
  int white = 0;
  int black = 0;
  // 240 columns are counted, clear of the line's ends at 40 and 360. Asking for more than 60 of
  // each colour demands a quarter of them and leaves the phase of the dashes open.
  for (int x = Px(139.72); x < Px(139.78); ++x) {
    // The centre rows alternate white and black; the casing rows stay black.
    (IsWhite(image.pixel(x, y)) ? white : black)++;
    EXPECT_FALSE(IsWhite(image.pixel(x, y - 2))) << x;
  }
  EXPECT_GT(white, 60);
  EXPECT_GT(black, 60);
  s.Class(kKbnTableRailCL, 0) = {1, 0x0000FF, 63};  // cased: grey casing 5 wide, red 3 wide
  kbn.SetDispSetting(s);
  image = painter.Paint(kbn, MapTransform());
  EXPECT_TRUE(Near(image.pixel(Px(139.75), y), qRgb(255, 0, 0)));
  // Red covers the middle three of the casing's five rows, so one grey row is left on either side.
  // One of the two is enough, because rounding may put the line's centre a row off y.
  EXPECT_TRUE(Near(image.pixel(Px(139.75), y - 2), qRgb(64, 64, 64)) ||
              Near(image.pixel(Px(139.75), y + 2), qRgb(64, 64, 64)));
}

TEST(KbnDraw, PatternFillsRefuseOpaquePrinting) {
  platform::ScopedRecordingUi ui;
  GmlFeature road;
  road.element = "RdArea";
  road.patches = {{Square(139.71, 35.61, 139.79, 35.69)}};
  Kbn kbn(Kbn::kKindBasic);
  ASSERT_TRUE(kbn.AddSheet(Sheet({road}, "rdarea")));
  const RECT all{0, 0, kSize, kSize};
  KbnDispSetting s = kbn.DispSetting();
  s.shapeShown[kKbnShapeRdArea] = 1;
  struct Case {
    int style;
    bool opaque;
  } cases[] = {{0, true}, {3, true}, {7, true}, {8, true}, {9, false}, {10, false}, {11, false}};
  for (const Case& c : cases) {
    s.Class(kKbnTableRdArea, 0).style = c.style;
    kbn.SetDispSetting(s);
    EXPECT_EQ(CanPrintKbnOpaque(kbn, MapTransform(kOutputPrint, 600), all), c.opaque) << c.style;
  }
  // Outside the printed part it does not count.
  EXPECT_TRUE(CanPrintKbnOpaque(kbn, MapTransform(kOutputPrint, 600), RECT{0, 0, 10, 10}));
  // Style 11 from the last case is still set, and it was refused for the whole page. The small
  // rectangle ends at pixel 10 while the area starts at 40, and from here on the switch is off, so
  // these two results do not come from the style.
  s.shapeShown[kKbnShapeRdArea] = 0;
  kbn.SetDispSetting(s);
  EXPECT_TRUE(CanPrintKbnOpaque(kbn, MapTransform(kOutputPrint, 600), all));
}

TEST(KbnDraw, AltitudeTextsDropTrailingZeros) {
  struct Case {
    long long mm;
    const char* text;
  } cases[] = {{1234, "1.23"}, {5000, "5"}, {12300, "12.3"}, {12346, "12.35"}, {0, "0"},
               {-1500, "-1.5"}, {10, "0.01"}};
  // The text has at most two decimals, rounded: 12346 mm is 12.346 m and becomes 12.35. Trailing
  // zeros go too, so 12.30 becomes 12.3, and 5.00 loses its point as well and becomes 5.
  for (const Case& c : cases) EXPECT_EQ(FormatAltitudeMetres(c.mm), c.text) << c.mm;
}

TEST(KbnDraw, LabelsOnlyWithTheirSwitchAndText) {
  platform::ScopedRecordingUi ui;
  GmlFeature elev;
  elev.element = "ElevPt";
  elev.type = "標高点（測点）";
  elev.alti = "12.3";
  elev.points = {P(139.75, 35.65)};
  GmlFeature water;
  water.element = "WL";
  water.type = "水涯線（河川）";
  water.points = {P(139.71, 35.62), P(139.79, 35.62)};
  Kbn kbn(Kbn::kKindBasic);
  ASSERT_TRUE(kbn.AddSheet(Sheet({elev}, "elev")));
  ASSERT_TRUE(kbn.AddSheet(Sheet({water}, "wl")));
  Painter painter;
  KbnDispSetting s = kbn.DispSetting();
  // The shapes stay hidden when the names are switched on further down, so ink found then comes
  // from texts and not from symbols or lines.
  s.HideAllShapes();
  kbn.SetDispSetting(s);
  auto inked = [](const QImage& image, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) n += !IsWhite(image.pixel(x, y));
    return n;
  };
  const int x = Px(139.75), y = Py(35.65);
  EXPECT_EQ(inked(painter.Paint(kbn, MapTransform(), 3, 7), 0, 0, kSize, kSize), 0);
  s.ShowAllNames();
  kbn.SetDispSetting(s);
  const QImage labels = painter.Paint(kbn, MapTransform(), 3, 7);
  // The altitude right of the point, the water line without a name writes nothing.
  EXPECT_GT(inked(labels, x, y - 12, x + 40, y + 12), 10);
  EXPECT_EQ(inked(labels, 0, Py(35.62) - 20, kSize, Py(35.62) + 20), 0);
}

TEST(KbnDraw, PageInPdfAt600DpiShowsTheFeaturesInPlace) {
  if (!testsupport::HaveTool("pdftoppm")) GTEST_SKIP() << "poppler-utils not installed";
  platform::ScopedRecordingUi ui;
  GmlFeature road;
  road.element = "RdEdg";
  road.type = "真幅道路";
  road.points = {P(139.71, 35.605), P(139.79, 35.605)};
  Kbn kbn(Kbn::kKindBasic);
  ASSERT_TRUE(kbn.AddSheet(Sheet({WaterWithHole()}, "wa")));
  ASSERT_TRUE(kbn.AddSheet(Sheet({road}, "road")));
  KbnDispSetting s = kbn.DispSetting();
  s.Class(kKbnTableWA, 0).color = 0x0000FF;      // red water, to be seen
  s.Class(kKbnTableRdEdg, 0) = {1, 0xFF0000, 6};  // a blue road six widths wide
  kbn.SetDispSetting(s);
  testsupport::TempDir dir;
  const std::string pdf = (dir / "page.pdf").string();
  constexpr int kDpi = 600;
  // 400 screen pixels become 2000 printer dots: five dots per pixel.
  constexpr double kFactor = 5.0;
  {
    // The block ends the print job: dc is destroyed before printer, in reverse order of
    // declaration, and the PDF must be complete before pdftoppm opens it.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(pdf));
    printer.setResolution(kDpi);
    printer.setPageSize(QPageSize(QPageSize::A5));
    // Puts device (0, 0) on the corner of the paper; with margins the drawing would be shifted and
    // the probes would miss. The 2000 dots need 2000 / 600 = 3.33 inches, which fits the width of
    // A5.
    printer.setFullPage(true);
    platform::Dc dc(&printer);
    ASSERT_TRUE(dc.IsValid());
    ASSERT_EQ(dc.Dpi(), kDpi);
    Painter painter;
    KbnDraw drawer(&painter.marks, &painter.patterns);
    const RECT page{0, 0, 2000, 2000};
    const VcTransform t = MapTransform(kOutputPrint, kDpi, kFactor);
    DrawKbnPasses(drawer, kbn, dc, t, page, page, 0, 1);
    DrawKbnPasses(drawer, kbn, dc, t, page, page, 1, 3);
    DrawKbnPasses(drawer, kbn, dc, t, page, page, 3, 7);
  }
  // Rasterised at a fifth of the printer's resolution: one pixel per screen pixel again.
  const auto rendered = testsupport::Run({"pdftoppm", "-r", std::to_string(kDpi / 5), "-png",
                                          "-singlefile", pdf, (dir / "page").string()});
  // At 600 / 5 = 120 dpi the 2000 dots shrink to 400 pixels, so Px and Py serve again as they are.
  // The option -singlefile keeps the page number out of the file name, hence page.png.
  ASSERT_EQ(rendered.exitCode, 0);
  QImage page((dir / "page.png").string().c_str());
  ASSERT_FALSE(page.isNull());
  struct Probe {
    double x, y;
    QRgb expected;
    const char* where;
  } probes[] = {
      {139.72, 35.62, qRgb(255, 0, 0), "the water area"},
      {139.75, 35.65, qRgb(255, 255, 255), "its hole"},
      {139.705, 35.65, qRgb(255, 255, 255), "west of it"},
      {139.75, 35.605, qRgb(0, 0, 255), "the road"},
      {139.75, 35.695, qRgb(255, 255, 255), "north of the water"},
  };
  for (const Probe& p : probes) {
    const QRgb got = page.pixel(Px(p.x), Py(p.y));
    EXPECT_TRUE(Near(got, p.expected, 40)) << p.where << " " << std::hex << got;
  }
}
