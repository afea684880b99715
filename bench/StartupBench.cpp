// From process start to the first painted map: the program (the one built beside this
// benchmark) is started on Qt's offscreen platform with VANDRELOK_STARTUP_STAMPS set, and its
// stamp lines on standard error are compared with the time just before it was started.
//
//   BM_StartToMapBuiltIn: start to the first finished paint of the built-in map.
//   BM_StartToMapWithPoints: with a Generate file of 1,000,000 points on the command line,
//     start to the first finished map paint after the file was opened; counter read_ms is
//     the open itself (from the program's own stamps around it).
//   BM_StartToMapWithPointsLessRead: the same less the read, what the start adds to the read.
//   BM_StartToPaintEmptyWindow: the reference, a tiny Qt program built beside this benchmark
//     that shows an empty main window with a menu bar and a status bar, to its first paint:
//     what the toolkit's platform and font set-up costs here, which no program of ours can
//     go below.
//
// The counters split the time: main_ms to the program's own first line (loading and linking
// the libraries, static initialisers), toolkit_ms to the toolkit's application object made,
// and for the program the end of its start-up steps (steps_ms) before the first paint.
//
// Each iteration starts a fresh program in a fresh settings folder and ends it afterwards.
// The environment variable VANDRELOK_BENCH_PROGRAM names another build of the program to
// start instead of the one built beside this benchmark (an older build, say, so that both
// are measured on the same machine at the same time).
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "bench/LayerFiles.h"

namespace {

constexpr int kPoints = 1000000;
constexpr int kTimeoutMilliseconds = 120000;

std::filesystem::path Folder() {
  static QTemporaryDir folder;
  return folder.path().toStdString();
}

std::string PointFile() {
  const std::filesystem::path path = Folder() / "points.gen";
  if (std::filesystem::exists(path)) return path.string();
  std::mt19937 random(7);
  std::uniform_real_distribution<double> x(134.0, 142.0);
  std::uniform_real_distribution<double> y(33.0, 37.5);
  std::string text;
  char line[96];
  for (int i = 1; i <= kPoints; ++i) {
    std::snprintf(line, sizeof line, "%d %.9f %.9f\r\n", i, x(random), y(random));
    text += line;
  }
  text += "END\r\n";
  benchfiles::WriteLayerFiles(text, path.string());
  return path.string();
}

long long NowMicros() {
  return std::chrono::duration_cast<std::chrono::microseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// Starts the program with arguments and waits for the stamp until; the stamps seen (event to
// microseconds since the start), empty when it did not come.
std::map<std::string, double> Run(const char* program, const QStringList& arguments,
                                  const std::string& until) {
  std::map<std::string, double> stamps;
  QTemporaryDir home;
  QProcess process;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("VANDRELOK_STARTUP_STAMPS", "1");
  environment.insert("QT_QPA_PLATFORM", "offscreen");
  environment.insert("HOME", home.path());
  environment.insert("XDG_CONFIG_HOME", home.path() + "/config");
  process.setProcessEnvironment(environment);
  process.setProgram(program);
  process.setArguments(arguments);
  process.setStandardOutputFile(QProcess::nullDevice());
  const long long start = NowMicros();
  process.start();
  if (!process.waitForStarted(kTimeoutMilliseconds)) return stamps;
  QByteArray pending;
  const long long deadline = start + static_cast<long long>(kTimeoutMilliseconds) * 1000;
  while (stamps.count(until) == 0 && NowMicros() < deadline &&
         process.state() == QProcess::Running) {
    process.waitForReadyRead(100);
    pending += process.readAllStandardError();
    int end;
    while ((end = pending.indexOf('\n')) >= 0) {
      const QList<QByteArray> words = pending.left(end).trimmed().split(' ');
      pending.remove(0, end + 1);
      if (words.size() == 3 && words[0] == "vandrelok-stamp") {
        stamps[words[1].toStdString()] = static_cast<double>(words[2].toLongLong() - start);
      }
    }
  }
  process.kill();
  process.waitForFinished(kTimeoutMilliseconds);
  if (stamps.count(until) == 0) stamps.clear();
  return stamps;
}

// Adds the stamps of one start to the counters named in the head of this file, which show
// their mean over the iterations (milliseconds).
void AddCounters(benchmark::State& state, const std::map<std::string, double>& stamps) {
  const auto add = [&](const char* counter, const char* event) {
    const auto it = stamps.find(event);
    if (it == stamps.end()) return;
    benchmark::Counter& c = state.counters[counter];
    c.value += it->second / 1e3;
    c.flags = benchmark::Counter::kAvgIterations;
  };
  add("main_ms", "main");
  add("toolkit_ms", "toolkit");
  add("steps_ms", "step:navigation-link");
}

void StartToFirstPaint(benchmark::State& state, const char* program) {
  for (auto _ : state) {
    const auto stamps = Run(program, {}, "map-painted");
    if (stamps.empty()) {
      state.SkipWithError("no first paint");
      return;
    }
    state.SetIterationTime(stamps.at("map-painted") / 1e6);
    AddCounters(state, stamps);
  }
}

const char* Program() {
  const char* other = std::getenv("VANDRELOK_BENCH_PROGRAM");
  return other != nullptr && other[0] != '\0' ? other : VANDRELOK_PROGRAM;
}

void BM_StartToMapBuiltIn(benchmark::State& state) { StartToFirstPaint(state, Program()); }

void BM_StartToPaintEmptyWindow(benchmark::State& state) {
  StartToFirstPaint(state, EMPTY_WINDOW_PROGRAM);
}

void WithPoints(benchmark::State& state, bool lessRead) {
  const QString path = QString::fromStdString(PointFile());
  double read = 0.0;
  for (auto _ : state) {
    const auto stamps = Run(Program(), {path}, "opened-painted");
    if (stamps.empty() || stamps.count("open-begin") == 0 || stamps.count("open-end") == 0) {
      state.SkipWithError("no map painted after the open");
      return;
    }
    read = (stamps.at("open-end") - stamps.at("open-begin")) / 1e6;
    const double total = stamps.at("opened-painted") / 1e6;
    state.SetIterationTime(lessRead ? total - read : total);
  }
  state.counters["read_ms"] = read * 1e3;
}

void BM_StartToMapWithPoints(benchmark::State& state) { WithPoints(state, false); }
void BM_StartToMapWithPointsLessRead(benchmark::State& state) { WithPoints(state, true); }

BENCHMARK(BM_StartToPaintEmptyWindow)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(BM_StartToMapBuiltIn)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_StartToMapWithPoints)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_StartToMapWithPointsLessRead)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  // Numbers in files are written with a point whatever the locale.
  std::setlocale(LC_NUMERIC, "C");
  // The repetitions of the program and of its reference take turns, so that both see the
  // same load of the machine.
  std::vector<char*> arguments(argv, argv + argc);
  char interleave[] = "--benchmark_enable_random_interleaving=true";
  arguments.push_back(interleave);
  int count = static_cast<int>(arguments.size());
  arguments.push_back(nullptr);
  benchmark::Initialize(&count, arguments.data());
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
