// The cost of painting the map in a 1920 x 1080 view of one line layer: a full composition
// of the window, and the repaint after one line moved (the layer image stale, the line's
// old and new boxes grown by the layer margin and the paint's clip margin recomposed).
// The second must stay small as the layer grows: only the layer's box tests grow with it.
//
// The layer's drawer here is a plain one that draws every visible line as a one-pixel
// polyline through the drawing surface, with the base's pass filter and thinning, so that
// the composition and partial-repaint machinery is what is measured.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <vector>

#include "app/document/CKivDoc.h"
#include "app/view/CKivView.h"
#include "app/document/UserLayerManager.h"
#include "draw/KivDraw.h"
#include "layers/Gen.h"
#include "platform/Dc.h"
#include "platform/Settings.h"

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
// The layer covers 8 by 4.5 degrees around Japan's middle.
constexpr FRECT kArea{134.0, 33.0, 142.0, 37.5};

class PolylineDrawer : public KivDraw {
 public:
  explicit PolylineDrawer(Gen* layer) : KivDraw(layer), gen_(layer) {}
  void Draw() override {
    platform::Dc* dc = Surface();
    if (dc == nullptr) return;
    PrepareColors();
    for (bool selectedPass : {false, true}) {
      dc->SelectPen(platform::Pen{platform::kPenSolid, 1, selectedPass ? kSelectionColour : 0, {}});
      for (int i = 1; i <= gen_->LineRecordCount(); ++i) {
        const GenLine& line = gen_->Line(i);
        if (IsObjectSkipped(selectedPass, line.state) || IsRectOutside(line.extent)) continue;
        buffer_.resize(line.points.size());
        const int n = WorldToDevicePolyline(line.VertexCount(), line.points.data(), buffer_.data());
        dc->Polyline(buffer_.data(), n);
      }
    }
  }
  void RedrawAfterEdit(QWidget*) override {}

 private:
  Gen* gen_;
  std::vector<POINT> buffer_;
};

FRECT BoxOf(const std::vector<FPOINT>& points) {
  FRECT r{points[0].x, points[0].y, points[0].x, points[0].y};
  for (const FPOINT& p : points) {
    r.xmin = std::min(r.xmin, p.x);
    r.ymin = std::min(r.ymin, p.y);
    r.xmax = std::max(r.xmax, p.x);
    r.ymax = std::max(r.ymax, p.y);
  }
  return r;
}

// A document with one line layer of n short lines (2 to 6 vertices) spread over kArea.
struct Scene {
  explicit Scene(int n) {
    auto layer = std::make_unique<Gen>();
    layer->SetGeometryKind(kKindLine);
    layer->SetDrawer(std::make_unique<PolylineDrawer>(layer.get()));
    std::mt19937 random(13);
    std::uniform_real_distribution<double> x(kArea.xmin, kArea.xmax);
    std::uniform_real_distribution<double> y(kArea.ymin, kArea.ymax);
    std::uniform_real_distribution<double> step(-0.02, 0.02);
    std::uniform_int_distribution<int> vertices(2, 6);
    layer->ReserveLines(n);
    for (int i = 0; i < n; ++i) {
      GenLine line;
      FPOINT p{x(random), y(random)};
      for (int k = vertices(random); k > 0; --k) {
        line.points.push_back(p);
        p = {p.x + step(random), p.y + step(random)};
      }
      line.extent = BoxOf(line.points);
      layer->AppendLine(std::move(line));
    }
    gen = layer.get();
    doc.Users().Layers().push_back(std::move(layer));
    transform.scaleX = kWidth / (kArea.xmax - kArea.xmin);
    transform.scaleY = kHeight / (kArea.ymax - kArea.ymin);
    transform.offsetX = -kArea.xmin * transform.scaleX;
    transform.offsetY = kArea.ymax * transform.scaleY;
    transform.scaleDenominator = 1e6;
    coord.SetTransform(transform);
  }

  void Paint(const RECT& update) {
    platform::Dc dc(&target);
    doc.Composition().DrawMap(dc, transform, kClient, update);
  }

  // Moves line i by a few pixels and returns the paint's update rectangle for the change.
  RECT MoveLine(int i, double dx) {
    GenLine& line = gen->Line(i);
    const FRECT before = line.extent;
    for (FPOINT& p : line.points) p.x += dx;
    line.extent = BoxOf(line.points);
    const FRECT changed{std::min(before.xmin, line.extent.xmin), line.extent.ymin,
                        std::max(before.xmax, line.extent.xmax), line.extent.ymax};
    doc.SetLayerImageStale();
    const RECT invalid =
        CKivView::WorldRectToRepaint(coord, changed, CKivView::kLayerRepaintMargin);
    return CKivView::DrawingRect(invalid, kClient, false);
  }

  static constexpr RECT kClient{0, 0, kWidth, kHeight};
  CKivDoc doc{nullptr};
  Gen* gen = nullptr;
  VcTransform transform;
  VcCoord coord;
  QImage target{kWidth, kHeight, QImage::Format_RGB32};
};

void BM_FullComposition(benchmark::State& state) {
  Scene scene(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    scene.doc.SetLayerImageStale();
    scene.Paint(Scene::kClient);
  }
  state.SetComplexityN(state.range(0));
}

void BM_RepaintAfterMovingOneLine(benchmark::State& state) {
  Scene scene(static_cast<int>(state.range(0)));
  scene.Paint(Scene::kClient);
  const int middle = scene.gen->LineRecordCount() / 2;
  double dx = 0.003;  // a few pixels
  for (auto _ : state) {
    const RECT update = scene.MoveLine(middle, dx);
    dx = -dx;
    scene.Paint(update);
  }
  state.SetComplexityN(state.range(0));
}

void Sizes(benchmark::internal::Benchmark* b) {
  for (int n : {25000, 50000, 100000, 200000}) b->Arg(n);
  b->Unit(benchmark::kMillisecond)->Complexity();
}

}  // namespace

BENCHMARK(BM_FullComposition)->Apply(Sizes);
BENCHMARK(BM_RepaintAfterMovingOneLine)->Apply(Sizes);

int main(int argc, char** argv) {
  // The document reads and writes the settings; keep them away from the user's own.
  QTemporaryDir folder;
  if (!folder.isValid()) return 1;
  platform::Settings::UseFile(std::filesystem::path(folder.path().toStdString()) / "VandrelokDesk.ini");
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
