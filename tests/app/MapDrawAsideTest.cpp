// The user layers of the screen map drawn aside on a thread of their own: the drawing
// thread runs the newest request and drops or cancels the older ones; the finished map has
// the pixels of the map composed at once; a newer view supersedes the draw in flight; a
// change of the document (inside a change scope, as a press or a key is handled) stops the
// draw before the change and throws its result away; the picture shown meanwhile is the
// last finished map moved and scaled to the new view.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QSignalSpy>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "app/document/CKivDoc.h"
#include "app/view/CKivView.h"
#include "app/CMainFrame.h"
#include "app/document/MapDrawAside.h"
#include "app/document/UserLayerManager.h"
#include "draw/GenDraw.h"
#include "layers/Gen.h"
#include "platform/Dc.h"
#include "tests/app/RandomLayers.h"
#include "tests/app/StartedAppTest.h"

namespace {

using namespace std::chrono_literals;

// --- The drawing thread ----------------------------------------------------------------

// A paint that waits until it is let go or cancelled, and says which draws it began.
struct Gate {
  std::mutex mutex;
  std::vector<std::uint64_t> began;
  std::atomic<bool> open{false};
  // Off: the paint runs on until it is let go, cancelled or not.
  bool honourCancel = true;

  std::function<void(QImage&, const std::atomic<bool>&)> Paint(std::uint64_t id) {
    return [this, id](QImage& image, const std::atomic<bool>& cancel) {
      {
        std::lock_guard<std::mutex> lock(mutex);
        began.push_back(id);
      }
      while (!open && !(honourCancel && cancel)) std::this_thread::sleep_for(1ms);
      if (!cancel) image.fill(Qt::blue);
    };
  }
  bool Began(std::uint64_t id) {
    std::lock_guard<std::mutex> lock(mutex);
    return std::find(began.begin(), began.end(), id) != began.end();
  }
};

struct Ended {
  std::mutex mutex;
  std::vector<std::pair<std::uint64_t, bool>> draws;  // id, cancelled
  void Add(const std::shared_ptr<mapaside::Draw>& draw) {
    std::lock_guard<std::mutex> lock(mutex);
    draws.emplace_back(draw->id, draw->cancelled);
  }
  std::size_t Count() {
    std::lock_guard<std::mutex> lock(mutex);
    return draws.size();
  }
};

std::shared_ptr<mapaside::Draw> MakeDraw(std::uint64_t id, Gate& gate) {
  auto draw = std::make_shared<mapaside::Draw>();
  draw->id = id;
  draw->image = QImage(4, 4, QImage::Format_RGB32);
  draw->image.fill(Qt::white);
  draw->paint = gate.Paint(id);
  return draw;
}

bool WaitFor(const std::function<bool()>& condition) {
  for (int i = 0; i < 5000 && !condition(); ++i) std::this_thread::sleep_for(1ms);
  return condition();
}

TEST(MapDrawAsideDrawer, RunsTheNewestRequestAndDropsTheOnesItOvertook) {
  Gate gate;
  gate.honourCancel = false;
  Ended ended;
  mapaside::Drawer drawer([&ended](std::shared_ptr<mapaside::Draw> d) { ended.Add(d); });
  drawer.Start(MakeDraw(1, gate));
  ASSERT_TRUE(WaitFor([&] { return gate.Began(1); }));
  // Two more while the first runs: the first is cancelled, the second never starts.
  drawer.Start(MakeDraw(2, gate));
  drawer.Start(MakeDraw(3, gate));
  gate.open = true;
  ASSERT_TRUE(WaitFor([&] { return ended.Count() == 3 && drawer.Idle(); }));
  EXPECT_FALSE(gate.Began(2));
  std::lock_guard<std::mutex> lock(ended.mutex);
  const std::vector<std::pair<std::uint64_t, bool>> expected{{2, true}, {1, true}, {3, false}};
  EXPECT_EQ(ended.draws, expected);
}

TEST(MapDrawAsideDrawer, CancelAndWaitReturnsWithTheThreadIdle) {
  Gate gate;
  Ended ended;
  std::atomic<bool> finishedPaint{false};
  mapaside::Drawer drawer([&](std::shared_ptr<mapaside::Draw> d) {
    finishedPaint = true;
    ended.Add(d);
  });
  drawer.Start(MakeDraw(1, gate));
  ASSERT_TRUE(WaitFor([&] { return gate.Began(1); }));
  drawer.CancelAndWait();
  // Its done call was made before the wait ended, and it was cancelled.
  EXPECT_TRUE(finishedPaint);
  EXPECT_TRUE(drawer.Idle());
  ASSERT_EQ(ended.Count(), 1u);
  EXPECT_TRUE(ended.draws[0].second);
  // The thread takes new work afterwards.
  gate.open = true;
  drawer.Start(MakeDraw(2, gate));
  ASSERT_TRUE(WaitFor([&] { return ended.Count() == 2; }));
  EXPECT_FALSE(ended.draws[1].second);
}

TEST(MapDrawAsideDrawer, GoesWithADrawInFlight) {
  Gate gate;
  Ended ended;
  {
    mapaside::Drawer drawer([&ended](std::shared_ptr<mapaside::Draw> d) { ended.Add(d); });
    drawer.Start(MakeDraw(1, gate));
    ASSERT_TRUE(WaitFor([&] { return gate.Began(1); }));
  }
  EXPECT_EQ(ended.Count(), 1u);
}

// --- The last map moved and scaled ---------------------------------------------------------

TEST(MapDrawAside, TheLastMapIsMovedAndScaledToTheNewView) {
  VcTransform old;
  old.scaleX = 10.0;
  old.scaleY = 10.0;
  old.offsetX = 0.0;
  old.offsetY = 100.0;
  // A map of 20 x 20 pixels at logical (0, 0) with one black pixel at (4, 6): world (0.4, 9.4)
  // to (0.5, 9.3).
  QImage map(20, 20, QImage::Format_RGB32);
  map.fill(Qt::white);
  map.setPixel(4, 6, qRgb(0, 0, 0));
  // Twice the scale, moved: the pixel covers (8..9, 12..13) + (5, -3).
  VcTransform zoomed = old;
  zoomed.scaleX = 20.0;
  zoomed.scaleY = 20.0;
  zoomed.offsetX = 5.0;
  zoomed.offsetY = 197.0;
  QImage target(40, 40, QImage::Format_RGB32);
  target.fill(Qt::red);
  ASSERT_TRUE(mapaside::DrawScaledMap(target, 0, 0, zoomed, map, RECT{0, 0, 20, 20}, old));
  for (int y = 9; y <= 10; ++y) {
    for (int x = 13; x <= 14; ++x) EXPECT_EQ(target.pixel(x, y), qRgb(0, 0, 0)) << x << "," << y;
  }
  EXPECT_EQ(target.pixel(12, 9), qRgb(255, 255, 255));
  EXPECT_EQ(target.pixel(15, 11), qRgb(255, 255, 255));
  EXPECT_EQ(target.pixel(4, 1), qRgb(255, 0, 0)) << "left of the old map";
  EXPECT_EQ(target.pixel(39, 39), qRgb(255, 0, 0)) << "beyond the old map";
  // The target's own place in logical units counts: the same at (10, 5) moves it back.
  QImage part(30, 30, QImage::Format_RGB32);
  part.fill(Qt::red);
  ASSERT_TRUE(mapaside::DrawScaledMap(part, 10, 5, zoomed, map, RECT{0, 0, 20, 20}, old));
  EXPECT_EQ(part.pixel(3, 4), qRgb(0, 0, 0));
  // Maps of another output or projection are not related.
  VcTransform printed = zoomed;
  printed.outputMode = kOutputPrint;
  EXPECT_FALSE(mapaside::DrawScaledMap(target, 0, 0, printed, map, RECT{0, 0, 20, 20}, old));
  VcTransform mercator = zoomed;
  mercator.webMercator = true;
  EXPECT_FALSE(mapaside::DrawScaledMap(target, 0, 0, mercator, map, RECT{0, 0, 20, 20}, old));
  EXPECT_FALSE(mapaside::DrawScaledMap(target, 0, 0, zoomed, map, RECT{0, 0, 20, 20}, VcTransform{}));
}

// --- The document's draws aside ----------------------------------------------------------

using randomlayers::kXmax;
using randomlayers::kXmin;
using randomlayers::kYmax;
using randomlayers::kYmin;
using randomlayers::PointText;

constexpr int kWidth = 900;
constexpr int kHeight = 600;
constexpr int kObjects = 24000;
constexpr RECT kClient{0, 0, kWidth, kHeight};

VcTransform ViewTransform(double zoom = 1.0) {
  VcTransform t;
  t.scaleX = zoom * kWidth / (kXmax - kXmin);
  t.scaleY = zoom * kHeight / (kYmax - kYmin);
  t.offsetX = -kXmin * t.scaleX;
  t.offsetY = kYmax * t.scaleY;
  t.scaleDenominator = 1e6 / zoom;
  return t;
}

class MapDrawAsideDoc : public StartedAppTest {
 protected:
  void SetUp() override {
    StartedAppTest::SetUp();
    Start();
    // The paints of these tests are the only ones: a shown view would ask for its own view
    // and supersede theirs.
    app_->Frame()->hide();
    QCoreApplication::processEvents();
  }
  void TearDown() override {
    mapaside::SetEnabled(false);
    StartedAppTest::TearDown();
  }

  CKivDoc& Doc() { return *app_->Document(); }

  Gen* Open(const std::string& name, const std::string& text) {
    return randomlayers::OpenAsUserLayer(Doc(), dir_.path() / name, text);
  }

  // One paint of the whole client area onto an image filled with red; finished says
  // whether it showed the finished map.
  QImage Paint(const VcTransform& transform, bool* finished = nullptr) {
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    image.fill(Qt::red);
    bool done;
    {
      platform::Dc dc(&image);
      done = Doc().Composition().DrawMap(dc, transform, kClient, kClient);
    }
    if (finished != nullptr) *finished = done;
    return image;
  }

  // The map composed at once, on this thread.
  QImage PaintAtOnce(const VcTransform& transform) {
    mapaside::SetEnabled(false);
    Doc().SetLayerImageStale();
    bool finished = false;
    QImage image = Paint(transform, &finished);
    EXPECT_TRUE(finished);
    mapaside::SetEnabled(true);
    return image;
  }

  // Paints as the view does: again after every MapDrawnAside, until a paint shows the
  // finished map; the number of paints that did not.
  int PaintUntilFinished(const VcTransform& transform, QImage& out) {
    QSignalSpy drawn(&Doc(), &CKivDoc::MapDrawnAside);
    int meanwhile = 0;
    for (int round = 0; round < 10; ++round) {
      bool finished = false;
      out = Paint(transform, &finished);
      if (finished) return meanwhile;
      ++meanwhile;
      if (!drawn.wait(60000)) break;
    }
    ADD_FAILURE() << "no finished map";
    return meanwhile;
  }

  static int DifferingPixels(const QImage& a, const QImage& b) {
    int differing = 0;
    for (int y = 0; y < a.height(); ++y) {
      for (int x = 0; x < a.width(); ++x) differing += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
    }
    return differing;
  }
};

TEST_F(MapDrawAsideDoc, TheFinishedMapHasThePixelsOfTheMapComposedAtOnce) {
  const QImage empty = PaintAtOnce(ViewTransform());
  std::mt19937 random(5);
  Gen* polygons = Open("polygons.gen", randomlayers::PolygonText(kObjects, random, 30.0));
  ASSERT_NE(polygons, nullptr);
  for (int i = 1; i <= polygons->PolygonRecordCount(); ++i) {
    polygons->Polygon(i).fillCode = i % 9;
    polygons->Polygon(i).fillColour = static_cast<std::uint32_t>(i * 2654435761u) & 0xFFFFFF;
    if (i % 17 == 0) polygons->Polygon(i).state = kStateSelected;
  }
  Gen* points = Open("points.gen", PointText(kObjects, random));
  ASSERT_NE(points, nullptr);
  for (int i = 1; i <= points->PointRecordCount(); ++i) points->Point(i).symbol = 1 + i % 60;
  for (const double zoom : {1.0, 2.5}) {
    SCOPED_TRACE(zoom);
    const QImage atOnce = PaintAtOnce(ViewTransform(zoom));
    EXPECT_GT(DifferingPixels(atOnce, empty), 10000) << "the layers show";
    mapaside::SetEnabled(true);
    Doc().SetLayerImageStale();
    QImage aside;
    EXPECT_EQ(PaintUntilFinished(ViewTransform(zoom), aside), 1);
    EXPECT_EQ(DifferingPixels(aside, atOnce), 0);
    EXPECT_FALSE(Doc().Composition().IsDrawingAside());
  }
}

TEST_F(MapDrawAsideDoc, SmallLayersAndPartsOfTheViewAreDrawnAtOnce) {
  std::mt19937 random(5);
  ASSERT_NE(Open("points.gen", PointText(UserLayerManager::kMinAsideObjects - 1, random)), nullptr);
  mapaside::SetEnabled(true);
  Doc().SetLayerImageStale();
  bool finished = false;
  Paint(ViewTransform(), &finished);
  EXPECT_TRUE(finished);
  ASSERT_NE(Open("more.gen", PointText(UserLayerManager::kMinAsideObjects, random)), nullptr);
  Doc().SetLayerImageStale();
  QImage image(kWidth, kHeight, QImage::Format_RGB32);
  {
    platform::Dc dc(&image);
    EXPECT_TRUE(Doc().Composition().DrawMap(dc, ViewTransform(), kClient, RECT{10, 10, 300, 200}));
  }
  EXPECT_FALSE(Doc().Composition().IsDrawingAside());
  // Nor while a change is handled (a modal dialog or a progress window may paint).
  {
    mapaside::ChangeScope change;
    Paint(ViewTransform(2.0), &finished);
    EXPECT_TRUE(finished);
  }
  Paint(ViewTransform(3.0), &finished);
  EXPECT_FALSE(finished);
  EXPECT_TRUE(Doc().Composition().IsDrawingAside());
}

TEST_F(MapDrawAsideDoc, ANewerViewSupersedesTheDrawInFlight) {
  std::mt19937 random(5);
  ASSERT_NE(Open("points.gen", PointText(4 * kObjects, random)), nullptr);
  mapaside::SetEnabled(true);
  // Steps of the wheel faster than the draws: each paint asks for its view.
  bool finished = true;
  for (const double zoom : {1.0, 1.5, 2.0, 3.0}) {
    Paint(ViewTransform(zoom), &finished);
    EXPECT_FALSE(finished);
  }
  QImage aside;
  PaintUntilFinished(ViewTransform(3.0), aside);
  EXPECT_EQ(DifferingPixels(aside, PaintAtOnce(ViewTransform(3.0))), 0);
  // The results of the overtaken views came back and were not taken.
  QCoreApplication::processEvents();
  bool current = false;
  Paint(ViewTransform(3.0), &current);
  EXPECT_TRUE(current);
}

TEST_F(MapDrawAsideDoc, AChangeStopsTheDrawFirstAndItsResultIsNotTaken) {
  std::mt19937 random(5);
  Gen* layer = Open("points.gen", PointText(4 * kObjects, random));
  ASSERT_NE(layer, nullptr);
  mapaside::SetEnabled(true);
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    bool finished = true;
    Paint(ViewTransform(1.0 + round), &finished);
    ASSERT_FALSE(finished);
    ASSERT_TRUE(Doc().Composition().IsDrawingAside());
    {
      // As a press is handled: the draw stops before the layer changes under it.
      mapaside::ChangeScope change;
      EXPECT_FALSE(Doc().Composition().IsDrawingAside());
      for (int i = 1; i <= layer->PointRecordCount(); ++i) {
        layer->Point(i).colour = static_cast<std::uint32_t>(0x102030 * (round + 1) + i) & 0xFFFFFF;
        layer->Point(i).symbol = 1 + (i + round) % 40;
      }
      // Even a change that forgets to say so does not get the older map taken.
    }
    QImage aside;
    EXPECT_GE(PaintUntilFinished(ViewTransform(1.0 + round), aside), 1);
    EXPECT_EQ(DifferingPixels(aside, PaintAtOnce(ViewTransform(1.0 + round))), 0);
  }
}

TEST_F(MapDrawAsideDoc, TheViewPaintsAgainWhenTheMapIsFinished) {
  std::mt19937 random(5);
  ASSERT_NE(Open("points.gen", PointText(kObjects, random)), nullptr);
  mapaside::SetEnabled(true);
  CKivView* view = app_->View();
  ASSERT_NE(view, nullptr);
  app_->Frame()->show();
  QCoreApplication::processEvents();
  const int before = view->WholeMapPaints();
  view->RedrawAll();
  // The view's own paints: one shows the backgrounds meanwhile, the next the finished map.
  QElapsedTimer clock;
  clock.start();
  while (view->WholeMapPaints() == before && clock.elapsed() < 60000) {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    std::this_thread::sleep_for(2ms);
  }
  EXPECT_GT(view->WholeMapPaints(), before);
  EXPECT_FALSE(Doc().Composition().IsDrawingAside());
  const RECT client = view->LogicalClientRect();
  const std::optional<VcTransform> transform = view->GetTransform();
  ASSERT_TRUE(transform.has_value());
  EXPECT_NE(Doc().Composition().CurrentLayerImage(*transform, client), nullptr);
}

}  // namespace
