// Joining a CSV table of 1,000,000 rows (CP932, four columns: the user id, a Japanese
// name, a number with thousands commas in quotes, a remark) to a layer of 1,000,000 points
// by id: the file read into the joined table, then every point's row looked up. Once with
// the rows in id order (the direct position), once shuffled (the binary search). Beside it
// the reference: python's csv module reading the same file (cp932) into a list of rows,
// timed inside python so that the interpreter's start is not counted.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "layers/Gen.h"
#include "platform/TextCodec.h"
#include "bench/RatioReporter.h"

namespace {

// Ids run from 1 to this number in both the table and the layer, so every point has exactly one
// row.
constexpr int kRows = 1000000;

// Owns a temporary folder with both tables; the folder and everything in it, the Python script and
// its output included, goes when the object is destroyed.
struct Files {
  std::filesystem::path dir;
  std::string ordered;
  std::string shuffled;
  std::uint64_t bytes = 0;

  Files() {
    // A writable array, because mkdtemp replaces the X characters in place. If it fails, dir stays
    // empty and the destructor removes nothing.
    char pattern[] = "/tmp/vandrelok-bench-XXXXXX";
    if (mkdtemp(pattern) == nullptr) return;
    dir = pattern;
    ordered = (dir / "ordered.csv").string();
    shuffled = (dir / "shuffled.csv").string();
    std::vector<int> ids(kRows);
    std::iota(ids.begin(), ids.end(), 1);
    Write(ordered, ids);
    // Shuffles in place, so the ordered file has to be written before. The fixed seed gives the
    // same order in every run.
    std::shuffle(ids.begin(), ids.end(), std::mt19937(12345));
    Write(shuffled, ids);
    // Each row's text depends on its id alone, so the shuffled file has the same size and one
    // figure serves both.
    bytes = std::filesystem::file_size(ordered);
  }
  ~Files() {
    std::error_code ec;
    // The overload with an error code does not throw on a failed removal, which matters in a
    // destructor.
    if (!dir.empty()) std::filesystem::remove_all(dir, ec);
  }

  static void Write(const std::string& path, const std::vector<int>& ids) {
    const std::string name = platform::Cp932FromUtf8("地点");
    const std::string remark = platform::Cp932FromUtf8("備考～①");
    std::string text = platform::Cp932FromUtf8("UserID,名称,人口,備考\r\n");
    // A six-digit id makes a row of 38 bytes, or 48 for every tenth one, so this normally avoids
    // any regrowth.
    text.reserve(static_cast<std::size_t>(kRows) * 48);
    char number[32];
    for (int id : ids) {
      // The comma inside the number forces the quotes: 12345 becomes "12,345" and 7 becomes
      // "0,007".
      std::snprintf(number, sizeof number, "\"%d,%03d\"", id / 1000, id % 1000);
      text += std::to_string(id) + "," + name + std::to_string(id) + "," + number + "," +
              (id % 10 == 0 ? "\"say \"\"" + remark + "\"\"\"" : remark) + "\r\n";
    }
    // The temporary stream closes at the end of this statement, so the file is complete when its
    // size is taken. Binary mode keeps the line ends as written.
    std::ofstream(path, std::ios::binary).write(text.data(), static_cast<std::streamsize>(text.size()));
  }
};

const Files& TheFiles() {
  static Files files;
  return files;
}

Gen& ThePoints() {
  static Gen* layer = [] {
    auto* g = new Gen();
    g->SetGeometryKind(kKindPoint);
    g->ReservePoints(kRows);
    for (int i = 1; i <= kRows; ++i) {
      GenPoint p;
      p.id = i;
      // Id 2345 lands at x = 139.345, y = 35.002.
      p.x = 139.0 + (i % 1000) * 0.001;
      p.y = 35.0 + (i / 1000) * 0.001;
      g->AppendPoint(p);
    }
    return g;
  }();
  return *layer;
}

void Join(benchmark::State& state, const std::string& path) {
  Gen& g = ThePoints();
  std::int64_t matched = 0;
  for (auto _ : state) {
    if (g.LoadJoinCsv(path) != kResultSuccess || !g.AnyObjectJoined()) {
      state.SkipWithError("the table could not be joined");
      return;
    }
    // Reset per iteration, so the check after the loop compares one full pass with kRows and not a
    // running total.
    matched = 0;
    // The comparison yields 0 or 1, so this counts the points whose row was found.
    for (int i = 1; i <= kRows; ++i) matched += g.FindCsvRowForObject(i, g.Point(i).id) != nullptr;
    benchmark::DoNotOptimize(matched);
  }
  if (matched != kRows) state.SkipWithError("a point found no row");
  state.counters["rows"] = static_cast<double>(g.GetJoinedRowCount());
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(TheFiles().bytes));
}

void BM_JoinOursIdsInOrder(benchmark::State& state) { Join(state, TheFiles().ordered); }
void BM_JoinOursShuffled(benchmark::State& state) { Join(state, TheFiles().shuffled); }

void BM_PythonCsvRead(benchmark::State& state) {
  const std::filesystem::path script = TheFiles().dir / "read.py";
  const std::filesystem::path out = TheFiles().dir / "python.txt";
  std::ofstream(script) << "import csv,sys,time\n"
                           "t=time.perf_counter()\n"
                           "with open(sys.argv[1],encoding='cp932',newline='') as f: rows=list(csv.reader(f))\n"
                           "print(time.perf_counter()-t, len(rows))\n";
  const std::string run = "/usr/bin/python3 '" + script.string() + "' '" + TheFiles().ordered + "' > '" +
                          out.string() + "'";
  for (auto _ : state) {
    if (std::system(run.c_str()) != 0) {
      state.SkipWithError("python3 csv failed");
      return;
    }
    double seconds = 0.0;
    long rows = 0;
    // If the output cannot be read, rows stays 0 and the check below reports it.
    std::ifstream(out) >> seconds >> rows;
    // The csv module counts the header as a row, hence one more.
    if (rows != kRows + 1) state.SkipWithError("python read another number of rows");
    // Reports the time Python measured itself; it takes effect through UseManualTime in the
    // registration.
    state.SetIterationTime(seconds);
  }
}

// Wall-clock time, so waiting for the file counts as it does in Python's own measurement.
BENCHMARK(BM_JoinOursIdsInOrder)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_JoinOursShuffled)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_PythonCsvRead)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  const double python = reporter.Time("BM_PythonCsvRead");
  std::printf("file: %d rows, %.1f MB\n", kRows, static_cast<double>(TheFiles().bytes) / 1e6);
  for (const char* name : {"BM_JoinOursIdsInOrder", "BM_JoinOursShuffled"}) {
    const double t = reporter.Time(name);
    // Both orders are divided by the same Python time, taken on the ordered file; without a Python
    // time the ratio prints as 0.
    std::printf("%s: %.0f ms; ratio to python csv reading the file %.3f\n", name, t,
                python > 0 ? t / python : 0.0);
  }
  return 0;
}
