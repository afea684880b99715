// Shift and Space pressed while a search dialog has the focus reach the map tool; Space
// typed into the dialog's text edits stays there.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

#include <filesystem>
#include <memory>

#include "app/CKivApp.h"
#include "app/document/CKivDoc.h"
#include "app/view/CKivView.h"
#include "app/CMainFrame.h"
#include "app/CommandTarget.h"
#include "app/document/UserLayerManager.h"
#include "common/DataKinds.h"
#include "common/MercatorDisplay.h"
#include "furniture/ui/CLinkMenuDlg.h"
#include "furniture/ui/FurnitureRegistry.h"
#include "layers/Gen.h"
#include "platform/Settings.h"
#include "tests/app/StartedAppTest.h"
#include "tests/support/TestSupport.h"
#include "tools/ToolCursors.h"
#include "tools/VcTrack.h"

namespace {

using platform::Settings;

void Send(QObject* receiver, QEvent::Type type, int key, const char* text) {
  QKeyEvent event(type, key, Qt::NoModifier, QString::fromUtf8(text));
  QApplication::sendEvent(receiver, &event);
}

class ToolModifierKeyTest : public StartedAppTest {
 protected:
  // The program started in degrees with its main window shown; its map view, or none when
  // the program did not start.
  CKivView* StartShown() {
    Settings::Instance().SetInt("Config", "projMerca", 0);
    app_ = std::make_unique<CKivApp>();
    started_ = app_->InitInstance();
    if (!started_) return nullptr;
    app_->Frame()->resize(900, 700);
    app_->Frame()->show();
    QApplication::processEvents();
    return app_->View();
  }
};

TEST_F(ToolModifierKeyTest, TheSearchDialogHandsShiftAndSpaceToTheMapTool) {
  CKivView* view = StartShown();
  ASSERT_TRUE(started_);
  Gen* layer = dynamic_cast<Gen*>(
      app_->Document()->Users().CreateUserLayer("A", kDataKindGen, kKindPoint, 0));
  ASSERT_NE(layer, nullptr);
  QCursor::setPos(view->viewport()->mapToGlobal(QPoint(200, 200)));
  if (!view->IsCursorInMapArea()) GTEST_SKIP() << "the platform cannot place the cursor";

  app_->Frame()->Router().Execute(32942);
  QWidget* dialog = nullptr;
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (w->objectName() == "442" && w->isVisible()) dialog = w;
  }
  ASSERT_NE(dialog, nullptr) << "the string search shows";
  auto* item = dialog->findChild<QComboBox*>("1231");
  auto* text = dialog->findChild<QLineEdit*>("1121");
  auto* search = dialog->findChild<QPushButton*>("1071");
  ASSERT_NE(item, nullptr);
  ASSERT_NE(text, nullptr);
  ASSERT_NE(search, nullptr);
  VcTrack& track = *view->Track();

  // Shift on an item list: the pan tool shows the zoom cursor until the release.
  Send(item, QEvent::KeyPress, Qt::Key_Shift, "");
  EXPECT_TRUE(track.HasModifierCursor());
  EXPECT_EQ(track.ShownCursor(), cursor::kZoom);
  Send(item, QEvent::KeyRelease, Qt::Key_Shift, "");
  EXPECT_FALSE(track.HasModifierCursor());

  // Space on the search button: held for panning, and no click of the button.
  Send(search, QEvent::KeyPress, Qt::Key_Space, " ");
  EXPECT_TRUE(track.IsSpaceHeld());
  EXPECT_EQ(track.ShownCursor(), cursor::kPan);
  Send(search, QEvent::KeyRelease, Qt::Key_Space, " ");
  EXPECT_FALSE(track.IsSpaceHeld());

  // Space in a text edit is typed.
  text->setFocus();
  text->clear();
  Send(text, QEvent::KeyPress, Qt::Key_Space, " ");
  EXPECT_FALSE(track.IsSpaceHeld());
  EXPECT_EQ(text->text().toStdString(), " ");
  Send(text, QEvent::KeyRelease, Qt::Key_Space, " ");

  // Other keys stay with the dialog.
  Send(item, QEvent::KeyPress, Qt::Key_A, "a");
  EXPECT_FALSE(track.HasModifierCursor());
}

TEST_F(ToolModifierKeyTest, LinkMenusHandShiftAndSpaceToTheMapToolAndKeepEnter) {
  CKivView* view = StartShown();
  ASSERT_TRUE(started_);
  QCursor::setPos(view->viewport()->mapToGlobal(QPoint(300, 300)));
  if (!view->IsCursorInMapArea()) GTEST_SKIP() << "the platform cannot place the cursor";
  FurnitureRegistry& furniture = app_->Document()->Furniture();
  auto* menu = new CLinkBtnMenuDlg(&furniture);
  ASSERT_TRUE(menu->CreateWindow(app_->Frame()));
  menu->SetItems({{"駅", "https://example.org/"}});
  menu->show();
  furniture.linkButtonMenuWindows.push_back(menu);
  QWidget* button = menu->ItemControls().at(0);
  VcTrack& track = *view->Track();

  Send(button, QEvent::KeyPress, Qt::Key_Shift, "");
  EXPECT_TRUE(track.HasModifierCursor());
  EXPECT_EQ(track.ShownCursor(), cursor::kZoom);
  Send(button, QEvent::KeyRelease, Qt::Key_Shift, "");
  EXPECT_FALSE(track.HasModifierCursor());
  Send(menu, QEvent::KeyPress, Qt::Key_Space, " ");
  EXPECT_TRUE(track.IsSpaceHeld());
  Send(menu, QEvent::KeyRelease, Qt::Key_Space, " ");
  EXPECT_FALSE(track.IsSpaceHeld());

  // Enter and Esc stay in the menu, which stays as it is.
  for (const int key : {Qt::Key_Return, Qt::Key_Escape}) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    press.ignore();
    QApplication::sendEvent(button, &press);
    EXPECT_TRUE(press.isAccepted()) << key;
  }
  EXPECT_TRUE(menu->isVisible());
  EXPECT_FALSE(track.HasModifierCursor());
}

}  // namespace
