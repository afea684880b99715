/*
 * Drives the layer-file handling of the program from the outside: generated files are opened,
 * edited, saved, closed and reopened through the document, the command router, the edit-layer box
 * or the command line, and the outcome is read back from the layers, the window title and the
 * disk. A fixture owns the running application, and a derived one starts it with the other map
 * display. Questions and file dialogs go to a recording UI object, so replies must be queued
 * before the call that asks, and the recorded texts are compared afterwards. Two helpers create
 * outside conditions: a child process that keeps a file locked, and a thread that frees an open
 * stuck on a pipe.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QMainWindow>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <functional>
#include <thread>
#include <utility>
#include <string>
#include <vector>

#include "app/CKivApp.h"
#include "app/document/CKivDoc.h"
#include "app/view/CKivView.h"
#include "app/CMainFrame.h"
#include "app/document/UserLayerManager.h"
#include "common/MercatorDisplay.h"
#include "draw/KivDraw.h"
#include "layers/Gen.h"
#include "platform/Settings.h"
#include "platform/TextCodec.h"
#include "platform/UiServices.h"
#include "tests/layers/LayerFixtures.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using platform::Answer;
using platform::Settings;
using testsupport::ReadFileBytes;

// Sixteen characters long, so saved files are compared with it through substr(0, 16); a text of
// another length here would have to change those calls too.
constexpr const char* kBinaryMagic = "Vandrelok Binary";

// Each test starts the program (offscreen) with a settings file of its own and the map
// shown in longitude and latitude.
class UserLayerFiles : public ::testing::Test {
 protected:
  // The settings file is switched and the display choice stored before the application is built,
  // so it starts with both in place. If InitInstance fails, the ASSERT leaves doc_ null;
  // GoogleTest then skips the test body but still runs TearDown.
  void SetUp() override {
    // Read before UseFile changes the path, since TearDown needs the old one to put back.
    previous_ = Settings::Instance().FilePath();
    Settings::UseFile(dir_ / "VandrelokDesk.ini");
    mercator_ = MercatorDisplayFlag();
    Settings::Instance().SetInt("Config", "projMerca", mercatorDisplay_ ? 1 : 0);
    app_ = std::make_unique<CKivApp>();
    ASSERT_TRUE(app_->InitInstance());
    doc_ = app_->Document();
  }
  // The application goes first, so settings it touches while shutting down belong to the test's
  // own file. Settings and the Mercator flag are global to the process; without putting them back,
  // the next test would inherit this one's.
  void TearDown() override {
    app_.reset();
    Settings::UseFile(previous_);
    SetMercatorDisplayFlag(mercator_);
  }

  // A Generate line layer with its attribute CSV, written by the layer's own writer.
  std::string LineFile(const std::string& name) {
    // The writer is local and gone when the function returns. That matters because a layer holds
    // the file it wrote, and the caller is about to open that file as a separate layer.
    Gen layer;
    layerfixtures::MakeLineLayer(layer);
    const std::string path = (dir_ / name).string();
    // EXPECT rather than ASSERT, because a fatal assertion can only be used in a function that
    // returns void.
    EXPECT_EQ(layer.Save(path), kResultSuccess);
    return path;
  }

  // Lists the entries in box order, which is topmost layer first and so the reverse of Layers().
  // Each text begins with two characters: "* " for a layer with unsaved edits, two spaces
  // otherwise.
  std::vector<std::string> ComboTexts() const {
    std::vector<std::string> texts;
    QComboBox* combo = app_->Frame()->LayerCombo();
    for (int i = 0; i < combo->count(); ++i) texts.push_back(combo->itemText(i).toStdString());
    return texts;
  }

  std::string Title() const { return app_->Frame()->windowTitle().toStdString(); }

  // Declared before app_ and therefore destroyed after it, so the folder with the settings and
  // layer files outlasts the application even if TearDown did not reset it.
  testsupport::TempDir dir_;
  fs::path previous_;
  bool mercator_ = false;
  // SetUp reads this, so a derived fixture has to set it in its constructor; a change in the test
  // body comes too late.
  bool mercatorDisplay_ = false;  // the map shown in Web Mercator
  std::unique_ptr<CKivApp> app_;
  // Borrowed from app_, which owns it; the pointer is dead once TearDown has reset app_.
  CKivDoc* doc_ = nullptr;
};

TEST_F(UserLayerFiles, TheOpenCommandOpensTwoFilesAndTheLaterBecomesTheEditLayer) {
  platform::ScopedRecordingUi ui;
  const std::string a = LineFile("a.gen");
  const std::string b = LineFile("b.gen");
  doc_->SetLastFolder(CKivDoc::kFolderGen, dir_.path().string());
  // The recording UI hands these two paths to the next open dialog, as if the user had marked
  // both.
  ui.ScriptFiles({a, b});
  ASSERT_TRUE(app_->Frame()->Router().Execute(57601));

  ASSERT_EQ(ui.openDialogs().size(), 1u);
  const platform::OpenFileRequest& dialog = ui.openDialogs()[0];
  EXPECT_EQ(dialog.title, "ユーザレイヤファイルの選択");
  EXPECT_EQ(dialog.filter, "Vandrelokデータ (*.gen, *.vlt)|*.gen;*.vlt||");
  EXPECT_EQ(dialog.folder, dir_.path().string());
  EXPECT_TRUE(dialog.multiSelect);
  // The streamed text is evaluated only when the check fails, that is when something was shown, so
  // front() is not reached with an empty list.
  EXPECT_TRUE(ui.shown().empty()) << ui.Texts().front();

  // ASSERT, because the lines below index into the list and would read past its end if fewer
  // layers had opened.
  ASSERT_EQ(doc_->Users().Layers().size(), 2u);
  EXPECT_EQ(doc_->Users().Layers()[0]->PathName(), a);
  EXPECT_EQ(doc_->Users().Layers()[1]->PathName(), b);
  // Layers() runs from bottom to top, so the file opened last is at the back, lies topmost and
  // becomes the edit layer.
  EXPECT_EQ(doc_->Users().EditLayer(), doc_->Users().Layers()[1].get());
  for (const auto& layer : doc_->Users().Layers()) {
    EXPECT_NE(layer->Drawer(), nullptr);
    EXPECT_EQ(layer->DataKind(), kDataKindGen);
    EXPECT_EQ(layer->CoordinateKind(), 1);
    EXPECT_FALSE(layer->IsReadOnly());
    EXPECT_TRUE(layer->HoldsFile());
  }
  // The list is newest first: a was entered, then b pushed it down to index 1.
  EXPECT_EQ(app_->RecentFiles().Get(0), b);
  EXPECT_EQ(app_->RecentFiles().Get(1), a);
  // The folder was set without a trailing slash, but the one remembered from an opened file ends
  // in a slash. Comparing the two forms directly would fail.
  EXPECT_EQ(doc_->GetLastFolder(CKivDoc::kFolderGen), dir_.path().string() + "/");
  EXPECT_EQ(Title(), b + " - " + CMainFrame::Title());
  // Topmost first: the edit layer leads and is selected.
  EXPECT_EQ(ComboTexts(), (std::vector<std::string>{"  b.gen （線）", "  a.gen （線）"}));
  EXPECT_EQ(app_->Frame()->LayerCombo()->currentIndex(), 0);
  // Box index and layer index run in opposite directions: with two layers, box entry 1 is
  // Layers()[0].
  EXPECT_EQ(app_->Frame()->LayerComboItem(1), doc_->Users().Layers()[0].get());

  // The view zoomed to the layers: their extent lies inside what it shows.
  FRECT shown;
  // Only containment is checked: the fixture's lines span 139.0 to 140.5 and 35.0 to 36.0, and a
  // view that keeps its window's proportions may show more than that on either axis.
  app_->View()->GetViewExtent(shown);
  EXPECT_LE(shown.xmin, 139.0);
  EXPECT_GE(shown.xmax, 140.5);
  EXPECT_LE(shown.ymin, 35.0);
  EXPECT_GE(shown.ymax, 36.0);

  // A modified edit layer is marked in the title and the combo box.
  doc_->Users().EditLayer()->SetEditCount(1);
  // The edit count was set straight on the layer, past the commands that edit, so the title and
  // box are refreshed by hand.
  doc_->UpdateTitle();
  EXPECT_EQ(Title(), "* " + b + " - " + CMainFrame::Title());
  EXPECT_EQ(ComboTexts()[0], "* b.gen （線）");
}

TEST_F(UserLayerFiles, AFileAlreadyOpenIsOpenedAgainOnlyAfterYes) {
  platform::ScopedRecordingUi ui;
  const std::string a = LineFile("a.gen");
  ASSERT_TRUE(doc_->Users().OpenUserLayers({a}));

  ui.Script({Answer::No});
  // False means that no path in the call produced a layer; the copy opened earlier does not count.
  EXPECT_FALSE(doc_->Users().OpenUserLayers({a}));
  EXPECT_EQ(ui.Texts(), std::vector<std::string>{a + " は既に開いてます。\nさらに開きますか？"});
  EXPECT_EQ(ui.shown()[0].kind, platform::RecordingUiServices::Kind::YesNo);
  EXPECT_EQ(doc_->Users().Layers().size(), 1u);

  // Drops the messages recorded so far, so that later checks see only what the next step shows.
  ui.Clear();
  ui.Script({Answer::Yes});
  EXPECT_TRUE(doc_->Users().OpenUserLayers({a}));
  ASSERT_EQ(doc_->Users().Layers().size(), 2u);
  // The first copy holds its file, so the second cannot write it.
  EXPECT_TRUE(doc_->Users().Layers()[1]->IsReadOnly());
  // Being read-only does not keep the second copy from becoming the edit layer; it is still the
  // one opened last.
  EXPECT_EQ(doc_->Users().EditLayer(), doc_->Users().Layers()[1].get());
  // The number counts down the box, not in opening order. The second copy lies topmost and gets
  // the plain name, so "[2]" stands on the copy opened first.
  EXPECT_EQ(ComboTexts(), (std::vector<std::string>{"  a.gen （線）", "  a.gen （線）[2]"}));
}

TEST_F(UserLayerFiles, AShapefileIsSentToTheImportMenu) {
  if (!testsupport::HaveTool("ogr2ogr")) GTEST_SKIP() << "ogr2ogr is not installed";
  platform::ScopedRecordingUi ui;
  const fs::path csv = dir_ / "points.csv";
  // The GDAL CSV driver takes a column named WKT as geometry, so this one row becomes a point
  // shapefile without any binary fixture.
  testsupport::WriteFileBytes(csv, "id,WKT\n1,\"POINT (139.7 35.6)\"\n");
  const fs::path shp = dir_ / "points.shp";
  ASSERT_EQ(testsupport::Run({"ogr2ogr", "-f", "ESRI Shapefile", shp.string(), csv.string()})
                .exitCode,
            0);
  const std::string gen = LineFile("a.gen");

  // The call returns true because one of the two paths opened; a refused path costs a message but
  // does not stop the ones after it.
  EXPECT_TRUE(doc_->Users().OpenUserLayers({shp.string(), gen}));
  EXPECT_EQ(ui.Texts(), std::vector<std::string>{
                            shp.string() +
                            " は シェープファイル です。\nインポートメニューから開いてください。"});
  ASSERT_EQ(doc_->Users().Layers().size(), 1u) << "the other path still opens";
  EXPECT_EQ(doc_->Users().Layers()[0]->PathName(), gen);
}

TEST_F(UserLayerFiles, ADbaseTableSaysWhatItLacks) {
  if (!testsupport::HaveTool("ogr2ogr")) GTEST_SKIP() << "ogr2ogr is not installed";
  platform::ScopedRecordingUi ui;
  const fs::path csv = dir_ / "points.csv";
  testsupport::WriteFileBytes(csv, "id,WKT\n1,\"POINT (139.7 35.6)\"\n");
  const fs::path shp = dir_ / "points.shp";
  ASSERT_EQ(testsupport::Run({"ogr2ogr", "-f", "ESRI Shapefile", shp.string(), csv.string()}).exitCode, 0);
  // Written by ogr2ogr beside points.shp, so this table has its shapefile next to it and the
  // message can name the file to import instead.
  const fs::path dbf = dir_ / "points.dbf";
  // The same table alone in another folder, named in capitals.
  fs::create_directories(dir_ / "alone");
  const fs::path lone = dir_ / "alone" / "POINTS.DBF";
  fs::copy_file(dbf, lone);

  // The two tables hold the same bytes; only the neighbouring .shp differs, and that decides which
  // message appears. Neither path opens a layer, hence false.
  EXPECT_FALSE(doc_->Users().OpenUserLayers({dbf.string(), lone.string()}));
  EXPECT_EQ(ui.Texts(), (std::vector<std::string>{
                            dbf.string() + " は シェープファイル のDBFファイルです。\nインポートメニューから " +
                                shp.string() + " を開いてください。",
                            lone.string() + " は DBFファイル です。\n対になるシェープファイル（POINTS.shp）が"
                                            "ないため、開くことができません。"}));
  // Being told which shapefile to import is all that happens; the table itself leaves no layer
  // behind.
  EXPECT_TRUE(doc_->Users().Layers().empty());
}

TEST_F(UserLayerFiles, APlaneRectangularFileIsConvertedToDegrees) {
  platform::ScopedRecordingUi ui;
  Gen plane;
  layerfixtures::MakePointLayer(plane);
  // Zone IX: its origin is 36°N 139°50'E; the other points lie beyond any longitude.
  plane.Point(1).x = 0.0;
  // Points are numbered from 1. Point 1 sits on the zone origin, which makes its expected degrees
  // known without doing the projection here.
  plane.Point(1).y = 0.0;
  plane.Point(2).x = 10000.0;
  plane.Point(2).y = 20000.0;
  plane.Point(3).x = -5000.0;
  plane.Point(3).y = 3000.0;
  const std::string path = (dir_ / "plane.gen").string();
  ASSERT_EQ(plane.Save(path), kResultSuccess);

  // Answers the zone question in advance. Without a scripted zone the recording UI treats the
  // question as cancelled, which the second half of this test relies on.
  ui.ScriptZones({9});
  ASSERT_TRUE(doc_->Users().OpenUserLayers({path}));
  ASSERT_EQ(ui.shown().size(), 1u);
  EXPECT_EQ(ui.shown()[0].kind, platform::RecordingUiServices::Kind::PlaneZone);
  // EditLayer() returns the base class, and Point() is needed from Gen; a layer of another type
  // gives null and stops the test at the next line.
  auto* layer = dynamic_cast<Gen*>(doc_->Users().EditLayer());
  ASSERT_NE(layer, nullptr);
  EXPECT_EQ(layer->CoordinateKind(), 1);
  EXPECT_EQ(layer->Unit(), 1);
  EXPECT_EQ(layer->Datum(), 3);
  // 139°50' is 139 + 50/60 = 139.8333 degrees. The tolerance of 1e-9 degrees is about a tenth of a
  // millimetre on the ground.
  EXPECT_NEAR(layer->Point(1).x, 139.0 + 50.0 / 60.0, 1e-9);
  EXPECT_NEAR(layer->Point(1).y, 36.0, 1e-9);
  EXPECT_TRUE(layer->IsGeographicExtent());

  // A cancelled zone question abandons that file.
  ui.Clear();
  // This Yes answers the already-open question, as the file is still open from above. No zone is
  // queued, so the zone question that follows comes back cancelled.
  ui.Script({Answer::Yes});
  EXPECT_FALSE(doc_->Users().OpenUserLayers({path}));
  // back(), because the already-open question was recorded before this message.
  EXPECT_EQ(ui.Texts().back(), "\"" + path + "\" の読み込みを中止しました。");
  // The layer from the first open is untouched; only the second attempt was given up.
  EXPECT_EQ(doc_->Users().Layers().size(), 1u);
}

// Another process that holds a write lock on a file until it is killed.
class OtherProcessLock {
 public:
  // A second process is needed because POSIX record locks belong to a process: a lock taken here
  // would not conflict with the program under test. The child sends one byte when it has tried, so
  // the constructor returns only once the lock is known to be held or refused.
  explicit OtherProcessLock(const std::string& path) {
    int ready[2];
    // On failure pid_ stays -1 and locked_ false, so the destructor does nothing and the caller's
    // check of locked() stops the test.
    if (pipe(ready) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      const int fd = open(path.c_str(), O_RDWR);
      // Zero-initialised, so l_start and l_len are 0; with SEEK_SET that covers the whole file,
      // because a length of 0 means up to the end however far it grows.
      struct flock lock {};
      lock.l_type = F_WRLCK;
      lock.l_whence = SEEK_SET;
      const char ok = fd >= 0 && fcntl(fd, F_SETLK, &lock) == 0 ? '1' : '0';
      (void)!write(ready[1], &ok, 1);
      // The child must stay alive, since its lock vanishes when it exits. pause() returns after a
      // handled signal, hence the loop.
      for (;;) pause();
    }
    // The parent gives up its own write end before reading. Otherwise, if the child died or fork
    // failed, read would wait for ever instead of returning 0 at the end of the pipe.
    close(ready[1]);
    char ok = '0';
    // Anything but one byte received counts as not locked.
    if (read(ready[0], &ok, 1) != 1) ok = '0';
    close(ready[0]);
    locked_ = ok == '1';
  }
  ~OtherProcessLock() {
    // The guard matters: kill with -1 would signal every process the user may reach.
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      // Waits until the child is really gone, so its lock is released when the destructor returns,
      // and no zombie is left behind.
      waitpid(pid_, nullptr, 0);
    }
  }
  bool locked() const { return locked_; }

 private:
  pid_t pid_ = -1;
  bool locked_ = false;
};

TEST_F(UserLayerFiles, AFileLockedByAnotherProgramOpensReadOnly) {
  platform::ScopedRecordingUi ui;
  const std::string path = LineFile("held.gen");
  OtherProcessLock other(path);
  // Checks the precondition: without the foreign lock the layer would open writable and the checks
  // below would fail for the wrong reason.
  ASSERT_TRUE(other.locked());

  ASSERT_TRUE(doc_->Users().OpenUserLayers({path}));
  KivData* layer = doc_->Users().EditLayer();
  EXPECT_TRUE(layer->IsReadOnly());
  // Read-only here comes from not getting the lock: the file could be read, but the layer has no
  // hold on it.
  EXPECT_FALSE(layer->HoldsFile());
  EXPECT_TRUE(doc_->Users().IsEditLayerReadOnly());
  // The command is greyed for a read-only edit layer, and the direct call below shows that the
  // save itself refuses as well.
  EXPECT_FALSE(app_->Frame()->Router().Update(57603).enabled());

  // kSaveRefused is the result when the layer itself may not or need not be saved, such as a
  // read-only or empty one. A cancelled dialog, a declined overwrite or an unwritable folder gives
  // kSaveFailed instead.
  EXPECT_EQ(doc_->Users().SaveLayer(layer), UserLayerManager::kSaveRefused);
  EXPECT_EQ(ui.Texts().back(), layer->DisplayName() + " は読み取り専用レイヤです。");
}

TEST_F(UserLayerFiles, ACommandLinePathThatCannotBeOpenedIsReportedAndSkipped) {
  platform::ScopedRecordingUi ui;
  const std::string good = LineFile("good.gen");
  const std::string missing = (dir_ / "missing.gen").string();
  // Both paths travel in one string parted by a space, as on a real command line; the one that
  // does not exist comes first to show that the next is still tried.
  const CommandLineOpen plan = app_->View()->OnOpenCommandLine(missing + " " + good);
  EXPECT_FALSE(plan.workFile);
  ASSERT_EQ(doc_->Users().Layers().size(), 1u);
  EXPECT_EQ(doc_->Users().Layers()[0]->PathName(), good);
  ASSERT_EQ(ui.Texts().size(), 1u);
  EXPECT_EQ(ui.Texts()[0], missing + " を開くことができません。");
}

TEST_F(UserLayerFiles, DroppedLayerFilesOpenAndDroppedImagesOpenNoLayer) {
  platform::ScopedRecordingUi ui;
  const std::string a = LineFile("a.gen");
  const std::string b = LineFile("b.gen");
  // Dropped outside the map: the images find no position, whatever earlier tests did to the
  // cursor, so no layer is made for them.
  app_->Frame()->OnDropFiles({(dir_ / "photo.jpg").string(), a}, QPoint(-100000, -100000));
  // a.gen was in the same drop and is not opened either: with the image at its head, the drop
  // yields no layer at all.
  EXPECT_TRUE(doc_->Users().Layers().empty());
  app_->Frame()->OnDropFiles({a, b});
  ASSERT_EQ(doc_->Users().Layers().size(), 2u);
  // Dropped files open in the order given, so the last one becomes the edit layer, as with the
  // open command.
  EXPECT_EQ(doc_->Users().EditLayer()->PathName(), b);
}

TEST_F(UserLayerFiles, SaveWritesInPlaceAndRefusesEmptyLayers) {
  platform::ScopedRecordingUi ui;
  const std::string path = LineFile("a.gen");
  ASSERT_TRUE(doc_->Users().OpenUserLayers({path}));
  auto* layer = dynamic_cast<Gen*>(doc_->Users().EditLayer());
  ASSERT_NE(layer, nullptr);
  // A recognisable number that the file must start with, as the Generate text opens with the first
  // line's id. "4711" and the line end make the six bytes compared below.
  layer->Line(1).id = 4711;
  layer->SetEditCount(3);
  doc_->UpdateTitle();
  ASSERT_TRUE(app_->Frame()->Router().Execute(57603));
  EXPECT_TRUE(ui.shown().empty());
  // A successful save sets the count back to 0, which also takes the asterisk out of the title.
  EXPECT_EQ(layer->EditCount(), 0);
  EXPECT_EQ(Title(), path + " - " + CMainFrame::Title());
  EXPECT_EQ(ReadFileBytes(path).substr(0, 6), "4711\r\n") << "the Generate text";
  // Writing in place must not cost the layer its hold on the file, or another program could lock
  // it between two saves.
  EXPECT_TRUE(layer->HoldsFile());

  // Not part of the document: SaveLayer takes any layer, and this one has a name and a kind but no
  // objects.
  Gen empty;
  empty.SetGeometryKind(kKindLine);
  empty.SetPathName((dir_ / "empty.gen").string());
  EXPECT_EQ(doc_->Users().SaveLayer(&empty), UserLayerManager::kSaveRefused);
  EXPECT_EQ(ui.Texts(), std::vector<std::string>{empty.DisplayName() + " には保存するデータがありません。"});
  // The refusal comes before the file is touched, so no empty file is created under the name.
  EXPECT_FALSE(fs::exists(dir_ / "empty.gen"));
}

TEST_F(UserLayerFiles, SaveAsWritesTheChosenFormatAndLaterSavesKeepIt) {
  platform::ScopedRecordingUi ui;
  const std::string path = LineFile("a.gen");
  ASSERT_TRUE(doc_->Users().OpenUserLayers({path}));
  KivData* layer = doc_->Users().EditLayer();
  // The folder need not exist, since it is only passed on to the dialog; it differs from the
  // layer's own folder to show which one is used.
  doc_->SetLastFolder(CKivDoc::kFolderGen, "/elsewhere");

  // Cancel changes nothing.
  EXPECT_EQ(doc_->Users().SaveLayerAs(layer), UserLayerManager::kSaveFailed);
  // No file was scripted for this dialog, which counts as cancelled. It is recorded all the same,
  // so its contents can be checked.
  ASSERT_EQ(ui.saveDialogs().size(), 1u);
  const platform::SaveFileRequest& dialog = ui.saveDialogs()[0];
  EXPECT_EQ(dialog.filter, "Generate形式 (*.gen)|*.gen|Vandrelokバイナリデータ (*.vlt)|*.vlt||");
  EXPECT_EQ(dialog.defaultExtension, "gen");
  // The suggestion is the file name without its extension, because the extension depends on the
  // type chosen.
  EXPECT_EQ(dialog.defaultName, "a");
  EXPECT_EQ(dialog.folder, "/elsewhere");
  EXPECT_EQ(layer->PathName(), path);

  // The second filter entry writes the binary layer file, and the layer keeps that format.
  const std::string vlt = (dir_ / "b.vlt").string();
  // The second value is the filter entry counted from 0: 0 is Generate text, 1 the binary file.
  ui.ScriptSaveFile(platform::SaveFileChoice{vlt, 1});
  layer->SetEditCount(2);
  ASSERT_TRUE(app_->Frame()->Router().Execute(57604));
  // Saving under another name moves the layer there: path, format, recent files, remembered
  // folder, title and box all follow, and later saves go to the new file.
  EXPECT_EQ(layer->PathName(), vlt);
  EXPECT_EQ(layer->DataKind(), kDataKindVlt);
  EXPECT_EQ(layer->EditCount(), 0);
  EXPECT_EQ(ReadFileBytes(vlt).substr(0, 16), kBinaryMagic);
  EXPECT_EQ(CKivDoc::SniffFileKind(vlt), kDataKindVlt);
  EXPECT_EQ(app_->RecentFiles().Get(0), vlt);
  EXPECT_EQ(doc_->GetLastFolder(CKivDoc::kFolderGen), dir_.path().string() + "/");
  EXPECT_EQ(Title(), vlt + " - " + CMainFrame::Title());
  EXPECT_EQ(ComboTexts(), std::vector<std::string>{"  b.vlt （線）"});

  // A later save writes the binary file in place, not Generate text under the .vlt name.
  layer->SetEditCount(1);
  EXPECT_EQ(doc_->Users().SaveLayer(layer), UserLayerManager::kSaved);
  EXPECT_EQ(ReadFileBytes(vlt).substr(0, 16), kBinaryMagic);
  // The two are the cancelled dialog and the accepted one; a plain save of a layer that has a file
  // must not add a third.
  EXPECT_EQ(ui.saveDialogs().size(), 2u) << "no further dialog";

  // The file reads back with every object.
  Gen reread;
  // Loaded by a separate object straight from the disk, so the check does not depend on what the
  // open layer has in memory.
  ASSERT_EQ(reread.LoadBinaryFile(vlt), kResultSuccess);
  EXPECT_EQ(reread.GetLineCount(), 2);

  // Back to Generate text with the first entry.
  const std::string gen = (dir_ / "c.gen").string();
  ui.ScriptSaveFile(platform::SaveFileChoice{gen, 0});
  EXPECT_EQ(doc_->Users().SaveLayerAs(layer), UserLayerManager::kSaved);
  EXPECT_EQ(layer->DataKind(), kDataKindGen);
  EXPECT_EQ(CKivDoc::SniffFileKind(gen), kDataKindGen);
  // The attributes of a Generate layer go into a CSV beside it; the binary format writes none, so
  // this file proves the return to text.
  EXPECT_TRUE(fs::exists(dir_ / "c.csv"));
}

TEST_F(UserLayerFiles, ClosingALayerAsksAndKeepsItUnlessTheEditsAreSavedOrDropped) {
  platform::ScopedRecordingUi ui;
  const std::string a = LineFile("a.gen");
  const std::string b = LineFile("b.gen");
  ASSERT_TRUE(doc_->Users().OpenUserLayers({a, b}));
  // Points to the layer itself, which its unique_ptr keeps in place, so it stays valid while other
  // layers are added to or removed from the list.
  KivData* first = doc_->Users().Layers()[0].get();
  const std::string question =
      "a.gen （線） は変更されています。上書き保存しますか？\n保存しない場合は、編集結果が消えてしまいます。";

  // An unmodified layer closes without a question; closing any layer makes the topmost
  // layer the edit layer.
  doc_->Users().SetEditLayer(first);
  doc_->Users().CloseUserLayer(doc_->Users().Layers()[1].get());
  EXPECT_TRUE(ui.shown().empty());
  ASSERT_EQ(doc_->Users().Layers().size(), 1u);
  // The closed layer was the upper one, so first is now topmost and stays the edit layer.
  EXPECT_EQ(doc_->Users().EditLayer(), first);
  ASSERT_TRUE(doc_->Users().OpenUserLayers({b}));
  doc_->Users().SetEditLayer(first);

  struct Case {
    Answer answer;
    bool scriptSave;  // the save-as dialog gets a file
    bool emptyFirst;  // the layer has nothing left to save
    bool closed;
    const char* note;
  } const cases[] = {
      {Answer::Cancel, false, false, false, "Cancel keeps the layer"},
      {Answer::Yes, false, true, false, "a refused save keeps the edits"},
      {Answer::No, false, false, true, "No drops the edits"},
  };
  // The order of the rows matters: the first two keep both layers, and the last one closes
  // Layers()[0] and leaves one for the part after the loop.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.note);
    ui.Clear();
    // Fetched anew each round, as a row that closes its layer leaves the old pointer dangling.
    KivData* layer = doc_->Users().Layers()[0].get();
    layer->SetEditCount(1);
    Gen* gen = dynamic_cast<Gen*>(layer);
    if (c.emptyFirst) {
      // Records are numbered from 1. Marking all of them deleted leaves nothing to save, so Yes
      // leads to a refused save and the layer has to stay open with its edits.
      for (int i = 1; i <= gen->LineRecordCount(); ++i) gen->Line(i).state = kStateDeleted;
    }
    ui.Script({c.answer});
    // Taken each round because the expected size is relative: 2 stays 2 for the kept rows and
    // becomes 1 for the closed one.
    const std::size_t before = doc_->Users().Layers().size();
    doc_->Users().CloseUserLayer(layer);
    ASSERT_FALSE(ui.shown().empty());
    // Looks at the first message only, since a refused save adds its own after the question.
    EXPECT_EQ(ui.shown()[0].text, question);
    EXPECT_EQ(doc_->Users().Layers().size(), c.closed ? before - 1 : before);
    // gen still points to a live layer here because the row that empties it also keeps it; a row
    // with both emptyFirst and closed set would break this.
    if (c.emptyFirst) {
      for (int i = 1; i <= gen->LineRecordCount(); ++i) gen->Line(i).state = kStateNormal;
    }
  }
  ASSERT_EQ(doc_->Users().Layers().size(), 1u);

  // Yes with a new layer: its save-as dialog cancelled keeps it, a file chosen closes it.
  KivData* last = doc_->Users().Layers()[0].get();
  // Marked as new, the layer has no file of its own to write to, so Yes leads to the save-as
  // dialog rather than a save in place.
  last->SetNewLayer(true);
  last->SetEditCount(1);
  ui.Clear();
  // Only the question is answered. The dialog finds no scripted file and counts as cancelled,
  // which keeps the layer and its edits.
  ui.Script({Answer::Yes});
  doc_->Users().CloseUserLayer(last);
  EXPECT_EQ(doc_->Users().Layers().size(), 1u);
  const std::string saved = (dir_ / "saved.gen").string();
  ui.Script({Answer::Yes});
  ui.ScriptSaveFile(platform::SaveFileChoice{saved, 0});
  doc_->Users().CloseUserLayer(last);
  EXPECT_TRUE(doc_->Users().Layers().empty());
  // With the last layer gone there is no edit layer, the title falls back to the program's name
  // and the box is empty.
  EXPECT_EQ(doc_->Users().EditLayer(), nullptr);
  EXPECT_TRUE(fs::exists(saved));
  EXPECT_EQ(Title(), CMainFrame::Title());
  EXPECT_TRUE(ComboTexts().empty());
}

TEST_F(UserLayerFiles, QuerySaveAllAsksForEditedAndImportedLayers) {
  platform::ScopedRecordingUi ui;
  const std::string a = LineFile("a.gen");
  ASSERT_TRUE(doc_->Users().OpenUserLayers({a}));
  KivData* layer = doc_->Users().EditLayer();
  // True means the program may go on closing.
  EXPECT_TRUE(doc_->QuerySaveAll());
  EXPECT_TRUE(ui.shown().empty()) << "nothing to ask";

  layer->SetEditCount(1);
  // The rows build on one another: Cancel and No must leave the count at 1, or the next row would
  // have nothing to ask about. Yes resets it to 0 and so comes last.
  struct Case {
    Answer answer;
    bool result;
    int editCount;
    const char* note;
  } const cases[] = {
      {Answer::Cancel, false, 1, "Cancel stops the close"},
      {Answer::No, true, 1, "No closes without saving"},
      {Answer::Yes, true, 0, "Yes saves"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.note);
    ui.Clear();
    ui.Script({c.answer});
    EXPECT_EQ(doc_->QuerySaveAll(), c.result);
    EXPECT_EQ(ui.Texts(), std::vector<std::string>{"編集したレイヤが 1 あります。保存しますか？"});
    EXPECT_EQ(layer->EditCount(), c.editCount);
  }

  // An imported layer: Yes goes through the save-as dialog; cancelling it stops the close.
  layer->SetDataKind(kDataKindShpGeographic);
  ui.Clear();
  ui.Script({Answer::Yes});
  // The count is 0 after the Yes above, so this question comes from the data kind alone: an
  // imported layer is asked about even when unedited.
  EXPECT_FALSE(doc_->QuerySaveAll());
  EXPECT_EQ(ui.Texts(), std::vector<std::string>{
                            "インポートしたレイヤが 1 あります。\nVandrelokのデータファイルとして保存しますか？"});
  // One dialog was opened and, with no file scripted, cancelled; that is what turned the Yes into
  // false.
  EXPECT_EQ(ui.saveDialogs().size(), 1u);

  // A read-only import cannot be saved and does not hold the close up.
  layer->SetReadOnly(true);
  ui.Clear();
  EXPECT_TRUE(doc_->QuerySaveAll());
  EXPECT_TRUE(ui.shown().empty());
}

class UserLayerFilesInWebMercator : public UserLayerFiles {
 protected:
  // Works because GoogleTest constructs the fixture before it calls SetUp, which passes the value
  // to the settings.
  UserLayerFilesInWebMercator() { mercatorDisplay_ = true; }
};

TEST_F(UserLayerFilesInWebMercator, LayersAreShownInMetresAndSavedInDegrees) {
  platform::ScopedRecordingUi ui;
  const std::string path = LineFile("a.gen");
  ASSERT_TRUE(doc_->Users().OpenUserLayers({path}));
  auto* layer = dynamic_cast<Gen*>(doc_->Users().EditLayer());
  ASSERT_NE(layer, nullptr);
  // Opened with the display in degrees, the same kind of file gives 1 here, so the conversion
  // happens on opening.
  EXPECT_EQ(layer->CoordinateKind(), 3);
  // 139° east lies about 15.47 million metres east of the prime meridian on the sphere.
  EXPECT_NEAR(layer->Line(1).points[0].x, 139.0 * 6378137.0 * M_PI / 180.0, 1e-3);
  // Remembered to show that saving converts what is written, not the layer being displayed.
  const double metres = layer->Line(2).points[1].y;

  // Both formats are tried on the same layer, the second save starting from the file the first one
  // made; the number is the filter entry in the dialog.
  for (const auto& [name, filterIndex] : {std::pair{"b.vlt", 1}, std::pair{"b.gen", 0}}) {
    SCOPED_TRACE(name);
    const std::string target = (dir_ / name).string();
    ui.ScriptSaveFile(platform::SaveFileChoice{target, filterIndex});
    ASSERT_EQ(doc_->Users().SaveLayerAs(layer), UserLayerManager::kSaved);
    EXPECT_EQ(layer->CoordinateKind(), 3) << "still shown in metres";
    EXPECT_NEAR(layer->Line(2).points[1].y, metres, 1e-6);
    Gen reread;
    // The two formats have readers of their own, chosen here by the filter entry the file was
    // saved with.
    ASSERT_EQ(filterIndex == 1 ? reread.LoadBinaryFile(target) : reread.Load(target), kResultSuccess);
    ASSERT_EQ(reread.GetLineCount(), 2);
    EXPECT_NEAR(reread.Line(1).points[0].x, 139.0, 1e-9);
    EXPECT_NEAR(reread.Line(2).points[1].x, 140.5, 1e-9);
    EXPECT_NEAR(reread.Line(2).points[1].y, 36.0, 1e-9);
  }
}

}  // namespace

namespace {

// Chooses the layer's entry in the frame's edit-layer box, as the user does.
void ChooseInCombo(CMainFrame& frame, const KivData* layer) {
  // Compares by layer rather than by text, since two entries may show the same name.
  QComboBox* combo = frame.LayerCombo();
  for (int i = 0; i < combo->count(); ++i) {
    if (frame.LayerComboItem(i) == layer) {
      combo->setCurrentIndex(i);
      // Qt emits activated only when the user picks an entry, not from setCurrentIndex, so the
      // signal is sent by hand to reach the frame's handler.
      emit combo->activated(i);
      // Leaves at once, as the handler may have refilled the box the loop was walking through.
      return;
    }
  }
  ADD_FAILURE() << "layer not in the box";
}

TEST_F(UserLayerFiles, ChoosingTheEditLayerAsksForEditsDeselectsAndShowsAHiddenLayer) {
  platform::ScopedRecordingUi ui;
  ASSERT_TRUE(doc_->Users().OpenUserLayers({LineFile("a.gen"), LineFile("b.gen")}));
  KivData* a = doc_->Users().Layers()[0].get();
  KivData* b = doc_->Users().Layers()[1].get();
  // Opened last, b is the edit layer, so choosing a later is a real change and choosing b is not.
  ASSERT_EQ(doc_->Users().EditLayer(), b);

  // The same layer again: nothing is asked and nothing changes.
  ChooseInCombo(*app_->Frame(), b);
  EXPECT_TRUE(ui.shown().empty());

  b->SetEditCount(1);  // an unsaved edit
  a->SelectObject(2, 1);
  ASSERT_TRUE(a->AnySelected());
  DrawSetting hidden = a->GetDrawSettings();
  // Clears just the one bit and keeps the other flags, so that the check below sees only whether
  // this bit comes back.
  hidden.layerFlags &= ~DrawSetting::kLayerShown;
  a->SetDrawSettings(hidden);
  // Answers the question about b, the layer being left, not about a.
  ui.Script({Answer::No});
  ChooseInCombo(*app_->Frame(), a);
  EXPECT_EQ(doc_->Users().EditLayer(), a);
  ASSERT_EQ(ui.Texts().size(), 1u);
  EXPECT_EQ(ui.Texts()[0], b->DisplayName() + " は変更されています。保存しますか？");
  EXPECT_FALSE(a->AnySelected()) << "deselectAllData is on by default";
  EXPECT_NE(a->GetDrawSettings().layerFlags & DrawSetting::kLayerShown, 0) << "shown again";
  // Unlike No on closing, this No loses nothing: b stays in the document with its edits and is
  // still counted as changed.
  EXPECT_EQ(b->EditCount(), 1) << "No keeps the edits unsaved";
  EXPECT_NE(Title().find(a->PathName()), std::string::npos);
}

TEST_F(UserLayerFiles, TheDataMenuIsTitledForTheEditLayersTable) {
  CMainFrame& frame = *app_->Frame();
  // The title with no edit layer at all, which is also the one it returns to at the end.
  EXPECT_EQ(frame.TopMenuTitle(5), "CSVデータ(&C)");
  // A bare layer on the stack that is never added to Layers(): only its data kind matters for the
  // menu title.
  KivData dbfBacked;
  dbfBacked.SetDataKind(kDataKindGenEx);
  doc_->Users().SetEditLayer(&dbfBacked);
  EXPECT_EQ(frame.TopMenuTitle(5), "DBFデータ(&D)");
  // The title depends on the edit layer, so a rebuild has to apply it again rather than fall back
  // to the default.
  frame.RebuildMenus();
  EXPECT_EQ(frame.TopMenuTitle(5), "DBFデータ(&D)") << "kept through a rebuild";
  // Must happen before the test ends: dbfBacked is destroyed on return while the document lives on
  // until TearDown, and it would keep a pointer to a dead object.
  doc_->Users().SetEditLayer(nullptr);
  EXPECT_EQ(frame.TopMenuTitle(5), "CSVデータ(&C)");
}

TEST_F(UserLayerFiles, ANewLayerGoesOnTopAsTheEditLayerInDegrees) {
  ASSERT_TRUE(doc_->Users().OpenUserLayers({LineFile("a.gen")}));
  // The third argument comes back as the geometry kind checked below.
  KivData* created = doc_->Users().CreateUserLayer("新規", kDataKindGen, 1, 0);
  ASSERT_NE(created, nullptr);
  EXPECT_EQ(doc_->Users().Layers().back().get(), created);
  EXPECT_EQ(doc_->Users().EditLayer(), created);
  EXPECT_TRUE(created->IsNewLayer());
  EXPECT_EQ(created->GeometryKind(), 1);
  EXPECT_EQ(created->Datum(), 3);
  EXPECT_EQ(created->CoordinateKind(), 1);
  EXPECT_EQ(created->Unit(), 1);
  EXPECT_NE(created->Drawer(), nullptr);
  // A refused kind returns null and adds nothing, which is why the list still counts 2: the opened
  // file and the created layer.
  EXPECT_EQ(doc_->Users().CreateUserLayer("x", 7, 1, 0), nullptr) << "only Generate layers";
  EXPECT_EQ(doc_->Users().Layers().size(), 2u);
}

TEST_F(UserLayerFilesInWebMercator, ANewLayerIsInWebMercatorMetres) {
  KivData* created = doc_->Users().CreateUserLayer("新規", kDataKindGen, 2, 0);
  ASSERT_NE(created, nullptr);
  EXPECT_EQ(created->Datum(), 3);
  // The display alone makes the difference: the same call gives coordinate kind 1 and unit 1 when
  // the map is shown in degrees, and 3 and 0 here, with the datum unchanged.
  EXPECT_EQ(created->CoordinateKind(), 3);
  EXPECT_EQ(created->Unit(), 0);
}

}  // namespace

namespace {

// The type chosen in the dialog decides the format, and the name's extension follows it.
TEST_F(UserLayerFiles, SaveAsWritesTheChosenTypeUnderItsExtension) {
  platform::ScopedRecordingUi ui;
  const std::string path = LineFile("a.gen");
  ASSERT_TRUE(doc_->Users().OpenUserLayers({path}));
  KivData* layer = doc_->Users().EditLayer();
  // Each row has its own base name, so a file or CSV left by an earlier row cannot satisfy or
  // upset the checks of a later one.
  struct Case {
    const char* typed;
    int filterIndex;
    const char* written;
    bool binary;
    const char* note;
  } const cases[] = {
      {"b", 1, "b.vlt", true, "a name without extension gets the binary one"},
      {"c.gen", 1, "c.vlt", true, "the other format's extension is replaced"},
      {"d.VLT", 1, "d.VLT", true, "the format's own extension in any case stays"},
      {"e.vlt", 0, "e.gen", false, "Generate text never goes under .vlt"},
      {"f.v2", 1, "f.v2.vlt", true, "another extension is kept and the format's added"},
  };
  for (const Case& c : cases) {
    // The same layer is saved again and again, each time leaving the previous row's file for a new
    // one.
    ui.ScriptSaveFile(platform::SaveFileChoice{(dir_ / c.typed).string(), c.filterIndex});
    ASSERT_EQ(doc_->Users().SaveLayerAs(layer), UserLayerManager::kSaved) << c.note;
    const std::string written = (dir_ / c.written).string();
    EXPECT_EQ(layer->PathName(), written) << c.note;
    // Where the extension was changed, nothing may be left under the name as typed. The row with
    // d.VLT is skipped because there both names are equal.
    if (c.typed != std::string(c.written)) {
      EXPECT_FALSE(fs::exists(dir_ / c.typed)) << c.note;
    }
    const std::string bytes = ReadFileBytes(written);
    EXPECT_EQ(bytes.substr(0, 16) == kBinaryMagic, c.binary) << c.note;
    // A CSV must stand beside Generate text and must not beside a binary file, so its presence is
    // the opposite of c.binary.
    EXPECT_EQ(fs::exists(fs::path(written).replace_extension(".csv")), !c.binary) << c.note;
  }
  EXPECT_TRUE(ui.shown().empty()) << ui.Texts().front();

  // A name the format gives that exists already is overwritten only after Yes.
  ui.ScriptSaveFile(platform::SaveFileChoice{(dir_ / "b.gen").string(), 1});
  // b.vlt is there from the first row. Typing b.gen with the binary type turns into b.vlt, a name
  // the dialog itself had no chance to ask about, so the save asks.
  ui.Script({Answer::No});
  layer->SetEditCount(1);
  EXPECT_EQ(doc_->Users().SaveLayerAs(layer), UserLayerManager::kSaveFailed);
  ASSERT_EQ(ui.Texts().size(), 1u);
  EXPECT_EQ(ui.Texts()[0], (dir_ / "b.vlt").string() + " は既に存在します。\n上書きしますか？");
  // Declining leaves the edits pending, and the typed name is not created as a way out.
  EXPECT_EQ(layer->EditCount(), 1);
  EXPECT_FALSE(fs::exists(dir_ / "b.gen"));
}

}  // namespace

namespace {

// Lets a reader go that waits for a writer of the pipe at path: after a grace time the
// pipe is opened for writing once and closed again. rescued() tells whether it had to.
class PipeRescuer {
 public:
  // The thread starts at once and runs beside the test until the object is destroyed, so the
  // object must enclose the call that might block.
  explicit PipeRescuer(std::string path) : path_(std::move(path)), thread_([this] { Run(); }) {}
  ~PipeRescuer() {
    // The flag has to be set before the join, or Run would loop for ever. It is looked at about
    // every 20 milliseconds, so destruction is quick even during the grace time.
    stop_ = true;
    thread_.join();
  }
  bool rescued() const { return rescued_; }

 private:
  void Run() {
    // Two seconds are ample for an open that does not wait, so a rescue means that the program was
    // really blocked. Without it a failing test would hang instead of reporting.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (!stop_ && std::chrono::steady_clock::now() < until) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    while (!stop_) {
      // With O_NONBLOCK, opening a FIFO for writing fails at once while nobody has it open for
      // reading. A valid descriptor therefore proves that a reader is there, and this open
      // releases it; closing then gives it end of file.
      const int fd = open(path_.c_str(), O_WRONLY | O_NONBLOCK);
      if (fd >= 0) {
        rescued_ = true;
        close(fd);
      }
      // Goes on after a rescue, so a second blocking open of the same pipe is released too.
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }

  std::string path_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> rescued_{false};
  // Declared last on purpose: members are initialised in order of declaration, and the thread uses
  // path_, stop_ and rescued_ as soon as it starts.
  std::thread thread_;
};

// A pipe or other non-regular file under a layer's name would block the program in its
// open for as long as no writer comes: it is refused at once, and the other files open.
TEST_F(UserLayerFiles, APipeNamedAsALayerIsRefusedWithoutWaiting) {
  platform::ScopedRecordingUi ui;
  const std::string pipe = (dir_ / "x.gen").string();
  // The name ends in .gen like any layer file, so only a look at the file's type can tell it apart
  // before opening.
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  const std::string good = LineFile("good.gen");
  {
    PipeRescuer rescuer(pipe);
    EXPECT_TRUE(doc_->Users().OpenUserLayers({pipe, good}));
    // Asked inside the block, while the rescuer still exists; leaving the block joins its thread.
    EXPECT_FALSE(rescuer.rescued()) << "the open waited for a writer of the pipe";
  }
  ASSERT_EQ(doc_->Users().Layers().size(), 1u);
  EXPECT_EQ(doc_->Users().Layers()[0]->PathName(), good);
  EXPECT_EQ(ui.Texts(), std::vector<std::string>{pipe + " を開くことができません。"});
}

// An attribute CSV that is there but cannot be read is no missing one: going on without it
// would write empty records over it at the next save.
TEST_F(UserLayerFiles, AnUnreadableAttributeCsvStopsTheOpenAndIsKept) {
  // Each row puts something unreadable where the CSV belongs. The last row depends on file
  // permissions, which do not bind root.
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> make;
    bool needsNonRoot;
  } const cases[] = {
      {"a folder", [](const fs::path& csv) { fs::create_directory(csv); }, false},
      {"a pipe", [](const fs::path& csv) { ASSERT_EQ(mkfifo(csv.c_str(), 0600), 0); }, false},
      {"no read permission",
       [](const fs::path& csv) {
         testsupport::WriteFileBytes(csv, "UserID,タイトル\r\n7,大切\r\n8,大事\r\n");
         fs::permissions(csv, fs::perms::none);
       },
       true},
  };
  int number = 0;
  for (const Case& c : cases) {
    if (c.needsNonRoot && geteuid() == 0) continue;  // root reads every file
    platform::ScopedRecordingUi ui;
    // Separate names u1, u2 and so on keep the remains of one row away from the next.
    const std::string name = "u" + std::to_string(++number);
    const std::string gen = LineFile(name + ".gen");
    const fs::path csv = dir_ / (name + ".csv");
    // LineFile wrote a proper CSV with the layer. It has to go first, or creating the folder or
    // the pipe under that name would fail.
    fs::remove(csv);
    c.make(csv);
    // Reads the type without opening the file, so it does not block on the pipe, and lets the end
    // of the row prove that nothing replaced it.
    const fs::file_type typeBefore = fs::symlink_status(csv).type();
    {
      PipeRescuer rescuer(csv.string());
      // A Yes stands ready, so an open that merely asked whether to go on without the attributes
      // would get its consent and be caught by the checks for false and for no layers.
      ui.Script({Answer::Yes});
      EXPECT_FALSE(doc_->Users().OpenUserLayers({gen})) << c.name;
      // Meant for the pipe row. A folder or a file without permissions cannot be opened for
      // writing by the rescuer, so there it stays false.
      EXPECT_FALSE(rescuer.rescued()) << c.name;
    }
    EXPECT_TRUE(doc_->Users().Layers().empty()) << c.name;
    ASSERT_EQ(ui.shown().size(), 1u) << c.name;
    EXPECT_EQ(ui.shown()[0].kind, platform::RecordingUiServices::Kind::Warning) << c.name;
    // rfind with position 0 matches only at the start, so this checks that the message begins with
    // the CSV's path and not with the layer's.
    EXPECT_EQ(ui.Texts()[0].rfind(csv.string(), 0), 0u) << c.name << ": " << ui.Texts()[0];
    EXPECT_NE(ui.Texts()[0].find("を開くことができません。"), std::string::npos) << c.name;
    EXPECT_EQ(fs::symlink_status(csv).type(), typeBefore) << c.name;
    // Gives the owner access again, so the file with no permissions does not stay behind in that
    // state.
    fs::permissions(csv, fs::perms::owner_all);
  }
}

// Files copied from Windows keep whatever case their names had: the attribute CSV is found
// in another case, and saving writes that same file rather than a second one.
TEST_F(UserLayerFiles, TheAttributeCsvIsFoundAndSavedInAnotherCase) {
  platform::ScopedRecordingUi ui;
  const std::string gen = LineFile("ROAD.GEN");
  // Relies on a file system that tells the two cases apart, as does the check below that ROAD.csv
  // has not come back.
  fs::rename(dir_ / "ROAD.csv", dir_ / "ROAD.CSV");
  ASSERT_TRUE(doc_->Users().OpenUserLayers({gen}));
  EXPECT_TRUE(ui.shown().empty()) << ui.Texts().front();
  auto* layer = dynamic_cast<Gen*>(doc_->Users().EditLayer());
  ASSERT_NE(layer, nullptr);
  ASSERT_NE(layer->GetAttributes(2), nullptr);
  // A title from the CSV, not from the .GEN file: it proves that the renamed table was read rather
  // than passed over as absent.
  EXPECT_EQ(layer->GetAttributes(2)->fields[kAttrTitle], "線2");

  layer->GetAttributes(1)->fields[kAttrTitle] = "国道";
  layer->SetEditCount(1);
  EXPECT_EQ(doc_->Users().SaveLayer(layer), UserLayerManager::kSaved);
  EXPECT_FALSE(fs::exists(dir_ / "ROAD.csv"));
  const std::string csv = ReadFileBytes((dir_ / "ROAD.CSV").string());
  // The CSV is written in code page 932, so the UTF-8 literal is converted before it is looked
  // for.
  EXPECT_NE(csv.find(platform::Cp932FromUtf8("国道")), std::string::npos);
}

}  // namespace

namespace {

// Paths have no length limit: a long one is kept whole, so a save writes the files the
// layer was read from and the already-open test still knows it.
TEST_F(UserLayerFiles, ALongPathIsSavedInPlaceAndKnownAsOpen) {
  platform::ScopedRecordingUi ui;
  fs::path folder = dir_.path();
  while (folder.string().size() < 340) folder /= "長いフォルダの名前";
  // Each folder name has 9 characters of 3 bytes in UTF-8, 27 bytes and so within the usual 255
  // per name; only their sum makes the path long.
  fs::create_directories(folder);
  const std::string gen = (folder / "道路.gen").string();
  // Guards the premise of the test: a shorter path would pass without showing anything.
  ASSERT_GT(gen.size(), 300u);
  {
    // In a block of its own, so that the writer lets go of the file before the document opens it.
    Gen layer;
    layerfixtures::MakeLineLayer(layer);
    ASSERT_EQ(layer.Save(gen), kResultSuccess);
  }
  ASSERT_TRUE(doc_->Users().OpenUserLayers({gen}));
  auto* layer = dynamic_cast<Gen*>(doc_->Users().EditLayer());
  ASSERT_NE(layer, nullptr);
  EXPECT_EQ(layer->PathName(), gen);
  layer->Line(1).id = 4711;
  layer->GetAttributes(1)->fields[kAttrTitle] = "国道";
  layer->SetEditCount(1);
  EXPECT_EQ(doc_->Users().SaveLayer(layer), UserLayerManager::kSaved);
  EXPECT_TRUE(ui.shown().empty()) << ui.Texts().front();
  EXPECT_EQ(ReadFileBytes(gen).substr(0, 6), "4711\r\n");
  const std::string csv = ReadFileBytes((folder / "道路.csv").string());
  EXPECT_NE(csv.find(platform::Cp932FromUtf8("国道")), std::string::npos);
  // The full list of files is compared, because a path cut off somewhere would show up as an extra
  // file or a changed name.
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.is_regular_file()) names.push_back(entry.path().filename().string());
  }
  // directory_iterator gives entries in no fixed order.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"道路.csv", "道路.gen"}));

  ui.Script({Answer::No});
  EXPECT_FALSE(doc_->Users().OpenUserLayers({gen}));
  EXPECT_EQ(ui.Texts(), std::vector<std::string>{gen + " は既に開いてます。\nさらに開きますか？"});
}

// The already-open test compares files: another spelling of the same file (a link, "..")
// asks, a name that differs only in case is another file and opens without a question.
TEST_F(UserLayerFiles, TheAlreadyOpenTestComparesFilesExactly) {
  platform::ScopedRecordingUi ui;
  const std::string lower = LineFile("a.gen");
  const std::string upper = LineFile("A.gen");
  // Needed for the "sub/.." spelling below, as the system resolves such a path only if sub exists.
  fs::create_directory(dir_ / "sub");
  fs::create_symlink(lower, dir_ / "link.gen");
  ASSERT_TRUE(doc_->Users().OpenUserLayers({lower}));

  // Returns true without a script entry, so a question asked by mistake would be seen in the next
  // check.
  EXPECT_TRUE(doc_->Users().OpenUserLayers({upper}));
  EXPECT_TRUE(ui.shown().empty()) << ui.Texts().front();
  ASSERT_EQ(doc_->Users().Layers().size(), 2u);

  for (const std::string& same : {(dir_ / "sub" / ".." / "a.gen").string(),
                                  (dir_ / "link.gen").string()}) {
    ui.Clear();
    ui.Script({Answer::No});
    EXPECT_FALSE(doc_->Users().OpenUserLayers({same})) << same;
    // The message repeats the path as it was given, not the one under which the file is already
    // open.
    EXPECT_EQ(ui.Texts(), std::vector<std::string>{same + " は既に開いてます。\nさらに開きますか？"});
  }
  EXPECT_EQ(doc_->Users().Layers().size(), 2u);
}

}  // namespace

namespace {

// Each failure gets one message that says what is wrong: a damaged binary file, a folder
// that cannot be written.
TEST_F(UserLayerFiles, FailuresAreNamedForWhatIsWrong) {
  platform::ScopedRecordingUi ui;
  const std::string path = LineFile("a.gen");
  ASSERT_TRUE(doc_->Users().OpenUserLayers({path}));
  KivData* layer = doc_->Users().EditLayer();
  const std::string vlt = (dir_ / "b.vlt").string();
  ui.ScriptSaveFile(platform::SaveFileChoice{vlt, 1});
  ASSERT_EQ(doc_->Users().SaveLayerAs(layer), UserLayerManager::kSaved);
  // No question comes up, because the save just before left no pending edits. Closing also ends
  // the layer's hold on b.vlt.
  doc_->Users().CloseUserLayer(layer);
  ASSERT_TRUE(doc_->Users().Layers().empty());

  // The binary file cut short: its header is right, the rest is missing.
  const std::string whole = ReadFileBytes(vlt);
  // A cut by one byte, by half and down to 40 bytes. Each keeps at least the 16 bytes of the
  // signature, so the file is still taken for a binary layer and its content has to be found
  // incomplete.
  for (const std::size_t keep : {whole.size() - 1, whole.size() / 2, std::size_t{40}}) {
    const std::string cut = (dir_ / ("cut" + std::to_string(keep) + ".vlt")).string();
    testsupport::WriteFileBytes(cut, whole.substr(0, keep));
    ui.Clear();
    EXPECT_FALSE(doc_->Users().OpenUserLayers({cut})) << keep;
    EXPECT_EQ(ui.Texts(), std::vector<std::string>{cut + "\n\nファイルが壊れています。"}) << keep;
  }

  // A folder that cannot be written.
  std::vector<std::string> folders = {"/proc/"};
  // /proc takes no new files even from root, so one folder is tested in every run. The folder with
  // restricted permissions would stop only an ordinary user and is added just for one.
  if (geteuid() != 0) {
    fs::create_directory(dir_ / "locked");
    fs::permissions(dir_ / "locked", fs::perms::owner_read | fs::perms::owner_exec);
    folders.push_back((dir_ / "locked").string() + "/");
  }
  ASSERT_TRUE(doc_->Users().OpenUserLayers({path}));
  layer = doc_->Users().EditLayer();
  for (const std::string& folder : folders) {
    ui.Clear();
    ui.ScriptSaveFile(platform::SaveFileChoice{folder + "x.gen", 0});
    EXPECT_EQ(doc_->Users().SaveLayerAs(layer), UserLayerManager::kSaveFailed) << folder;
    EXPECT_EQ(ui.Texts(), std::vector<std::string>{folder + "\n\nフォルダに書き込むことができません。"})
        << folder;
    // A failed save must not move the layer to the new name; the next round starts again from the
    // same path.
    EXPECT_EQ(layer->PathName(), path);
  }
  if (geteuid() != 0) fs::permissions(dir_ / "locked", fs::perms::owner_all);
}

}  // namespace


namespace {

// A read-only edit layer says so in the title, where the user looks for its name.
TEST_F(UserLayerFiles, TheTitleMarksAReadOnlyEditLayer) {
  platform::ScopedRecordingUi ui;
  const std::string path = LineFile("held.gen");
  const std::string free = LineFile("free.gen");
  // Taken before the file is opened, since the layer's state is settled when it opens.
  OtherProcessLock other(path);
  ASSERT_TRUE(other.locked());
  ASSERT_TRUE(doc_->Users().OpenUserLayers({path}));
  ASSERT_TRUE(doc_->Users().EditLayer()->IsReadOnly());
  EXPECT_EQ(Title(), path + " [読み取り専用] - " + CMainFrame::Title());
  // The new file becomes the edit layer, and the mark goes with the layer it described, which
  // remains open below.
  ASSERT_TRUE(doc_->Users().OpenUserLayers({free}));
  EXPECT_EQ(Title(), free + " - " + CMainFrame::Title());
}

}  // namespace

namespace {

// A file named on the command line relative to the starting folder is kept under its
// absolute path: the title shows it and saves go to it.
TEST_F(UserLayerFiles, ACommandLinePathIsKeptAbsolute) {
  platform::ScopedRecordingUi ui;
  const std::string good = LineFile("good.gen");
  const fs::path before = fs::current_path();
  fs::create_directory(dir_ / "sub");
  // The current folder belongs to the whole process, so it is changed only around the one call.
  fs::current_path(dir_ / "sub");
  app_->View()->OnOpenCommandLine("../good.gen");
  // Put back before the first ASSERT, which could leave the test early and strand later tests in a
  // folder that gets deleted.
  fs::current_path(before);
  ASSERT_EQ(doc_->Users().Layers().size(), 1u) << (ui.Texts().empty() ? "" : ui.Texts()[0]);
  // From sub, "../good.gen" is the file in the folder above. The stored path equals the plain one,
  // so the ".." has been resolved and not just prefixed.
  EXPECT_EQ(doc_->Users().Layers()[0]->PathName(), good);
  EXPECT_EQ(Title(), good + " - " + CMainFrame::Title());
}

}  // namespace

namespace {

// A binary layer file opened in the Web Mercator display and saved unedited is written
// byte for byte as it was read, however many digits its degrees use.
TEST_F(UserLayerFilesInWebMercator, AnUnchangedBinaryLayerSavesTheBytesItWasReadFrom) {
  platform::ScopedRecordingUi ui;
  const std::string vlt = (dir_ / "dense.vlt").string();
  {
    Gen made;
    made.SetGeometryKind(kKindLine);
    // 3 lines of 400 points whose degrees fill a double's precision, so a rounding error in the
    // last bit of any value has many chances to show.
    for (int id = 1; id <= 3; ++id) {
      GenLine line;
      line.id = id;
      for (int k = 0; k < 400; ++k) {
        line.points.push_back(FPOINT{128.12345678901234 + id + k * 0.0123456789012345,
                                     26.0456789012345 + id + k * 0.00987654321098765});
      }
      made.AppendLine(line);
    }
    // Records count from 1, so three lines need four entries, the one at index 0 included.
    made.Attributes().resize(4);
    ASSERT_EQ(made.SaveBinary(vlt), kResultSuccess);
  }  // the writer holds its file until it goes
  const std::string original = ReadFileBytes(vlt);

  ASSERT_TRUE(doc_->Users().OpenUserLayers({vlt}));
  KivData* layer = doc_->Users().EditLayer();
  ASSERT_EQ(layer->CoordinateKind(), 3) << "shown in Web Mercator";
  // Marks the layer as edited without touching a coordinate, so any difference in the bytes comes
  // from the saving itself.
  layer->SetEditCount(1);
  EXPECT_EQ(doc_->Users().SaveLayer(layer), UserLayerManager::kSaved);
  // Turning degrees into metres and back rounds in the last bits, which a comparison with a
  // tolerance would let pass. Comparing bytes demands the very values that were read.
  EXPECT_EQ(ReadFileBytes(vlt), original);
  EXPECT_EQ(layer->CoordinateKind(), 3) << "still shown as it was";
}

}  // namespace

namespace {

// The File menu lists the recent files under their numbers; choosing one opens it.
TEST_F(UserLayerFiles, RecentFilesAreListedAndOpenedFromTheFileMenu) {
  platform::ScopedRecordingUi ui;
  while (app_->RecentFiles().count() > 0) app_->RecentFiles().Remove(0);
  CMainFrame* frame = app_->Frame();
  // Finds a menu action by its object name, the command number in digits; null if there is no such
  // action.
  auto slot = [frame](int id) { return frame->findChild<QAction*>(QString::number(id)); };
  ASSERT_NE(slot(57616), nullptr);
  // The menu state is refreshed in idle time. The test runs no event loop, so it calls the update
  // itself before looking.
  frame->OnIdleUpdateCmdUI();
  EXPECT_TRUE(slot(57616)->isVisible()) << "an empty list shows its slot greyed";
  EXPECT_FALSE(slot(57616)->isEnabled());
  // The slots after the first are hidden when unused, and one that does not exist yet is just as
  // good.
  for (int id = 57617; id <= 57631; ++id) {
    if (slot(id) != nullptr) {
      EXPECT_FALSE(slot(id)->isVisible()) << id;
    }
  }

  const std::string a = LineFile("a.gen");
  // The ampersand is deliberate, as Qt would take a single one in a menu text for a shortcut mark.
  const std::string b = LineFile("b&c.gen");
  ASSERT_TRUE(doc_->Users().OpenUserLayers({a}));
  ASSERT_TRUE(doc_->Users().OpenUserLayers({b}));
  // Everything is closed again so that choosing a recent file opens it without the already-open
  // question. The recent list is not affected by closing.
  while (!doc_->Users().Layers().empty()) {
    doc_->Users().CloseUserLayer(doc_->Users().Layers().back().get());
  }
  frame->OnIdleUpdateCmdUI();
  // The newest file gets number 1 with its own shortcut mark, and the ampersand in the file name
  // is doubled so that it appears as a plain character.
  EXPECT_EQ(slot(57616)->text().toStdString(), "&1 " + (dir_ / "b&&c.gen").string());
  EXPECT_EQ(slot(57617)->text().toStdString(), "&2 " + a);
  EXPECT_TRUE(slot(57617)->isVisible() && slot(57617)->isEnabled());
  EXPECT_FALSE(slot(57618)->isVisible());

  // 57616 is entry 0, so 57617 is entry 1, which is a.
  EXPECT_TRUE(frame->Router().Execute(57617));
  ASSERT_EQ(doc_->Users().Layers().size(), 1u);
  EXPECT_EQ(doc_->Users().Layers()[0]->PathName(), a);
  EXPECT_EQ(app_->RecentFiles().Get(0), a) << "opened again: first in the list";
  // The list holds two files, in slots 57616 and 57617, so the third slot has nothing behind it.
  EXPECT_FALSE(frame->Router().Execute(57618)) << "a slot beyond the list runs nothing";
  EXPECT_EQ(doc_->Users().Layers().size(), 1u);
}

}  // namespace
