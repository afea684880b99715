// Closing the main window ends the program after its save questions, whatever floating
// windows (the layer panel, legends, measurement windows) are still on the screen.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include "app/CMainFrame.h"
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

}  // namespace
