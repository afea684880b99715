// Saving and loading a user layer as a Generate file with its attribute CSV: a line layer
// of 1,000,000 vertices in 100,000 lines, each with an attribute row of Japanese texts,
// spread over Japan. Reports bytes per second over both files and the time per row.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "common/FileUtil.h"
#include "common/PointArray.h"
#include "layers/Gen.h"

namespace {

constexpr int kLines = 100000;
constexpr int kVerticesPerLine = 10;

void FillLayer(Gen& layer) {
  layer.SetGeometryKind(kKindLine);
  layer.Attributes().resize(1);
  for (int i = 0; i < kLines; ++i) {
    GenLine line;
    line.id = i + 1;
    const double x0 = 129.0 + (i % 400) * 0.03;
    const double y0 = 31.0 + (i / 400) * 0.04;
    for (int k = 0; k < kVerticesPerLine; ++k) {
      line.points.push_back(FPOINT{x0 + k * 0.00123456789, y0 + (k % 3) * 0.000987654321});
    }
    CalcBounds(line.points.data(), kVerticesPerLine, line.extent);
    line.colour = 0xC0C0C0;
    line.length = 1234.5 + i;
    layer.AppendLine(std::move(line));
    GENATR record;
    record.fields[kAttrTitle] = "道路 " + std::to_string(i);
    record.fields[kAttrRegistrationDate] = "2024/04/01";
    record.fields[kAttrKeyword] = "国道,県道";
    record.fields[kAttrContent] = "舗装済み\r\n幅員 6m";
    layer.Attributes().push_back(std::move(record));
  }
}

std::uintmax_t PairSize(const std::string& gen) {
  return std::filesystem::file_size(gen) +
         std::filesystem::file_size(std::filesystem::path(gen).replace_extension(".csv"));
}

void BM_SaveGenerate(benchmark::State& state) {
  Gen layer;
  FillLayer(layer);
  const std::string path = MakeTempFolder() + "/bench.gen";
  for (auto _ : state) {
    if (layer.Save(path) != kResultSuccess) state.SkipWithError("save failed");
  }
  const auto bytes = static_cast<std::int64_t>(PairSize(path));
  state.SetBytesProcessed(state.iterations() * bytes);
  state.counters["MB"] = static_cast<double>(bytes) / 1e6;
  state.counters["per_row"] = benchmark::Counter(static_cast<double>(kLines),
                                                 benchmark::Counter::kIsIterationInvariantRate |
                                                     benchmark::Counter::kInvert);
}
BENCHMARK(BM_SaveGenerate)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LoadGenerate(benchmark::State& state) {
  const std::string path = MakeTempFolder() + "/bench.gen";
  {
    Gen layer;
    FillLayer(layer);
    if (layer.Save(path) != kResultSuccess) {
      state.SkipWithError("save failed");
      return;
    }
  }
  for (auto _ : state) {
    Gen layer;
    if (layer.Load(path) != kResultSuccess || layer.LineRecordCount() != kLines) {
      state.SkipWithError("load failed");
    }
  }
  const auto bytes = static_cast<std::int64_t>(PairSize(path));
  state.SetBytesProcessed(state.iterations() * bytes);
  state.counters["MB"] = static_cast<double>(bytes) / 1e6;
  state.counters["per_row"] = benchmark::Counter(static_cast<double>(kLines),
                                                 benchmark::Counter::kIsIterationInvariantRate |
                                                     benchmark::Counter::kInvert);
}
BENCHMARK(BM_LoadGenerate)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
