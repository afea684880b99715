// The labels of a user layer on a 1920 x 1080 map image: a view of 100,000 points that show
// their titles (Japanese texts) beside the same view without labels. The ratio is the price
// of the labels: font set-up once per draw, then per point the text lookup, the placement
// and one text output.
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
  Scene(int n, bool labelled) {
    layer.SetGeometryKind(kKindPoint);
    drawer = std::make_unique<GenDraw>(&layer, &marks, nullptr);
    std::mt19937 random(7);
    std::uniform_real_distribution<double> x(kArea.xmin, kArea.xmax);
    std::uniform_real_distribution<double> y(kArea.ymin, kArea.ymax);
    layer.ReservePoints(n);
    layer.Attributes().reserve(static_cast<std::size_t>(n) + 1);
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
      char title[32];
      std::snprintf(title, sizeof title, "地点%d", i + 1);
      a.fields[kAttrTitle] = title;
      layer.Attributes().push_back(std::move(a));
    }
    DrawSetting s = drawer->DisplaySettings();
    s.pointLabelSource = 1;  // the title
    if (labelled) s.pointFlags |= DrawSetting::kLabelBit;
    drawer->SetDisplaySettings(s);
  }

  void Draw() {
    platform::Dc dc(&target);
    const RECT client{0, 0, kWidth, kHeight};
    PrepareDrawer(*drawer, &dc, ViewTransform(), client, client);
    drawer->Draw();
    drawer->SetSurface(nullptr);
  }

  Gen layer;
  MarkManager marks;
  std::unique_ptr<GenDraw> drawer;
  QImage target{kWidth, kHeight, QImage::Format_RGB32};
};

void BM_LabelledPoints(benchmark::State& state) {
  Scene scene(static_cast<int>(state.range(0)), true);
  for (auto _ : state) scene.Draw();
}

void BM_UnlabelledPoints(benchmark::State& state) {
  Scene scene(static_cast<int>(state.range(0)), false);
  for (auto _ : state) scene.Draw();
}

BENCHMARK(BM_LabelledPoints)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UnlabelledPoints)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
