// The map view's mouse tools on the offscreen platform: mouse and key events go to the real
// view, and what it shows is read from the window's backing store.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCursor>
#include <QLineEdit>
#include <QTimer>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QScreen>
#include <QScrollBar>

#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "app/CKivApp.h"
#include "app/document/CKivDoc.h"
#include "app/view/CKivView.h"
#include "app/CMainFrame.h"
#include "app/document/UserLayerManager.h"
#include "app/commands/ViewToolCommands.h"
#include "common/MercatorDisplay.h"
#include "layers/Gen.h"
#include "platform/Settings.h"
#include "tests/app/StartedAppTest.h"
#include "tests/layers/LayerFixtures.h"
#include "tests/support/TestSupport.h"
#include "tools/ToolCursors.h"
#include "tools/ToolTable.h"
#include "tools/VcTool.h"

namespace {

using platform::Settings;

// Expected in status bar pane 0 when the pan tool, tool::kProf, is current; it is compared as
// UTF-8 text.
constexpr const char* kPanPrompt = "左ボタンドラッグで画面を移動します。";

// Drives the view of a started application with synthetic events and reads back its state, its
// prompt and its pixels. Each test calls Start() first, because the helpers work through view_ and
// app_.
class ViewToolsTest : public StartedAppTest {
 protected:
  CKivView& Start() {
    StartedAppTest::Start();
    return *view_;
  }
  // Opens a layer made by a fixture and returns it.
  Gen* Open(Gen* (*make)(Gen&), const std::string& name) {
    const std::string path = (dir_ / name).string();
    {
      // The saved layer holds its file until it goes; the opened one must not find it held.
      Gen layer;
      // The inner block ends this layer's life before the document opens the file it has just
      // saved.
      make(layer);
      EXPECT_EQ(layer.Save(path), kResultSuccess);
    }
    EXPECT_TRUE(app_->Document()->Users().OpenUserLayers({path}));
    // The opened layer is expected to be the edit layer now; the cast gives null if that layer is
    // not a Gen, so a caller that uses the pointer has to check it.
    return dynamic_cast<Gen*>(app_->Document()->Users().EditLayer());
  }

  // A left (or right) drag from a to b in a few steps.
  void Drag(QPoint a, QPoint b, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
            Qt::MouseButton button = Qt::LeftButton) {
    // As in real Qt events, the held buttons are passed apart from the button that changed: a move
    // names no changed button but keeps the held one, and the release holds none.
    Mouse(QEvent::MouseButtonPress, a, button, button, modifiers);
    for (int step = 1; step <= 4; ++step) {
      // Multiplying before dividing keeps rounding errors from adding up, and the fourth step
      // lands exactly on b. From (150, 120) to (290, 230) the first move goes to (185, 148), as
      // 27.5 rounds to 28.
      Mouse(QEvent::MouseMove, a + (b - a) * step / 4, Qt::NoButton, button, modifiers);
    }
    Mouse(QEvent::MouseButtonRelease, b, button, Qt::NoButton, modifiers);
  }
  // Press and release are separate calls so that a test can hold a key down across a drag.
  void Key(QEvent::Type type, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QKeyEvent e(type, key, modifiers);
    // sendEvent delivers before it returns, so the event can live on the stack and the view's
    // state can be checked straight after.
    QApplication::sendEvent(view_, &e);
  }
  // The client point of a world point, in fractions of a pixel.
  QPointF ClientOf(const FPOINT& w) const {
    double x = 0.0;
    double y = 0.0;
    view_->Track()->WorldToDeviceF(w, x, y);
    // Device coordinates count from the origin of the scrolled area, so the scroll positions are
    // taken off to get a point in the viewport.
    return {x - view_->horizontalScrollBar()->value(), y - view_->verticalScrollBar()->value()};
  }
  std::string Prompt() const {
    return app_->Frame()->StatusBar()->Pane(0)->text().toStdString();
  }
  // What the window shows of the view, read from its backing store.
  QImage Shown() {
    // Pending paint events have to run first, or the grab would show the window as it was before
    // the last change.
    QApplication::processEvents();
    QWidget* top = Port()->window();
    // The grab is taken from the top-level window, so the viewport's place within it is needed to
    // cut out the map alone.
    const QPoint at = Port()->mapTo(top, QPoint(0, 0));
    return top->screen()->grabWindow(top->winId(), at.x(), at.y(), Port()->width(), Port()->height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
  }
};

TEST_F(ViewToolsTest, DraggingPansSoThatTheGrabbedPointEndsUnderTheRelease) {
  CKivView& view = Start();
  // The view decides by the real cursor position whether the mouse is over the map, and synthetic
  // mouse events do not move that cursor.
  QCursor::setPos(Port()->mapToGlobal(QPoint(400, 300)));
  if (!view.IsCursorInMapArea()) GTEST_SKIP() << "the platform cannot place the cursor";
  EXPECT_EQ(view.Track()->ToolIndex(), tool::kProf) << "the pan tool from the start";
  // At all of Japan a pan of a hundred pixels crosses degrees of latitude: the map must
  // still keep its size under the cursor.
  for (auto [space, scale] : {std::pair{true, 200000.0}, std::pair{false, 200000.0},
                              std::pair{false, 20000000.0}}) {
    view.SetScaleDenominator(scale);
    const QPoint press(150, 120);
    const QPoint release(290, 230);
    // The world point must be read before the drag, since the pan changes what lies under the
    // press.
    const FPOINT grabbed = WorldAt(press);
    const double denominator = view.GetScaleDenominator();
    const double pixelsPerDegree = view.Track()->ScaleX();
    // With Space held the standard press pans in every tool; the pan tool pans without.
    if (space) Key(QEvent::KeyPress, Qt::Key_Space);
    EXPECT_EQ(view.Track()->IsSpaceHeld(), space);
    Drag(press, release);
    if (space) Key(QEvent::KeyRelease, Qt::Key_Space);
    const QPointF now = ClientOf(grabbed);
    // The point grabbed at (150, 120) has to end at (290, 230) within a pixel, at both scales and
    // with or without Space.
    EXPECT_NEAR(now.x(), release.x(), 1.0) << space << " " << scale;
    EXPECT_NEAR(now.y(), release.y(), 1.0) << space << " " << scale;
    // The map keeps its size on the screen; the scale denominator read at the new centre
    // follows the latitude only.
    EXPECT_EQ(view.Track()->ScaleX(), pixelsPerDegree) << "no zoom";
    EXPECT_NEAR(view.GetScaleDenominator(), denominator, denominator * 0.1);
    EXPECT_FALSE(view.Track()->IsSpaceHeld());
    EXPECT_FALSE(view.Track()->CurrentTool()->IsSpacePanning());
    EXPECT_EQ(view.Track()->ToolIndex(), tool::kProf);
  }
}

TEST_F(ViewToolsTest, APanShowsTheMapMovedWithTheMouseOverAHatch) {
  CKivView& view = Start();
  Open(&layerfixtures::MakeLineLayer, "lines.gen");
  view.Track()->ZoomToEditLayer();
  const QImage before = Shown();
  Mouse(QEvent::MouseButtonPress, {300, 200}, Qt::LeftButton, Qt::LeftButton);
  Mouse(QEvent::MouseMove, {340, 230}, Qt::NoButton, Qt::LeftButton);
  // Taken with the button still down, so it shows the pan in progress and not the map redrawn
  // after the release.
  const QImage during = Shown();
  int moved = 0;
  int wrong = 0;
  // The last 30 rows and 40 columns are left out because their shifted counterparts would lie
  // outside the image. Every third pixel each way is sampled.
  for (int y = 0; y < before.height() - 30; y += 3) {
    for (int x = 0; x < before.width() - 40; x += 3) {
      ++moved;
      if (during.pixel(x + 40, y + 30) != before.pixel(x, y)) ++wrong;
    }
  }
  EXPECT_EQ(wrong, 0) << "of " << moved << " pixels: the picture moved by (40, 30)";
  // The strips it left uncovered show the grey hatch on the face colour.
  for (QPoint p : {QPoint(5, 100), QPoint(200, 10), QPoint(20, 20)}) {
    const QRgb c = during.pixel(p) & 0xFFFFFF;
    EXPECT_TRUE(c == 0xC0C0C0 || c == 0xF0F0F0) << p.x() << "," << p.y() << " " << std::hex << c;
  }
  Mouse(QEvent::MouseButtonRelease, {340, 230}, Qt::LeftButton, Qt::NoButton);
}

// Runs the new-layer command and fills its dialog with a line layer of that name.
void RunNewLineLayer(CommandRouter& router, const char* name) {
  auto act = std::make_shared<std::function<void()>>();
  *act = [act, name] {
    QWidget* dialog = QApplication::activeModalWidget();
    // The dialog may not be up when the timer fires; the function then schedules itself again
    // until a modal widget is active.
    if (dialog == nullptr) {
      QTimer::singleShot(10, *act);
      return;
    }
    // The widgets are found by object name. The name and the option have to be set before the last
    // click, because that click ends the dialog.
    dialog->findChild<QLineEdit*>("1121")->setText(QString::fromUtf8(name));
    dialog->findChild<QAbstractButton*>("1302")->click();
    dialog->findChild<QAbstractButton*>("1")->click();
  };
  // The timer must be set before the command runs: the command stays in the modal dialog, and it
  // is the dialog's event loop that lets the timer fire.
  QTimer::singleShot(10, *act);
  router.Execute(57600);
}

TEST_F(ViewToolsTest, TheNewLayerDialogEndsInThePanToolOrTheAddToolWhenBuilt) {
  CKivView& view = Start();
  Open(&layerfixtures::MakeLineLayer, "lines.gen");
  CommandRouter& router = app_->Frame()->Router();
  // Starting from another tool makes the later return to the pan tool visible; from the pan tool
  // the check would pass even if nothing had switched.
  ASSERT_TRUE(router.Execute(viewcmd::kDelete));
  ASSERT_EQ(view.Track()->ToolIndex(), tool::kSelect);
  // A row whose tool object is missing stands for an add tool not built.
  view.Track()->SetToolObject(tool::kAddArc, nullptr);
  RunNewLineLayer(router, "道路");
  // The fixture layer and the new one. If the dialog had not been completed there would be one
  // layer, and the tool checks would mean nothing.
  ASSERT_EQ(app_->Document()->Users().Layers().size(), 2u);
  EXPECT_EQ(view.Track()->ToolIndex(), tool::kProf) << "no add tool yet: the pan tool";
  EXPECT_EQ(view.ViewMode(), 0);
  EXPECT_EQ(Prompt(), kPanPrompt);

  // With a line tool in its row the new layer can be drawn at once.
  VcTrack& track = *view.Track();
  // A plain VcTool is enough, since the command only needs an object in that row to select the
  // tool.
  track.SetToolObject(tool::kAddArc, std::make_unique<VcTool>(track));
  RunNewLineLayer(router, "水路");
  EXPECT_EQ(view.Track()->ToolIndex(), tool::kAddArc);
  EXPECT_EQ(view.ViewMode(), 10);
  EXPECT_EQ(Prompt(), "線（ライン）データを作成します。");
}

TEST_F(ViewToolsTest, PanThatEndsWhereItBeganDoesNotMoveTheMap) {
  CKivView& view = Start();
  view.SetScaleDenominator(200000);
  // The extents are compared for exact equality at the end, so even a tiny drift from converting
  // pixels to degrees and back would fail the test.
  const FRECT before = view.Track()->CurrentExtent();
  Mouse(QEvent::MouseButtonPress, {200, 200}, Qt::LeftButton, Qt::LeftButton);
  Mouse(QEvent::MouseMove, {260, 240}, Qt::NoButton, Qt::LeftButton);
  // The move to (260, 240) starts a real pan; coming back makes the total shift zero before the
  // button goes up.
  Mouse(QEvent::MouseMove, {200, 200}, Qt::NoButton, Qt::LeftButton);
  Mouse(QEvent::MouseButtonRelease, {200, 200}, Qt::LeftButton, Qt::NoButton);
  EXPECT_EQ(view.Track()->CurrentExtent(), before);
}

TEST_F(ViewToolsTest, ShiftDragZoomsToTheRectangleOrByTwoAboutItsMiddle) {
  CKivView& view = Start();
  struct Case {
    QPoint press, release;
    bool rectangle;
    const char* note;
  } const cases[] = {
      {{100, 100}, {300, 250}, true, "a drag of 200 by 150 pixels"},
      {{100, 100}, {108, 108}, true, "8 pixels both ways is a rectangle"},
      {{100, 100}, {107, 180}, false, "7 pixels across: a click"},
      {{100, 100}, {180, 93}, false, "7 pixels up: a click"},
  };
  for (const Case& c : cases) {
    // Each row starts from the same scale, as the row before it has zoomed the view.
    view.SetScaleDenominator(1000000);
    const double denominator = view.GetScaleDenominator();
    const FPOINT a = WorldAt(c.press);
    const FPOINT b = WorldAt(c.release);
    const QPoint middle = (c.press + c.release) / 2;
    // Whole-pixel points round the halves: (100, 100) and (107, 180) have their middle at (103.5,
    // 140), which becomes (104, 140). The exact value is kept for comparing positions, with a
    // tolerance that covers the rounding.
    const QPointF middleF = QPointF(c.press + c.release) / 2.0;
    const FPOINT centreBefore = WorldAt(middle);
    Drag(c.press, c.release, Qt::ShiftModifier);
    EXPECT_EQ(view.Track()->ToolIndex(), tool::kProf) << c.note;
    // The release must also end the zoom state, or the next drag without Shift would still be
    // taken as a rectangle.
    EXPECT_FALSE(view.Track()->CurrentTool()->IsZoomRect()) << c.note;
    FRECT shown;
    view.GetViewExtent(shown);
    if (c.rectangle) {
      // The rectangle fills the window one way and is centred the other.
      const double wRatio = (shown.xmax - shown.xmin) / std::fabs(b.x - a.x);
      const double hRatio = (shown.ymax - shown.ymin) / std::fabs(b.y - a.y);
      EXPECT_NEAR(std::min(wRatio, hRatio), 1.0, 0.02) << c.note;
      EXPECT_GE(std::max(wRatio, hRatio), 0.98) << c.note;
      // The centre may be off by one hundredth of the width shown.
      EXPECT_NEAR((shown.xmin + shown.xmax) / 2, (a.x + b.x) / 2, (shown.xmax - shown.xmin) / 100)
          << c.note;
    } else {
      // Halving the denominator zooms in by two: from about 1,000,000 to 500,000, with 5,000
      // allowed either way.
      EXPECT_NEAR(view.GetScaleDenominator(), denominator / 2, denominator * 0.005) << c.note;
      // The middle of press and release keeps its place on the screen, up to the change of
      // the degree's length with the latitude of the new centre (a pixel or two here).
      const QPointF now = ClientOf(centreBefore);
      EXPECT_NEAR(now.x(), middleF.x(), 3.0) << c.note;
      EXPECT_NEAR(now.y(), middleF.y(), 3.0) << c.note;
    }
  }
}

TEST_F(ViewToolsTest, ShiftRightClickZoomsOutAboutThePointAndTheToolStays) {
  CKivView& view = Start();
  Open(&layerfixtures::MakePointLayer, "points.gen");
  CommandRouter& router = app_->Frame()->Router();
  // 0 stands for no command, so the first pass runs with the pan tool. The second pass leaves the
  // delete tool current, which the plain right click after the loop relies on.
  for (int command : {0, viewcmd::kDelete}) {
    if (command != 0) {
      ASSERT_TRUE(router.Execute(command));
    }
    const int tool = view.Track()->ToolIndex();
    const int mode = view.ViewMode();
    view.SetScaleDenominator(500000);
    const QPoint click(250, 180);
    // Read before the click, so that the place of the same world point can be compared after the
    // zoom.
    const FPOINT under = WorldAt(click);
    const double denominator = view.GetScaleDenominator();
    Mouse(QEvent::MouseButtonPress, click, Qt::RightButton, Qt::RightButton, Qt::ShiftModifier);
    Mouse(QEvent::MouseButtonRelease, click, Qt::RightButton, Qt::NoButton, Qt::ShiftModifier);
    // Zooming out doubles the denominator: about 500,000 becomes 1,000,000, give or take 5,000.
    EXPECT_NEAR(view.GetScaleDenominator(), denominator * 2, denominator * 0.01) << command;
    const QPointF now = ClientOf(under);
    EXPECT_NEAR(now.x(), click.x(), 1.5) << command;
    EXPECT_NEAR(now.y(), click.y(), 1.5) << command;
    EXPECT_EQ(view.Track()->ToolIndex(), tool) << "the tool stays";
    EXPECT_EQ(view.ViewMode(), mode);
  }
  // Without Shift the right button ends the delete tool.
  Mouse(QEvent::MouseButtonPress, {250, 180}, Qt::RightButton, Qt::RightButton);
  Mouse(QEvent::MouseButtonRelease, {250, 180}, Qt::RightButton, Qt::NoButton);
  EXPECT_EQ(view.Track()->ToolIndex(), tool::kProf);
  EXPECT_EQ(view.ViewMode(), 0);
  EXPECT_EQ(Prompt(), kPanPrompt);
}

TEST_F(ViewToolsTest, ChoosingACommandAgainReturnsToThePanToolAnotherSwitchesDirectly) {
  CKivView& view = Start();
  Open(&layerfixtures::MakePointLayer, "points.gen");
  CMainFrame& frame = *app_->Frame();
  // The actions' state is brought up to date by this call. In the running program it belongs to
  // idle time, so a test has to make it before it reads an action.
  frame.OnIdleUpdateCmdUI();
  EXPECT_EQ(frame.Action(viewcmd::kDelete)->shortcut(), QKeySequence("W"));
  EXPECT_EQ(frame.Action(viewcmd::kMoveCopy)->shortcut(), QKeySequence("E"));

  frame.Action(viewcmd::kDelete)->trigger();  // W
  EXPECT_EQ(view.Track()->ToolIndex(), tool::kSelect);
  EXPECT_EQ(view.ViewMode(), 3);
  EXPECT_EQ(Prompt(), "図形データを削除します。");
  EXPECT_EQ(view.Track()->ShownCursor(), 175) << "the delete cursor of points";
  frame.OnIdleUpdateCmdUI();
  EXPECT_TRUE(frame.Action(viewcmd::kDelete)->isChecked());

  frame.Action(viewcmd::kDelete)->trigger();  // W again
  EXPECT_EQ(view.Track()->ToolIndex(), tool::kProf);
  EXPECT_EQ(view.ViewMode(), 0);
  EXPECT_EQ(Prompt(), kPanPrompt);

  frame.Action(viewcmd::kDelete)->trigger();  // W, then E
  frame.Action(viewcmd::kMoveCopy)->trigger();
  // Delete and move/copy both use tool::kSelect, so the tool index cannot tell them apart; the
  // view mode (3 against 4), the prompt and the cursor do.
  EXPECT_EQ(view.Track()->ToolIndex(), tool::kSelect);
  EXPECT_EQ(view.ViewMode(), 4);
  EXPECT_EQ(Prompt(), "図形データを移動またはコピーします。");
  EXPECT_EQ(view.Track()->ShownCursor(), 179);
  frame.OnIdleUpdateCmdUI();
  // Only one of the two stays checked after a direct switch, although their tool is the same.
  EXPECT_FALSE(frame.Action(viewcmd::kDelete)->isChecked());
  EXPECT_TRUE(frame.Action(viewcmd::kMoveCopy)->isChecked());

  // Q on a point layer: the point tool with its prompt; Q again ends it.
  frame.Action(viewcmd::kAdd)->trigger();
  EXPECT_EQ(view.Track()->ToolIndex(), tool::kAddPnt);
  EXPECT_EQ(view.ViewMode(), 9);
  EXPECT_EQ(Prompt(), "点（ポイント）データを作成します。");
  EXPECT_TRUE(view.Track()->IsAddToolCurrent());
  frame.Action(viewcmd::kAdd)->trigger();
  EXPECT_EQ(view.Track()->ToolIndex(), tool::kProf);
}

TEST_F(ViewToolsTest, CommandsThatDoNotFitTheEditLayerAreGreyed) {
  Start();
  CMainFrame& frame = *app_->Frame();
  auto enabled = [&frame](int id) {
    // An action keeps its old state until the update runs, so the lambda refreshes before every
    // answer.
    frame.OnIdleUpdateCmdUI();
    return frame.Action(id)->isEnabled();
  };
  EXPECT_FALSE(enabled(viewcmd::kAdd)) << "no user layer";
  EXPECT_FALSE(enabled(viewcmd::kDelete));

  // Kept so that this layer can be chosen again at the end, after two others have been opened.
  Gen* points = Open(&layerfixtures::MakePointLayer, "points.gen");
  ASSERT_NE(points, nullptr);
  EXPECT_TRUE(enabled(viewcmd::kAdd));
  EXPECT_TRUE(enabled(viewcmd::kDelete));
  EXPECT_TRUE(enabled(viewcmd::kScale));
  EXPECT_FALSE(enabled(viewcmd::kAddRightAngle)) << "no right angles of points";
  EXPECT_FALSE(enabled(viewcmd::kSplitLine));
  EXPECT_FALSE(enabled(viewcmd::kReshapePolygon));
  // T does nothing on a point layer.
  EXPECT_FALSE(enabled(viewcmd::kSplitOrReshapeKey));
  // A greyed command is refused by the router too, so a call that does not go through the menu
  // leaves the tool alone.
  EXPECT_FALSE(frame.Router().Execute(viewcmd::kSplitOrReshapeKey));
  EXPECT_EQ(app_->View()->Track()->ToolIndex(), tool::kProf);

  // The newly opened layer becomes the edit layer, which is why the answers change although the
  // point layer is still open.
  Open(&layerfixtures::MakeLineLayer, "lines.gen");
  EXPECT_TRUE(enabled(viewcmd::kSplitLine));
  EXPECT_TRUE(enabled(viewcmd::kAddRightAngle));
  EXPECT_FALSE(enabled(viewcmd::kMergePolygons));
  ASSERT_TRUE(frame.Router().Execute(viewcmd::kSplitOrReshapeKey));
  EXPECT_EQ(app_->View()->Track()->ToolIndex(), tool::kStd) << "T splits lines";
  EXPECT_EQ(app_->View()->ViewMode(), 13);
  EXPECT_EQ(Prompt(), "線を分割します。");

  // The split tool is still active here; the check of the tool index below depends on that.
  Open(&layerfixtures::MakeTextLayer, "texts.gen");
  EXPECT_FALSE(enabled(viewcmd::kScale)) << "texts are not scaled";
  EXPECT_TRUE(enabled(viewcmd::kRotate));
  EXPECT_EQ(app_->View()->Track()->ToolIndex(), tool::kProf) << "opening a layer ends the tool";
  // A tool has to be active again before another layer is chosen, or the last checks would pass
  // without any switch.
  ASSERT_TRUE(frame.Router().Execute(viewcmd::kRotate));
  EXPECT_EQ(app_->View()->Track()->ToolIndex(), tool::kSelect);
  app_->Document()->Users().SelectEditLayer(points);
  EXPECT_EQ(app_->View()->Track()->ToolIndex(), tool::kProf) << "so does choosing another";
  EXPECT_EQ(app_->View()->ViewMode(), 0);
}

TEST_F(ViewToolsTest, ANewImageIsPlacedInsideTheWindowInItsOwnShape) {
  CKivView& view = Start();
  const int w = view.ClientWidth();
  const int h = view.ClientHeight();
  for (auto [iw, ih] : {std::pair{200, 100}, std::pair{100, 400}}) {
    FRECT r;
    view.GetPlacementRect(r, iw, ih);
    // World y grows to the north and client y downwards, so ymax belongs to the top left corner
    // and ymin to the bottom right.
    const QPointF lt = ClientOf({r.xmin, r.ymax});
    const QPointF rb = ClientOf({r.xmax, r.ymin});
    const double pw = rb.x() - lt.x();
    const double ph = rb.y() - lt.y();
    EXPECT_NEAR(pw / ph, static_cast<double>(iw) / ih, 0.01) << iw << "x" << ih;
    // 5 % of the client is kept free on every side, and the image is centred.
    EXPECT_GE(lt.x(), std::lround(w * 0.05) - 0.5);
    EXPECT_GE(lt.y(), std::lround(h * 0.05) - 0.5);
    // One direction has to fill the space left between the margins. In a client of 800 by 600 that
    // space is 720 by 540: an image of 200 by 100 becomes 720 by 360, and one of 100 by 400
    // becomes 135 by 540.
    EXPECT_NEAR(std::max(pw / (w - 2 * std::lround(w * 0.05)), ph / (h - 2 * std::lround(h * 0.05))),
                1.0, 0.01);
    EXPECT_NEAR((lt.x() + rb.x()) / 2, w / 2.0, 1.0);
    EXPECT_NEAR((lt.y() + rb.y()) / 2, h / 2.0, 1.0);
  }
}

// Calls the rules directly with made-up layer states, so no application or view is started.
TEST(ViewToolCommands, EnablingRules) {
  using viewcmd::EditLayerState;
  EditLayerState none;
  // The values are positional: first that a layer is there, then its kind (2 for lines, 3 for
  // polygons, 5 for texts), then read-only. Reordering the struct's fields could change these
  // cases without a compile error.
  EditLayerState line{true, 2, false, false, false, true, false, false};
  EditLayerState lineGraphs = line;
  lineGraphs.graphsShown = true;
  EditLayerState readOnlyPolygon{true, 3, true, false, false, false, false, false};
  EditLayerState emptyText{true, 5, false, false, true, false, false, false};
  struct Case {
    int id;
    const EditLayerState* state;
    bool enabled;
    const char* note;
  } const cases[] = {
      {viewcmd::kAdd, &none, false, "no user layer"},
      {viewcmd::kAdd, &emptyText, true, "an empty layer takes new objects"},
      {viewcmd::kAdd, &readOnlyPolygon, false, "read-only"},
      {viewcmd::kAdd, &lineGraphs, false, "graphs shown"},
      {viewcmd::kAddCircle, &emptyText, false, "no circles on a text layer"},
      {viewcmd::kDelete, &emptyText, false, "nothing to delete"},
      {viewcmd::kReverseLines, &lineGraphs, true, "reversing ignores the graphs"},
      {viewcmd::kSplitLine, &lineGraphs, false, "other line commands do not"},
      {viewcmd::kReshape, &line, true, "reshape lines"},
      {viewcmd::kReshapePolygon, &readOnlyPolygon, false, "a read-only polygon layer"},
      {viewcmd::kSplitOrReshapeKey, &line, true, "T"},
  };
  for (const Case& c : cases) EXPECT_EQ(viewcmd::Enabled(c.id, *c.state), c.enabled) << c.note;

  // Scale and rotate with continuousExec and a selection start at the origin tool.
  EditLayerState selected = line;
  selected.hasSelection = true;
  // The origin tool needs a selection as well as the flag; the two negative checks below each drop
  // one of them.
  EXPECT_TRUE(viewcmd::Plan(viewcmd::kScale, selected, true).originTool);
  EXPECT_EQ(viewcmd::Plan(viewcmd::kScale, selected, true).tool, tool::kStdSnap);
  EXPECT_FALSE(viewcmd::Plan(viewcmd::kScale, selected, false).originTool);
  EXPECT_FALSE(viewcmd::Plan(viewcmd::kScale, line, true).originTool);
  // Q on a layer of no known kind leaves the pending operation and takes tool 0.
  EXPECT_TRUE(viewcmd::Plan(viewcmd::kAdd, EditLayerState{true, 9}, false).keepMode);
  EXPECT_EQ(viewcmd::Plan(viewcmd::kAdd, EditLayerState{true, 9}, false).tool, tool::kNone);
  EXPECT_EQ(viewcmd::Plan(viewcmd::kAddRightAngle, line, false).tool, tool::kSquareArc);
  // The same command takes its tool from the kind of layer. The plan does not look at read-only;
  // refusing such a layer is the task of Enabled.
  EXPECT_EQ(viewcmd::Plan(viewcmd::kAddRightAngle, readOnlyPolygon, false).tool, tool::kSquarePol);
}

// A tool that drags a rubber rectangle and scrolls the view when the cursor leaves it.
class RubberTool : public VcTool {
 public:
  using VcTool::VcTool;
  void OnLButtonDown(unsigned flags, const POINT& p) override {
    // A press that the standard handling takes for itself, such as a pan with Space, must not
    // start a band.
    if (!StandardLButtonDown(flags, p)) dragging_ = true;
  }
  void OnMouseMove(unsigned flags, const POINT& p) override {
    if (StandardMouseMove(flags, p) || !dragging_) return;
    // The old band has to be invalidated before currentPoint_ is overwritten, or its lines would
    // stay on the screen.
    InvalidateWorldRect(startPoint_, currentPoint_);
    currentPoint_ = DeviceToWorld(p);
    // The cursor is turned into a world point before the scroll, because scrolling changes which
    // world point a device position stands for. The band's corners are kept in world coordinates
    // and stay valid.
    AutoScroll(currentPoint_);
    InvalidateWorldRect(startPoint_, currentPoint_);
  }
  void OnLButtonUp(unsigned flags, const POINT& p) override {
    if (StandardLButtonUp(flags, p)) return;
    // Cleared before the repaint, so that Draw leaves the band out when the invalidated area is
    // painted.
    dragging_ = false;
    InvalidateWorldRect(startPoint_, currentPoint_);
  }
  void Draw(platform::Dc& dc) override {
    if (dragging_) DrawBandRect(dc, startPoint_, currentPoint_);
  }
};

TEST_F(ViewToolsTest, RubberBandAcrossAnAutoScrollLeavesNoStalePixels) {
  CKivView& view = Start();
  Open(&layerfixtures::MakeLineLayer, "lines.gen");
  view.SetScaleDenominator(20000);
  VcTrack& track = *view.Track();
  // The tool object must be in its row before SetTool, which is asserted to succeed with it.
  track.SetToolObject(tool::kSetRect, std::make_unique<RubberTool>(track));
  ASSERT_TRUE(track.SetTool(tool::kSetRect));
  // Paints the start state, so that the following steps update an existing picture and are not
  // part of a first full paint.
  Shown();

  const int right = Port()->width() - 1;
  const int scrolled = view.horizontalScrollBar()->value();
  Mouse(QEvent::MouseButtonPress, {200, 150}, Qt::LeftButton, Qt::LeftButton);
  // The band grows inside the window, nears the right edge, goes 30 pixels past it twice to
  // scroll, and then shrinks back, which uncovers pixels it had covered.
  for (QPoint p : {QPoint(400, 300), QPoint(right - 20, 320), QPoint(right + 30, 330),
                   QPoint(right + 30, 300), QPoint(right - 40, 280)}) {
    Mouse(QEvent::MouseMove, p, Qt::NoButton, Qt::LeftButton);
    Shown();  // each step painted as the user would see it
  }
  EXPECT_GT(view.horizontalScrollBar()->value(), scrolled) << "the band scrolled the view";
  // The button is still down, so the band belongs to this picture and to the fresh one.
  const QImage seen = Shown();

  // The same view drawn afresh from nothing: a new composition plus the figure.
  app_->Document()->SetLayerImageStale();
  app_->Document()->SetRasterImageStale();
  view.RequestFullRedraw();
  Port()->repaint();
  const QImage fresh = Shown();
  // The loops read both images at the same coordinates, so the sizes have to agree first.
  ASSERT_EQ(seen.size(), fresh.size());
  int differing = 0;
  int grey = 0;
  for (int y = 0; y < seen.height(); ++y) {
    for (int x = 0; x < seen.width(); ++x) {
      if (seen.pixel(x, y) != fresh.pixel(x, y)) ++differing;
      // Counting the band's grey shows that it was drawn; two pictures that both lack it would
      // also be equal.
      if ((fresh.pixel(x, y) & 0xFFFFFF) == 0x808080) ++grey;
    }
  }
  EXPECT_EQ(differing, 0);
  EXPECT_GT(grey, 100) << "the band is there";
  Mouse(QEvent::MouseButtonRelease, {right - 40, 280}, Qt::LeftButton, Qt::NoButton);
  EXPECT_EQ(Shown(), (Port()->repaint(), Shown())) << "and gone after the release";
}

}  // namespace

namespace {

// The coordinate and elevation panes follow the cursor over the map whatever the tool.
TEST_F(ViewToolsTest, PanesFollowTheCursorOverTheMap) {
  Start();
  CKivStatusBar* status = app_->Frame()->StatusBar();
  QLabel* coordinates = status->Pane(3);
  QLabel* elevation = status->Pane(4);
  Mouse(QEvent::MouseMove, {300, 250}, Qt::NoButton, Qt::NoButton);
  // The panes are read after the idle update, as in the running program, where a mouse move is
  // followed by idle time.
  app_->Frame()->OnIdleUpdateCmdUI();
  const std::string first = coordinates->text().toStdString();
  EXPECT_TRUE(first.find("N ") != std::string::npos && first.find("E ") != std::string::npos) << first;
  EXPECT_TRUE(elevation->isEnabled());
  // With no value to show, the pane holds only its label but stays enabled.
  EXPECT_EQ(elevation->text().toStdString(), "標高") << "no elevation data covers the point";

  Mouse(QEvent::MouseMove, {500, 400}, Qt::NoButton, Qt::NoButton);
  app_->Frame()->OnIdleUpdateCmdUI();
  EXPECT_NE(coordinates->text().toStdString(), first) << "the pane follows the cursor";
}

}  // namespace
