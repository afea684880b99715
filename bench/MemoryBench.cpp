// Memory per object of a loaded user layer: the peak resident memory of a process that opens
// a Generate file with its attribute CSV, over that of the same process opening nothing,
// divided by the objects. The layers: 1,000,000 points with a typical record (a title, a
// registration date and a keyword), and 200,000 polygons with empty records and with the
// typical one.
//
// A polygon's figure leaves out its vertices, which are measured apart: the same polygons
// are loaded once with eleven vertices and once with forty-one, and what the thirty more
// vertices cost per polygon gives the cost of one vertex (B/vertex). The figure per object
// is what the polygon with eleven vertices costs less eleven vertices.
//
// Each load runs in a child process started afresh (the program runs itself with the file
// to open), so that its peak resident memory, from wait4, is its own. The files are written
// once into a private temporary folder that is removed at the end.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>
#include <vector>

#include "bench/ChildPeak.h"
#include "common/FileUtil.h"
#include "common/PointArray.h"
#include "layers/Gen.h"

extern char** environ;

namespace {

constexpr int kPoints = 1000000;
constexpr int kPolygons = 200000;
constexpr int kPolygonVertices = 11;  // ten corners and the closing point
constexpr int kManyPolygonVertices = 41;
constexpr const char* kChildOption = "--load-layer=";
constexpr const char* kWritePointsOption = "--write-points=";
constexpr const char* kWritePolygonsOption = "--write-polygons=";

GENATR TypicalRecord(int i) {
  GENATR record;
  record.fields[kAttrTitle] = "地点 " + std::to_string(i);
  record.fields[kAttrRegistrationDate] = "2024/04/01";
  record.fields[kAttrKeyword] = "公園";
  return record;
}

bool WritePoints(const std::string& path) {
  Gen layer;
  layer.SetGeometryKind(kKindPoint);
  layer.Attributes().resize(1);
  for (int i = 0; i < kPoints; ++i) {
    GenPoint p;
    p.id = i + 1;
    p.x = 129.0 + (i % 1000) * 0.013;
    p.y = 31.0 + (i / 1000) * 0.011;
    p.colour = 255;
    p.symbol = 1;
    layer.AppendPoint(p);
    layer.Attributes().push_back(TypicalRecord(i));
  }
  return layer.Save(path) == kResultSuccess;
}

// argument: "vertices,typical,path" (typical 1 for the typical record, 0 for empty ones).
bool WritePolygons(const std::string& argument) {
  int vertices = 0, typical = 0, used = 0;
  if (std::sscanf(argument.c_str(), "%d,%d,%n", &vertices, &typical, &used) != 2 || vertices < 4) {
    return false;
  }
  const std::string path = argument.substr(static_cast<std::size_t>(used));
  Gen layer;
  layer.SetGeometryKind(kKindPolygon);
  layer.Attributes().resize(1);
  for (int i = 0; i < kPolygons; ++i) {
    const double cx = 129.0 + (i % 500) * 0.026, cy = 31.0 + (i / 500) * 0.027;
    GenLine ring;
    for (int k = 0; k < vertices - 1; ++k) {
      const double a = 2 * std::numbers::pi * k / (vertices - 1);
      ring.points.push_back({cx + 0.01 * std::cos(a), cy + 0.01 * std::sin(a)});
    }
    ring.points.push_back(ring.points.front());
    CalcBounds(ring.points.data(), ring.VertexCount(), ring.extent);
    GenPolygon polygon;
    polygon.id = i + 1;
    polygon.labelX = cx;
    polygon.labelY = cy;
    polygon.lines.push_back(layer.AppendLine(std::move(ring)));
    const int index = layer.AppendPolygon(std::move(polygon));
    layer.UpdatePolygonExtent(index);
    layer.Attributes().push_back(typical != 0 ? TypicalRecord(i) : GENATR{});
  }
  return layer.Save(path) == kResultSuccess;
}

// What a child does: opens the layer (an empty argument opens nothing) and ends.
int RunChild(const char* path) {
  Gen layer;
  if (*path == '\0') return 0;
  return layer.Load(path) == kResultSuccess && layer.ObjectRecordCount() > 0 ? 0 : 1;
}

// The peak resident bytes the layer at path adds to a process; -1 on failure.
double LayerBytes(const std::string& path) {
  const double empty = RunSelf(kChildOption, "");
  const double loaded = RunSelf(kChildOption, path);
  if (empty < 0 || loaded < 0) return -1;
  return loaded - empty;
}

void BM_PointLayerMemory(benchmark::State& state) {
  const std::string path = MakeTempFolder() + "/points.gen";
  if (RunSelf(kWritePointsOption, path) < 0) {
    state.SkipWithError("cannot write the layer");
    return;
  }
  double layerBytes = 0;
  for (auto _ : state) {
    layerBytes = LayerBytes(path);
    if (layerBytes < 0) {
      state.SkipWithError("the child failed");
      return;
    }
  }
  state.counters["B/object"] = layerBytes / kPoints;
  state.counters["MB_layer"] = layerBytes / 1e6;
}

void MeasurePolygons(benchmark::State& state, int typical) {
  const std::string folder = MakeTempFolder();
  const std::string path = folder + "/polygons.gen";
  const std::string manyPath = folder + "/polygons-many.gen";
  auto argument = [typical](int vertices, const std::string& file) {
    return std::to_string(vertices) + "," + std::to_string(typical) + "," + file;
  };
  if (RunSelf(kWritePolygonsOption, argument(kPolygonVertices, path)) < 0 ||
      RunSelf(kWritePolygonsOption, argument(kManyPolygonVertices, manyPath)) < 0) {
    state.SkipWithError("cannot write the layers");
    return;
  }
  double layerBytes = 0, manyBytes = 0;
  for (auto _ : state) {
    layerBytes = LayerBytes(path);
    manyBytes = LayerBytes(manyPath);
    if (layerBytes < 0 || manyBytes < 0) {
      state.SkipWithError("the child failed");
      return;
    }
  }
  const double perVertex =
      (manyBytes - layerBytes) / (static_cast<double>(kPolygons) * (kManyPolygonVertices - kPolygonVertices));
  const double withVertices = layerBytes / kPolygons;
  state.counters["B/object"] = withVertices - kPolygonVertices * perVertex;
  state.counters["B/vertex"] = perVertex;
  state.counters["B/object_with_vertices"] = withVertices;
  state.counters["MB_layer"] = layerBytes / 1e6;
}

// The goal's figure: polygons whose records are all empty.
void BM_PolygonLayerMemory(benchmark::State& state) { MeasurePolygons(state, 0); }
void BM_PolygonLayerMemoryTypicalRecords(benchmark::State& state) { MeasurePolygons(state, 1); }

BENCHMARK(BM_PointLayerMemory)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_PolygonLayerMemory)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_PolygonLayerMemoryTypicalRecords)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  auto option = [&](const char* name) { return SelfRunArgument(argc, argv, name); };
  if (const char* path = option(kChildOption)) return RunChild(path);
  if (const char* path = option(kWritePointsOption)) return WritePoints(path) ? 0 : 1;
  if (const char* path = option(kWritePolygonsOption)) return WritePolygons(path) ? 0 : 1;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
