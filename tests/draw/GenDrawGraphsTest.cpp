// Graphs of the user-layer drawer: the data built from the attributes, the legend values,
// and the charts probed in the pixels they paint on the screen, translucent, in printing.
#include <gtest/gtest.h>

#include <QImage>

#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "draw/GenDraw.h"
#include "draw/MarkManager.h"
#include "layers/Gen.h"
#include "platform/Dc.h"

namespace {

// Each test puts points with attribute texts into a layer, chooses a graph, paints into a white
// bitmap and checks single pixels where the chart must or must not be. GraphScene holds the layer
// and the drawer that reads it. Points are added first, then Graph stores the settings and builds
// the entries from the attributes, then Paint draws what was built. Printing takes one more step,
// which stores the screen's positions before a print transform is painted. The expected pixels
// follow from radius 40 × √total / √legend maximum for pies, the same rule with the first value
// for squares, and a tallest bar of 80 pixels.
constexpr int kSize = 200;
constexpr QRgb kWhitePixel = 0xFFFFFFFFu;
// A COLORREF keeps red in its low byte and a QRgb keeps blue there, so the settings take these
// three values and the pixel checks take the QRgb ones below.
constexpr std::uint32_t kRed = 0x0000FF;   // COLORREF
constexpr std::uint32_t kBlue = 0xFF0000;
constexpr std::uint32_t kGreen = 0x00FF00;
constexpr QRgb kRedPixel = 0xFFFF0000u;
constexpr QRgb kBluePixel = 0xFF0000FFu;
constexpr QRgb kGreenPixel = 0xFF00FF00u;

// A point layer whose world (x, y) is device pixel (x, kSize − y) at scale 1; the points
// themselves are not drawn, only their graphs.
class GraphScene {
 public:
  GraphScene() {
    layer.SetGeometryKind(kKindPoint);
    // Record 0 stays empty, so the first added point gets record 1, the same number the tests use
    // for it as an object.
    layer.Attributes().emplace_back();
    drawer = std::make_unique<GenDraw>(&layer, nullptr, nullptr);
    DrawSetting s = drawer->DisplaySettings();
    s.thematicFlags |= DrawSetting::kGraphsShown;
    // With symbols and labels off, a pixel that is not white can only come from a graph. Painted
    // relies on this.
    s.pointFlags = 0;
    s.labelRangeOn = 0;
    drawer->SetDisplaySettings(s);
  }

  // A point at device (x, y) whose attribute columns 1, 2, 3 hold the texts.
  int AddPoint(double x, double y, std::vector<std::string> columns) {
    // The record is pushed before the point is made, because the id is the index of the record
    // just added. Field c holds what the graph settings call item c + 1. The y is turned over
    // because world y grows upwards.
    GENATR a;
    for (std::size_t c = 0; c < columns.size(); ++c) a.fields[c] = columns[c];
    layer.Attributes().push_back(std::move(a));
    GenPoint p;
    p.x = x;
    p.y = kSize - y;
    p.id = static_cast<int>(layer.Attributes().size()) - 1;
    return layer.AppendPoint(p);
  }

  // count items of columns 1..count in red, blue, green.
  void Graph(int type, int count, const char* legendMax, int alpha = 255, bool fixed = false) {
    GraphSetting g;
    g.type = type;
    g.count = count;
    // There are three colours, so count must not exceed 3.
    const std::uint32_t colours[] = {kRed, kBlue, kGreen};
    for (int i = 0; i < count; ++i) {
      g.item[static_cast<std::size_t>(i)] = i + 1;
      g.itemColor[static_cast<std::size_t>(i)] = colours[i];
    }
    g.legendMax = legendMax;
    g.alpha = alpha;
    g.fixed = fixed ? 1 : 0;
    g.color = 0;  // black outlines
    // The settings go in before the data are built. A second call on the same scene replaces the
    // first graph, which several tests use to compare kinds or values on the same points.
    drawer->SetGraphSettings(g);
    drawer->BuildGraphData();
  }

  static VcTransform Transform(int outputMode = kOutputScreen, int dpi = 96) {
    // Device y is offsetY − world y × scale. At 192 dpi the scale is 2 and offsetY 400, so world
    // (100, 100) lands on (200, 200), twice its screen place.
    const double f = dpi / 96.0;
    VcTransform t;
    t.scaleX = t.scaleY = f;
    t.offsetY = kSize * f;
    t.scaleDenominator = 25000;
    t.outputMode = outputMode;
    t.dpi = dpi;
    return t;
  }

  QImage Paint(RECT update = {}, const VcTransform& t = Transform(), int side = kSize) {
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(Qt::white);
    platform::Dc dc(&image);
    const RECT client{0, 0, side, side};
    // A right edge of 0 stands for "no update given" and repaints the whole client area.
    if (update.right == 0) update = client;
    PrepareDrawer(*drawer, &dc, t, client, update);
    drawer->Draw();
    // The drawer outlives the local surface, so it must let go of it before this function returns.
    drawer->SetSurface(nullptr);
    return image;
  }

  // The drawer keeps a pointer to the layer. Declared after it, the drawer is destroyed first.
  Gen layer;
  std::unique_ptr<GenDraw> drawer;
};

// The centroid of a slice of radius r centred on (cx, cy) that starts at startDegrees
// (counter-clockwise from three o'clock) and sweeps sweepDegrees clockwise.
QPoint SliceCentroid(double cx, double cy, double r, double startDegrees, double sweepDegrees) {
  const double theta = sweepDegrees * std::numbers::pi / 180.0;
  const double middle = (startDegrees - sweepDegrees / 2.0) * std::numbers::pi / 180.0;
  // The centroid of a sector lies 4r·sin(θ/2) / 3θ from the centre, so the sweep must not be 0.
  // For radius 40 and 270 degrees from twelve o'clock that is about 8 pixels along −45 degrees.
  // The slice centred on (100, 100) is then probed at (106, 106), because device y grows
  // downwards.
  const double d = 4.0 * r * std::sin(theta / 2.0) / (3.0 * theta);
  return QPoint(static_cast<int>(std::lround(cx + d * std::cos(middle))),
                static_cast<int>(std::lround(cy - d * std::sin(middle))));
}

bool Painted(const QImage& image) {
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      if (image.pixel(x, y) != kWhitePixel) return true;
    }
  }
  return false;
}

TEST(GraphData, MissingValuesGiveNoEntryAndEntriesAreSortedByTotal) {
  GraphScene s;
  s.AddPoint(50, 50, {"1", "2"});
  s.AddPoint(60, 60, {"10", ""});  // a missing value
  s.AddPoint(70, 70, {"0", "0"});
  s.AddPoint(80, 80, {"30", "-5"});
  s.Graph(GraphSetting::kPie, 2, "25");
  const auto& e = s.drawer->GraphEntries();
  // Four points give three entries, as the one with an empty column is left out. The size is
  // asserted first because the lines below index up to 2.
  ASSERT_EQ(e.size(), 3u);
  // Objects keep their layer numbers after sorting: the totals 25, 3 and 0 belong to objects 4, 1
  // and 3.
  EXPECT_EQ(e[0].object, 4);
  EXPECT_DOUBLE_EQ(e[0].total, 25.0) << "a negative value counts in the total";
  EXPECT_DOUBLE_EQ(e[0].maxValue, 30.0);
  EXPECT_EQ(e[1].object, 1);
  EXPECT_DOUBLE_EQ(e[2].total, 0.0);
  EXPECT_DOUBLE_EQ(e[1].extent.xmin, 50.0);
}

TEST(GraphData, LegendValuesOfTheExamples) {
  struct Case {
    int type;
    const char* first;
    const char* second;
    const char* max;
    const char* mid;
    const char* note;
  };
  // A pie's reference value is its total, a bar's the largest single value, a square's the first
  // value. The second legend figure is a quarter where size follows the square root, which is half
  // the radius, and a half where height is proportional. 0.05 / 4 = 0.0125 is shown as 0.013.
  const Case cases[] = {
      {GraphSetting::kPie, "0.03", "0.02", "0.050", "0.013", "0.05: one zero, three decimals; a quarter"},
      {GraphSetting::kPie, "0.5", "0.5", "1.00", "0.25", "1: two decimals"},
      {GraphSetting::kBar, "2500", "10", "2500", "1250", "above 1: none; bars take half"},
      {GraphSetting::kSquare, "0.002", "9", "0.0020", "0.0005", "squares: the first value"},
  };
  for (const Case& c : cases) {
    GraphScene s;
    s.AddPoint(50, 50, {c.first, c.second});
    // The legend maximum "1" does not enter the expected texts: they come from the data alone.
    s.Graph(c.type, 2, "1");
    // Two different starting texts make a case fail if either output is left unwritten.
    std::string max = "x";
    std::string mid = "y";
    ASSERT_TRUE(s.drawer->GetGraphLegendValues(max, mid)) << c.note;
    EXPECT_EQ(max, c.max) << c.note;
    EXPECT_EQ(mid, c.mid) << c.note;
  }
  GraphScene none;
  none.AddPoint(50, 50, {"-3", "1"});
  none.Graph(GraphSetting::kSquare, 2, "1");
  std::string max = "kept";
  std::string mid = "kept";
  EXPECT_FALSE(none.drawer->GetGraphLegendValues(max, mid)) << "a maximum that is not positive";
  EXPECT_EQ(max, "kept");
}

TEST(GraphDraw, PieSlicesShowTheirColoursAtTheirCentroids) {
  GraphScene s;
  s.AddPoint(100, 100, {"30", "10"});
  s.AddPoint(40, 40, {"5", "5"});
  s.Graph(GraphSetting::kPie, 2, "40");
  const QImage image = s.Paint();
  // Total 40 of a legend maximum 40: radius 40. Red sweeps 270 degrees from twelve o'clock
  // clockwise, blue the last quarter.
  EXPECT_EQ(image.pixel(SliceCentroid(100, 100, 40, 90, 270)), kRedPixel);
  // Blue starts where red ends, at 90 − 270 = −180 degrees or nine o'clock, and sweeps up to
  // twelve. Its centroid is about (83, 83).
  EXPECT_EQ(image.pixel(SliceCentroid(100, 100, 40, 90 - 270, 90)), kBluePixel);
  EXPECT_EQ(image.pixel(100 + 30, 100), kRedPixel) << "three o'clock is red";
  // Probes stay some pixels away from the edge, so the black outline and its smoothing cannot
  // decide the result.
  EXPECT_EQ(image.pixel(100 + 45, 100), kWhitePixel) << "outside the radius";
  // Total 10: radius 40 × √10 / √40 = 20, halves of red and blue.
  EXPECT_EQ(image.pixel(SliceCentroid(40, 40, 20, 90, 180)), kRedPixel);
  EXPECT_EQ(image.pixel(SliceCentroid(40, 40, 20, -90, 180)), kBluePixel);
  EXPECT_EQ(image.pixel(40 + 25, 40), kWhitePixel);
}

TEST(GraphDraw, ValuesOfNoPositiveSumDrawNoSliceBeyondTheCircle) {
  // 30 and −10: the total 20 sizes the pie; red alone fills it, never more than once round.
  GraphScene s;
  s.AddPoint(100, 100, {"30", "-10"});
  s.AddPoint(40, 40, {"10", "-30"});  // a negative total: no graph, no root of it
  s.Graph(GraphSetting::kPie, 2, "20");
  const QImage image = s.Paint();
  // Red's share is 30 / 20, one and a half turns, which must end as one full circle. Twelve probes
  // at radius 25 lie well inside the radius of 40.
  for (int angle = 0; angle < 360; angle += 30) {
    const double a = angle * std::numbers::pi / 180.0;
    const QPoint p(static_cast<int>(std::lround(100 + 25 * std::cos(a))), static_cast<int>(std::lround(100 - 25 * std::sin(a))));
    EXPECT_EQ(image.pixel(p), kRedPixel) << angle << " degrees";
  }
  // A pie sized by the amount of the negative total, 20, would have radius 40 and cover both of
  // these pixels.
  EXPECT_EQ(image.pixel(40, 30), kWhitePixel);
  EXPECT_EQ(image.pixel(30, 40), kWhitePixel);
}

TEST(GraphDraw, LegendMaximumZeroDrawsNothingButFixedPiesKeepTheirSize) {
  GraphScene s;
  s.AddPoint(100, 100, {"30", "10"});
  s.Graph(GraphSetting::kPie, 2, "0");
  EXPECT_FALSE(Painted(s.Paint())) << "no scale to size by";
  // A legend maximum that is not a number behaves like zero.
  s.Graph(GraphSetting::kBar, 2, "abc");
  EXPECT_FALSE(Painted(s.Paint()));
  // Only the fixed flag differs from the first graph, so the size no longer depends on the legend
  // maximum.
  s.Graph(GraphSetting::kPie, 2, "0", 255, true);
  const QImage fixed = s.Paint();
  EXPECT_EQ(fixed.pixel(100 + 35, 100), kRedPixel) << "fixed pies have the radius size, 40";
  EXPECT_EQ(fixed.pixel(100 + 45, 100), kWhitePixel);
}

TEST(GraphDraw, SquaresShowTheFirstItemAndBarsStandOnTheAnchor) {
  GraphScene s;
  s.AddPoint(100, 100, {"9", "30", "5"});
  s.Graph(GraphSetting::kSquare, 3, "36");
  QImage image = s.Paint();
  // √9 / √36 × 40 = 20: the square 80..120, in the first item's red only.
  EXPECT_EQ(image.pixel(85, 85), kRedPixel);
  EXPECT_EQ(image.pixel(115, 115), kRedPixel);
  EXPECT_EQ(image.pixel(125, 100), kWhitePixel);

  // Heights are value / 30 × 80: 24, 80 and about 13 pixels. The bars are centred on x 85, 100 and
  // 115, so each probe five pixels above the anchor is inside its bar.
  s.Graph(GraphSetting::kBar, 3, "30");
  image = s.Paint();
  // Tallest value 30 of 30: 2 × 40 pixels high. Three bars of 15 centred on x 100.
  EXPECT_EQ(image.pixel(100 - 15, 100 - 5), kRedPixel) << "9 / 30 of 80: 24 high";
  EXPECT_EQ(image.pixel(100 - 15, 100 - 30), kWhitePixel);
  EXPECT_EQ(image.pixel(100, 100 - 75), kBluePixel) << "the tallest bar";
  EXPECT_EQ(image.pixel(100 + 15, 100 - 5), kGreenPixel);
  EXPECT_EQ(image.pixel(100, 100 + 5), kWhitePixel) << "nothing below the anchor";
}

TEST(GraphDraw, TranslucentGraphsBlendWithTheMapAndStopOpaquePrinting) {
  GraphScene s;
  // The second value is 0, so red fills the whole circle and every probe inside it meets the same
  // colour.
  s.AddPoint(100, 100, {"40", "0"});
  s.Graph(GraphSetting::kPie, 2, "40", 128);
  const QImage image = s.Paint();
  const QRgb p = image.pixel(100 + 20, 100);
  // Alpha 128 leaves 127 / 255 of the white behind. Red is full in both colours and stays 255,
  // while green and blue fall to about 127.
  EXPECT_NEAR(qRed(p), 255, 2);
  EXPECT_NEAR(qGreen(p), 127, 3) << "half of white";
  EXPECT_NEAR(qBlue(p), 127, 3);
  const RECT page{0, 0, kSize, kSize};
  EXPECT_FALSE(s.drawer->CanPrintOpaque(GraphScene::Transform(), page));
  // The pie covers 60..140, so this corner holds nothing translucent. The answer depends on the
  // area asked about, not on the settings alone.
  EXPECT_TRUE(s.drawer->CanPrintOpaque(GraphScene::Transform(), RECT{0, 0, 20, 20})) << "no graph in that area";
  s.Graph(GraphSetting::kPie, 2, "40", 255);
  EXPECT_TRUE(s.drawer->CanPrintOpaque(GraphScene::Transform(), page));
}

TEST(GraphDraw, GraphsOfObjectsJustOutsideTheRepaintReachIntoIt) {
  GraphScene s;
  s.AddPoint(130, 100, {"40", "0"});
  s.Graph(GraphSetting::kPie, 2, "40");
  // The repaint covers x 0..100; the point stands 30 pixels beyond it, its pie reaches back
  // to 90.
  const QImage image = s.Paint(RECT{0, 0, 100, kSize});
  EXPECT_EQ(image.pixel(95, 100), kRedPixel);
}

TEST(GraphDraw, NoGraphsWhileTheScrollThumbIsDraggedOrWhenSwitchedOff) {
  GraphScene s;
  s.AddPoint(100, 100, {"40", "0"});
  s.Graph(GraphSetting::kPie, 2, "40");
  s.drawer->SetScrollTracking(true);
  EXPECT_FALSE(Painted(s.Paint()));
  // Tracking must be off again here, or the next blank image would prove nothing about the display
  // flag.
  s.drawer->SetScrollTracking(false);
  DrawSetting off = s.drawer->DisplaySettings();
  off.thematicFlags &= ~DrawSetting::kGraphsShown;
  s.drawer->SetDisplaySettings(off);
  EXPECT_FALSE(Painted(s.Paint()));
  EXPECT_FALSE(s.drawer->GraphEntries().empty()) << "the data stay for the dialog and the legend";
}

TEST(GraphDraw, PrintingDrawsAtTheScreenPlaceScaledByThePrintRatio) {
  GraphScene s;
  s.AddPoint(100, 100, {"30", "10"});
  s.Graph(GraphSetting::kPie, 2, "40");
  // This stores the graph's place under the screen transform, which the print paints below then
  // use.
  s.drawer->PrepareLabelPositions(GraphScene::Transform(), RECT{0, 0, kSize, kSize});
  ASSERT_DOUBLE_EQ(s.drawer->GraphEntries()[0].printAnchor.x, 100.0);
  // Bitmap output at twice the screen's resolution: centre (200, 200), radius 80.
  const VcTransform t = GraphScene::Transform(kOutputPrint, 192);
  QImage image = s.Paint(RECT{0, 0, 2 * kSize, 2 * kSize}, t, 2 * kSize);
  EXPECT_EQ(image.pixel(SliceCentroid(200, 200, 80, 90, 270)), kRedPixel);
  EXPECT_EQ(image.pixel(SliceCentroid(200, 200, 80, -180, 90)), kBluePixel);
  // The radius grows with the resolution to 80, so 75 is inside and 86 outside.
  EXPECT_EQ(image.pixel(200 + 75, 200), kRedPixel);
  EXPECT_EQ(image.pixel(200 + 86, 200), kWhitePixel);
  // Direct printing draws the same chart, unsmoothed.
  const VcTransform direct = GraphScene::Transform(kOutputPrintPage, 192);
  image = s.Paint(RECT{0, 0, 2 * kSize, 2 * kSize}, direct, 2 * kSize);
  EXPECT_EQ(image.pixel(SliceCentroid(200, 200, 80, 90, 270)), kRedPixel);
  EXPECT_EQ(image.pixel(SliceCentroid(200, 200, 80, -180, 90)), kBluePixel);
}

TEST(GraphDraw, TheQuickRedrawHandsTranslucentGraphPlacesToTheNextPaint) {
  GraphScene s;
  const int point = s.AddPoint(100, 100, {"40", "0"});
  s.Graph(GraphSetting::kPie, 2, "40", 100);
  // The state has to match the one given to SetNoOffsetState below, so that this point belongs to
  // the quick redraw.
  s.layer.Point(point).state = kStateSelected;
  QImage image(kSize, kSize, QImage::Format_RGB32);
  image.fill(Qt::white);
  platform::Dc dc(&image);
  const RECT client{0, 0, kSize, kSize};
  PrepareDrawer(*s.drawer, &dc, GraphScene::Transform(), client, client);
  // Cleared first, so that the one rectangle counted later comes from this DrawGraphs call.
  s.drawer->GraphRects().clear();
  s.drawer->SetNoOffsetState(kStateSelected);
  s.drawer->DrawGraphs(0);
  s.drawer->SetNoOffsetState(0);
  s.drawer->SetSurface(nullptr);
  ASSERT_EQ(s.drawer->GraphRects().size(), 1u);
  const RECT r = s.drawer->GraphRects()[0];
  // The rectangle is the pie's box, 100 ± 40 on both axes.
  EXPECT_EQ(r.left, 60);
  EXPECT_EQ(r.top, 60);
  EXPECT_EQ(r.right, 140);
  EXPECT_EQ(r.bottom, 140);
  EXPECT_EQ(image.pixel(100, 100), kWhitePixel) << "not drawn during the quick redraw";
}

}  // namespace
