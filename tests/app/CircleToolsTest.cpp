// The equidistance circle tools on the real application with its offscreen view: circles
// by number and on the map, their vertices computed again here from the circle's
// definition (a local transverse Mercator by PROJ's cs2cs for small circles, great circles
// of the 6371 km sphere for large ones), the radii checked for sense with GeodSolve, and the
// latitude limits of the centre.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTimer>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "app/CKivApp.h"
#include "app/document/CKivDoc.h"
#include "app/view/CKivView.h"
#include "app/CMainFrame.h"
#include "app/CommandTarget.h"
#include "app/document/UserLayerManager.h"
#include "common/DataKinds.h"
#include "common/MercatorDisplay.h"
#include "layers/Gen.h"
#include "platform/Settings.h"
#include "platform/UiServices.h"
#include "tests/app/StartedAppTest.h"
#include "tests/support/TestSupport.h"
#include "tools/CircleTools.h"
#include "tools/ToolTable.h"
#include "tools/VcTrack.h"

namespace {

using platform::Settings;

// Command id that the tests send through the frame's router; running it makes tool::kCircle the
// current tool.
constexpr int kAddCircle = 32793;
constexpr double kA = 6378137.0;
constexpr double kDeg = std::numbers::pi / 180.0;
constexpr double kSphere = 6371000.0;
// 1 - f and f / 8 for the GRS80 flattening f = 1/298.257222101, written out as literals; Lambert
// uses the first for the reduced latitudes and the second for the flattening correction.
constexpr double kOneMinusF = 0.9966471893188176;
constexpr double kFOver8 = 0.00041910133514778985;

// Twelve decimals keep the text handed to the command line programs far finer than the 1e-9 degree
// tolerance of the comparisons.
std::string Fixed(double v) {
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "%.12f", v);
  return buffer;
}

// Reads the leading numbers of each line and stops at the first field that isn't one. Lines
// without numbers are dropped, so the result can be shorter than the input; callers compare sizes
// before they pair entries by index.
std::vector<std::vector<double>> NumberLines(const std::string& text) {
  std::vector<std::vector<double>> out;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    std::vector<double> numbers;
    double v = 0.0;
    while (fields >> v) numbers.push_back(v);
    if (!numbers.empty()) out.push_back(numbers);
  }
  return out;
}

// Lambert's formula for the distance of two (lon, lat) points in degrees.
double Lambert(const FPOINT& p1, const FPOINT& p2) {
  // Reduced latitudes: they move both points to an auxiliary sphere, where sigma below is the
  // central angle between them.
  const double b1 = std::atan(kOneMinusF * std::tan(p1.y * kDeg));
  const double b2 = std::atan(kOneMinusF * std::tan(p2.y * kDeg));
  const double sigma = std::acos(std::sin(b1) * std::sin(b2) +
                                 std::cos((p1.x - p2.x) * kDeg) * std::cos(b1) * std::cos(b2));
  const double p = std::pow(std::sin(b1) + std::sin(b2), 2);
  const double q = std::pow(std::sin(b1) - std::sin(b2), 2);
  // The two points must differ and must not be antipodal, since s is zero at sigma = 0 and c is
  // zero at sigma = pi, and both are divisors below.
  const double c = std::cos(sigma / 2), s = std::sin(sigma / 2);
  return kA * (sigma + ((std::sin(sigma) - sigma) * p / (c * c) - (std::sin(sigma) + sigma) * q / (s * s)) * kFOver8);
}

// The circle of a transverse Mercator with its origin at the centre (scale 1, GRS80):
// vertex i at azimuth i·360/n, back to degrees by cs2cs; the first point closes the ring.
std::vector<FPOINT> TmCircle(const FPOINT& centre, double radius, int n) {
  std::string input;
  for (int i = 0; i < n; ++i) {
    // Sine goes to x (east) and cosine to y (north), so azimuths run clockwise from north: with n
    // = 120, i = 30 gives 90 degrees and the point (radius, 0), due east.
    const double azimuth = i * 360.0 / n * kDeg;
    input += Fixed(radius * std::sin(azimuth)) + " " + Fixed(radius * std::cos(azimuth)) + "\n";
  }
  // Both sides name the same ellipsoid, so only the projection is undone and no datum shift enters
  // the expected values.
  const testsupport::CommandResult r = testsupport::Run(
      {"cs2cs", "-f", "%.12f", "+proj=tmerc", "+lat_0=" + Fixed(centre.y), "+lon_0=" + Fixed(centre.x),
       "+k=1", "+x_0=0", "+y_0=0", "+ellps=GRS80", "+to", "+proj=longlat", "+ellps=GRS80"},
      input);
  std::vector<FPOINT> out;
  for (const auto& numbers : NumberLines(r.out)) {
    if (numbers.size() >= 2) out.push_back({numbers[0], numbers[1]});
  }
  // Copying the first point gives n + 1 points with an exactly equal end. If cs2cs returned
  // nothing the result stays empty, and the caller's size check fails instead of an index running
  // over.
  if (!out.empty()) out.push_back(out.front());
  return out;
}

// The circle of great-circle destinations on the sphere of 6371 km.
std::vector<FPOINT> SphereCircle(const FPOINT& centre, double radius, int n) {
  std::vector<FPOINT> out;
  // Angular radius in radians: 400 km gives 400000 / 6371000 = 0.0628, about 3.6 degrees.
  const double delta = radius / kSphere;
  const double l1 = centre.x * kDeg, f1 = centre.y * kDeg;
  // Runs to n inclusive, so the closing point is computed again at 360 degrees and meets the first
  // within rounding rather than bit for bit.
  for (int i = 0; i <= n; ++i) {
    const double az = i * 360.0 * kDeg / n;
    const double f2 = std::asin(std::cos(delta) * std::sin(f1) + std::cos(f1) * std::sin(delta) * std::cos(az));
    // Both arguments are the sine and cosine of the longitude difference, so atan2 finds the right
    // quadrant. The division by sin(f1) requires a centre off the equator.
    const double dl = std::atan2(std::sin(az) * std::sin(delta) / std::cos(f2),
                                 (std::sin(f2) * std::cos(f1) - std::cos(az) * std::sin(delta)) / std::cos(f2) / std::sin(f1));
    out.push_back({(l1 + dl) / kDeg, f2 / kDeg});
  }
  return out;
}

// GRS80 distances from the centre to every point, by GeodSolve.
std::vector<double> GeodSolveDistances(const FPOINT& centre, const std::vector<FPOINT>& points) {
  std::string input;
  for (const FPOINT& p : points) {
    // GeodSolve takes latitude before longitude, the reverse of FPOINT's x and y.
    input += Fixed(centre.y) + " " + Fixed(centre.x) + " " + Fixed(p.y) + " " + Fixed(p.x) + "\n";
  }
  const testsupport::CommandResult r =
      testsupport::Run({"GeodSolve", "-i", "-p", "6", "-e", "6378137", "1/298.257222101"}, input);
  std::vector<double> out;
  for (const auto& numbers : NumberLines(r.out)) {
    // A solved inverse problem prints azimuth, azimuth and distance, so only lines of three
    // numbers count and the third is the distance in metres.
    if (numbers.size() == 3) out.push_back(numbers[2]);
  }
  return out;
}

// Fixture that works the tools as a user would: it creates a layer, places the view, sends mouse
// events to it and answers the modal dialog from a timer.
class CircleToolsTest : public StartedAppTest {
 protected:
  Gen* NewLayer(const char* name, int kind, const FPOINT& centre, double scale) {
    auto* layer = dynamic_cast<Gen*>(Users().CreateUserLayer(name, kDataKindGen, kind, 0));
    FPOINT c = centre;
    // Centres are given in degrees, but in the Mercator display the world coordinates are metres
    // on a sphere of radius kA, so the centre is projected first; longitude 139.7 becomes x of
    // about 15551333.
    if (MercatorDisplayFlag()) c = {c.x * kDeg * kA, std::log(std::tan(std::numbers::pi / 4 + c.y * kDeg / 2)) * kA};
    view_->Track()->MoveCentreTo(c);
    view_->SetScaleDenominator(scale);
    // The move and the new scale are worked through and painted before a test turns pixels into
    // world coordinates.
    QApplication::processEvents();
    view_->viewport()->repaint();
    return layer;
  }
  UserLayerManager& Users() { return app_->Document()->Users(); }
  void Run(int command) { app_->Frame()->Router().Execute(command); }
  void MoveTo(QPoint p) { Mouse(QEvent::MouseMove, p, Qt::NoButton, Qt::NoButton); }
  // The move comes first so that the cursor is already at the point when the button goes down. On
  // release the held buttons are passed as none, as Qt reports them.
  void Click(QPoint p) {
    MoveTo(p);
    Mouse(QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton);
    Mouse(QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton);
  }
  void RightClick(QPoint p) {
    Mouse(QEvent::MouseButtonPress, p, Qt::RightButton, Qt::RightButton);
    Mouse(QEvent::MouseButtonRelease, p, Qt::RightButton, Qt::NoButton);
  }
  // Answers the next circle dialog: the radius mode button, the radius and unit (by number
  // only), the vertex count, then OK or Cancel; seen counts the dialogs answered.
  void AnswerCircle(const char* mode, const char* radius, const char* unit, const char* count,
                    bool ok, int& seen) {
    // Must be queued before the click that opens the dialog: the click doesn't return while the
    // dialog is modal, and the timer fires inside the dialog's own event loop. seen is captured by
    // reference and has to outlive the timer.
    QTimer::singleShot(0, [=, &seen] {
      QWidget* dialog = QApplication::activeModalWidget();
      // A failed ASSERT leaves only this lambda, not the test, so the tests also check seen after
      // the click.
      ASSERT_NE(dialog, nullptr);
      ++seen;
      EXPECT_EQ(dialog->windowTitle().toStdString(), "追加（等距離円）");
      dialog->findChild<QAbstractButton*>(mode)->click();
      // A null radius, unit or count leaves what the dialog already shows.
      if (radius != nullptr) dialog->findChild<QLineEdit*>("1121")->setText(QString::fromUtf8(radius));
      if (unit != nullptr) dialog->findChild<QAbstractButton*>(unit)->click();
      if (count != nullptr) dialog->findChild<QLineEdit*>("1123")->setText(QString::fromUtf8(count));
      dialog->findChild<QAbstractButton*>(ok ? "1" : "2")->click();
    });
  }
  // Polygon numbers start at 1, while the list of a polygon's lines starts at 0; the first line is
  // taken as the ring.
  static std::vector<FPOINT> Ring(const Gen& g, int polygon) {
    return g.Line(g.Polygon(polygon).lines.at(0)).points;
  }

  static constexpr FPOINT kTokyo{139.7, 35.7};
};

// --- Radius by number --------------------------------------------------------------------------

TEST_F(CircleToolsTest, CirclesByNumberFollowTheirDefinition) {
  Start();
  Gen* layer = NewLayer("円", kKindPolygon, kTokyo, 5000000.0);
  struct Case {
    const char* radius;
    const char* unit;
    double metres;
    bool sphere;
    const char* note;
  } const cases[] = {
      {"500", "1303", 500.0, false, "500 m: the local transverse Mercator"},
      {"10", "1304", 10000.0, false, "10 km"},
      {"100", "1304", 100000.0, false, "100 km: still within 3 degrees"},
      {"400", "1304", 400000.0, true, "400 km: more than 3 degrees of latitude, great circles"},
  };
  Run(kAddCircle);
  ASSERT_EQ(view_->Track()->ToolIndex(), tool::kCircle);
  const QPoint click{450, 350};
  // Every case clicks the same pixel with the view unmoved, so one centre serves all the expected
  // circles.
  const FPOINT centre = WorldAt(click);
  int polygons = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.note);
    int seen = 0;
    AnswerCircle("1302", c.radius, c.unit, "120", true, seen);
    Click(click);
    ASSERT_EQ(seen, 1);
    // The count goes up by one per case, and the new value is also the number of the polygon just
    // added, used for Ring below.
    ASSERT_EQ(layer->GetPolygonCount(), ++polygons);
    EXPECT_EQ(view_->Track()->ToolIndex(), tool::kCircle) << "the tool stays for the next centre";
    const std::vector<FPOINT> ring = Ring(*layer, polygons);
    // 120 vertices plus the repeated first point.
    ASSERT_EQ(ring.size(), 121u);
    EXPECT_EQ(ring.front(), ring.back());
    // The great circles are computed here and are always compared; the small ones are compared
    // only where cs2cs is installed.
    if (c.sphere || testsupport::HaveTool("cs2cs")) {
      const std::vector<FPOINT> expected = c.sphere ? SphereCircle(centre, c.metres, 120) : TmCircle(centre, c.metres, 120);
      ASSERT_EQ(expected.size(), ring.size());
      for (std::size_t i = 0; i < ring.size(); ++i) {
        // 1e-9 degree is about 0.1 mm on the ground.
        EXPECT_NEAR(ring[i].x, expected[i].x, 1e-9) << i;
        EXPECT_NEAR(ring[i].y, expected[i].y, 1e-9) << i;
      }
    }
    if (!c.sphere && testsupport::HaveTool("GeodSolve")) {
      // The projection is true to scale only at its central meridian, so the geodesic distance may
      // differ slightly: 5e-4 allows 5 m at 10 km. Sphere circles are left out, because the 6371
      // km sphere departs from GRS80 by more than that.
      for (double d : GeodSolveDistances(centre, ring)) EXPECT_NEAR(d, c.metres, 5e-4 * c.metres);
    }
  }
  // The next circle starts with the values of the last.
  auto* circle = dynamic_cast<VcToolCircle*>(view_->Track()->CurrentTool());
  ASSERT_NE(circle, nullptr);
  // Values of the last case, 400 with button 1304; the request holds that unit as 1, and the
  // by-number mode of button 1302 as 1 too.
  EXPECT_EQ(circle->Request().radiusText, "400");
  EXPECT_EQ(circle->Request().unit, 1);
  EXPECT_EQ(circle->Request().radiusMode, 1);
  EXPECT_NEAR(circle->Request().centre.x, centre.x, 1e-12);
}

TEST_F(CircleToolsTest, CancelRemovesTheCentreMarkAndKeepsTheTool) {
  Start();
  Gen* layer = NewLayer("円", kKindLine, kTokyo, 50000.0);
  Run(kAddCircle);
  bool markDuringDialog = false;
  // Queued ahead of AnswerCircle's timer so that it looks at the mark while the dialog is still
  // open, before Cancel is pressed.
  QTimer::singleShot(0, [this, &markDuringDialog] {
    auto* circle = dynamic_cast<VcToolCircle*>(view_->Track()->CurrentTool());
    markDuringDialog = circle != nullptr && circle->IsCentreMarkShown();
  });
  int seen = 0;
  AnswerCircle("1302", "3", "1304", "120", false, seen);
  Click({400, 300});
  EXPECT_EQ(seen, 1);
  EXPECT_TRUE(markDuringDialog);
  auto* circle = dynamic_cast<VcToolCircle*>(view_->Track()->CurrentTool());
  ASSERT_NE(circle, nullptr);
  EXPECT_FALSE(circle->IsCentreMarkShown());
  EXPECT_EQ(layer->GetLineCount(), 0);
  // A right click ends the tool.
  RightClick({400, 300});
  EXPECT_EQ(view_->Track()->ToolIndex(), tool::kProf);
}

// --- Radius on the map ---------------------------------------------------------------------------

TEST_F(CircleToolsTest, RadiusOnTheMapFollowsTheCursorAndAddsTheFullCircle) {
  Start();
  Gen* layer = NewLayer("円", kKindLine, kTokyo, 50000.0);
  // Switched on first, so that finding it off during the radius step shows the tool's doing.
  view_->InfoTip().ActivateInfoTip(true);
  Run(kAddCircle);
  const QPoint centreClick{400, 300};
  const FPOINT centre = WorldAt(centreClick);
  int seen = 0;
  // 4000 vertices lie well above the feedback limit, which lets the test tell the feedback circle
  // from the added one.
  AnswerCircle("1301", nullptr, nullptr, "4000", true, seen);
  Click(centreClick);
  ASSERT_EQ(seen, 1);
  ASSERT_EQ(view_->Track()->ToolIndex(), tool::kCircle2);
  auto* radius = dynamic_cast<VcToolCircle2*>(view_->Track()->CurrentTool());
  ASSERT_NE(radius, nullptr);
  EXPECT_EQ(radius->DrawingCentre(), centre);
  // The return value is read as the state before the call. Passing false leaves the tooltip off
  // here, so the true expected at the end can only come from the tool switching it on again.
  EXPECT_FALSE(view_->InfoTip().ActivateInfoTip(false)) << "the tooltip is off while the radius is taken";
  // The feedback circle has at most 120 vertices.
  MoveTo({520, 330});
  EXPECT_EQ(radius->FeedbackCircle().size(), 121u);
  const QPoint radiusClick{560, 360};
  const FPOINT edge = WorldAt(radiusClick);
  Click(radiusClick);
  ASSERT_EQ(layer->GetLineCount(), 1);
  const std::vector<FPOINT>& points = layer->Line(1).points;
  ASSERT_EQ(points.size(), 4001u) << "the added circle has the full count";
  // Every vertex lies at the clicked ground radius (Lambert's distance of the click).
  const double metres = Lambert(centre, edge);
  if (testsupport::HaveTool("cs2cs")) {
    const std::vector<FPOINT> expected = TmCircle(centre, metres, 4000);
    ASSERT_EQ(expected.size(), points.size());
    // A step of 97 samples 42 of the 4001 points, from 0 to 3977, spread around the circle.
    for (std::size_t i = 0; i < points.size(); i += 97) {
      EXPECT_NEAR(points[i].x, expected[i].x, 1e-9) << i;
      EXPECT_NEAR(points[i].y, expected[i].y, 1e-9) << i;
    }
  }
  EXPECT_EQ(view_->Track()->ToolIndex(), tool::kCircle) << "back to the centre for the next circle";
  EXPECT_TRUE(view_->InfoTip().ActivateInfoTip(true)) << "the tooltip is on again";
}

TEST_F(CircleToolsTest, RightClickCancelsTheRadius) {
  Start();
  Gen* layer = NewLayer("円", kKindPolygon, kTokyo, 50000.0);
  Run(kAddCircle);
  int seen = 0;
  AnswerCircle("1301", nullptr, nullptr, "120", true, seen);
  Click({400, 300});
  ASSERT_EQ(view_->Track()->ToolIndex(), tool::kCircle2);
  // Moves the cursor after the centre is set, so the cancel comes with a radius already being
  // drawn.
  MoveTo({500, 300});
  RightClick({500, 300});
  EXPECT_EQ(view_->Track()->ToolIndex(), tool::kProf);
  EXPECT_EQ(layer->GetPolygonCount(), 0);
}

// --- Latitude limits -----------------------------------------------------------------------------

TEST_F(CircleToolsTest, CentresBeyondLatitude86AreRefusedInWebMercator) {
  platform::ScopedRecordingUi ui;
  Start(true);
  struct Case {
    double latitude;
    bool accepted;
  } const cases[] = {{85.0, true}, {87.0, false}};
  NewLayer("円", kKindPolygon, {139.7, 85.0}, 1000000.0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.latitude);
    const FPOINT lonLat{139.7, c.latitude};
    // MoveCentreTo and WorldToDeviceF work in world coordinates, here Mercator metres, so the
    // latitude is projected as in NewLayer.
    const FPOINT merc{lonLat.x * kDeg * kA, std::log(std::tan(std::numbers::pi / 4 + lonLat.y * kDeg / 2)) * kA};
    view_->Track()->MoveCentreTo(merc);
    QApplication::processEvents();
    // Leaves the tool of the previous case, so each case starts the circle command afresh.
    view_->SetDefaultTool();
    Run(kAddCircle);
    // Drops earlier messages, so that only those caused by the click are examined.
    ui.Clear();
    int seen = 0;
    // A refused centre opens no dialog; an answer queued for it would find no modal widget and
    // fail its ASSERT.
    if (c.accepted) AnswerCircle("1302", "1", "1304", "120", false, seen);
    double x = 0.0, y = 0.0;
    view_->Track()->WorldToDeviceF(merc, x, y);
    const POINT logical{static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y))};
    // Subtracting the logical position of the client origin turns logical into client pixels,
    // which mouse events use. Rounding to a whole pixel is harmless, as both latitudes are a full
    // degree from the limit of 86.
    const QPoint click(logical.x - view_->ClientToLogical({0, 0}).x, logical.y - view_->ClientToLogical({0, 0}).y);
    Click(click);
    EXPECT_EQ(seen, c.accepted ? 1 : 0);
    const std::vector<std::string> texts = ui.Texts();
    // Compares two truths: the refusal must be the last message when the centre is refused, and
    // must not be when it is accepted.
    EXPECT_EQ(!texts.empty() && texts.back() == "緯度が不正です。", !c.accepted);
  }
  // The limit itself is accepted in Web Mercator (86.0) but refused otherwise (90.0), and southern
  // latitudes are held to it as well (-86.5).
  EXPECT_FALSE(VcToolCircle::IsLatitudeRefused(86.0, true));
  EXPECT_TRUE(VcToolCircle::IsLatitudeRefused(-86.5, true));
  EXPECT_FALSE(VcToolCircle::IsLatitudeRefused(89.9, false));
  EXPECT_TRUE(VcToolCircle::IsLatitudeRefused(90.0, false));
}

}  // namespace
