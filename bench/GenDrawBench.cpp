// The user-layer drawer on a 1920 x 1080 map image: 1,000,000 point marks and 200,000
// polygons (filled and outlined), each beside a plain QPainter loop that draws the same
// primitives at the same device positions (the floor of this machine). Compare the pairs:
// GenDraw adds the pass filter, culling, colour choice and the conversions.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPolygon>

#include <cstdlib>
#include <memory>
#include <random>
#include <vector>

#include "draw/FillPatterns.h"
#include "bench/MapView.h"
#include "draw/GenDraw.h"
#include "draw/MarkManager.h"
#include "layers/Gen.h"
#include "platform/Dc.h"

namespace {

using benchview::kArea;
using benchview::kHeight;
using benchview::kWidth;
using benchview::ViewTransform;
constexpr int kMarkCode = 5;  // a simple icon drawn from its picture

// Holds the layer, the drawer and the image that a benchmark paints on. Building it before the
// timed loop keeps generation out of the measurement. The plain QPainter loops use the same Scene
// for its data and target, so both sides of a pair work on equal input.
struct Scene {
  Scene(int kind, int n) {
    layer.SetGeometryKind(kind);
    patterns.LoadFillPatterns();
    drawer = std::make_unique<GenDraw>(&layer, &marks, &patterns);
    // The fixed seed gives both benchmarks of a pair the same positions and sizes.
    std::mt19937 random(7);
    std::uniform_real_distribution<double> x(kArea.xmin, kArea.xmax);
    std::uniform_real_distribution<double> y(kArea.ymin, kArea.ymax);
    std::uniform_real_distribution<double> size(0.002, 0.02);
    if (kind == kKindPoint) {
      layer.ReservePoints(n);
      for (int i = 0; i < n; ++i) {
        GenPoint p;
        p.x = x(random);
        p.y = y(random);
        p.colour = 0x0000FF;
        p.symbol = kMarkCode;
        layer.AppendPoint(p);
      }
      return;
    }
    layer.ReserveLines(n);
    layer.ReservePolygons(n);
    for (int i = 0; i < n; ++i) {
      const double cx = x(random);
      const double cy = y(random);
      const double r = size(random);
      GenLine ring;
      // Six corners at 60 degree steps; k = 1 lies at (cx + 0.5 r, cy + 0.866 r). Repeating the
      // first corner afterwards closes the ring with a seventh vertex.
      for (int k = 0; k < 6; ++k) {
        const double a = k * 3.14159265358979 / 3;
        ring.points.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
      }
      ring.points.push_back(ring.points.front());
      // The box of the surrounding circle, which contains the hexagon but is slightly loose in y,
      // where the corners reach only 0.866 r.
      ring.extent = {cx - r, cy - r, cx + r, cy + r};
      GenPolygon p;
      // The polygon refers to its ring by the record number AppendLine returns. The ring is moved
      // from here, so the polygon's extent below is worked out again from the centre and radius.
      p.lines.push_back(layer.AppendLine(std::move(ring)));
      p.fillCode = 0;
      // Colours keep red in the low byte: 0x80C0FF is red 255, green 192, blue 128, the brush of
      // the QPainter counterpart.
      p.fillColour = 0x80C0FF;
      p.boundaryStyle = 1;
      p.boundaryColour = 0x000000;
      p.extent = {cx - r, cy - r, cx + r, cy + r};
      p.ringsPerRegion = {1};
      layer.AppendPolygon(std::move(p));
    }
  }

  void Draw() {
    platform::Dc dc(&target);
    const RECT client{0, 0, kWidth, kHeight};
    PrepareDrawer(*drawer, &dc, ViewTransform(), client, client);
    drawer->Draw();
    // The device context is local to this call, so the drawer must let go of its address before
    // returning.
    drawer->SetSurface(nullptr);
  }

  // The drawer is built from the addresses of the three members declared before it, so they are
  // destroyed after it. Keep this order.
  Gen layer;
  MarkManager marks;
  FillPatterns patterns;
  std::unique_ptr<GenDraw> drawer;
  QImage target{kWidth, kHeight, QImage::Format_RGB32};
};

void BM_GenDrawPointMarks(benchmark::State& state) {
  Scene scene(kKindPoint, static_cast<int>(state.range(0)));
  for (auto _ : state) scene.Draw();
}

// The floor: the same mark picture (made once) drawn at every point's device position.
void BM_QPainterPointMarks(benchmark::State& state) {
  Scene scene(kKindPoint, static_cast<int>(state.range(0)));
  QImage mark(17, 17, QImage::Format_ARGB32_Premultiplied);
  // A new QImage has undefined pixels, so the area around the circle must be cleared first.
  mark.fill(Qt::transparent);
  {
    QPainter p(&mark);
    p.setBrush(Qt::red);
    p.drawEllipse(2, 2, 12, 12);
  }
  VcCoord coord;
  coord.SetTransform(ViewTransform());
  for (auto _ : state) {
    QPainter painter(&scene.target);
    // Record numbers start at 1, so the count itself is the last valid index.
    for (int i = 1; i <= scene.layer.PointRecordCount(); ++i) {
      const GenPoint& p = scene.layer.Point(i);
      POINT d;
      coord.WorldXYToDevice(p.x, p.y, d);
      // Centres the 17 pixel mark on its point: for a device x of 100 it covers columns 92 to 108.
      painter.drawImage(d.x - 8, d.y - 8, mark);
    }
  }
}

void BM_GenDrawPolygons(benchmark::State& state) {
  Scene scene(kKindPolygon, static_cast<int>(state.range(0)));
  for (auto _ : state) scene.Draw();
}

// The floor: every ring converted and filled, then every ring outlined.
void BM_QPainterPolygons(benchmark::State& state) {
  Scene scene(kKindPolygon, static_cast<int>(state.range(0)));
  VcCoord coord;
  coord.SetTransform(ViewTransform());
  for (auto _ : state) {
    QPainter painter(&scene.target);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 192, 128));
    QPolygon poly;
    // Filling all rings before outlining them keeps a later fill from covering an earlier outline.
    for (int pass = 0; pass < 2; ++pass) {
      if (pass == 1) {
        painter.setPen(QPen(Qt::black, 1));
        painter.setBrush(Qt::NoBrush);
      }
      for (int i = 1; i <= scene.layer.PolygonRecordCount(); ++i) {
        const GenLine& ring = scene.layer.Line(scene.layer.Polygon(i).lines[0]);
        poly.resize(ring.VertexCount());
        for (int k = 0; k < ring.VertexCount(); ++k) {
          POINT d;
          coord.WorldToDevice(ring.points[static_cast<std::size_t>(k)], d);
          poly.setPoint(k, d.x, d.y);
        }
        if (pass == 0) {
          painter.drawPolygon(poly);
        } else {
          // drawPolyline does not join the ends; the outline closes because the ring repeats its
          // first vertex.
          painter.drawPolyline(poly);
        }
      }
    }
  }
}

// The argument becomes the primitive count through state.range(0). Both benchmarks of a pair need
// the same value to stay comparable.
BENCHMARK(BM_GenDrawPointMarks)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QPainterPointMarks)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GenDrawPolygons)->Arg(200000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QPainterPolygons)->Arg(200000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // Has to precede QGuiApplication, which picks its platform plugin on construction. The last
  // argument 0 keeps a value already set in the environment.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
