// The terrain profile command on the real application over a 10 m elevation set with a hill:
// the command's state and prompt, the click that opens one window per line hit (two layers
// with the same line give two), the not-found click, the map marker dragged with the pan
// tool, the recalculation after an edit of the line, and the work-file line.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QLabel>
#include <QScrollBar>
#include <QStatusBar>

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
#include "furniture/ui/CLeadProfDlg.h"
#include "furniture/ui/FurnitureRegistry.h"
#include "layers/Gen.h"
#include "platform/Settings.h"
#include "platform/UiServices.h"
#include "raster/ElevationManager.h"
#include "tests/layers/LayerFixtures.h"
#include "tests/raster/DemFixtures.h"
#include "tests/support/TestSupport.h"
#include "tools/ToolTable.h"
#include "tools/VcTrack.h"

namespace {

// Each test starts its own application, loads elevation sheets and line layers through OpenData,
// and then acts on it through the command router, mouse events sent to the viewport, or the
// document's own calls. Click positions are given in world coordinates and turned into viewport
// pixels by ClientOf, so the view area has to be set and the events settled first. Results are
// read from the profile windows, from the messages recorded in ui_ and from the grabbed map. The
// settings file and the Mercator flag are process-wide, so SetUp saves them and TearDown puts them
// back.
constexpr int kProfileCommand = 32923;
constexpr int kDemGml10 = 36;
// West, south, east, north in degrees. Both lines and the clicked points lie inside, so they are
// on screen once OpenData has set this area.
constexpr FRECT kRange{139.75, 35.67, 140.0, 35.83};
// Across the hill whose top stands at (139.875, 35.75).
const std::vector<FPOINT> kRidge = {{139.80, 35.75}, {139.95, 35.75}};
// It lies 0.05 degrees south of the ridge, so a click on the ridge must not open a window for this
// second line of the same layer.
const std::vector<FPOINT> kOther = {{139.80, 35.70}, {139.95, 35.70}};

class ProfileWindowsApp : public ::testing::Test {
 protected:
  void SetUp() override {
    if (demfixtures::Folder().empty()) GTEST_SKIP() << "python3 or gdal-bin missing";
    previous_ = platform::Settings::Instance().FilePath();
    // The switch to the temporary file comes before the keys are written, which keeps them out of
    // the previous settings file, and both keys are in place before the application starts.
    platform::Settings::UseFile(dir_ / "VandrelokDesk.ini");
    mercator_ = MercatorDisplayFlag();
    platform::Settings::Instance().SetInt("Config", "projMerca", 0);
    platform::Settings::Instance().SetInt("Config", "setSelectLayer", 0);
    platform::SetUiServices(&ui_);
    app_ = std::make_unique<CKivApp>();
    ASSERT_TRUE(app_->InitInstance());
    app_->Frame()->resize(900, 700);
    app_->Frame()->show();
    Settle();
    view_ = app_->View();
    SaveLine("ridge.gen", "尾根道", {kRidge, kOther});
    SaveLine("same.gen", "", {kRidge});
  }
  void TearDown() override {
    platform::SetUiServices(nullptr);
    // SetUp can skip before the application exists, and TearDown still runs then, hence the tests
    // for a null app_ and an empty previous_.
    if (app_) app_->ExitInstance();
    app_.reset();
    if (!previous_.empty()) platform::Settings::UseFile(previous_);
    SetMercatorDisplayFlag(mercator_);
  }
  static void Settle() {
    // Several passes let events posted while others are being handled take effect before a test
    // looks at the result.
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
  }
  CKivDoc& Doc() { return *app_->Document(); }
  std::string Path(const char* name) const { return (dir_ / name).string(); }
  void SaveLine(const char* name, const std::string& title, const std::vector<std::vector<FPOINT>>& lines) {
    Gen layer;
    layer.SetGeometryKind(kKindLine);
    // Objects are numbered from 1, so an empty record takes index 0 and record i belongs to line
    // i. For ridge.gen this gives three entries: the empty one and one for each of its two lines.
    layer.Attributes().emplace_back();
    for (const auto& points : lines) {
      layer.AppendLine(layerfixtures::MakeLine(layer.GetLineCount() + 1, points));
      layer.Attributes().push_back(layerfixtures::Record(title));
    }
    layer.BuildNodes();
    ASSERT_EQ(layer.Save(Path(name)), kResultSuccess);
  }
  // The ridge layer comes first in the list, which is why the tests take it as Layers()[0]. A test
  // that has opened its layer already passes false for withLayers and gets the elevation and the
  // view area alone.
  void OpenData(bool both, bool withLayers = true) {
    std::vector<std::string> sheets;
    for (const char* code : {"46", "47", "56", "57"}) {
      sheets.push_back((demfixtures::Folder() / ("set/FG-GML-5339-" + std::string(code) + "-DEM10B.xml")).string());
    }
    ASSERT_EQ(Doc().Elevation()->OpenElevationFiles(sheets, kDemGml10), 4);
    std::vector<std::string> layers = {Path("ridge.gen")};
    if (both) layers.push_back(Path("same.gen"));
    if (withLayers) {
      ASSERT_TRUE(Doc().Users().OpenUserLayers(layers));
    }
    ASSERT_TRUE(view_->SetViewArea(kRange));
    Settle();
  }
  QPoint ClientOf(const FPOINT& w) const {
    double x = 0.0, y = 0.0;
    // The track gives device coordinates of the whole scrollable map; taking off the scroll
    // positions makes them viewport coordinates. A device x of 1234.6 with the bar at 1000 becomes
    // 1235 - 1000 = 235.
    view_->Track()->WorldToDeviceF(w, x, y);
    return QPoint(static_cast<int>(std::lround(x)) - view_->horizontalScrollBar()->value(),
                  static_cast<int>(std::lround(y)) - view_->verticalScrollBar()->value());
  }
  void Mouse(QEvent::Type type, QPoint p, Qt::MouseButtons buttons) {
    QWidget* port = view_->viewport();
    // Qt expects a move to name no button of its own and to carry the held ones in buttons, while
    // a release carries the state after it, so callers pass NoButton there. sendEvent returns
    // after the handler has run.
    QMouseEvent e(type, QPointF(p), QPointF(port->mapToGlobal(p)),
                  type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(port, &e);
  }
  void Click(QPoint p) {
    Mouse(QEvent::MouseButtonPress, p, Qt::LeftButton);
    Mouse(QEvent::MouseButtonRelease, p, Qt::NoButton);
  }
  std::vector<CLeadProfDlg*> Windows() {
    std::vector<CLeadProfDlg*> out;
    for (CFloatingWnd* w : Doc().Furniture().leaderWindows) {
      // The list holds floating windows of the base type, so the cast keeps the profile windows
      // and HasWindow drops entries without a live window.
      if (auto* p = qobject_cast<CLeadProfDlg*>(w); p != nullptr && p->HasWindow()) out.push_back(p);
    }
    return out;
  }
  CommandUI Update() { return app_->Frame()->Router().Update(kProfileCommand); }

  testsupport::TempDir dir_;
  std::filesystem::path previous_;
  bool mercator_ = true;
  platform::RecordingUiServices ui_;
  std::unique_ptr<CKivApp> app_;
  CKivView* view_ = nullptr;
};

TEST_F(ProfileWindowsApp, CommandStateAndPrompt) {
  EXPECT_FALSE(Update().enabled()) << "no layer, no elevation";
  ASSERT_TRUE(Doc().Users().OpenUserLayers({Path("ridge.gen")}));
  EXPECT_FALSE(Update().enabled()) << "no elevation";
  OpenData(false, false);
  EXPECT_TRUE(Update().enabled());
  EXPECT_FALSE(Update().checked());
  app_->Frame()->Router().Execute(kProfileCommand);
  EXPECT_EQ(view_->Track()->ToolIndex(), tool::kStd);
  EXPECT_TRUE(Update().checked());
  EXPECT_EQ(app_->Frame()->StatusBar()->Pane(0)->text().toStdString(), "地形断面図を表示します。");
  app_->Frame()->Router().Execute(kProfileCommand);
  EXPECT_FALSE(Update().checked()) << "the command again ends the mode";
}

TEST_F(ProfileWindowsApp, ClickOpensOneWindowPerLineAndNothingElsewhere) {
  OpenData(true);
  app_->Frame()->Router().Execute(kProfileCommand);
  Click(ClientOf({139.85, 35.75}));
  Settle();
  std::vector<CLeadProfDlg*> opened = Windows();
  ASSERT_EQ(opened.size(), 2u) << "the same line in two layers";
  // The order of the two windows is left open: whichever does not carry the record's text before
  // the underscore must have the bare title, as the line in same.gen has an empty text.
  EXPECT_EQ(opened[0]->Title() == "尾根道_地形断面図" ? opened[1]->Title() : opened[0]->Title(), "地形断面図");
  for (CLeadProfDlg* w : opened) {
    EXPECT_TRUE(w->isVisible());
    ASSERT_NE(w->Profile(), nullptr);
    EXPECT_GT(w->Profile()->HighestElevation(), 7000) << "the hill's top, 0.1 m";
    EXPECT_GT(w->Profile()->TotalAscent(), 4000) << "from about 310 m up to the top";
  }
  EXPECT_TRUE(ui_.Texts().empty());

  // This point is 0.05 degrees north of the ridge and 0.1 north of the other line, so nothing is
  // hit: the message comes and the two open windows stay.
  Click(ClientOf({139.85, 35.80}));
  Settle();
  EXPECT_EQ(Windows().size(), 2u);
  ASSERT_EQ(ui_.Texts().size(), 1u);
  EXPECT_NE(ui_.Texts()[0].find("図形の中心付近をクリックして下さい。"), std::string::npos);
}

TEST_F(ProfileWindowsApp, PanToolDragsTheMapMarkerAlongTheLineAndEditsRecalculate) {
  OpenData(false);
  CLeadProfDlg* window = Doc().Leaders().OpenProfileWindow(MakeObjectRef(dynamic_cast<Gen*>(Doc().Users().Layers()[0].get()), 1),
                                                 0, app_->MainWindow()->mapToGlobal(QPoint(500, 400)));
  ASSERT_NE(window, nullptr) << (ui_.Texts().empty() ? std::string() : ui_.Texts().back());
  window->show();
  view_->SetDefaultTool();
  view_->viewport()->repaint();
  Settle();
  FPOINT start;
  ASSERT_TRUE(window->MarkerWorld(start));
  EXPECT_NEAR(start.x, 139.80, 1e-9);
  const QPoint at = ClientOf(start);
  // Taken before the press, because a press that missed the marker would let the pan tool move the
  // map and change this extent.
  const FRECT before = view_->Track()->CurrentExtent();
  Mouse(QEvent::MouseButtonPress, at, Qt::LeftButton);
  // The target is slightly north of the line, so the marker has to settle on a sample of the line
  // instead of following the mouse exactly.
  Mouse(QEvent::MouseMove, ClientOf({139.875, 35.7502}), Qt::LeftButton);
  Mouse(QEvent::MouseButtonRelease, ClientOf({139.875, 35.7502}), Qt::NoButton);
  Settle();
  FPOINT moved;
  ASSERT_TRUE(window->MarkerWorld(moved));
  EXPECT_NEAR(moved.x, 139.875, 0.0002) << "the sample nearest to the mouse";
  EXPECT_NEAR(moved.y, 35.75, 1e-4) << "the line is straight in the plane, not along the parallel";
  EXPECT_EQ(view_->Track()->CurrentExtent(), before) << "the map did not pan";
  EXPECT_NE(window->MarkerPixel().x, 60) << "the graph marker followed";
  // The map shows the marker at its new place only.
  view_->viewport()->repaint();
  const QImage map = view_->viewport()->grab().toImage();
  auto red = [&map](QPoint p) {
    const QColor c(map.pixel(p));
    return c.red() > 200 && c.green() < 60 && c.blue() < 60;
  };
  // As the extent is unchanged, the pixel computed before the drag still stands for the line's
  // start in this image.
  EXPECT_FALSE(red(at)) << "the old marker is gone";
  EXPECT_TRUE(red(ClientOf(moved)));

  // The line edited: the profile follows and the marker starts again.
  Gen* layer = dynamic_cast<Gen*>(Doc().Users().Layers()[0].get());
  layer->Line(1).points = {{139.80, 35.75}, {139.85, 35.75}};
  layer->Line(1).RenewExtent();
  Doc().Leaders().UpdateMeasureWindows(layer, 1);
  ASSERT_NE(window->Profile(), nullptr);
  // The line now spans 0.05 degrees instead of 0.15. A degree of longitude is about 90 km here, so
  // that is some 4.5 km, or about 45000 in tenths of a metre; the old line would give about
  // 135000.
  EXPECT_LT(window->Profile()->DistanceMax(), 46000);
  EXPECT_EQ(window->MarkerSample(), 0);
}

TEST_F(ProfileWindowsApp, WorkFileLineIsWrittenAndReadBack) {
  OpenData(false);
  Gen* layer = dynamic_cast<Gen*>(Doc().Users().Layers()[0].get());
  CLeadProfDlg* window = Doc().Leaders().OpenProfileWindow(MakeObjectRef(layer, 1), 1, app_->MainWindow()->mapToGlobal(QPoint(0, 0)));
  ASSERT_NE(window, nullptr);
  window->show();
  window->OnCommand(CLeadProfDlg::kToggleLeaderCommand);
  window->move(app_->MainWindow()->mapToGlobal(QPoint(300, 200)));
  Settle();
  const QRect frame = window->frameGeometry();
  const std::string work = Path("map.wrk");
  ASSERT_EQ(Doc().WriteWorkFile(work), kResultSuccess);
  const std::string text = Doc().FormatWorkFile(work);
  // The right and bottom edges are the position plus the frame size as measured, so the test does
  // not depend on the window style: a frame of 400 by 250 would end the rectangle at 700,450.
  const std::string line = "ProfWnd=1,0,300,200," + std::to_string(300 + frame.width()) + "," +
                           std::to_string(200 + frame.height()) + ",1";
  EXPECT_NE(text.find(line), std::string::npos) << text;

  // Reading it back recomputes the profile: the elevation files come back before the
  // layer, so the window reopens at its place with its line off and its profile.
  const double distance = window->Profile()->DistanceMax();
  ui_.Clear();
  ASSERT_EQ(Doc().ReadWorkFile(work), kResultSuccess);
  Settle();
  // The streamed text is evaluated only when the check fails, so the first element is never taken
  // from an empty list.
  EXPECT_TRUE(ui_.Texts().empty()) << ui_.Texts()[0];
  // The windows are looked up afresh, since reading the work file may replace the one opened
  // above; a count of one also shows that no earlier window stays beside it.
  const std::vector<CLeadProfDlg*> back = Windows();
  ASSERT_EQ(back.size(), 1u);
  ASSERT_NE(back[0]->Profile(), nullptr);
  EXPECT_NEAR(back[0]->Profile()->DistanceMax(), distance, 1e-6);
  ASSERT_EQ(Doc().WriteWorkFile(work), kResultSuccess);
  // The reopened window stands where it was read: the object, the rectangle, the leader line
  // and the display mode are written back as they were.
  const std::string again = Doc().FormatWorkFile(work);
  // With the line breaks around it the text must match as a whole line, so a longer last field
  // would not pass.
  EXPECT_NE(again.find("\n" + line + "\r\n"), std::string::npos) << again;
}

}  // namespace
