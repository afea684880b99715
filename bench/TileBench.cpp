// Composing a 1920 x 1080 view of 40 web map tiles from a warm disk cache: a fresh tile
// manager reads and decodes every tile of the grid from the cache (offline) and draws them,
// as the first paint after opening a tile map does; then the repaint with every tile already
// decoded. The reference decodes the same 40 PNG files with QImage and draws each scaled
// onto its place with QPainter. Goal: under 100 ms for the composition from the disk cache.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <cstdio>
#include <filesystem>
#include <map>
#include <random>

#include "common/WebMercator.h"
#include "draw/TileDraw.h"
#include "platform/Dc.h"
#include "tiles/TileManagers.h"
#include "bench/RatioReporter.h"

namespace fs = std::filesystem;

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kZoom = 14;
constexpr int kFirstColumn = 14550;
constexpr int kFirstRow = 6450;
constexpr int kTileSide = 256;
// 1:30,000 is zoom 14 with the quality table.
constexpr double kDenominator = 30000;

struct Scene {
  fs::path cache;
  FRECT box{};
  VcTransform transform;
  int tiles = 0;
  bool ready = false;
};

Scene& TheScene() {
  static Scene scene = [] {
    Scene s;
    s.cache = fs::temp_directory_path() / ("tilebench-" + std::to_string(::getpid()));
    // Half a tile in from the grid's north-west corner, 7.5 tiles across: 8 x 5 tiles.
    const double tileDeg = 360.0 / (1 << kZoom);
    const double west = TileXToLon(kFirstColumn, kZoom) + tileDeg / 4;
    const double north = TileYToLat(kFirstRow, kZoom) - tileDeg / 8;
    const double pxPerDeg = kWidth / (7.5 * tileDeg);
    s.box = {west, north - kHeight / pxPerDeg, west + kWidth / pxPerDeg, north};
    s.transform.scaleX = pxPerDeg;
    s.transform.scaleY = pxPerDeg;
    s.transform.offsetX = -west * pxPerDeg;
    s.transform.offsetY = north * pxPerDeg;
    s.transform.scaleDenominator = kDenominator;
    // Noisy tiles, so that they do not compress to nothing.
    std::mt19937 rng(7);
    GsimapManager writer(1);
    writer.cacheRoot = s.cache.string();
    for (int x = kFirstColumn; x < kFirstColumn + 8; ++x) {
      for (int y = kFirstRow; y < kFirstRow + 5; ++y) {
        ImgAuto t(1, kZoom, false, kImageFormatPng);
        t.Bitmap().Create(kTileSide, kTileSide, 24);
        for (auto& b : t.Bitmap().Pixels()) b = static_cast<std::uint8_t>(rng() % 32 + 100);
        std::vector<std::uint8_t> png;
        if (t.EncodePng(png, 6) != kResultSuccess) return s;
        const std::string path = writer.GetTilePath(kZoom, x, y);
        fs::create_directories(fs::path(path).parent_path());
        FILE* f = std::fopen(path.c_str(), "wb");
        if (f == nullptr) return s;
        std::fwrite(png.data(), 1, png.size(), f);
        std::fclose(f);
      }
    }
    s.ready = true;
    return s;
  }();
  return scene;
}

std::unique_ptr<GsimapManager> Manager(const Scene& s) {
  auto m = std::make_unique<GsimapManager>(1);
  m->cacheRoot = s.cache.string();
  m->offline = true;
  return m;
}

void BM_ComposeFromDiskCache(benchmark::State& state) {
  Scene& s = TheScene();
  if (!s.ready) {
    state.SkipWithError("no cache");
    return;
  }
  QImage surface(kWidth, kHeight, QImage::Format_RGB32);
  const RECT view{0, 0, kWidth, kHeight};
  for (auto _ : state) {
    auto m = Manager(s);
    m->ComputeTileGrid(kDenominator, s.box);
    m->FetchTiles();
    surface.fill(Qt::white);
    platform::Dc dc(&surface);
    s.tiles = DrawTiles(*m, &dc, s.transform, view, view);
  }
  state.counters["tiles"] = s.tiles;
}

void BM_RepaintDecodedTiles(benchmark::State& state) {
  Scene& s = TheScene();
  auto m = Manager(s);
  m->ComputeTileGrid(kDenominator, s.box);
  m->FetchTiles();
  QImage surface(kWidth, kHeight, QImage::Format_RGB32);
  const RECT view{0, 0, kWidth, kHeight};
  int drawn = 0;
  for (auto _ : state) {
    m->FetchTiles();
    surface.fill(Qt::white);
    platform::Dc dc(&surface);
    drawn = DrawTiles(*m, &dc, s.transform, view, view);
  }
  state.counters["tiles"] = drawn;
}

// Reference: QImage decodes the same files, QPainter draws each onto its device rectangle.
void BM_QtReadAndDraw(benchmark::State& state) {
  Scene& s = TheScene();
  GsimapManager paths(1);
  paths.cacheRoot = s.cache.string();
  QImage surface(kWidth, kHeight, QImage::Format_RGB32);
  for (auto _ : state) {
    surface.fill(Qt::white);
    QPainter p(&surface);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    for (int x = kFirstColumn; x < kFirstColumn + 8; ++x) {
      for (int y = kFirstRow; y < kFirstRow + 5; ++y) {
        QImage tile(QString::fromStdString(paths.GetTilePath(kZoom, x, y)));
        const FRECT e = TileExtent(kZoom, x, y, false);
        const double l = e.xmin * s.transform.scaleX + s.transform.offsetX;
        const double r = e.xmax * s.transform.scaleX + s.transform.offsetX;
        const double t = s.transform.offsetY - e.ymax * s.transform.scaleY;
        const double b = s.transform.offsetY - e.ymin * s.transform.scaleY;
        p.drawImage(QRectF(l, t, r - l, b - t), tile);
      }
    }
  }
}

BENCHMARK(BM_ComposeFromDiskCache)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RepaintDecodedTiles)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_QtReadAndDraw)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  const double ref = reporter.Time("BM_QtReadAndDraw");
  for (const char* name : {"BM_ComposeFromDiskCache", "BM_RepaintDecodedTiles"}) {
    const double t = reporter.Time(name);
    std::printf("%s: %.1f ms (goal < 100 ms for the disk-cache composition); ratio to QImage read "
                "+ QPainter draw %.3f\n",
                name, t, ref > 0 ? t / ref : 0.0);
  }
  std::error_code ec;
  fs::remove_all(TheScene().cache, ec);
  return 0;
}
