#include "app/FileAssociations.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/CKivApp.h"
#include "app/document/CKivDoc.h"
#include "app/document/UserLayerManager.h"
#include "layers/Gen.h"
#include "platform/UiServices.h"
#include "tests/layers/LayerFixtures.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;

namespace {

// Every test gets desktop folders of its own, so that what one registers never leaks into
// another.
class FileAssociationsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME"}) {
      const char* value = std::getenv(name);
      saved_.emplace_back(name, value != nullptr ? value : "");
    }
    setenv("XDG_DATA_HOME", (dir_ / "data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (dir_ / "config").c_str(), 1);
  }
  void TearDown() override {
    for (const auto& [name, value] : saved_) setenv(name.c_str(), value.c_str(), 1);
  }

  // Shows the outcome of bringing the associations in line with the setting.
  std::vector<std::string> Update(int regRelation, bool message = true) {
    platform::ScopedRecordingUi ui;
    app_.Settings().Env().regRelation = regRelation;
    app_.UpdateFileAssociation(message);
    std::vector<std::string> texts;
    for (const auto& shown : ui.shown()) texts.push_back(shown.text);
    return texts;
  }

  static std::string Message(const char* format) {
    std::string text = format;
    text.replace(text.find("%s"), 2, fileassoc::kSubject);
    return text;
  }

  // The MIME type the desktop's own query gives a file of that extension; empty without
  // the tools. The query goes through GLib, as on the common desktops: the generic fallback
  // ignores glob weights, and .gen is claimed by another type too.
  std::string QueriedType(const std::string& extension) {
    if (!testsupport::HaveTool("xdg-mime") || !testsupport::HaveTool("gio")) return {};
    const fs::path file = dir_ / ("sample" + extension);
    testsupport::WriteFileBytes(file, "x\n");
    testsupport::CommandResult result =
        testsupport::Run({"env", "XDG_CURRENT_DESKTOP=GNOME", "xdg-mime", "query", "filetype",
                          file.string()});
    while (!result.out.empty() && (result.out.back() == '\n' || result.out.back() == ' ')) {
      result.out.pop_back();
    }
    return result.out;
  }

  static bool Exists(const fs::path& path) {
    std::error_code ec;
    return fs::exists(path, ec);
  }

  testsupport::TempDir dir_;
  CKivApp app_;
  std::vector<std::pair<std::string, std::string>> saved_;
};

TEST_F(FileAssociationsTest, TurningOnWritesAValidEntryAndThePackagesTheDesktopRecognises) {
  EXPECT_EQ(Update(1), std::vector<std::string>{Message(fileassoc::kRegistered)});

  const fs::path entry = fileassoc::DesktopEntryPath();
  EXPECT_EQ(entry, dir_ / "data" / "applications" / "vandrelokdesk.desktop");
  ASSERT_TRUE(Exists(entry));
  const std::string text = testsupport::ReadFileBytes(entry);
  EXPECT_NE(text.find("MimeType=application/x-vandrelok-work;application/x-vandrelok-gen;"
                      "application/x-vandrelok-vlt;\n"),
            std::string::npos)
      << text;
  const std::string exe = QCoreApplication::applicationFilePath().toStdString();
  EXPECT_NE(text.find("Exec=\"" + exe + "\" %f\n"), std::string::npos) << text;
  for (const auto& a : fileassoc::kAssociations) {
    EXPECT_TRUE(Exists(fileassoc::MimePackagePath(a.programId))) << a.programId;
  }

  if (testsupport::HaveTool("desktop-file-validate")) {
    const testsupport::CommandResult check = testsupport::Run({"desktop-file-validate", entry.string()});
    EXPECT_EQ(check.exitCode, 0) << check.out;
    EXPECT_EQ(check.out, "");
  }
  if (testsupport::HaveTool("update-mime-database") && testsupport::HaveTool("xdg-mime") &&
      testsupport::HaveTool("gio")) {
    EXPECT_EQ(QueriedType(".wrk"), "application/x-vandrelok-work");
    EXPECT_EQ(QueriedType(".gen"), "application/x-vandrelok-gen");
    EXPECT_EQ(QueriedType(".vlt"), "application/x-vandrelok-vlt");
  }

  // A second start finds everything in place and says so again.
  EXPECT_EQ(Update(1), std::vector<std::string>{Message(fileassoc::kRegistered)});
  EXPECT_EQ(testsupport::ReadFileBytes(entry), text);
}

TEST_F(FileAssociationsTest, TurningOffRemovesEverythingAndTheTypesAreForgotten) {
  ASSERT_EQ(Update(1), std::vector<std::string>{Message(fileassoc::kRegistered)});
  EXPECT_EQ(Update(0), std::vector<std::string>{Message(fileassoc::kUnregistered)});
  EXPECT_FALSE(Exists(fileassoc::DesktopEntryPath()));
  for (const auto& a : fileassoc::kAssociations) {
    EXPECT_FALSE(Exists(fileassoc::MimePackagePath(a.programId))) << a.programId;
  }
  if (testsupport::HaveTool("update-mime-database") && testsupport::HaveTool("xdg-mime") &&
      testsupport::HaveTool("gio")) {
    EXPECT_EQ(QueriedType(".gen"), "application/x-genesis-rom");
    EXPECT_NE(QueriedType(".wrk"), "application/x-vandrelok-work");
  }
  // Nothing left to remove is no failure: the associations are as the setting wants them.
  EXPECT_EQ(Update(0), std::vector<std::string>{Message(fileassoc::kUnregistered)});
}

TEST_F(FileAssociationsTest, WithoutTheMessageFlagNothingIsShown) {
  EXPECT_TRUE(Update(1, false).empty());
  EXPECT_TRUE(Exists(fileassoc::DesktopEntryPath()));
  EXPECT_TRUE(Update(0, false).empty());
  EXPECT_FALSE(Exists(fileassoc::DesktopEntryPath()));
}

TEST_F(FileAssociationsTest, AFailureOfTheFirstAssociationLeavesTheOthersUntouched) {
  // A folder where the work-file package belongs can be neither replaced nor removed.
  const fs::path blocked = fileassoc::MimePackagePath("wrk_auto_file");
  fs::create_directories(blocked);
  testsupport::WriteFileBytes(blocked / "keep", "x");

  EXPECT_EQ(Update(1), std::vector<std::string>{Message(fileassoc::kNotRegistered)});
  EXPECT_FALSE(Exists(fileassoc::MimePackagePath("gen_auto_file")));
  EXPECT_FALSE(Exists(fileassoc::MimePackagePath("vlt_auto_file")));
  EXPECT_FALSE(Exists(fileassoc::DesktopEntryPath()));

  // Registered by hand, the later two stay when removing the first fails.
  const std::string exe = "/opt/vandrelok/bin/vandrelokdesk";
  ASSERT_TRUE(RegisterFileType("gen_auto_file", ".gen", exe));
  ASSERT_TRUE(RegisterFileType("vlt_auto_file", ".vlt", exe));
  EXPECT_EQ(Update(0), std::vector<std::string>{Message(fileassoc::kNotUnregistered)});
  EXPECT_TRUE(Exists(fileassoc::MimePackagePath("gen_auto_file")));
  EXPECT_TRUE(Exists(fileassoc::MimePackagePath("vlt_auto_file")));
  EXPECT_TRUE(Exists(fileassoc::DesktopEntryPath()));
}

TEST_F(FileAssociationsTest, AnUnwritableDataFolderFailsRegistration) {
  // The data home is a file: nothing can be made below it.
  testsupport::WriteFileBytes(dir_ / "data", "not a folder");
  EXPECT_EQ(Update(1), std::vector<std::string>{Message(fileassoc::kNotRegistered)});
}

TEST_F(FileAssociationsTest, WithoutAnyHomeFolderNothingIsWrittenAnywhere) {
  const char* home = std::getenv("HOME");
  const std::string savedHome = home != nullptr ? home : "";
  unsetenv("XDG_DATA_HOME");
  unsetenv("XDG_CONFIG_HOME");
  setenv("HOME", "relative/home", 1);
  EXPECT_TRUE(fileassoc::DataHome().empty());
  EXPECT_EQ(Update(1), std::vector<std::string>{Message(fileassoc::kNotRegistered)});
  EXPECT_EQ(Update(0), std::vector<std::string>{Message(fileassoc::kNotUnregistered)});
  EXPECT_FALSE(ClearUserChoice(".wrk"));
  EXPECT_FALSE(Exists("relative"));
  setenv("HOME", savedHome.c_str(), 1);
}

TEST_F(FileAssociationsTest, RemovingOneTypeKeepsTheEntryForTheOthers) {
  const std::string exe = "/opt/vandrelok/bin/vandrelokdesk";
  for (const auto& a : fileassoc::kAssociations) {
    ASSERT_TRUE(RegisterFileType(a.programId, a.extension, exe));
  }
  EXPECT_TRUE(UnregisterFileType("gen_auto_file", ".gen"));
  const std::string text = testsupport::ReadFileBytes(fileassoc::DesktopEntryPath());
  EXPECT_NE(text.find("MimeType=application/x-vandrelok-work;application/x-vandrelok-vlt;\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("Exec=\"" + exe + "\" %f\n"), std::string::npos) << text;
  EXPECT_FALSE(Exists(fileassoc::MimePackagePath("gen_auto_file")));
  EXPECT_TRUE(Exists(fileassoc::MimePackagePath("wrk_auto_file")));
  // Mismatched or unknown pairs are refused.
  EXPECT_FALSE(RegisterFileType("gen_auto_file", ".wrk", exe));
  EXPECT_FALSE(UnregisterFileType("txt_auto_file", ".txt"));
}

TEST_F(FileAssociationsTest, ThePathIsQuotedAndEscapedForTheExecLine) {
  const std::string exe = "/opt/my tools/a$b\"c\\d%e/vandrelokdesk";
  ASSERT_TRUE(RegisterFileType("wrk_auto_file", ".wrk", exe));
  const std::string text = testsupport::ReadFileBytes(fileassoc::DesktopEntryPath());
  EXPECT_NE(text.find("Exec=\"/opt/my tools/a\\\\$b\\\\\"c\\\\\\\\d%%e/vandrelokdesk\" %f\n"),
            std::string::npos)
      << text;
  if (testsupport::HaveTool("desktop-file-validate")) {
    const testsupport::CommandResult check =
        testsupport::Run({"desktop-file-validate", fileassoc::DesktopEntryPath().string()});
    EXPECT_EQ(check.exitCode, 0) << check.out;
  }
  // A line break cannot be carried by an Exec line.
  EXPECT_FALSE(RegisterFileType("gen_auto_file", ".gen", "/opt/a\nb"));
}

TEST_F(FileAssociationsTest, TheUsersRememberedChoiceForOurTypesIsForgotten) {
  const fs::path list = dir_ / "config" / "mimeapps.list";
  fs::create_directories(list.parent_path());
  testsupport::WriteFileBytes(list,
                              "[Default Applications]\n"
                              "application/x-vandrelok-gen=other.desktop\n"
                              "text/plain=editor.desktop\n"
                              "[Added Associations]\n"
                              "application/x-vandrelok-gen=other.desktop;\n");
  EXPECT_TRUE(ClearUserChoice(".gen"));
  EXPECT_EQ(testsupport::ReadFileBytes(list),
            "[Default Applications]\n"
            "text/plain=editor.desktop\n"
            "[Added Associations]\n");
  EXPECT_TRUE(ClearUserChoice(".wrk"));  // nothing remembered
  EXPECT_FALSE(ClearUserChoice(".txt"));
}

}  // namespace

namespace {

TEST_F(FileAssociationsTest, TheEntryNamesTheProgramsIconWhichGoesWithIt) {
  ASSERT_EQ(Update(1), std::vector<std::string>{Message(fileassoc::kRegistered)});
  const std::string entry = testsupport::ReadFileBytes(fileassoc::DesktopEntryPath());
  EXPECT_NE(entry.find("\nIcon=vandrelokdesk\n"), std::string::npos) << entry;
  const fs::path icon = fileassoc::IconPath();
  EXPECT_EQ(icon, dir_ / "data" / "icons" / "hicolor" / "scalable" / "apps" / "vandrelokdesk.svg");
  ASSERT_TRUE(Exists(icon));
  const std::string svg = testsupport::ReadFileBytes(icon);
  EXPECT_EQ(svg, testsupport::ReadFileBytes(fs::path(VANDRELOK_SOURCE_DIR) / "res" / "vandrelokdesk.svg"));
  if (testsupport::HaveTool("xmllint")) {
    EXPECT_EQ(testsupport::Run({"xmllint", "--noout", icon.string()}).exitCode, 0);
  }
  if (testsupport::HaveTool("desktop-file-validate")) {
    const testsupport::CommandResult check =
        testsupport::Run({"desktop-file-validate", fileassoc::DesktopEntryPath().string()});
    EXPECT_EQ(check.exitCode, 0) << check.out;
    EXPECT_EQ(check.out, "");
  }
  EXPECT_EQ(Update(0), std::vector<std::string>{Message(fileassoc::kUnregistered)});
  EXPECT_FALSE(Exists(icon));
}

}  // namespace

namespace {

// Cache tools of our own on the search path: each adds its folder as a line to a file named
// after the tool, a second after it was started.
class SlowCacheToolsTest : public FileAssociationsTest {
 protected:
  void SetUp() override {
    FileAssociationsTest::SetUp();
    const char* path = std::getenv("PATH");
    savedPath_ = path != nullptr ? path : "";
    WriteTools("sleep 1\n");
    setenv("PATH", ((dir_ / "tools").string() + ":" + savedPath_).c_str(), 1);
  }
  // Each tool runs wait (shell lines), then adds its folder as a line to its file.
  void WriteTools(const std::string& wait) {
    const fs::path tools = dir_ / "tools";
    fs::create_directories(tools);
    for (const char* name : {"update-mime-database", "update-desktop-database"}) {
      const fs::path tool = tools / name;
      testsupport::WriteFileBytes(tool, "#!/bin/sh\n" + wait + "echo \"$1\" >> \"" +
                                            (dir_ / name).string() + ".ran\"\n");
      fs::permissions(tool, fs::perms::owner_all);
    }
  }
  void TearDown() override {
    app_.FinishCacheRebuild();
    setenv("PATH", savedPath_.c_str(), 1);
    FileAssociationsTest::TearDown();
  }

  bool Ran(const char* tool) { return Exists(dir_ / (std::string(tool) + ".ran")); }
  // How many times the tool has finished.
  std::size_t Runs(const char* tool) {
    const std::string lines = testsupport::ReadFileBytes(dir_ / (std::string(tool) + ".ran"));
    return static_cast<std::size_t>(std::count(lines.begin(), lines.end(), '\n'));
  }

  std::string savedPath_;
};

TEST_F(SlowCacheToolsTest, TheQuietUpdateOfTheStartRebuildsTheCachesWithoutWaitingForThem) {
  EXPECT_TRUE(Update(1, false).empty());
  // The files are in place at once; the tools are still at work.
  EXPECT_TRUE(Exists(fileassoc::DesktopEntryPath()));
  EXPECT_FALSE(Ran("update-mime-database"));
  app_.FinishCacheRebuild();
  EXPECT_TRUE(Ran("update-mime-database"));
  ASSERT_TRUE(Ran("update-desktop-database"));
  EXPECT_EQ(testsupport::ReadFileBytes(dir_ / "update-desktop-database.ran"),
            (dir_ / "data" / "applications").string() + "\n");
}

TEST_F(SlowCacheToolsTest, AnUpdateWithItsMessageWaitsForTheToolsAndForARebuildStillRunning) {
  EXPECT_TRUE(Update(1, false).empty());
  // Turning the associations off waits for the rebuild of the start before it removes the
  // files, then rebuilds again and says so only when the caches are done.
  EXPECT_EQ(Update(0), std::vector<std::string>{Message(fileassoc::kUnregistered)});
  const std::string folder = (dir_ / "data" / "mime").string() + "\n";
  EXPECT_EQ(testsupport::ReadFileBytes(dir_ / "update-mime-database.ran"), folder + folder);
  EXPECT_FALSE(Exists(fileassoc::DesktopEntryPath()));
}

// On a first start the caches are rebuilt beside the window: a layer opened before and saved
// while the tools are at work is saved, with no word of another program holding its file.
TEST_F(SlowCacheToolsTest, ALayerSavedWhileTheToolsRunIsSaved) {
  const std::string path = (dir_ / "points.gen").string();
  {
    Gen made;
    layerfixtures::MakePointLayer(made);
    ASSERT_EQ(made.Save(path), kResultSuccess);
  }
  platform::ScopedRecordingUi ui;
  CKivDoc doc(nullptr);
  ASSERT_TRUE(doc.Users().OpenUserLayers({path}));
  KivData* layer = doc.Users().EditLayer();
  ASSERT_NE(layer, nullptr);
  ASSERT_FALSE(layer->IsReadOnly());
  EXPECT_TRUE(Update(1, false).empty());
  EXPECT_FALSE(Ran("update-mime-database")) << "the tools are still at work";
  for (int save = 0; save < 3; ++save) {
    layer->AddEdits(1);
    EXPECT_EQ(doc.Users().SaveLayer(layer), UserLayerManager::kSaved) << save;
  }
  EXPECT_TRUE(ui.Texts().empty()) << ui.Texts().front();
  EXPECT_FALSE(Ran("update-mime-database")) << "saved while the tools ran";
  app_.FinishCacheRebuild();
  EXPECT_TRUE(Ran("update-desktop-database"));
}

// A child process starts as a copy of the program, every open file with it, until its own
// program takes over. The tools are started again and again (the associations turned on and
// off without their message) while the layer's file is checked the way a save checks it:
// however a start falls against a check, the program's own tools are never taken for another
// program holding the file.
TEST_F(SlowCacheToolsTest, TheToolsStartingNeverHoldTheLayersFile) {
  WriteTools("");
  const std::string path = (dir_ / "points.gen").string();
  {
    Gen made;
    layerfixtures::MakePointLayer(made);
    ASSERT_EQ(made.Save(path), kResultSuccess);
  }
  platform::ScopedRecordingUi ui;
  CKivDoc doc(nullptr);
  ASSERT_TRUE(doc.Users().OpenUserLayers({path}));
  KivData* layer = doc.Users().EditLayer();
  ASSERT_NE(layer, nullptr);
  ASSERT_FALSE(layer->IsReadOnly());
  constexpr std::size_t kRounds = 40;
  constexpr int kChecksPerRound = 200000;
  int held = 0;
  for (std::size_t round = 1; round <= kRounds; ++round) {
    EXPECT_TRUE(Update(round % 2, false).empty());
    // Checked until both tools of this round have finished; a tool that never runs ends the
    // round after a bounded number of checks.
    for (int check = 0; check < kChecksPerRound && Runs("update-desktop-database") < round; ++check) {
      if (layer->IsFileInUse(path)) ++held;
    }
    ASSERT_EQ(Runs("update-desktop-database"), round);
  }
  EXPECT_EQ(held, 0) << "checks that saw the file held";
  app_.FinishCacheRebuild();
  layer->AddEdits(1);
  EXPECT_EQ(doc.Users().SaveLayer(layer), UserLayerManager::kSaved);
  EXPECT_TRUE(ui.Texts().empty()) << ui.Texts().front();
}

}  // namespace
