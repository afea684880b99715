// Reading 100 sheets of the national elevation model in XML (5 m sheets of 225 x 150 cells,
// as the public files write them) into the grids of an elevation background, beside
// xmllint's streaming parse of the same files, which only tokenises and keeps nothing. A
// second reading of ours runs the whole opening of the background (grids, shade angles,
// classes and colours) to show what the user waits for.
//
// Prints the ratio of the best times ours / xmllint (goal: at most 1.5). The files are
// written into a private temporary folder that is removed at the end.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "common/FileUtil.h"
#include "raster/GsiDem.h"

// Handed to posix_spawnp so that the child runs with this process's environment; POSIX leaves the
// declaration to the program.
extern char** environ;

namespace {

// Also the count each reading of ours must reach to be valid. The file names number the sheets
// with two digits, 00 to 99.
constexpr int kSheets = 100;
constexpr int kWidth = 225;
constexpr int kHeight = 150;
constexpr int kRepetitions = 5;

// Filled by main before the benchmarks run, then only read, so that xmllint and both readings of
// ours take the same files in the same order.
std::vector<std::string>& Paths() {
  static std::vector<std::string> paths;
  return paths;
}

// One 5 m sheet of the third-order mesh grid: 1/80 degree west-east, 1/120 south-north.
bool WriteSheet(const std::string& path, int index) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  // The sheets tile a block ten wide, filled eastwards and then northwards: index 37 gives row 3
  // and column 7, so south = 35 + 3/120 = 35.025 and west = 139 + 7/80 = 139.0875.
  const double south = 35.0 + (index / 10) / 120.0;
  const double west = 139.0 + (index % 10) / 80.0;
  std::string s;
  // The longest text formatted into this buffer, the grid header below, takes some 430 bytes.
  // snprintf cuts silently, so a longer header needs a larger buffer or the XML comes out broken.
  char line[512];
  s += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
       "<Dataset xsi:schemaLocation=\"http://fgd.gsi.go.jp/spec/2008/FGD_GMLSchema FGD_GMLSchema.xsd\" "
       "xmlns:gml=\"http://www.opengis.net/gml/3.2\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
       "xmlns:xlink=\"http://www.w3.org/1999/xlink\" xmlns=\"http://fgd.gsi.go.jp/spec/2008/FGD_GMLSchema\" "
       "gml:id=\"Dataset1\">\n<gml:description>基盤地図情報ダウンロードデータ（GML版）</gml:description>\n"
       "<gml:name>基盤地図情報ダウンロードデータ（GML版）</gml:name>\n<DEM gml:id=\"DEM001\">\n"
       "<fid>fgoid:10-00100-15-60101-53394611</fid>\n<lfSpanFr gml:id=\"DEM001-1\"><gml:timePosition>2016-10-01"
       "</gml:timePosition></lfSpanFr>\n<devDate gml:id=\"DEM001-2\"><gml:timePosition>2016-10-01</gml:timePosition>"
       "</devDate>\n<orgGILvl>0</orgGILvl>\n<orgMDId>H23D0001</orgMDId>\n<type>5mメッシュ（標高）</type>\n"
       "<mesh>53394611</mesh>\n<coverage gml:id=\"DEM001-3\">\n<gml:boundedBy>\n<gml:Envelope srsName=\"fguuid:jgd2011.bl\">\n";
  // Latitude comes before longitude in both corners.
  std::snprintf(line, sizeof line, "<gml:lowerCorner>%.9f %.9f</gml:lowerCorner>\n<gml:upperCorner>%.9f %.9f</gml:upperCorner>\n",
                south, west, south + 1 / 120.0, west + 1 / 80.0);
  s += line;
  // The high corner holds the last cell's indices, not the size: 224 149 for 225 x 150 cells.
  std::snprintf(line, sizeof line,
                "</gml:Envelope>\n</gml:boundedBy>\n<gml:gridDomain>\n<gml:Grid dimension=\"2\" gml:id=\"DEM001-4\">\n"
                "<gml:limits>\n<gml:GridEnvelope>\n<gml:low>0 0</gml:low>\n<gml:high>%d %d</gml:high>\n"
                "</gml:GridEnvelope>\n</gml:limits>\n<gml:axisLabels>x y</gml:axisLabels>\n</gml:Grid>\n"
                "</gml:gridDomain>\n<gml:rangeSet>\n<gml:DataBlock>\n<gml:rangeParameters>\n"
                "<gml:QuantityList uom=\"DEM構成点\"></gml:QuantityList>\n</gml:rangeParameters>\n<gml:tupleList>\n",
                kWidth - 1, kHeight - 1);
  s += line;
  // One tuple per cell, west to east within a row and rows from north to south, as the sequence
  // rule +x-y at the end of the file declares.
  for (int r = 0; r < kHeight; ++r) {
    for (int c = 0; c < kWidth; ++c) {
      // A smooth relief between about 40 and 201 m; the c % 7 term adds up to 0.78 m so that
      // neighbouring cells differ in their decimals too.
      const double h = 120.0 + 80.0 * std::sin((r + index) * 0.05) * std::cos(c * 0.03) + (c % 7) * 0.13;
      // About one cell in 97 is written as sea surface with -9999. for its height, in row 0 at
      // columns 0, 97 and 194. That format has no conversion, so the extra argument h is ignored.
      std::snprintf(line, sizeof line, (r + c) % 97 == 0 ? "海水面,-9999.\n" : "地表面,%.2f\n", h);
      s += line;
    }
  }
  s += "</gml:tupleList>\n</gml:DataBlock>\n</gml:rangeSet>\n<gml:coverageFunction>\n<gml:GridFunction>\n"
       "<gml:sequenceRule order=\"+x-y\">Linear</gml:sequenceRule>\n<gml:startPoint>0 0</gml:startPoint>\n"
       "</gml:GridFunction>\n</gml:coverageFunction>\n</coverage>\n</DEM>\n</Dataset>\n";
  const bool ok = std::fwrite(s.data(), 1, s.size(), f) == s.size();
  // fclose stands first so that the file is closed even after a short write; its own result counts
  // because buffered bytes may fail only then.
  return std::fclose(f) == 0 && ok;
}

// Wall-clock seconds of one xmllint run over all the sheets, process start and exit included, or
// -1 when it cannot be started or ends with an error.
double RunXmllint() {
  const auto start = std::chrono::steady_clock::now();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  std::vector<std::string> args = {"xmllint", "--stream", "--noout"};
  args.insert(args.end(), Paths().begin(), Paths().end());
  std::vector<char*> argv;
  // The pointers lead into the strings of args, which must stay unchanged until the spawn; the
  // list has to end with a null pointer.
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int r = posix_spawnp(&pid, "xmllint", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  // After a failed spawn pid means nothing, so the r test must come before waitpid.
  if (r != 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1.0;
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void XmllintStream(benchmark::State& state) {
  for (auto _ : state) {
    const double t = RunXmllint();
    if (t < 0) {
      state.SkipWithError("xmllint failed");
      return;
    }
    state.SetIterationTime(t);
  }
}

// The grids alone: every sheet read into a mesh of a 5 m background.
void OursReadSheets(benchmark::State& state) {
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    GsiDem dem(1);
    int read = 0;
    for (const std::string& path : Paths()) {
      GsiDemMesh mesh(dem);
      read += mesh.ReadGsiXml(path) == kResultSuccess;
    }
    // Taken while dem still exists, so its destruction is not timed; each mesh is destroyed inside
    // the loop and is.
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    if (read != kSheets) state.SkipWithError("a sheet was not read");
  }
}

// The whole opening: grids, neighbours, shade angles, classes and coloured images.
void OursLoadFiles(benchmark::State& state) {
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    GsiDem dem(1);
    const int read = dem.LoadFiles(Paths(), false);
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    if (read != kSheets) state.SkipWithError("a sheet was not read");
  }
}

// Best time per benchmark over its repetitions: the run least disturbed by the machine.
class BestTimeReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      // Repetitions also yield aggregate rows such as mean and median, which are no single run; a
      // failed run must not pass for a best time.
      if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
      // The bare function name, without the suffixes for iterations and repetitions, is what main
      // looks up.
      const std::string name = run.run_name.function_name;
      const double t = run.GetAdjustedRealTime();
      auto it = best_.find(name);
      if (it == best_.end() || t < it->second) best_[name] = t;
    }
  }
  double Best(const std::string& name) const {
    auto it = best_.find(name);
    // NAN for a benchmark with no valid run, for instance one filtered out, makes the printed
    // ratio nan instead of a false figure.
    return it == best_.end() ? NAN : it->second;
  }

 private:
  std::map<std::string, double> best_;
};

}  // namespace

// Each repetition is one pass over all the sheets, timed by the function itself through
// SetIterationTime, which gives five samples to take the best from.
BENCHMARK(XmllintStream)->UseManualTime()->Iterations(1)->Repetitions(kRepetitions)->Unit(benchmark::kMillisecond);
BENCHMARK(OursReadSheets)->UseManualTime()->Iterations(1)->Repetitions(kRepetitions)->Unit(benchmark::kMillisecond);
BENCHMARK(OursLoadFiles)->UseManualTime()->Iterations(1)->Repetitions(kRepetitions)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  std::vector<char*> args(argv, argv + argc);
  std::string interleave = "--benchmark_enable_random_interleaving=true";
  // Mixes the repetitions of the three benchmarks so that a slow spell of the machine does not
  // fall on one alone. It goes right after the program name, ahead of the user's own options.
  args.insert(args.begin() + 1, interleave.data());
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  const std::string folder = MakeTempFolder();
  std::uintmax_t bytes = 0;
  for (int i = 0; i < kSheets; ++i) {
    char name[64];
    std::snprintf(name, sizeof name, "/FG-GML-5339-46-%02d-DEM5A-20161001.xml", i);
    Paths().push_back(folder + name);
    if (!WriteSheet(Paths().back(), i)) {
      std::fprintf(stderr, "cannot write %s\n", Paths().back().c_str());
      return 1;
    }
    bytes += std::filesystem::file_size(Paths().back());
  }
  BestTimeReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\n%d DEM XML sheets of 5 m (%.0f MB); time ratio ours / reference (goal: at most 1.5)\n", kSheets,
              static_cast<double>(bytes) / (1 << 20));
  // Both times are in milliseconds, so the quotient has no unit; below 1 ours is the faster.
  std::printf("  sheets into grids, GsiDemMesh::ReadGsiXml / xmllint --stream --noout: %.3f\n",
              reporter.Best("OursReadSheets") / reporter.Best("XmllintStream"));
  std::printf("  whole opening, GsiDem::LoadFiles / xmllint --stream --noout: %.3f\n",
              reporter.Best("OursLoadFiles") / reporter.Best("XmllintStream"));
  for (const std::string& p : Paths()) std::filesystem::remove(p);
  return 0;
}
