// Closing the main window ends the program after its save questions, whatever floating
// windows (the layer panel, legends, measurement windows) are still on the screen.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCloseEvent>
#include <QWindow>
#include <QTimer>
#include <QWidget>

#include "app/document/CKivDoc.h"
#include "app/CMainFrame.h"
#include "platform/TextCodec.h"
#include "tests/support/TestSupport.h"
#include "tests/app/StartedAppTest.h"

namespace {

constexpr int kShowLayerPanelCommand = 32841;
// Long enough for any start; the program is expected to end long before.
constexpr int kGiveUpMs = 15000;

class MainWindowClose : public StartedAppTest {};

TEST_F(MainWindowClose, EndsTheProgramWithFloatingWindowsOpen) {
  Start();
  CMainFrame* frame = app_->Frame();
  frame->show();
  ASSERT_TRUE(frame->Router().Execute(kShowLayerPanelCommand));
  QApplication::processEvents();
  int floating = 0;
  for (QWidget* w : QApplication::topLevelWidgets()) floating += w != frame && w->isVisible() ? 1 : 0;
  ASSERT_GT(floating, 0) << "the layer panel is a window of its own";

  bool gaveUp = false;
  QTimer::singleShot(0, frame, [frame] { frame->close(); });
  QTimer giveUp;
  giveUp.setSingleShot(true);
  QObject::connect(&giveUp, &QTimer::timeout, [&gaveUp] {
    gaveUp = true;
    QApplication::exit(1);
  });
  giveUp.start(kGiveUpMs);
  const int result = QApplication::exec();
  EXPECT_FALSE(gaveUp) << "the event loop ran on after the main window closed";
  EXPECT_EQ(result, 0);
}

// The window system's close (the title bar's button) with the windows a work file brings
// back: a title, a legend, the north arrow and the layer panel.
TEST_F(MainWindowClose, TheWindowSystemsCloseEndsTheProgramWithWorkFileWindows) {
  Start();
  CMainFrame* frame = app_->Frame();
  frame->show();
  const std::string lines =
      "Title=\"題名\",-20,700,0,128,ＭＳ ゴシック,0,16777215,10,10,200,40,0,1,1\r\n"
      "Legend2=\"凡例\",-12,400,0,128,ＭＳ ゴシック,0,16777215,-12,400,0,128,ＭＳ ゴシック,0,16777215,1,"
      "\"道路\",2,255,1,0,0,300,10,400,90,1\r\n"
      "Azimuth=0,100,0,16777215,500,10,560,70\r\n"
      "LayerWnd=1,600,60,800,400\r\n";
  const std::string work = (dir_ / "w.wrk").string();
  testsupport::WriteFileBytes(work, platform::Cp932FromUtf8(lines));
  ASSERT_EQ(app_->Document()->ReadWorkFile(work), kResultSuccess);
  QApplication::processEvents();
  int floating = 0;
  for (QWidget* w : QApplication::topLevelWidgets()) floating += w != frame && w->isVisible() ? 1 : 0;
  ASSERT_GE(floating, 4);

  bool gaveUp = false;
  QTimer::singleShot(0, frame, [frame] {
    // As the window system delivers it: to the window, not to the widget.
    QCloseEvent close;
    QCoreApplication::sendEvent(frame->windowHandle(), &close);
  });
  QTimer giveUp;
  giveUp.setSingleShot(true);
  QObject::connect(&giveUp, &QTimer::timeout, [&gaveUp] {
    gaveUp = true;
    QApplication::exit(1);
  });
  giveUp.start(kGiveUpMs);
  const int result = QApplication::exec();
  EXPECT_FALSE(gaveUp) << "the event loop ran on after the main window closed";
  EXPECT_EQ(result, 0);
}

}  // namespace
