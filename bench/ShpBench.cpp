// Reading a point shapefile of 1,000,000 points with nine CP932 text fields in its table,
// by the shapefile layer and by GDAL's C API (every feature's point and nine fields, the
// texts recoded from CP932 as SHAPE_ENCODING asks). The generator writes the file once
// through the layer's own writer. Prints the ratio of our time to GDAL's.
#include <benchmark/benchmark.h>

#include <cpl_conv.h>
#include <gdal.h>
#include <ogr_api.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/RatioReporter.h"
#include "common/FileUtil.h"
#include "layers/shp/Shp.h"

namespace {

constexpr int kPoints = 1000000;
constexpr int kFields = 9;
constexpr int kFieldBytes = 20;
// Our read takes at most this share of GDAL's.
constexpr double kGoal = 0.15;

// The test file, written on first use.
const std::string& BenchFile() {
  static const std::string path = [] {
    const std::string file = MakeTempFolder() + "/points.shp";
    Shp layer;
    layer.SetGeometryKind(1);
    ShpContents& c = layer.Contents();
    c.shapeType = kShpPoint;
    c.points.reserve(kPoints + 1);
    for (int i = 0; i < kPoints; ++i) {
      c.points.push_back(ShpPoint{0, i + 1, 129.0 + (i % 1000) * 0.013, 31.0 + (i / 1000) * 0.013});
    }
    std::vector<DbaseField> fields;
    std::vector<int> old;
    for (int f = 0; f < kFields; ++f) {
      fields.push_back(DbaseField::Make("項目" + std::to_string(f + 1), 'C', kFieldBytes, 0));
      old.push_back(-1);
    }
    Dbase& table = layer.Table();
    table.RestructureFields(fields, old);
    table.AppendBlankRecords(kPoints);
    const char* words[] = {"東京都", "大阪府", "北海道", "沖縄県", "名古屋市"};
    for (int r = 1; r <= kPoints; ++r) {
      for (int f = 0; f < kFields; ++f) {
        table.SetText(r, f, std::string(words[(r + f) % 5]) + std::to_string(r % 1000));
      }
    }
    layer.SetExtent(FRECT{129.0, 31.0, 142.0, 44.0});
    if (layer.Save(file) != kResultSuccess) std::fprintf(stderr, "generator failed\n");
    return file;
  }();
  return path;
}

void BM_ReadShpOurs(benchmark::State& state) {
  const std::string& path = BenchFile();
  for (auto _ : state) {
    Shp layer;
    if (layer.Load(path) != kResultSuccess || layer.GetPointCount() != kPoints) {
      state.SkipWithError("read failed");
      return;
    }
    benchmark::DoNotOptimize(layer.Table().RecordCount());
  }
  state.counters["points"] = kPoints;
}

void BM_ReadShpGdal(benchmark::State& state) {
  const std::string& path = BenchFile();
  CPLSetConfigOption("SHAPE_ENCODING", "CP932");
  GDALAllRegister();
  for (auto _ : state) {
    GDALDatasetH ds = GDALOpenEx(path.c_str(), GDAL_OF_VECTOR | GDAL_OF_READONLY, nullptr, nullptr, nullptr);
    if (ds == nullptr) {
      state.SkipWithError("GDAL cannot open");
      return;
    }
    OGRLayerH layer = GDALDatasetGetLayer(ds, 0);
    long long n = 0;
    double sum = 0.0;
    std::size_t textBytes = 0;
    while (OGRFeatureH feature = OGR_L_GetNextFeature(layer)) {
      OGRGeometryH g = OGR_F_GetGeometryRef(feature);
      if (g != nullptr) sum += OGR_G_GetX(g, 0) + OGR_G_GetY(g, 0);
      for (int f = 0; f < kFields; ++f) {
        const char* text = OGR_F_GetFieldAsString(feature, f);
        while (*text++ != '\0') ++textBytes;
      }
      OGR_F_Destroy(feature);
      ++n;
    }
    GDALClose(ds);
    benchmark::DoNotOptimize(sum);
    benchmark::DoNotOptimize(textBytes);
    if (n != kPoints) state.SkipWithError("GDAL read another count");
  }
}

}  // namespace

BENCHMARK(BM_ReadShpOurs)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ReadShpGdal)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Runs both and prints our best time as a share of GDAL's best.
int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double ours = reporter.Time("BM_ReadShpOurs");
  const double gdal = reporter.Time("BM_ReadShpGdal");
  if (ours > 0.0 && gdal > 0.0) {
    std::printf("shapefile read, ours / GDAL: %.3f (goal <= %.2f)\n", ours / gdal, kGoal);
  }
  benchmark::Shutdown();
  return 0;
}
