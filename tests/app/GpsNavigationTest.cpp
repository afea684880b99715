// GPS navigation in the running program: the start dialog, a drive across Tokyo replayed
// through a pseudo-terminal and followed on the map, the end with its layers and GPX file,
// and a receiver that falls silent, whose track is kept all the same.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>

#include <filesystem>
#include <memory>

#include "app/CKivApp.h"
#include "app/document/CKivDoc.h"
#include "app/view/CKivView.h"
#include "app/CMainFrame.h"
#include "app/document/UserLayerManager.h"
#include "common/MercatorDisplay.h"
#include "draw/GpsDraw.h"
#include "fielddata/GpsNmea.h"
#include "layers/Gen.h"
#include "platform/Settings.h"
#include "platform/UiServices.h"
#include "tests/fielddata/NmeaFixtures.h"
#include "tests/fielddata/PtyReceiver.h"
#include "tests/support/ModalDialogs.h"
#include "tests/support/TestSupport.h"
#include "tools/VcTrack.h"

namespace {

namespace fs = std::filesystem;
using platform::Settings;
using testsupport::Click;
using testsupport::OnDialog;

constexpr int kStart = 33015;
constexpr int kEnd = 33016;
constexpr int kPort = 4;
constexpr const char* kSilent = "GPSとの通信に失敗しました。\nCOMポートの設定を確認して下さい。";

class GpsNavigation : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = Settings::Instance().FilePath();
    Settings::UseFile(dir_.path() / "VandrelokDesk.ini");
    mercator_ = MercatorDisplayFlag();
    Settings::Instance().SetInt("Config", "projMerca", 0);
    receiver_ = std::make_unique<nmeafixtures::PtyReceiver>(kPort);
    ASSERT_TRUE(receiver_->ok());
    gpx_ = dir_ / "drive.gpx";
    // Port 4, centred, track shown, both layers, a GPX file, no NMEA log.
    Settings::Instance().SetString("Settings", "gpsNmea",
                                   "4,1,1,1,1,1,0,\"gpspoints\",\"gpsline\",\"" + gpx_.string() + "\",\"\"");
    app_ = std::make_unique<CKivApp>();
    started_ = app_->InitInstance();
    ASSERT_TRUE(started_);
    app_->Frame()->resize(900, 700);
    QApplication::processEvents();
    app_->View()->Track()->ZoomToExtent({139.6, 35.6, 139.95, 35.75});
    QApplication::processEvents();
  }
  void TearDown() override {
    if (started_) app_->ExitInstance();
    app_.reset();
    receiver_.reset();
    Settings::UseFile(previous_);
    SetMercatorDisplayFlag(mercator_);
  }
  CKivView& View() { return *app_->View(); }
  bool Enabled(int id) { return app_->Frame()->Router().Update(id).enabled(); }
  // The start command with its dialog accepted as the profile set it.
  void Start() {
    OnDialog("488", [](QWidget* d) {
      EXPECT_EQ(d->findChild<QComboBox*>("1231")->currentText().toStdString(), "COM4");
      Click(d, "1");
    });
    ASSERT_TRUE(app_->Frame()->Router().Execute(kStart));
    ASSERT_TRUE(View().IsTimerRunning(CKivView::kGpsTimer));
  }
  // The drive's bytes a second at a time (each second starts with its RMC), one poll after
  // each, as the timer would.
  void Replay(const std::string& log) {
    std::size_t at = 0;
    while (at < log.size()) {
      std::size_t next = log.find("$GNRMC", at + 1);
      if (next == std::string::npos) next = log.size();
      receiver_->Send(log.substr(at, next - at));
      QApplication::processEvents();
      View().GpsNavigation().OnGpsTimer();
      at = next;
    }
  }
  // The two mapping dialogs of the track's layers, accepted in turn.
  static void AcceptLayerDialogs() {
    OnDialog("337", [](QWidget* d) {
      OnDialog("337", [](QWidget* line) { Click(line, "1"); });
      Click(d, "1");
    });
  }
  Gen* LayerNamed(const std::string& name) {
    for (const auto& layer : app_->Document()->Users().Layers()) {
      if (fs::path(layer->PathName()).filename() == name) return dynamic_cast<Gen*>(layer.get());
    }
    return nullptr;
  }

  testsupport::TempDir dir_;
  fs::path previous_;
  fs::path gpx_;
  bool mercator_ = false;
  bool started_ = false;
  std::unique_ptr<nmeafixtures::PtyReceiver> receiver_;
  std::unique_ptr<CKivApp> app_;
};

TEST_F(GpsNavigation, FollowsADriveAndKeepsItAtTheEnd) {
  platform::ScopedRecordingUi ui;
  EXPECT_TRUE(Enabled(kStart));
  EXPECT_FALSE(Enabled(kEnd));
  Start();
  EXPECT_FALSE(Enabled(kStart));
  EXPECT_TRUE(Enabled(kEnd));

  const nmeafixtures::Drive drive = nmeafixtures::MakeTokyoDrive(30);
  Replay(drive.log);
  ASSERT_EQ(View().GpsNavigation().GpsDrawer().Points().size(), drive.points.size());
  EXPECT_TRUE(View().GpsNavigation().GpsDrawer().ShowTrack());
  // The last poll brought the receiver's "no fix": the position stays, grey.
  EXPECT_FALSE(View().GpsNavigation().GpsDrawer().Fix());
  // The map keeps the position in its centre.
  POINT device{};
  const nmeafixtures::DrivePoint& last = drive.points.back();
  ASSERT_TRUE(View().Track()->WorldToDevice({last.lon, last.lat}, device));
  const RECT client = View().LogicalClientRect();
  EXPECT_NEAR(device.x, (client.left + client.right) / 2, 2);
  EXPECT_NEAR(device.y, (client.top + client.bottom) / 2, 2);

  AcceptLayerDialogs();
  ASSERT_TRUE(app_->Frame()->Router().Execute(kEnd));
  EXPECT_FALSE(View().IsTimerRunning(CKivView::kGpsTimer));
  Gen* points = LayerNamed("gpspoints.gen");
  Gen* line = LayerNamed("gpsline.gen");
  ASSERT_NE(points, nullptr);
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(points->GetPointCount(), static_cast<int>(drive.points.size()));
  ASSERT_EQ(line->GetLineCount(), 1);
  EXPECT_EQ(line->Line(1).points.size(), drive.points.size());
  const std::string gpx = testsupport::ReadFileBytes(gpx_);
  std::size_t trackPoints = 0;
  for (std::size_t at = gpx.find("<trkpt"); at != std::string::npos; at = gpx.find("<trkpt", at + 1)) ++trackPoints;
  EXPECT_EQ(trackPoints, drive.points.size());
  EXPECT_TRUE(View().GpsNavigation().GpsDrawer().Points().empty()) << "the drawn track goes with the end";
  EXPECT_TRUE(View().GpsNavigation().Gps().Track().empty());
  EXPECT_TRUE(ui.Texts().empty()) << ::testing::PrintToString(ui.Texts());
}

TEST_F(GpsNavigation, SilentReceiverKeepsTheTrack) {
  platform::ScopedRecordingUi ui;
  Start();
  const nmeafixtures::Drive drive = nmeafixtures::MakeTokyoDrive(12);
  Replay(drive.log);
  ASSERT_EQ(View().GpsNavigation().Gps().Track().size(), drive.points.size());
  // Ten empty polls are borne; the eleventh stops navigation with the message, and the
  // track becomes its layers and GPX file all the same.
  for (int i = 0; i < ViewGps::kGpsSilentPolls; ++i) View().GpsNavigation().OnGpsTimer();
  EXPECT_TRUE(View().IsTimerRunning(CKivView::kGpsTimer));
  EXPECT_TRUE(ui.Texts().empty());
  AcceptLayerDialogs();
  View().GpsNavigation().OnGpsTimer();
  EXPECT_FALSE(View().IsTimerRunning(CKivView::kGpsTimer));
  ASSERT_EQ(ui.Texts(), std::vector<std::string>{kSilent});
  ASSERT_NE(LayerNamed("gpspoints.gen"), nullptr);
  ASSERT_NE(LayerNamed("gpsline.gen"), nullptr);
  EXPECT_NE(testsupport::ReadFileBytes(gpx_).find("<trkpt"), std::string::npos);
  // The drawn track stays on the map, and the next navigation's continues it.
  EXPECT_EQ(View().GpsNavigation().GpsDrawer().Points().size(), drive.points.size());
  // The first walk's log and GPX are there: both are replaced.
  ui.Script({platform::Answer::Yes, platform::Answer::Yes});
  Start();
  Replay(nmeafixtures::MakeTokyoDrive(5).log);
  EXPECT_EQ(View().GpsNavigation().GpsDrawer().Points().size(), drive.points.size() + 3);
  EXPECT_EQ(View().GpsNavigation().Gps().Track().size(), 3u) << "the logged track starts empty";
  // Several fixes in one poll all go to the track; only the last reaches the drawer.
  receiver_->Send(nmeafixtures::MakeTokyoDrive(5).log);
  QApplication::processEvents();
  View().GpsNavigation().OnGpsTimer();
  EXPECT_EQ(View().GpsNavigation().Gps().Track().size(), 6u);
  EXPECT_EQ(View().GpsNavigation().GpsDrawer().Points().size(), drive.points.size() + 4);
}

TEST_F(GpsNavigation, StartRefusedByTheDialogOrThePort) {
  platform::ScopedRecordingUi ui;
  // Cancel starts nothing.
  OnDialog("488", [](QWidget* d) { Click(d, "2"); });
  ASSERT_TRUE(app_->Frame()->Router().Execute(kStart));
  EXPECT_FALSE(View().IsTimerRunning(CKivView::kGpsTimer));
  // A port without a device: its message, and no navigation.
  Settings::Instance().SetString("ComPorts", "COM30", (dir_ / "no-such-device").string());
  OnDialog("488", [](QWidget* d) {
    d->findChild<QComboBox*>("1231")->setCurrentIndex(29);
    Click(d, "1");
  });
  ASSERT_TRUE(app_->Frame()->Router().Execute(kStart));
  EXPECT_FALSE(View().IsTimerRunning(CKivView::kGpsTimer));
  ASSERT_EQ(ui.Texts().size(), 1u);
  EXPECT_EQ(ui.Texts()[0].rfind("COM30 ポートのオープンに失敗しました。\n", 0), 0u) << ui.Texts()[0];
  EXPECT_EQ(View().GpsNavigation().Gps().Settings().port, 30) << "the dialog's choice is kept";
}

}  // namespace
