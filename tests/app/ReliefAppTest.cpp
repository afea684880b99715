// Relief in the running program: the elevation display lines of work files (read, applied,
// the legend placed, written back byte for byte), the relief dialogs on a background with
// data (preview, Cancel, OK with invalid boundaries, class counts, gradient, transparency),
// and the elevation legend window (layout, sizing, menu, printing).
#include <gtest/gtest.h>

#include <QKeyEvent>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QSlider>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/CKivApp.h"
#include "app/document/CKivDoc.h"
#include "app/document/DocLayerWindows.h"
#include "app/ui/CLayerDispDlg.h"
#include "app/ui/LayerTreeModel.h"
#include "draw/controls/ui/CMultiSelTriCheckTreeCtrl.h"
#include "app/CMainFrame.h"
#include "app/commands/ElevationCommands.h"
#include "app/ui/ElevationLegends.h"
#include "common/DataKinds.h"
#include "draw/controls/ui/ColorButton.h"
#include "furniture/ui/FurnitureRegistry.h"
#include "platform/Dc.h"
#include "platform/Settings.h"
#include "platform/TextCodec.h"
#include "platform/UiServices.h"
#include "raster/ElevationManager.h"
#include "raster/ui/CDemLegendDlg.h"
#include "tools/ToolModifierKey.h"
#include "raster/ui/CDispDemDlg.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;

namespace {

constexpr int kTiff = 46;
constexpr int kLaser = 44;

class ReliefApp : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!testsupport::HaveTool("gdal_translate") || !testsupport::HaveTool(testsupport::kPython)) {
      GTEST_SKIP() << "python3 or gdal-bin missing";
    }
    const std::string script = std::string(VANDRELOK_SOURCE_DIR) + "/tests/raster/ReliefShading.py";
    ASSERT_EQ(testsupport::Run({testsupport::kPython, script, "grids", dir_.path().string()}).exitCode, 0);
    previous_ = platform::Settings::Instance().FilePath();
    platform::Settings::UseFile(dir_.path() / "VandrelokDesk.ini");
    app_ = std::make_unique<CKivApp>();
    ASSERT_TRUE(app_->InitInstance());
    app_->Frame()->setGeometry(50, 60, 900, 700);
    app_->Frame()->show();
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
  }
  void TearDown() override {
    if (app_) app_->ExitInstance();
    app_.reset();
    if (!previous_.empty()) platform::Settings::UseFile(previous_);
  }
  CKivDoc& Doc() { return *app_->Document(); }
  ElevationManager& Elevation() { return *Doc().Elevation(); }
  GsiDem& Tiff() { return *Elevation().GetDemLayer(kTiff); }
  ElevationLegends& Legends() { return *Doc().ElevationMenus().Legends(); }
  void OpenCone() { ASSERT_EQ(Elevation().OpenElevationFiles({(dir_ / "cone.tif").string()}, kTiff), 1); }
  std::string Read(const fs::path& p) { return platform::Utf8FromCp932(testsupport::ReadFileBytes(p)); }
  void Write(const fs::path& path, const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += platform::Cp932FromUtf8(line) + "\r\n";
    testsupport::WriteFileBytes(path, text);
  }

  testsupport::TempDir dir_;
  fs::path previous_;
  std::unique_ptr<CKivApp> app_;
};

// --- Work files ------------------------------------------------------------------------------

TEST_F(ReliefApp, DisplayLineIsAppliedAndWrittenBackByteForByte) {
  platform::ScopedRecordingUi ui;
  const std::string font = "-12,400,0,128,ＭＳ ゴシック,255,16777215";
  const fs::path work = dir_.path() / "relief.wrk";
  // Three classes, transparency 180, frames on, shading 7 / 3, the legend shown at a place,
  // multiply on, then the two legend styles.
  Write(work, {"DemTiffFile=cone.tif",
               "DemTiffDisp=3,180,1,1,1,255,65280,16711680,401,200,100,0,16763030,16768180,7,3,1,400,100,520,300,1,"
               "8388863," + font + "," + font});
  Doc().OpenWorkFile(work.string());
  EXPECT_TRUE(ui.Texts().empty()) << ui.Texts()[0];
  ASSERT_EQ(Tiff().Meshes().size(), 1u);
  const ReliefSetting& r = Tiff().Relief();
  EXPECT_EQ(r.classCount, 3);
  EXPECT_EQ(r.alpha, 180);
  EXPECT_TRUE(r.quad);
  EXPECT_TRUE(r.multi);
  EXPECT_EQ(r.shadeFactor, 7);
  EXPECT_EQ(r.classValues[0], 401);
  EXPECT_EQ(r.sourceKind, ReliefSetting::kSourceAsterOrGeoTiff) << "the data keep their source kind";
  EXPECT_EQ(Elevation().LegendTitleFont().textColor, 255u);
  CDemLegendDlg* legend = Legends().Window(kTiff);
  ASSERT_NE(legend, nullptr);
  EXPECT_TRUE(legend->isVisible());
  EXPECT_EQ(app_->Frame()->mapFromGlobal(legend->pos()).x(), 400);

  const fs::path once = dir_.path() / "once.wrk";
  ASSERT_EQ(Doc().WriteWorkFile(once.string()), kResultSuccess);
  const std::string text = Read(once);
  EXPECT_NE(text.find("DemTiffFile=cone.tif\r\nDemTiffDisp=3,180,1,1,1,255,65280,16711680,401,200,100,0,16763030,"
                      "16768180,7,3,1,400,100,"),
            std::string::npos)
      << text;
  // Open and save again, twice: the elevation lines never change, and the whole file is
  // the same from the second save on (the graticule line settles at the first) except the
  // main window's line: the window's place on the test screen is not the file's business.
  const auto afterWindow = [](const std::string& bytes) { return bytes.substr(bytes.find("\r\n")); };
  const auto elevationLines = [](const std::string& bytes) { return bytes.substr(bytes.find("DemTiffFile=")); };
  const fs::path twice = dir_.path() / "twice.wrk";
  const fs::path thrice = dir_.path() / "thrice.wrk";
  Doc().OpenWorkFile(once.string());
  ASSERT_EQ(Doc().WriteWorkFile(twice.string()), kResultSuccess);
  EXPECT_EQ(elevationLines(testsupport::ReadFileBytes(twice)), elevationLines(testsupport::ReadFileBytes(once)));
  Doc().OpenWorkFile(twice.string());
  ASSERT_EQ(Doc().WriteWorkFile(thrice.string()), kResultSuccess);
  EXPECT_EQ(afterWindow(testsupport::ReadFileBytes(thrice)), afterWindow(testsupport::ReadFileBytes(twice)));
}

TEST_F(ReliefApp, HiddenLegendsBadCountsAndTheLaserMethodLines) {
  platform::ScopedRecordingUi ui;
  const fs::path work = dir_.path() / "relief.wrk";
  Write(work, {"DemTiffFile=cone.tif",
               // A count the record has no room for: the background keeps its classes.
               "DemTiffDisp=30,180,1,1,1,255,65280",
               "DemTiffDisp=2,200,0,1,1,255,65280,300,100,0,16763030,16768180,5,6,2,10,20,110,220"});
  Doc().OpenWorkFile(work.string());
  EXPECT_EQ(Tiff().Relief().classCount, 2);
  EXPECT_EQ(Tiff().Relief().alpha, 200);
  ASSERT_EQ(ui.Texts().size(), 1u) << "the refused line is reported with its number";
  EXPECT_NE(ui.Texts()[0].find("2 行目: 分類数が不正"), std::string::npos) << ui.Texts()[0];
  ui.Clear();
  ASSERT_NE(Legends().Window(kTiff), nullptr) << "state 2: made and hidden";
  EXPECT_FALSE(Legends().Window(kTiff)->isVisible());

  // The laser kind: relief line, interval line, method line; the method line decides.
  GsiDem& laser = *Elevation().GetDemLayer(kLaser);
  for (const int method : {0, 1}) {
    SCOPED_TRACE(method);
    Write(work, {"Dem50cmDisp=2,255,0,1,1,255,65280,300,100,0,16763030,16768180,5,6,0,0,0,0,0",
                 "Dem50cmDisp4=0,0,0,0,0,123,5,2,255,0,0,16763030,0,0,0,0,1,2,123,118,113",
                 "Dem50cmType=" + std::to_string(method)});
    Doc().OpenWorkFile(work.string());
    EXPECT_EQ(laser.ReliefMethod(), method);
    EXPECT_EQ(laser.IntervalRelief().elev, 123);
    EXPECT_EQ(laser.Relief().classValues[0], 300);
  }
}

// --- Dialogs ---------------------------------------------------------------------------------

template <typename T>
T* Child(QWidget& dialog, int id) {
  T* child = dialog.findChild<T*>(QString::number(id));
  EXPECT_NE(child, nullptr) << id;
  return child;
}

TEST_F(ReliefApp, ReliefDialogControlsPreviewAndCancel) {
  platform::ScopedRecordingUi ui;
  OpenCone();
  const ReliefSetting opening = Tiff().Relief();
  CDispDemDlg dialog(app_->Frame(), Elevation(), kTiff);
  EXPECT_TRUE(Child<ColorButton>(dialog, 1091)->isHidden()) << "no water colour for GeoTIFF";
  EXPECT_FALSE(Child<QCheckBox>(dialog, 1041)->isHidden());
  EXPECT_EQ(dialog.ShownClassCount(), opening.classCount);

  // Transparency: the right end is alpha 20, the left end 255, shown by every button.
  auto* transparency = Child<QSlider>(dialog, 1005);
  transparency->setValue(transparency->maximum());
  ReliefSetting collected;
  ASSERT_TRUE(dialog.Collect(collected));
  EXPECT_EQ(collected.alpha, 20);
  EXPECT_EQ(Child<ColorButton>(dialog, 1071)->GetOpacity(), 20);
  transparency->setValue(0);
  ASSERT_TRUE(dialog.Collect(collected));
  EXPECT_EQ(collected.alpha, 255);

  // Growing the count from 3 to 5 repeats class 2's colour; the boundaries come from the data.
  auto* count = Child<QComboBox>(dialog, 1231);
  count->setCurrentIndex(2);
  Child<ColorButton>(dialog, 1073)->SetColour(0x123456);
  count->setCurrentIndex(4);
  EXPECT_EQ(Child<ColorButton>(dialog, 1074)->GetColour(), 0x123456u);
  EXPECT_EQ(Child<ColorButton>(dialog, 1075)->GetColour(), 0x123456u);
  EXPECT_TRUE(Child<ColorButton>(dialog, 1076)->isHidden());
  EXPECT_FALSE(Child<QLineEdit>(dialog, 1126)->isHidden()) << "boundary 5";
  EXPECT_EQ(Child<QLineEdit>(dialog, 1121)->text().toInt(), 390) << "one above the cone's top, 389";
  EXPECT_EQ(Child<QLineEdit>(dialog, 1126)->text().toInt(), 0) << "the lowest value";

  // Two previews, then Cancel: the setting of the opening comes back.
  Child<QSlider>(dialog, 1006)->setValue(15);
  ASSERT_TRUE(dialog.OnPreview());
  EXPECT_EQ(Tiff().Relief().shadeFactor, 15);
  EXPECT_EQ(Tiff().Relief().classCount, 5);
  count->setCurrentIndex(1);
  ASSERT_TRUE(dialog.OnPreview());
  EXPECT_EQ(dialog.PreviewCount(), 2);
  dialog.reject();
  EXPECT_EQ(Tiff().Relief(), opening);
  EXPECT_TRUE(ui.Texts().empty());
}

TEST_F(ReliefApp, InvalidBoundariesKeepTheDialogOpen) {
  platform::ScopedRecordingUi ui;
  OpenCone();
  const ReliefSetting opening = Tiff().Relief();
  CDispDemDlg dialog(app_->Frame(), Elevation(), kTiff);
  dialog.show();
  Child<QLineEdit>(dialog, 1122)->setText("9999");
  dialog.accept();
  EXPECT_TRUE(dialog.isVisible()) << "OK does not close over invalid boundaries";
  EXPECT_EQ(dialog.result(), 0);
  EXPECT_EQ(ui.Texts(), std::vector<std::string>{"分類区分の値の大小が不正です。"});
  EXPECT_EQ(Tiff().Relief(), opening);
  Child<QLineEdit>(dialog, 1122)->setText(QString::number(opening.classValues[1]));
  dialog.accept();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST_F(ReliefApp, GradientRecoloursBetweenAnchors) {
  platform::ScopedRecordingUi ui;
  OpenCone();
  CDispDemDlg dialog(app_->Frame(), Elevation(), kTiff);
  Child<QComboBox>(dialog, 1231)->setCurrentIndex(9);
  Child<ColorButton>(dialog, 1071)->SetColour(0x0000FF);
  Child<ColorButton>(dialog, 1080)->SetColour(0xFF0000);
  const std::uint32_t last = Child<ColorButton>(dialog, 1080)->GetColour();
  dialog.OnGradient();
  EXPECT_EQ(Child<ColorButton>(dialog, 1071)->GetColour(), 0x0000FFu);
  EXPECT_NE(Child<ColorButton>(dialog, 1075)->GetColour(), Child<ColorButton>(dialog, 1076)->GetColour());
  EXPECT_EQ(Child<ColorButton>(dialog, 1080)->GetColour(), last) << "the last anchor keeps its colour";
  Child<QCheckBox>(dialog, 1021)->setChecked(false);
  dialog.OnGradient();
  ASSERT_EQ(ui.Texts().size(), 1u);
  EXPECT_EQ(ui.Texts()[0].rfind("グラデーションの開始色と終了色が指定されていません。", 0), 0u);
}

TEST_F(ReliefApp, EqualIntervalDialogAndMethodChoice) {
  platform::ScopedRecordingUi ui;
  CDispDemDlg4 dialog(app_->Frame(), Elevation(), kLaser);
  Child<QLineEdit>(dialog, 1142)->setText("10.0");
  Child<QLineEdit>(dialog, 1142)->textEdited("10.0");
  Child<QComboBox>(dialog, 1231)->setCurrentText("1.0");
  Child<QComboBox>(dialog, 1232)->setCurrentIndex(9);
  for (int k = 0; k <= 10; ++k) {
    EXPECT_EQ(Child<QLineEdit>(dialog, 1121 + k)->text().toStdString(), std::to_string(10 - k) + ".0") << k;
  }
  ASSERT_TRUE(dialog.OnPreview());
  GsiDem& laser = *Elevation().GetDemLayer(kLaser);
  EXPECT_EQ(laser.ReliefMethod(), 1);
  EXPECT_EQ(laser.IntervalRelief().classValues[10], 0);
  dialog.reject();
  EXPECT_EQ(laser.ReliefMethod(), 0) << "Cancel restores the method of the opening";

  CDispDemSelDlg choice(app_->Frame(), 1);
  auto* interval = Child<QPushButton>(choice, 1072);
  interval->click();
  EXPECT_EQ(choice.result(), CDispDemSelDlg::kInterval);
}

// --- Legend window ---------------------------------------------------------------------------

TEST_F(ReliefApp, LegendLayoutSizingMenuAndPrint) {
  platform::ScopedRecordingUi ui;
  OpenCone();
  CDemLegendDlg* legend = Legends().Window(kTiff);
  ASSERT_NE(legend, nullptr) << "opening data makes the legend";
  EXPECT_TRUE(legend->isVisible());
  const DemLegendLayout& layout = legend->DemLayout();
  // GeoTIFF elevation has no subtitle: the first row one title line below the title band.
  EXPECT_EQ(layout.firstRowTop, layout.lineHeight + 22);
  EXPECT_GE(layout.rowHeight, 17);
  EXPECT_EQ(layout.height, layout.firstRowTop + legend->Contents().classCount * (layout.rowHeight + 1) +
                               layout.rowHeight / 3 + 9);
  EXPECT_EQ(legend->size(), QSize(layout.width, layout.height));
  // With a subtitle the rows start one line lower.
  DemLegendContent withSubtitle = legend->Contents();
  withSubtitle.subtitle = "5mメッシュ";
  EXPECT_EQ(MeasureDemLegend(withSubtitle).firstRowTop, layout.firstRowTop + layout.lineHeight);

  // Wider only: the natural picture is shrunk; larger both ways: drawn again.
  legend->resize(layout.width * 2, layout.height);
  legend->PlaceAt(legend->geometry());
  EXPECT_FALSE(legend->UsesEnlargedPicture());
  legend->PlaceAt(QRect(legend->pos(), QSize(layout.width * 2, layout.height * 2)));
  EXPECT_TRUE(legend->UsesEnlargedPicture());
  EXPECT_EQ(legend->ShownPicture().size(), legend->size());
  legend->RunCommand(CDemLegendDlg::kNaturalSizeCommand);
  EXPECT_EQ(legend->size(), QSize(layout.width, layout.height));

  // Printing at 600 dpi: a 5-pixel black frame around a white ground.
  QImage page(400, 600, QImage::Format_RGB32);
  page.fill(Qt::gray);
  {
    platform::Dc dc(&page);
    legend->DrawScaled(dc, RECT{10, 10, 310, 510}, 600, true);
  }
  // The pen (dpi / 109, integer part) is centred on the rectangle's edge.
  int black = 0;
  for (int x = 0; x < 30; ++x) black += page.pixelColor(x, 200) == QColor(Qt::black);
  EXPECT_GE(black, 4);
  EXPECT_LE(black, 5);
  EXPECT_EQ(page.pixelColor(10, 200), QColor(Qt::black));
  EXPECT_EQ(page.pixelColor(15, 200), QColor(Qt::white));
  EXPECT_EQ(page.pixelColor(4, 200), QColor(Qt::gray));

  // Hide and close from the menu; the next update makes a new one.
  legend->RunCommand(CDemLegendDlg::kHideCommand);
  EXPECT_FALSE(legend->isVisible());
  EXPECT_EQ(Legends().Place(Tiff()).state, DemLegendPlace::kHidden);
  legend->RunCommand(CDemLegendDlg::kCloseCommand);
  EXPECT_EQ(Legends().Window(kTiff), nullptr);
  EXPECT_EQ(Legends().Place(Tiff()).state, DemLegendPlace::kNone);
  Elevation().UpdateLegendWindow(kTiff);
  ASSERT_NE(Legends().Window(kTiff), nullptr);
  EXPECT_EQ(Doc().Furniture().FindElevationLegendWindow(Legends().Window(kTiff)), Legends().Window(kTiff));
}

// The display-items panel's "凡例（段彩・陰影）" shows and hides the legend of the selected
// elevation entry; without a selection or a legend it is grey.
TEST_F(ReliefApp, PanelLegendItemShowsAndHidesTheLegend) {
  platform::ScopedRecordingUi ui;
  OpenCone();
  Doc().LayerWindows().OnShowLayerPanel();
  CLayerDispDlg& panel = *Doc().LayerWindows().LayerPanel();
  EXPECT_EQ(panel.QueryDemLegend(), nullptr) << "nothing selected";
  const QModelIndex entry = panel.Model(2)->IndexOfKind(kTiff);
  ASSERT_TRUE(entry.isValid());
  panel.RasterTree()->selectionModel()->select(entry, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  bool shown = false;
  ASSERT_EQ(panel.QueryDemLegend(&shown), Legends().Window(kTiff));
  EXPECT_TRUE(shown);
  panel.OnDemLegend();
  EXPECT_FALSE(Legends().Window(kTiff)->isVisible());
  EXPECT_EQ(Legends().Place(Tiff()).state, DemLegendPlace::kHidden);
  panel.OnDemLegend();
  EXPECT_TRUE(Legends().Window(kTiff)->isVisible());
  // A closed legend leaves the item nothing to show.
  Legends().Window(kTiff)->RunCommand(CDemLegendDlg::kCloseCommand);
  EXPECT_EQ(panel.QueryDemLegend(), nullptr);
}

// Shift and Space reach the map tool while the legend has the focus; Esc and Enter do not
// close it.
TEST(DemLegendKeys, ToolKeysGoToTheMapAndClosingKeysAreSwallowed) {
  std::vector<int> handed;
  toolkeys::SetHandler([&handed](const QKeyEvent& event) {
    handed.push_back(event.type() == QEvent::KeyPress ? event.key() : -event.key());
    return true;
  });
  {
    CDemLegendDlg legend;
    legend.show();
    for (const int key : {int(Qt::Key_Shift), int(Qt::Key_Space), int(Qt::Key_Escape), int(Qt::Key_Return)}) {
      QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
      QApplication::sendEvent(&legend, &press);
      QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
      QApplication::sendEvent(&legend, &release);
    }
    EXPECT_TRUE(legend.isVisible());
  }
  toolkeys::SetHandler({});
  EXPECT_EQ(handed, (std::vector<int>{Qt::Key_Shift, -Qt::Key_Shift, Qt::Key_Space, -Qt::Key_Space}));
}

}  // namespace
