#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "common/MercatorDisplay.h"
#include "common/WebMercator.h"
#include "platform/UiServices.h"
#include "tests/support/TestSupport.h"
#include "tools/VcTrack.h"

namespace {

// A window of fixed size whose scroll area and invalidations the tests read.
class FakeView : public VcTrackView {
 public:
  int width = 800;
  int height = 600;
  bool hasData = true;
  FRECT data{122.933922, 24.045645, 153.986645, 45.556932};
  bool hasEditLayer = false;
  FRECT editLayer{};
  int maxDenominator = 50;
  int totalWidth = 0;
  int totalHeight = 0;
  int x = 0;
  int y = 0;
  int invalidations = 0;

  int ClientWidth() const override { return width; }
  int ClientHeight() const override { return height; }
  RECT LogicalClientRect() const override { return {x, y, x + width, y + height}; }
  bool GetDataExtent(FRECT& out) const override {
    if (hasData) out = data;
    return hasData;
  }
  bool GetEditLayerExtent(FRECT& out) const override {
    if (hasEditLayer) out = editLayer;
    return hasEditLayer;
  }
  int MaxScaleDenominator() const override { return maxDenominator; }
  void SetScrollArea(int w, int h, int px, int py) override {
    totalWidth = w;
    totalHeight = h;
    // The scroll bars keep the position inside their range.
    x = std::clamp(px, 0, std::max(0, w - width));
    y = std::clamp(py, 0, std::max(0, h - height));
    ++invalidations;
  }
  void InvalidateAll() override { ++invalidations; }
};

// Runs a test body in geographic and in Mercator display, and restores the flag.
class DisplayFlag {
 public:
  explicit DisplayFlag(bool mercator) : saved_(MercatorDisplayFlag()) { SetMercatorDisplayFlag(mercator); }
  ~DisplayFlag() { SetMercatorDisplayFlag(saved_); }

 private:
  bool saved_;
};

// The coastline map's extent in the units of the display in force.
void UseDisplayUnits(FakeView& view) {
  if (MercatorDisplayFlag()) LonLatRectToMercator(FRECT(view.data), view.data);
}

// A point given in degrees, in the units of the display in force.
FPOINT World(double lon, double lat) {
  FPOINT p{lon, lat};
  if (MercatorDisplayFlag()) LonLatToMercator({lon, lat}, p);
  return p;
}


// True when two shown extents agree to a pixel of the 800 x 600 view (a view shown again
// lands on whole scroll positions).
bool SameExtent(const FRECT& a, const FRECT& b) {
  const double tx = (b.xmax - b.xmin) / 800;
  const double ty = (b.ymax - b.ymin) / 600;
  return std::fabs(a.xmin - b.xmin) <= tx && std::fabs(a.xmax - b.xmax) <= tx &&
         std::fabs(a.ymin - b.ymin) <= ty && std::fabs(a.ymax - b.ymax) <= ty;
}

// Back and Next walk exactly the extents that were shown: back in reverse order to the
// first one, forward again to the latest; refused and clamped steps add none of their own.
TEST(VcTrackHistory, WalksTheShownExtentsBackAndForth) {
  for (bool mercator : {false, true}) {
    DisplayFlag flag(mercator);
    FakeView view;
    UseDisplayUnits(view);
    VcTrack track(view);
    std::vector<FRECT> shown;
    ASSERT_TRUE(track.UpdateFullExtent(true));
    EXPECT_TRUE(track.BackHistory().empty()) << "nothing was shown before the first view";
    shown.push_back(track.CurrentExtent());
    track.ZoomAt(World(139.7, 35.7), 4.0);
    shown.push_back(track.CurrentExtent());
    track.WheelZoomIn({300, 200});
    shown.push_back(track.CurrentExtent());
    ASSERT_TRUE(track.PanBy(0.1 * (shown.back().xmax - shown.back().xmin), 0.0));
    shown.push_back(track.CurrentExtent());

    // A zoom out beyond the coarsest resolution is refused: no entry, the view stays.
    const FRECT before = track.CurrentExtent();
    EXPECT_FALSE(track.ZoomAt(World(139.7, 35.7), 1e-6));
    EXPECT_TRUE(SameExtent(track.CurrentExtent(), before));
    EXPECT_EQ(track.BackHistory().size(), shown.size() - 1);
    EXPECT_TRUE(track.ForwardHistory().empty());

    // Zooming in past the finest scale stops there: each step that still moves the view is
    // one entry, and the clamped scale shown is the one recorded.
    view.maxDenominator = 100000;
    ASSERT_TRUE(track.SetScaleDenominator(180000));
    shown.push_back(track.CurrentExtent());
    for (int i = 0; i < 6; ++i) {
      track.WheelZoomIn({400, 300});
      if (!SameExtent(track.CurrentExtent(), shown.back())) shown.push_back(track.CurrentExtent());
    }
    EXPECT_NEAR(track.ScaleDenominator(), 100000.0, 1.0) << mercator;
    ASSERT_EQ(track.BackHistory().size(), shown.size() - 1) << mercator;

    for (std::size_t k = shown.size() - 1; k-- > 0;) {
      FRECT r{};
      track.TakePreviousExtent(r);
      ASSERT_TRUE(track.ShowExtent(r));
      EXPECT_TRUE(SameExtent(track.CurrentExtent(), shown[k]))
          << "back to view " << k << " in " << (mercator ? "Mercator " : "degrees ")
          << track.CurrentExtent().xmin << " " << shown[k].xmin << " " << track.CurrentExtent().xmax
          << " " << shown[k].xmax << " " << track.CurrentExtent().ymin << " " << shown[k].ymin;
    }
    EXPECT_TRUE(track.BackHistory().empty()) << "the first view came back last";
    for (std::size_t k = 1; k < shown.size(); ++k) {
      FRECT r{};
      track.TakeNextExtent(r);
      ASSERT_TRUE(track.ShowExtent(r));
      EXPECT_TRUE(SameExtent(track.CurrentExtent(), shown[k])) << "next to view " << k;
    }
    EXPECT_TRUE(track.ForwardHistory().empty()) << "next reached the latest";

    // A new view after going back empties the forward list.
    FRECT r{};
    track.TakePreviousExtent(r);
    ASSERT_TRUE(track.ShowExtent(r));
    EXPECT_FALSE(track.ForwardHistory().empty());
    track.ZoomAt(World(135.5, 34.7), 0.5);
    EXPECT_TRUE(track.ForwardHistory().empty());
  }
}

TEST(VcTrackHistory, KeepsTwentyOneStepsBack) {
  FakeView view;
  VcTrack track(view);
  ASSERT_TRUE(track.UpdateFullExtent(true));
  std::vector<FRECT> shown{track.CurrentExtent()};
  for (int i = 1; i <= 22; ++i) {
    ASSERT_TRUE(track.PanBy(0.01 * i, 0.0));
    shown.push_back(track.CurrentExtent());
  }
  ASSERT_EQ(track.BackHistory().size(), 21u) << "the 23rd view drops the oldest entry";
  EXPECT_TRUE(SameExtent(track.BackHistory().front(), shown[1])) << "the first view went";
  int steps = 0;
  for (FRECT out{}; !track.BackHistory().empty(); ++steps) track.TakePreviousExtent(out);
  EXPECT_EQ(steps, 21);
  EXPECT_EQ(track.BackHistory().size() + track.ForwardHistory().size(), 21u);
}

TEST(VcTrackNavigation, PreviousThenNextShowsTheSameExtentAgain) {
  for (bool mercator : {false, true}) {
    DisplayFlag flag(mercator);
    FakeView view;
    UseDisplayUnits(view);
    VcTrack track(view);
    ASSERT_TRUE(track.UpdateFullExtent(true));
    track.ZoomAt(World(139.7, 35.7), 4.0);
    const FRECT zoomed = track.CurrentExtent();
    track.ZoomAt(World(135.5, 34.7), 2.0);
    const std::size_t back = track.BackHistory().size();

    FRECT r{};
    track.TakePreviousExtent(r);
    ASSERT_TRUE(track.ShowExtent(r));
    EXPECT_EQ(track.BackHistory().size(), back - 1) << "showing adds no entry";
    const FRECT shown = track.CurrentExtent();
    EXPECT_NEAR(shown.xmin, zoomed.xmin, (zoomed.xmax - zoomed.xmin) / 400) << mercator;
    EXPECT_NEAR(shown.ymax, zoomed.ymax, (zoomed.ymax - zoomed.ymin) / 300) << mercator;

    track.TakeNextExtent(r);
    ASSERT_TRUE(track.ShowExtent(r));
    track.TakePreviousExtent(r);
    ASSERT_TRUE(track.ShowExtent(r));
    EXPECT_NEAR(track.CurrentExtent().xmin, shown.xmin, (shown.xmax - shown.xmin) / 400)
        << "back, next, back lands on the same extent";
    EXPECT_EQ(track.BackHistory().size(), back - 1);
  }
}

// The device point of a world point, in client pixels.
void ClientOf(const VcTrack& track, const FakeView& view, const FPOINT& world, double& cx, double& cy) {
  track.WorldToDeviceF(world, cx, cy);
  cx -= view.x;
  cy -= view.y;
}

TEST(VcTrackNavigation, WheelKeepsTheWorldPointUnderTheCursor) {
  struct Case {
    bool mercator;
    double denominator;
    int cx, cy;  // client pixel under the cursor
    const char* note;
  } const cases[] = {
      {false, 25000, 400, 300, "the centre"},
      {false, 25000, 10, 20, "near the top-left corner"},
      {false, 200000, 790, 590, "bottom right"},
      {true, 25000, 400, 300, "the centre in Mercator"},
      {true, 2000000, 123, 456, "off centre in Mercator"},
      {true, 200000, 799, 0, "top right in Mercator"},
  };
  for (const Case& c : cases) {
    DisplayFlag flag(c.mercator);
    FakeView view;
    UseDisplayUnits(view);
    VcTrack track(view);
    ASSERT_TRUE(track.UpdateFullExtent(true));
    // Inside the scroll area, so that no position is clamped. The scale holds at the centre
    // of the view; in geographic display the pixels per degree of longitude change with the
    // centre's latitude, which moves the point off its pixel at small scales.
    track.SetScaleDenominator(c.denominator);
    const double before = track.ScaleDenominator();
    const POINT logical{c.cx + view.x, c.cy + view.y};
    FPOINT q;
    ASSERT_EQ(track.DeviceToWorld(logical, q), 1);

    track.WheelZoomIn(logical);
    EXPECT_NEAR(track.ScaleDenominator(), before / 1.25, before * 1e-9) << c.note;
    double x = 0, y = 0;
    ClientOf(track, view, q, x, y);
    EXPECT_LE(std::fabs(x - c.cx), 1.0) << c.note;
    EXPECT_LE(std::fabs(y - c.cy), 1.0) << c.note;

    track.WheelZoomOut({c.cx + view.x, c.cy + view.y});
    EXPECT_NEAR(track.ScaleDenominator(), before, before * 1e-9) << "in then out: " << c.note;
    ClientOf(track, view, q, x, y);
    EXPECT_LE(std::fabs(x - c.cx), 1.0) << c.note;
    EXPECT_LE(std::fabs(y - c.cy), 1.0) << c.note;
  }
}

TEST(VcTrackNavigation, ZoomInClickAndRectangle) {
  DisplayFlag flag(false);
  FakeView view;
  VcTrack track(view);
  ASSERT_TRUE(track.UpdateFullExtent(true));
  track.SetScaleDenominator(1000000);
  struct Case {
    POINT press, release;
    bool rectangle;
    const char* note;
  } const cases[] = {
      {{200, 200}, {207, 260}, false, "7 pixels in x: a click"},
      {{200, 200}, {260, 207}, false, "7 pixels in y: a click"},
      {{200, 200}, {208, 208}, true, "8 pixels both ways: a rectangle"},
  };
  for (const Case& c : cases) {
    const double before = track.ScaleDenominator();
    const POINT a{c.press.x + view.x, c.press.y + view.y};
    const POINT b{c.release.x + view.x, c.release.y + view.y};
    FPOINT wa, wb;
    track.DeviceToWorld(a, wa);
    track.DeviceToWorld(b, wb);
    track.ZoomInClick(a, b);
    if (c.rectangle) {
      const FRECT e = track.CurrentExtent();
      EXPECT_LE(e.xmin, std::min(wa.x, wb.x)) << c.note;
      EXPECT_GE(e.xmax, std::max(wa.x, wb.x)) << c.note;
      EXPECT_NEAR((e.xmin + e.xmax) / 2, (wa.x + wb.x) / 2, (e.xmax - e.xmin) / 400) << c.note;
    } else {
      EXPECT_NEAR(track.ScaleDenominator(), before / 2, before * 1e-9) << c.note;
    }
    track.SetScaleDenominator(1000000);
  }
}

TEST(VcTrackNavigation, ScaleStopsAtTheFinestAndRefusesCoarserThan100KmPerPixel) {
  platform::ScopedRecordingUi ui;
  for (bool mercator : {false, true}) {
    DisplayFlag flag(mercator);
    FakeView view;
    UseDisplayUnits(view);
    VcTrack track(view);
    ASSERT_TRUE(track.UpdateFullExtent(true));

    // 1 : N on 96 dpi is N × 25.4 / 96 / 1000 metres per pixel; 100 km per pixel lies at
    // N = 377,952,755.9.
    struct Case {
      double denominator;
      bool accepted;
      double shown;  // the denominator afterwards; 0: the one before
      const char* note;
    } const cases[] = {
        {25000, true, 25000, "an ordinary scale"},
        {10, true, 50, "finer than 1 : maxDenomi stops there"},
        {49.4, true, 50, "rounded below 50"},
        {377000000, true, 377000000, "just under 100 km per pixel"},
        {25000, true, 25000, "back from there"},
        {378500000, false, 0, "just over 100 km per pixel: refused"},
        {1e9, false, 0, "far over: refused"},
    };
    for (const Case& c : cases) {
      const double before = track.ScaleDenominator();
      const FRECT extentBefore = track.CurrentExtent();
      const bool result = track.SetScaleDenominator(c.denominator);
      EXPECT_EQ(result, c.accepted) << c.note << " " << mercator;
      const double expected = c.shown == 0 ? before : c.shown;
      EXPECT_NEAR(track.ScaleDenominator(), expected, expected * 1e-9) << c.note << " " << mercator;
      if (!c.accepted) {
        EXPECT_EQ(track.CurrentExtent(), track.LastAppliedExtent()) << c.note;
        EXPECT_NEAR(track.CurrentExtent().xmin, extentBefore.xmin,
                    std::fabs(extentBefore.xmax - extentBefore.xmin) / 100) << c.note;
      }
    }
    // Zooming in by steps halts exactly at 1 : maxDenomi.
    track.SetScaleDenominator(1000);
    for (int i = 0; i < 10; ++i) track.ZoomAt(World(139.7, 35.7), 2.0);
    EXPECT_NEAR(track.ScaleDenominator(), 50.0, 1e-6);
  }
  EXPECT_TRUE(ui.shown().empty()) << "the refusal shows no message";
}

TEST(VcTrackNavigation, TheScrollAreaStaysWithinItsLimit) {
  DisplayFlag flag(false);
  FakeView view;
  view.maxDenominator = 0;
  VcTrack track(view);
  ASSERT_TRUE(track.UpdateFullExtent(true));
  const FRECT homeBefore = track.HomeExtent();
  ASSERT_TRUE(track.SetScaleDenominator(1));
  EXPECT_GT(view.totalWidth, 0);
  EXPECT_LE(view.totalWidth, VcTrack::kMaxScrollSize);
  EXPECT_LE(view.totalHeight, VcTrack::kMaxScrollSize);
  const FRECT home = track.HomeExtent();
  EXPECT_LT(home.xmax - home.xmin, (homeBefore.xmax - homeBefore.xmin) / 2)
      << "the home extent was halved at least once";
  const FRECT e = track.CurrentExtent();
  EXPECT_NEAR((home.xmin + home.xmax) / 2, (e.xmin + e.xmax) / 2, 1e-6) << "about the centre";
}

// An extent that is not finite (a layer's, the home extent, or one asked for) leaves the
// view as it was and returns: nothing can be fitted to it, and halving an infinite home
// extent never ends.
TEST(VcTrackNavigation, ExtentsThatAreNotFiniteLeaveTheViewAsItWas) {
  DisplayFlag flag(false);
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const FRECT cases[] = {
      {-inf, 24, 154, 46}, {122, 24, inf, 46}, {122, -inf, 154, inf}, {122, 24, 154, nan}, {nan, nan, nan, nan},
  };
  for (const FRECT& bad : cases) {
    SCOPED_TRACE(testing::PrintToString(std::vector<double>{bad.xmin, bad.ymin, bad.xmax, bad.ymax}));
    FakeView view;
    VcTrack track(view);
    ASSERT_TRUE(track.UpdateFullExtent(true));
    const FRECT shown = track.CurrentExtent();
    const double denominator = track.ScaleDenominator();
    view.data = bad;
    EXPECT_FALSE(track.UpdateFullExtent(false)) << "a resize with data of that extent";
    EXPECT_FALSE(track.UpdateFullExtent(true));
    EXPECT_FALSE(track.ZoomToExtent(bad));
    EXPECT_EQ(track.CurrentExtent(), shown);
    EXPECT_EQ(track.ScaleDenominator(), denominator);
    view.data = {130, 30, 140, 36};
    EXPECT_TRUE(track.ZoomToFullExtent()) << "finite data is shown again";
  }
}

TEST(VcTrackNavigation, HomeExtentsAreWidenedByFivePercent) {
  DisplayFlag flag(false);
  FakeView view;
  view.data = {130, 30, 140, 36};
  VcTrack track(view);
  track.SetHomeExtent(false);
  EXPECT_EQ(track.HomeExtent(), (FRECT{129.5, 29.7, 140.5, 36.3}));
  track.SetHomeExtent(true);
  EXPECT_EQ(track.HomeExtent(), FRECT{}) << "no edit layer: all zero";
  view.hasEditLayer = true;
  view.editLayer = {135, 35, 135.2, 35.1};
  ASSERT_TRUE(track.ZoomToEditLayer());
  EXPECT_NEAR(track.HomeExtent().xmin, 134.99, 1e-12);
  EXPECT_NEAR(track.HomeExtent().ymax, 35.105, 1e-12);
}

// Metres of one arc-second along the parallel and along the meridian, from GeodSolve on
// GRS80.
double GeodesicMetres(double lat1, double lon1, double lat2, double lon2) {
  std::ostringstream input;
  input.precision(17);
  input << lat1 << ' ' << lon1 << ' ' << lat2 << ' ' << lon2 << '\n';
  testsupport::CommandResult r = testsupport::Run(
      {"GeodSolve", "-i", "-e", "6378137", "1/298.257222101", "-p", "12"}, input.str());
  EXPECT_EQ(r.exitCode, 0);
  std::istringstream out(r.out);
  double azi1 = 0, azi2 = 0, s12 = 0;
  out >> azi1 >> azi2 >> s12;
  return s12;
}

TEST(VcTrackGround, MetresPerPixelAndAspectAgainstGeodSolve) {
  if (!testsupport::HaveTool("GeodSolve")) GTEST_SKIP() << "GeodSolve is not installed";
  DisplayFlag flag(false);
  FakeView view;
  VcTrack track(view);
  constexpr double kSecond = 1.0 / 3600.0;
  struct Case {
    double lat;
    double measuredAt;  // the latitude whose arc-second it must equal
    const char* note;
  } const cases[] = {
      {0, 0, "equator"},           {24.045645, 24.045645, "the map's south"},
      {35.681236, 35.681236, "Tokyo"}, {45.556932, 45.556932, "the map's north"},
      {-33.9, -33.9, "south"},     {86, 86, "the limit"},
      {89.5, 86, "clamped to 86"}, {-90, -86, "clamped to -86"},
  };
  for (const Case& c : cases) {
    // One pixel per arc-second: the metres per pixel are those of one second of longitude.
    const double lon = GeodesicMetres(c.measuredAt, 0, c.measuredAt, kSecond);
    const double lat = GeodesicMetres(c.measuredAt - kSecond / 2, 0, c.measuredAt + kSecond / 2, 0);
    EXPECT_NEAR(track.MetresPerPixel(c.lat, 3600.0), lon, lon * 1e-7) << c.note;
    EXPECT_NEAR(track.GeographicAspect(c.lat), lon / lat, 1e-7) << c.note;
  }
}

TEST(VcTrackGround, MercatorGroundScale) {
  DisplayFlag flag(true);
  FakeView view;
  VcTrack track(view);
  EXPECT_EQ(track.GeographicAspect(LatToMercatorY(35)), 1.0);
  // Web Mercator metres shrink to ground metres by cos(latitude).
  struct Case {
    double lat, clampedTo;
  } const cases[] = {{0, 0}, {35, 35}, {60, 60}, {88, 86}};
  for (const Case& c : cases) {
    EXPECT_NEAR(track.MetresPerPixel(LatToMercatorY(c.lat), 0.5),
                2.0 * std::cos(c.clampedTo * M_PI / 180), 1e-9) << c.lat;
  }
}

}  // namespace
