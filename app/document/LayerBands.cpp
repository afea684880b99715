/*
 * Splits the drawing of one point layer into rows of the update rectangle, each with its own image
 * and drawer. DrawInBands first asks CanDrawInBands, then prepares every band before any thread
 * starts, draws them, waits, and copies the results to the target from the calling thread. The
 * band count and the scroll state are atomics set beforehand by other calls. A false result comes
 * before anything has reached the target, so the caller can still draw the layer whole.
 */
#include "app/document/LayerBands.h"

#include <QImage>

#include <algorithm>
#include <atomic>
#include <future>
#include <memory>
#include <thread>
#include <vector>

#include "draw/GenDraw.h"
#include "layers/DrawSetting.h"
#include "layers/Gen.h"
#include "platform/Dc.h"

namespace layerbands {
namespace {

constexpr int kMaxBands = 8;
std::atomic<int> bandCount{0};
std::atomic<int> drawsInBands{0};
// Set by the user-interface thread, read by a layer drawn aside.
std::atomic<bool> scrollTracking{false};

}  // namespace

// Values are clamped: 12 becomes 8, and -1 becomes 0, the automatic choice.
void SetBandCount(int count) { bandCount = std::clamp(count, 0, kMaxBands); }

int BandCount() {
  const int set = bandCount;
  if (set > 0) return set;
  // The library may report 0 when the processor count is unknown; the clamp then gives one band,
  // and 16 processors give 8.
  const int processors = static_cast<int>(std::thread::hardware_concurrency());
  return std::clamp(processors, 1, kMaxBands);
}

int DrawsInBands() { return drawsInBands; }

void SetScrollTracking(bool on) { scrollTracking = on; }

bool CanDrawInBands(const Gen& layer, const GenDraw& drawer, const MapDrawTarget& target) {
  if (target.image == nullptr || target.transform.outputMode != kOutputScreen) return false;
  // The image must cover exactly the update rectangle, because image row 0 is taken as update.top
  // when the bands are copied.
  if (target.image->width() != target.update.right - target.update.left ||
      target.image->height() != target.update.bottom - target.update.top) {
    return false;
  }
  if (layer.GeometryKind() != kKindPoint || layer.PointRecordCount() < kMinBandObjects) return false;
  const DrawSetting& settings = drawer.DisplaySettings();
  const double denominator = target.transform.scaleDenominator;
  if ((settings.layerFlags & DrawSetting::kLayerShown) == 0 || !settings.ShapesShownAt(denominator)) {
    return false;
  }
  if (drawer.GraphsShown() || drawer.HasTranslucentClasses()) {
    return false;
  }
  // Vector marks grow with the map scale and may reach beyond the grown rows.
  return !drawer.HasVectorMarks();
}

bool DrawInBands(Gen& layer, GenDraw& drawer, MarkManager* marks, FillPatterns* patterns,
                 const MapDrawTarget& target) {
  if (!CanDrawInBands(layer, drawer, target)) return false;
  const RECT& update = target.update;
  const int width = update.right - update.left;
  const int height = update.bottom - update.top;
  // With 192 rows as the minimum, 1000 rows allow at most 5 bands, while 383 allow only 1 and are
  // left to the caller.
  const int count = std::min(BandCount(), height / kMinBandRows);
  if (count < 2) return false;

  struct Band {
    RECT inner;  // the rows the band gives back
    RECT drawn;  // the rows it draws: inner grown by kBandReach, within the update
    QImage image;
    std::unique_ptr<GenDraw> drawer;
  };
  std::vector<Band> bands(static_cast<std::size_t>(count));
  const QImage& composition = *target.image;
  for (int i = 0; i < count; ++i) {
    Band& band = bands[static_cast<std::size_t>(i)];
    // Multiplying before dividing leaves no gap or overlap. For 1000 rows from 0 in 3 bands the
    // limits are 0, 333, 666 and 1000; the middle band draws rows 285 to 714.
    const int top = update.top + height * i / count;
    const int bottom = update.top + height * (i + 1) / count;
    band.inner = {update.left, top, update.right, bottom};
    band.drawn = {update.left, std::max(update.top, top - kBandReach), update.right,
                  std::min(update.bottom, bottom + kBandReach)};
    band.image = composition.copy(0, band.drawn.top - update.top, width,
                                  band.drawn.bottom - band.drawn.top);
    if (band.image.isNull()) return false;
    // A drawer of its own per band: a drawer keeps the state of the paint it draws.
    band.drawer = std::make_unique<GenDraw>(&layer, marks, patterns);
    band.drawer->SetDisplaySettings(drawer.DisplaySettings());
    band.drawer->SetGraphSettings(drawer.GraphSettings());
    band.drawer->SetSelectedOnly(drawer.SelectedOnly());
    band.drawer->SetScrollTracking(scrollTracking);
  }
  auto drawBand = [&target](Band& band) {
    platform::Dc dc(&band.image);
    band.drawer->DrawOnto(dc, target.transform, target.client, band.drawn);
  };
  std::vector<std::future<void>> running;
  running.reserve(bands.size() - 1);
  for (std::size_t i = 1; i < bands.size(); ++i) {
    // The vector keeps its size from here on, so the references held by the threads stay valid.
    running.push_back(std::async(std::launch::async, drawBand, std::ref(bands[i])));
  }
  drawBand(bands[0]);
  for (std::future<void>& band : running) band.get();
  for (const Band& band : bands) {
    // Skips the extra rows above the band: 48 for the middle band of the example, 0 for the first,
    // which has none.
    target.dc.BitBlt(0, band.inner.top - update.top, width, band.inner.bottom - band.inner.top,
                     band.image, 0, band.inner.top - band.drawn.top);
  }
  ++drawsInBands;
  // Hit tests, anchors and quick redraws read the coordinates of the layer's drawer.
  PrepareDrawer(drawer, nullptr, target.transform, target.client, update);
  return true;
}

}  // namespace layerbands
