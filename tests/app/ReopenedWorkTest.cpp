// A piece of work saved and opened again as the user does it, the window painted offscreen
// and its pixels probed: fundamental data and a print range come back drawn, the tile
// settings dialog starts in the layer's cache folder, "save as" writes the cache folder
// relative to the new work file, and the screen image keeps the floating scale bar.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/CKivApp.h"
#include "app/document/CKivDoc.h"
#include "app/document/DocManagerAccess.h"
#include "app/view/CKivView.h"
#include "app/CMainFrame.h"
#include "app/commands/ViewImageCommands.h"
#include "basemaps/KbnBackgroundManager.h"
#include "common/CsvFields.h"
#include "common/DataKinds.h"
#include "common/MercatorDisplay.h"
#include "furniture/ui/CFloatingWnd.h"
#include "furniture/ui/FurnitureRegistry.h"
#include "platform/Settings.h"
#include "platform/UiServices.h"
#include "tests/basemaps/FgdFixtures.h"
#include "tests/controls/ControlTestHost.h"
#include "tests/app/ViewPixels.h"
#include "tests/support/ModalDialogs.h"
#include "tests/support/TestSupport.h"
#include "tiles/TileLayerManager.h"

namespace {

namespace fs = std::filesystem;

// Open sea far from the built-in coastlines, so that only the data of the tests draw there.
constexpr FRECT kSea{149.8, 29.8, 151.2, 31.2};
constexpr QRgb kWaterFill = qRgb(0xC0, 0xFF, 0xFF);  // the default fill of water areas
constexpr int kOpenTileMapCommand = 33108;
constexpr int kScaleBarCommand = 32981;
constexpr int kTileMenuDialog = 571;
constexpr int kFirstGsiKindButton = 1071;
constexpr int kGsiSettingsDialog = 581;
constexpr int kFolderEdit = 1121;
// The cache folder's field in a GSI tile line.
constexpr int kGsiCacheFolderField = 16;

class ReopenedWork : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = platform::Settings::Instance().FilePath();
    platform::Settings::UseFile(dir_ / "VandrelokDesk.ini");
    mercator_ = MercatorDisplayFlag();
    platform::Settings::Instance().SetInt("Config", "projMerca", 0);
    Start();
  }
  void TearDown() override {
    Stop();
    platform::Settings::UseFile(previous_);
    SetMercatorDisplayFlag(mercator_);
  }
  void Start() {
    app_ = std::make_unique<CKivApp>();
    ASSERT_TRUE(app_->InitInstance());
    app_->Frame()->resize(900, 700);
    app_->Frame()->show();
    Settle();
    doc_ = app_->Document();
    view_ = app_->View();
  }
  void Stop() {
    if (!app_) return;
    app_->ExitInstance();
    app_.reset();
  }
  // The program ended and started again, as it is before a work file is opened.
  void Restart() {
    Stop();
    Start();
  }
  static void Settle() {
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
  }
  // The window as it shows area.
  QImage Show(const FRECT& area) {
    EXPECT_TRUE(view_->SetViewArea(area));
    view_->RedrawAll();
    Settle();
    return view_->viewport()->grab().toImage();
  }
  // The window's pixel at a longitude and latitude.
  QPoint Pixel(double x, double y) const { return viewpixels::Pixel(*view_, x, y); }
  // The fields of the first line of path that starts with key and "=".
  static std::vector<std::string> LineFields(const fs::path& path, const std::string& key) {
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.rfind(key + "=", 0) != 0) continue;
      std::vector<std::string> fields;
      SplitCsvLine(std::string_view(line).substr(key.size() + 1), 100, fields);
      return fields;
    }
    return {};
  }
  // Saves through "save as", the dialog answered with path.
  void SaveAs(platform::RecordingUiServices& ui, const fs::path& path) {
    ui.ScriptSaveFile(platform::SaveFileChoice{path.string(), 0});
    ASSERT_TRUE(app_->Frame()->Router().Execute(CKivDoc::kWorkFileSaveAsCommand));
    ASSERT_EQ(doc_->WorkFilePath(), path.string());
  }

  testsupport::TempDir dir_;
  fs::path previous_;
  bool mercator_ = false;
  std::unique_ptr<CKivApp> app_;
  CKivDoc* doc_ = nullptr;
  CKivView* view_ = nullptr;
};

TEST_F(ReopenedWork, FundamentalDataComesBackDrawnAndInTheFullView) {
  platform::ScopedRecordingUi ui;
  fgdfixtures::GmlFeature water;
  water.element = "WA";
  water.type = "海";
  water.patches = {{{{150.2, 30.2}, {150.6, 30.2}, {150.6, 30.6}, {150.2, 30.6}, {150.2, 30.2}}}};
  const fs::path gml = dir_ / "fgd" / "FG-GML-a-WA.xml";
  fs::create_directories(gml.parent_path());
  testsupport::WriteFileBytes(gml, fgdfixtures::WriteGml({water}));
  ASSERT_EQ(OpenFgdFiles(*doc_, {gml.string()}, kDataKindKbnBasic), 1);
  ASSERT_EQ(Show(kSea).pixel(Pixel(150.4, 30.4)), kWaterFill) << "drawn when opened";
  const fs::path work = dir_ / "map.wrk";
  ASSERT_EQ(doc_->WriteWorkFile(work.string()), kResultSuccess);

  Restart();
  doc_->OpenWorkFile(work.string());
  ASSERT_TRUE(ui.shown().empty()) << ui.shown().front().text;
  ASSERT_EQ(KbnOf(*doc_, kDataKindKbnBasic)->Background().Sheets().size(), 1u);
  EXPECT_TRUE(doc_->DisplaySetting().IsBackgroundShown(kDataKindKbnBasic)) << "checked in the panel";
  EXPECT_EQ(Show(kSea).pixel(Pixel(150.4, 30.4)), kWaterFill) << "and drawn";
  // The full view takes the sheet in.
  ASSERT_TRUE(view_->SetViewArea(FRECT{139.0, 35.0, 140.0, 36.0}));
  ASSERT_TRUE(view_->UpdateFullExtent(true));
  FRECT full{};
  view_->GetViewExtent(full);
  EXPECT_LE(full.xmin, 150.2);
  EXPECT_GE(full.xmax, 150.6);
  EXPECT_LE(full.ymin, 30.2);
  EXPECT_GE(full.ymax, 30.6);
  EXPECT_LT(full.xmax - full.xmin, 2.0) << "the sheet's extent, not the coastline map's";
}

// The work file's print range is shown: the map outside it is dimmed, inside it is not, and
// the print range dialog's box agrees.
TEST_F(ReopenedWork, APrintRangeReadFromAWorkFileIsDrawn) {
  platform::ScopedRecordingUi ui;
  const fs::path work = dir_ / "range.wrk";
  testsupport::WriteFileBytes(work,
                              "ViewArea=149.80000000,29.80000000,151.20000000,31.20000000\r\n"
                              "PrintEnv=0,25000,1,0,150.00000000,30.00000000,150.50000000,30.50000000,"
                              "10.0,10.0,10.0,10.0,9,1\r\n");
  doc_->OpenWorkFile(work.string());
  ASSERT_TRUE(ui.shown().empty()) << ui.shown().front().text;
  EXPECT_EQ(view_->GetPrintSetting().rangeShown, 1);
  const QImage image = Show(kSea);
  const QRgb inside = image.pixel(Pixel(150.25, 30.25));
  const QRgb outside = image.pixel(Pixel(150.9, 30.9));
  EXPECT_LT(qGray(outside) + 20, qGray(inside)) << "outside the range the map is dimmed";
  // Hidden (as the dialog's box does it), the whole map shows alike.
  view_->PrintRange().SetPrintRange(false, view_->GetPrintSetting().range);
  const QImage plain = Show(kSea);
  EXPECT_EQ(plain.pixel(Pixel(150.9, 30.9)), plain.pixel(Pixel(150.25, 30.25)));
}

// A GSI tile map reopened from a work file: its settings dialog starts in its cache folder,
// and "save as" into another folder, or the first one of a new piece of work, writes that
// folder relative to the new work file, as "absolute paths" off asks.
TEST_F(ReopenedWork, TheTileCacheFolderSurvivesReopeningAndSaveAs) {
  platform::ScopedRecordingUi ui;
  const fs::path project = dir_ / "project";
  const fs::path cache = project / "cache";
  fs::create_directories(cache);
  TileLayerManager& tiles = doc_->TileLayers();
  GsimapLayer& layer = tiles.Gsi(0);
  layer.shown = 1;
  layer.saveTiles = 1;
  layer.cacheFolder = cache.string() + "/";
  layer.ApplySettings();
  tiles.AddKind(kDataKindFirstGsiTile);
  ASSERT_TRUE(doc_->WorkFilePath().empty());
  // The first "save as" of a new piece of work.
  const fs::path first = project / "map.wrk";
  SaveAs(ui, first);
  std::vector<std::string> fields = LineFields(first, "Gsimap0");
  ASSERT_GE(fields.size(), static_cast<std::size_t>(kGsiCacheFolderField));
  std::string written = fields[kGsiCacheFolderField - 1];
  EXPECT_FALSE(fs::path(written).is_absolute()) << written;
  EXPECT_TRUE(fs::equivalent(project / written, cache)) << written;

  // Reopened in a program started again, which has not remembered the folder.
  Restart();
  doc_->SetLastFolder(CKivDoc::kFolderGsimap, "");
  doc_->OpenWorkFile(first.string());
  ASSERT_TRUE(ui.shown().empty()) << ui.shown().front().text;
  ASSERT_EQ(doc_->TileLayers().Gsi(0).shown, 1);
  std::string shownFolder = "(no dialog)";
  testsupport::OnDialog(std::to_string(kTileMenuDialog), [&shownFolder](QWidget* menu) {
    testsupport::OnDialog(std::to_string(kGsiSettingsDialog), [&shownFolder](QWidget* settings) {
      if (auto* edit = settings->findChild<QLineEdit*>(QString::number(kFolderEdit))) {
        shownFolder = edit->text().toStdString();
      }
      testsupport::Click(settings, "2");
    });
    testsupport::Click(menu, std::to_string(kFirstGsiKindButton).c_str());
  });
  ASSERT_TRUE(app_->Frame()->Router().Execute(kOpenTileMapCommand));
  ASSERT_FALSE(shownFolder.empty());
  EXPECT_TRUE(fs::equivalent(shownFolder, cache)) << shownFolder;

  // Saved elsewhere: relative to the new work file.
  const fs::path other = dir_ / "elsewhere" / "copy.wrk";
  fs::create_directories(other.parent_path());
  SaveAs(ui, other);
  fields = LineFields(other, "Gsimap0");
  ASSERT_GE(fields.size(), static_cast<std::size_t>(kGsiCacheFolderField));
  written = fields[kGsiCacheFolderField - 1];
  EXPECT_FALSE(fs::path(written).is_absolute()) << written;
  EXPECT_TRUE(fs::equivalent(other.parent_path() / written, cache)) << written;
}

// The screen image shows what the window shows, the floating scale bar included; the framed
// image leaves it out, as it draws a bar of its own.
TEST_F(ReopenedWork, TheScreenImageKeepsTheFloatingScaleBar) {
  platform::ScopedRecordingUi ui;
  ASSERT_TRUE(view_->SetViewArea(kSea));
  Settle();
  controltest::WhenModal([](QWidget* dialog) { dialog->findChild<QPushButton*>("1")->click(); });
  ASSERT_TRUE(app_->Frame()->Router().Execute(kScaleBarCommand));
  CFloatingWnd* bar = doc_->Furniture().scaleBarWindow;
  ASSERT_NE(bar, nullptr);
  ASSERT_TRUE(bar->isVisible());
  Settle();
  const QImage picture = bar->Picture().convertToFormat(QImage::Format_RGB32);
  ASSERT_FALSE(picture.isNull());
  const QRect place = bar->frameGeometry().translated(-view_->viewport()->mapToGlobal(QPoint(0, 0)));
  ASSERT_EQ(place.size(), picture.size());

  struct Case {
    const char* file;
    bool framed;
    bool barShown;
  } const cases[] = {{"screen.png", false, true}, {"framed.png", true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string path = (dir_ / c.file).string();
    controltest::WhenModal([path, c](QWidget* dialog) {
      dialog->findChild<QLineEdit*>("1121")->setText(QString::fromStdString(path));
      dialog->findChild<QCheckBox*>("1023")->setChecked(c.framed);
      dialog->findChild<QPushButton*>("1")->click();
    });
    ASSERT_TRUE(app_->Frame()->Router().Execute(viewcmd::kScreenImageCommand));
    QImage saved(QString::fromStdString(path));
    ASSERT_FALSE(saved.isNull());
    saved = saved.convertToFormat(QImage::Format_RGB32);
    // The framed sheet has a band of 30 pixels above the map.
    const QImage there = saved.copy(place.translated(0, c.framed ? 30 : 0));
    EXPECT_EQ(there == picture, c.barShown);
  }
  EXPECT_TRUE(ui.shown().empty()) << ui.shown().front().text;
}

}  // namespace
