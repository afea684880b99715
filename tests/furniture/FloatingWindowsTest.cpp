/*
 * Opens real Qt windows that belong to a main window and checks their painting, hit tests and
 * sizing, then how the registry finds, moves, places and closes them. The test window draws a
 * simple picture and records the calls made to it, so the tests can see what the registry did.
 * Windows are created under the fixture's owner and then entered in the registry's lists or
 * members, from which its methods work. A QApplication must exist before the fixture runs, since
 * widgets cannot be created without one.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QMainWindow>
#include <QScreen>

#include <memory>

#include "furniture/ui/CFloatingWnd.h"
#include "furniture/ui/FurnitureRegistry.h"

namespace {

// A floating window whose layout paints a picture of a given size: a red square in the
// top-left quarter on white.
class TestWindow : public CFloatingWnd {
 public:
  // size is the size of the picture, which becomes the window's natural size once CreateWindow has
  // laid it out.
  TestWindow(FloatingKind kind, QSize size, bool keepsAspect = false)
      : CFloatingWnd(kind), size_(size), keepsAspect_(keepsAspect) {}
  void Layout() override {
    QImage picture(size_, QImage::Format_RGB32);
    picture.fill(Qt::white);
    // The halves are whole-number halves: a 100 x 50 picture is red for x 0 to 49 and y 0 to 24,
    // so (49, 24) is the last red pixel.
    for (int y = 0; y < size_.height() / 2; ++y) {
      for (int x = 0; x < size_.width() / 2; ++x) picture.setPixel(x, y, qRgb(255, 0, 0));
    }
    SetPicture(picture);
  }
  bool KeepsAspect() const override { return keepsAspect_; }
  bool IsLeaderOn() const override { return leaderOn; }
  // Counts switches in both directions, so a window that must be left alone can be checked for 0.
  // movedWhileOff is set by the first switch-off and is not cleared; the position itself is not
  // looked at here.
  void SetLeaderOn(bool on) override {
    leaderOn = on;
    ++leaderSwitches;
    if (!on) movedWhileOff = true;
  }
  void InvalidateLeader() override {
    ++invalidations;
    ++totalInvalidations;
  }
  // Shared by all test windows so that the count can still be read after a window has been
  // deleted. It is not reset between tests, so a test compares it with a value taken beforehand.
  static inline int totalInvalidations = 0;
  bool Relayout() override {
    ++relayouts;
    return true;
  }

  bool leaderOn = true;
  int leaderSwitches = 0;
  bool movedWhileOff = false;
  int invalidations = 0;
  int relayouts = 0;

 private:
  QSize size_;
  bool keepsAspect_;
};

class FloatingWindows : public ::testing::Test {
 protected:
  void SetUp() override {
    owner_ = std::make_unique<QMainWindow>();
    owner_->setGeometry(100, 100, 400, 300);
    owner_->show();
    QApplication::processEvents();
  }
  // The owner deletes its child widgets when it goes, and the floating windows are among them. The
  // registry is released first so that it is not left holding pointers to deleted windows.
  void TearDown() override {
    registry_.reset();
    owner_.reset();
  }

  // A shown window of kind at the screen position, registered nowhere yet.
  TestWindow* Make(FloatingKind kind, QPoint at, QSize size = {100, 50}) {
    // CreateWindow makes the owner its parent, so Qt deletes the window with the owner if nothing
    // has deleted it earlier.
    auto* w = new TestWindow(kind, size);
    // An ASSERT macro cannot be used here, because it returns without a value and this function
    // returns a pointer.
    EXPECT_TRUE(w->CreateWindow(owner_.get()));
    w->move(at);
    w->show();
    // Lets the pending show and move events be handled before a test reads the position.
    QApplication::processEvents();
    return w;
  }

  std::unique_ptr<QMainWindow> owner_;
  std::unique_ptr<FurnitureRegistry> registry_ = std::make_unique<FurnitureRegistry>();
};

TEST_F(FloatingWindows, CreatedHiddenAsToolWindowsOfTheOwnerWithTheirNaturalSize) {
  auto* w = new TestWindow(FloatingKind::kLegend, {120, 80});
  registry_->legendWindows.push_back(w);
  EXPECT_FALSE(w->HasWindow());
  // Without an owner no window is created, but the object stays usable and the next call succeeds.
  EXPECT_FALSE(w->CreateWindow(nullptr));
  ASSERT_TRUE(w->CreateWindow(owner_.get()));
  EXPECT_TRUE(w->HasWindow());
  EXPECT_FALSE(w->isVisible());
  // A parent would normally place the widget inside itself; the Qt::Tool flag keeps it a window of
  // its own that still belongs to the owner.
  EXPECT_TRUE(w->isWindow());
  EXPECT_EQ(w->parentWidget(), owner_.get());
  EXPECT_TRUE(w->windowFlags().testFlag(Qt::Tool));
  EXPECT_TRUE(w->windowFlags().testFlag(Qt::FramelessWindowHint));
  EXPECT_TRUE(w->IsLaidOut());
  EXPECT_EQ(w->NaturalSize(), QSize(120, 80));
  EXPECT_EQ(w->size(), QSize(120, 80));
  EXPECT_EQ(IsWindowShown(w), 0);
  w->show();
  EXPECT_EQ(IsWindowShown(w), 1);
  // This ends the window but not the object, so w may still be asked afterwards.
  w->DestroyWindow();
  EXPECT_EQ(IsWindowShown(w), 0);
  EXPECT_EQ(IsWindowShown(nullptr), 0);
}

TEST_F(FloatingWindows, PaintCopiesThePictureOrStretchesIt) {
  TestWindow* w = Make(FloatingKind::kLegend, {200, 200}, {100, 50});
  registry_->legendWindows.push_back(w);
  QImage natural(w->size(), QImage::Format_RGB32);
  w->render(&natural);
  // At natural size the picture is copied pixel for pixel, so the two samples can lie directly on
  // either side of the red corner.
  EXPECT_EQ(natural.pixel(49, 24), qRgb(255, 0, 0));
  EXPECT_EQ(natural.pixel(50, 25), qRgb(255, 255, 255));
  w->resize(200, 100);
  QImage stretched(w->size(), QImage::Format_RGB32);
  w->render(&stretched);
  // Doubling moves the corner of the square to (100, 50). The samples stay 10 and 5 pixels away
  // from it, where blending along the edge cannot change their colour.
  EXPECT_EQ(stretched.pixel(90, 45), qRgb(255, 0, 0));     // inside the doubled square
  EXPECT_EQ(stretched.pixel(110, 55), qRgb(255, 255, 255));
}

TEST_F(FloatingWindows, HitTestAndUserResizeOfALegend) {
  TestWindow* w = Make(FloatingKind::kLegend, {200, 200}, {100, 50});
  registry_->legendWindows.push_back(w);
  // HitTest takes screen coordinates, so the points are counted from the window's place on the
  // screen.
  const QPoint origin = w->mapToGlobal(QPoint(0, 0));
  EXPECT_EQ(w->HitTest(origin), kHitTopLeft);
  EXPECT_EQ(w->HitTest(origin + QPoint(50, 25)), kHitCaption);
  EXPECT_EQ(w->HitTest(origin + QPoint(99, 49)), kHitBottomRight);
  // The window keeps the answer of its latest hit test.
  EXPECT_EQ(w->LastHit(), kHitBottomRight);

  // Below the minimum of 40 x 40 the size stops at it; the top-left corner stays when the
  // bottom-right corner is dragged.
  EXPECT_EQ(w->TrackedGeometry(QRect(200, 200, 10, 10), kHitBottomRight), QRect(200, 200, 40, 40));
  // Dragging the top-left corner keeps the bottom-right corner.
  EXPECT_EQ(w->TrackedGeometry(QRect(150, 150, 150, 100), kHitTopLeft), QRect(150, 150, 150, 100));
}

TEST_F(FloatingWindows, AspectKeepingResizeAndNaturalMaximum) {
  // The picture is twice as wide as high. Asked for 90 x 30, the width would need a height of 45,
  // more than 30, so the height decides and the width becomes 60.
  auto* title = new TestWindow(FloatingKind::kTitle, {100, 50}, true);
  registry_->titleWindows.push_back(title);
  // The window stays hidden, but it has to be created: that lays it out and gives it the natural
  // size used for the proportion and the maximum.
  ASSERT_TRUE(title->CreateWindow(owner_.get()));
  // The width decides: 80 wide gives 40 high.
  EXPECT_EQ(title->TrackedGeometry(QRect(0, 0, 80, 70), kHitBottomRight), QRect(0, 0, 80, 40));
  // The height decides when the width's height would be larger than asked.
  EXPECT_EQ(title->TrackedGeometry(QRect(0, 0, 90, 30), kHitBottomRight), QRect(0, 0, 60, 30));
  // A title grows no larger than its natural size.
  EXPECT_EQ(title->TrackedGeometry(QRect(0, 0, 300, 300), kHitBottomRight), QRect(0, 0, 100, 50));
  // The bottom-left corner keeps the right edge.
  EXPECT_EQ(title->TrackedGeometry(QRect(10, 0, 80, 70), kHitBottomLeft), QRect(10, 0, 80, 40));
}

TEST_F(FloatingWindows, FollowingTheMainWindowMovesShownWindowsInsideTheVirtualScreen) {
  // Positions are counted from the corner of the virtual screen, which need not be at (0, 0) when
  // there are several monitors.
  const QRect screen = QGuiApplication::primaryScreen()->virtualGeometry();
  TestWindow* arrow = Make(FloatingKind::kNorthArrow, screen.topLeft() + QPoint(50, 50));
  TestWindow* legend = Make(FloatingKind::kLegend, screen.topLeft() + QPoint(60, 200));
  TestWindow* hidden = Make(FloatingKind::kTitle, screen.topLeft() + QPoint(70, 70));
  TestWindow* closed = Make(FloatingKind::kTitle, screen.topLeft() + QPoint(80, 80));
  // At 100 wide its right edge starts 21 pixels inside the screen, so a move by 30 would carry it
  // 9 pixels past the edge.
  TestWindow* edge = Make(FloatingKind::kLinkMenu, QPoint(screen.right() - 120, screen.top() + 10));
  hidden->hide();
  closed->DestroyWindow();
  registry_->northArrowWindow = arrow;
  registry_->legendWindows.push_back(legend);
  registry_->titleWindows = {hidden, closed};
  registry_->linkMenuWindows.push_back(edge);
  int leaderRedraws = 0;
  // The callbacks stay in the registry and refer to local counters, so they may be called only
  // while this test body runs.
  registry_->drawAllLeaderLines = [&] { ++leaderRedraws; };
  int drawerMoves = 0;
  registry_->moveDrawerWindows = [&](int dx, int dy) {
    EXPECT_EQ(QPoint(dx, dy), QPoint(30, 20));
    ++drawerMoves;
  };

  registry_->FollowMainWindowMove(30, 20, true);
  EXPECT_EQ(arrow->pos(), screen.topLeft() + QPoint(80, 70));
  EXPECT_EQ(legend->pos(), screen.topLeft() + QPoint(90, 220));
  EXPECT_EQ(hidden->pos(), screen.topLeft() + QPoint(70, 70));  // hidden: stays
  EXPECT_EQ(closed->pos(), screen.topLeft() + QPoint(80, 80));  // no window: stays
  // Past the right edge it stops at the edge of the virtual screen.
  EXPECT_EQ(edge->frameGeometry().right(), screen.right());
  EXPECT_EQ(edge->pos().y(), screen.top() + 30);
  EXPECT_EQ(leaderRedraws, 1);
  EXPECT_EQ(drawerMoves, 1);

  // With moveDialog off only the leader lines are redrawn.
  registry_->FollowMainWindowMove(-30, -20, false);
  // Had the offset been applied, the arrow would be back at (50, 50) from the corner.
  EXPECT_EQ(arrow->pos(), screen.topLeft() + QPoint(80, 70));
  EXPECT_EQ(leaderRedraws, 2);
  EXPECT_EQ(drawerMoves, 1);
}

TEST_F(FloatingWindows, AWindowLargerThanTheVirtualScreenIsCutToIt) {
  const QRect screen = QGuiApplication::primaryScreen()->virtualGeometry();
  TestWindow* big = Make(FloatingKind::kLegend, screen.topLeft(),
                         {screen.width() + 200, 100});
  registry_->legendWindows.push_back(big);
  big->resize(screen.width() + 200, 100);
  FurnitureRegistry::MoveFloatingWindow(big, 10, 10);
  EXPECT_EQ(big->frameGeometry().left(), screen.left());
  // QRect::right() is left + width - 1, so the distance between the screen's left() and right() is
  // one less than its width.
  EXPECT_EQ(big->frameGeometry().width(), screen.width() - 1);
  // A zero offset changes nothing.
  const QRect before = big->frameGeometry();
  FurnitureRegistry::MoveFloatingWindow(big, 0, 0);
  EXPECT_EQ(big->frameGeometry(), before);
}

TEST_F(FloatingWindows, LeaderWindowsTravelWithTheMapLeaderOffDuringTheMove) {
  TestWindow* info = Make(FloatingKind::kInfo, {100, 100});
  TestWindow* measure = Make(FloatingKind::kMeasure, {100, 200});
  // A leader that is off before the move must not be switched on by it, so the registry has to
  // restore the earlier state and not simply turn the leader on.
  measure->leaderOn = false;
  TestWindow* profile = Make(FloatingKind::kProfile, {100, 300});
  registry_->leaderWindows = {info, measure, profile};
  registry_->MoveLeaderWindowsBy(5, -5);
  // The offset is added to each coordinate: 100 + 5 and 100 - 5.
  EXPECT_EQ(info->pos(), QPoint(105, 95));
  EXPECT_TRUE(info->movedWhileOff);
  EXPECT_TRUE(info->leaderOn);      // back on
  EXPECT_FALSE(measure->leaderOn);  // stays off
  EXPECT_EQ(measure->pos(), QPoint(105, 195));
  EXPECT_EQ(profile->pos(), QPoint(100, 300));  // profile windows stay
  EXPECT_EQ(profile->leaderSwitches, 0);
}

TEST_F(FloatingWindows, PointTestLookUpsAndPlacesOverTheMap) {
  TestWindow* legend = Make(FloatingKind::kLegend, {300, 300});
  TestWindow* title = Make(FloatingKind::kTitle, {500, 300});
  TestWindow* bar = Make(FloatingKind::kScaleBar, {300, 500});
  registry_->legendWindows.push_back(legend);
  registry_->titleWindows.push_back(title);
  registry_->scaleBarWindow = bar;
  QWidget tool;
  tool.setGeometry(600, 500, 50, 50);
  tool.show();
  // The registry gets a plain pointer to a widget that lives in this test body, so the entry must
  // be cleared before the body ends.
  registry_->toolWindows[FurnitureRegistry::kFindDate] = &tool;
  QWidget download;
  download.setGeometry(700, 500, 50, 50);
  download.show();
  registry_->toolWindows[FurnitureRegistry::kWebDownload] = &download;
  bool drawerHit = false;
  registry_->pointInDrawerWindows = [&](const QPoint&) { return drawerHit; };

  // The legend covers x 300 to 399 and y 300 to 349, so this point lies inside it.
  EXPECT_FALSE(registry_->IsPointOutsideWindows({310, 310}));
  EXPECT_FALSE(registry_->IsPointOutsideWindows({610, 510}));
  EXPECT_TRUE(registry_->IsPointOutsideWindows({710, 510}));  // the download window is not tested
  EXPECT_TRUE(registry_->IsPointOutsideWindows({20, 20}));
  // Drawer windows are asked through the callback, so a point that no registered window covers can
  // still count as inside.
  drawerHit = true;
  EXPECT_FALSE(registry_->IsPointOutsideWindows({20, 20}));
  drawerHit = false;
  legend->hide();
  // The legend is still registered, but a hidden window does not cover a point.
  EXPECT_TRUE(registry_->IsPointOutsideWindows({310, 310}));
  legend->show();

  EXPECT_EQ(registry_->FindLegendWindow(legend), legend);
  // A look-up searches the windows of its own kind, so a legend passed to the title look-up gives
  // null.
  EXPECT_EQ(registry_->FindTitleWindow(legend), nullptr);
  EXPECT_EQ(registry_->FindScaleBarWindow(bar), bar);
  EXPECT_EQ(registry_->FindNorthArrowWindow(bar), nullptr);

  // Places over the map: 2 pixels per world unit, the client at (100, 100) on the screen
  // scrolled to logical (0, 0) there.
  VcTransform t;
  t.scaleX = 2.0;
  t.scaleY = 2.0;
  t.offsetX = 0.0;
  t.offsetY = 0.0;
  title->hide();
  title->worldRect = {1, 2, 3, 4};
  // World y grows upwards while screen y grows downwards, hence the negative values: the top is
  // -(300 - 100) / 2 = -100, and the bottom, 50 pixels lower, is -(350 - 100) / 2 = -125.
  registry_->StoreFloatingWindowPlaces({100, 100}, {0, 0}, t);
  EXPECT_DOUBLE_EQ(legend->worldRect.xmin, 100.0);   // (300 - 100) / 2
  EXPECT_DOUBLE_EQ(legend->worldRect.xmax, 150.0);   // (300 - 100 + 100) / 2
  EXPECT_DOUBLE_EQ(legend->worldRect.ymax, -100.0);  // top
  EXPECT_DOUBLE_EQ(legend->worldRect.ymin, -125.0);  // bottom
  EXPECT_EQ(title->worldRect, (FRECT{1, 2, 3, 4}));   // hidden: keeps its place

  // The scale bar relays out only while displayed; hiding gives it back to the caller.
  EXPECT_TRUE(registry_->RedrawScaleBar());
  EXPECT_EQ(bar->relayouts, 1);
  // The return value tells the caller which window was hidden; the second call finds nothing on
  // display and gives null.
  EXPECT_EQ(registry_->HideScaleBar(), bar);
  EXPECT_FALSE(bar->isVisible());
  EXPECT_EQ(registry_->HideScaleBar(), nullptr);
  EXPECT_FALSE(registry_->RedrawScaleBar());

  // A closed legend is found no more.
  legend->DestroyWindow();
  EXPECT_EQ(registry_->FindLegendWindow(legend), nullptr);
  EXPECT_TRUE(registry_->IsPointOutsideWindows({310, 310}));
  // Both widgets are destroyed at the end of this body, before TearDown releases the registry, so
  // its pointers to them are cleared first.
  registry_->toolWindows[FurnitureRegistry::kFindDate] = nullptr;
  registry_->toolWindows[FurnitureRegistry::kWebDownload] = nullptr;
}

TEST_F(FloatingWindows, CloseAllDeletesInOrderAndInvalidatesLeaders) {
  TestWindow* info = Make(FloatingKind::kInfo, {100, 100});
  registry_->leaderWindows.push_back(info);
  registry_->legendWindows.push_back(Make(FloatingKind::kLegend, {100, 200}));
  registry_->titleWindows.push_back(Make(FloatingKind::kTitle, {100, 300}));
  registry_->northArrowWindow = Make(FloatingKind::kNorthArrow, {200, 300});
  int deleted = 0;
  // destroyed is sent from the QObject destructor. No events are processed before the count is
  // checked, so the window must be deleted during the call itself and not put off with
  // deleteLater().
  QObject::connect(info, &QObject::destroyed, [&] { ++deleted; });
  const int before = TestWindow::totalInvalidations;
  registry_->CloseLeaderWindows();
  EXPECT_EQ(deleted, 1);
  EXPECT_EQ(TestWindow::totalInvalidations, before + 1);  // its leader band went first
  EXPECT_TRUE(registry_->leaderWindows.empty());
  // The leader windows are gone already, so this also runs with that list empty. Emptied lists and
  // a null arrow pointer leave nothing for TearDown to delete a second time.
  registry_->CloseAll();
  EXPECT_TRUE(registry_->legendWindows.empty());
  EXPECT_TRUE(registry_->titleWindows.empty());
  EXPECT_EQ(registry_->northArrowWindow, nullptr);
}

}  // namespace
