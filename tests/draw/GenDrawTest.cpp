#include "draw/GenDraw.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPageSize>
#include <QPrinter>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "common/MercatorDisplay.h"
#include "common/ProjDistance.h"
#include "draw/FillPatterns.h"
#include "draw/MarkManager.h"
#include "layers/Gen.h"
#include "platform/Dc.h"
#include "tests/support/TestSupport.h"

namespace {

using platform::Colour;

constexpr int kSize = 200;
constexpr QRgb kWhitePixel = 0xFFFFFFFFu;

QRgb Rgb(Colour c) { return qRgb(platform::RedOf(c), platform::GreenOf(c), platform::BlueOf(c)); }

QImage Blank(int w = kSize, int h = kSize, QColor fill = Qt::white) {
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(fill);
  return image;
}

FRECT BoxOf(const std::vector<FPOINT>& points) {
  FRECT r{points[0].x, points[0].y, points[0].x, points[0].y};
  for (const FPOINT& p : points) {
    r.xmin = std::min(r.xmin, p.x);
    r.ymin = std::min(r.ymin, p.y);
    r.xmax = std::max(r.xmax, p.x);
    r.ymax = std::max(r.ymax, p.y);
  }
  return r;
}

// A user layer drawn through a transform in which world (x, y) is device pixel
// (x · scale, kSize − y · scale), so the objects below are placed in device pixels.
class Scene {
 public:
  explicit Scene(int kind) {
    layer.SetGeometryKind(kind);
    patterns.LoadFillPatterns();
    drawer = std::make_unique<GenDraw>(&layer, &marks, &patterns);
  }

  static FPOINT At(double x, double y) { return {x, kSize - y}; }

  // A closed ring through device points, as a boundary line; its index.
  int AddRing(std::vector<FPOINT> corners) {
    GenLine line;
    for (FPOINT& c : corners) line.points.push_back(At(c.x, c.y));
    line.points.push_back(line.points.front());
    line.extent = BoxOf(line.points);
    return layer.AppendLine(std::move(line));
  }
  int AddSquare(double x0, double y0, double x1, double y1) {
    return AddRing({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}});
  }
  // A polygon of the rings, ordered into regions.
  int AddPolygon(std::vector<int> rings, int brush, Colour fill, int boundaryStyle = 0,
                 Colour boundary = 0) {
    GenPolygon p;
    p.lines.assign(rings.begin(), rings.end());
    p.fillCode = brush;
    p.fillColour = fill;
    p.boundaryStyle = boundaryStyle;
    p.boundaryColour = boundary;
    const int index = layer.AppendPolygon(std::move(p));
    layer.UpdatePolygonExtent(index);
    layer.MakeRegion(index);
    return index;
  }
  int AddLine(std::vector<FPOINT> points, int style, Colour colour) {
    GenLine line;
    for (FPOINT& p : points) line.points.push_back(At(p.x, p.y));
    line.extent = BoxOf(line.points);
    line.lineStyle = style;
    line.colour = colour;
    return layer.AppendLine(std::move(line));
  }

  void Paint(QImage& image, int outputMode = kOutputScreen, int dpi = 96, double scale = 1.0) {
    VcTransform t;
    t.scaleX = scale;
    t.scaleY = scale;
    t.offsetY = kSize;
    t.scaleDenominator = 25000;
    t.outputMode = outputMode;
    t.dpi = dpi;
    Paint(image, t);
  }
  // mask: the object states the quick redraw after an edit draws (0 a normal paint).
  void Paint(QImage& image, const VcTransform& t, int mask = 0) {
    platform::Dc dc(&image);
    const RECT client{0, 0, image.width(), image.height()};
    PrepareDrawer(*drawer, &dc, t, client, client);
    drawer->SetNoOffsetState(mask);
    drawer->Draw();
    drawer->SetNoOffsetState(0);
    drawer->SetSurface(nullptr);
  }

  Gen layer;
  MarkManager marks;
  FillPatterns patterns;
  std::unique_ptr<GenDraw> drawer;
};

// Lengths of the alternating runs of one colour and of anything else along row y.
std::vector<int> Runs(const QImage& image, int y, int x0, int x1, QRgb colour) {
  std::vector<int> runs;
  bool current = image.pixel(x0, y) == colour;
  int length = 0;
  for (int x = x0; x < x1; ++x) {
    const bool is = image.pixel(x, y) == colour;
    if (is != current) {
      runs.push_back(length);
      length = 0;
      current = is;
    }
    ++length;
  }
  runs.push_back(length);
  return runs;
}

int InkedCount(const QImage& image) {
  int n = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) n += image.pixel(x, y) != kWhitePixel;
  }
  return n;
}

TEST(GenDraw, PolygonHolesStayOpenAndIslandsFilled) {
  Scene scene(kKindPolygon);
  const int outer = scene.AddSquare(10, 10, 190, 190);
  const int hole = scene.AddSquare(50, 50, 150, 150);
  const int island = scene.AddSquare(90, 90, 110, 110);
  scene.AddPolygon({outer, hole, island}, 0, 0x0000FF);
  QImage image = Blank();
  scene.Paint(image);
  struct Probe {
    int x, y;
    QRgb expected;
    const char* where;
  };
  const Probe probes[] = {
      {20, 20, qRgb(255, 0, 0), "between the outer ring and the hole"},
      {60, 60, kWhitePixel, "inside the hole"},
      {100, 100, qRgb(255, 0, 0), "the island in the hole"},
      {5, 5, kWhitePixel, "outside"},
  };
  for (const Probe& p : probes) EXPECT_EQ(image.pixel(p.x, p.y), p.expected) << p.where;
}

TEST(GenDraw, PolygonsUnderTwoPixelsAreOnePixelWithTheirOutlineStillDrawn) {
  Scene scene(kKindPolygon);
  scene.AddPolygon({scene.AddSquare(20, 20, 21, 21)}, 0, 0x00FF00);
  QImage image = Blank();
  scene.Paint(image);
  EXPECT_EQ(InkedCount(image), 1);
  EXPECT_EQ(image.pixel(20, 20), qRgb(0, 255, 0)) << "the top-left of the device box";

  Scene outlined(kKindPolygon);
  outlined.AddPolygon({outlined.AddSquare(20, 20, 21, 21)}, 0, 0x00FF00, 1, 0x000000);
  QImage second = Blank();
  outlined.Paint(second);
  EXPECT_GT(InkedCount(second), 1) << "the outline is stroked too";
}

// The pixels of a 64-pixel square filled with brush code 5 (cross) on a surface.
QImage PrintedHatch(int outputMode, int dpi) {
  Scene scene(kKindPolygon);
  scene.AddPolygon({scene.AddSquare(0, 0, 64, 64)}, 5, 0xFF0000);
  QImage image = Blank(64, 64);
  scene.Paint(image, outputMode, dpi);
  return image;
}

// True when the image's ink is the fill pattern of code 5 at dpi tiled from (0, 0).
bool IsPatternTile(const QImage& image, int dpi) {
  FillPatterns patterns;
  patterns.LoadFillPatterns();
  const CDib* tile = patterns.GetFillPattern(5, dpi);
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const bool black = tile->GetPixelColor(x % tile->Width(), y % tile->Height()) == 0;
      if (black != (image.pixel(x, y) != kWhitePixel)) return false;
    }
  }
  return true;
}

// True when the image's ink is one-pixel horizontal and vertical lines every 8 pixels.
bool IsCrossHatch(const QImage& image) {
  for (int phase = 0; phase < 64; ++phase) {
    bool all = true;
    for (int y = 0; y < image.height() && all; ++y) {
      for (int x = 0; x < image.width() && all; ++x) {
        const bool line = (x + phase % 8) % 8 == 0 || (y + phase / 8) % 8 == 0;
        all = line == (image.pixel(x, y) != kWhitePixel);
      }
    }
    if (all) return true;
  }
  return false;
}

TEST(GenDraw, PrintersAbove200DpiFillHatchesWithTheirPatterns) {
  const QImage at200 = PrintedHatch(kOutputPrint, 200);
  EXPECT_TRUE(IsCrossHatch(at200)) << "a hatch brush at 200 dpi";
  EXPECT_FALSE(IsPatternTile(at200, 200)) << "the hatch brush is not the pattern bitmap";
  EXPECT_TRUE(IsPatternTile(PrintedHatch(kOutputPrint, 201), 201)) << "the pattern at 201 dpi";
  // At 600 dpi the pattern's lines are 20 pixels apart and 2 wide; image output and the
  // screen keep the hatch brush at any resolution.
  EXPECT_TRUE(IsPatternTile(PrintedHatch(kOutputPrint, 600), 600));
  EXPECT_TRUE(IsCrossHatch(PrintedHatch(kOutputPrintPage, 600)));
  EXPECT_TRUE(IsCrossHatch(PrintedHatch(kOutputScreen, 600)));
}

TEST(GenDraw, FixedPatternsFillTheirBlackPixelsOnly) {
  Scene scene(kKindPolygon);
  scene.AddPolygon({scene.AddSquare(0, 0, 64, 64)}, 11, 0x0000FF);
  QImage image = Blank(64, 64, QColor(0, 255, 0));
  scene.Paint(image);
  const CDib* tile = scene.patterns.GetFillPattern(11, 96);
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 64; ++x) {
      const bool black = tile->GetPixelColor(x % 8, y % 8) == 0;
      ASSERT_EQ(image.pixel(x, y), black ? qRgb(255, 0, 0) : qRgb(0, 255, 0)) << x << "," << y;
    }
  }
}

TEST(GenDraw, TranslucentClassesBlendWithWhatLiesBelow) {
  struct Case {
    int opacity;
    int unmatch;
    QRgb classed;       // the classified polygon over blue
    bool unclassified;  // the other polygon shows (light-grey hatch)
    const char* note;
  };
  // Red at opacity a over blue: (255a, 0, 255(1 − a)).
  static const Case kCases[] = {
      {128, 1, qRgb(128, 0, 127), true, "half opacity; unclassified shown"},
      {64, 0, qRgb(64, 0, 191), false, "quarter opacity; unclassified hidden"},
      {255, 1, qRgb(255, 0, 0), true, "opaque classes draw directly"},
  };
  for (const Case& c : kCases) {
    Scene scene(kKindPolygon);
    const int a = scene.AddPolygon({scene.AddSquare(10, 10, 90, 90)}, 0, 0x00FF00);
    const int b = scene.AddPolygon({scene.AddSquare(110, 10, 190, 90)}, 0, 0x00FF00);
    scene.layer.Polygon(a).classFillColour = 0x0000FF;
    scene.layer.Polygon(a).classFillCode = 0;
    scene.layer.Polygon(b).classFillColour = -1;
    RankSetting rank;
    rank.opacity = c.opacity;
    rank.unmatch = c.unmatch;
    scene.layer.EnsureRankSetting();
    scene.layer.SetRankSetting(rank);
    DrawSetting s = scene.drawer->DisplaySettings();
    s.thematicFlags |= DrawSetting::kClassesShown;
    scene.drawer->SetDisplaySettings(s);
    QImage image = Blank(kSize, kSize, QColor(0, 0, 255));
    scene.Paint(image);
    const QRgb got = image.pixel(50, 50);
    EXPECT_LE(std::abs(qRed(got) - qRed(c.classed)), 1) << c.note;
    EXPECT_EQ(qGreen(got), qGreen(c.classed)) << c.note;
    EXPECT_LE(std::abs(qBlue(got) - qBlue(c.classed)), 1) << c.note;
    EXPECT_EQ(image.pixel(100, 100), qRgb(0, 0, 255)) << "between the polygons: " << c.note;
    bool greyed = false;
    for (int x = 110; x < 190 && !greyed; ++x) greyed = image.pixel(x, 50) != qRgb(0, 0, 255);
    EXPECT_EQ(greyed, c.unclassified) << c.note;
  }
}

TEST(GenDraw, TranslucentClassLinesBlendAndWhiteBecomesNearWhite) {
  Scene scene(kKindLine);
  const int red = scene.AddLine({{10, 50}, {190, 50}}, 5, 0);
  const int white = scene.AddLine({{10, 100}, {190, 100}}, 5, 0);
  scene.layer.Line(red).classColour = 0x0000FF;
  scene.layer.Line(red).classLineStyle = 5;
  scene.layer.Line(white).classColour = 0xFFFFFF;
  scene.layer.Line(white).classLineStyle = 5;
  RankSetting rank;
  rank.opacity = 128;
  scene.layer.EnsureRankSetting();
  scene.layer.SetRankSetting(rank);
  DrawSetting s = scene.drawer->DisplaySettings();
  s.thematicFlags |= DrawSetting::kClassesShown;
  scene.drawer->SetDisplaySettings(s);
  QImage image = Blank(kSize, kSize, Qt::black);
  scene.Paint(image);
  const QRgb line = image.pixel(100, 50);
  EXPECT_NEAR(qRed(line), 128, 1);
  EXPECT_EQ(qGreen(line), 0);
  // A white class is drawn as RGB(254, 254, 254), which the blend keeps.
  EXPECT_NEAR(qRed(image.pixel(100, 100)), 127, 1);
  EXPECT_EQ(image.pixel(100, 75), qRgb(0, 0, 0));
}

TEST(GenDraw, LineStylesAtScreenAndPrinterResolutions) {
  struct Case {
    int style;
    int outputMode;
    int dpi;
    int row;  // offset from the line's row that is probed
    Colour colour;
    std::vector<int> runs;  // alternating runs of colour and of anything else from x = 20
    const char* note;
  };
  static const Case kCases[] = {
      {8, kOutputScreen, 96, 0, 0x0000FF, {18, 6, 18, 6}, "dash of one pixel on screen"},
      {8, kOutputPrint, 600, 0, 0x0000FF, {99, 33, 99, 33}, "the same dash at 600 dpi"},
      {83, kOutputScreen, 96, 0, 0xFEFEFE, {20, 20, 20, 20}, "railway: near-white dashes of 20"},
      {83, kOutputScreen, 96, 2, 0x0000FF, {180}, "railway: the edge of the solid width 5"},
      {83, kOutputPrint, 600, 0, 0xFEFEFE, {110, 110, 110, 110},
       "railway dashes at 600 dpi: 20 x 600 / 109"},
  };
  for (const Case& c : kCases) {
    Scene scene(kKindLine);
    scene.AddLine({{20, 100}, {700, 100}}, c.style, 0x0000FF);
    QImage image = Blank(720, kSize);
    scene.Paint(image, c.outputMode, c.dpi);
    const QRgb colour = Rgb(c.colour);
    std::vector<int> runs = Runs(image, 100 + c.row, 20, 460, colour);
    runs.resize(std::min(runs.size(), c.runs.size()));
    if (c.runs.size() == 1) {
      runs = Runs(image, 100 + c.row, 20, 200, colour);
    }
    EXPECT_EQ(runs, c.runs) << c.note;
  }
  // The railway of width 3 is 5 pixels wide on screen: rows 98 to 102.
  Scene scene(kKindLine);
  scene.AddLine({{20, 100}, {180, 100}}, 83, 0x0000FF);
  QImage image = Blank();
  scene.Paint(image);
  for (int dy = -4; dy <= 4; ++dy) {
    EXPECT_EQ(image.pixel(21, 100 + dy) != kWhitePixel, std::abs(dy) <= 2) << dy;
  }
}

TEST(GenDraw, SelectedObjectsLieOnTopInTheSelectionColour) {
  Scene scene(kKindLine);
  const int selected = scene.AddLine({{100, 10}, {100, 190}}, 3, 0x000000);
  scene.AddLine({{10, 100}, {190, 100}}, 3, 0x00FF00);
  scene.layer.SelectObject(kKindLine, selected);
  QImage image = Blank();
  scene.Paint(image);
  EXPECT_EQ(image.pixel(100, 100), qRgb(255, 0, 255)) << "the crossing shows the selected line";
  EXPECT_EQ(image.pixel(100, 30), qRgb(255, 0, 255));
  EXPECT_EQ(image.pixel(30, 100), qRgb(0, 255, 0));

  // The quick redraw of marked objects draws them in their own look and nothing else.
  scene.layer.Line(selected).state = kStateMarked;
  QImage marked = Blank();
  VcTransform t;
  t.scaleX = t.scaleY = 1;
  t.offsetY = kSize;
  scene.Paint(marked, t, kStateMarked);
  EXPECT_EQ(marked.pixel(100, 30), qRgb(0, 0, 0));
  EXPECT_EQ(marked.pixel(30, 100), kWhitePixel) << "the normal line is left out";
}

TEST(GenDraw, ArrowheadsOnStylesFromThousandAndWhenAskedFor) {
  struct Case {
    int style;
    bool everyLine;
    bool arrow;
  };
  static const Case kCases[] = {{1003, false, true}, {3, false, false}, {3, true, true}};
  for (const Case& c : kCases) {
    Scene scene(kKindLine);
    scene.AddLine({{20, 100}, {150, 100}}, c.style, 0x000000);
    DrawSetting s = scene.drawer->DisplaySettings();
    if (c.everyLine) s.lineFlags |= 4;
    scene.drawer->SetDisplaySettings(s);
    QImage image = Blank();
    scene.Paint(image);
    // The head spreads 12 × sin 22.5° ≈ 4.6 pixels either side 11 pixels back, 3.7 at 9 back.
    EXPECT_EQ(image.pixel(141, 97) != kWhitePixel, c.arrow) << c.style;
    EXPECT_EQ(image.pixel(141, 103) != kWhitePixel, c.arrow) << c.style;
  }
}

// A vertex at 1e20 lies at the end of int in device units; the fill, the arrowhead that
// points back from it, the vertex marks and the print offset of a band all work on it
// without overflowing, and the part on the page is drawn (found by fuzzing: a Generate file
// with 1e20 in it, opened and shown).
TEST(GenDraw, FarVerticesDrawTheirVisiblePart) {
  constexpr double kFar = 1e20;
  for (const int mode : {kOutputScreen, kOutputPrint}) {
    SCOPED_TRACE(mode);
    Scene polygons(kKindPolygon);
    polygons.AddPolygon({polygons.AddRing({{10, 10}, {kFar, 10}, {10, 190}})}, 0, 0x0000FF);
    Scene lines(kKindLine);
    lines.AddLine({{kFar, 100}, {-kFar, 150}, {150, 100}}, 3, 0x000000);
    DrawSetting s = lines.drawer->DisplaySettings();
    s.lineFlags |= 4 | DrawSetting::kVertexBit;
    lines.drawer->SetDisplaySettings(s);

    // A band of the page below y = 50 drawn now: the print offset moves everything up.
    VcTransform t;
    t.scaleX = t.scaleY = 1;
    t.offsetY = kSize;
    t.scaleDenominator = 25000;
    t.outputMode = mode;
    t.dpi = 96;
    const RECT band{0, 50, kSize, kSize};
    QImage polygonImage = Blank(kSize, kSize - 50);
    QImage lineImage = Blank(kSize, kSize - 50);
    for (auto [scene, image] : {std::pair{&polygons, &polygonImage}, std::pair{&lines, &lineImage}}) {
      platform::Dc dc(image);
      PrepareDrawer(*scene->drawer, &dc, t, RECT{0, 0, kSize, kSize}, band);
      scene->drawer->Draw();
      scene->drawer->SetSurface(nullptr);
    }
    EXPECT_EQ(polygonImage.pixel(100, 100 - 50), qRgb(255, 0, 0)) << "inside the triangle";
    EXPECT_EQ(polygonImage.pixel(5, 100 - 50), kWhitePixel) << "left of it";
    // The last segment comes from the far vertex at -1e20, 150 (up and left on the page);
    // the arrowhead at (150, 100) opens towards it.
    EXPECT_NE(lineImage.pixel(144, 98 - 50), kWhitePixel) << "one wing of the arrowhead";
    EXPECT_NE(lineImage.pixel(144, 102 - 50), kWhitePixel) << "the other wing";
    EXPECT_EQ(lineImage.pixel(160, 98 - 50), kWhitePixel) << "nothing beyond the last vertex";
  }
}

// A geographic transform at latitude 35 in which 100 m on the ground are pixels100m pixels.
VcTransform GeographicTransform(double pixels100m, int outputMode) {
  const double metresPerDegree = 3600.0 * MetresPerSecondLon(35.0);
  VcTransform t;
  t.scaleX = pixels100m * metresPerDegree / 100.0;
  t.scaleY = t.scaleX;
  t.offsetX = -135.0 * t.scaleX + 50;
  t.offsetY = 35.0 * t.scaleY + 50;
  t.scaleDenominator = 1e6;
  t.outputMode = outputMode;
  t.dpi = 96;
  return t;
}

TEST(GenDraw, VectorMarksTooSmallOnScreenAreDots) {
  SetMercatorDisplayFlag(false);
  struct Case {
    double pixels100m;
    int outputMode;
    int inked;  // -1: more than a dot
  };
  static const Case kCases[] = {
      {1.5, kOutputScreen, 4},
      {0.5, kOutputScreen, 1},
      {1.5, kOutputPrint, -1},
      {20, kOutputScreen, -1},
  };
  for (const Case& c : kCases) {
    Scene scene(kKindPoint);
    GenPoint p;
    p.x = 135.0;
    p.y = 35.0;
    p.symbol = 10005;
    p.colour = 0x0000FF;
    scene.layer.AppendPoint(p);
    QImage image = Blank(100, 100);
    scene.Paint(image, GeographicTransform(c.pixels100m, c.outputMode));
    if (c.inked >= 0) {
      EXPECT_EQ(InkedCount(image), c.inked) << c.pixels100m;
      EXPECT_EQ(image.pixel(50, 50), qRgb(255, 0, 0));
    } else {
      EXPECT_GT(InkedCount(image), 4) << c.pixels100m << " mode " << c.outputMode;
    }
  }
  SetMercatorDisplayFlag(true);
}

int CountColour(const QImage& image, QRgb colour) {
  int n = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) n += image.pixel(x, y) == colour;
  }
  return n;
}

// The inked box of an image (left, top, right, bottom inclusive); all -1 when blank.
RECT InkedBox(const QImage& image) {
  RECT box{-1, -1, -1, -1};
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      if (image.pixel(x, y) == kWhitePixel) continue;
      if (box.left < 0) box = {x, y, x, y};
      box.left = std::min(box.left, static_cast<int>(x));
      box.top = std::min(box.top, static_cast<int>(y));
      box.right = std::max(box.right, static_cast<int>(x));
      box.bottom = std::max(box.bottom, static_cast<int>(y));
    }
  }
  return box;
}

// The move tool's outline of a vector mark is the mark's own shape at the mark's size,
// wherever the drag puts it; a code without a vector shape gets the small default figure.
TEST(GenDraw, MarkOutlinesFollowTheMarksOwnShape) {
  SetMercatorDisplayFlag(false);
  Scene scene(kKindPoint);
  GenPoint p;
  p.x = 135.0;
  p.y = 35.0;
  p.symbol = 10005;
  p.colour = 0x000000;
  scene.layer.AppendPoint(p);
  GenPoint plain = p;
  plain.symbol = 3;
  scene.layer.AppendPoint(plain);
  // 30 pixels per 100 m: the mark is some 60 pixels across, far beyond any fixed outline.
  const VcTransform t = GeographicTransform(30, kOutputScreen);
  QImage painted = Blank(140, 140);
  scene.Paint(painted, t);
  const RECT mark = InkedBox(painted);
  ASSERT_GE(mark.left, 0);
  EXPECT_GT(mark.right - mark.left, 40);

  struct Case {
    const char* note;
    int point;
    int code;
    double dxPixels;  // the drag, in pixels to the right
  } const cases[] = {
      {"in place", 1, 10005, 0},
      {"dragged 17 pixels right", 1, 10005, 17},
      {"the default figure", 2, 3, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.note);
    QImage outline = Blank(140, 140);
    {
      platform::Dc dc(&outline);
      dc.SelectPen(platform::Pen{platform::kPenSolid, 1, 0xFF00FF, {}});
      scene.drawer->DrawMarkOutline(dc, c.point, c.code, c.dxPixels / t.scaleX, 0.0, 0.0);
    }
    const RECT box = InkedBox(outline);
    ASSERT_GE(box.left, 0);
    EXPECT_EQ(InkedCount(outline), CountColour(outline, qRgb(255, 0, 255))) << "the pen's colour only";
    RECT rect{};
    ASSERT_TRUE(scene.drawer->GetMarkDeviceRect(c.point, c.code, c.dxPixels / t.scaleX, 0.0, 0.0, rect));
    EXPECT_EQ(rect.left, box.left - 1);
    EXPECT_EQ(rect.top, box.top - 1);
    EXPECT_GE(rect.right, box.right + 1);
    EXPECT_GE(rect.bottom, box.bottom + 1);
    EXPECT_LE(rect.right, box.right + 2) << "a one-pixel pen ends on or before the last point";
    if (c.code == 10005) {
      // The drawn mark and its outline cover the same box, moved by the drag.
      const int shift = static_cast<int>(c.dxPixels);
      EXPECT_NEAR(box.left, mark.left + shift, 2);
      EXPECT_NEAR(box.right, mark.right + shift, 2);
      EXPECT_NEAR(box.top, mark.top, 2);
      EXPECT_NEAR(box.bottom, mark.bottom, 2);
    } else {
      EXPECT_LT(box.right - box.left, 40) << "the default figure is one shape unit wide";
    }
  }
  SetMercatorDisplayFlag(true);
}

TEST(GenDraw, PointsFallBackToTheAnchorMark) {
  Scene scene(kKindPoint);
  GenPoint p;
  p.x = 100;
  p.y = 100;
  p.symbol = 99999;  // a code no painter knows
  scene.layer.AppendPoint(p);
  QImage image = Blank();
  scene.Paint(image);
  EXPECT_GT(InkedCount(image), 0);
  EXPECT_EQ(image.pixel(100 + 5, 100), qRgb(0, 0, 0)) << "the anchor circle of radius 5";
}

TEST(GenDraw, HiddenLayersDrawNothingAndPrintOpaque) {
  Scene scene(kKindPolygon);
  scene.AddPolygon({scene.AddSquare(10, 10, 90, 90)}, 10, 0x0000FF);
  const VcTransform t = [] {
    VcTransform v;
    v.scaleX = v.scaleY = 1;
    v.offsetY = kSize;
    return v;
  }();
  EXPECT_FALSE(scene.drawer->CanPrintOpaque(t, RECT{0, 0, kSize, kSize})) << "pattern 10";
  EXPECT_TRUE(scene.drawer->CanPrintOpaque(t, RECT{150, 150, kSize, kSize})) << "outside";
  DrawSetting s = scene.drawer->DisplaySettings();
  s.layerFlags &= ~DrawSetting::kLayerShown;
  scene.drawer->SetDisplaySettings(s);
  EXPECT_TRUE(scene.drawer->CanPrintOpaque(t, RECT{0, 0, kSize, kSize}));
  QImage image = Blank();
  scene.Paint(image);
  EXPECT_EQ(InkedCount(image), 0);
}

TEST(GenDraw, PrintedToPdfTheObjectsLieWhereTheyBelong) {
  if (!testsupport::HaveTool("pdftoppm")) GTEST_SKIP() << "poppler-utils not installed";
  testsupport::TempDir dir;
  const std::string pdf = (dir.path() / "layer.pdf").string();
  constexpr int kDpi = 300;
  // Device positions at 300 dpi: a red square with a hole, a blue line below it.
  Scene scene(kKindPolygon);
  const int outer = scene.AddSquare(300, 100, 900, 700);
  const int hole = scene.AddSquare(500, 300, 700, 500);
  scene.AddPolygon({outer, hole}, 0, 0x0000FF, 1, 0x000000);
  Scene lines(kKindLine);
  lines.AddLine({{300, 1000}, {900, 1000}}, 6, 0xFF0000);
  {
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(pdf));
    printer.setResolution(kDpi);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setFullPage(true);
    platform::Dc dc(&printer);
    ASSERT_TRUE(dc.IsValid());
    ASSERT_EQ(dc.Dpi(), kDpi);
    VcTransform t;
    t.scaleX = t.scaleY = 1;
    t.offsetY = kSize;
    t.outputMode = kOutputPrint;
    t.dpi = kDpi;
    const RECT page{0, 0, 2480, 3508};
    for (Scene* s : {&scene, &lines}) {
      PrepareDrawer(*s->drawer, &dc, t, page, page);
      s->drawer->Draw();
      s->drawer->SetSurface(nullptr);
    }
  }
  const auto rendered = testsupport::Run(
      {"pdftoppm", "-r", std::to_string(kDpi), "-png", "-singlefile", pdf, (dir.path() / "page").string()});
  ASSERT_EQ(rendered.exitCode, 0);
  QImage page((dir.path() / "page.png").string().c_str());
  ASSERT_FALSE(page.isNull());
  struct Probe {
    int x, y;
    QRgb expected;
    const char* where;
  };
  const Probe probes[] = {
      {400, 200, qRgb(255, 0, 0), "the polygon"},
      {600, 400, qRgb(255, 255, 255), "its hole"},
      {1000, 400, qRgb(255, 255, 255), "right of it"},
      {600, 1000, qRgb(0, 0, 255), "the thick line"},
      {600, 1040, qRgb(255, 255, 255), "below the line"},
  };
  for (const Probe& p : probes) {
    const QRgb got = page.pixel(p.x, p.y);
    EXPECT_LE(std::abs(qRed(got) - qRed(p.expected)) + std::abs(qGreen(got) - qGreen(p.expected)) +
                  std::abs(qBlue(got) - qBlue(p.expected)),
              12)
        << p.where << " " << std::hex << got;
  }
}

}  // namespace

namespace {

// A printed bitmap mark is centred on its point at any resolution: the drawer's picture
// equals the mark drawn by hand with its top-left half its size up and left of the point.
TEST(GenDraw, BitmapMarksAreCentredOnTheirPointInPrint) {
  struct Case {
    int code;
    int outputMode;
    int dpi;
  };
  const Case kCases[] = {{2161, kOutputPrint, 600}, {5001, kOutputPrint, 600},
                         {2161, kOutputPrint, 300}, {2161, kOutputScreen, 96}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.code << " at " << c.dpi);
    Scene scene(kKindPoint);
    GenPoint p;
    const FPOINT at = Scene::At(100, 100);
    p.x = at.x;
    p.y = at.y;
    p.symbol = c.code;
    p.colour = 0x0000FF;
    scene.layer.AppendPoint(p);
    QImage drawn = Blank();
    scene.Paint(drawn, c.outputMode, c.dpi);

    MarkManager marks;
    const int previous = marks.GetDpi();
    marks.SetDpi(c.dpi);
    const int size = marks.GetBitmapMarkSize();
    EXPECT_EQ(size, static_cast<int>(17.0 * c.dpi / 96 + 0.5));
    QImage expected = Blank();
    marks.BeginDraw();
    {
      platform::Dc dc(&expected);
      ASSERT_TRUE(marks.DrawBitmapMark(dc, 100 - size / 2, 100 - size / 2, 0x0000FF, c.code));
    }
    marks.EndDraw();
    marks.SetDpi(previous);
    EXPECT_TRUE(drawn == expected);
  }
}

}  // namespace
