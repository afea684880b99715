// A view of 10,000 points with three-item pie graphs beside the same points without graphs,
// both opaque and translucent graphs: the cost of the graphs over the map they stand on.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>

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

struct Scene {
  // The random draws do not depend on graphs or alpha, so with equal n every scene has the same
  // points and values.
  Scene(int n, bool graphs, int alpha) {
    layer.SetGeometryKind(kKindPoint);
    drawer = std::make_unique<GenDraw>(&layer, &marks, nullptr);
    std::mt19937 random(7);
    std::uniform_real_distribution<double> x(kArea.xmin, kArea.xmax);
    std::uniform_real_distribution<double> y(kArea.ymin, kArea.ymax);
    std::uniform_int_distribution<int> value(1, 1000);
    layer.ReservePoints(n);
    layer.Attributes().reserve(static_cast<std::size_t>(n) + 1);
    // An empty record fills index 0, so the attributes of the point with id 1 stand at index 1;
    // hence the reserve of n + 1.
    layer.Attributes().emplace_back();
    for (int i = 0; i < n; ++i) {
      GenPoint p;
      p.x = x(random);
      p.y = y(random);
      p.id = i + 1;
      p.colour = 0x0000FF;
      p.symbol = kMarkCode;
      layer.AppendPoint(p);
      GENATR a;
      for (int f = 1; f <= 3; ++f) a.fields[static_cast<std::size_t>(f)] = std::to_string(value(random));
      layer.Attributes().push_back(std::move(a));
    }
    GraphSetting g;
    g.count = 3;
    g.item = {2, 3, 4};
    g.itemColor = {0x2828F0, 0x50EBFF, 0x32E68C};
    g.size = 20;
    g.alpha = alpha;
    // The largest sum the three values can reach: 3 x 1000.
    g.legendMax = "3000";
    drawer->SetGraphSettings(g);
    // Comes after the attributes and the graph settings are in place. It also runs for the scene
    // without graphs, so that scene differs in the display flag alone.
    drawer->BuildGraphData();
    if (graphs) {
      // The settings are read, changed and written back, so the other flags keep their values.
      DrawSetting s = drawer->DisplaySettings();
      s.thematicFlags |= DrawSetting::kGraphsShown;
      drawer->SetDisplaySettings(s);
    }
  }

  void Draw() {
    // All three benchmarks pay for this fill. It also stops translucent graphs from blending over
    // those of the previous iteration.
    target.fill(Qt::white);
    platform::Dc dc(&target);
    const RECT client{0, 0, kWidth, kHeight};
    PrepareDrawer(*drawer, &dc, ViewTransform(), client, client);
    drawer->Draw();
    // The surface is a local that ends with this call, so the drawer must let go of it first.
    drawer->SetSurface(nullptr);
  }

  Gen layer;
  MarkManager marks;
  // Declared after layer and marks, whose addresses it receives, so it is destroyed before them.
  std::unique_ptr<GenDraw> drawer;
  QImage target{kWidth, kHeight, QImage::Format_RGB32};
};

void BM_PointsWithGraphs(benchmark::State& state) {
  // Building the scene happens outside the loop; only drawing is timed.
  Scene scene(static_cast<int>(state.range(0)), true, 255);
  for (auto _ : state) scene.Draw();
}

void BM_PointsWithTranslucentGraphs(benchmark::State& state) {
  Scene scene(static_cast<int>(state.range(0)), true, 128);
  for (auto _ : state) scene.Draw();
}

void BM_PointsWithoutGraphs(benchmark::State& state) {
  Scene scene(static_cast<int>(state.range(0)), false, 255);
  for (auto _ : state) scene.Draw();
}

BENCHMARK(BM_PointsWithGraphs)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PointsWithTranslucentGraphs)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PointsWithoutGraphs)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // The final 0 keeps a value already set by the user. Qt picks its platform when the application
  // object is constructed, so this must come first.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
