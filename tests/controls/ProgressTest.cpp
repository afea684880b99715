/*
 * Checks that the progress dialogs repaint during a long loop, pass on cancel requests and give
 * the owner window back. The test loop runs no event loop of its own, so paints and the queued
 * button press can be handled only inside the dialog's own calls. Create disables the owner;
 * DestroyWindow or the destructor enables it again, but only if the dialog had disabled it. A
 * cancel request is a flag that stays set until IsCancelled reads and clears it.
 */
#include <gtest/gtest.h>

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMainWindow>
#include <QProgressBar>
#include <QPushButton>

#include <chrono>
#include <memory>

#include "draw/controls/ui/CProgressDlg.h"
#include "tests/controls/ControlTestHost.h"

namespace {

// Counts the paints of a widget.
class PaintCounter : public QObject {
 public:
  // The filter sees the widget's events before the widget does, so paints are counted without
  // subclassing the bar.
  explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
  int paints = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    // Returning false passes the event on. With true the bar would never be painted.
    return false;
  }
};

TEST(CProgressDlg, ALongLoopRepaintsAndStopsAtTheNextStepAfterCancel) {
  constexpr int kSteps = 10000;
  // The index counts from 0, so this is the 6790th step, the number expected in the text and in
  // the bar.
  constexpr int kCancelAt = 6789;
  QMainWindow main;
  main.show();
  CProgressDlg progress;
  ASSERT_TRUE(progress.Create(&main));
  EXPECT_FALSE(main.isEnabled()) << "the owner is disabled while the dialog exists";
  EXPECT_TRUE(progress.Window()->isEnabled()) << "the dialog itself stays usable";
  EXPECT_TRUE(progress.Window()->isVisible());
  progress.SetTitle("陰影計算");
  progress.SetRange(0, kSteps);
  QProgressBar* bar = progress.Bar();
  ASSERT_NE(bar, nullptr);
  PaintCounter counter(bar);

  const auto start = std::chrono::steady_clock::now();
  int done = 0;
  int paintsAtHalf = 0;
  for (int i = 0; i < kSteps; ++i) {
    ++done;  // the work of step i
    if (i == kCancelAt) {
      // The user presses cancel while step i runs: the press waits in the event queue.
      QMetaObject::invokeMethod(progress.CancelButton(), "click", Qt::QueuedConnection);
    }
    char text[64];
    std::snprintf(text, sizeof text, "陰影計算中   %d / %d", i + 1, kSteps);
    progress.SetText(text);
    progress.SetPos(i + 1);
    if (i == kSteps / 2) paintsAtHalf = counter.paints;
    if (progress.IsCancelled()) break;
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_EQ(done, kCancelAt + 1) << "the step that saw the cancel was the last";
  EXPECT_EQ(bar->value(), kCancelAt + 1);
  EXPECT_GT(paintsAtHalf, 1) << "the bar repainted while the loop ran";
  EXPECT_GT(counter.paints, paintsAtHalf);
  EXPECT_EQ(progress.Window()->findChild<QLabel*>("1362")->text().toStdString(),
            "陰影計算中   6790 / 10000");
  EXPECT_EQ(progress.Window()->windowTitle().toStdString(), "陰影計算");
  EXPECT_FALSE(progress.IsCancelled()) << "reading the request cleared it";
  // Ten seconds for 6790 steps allows about 1.5 ms a step, so an update must not cost much more
  // than that on average.
  EXPECT_LT(seconds, 10.0);

  progress.DestroyWindow();
  EXPECT_EQ(progress.Window(), nullptr);
  EXPECT_TRUE(main.isEnabled());
}

TEST(CProgressDlg, CancelRequestsAreKeptUntilReadAndNeverCloseTheDialog) {
  QMainWindow main;
  main.show();
  CProgressDlg progress;
  ASSERT_TRUE(progress.Create(&main));
  QPushButton* cancel = progress.CancelButton();
  ASSERT_NE(cancel, nullptr);
  EXPECT_EQ(cancel->text().toStdString(), "ｷｬﾝｾﾙ");
  cancel->click();
  cancel->click();
  EXPECT_TRUE(progress.IsCancelled());
  EXPECT_FALSE(progress.IsCancelled()) << "two presses are one request";

  // Esc and the close box only set the request.
  QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  // sendEvent delivers the key at once, so the event may live on the stack and the request can be
  // read straight afterwards.
  QApplication::sendEvent(progress.Window(), &escape);
  EXPECT_TRUE(progress.Window()->isVisible());
  EXPECT_TRUE(progress.IsCancelled());
  // The window must refuse the close event: it stays visible and the loop learns of the wish
  // through IsCancelled.
  progress.Window()->close();
  EXPECT_TRUE(progress.Window()->isVisible());
  EXPECT_TRUE(progress.IsCancelled());
}

TEST(CProgressDlg, TheOwnerIsEnabledAgainHoweverTheDialogEnds) {
  QMainWindow main;
  main.show();
  {
    auto progress = std::make_unique<CProgressDlg2>();
    ASSERT_TRUE(progress->Create(main.centralWidget() != nullptr ? main.centralWidget() : &main));
    EXPECT_EQ(progress->Owner(), &main) << "the owner is the top-level window";
    EXPECT_FALSE(main.isEnabled());
    progress.reset();  // deleted without DestroyWindow
    EXPECT_TRUE(main.isEnabled());
  }
  {
    // This dialog is not destroyed explicitly either. Leaving the block runs its destructor, which
    // must enable the owner.
    CMessageDlg message;
    ASSERT_TRUE(message.Create(&main));
    message.SetText("印刷イメージの作成中");
    EXPECT_EQ(message.Window()->findChild<QLabel*>("1362")->text().toStdString(),
              "印刷イメージの作成中");
    EXPECT_FALSE(main.isEnabled());
  }
  EXPECT_TRUE(main.isEnabled());

  // An owner that was disabled before stays disabled.
  main.setEnabled(false);
  {
    CProgressDlg progress;
    ASSERT_TRUE(progress.Create(&main));
    // The dialog remembers whether it disabled the owner itself. Here it did not, so DestroyWindow
    // must not enable it.
    EXPECT_FALSE(progress.OwnerDisabled());
    progress.DestroyWindow();
  }
  EXPECT_FALSE(main.isEnabled());
  main.setEnabled(true);

  // Without a window every update does nothing, and cancel still answers.
  CProgressDlg idle;
  idle.SetRange(0, 5);
  idle.SetPos(3);
  idle.SetText("x");
  EXPECT_FALSE(idle.IsCancelled());
  EXPECT_EQ(idle.RangeHigh(), 5);
}

TEST(CProgressDlg2, RangeAndPosition) {
  QMainWindow main;
  main.show();
  CProgressDlg2 progress;
  // The range is set before the window exists, so Create has to apply the stored limits to the new
  // bar.
  progress.SetRange(10, 20);
  ASSERT_TRUE(progress.Create(&main));
  QProgressBar* bar = progress.Bar();
  EXPECT_EQ(bar->minimum(), 10);
  EXPECT_EQ(bar->maximum(), 20);
  EXPECT_EQ(bar->value(), 10) << "the bar starts at the low end";
  EXPECT_EQ(progress.Step(), 1);
  progress.SetPos(15);
  EXPECT_EQ(bar->value(), 15);
  EXPECT_EQ(progress.Window()->findChild<QPushButton*>("2"), nullptr) << "no cancel button";
}

}  // namespace
