// Picking background files on the map in the started program: each starter's folder question
// and frames, the rectangle dragged with the area tool going by the view mode to the openers
// and closers, the count question, the end of the pick, and the menus that start the picks.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/document/CKivDoc.h"
#include "app/document/DocAreaPick.h"
#include "app/commands/ElevationCommands.h"
#include "basemaps/ui/CWatchizuReadDlg.h"
#include "common/DataKinds.h"
#include "common/SheetCorners.h"
#include "common/WebMercator.h"
#include "draw/MeshDraw.h"
#include "draw/WtzDraw.h"
#include "layers/BackgroundListManager.h"
#include "layers/KivData.h"
#include "platform/UiServices.h"
#include "raster/ElevationManager.h"
#include "raster/GsiDem.h"
#include "tests/app/StartedAppTest.h"
#include "tests/app/ViewPixels.h"
#include "tests/raster/DemFixtures.h"
#include "tests/support/ModalDialogs.h"
#include "tests/support/TestSupport.h"
#include "tools/ToolTable.h"

namespace {

namespace fs = std::filesystem;
using platform::Answer;
using testsupport::Click;
using testsupport::OnDialog;

constexpr int kOpenVectorBackground = 33101;
constexpr int kCloseVectorBackground = 33102;
constexpr int kOpenRasterBackground = 33103;
constexpr int kOpenElevation = 33105;
constexpr int kCloseElevation = 33106;
constexpr int kTenMetreMesh = 36;
constexpr const char* kAskTwo = "2 ファイルが選択されました。\n\n読み込みますか？";
constexpr const char* kAskOne = "1 ファイルが選択されました。\n\n読み込みますか？";

// The folder question answered with folder and OK.
void AnswerFolder(const std::string& folder) {
  OnDialog("535", [folder](QWidget* dialog) {
    dialog->findChild<QLineEdit*>("1121")->setText(QString::fromStdString(folder));
    Click(dialog, "1");
  });
}

// A drawing of lines from (x0, y0) to (x1, y1), metres of the zone.
std::string LineDrawing(double x0, double y0, double x1, double y1) {
  return "  0\nSECTION\n  2\nENTITIES\n  0\nLINE\n  8\nroad\n 10\n" + std::to_string(x0) + "\n 20\n" +
         std::to_string(y0) + "\n 11\n" + std::to_string(x1) + "\n 21\n" + std::to_string(y1) +
         "\n  0\nENDSEC\n  0\nEOF\n";
}

// A 24-bit PNG of one colour.
void WritePng(const fs::path& path, int side = 32) {
  fs::create_directories(path.parent_path());
  QImage image(side, side, QImage::Format_RGB888);
  image.fill(QColor(30, 120, 200));
  ASSERT_TRUE(image.save(QString::fromStdString(path.string()), "PNG"));
}

// The centre of a frame (map coordinates).
FPOINT Centre(const FRECT& r) { return {(r.xmin + r.xmax) / 2, (r.ymin + r.ymax) / 2}; }
// A rectangle from a point a little below the centre of a to one a little above the centre
// of b: it reaches into both frames and into no frame of another row.
std::pair<FPOINT, FPOINT> Across(const FRECT& a, const FRECT& b) {
  const double dy = (a.ymax - a.ymin) / 8;
  return {FPOINT{Centre(a).x, Centre(a).y - dy}, FPOINT{Centre(b).x, Centre(b).y + dy}};
}

class AreaPick : public StartedAppTest {
 protected:
  CKivDoc& Doc() { return *app_->Document(); }
  WtzDraw& Frames() { return view_->FrameOverlay(); }
  int Tool() const { return view_->Track()->ToolIndex(); }
  std::string Prompt() const { return app_->Frame()->StatusBar()->Pane(0)->text().toStdString(); }
  const GsiDem& Dem(int kind) { return *Doc().Elevation()->GetDemLayer(kind); }
  // The frame of the file whose name ends with tail.
  FRECT FrameOf(const std::string& tail) {
    for (const FileFrame& f : Frames().Frames()) {
      if (f.path.size() >= tail.size() && f.path.compare(f.path.size() - tail.size(), tail.size(), tail) == 0) {
        return f.extent;
      }
    }
    ADD_FAILURE() << "no frame of " << tail;
    return {};
  }
  // Drags (for the dispatch) a small rectangle inside a frame.
  void DragInside(const FRECT& r) {
    const FPOINT c = Centre(r);
    const double w = (r.xmax - r.xmin) / 8;
    const double h = (r.ymax - r.ymin) / 8;
    view_->AreaPick().OnAreaTool(FPOINT{c.x - w, c.y - h}, FPOINT{c.x + w, c.y + h});
  }
  // The mesh fixtures of 10 m (second-order meshes 533946, 533947, 533956 and 533957) under
  // the full names of the published files, which their frames are read from.
  fs::path MeshFolder() {
    const fs::path folder = dir_ / "dem10";
    if (!fs::exists(folder)) {
      fs::create_directories(folder);
      for (const char* code : {"46", "47", "56", "57"}) {
        fs::copy_file(demfixtures::Folder() / "set" / ("FG-GML-5339-" + std::string(code) + "-DEM10B.xml"),
                      folder / ("FG-GML-5339-" + std::string(code) + "-DEM10B-20161001.xml"));
      }
    }
    return folder;
  }

  platform::ScopedRecordingUi ui_;
};

// --- Elevation meshes --------------------------------------------------------------------

// A folder of elevation sheets none of which is named as the national files are: no frame
// can be shown, and the pick says so instead of ending without a word.
TEST_F(AreaPick, SheetsWithOtherNamesSayThereIsNothingToPick) {
  if (demfixtures::Folder().empty()) GTEST_SKIP() << "python3 or gdal-bin missing";
  Start(false);
  const fs::path folder = dir_ / "renamed";
  fs::create_directories(folder);
  fs::copy_file(demfixtures::Folder() / "set" / "FG-GML-5339-46-DEM10B.xml", folder / "my-survey.xml");
  std::string chosen = folder.string();
  AnswerFolder(chosen);
  EXPECT_FALSE(view_->AreaPick().StartDemByArea(chosen, kTenMetreMesh));
  EXPECT_EQ(ui_.Texts(), std::vector<std::string>{"図上で選択できるファイルがありませんでした。"});
  EXPECT_NE(view_->ViewMode(), ViewAreaPick::kModeDemByArea);
}

TEST_F(AreaPick, MeshesInsideTheDraggedAreaOpenAfterTheCountQuestion) {
  if (demfixtures::Folder().empty()) GTEST_SKIP() << "python3 or gdal-bin missing";
  Start(false);
  const MeshDispSetting before = view_->MeshOverlay().Setting();
  std::string folder = MeshFolder().string();
  AnswerFolder(folder);
  ASSERT_TRUE(view_->AreaPick().StartDemByArea(folder, kTenMetreMesh));
  EXPECT_EQ(folder, MeshFolder().string() + "/") << "the chosen folder goes back to the caller";
  EXPECT_EQ(view_->ViewMode(), ViewAreaPick::kModeDemByArea);
  EXPECT_EQ(Tool(), tool::kSetRect);
  EXPECT_EQ(Prompt(), "マウスドラッグで、標高メッシュを読み込む範囲を指定します。");
  ASSERT_EQ(Frames().Frames().size(), 4u);
  // Second-order mesh 533946: 139 deg 45' to 139 deg 52'30" E, 35 deg 40' to 35 deg 45' N.
  const FRECT m46 = FrameOf("FG-GML-5339-46-DEM10B-20161001.xml");
  EXPECT_NEAR(m46.xmin, 139.75, 1e-9);
  EXPECT_NEAR(m46.ymin, 35 + 40.0 / 60, 1e-9);
  EXPECT_NEAR(m46.xmax, 139.875, 1e-9);
  EXPECT_NEAR(m46.ymax, 35.75, 1e-9);
  // The picking grid: second-order meshes with codes and the sheet names, in JGD2011.
  const MeshDispSetting& pick = view_->MeshOverlay().Setting();
  EXPECT_EQ(pick.mesh2, 1);
  EXPECT_EQ(pick.code2, 1);
  EXPECT_EQ(pick.names, 1);
  EXPECT_EQ(pick.datum, 0);

  // A rectangle that touches no frame asks nothing, and the pick goes on.
  view_->AreaPick().OnAreaTool(FPOINT{139.1, 35.1}, FPOINT{139.2, 35.2});
  EXPECT_TRUE(ui_.shown().empty());
  EXPECT_EQ(Tool(), tool::kSetRect);

  // No keeps everything as it was.
  const FRECT m47 = FrameOf("FG-GML-5339-47-DEM10B-20161001.xml");
  ui_.Script({Answer::No});
  const auto [from, to] = Across(m46, m47);
  view_->AreaPick().OnAreaTool(from, to);
  ASSERT_EQ(ui_.Texts().size(), 1u);
  EXPECT_EQ(ui_.Texts()[0], kAskTwo);
  EXPECT_TRUE(Dem(kTenMetreMesh).IsEmpty());
  EXPECT_EQ(Tool(), tool::kSetRect);
  EXPECT_EQ(Frames().Frames().size(), 4u);

  // Yes opens the two meshes the rectangle reaches into (dragged from north-east to
  // south-west), and the pick ends: pan tool, no frames, the grid as it was.
  ui_.Clear();
  ui_.Script({Answer::Yes});
  view_->AreaPick().OnAreaTool(to, from);
  ASSERT_EQ(ui_.Texts().size(), 1u);
  EXPECT_EQ(ui_.Texts()[0], kAskTwo);
  ASSERT_EQ(Dem(kTenMetreMesh).Meshes().size(), 2u);
  std::vector<std::string> opened;
  for (const auto& mesh : Dem(kTenMetreMesh).Meshes()) opened.push_back(fs::path(mesh->SourcePath()).filename().string());
  std::sort(opened.begin(), opened.end());
  EXPECT_EQ(opened, (std::vector<std::string>{"FG-GML-5339-46-DEM10B-20161001.xml", "FG-GML-5339-47-DEM10B-20161001.xml"}));
  EXPECT_EQ(view_->ViewMode(), 0);
  EXPECT_EQ(Tool(), tool::kProf);
  EXPECT_TRUE(Frames().Frames().empty());
  EXPECT_EQ(view_->MeshOverlay().Setting(), before);
}

TEST_F(AreaPick, MeshesInsideTheDraggedAreaClose) {
  if (demfixtures::Folder().empty()) GTEST_SKIP() << "python3 or gdal-bin missing";
  Start(false);
  std::vector<std::string> all;
  for (const char* code : {"46", "47", "56", "57"}) {
    all.push_back((MeshFolder() / ("FG-GML-5339-" + std::string(code) + "-DEM10B-20161001.xml")).string());
  }
  ASSERT_EQ(Doc().Elevation()->OpenElevationFiles(all, kTenMetreMesh), 4);
  const MeshDispSetting before = view_->MeshOverlay().Setting();
  ASSERT_TRUE(view_->AreaPick().StartCloseDemByArea(kTenMetreMesh));
  EXPECT_EQ(view_->ViewMode(), ViewAreaPick::kModeCloseDemByArea);
  EXPECT_EQ(Prompt(), "マウスドラッグで、標高メッシュを閉じる範囲を指定します。");
  EXPECT_EQ(view_->MeshOverlay().Setting(), before) << "closing shows no grid";
  ASSERT_EQ(Frames().Frames().size(), 4u);

  // Closing asks nothing; the frames show the meshes left, and the area tool stays.
  DragInside(FrameOf("FG-GML-5339-56-DEM10B-20161001.xml"));
  EXPECT_TRUE(ui_.shown().empty());
  ASSERT_EQ(Dem(kTenMetreMesh).Meshes().size(), 3u);
  for (const auto& mesh : Dem(kTenMetreMesh).Meshes()) {
    EXPECT_EQ(mesh->SourcePath().find("-56-"), std::string::npos);
  }
  EXPECT_EQ(Frames().Frames().size(), 3u);
  EXPECT_EQ(Tool(), tool::kSetRect);
  EXPECT_EQ(view_->ViewMode(), ViewAreaPick::kModeCloseDemByArea);

  // A rectangle over every sheet left closes the kind; it leaves the drawing order.
  view_->AreaPick().OnAreaTool(FPOINT{139.7, 35.6}, FPOINT{140.1, 35.9});
  EXPECT_TRUE(Dem(kTenMetreMesh).IsEmpty());
  EXPECT_TRUE(Frames().Frames().empty());
  const std::vector<int>& order = Doc().Elevation()->Order();
  EXPECT_EQ(std::find(order.begin(), order.end(), kTenMetreMesh), order.end());
}

TEST_F(AreaPick, TheFramesShowOnTheMapUntilAnotherToolTakesOver) {
  if (demfixtures::Folder().empty()) GTEST_SKIP() << "python3 or gdal-bin missing";
  Start(false);
  const MeshDispSetting before = view_->MeshOverlay().Setting();
  std::string folder = MeshFolder().string();
  AnswerFolder(folder);
  ASSERT_TRUE(view_->AreaPick().StartDemByArea(folder, kTenMetreMesh));
  ASSERT_TRUE(view_->SetViewArea(FRECT{139.7, 35.6, 140.05, 35.9}));
  QApplication::processEvents();
  // The red cross-hatch of the frames inside mesh 533946 (the mesh grid drawn over its
  // edges), none off the frames.
  auto isRed = [](QRgb c) { return qRed(c) > 200 && qGreen(c) < 80 && qBlue(c) < 80; };
  auto grab = [this] { return view_->viewport()->grab().toImage(); };
  auto redIn = [&isRed](const QImage& image, QPoint centre) {
    int n = 0;
    for (int dy = -10; dy <= 10; ++dy) {
      for (int dx = -10; dx <= 10; ++dx) n += isRed(image.pixel(centre.x() + dx, centre.y() + dy)) ? 1 : 0;
    }
    return n;
  };
  QImage shown = grab();
  const QPoint inside = viewpixels::Pixel(*view_, 139.80, 35.70);
  const QPoint outside = viewpixels::Pixel(*view_, 139.72, 35.62);
  EXPECT_GT(redIn(shown, inside), 20);
  EXPECT_EQ(redIn(shown, outside), 0);

  // Another tool ends the pick: the frames go and the grid is as it was.
  view_->SetDefaultTool();
  QApplication::processEvents();
  EXPECT_TRUE(Frames().Frames().empty());
  EXPECT_EQ(view_->MeshOverlay().Setting(), before);
  shown = grab();
  EXPECT_EQ(redIn(shown, inside), 0);
}

TEST_F(AreaPick, SmallDragsWithTheMouseDoNothing) {
  if (demfixtures::Folder().empty()) GTEST_SKIP() << "python3 or gdal-bin missing";
  Start(false);
  std::string folder = MeshFolder().string();
  AnswerFolder(folder);
  ASSERT_TRUE(view_->AreaPick().StartDemByArea(folder, kTenMetreMesh));
  ASSERT_TRUE(view_->SetViewArea(FRECT{139.7, 35.6, 140.05, 35.9}));
  QApplication::processEvents();
  QWidget* port = view_->viewport();
  const QPoint start = viewpixels::Pixel(*view_, 139.80, 35.70);
  auto drag = [port, start](QPoint by) {
    QTest::mousePress(port, Qt::LeftButton, Qt::NoModifier, start);
    QTest::mouseMove(port, start + by / 2);
    QTest::mouseMove(port, start + by);
    QTest::mouseRelease(port, Qt::LeftButton, Qt::NoModifier, start + by);
  };
  // Four pixels wide (or high) is too small, however long the other side.
  drag(QPoint(4, 40));
  drag(QPoint(40, 4));
  EXPECT_TRUE(ui_.shown().empty());
  EXPECT_TRUE(Dem(kTenMetreMesh).IsEmpty());
  ui_.Script({Answer::Yes});
  drag(QPoint(5, 5));
  ASSERT_EQ(ui_.Texts().size(), 1u);
  EXPECT_EQ(ui_.Texts()[0], kAskOne);
  EXPECT_EQ(Dem(kTenMetreMesh).Meshes().size(), 1u);
}

// --- The folder question -------------------------------------------------------------------

TEST_F(AreaPick, TheFolderQuestionLooksForTheKindsFilesByDepth) {
  Start(false);
  const fs::path root = dir_ / "deep";
  fs::create_directories(root / "a" / "b");
  std::ofstream(root / "a" / "b" / "5339.tem") << "x";
  // Two levels down is too deep for the 1 km meshes.
  EXPECT_FALSE(CWatchizuReadDlg::HasFilesOfKind(root.string(), 43, "数値地図 1kmメッシュ"));
  ASSERT_EQ(ui_.Texts().size(), 1u);
  EXPECT_EQ(ui_.Texts()[0], root.string() + " に数値地図 1kmメッシュ (*.tem) がありません");
  // One level down is found; the folder itself only for the DXF and map-viewer kinds.
  EXPECT_TRUE(CWatchizuReadDlg::HasFilesOfKind((root / "a").string(), 43, "x"));
  struct Case {
    int kind;
    const char* file;
    bool inSubfolder;
    bool found;
  };
  const Case cases[] = {
      {19, "s.dxf", false, true},  {19, "s.dxf", true, false},  {35, "m.xml", true, true},
      {39, "s.lem", true, true},   {41, "m.mem", true, true},   {42, "m.sem", true, true},
      {44, "s.lem", true, true},   {48, "s.png", false, true},  {48, "s.vlr", false, true},
      {48, "s.png", true, false},  {37, "m.lem", false, false}, {50, "x.txt", false, true},
  };
  int n = 0;
  for (const Case& c : cases) {
    const fs::path folder = dir_ / ("case" + std::to_string(n++));
    fs::create_directories(folder / "sub");
    std::ofstream(c.inSubfolder ? folder / "sub" / c.file : folder / c.file) << "x";
    ui_.Clear();
    EXPECT_EQ(CWatchizuReadDlg::HasFilesOfKind(folder.string(), c.kind, "名"), c.found) << c.kind << " " << c.file;
    EXPECT_EQ(ui_.shown().empty(), c.found);
  }
  ui_.Clear();
  EXPECT_FALSE(CWatchizuReadDlg::HasFilesOfKind((dir_ / "case0" / "sub").string(), 48, "名"));
  EXPECT_EQ(ui_.Texts().at(0), (dir_ / "case0" / "sub").string() + " にウォッちず画像 (*.vlr) がありません");

  // The dialog keeps itself open on such a folder; its texts name the kind.
  CWatchizuReadDlg dialog(root.string(), 43, "数値地図 1kmメッシュ");
  EXPECT_EQ(dialog.windowTitle().toStdString(), "数値地図 1kmメッシュの読み込み");
  EXPECT_EQ(dialog.findChild<QLabel*>("1172")->text().toStdString(),
            "２． フォルダに存在する数値地図 1kmメッシュの範囲が表示されます。");
  EXPECT_EQ(dialog.FolderEdit()->text().toStdString(), root.string());
  EXPECT_EQ(dialog.findChild<QPushButton*>("2")->text().toStdString(), "ｷｬﾝｾﾙ");
  dialog.accept();
  EXPECT_NE(dialog.result(), QDialog::Accepted);
  dialog.FolderEdit()->setText(QString::fromStdString((root / "a").string()));
  dialog.accept();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(dialog.Folder(), (root / "a").string());
  // 参照 puts the chosen folder with its separator into the edit box.
  ui_.ScriptFolder(root.string());
  Click(&dialog, "1071");
  ASSERT_EQ(ui_.folderDialogs().size(), 1u);
  EXPECT_EQ(ui_.folderDialogs()[0].title, "数値地図 1kmメッシュがあるフォルダーの選択");
  EXPECT_EQ(dialog.FolderEdit()->text().toStdString(), root.string() + "/");
}

TEST_F(AreaPick, MeshFilesNamedInTheirHeadsGetTheirSheetsFrames) {
  if (demfixtures::Folder().empty()) GTEST_SKIP() << "python3 or gdal-bin missing";
  Start(false);
  // The 50 m mesh files of the fixtures (sheet 533946) lie in the folder itself.
  std::string folder = demfixtures::Folder().string();
  AnswerFolder(folder);
  ASSERT_TRUE(view_->AreaPick().StartDemByArea(folder, 41));
  ASSERT_FALSE(Frames().Frames().empty());
  GsiDem probe(6);
  for (const FileFrame& frame : Frames().Frames()) {
    auto mesh = std::make_unique<GsiDemMesh>(probe);
    ui_.Clear();
    ASSERT_EQ(mesh->ReadMeshFile(frame.path), kResultSuccess) << frame.path;
    EXPECT_EQ(frame.extent, mesh->Extent()) << frame.path;
  }
  ui_.Clear();
  ui_.Script({Answer::Yes});
  const FPOINT c = Centre(Frames().Frames()[0].extent);
  view_->AreaPick().OnAreaTool(c, FPOINT{c.x + 0.001, c.y + 0.001});
  EXPECT_FALSE(Dem(41).IsEmpty());
}

// --- DXF quarter sheets --------------------------------------------------------------------

class DxfAreaPick : public AreaPick {
 protected:
  // A quarter sheet of zone 9 with a line across its middle, in metres of the zone.
  std::string WriteSheet(const std::string& title) {
    std::array<FPOINT, 4> corners{};
    FRECT plane{};
    EXPECT_NE(GetSheetCorners1000(title, corners, &plane), 0) << title;
    const fs::path path = dir_ / "dxf" / (title + ".dxf");
    fs::create_directories(path.parent_path());
    const double y = (plane.ymin + plane.ymax) / 2;
    testsupport::WriteFileBytes(path, LineDrawing(plane.xmin + 100, y, plane.xmax - 100, y));
    return path.string();
  }
  std::vector<std::string> DxfPaths() { return Doc().AreaPick().OpenDxfPaths(); }
};

TEST_F(DxfAreaPick, QuarterSheetsOpenByAreaAndCloseByArea) {
  Start(false);
  const std::string nw = WriteSheet("09LD3521");
  const std::string ne = WriteSheet("09LD3522");
  WriteSheet("09LD3524");
  testsupport::WriteFileBytes(dir_ / "dxf" / "plan.dxf", LineDrawing(0, 0, 10, 10));
  std::string folder = (dir_ / "dxf").string();
  AnswerFolder(folder);
  ASSERT_TRUE(view_->AreaPick().StartDxfByArea(folder));
  EXPECT_EQ(view_->ViewMode(), ViewAreaPick::kModeDxfByArea);
  EXPECT_EQ(Prompt(), "マウスドラッグで、DXFファイルを読み込む範囲を指定します。");
  EXPECT_EQ(view_->MeshOverlay().Setting().mesh2, 1);
  // One frame per sheet-named drawing, drawn by its corners.
  ASSERT_EQ(Frames().Frames().size(), 3u);
  EXPECT_TRUE(Frames().ByCorners());

  ui_.Script({Answer::Yes});
  const FRECT nwFrame = FrameOf("09LD3521.dxf");
  const FRECT neFrame = FrameOf("09LD3522.dxf");
  const auto [from, to] = Across(nwFrame, neFrame);
  view_->AreaPick().OnAreaTool(from, to);
  ASSERT_EQ(ui_.Texts().size(), 1u) << ui_.Texts().back();
  EXPECT_EQ(ui_.Texts()[0], kAskTwo);
  std::vector<std::string> open = DxfPaths();
  std::sort(open.begin(), open.end());
  EXPECT_EQ(open, (std::vector<std::string>{nw, ne}));
  // Metres of zone 9 on JGD2011: the line lies inside its sheet's frame.
  const LayerList& layers = *BackgroundListOf(Doc(), kDataKindDxfBackground);
  for (const auto& layer : layers) {
    const FRECT sheet = layer->PathName() == nw ? nwFrame : neFrame;
    EXPECT_GT(layer->Extent().xmin, sheet.xmin);
    EXPECT_LT(layer->Extent().xmax, sheet.xmax);
    EXPECT_GT(layer->Extent().ymin, sheet.ymin);
    EXPECT_LT(layer->Extent().ymax, sheet.ymax);
  }
  EXPECT_EQ(Tool(), tool::kProf);
  EXPECT_TRUE(Frames().Frames().empty());

  // Closing by area shows the open sheets, newest first, and closes those inside.
  ASSERT_TRUE(view_->AreaPick().StartCloseDxfByArea(DxfPaths()));
  EXPECT_EQ(view_->ViewMode(), ViewAreaPick::kModeCloseDxfByArea);
  EXPECT_EQ(Prompt(), "マウスドラッグで、DXFファイルを閉じる範囲を指定します。");
  ASSERT_EQ(Frames().Frames().size(), 2u);
  ui_.Clear();
  DragInside(nwFrame);
  EXPECT_TRUE(ui_.shown().empty());
  EXPECT_EQ(DxfPaths(), std::vector<std::string>{ne});
  ASSERT_EQ(Frames().Frames().size(), 1u);
  EXPECT_EQ(Frames().Frames()[0].path, ne);
  EXPECT_EQ(Tool(), tool::kSetRect) << "closing keeps the pick";
}

TEST_F(DxfAreaPick, FoldersWithoutSheetsStartNoPick) {
  Start(false);
  fs::create_directories(dir_ / "empty");
  std::string folder = (dir_ / "empty").string();
  // The folder question refuses a folder without drawings; cancelled then.
  OnDialog("535", [folder](QWidget* dialog) {
    dialog->findChild<QLineEdit*>("1121")->setText(QString::fromStdString(folder));
    Click(dialog, "1");
    Click(dialog, "2");
  });
  EXPECT_FALSE(view_->AreaPick().StartDxfByArea(folder));
  ASSERT_EQ(ui_.Texts().size(), 1u);
  EXPECT_EQ(ui_.Texts()[0], folder + " にDXFファイル (*.dxf) がありません");

  fs::create_directories(dir_ / "plans");
  testsupport::WriteFileBytes(dir_ / "plans" / "plan.dxf", LineDrawing(0, 0, 10, 10));
  folder = (dir_ / "plans").string();
  AnswerFolder(folder);
  ui_.Clear();
  EXPECT_FALSE(view_->AreaPick().StartDxfByArea(folder));
  EXPECT_EQ(ui_.Texts(), std::vector<std::string>{"図上で選択できるファイルがありませんでした。"});
  EXPECT_EQ(Tool(), tool::kProf);
  ui_.Clear();
  EXPECT_FALSE(view_->AreaPick().StartCloseDxfByArea({}));
  EXPECT_EQ(ui_.Texts(), std::vector<std::string>{"図上で選択できるファイルがありませんでした。"});
}

TEST_F(DxfAreaPick, TheVectorMenusStartThePicks) {
  Start(false);
  const std::string sheet = WriteSheet("09LD3521");
  const std::string folder = (dir_ / "dxf").string();
  OnDialog("351", [](QWidget* menu) { Click(menu, "1081"); });
  OnDialog("317", [](QWidget* how) { Click(how, "1072"); });
  AnswerFolder(folder);
  ASSERT_TRUE(app_->Frame()->Router().Execute(kOpenVectorBackground));
  EXPECT_EQ(view_->ViewMode(), ViewAreaPick::kModeDxfByArea);
  EXPECT_EQ(Doc().GetLastFolder(CKivDoc::kFolderDxf), folder + "/");
  ui_.Script({Answer::Yes});
  DragInside(FrameOf("09LD3521.dxf"));
  ASSERT_EQ(DxfPaths(), std::vector<std::string>{sheet});

  OnDialog("352", [](QWidget* menu) { Click(menu, "1080"); });
  OnDialog("317", [](QWidget* how) { static_cast<QDialog*>(how)->reject(); });
  ASSERT_TRUE(app_->Frame()->Router().Execute(kCloseVectorBackground));
  EXPECT_EQ(view_->ViewMode(), ViewAreaPick::kModeCloseDxfByArea);
  ASSERT_EQ(Frames().Frames().size(), 1u);
  DragInside(Frames().Frames()[0].extent);
  EXPECT_TRUE(DxfPaths().empty());
}

// --- Images named by sheet and saved tiles -------------------------------------------------

TEST_F(AreaPick, MapViewerImagesOpenWithoutAQuestionSortedByPlace) {
  Start(false);
  // 30" sheets at 140 E, 35 N and their neighbours to the east and north (hundredths of a
  // second in the names).
  const fs::path folder = dir_ / "watchizu";
  for (const char* name : {"50403000_12603000", "50400000_12600000", "50403000_12600000", "50400000_12603000"}) {
    WritePng(folder / (std::string(name) + ".png"));
  }
  std::string chosen = folder.string();
  AnswerFolder(chosen);
  ASSERT_TRUE(view_->AreaPick().StartWatchizuByArea(chosen));
  EXPECT_EQ(view_->ViewMode(), ViewAreaPick::kModeWatchizuByArea);
  EXPECT_EQ(Prompt(), "マウスドラッグで、ウォッちず画像を読み込む範囲を指定します。");
  ASSERT_EQ(Frames().Frames().size(), 4u);
  const FRECT sw = FrameOf("50400000_12600000.png");
  EXPECT_NEAR(sw.xmin, 140, 1e-9);
  EXPECT_NEAR(sw.ymax, 35 + 1.0 / 120, 1e-9);

  view_->AreaPick().OnAreaTool(FPOINT{139.99, 34.99}, FPOINT{140.02, 35.02});
  EXPECT_TRUE(ui_.shown().empty()) << ui_.Texts().front();
  const LayerList& images = *BackgroundListOf(Doc(), kDataKindMapViewerImages);
  ASSERT_EQ(images.size(), 4u);
  // North row first, west to east within a row.
  std::vector<std::string> order;
  for (const auto& image : images) order.push_back(image->DisplayName());
  EXPECT_EQ(order, (std::vector<std::string>{"50400000_12603000.png", "50403000_12603000.png",
                                             "50400000_12600000.png", "50403000_12600000.png"}));
  EXPECT_EQ(Tool(), tool::kProf);
}

TEST_F(AreaPick, SavedTilesReplaceThoseOfTheEarlierPick) {
  Start(false);
  const fs::path root = dir_ / "tiles";
  constexpr int kZoom = 15;
  const int x = LonToTileX(140.0, kZoom);
  const int y = LatToTileY(35.0, kZoom);
  for (int dx = 0; dx < 2; ++dx) {
    for (int dy = 0; dy < 2; ++dy) {
      WritePng(root / "std" / std::to_string(kZoom) / std::to_string(x + dx) / (std::to_string(y + dy) + ".png"), 256);
    }
  }
  auto answerTiles = [&root] {
    OnDialog("534", [&root](QWidget* dialog) {
      dialog->findChild<QLineEdit*>("1121")->setText(QString::fromStdString(root.string()));
      dialog->findChild<QRadioButton*>("1301")->setChecked(true);
      dialog->findChild<QComboBox*>("1231")->setCurrentText("15");
      Click(dialog, "1");
    });
  };
  std::string folder;
  answerTiles();
  ASSERT_TRUE(view_->AreaPick().StartGsiTilesByArea(folder));
  EXPECT_EQ(folder, root.string() + "/");
  EXPECT_EQ(view_->ViewMode(), ViewAreaPick::kModeGsiTilesByArea);
  EXPECT_EQ(Prompt(), "マウスドラッグで、地理院地図を読み込む範囲を指定します。");
  ASSERT_EQ(Frames().Frames().size(), 4u);
  const std::string first = std::to_string(x) + "/" + std::to_string(y) + ".png";
  const std::string last = std::to_string(x + 1) + "/" + std::to_string(y + 1) + ".png";
  const FRECT a = FrameOf(first);
  ui_.Script({Answer::Yes});
  DragInside(a);
  EXPECT_EQ(ui_.Texts(), std::vector<std::string>{kAskOne});
  const LayerList& tiles = *BackgroundListOf(Doc(), kDataKindGsiTileImages);
  ASSERT_EQ(tiles.size(), 1u);
  EXPECT_NE(tiles[0]->PathName().find(first), std::string::npos);

  // The next pick keeps its map type and zoom: the dialog shows them again.
  OnDialog("534", [](QWidget* dialog) {
    EXPECT_TRUE(dialog->findChild<QRadioButton*>("1301")->isChecked());
    EXPECT_EQ(dialog->findChild<QComboBox*>("1231")->currentText().toStdString(), "15");
    Click(dialog, "1");
  });
  ASSERT_TRUE(view_->AreaPick().StartGsiTilesByArea(folder));
  ui_.Script({Answer::Yes});
  DragInside(FrameOf(last));
  ASSERT_EQ(tiles.size(), 1u) << "the tiles of the first pick are closed";
  EXPECT_NE(tiles[0]->PathName().find(last), std::string::npos);
}

TEST_F(AreaPick, TheRasterAndElevationMenusStartThePicks) {
  if (demfixtures::Folder().empty()) GTEST_SKIP() << "python3 or gdal-bin missing";
  Start(false);
  const fs::path images = dir_ / "watchizu";
  WritePng(images / "50400000_12600000.png");
  OnDialog("353", [](QWidget* menu) { Click(menu, "1072"); });
  AnswerFolder(images.string());
  ASSERT_TRUE(app_->Frame()->Router().Execute(kOpenRasterBackground));
  EXPECT_EQ(view_->ViewMode(), ViewAreaPick::kModeWatchizuByArea);
  EXPECT_EQ(Doc().GetLastFolder(CKivDoc::kFolderImgGsi), images.string() + "/");

  // The 10 m mesh button of the elevation menu: the kind is kept for the dragged area.
  OnDialog("355", [](QWidget* menu) { Click(menu, "1072"); });
  AnswerFolder(MeshFolder().string());
  ASSERT_TRUE(app_->Frame()->Router().Execute(kOpenElevation));
  EXPECT_EQ(view_->ViewMode(), ViewAreaPick::kModeDemByArea);
  EXPECT_EQ(Frames().Frames().size(), 4u) << "the new pick's frames replace the images'";
  EXPECT_EQ(Doc().GetLastFolder(CKivDoc::kFolderDemGml10), MeshFolder().string() + "/");
  ui_.Script({Answer::Yes});
  DragInside(FrameOf("FG-GML-5339-57-DEM10B-20161001.xml"));
  EXPECT_EQ(Dem(kTenMetreMesh).Meshes().size(), 1u);

  OnDialog("356", [](QWidget* menu) { Click(menu, "1072"); });
  ASSERT_TRUE(app_->Frame()->Router().Execute(kCloseElevation));
  EXPECT_EQ(view_->ViewMode(), ViewAreaPick::kModeCloseDemByArea);
  EXPECT_EQ(Frames().Frames().size(), 1u);
  DragInside(Frames().Frames()[0].extent);
  EXPECT_TRUE(Dem(kTenMetreMesh).IsEmpty());
}

}  // namespace
