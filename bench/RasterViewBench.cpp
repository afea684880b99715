// A 20,000 x 20,000 RGB GeoTIFF (1.1 GiB decoded) opened as a normalised map image (placed
// by its tags) and a 1920 x 1080 view of it at 1:25,000 (96 dpi screen) drawn, smoothed and
// by nearest pixel, beside gdal_translate -projwin -outsize 1920 1080 of the same window
// (nearest pixel, GDAL's default, and averaging). gdal_translate reads the window from the
// file each time; the drawing works on the image opened once.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QStringList>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/RatioReporter.h"
#include "common/ProjDistance.h"
#include "draw/ImgNrmDraw.h"
#include "platform/Dc.h"
#include "raster/ImageOpeners.h"
#include "raster/ImgNrm.h"

namespace {

constexpr int kImageSide = 20000;
constexpr int kViewWidth = 1920;
constexpr int kViewHeight = 1080;
constexpr double kDenominator = 25000.0;
constexpr double kScreenDpi = 96.0;
// The image covers half a degree each way; the view looks at its middle.
constexpr FRECT kExtent{139.5, 35.5, 140.0, 36.0};

// Runs a program and waits for it without a time limit. The arguments go as a list with no shell
// between, so paths need no quoting. False if it cannot start, crashes or returns a code other
// than 0; its error output appears on ours.
bool Run(const QString& program, const QStringList& args) {
  QProcess process;
  process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  process.start(program, args);
  return process.waitForFinished(-1) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

struct Scene {
  std::filesystem::path dir;
  std::string path;
  ImgNrm image;
  // The part of the map, in degrees, that transform puts on the view; gdal_translate is given the
  // same window.
  FRECT window{};
  VcTransform transform;
  double openSeconds = 0.0;
  // Set as the last step of the constructor, so a return at any earlier step leaves it false.
  bool ready = false;

  Scene() {
    char pattern[] = "/tmp/vandrelok-bench-XXXXXX";
    if (mkdtemp(pattern) == nullptr) return;
    dir = pattern;
    const QString small = QString::fromStdString((dir / "small.png").string());
    path = (dir / "big.tif").string();
    const char* script =
        "import sys, math\nfrom PIL import Image\nim = Image.new('RGB', (1000, 1000))\n"
        "im.putdata([(x % 256, y % 256, int(128 + 127 * math.sin((x * x + y * y) / 5000.0)))"
        " for y in range(1000) for x in range(1000)])\nim.save(sys.argv[1])\n";
    if (!Run("/usr/bin/python3", {"-c", script, small})) return;
    // Enlarges the small picture twenty times each way. -a_ullr takes the upper left corner and
    // then the lower right, hence ymax before ymin. 20,000 pixels over half a degree make 40,000
    // pixels per degree.
    if (!Run("gdal_translate", {"-q", "-outsize", QString::number(kImageSide), QString::number(kImageSide), "-r",
                                "bilinear", "-a_srs", "EPSG:6668", "-a_ullr", QString::number(kExtent.xmin),
                                QString::number(kExtent.ymax), QString::number(kExtent.xmax),
                                QString::number(kExtent.ymin), small, QString::fromStdString(path)})) {
      return;
    }
    const auto start = std::chrono::steady_clock::now();
    if (OpenNormalizedImage(image, path, nullptr) != kResultSuccess) return;
    openSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // 1:25,000 on a 96 dpi screen: metres per screen pixel, in degrees at the centre.
    const double cx = (kExtent.xmin + kExtent.xmax) / 2;
    const double cy = (kExtent.ymin + kExtent.ymax) / 2;
    // 0.0254 metres to the inch: 25000 * 0.0254 / 96 is about 6.61 metres of ground per screen
    // pixel.
    const double metresPerPixel = kDenominator * 0.0254 / kScreenDpi;
    // Screen pixels per degree: metres per second of arc times 3600 gives metres per degree, which
    // is divided by the metres per pixel. A degree of longitude is shorter than one of latitude
    // here, at 35.75 north, so the two scales differ.
    const double scaleX = 1.0 / (metresPerPixel / (MetresPerSecondLon(cy) * 3600.0));
    const double scaleY = 1.0 / (metresPerPixel / (MetresPerSecondLat(cy) * 3600.0));
    transform.scaleX = scaleX;
    transform.scaleY = scaleY;
    // Puts the centre of the image at screen position (960, 540). Latitude grows upwards and
    // screen y downwards, so offsetY adds cy * scaleY where offsetX subtracts.
    transform.offsetX = kViewWidth / 2.0 - cx * scaleX;
    transform.offsetY = kViewHeight / 2.0 + cy * scaleY;
    transform.scaleDenominator = kDenominator;
    // Half the view on each side of the centre, turned from pixels back into degrees.
    window = FRECT{cx - kViewWidth / 2.0 / scaleX, cy - kViewHeight / 2.0 / scaleY, cx + kViewWidth / 2.0 / scaleX,
                   cy + kViewHeight / 2.0 / scaleY};
    ready = true;
  }
  ~Scene() {
    std::error_code error;
    std::filesystem::remove_all(dir, error);
  }
};

// Made on the first call, outside the timed loops, and shared by all the benchmarks, so the file
// is made and opened once.
Scene& TheScene() {
  static Scene scene;
  return scene;
}

void Draw(benchmark::State& state, int stretchMode) {
  Scene& scene = TheScene();
  if (!scene.ready) {
    state.SkipWithError("the GeoTIFF could not be made or opened (python3-pil and gdal-bin needed)");
    return;
  }
  // The image is shared, so each drawing benchmark sets its own stretch mode, before the loop so
  // that the change is not timed. The other display settings stay as they are.
  ImageDispSetting setting = scene.image.Display();
  setting.stretchMode = stretchMode;
  scene.image.ApplyDispSettings(setting);
  QImage view(kViewWidth, kViewHeight, QImage::Format_RGB32);
  const RECT rect{0, 0, kViewWidth, kViewHeight};
  for (auto _ : state) {
    // Clearing the view and making the Dc are part of the measured time.
    view.fill(Qt::white);
    platform::Dc dc(&view);
    benchmark::DoNotOptimize(ImgNrmDraw::Draw(scene.image, &dc, scene.transform, rect, rect));
  }
}

void BM_DrawViewSmoothed(benchmark::State& state) { Draw(state, kStretchModeQuality); }
void BM_DrawViewNearest(benchmark::State& state) { Draw(state, kStretchModeFast); }

void Gdal(benchmark::State& state, const char* resampling) {
  Scene& scene = TheScene();
  if (!scene.ready) {
    state.SkipWithError("no GeoTIFF");
    return;
  }
  const QString out = QString::fromStdString((scene.dir / "out.tif").string());
  const FRECT& w = scene.window;
  for (auto _ : state) {
    // -projwin also wants the upper left corner first. Ten decimals are asked for because
    // QString::number otherwise keeps six significant digits: 139.xxx would end at 0.001 degree,
    // which is 40 image pixels.
    if (!Run("gdal_translate", {"-q", "-projwin", QString::number(w.xmin, 'f', 10), QString::number(w.ymax, 'f', 10),
                                QString::number(w.xmax, 'f', 10), QString::number(w.ymin, 'f', 10), "-outsize",
                                QString::number(kViewWidth), QString::number(kViewHeight), "-r", resampling,
                                QString::fromStdString(scene.path), out})) {
      state.SkipWithError("gdal_translate failed");
      return;
    }
  }
}

void BM_GdalTranslateNearest(benchmark::State& state) { Gdal(state, "nearest"); }
void BM_GdalTranslateAverage(benchmark::State& state) { Gdal(state, "average"); }

BENCHMARK(BM_DrawViewSmoothed)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DrawViewNearest)->Unit(benchmark::kMillisecond)->UseRealTime();
// Real time matters here: the work is done in a child process, whose CPU time would not show in
// ours.
BENCHMARK(BM_GdalTranslateNearest)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_GdalTranslateAverage)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
  // Has to come before QGuiApplication, which picks its platform when constructed. The final 0
  // keeps a value the user has already set.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  // The scene the benchmarks used; if a filter let none of them run, it is made now.
  const Scene& scene = TheScene();
  if (!scene.ready) return 1;
  std::printf("open %d x %d RGB GeoTIFF as a normalised image: %.0f ms\n", kImageSide, kImageSide,
              scene.openSeconds * 1000);
  // The names given to the reporter must match the registered functions. Where a gdal_translate
  // time is missing, the ratio is printed as 0.000; below 1, the drawing was the faster.
  const double gdalNearest = reporter.Time("BM_GdalTranslateNearest");
  const double gdalAverage = reporter.Time("BM_GdalTranslateAverage");
  for (const char* name : {"BM_DrawViewSmoothed", "BM_DrawViewNearest"}) {
    const double t = reporter.Time(name);
    std::printf("%s at 1:25,000: %.1f ms; ratio to gdal_translate -projwin -outsize nearest %.3f, average %.3f\n",
                name, t, gdalNearest > 0 ? t / gdalNearest : 0.0, gdalAverage > 0 ? t / gdalAverage : 0.0);
  }
  return 0;
}
