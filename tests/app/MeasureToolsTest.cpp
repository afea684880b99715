// The free measuring tools on the real application with its offscreen view: a scripted
// mouse measures lines and polygons, and the lengths and areas they report are computed
// again here from the formulas they stand on (Lambert's distance on GRS80, the area of the
// outline projected into its UTM zone by PROJ's cs2cs), and checked for sense against
// GeographicLib's GeodSolve and Planimeter.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStatusBar>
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
#include "common/ProjDistance.h"
#include "layers/Gen.h"
#include "platform/Settings.h"
#include "platform/UiServices.h"
#include "tests/app/StartedAppTest.h"
#include "tests/support/TestSupport.h"
#include "tools/MeasureTools.h"
#include "tools/ToolTable.h"
#include "tools/VcTrack.h"

namespace {

using platform::Settings;

// The tests pass these command numbers to the frame's router, through Execute to run a command and
// Update to read its menu state, so a tool is chosen the way a user would choose it.
constexpr int kMeasureDistance = 33001;
constexpr int kMeasureArea = 33002;
constexpr int kMeasureWindows = 32922;

// GRS80 as the measures define it.
constexpr double kA = 6378137.0;
// This is 1 - f with f = 1/298.257222101, the flattening also given to GeodSolve and Planimeter in
// kGrs80. Change the ellipsoid in all of these places together, or the references stop describing
// the same earth.
constexpr double kOneMinusF = 0.9966471893188176;
// Lambert's correction carries a factor f/2. The squares p and q below leave out the halving of
// the angles and so are four times too large, which turns the factor into f/8.
constexpr double kFOver8 = 0.00041910133514778985;
constexpr double kDeg = std::numbers::pi / 180.0;
const std::vector<std::string> kGrs80 = {"-e", "6378137", "1/298.257222101"};

// Lambert's formula for the distance of two (lon, lat) points in degrees.
double Lambert(const FPOINT& p1, const FPOINT& p2) {
  // Reduced latitudes, tan(b) = (1 - f) tan(latitude), move both points onto an auxiliary sphere
  // where the central angle can be taken.
  const double b1 = std::atan(kOneMinusF * std::tan(p1.y * kDeg));
  const double b2 = std::atan(kOneMinusF * std::tan(p2.y * kDeg));
  // The central angle comes from the spherical law of cosines. The two points must differ: with
  // sigma 0, s below is 0 and the q term divides by zero.
  const double sigma = std::acos(std::sin(b1) * std::sin(b2) +
                                 std::cos((p1.x - p2.x) * kDeg) * std::cos(b1) * std::cos(b2));
  const double p = std::pow(std::sin(b1) + std::sin(b2), 2);
  const double q = std::pow(std::sin(b1) - std::sin(b2), 2);
  const double c = std::cos(sigma / 2), s = std::sin(sigma / 2);
  // The spherical length kA * sigma comes first, then the first-order correction for the
  // flattening. The result is in metres because kA is.
  return kA * (sigma + ((std::sin(sigma) - sigma) * p / (c * c) - (std::sin(sigma) + sigma) * q / (s * s)) * kFOver8);
}

// Sums an open line, so a ring must be passed with its first point repeated at the end. No point
// or one point gives 0; writing i + 1 < size instead of i < size - 1 keeps the unsigned size from
// wrapping when the list is empty.
double LambertLength(const std::vector<FPOINT>& points) {
  double sum = 0.0;
  for (std::size_t i = 0; i + 1 < points.size(); ++i) sum += Lambert(points[i], points[i + 1]);
  return sum;
}

// Web Mercator metres back to degrees on the sphere of the map.
FPOINT MercatorToDegrees(const FPOINT& m) {
  // Inverse of LonLatToMercatorPoint below, with the same radius kA. For example y = 0 gives
  // atan(1) = 45 degrees, doubled to 90, less 90: the equator.
  return {m.x / kA / kDeg, (2.0 * std::atan(std::exp(m.y / kA)) - std::numbers::pi / 2) / kDeg};
}

// Twelve decimals of a degree are about a tenth of a micrometre on the ground, so passing
// coordinates to the command line tools as text adds no error that the tolerances could notice.
std::string Fixed(double v) {
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "%.12f", v);
  return buffer;
}

// Each line is read up to its first field that is not a number, and a line that does not begin
// with one is left out: "12.5 3 abc" gives {12.5, 3}, "abc 1" gives nothing. Rows can therefore be
// fewer than lines, and callers have to check the counts.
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

// (lon, lat) points projected by cs2cs into the projection to (a proj string on GRS80).
std::vector<FPOINT> Cs2cs(const std::vector<FPOINT>& lonLat, const std::string& to) {
  std::string input;
  for (const FPOINT& p : lonLat) input += Fixed(p.x) + " " + Fixed(p.y) + "\n";
  std::vector<std::string> argv = {"cs2cs", "-f", "%.12f", "+proj=longlat", "+ellps=GRS80", "+to"};
  std::istringstream words(to);
  // The projection string is split at blanks because cs2cs expects every + parameter as an
  // argument of its own.
  for (std::string w; words >> w;) argv.push_back(w);
  const testsupport::CommandResult r = testsupport::Run(argv, input);
  std::vector<FPOINT> out;
  for (const auto& numbers : NumberLines(r.out)) {
    // Only the first two numbers are kept; cs2cs also prints a height. A line without two numbers
    // adds no point, so the result may be shorter than the input.
    if (numbers.size() >= 2) out.push_back({numbers[0], numbers[1]});
  }
  return out;
}

// The area of a ring projected into UTM zone 54 (GRS80), by the shoelace formula.
double UtmZone54Area(const std::vector<FPOINT>& ring) {
  // Zone 54 spans 138 to 144 degrees east, which takes in the bay at 139.85. A ring elsewhere
  // would need another zone.
  const std::vector<FPOINT> xy = Cs2cs(ring, "+proj=utm +zone=54 +ellps=GRS80");
  // A lost point would give a plausible but wrong area. The -1 cannot match a measured area, so
  // the caller's comparison fails instead.
  if (xy.size() != ring.size()) return -1.0;
  double twice = 0.0;
  for (std::size_t i = 0; i < xy.size(); ++i) {
    const FPOINT& a = xy[i];
    // The index wraps so that the last corner joins the first; the ring is passed without a
    // repeated end point.
    const FPOINT& b = xy[(i + 1) % xy.size()];
    twice += a.x * b.y - b.x * a.y;
  }
  // The sum is negative for a clockwise ring, hence fabs. The corners (0,0), (1,0), (1,1), (0,1)
  // add 0 + 1 + 1 + 0 = 2, an area of 1.
  return std::fabs(twice) / 2.0;
}

double GeodSolveLength(const std::vector<FPOINT>& points) {
  std::string input;
  for (std::size_t i = 0; i + 1 < points.size(); ++i) {
    // GeodSolve reads latitude before longitude, the reverse of FPOINT's x and y. Each segment
    // becomes one input line of four numbers.
    input += Fixed(points[i].y) + " " + Fixed(points[i].x) + " " + Fixed(points[i + 1].y) + " " +
             Fixed(points[i + 1].x) + "\n";
  }
  std::vector<std::string> argv = {"GeodSolve", "-i", "-p", "9"};
  argv.insert(argv.end(), kGrs80.begin(), kGrs80.end());
  double sum = 0.0;
  for (const auto& numbers : NumberLines(testsupport::Run(argv, input).out)) {
    // The inverse problem prints the azimuths at both ends and then the distance, so the length is
    // the third number.
    if (numbers.size() == 3) sum += numbers[2];
  }
  return sum;
}

double PlanimeterArea(const std::vector<FPOINT>& ring) {
  std::string input;
  for (const FPOINT& p : ring) input += Fixed(p.y) + " " + Fixed(p.x) + "\n";
  std::vector<std::string> argv = {"Planimeter", "-p", "3"};
  argv.insert(argv.end(), kGrs80.begin(), kGrs80.end());
  const auto lines = NumberLines(testsupport::Run(argv, input).out);
  // Planimeter prints the number of points, the perimeter and the area, whose sign depends on the
  // direction of the ring. Anything but one such line gives -1, which fails the caller's
  // comparison.
  return lines.size() == 1 && lines[0].size() == 3 ? std::fabs(lines[0][2]) : -1.0;
}

// What a result box showed.
struct ResultBox {
  // Stays false unless the timer of ExpectResultBox found a dialog, so a test must check it before
  // trusting the texts.
  bool shown = false;
  std::string name;
  std::string title;
  std::string first;
  std::string second;
  QPoint topLeft;
};

// Clicks are given in pixels, and LonLatAt turns the same pixels into degrees for the expected
// values. The references thus follow whatever view is shown, and no measured number is written
// into the tests.
class MeasureToolsTest : public StartedAppTest {
 protected:
  // Tokyo Bay at about 1:200,000 (an empty layer gives the view its extent).
  void ShowTokyoBay() {
    Users().CreateUserLayer("空", kDataKindGen, kKindPoint, 0);
    FPOINT centre = kBayCentre;
    // The track takes its centre in the units of the display, so the degrees become metres when
    // the Web Mercator display is on.
    if (MercatorDisplayFlag()) LonLatToMercatorPoint(centre);
    view_->Track()->MoveCentreTo(centre);
    view_->SetScaleDenominator(200000.0);
    QApplication::processEvents();
    view_->viewport()->repaint();
  }
  static void LonLatToMercatorPoint(FPOINT& p) {
    // Both new coordinates are computed from the old p before the assignment changes it.
    p = {p.x * kDeg * kA, std::log(std::tan(std::numbers::pi / 4 + p.y * kDeg / 2)) * kA};
  }
  UserLayerManager& Users() { return app_->Document()->Users(); }
  void Run(int command) { app_->Frame()->Router().Execute(command); }
  void MoveTo(QPoint p) { Mouse(QEvent::MouseMove, p, Qt::NoButton, Qt::NoButton); }
  // The move comes first so that the cursor already stands at the point when the button goes down,
  // as with a real mouse.
  void Click(QPoint p) {
    MoveTo(p);
    Mouse(QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton);
    Mouse(QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton);
  }
  // Unlike Click, this sends no move beforehand, so the band stays where the last MoveTo left it.
  void RightClick(QPoint p) {
    Mouse(QEvent::MouseButtonPress, p, Qt::RightButton, Qt::RightButton);
    Mouse(QEvent::MouseButtonRelease, p, Qt::RightButton, Qt::NoButton);
  }
  FPOINT LonLatAt(QPoint client) const {
    const FPOINT w = WorldAt(client);
    return MercatorDisplayFlag() ? MercatorToDegrees(w) : w;
  }
  // Null while a tool of another type is current. Both the distance and the area command give a
  // tool that this cast accepts.
  VcToolCalcDist* Tool() const { return dynamic_cast<VcToolCalcDist*>(view_->Track()->CurrentTool()); }
  std::string Prompt() const { return app_->Frame()->StatusBar()->Pane(0)->text().toStdString(); }
  // Reads and closes the next modal dialog, which the right click opens.
  void ExpectResultBox(ResultBox& box) {
    // Must be called before the right click: the dialog's own event loop runs the timer while
    // RightClick is still waiting. The box is captured by reference and has to live until then.
    QTimer::singleShot(0, [&box] {
      QWidget* dialog = QApplication::activeModalWidget();
      // A failed assertion here leaves only the lambda; the test itself stops at its check of
      // box.shown.
      ASSERT_NE(dialog, nullptr);
      box.shown = true;
      box.name = dialog->objectName().toStdString();
      box.title = dialog->windowTitle().toStdString();
      box.topLeft = dialog->pos();
      if (auto* label = dialog->findChild<QLabel*>("1171")) box.first = label->text().toStdString();
      if (auto* label = dialog->findChild<QLabel*>("1172")) box.second = label->text().toStdString();
      // Pressing the button ends the modal loop and lets RightClick return.
      dialog->findChild<QAbstractButton*>("1")->click();
    });
  }
  // A modal dialog that should not come is recorded and closed.
  void RefuseAnyDialog(bool& appeared) {
    appeared = false;
    // If no dialog comes, the timer is still pending after the right click. The caller must
    // process events before the captured flag goes out of scope.
    QTimer::singleShot(0, [&appeared] {
      if (QWidget* dialog = QApplication::activeModalWidget()) {
        appeared = true;
        // Closing the unwanted dialog makes the test fail at its check instead of hanging in the
        // modal loop.
        dialog->close();
      }
    });
  }

  static constexpr FPOINT kBayCentre{139.85, 35.5};
};

// --- Lengths ---------------------------------------------------------------------------------

TEST_F(MeasureToolsTest, ALineAcrossTokyoBayHasLambertsLength) {
  for (bool mercator : {false, true}) {
    SCOPED_TRACE(mercator ? "Web Mercator display" : "geographic display");
    Start(mercator);
    ShowTokyoBay();
    Run(kMeasureDistance);
    ASSERT_EQ(view_->Track()->ToolIndex(), tool::kCalcDist);
    EXPECT_EQ(Prompt(), "距離を計測します。右ボタンクリックで終了。");
    EXPECT_EQ(view_->ViewMode(), 0);
    // Kawasaki, the middle of the bay, Kisarazu; the cursor then rests further east.
    const std::vector<QPoint> clicks = {{260, 250}, {450, 380}, {640, 420}};
    std::vector<FPOINT> lonLat;
    for (QPoint p : clicks) {
      lonLat.push_back(LonLatAt(p));
      Click(p);
    }
    ASSERT_NE(Tool(), nullptr);
    ASSERT_EQ(Tool()->Points().size(), 3u);
    // The running length takes in the band to the cursor.
    const QPoint cursor{700, 300};
    MoveTo(cursor);
    std::vector<FPOINT> running = lonLat;
    running.push_back(LonLatAt(cursor));
    // The texts are compared, so the running length must agree with the formula to the last digit
    // that FormatDistance shows.
    EXPECT_EQ(Tool()->RunningText(), FormatDistance(LambertLength(running)));

    // The result leaves the band out.
    ResultBox box;
    ExpectResultBox(box);
    RightClick(cursor);
    ASSERT_TRUE(box.shown);
    EXPECT_EQ(box.name, "462");
    EXPECT_EQ(box.title, "距離");
    const double expected = LambertLength(lonLat);
    // Tool and test use the same formula, so only rounding may separate them: 1e-9 of 20 km is
    // 0.02 mm.
    EXPECT_NEAR(Tool()->LastLength(), expected, 1e-9 * expected);
    EXPECT_EQ(box.first, FormatDistance(expected));
    // Makes sure that the clicks really spanned the bay and the comparisons were not made on a
    // tiny line.
    EXPECT_GT(expected, 20000.0);
    if (testsupport::HaveTool("GeodSolve")) {
      // Lambert's formula is an approximation of the geodesic, so the tolerance is wider here,
      // about 4 cm in 20 km.
      EXPECT_NEAR(Tool()->LastLength(), GeodSolveLength(lonLat), 2e-6 * expected);
    }
    EXPECT_TRUE(Tool()->Points().empty());
    EXPECT_FALSE(Tool()->IsFinished());
    EXPECT_EQ(view_->Track()->ToolIndex(), tool::kCalcDist) << "the tool stays for the next line";
    // The loop starts the application once for each display, so this one is ended and destroyed
    // before the next Start.
    app_->ExitInstance();
    started_ = false;
    app_.reset();
  }
}

// --- Areas -----------------------------------------------------------------------------------

TEST_F(MeasureToolsTest, AnAreaInTheBayMatchesItsUtmAreaAndPlanimeter) {
  for (bool mercator : {false, true}) {
    SCOPED_TRACE(mercator ? "Web Mercator display" : "geographic display");
    Start(mercator);
    ShowTokyoBay();
    Run(kMeasureArea);
    ASSERT_EQ(view_->Track()->ToolIndex(), tool::kCalcArea);
    EXPECT_EQ(Prompt(), "面積を計測します。右ボタンクリックで終了。");
    const std::vector<QPoint> clicks = {{300, 200}, {600, 230}, {620, 480}, {320, 450}};
    std::vector<FPOINT> ring;
    for (std::size_t i = 0; i < clicks.size(); ++i) {
      ring.push_back(LonLatAt(clicks[i]));
      Click(clicks[i]);
      // One point gives no running area; from two on the band closes the ring.
      MoveTo(clicks[i] + QPoint(3, 3));
      if (i == 0) {
        EXPECT_EQ(Tool()->RunningText(), "");
      } else {
        EXPECT_FALSE(Tool()->RunningText().empty());
      }
    }
    ResultBox box;
    ExpectResultBox(box);
    RightClick(clicks.back());
    ASSERT_TRUE(box.shown);
    EXPECT_EQ(box.name, "461");
    EXPECT_EQ(box.title, "面積");
    std::vector<FPOINT> closed = ring;
    // LambertLength sums an open line and needs the closing side spelled out, whereas
    // UtmZone54Area and PlanimeterArea close the ring themselves.
    closed.push_back(ring.front());
    if (testsupport::HaveTool("cs2cs")) {
      const double utm = UtmZone54Area(ring);
      EXPECT_NEAR(Tool()->LastArea(), utm, 1e-9 * utm);
      EXPECT_EQ(box.first, FormatArea(utm));
    }
    const double perimeter = LambertLength(closed);
    EXPECT_NEAR(Tool()->LastLength(), perimeter, 1e-9 * perimeter);
    EXPECT_EQ(box.second, FormatDistance(perimeter));
    if (testsupport::HaveTool("Planimeter")) {
      const double reference = PlanimeterArea(ring);
      // The UTM scale is 0.9996 on the central meridian, which makes areas there about 0.08
      // percent too small. The 0.2 percent allowed covers that difference from the ellipsoidal
      // area.
      EXPECT_NEAR(Tool()->LastArea(), reference, 2e-3 * reference);
    }
    EXPECT_TRUE(Tool()->Points().empty());
    app_->ExitInstance();
    started_ = false;
    app_.reset();
  }
}

// --- Ends without a result ---------------------------------------------------------------------

TEST_F(MeasureToolsTest, TooFewPointsEndWithoutAResultBox) {
  Start();
  ShowTokyoBay();
  struct Case {
    int command;
    int clicks;
    const char* note;
  } const cases[] = {
      {kMeasureDistance, 1, "a distance needs two points"},
      {kMeasureArea, 1, "an area needs three points"},
      {kMeasureArea, 2, "an area needs three points"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.note);
    // Running a measuring command while its own tool is current ends the tool. Without this reset
    // the second area case would switch the tool off instead of starting it.
    view_->SetDefaultTool();
    Run(c.command);
    for (int i = 0; i < c.clicks; ++i) Click({300 + 80 * i, 300 + 30 * i});
    ASSERT_EQ(Tool()->Points().size(), static_cast<std::size_t>(c.clicks));
    bool appeared = false;
    RefuseAnyDialog(appeared);
    RightClick({500, 500});
    QApplication::processEvents();
    EXPECT_FALSE(appeared);
    EXPECT_TRUE(Tool()->Points().empty());
    ASSERT_NE(Tool(), nullptr) << "the tool stays";
  }
  // A right click with no point returns to the pan tool.
  RightClick({500, 500});
  EXPECT_EQ(view_->Track()->ToolIndex(), tool::kProf);
}

TEST_F(MeasureToolsTest, BackspaceDropsTheLastPointButNeverTheFirst) {
  Start();
  ShowTokyoBay();
  Run(kMeasureDistance);
  Click({300, 300});
  Tool()->OnBackspace();
  EXPECT_EQ(Tool()->Points().size(), 1u) << "one point: nothing";
  Click({400, 300});
  Click({500, 350});
  MoveTo({550, 400});
  // Three points are down, so this drops (500, 350). No mouse move follows, which means the band
  // must still end at (550, 400) for the length below to match.
  Tool()->OnBackspace();
  ASSERT_EQ(Tool()->Points().size(), 2u);
  // The running length now runs from the new last point to the cursor.
  const std::vector<FPOINT> running = {LonLatAt({300, 300}), LonLatAt({400, 300}), LonLatAt({550, 400})};
  EXPECT_EQ(Tool()->RunningText(), FormatDistance(LambertLength(running)));
}

TEST_F(MeasureToolsTest, AnotherToolDropsTheMeasurementAndGivesTheTooltipBack) {
  Start();
  ShowTokyoBay();
  view_->InfoTip().ActivateInfoTip(true);
  for (int command : {kMeasureDistance, kMeasureArea}) {
    view_->SetDefaultTool();
    Run(command);
    // The pointer is kept because Tool() gives null once the pan tool is current, and the points
    // are checked after that switch.
    VcToolCalcDist* tool = Tool();
    ASSERT_NE(tool, nullptr);
    Click({300, 300});
    // The return value is read as the state before the call. Passing the expected state means that
    // a check that holds leaves the tooltip as it was.
    EXPECT_FALSE(view_->InfoTip().ActivateInfoTip(false)) << "the first point switches the tooltip off";
    Click({400, 320});
    MoveTo({450, 350});
    // The same command again ends the tool: no result box, no points left.
    bool appeared = false;
    RefuseAnyDialog(appeared);
    Run(command);
    QApplication::processEvents();
    EXPECT_FALSE(appeared);
    EXPECT_EQ(view_->Track()->ToolIndex(), tool::kProf);
    EXPECT_TRUE(tool->Points().empty());
    EXPECT_TRUE(view_->InfoTip().ActivateInfoTip(true)) << "the tooltip is on again";
    // Chosen again, the tool starts with no points.
    Run(command);
    EXPECT_TRUE(Tool()->Points().empty());
  }
}

// --- Commands ----------------------------------------------------------------------------------

TEST_F(MeasureToolsTest, CommandsAreCheckedWhileTheirToolIsCurrent) {
  Start();
  CommandRouter& router = app_->Frame()->Router();
  for (int command : {kMeasureDistance, kMeasureArea}) {
    CommandUI ui = router.Update(command);
    EXPECT_TRUE(ui.enabled()) << "measuring needs no layer";
    EXPECT_FALSE(ui.checked());
  }
  // The layer created next is empty; it is the appended point that must enable this command.
  EXPECT_FALSE(router.Update(kMeasureWindows).enabled()) << "no object";
  Gen* layer = dynamic_cast<Gen*>(Users().CreateUserLayer("点", kDataKindGen, kKindPoint, 0));
  ASSERT_NE(layer, nullptr);
  GenPoint p;
  p.id = 1;
  p.x = kBayCentre.x;
  p.y = kBayCentre.y;
  layer->AppendPoint(p);
  EXPECT_TRUE(router.Update(kMeasureWindows).enabled());

  Run(kMeasureDistance);
  EXPECT_TRUE(router.Update(kMeasureDistance).checked());
  EXPECT_FALSE(router.Update(kMeasureArea).checked());
  // Goes from one measuring tool straight to the other: a different command switches tools, and
  // only the same one again returns to the pan tool.
  Run(kMeasureArea);
  EXPECT_EQ(view_->Track()->ToolIndex(), tool::kCalcArea);
  EXPECT_TRUE(router.Update(kMeasureArea).checked());
  Run(kMeasureWindows);
  EXPECT_EQ(view_->Track()->ToolIndex(), tool::kStd);
  // This command is seen in the view mode as well as in the tool, so both are checked here and
  // again after the second run has put them back.
  EXPECT_EQ(view_->ViewMode(), 37);
  EXPECT_EQ(Prompt(), "距離・面積・座標を表示します。");
  EXPECT_TRUE(router.Update(kMeasureWindows).checked());
  Run(kMeasureWindows);
  EXPECT_EQ(view_->Track()->ToolIndex(), tool::kProf);
  EXPECT_EQ(view_->ViewMode(), 0);
}

}  // namespace
