/*
 * Tests tips first as plain arithmetic on rectangles and text, then as real windows over a parent
 * view. The window tests share a fixture that shows and activates the view, because both the focus
 * checks and the screen bounds depend on it. A tip window needs Create before ShowAt has an
 * effect; after that, ShowAt sets text and place together. Expected sizes are computed from the
 * tip's own font, so they hold for whichever font is installed.
 */
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QMouseEvent>
#include <QWidget>

#include <string>

#include "draw/controls/TipLayout.h"
#include "draw/controls/ui/CTipWnd.h"
#include "tests/controls/ControlTestHost.h"

namespace {

// Counts the moves and resizes of a window.
class GeometryCounter : public QObject {
 public:
  explicit GeometryCounter(QWidget* widget) { widget->installEventFilter(this); }
  int changes = 0;

 protected:
  // Returning false passes the event on, so the watched window behaves as it would without the
  // counter.
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Move || event->type() == QEvent::Resize) ++changes;
    return false;
  }
};

TEST(TipLayout, RectanglesAndBounds) {
  // For a 50 by 14 text the tip is 56 by 20, 6 pixels more each way. Its left edge is 4 right of
  // the cursor (104) and its bottom edge 4 above it (96).
  EXPECT_EQ(TipRectAbove(POINT{100, 100}, 50, 14), (RECT{104, 76, 160, 96}));
  // Here the tip starts 16 right of the cursor and level with it, and is 10 larger each way: 50 by
  // 70 becomes 60 by 80.
  EXPECT_EQ(TipRectBelow(POINT{100, 100}, 50, 70), (RECT{116, 100, 176, 180}));
  struct Case {
    RECT tip;
    RECT bounds;
    RECT expected;
    const char* note;
  } const cases[] = {
      {{104, 76, 160, 96}, {0, 0, 400, 300}, {104, 76, 160, 96}, "inside: unchanged"},
      {{104, -6, 160, 14}, {0, 20, 400, 300}, {104, 20, 160, 40}, "above the top: moved down"},
      {{380, 76, 436, 96}, {0, 0, 400, 300}, {344, 76, 400, 96}, "past the right: moved left"},
      {{380, -6, 436, 14}, {0, 0, 400, 300}, {344, 0, 400, 20}, "both"},
      {{104, 290, 160, 310}, {0, 0, 400, 300}, {104, 290, 160, 310}, "the bottom is not kept"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.note);
    // KeepTipInside changes its argument, so it gets a copy. It shifts without resizing: a right
    // edge of 436 is 36 past 400, so the left edge goes from 380 to 344.
    RECT r = c.tip;
    KeepTipInside(r, c.bounds);
    EXPECT_EQ(r, c.expected);
  }
  EXPECT_EQ(TipLines("a\nbb\r\nccc").size(), 3u);
  EXPECT_EQ(TipLines("距離, 面積").size(), 1u) << "commas do not break lines";
  EXPECT_TRUE(TipLines("").empty());
}

class TipFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    view_.setGeometry(100, 100, 400, 300);
    view_.show();
    view_.activateWindow();
    view_.setFocus();
    QApplication::processEvents();
    // A fatal failure in SetUp keeps the test body from running, so no focus check starts from a
    // view that is not active.
    ASSERT_EQ(QApplication::activeWindow(), &view_);
  }
  // The view's client area in screen coordinates, the same system as the cursor points passed to
  // ShowAt.
  QRect Bounds() const { return QRect(view_.mapToGlobal(QPoint(0, 0)), view_.size()); }

  QWidget view_;
};

TEST_F(TipFixture, TipsNeverTakeTheFocus) {
  CTipWnd tip;
  CTipWnd2 profile;
  ASSERT_TRUE(tip.Create(&view_));
  ASSERT_TRUE(profile.Create(&view_));
  const QPoint cursor = Bounds().center();
  for (int i = 0; i < 5; ++i) {
    tip.ShowAt(cursor + QPoint(i, i), Bounds(), "距離 " + std::to_string(100 + i) + " m");
    profile.ShowAt(cursor + QPoint(i, i), Bounds(), "平面距離    10m\n標高        5m");
    // Lets a pending change of the active window arrive in each round, before the focus is checked
    // below.
    QApplication::processEvents();
  }
  EXPECT_TRUE(tip.Window()->isVisible());
  EXPECT_TRUE(profile.Window()->isVisible());
  EXPECT_EQ(QApplication::activeWindow(), &view_) << "the view stays the active window";
  EXPECT_TRUE(view_.hasFocus());
  EXPECT_FALSE(tip.Window()->hasFocus());
  EXPECT_EQ(tip.Window()->focusPolicy(), Qt::NoFocus);
  EXPECT_TRUE(tip.Window()->testAttribute(Qt::WA_ShowWithoutActivating));
  HideTipWindow(&tip);
  HideTipWindow(&profile);
  EXPECT_FALSE(tip.Window()->isVisible());
  EXPECT_EQ(QApplication::activeWindow(), &view_);
}

TEST_F(TipFixture, OneLineTipsSizeAndPlaceThemselves) {
  CTipWnd tip(12);
  tip.ShowAt(QPoint(200, 200), Bounds(), "x");  // before Create: ignored
  EXPECT_EQ(tip.Window(), nullptr);
  ASSERT_TRUE(tip.Create(&view_));
  EXPECT_EQ(tip.Font().pixelSize(), 12);
  EXPECT_TRUE(tip.Font().bold());
  EXPECT_EQ(CTipWnd().Font().pixelSize(), 16);

  const std::string text = "スナップ：頂点";
  const QFontMetrics metrics(tip.Font());
  const int w = metrics.horizontalAdvance(QString::fromStdString(text));
  const int h = metrics.height();
  const QPoint p(250, 250);
  tip.ShowAt(p, Bounds(), text);
  // A QRect built from two points includes both corners, so this one is w + 6 by h + 6, as
  // TipRectAbove gives.
  EXPECT_EQ(tip.Window()->geometry(), QRect(QPoint(p.x() + 4, p.y() - h - 10), QPoint(p.x() + w + 9, p.y() - 5)));
  EXPECT_EQ(tip.Text(), text);

  // Near the top edge the tip moves down to it; near the right edge, left to it.
  tip.ShowAt(QPoint(250, Bounds().top() + 2), Bounds(), text);
  // Unmoved, the tip would start h + 8 pixels above the edge: 2 below it, less h + 10.
  EXPECT_EQ(tip.Window()->geometry().top(), Bounds().top());
  tip.ShowAt(QPoint(Bounds().right() - 2, 250), Bounds(), text);
  EXPECT_EQ(tip.Window()->geometry().right(), Bounds().right());

  // The same text at the same place neither moves nor resizes the window.
  QApplication::processEvents();
  // Installed only after the events of the earlier calls have been handled, so that they are not
  // counted.
  GeometryCounter counter(tip.Window());
  tip.ShowAt(QPoint(Bounds().right() - 2, 250), Bounds(), text);
  QApplication::processEvents();
  EXPECT_EQ(counter.changes, 0);

  // An empty text is ignored; hiding keeps the text.
  tip.ShowAt(p, Bounds(), "");
  EXPECT_EQ(tip.Text(), text);
  HideTipWindow(&tip);
  EXPECT_EQ(tip.Text(), text);

  // The mouse on the tip hides it.
  tip.ShowAt(p, Bounds(), text);
  ASSERT_TRUE(tip.Window()->isVisible());
  QMouseEvent move(QEvent::MouseMove, QPointF(3, 3), QPointF(tip.Window()->mapToGlobal(QPoint(3, 3))),
                   Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  // sendEvent delivers the event before it returns, so the result can be checked at once.
  QApplication::sendEvent(tip.Window(), &move);
  EXPECT_FALSE(tip.Window()->isVisible());
}

TEST_F(TipFixture, MultiLineTipsHangBelowTheCursor) {
  CTipWnd2 tip;
  ASSERT_TRUE(tip.Create(&view_));
  const std::string text = "平面距離    1.2km\n標高        35.0m\n累積標高(+)     12m\n累積標高(-)      3m\n以上";
  const QFontMetrics metrics(tip.Font());
  int w = 0;
  for (const std::string& line : TipLines(text)) {
    // The widest line sets the width of the whole tip.
    w = std::max(w, metrics.horizontalAdvance(QString::fromStdString(line)));
  }
  const QPoint p(150, 150);
  tip.ShowAt(p, std::nullopt, text);
  const QRect r = tip.Window()->geometry();
  EXPECT_EQ(r.height(), 5 * metrics.height() + 10) << "five lines plus 10 pixels";
  EXPECT_EQ(r.width(), w + 10);
  EXPECT_EQ(r.topLeft(), QPoint(p.x() + 16, p.y()));

  // Without bounds the tip is not moved; with them it keeps inside at the right.
  tip.ShowAt(QPoint(Bounds().right() - 5, 150), std::nullopt, text);
  // The tip starts 16 right of a cursor that is 5 inside the edge, so even its left side is 11
  // pixels past it, whatever the text width.
  EXPECT_GT(tip.Window()->geometry().right(), Bounds().right());
  tip.ShowAt(QPoint(Bounds().right() - 5, 150), Bounds(), text);
  EXPECT_EQ(tip.Window()->geometry().right(), Bounds().right());
}

}  // namespace
