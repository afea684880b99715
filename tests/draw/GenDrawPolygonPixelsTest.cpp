// Polygon and line maps of the user-layer drawer on a plain image, where solid fills and
// one-pixel lines are written into the pixels directly, against the same maps drawn through
// the painter alone (the same drawer on a surface that does not offer its pixels: a painter
// clipped to the whole image). No pixel may differ without the same colour within one pixel
// in the other map; on this toolkit none differs at all.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "draw/FillPatterns.h"
#include "draw/GenDraw.h"
#include "draw/MarkManager.h"
#include "layers/Gen.h"
#include "platform/Dc.h"
#include "platform/RowRaster.h"
#include "tests/support/ImageCompare.h"

namespace {

using platform::Colour;
using testsupport::CountDifferentPixels;
using testsupport::CountUnexplainedPixels;

// Image size in pixels, which is also the world extent shown. The scenes place many shapes by
// fixed coordinates up to about x = 230 and y = 150, so a smaller image would cut shapes meant to
// lie inside it.
constexpr int kWidth = 240;
constexpr int kHeight = 160;
constexpr int kNoFill = 7;  // the brush code that leaves a polygon unfilled

struct Ring {
  std::vector<POINT> points;  // device pixels, y down; closed by the drawer
};

// The scenes fill this by position, as in Style{0, 0x0000C0, 1, 0x004000} for fill, fill colour,
// boundary and boundary colour. Reordering the fields would still compile and would change what
// the scenes draw.
struct Style {
  int fill = 0;  // solid
  Colour fillColour = 0x80C0FF;
  int boundary = 1;  // one-pixel solid line
  Colour boundaryColour = 0x000000;
};

// A layer of polygons or lines given in device pixels of a map at one world unit per pixel.
class PixelMap {
 public:
  explicit PixelMap(int kind = kKindPolygon) {
    layer.SetGeometryKind(kind);
    patterns.LoadFillPatterns();
    drawer = std::make_unique<GenDraw>(&layer, &marks, &patterns);
  }

  // Stores the rings as one polygon. World y runs upwards, so each y is flipped here and flipped
  // back by the transform in Draw: pixel y = 20 is stored as 140 and lands on 160 - 140 = 20
  // again.
  void Add(const std::vector<Ring>& rings, const Style& style, int state = kStateNormal) {
    GenPolygon p;
    for (const Ring& r : rings) {
      GenLine line;
      for (const POINT& d : r.points) line.points.push_back({static_cast<double>(d.x), static_cast<double>(kHeight - d.y)});
      // Repeats the first vertex so that the stored ring ends where it starts. A ring therefore
      // needs at least one point.
      line.points.push_back(line.points.front());
      FRECT box{line.points[0].x, line.points[0].y, line.points[0].x, line.points[0].y};
      for (const FPOINT& v : line.points) {
        box.xmin = std::min(box.xmin, v.x);
        box.ymin = std::min(box.ymin, v.y);
        box.xmax = std::max(box.xmax, v.x);
        box.ymax = std::max(box.ymax, v.y);
      }
      line.extent = box;
      // The polygon refers to its rings by the index that AppendLine returns. The extent has to be
      // set before this, because the line is moved away.
      p.lines.push_back(layer.AppendLine(std::move(line)));
    }
    p.fillCode = style.fill;
    p.fillColour = style.fillColour;
    p.boundaryStyle = style.boundary;
    p.boundaryColour = style.boundaryColour;
    p.state = state;
    // The polygon must be in the layer first, since its extent and region are worked out through
    // its index.
    const int index = layer.AppendPolygon(std::move(p));
    layer.UpdatePolygonExtent(index);
    layer.MakeRegion(index);
  }

  // An open line through the points.
  void AddLine(const std::vector<POINT>& points, int style, Colour colour, int state = kStateNormal) {
    GenLine line;
    for (const POINT& d : points) line.points.push_back({static_cast<double>(d.x), static_cast<double>(kHeight - d.y)});
    line.RenewExtent();
    line.colour = colour;
    line.lineStyle = style;
    line.state = state;
    layer.AppendLine(std::move(line));
  }

  // The map with the drawer writing into the image where it may, and through the painter
  // alone.
  QImage Direct() {
    QImage image = Blank();
    platform::Dc dc(&image);
    platform::PixelRows rows;
    // Without this check the test could pass for nothing: if the image did not offer its rows,
    // both maps would go through the painter and match trivially.
    EXPECT_TRUE(PlainPixelRows(dc, &rows));
    Draw(dc);
    return image;
  }
  QImage ThroughThePainter() {
    QImage image = Blank();
    QPainter painter(&image);
    // The clip equals the image, so it cuts away no pixel that Direct could write, and the two
    // maps stay comparable.
    painter.setClipRect(image.rect());
    platform::Dc dc(&painter);
    platform::PixelRows rows;
    EXPECT_FALSE(PlainPixelRows(dc, &rows));
    Draw(dc);
    return image;
  }

  // The drawer holds pointers to the three members before it. It is declared last so that it is
  // destroyed first, and a PixelMap must stay where it was built.
  Gen layer;
  MarkManager marks;
  FillPatterns patterns;
  std::unique_ptr<GenDraw> drawer;

 private:
  static QImage Blank() {
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    // No scene uses this colour for a fill or an outline; a shape in the background colour would
    // not show up in the pixel counts.
    image.fill(QColor(250, 250, 240));
    return image;
  }

  void Draw(platform::Dc& dc) {
    VcTransform t;
    t.scaleX = t.scaleY = 1.0;
    t.offsetY = kHeight;
    t.scaleDenominator = 25000;
    const RECT client{0, 0, kWidth, kHeight};
    PrepareDrawer(*drawer, &dc, t, client, client);
    drawer->Draw();
    // The same drawer serves both maps, while each surface is a local of its caller, so the drawer
    // must let go of it before that surface ends.
    drawer->SetSurface(nullptr);
  }
};

Ring Polygon(std::initializer_list<POINT> points) { return Ring{std::vector<POINT>(points)}; }

Ring Box(int left, int top, int right, int bottom) {
  return Polygon({{left, top}, {right, top}, {right, bottom}, {left, bottom}});
}

// A regular ring of n vertices around (cx, cy), rounded to pixels.
Ring Round(double cx, double cy, double r, int n, double turn = 0) {
  // Rounding may put several vertices on one pixel: a radius of 0.3 around (10, 10) gives (10, 10)
  // for every vertex. The tiny-ring scene relies on such collapsed rings.
  Ring ring;
  for (int k = 0; k < n; ++k) {
    const double a = turn + k * 2 * 3.14159265358979 / n;
    ring.points.push_back({static_cast<int>(std::lround(cx + r * std::cos(a))),
                           static_cast<int>(std::lround(cy + r * std::sin(a)))});
  }
  return ring;
}

struct Scene {
  const char* note;
  std::function<void(PixelMap&)> build;
  int kind = kKindPolygon;
};

// Random open lines of a few pixels to the whole image, some crossing the image edge, some
// turning back on themselves.
void ScatterLines(PixelMap& map, int count, int reach, int vertices, int style, Colour colour, int seed) {
  std::mt19937 random(static_cast<unsigned>(seed));
  std::uniform_int_distribution<int> x(-10, kWidth + 10);
  std::uniform_int_distribution<int> y(-10, kHeight + 10);
  std::uniform_int_distribution<int> step(-reach, reach);
  for (int i = 0; i < count; ++i) {
    std::vector<POINT> points{{x(random), y(random)}};
    // Each vertex steps from the one before by up to reach on either axis, with no clamping. With
    // a reach of 60 and 8 vertices a line can end 420 pixels from its start, and a step of zero
    // repeats a vertex.
    for (int k = 1; k < vertices; ++k) points.push_back({points.back().x + step(random), points.back().y + step(random)});
    map.AddLine(points, style, colour, i % 11 == 0 ? kStateSelected : kStateNormal);
  }
}

// The fixed seed repeats the scene from run to run. The exact places may vary with the standard
// library, which does no harm because both images are drawn from the one layer filled here. The
// margin lets centres fall outside the image: at 25 with a radius up to 20, some rings miss it
// entirely.
void Scatter(PixelMap& map, int count, double smallest, double largest, int vertices, const Style& style,
             int seed, int margin = 0) {
  std::mt19937 random(static_cast<unsigned>(seed));
  std::uniform_real_distribution<double> x(-margin, kWidth + margin);
  std::uniform_real_distribution<double> y(-margin, kHeight + margin);
  std::uniform_real_distribution<double> size(smallest, largest);
  std::uniform_real_distribution<double> turn(0, 3);
  for (int i = 0; i < count; ++i) {
    map.Add({Round(x(random), y(random), size(random), vertices, turn(random))}, style,
            i % 13 == 0 ? kStateSelected : kStateNormal);
  }
}

const Scene kScenes[] = {
    {"holes: rings inside rings of one polygon",
     [](PixelMap& map) {
       std::mt19937 random(21);
       std::uniform_int_distribution<int> x(10, kWidth - 10);
       std::uniform_int_distribution<int> y(10, kHeight - 10);
       for (int i = 0; i < 60; ++i) {
         const int cx = x(random);
         const int cy = y(random);
         map.Add({Round(cx, cy, 12, 9, i * 0.3), Round(cx, cy, 5, 6, i * 0.7)}, Style{});
       }
       // A ring with two holes, the second holding an island. Box lists its corners in the same
       // direction each time, so only the nesting, not the winding, tells holes from filled parts.
       map.Add({Box(20, 20, 120, 100), Box(40, 40, 60, 60), Box(70, 30, 110, 90), Box(80, 40, 100, 80)}, Style{});
     }},
    {"touching rings: shared edges and corners",
     [](PixelMap& map) {
       for (int row = 0; row < 6; ++row) {
         for (int col = 0; col < 10; ++col) {
           // Cells are 20 by 22 pixels and each starts on its neighbour's edge. Alternating
           // colours make an edge that is off by one pixel visible, and rows 0 and 3 have no
           // outline to hide it.
           const int l = 10 + col * 20;
           const int t = 10 + row * 22;
           Style s;
           s.fillColour = (row + col) % 2 == 0 ? 0x80C0FF : 0x40A040;
           s.boundary = row % 3 == 0 ? 0 : 1;
           map.Add({Box(l, t, l + 20, t + 22)}, s);
         }
       }
       // Triangles meeting at slanted edges and at one corner.
       map.Add({Polygon({{30, 150}, {70, 110}, {80, 150}})}, Style{});
       map.Add({Polygon({{70, 110}, {120, 115}, {80, 150}})}, Style{0, 0x0000C0, 1, 0x004000});
       map.Add({Polygon({{120, 115}, {160, 100}, {150, 140}})}, Style{0, 0xC0C000, 1, 0x000000});
     }},
    {"concave rings: combs, stars and hooks",
     [](PixelMap& map) {
       map.Add({Polygon({{5, 5}, {115, 5}, {115, 70}, {100, 70}, {100, 20}, {85, 20}, {85, 70}, {60, 70},
                         {60, 20}, {40, 70}, {5, 70}})},
               Style{});
       // The star's sides cross each other, so its centre is enclosed twice, and even-odd and
       // winding fills would differ there.
       map.Add({Polygon({{180, 5}, {197, 60}, {130, 25}, {230, 25}, {163, 60}})}, Style{0, 0x4080FF, 1, 0x000080});
       map.Add({Polygon({{10, 90}, {120, 90}, {120, 150}, {30, 150}, {30, 110}, {100, 110}, {100, 130},
                         {50, 130}, {50, 140}, {110, 140}, {110, 100}, {10, 100}})},
               Style{0, 0xA0FFA0, 1, 0x000000});
       Scatter(map, 40, 3, 15, 5, Style{0, 0xFFA0A0, 1, 0x800000}, 8);
     }},
    {"rings cut by the image edge",
     [](PixelMap& map) {
       map.Add({Round(-5, 80, 40, 30)}, Style{});
       map.Add({Round(kWidth + 3, 40, 30, 7, 0.2)}, Style{0, 0x40A040, 1, 0x000080});
       map.Add({Polygon({{50, -20}, {150, 10}, {200, -5}})}, Style{});
       map.Add({Polygon({{30, kHeight + 10}, {90, kHeight - 25}, {140, kHeight + 40}})}, Style{});
       // Three sides lie outside the image, leaving a strip along the top with just the bottom
       // edge in view.
       map.Add({Box(-50, -50, kWidth + 50, 6)}, Style{0, 0xE0E0FF, 1, 0x000000});
       map.Add({Round(-300, -300, 40, 20)}, Style{});
       Scatter(map, 200, 2, 20, 6, Style{}, 9, 25);
     }},
    {"tiny rings of one to three pixels",
     [](PixelMap& map) {
       Scatter(map, 1500, 0.3, 1.0, 6, Style{}, 10);
       Scatter(map, 1500, 1.0, 2.0, 5, Style{0, 0x40A040, 1, 0x800000}, 11);
       Scatter(map, 800, 1.5, 3.0, 4, Style{0, 0xFF8000, 0, 0}, 12);
     }},
    {"outline only",
     [](PixelMap& map) {
       Style s;
       s.fill = kNoFill;
       Scatter(map, 400, 1, 25, 7, s, 13, 10);
       Scatter(map, 200, 1, 6, 3, s, 14);
     }},
    {"fill only",
     [](PixelMap& map) {
       Style s;
       s.boundary = 0;
       Scatter(map, 400, 1, 25, 7, s, 15, 10);
       s.fillColour = 0x2040C0;
       Scatter(map, 400, 0.5, 4, 5, s, 16);
     }},
    {"what stays with the painter: hatches, patterns, dashed and wide outlines",
     [](PixelMap& map) {
       // Fill 3 is a hatch and 10 a pattern; boundary 8 is dashed and 3 wide. Each style pairs one
       // of these with a solid fill or a one-pixel outline, so both ways of drawing can meet in
       // one polygon.
       Scatter(map, 60, 5, 20, 8, Style{3, 0x008000, 1, 0x000000}, 17);
       Scatter(map, 60, 5, 20, 8, Style{10, 0x800000, 1, 0x000000}, 18);
       Scatter(map, 60, 5, 20, 8, Style{0, 0x80C0FF, 8, 0x000080}, 19);
       Scatter(map, 60, 5, 20, 8, Style{0, 0xC0C0FF, 3, 0x004080}, 20);
     }},
    {"open lines: short and long, one-pixel solid and others",
     [](PixelMap& map) {
       ScatterLines(map, 600, 4, 5, 1, 0x000000, 22);
       ScatterLines(map, 100, 60, 8, 1, 0x0000C0, 23);
       ScatterLines(map, 60, 30, 4, 8, 0x008000, 24);
       ScatterLines(map, 60, 30, 4, 3, 0x800000, 25);
     },
     kKindLine},
};

TEST(GenDrawPolygonPixels, DirectMapsMatchTheMapsThroughThePainter) {
  for (const Scene& scene : kScenes) {
    SCOPED_TRACE(scene.note);
    PixelMap map(scene.kind);
    scene.build(map);
    const QImage direct = map.Direct();
    const QImage painted = map.ThroughThePainter();
    // Something was drawn.
    PixelMap empty(scene.kind);
    // Two blank maps would match perfectly, so the painted one must first differ from a map
    // without objects.
    EXPECT_GT(CountDifferentPixels(painted, empty.ThroughThePainter()), 500);
    std::string where;
    EXPECT_EQ(CountUnexplainedPixels(direct, painted, &where), 0) << "written, not painted:" << where;
    where.clear();
    // The count works one way, so it is taken in both directions. A thin line missing from the
    // direct map goes unnoticed above, where its background pixels find the same colour next to
    // the painted line; here the line's own colour has no match.
    EXPECT_EQ(CountUnexplainedPixels(painted, direct, &where), 0) << "painted, not written:" << where;
    where.clear();
    // The strictest check, which implies the two above. Those help on failure: if they pass and
    // this one fails, an edge moved by a pixel and no shape was lost.
    EXPECT_EQ(CountDifferentPixels(direct, painted, &where), 0) << where;
  }
}

}  // namespace
