// A 10,000 x 10,000 RGB GeoTIFF (286 MiB decoded) drawn into a 1920 x 1080 map image, at
// the full view (the whole image shrunk, smoothed as its setting says, and by nearest pixel)
// and at 1:1 (one image pixel per screen pixel, the visible part only), beside
// gdal_translate -outsize 1920 1080 of the same file (nearest pixel, GDAL's default, and
// averaging). gdal_translate reads the file and writes the small image each time; the
// drawing works on the image read once. Also reports the time to read the file and the
// peak memory: the program must never hold more than one decoded copy of the image.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QStringList>

#include <sys/resource.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "draw/ImgNrmDraw.h"
#include "platform/Dc.h"
#include "raster/ImgNrm.h"
#include "raster/TiffGeoInfo.h"
#include "bench/RatioReporter.h"

namespace {

constexpr int kImageSide = 10000;
constexpr int kViewWidth = 1920;
constexpr int kViewHeight = 1080;
constexpr FRECT kExtent{139.0, 35.0, 140.0, 36.0};

long PeakRssKb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

bool Run(const QString& program, const QStringList& args) {
  QProcess process;
  process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  process.start(program, args);
  return process.waitForFinished(-1) && process.exitStatus() == QProcess::NormalExit &&
         process.exitCode() == 0;
}

struct Scene {
  std::filesystem::path dir;
  std::string path;
  ImgNrm image;
  long rssBeforeKb = 0;
  double readSeconds = 0.0;
  bool ready = false;

  Scene() {
    char pattern[] = "/tmp/vandrelok-bench-XXXXXX";
    if (mkdtemp(pattern) == nullptr) return;
    dir = pattern;
    const QString small = QString::fromStdString((dir / "small.png").string());
    path = (dir / "big.tif").string();
    // A 1000 x 1000 picture of gradients and rings, enlarged ten times by GDAL into a plain
    // RGB GeoTIFF in strips.
    const char* script =
        "import sys, math\nfrom PIL import Image\nim = Image.new('RGB', (1000, 1000))\n"
        "im.putdata([(x % 256, y % 256, int(128 + 127 * math.sin((x * x + y * y) / 5000.0)))"
        " for y in range(1000) for x in range(1000)])\nim.save(sys.argv[1])\n";
    if (!Run("/usr/bin/python3", {"-c", script, small})) return;
    if (!Run("gdal_translate", {"-q", "-outsize", QString::number(kImageSide), QString::number(kImageSide),
                                "-r", "bilinear", "-a_srs", "EPSG:6668", "-a_ullr", "139", "36", "140",
                                "35", small, QString::fromStdString(path)})) {
      return;
    }
    rssBeforeKb = PeakRssKb();
    const auto start = std::chrono::steady_clock::now();
    if (image.ReadTiff(path) != kResultSuccess) return;
    TiffGeoInfo geo;
    if (geo.Read(path) != kResultSuccess) return;
    readSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    image.SetCorners(geo.corners);
    image.ComputePixelScale();
    ready = true;
  }
  ~Scene() {
    std::error_code error;
    std::filesystem::remove_all(dir, error);
  }
};

Scene& TheScene() {
  static Scene scene;
  return scene;
}

// The full view shows the whole extent with 5 % to spare; 1:1 puts one image pixel on one
// screen pixel around the centre of the image.
VcTransform Transform(bool oneToOne) {
  const double cx = (kExtent.xmin + kExtent.xmax) / 2;
  const double cy = (kExtent.ymin + kExtent.ymax) / 2;
  const double scale = oneToOne ? kImageSide / (kExtent.xmax - kExtent.xmin)
                                : kViewHeight / ((kExtent.ymax - kExtent.ymin) * 1.1);
  VcTransform t;
  t.scaleX = scale;
  t.scaleY = scale;
  t.offsetX = kViewWidth / 2.0 - cx * scale;
  t.offsetY = kViewHeight / 2.0 + cy * scale;
  t.scaleDenominator = oneToOne ? 5000 : 500000;
  return t;
}

void Draw(benchmark::State& state, bool oneToOne, int stretchMode) {
  Scene& scene = TheScene();
  if (!scene.ready) {
    state.SkipWithError("the GeoTIFF could not be made or read (python3-pil and gdal-bin needed)");
    return;
  }
  ImageDispSetting setting = scene.image.Display();
  setting.stretchMode = stretchMode;
  scene.image.ApplyDispSettings(setting);
  QImage view(kViewWidth, kViewHeight, QImage::Format_RGB32);
  const RECT rect{0, 0, kViewWidth, kViewHeight};
  const VcTransform t = Transform(oneToOne);
  for (auto _ : state) {
    view.fill(Qt::white);
    platform::Dc dc(&view);
    benchmark::DoNotOptimize(ImgNrmDraw::Draw(scene.image, &dc, t, rect, rect));
  }
}

void BM_DrawFullViewSmoothed(benchmark::State& state) { Draw(state, false, kStretchModeQuality); }
void BM_DrawFullViewNearest(benchmark::State& state) { Draw(state, false, kStretchModeFast); }
void BM_DrawOneToOne(benchmark::State& state) { Draw(state, true, kStretchModeQuality); }

void Gdal(benchmark::State& state, const char* resampling) {
  Scene& scene = TheScene();
  if (!scene.ready) {
    state.SkipWithError("no GeoTIFF");
    return;
  }
  const QString out = QString::fromStdString((scene.dir / "out.tif").string());
  for (auto _ : state) {
    if (!Run("gdal_translate", {"-q", "-outsize", QString::number(kViewWidth), QString::number(kViewHeight),
                                "-r", resampling, QString::fromStdString(scene.path), out})) {
      state.SkipWithError("gdal_translate failed");
      return;
    }
  }
}

void BM_GdalTranslateNearest(benchmark::State& state) { Gdal(state, "nearest"); }
void BM_GdalTranslateAverage(benchmark::State& state) { Gdal(state, "average"); }

BENCHMARK(BM_DrawFullViewSmoothed)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DrawFullViewNearest)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DrawOneToOne)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GdalTranslateNearest)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_GdalTranslateAverage)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  const Scene& scene = TheScene();
  if (!scene.ready) return 1;
  const double imageMb = static_cast<double>(scene.image.Bitmap().PackedBlock().size()) / (1 << 20);
  const double peakMb = PeakRssKb() / 1024.0;
  const double beforeMb = scene.rssBeforeKb / 1024.0;
  std::printf("read %d x %d RGB GeoTIFF: %.0f ms\n", kImageSide, kImageSide, scene.readSeconds * 1000);
  std::printf("peak RSS %.0f MiB: %.0f MiB before reading + %.0f MiB after (decoded image %.0f MiB: "
              "%.2f copies)\n",
              peakMb, beforeMb, peakMb - beforeMb, imageMb, (peakMb - beforeMb) / imageMb);
  const double gdalNearest = reporter.Time("BM_GdalTranslateNearest");
  const double gdalAverage = reporter.Time("BM_GdalTranslateAverage");
  for (const char* name : {"BM_DrawFullViewSmoothed", "BM_DrawFullViewNearest", "BM_DrawOneToOne"}) {
    const double t = reporter.Time(name);
    std::printf("%s: %.1f ms; ratio to gdal_translate -outsize nearest %.3f, average %.3f\n", name, t,
                gdalNearest > 0 ? t / gdalNearest : 0.0, gdalAverage > 0 ? t / gdalAverage : 0.0);
  }
  return 0;
}
