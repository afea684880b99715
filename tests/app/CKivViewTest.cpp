/*
 * Checks the map view: its extents and their history, zooming, scrolling, the coordinate marker
 * and painting. Many tests start the whole program through the fixture, which stores the
 * projection setting before the application is created, and then drive the view directly or
 * through the frame's command router. Where a test needs a state that a full start has already
 * passed, or only the document's extents, it builds the objects by hand. Positions are compared
 * with tolerances tied to the pixel size, because an extent is fitted to the window.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QImage>
#include <QCheckBox>
#include <QLineEdit>
#include <QScrollBar>

#include <filesystem>

#include "layers/BackgroundListManager.h"
#include "app/CKivApp.h"
#include "app/document/CKivDoc.h"
#include "app/view/CKivView.h"
#include "app/CMainFrame.h"
#include "app/document/UserLayerManager.h"
#include "app/commands/ViewScaleCommands.h"
#include "common/MercatorDisplay.h"
#include "common/WebMercator.h"
#include "draw/KivDraw.h"
#include "draw/controls/ui/CCoordDlg.h"
#include "platform/Settings.h"
#include "tests/app/StartedAppTest.h"
#include "tests/app/ViewPixels.h"
#include "tests/support/ModalDialogs.h"
#include "tests/support/TestSupport.h"

namespace {

using platform::Settings;

// The extent of the built-in coastline map, in degrees: that of its source, measured to the
// millionth of a degree the map keeps (Yonaguni to Minami-Torishima, the south of Hateruma
// to the north of Benten-jima).
constexpr FRECT kCoastline{122.938162, 24.039089, 153.985606, 45.520413};

// app_ and started_ come from the base fixture. A test that calls Start twice must shut the first
// program down in between.
class ViewTest : public StartedAppTest {
 protected:
  CKivView& Start(bool mercator, bool resize = true) {
    // Stored before InitInstance, so that the start already finds the projection the test wants.
    Settings::Instance().SetInt("Config", "projMerca", mercator ? 1 : 0);
    app_ = std::make_unique<CKivApp>();
    started_ = app_->InitInstance();
    EXPECT_TRUE(started_);
    if (resize) {
      // A resize keeps the map centre, which makes an entry in the history.
      app_->Frame()->resize(900, 700);
      // Delivers the pending resize and layout events, so the view has its final size when the
      // test gets it.
      QApplication::processEvents();
    }
    return *app_->View();
  }
};

TEST_F(ViewTest, WithNothingOpenTheHomeExtentIsTheCoastlineMapWidenedByFivePercent) {
  for (bool mercator : {false, true}) {
    CKivView& view = Start(mercator, false);
    FRECT c = kCoastline;
    // The extent is projected first and widened afterwards, so in Mercator the margin is five
    // percent of the projected width and height, not of the degrees.
    if (mercator) LonLatRectToMercator(kCoastline, c);
    // In degrees the width 31.047444 gives a margin of 1.5523722, so the right edge is expected at
    // 153.985606 + 1.5523722 = 155.5379782.
    const double dx = (c.xmax - c.xmin) * 0.05;
    const double dy = (c.ymax - c.ymin) * 0.05;
    const FRECT home = view.Track()->HomeExtent();
    // Web Mercator coordinates here run to some 17 million, where neighbouring doubles lie
    // billionths apart, so 1e-12 could not be met after projecting and widening.
    const double tolerance = mercator ? 1e-6 : 1e-12;
    EXPECT_NEAR(home.xmin, c.xmin - dx, tolerance) << mercator;
    EXPECT_NEAR(home.ymin, c.ymin - dy, tolerance) << mercator;
    EXPECT_NEAR(home.xmax, c.xmax + dx, tolerance) << mercator;
    EXPECT_NEAR(home.ymax, c.ymax + dy, tolerance) << mercator;
    if (!mercator) {
      EXPECT_NEAR(home.xmin, 121.3857898, 1e-9) << "122.938162 less 5 % of 31.047444";
      EXPECT_NEAR(home.ymax, 46.5944792, 1e-9) << "45.520413 plus 5 % of 21.481324";
    }
    // The full view shows all of it, and start-up leaves no way back to the extents of
    // the default display.
    FRECT shown;
    view.GetViewExtent(shown);
    // One percent of slack leaves room for the rounding of the fit; a view that cut off part of
    // the coastline margin by more than that would fail.
    EXPECT_LE(shown.xmin, home.xmin + (home.xmax - home.xmin) * 0.01) << mercator;
    EXPECT_GE(shown.ymax, home.ymax - (home.ymax - home.ymin) * 0.01) << mercator;
    EXPECT_TRUE(view.Track()->BackHistory().empty());
    // The loop starts another program in the same process, so this one exits and is destroyed
    // first. started_ is cleared to record that the exit has been done.
    app_->ExitInstance();
    started_ = false;
    app_.reset();
  }
}

TEST_F(ViewTest, HistoryCommandsFollowTheHistory) {
  CKivView& view = Start(false);
  CommandRouter& router = app_->Frame()->Router();
  // The resize in Start leaves an entry in the history, which would keep the previous-extent
  // command enabled.
  view.ClearViewHistory();
  EXPECT_FALSE(router.Update(viewcmd::kPreviousExtent).enabled());
  EXPECT_FALSE(router.Update(viewcmd::kNextExtent).enabled());
  EXPECT_FALSE(router.Update(viewcmd::kZoomToEditLayer).enabled()) << "no user layer";
  EXPECT_TRUE(router.Update(viewcmd::kZoomToFullExtent).enabled());

  const FRECT full = view.Track()->CurrentExtent();
  // A change of scale makes the history entry that the commands below step over.
  view.SetScaleDenominator(100000);
  const FRECT zoomed = view.Track()->CurrentExtent();
  EXPECT_TRUE(router.Update(viewcmd::kPreviousExtent).enabled());
  EXPECT_TRUE(router.Execute(viewcmd::kPreviousExtent));
  // Stepping back and forward is compared to within a 500th of the extent's width, not exactly.
  EXPECT_NEAR(view.Track()->CurrentExtent().xmin, full.xmin, (full.xmax - full.xmin) / 500);
  EXPECT_TRUE(router.Update(viewcmd::kNextExtent).enabled());
  EXPECT_TRUE(router.Execute(viewcmd::kNextExtent));
  EXPECT_NEAR(view.Track()->CurrentExtent().xmin, zoomed.xmin, (zoomed.xmax - zoomed.xmin) / 500);
  // After one step back and one forward the history stands at its newest entry again, so there is
  // nothing further to go to.
  EXPECT_FALSE(router.Update(viewcmd::kNextExtent).enabled());

  EXPECT_TRUE(router.Execute(viewcmd::kZoomToFullExtent));
  EXPECT_GT(view.GetScaleDenominator(), 1000000) << "all of Japan";
}

TEST_F(ViewTest, FullViewAfterAZoomWithScrollBarsMatchesTheFirstFullView) {
  CKivView& view = Start(false);
  // Scroll bars take room only in a window that is shown.
  app_->Frame()->show();
  QApplication::processEvents();
  ASSERT_TRUE(view.Track()->ZoomToFullExtent());
  const FRECT full = view.Track()->CurrentExtent();
  // Measured while the bars are hidden. This is the client area that the second full view has to
  // reach again.
  const QSize client(view.ClientWidth(), view.ClientHeight());
  EXPECT_FALSE(view.horizontalScrollBar()->isVisible());
  EXPECT_FALSE(view.verticalScrollBar()->isVisible());

  view.SetScaleDenominator(100000);
  // Without a visible bar the rest of the test would prove nothing: it is the bars that make the
  // client area smaller at the moment the full extent is fitted.
  ASSERT_TRUE(view.horizontalScrollBar()->isVisible() || view.verticalScrollBar()->isVisible())
      << "the zoom shows scroll bars";
  ASSERT_TRUE(view.Track()->ZoomToFullExtent());
  // The fit takes the client area the full view will have, without the bars.
  EXPECT_EQ(QSize(view.ClientWidth(), view.ClientHeight()), client);
  EXPECT_FALSE(view.horizontalScrollBar()->isVisible());
  EXPECT_FALSE(view.verticalScrollBar()->isVisible());
  const FRECT again = view.Track()->CurrentExtent();
  // Map units covered by one pixel. Half of that is the allowance, so the second full view must
  // match the first to the same pixel.
  const double pixel = (full.xmax - full.xmin) / client.width();
  EXPECT_NEAR(again.xmin, full.xmin, pixel / 2);
  EXPECT_NEAR(again.xmax, full.xmax, pixel / 2);
  EXPECT_NEAR(again.ymin, full.ymin, pixel / 2);
  EXPECT_NEAR(again.ymax, full.ymax, pixel / 2);
}

// Move to coordinates: the dialog opens on the centre of the map; the point it accepts
// with the marker box checked becomes the centre at the same scale, and the pin's tip pixel
// lies on it; the clear command takes the pin away; the dialog opens again on the marker
// in the entry form last used. In both display forms.
TEST_F(ViewTest, MoveToCoordinatesCentresThePointAtTheSameScaleAndMarksIt) {
  constexpr int kMove = 32835;
  constexpr int kClear = 32836;
  const QColor tipColour(96, 0, 0);
  // Both numbers are exact in binary (quarter and half), so the marker's point can be compared
  // with EXPECT_EQ further down.
  const FPOINT target{139.25, 35.5};
  for (bool mercator : {false, true}) {
    SCOPED_TRACE(mercator ? "Web Mercator" : "degrees");
    CKivView& view = Start(mercator);
    app_->Frame()->show();
    QApplication::processEvents();
    CommandRouter& router = app_->Frame()->Router();
    view.SetScaleDenominator(200000);
    const double scale = view.GetScaleDenominator();
    FRECT before;
    view.GetViewExtent(before);
    FPOINT centre{(before.xmin + before.xmax) / 2, (before.ymin + before.ymax) / 2};
    // The copy keeps the input apart from the output, so writing the result into centre cannot
    // disturb the values still being read.
    if (mercator) MercatorToLonLat(FPOINT(centre), centre);
    EXPECT_TRUE(router.Update(kMove).enabled());
    EXPECT_FALSE(router.Update(kClear).enabled()) << "no marker yet";

    FPOINT opened{};
    // Set up before the command runs, since opened is read as soon as Execute returns. ASSERT_NE
    // in the lambda leaves only the lambda, not the test.
    testsupport::OnDialog("513", [&](QWidget* w) {
      auto* dialog = qobject_cast<CCoordDlg*>(w);
      ASSERT_NE(dialog, nullptr);
      EXPECT_EQ(dialog->windowTitle().toStdString(), "表示画面移動（座標値指定）");
      // Read before any field is changed, so it holds the point the dialog opened with.
      opened = dialog->GetPoint();
      // Box 1021 selects entry in decimal degrees and is checked before the decimal texts go in.
      // Field 1127 takes the latitude and 1128 the longitude; box 1022 asks for the marker.
      dialog->findChild<QCheckBox*>("1021")->setChecked(true);
      dialog->findChild<QLineEdit*>("1127")->setText("35.5");
      dialog->findChild<QLineEdit*>("1128")->setText("139.25");
      dialog->findChild<QCheckBox*>("1022")->setChecked(true);
      testsupport::Click(w, "1");
    });
    ASSERT_TRUE(router.Execute(kMove));
    // The dialog opened on the centre, to the second of arc it shows.
    EXPECT_NEAR(opened.x, centre.x, 1.0 / 3600);
    EXPECT_NEAR(opened.y, centre.y, 1.0 / 3600);

    EXPECT_NEAR(view.GetScaleDenominator(), scale, scale * 1e-9) << "the scale stays";
    FRECT after;
    view.GetViewExtent(after);
    // The centre is worked out from the extent in the display's own coordinates, so the target has
    // to be projected as well before the two can be compared.
    FPOINT shown{(after.xmin + after.xmax) / 2, (after.ymin + after.ymax) / 2};
    FPOINT world = target;
    if (mercator) LonLatToMercator(FPOINT(world), world);
    EXPECT_NEAR(shown.x, world.x, (after.xmax - after.xmin) / view.ClientWidth()) << "within a pixel";
    EXPECT_NEAR(shown.y, world.y, (after.ymax - after.ymin) / view.ClientHeight());
    EXPECT_TRUE(view.Marker().IsMarkerShown());
    // The marker keeps its point in degrees in both display forms; only the drawing uses projected
    // coordinates.
    EXPECT_EQ(view.Marker().MarkerPoint().x, target.x);
    EXPECT_EQ(view.Marker().MarkerPoint().y, target.y);
    EXPECT_TRUE(router.Update(kClear).enabled());

    // The pin's tip on the point, the map below it.
    const QPoint tip = viewpixels::Pixel(view, world.x, world.y);
    QImage shot = view.viewport()->grab().toImage();
    EXPECT_EQ(shot.pixelColor(tip), tipColour) << tip.x() << "," << tip.y();
    // Pixel rows count downwards, so one row below the tip must already be map, while 20 rows
    // above it lies the body of the pin.
    EXPECT_NE(shot.pixelColor(tip + QPoint(0, 1)), tipColour);
    EXPECT_EQ(shot.pixelColor(tip + QPoint(0, -20)), QColor(224, 32, 32)) << "the pin stands above its tip";

    ASSERT_TRUE(router.Execute(kClear));
    EXPECT_FALSE(view.Marker().IsMarkerShown());
    EXPECT_FALSE(router.Update(kClear).enabled());
    shot = view.viewport()->grab().toImage();
    EXPECT_NE(shot.pixelColor(tip), tipColour) << "cleared";

    // Opened again: the marker's point, in decimal degrees as last entered; Cancel keeps all.
    bool decimal = false;
    testsupport::OnDialog("513", [&](QWidget* w) {
      auto* dialog = qobject_cast<CCoordDlg*>(w);
      ASSERT_NE(dialog, nullptr);
      // The marker has been cleared by now, yet the dialog still opens on its last point, and to
      // 1e-9 degrees rather than to the second of arc.
      opened = dialog->GetPoint();
      decimal = dialog->findChild<QCheckBox*>("1021")->isChecked();
      testsupport::Click(w, "2");
    });
    ASSERT_TRUE(router.Execute(kMove));
    EXPECT_NEAR(opened.x, target.x, 1e-9);
    EXPECT_NEAR(opened.y, target.y, 1e-9);
    EXPECT_TRUE(decimal);
    // The dialog opened on the marker's point, but cancelling it must not bring the marker back.
    EXPECT_FALSE(view.Marker().IsMarkerShown());
    app_->ExitInstance();
    started_ = false;
    app_.reset();
  }
}

TEST_F(ViewTest, WheelZoomsInOrOutByTheSetting) {
  CKivView& view = Start(false);
  const POINT centre{view.ClientWidth() / 2, view.ClientHeight() / 2};
  // The scale carries over from row to row, so before is read again for each. Starting from s the
  // rows give s / 1.25, s, 1.25 s and s.
  struct Case {
    int mouseWheel;
    int delta;
    bool zoomsIn;
    const char* note;
  } const cases[] = {
      {0, 120, true, "forward zooms in"},
      {0, -120, false, "backward zooms out"},
      {1, 120, false, "reversed: forward zooms out"},
      {1, -120, true, "reversed: backward zooms in"},
  };
  for (const Case& c : cases) {
    // Changed while the program runs: the setting has to take effect at the next wheel step
    // without a restart.
    app_->Settings().Env().mouseWheel = c.mouseWheel;
    const double before = view.GetScaleDenominator();
    view.OnMouseWheel(c.delta, centre);
    const double expected = c.zoomsIn ? before / 1.25 : before * 1.25;
    EXPECT_NEAR(view.GetScaleDenominator(), expected, expected * 1e-6) << c.note;
  }
  const double before = view.GetScaleDenominator();
  // An x of -5 lies left of the client area, and the scale must then stay exactly the same, hence
  // EXPECT_EQ.
  view.OnMouseWheel(120, {-5, centre.y});
  EXPECT_EQ(view.GetScaleDenominator(), before) << "outside the client area: ignored";
}

TEST_F(ViewTest, ArrowKeysScrollByALineAndRecentre) {
  CKivView& view = Start(false);
  // The key handling depends on the cursor being over the map. A platform that does not let the
  // program place it skips the test instead of failing it.
  QCursor::setPos(view.viewport()->mapToGlobal(QPoint(50, 50)));
  if (!view.IsCursorInMapArea()) GTEST_SKIP() << "the platform cannot place the cursor";

  view.SetScaleDenominator(200000);
  QScrollBar* horizontal = view.horizontalScrollBar();
  // Left can only scroll when the bar is not already at its start.
  ASSERT_GT(horizontal->value(), 0);
  const FRECT before = view.Track()->CurrentExtent();
  // ScaleX gives pixels per map unit, so its inverse is the width of one pixel in map units. One
  // line of scrolling is 16 of them.
  const double pixel = 1.0 / view.Track()->ScaleX();
  EXPECT_TRUE(view.HandleToolKey(37, 0)) << "Left";
  EXPECT_NEAR(view.Track()->CurrentExtent().xmin, before.xmin - 16 * pixel, pixel);
  EXPECT_NEAR(view.GetScaleDenominator(), 200000, 1e-3) << "the scale stays";

  view.SetScaleDenominator(200000);
  // At the left end there is no line left to scroll, and the key has to be reported as not
  // handled.
  horizontal->setValue(0);
  EXPECT_FALSE(view.HandleToolKey(37, 0)) << "Left at position 0 does nothing";
  EXPECT_FALSE(view.HandleToolKey(65, 0)) << "not a tool key";
}

TEST(ViewPaint, DrawingRectangle) {
  const RECT client{0, 0, 400, 300};
  // In the second row the grown rectangle would be -10, -5, 30, 310; cutting it to the client area
  // gives 0, 0, 30, 300.
  struct Case {
    RECT clip;
    bool full;
    RECT expected;
    const char* note;
  } const cases[] = {
      {{100, 100, 120, 120}, false, {90, 90, 130, 130}, "grown by 10 pixels"},
      {{0, 5, 20, 300}, false, {0, 0, 30, 300}, "cut to the client area"},
      {{100, 100, 120, 120}, true, {0, 0, 400, 300}, "a full-redraw request draws everything"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CKivView::DrawingRect(c.clip, client, c.full), c.expected) << c.note;
  }
}

// The parts are built by hand because Start returns only after InitInstance, when drawing is no
// longer blocked.
TEST_F(ViewTest, BeforeDrawingIsUnblockedTheViewOnlyErases) {
  Settings::Instance().SetInt("Config", "projMerca", 0);
  CKivApp app;
  CKivDoc doc(&app);
  CKivView view(&app, &doc);
  view.resize(200, 150);
  QPalette palette = view.viewport()->palette();
  // Red as the widget's background tells erasing from drawing: the map paints its own background
  // white.
  palette.setColor(QPalette::Base, QColor(255, 0, 0));
  view.viewport()->setPalette(palette);
  view.OnInitialUpdate(nullptr);
  ASSERT_TRUE(app.DrawingBlocked());
  QImage erased = view.viewport()->grab().toImage();
  EXPECT_EQ(erased.pixelColor(100, 75), QColor(255, 0, 0)) << "erased background";

  // The block belongs to the application, so initialising it lets this separately made view draw
  // too.
  ASSERT_TRUE(app.InitInstance());
  view.UpdateFullExtent(true);
  QImage drawn = view.viewport()->grab().toImage();
  EXPECT_EQ(drawn.pixelColor(100, 75), QColor(255, 255, 255)) << "the map's white background";
  // The application is local to the test, so the fixture does not shut it down.
  app.ExitInstance();
}

// A layer that is drawn (or not) with the extent the test gives it.
class ExtentLayer : public KivData {
 public:
  // Draws nothing: the extent queries look at the layer's settings, and the overrides are there
  // only to make the class concrete.
  class Drawer : public KivDraw {
   public:
    using KivDraw::KivDraw;
    void Draw() override {}
    void RedrawAfterEdit(QWidget*) override {}
  };
  ExtentLayer(int dataKind, const FRECT& extent, bool shown) {
    SetDataKind(dataKind);
    SetGeometryKind(1);
    SetExtent(extent);
    SetDrawer(std::make_unique<Drawer>(this));
    // Reads the settings back and replaces just the layer flags, so the other values stay at their
    // defaults.
    DrawSetting s = GetDrawSettings();
    s.layerFlags = shown ? DrawSetting::kLayerShown : 0;
    SetDrawSettings(s);
  }
};

TEST_F(ViewTest, ExtentsOfTheEditLayerAndOfEverythingShown) {
  // The flag is shared by the whole process and an earlier test may have left it on, while the
  // extents expected here are in degrees.
  SetMercatorDisplayFlag(false);
  CKivDoc doc(nullptr);
  FRECT r{};
  EXPECT_FALSE(doc.Users().GetEditLayerExtent(r)) << "no user layer";
  EXPECT_TRUE(doc.GetDataExtent(r));
  EXPECT_EQ(r, kCoastline) << "nothing open: the coastline map";

  auto add = [](LayerList& list, int kind, FRECT e, bool shown) {
    list.push_back(std::make_unique<ExtentLayer>(kind, e, shown));
    return list.back().get();
  };
  // An all-zero extent means that the layer has none. The union skips it, but the query for the
  // edit layer still hands it back as it is.
  KivData* empty = add(doc.Users().Layers(), 2, FRECT{}, true);
  doc.Users().SetEditLayer(empty);
  EXPECT_TRUE(doc.GetDataExtent(r));
  EXPECT_EQ(r, kCoastline) << "only a layer without extent: nothing counted";
  EXPECT_TRUE(doc.Users().GetEditLayerExtent(r));
  EXPECT_EQ(r, FRECT{});

  // The union takes its right edge 142 from the plane background, its left edge 130 from the DXF
  // layer, its bottom 32 from the tile images and its top 36 from this layer. Had the hidden layer
  // counted, the left edge would be 100; the group entry would stretch it to 0 and 200.
  KivData* a = add(doc.Users().Layers(), 2, {139, 35, 140, 36}, true);
  add(doc.Users().Layers(), 2, {100, 10, 101, 11}, false);  // hidden
  add(doc.Users().Layers(), 30, {0, 0, 200, 80}, true);      // a group entry
  add(*BackgroundListOf(doc, kDataKindShpBackgroundPlane), 16, {141, 34, 142, 35.5}, true);
  add(*BackgroundListOf(doc, kDataKindDxfBackground), 19, {130, 33, 131, 34}, true);
  add(*BackgroundListOf(doc, kDataKindGsiTileImages), 49, {138, 32, 139, 33}, true);  // shown images count
  EXPECT_TRUE(doc.GetDataExtent(r));
  EXPECT_EQ(r, (FRECT{130, 32, 142, 36}));
  doc.Users().SetEditLayer(a);
  EXPECT_TRUE(doc.Users().GetEditLayerExtent(r));
  EXPECT_EQ(r, (FRECT{139, 35, 140, 36}));
}

}  // namespace
