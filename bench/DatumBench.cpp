// Datum conversion speed: loading the published grids, and converting points with the main
// grid (GSConv) against PROJ's hgridshift on the same grid file and points. Needs the grids
// in ../shared/data/jgd-grids (or the folder given by VANDRELOK_GRID_DIR). Prints the time
// ratio ours / PROJ after the benchmark table.
#include <benchmark/benchmark.h>
#include <proj.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/RatioReporter.h"
#include "common/DatumGrids.h"
#include "common/GSConv.h"

namespace {

constexpr std::size_t kPoints = 200000;
constexpr double kDeg = 3.14159265358979323846 / 180;

std::filesystem::path GridDir() {
  const char* dir = std::getenv("VANDRELOK_GRID_DIR");
  return dir != nullptr ? std::filesystem::path(dir) : std::filesystem::path(VANDRELOK_GRID_DIR);
}

std::shared_ptr<const DatumGridSet> MainOnly() {
  static std::shared_ptr<const DatumGridSet> set = [] {
    LoadDatumGrids(GridDir());
    auto s = std::make_shared<DatumGridSet>();
    s->grids[0] = CurrentDatumGrids()->grids[0];
    return s;
  }();
  return set;
}

// Points in cells of the main grid with all four corners, ordered row by row of cells as
// the vertices of real layers come: neighbours follow one another.
const std::vector<FPOINT>& Points() {
  static const std::vector<FPOINT> points = [] {
    GSConv conv(MainOnly());
    std::mt19937_64 random(11);
    std::uniform_real_distribution<double> lon(128, 146), lat(30, 45);
    std::vector<FPOINT> p;
    while (p.size() < kPoints) {
      FPOINT q{lon(random), lat(random)};
      int row, column;
      double fx, fy;
      int mesh = MeshCellOfPoint(q.x, q.y, row, column, fx, fy);
      GSConvCell cell;
      conv.LookupMainCell(mesh, row, column, cell);
      if (cell.valid) p.push_back(q);
    }
    std::sort(p.begin(), p.end(), [](const FPOINT& a, const FPOINT& b) {
      double rowA = std::floor(a.y * 120), rowB = std::floor(b.y * 120);
      return rowA != rowB ? rowA < rowB : a.x < b.x;
    });
    return p;
  }();
  return points;
}

void OursLoad(benchmark::State& state) {
  for (auto _ : state) {
    DatumGridLoadResult result = LoadDatumGrids(GridDir());
    benchmark::DoNotOptimize(result.meshCounts);
  }
}

void OursConvert(benchmark::State& state) {
  const auto& in = Points();
  std::vector<FPOINT> work(in.size());
  GSConv conv(MainOnly());
  for (auto _ : state) {
    work = in;
    for (FPOINT& p : work) conv.Convert(p);
    benchmark::DoNotOptimize(work.data());
    benchmark::ClobberMemory();
  }
}

void ProjConvert(benchmark::State& state) {
  std::string definition = "+proj=hgridshift +grids=" + (GridDir() / "TKY2JGD.tif").string();
  PJ* pj = proj_create(PJ_DEFAULT_CTX, definition.c_str());
  if (pj == nullptr) {
    state.SkipWithError("PROJ cannot open the grid");
    return;
  }
  std::vector<FPOINT> radians = Points();
  for (FPOINT& p : radians) p = FPOINT{p.x * kDeg, p.y * kDeg};
  std::vector<FPOINT> work(radians.size());
  for (auto _ : state) {
    work = radians;
    proj_trans_generic(pj, PJ_FWD, &work[0].x, sizeof(FPOINT), work.size(), &work[0].y,
                       sizeof(FPOINT), work.size(), nullptr, 0, 0, nullptr, 0, 0);
    benchmark::DoNotOptimize(work.data());
    benchmark::ClobberMemory();
  }
  proj_destroy(pj);
}


}  // namespace

BENCHMARK(OursLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(OursConvert)->Unit(benchmark::kMillisecond);
BENCHMARK(ProjConvert)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (!std::filesystem::exists(GridDir() / "TKY2JGD.tif")) {
    std::fprintf(stderr, "no TKY2JGD.tif in %s\n", GridDir().string().c_str());
    return 1;
  }
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\n%zu points per run; time ratio ours / reference (goal: at most 1.0)\n", kPoints);
  std::printf("  main grid shift, GSConv / PROJ hgridshift: %.3f\n",
              reporter.Time("OursConvert") / reporter.Time("ProjConvert"));
  std::printf("  loading every grid of the folder: %.0f ms\n", reporter.Time("OursLoad"));
  return 0;
}
