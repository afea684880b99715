/*
 * Runs the application object through start-up, use and shut-down and checks what it holds in
 * memory and leaves in the settings file. The fixture points the process-wide settings at a file
 * in a temporary folder and afterwards restores the earlier path and the Mercator flag, which both
 * outlive a test. InitInstance loads the settings and builds document and window; ExitInstance
 * takes them down and saves. Tests of saved values therefore open the settings file again before
 * they read it.
 */
#include <gtest/gtest.h>

#include <QFontInfo>
#include <QMainWindow>

#include <filesystem>

#include "app/CKivApp.h"
#include "app/document/CKivDoc.h"
#include "app/document/UserLayerManager.h"
#include "common/FileUtil.h"
#include "common/MercatorDisplay.h"
#include "layers/Gen.h"
#include "platform/Settings.h"
#include "tests/support/TestSupport.h"

namespace {

using platform::Settings;

// Each test runs the program's start-up against a settings file of its own.
class AppTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The old path has to be read before UseFile replaces it, or TearDown could not go back to it.
    previous_ = Settings::Instance().FilePath();
    Settings::UseFile(dir_ / "VandrelokDesk.ini");
    mercator_ = MercatorDisplayFlag();
  }
  void TearDown() override {
    Settings::UseFile(previous_);
    SetMercatorDisplayFlag(mercator_);
  }

  testsupport::TempDir dir_;
  std::filesystem::path previous_;
  bool mercator_ = true;
};

using StartUp = AppTest;

TEST_F(StartUp, RunsItsStepsInOrderAndUnblocksDrawingBeforeTheFullView) {
  // Has to be set before InitInstance, whose "mercator display" step takes the flag from it.
  Settings::Instance().SetInt("Config", "projMerca", 0);
  CKivApp app;
  EXPECT_EQ(CKivApp::Instance(), &app);
  EXPECT_TRUE(app.DrawingBlocked());
  ASSERT_TRUE(app.InitInstance());
  const std::vector<std::string> expected = {
      "framework",          "profile key",     "recent files",       "document",
      "main frame",         "view",            "show",               "fill patterns",
      "settings",           "layer bar width", "point-mark manager", "datum grids",
      "mercator display",   "drawing unblocked", "full extent",      "command line",
      "file associations",  "navigation link",
  };
  EXPECT_EQ(app.Steps(), expected);
  EXPECT_FALSE(app.DrawingBlocked());
  ASSERT_NE(app.MainWindow(), nullptr);
  EXPECT_EQ(app.MainWindow()->windowTitle().toStdString(), "VandrelokDesk v4.0");
  EXPECT_TRUE(app.MainWindow()->isVisible());
  ASSERT_NE(app.Document(), nullptr);
  EXPECT_TRUE(app.Settings().Loaded());
  ASSERT_NE(app.GetMarkManager(), nullptr);
  EXPECT_EQ(app.GetMarkManager()->GetDpi(), 96);
  EXPECT_FALSE(MercatorDisplayFlag()) << "taken from projMerca";
  EXPECT_TRUE(CKivDoc::IsGeographicDisplay());

  EXPECT_EQ(app.ExitInstance(), 0);
  EXPECT_EQ(app.Document(), nullptr);
  EXPECT_EQ(app.GetMarkManager(), nullptr);
  // Shut-down appends to the same step list, so its part is the last four entries: the window goes
  // before the document, and saving comes last.
  const std::vector<std::string> shutdown(app.Steps().end() - 4, app.Steps().end());
  EXPECT_EQ(shutdown, (std::vector<std::string>{"main frame destroyed", "document destroyed",
                                                "settings saved", "recent files saved"}));
}

TEST_F(StartUp, ShutDownWritesFoldersStylesSettingsAndRecentFilesAndRemovesTemporaryFiles) {
  std::string temp = MakeTempFileName();
  ASSERT_FALSE(temp.empty());
  // Leaves an entry in a section that has to be empty after shut-down.
  Settings::Instance().SetInt("ZoomScale", "1", 25000);
  {
    CKivApp app;
    ASSERT_TRUE(app.InitInstance());
    app.Document()->SetLastFolder(CKivDoc::kFolderWrk, "/home/user/works");
    app.Settings().Env().maxDenomi = 120;
    app.RecentFiles().Add("/data/a.vlt");
    app.RecentFiles().Add("/data/b.wrk");
    app.ExitInstance();
  }
  EXPECT_FALSE(std::filesystem::exists(temp));

  Settings::UseFile(dir_ / "VandrelokDesk.ini");  // read back what reached the file
  Settings& s = Settings::Instance();
  EXPECT_EQ(s.Keys(CKivDoc::kDataDirectorySection).size(), 47u) << "unused folders too";
  EXPECT_EQ(s.GetString("DataDirectory", "Wrk", ""), "/home/user/works");
  EXPECT_TRUE(s.Contains("DataDirectory", "TokyoMj"));
  EXPECT_EQ(s.GetString("Settings", "fontInfo", ""), "-14,400,0,128,ＭＳ Ｐゴシック,0,2,0,0,16777215");
  EXPECT_EQ(s.GetString("Settings", "fontInfo2", ""), "80,400,0,128,ＭＳ Ｐゴシック,0,2,0,0,16777215");
  EXPECT_EQ(s.GetInt("Config", "maxDenomi", 0), 120);
  EXPECT_EQ(s.GetString("Recent File List", "File1", ""), "/data/b.wrk");
  EXPECT_EQ(s.GetString("Recent File List", "File2", ""), "/data/a.vlt");
  EXPECT_TRUE(s.Keys("ZoomScale").empty());
}

TEST_F(AppTest, NothingIsSavedWhenStartUpDidNotLoadTheSettings) {
  {
    CKivApp app;
    // No InitInstance has run, so saving has to write nothing; otherwise defaults could replace
    // stored values.
    app.SaveSettings();
  }
  Settings::UseFile(dir_ / "VandrelokDesk.ini");
  EXPECT_TRUE(Settings::Instance().Keys("Config").empty());
}

TEST_F(AppTest, FontsAndFillPatterns) {
  CKivApp app;
  struct Case {
    int index;
    int pixels;
    bool bold;
    const char* family;
  } const fonts[] = {
      {0, 10, false, "IPAPGothic"}, {1, 11, false, "IPAGothic"}, {4, 12, true, "IPAPGothic"},
      {11, 16, false, "IPAGothic"}, {13, 16, true, "IPAPGothic"}, {14, 12, false, "IPAPGothic"},
  };
  for (const Case& c : fonts) {
    const QFont& f = app.Font(c.index);
    EXPECT_EQ(f.pixelSize(), c.pixels) << c.index;
    EXPECT_EQ(f.bold(), c.bold) << c.index;
    // QFontInfo gives the family really used after matching, while the font itself only repeats
    // the one asked for.
    EXPECT_EQ(QFontInfo(f).family().toStdString(), c.family) << c.index;
  }

  ASSERT_TRUE(app.InitInstance());
  EXPECT_NE(app.GetFillPattern(1, 300), nullptr);
  // The pointers are compared, so equal means the same cached bitmap and not just the same
  // picture.
  EXPECT_NE(app.GetFillPattern(1, 300), app.GetFillPattern(1, 301)) << "a new resolution class";
  EXPECT_EQ(app.GetFillPattern(10, 96), app.GetFillPattern(10, 2400)) << "one bitmap at every dpi";
  for (int none : {0, 7, 8, 12}) EXPECT_EQ(app.GetFillPattern(none, 300), nullptr) << none;
  app.ExitInstance();
}

TEST_F(AppTest, LayersReadTheApplicationsEnvironment) {
  {
    CKivApp app;
    CKivDoc doc(&app);
    Gen layer;
    doc.Users().AttachDrawer(layer);
    // Changed after the layer was attached and still seen by it, because the layer refers to the
    // application's environment and holds no copy.
    app.Settings().Env().ctrlRectSelect = 1;
    EXPECT_EQ(&layer.Environment(), &app.Environment());
    EXPECT_EQ(layer.Environment().ctrlRectSelect, 1);
  }
  Gen alone;
  EXPECT_EQ(alone.Environment().ctrlRectSelect, 0) << "the defaults without an application";
}

TEST(RecentFileList, KeepsFourNewestFirstWithoutRepeats) {
  RecentFileList list(4);
  // After a to d the list is d, c, b, a; e pushes out a, and the second c moves to the front: c,
  // e, d, b. Removing index 1 then takes out e, and d moves up.
  for (const char* p : {"a", "b", "c", "d", "e", "c"}) list.Add(p);
  EXPECT_EQ(list.count(), 4);
  EXPECT_EQ(list.Get(0), "c");
  EXPECT_EQ(list.Get(1), "e");
  EXPECT_EQ(list.Get(3), "b");
  EXPECT_EQ(list.Get(4), "");
  list.Remove(1);
  EXPECT_EQ(list.Get(1), "d");
}

}  // namespace
