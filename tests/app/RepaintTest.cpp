/*
 * Checks how much of the map view is painted again after a change, and what the paint then shows.
 * The first tests need no window: they feed a fixed coordinate mapping, or a layer with a stub
 * drawer, to the functions that choose between a rectangle, squares around points and the whole
 * view. The later ones start the application on a temporary settings file, record the paint
 * regions reaching the viewport and compare them with the same rectangle arithmetic. They also
 * follow the stale marks of the composed images, which an edit sets and the next paint clears, so
 * the order of edit, check and paint matters.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPaintEvent>
#include <QRegion>

#include <filesystem>
#include <memory>
#include <vector>

#include "app/CKivApp.h"
#include "app/document/CKivDoc.h"
#include "app/view/CKivView.h"
#include "app/CMainFrame.h"
#include "app/document/UserLayerManager.h"
#include "common/DataKinds.h"
#include "common/MercatorDisplay.h"
#include "draw/KivDraw.h"
#include "layers/Gen.h"
#include "platform/Dc.h"
#include "platform/Settings.h"
#include "tests/support/TestSupport.h"

namespace {

// 10 pixels per world unit; world (0, 0) at pixel (0, 100).
VcCoord MakeCoord() {
  VcCoord c;
  // World y grows upwards and pixel y downwards, so a pixel row is 100 - 10 * y: world y 2 to 4
  // becomes rows 80 to 60.
  c.SetScaleOffset(10, 10, 0, 100);
  return c;
}

// The label field holds four separate margins, not a rectangle. In the third case the box is first
// grown by 12 to (-2, 48)-(42, 92), then by 1, 2, 20 and 10 on the left, top, right and bottom,
// giving (-3, 46)-(62, 102).
TEST(Repaint, RectanglesGrowByTheirMargins) {
  struct Case {
    FRECT world;
    int margin;
    RECT labels;
    RECT expected;
    const char* why;
  } const cases[] = {
      // {1, 2, 3, 4} lies at pixels (10, 60)-(30, 80).
      {{1, 2, 3, 4}, CKivView::kLayerRepaintMargin, {}, {-2, 48, 42, 92}, "a layer edit: 12 px"},
      {{1, 2, 3, 4}, CKivView::kBackgroundRepaintMargin, {}, {7, 57, 33, 83},
       "a background change: 3 px"},
      {{1, 2, 3, 4}, CKivView::kLayerRepaintMargin, {1, 2, 20, 10}, {-3, 46, 62, 102},
       "then the label margins, side by side"},
      {{5, 5, 5, 5}, CKivView::kLayerRepaintMargin, {}, {38, 38, 62, 62},
       "a point: a square of 24 px"},
      {{1, 2, 3, 4}, 0, {}, {10, 60, 30, 80}, "no margin: the box itself"},
  };
  const VcCoord coord = MakeCoord();
  for (const Case& c : cases) {
    EXPECT_EQ(CKivView::WorldRectToRepaint(coord, c.world, c.margin, c.labels), c.expected)
        << c.why;
  }
}

// The limit is inclusive: 100 points still give one square each, while 101 make the function
// return false, which tells the caller to repaint the whole view.
TEST(Repaint, SquaresAroundAtMostAHundredPoints) {
  const VcCoord coord = MakeCoord();
  struct Case {
    int count;
    bool squares;
    const char* why;
  } const cases[] = {
      {0, true, "nothing to repaint"},
      {1, true, "one square"},
      {100, true, "100 squares"},
      {101, false, "the whole view above 100 points"},
  };
  for (const Case& c : cases) {
    std::vector<FPOINT> points;
    for (int i = 0; i < c.count; ++i) points.push_back({i * 3.0, 5.0});
    std::vector<RECT> out;
    EXPECT_EQ(CKivView::SquaresAroundPoints(coord, points, 4, -2, out), c.squares) << c.why;
    // After a refusal the content of out is left unchecked, as the caller has no use for it.
    if (!c.squares) continue;
    ASSERT_EQ(static_cast<int>(out.size()), c.count) << c.why;
    for (int i = 0; i < c.count; ++i) {
      // Point i lies at pixel (30 i, 50), moved by (4, -2); 8 px either side.
      const RECT expected{30 * i + 4 - 8, 48 - 8, 30 * i + 4 + 8, 48 + 8};
      EXPECT_EQ(out[static_cast<std::size_t>(i)], expected) << c.why << " " << i;
    }
  }
}

// Paints nothing; it exists so that a case can choose the answer about vector marks, the one thing
// that separates the two point layer cases.
class PlainDrawer : public KivDraw {
 public:
  PlainDrawer(KivData* layer, bool vectorMarks) : KivDraw(layer), vectorMarks_(vectorMarks) {}
  void Draw() override {}
  bool HasVectorMarks() const override { return vectorMarks_; }

 private:
  bool vectorMarks_;
};

TEST(Repaint, LayersThatAreRepaintedWhole) {
  struct Case {
    int geometryKind;
    int layout;
    bool vectorMarks;
    void (*edit)(DrawSetting&);
    bool whole;
    const char* why;
  } const cases[] = {
      {kKindLine, 0, false, [](DrawSetting&) {}, false, "a line layer"},
      {kKindPoint, 0, false, [](DrawSetting&) {}, false, "points with bitmap marks"},
      {kKindPoint, 0, true, [](DrawSetting&) {}, true, "points with vector marks"},
      {kKindText, 0, false, [](DrawSetting&) {}, true, "texts reach anywhere"},
      {kKindPolygon, 2, false, [](DrawSetting&) {}, true, "attribute layout 2"},
      {kKindPolygon, 3, false, [](DrawSetting&) {}, true, "attribute layout 3"},
      {kKindPolygon, 1, false, [](DrawSetting&) {}, false, "attribute layout 1"},
      {kKindLine, 0, false, [](DrawSetting& s) { s.thematicFlags = DrawSetting::kGraphsShown; },
       true, "graphs"},
      {kKindLine, 0, false, [](DrawSetting& s) { s.thematicFlags = DrawSetting::kClassesShown; },
       true, "colour classes"},
      {kKindLine, 0, false,
       [](DrawSetting& s) {
         // The label bit is added to the layer's other line flags. Labels alone do not force a
         // whole repaint: the next case sets the same bit with an attribute item as source and
         // expects false.
         s.lineFlags |= DrawSetting::kLabelBit;
         s.lineLabelSource = DrawSetting::kExpressionSource;
       },
       true, "labels from an expression"},
      {kKindLine, 0, false,
       [](DrawSetting& s) {
         s.lineFlags |= DrawSetting::kLabelBit;
         s.lineLabelSource = 1;
       },
       false, "labels from an attribute item"},
  };
  for (const Case& c : cases) {
    Gen layer;
    layer.SetGeometryKind(c.geometryKind);
    layer.SetAttributeLayout(c.layout);
    layer.SetDrawer(std::make_unique<PlainDrawer>(&layer, c.vectorMarks));
    // The settings are edited in a copy, so they take effect only once they are set back.
    DrawSetting s = layer.GetDrawSettings();
    c.edit(s);
    layer.SetDrawSettings(s);
    EXPECT_EQ(layer.NeedsFullRedraw(), c.whole) << c.why;
    // The view's static function must give the same answer as the layer's own method.
    EXPECT_EQ(CKivView::NeedsFullRedraw(layer), c.whole) << c.why;
  }
}

// The view of a started application, and the regions its paints covered.
class ViewRepaint : public ::testing::Test {
 protected:
  class PaintSpy : public QObject {
   public:
    bool eventFilter(QObject*, QEvent* event) override {
      if (event->type() == QEvent::Paint) regions.push_back(static_cast<QPaintEvent*>(event)->region());
      // Returning false passes the event on, so the viewport still paints while its region is
      // recorded.
      return false;
    }
    std::vector<QRegion> regions;
  };

  void SetUp() override {
    previous_ = platform::Settings::Instance().FilePath();
    // The temporary file must be in place before the projection setting is written and the
    // application starts, so that the test neither reads nor changes the user's settings.
    platform::Settings::UseFile(dir_ / "VandrelokDesk.ini");
    mercator_ = MercatorDisplayFlag();
    platform::Settings::Instance().SetInt("Config", "projMerca", 0);
    app_ = std::make_unique<CKivApp>();
    ASSERT_TRUE(app_->InitInstance());
    app_->Frame()->resize(900, 700);
    app_->Frame()->show();
    QApplication::processEvents();
    view_ = app_->View();
    view_->viewport()->installEventFilter(&spy_);
    Settle();
  }
  void TearDown() override {
    // The view is still null when InitInstance failed in SetUp, because the assertion leaves
    // before view_ is set.
    if (view_ != nullptr) view_->viewport()->removeEventFilter(&spy_);
    app_->ExitInstance();
    app_.reset();
    platform::Settings::UseFile(previous_);
    SetMercatorDisplayFlag(mercator_);
  }
  // Lets pending paints run and forgets them, so that a test starts with an empty record.
  void Settle() {
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    spy_.regions.clear();
  }
  // Runs the pending paints and returns their union. The record is emptied as well, so each call
  // covers only what was painted since the one before.
  QRegion Painted() {
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    QRegion all;
    for (const QRegion& r : spy_.regions) all += r;
    spy_.regions.clear();
    return all;
  }
  // A world rectangle's logical rectangle as the view's client sees it.
  QRect ClientRect(const RECT& logical) const {
    // Logical coordinates are made relative to the client's top left corner, then clipped, since a
    // paint region cannot reach outside the viewport.
    const RECT c = view_->LogicalClientRect();
    return QRect(logical.left - c.left, logical.top - c.top, logical.right - logical.left,
                 logical.bottom - logical.top) &
           view_->viewport()->rect();
  }

  testsupport::TempDir dir_;
  std::filesystem::path previous_;
  bool mercator_ = true;
  std::unique_ptr<CKivApp> app_;
  CKivView* view_ = nullptr;
  PaintSpy spy_;
};

TEST_F(ViewRepaint, EditsRepaintTheirRectanglesAndMarkTheRightImageStale) {
  ASSERT_TRUE(view_->GetTransform().has_value());
  FRECT e;
  view_->GetViewExtent(e);
  const FPOINT mid{(e.xmin + e.xmax) / 2, (e.ymin + e.ymax) / 2};
  const FRECT box{mid.x, mid.y, mid.x + (e.xmax - e.xmin) / 20, mid.y + (e.ymax - e.ymin) / 20};
  CKivDoc* doc = app_->Document();
  VcCoord coord;
  coord.SetTransform(*view_->GetTransform());

  // Both marks are cleared first, so that the checks below show which image this one call marks.
  // They come before Painted(), because the paint composes the layer image again and clears its
  // mark.
  doc->SetLayerImageStale(false);
  doc->SetRasterImageStale(false);
  view_->RedrawLayersInRect(box);
  EXPECT_TRUE(doc->Composition().IsLayerImageStale());
  EXPECT_FALSE(doc->Composition().IsRasterImageStale());
  QRegion painted = Painted();
  if (painted.isEmpty()) GTEST_SKIP() << "the platform delivers no paints";
  EXPECT_EQ(painted.boundingRect(),
            ClientRect(CKivView::WorldRectToRepaint(coord, box, CKivView::kLayerRepaintMargin)));
  EXPECT_FALSE(doc->Composition().IsLayerImageStale()) << "the paint composed again";

  view_->RedrawBackgroundInRect(box);
  EXPECT_TRUE(doc->Composition().IsRasterImageStale());
  EXPECT_EQ(Painted().boundingRect(),
            ClientRect(CKivView::WorldRectToRepaint(coord, box, CKivView::kBackgroundRepaintMargin)));

  // The 101 points coincide, so one small square would cover them; the whole view is repainted
  // because of their number, not their spread.
  std::vector<FPOINT> many(101, mid);
  view_->RepaintAroundPoints(many, 0, 0);
  EXPECT_EQ(Painted().boundingRect(), view_->viewport()->rect()) << "101 points: the whole view";
  view_->RepaintAroundPoints({mid}, 0, 0);
  EXPECT_EQ(Painted().boundingRect().width(), 2 * CKivView::kPointSquareHalfSize);
}

// Two user layers over one box: the lower one draws black, its selection magenta; the upper
// one draws green over all of it.
class StackedLayer : public KivData {
 public:
  class Drawer : public KivDraw {
   public:
    Drawer(KivData* layer, DrawerHost* host, QRgb normal, QRgb selected)
        : KivDraw(layer, host), normal_(normal), selected_(selected) {}
    void Draw() override {
      if (Surface() == nullptr) return;
      const RECT r = WorldRectToDrawing(layer_->Extent());
      // Ordinary paints draw the layer's look; the quick redraw only its selection.
      const int pass = NoOffsetState();
      // Zero stands for "draw nothing" in passes other than the ordinary and the selected one.
      // Black is still drawn, because qRgb sets the alpha byte and so never returns 0.
      const QRgb colour = pass == kStateSelected ? selected_ : pass == 0 ? normal_ : 0;
      if (pass == kStateMarked || colour == 0) return;
      Surface()->FillRect(r.left, r.top, r.right, r.bottom,
                          platform::Rgb(qRed(colour), qGreen(colour), qBlue(colour)));
    }

   private:
    QRgb normal_;
    QRgb selected_;
  };
  StackedLayer(const FRECT& extent, DrawerHost* host, QRgb normal, QRgb selected) {
    SetDataKind(kDataKindGen);
    SetGeometryKind(kKindPolygon);
    SetExtent(extent);
    SetDrawer(std::make_unique<Drawer>(this, host, normal, selected));
  }
};

TEST_F(ViewRepaint, AQuickRedrawUnderAnUpperLayerIsShownOnceThenTheLayersStackAgain) {
  FRECT e;
  view_->GetViewExtent(e);
  const FPOINT mid{(e.xmin + e.xmax) / 2, (e.ymin + e.ymax) / 2};
  const FRECT box{mid.x - (e.xmax - e.xmin) / 10, mid.y - (e.ymax - e.ymin) / 10,
                  mid.x + (e.xmax - e.xmin) / 10, mid.y + (e.ymax - e.ymin) / 10};
  CKivDoc* doc = app_->Document();
  const QRgb black = qRgb(0, 0, 0), green = qRgb(0, 255, 0), magenta = qRgb(255, 0, 255);
  doc->Users().Layers().push_back(std::make_unique<StackedLayer>(box, view_, black, magenta));
  // The raw pointer stays valid when the vector grows, as only the owning unique_ptr is moved.
  KivData* lower = doc->Users().Layers().back().get();
  // The upper layer is green in both states, so a magenta pixel can come only from the lower
  // layer's selection.
  doc->Users().Layers().push_back(std::make_unique<StackedLayer>(box, view_, green, green));
  doc->Users().SetEditLayer(lower);
  view_->RedrawAll();
  const QPoint centre = view_->viewport()->rect().center();
  // Each call grabs the viewport and thereby paints it, so the number of calls matters: after the
  // quick redraw the first shows the patched image and the second a fresh composition.
  auto shown = [&] { return view_->viewport()->grab().toImage().pixel(centre); };
  ASSERT_EQ(shown(), green) << "the upper layer covers the lower one";

  KivDrawOf(*lower)->RedrawAfterEdit(nullptr);
  EXPECT_EQ(shown(), magenta) << "the quick redraw shows the selection at once";
  EXPECT_TRUE(doc->Composition().IsLayerImageStale()) << "and the patched image is not kept";
  EXPECT_EQ(shown(), green) << "the next composition stacks the layers in their order";
  doc->Users().CloseAll();
}

TEST_F(ViewRepaint, PrintRangeShade) {
  // A 4 x 2 map image: left half inside the range, right half outside.
  VcTransform t;
  // With scale 1 and no offset a pixel is one world unit and row y is world -y, which is why the
  // range below has negative y values.
  t.scaleX = 1;
  t.scaleY = 1;
  t.offsetX = 0;
  t.offsetY = 0;
  QImage image(8, 6, QImage::Format_RGB32);
  image.fill(QColor(200, 100, 40));
  view_->PrintRange().SetPrintRange(true, {0.0, -6.0, 4.0, 0.0});  // pixels (0, 0)-(4, 6)
  EXPECT_TRUE(app_->Document()->Composition().IsPrintShadeStale());
  view_->PrintRange().DrawPrintRangeShade(image, t, {0, 0, 8, 6});
  // Outside: 0x40 + (c - 0x40) * 192 / 255, within the rounding of the blend.
  auto shaded = [](int c) { return 64 + (c - 64) * 192.0 / 255.0; };
  // Column 6 lies right of the range, which ends before column 4. The expected values are about
  // 166.4 for 200, 91.1 for 100 and 45.9 for 40: the blend pulls towards 64, so a darker channel
  // gets lighter.
  const QColor outside = image.pixelColor(6, 3);
  EXPECT_NEAR(outside.red(), shaded(200), 1.0);
  EXPECT_NEAR(outside.green(), shaded(100), 1.0);
  EXPECT_NEAR(outside.blue(), shaded(40), 1.0);
  EXPECT_EQ(image.pixelColor(2, 3), QColor(200, 100, 40)) << "inside keeps its brightness";
  EXPECT_EQ(image.pixelColor(0, 0), QColor(255, 128, 0)) << "a 1-pixel orange frame";
  // The right and bottom edges are exclusive, so the frame's last corner is pixel (3, 5), not (4,
  // 6).
  EXPECT_EQ(image.pixelColor(3, 5), QColor(255, 128, 0));
}

}  // namespace
