// The work that follows every load and paste of a user layer: the node table, the polygon
// regions and the measures, on polygon layers of up to 1,000,000 line vertices in 100,000
// lines and 20,000 polygons (five rings of ten vertices each: an outer ring with two holes,
// an island in the first hole, and a second outer ring beside it), spread over Japan.
//
// Each operation runs at 1/8, 1/4, 1/2 and the whole of that size; Google Benchmark fits
// the growth (the BigO line). Memory is counted by this program's own operator new: the
// heap bytes the layer holds, and the peak while the three operations run, per vertex.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <new>
#include <numbers>
#include <vector>

#include "common/PointArray.h"
#include "layers/Gen.h"

// --- A counting allocator: live heap bytes and their peak ------------------------------------

namespace {
std::atomic<long long> liveBytes{0};
std::atomic<long long> peakBytes{0};

void* Counted(std::size_t size) {
  void* p = std::malloc(size == 0 ? 1 : size);
  if (p == nullptr) throw std::bad_alloc();
  const long long now = liveBytes += static_cast<long long>(malloc_usable_size(p));
  long long peak = peakBytes.load();
  while (now > peak && !peakBytes.compare_exchange_weak(peak, now)) {
  }
  return p;
}

void Uncounted(void* p) {
  if (p == nullptr) return;
  liveBytes -= static_cast<long long>(malloc_usable_size(p));
  std::free(p);
}
}  // namespace

void* operator new(std::size_t size) { return Counted(size); }
void* operator new[](std::size_t size) { return Counted(size); }
void operator delete(void* p) noexcept { Uncounted(p); }
void operator delete[](void* p) noexcept { Uncounted(p); }
void operator delete(void* p, std::size_t) noexcept { Uncounted(p); }
void operator delete[](void* p, std::size_t) noexcept { Uncounted(p); }

namespace {

constexpr int kFullPolygons = 20000;
constexpr int kRingsPerPolygon = 5;
constexpr int kVerticesPerRing = 10;  // nine corners and the closing point
constexpr int kGridColumns = 200;
constexpr double kCell = 0.01;  // degrees
constexpr double kOriginLon = 138.0;
constexpr double kOriginLat = 35.0;

int VerticesOf(int polygons) { return polygons * kRingsPerPolygon * kVerticesPerRing; }

// A closed ring of nine corners around (cx, cy), the radius wobbling by index.
std::vector<FPOINT> Ring(double cx, double cy, double radius, int salt) {
  std::vector<FPOINT> ring;
  for (int i = 0; i < kVerticesPerRing - 1; ++i) {
    const double a = 2 * std::numbers::pi * i / (kVerticesPerRing - 1);
    const double r = radius * (0.85 + 0.15 * ((i * 7 + salt) % 5) / 4.0);
    ring.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
  }
  ring.push_back(ring.front());
  return ring;
}

void AddRing(Gen& layer, GenPolygon& polygon, std::vector<FPOINT> points) {
  GenLine line;
  line.points = std::move(points);
  CalcBounds(line.points.data(), line.VertexCount(), line.extent);
  polygon.lines.push_back(layer.AppendLine(std::move(line)));
}

std::unique_ptr<Gen> MakeLayer(int polygons) {
  auto layer = std::make_unique<Gen>();
  layer->SetGeometryKind(kKindPolygon);
  layer->SetCoordinateKind(1);
  layer->SetUnit(1);
  layer->ReserveLines(polygons * kRingsPerPolygon);
  layer->ReservePolygons(polygons);
  for (int p = 0; p < polygons; ++p) {
    const double x = kOriginLon + (p % kGridColumns) * kCell;
    const double y = kOriginLat + (p / kGridColumns) * kCell;
    const double r = kCell * 0.3;
    GenPolygon polygon;
    // Listed in an order that MakeRegion must change: island, holes, outer rings.
    AddRing(*layer, polygon, Ring(x - r * 0.4, y, r * 0.12, p));         // island in hole 1
    AddRing(*layer, polygon, Ring(x - r * 0.4, y, r * 0.35, p + 1));     // hole 1
    AddRing(*layer, polygon, Ring(x + r * 0.45, y, r * 0.25, p + 2));    // hole 2
    AddRing(*layer, polygon, Ring(x, y, r, p + 3));                      // outer ring
    AddRing(*layer, polygon, Ring(x + kCell * 0.42, y + kCell * 0.42, kCell * 0.05, p));
    const int index = layer->AppendPolygon(std::move(polygon));
    layer->UpdatePolygonExtent(index);
  }
  layer->CalcExtent();
  return layer;
}

Gen& LayerOf(int polygons) {
  static std::map<int, std::unique_ptr<Gen>> layers;
  std::unique_ptr<Gen>& layer = layers[polygons];
  if (!layer) layer = MakeLayer(polygons);
  return *layer;
}

void MakeAllRegions(Gen& layer) {
  for (int i = 1; i <= layer.PolygonRecordCount(); ++i) layer.MakeRegion(i);
}

void BM_BuildNodes(benchmark::State& state) {
  Gen& layer = LayerOf(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(layer.BuildNodes());
  state.SetComplexityN(VerticesOf(static_cast<int>(state.range(0))));
  state.counters["nodes"] = layer.NodeRecordCount();
}

void BM_MakeRegion(benchmark::State& state) {
  Gen& layer = LayerOf(static_cast<int>(state.range(0)));
  for (auto _ : state) MakeAllRegions(layer);
  state.SetComplexityN(VerticesOf(static_cast<int>(state.range(0))));
  state.counters["regions/polygon"] = layer.Polygon(1).RegionCount();
}

void BM_UpdateMeasures(benchmark::State& state) {
  Gen& layer = LayerOf(static_cast<int>(state.range(0)));
  MakeAllRegions(layer);
  for (auto _ : state) layer.UpdateMeasures(false);
  state.SetComplexityN(VerticesOf(static_cast<int>(state.range(0))));
}

// Heap bytes per vertex of a freshly built layer of the full size, and the peak heap while
// it is built and its nodes, regions and measures are made, over the heap before.
void BM_PeakMemoryPerVertex(benchmark::State& state) {
  double layerBytes = 0, peak = 0;
  for (auto _ : state) {
    const long long before = liveBytes.load();
    peakBytes = before;
    std::unique_ptr<Gen> layer = MakeLayer(kFullPolygons);
    const long long built = liveBytes.load();
    layer->BuildNodes();
    MakeAllRegions(*layer);
    layer->UpdateMeasures(false);
    const long long after = liveBytes.load();
    layerBytes = static_cast<double>(after - before);
    peak = static_cast<double>(peakBytes.load() - before);
    state.counters["built_B/vertex"] = static_cast<double>(built - before) / VerticesOf(kFullPolygons);
  }
  state.counters["held_B/vertex"] = layerBytes / VerticesOf(kFullPolygons);
  state.counters["peak_B/vertex"] = peak / VerticesOf(kFullPolygons);
}

// One polygon of many rings, as a Generate file lists them: n concentric squares from the
// outermost in (each a hole or island of the one before), or one square with n - 1 small
// square holes in a grid. MakeRegion sorts them into regions; the ring order is restored
// before every run.
Gen& RingLayerOf(int rings, bool nested) {
  static std::map<std::pair<int, bool>, std::unique_ptr<Gen>> layers;
  std::unique_ptr<Gen>& layer = layers[{rings, nested}];
  if (layer) return *layer;
  layer = std::make_unique<Gen>();
  layer->SetGeometryKind(kKindPolygon);
  layer->ReserveLines(rings);
  GenPolygon polygon;
  auto square = [&](double cx, double cy, double half) {
    AddRing(*layer, polygon, {{cx - half, cy - half}, {cx + half, cy - half}, {cx + half, cy + half},
                              {cx - half, cy + half}, {cx - half, cy - half}});
  };
  const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(rings))));
  for (int k = 0; k < rings; ++k) {
    if (nested) {
      square(kOriginLon, kOriginLat, 1.0 - static_cast<double>(k) / rings);
    } else if (k == 0) {
      square(kOriginLon, kOriginLat, 1.0);
    } else {
      const double cell = 1.9 / side;
      square(kOriginLon - 0.95 + cell * (0.5 + (k % side)), kOriginLat - 0.95 + cell * (0.5 + k / side),
             cell * 0.3);
    }
  }
  layer->AppendPolygon(std::move(polygon));
  layer->UpdatePolygonExtent(1);
  return *layer;
}

void RingsIntoRegions(benchmark::State& state, bool nested) {
  Gen& layer = RingLayerOf(static_cast<int>(state.range(0)), nested);
  const std::vector<std::int32_t> order = layer.Polygon(1).lines;
  for (auto _ : state) {
    state.PauseTiming();
    layer.Polygon(1).lines = order;
    state.ResumeTiming();
    layer.MakeRegion(1);
  }
  state.SetComplexityN(state.range(0));
  state.counters["regions"] = layer.Polygon(1).RegionCount();
}

void BM_NestRings(benchmark::State& state) { RingsIntoRegions(state, true); }
void BM_SiblingRings(benchmark::State& state) { RingsIntoRegions(state, false); }

BENCHMARK(BM_NestRings)->Arg(4000)->Arg(8000)->Arg(16000)->Arg(32000)->Unit(benchmark::kMillisecond)
    ->Complexity();
BENCHMARK(BM_SiblingRings)->Arg(4000)->Arg(8000)->Arg(16000)->Arg(32000)->Unit(benchmark::kMillisecond)
    ->Complexity();

constexpr int kSizes[] = {kFullPolygons / 8, kFullPolygons / 4, kFullPolygons / 2, kFullPolygons};

void Sizes(benchmark::internal::Benchmark* b) {
  for (int n : kSizes) b->Arg(n);
  b->Unit(benchmark::kMillisecond)->Complexity();
}

BENCHMARK(BM_BuildNodes)->Apply(Sizes);
BENCHMARK(BM_MakeRegion)->Apply(Sizes);
BENCHMARK(BM_UpdateMeasures)->Apply(Sizes);
BENCHMARK(BM_PeakMemoryPerVertex)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
