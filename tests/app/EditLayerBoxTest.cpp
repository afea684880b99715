/*
 * Starts the real application on a throwaway settings file and drives its main frame's layer combo
 * box. One test sends the box's command through the frame's router and watches the edit layer in
 * the document's user layer manager. The other feeds an environment line to the application,
 * checks the settings and the box's width, then writes the line back. Both need the fixture's
 * started application, since frame, document and view are reached through it.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QSignalBlocker>

#include <filesystem>
#include <memory>
#include <string>

#include "app/CKivApp.h"
#include "app/document/CKivDoc.h"
#include "app/view/CKivView.h"
#include "app/CMainFrame.h"
#include "app/document/UserLayerManager.h"
#include "common/DataKinds.h"
#include "platform/Settings.h"
#include "tests/support/TestSupport.h"

namespace {

using platform::Settings;

constexpr int kEditLayerBox = 33025;

class EditLayerBox : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = Settings::Instance().FilePath();
    // Switched before the application is constructed, so that its start already works with the
    // temporary file.
    Settings::UseFile(dir_ / "VandrelokDesk.ini");
    app_ = std::make_unique<CKivApp>();
    started_ = app_->InitInstance();
    ASSERT_TRUE(started_);
    QApplication::processEvents();
  }
  void TearDown() override {
    // TearDown also runs after a failed assertion in SetUp, so an instance that did not start is
    // only destroyed.
    if (started_) app_->ExitInstance();
    app_.reset();
    // Put back last, once the application is gone, so its shutdown still uses the temporary file.
    Settings::UseFile(previous_);
  }
  int ComboIndexOf(const KivData* layer) const {
    CMainFrame& frame = *app_->Frame();
    for (int i = 0; i < frame.LayerCombo()->count(); ++i) {
      if (frame.LayerComboItem(i) == layer) return i;
    }
    // No entry holds the layer; given to setCurrentIndex, -1 would leave the box without a current
    // entry.
    return -1;
  }

  testsupport::TempDir dir_;
  std::filesystem::path previous_;
  std::unique_ptr<CKivApp> app_;
  bool started_ = false;
};

TEST_F(EditLayerBox, TheCommandTakesTheBoxsEntryOnlyWhileTheBoxHasTheFocus) {
  CMainFrame& frame = *app_->Frame();
  UserLayerManager& users = app_->Document()->Users();
  KivData* a = users.CreateUserLayer("a", kDataKindGen, 1, 0);
  KivData* b = users.CreateUserLayer("b", kDataKindGen, 1, 0);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  ASSERT_EQ(users.EditLayer(), b) << "the new layer is the edit layer";
  QComboBox* combo = frame.LayerCombo();
  ASSERT_NE(combo, nullptr);

  // The box shows another entry than the edit layer (the user moved through it) while the
  // keyboard works elsewhere, then the command comes from a key.
  frame.activateWindow();
  QApplication::setActiveWindow(&frame);
  app_->View()->setFocus();
  QApplication::processEvents();
  {
    // Without the blocker the index change would be signalled, and the box could no longer be
    // shown to differ from the edit layer by itself.
    const QSignalBlocker blocker(combo);
    combo->setCurrentIndex(ComboIndexOf(a));
  }
  ASSERT_FALSE(combo->hasFocus());
  EXPECT_TRUE(frame.Router().Execute(kEditLayerBox));
  QApplication::processEvents();
  EXPECT_EQ(users.EditLayer(), b) << "without the focus the command only gives it to the box";
  EXPECT_TRUE(combo->hasFocus());

  EXPECT_TRUE(frame.Router().Execute(kEditLayerBox));
  EXPECT_EQ(users.EditLayer(), a) << "with the focus in the box its entry becomes the edit layer";

  // A choice made in the box's list is taken wherever the focus is.
  app_->View()->setFocus();
  QApplication::processEvents();
  combo->setCurrentIndex(ComboIndexOf(b));
  // Qt emits activated only for a user's choice, not for setCurrentIndex, so the test emits it by
  // hand.
  emit combo->activated(ComboIndexOf(b));
  EXPECT_EQ(users.EditLayer(), b);
}

TEST_F(EditLayerBox, AWorkFilesEnvironmentLineIsTakenOnlyWhenTheOptionAsksForIt) {
  CMainFrame& frame = *app_->Frame();
  SysEnvSettings& env = app_->Settings().Env();
  const std::string value = "400,1,0,0,0,0,1,1,0,0,100,1,1,1,1,0,0,0,0,0,255,6,65280,4";
  env.getSysEnvMode = 0;
  app_->ReadSysEnvLine(value);
  EXPECT_EQ(env.layerBarWidth, 200) << "the option is off: nothing taken";
  EXPECT_EQ(frame.LayerCombo()->width(), 200);

  env.getSysEnvMode = 1;
  app_->ReadSysEnvLine(value);
  EXPECT_EQ(env.layerBarWidth, 400);
  EXPECT_EQ(frame.LayerCombo()->width(), 400) << "the box takes the new width";
  // Counted from one, 100 is the 11th value of the line, 255 the 21st and 4 the 24th and last.
  EXPECT_EQ(env.maxDenomi, 100);
  EXPECT_EQ(env.bendColor, 255);
  EXPECT_EQ(env.tnodeStyle, 4);
  EXPECT_EQ(env.getSysEnvMode, 1) << "position 8 of this line keeps the option on";

  std::string written;
  // Comparing the whole text also covers the positions that have no expectation of their own
  // above.
  app_->WriteSysEnvLine(written, "SysEnvModeKey");
  EXPECT_EQ(written, "SysEnvModeKey=" + value + "\n");
}

}  // namespace
