// The elevation commands of the background menu on a document: the open menu and the file
// dialog of a mesh kind, the status bar's elevation pane over the opened sheets, the drawing
// of the coloured grids into the map, the save menu writing an own elevation file and the
// close menu with the close list.
#include <gtest/gtest.h>

#include <QImage>
#include <QListWidget>
#include <QPushButton>

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/document/CKivDoc.h"
#include "app/commands/ElevationCommands.h"
#include "common/DataKinds.h"
#include "common/MercatorDisplay.h"
#include "platform/Dc.h"
#include "platform/Settings.h"
#include "platform/UiServices.h"
#include "raster/ElevationManager.h"
#include "tests/raster/DemFixtures.h"
#include "tests/support/ModalDialogs.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using platform::Settings;

class ElevationCommandsOnDoc : public ::testing::Test {
 protected:
  void SetUp() override {
    if (demfixtures::Folder().empty()) GTEST_SKIP() << "python3 or gdal-bin missing";
    previous_ = Settings::Instance().FilePath();
    Settings::UseFile(dir_ / "VandrelokDesk.ini");
    mercator_ = MercatorDisplayFlag();
    SetMercatorDisplayFlag(false);
    doc_ = std::make_unique<CKivDoc>(nullptr);
    for (const char* code : {"46", "47", "56", "57"}) {
      sheets_.push_back((demfixtures::Folder() / ("set/FG-GML-5339-" + std::string(code) + "-DEM10B.xml")).string());
    }
  }
  void TearDown() override {
    if (!doc_) return;
    doc_.reset();
    SetMercatorDisplayFlag(mercator_);
    Settings::UseFile(previous_);
  }
  // Chooses the button of the open menu and the files of the dialog that follows.
  void OpenThroughMenu(const char* button, const std::vector<std::string>& files) {
    ui_.ScriptFiles(files);
    testsupport::OnDialog("355", [button](QWidget* menu) { testsupport::Click(menu, button); });
    doc_->OnCommand(ElevationCommands::kOpenCommand);
  }

  testsupport::TempDir dir_;
  fs::path previous_;
  bool mercator_ = false;
  std::unique_ptr<CKivDoc> doc_;
  std::vector<std::string> sheets_;
  platform::ScopedRecordingUi ui_;
};

TEST_F(ElevationCommandsOnDoc, OpenFourSheetsAndReadThePane) {
  EXPECT_EQ(doc_->FormatElevationText(FPOINT{139.81357, 35.74631}), "標高");
  EXPECT_TRUE(doc_->IsElevationClosed());
  OpenThroughMenu("1072", sheets_);
  ASSERT_EQ(ui_.openDialogs().size(), 1u);
  EXPECT_EQ(ui_.openDialogs()[0].filter, "標高メッシュ(*.xml)|*.xml||");
  EXPECT_EQ(ui_.openDialogs()[0].title, "基盤地図情報 10mメッシュ");
  EXPECT_FALSE(doc_->IsElevationClosed());
  EXPECT_EQ(doc_->ElevationMenus().LastChosenKind(), 36);
  EXPECT_EQ(doc_->GetLastFolder(CKivDoc::kFolderDemGml10), (demfixtures::Folder() / "set").string() + "/");
  // A cell of sheet 46 on the hill (writer: 421.7 at the cell's centre, 10 m data rounds
  // to whole metres), the sea in its corner, and a point outside.
  EXPECT_EQ(doc_->FormatElevationText(FPOINT{139.81357, 35.74631}), " H: 422 m");
  EXPECT_EQ(doc_->FormatElevationText(FPOINT{139.751, 35.832}), "水部");
  EXPECT_EQ(doc_->FormatElevationText(FPOINT{139.7, 35.7}), "標高");
  FRECT extent{};
  ASSERT_TRUE(doc_->GetDataExtent(extent));
  EXPECT_NEAR(extent.xmin, 139.75, 1e-9);
  EXPECT_NEAR(extent.ymax, 35.833333333, 1e-8);
}

TEST_F(ElevationCommandsOnDoc, TheMapShowsTheColouredGrids) {
  OpenThroughMenu("1072", sheets_);
  // The whole set in a 250 x 200 image: the peak in the middle in the top class colour
  // (shaded flat: unchanged), the sea corners in the water colour.
  VcTransform t;
  t.scaleY = 200 / (35.833333333 - 35.666666667);
  t.scaleX = 250 / 0.25;
  t.offsetX = -139.75 * t.scaleX;
  t.offsetY = 35.833333333 * t.scaleY;
  t.scaleDenominator = 100000;
  QImage image(250, 200, QImage::Format_RGB32);
  image.fill(Qt::white);
  platform::Dc dc(&image);
  const RECT client{0, 0, 250, 200};
  doc_->Composition().DrawMap(dc, t, client, client);
  const ReliefSetting& relief = doc_->Elevation()->GetDemLayer(36)->Relief();
  auto rgb = [](std::uint32_t colorref) {
    return qRgb(static_cast<int>(colorref & 0xFF), static_cast<int>((colorref >> 8) & 0xFF),
                static_cast<int>((colorref >> 16) & 0xFF));
  };
  EXPECT_EQ(image.pixel(2, 2) & 0xFFFFFF, rgb(relief.waterColor) & 0xFFFFFF);
  EXPECT_EQ(image.pixel(247, 197) & 0xFFFFFF, rgb(relief.waterColor) & 0xFFFFFF);
  // The peak cell: slopes all round it cancel, so it is lit as flat ground.
  const QRgb peak = image.pixel(125, 100);
  EXPECT_NE(peak & 0xFFFFFF, 0xFFFFFFu);
  EXPECT_NE(peak & 0xFFFFFF, rgb(relief.waterColor) & 0xFFFFFF);
  // Printing: visible meshes need the page composed in a bitmap.
  EXPECT_FALSE(doc_->CanPrintOpaque(t, client));
}

TEST_F(ElevationCommandsOnDoc, SaveMenuWritesAnOwnElevationFile) {
  OpenThroughMenu("1072", sheets_);
  const fs::path vle = dir_ / "set.vle";
  ui_.ScriptSaveFile(platform::SaveFileChoice{vle.string(), 0});
  bool greyed = false;
  testsupport::OnDialog("357", [&greyed](QWidget* menu) {
    auto* five = menu->findChild<QPushButton*>("1081");
    auto* ten = menu->findChild<QPushButton*>("1082");
    greyed = five != nullptr && !five->isEnabled() && ten != nullptr && ten->isEnabled();
    testsupport::Click(menu, "1082");
  });
  doc_->OnCommand(ElevationCommands::kSaveCommand);
  EXPECT_TRUE(greyed) << "kinds that are not open are greyed";
  ASSERT_EQ(ui_.saveDialogs().size(), 1u);
  EXPECT_EQ(ui_.saveDialogs()[0].filter, "Vandrelok用 標高メッシュ形式 (*.vle)|*.vle||");
  EXPECT_EQ(ui_.saveDialogs()[0].defaultExtension, "vle");
  ASSERT_TRUE(fs::exists(vle));
  EXPECT_EQ(doc_->GetLastFolder(CKivDoc::kFolderVle), dir_.path().string() + "/");

  // Opened again through the menu's own-file entry into an empty document.
  doc_->CloseAllLayers();
  EXPECT_TRUE(doc_->IsElevationClosed());
  OpenThroughMenu("1080", {vle.string()});
  ASSERT_NE(doc_->Elevation()->GetDemLayer(36), nullptr);
  EXPECT_EQ(doc_->Elevation()->GetDemLayer(36)->Meshes().size(), 4u);
  EXPECT_EQ(doc_->FormatElevationText(FPOINT{139.81357, 35.74631}), " H: 422 m");
  EXPECT_TRUE(ui_.Texts().empty());
}

// Saving the work file offers to pack meshes read from several files into one own
// elevation file; Yes saves it first so the work file names it, No keeps the sheets.
TEST_F(ElevationCommandsOnDoc, WorkFileSaveOffersOneOwnElevationFile) {
  OpenThroughMenu("1072", sheets_);
  const fs::path vle = dir_ / "packed.vle";
  // The lines of the work file that name the kind's files.
  auto fileLines = [](const fs::path& work) {
    std::vector<std::string> lines;
    std::istringstream in(testsupport::ReadFileBytes(work));
    std::string line;
    while (std::getline(in, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.starts_with("DemGml10File=") || line.starts_with("VleFile=")) lines.push_back(line);
    }
    return lines;
  };
  const std::string question =
      "基盤地図情報 10mメッシュを\nVandrelok専用ファイル（.vle）として保存しますか？\n\nVandrelok専用ファイルの利点\n"
      "　・読み込みが速くなります。\n　・ファイルサイズが小さくなります。\n　・複数のファイルが１つになります。\n";

  ui_.ScriptSaveFile(platform::SaveFileChoice{(dir_ / "sheets.wrk").string(), 0});
  ui_.Script({platform::Answer::No});
  doc_->OnCommand(CKivDoc::kWorkFileSaveAsCommand);
  EXPECT_EQ(ui_.Texts(), std::vector<std::string>{question});
  const std::vector<std::string> sheets = fileLines(dir_ / "sheets.wrk");
  ASSERT_EQ(sheets.size(), 4u);
  for (const std::string& line : sheets) EXPECT_TRUE(line.ends_with("-DEM10B.xml")) << line;
  EXPECT_FALSE(fs::exists(vle));

  ui_.Clear();
  ui_.ScriptSaveFile(platform::SaveFileChoice{(dir_ / "packed.wrk").string(), 0});
  ui_.ScriptSaveFile(platform::SaveFileChoice{vle.string(), 0});
  ui_.Script({platform::Answer::Yes});
  doc_->OnCommand(CKivDoc::kWorkFileSaveAsCommand);
  EXPECT_EQ(ui_.Texts(), std::vector<std::string>{question});
  ASSERT_EQ(ui_.saveDialogs().size(), 2u);
  EXPECT_EQ(ui_.saveDialogs()[1].filter, "Vandrelok用 標高メッシュ形式 (*.vle)|*.vle||");
  EXPECT_TRUE(fs::exists(vle));
  EXPECT_EQ(fileLines(dir_ / "packed.wrk"), std::vector<std::string>{"VleFile=packed.vle"});

  // Once packed, the meshes come from one file: no more questions.
  ui_.Clear();
  ui_.ScriptSaveFile(platform::SaveFileChoice{(dir_ / "again.wrk").string(), 0});
  doc_->OnCommand(CKivDoc::kWorkFileSaveAsCommand);
  EXPECT_TRUE(ui_.Texts().empty());
  EXPECT_EQ(ui_.unscripted(), 0);
}

TEST_F(ElevationCommandsOnDoc, CloseMenuAndCloseList) {
  OpenThroughMenu("1072", sheets_);
  bool greyed = false;
  testsupport::OnDialog("356", [&greyed](QWidget* menu) {
    auto* five = menu->findChild<QPushButton*>("1071");
    greyed = five != nullptr && !five->isEnabled();
    testsupport::Click(menu, "1072");
  });
  int listed = 0;
  testsupport::OnDialog("505", [&listed](QWidget* list) {
    auto* lines = list->findChild<QListWidget*>("1011");
    listed = lines != nullptr ? lines->count() : -1;
    if (lines != nullptr) lines->item(0)->setSelected(true);
    testsupport::Click(list, "1071");
    testsupport::Click(list, "1072");
  });
  doc_->OnCommand(ElevationCommands::kCloseCommand);
  EXPECT_TRUE(greyed);
  EXPECT_EQ(listed, 4);
  EXPECT_TRUE(doc_->IsElevationClosed());
  EXPECT_EQ(doc_->FormatElevationText(FPOINT{139.81357, 35.74631}), "標高");
  // The kind keeps its mark of having been opened.
  EXPECT_TRUE(doc_->Elevation()->IsOpened(36));
  EXPECT_TRUE(doc_->Elevation()->Order().empty());
}

}  // namespace
