// The measurement windows of user-layer objects on the real application: which objects a
// click opens windows for, their texts and natural sizes, their recalculation after edits,
// the proportional shrinking, the printed picture, and their work-file lines.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QScrollBar>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/CKivApp.h"
#include "app/document/CKivDoc.h"
#include "app/document/LeaderWindows.h"
#include "app/view/CKivView.h"
#include "app/CMainFrame.h"
#include "app/CommandTarget.h"
#include "app/document/UserLayerManager.h"
#include "common/MercatorDisplay.h"
#include "common/ProjDistance.h"
#include "furniture/ui/CLeadCalcDlg.h"
#include "furniture/ui/FurnitureRegistry.h"
#include "layers/Gen.h"
#include "layers/ObjectRef.h"
#include "platform/Dc.h"
#include "platform/Settings.h"
#include "platform/UiServices.h"
#include "tests/layers/LayerFixtures.h"
#include "tests/support/TestSupport.h"
#include "tools/ToolTable.h"
#include "tools/VcTrack.h"

namespace {

// Runs a complete CKivApp over a small polygon, line and point layer and checks the measurement
// windows it opens for them. The fixture saves the layers in a temporary folder, opens them as
// user layers and fits the view to kRange. Tests then open windows either by mouse clicks sent to
// the viewport, which go through object picking, or by OpenMeasureWindow, which names the object
// directly. Expected texts and sizes are mostly computed from the layers and the window's own
// font. The settings file, the UI services and the Mercator flag are shared by the process, so
// TearDown must put them back.
constexpr int kMeasureWindows = 32922;
constexpr FRECT kRange{139.0, 35.0, 140.0, 35.5};
// A point inside the park, the road crossing the park's lower part, the park.
constexpr FPOINT kTower{139.6, 35.2};
// West of the park, whose edge is at 139.5, and clear of the road. It becomes object 2 of the
// point layer.
constexpr FPOINT kFarPoint{139.3, 35.3};
constexpr FRECT kPark{139.5, 35.05, 139.9, 35.3};
// The second segment falls from 35.12 to 35.1 over 0.55 degrees, so its midpoint (139.675, 35.11)
// lies on the road and inside the park. The picking test clicks there.
const std::vector<FPOINT> kRoad = {{139.2, 35.1}, {139.4, 35.12}, {139.95, 35.1}};

class MeasureWindowsTest : public ::testing::Test {
 protected:
  // The settings are redirected to the temporary folder before anything is written to them, so the
  // file in use before stays untouched.
  void SetUp() override {
    previous_ = platform::Settings::Instance().FilePath();
    platform::Settings::UseFile(dir_ / "VandrelokDesk.ini");
    mercator_ = MercatorDisplayFlag();
    platform::Settings::Instance().SetInt("Config", "projMerca", 0);
    platform::Settings::Instance().SetInt("Config", "setSelectLayer", 0);
    // Installed before the application is created, so messages from its start onwards are recorded
    // and can be read back through ui_.Texts().
    platform::SetUiServices(&ui_);
    app_ = std::make_unique<CKivApp>();
    ASSERT_TRUE(app_->InitInstance());
    app_->Frame()->resize(900, 700);
    app_->Frame()->show();
    Settle();
    view_ = app_->View();
    SaveLayers();
    // A failed assertion inside SaveLayers returns only from SaveLayers, so SetUp still reaches
    // this call. The last recorded message is printed to show why opening failed.
    ASSERT_TRUE(Doc().Users().OpenUserLayers({Path("park.gen"), Path("road.gen"), Path("tower.gen")}))
        << (ui_.Texts().empty() ? std::string() : ui_.Texts().back());
    ASSERT_TRUE(view_->SetViewArea(kRange));
    Settle();
    // The layers are told apart by geometry kind, so the order of the list does not matter. This
    // works because the fixture has one layer of each kind.
    for (const auto& layer : Doc().Users().Layers()) {
      auto* gen = dynamic_cast<Gen*>(layer.get());
      if (gen == nullptr) continue;
      if (gen->GeometryKind() == kKindPoint) tower_ = gen;
      if (gen->GeometryKind() == kKindLine) road_ = gen;
      if (gen->GeometryKind() == kKindPolygon) park_ = gen;
    }
    ASSERT_TRUE(tower_ != nullptr && road_ != nullptr && park_ != nullptr);
  }
  void TearDown() override {
    platform::SetUiServices(nullptr);
    // The application ends while the settings still point at the temporary file, so anything it
    // stores on exit goes there.
    if (app_) app_->ExitInstance();
    app_.reset();
    platform::Settings::UseFile(previous_);
    SetMercatorDisplayFlag(mercator_);
  }
  // Handling one event can post others, so several passes are made. The count is fixed: this does
  // not wait for timers or for slow work.
  static void Settle() {
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
  }
  CKivDoc& Doc() { return *app_->Document(); }
  std::string Path(const char* name) const { return (dir_ / name).string(); }

  void SaveLayers() {
    Gen park;
    park.SetGeometryKind(kKindPolygon);
    GenPolygon square;
    square.id = 1;
    square.labelX = 139.7;
    square.labelY = 35.2;
    // The polygon holds no coordinates of its own: it refers to its boundary by the value
    // AppendLine returns.
    square.lines = {park.AppendLine(
        layerfixtures::MakeLine(0, layerfixtures::Box(kPark.xmin, kPark.ymin, kPark.xmax, kPark.ymax)))};
    square.ringsPerRegion = {1};
    // The extent is worked out only after the polygon is in the layer, because the call takes the
    // number AppendPolygon returns.
    park.UpdatePolygonExtent(park.AppendPolygon(square));
    // Objects are numbered from 1, so a blank record fills index 0 and object 1 finds its record
    // at index 1. The other two layers do the same.
    park.Attributes().emplace_back();
    park.Attributes().push_back(layerfixtures::Record("公園", "緑地"));
    park.BuildNodes();
    ASSERT_EQ(park.Save(Path("park.gen")), kResultSuccess);
    Gen road;
    road.SetGeometryKind(kKindLine);
    road.AppendLine(layerfixtures::MakeLine(1, kRoad));
    road.Attributes().emplace_back();
    road.Attributes().push_back(layerfixtures::Record("道", "道路"));
    road.BuildNodes();
    ASSERT_EQ(road.Save(Path("road.gen")), kResultSuccess);
    Gen tower;
    tower.SetGeometryKind(kKindPoint);
    for (const FPOINT& at : {kTower, kFarPoint}) {
      GenPoint p;
      // Taken before the point is appended, so kTower gets 1 and kFarPoint gets 2. Tests rely on
      // these numbers.
      p.id = tower.GetPointCount() + 1;
      p.x = at.x;
      p.y = at.y;
      tower.AppendPoint(p);
    }
    tower.Attributes().emplace_back();
    tower.Attributes().push_back(layerfixtures::Record("塔", "電波塔"));
    tower.Attributes().push_back(layerfixtures::Record("遠く", ""));
    ASSERT_EQ(tower.Save(Path("tower.gen")), kResultSuccess);
  }

  // The track gives a position on the whole scrollable picture. Subtracting the scroll bar values
  // turns it into a viewport position, which is what mouse events carry.
  QPoint ClientOf(const FPOINT& w) const {
    double x = 0.0, y = 0.0;
    view_->Track()->WorldToDeviceF(w, x, y);
    return QPoint(static_cast<int>(std::lround(x)) - view_->horizontalScrollBar()->value(),
                  static_cast<int>(std::lround(y)) - view_->verticalScrollBar()->value());
  }
  // sendEvent delivers at once, so the handlers have run when this returns. Press and release
  // share one position, so no drag is seen, and the release reports no button still held.
  void Click(QPoint p) {
    QWidget* port = view_->viewport();
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(p), QPointF(port->mapToGlobal(p)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(port, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(p), QPointF(port->mapToGlobal(p)), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(port, &release);
  }
  // The measurement windows opened by a click at a world point in the window mode.
  std::vector<CLeadCalcDlg*> ClickAt(const FPOINT& world) {
    // The list also holds windows from earlier clicks. New ones are appended, so entries from this
    // index on belong to this click.
    const std::size_t before = Doc().Furniture().leaderWindows.size();
    // Sent only while another tool is current, so the later clicks of one test stay in the mode
    // the first one set.
    if (view_->Track()->ToolIndex() != tool::kStd) app_->Frame()->Router().Execute(kMeasureWindows);
    Click(ClientOf(world));
    std::vector<CLeadCalcDlg*> opened;
    const auto& all = Doc().Furniture().leaderWindows;
    for (std::size_t i = before; i < all.size(); ++i) {
      if (auto* w = qobject_cast<CLeadCalcDlg*>(all[i])) opened.push_back(w);
    }
    return opened;
  }
  // Unlike ClickAt, this looks at the whole list and drops entries that no longer have a window.
  std::vector<CLeadCalcDlg*> AllWindows() {
    std::vector<CLeadCalcDlg*> out;
    for (CFloatingWnd* w : Doc().Furniture().leaderWindows) {
      if (auto* m = qobject_cast<CLeadCalcDlg*>(w); m != nullptr && m->HasWindow()) out.push_back(m);
    }
    return out;
  }
  // Measures with the window's own font, so the expected sizes hold whichever font the machine
  // supplies. Nothing is drawn, so a one-pixel image is enough.
  static platform::TextSize Extent(const CLeadCalcDlg& w, const std::string& text) {
    QImage scratch(1, 1, QImage::Format_RGB32);
    platform::Dc dc(&scratch);
    dc.SelectFont(w.TextFont());
    return dc.GetTextExtent(text);
  }

  testsupport::TempDir dir_;
  std::filesystem::path previous_;
  bool mercator_ = true;
  platform::RecordingUiServices ui_;
  std::unique_ptr<CKivApp> app_;
  CKivView* view_ = nullptr;
  // These three are borrowed from the document's layer list and are valid only while those layers
  // stay open.
  Gen* tower_ = nullptr;
  Gen* road_ = nullptr;
  Gen* park_ = nullptr;
};

TEST_F(MeasureWindowsTest, PointsWinOverLinesAndLinesOverPolygons) {
  // The tower lies inside the park: only its position window opens.
  std::vector<CLeadCalcDlg*> opened = ClickAt(kTower);
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0]->MeasureKind(), CLeadCalcDlg::kPosition);
  EXPECT_EQ(opened[0]->Target().layer, tower_);
  EXPECT_EQ(opened[0]->LeaderKind(), 1);
  std::string latitude, longitude;
  ASSERT_TRUE(tower_->FormatPointLonLat(1, latitude, longitude));
  EXPECT_EQ(opened[0]->FirstLine(), latitude);
  EXPECT_EQ(opened[0]->SecondLine(), longitude);
  // 35.2 degrees is 35:12:00.00, which is 11 characters. Padded to 12, it leaves the blank after
  // the N.
  EXPECT_EQ(opened[0]->FirstLine(), "N 35:12:00.00") << "%c%12s";
  EXPECT_TRUE(opened[0]->isVisible());

  // On the road inside the park: the distance window, with Lambert's length of the road.
  opened = ClickAt({139.675, 35.11});
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0]->MeasureKind(), CLeadCalcDlg::kDistance);
  EXPECT_EQ(opened[0]->FirstLine(), FormatDistance(PolylineLength(kRoad.data(), 3, false)));
  EXPECT_EQ(opened[0]->SecondLine(), "");

  // In the park away from both: the area window in the document's area format.
  opened = ClickAt({139.8, 35.25});
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0]->MeasureKind(), CLeadCalcDlg::kArea);
  EXPECT_EQ(opened[0]->DisplayFormat(), 0);
  std::string area, perimeter;
  ASSERT_TRUE(park_->FormatPolygonMeasures(1, area, perimeter));
  EXPECT_EQ(opened[0]->FirstLine(), area);
  EXPECT_EQ(opened[0]->SecondLine(), perimeter);

  // Nothing there: the not-found message, no window.
  ui_.Clear();
  // This point is inside the view but 0.2 degrees west and 0.15 north of kFarPoint, the nearest
  // object.
  opened = ClickAt({139.1, 35.45});
  EXPECT_TRUE(opened.empty());
  ASSERT_EQ(ui_.Texts().size(), 1u);
  EXPECT_EQ(ui_.Texts()[0], "データが見つかりません。\n図形の中心付近をクリックして下さい。");
}

TEST_F(MeasureWindowsTest, APointBeyondLongitude180IsShownWest) {
  // Files refuse such a longitude; a layer may still come to hold one in memory.
  tower_->Point(2).x = 200.0;
  // Opened by object number, since longitude 200 is outside the view and cannot be clicked. The
  // text is 360 - 200 = 160 west; its 12 characters fill the field, so no blank follows the W. The
  // latitude is still 35.3, or 35:18.
  CLeadCalcDlg* w = Doc().Leaders().OpenMeasureWindow(MakeObjectRef(tower_, 2), CLeadCalcDlg::kPosition, 0);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->SecondLine(), "W160:00:00.00");
  EXPECT_EQ(w->FirstLine(), "N 35:18:00.00");
}

TEST_F(MeasureWindowsTest, NaturalSizesFollowTheTextsOfEachKindAndFormat) {
  constexpr int m = CLeadCalcDlg::kMargin;
  struct Case {
    Gen* layer;
    int kind;
    int format;
  } const cases[] = {
      {tower_, CLeadCalcDlg::kPosition, 0}, {road_, CLeadCalcDlg::kDistance, 0},
      {park_, CLeadCalcDlg::kArea, 0},      {park_, CLeadCalcDlg::kArea, 1},
      {park_, CLeadCalcDlg::kArea, 2},
  };
  for (const Case& c : cases) {
    // The trace number joins kind and format: 32 is the area kind (3) in format 2.
    SCOPED_TRACE(c.kind * 10 + c.format);
    CLeadCalcDlg* w = Doc().Leaders().OpenMeasureWindow(MakeObjectRef(c.layer, 1), c.kind, c.format);
    ASSERT_NE(w, nullptr);
    const platform::TextSize a = Extent(*w, w->FirstLine());
    const platform::TextSize b = Extent(*w, w->SecondLine());
    const int label = Extent(*w, "周長").cx;
    // A default QSize is invalid (-1 x -1), so a case that matched none of the formulas below
    // would fail.
    QSize expected;
    // Two lines need margins above, between and below, hence 3 * m in height but 2 * m in width.
    // The last 2 is one frame pixel on each side. Texts of 80 x 14 and 90 x 14 give 92 + 2m by 30
    // + 3m.
    if (c.kind == 1) expected = {std::max(a.cx, b.cx) + 2 * m + 2, a.cy + b.cy + 3 * m + 2};
    if (c.kind == 2 || (c.kind == 3 && c.format == 1)) expected = {a.cx + 2 * m + 2, a.cy + 2 * m + 2};
    // Only the second line carries the perimeter label, so its width is added to b before the
    // wider line is chosen.
    if (c.kind == 3 && c.format == 0) expected = {std::max(a.cx, b.cx + label) + 2 * m + 2, a.cy + b.cy + 3 * m + 2};
    // Format 2 shows the perimeter alone, with its label; format 1 above shows the area alone,
    // without one.
    if (c.kind == 3 && c.format == 2) expected = {b.cx + label + 2 * m + 2, b.cy + 2 * m + 2};
    EXPECT_EQ(w->NaturalSize(), expected);
    EXPECT_EQ(w->size(), expected);
    // It cannot grow beyond its natural size, nor shrink below 24 x 16.
    const TrackingLimits limits = w->Limits();
    EXPECT_EQ(limits.maxWidth, expected.width());
    EXPECT_EQ(limits.maxHeight, expected.height());
    EXPECT_EQ(limits.minWidth, 24);
    EXPECT_EQ(limits.minHeight, 16);
  }
}

// The window size includes a 2 pixel frame in each direction, the picture size does not. For a 52
// x 52 window and a 100 x 50 picture the inside is 50 x 50, the smaller ratio is 0.5, and 50 x 25
// plus the frame gives 52 x 27. In the last case 33 x 10.89 rounds to 33 x 11, giving 35 x 13.
TEST_F(MeasureWindowsTest, ShrinkingKeepsThePicturesProportions) {
  struct Case {
    QSize window;
    QSize picture;
    QSize expected;
    const char* note;
  } const cases[] = {
      {{102, 52}, {100, 50}, {102, 52}, "unchanged"},
      {{52, 52}, {100, 50}, {52, 27}, "the width decides"},
      {{102, 22}, {100, 50}, {42, 22}, "the height decides"},
      {{35, 40}, {100, 33}, {35, 13}, "rounded to the nearest pixel"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CLeadCalcDlg::ProportionalSize(c.window, c.picture), c.expected) << c.note;
  }
}

TEST_F(MeasureWindowsTest, WindowsFollowEditsAndTheAreaFormatOnlyLaterWindows) {
  CLeadCalcDlg* line = Doc().Leaders().OpenMeasureWindow(MakeObjectRef(road_, 1), CLeadCalcDlg::kDistance, 0);
  CLeadCalcDlg* area = Doc().Leaders().OpenMeasureWindow(MakeObjectRef(park_, 1), CLeadCalcDlg::kArea,
                                               Doc().DisplaySetting().areaFormat);
  ASSERT_TRUE(line != nullptr && area != nullptr);
  const std::string before = line->FirstLine();
  // The road is shortened; the window follows through the document's update.
  road_->Line(1).points.pop_back();
  // The points were changed directly, so the layer's own measures are refreshed first and the
  // windows are told afterwards.
  road_->UpdateMeasures(false);
  Doc().Leaders().UpdateMeasureWindows(road_, 1);
  EXPECT_NE(line->FirstLine(), before);
  EXPECT_EQ(line->FirstLine(), FormatDistance(PolylineLength(kRoad.data(), 2, false)));

  DocDisplaySetting s = Doc().DisplaySetting();
  s.areaFormat = 2;
  Doc().SetDisplaySetting(s, false);
  EXPECT_EQ(area->DisplayFormat(), 0) << "a window open before keeps its format";
  // The park already has a window open, yet a click opens another, which takes the format now set.
  const std::vector<CLeadCalcDlg*> opened = ClickAt({139.8, 35.25});
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0]->DisplayFormat(), 2);
}

TEST_F(MeasureWindowsTest, PrintedPictureHasAFrameAndText) {
  CLeadCalcDlg* w = Doc().Leaders().OpenMeasureWindow(MakeObjectRef(park_, 1), CLeadCalcDlg::kArea, 0);
  ASSERT_NE(w, nullptr);
  QImage page(400, 300, QImage::Format_RGB32);
  // Yellow has a grey value of about 215, so page left unpainted counts neither as dark nor as
  // white below.
  page.fill(Qt::yellow);
  const RECT r{50, 40, 50 + w->NaturalSize().width() * 3, 40 + w->NaturalSize().height() * 3};
  {
    // The block ends the drawing context before the pixels are read.
    platform::Dc dc(&page);
    w->DrawScaled(dc, r, 3.0, 300);
  }
  EXPECT_EQ(page.pixel(10, 10), QColor(Qt::yellow).rgb()) << "nothing outside the place";
  // Yellow and white both have full red, so zero red proves that the left edge was drawn.
  EXPECT_EQ(qRed(page.pixel(r.left, (r.top + r.bottom) / 2)), 0) << "the frame";
  int dark = 0, white = 0;
  // The inset of 4 pixels keeps the frame out of the dark count, leaving the texts.
  for (int y = r.top + 4; y < r.bottom - 4; ++y) {
    for (int x = r.left + 4; x < r.right - 4; ++x) {
      const QRgb c = page.pixel(x, y);
      if (qGray(c) < 80) ++dark;
      if (qGray(c) > 250) ++white;
    }
  }
  EXPECT_GT(dark, 100) << "the texts";
  EXPECT_GT(white, dark) << "on white";
}

TEST_F(MeasureWindowsTest, WorkFileLinesBringTheWindowsBack) {
  CLeadCalcDlg* point = Doc().Leaders().OpenMeasureWindow(MakeObjectRef(tower_, 1), CLeadCalcDlg::kPosition, 0);
  CLeadCalcDlg* area = Doc().Leaders().OpenMeasureWindow(MakeObjectRef(park_, 1), CLeadCalcDlg::kArea, 1);
  ASSERT_TRUE(point != nullptr && area != nullptr);
  point->show();
  area->show();
  // Switches this window's leader off while the point's stays on, so the second field differs: 0
  // in AreaWnd, 1 in PointWnd.
  area->OnToggleLeader();
  const QPoint origin = app_->MainWindow()->mapToGlobal(QPoint(0, 0));
  // The window moves in screen coordinates, but the file keeps the offset from the main window,
  // hence 300,200 in the line.
  area->move(origin + QPoint(300, 200));
  Settle();
  const std::string work = Path("map.wrk");
  ASSERT_EQ(Doc().WriteWorkFile(work), kResultSuccess);
  const std::string text = Doc().FormatWorkFile(work);
  EXPECT_NE(text.find("PointWnd=1,1,"), std::string::npos) << text;
  EXPECT_NE(text.find("AreaWnd=1,0,300,200,"), std::string::npos) << text;

  // Reading opens the layers anew, so from here they are reached through each window's target, not
  // through tower_ or park_.
  ASSERT_EQ(Doc().ReadWorkFile(work), kResultSuccess);
  Settle();
  const std::vector<CLeadCalcDlg*> windows = AllWindows();
  ASSERT_EQ(windows.size(), 2u);
  int kinds = 0;
  for (CLeadCalcDlg* w : windows) {
    ASSERT_NE(w->Target().layer, nullptr);
    kinds += w->MeasureKind();
    if (w->MeasureKind() == CLeadCalcDlg::kArea) {
      EXPECT_EQ(w->DisplayFormat(), 1);
      EXPECT_FALSE(w->IsLeaderOn());
      EXPECT_EQ(w->Target().layer->GeometryKind(), kKindPolygon);
    } else {
      EXPECT_TRUE(w->IsLeaderOn());
      EXPECT_EQ(w->Target().layer->GeometryKind(), kKindPoint);
    }
  }
  // Position is 1 and area is 3. Two position windows would give 2 and two area windows 6.
  EXPECT_EQ(kinds, 4);
  // Saved again, the same lines come out.
  const std::string again = Doc().FormatWorkFile(work);
  EXPECT_NE(again.find("AreaWnd=1,0,300,200,"), std::string::npos) << again;
}

}  // namespace
