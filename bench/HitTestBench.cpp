// The user layer's hit tests on a line layer of 1,000,000 vertices in 200,000 lines of five
// vertices each, spread over a 4 x 3 degree part of Japan and seen at 1920 pixels across:
// a click (Gen::LineAt, 16 pixels) and a rectangle query (Gen::FindLinesInArea over a
// tenth of a degree), each beside a plain loop over the same vertices that only finds the
// nearest vertex, or tests every vertex against the rectangle (the floor of this machine).
// The click's goal is an answer in under 5 ms. Query points come from a fixed random
// sequence, the same for each pair.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <limits>
#include <random>
#include <vector>

#include "layers/Gen.h"

namespace {

constexpr FRECT kArea{138.0, 34.0, 142.0, 37.0};
constexpr int kLines = 200000;
constexpr int kVerticesPerLine = 5;
constexpr int kViewWidth = 1920;
constexpr double kAreaSide = 0.1;  // degrees of the rectangle query
constexpr int kQueryPoints = 1024;

struct Scene {
  Gen layer;
  std::vector<FPOINT> queries;

  Scene() {
    layer.SetGeometryKind(kKindLine);
    layer.ReserveLines(kLines);
    std::mt19937 random(7);
    std::uniform_real_distribution<double> x(kArea.xmin, kArea.xmax);
    std::uniform_real_distribution<double> y(kArea.ymin, kArea.ymax);
    std::uniform_real_distribution<double> step(-0.004, 0.004);
    for (int i = 0; i < kLines; ++i) {
      GenLine line;
      FPOINT p{x(random), y(random)};
      for (int k = 0; k < kVerticesPerLine; ++k) {
        line.points.push_back(p);
        p = {p.x + step(random), p.y + step(random)};
      }
      line.extent = {line.points[0].x, line.points[0].y, line.points[0].x, line.points[0].y};
      for (const FPOINT& v : line.points) {
        line.extent.xmin = std::min(line.extent.xmin, v.x);
        line.extent.ymin = std::min(line.extent.ymin, v.y);
        line.extent.xmax = std::max(line.extent.xmax, v.x);
        line.extent.ymax = std::max(line.extent.ymax, v.y);
      }
      layer.AppendLine(std::move(line));
    }
    const double scale = kViewWidth / (kArea.xmax - kArea.xmin);
    layer.SetScaleOffset(scale, scale, -kArea.xmin * scale, kArea.ymax * scale);
    for (int q = 0; q < kQueryPoints; ++q) queries.push_back({x(random), y(random)});
  }
};

Scene& SharedScene() {
  static Scene scene;
  return scene;
}

void BM_ClickLineAt(benchmark::State& state) {
  Scene& scene = SharedScene();
  std::size_t q = 0;
  int hits = 0;
  for (auto _ : state) {
    FPOINT nearest;
    int segment = 0;
    hits += scene.layer.LineAt(scene.queries[q++ % scene.queries.size()], nearest, segment) != 0;
    benchmark::DoNotOptimize(hits);
  }
  state.counters["hit share"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
}

// The floor of a click: the squared distance to every vertex, keeping the nearest.
void BM_ClickPlainLoop(benchmark::State& state) {
  Scene& scene = SharedScene();
  std::size_t q = 0;
  for (auto _ : state) {
    const FPOINT p = scene.queries[q++ % scene.queries.size()];
    double best = std::numeric_limits<double>::max();
    for (int i = 1; i <= scene.layer.LineRecordCount(); ++i) {
      for (const FPOINT& v : scene.layer.Line(i).points) {
        const double dx = v.x - p.x;
        const double dy = v.y - p.y;
        best = std::min(best, dx * dx + dy * dy);
      }
    }
    benchmark::DoNotOptimize(best);
  }
}

void BM_RectangleFindLinesInArea(benchmark::State& state) {
  Scene& scene = SharedScene();
  std::size_t q = 0;
  std::vector<int> lines;
  double found = 0;
  for (auto _ : state) {
    const FPOINT p = scene.queries[q++ % scene.queries.size()];
    lines.clear();
    scene.layer.FindLinesInArea({p.x, p.y, p.x + kAreaSide, p.y + kAreaSide}, lines);
    found += static_cast<double>(lines.size());
  }
  state.counters["lines found"] = found / static_cast<double>(state.iterations());
}

// The floor of a rectangle query: every vertex tested against the rectangle.
void BM_RectanglePlainLoop(benchmark::State& state) {
  Scene& scene = SharedScene();
  std::size_t q = 0;
  std::vector<int> lines;
  for (auto _ : state) {
    const FPOINT p = scene.queries[q++ % scene.queries.size()];
    const FRECT r{p.x, p.y, p.x + kAreaSide, p.y + kAreaSide};
    lines.clear();
    for (int i = 1; i <= scene.layer.LineRecordCount(); ++i) {
      for (const FPOINT& v : scene.layer.Line(i).points) {
        if (v.x >= r.xmin && v.x <= r.xmax && v.y >= r.ymin && v.y <= r.ymax) {
          lines.push_back(i);
          break;
        }
      }
    }
    benchmark::DoNotOptimize(lines.data());
  }
}

BENCHMARK(BM_ClickLineAt)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ClickPlainLoop)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RectangleFindLinesInArea)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RectanglePlainLoop)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
