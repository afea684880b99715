// A wheel step as the user sees it: the whole program (application, main frame and map view)
// on Qt's offscreen platform with a user layer of 1,000,000 points or of 200,000 polygons,
// opened from a Generate file as the user opens one. Each iteration sends one wheel event to
// the map and runs the event loop until the view has finished a paint of the whole map, so
// that the zoom, the composition with every pass, the view's overlays and whatever else the
// event loop does meanwhile are counted. The steps alternate in and out about the middle of
// the view, so that every other step shows the full extent again.
//
// The program's own application object is used, so that the user layers are drawn aside
// (on a thread of their own, in bands) while the event loop goes on. Beside each, the same
// steps with every layer drawn on the user-interface thread alone (OneThread: nothing aside,
// no bands), and the layer's own drawer alone drawing the same layer at the full extent
// into an image of the view's size on one thread (what bench_gendraw measures with its own
// scene).
//
// Counter frozen_ms: the longest time the event loop answered nothing during a step (a timer
// of kTickMilliseconds measures the gaps between its ticks), the time the input is frozen.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "app/CKivApp.h"
#include "bench/LayerFiles.h"
#include "app/document/CKivDoc.h"
#include "app/view/CKivView.h"
#include "app/CMainFrame.h"
#include "app/document/LayerBands.h"
#include "app/document/MapDrawAside.h"
#include "app/document/UserLayerManager.h"
#include "draw/KivDraw.h"
#include "layers/KivData.h"
#include "platform/Dc.h"
#include "platform/Settings.h"

namespace {

constexpr int kPoints = 1000000;
constexpr int kPolygons = 200000;
// The frame's size; the view gets what the menus, bars and panel leave of it.
constexpr int kFrameWidth = 1920;
constexpr int kFrameHeight = 1080;
constexpr int kTickMilliseconds = 5;
constexpr qint64 kPaintTimeoutMilliseconds = 120000;
// Central Japan, where the layers lie.
constexpr double kXmin = 134.0, kXmax = 142.0, kYmin = 33.0, kYmax = 37.5;

std::filesystem::path Folder() {
  static QTemporaryDir folder;
  return folder.path().toStdString();
}

// A Generate file of n points spread over the area.
std::string PointFile(int n) {
  const std::filesystem::path path = Folder() / "points.gen";
  if (std::filesystem::exists(path)) return path.string();
  std::mt19937 random(7);
  std::uniform_real_distribution<double> x(kXmin, kXmax);
  std::uniform_real_distribution<double> y(kYmin, kYmax);
  std::string text;
  text.reserve(static_cast<std::size_t>(n) * 40);
  char line[96];
  for (int i = 1; i <= n; ++i) {
    std::snprintf(line, sizeof line, "%d %.9f %.9f\r\n", i, x(random), y(random));
    text += line;
  }
  text += "END\r\n";
  benchfiles::WriteLayerFiles(text, path.string());
  return path.string();
}

// A Generate file of n hexagons spread over the area.
std::string PolygonFile(int n) {
  const std::filesystem::path path = Folder() / "polygons.gen";
  if (std::filesystem::exists(path)) return path.string();
  std::mt19937 random(7);
  std::uniform_real_distribution<double> x(kXmin, kXmax);
  std::uniform_real_distribution<double> y(kYmin, kYmax);
  std::uniform_real_distribution<double> size(0.002, 0.02);
  std::string text;
  text.reserve(static_cast<std::size_t>(n) * 260);
  char line[96];
  for (int i = 1; i <= n; ++i) {
    const double cx = x(random);
    const double cy = y(random);
    const double r = size(random);
    std::snprintf(line, sizeof line, "%d %.9f %.9f\r\n", i, cx, cy);
    text += line;
    for (int k = 0; k <= 6; ++k) {
      const double a = (k % 6) * 3.14159265358979 / 3;
      std::snprintf(line, sizeof line, "%.9f %.9f\r\n", cx + r * std::cos(a), cy + r * std::sin(a));
      text += line;
    }
    text += "END\r\n";
  }
  text += "END\r\n";
  benchfiles::WriteLayerFiles(text, path.string());
  return path.string();
}

// The started program with one layer open at its full extent.
struct Program {
  explicit Program(const std::string& path) {
    platform::Settings::UseFile(Folder() / "VandrelokDesk.ini");
    app = std::make_unique<CKivApp>();
    started = app->InitInstance();
    if (!started) return;
    app->Frame()->resize(kFrameWidth, kFrameHeight);
    QApplication::processEvents();
    view = app->View();
    opened = app->Document()->Users().OpenUserLayers({path});
    WaitForPaint();
  }
  ~Program() {
    if (started) app->ExitInstance();
  }

  // Runs the event loop until a paint of the whole map has finished after the call; the
  // longest gap between the ticks of a fast timer meanwhile, in milliseconds.
  double WaitForPaint() {
    const int before = view->WholeMapPaints();
    QElapsedTimer clock;
    clock.start();
    qint64 last = 0;
    qint64 longest = 0;
    QTimer ticks;
    QObject::connect(&ticks, &QTimer::timeout, [&] {
      const qint64 now = clock.elapsed();
      longest = std::max(longest, now - last);
      last = now;
    });
    ticks.start(kTickMilliseconds);
    while (view->WholeMapPaints() == before && clock.elapsed() < kPaintTimeoutMilliseconds) {
      QApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    }
    longest = std::max(longest, clock.elapsed() - last);
    return static_cast<double>(longest);
  }

  void Wheel(bool in) {
    QWidget* port = view->viewport();
    const QPointF middle(port->width() / 2.0, port->height() / 2.0);
    QWheelEvent event(middle, port->mapToGlobal(middle), QPoint(), QPoint(0, in ? 120 : -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(port, &event);
  }

  std::unique_ptr<CKivApp> app;
  bool started = false;
  bool opened = false;
  CKivView* view = nullptr;
};

void WheelSteps(benchmark::State& state, const std::string& path, int bands = 0) {
  layerbands::SetBandCount(bands);
  mapaside::SetEnabled(bands != 1);
  Program program(path);
  if (!program.started || !program.opened) {
    state.SkipWithError("the program did not start or the layer did not open");
    return;
  }
  bool in = true;
  double frozen = 0.0;
  for (auto _ : state) {
    program.Wheel(in);
    in = !in;
    frozen = std::max(frozen, program.WaitForPaint());
  }
  state.counters["frozen_ms"] = frozen;
  state.counters["view_width"] = program.view->viewport()->width();
  state.counters["view_height"] = program.view->viewport()->height();
  layerbands::SetBandCount(0);
  mapaside::SetEnabled(true);
}

void Drawer(benchmark::State& state, const std::string& path) {
  Program program(path);
  if (!program.started || !program.opened) {
    state.SkipWithError("the program did not start or the layer did not open");
    return;
  }
  const auto& layers = program.app->Document()->Users().Layers();
  KivDraw* drawer = layers.empty() ? nullptr : KivDrawOf(*layers.back());
  const std::optional<VcTransform> transform = program.view->GetTransform();
  if (drawer == nullptr || !transform) {
    state.SkipWithError("no drawer or no transform");
    return;
  }
  const RECT client = program.view->LogicalClientRect();
  QImage image(client.right - client.left, client.bottom - client.top, QImage::Format_RGB32);
  for (auto _ : state) {
    image.fill(Qt::white);
    platform::Dc dc(&image);
    drawer->DrawOnto(dc, *transform, client, client);
  }
}

void BM_WheelStepPoints(benchmark::State& state) { WheelSteps(state, PointFile(kPoints)); }
void BM_WheelStepPointsOneThread(benchmark::State& state) {
  WheelSteps(state, PointFile(kPoints), 1);
}
void BM_DrawerPoints(benchmark::State& state) { Drawer(state, PointFile(kPoints)); }
void BM_WheelStepPolygons(benchmark::State& state) { WheelSteps(state, PolygonFile(kPolygons)); }
void BM_WheelStepPolygonsOneThread(benchmark::State& state) {
  WheelSteps(state, PolygonFile(kPolygons), 1);
}
void BM_DrawerPolygons(benchmark::State& state) { Drawer(state, PolygonFile(kPolygons)); }

BENCHMARK(BM_WheelStepPoints)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(6);
BENCHMARK(BM_WheelStepPointsOneThread)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(6);
BENCHMARK(BM_DrawerPoints)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WheelStepPolygons)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(6);
BENCHMARK(BM_WheelStepPolygonsOneThread)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(6);
BENCHMARK(BM_DrawerPolygons)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  GuardedApplication app(argc, argv);
  // Numbers in files are written with a point whatever the locale.
  std::setlocale(LC_NUMERIC, "C");
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
