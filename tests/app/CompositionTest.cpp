/*
 * Paints a document's map into a small QImage and checks when layers are drawn again, in which
 * order, and which pixels result. Every CountedLayer has a CountingDrawer that logs what it was
 * given and blackens the layer's extent. Tests set the stale flags on the document, call Paint,
 * and then read the log, the composition counters and the image. The caches live in the document
 * and survive from one Paint to the next within a test, so the order of the paints is part of each
 * case.
 */
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include <memory>
#include <string>
#include <vector>

#include "layers/BackgroundListManager.h"
#include "app/document/CKivDoc.h"
#include "app/document/UserLayerManager.h"
#include "draw/KivDraw.h"
#include "layers/GenRecords.h"
#include "layers/KivData.h"
#include "platform/Dc.h"

namespace {

// What a counting drawer saw at one draw.
struct DrawCall {
  std::string name;
  RECT printRect;
  FRECT viewExtent;
  int brushOriginX;
  int brushOriginY;
  bool noOffset;
};

// A drawer that records its draws and paints a black square over its layer's extent, so
// that the composed image shows what was drawn where.
class CountingDrawer : public KivDraw {
 public:
  CountingDrawer(KivData* layer, std::string name, std::vector<DrawCall>* log)
      : KivDraw(layer), name_(std::move(name)), log_(log) {}
  void Draw() override {
    // Logged before the surface is looked at, so a draw without a surface counts as well.
    log_->push_back({name_, PrintRect(), ViewExtent(), BrushOriginX(), BrushOriginY(),
                     NoPrintOffset()});
    // With MakeTransform, the extent {2, 3, 4, 5} becomes left 20, right 40, top 100 - 5 * 10 = 50
    // and bottom 100 - 3 * 10 = 70.
    RECT r = WorldRectToDrawing(layer_->Extent());
    if (Surface() != nullptr) Surface()->FillRect(r.left, r.top, r.right, r.bottom, 0);
  }
  void RedrawAfterEdit(QWidget*) override {}

 private:
  std::string name_;
  std::vector<DrawCall>* log_;
};

class CountedLayer : public KivData {
 public:
  CountedLayer(int dataKind, int geometryKind, const std::string& name, std::vector<DrawCall>* log,
               const FRECT& extent = {}) {
    SetDataKind(dataKind);
    SetGeometryKind(geometryKind);
    SetExtent(extent);
    // The layer takes over the drawer, which keeps a plain pointer back to it, so the layer has to
    // stay at its address.
    SetDrawer(std::make_unique<CountingDrawer>(this, name, log));
  }
};

// 10 pixels per degree; world (0, 0) at pixel (0, 100).
VcTransform MakeTransform(double offsetX = 0.0) {
  VcTransform t;
  t.scaleX = 10.0;
  t.scaleY = 10.0;
  t.offsetX = offsetX;
  // Pixel rows grow downwards while latitude grows upwards: row 0 is latitude 10 and row 100 is
  // latitude 0.
  t.offsetY = 100.0;
  t.scaleDenominator = 1e6;
  return t;
}

class Composition : public ::testing::Test {
 protected:
  // Red marks pixels that no paint has reached, since the map's background is white and the layers
  // are black.
  Composition() : target_(200, 100, QImage::Format_RGB32) { target_.fill(Qt::red); }

  KivData* AddUser(const std::string& name, int geometryKind, const FRECT& extent = {}) {
    doc_.Users().Layers().push_back(
        std::make_unique<CountedLayer>(1, geometryKind, name, &log_, extent));
    // The document owns the layer; the returned pointer is only borrowed.
    return doc_.Users().Layers().back().get();
  }
  KivData* AddBackground(const std::string& name, int dataKind, int geometryKind) {
    // The same list takes the layer whatever dataKind is, so the DXF layer sits beside the
    // shapefile ones.
    LayerList& list = *BackgroundListOf(doc_, kDataKindShpBackgroundGeographic);
    list.push_back(std::make_unique<CountedLayer>(dataKind, geometryKind, name, &log_));
    // The order entry points to the layer just added to the list and does not own it.
    doc_.VectorOrder().push_back({0, list.back().get()});
    return list.back().get();
  }
  void Paint(const VcTransform& t, const RECT& client, const RECT& update) {
    // A new device context for each paint: only the document's caches carry over to the next one.
    platform::Dc dc(&target_);
    doc_.Composition().DrawMap(dc, t, client, update);
  }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const DrawCall& c : log_) names.push_back(c.name);
    return names;
  }

  CKivDoc doc_{nullptr};
  std::vector<DrawCall> log_;
  QImage target_;
};

constexpr RECT kClient{0, 0, 200, 100};

TEST_F(Composition, CachesAreRebuiltOnlyWhenSomethingChanged) {
  AddUser("user", 2);
  struct Step {
    const char* what;
    VcTransform transform;
    RECT client;
    RECT update;
    bool layersStale;
    bool rasterStale;
    int layerCompositions;  // added by this paint
    int rasterCompositions;
    int userDraws;
  };
  // The steps build on each other, each starting from the caches the one before left. The resize
  // keeps the pan's offset of 30, so only the size differs. An edit composes the layers alone (1,
  // 0), but a background change composes both (1, 1).
  const Step steps[] = {
      {"first paint", MakeTransform(), kClient, kClient, false, false, 1, 1, 1},
      {"repaint, nothing changed", MakeTransform(), kClient, kClient, false, false, 0, 0, 0},
      {"partial repaint, nothing changed", MakeTransform(), kClient, {10, 10, 50, 40}, false,
       false, 0, 0, 0},
      {"an edit: layers stale", MakeTransform(), kClient, kClient, true, false, 1, 0, 1},
      {"a background change", MakeTransform(), kClient, kClient, false, true, 1, 1, 1},
      {"a pan moves the offsets", MakeTransform(30.0), kClient, kClient, false, false, 1, 1, 1},
      {"a resize", MakeTransform(30.0), {0, 0, 150, 100}, {0, 0, 150, 100}, false, false, 1, 1,
       1},
      {"a scroll moves the client rectangle", MakeTransform(30.0), {5, 0, 155, 100},
       {5, 0, 155, 100}, false, false, 1, 1, 1},
  };
  for (const Step& s : steps) {
    // Both flags are set on every step, so where they are false a new composition can only come
    // from a missing image, the transform or the client rectangle.
    doc_.SetLayerImageStale(s.layersStale);
    doc_.SetRasterImageStale(s.rasterStale);
    // The counters run on through all the steps, so the counts from before the paint are
    // subtracted.
    const MapComposition::CompositionCounts before = doc_.Composition().Counts();
    log_.clear();
    Paint(s.transform, s.client, s.update);
    EXPECT_EQ(doc_.Composition().Counts().layerCompositions - before.layerCompositions, s.layerCompositions)
        << s.what;
    EXPECT_EQ(doc_.Composition().Counts().rasterCompositions - before.rasterCompositions,
              s.rasterCompositions)
        << s.what;
    // There is one user layer, so each layer composition adds exactly one draw.
    EXPECT_EQ(static_cast<int>(log_.size()), s.userDraws) << s.what;
    EXPECT_FALSE(doc_.Composition().IsLayerImageStale()) << s.what;
    EXPECT_FALSE(doc_.Composition().IsRasterImageStale()) << s.what;
  }
}

TEST_F(Composition, APartialCompositionServesNoLaterPaint) {
  AddUser("user", 2);
  // Fills both caches for the whole window, so that the later paints start from a known state.
  Paint(MakeTransform(), kClient, kClient);
  doc_.SetLayerImageStale();
  const RECT part{20, 30, 60, 70};
  log_.clear();
  Paint(MakeTransform(), kClient, part);
  ASSERT_EQ(log_.size(), 1u);
  EXPECT_EQ(log_[0].printRect, part) << "the print offset is the update rectangle's corner";
  // The partial image starts at window pixel (20, 30), so the hatch origin moves by (-20, -30) to
  // stay where it was in the window.
  EXPECT_EQ(log_[0].brushOriginX, -20) << "hatches stay anchored to the client area";
  EXPECT_EQ(log_[0].brushOriginY, -30);
  // Left 20 / 10 = 2 and right 60 / 10 = 6; bottom (100 - 70) / 10 = 3 and top (100 - 30) / 10 =
  // 7.
  EXPECT_EQ(log_[0].viewExtent, (FRECT{2.0, 3.0, 6.0, 7.0})) << "the update rectangle in degrees";
  EXPECT_EQ(doc_.Composition().Counts().rasterCompositions, 1) << "the rasters come from their cache";

  log_.clear();
  // The test marks nothing stale here: the layers are composed again only because the last image
  // covered too little.
  Paint(MakeTransform(), kClient, kClient);
  EXPECT_EQ(log_.size(), 1u) << "the partial image cannot serve the whole window";
  log_.clear();
  Paint(MakeTransform(), kClient, part);
  EXPECT_EQ(log_.size(), 0u) << "the whole-window image serves a part of it";
}

TEST_F(Composition, ThePassesRunInTheirOrder) {
  // The vector order lists the backgrounds in an order that differs from the passes.
  AddBackground("background points", 15, kKindPoint);
  AddBackground("background lines", 15, kKindLine);
  AddBackground("background polygons", 15, kKindPolygon);
  AddBackground("DXF", 19, kKindLine);  // figures in the line pass, texts in the name pass
  AddUser("user first", kKindPoint);
  // This layer stands between the two user layers, but its drawer must not run: the expected names
  // leave it out.
  doc_.Users().Layers().push_back(std::make_unique<CountedLayer>(30, 0, "group", &log_));
  AddUser("user last", kKindPolygon);
  Paint(MakeTransform(), kClient, kClient);
  const std::vector<std::string> expected = {"background polygons", "background lines", "DXF",
                                             "background points", "DXF", "user first", "user last"};
  EXPECT_EQ(Names(), expected)
      << "areas, lines, points of the backgrounds (a DXF drawing in the last two), then the user "
         "layers in list order";
}

TEST_F(Composition, TheComposedImageIsCopiedToTheUpdateRectangle) {
  AddUser("user", kKindPolygon, {2.0, 3.0, 4.0, 5.0});  // pixels (20, 50)-(40, 70)
  const RECT part{10, 40, 60, 80};
  // No image exists yet, so the composition covers only the update rectangle. Window pixel (25,
  // 55) is then pixel (15, 15) of that image, and the copy has to allow for the shift.
  Paint(MakeTransform(), kClient, part);
  EXPECT_EQ(target_.pixelColor(25, 55), QColor(Qt::black)) << "the layer";
  EXPECT_EQ(target_.pixelColor(15, 45), QColor(Qt::white)) << "the map's background";
  EXPECT_EQ(target_.pixelColor(5, 45), QColor(Qt::red)) << "outside the update rectangle";

  // A whole-window composition, then a partial paint copied from it.
  doc_.SetLayerImageStale();
  Paint(MakeTransform(), kClient, kClient);
  // Wiped to red so that the pixels checked next can only come from the last paint.
  target_.fill(Qt::red);
  Paint(MakeTransform(), kClient, part);
  EXPECT_EQ(target_.pixelColor(25, 55), QColor(Qt::black)) << "from the cached image";
  // Right and bottom are exclusive: (59, 79) is the last pixel inside {10, 40, 60, 80}, and (60,
  // 80) is already outside.
  EXPECT_EQ(target_.pixelColor(59, 79), QColor(Qt::white));
  EXPECT_EQ(target_.pixelColor(60, 80), QColor(Qt::red)) << "the copy stays inside the update";
}

TEST_F(Composition, PrintingDrawsStraightAndLeavesTheLayersStale) {
  AddUser("user", kKindLine);
  // A screen paint first, so that a current image exists and its stale flag is clear before the
  // printing starts.
  Paint(MakeTransform(), kClient, kClient);
  for (int mode : {kOutputPrint, kOutputPrintPage}) {
    VcTransform t = MakeTransform();
    t.outputMode = mode;
    t.dpi = 600;
    // Origins other than zero show that the page's own hatch origin is kept and only shifted by
    // the band's corner: x stays 7, y becomes 9 - 40 = -31.
    t.brushOriginX = 7;
    t.brushOriginY = 9;
    log_.clear();
    const int compositions = doc_.Composition().Counts().layerCompositions;
    const RECT page{0, 0, 200, 100};
    const RECT band{0, 40, 200, 100};
    Paint(t, page, band);
    ASSERT_EQ(log_.size(), 1u) << mode;
    EXPECT_EQ(doc_.Composition().Counts().layerCompositions, compositions) << "no cached image for print";
    EXPECT_TRUE(doc_.Composition().IsLayerImageStale()) << "the next screen paint composes again";
    EXPECT_EQ(log_[0].noOffset, mode == kOutputPrintPage) << "image output keeps page units";
    EXPECT_EQ(log_[0].brushOriginX, 7) << mode;
    EXPECT_EQ(log_[0].brushOriginY, 9 - 40) << mode;
    // The printer width of line width 9 at 600 dpi: trunc(9 * 600 / 109) = 49 pixels.
    EXPECT_DOUBLE_EQ(log_[0].viewExtent.xmin, -4.9) << "widened for thick lines";
    // The top edge is row 40 - 49 = -9, which gives latitude 10.9; without the widening it would
    // be 6.
    EXPECT_DOUBLE_EQ(log_[0].viewExtent.ymax, (100.0 - (40 - 49)) / 10.0);
  }
}

}  // namespace
