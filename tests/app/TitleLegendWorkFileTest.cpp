/*
 * Reads CP932 work files into title and legend windows of a started program, then checks the
 * windows, the rewritten file and the two list windows. ReadWorkFile fills the document's
 * FurnitureRegistry, whose vectors keep the windows in file order, and the tests reach the windows
 * through it by index. WriteWorkFile goes the other way, and its output is read again to close the
 * circle. The list windows are opened by command number and share their state with the same
 * registry. The fixture has to start the program before any file is read, because places are
 * relative to the main window.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QMainWindow>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/CKivApp.h"
#include "app/document/CKivDoc.h"
#include "app/CMainFrame.h"
#include "draw/controls/ui/CheckListBox.h"
#include "furniture/ui/CLegendDlg.h"
#include "furniture/ui/CLegendShowDlg.h"
#include "furniture/ui/CTitleDlg.h"
#include "furniture/ui/FurnitureRegistry.h"
#include "platform/Settings.h"
#include "platform/TextCodec.h"
#include "platform/UiServices.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;

namespace {

// The seven fields of one text style. The sixth is the text colour, as the title line with 255 in
// that position shows; a legend line carries two such styles.
constexpr const char* kStyle = "-12,400,0,128,ＭＳ ゴシック,0,16777215";

class TitleLegendWorkFile : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = platform::Settings::Instance().FilePath();
    platform::Settings::UseFile(dir_.path() / "VandrelokDesk.ini");
    app_ = std::make_unique<CKivApp>();
    ASSERT_TRUE(app_->InitInstance());
    // A fixed place away from the screen's corner makes main-window and screen coordinates differ,
    // so a mix-up of the two would be noticed.
    app_->Frame()->setGeometry(50, 60, 900, 700);
    app_->Frame()->show();
    // Showing a window posts further events; a few passes let them settle before any position is
    // compared.
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
  }
  void TearDown() override {
    // The program is shut down and destroyed while the temporary settings are still current, and
    // the former path returns last.
    if (app_) app_->ExitInstance();
    app_.reset();
    platform::Settings::UseFile(previous_);
  }
  // The test's text is UTF-8, while work files are CP932 with CR LF line ends, so each line is
  // converted here and ReadUtf8 converts back.
  void Write(const fs::path& path, const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += platform::Cp932FromUtf8(line) + "\r\n";
    testsupport::WriteFileBytes(path, text);
  }
  std::string ReadUtf8(const fs::path& path) { return platform::Utf8FromCp932(testsupport::ReadFileBytes(path)); }
  // The position of a top-level window is in screen coordinates, and the file stores places
  // relative to the main window, hence the mapping.
  QPoint InMain(const QWidget* w) const { return app_->Frame()->mapFromGlobal(w->pos()); }

  testsupport::TempDir dir_;
  fs::path previous_;
  std::unique_ptr<CKivApp> app_;
};

TEST_F(TitleLegendWorkFile, LinesMakeWindowsAtTheirPlacesAndWriteBack) {
  platform::ScopedRecordingUi ui;
  const std::string style = kStyle;
  const fs::path work = dir_.path() / "furniture.wrk";
  // A quoted field may hold a comma, and its backslash-n stands for a line break. The second title
  // stops after the style. The legends use three forms, the oldest with neither item count nor
  // place. The last line announces two items but has the fields of one, so it is refused.
  Write(work, {
                  "Title=\"北部, 地区\\n土地利用\",-20,700,0,128,ＭＳ ゴシック,255,16777215,30,40,230,90,1,0,1",
                  "Title=短い,-20,700,0,128,ＭＳ ゴシック,0,16777215",
                  "Legend2=\"凡例\"," + style + "," + style + ",1,道路,1,255,3,0,0,300,100,400,200,0",
                  "Legend1=old," + style + "," + style + ",1,田,2,65280,8,10,20,110,120",
                  "Legend=oldest," + style + "," + style + ",川,1,16711680,1",
                  "Legend2=bad," + style + "," + style + ",2,道路,1,255,3,0,0,300,100,400,200,0",
              });
  CKivDoc* doc = app_->Document();
  // A refused line does not fail the reading: the result is still success, and the lines around it
  // make their windows.
  ASSERT_EQ(doc->ReadWorkFile(work.string()), kResultSuccess);
  FurnitureRegistry& furniture = doc->Furniture();
  ASSERT_EQ(furniture.titleWindows.size(), 2u);
  ASSERT_EQ(furniture.legendWindows.size(), 3u) << "the refused line makes none";
  // The refused line is reported with its line number.
  ASSERT_EQ(ui.Texts().size(), 1u);
  EXPECT_NE(ui.Texts()[0].find("6 行目"), std::string::npos) << ui.Texts()[0];

  auto* first = qobject_cast<CTitleDlg*>(furniture.titleWindows[0]);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->Text(), "北部, 地区\r\n土地利用");
  EXPECT_EQ(first->Style().textColor, 255u);
  // The last fields of the title line are 30,40,230,90,1,0,1: the place, then fixed, frame and
  // visible.
  EXPECT_TRUE(first->IsFixed());
  EXPECT_FALSE(first->HasFrame());
  EXPECT_TRUE(first->isVisible());
  EXPECT_EQ(InMain(first), QPoint(30, 40));
  auto* second = qobject_cast<CTitleDlg*>(furniture.titleWindows[1]);
  EXPECT_TRUE(second->HasFrame()) << "missing trailing fields keep the defaults";
  EXPECT_FALSE(second->IsFixed());

  auto* road = qobject_cast<CLegendDlg*>(furniture.legendWindows[0]);
  ASSERT_NE(road, nullptr);
  EXPECT_FALSE(road->isVisible()) << "visibility 0";
  EXPECT_EQ(InMain(road), QPoint(300, 100));
  auto* old = qobject_cast<CLegendDlg*>(furniture.legendWindows[1]);
  ASSERT_EQ(old->Items().size(), 1u);
  EXPECT_EQ(old->Items()[0].borderStyle, 2);
  EXPECT_TRUE(old->isVisible()) << "Legend1 has no visibility";
  EXPECT_EQ(qobject_cast<CLegendDlg*>(furniture.legendWindows[2])->Items()[0].text, "川");

  // A closed title and a legend without items are not written; every legend is written in
  // the newest form.
  second->RunCommand(CTitleDlg::kCloseCommand);
  // An empty item list is enough to keep the legend out of the file, though its window has not
  // been closed.
  qobject_cast<CLegendDlg*>(furniture.legendWindows[2])->SetItems({});
  const fs::path saved = dir_.path() / "saved.wrk";
  ASSERT_EQ(doc->WriteWorkFile(saved.string()), kResultSuccess);
  const std::string text = ReadUtf8(saved);
  EXPECT_NE(text.find("Title=\"北部, 地区\\n土地利用\",-20,700,0,128,ＭＳ ゴシック,255,16777215,30,40,"), std::string::npos)
      << text;
  EXPECT_EQ(text.find("短い"), std::string::npos);
  // The name was quoted in the input and comes back bare, since it has no comma; the title above
  // keeps its quotes because it has one.
  EXPECT_NE(text.find("Legend2=凡例," + style + "," + style + ",1,道路,1,255,3,0,0,300,100,"), std::string::npos);
  EXPECT_NE(text.find("Legend2=old,"), std::string::npos);
  EXPECT_EQ(text.find("oldest"), std::string::npos);
  EXPECT_EQ(text.find("Legend1="), std::string::npos);
  EXPECT_LT(text.find("Title="), text.find("Legend2=")) << "titles before legends";

  // Read again: the windows of the first reading are gone, the file's come back.
  ASSERT_EQ(doc->ReadWorkFile(saved.string()), kResultSuccess);
  EXPECT_EQ(furniture.titleWindows.size(), 1u);
  ASSERT_EQ(furniture.legendWindows.size(), 2u);
  EXPECT_FALSE(furniture.legendWindows[0]->isVisible());
  EXPECT_EQ(InMain(furniture.legendWindows[0]), QPoint(300, 100));
}

TEST_F(TitleLegendWorkFile, ListWindowsShowHideCreateAndDelete) {
  platform::ScopedRecordingUi ui;
  const fs::path work = dir_.path() / "list.wrk";
  Write(work, {"Title=一,-20,700,0,128,ＭＳ ゴシック,0,16777215,10,10,100,40,0,1,1",
               "Title=二,-20,700,0,128,ＭＳ ゴシック,0,16777215,10,60,100,90,0,1,0"});
  CKivDoc* doc = app_->Document();
  ASSERT_EQ(doc->ReadWorkFile(work.string()), kResultSuccess);
  app_->Frame()->Router().Execute(32951);
  FurnitureRegistry& furniture = doc->Furniture();
  auto* list = qobject_cast<CLegendShowDlg*>(furniture.titleListWindow);
  ASSERT_NE(list, nullptr);
  EXPECT_TRUE(list->isVisible());
  EXPECT_EQ(list->windowTitle(), QString::fromUtf8("タイトルの作成と表示・非表示"));
  ASSERT_EQ(list->List()->count(), 2);
  EXPECT_EQ(list->List()->GetCheck(0), 1);
  EXPECT_EQ(list->List()->GetCheck(1), 0) << "hidden";
  // Checking the hidden one shows it.
  list->List()->SetCheck(1, 1);
  // The signal is sent by hand in place of a user's click, and the list window answers it by
  // showing the title.
  emit list->List()->CheckChanged();
  EXPECT_TRUE(furniture.titleWindows[1]->isVisible());
  // Hidden from its own menu: still listed, unchecked; closed: no longer listed.
  qobject_cast<CTitleDlg*>(furniture.titleWindows[0])->RunCommand(CTitleDlg::kHideCommand);
  EXPECT_EQ(list->List()->count(), 2);
  EXPECT_EQ(list->List()->GetCheck(0), 0);
  // Deleting works on the current row, so the row is chosen first.
  list->List()->setCurrentRow(1);
  list->OnDelete();
  EXPECT_EQ(list->List()->count(), 1);
  // The deleted title keeps its entry in titleWindows and loses only its window, so the indexes of
  // the other titles do not shift.
  EXPECT_FALSE(furniture.titleWindows[1]->HasWindow());
  // The same command again shows the same window.
  list->hide();
  app_->Frame()->Router().Execute(32951);
  EXPECT_EQ(furniture.titleListWindow, list);
  EXPECT_TRUE(list->isVisible());

  app_->Frame()->Router().Execute(32961);
  auto* legends = qobject_cast<CLegendShowDlg*>(furniture.legendListWindow);
  ASSERT_NE(legends, nullptr);
  EXPECT_EQ(legends->ListMode(), CLegendShowDlg::kLegendMode);
  // The work file had no legend lines, so the second list is empty; it has its own pointer in the
  // registry beside the title list.
  EXPECT_EQ(legends->List()->count(), 0);
}

}  // namespace
