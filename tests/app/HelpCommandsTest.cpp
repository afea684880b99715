#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QPaintEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QThread>
#include <QTimer>

#include <filesystem>
#include <fstream>

#include "app/CKivApp.h"
#include "app/CMainFrame.h"
#include "app/CommandTable.h"
#include "app/commands/HelpCommands.h"
#include "common/PathUtil.h"
#include "platform/DesktopOpener.h"
#include "platform/Settings.h"
#include "platform/UiServices.h"
#include "tests/support/TestSupport.h"

namespace {

using platform::Settings;

class HelpCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = Settings::Instance().FilePath();
    // The settings file is switched before the program is created, so that its start already works
    // with the temporary one. TearDown switches back only after the program is gone.
    Settings::UseFile(dir_ / "VandrelokDesk.ini");
    app_ = std::make_unique<CKivApp>();
    ASSERT_TRUE(app_->InitInstance());
  }
  void TearDown() override {
    app_->ExitInstance();
    app_.reset();
    Settings::UseFile(previous_);
  }
  CommandRouter& Router() { return app_->Frame()->Router(); }

  // Runs a command that shows a modal dialog; inspect sees the dialog before it is closed.
  template <typename Dialog, typename Inspect>
  void WithDialog(int command, Inspect inspect) {
    bool seen = false;
    // Execute does not return while the dialog is open, so the inspection is queued beforehand.
    // The zero timer fires in the dialog's own event loop, when the dialog is the active modal
    // widget.
    QTimer::singleShot(0, [&] {
      auto* dialog = dynamic_cast<Dialog*>(QApplication::activeModalWidget());
      ASSERT_NE(dialog, nullptr);
      seen = true;
      inspect(*dialog);
      dialog->accept();
    });
    EXPECT_TRUE(Router().Execute(command));
    // A command that returned without showing a dialog would leave this false, as the timer would
    // not have fired yet.
    EXPECT_TRUE(seen);
  }

  testsupport::TempDir dir_;
  std::filesystem::path previous_;
  std::unique_ptr<CKivApp> app_;
};

TEST_F(HelpCommandsTest, VersionDialogShowsTheVersionAndItsButtonOpensTheProductPage) {
  platform::ScopedRecordingOpener opener;
  WithDialog<CAboutDlg>(commands::kAppAbout, [](CAboutDlg& dialog) {
    EXPECT_EQ(dialog.windowTitle().toStdString(), "VandrelokDeskのバージョン情報");
    EXPECT_EQ(dialog.findChild<QLabel*>("1172")->text().toStdString(), "VandrelokDesk");
    EXPECT_EQ(dialog.findChild<QLabel*>("1171")->text().toStdString(),
              std::string("Version ") + CKivApp::kVersion);
    // Clicked while the dialog is open; the recorded request is checked after the command has
    // returned.
    dialog.findChild<QPushButton*>("1071")->click();
  });
  ASSERT_EQ(opener.opened().size(), 1u);
  EXPECT_EQ(opener.opened()[0], std::string("url:") + help::kProductPage);
}

TEST_F(HelpCommandsTest, TermsDialogHasFourReadOnlyBoxesUnderBoldHeadings) {
  WithDialog<CAppCopyrightDlg>(commands::kAppTerms, [](CAppCopyrightDlg& dialog) {
    EXPECT_EQ(dialog.windowTitle().toStdString(), "著作権や制限事項等について");
    for (int heading = 1171; heading <= 1174; ++heading) {
      auto* label = dialog.findChild<QLabel*>(QString::number(heading));
      // A failed ASSERT leaves only this lambda. WithDialog still accepts the dialog afterwards,
      // so the command can return.
      ASSERT_NE(label, nullptr) << heading;
      EXPECT_TRUE(label->font().bold()) << heading;
    }
    for (int box = 1121; box <= 1124; ++box) {
      auto* edit = dialog.findChild<QPlainTextEdit*>(QString::number(box));
      ASSERT_NE(edit, nullptr) << box;
      EXPECT_TRUE(edit->isReadOnly()) << box;
      EXPECT_EQ(edit->palette().color(QPalette::Base), QColor(230, 228, 224)) << box;
    }
    const std::string notes = dialog.findChild<QPlainTextEdit*>("1122")->toPlainText().toStdString();
    for (const char* heading : {"1．データの座標形式", "2．データの座標参照系（測地系）",
                                "3．CD起動時の問題", "4．表示データとメモリの関係"}) {
      EXPECT_NE(notes.find(heading), std::string::npos) << heading;
    }
    const std::string terms = dialog.findChild<QPlainTextEdit*>("1121")->toPlainText().toStdString();
    for (const char* library : {"libjpeg", "libtiff", "libpng", "zlib"}) {
      EXPECT_NE(terms.find(library), std::string::npos) << library;
    }
    EXPECT_NE(dialog.findChild<QPlainTextEdit*>("1124")->toPlainText().toStdString().find(
                  "画面解像度:\t1024 x 768以上"),
              std::string::npos);
  });
}

// An opener whose desktop cannot open anything.
class FailingOpener : public platform::DesktopOpener {
 public:
  // Installs itself for its lifetime. The destructor sets the opener to null and does not bring
  // back an earlier one, so it must not be nested inside another scoped opener that is still
  // needed.
  FailingOpener() { platform::SetDesktopOpener(this); }
  ~FailingOpener() override { platform::SetDesktopOpener(nullptr); }
  bool OpenUrl(const std::string&) override { return false; }
  bool OpenLocal(const std::filesystem::path&) override { return false; }
};

TEST_F(HelpCommandsTest, QuickManualIsEnabledOnlyWhileItsStartPageExists) {
  platform::ScopedRecordingUi ui;
  // The manual is looked for beside the program and not in the temporary folder, so this test has
  // to create and remove a real folder there.
  const std::filesystem::path folder = std::filesystem::path(GetModuleFolder()) / help::kManualFolder;
  // Fatal on purpose: the test ends here before the cleanup below exists, so a folder that was
  // already there is not deleted.
  ASSERT_FALSE(std::filesystem::exists(folder)) << "left over from an earlier run";
  {
    platform::ScopedRecordingOpener opener;
    EXPECT_FALSE(Router().Update(commands::kQuickManual).enabled());
    EXPECT_FALSE(Router().Execute(commands::kQuickManual)) << "a disabled command does not run";
    EXPECT_TRUE(opener.opened().empty());
  }

  std::filesystem::create_directories(folder);
  // The destructor removes the folder even when an ASSERT further down leaves the test early.
  struct Remove {
    std::filesystem::path path;
    ~Remove() { std::filesystem::remove_all(path); }
  } remove{folder};
  // The temporary stream is closed at the end of the statement, so the page exists when the
  // command's state is asked for next.
  std::ofstream(folder / help::kManualStartPage) << "<html></html>";
  {
    platform::ScopedRecordingOpener opener;
    EXPECT_TRUE(Router().Update(commands::kQuickManual).enabled());
    EXPECT_TRUE(Router().Execute(commands::kQuickManual));
    ASSERT_EQ(opener.opened().size(), 1u);
    EXPECT_EQ(opener.opened()[0], "local:" + (folder / help::kManualStartPage).string());
    EXPECT_TRUE(ui.Texts().empty());
  }
  // A desktop that cannot open it: the program says so in its own words.
  FailingOpener failing;
  // The command still counts as executed when the desktop refuses the page; the failure shows only
  // in the message.
  EXPECT_TRUE(Router().Execute(commands::kQuickManual));
  EXPECT_EQ(ui.Texts(), std::vector<std::string>{"ヘルプがありません。"});
}

TEST_F(HelpCommandsTest, WebPagesOpenThroughTheOpener) {
  platform::ScopedRecordingOpener opener;
  EXPECT_TRUE(Router().Execute(commands::kUserGuide));
  EXPECT_TRUE(Router().Execute(commands::kSurveyProcedures));
  ASSERT_EQ(opener.opened().size(), 2u);
  EXPECT_EQ(opener.opened()[0], std::string("url:") + help::kUserGuidePage);
  EXPECT_EQ(opener.opened()[1], std::string("url:") + help::kSurveyProceduresPage);
}

TEST_F(HelpCommandsTest, SplashIsShownOnlyWhenAllowedAndClosesOnAKeyOrItsTimer) {
  QWidget* frame = app_->MainWindow();
  CSplashWnd::ShowSplashScreen(frame);
  EXPECT_EQ(CSplashWnd::Current(), nullptr) << "tests and embedded starts show none";

  // The switch is on just for the call. Turning it off afterwards does not close a splash that is
  // already showing, as the next check proves.
  CSplashWnd::EnableSplashScreen(true);
  CSplashWnd::ShowSplashScreen(frame);
  CSplashWnd::EnableSplashScreen(false);
  ASSERT_NE(CSplashWnd::Current(), nullptr);
  EXPECT_EQ(CSplashWnd::Current()->size(), QSize(CSplashWnd::kWidth, CSplashWnd::kHeight));
  QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
  // The key goes to the frame and not to the splash, so the splash must react to input that its
  // frame receives.
  QApplication::sendEvent(frame, &press);
  EXPECT_EQ(CSplashWnd::Current(), nullptr) << "the key closed it";

  // Left alone, its timer closes it.
  CSplashWnd::EnableSplashScreen(true);
  CSplashWnd::ShowSplashScreen(frame);
  CSplashWnd::EnableSplashScreen(false);
  ASSERT_NE(CSplashWnd::Current(), nullptr);
  QElapsedTimer waited;
  waited.start();
  // Events have to be processed for the timer to fire. The limit of 5000 ms turns a splash that
  // never closes into a failed check instead of a hang.
  while (CSplashWnd::Current() != nullptr && waited.elapsed() < 5000) {
    QApplication::processEvents(QEventLoop::AllEvents, 10);
    QThread::msleep(5);
  }
  EXPECT_EQ(CSplashWnd::Current(), nullptr);
}

TEST_F(HelpCommandsTest, SplashOfTheStartWaitsForTheFirstPaintOfTheMap) {
  QWidget* frame = app_->MainWindow();
  QWidget map;
  map.resize(200, 100);
  // The map widget is never shown, so Qt sends it no paint events; the only ones it gets are those
  // sent by hand.
  CSplashWnd::ShowSplashScreenAfterFirstPaint(frame, &map);
  QPaintEvent mapPaint(map.rect());
  QApplication::sendEvent(&map, &mapPaint);
  QApplication::processEvents();
  EXPECT_EQ(CSplashWnd::Current(), nullptr) << "not allowed: nothing waits";

  QWidget later;
  later.resize(200, 100);
  CSplashWnd::EnableSplashScreen(true);
  CSplashWnd::ShowSplashScreenAfterFirstPaint(frame, &later);
  QApplication::processEvents();
  EXPECT_EQ(CSplashWnd::Current(), nullptr) << "before the map painted";
  QPaintEvent paint(later.rect());
  // sendEvent delivers the paint before it returns, so the check after it sees the state before
  // the event loop has run again. The processEvents that follows lets the postponed showing
  // happen.
  QApplication::sendEvent(&later, &paint);
  EXPECT_EQ(CSplashWnd::Current(), nullptr) << "shown after the paint, not inside it";
  QApplication::processEvents();
  CSplashWnd::EnableSplashScreen(false);
  ASSERT_NE(CSplashWnd::Current(), nullptr);
  EXPECT_EQ(CSplashWnd::Current()->size(), QSize(CSplashWnd::kWidth, CSplashWnd::kHeight));

  // Only the first paint shows it: a closed splash does not come back with the next one.
  QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
  QApplication::sendEvent(frame, &press);
  ASSERT_EQ(CSplashWnd::Current(), nullptr);
  // Allowed again, so that the switch cannot be the reason why the second paint brings no splash.
  CSplashWnd::EnableSplashScreen(true);
  QApplication::sendEvent(&later, &paint);
  QApplication::processEvents();
  CSplashWnd::EnableSplashScreen(false);
  EXPECT_EQ(CSplashWnd::Current(), nullptr);
}

}  // namespace
