/*
 * Runs the whole application on a settings file in a temporary folder to check the display
 * settings, the scale dialogs and the floating windows over the map. The fixture redirects the
 * settings first, and a test then calls Start, which stores its own setting before the application
 * reads any. Dialogs and popups block the command that opens them, so the code that answers them
 * is queued beforehand and runs while the command waits. The settings path and the Mercator flag
 * are shared by the process and are put back after each test.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>

#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "app/CKivApp.h"
#include "app/document/CKivDoc.h"
#include "app/view/CKivView.h"
#include "app/CMainFrame.h"
#include "app/commands/ViewScaleCommands.h"
#include "common/MercatorDisplay.h"
#include "common/Numbers.h"
#include "furniture/ScaleSettings.h"
#include "furniture/ui/CFloatingWnd.h"
#include "furniture/ui/CScaleBarDlg.h"
#include "furniture/ui/FurnitureRegistry.h"
#include "platform/Settings.h"
#include "tests/controls/ControlTestHost.h"
#include "tests/support/TestSupport.h"

namespace {

// Its picture is a fixed 80 by 60 pixels, so with the corner at (220, 210) the point (230, 220) of
// the point test lies 10 pixels inside on both axes.
class Box : public CFloatingWnd {
 public:
  Box() : CFloatingWnd(FloatingKind::kLegend) {}
  void Layout() override {
    QImage picture(80, 60, QImage::Format_RGB32);
    picture.fill(Qt::yellow);
    SetPicture(picture);
  }
};

// Runs action on the popup that the next exec() opens.
void WhenPopup(std::function<void(QWidget*)> action) {
  // The caller is blocked while the popup runs, so a timer has to do the work: it ticks inside the
  // popup's own event loop. WhenPopup must therefore be called before the event that opens the
  // popup.
  auto* poll = new QTimer;
  poll->setInterval(1);
  QObject::connect(poll, &QTimer::timeout, [poll, action] {
    QWidget* popup = QApplication::activePopupWidget();
    // Returning leaves the timer running, so the check is repeated every millisecond until a popup
    // is up and visible.
    if (popup == nullptr || !popup->isVisible()) return;
    // Stopped before the action, which may process events itself and would otherwise be entered
    // again by the next tick. The timer is deleted later because this code is running inside its
    // own signal.
    poll->stop();
    poll->deleteLater();
    action(popup);
  });
  poll->start();
}

// The application is made by Start and not by SetUp, so that a test can choose the moveDialog
// setting before InitInstance runs.
class FurnitureApp : public ::testing::Test {
 protected:
  void SetUp() override {
    // Read before UseFile switches the path, after which the earlier one could no longer be asked
    // for.
    previous_ = platform::Settings::Instance().FilePath();
    platform::Settings::UseFile(dir_ / "VandrelokDesk.ini");
    mercator_ = MercatorDisplayFlag();
    platform::Settings::Instance().SetInt("Config", "projMerca", 0);
  }
  void TearDown() override {
    // The application goes before the settings path is put back, so anything it stores while
    // exiting lands in the temporary file.
    if (app_) app_->ExitInstance();
    app_.reset();
    platform::Settings::UseFile(previous_);
    SetMercatorDisplayFlag(mercator_);
  }
  void Start(int moveDialog = 1) {
    platform::Settings::Instance().SetInt("Config", "moveDialog", moveDialog);
    app_ = std::make_unique<CKivApp>();
    ASSERT_TRUE(app_->InitInstance());
    app_->Frame()->resize(900, 700);
    app_->Frame()->show();
    Settle();
  }
  static void Settle() {
    // Handling one event can post others, so a single pass may leave work behind; five passes let
    // short chains of events run out.
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
  }
  // A shown floating window of the document at the screen position.
  Box* AddLegend(QPoint at) {
    // The box joins the document's legend list, so it takes part when the document's windows
    // follow the frame or are tested for a point. It is moved before it is shown and so appears at
    // its place at once.
    auto* box = new Box;
    app_->Document()->Furniture().legendWindows.push_back(box);
    EXPECT_TRUE(box->CreateWindow(app_->Frame()));
    box->move(at);
    box->show();
    Settle();
    return box;
  }

  testsupport::TempDir dir_;
  std::filesystem::path previous_;
  bool mercator_ = true;
  std::unique_ptr<CKivApp> app_;
};

TEST_F(FurnitureApp, EachDisplaySwitchIsStoredAndRedrawsOnce) {
  Start();
  CKivDoc* doc = app_->Document();
  EXPECT_EQ(doc->DisplaySetting(), DocDisplaySetting::Defaults());
  int notifications = 0;
  QObject::connect(doc, &CKivDoc::DocumentChanged, [&](unsigned what, const FRECT& r) {
    // The argument is a bit mask: other bits may be set too, but the layer bit has to be among
    // them.
    EXPECT_NE(what & CKivDoc::kChangeLayers, 0u);
    EXPECT_EQ(r, FRECT{});
    ++notifications;
  });

  // Each entry is applied to a copy of the current record, so the changes add up and each step
  // differs from the last in one field. A new entry must set a value the record does not hold yet,
  // or no notification would come.
  const std::vector<std::function<void(DocDisplaySetting&)>> changes = {
      [](DocDisplaySetting& s) { *s.ShownSwitch(12) = false; },
      [](DocDisplaySetting& s) { s.showInfoLeader = true; },
      [](DocDisplaySetting& s) { s.showMeasureLeader = false; },
      [](DocDisplaySetting& s) { s.showProfileLeader = false; },
      [](DocDisplaySetting& s) { s.infoLeaderColor = 0xFF; },
      [](DocDisplaySetting& s) { s.measureLeaderStyle = 4; },
      [](DocDisplaySetting& s) { s.infoFormat = 4; },
      [](DocDisplaySetting& s) { s.infoSize = 3; },
      [](DocDisplaySetting& s) { s.areaFormat = 1; },
      [](DocDisplaySetting& s) { s.profileFormat = 1; },
  };
  for (std::size_t i = 0; i < changes.size(); ++i) {
    DocDisplaySetting copy = doc->DisplaySetting();
    changes[i](copy);
    Settle();
    // Cleared just before the call, so a stale flag found afterwards can only come from this
    // change. The Settle above keeps drawing left from the previous step out of the counts.
    doc->SetLayerImageStale(false);
    const int before = notifications;
    const int composed = doc->Composition().Counts().layerCompositions;
    doc->SetDisplaySetting(copy, true);
    EXPECT_EQ(doc->DisplaySetting(), copy) << i;
    EXPECT_EQ(notifications, before + 1) << i;
    EXPECT_TRUE(doc->Composition().IsLayerImageStale()) << i;
    Settle();
    if (app_->View()->isVisible()) {
      // Zero is accepted as well as one, since the limit is on repeated work and not on when it
      // happens.
      EXPECT_LE(doc->Composition().Counts().layerCompositions - composed, 1) << "composed at most once " << i;
    }
    // The same record again changes nothing and redraws nothing.
    doc->SetLayerImageStale(false);
    doc->SetDisplaySetting(copy, true);
    EXPECT_EQ(notifications, before + 1) << i;
    EXPECT_FALSE(doc->Composition().IsLayerImageStale()) << i;
  }

  // Without redraw the record is stored and nothing is redrawn (the snap window's way).
  DocDisplaySetting snap = doc->DisplaySetting();
  snap.digitalMap2500Snap = 3;
  // Sampled anew after the loop, whose ten changes gave ten notifications. The count stays 10 for
  // the snap change, becomes 11 for the background switch and stays 11 when the same record is set
  // again.
  const int before = notifications;
  doc->SetDisplaySetting(snap, false);
  EXPECT_EQ(doc->DisplaySetting().digitalMap2500Snap, 3);
  EXPECT_EQ(notifications, before);

  // A background switch redraws the background image.
  DocDisplaySetting tiles = doc->DisplaySetting();
  *tiles.ShownSwitch(63) = true;
  // A background change is looked for in the raster flag, not the layer flag. The handler
  // connected above still runs, so this notification must carry the layer bit too.
  doc->SetRasterImageStale(false);
  doc->SetBackgroundDisplaySetting(tiles);
  EXPECT_TRUE(doc->DisplaySetting().IsBackgroundShown(63));
  EXPECT_TRUE(doc->Composition().IsRasterImageStale());
  EXPECT_EQ(notifications, before + 1);
  doc->SetBackgroundDisplaySetting(tiles);
  EXPECT_EQ(notifications, before + 1);
}

TEST_F(FurnitureApp, InfoModeCommandWithoutChangesLeavesTheRecordAndRedrawsNothing) {
  Start();
  CKivDoc* doc = app_->Document();
  int notifications = 0;
  QObject::connect(doc, &CKivDoc::DocumentChanged, [&] { ++notifications; });
  // Queued before Execute, which returns only once the dialog is closed. Button "1" accepts the
  // dialog; "2", used further down, cancels it.
  controltest::WhenModal([](QWidget* dialog) {
    dialog->findChild<QPushButton*>("1")->click();
  });
  app_->Frame()->Router().Execute(32925);
  EXPECT_EQ(doc->DisplaySetting(), DocDisplaySetting::Defaults());
  EXPECT_EQ(notifications, 0);

  controltest::WhenModal([](QWidget* dialog) {
    // The click turns on the one switch that differs from the defaults, so accepting gives one
    // notification where the untouched dialog gave none.
    dialog->findChild<QAbstractButton*>("1021")->click();
    dialog->findChild<QPushButton*>("1")->click();
  });
  app_->Frame()->Router().Execute(32925);
  EXPECT_TRUE(doc->DisplaySetting().showInfoLeader);
  EXPECT_EQ(notifications, 1);
}

TEST_F(FurnitureApp, FloatingWindowsFollowTheMainWindowExceptToFarOffPositions) {
  Start();
  CMainFrame* frame = app_->Frame();
  const QPoint start = frame->pos();
  frame->FollowMove(start);  // the frame's own position is the one followed from
  Box* box = AddLegend({200, 200});

  frame->FollowMove(start + QPoint(15, 10));
  EXPECT_EQ(box->pos(), QPoint(215, 210));
  // A minimised main window's position is neither followed nor recorded.
  frame->FollowMove({-32000, -32000});
  EXPECT_EQ(box->pos(), QPoint(215, 210));
  // From offset (15, 10) to (20, 10) is a step of (5, 0), so the box goes from 215 to 220. Had the
  // far-off position been recorded, the step would have been more than 32000 pixels.
  frame->FollowMove(start + QPoint(20, 10));
  EXPECT_EQ(box->pos(), QPoint(220, 210)) << "the move is counted from the last followed";

  // A hidden window stays; the point test sees only shown ones.
  EXPECT_FALSE(app_->Document()->IsPointOutsideWindows({230, 220}));
  box->hide();
  EXPECT_TRUE(app_->Document()->IsPointOutsideWindows({230, 220}));
  // The way back is (-20, -10) and would take the box to (200, 200) if hidden windows were moved.
  frame->FollowMove(start);
  EXPECT_EQ(box->pos(), QPoint(220, 210));
}

TEST_F(FurnitureApp, WithMoveDialogOffTheWindowsStay) {
  Start(0);
  CMainFrame* frame = app_->Frame();
  const QPoint start = frame->pos();
  frame->FollowMove(start);
  Box* box = AddLegend({200, 200});
  int leaderRedraws = 0;
  // Replaced after the first FollowMove, so only the real move is counted: the leader lines are
  // redrawn even though the windows keep their places.
  app_->Document()->Furniture().drawAllLeaderLines = [&] { ++leaderRedraws; };
  frame->FollowMove(start + QPoint(40, 40));
  EXPECT_EQ(box->pos(), QPoint(200, 200));
  EXPECT_EQ(leaderRedraws, 1);
}

TEST_F(FurnitureApp, ScaleSettingsSetTheResolutionThenTheScaleOfTheToolManager) {
  Start();
  CKivView* view = app_->View();
  VcTrack* track = view->Track();
  ASSERT_NE(track, nullptr);
  EXPECT_EQ(track->Dpi(), 96);

  struct Step {
    const char* dpi;
    const char* scale;
    int expectDpi;
    double expectScale;
  } steps[] = {{"96", "25,000", 96, 25000}, {"192", "25,000", 192, 25000},
               {"48", "1,000,000", 48, 1000000}};
  for (const Step& s : steps) {
    // The step can be captured by reference because the dialog is answered inside Execute, within
    // the same turn of the loop.
    controltest::WhenModal([&s](QWidget* dialog) {
      dialog->findChild<QLineEdit*>("1121")->setText(s.dpi);
      dialog->findChild<QComboBox*>("1231")->setEditText(s.scale);
      dialog->findChild<QPushButton*>("1")->click();
    });
    app_->Frame()->Router().Execute(viewcmd::kScaleSettings);
    EXPECT_EQ(track->Dpi(), s.expectDpi);
    EXPECT_NEAR(track->ScaleDenominator(), s.expectScale, s.expectScale * 1e-9);
    // Ground metres per pixel at the centre follow denominator / dots per metre (the
    // visible extent's middle lies within a pixel of the centre the scale was set at).
    const FRECT e = track->CurrentExtent();
    const double centreY = (e.ymin + e.ymax) / 2;
    // With 0.0254 metres to the inch, 25,000 at 96 dpi is 25000 * 0.0254 / 96, about 6.61 metres
    // per pixel; 192 dpi halves that, and 1,000,000 at 48 dpi gives about 529.
    EXPECT_NEAR(track->MetresPerPixel(centreY), MetresPerScreenPixel(s.expectScale, s.expectDpi),
                MetresPerScreenPixel(s.expectScale, s.expectDpi) * 1e-4)
        << s.dpi << " dpi";
  }

  // Cancel keeps both.
  controltest::WhenModal([](QWidget* dialog) {
    dialog->findChild<QLineEdit*>("1121")->setText("200");
    dialog->findChild<QPushButton*>("2")->click();
  });
  RunScaleSettings(*view);
  EXPECT_EQ(track->Dpi(), 48);
}

TEST_F(FurnitureApp, AClickOnTheScalePaneOpensTheScaleListOverIt) {
  Start();
  VcTrack* track = app_->View()->Track();
  CKivStatusBar* bar = app_->Frame()->StatusBar();
  QLabel* pane = bar->Pane(CKivStatusBar::kScalePane);
  QRect popupGeometry;
  QString openingText;
  // Both variables are filled while the popup is open and checked after the click has been
  // delivered, which is when the popup has closed.
  WhenPopup([&](QWidget* popup) {
    popupGeometry = popup->geometry();
    auto* combo = popup->findChild<QComboBox*>("1231");
    openingText = combo->currentText();
    combo->setEditText("12,345.5");
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(combo->lineEdit(), &enter);
  });
  // The click is sent to the status bar and not to the label, so the pane's centre is converted to
  // the bar's coordinates.
  const QPoint inside = pane->mapTo(bar, pane->rect().center());
  const double before = track->ScaleDenominator();
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(inside), bar->mapToGlobal(QPointF(inside)),
                    Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(bar, &press);
  EXPECT_EQ(popupGeometry, QRect(pane->mapToGlobal(QPoint(0, 0)), pane->size()));
  EXPECT_EQ(openingText.toStdString(),
            FormatThousands(std::to_string(static_cast<long long>(std::llround(before)))));
  // The typed 12,345.5 is read with its thousands separator and rounded to a whole denominator,
  // 12346.
  EXPECT_NEAR(track->ScaleDenominator(), 12346, 1e-6);
}

TEST_F(FurnitureApp, ScaleBarCommandCreatesTheBarAtTheViewsRightAndFollowsTheScale) {
  Start();
  CKivDoc* doc = app_->Document();
  CKivView* view = app_->View();
  // Cancel on a new scale bar leaves no window; the object stays for the next command.
  controltest::WhenModal([](QWidget* dialog) { dialog->findChild<QPushButton*>("2")->click(); });
  app_->Frame()->Router().Execute(32981);
  // The cancelled command has made the object but no window for it, so there is nothing to redraw;
  // the second command must take up this same object.
  auto* bar = qobject_cast<CScaleBarDlg*>(doc->Furniture().scaleBarWindow);
  ASSERT_NE(bar, nullptr);
  EXPECT_FALSE(bar->HasWindow());
  EXPECT_FALSE(doc->RedrawScaleBar());

  view->SetScaleDenominator(25000);
  controltest::WhenModal([](QWidget* dialog) {
    dialog->findChild<QAbstractButton*>("1303")->click();
    dialog->findChild<QPushButton*>("1")->click();
  });
  app_->Frame()->Router().Execute(32981);
  EXPECT_EQ(qobject_cast<CScaleBarDlg*>(doc->Furniture().scaleBarWindow), bar);
  ASSERT_TRUE(bar->HasWindow());
  EXPECT_TRUE(bar->isVisible());
  EXPECT_EQ(bar->Setting().style, 2);
  EXPECT_EQ(bar->height(), 30);
  EXPECT_EQ(bar->Setting().scaleText, "1：25,000");
  const QRect viewRect(view->viewport()->mapToGlobal(QPoint(0, 0)), view->viewport()->size());
  EXPECT_TRUE(viewRect.contains(bar->geometry())) << "inside the view";
  // The bar is a round length of at least 100 pixels at the view's ground resolution.
  const double mpp = view->GetGroundResolution();
  // At 25,000 and 96 dpi, 100 pixels are about 661 metres, so the round length cannot be shorter
  // than that.
  const int pixels = static_cast<int>(std::llround(bar->BarMetres() / mpp));
  EXPECT_GE(pixels, kMinBarPixels);
  EXPECT_EQ(bar->width(), pixels + bar->TextMargin());

  // A finer scale lays it out again with a shorter round length, its right edge kept.
  const int right = bar->geometry().right();
  const long long before = bar->BarMetres();
  // No command is run here: the change of scale alone must lay the bar out again.
  view->SetScaleDenominator(2500);
  EXPECT_LT(bar->BarMetres(), before);
  EXPECT_EQ(bar->Setting().scaleText, "1：2,500");
  EXPECT_EQ(bar->geometry().right(), right);

  // Hidden, the scale bar is left alone.
  EXPECT_EQ(doc->Furniture().HideScaleBar(), bar);
  EXPECT_FALSE(doc->RedrawScaleBar());
}

}  // namespace
