// The terrain profile window for real on the offscreen platform: opening with its title and
// marker, the refusal without elevation, dragging the graph marker, the marker on a sample
// without elevation, the narrow window, the menu's display switch and CSV, recalculation
// and the printed picture.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "furniture/ui/CLeadProfDlg.h"
#include "layers/Gen.h"
#include "platform/Dc.h"
#include "platform/UiServices.h"
#include "tests/layers/LayerFixtures.h"
#include "tests/support/TestSupport.h"

namespace {

// Limits instead of an exact match let a slightly blended red still count: qRgb(210, 50, 50)
// passes, while the curve's orange, with green near 143, does not.
bool IsRed(QRgb c) { return qRed(c) > 200 && qGreen(c) < 60 && qBlue(c) < 60; }

// A ridge across longitude 139.705 from 400 m to 500 m; north of 35.6005 water; west of
// 139.7 no data.
class Ridge : public ProfileElevationSource {
 public:
  // A spacing of 0 stands for an area without data. Only the east edge of the area is compared, so
  // an area ending at 139.65 gets 0.0 and one reaching 139.71 gets 10.0.
  double ProfileSpacing(const FRECT& area) const override { return area.xmax < 139.7 ? 0.0 : 10.0; }
  // Missing data and water are two different answers: west of 139.7 the call returns false and
  // leaves metres alone, while water returns true with -9999.0. On land, longitude 139.7025 gives
  // 500 - 0.0025 * 20000 = 450 m.
  bool ElevationAt(const FPOINT& p, double& metres) const override {
    if (p.x < 139.7) return false;
    metres = p.y > 35.6005 ? -9999.0 : 500.0 - std::abs(p.x - 139.705) * 20000.0;
    return true;
  }
};

// Stands in for the map view: it offers no transform, passes screen coordinates through unchanged
// and records the world points around which the window asks for a repaint.
class FakeView : public LeaderView {
 public:
  const DocDisplaySetting& LeaderSettings() const override { return setting; }
  std::optional<VcTransform> ViewTransform() const override { return std::nullopt; }
  RECT ViewClientRect() const override { return {0, 0, 400, 300}; }
  POINT ScreenToLogical(const QPoint& screen) const override { return {screen.x(), screen.y()}; }
  void InvalidateSegmentBand(const POINT&, const POINT&, int) override {}
  // The half size is checked on every call, so a different marker area fails in whichever test
  // moves the marker.
  void RepaintAroundWorldPoint(const FPOINT& world, int half) override {
    repaints.push_back(world);
    EXPECT_EQ(half, 8);
  }
  bool EnsurePointVisible(const FPOINT&) override { return false; }
  DocDisplaySetting setting = DocDisplaySetting::Defaults();
  std::vector<FPOINT> repaints;
};

class ProfileWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    owner_ = std::make_unique<QMainWindow>();
    owner_->setGeometry(50, 50, 800, 600);
    owner_->show();
    lines_.SetGeometryKind(kKindLine);
    lines_.AppendLine(layerfixtures::MakeLine(1, {{139.70, 35.60}, {139.71, 35.60}}));
    lines_.AppendLine(layerfixtures::MakeLine(2, {{139.60, 35.60}, {139.65, 35.60}}));
    // Starts on land at 35.6004 and crosses 35.6005 into water, so one profile holds samples with
    // and without elevation.
    lines_.AppendLine(layerfixtures::MakeLine(3, {{139.70, 35.6004}, {139.70, 35.6008}, {139.702, 35.6008}}));
    lines_.Attributes().emplace_back();
    lines_.Attributes().push_back(layerfixtures::Record("尾根"));
    lines_.Attributes().push_back(layerfixtures::Record(""));
    lines_.Attributes().push_back(layerfixtures::Record(""));
  }
  // The window goes first because it was created with owner_ as its owner and must not outlive it.
  void TearDown() override {
    window_.reset();
    owner_.reset();
  }
  // Returns false when Init refuses the line. In that case Create is never reached, but window_
  // still holds the new object. A second call within a test replaces the earlier window.
  bool Open(int index, int mode = 0) {
    window_ = std::make_unique<CLeadProfDlg>();
    if (!window_->Init(MakeObjectRef(&lines_, index), &view_, mode, &ridge_)) return false;
    EXPECT_TRUE(window_->Create(owner_.get(), owner_->mapToGlobal(QPoint(20, 20))));
    window_->show();
    // Delivers the pending show and layout events, so that sizes and marker positions are settled
    // before a test reads them.
    QApplication::processEvents();
    return true;
  }

  platform::ScopedRecordingUi ui_;
  std::unique_ptr<QMainWindow> owner_;
  Gen lines_;
  Ridge ridge_;
  FakeView view_;
  // Declared last and therefore destroyed first: Init was handed the addresses of lines_, view_
  // and ridge_, which have to stay alive as long as the window.
  std::unique_ptr<CLeadProfDlg> window_;
};

TEST_F(ProfileWindow, OpensWithTitleMarkerAndGraph) {
  ASSERT_TRUE(Open(1));
  EXPECT_EQ(window_->Title(), "尾根_地形断面図");
  EXPECT_EQ(window_->windowTitle().toStdString(), "尾根_地形断面図");
  EXPECT_EQ(window_->size(), QSize(500, 300));
  EXPECT_EQ(window_->LeaderKind(), kLeaderProfile);
  EXPECT_TRUE(window_->IsGraphValid());
  ASSERT_EQ(window_->MarkerSample(), 0) << "the first graph point";
  const POINT m = window_->MarkerPixel();
  // The left end of the graph lies at x = 60. The printing and recalculation tests rely on the
  // same position when they check that the marker is back at the start.
  EXPECT_EQ(m.x, 60);
  const QImage shot = window_->grab().toImage();
  EXPECT_TRUE(IsRed(shot.pixel(m.x, m.y))) << "the red marker on the graph";
  EXPECT_TRUE(ui_.Texts().empty());

  // An object whose title is empty.
  ASSERT_TRUE(Open(3));
  EXPECT_EQ(window_->Title(), "地形断面図");
}

TEST_F(ProfileWindow, NoElevationWarnsAndGivesNoWindow) {
  EXPECT_FALSE(Open(2));
  ASSERT_EQ(ui_.Texts().size(), 1u);
  EXPECT_NE(ui_.Texts()[0].find("標高データがありません。"), std::string::npos);
}

TEST_F(ProfileWindow, DraggingTheMarkerFollowsTheGraphAndStopsAtItsEnd) {
  ASSERT_TRUE(Open(1));
  const POINT m = window_->MarkerPixel();
  // Pressed 3 pixels off in both directions, since the marker has to be grabbed by an area around
  // it and not by its exact pixel.
  QTest::mousePress(window_.get(), Qt::LeftButton, {}, QPoint(m.x + 3, m.y - 3));
  ASSERT_TRUE(window_->IsDragging());
  // The marker takes the sample nearest in x and ignores how far the pointer is from the curve in
  // y. Samples stand at discrete positions, hence the tolerance of 4 pixels below.
  QTest::mouseMove(window_.get(), QPoint(200, 100));
  const int middle = window_->MarkerSample();
  EXPECT_GT(middle, 0);
  EXPECT_LE(std::abs(window_->MarkerPixel().x - 200), 4) << "the graph point nearest in x";
  EXPECT_FALSE(view_.repaints.empty()) << "the map repaints around the marker";
  const ProfileSample& s = window_->Profile()->Samples()[static_cast<std::size_t>(middle)];
  EXPECT_EQ(window_->MarkerInfo(), s.FormatInfo());
  // x = 495 is close to the right edge of the 500 pixel window and beyond the graph, so the index
  // has to stop at size - 1.
  QTest::mouseMove(window_.get(), QPoint(495, 100));
  EXPECT_EQ(window_->MarkerSample(), static_cast<int>(window_->Profile()->Samples().size()) - 1)
      << "past the last graph point: the last";
  QTest::mouseRelease(window_.get(), Qt::LeftButton, {}, QPoint(495, 100));
  EXPECT_FALSE(window_->IsDragging());

  // A press away from the marker does not drag.
  QTest::mousePress(window_.get(), Qt::LeftButton, {}, QPoint(100, 50));
  EXPECT_FALSE(window_->IsDragging());
  QTest::mouseRelease(window_.get(), Qt::LeftButton, {}, QPoint(100, 50));
}

TEST_F(ProfileWindow, MarkerOnWaterStandsOnTheMapButNotOnTheGraph) {
  ASSERT_TRUE(Open(3));
  const auto& samples = window_->Profile()->Samples();
  // Finds the first sample over water, for which Ridge returned -9999.0 and HasElevation() is
  // false.
  const auto water = std::find_if(samples.begin(), samples.end(),
                                  [](const ProfileSample& s) { return !s.HasElevation(); });
  ASSERT_NE(water, samples.end());
  // Taken before the move, because the old place is probed afterwards to see that the red marker
  // has gone from there.
  const POINT before = window_->MarkerPixel();
  window_->MoveMarker(static_cast<int>(water - samples.begin()));
  EXPECT_EQ(window_->MarkerSample(), static_cast<int>(water - samples.begin()));
  FPOINT world;
  ASSERT_TRUE(window_->MarkerWorld(world));
  EXPECT_EQ(world.x, water->x);
  // The last repaint must belong to the new position. Earlier entries may come from places the
  // marker has left.
  EXPECT_EQ(view_.repaints.back().x, water->x);
  const QImage shot = window_->grab().toImage();
  EXPECT_FALSE(IsRed(shot.pixel(before.x, before.y))) << "no graph marker for the water sample";
  EXPECT_NE(window_->MarkerInfo().find("水部"), std::string::npos);
}

TEST_F(ProfileWindow, NarrowWindowShowsStatisticsOnlyAndNoDrag) {
  ASSERT_TRUE(Open(1));
  // At 200 pixels the statistics leave no room for the graph in display mode 0. Marker dragging is
  // then off, even for a press exactly on the reported marker pixel.
  window_->resize(200, 300);
  QApplication::processEvents();
  EXPECT_FALSE(window_->IsGraphValid());
  const POINT m = window_->MarkerPixel();
  QTest::mousePress(window_.get(), Qt::LeftButton, {}, QPoint(m.x, m.y));
  EXPECT_FALSE(window_->IsDragging());
  QTest::mouseRelease(window_.get(), Qt::LeftButton, {}, QPoint(m.x, m.y));
  // Switching to the second display drops the statistics, so the graph becomes valid again at the
  // same width of 200.
  window_->OnCommand(CLeadProfDlg::kDisplay2Command);
  EXPECT_EQ(window_->DisplayMode(), 1);
  EXPECT_TRUE(window_->IsGraphValid()) << "the graph alone fits";
}

TEST_F(ProfileWindow, MenuAndCsv) {
  ASSERT_TRUE(Open(1));
  QMenu menu;
  window_->FillMenu(menu);
  std::vector<std::string> texts;
  for (QAction* a : menu.actions()) {
    // The object name of an action carries its command number, so the comparison fixes number,
    // text and order together. Separators are left out.
    if (!a->isSeparator()) texts.push_back(a->objectName().toStdString() + " " + a->text().toStdString());
  }
  const std::vector<std::string> expected = {"33053 表示 1", "33054 表示 2", "33056 引き出し線の表示",
                                             "33058 CSV書き出し", "33057 閉じる"};
  EXPECT_EQ(texts, expected);
  EXPECT_TRUE(menu.actions()[0]->isChecked());

  testsupport::TempDir dir;
  const std::string path = (dir / "ridge.csv").string();
  // The answer to the save dialog has to be queued before the command, which asks for the file
  // while it runs.
  ui_.ScriptSaveFile(platform::SaveFileChoice{path, 0});
  window_->OnCommand(CLeadProfDlg::kCsvCommand);
  ASSERT_EQ(ui_.saveDialogs().size(), 1u);
  EXPECT_EQ(ui_.saveDialogs()[0].title, "地形断面図データのCSV書き出し");
  EXPECT_EQ(ui_.saveDialogs()[0].filter, "CSVファイル (*.csv)|*.csv||");
  EXPECT_EQ(ui_.saveDialogs()[0].defaultName, "尾根_地形断面図");
  EXPECT_EQ(ui_.saveDialogs()[0].defaultExtension, "csv");
  const std::string bytes = testsupport::ReadFileBytes(path);
  // Counting line ends gives one line per sample and one more, with the last line ended too.
  EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\n'),
            static_cast<long>(window_->Profile()->Samples().size()) + 1);
  EXPECT_TRUE(ui_.Texts().empty());

  // The folder "none" is never created, so the file cannot be opened and exactly one message must
  // appear. The successful export before it left none.
  ui_.ScriptSaveFile(platform::SaveFileChoice{(dir / "none" / "x.csv").string(), 0});
  window_->OnCommand(CLeadProfDlg::kCsvCommand);
  EXPECT_EQ(ui_.Texts().size(), 1u) << "the file error";

  // Closing ends the window and releases the profile, but the CLeadProfDlg object itself lives on
  // and can still be asked.
  window_->OnCommand(CLeadProfDlg::kCloseCommand);
  EXPECT_FALSE(window_->HasWindow());
  EXPECT_EQ(window_->Profile(), nullptr);
}

TEST_F(ProfileWindow, RecalculationFollowsTheLineOrClosesTheWindow) {
  ASSERT_TRUE(Open(1));
  const POINT m = window_->MarkerPixel();
  // Moves the marker off the start first. Otherwise finding it at sample 0 after the recalculation
  // would prove nothing.
  window_->MoveMarker(20);
  lines_.Line(1).points = {{139.70, 35.60}, {139.705, 35.60}};
  // The points were assigned directly, so the extent still describes the old line until it is
  // renewed, which has to happen before Recalculate.
  lines_.Line(1).RenewExtent();
  window_->Recalculate();
  EXPECT_TRUE(window_->HasWindow());
  EXPECT_EQ(window_->MarkerSample(), 0) << "back to the first graph point";
  EXPECT_EQ(window_->MarkerPixel().x, m.x);
  EXPECT_LT(window_->Profile()->DistanceMax(), 5000);

  // Now the line moves to where Ridge has no data. Recalculate then closes the window with the
  // same warning as a refused opening, and the count of one shows that the first recalculation was
  // silent.
  lines_.Line(1).points = {{139.60, 35.60}, {139.65, 35.60}};
  lines_.Line(1).RenewExtent();
  window_->Recalculate();
  EXPECT_FALSE(window_->HasWindow());
  ASSERT_EQ(ui_.Texts().size(), 1u);
  EXPECT_NE(ui_.Texts()[0].find("標高データがありません。"), std::string::npos);
}

TEST_F(ProfileWindow, PrintedPictureHasFrameCaptionAndScaledGraph) {
  ASSERT_TRUE(Open(1));
  QImage page(1000, 600, QImage::Format_RGB32);
  // Blue occurs nowhere in the expected picture, so a place the drawing missed would fail the
  // probes.
  page.fill(Qt::blue);
  {
    platform::Dc dc(&page);
    window_->DrawScaled(dc, RECT{0, 0, 1000, 600}, 2.0, 300);
  }
  // dpi 300 gives bands of 2 dots: dark outer edge, face colour, grey caption, white client.
  EXPECT_EQ(page.pixel(999, 300), qRgb(64, 64, 64));
  // With bands of 2 dots, x = 3 falls in the second band from the left (dots 2 and 3), and y = 5
  // on the next line in the third from the top (dots 4 and 5).
  EXPECT_EQ(page.pixel(3, 300), qRgb(255, 255, 255));
  EXPECT_EQ(page.pixel(500, 5), qRgb(212, 208, 200));
  EXPECT_EQ(page.pixel(900, 12), qRgb(192, 192, 192)) << "the caption band";
  EXPECT_EQ(page.pixel(900, 500), qRgb(255, 255, 255)) << "the client below the statistics";
  int curve = 0;
  for (int y = 0; y < 600; ++y) {
    for (int x = 0; x < 1000; ++x) {
      const QColor c(page.pixel(x, y));
      // Accepts a range of shades around the curve's colour, green 114 to 172 and blue 78 to 136,
      // so softened edge pixels are counted as well.
      curve += c.red() > 230 && std::abs(c.green() - 143) < 30 && std::abs(c.blue() - 107) < 30 ? 1 : 0;
    }
  }
  EXPECT_GT(curve, 300) << "the curve, drawn 3.6 pixels wide";
  // The screen drawing afterwards is the screen's again.
  window_->resize(510, 300);
  QApplication::processEvents();
  EXPECT_EQ(window_->MarkerPixel().x, 60);
}

}  // namespace
