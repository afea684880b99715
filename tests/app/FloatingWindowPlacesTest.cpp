// The places of the floating windows in a work file, on the real application: windows left
// where the user put them are written with their frames, and opening and saving the file
// again gives the same bytes however often it is done; a window the user moves afterwards
// is written at its new place.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMainWindow>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/CKivApp.h"
#include "app/document/CKivDoc.h"
#include "app/document/DocLayerWindows.h"
#include "app/document/InfoWindows.h"
#include "app/document/LeaderWindows.h"
#include "app/view/CKivView.h"
#include "app/ui/CLayerDispDlg.h"
#include "app/CMainFrame.h"
#include "app/commands/SearchCommands.h"
#include "app/document/UserLayerManager.h"
#include "attributes/ui/CAtrCardDlg.h"
#include "attributes/ui/CAtrListDlg.h"
#include "attributes/ui/GenDataWindows.h"
#include "common/MercatorDisplay.h"
#include "draw/GenDraw.h"
#include "furniture/ui/CAttrInfoDlg.h"
#include "furniture/ui/CLeadCalcDlg.h"
#include "furniture/ui/CLeadProfDlg.h"
#include "furniture/ui/FurnitureRegistry.h"
#include "layers/Gen.h"
#include "platform/Settings.h"
#include "platform/UiServices.h"
#include "raster/ElevationManager.h"
#include "tests/layers/LayerFixtures.h"
#include "tests/raster/DemFixtures.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;

constexpr int kDemGml10 = 36;
constexpr FRECT kRange{139.75, 35.67, 140.0, 35.83};

class FloatingWindowPlaces : public ::testing::Test {
 protected:
  void SetUp() override {
    if (demfixtures::Folder().empty()) GTEST_SKIP() << "python3 or gdal-bin missing";
    previous_ = platform::Settings::Instance().FilePath();
    platform::Settings::UseFile(dir_.path() / "VandrelokDesk.ini");
    mercator_ = MercatorDisplayFlag();
    platform::Settings::Instance().SetInt("Config", "projMerca", 0);
    platform::SetUiServices(&ui_);
    app_ = std::make_unique<CKivApp>();
    ASSERT_TRUE(app_->InitInstance());
    // Every window stays inside the offscreen screen (800 x 600), which a restored place is
    // kept on.
    app_->Frame()->resize(700, 520);
    app_->Frame()->move(20, 20);
    app_->Frame()->show();
    Settle();
  }
  void TearDown() override {
    platform::SetUiServices(nullptr);
    if (app_) app_->ExitInstance();
    app_.reset();
    if (!previous_.empty()) platform::Settings::UseFile(previous_);
    SetMercatorDisplayFlag(mercator_);
  }
  static void Settle() {
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
  }
  CKivDoc& Doc() { return *app_->Document(); }
  QMainWindow* Main() { return app_->MainWindow(); }

  // Elevation sheets and a layer of two lines across them, with the view over them.
  void OpenData() {
    Gen layer;
    layer.SetGeometryKind(kKindLine);
    layer.Attributes().emplace_back();
    for (const std::vector<FPOINT>& points : {std::vector<FPOINT>{{139.80, 35.75}, {139.95, 35.75}},
                                              std::vector<FPOINT>{{139.80, 35.70}, {139.95, 35.70}}}) {
      layer.AppendLine(layerfixtures::MakeLine(layer.GetLineCount() + 1, points));
      layer.Attributes().push_back(layerfixtures::Record("尾根道"));
    }
    layer.BuildNodes();
    const std::string path = (dir_.path() / "ridge.gen").string();
    ASSERT_EQ(layer.Save(path), kResultSuccess);
    std::vector<std::string> sheets;
    for (const char* code : {"46", "47", "56", "57"}) {
      sheets.push_back((demfixtures::Folder() / ("set/FG-GML-5339-" + std::string(code) + "-DEM10B.xml")).string());
    }
    ASSERT_EQ(Doc().Elevation()->OpenElevationFiles(sheets, kDemGml10), 4);
    ASSERT_TRUE(Doc().Users().OpenUserLayers({path}));
    ASSERT_TRUE(app_->View()->SetViewArea(kRange));
    Settle();
  }
  Gen* Layer() { return dynamic_cast<Gen*>(Doc().Users().Layers()[0].get()); }
  GenDataWindows* DataWindows() {
    const auto* drawer = dynamic_cast<const GenDraw*>(Layer()->Drawer());
    return drawer != nullptr ? dynamic_cast<GenDataWindows*>(drawer->DataWindows()) : nullptr;
  }
  template <typename W>
  W* Leader() {
    for (CFloatingWnd* w : Doc().Furniture().leaderWindows) {
      if (auto* found = qobject_cast<W*>(w); found != nullptr && found->HasWindow()) return found;
    }
    return nullptr;
  }

  // The user drags the window's frame to a corner on the main window and gives the window a
  // size; the frame rectangle that results, in the main window's client coordinates.
  std::string PutByUser(QWidget* window, QPoint corner, QSize size) {
    window->show();
    Settle();
    window->resize(size);
    window->move(Main()->mapToGlobal(corner));
    Settle();
    const QRect frame = window->frameGeometry();
    const QPoint at = Main()->mapFromGlobal(frame.topLeft());
    return std::to_string(at.x()) + "," + std::to_string(at.y()) + "," + std::to_string(at.x() + frame.width()) +
           "," + std::to_string(at.y() + frame.height());
  }

  std::string Save(const char* name) {
    const std::string path = (dir_.path() / name).string();
    EXPECT_EQ(Doc().WriteWorkFile(path), kResultSuccess);
    return testsupport::ReadFileBytes(path);
  }
  void Open(const char* name) {
    ASSERT_EQ(Doc().ReadWorkFile((dir_.path() / name).string()), kResultSuccess);
    Settle();
  }
  // The line of the file that starts with key and "=", without its line end.
  static std::string Line(const std::string& text, const std::string& key) {
    const std::size_t at = text.find("\n" + key + "=");
    if (at == std::string::npos) return "(no " + key + " line)";
    return text.substr(at + 1, text.find('\r', at) - at - 1);
  }

  testsupport::TempDir dir_;
  fs::path previous_;
  bool mercator_ = false;
  platform::RecordingUiServices ui_;
  std::unique_ptr<CKivApp> app_;
};

TEST_F(FloatingWindowPlaces, OpenAndSaveKeepEveryWindowLineAndAMoveIsWritten) {
  OpenData();
  CLeadProfDlg* profile = Doc().Leaders().OpenProfileWindow(MakeObjectRef(Layer(), 1), 1, Main()->mapToGlobal(QPoint(0, 0)));
  ASSERT_NE(profile, nullptr);
  CAttrInfoDlg* info = Doc().Information().CreateInfoWindow(MakeObjectRef(Layer(), 2), 1, 0);
  ASSERT_NE(info, nullptr);
  CLeadCalcDlg* distance = Doc().Leaders().OpenMeasureWindow(MakeObjectRef(Layer(), 1), CLeadCalcDlg::kDistance, 0);
  ASSERT_NE(distance, nullptr);
  ASSERT_NE(DataWindows(), nullptr);
  DataWindows()->ShowAttrList(false);
  DataWindows()->ShowAttrCard(false);
  ASSERT_NE(DataWindows()->AttrList(), nullptr);
  ASSERT_NE(DataWindows()->AttrCard(), nullptr);
  Doc().LayerWindows().OnShowLayerPanel();
  ASSERT_NE(Doc().LayerWindows().LayerPanel(), nullptr);
  QWidget* search = Doc().Search().SearchWindow(false, true);
  ASSERT_NE(search, nullptr);

  // Framed windows (the profile, the data windows, the panel, the search window) and frameless
  // ones (the information and measurement windows) where the user leaves them.
  const std::string profilePlace = PutByUser(profile, {200, 150}, {300, 200});
  const std::string infoPlace = PutByUser(info, {20, 300}, {160, 100});
  const std::string distancePlace = PutByUser(distance, {400, 400}, {150, 50});
  const std::string listPlace = PutByUser(DataWindows()->AttrList(), {10, 20}, {300, 160});
  const std::string cardPlace = PutByUser(DataWindows()->AttrCard(), {330, 20}, {200, 220});
  PutByUser(Doc().LayerWindows().LayerPanel(), {560, 40}, {150, 300});
  PutByUser(search, {250, 400}, {250, 120});

  const std::string first = Save("first.wrk");
  // Each line holds the frame rectangle the user left.
  const struct {
    const char* key;
    std::string place;
  } written[] = {
      {"ProfWnd", profilePlace}, {"InfoWnd", infoPlace}, {"DistWnd", distancePlace},
      {"AtrListWnd", listPlace}, {"AtrCardWnd", cardPlace},
  };
  for (const auto& w : written) {
    EXPECT_NE(Line(first, w.key).find("," + w.place + ","), std::string::npos) << Line(first, w.key) << " at " << w.place;
  }
  for (const char* key : {"LayerWnd", "FindAtrWndKey"}) {
    EXPECT_NE(Line(first, key).rfind(std::string(key) + "=", 0), std::string::npos) << key;
  }

  // Opened and saved twice: the same bytes each time, so no window grows or moves.
  Open("first.wrk");
  EXPECT_TRUE(ui_.Texts().empty()) << ui_.Texts()[0];
  ASSERT_NE(Leader<CLeadProfDlg>(), nullptr) << "the profile window came back";
  const std::string second = Save("second.wrk");
  Open("second.wrk");
  const std::string third = Save("third.wrk");
  for (const char* key : {"ProfWnd", "InfoWnd", "DistWnd", "AtrListWnd", "AtrCardWnd", "LayerWnd", "FindAtrWndKey"}) {
    EXPECT_EQ(Line(second, key), Line(first, key)) << "opened and saved once";
    EXPECT_EQ(Line(third, key), Line(first, key)) << "opened and saved twice";
  }
  EXPECT_EQ(second, first);
  EXPECT_EQ(third, first);

  // The user moves and sizes the reopened windows: the lines follow them.
  const std::string movedProfile = PutByUser(Leader<CLeadProfDlg>(), {210, 160}, {280, 180});
  ASSERT_NE(DataWindows(), nullptr);
  const std::string movedList = PutByUser(DataWindows()->AttrList(), {20, 30}, {280, 150});
  const std::string moved = Save("moved.wrk");
  EXPECT_NE(Line(moved, "ProfWnd").find("," + movedProfile + ","), std::string::npos) << Line(moved, "ProfWnd");
  EXPECT_NE(Line(moved, "AtrListWnd").find("," + movedList + ","), std::string::npos) << Line(moved, "AtrListWnd");
  EXPECT_NE(movedProfile, profilePlace);
}

}  // namespace
