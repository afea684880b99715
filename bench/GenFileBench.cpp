// Saving and loading a user layer as a Generate file with its attribute CSV: a line layer
// of 1,000,000 vertices in 100,000 lines, each with an attribute row of Japanese texts,
// spread over Japan. Reports bytes per second over both files and the time per row.
//
// Beside each, the floor of this machine: a plain loop that reads the same two files, splits
// them into lines and fields and parses every number with std::from_chars; and one that
// formats the same numbers and texts with std::to_chars and writes both files (no fsync, as
// the layer's own save is timed without it too).
#include <benchmark/benchmark.h>

#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "common/FileUtil.h"
#include "common/PointArray.h"
#include "layers/attrcsv/AttributeCsvFormat.h"
#include "layers/generate/GenerateFormat.h"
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

std::string ReadWhole(const std::string& path) {
  std::string bytes;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return bytes;
  bytes.resize(std::filesystem::file_size(path));
  bytes.resize(std::fread(bytes.data(), 1, bytes.size(), f));
  std::fclose(f);
  return bytes;
}

bool IsSeparator(char c) { return c == ' ' || c == ',' || c == '\t' || c == '\r' || c == '\n'; }

// Every line split at blanks and commas, every token parsed as a number.
double ParseGenerateFloor(std::string_view text) {
  double sum = 0;
  const char* p = text.data();
  const char* end = p + text.size();
  while (p < end) {
    while (p < end && IsSeparator(*p)) ++p;
    const char* start = p;
    while (p < end && !IsSeparator(*p)) ++p;
    if (p == start) continue;
    double v = 0;
    std::from_chars(start, p, v);
    sum += v;
  }
  return sum;
}

// Every record split into its fields (quoted fields with doubled quotes and line breaks),
// each field copied into a reused string, the first parsed as a number.
double ParseCsvFloor(std::string_view text) {
  double sum = 0;
  std::string field;
  std::size_t fields = 0;
  std::size_t i = 0;
  bool first = true;
  while (i < text.size()) {
    field.clear();
    if (text[i] == '"') {
      ++i;
      while (i < text.size()) {
        if (text[i] == '"') {
          if (i + 1 < text.size() && text[i + 1] == '"') {
            field += '"';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        field += text[i++];
      }
    } else {
      const std::size_t start = i;
      while (i < text.size() && text[i] != ',' && text[i] != '\r' && text[i] != '\n') ++i;
      field.assign(text.data() + start, i - start);
    }
    ++fields;
    if (first) {
      double v = 0;
      std::from_chars(field.data(), field.data() + field.size(), v);
      sum += v;
    }
    first = false;
    if (i < text.size() && text[i] == ',') {
      ++i;
    } else {
      while (i < text.size() && (text[i] == '\r' || text[i] == '\n')) ++i;
      first = true;
    }
  }
  return sum + static_cast<double>(fields);
}

void BM_LoadFloor(benchmark::State& state) {
  const std::string path = MakeTempFolder() + "/floor.gen";
  {
    Gen layer;
    FillLayer(layer);
    if (layer.Save(path) != kResultSuccess) {
      state.SkipWithError("save failed");
      return;
    }
  }
  const std::string csv = std::filesystem::path(path).replace_extension(".csv").string();
  for (auto _ : state) {
    const std::string gen = ReadWhole(path);
    const std::string table = ReadWhole(csv);
    benchmark::DoNotOptimize(ParseGenerateFloor(gen) + ParseCsvFloor(table));
  }
  const auto bytes = static_cast<std::int64_t>(PairSize(path));
  state.SetBytesProcessed(state.iterations() * bytes);
}
BENCHMARK(BM_LoadFloor)->Unit(benchmark::kMillisecond)->UseRealTime();

void AppendNumber(std::string& out, double v) {
  char buffer[32];
  const auto r = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed, 12);
  out.append(buffer, r.ptr);
}

void AppendQuoted(std::string& out, const std::string& text) {
  out += '"';
  for (char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

void WriteWhole(const std::string& path, const std::string& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return;
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

void BM_SaveFloor(benchmark::State& state) {
  Gen layer;
  FillLayer(layer);
  const std::string path = MakeTempFolder() + "/floor.gen";
  const std::string csvPath = std::filesystem::path(path).replace_extension(".csv").string();
  for (auto _ : state) {
    std::string gen;
    std::string csv;
    for (int i = 1; i <= layer.LineRecordCount(); ++i) {
      const GenLine& line = layer.Line(i);
      AppendNumber(gen, line.id);
      gen += "\r\n";
      for (const FPOINT& v : line.points) {
        AppendNumber(gen, v.x);
        gen += ' ';
        AppendNumber(gen, v.y);
        gen += "\r\n";
      }
      gen += "END\r\n";
      AppendNumber(csv, line.id);
      for (const std::string& field : layer.Attributes()[static_cast<std::size_t>(i)].fields) {
        csv += ',';
        AppendQuoted(csv, field);
      }
      csv += ',';
      AppendNumber(csv, line.colour);
      csv += "\r\n";
    }
    gen += "END\r\n";
    WriteWhole(path, gen);
    WriteWhole(csvPath, csv);
  }
  const auto bytes = static_cast<std::int64_t>(PairSize(path));
  state.SetBytesProcessed(state.iterations() * bytes);
}
BENCHMARK(BM_SaveFloor)->Unit(benchmark::kMillisecond)->UseRealTime();

// The layer's own texts of both files, written as the floor writes them (no fsync, no
// temporary files): what the save costs beyond making its files safe.
void BM_SaveGenerateNoSync(benchmark::State& state) {
  Gen layer;
  FillLayer(layer);
  const std::string path = MakeTempFolder() + "/nosync.gen";
  const std::string csvPath = std::filesystem::path(path).replace_extension(".csv").string();
  for (auto _ : state) {
    std::string gen;
    std::string csv;
    if (formats::generate::Write(layer, gen) != kResultSuccess ||
        !formats::attrcsv::Write(layer, csvPath, kCsvNoCoordinates, false, csv)) {
      state.SkipWithError("save failed");
    }
    WriteWhole(path, gen);
    WriteWhole(csvPath, csv);
  }
  const auto bytes = static_cast<std::int64_t>(PairSize(path));
  state.SetBytesProcessed(state.iterations() * bytes);
}
BENCHMARK(BM_SaveGenerateNoSync)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
