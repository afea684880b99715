// Reading a 300 MB fundamental geospatial data GML file (road edges, as the public files write
// them) into a sheet, beside the floor: xmllint's streaming parse of the same file, which
// only tokenises and keeps nothing. A third run parses with the XML base alone and an empty
// handler, to show the memory the parser itself needs.
//
// Every read runs in a child process, so that its wall time and its peak resident memory
// (from wait4) are its own; the repetitions of the three reads are interleaved. After the
// table the program prints the ratio of the best times ours / xmllint (goal: at most 1.5)
// and the peak resident memory of each read. The file is written into a
// private temporary folder that is removed at the end.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "basemaps/fgd/KbnData.h"
#include "bench/RatioReporter.h"
#include "common/FileUtil.h"
#include "platform/SaxReader.h"

extern char** environ;

namespace {

constexpr std::uint64_t kFileBytes = std::uint64_t{300} << 20;
constexpr int kRepetitions = 5;

std::string& FilePath() {
  static std::string path;
  return path;
}

void AppendCoordinate(std::string& out, double v) {
  char buffer[32];
  const auto r = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed, 9);
  out.append(buffer, r.ptr);
}

// Road edges of 2 to 30 vertices around Tokyo, each pair on its own line.
bool WriteFile(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  std::string s =
      "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n"
      "<Dataset xsi:schemaLocation=\"http://fgd.gsi.go.jp/spec/2008/FGD_GMLSchema FGD_GMLSchema.xsd\" "
      "xmlns:gml=\"http://www.opengis.net/gml/3.2\" "
      "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
      "xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
      "xmlns=\"http://fgd.gsi.go.jp/spec/2008/FGD_GMLSchema\" gml:id=\"Dataset1\">\n"
      "<gml:description>基盤地図情報ダウンロードデータ（GML版）</gml:description>\n";
  std::mt19937 random(42);
  std::uniform_real_distribution<double> lat(35.5, 35.8);
  std::uniform_real_distribution<double> lon(139.5, 139.9);
  std::uniform_int_distribution<int> vertices(2, 30);
  std::uint64_t written = 0;
  for (long serial = 1; written + s.size() < kFileBytes; ++serial) {
    const std::string id = "K13_" + std::to_string(serial);
    s += "<RdEdg gml:id=\"" + id + "\">\n<fid>fgoid:10-00200-11-6183-" + std::to_string(serial) +
         "</fid>\n<lfSpanFr gml:id=\"" + id + "-1\"><gml:timePosition>2016-10-01</gml:timePosition>"
         "</lfSpanFr>\n<devDate gml:id=\"" + id + "-2\"><gml:timePosition>2016-10-01</gml:timePosition>"
         "</devDate>\n<orgGILvl>2500</orgGILvl>\n<vis>表示</vis>\n<loc>\n<gml:Curve gml:id=\"" + id +
         "-3\" srsName=\"fguuid:jgd2011.bl\">\n<gml:segments>\n<gml:LineStringSegment>\n<gml:posList>\n";
    const double y = lat(random);
    const double x = lon(random);
    const int n = vertices(random);
    for (int k = 0; k < n; ++k) {
      AppendCoordinate(s, y + 0.00001234 * k);
      s += ' ';
      AppendCoordinate(s, x + 0.00002345 * (k % 7));
      s += '\n';
    }
    s += "</gml:posList>\n</gml:LineStringSegment>\n</gml:segments>\n</gml:Curve>\n</loc>\n"
         "<type>真幅道路</type>\n<rdCtg>一般道</rdCtg>\n<admOfcRd>市区町村道</admOfcRd>\n</RdEdg>\n";
    if (s.size() > (1 << 20)) {
      if (std::fwrite(s.data(), 1, s.size(), f) != s.size()) break;
      written += s.size();
      s.clear();
    }
  }
  s += "</Dataset>\n";
  const bool ok = std::fwrite(s.data(), 1, s.size(), f) == s.size();
  return std::fclose(f) == 0 && ok;
}

struct ChildRun {
  bool ok = false;
  double seconds = 0.0;
  double peakMb = 0.0;
};

ChildRun Finish(pid_t pid, std::chrono::steady_clock::time_point start) {
  ChildRun run;
  int status = 0;
  rusage usage{};
  if (pid <= 0 || wait4(pid, &status, 0, &usage) != pid) return run;
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  run.peakMb = static_cast<double>(usage.ru_maxrss) / 1024.0;
  return run;
}

template <typename Work>
ChildRun RunInChild(Work work) {
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid == 0) _exit(work() ? 0 : 1);
  return Finish(pid, start);
}

ChildRun RunXmllint() {
  const auto start = std::chrono::steady_clock::now();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  std::string program = "xmllint";
  std::string stream = "--stream";
  std::string noout = "--noout";
  char* argv[] = {program.data(), stream.data(), noout.data(), FilePath().data(), nullptr};
  pid_t pid = 0;
  const int r = posix_spawnp(&pid, "xmllint", &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  return Finish(r == 0 ? pid : -1, start);
}

std::map<std::string, double>& PeakMb() {
  static std::map<std::string, double> peaks;
  return peaks;
}

void Report(benchmark::State& state, const char* name, const ChildRun& run) {
  if (!run.ok) {
    state.SkipWithError("the read failed");
    return;
  }
  state.SetIterationTime(run.seconds);
  double& peak = PeakMb()[name];
  peak = std::max(peak, run.peakMb);
  state.counters["peak_RSS_MB"] = run.peakMb;
  state.SetBytesProcessed(static_cast<std::int64_t>(std::filesystem::file_size(FilePath())));
}

void OursLoad(benchmark::State& state) {
  for (auto _ : state) {
    Report(state, "OursLoad", RunInChild([] {
             KbnData sheet;
             return sheet.Load(FilePath()) == kResultSuccess && sheet.GetLineCount() > 0;
           }));
  }
}

class EmptyHandler : public platform::SAXContentHandlerImpl {};

void OursParseOnly(benchmark::State& state) {
  for (auto _ : state) {
    Report(state, "OursParseOnly", RunInChild([] {
             platform::SaxReader reader;
             EmptyHandler handler;
             reader.putContentHandler(&handler);
             return reader.parseURL(FilePath());
           }));
  }
}

void XmllintStream(benchmark::State& state) {
  for (auto _ : state) Report(state, "XmllintStream", RunXmllint());
}


}  // namespace

BENCHMARK(XmllintStream)->UseManualTime()->Iterations(1)->Repetitions(kRepetitions)->Unit(benchmark::kMillisecond);
BENCHMARK(OursParseOnly)->UseManualTime()->Iterations(1)->Repetitions(kRepetitions)->Unit(benchmark::kMillisecond);
BENCHMARK(OursLoad)->UseManualTime()->Iterations(1)->Repetitions(kRepetitions)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  // The repetitions of the three reads run interleaved in random order, so that a busy
  // moment of the machine does not fall on one of them only.
  std::vector<char*> args(argv, argv + argc);
  std::string interleave = "--benchmark_enable_random_interleaving=true";
  args.insert(args.begin() + 1, interleave.data());
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  FilePath() = MakeTempFolder() + "/FG-GML-533946-RdEdg-bench.xml";
  if (!WriteFile(FilePath())) {
    std::fprintf(stderr, "cannot write %s\n", FilePath().c_str());
    return 1;
  }
  const double mb = static_cast<double>(std::filesystem::file_size(FilePath())) / (1 << 20);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\n%.0f MB of road edges, best of %d; time ratio ours / reference (goal: at most 1.5)\n", mb,
              kRepetitions);
  std::printf("  GML into a sheet, KbnData::Load / xmllint --stream --noout: %.3f (%.0f ms / %.0f ms)\n",
              reporter.Time("OursLoad") / reporter.Time("XmllintStream"), reporter.Time("OursLoad"),
              reporter.Time("XmllintStream"));
  std::printf("  XML base alone / xmllint --stream --noout: %.3f\n",
              reporter.Time("OursParseOnly") / reporter.Time("XmllintStream"));
  std::printf("  peak resident memory: sheet %.0f MB, XML base alone %.0f MB, xmllint %.0f MB\n",
              PeakMb()["OursLoad"], PeakMb()["OursParseOnly"], PeakMb()["XmllintStream"]);
  std::filesystem::remove(FilePath());
  return 0;
}
