/*
 * Tests the settings dialogs at three depths: the check of typed width and scale, CSysEnvDlg alone
 * on a SysEnvSettings record, and the commands in a started program. Dialog controls are reached
 * through Control by their number, which is their object name. SysEnvCommandTest starts the
 * program on a private settings file and private desktop folders, and its Run drives a modal
 * dialog from a timer while the command is waiting for it. The tests then compare the stored
 * record, the visible effects and the recorded messages.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/CKivApp.h"
#include "app/document/CKivDoc.h"
#include "app/view/CKivView.h"
#include "app/CMainFrame.h"
#include "app/ui/CProxyNameDlg.h"
#include "app/ui/CSysEnvDlg.h"
#include "app/CommandTable.h"
#include "app/FileAssociations.h"
#include "app/document/UserLayerManager.h"
#include "common/DataKinds.h"
#include "common/MercatorDisplay.h"
#include "layers/GenRecords.h"
#include "draw/controls/ui/ColorButton.h"
#include "platform/Settings.h"
#include "platform/UiServices.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;

namespace {

using platform::Settings;

TEST(SysEnvInput, WidthAndScaleAreCheckedWithTheirMessages) {
  // The texts are compared whole, so a change of wording in the program has to be made here too.
  // An empty message means the input was accepted.
  const std::string kWidth =
      "「編集レイヤの選択」ツールバーの幅は、100～800の範囲で指定して下さい。";
  const std::string kLarge = "縮尺は、100,000未満で指定して下さい。";
  const std::string kSmall = "縮尺は、1以上で指定して下さい。";
  struct Case {
    const char* width;
    const char* scale;
    std::string message;
    int expectedWidth;
    int expectedDenominator;
    const char* note;
  };
  const Case cases[] = {
      {"100", "50", "", 100, 50, "the narrowest width"},
      {"800", "50", "", 800, 50, "the widest width"},
      {"99", "50", kWidth, 0, 0, "one below the range"},
      {"801", "50", kWidth, 0, 0, "one above the range"},
      {"abc", "50", kWidth, 0, 0, "no number reads as 0"},
      {"99999999999", "50", kWidth, 0, 0, "too long for an int"},
      {"200", "2,500", "", 200, 2500, "thousands commas"},
      {"200", "99,999", "", 200, 99999, "the largest denominator"},
      {"200", "100,000", kLarge, 0, 0, "100,000 is refused"},
      {"200", "99999.5", kLarge, 0, 0, "rounded half away from zero to 100,000"},
      {"200", "0", kSmall, 0, 0, "0 is refused"},
      {"200", "0.5", "", 200, 1, "rounded up to 1"},
      {"200", "", kSmall, 0, 0, "an empty scale"},
      {"200", "1e300", kLarge, 0, 0, "a huge number never becomes an int"},
      {"99", "0", kWidth, 0, 0, "the width is checked first"},
  };
  for (const Case& c : cases) {
    // Both start at 0 and must still be 0 after a refusal. That includes a good width beside a bad
    // scale: "200" with "100,000" gives 0 and 0, not 200 and 0.
    int width = 0;
    int denominator = 0;
    EXPECT_EQ(CheckSysEnvInput(c.width, c.scale, width, denominator), c.message) << c.note;
    EXPECT_EQ(width, c.expectedWidth) << c.note;
    EXPECT_EQ(denominator, c.expectedDenominator) << c.note;
  }
}

// Finds a control inside the given dialog by type and number, so two dialogs may use the same
// number, as 1021 and 1121 are used here. T may be a base class: QWidget matches a control of any
// kind. A wrong number or type is reported with the number.
template <typename T>
T* Control(QWidget& dialog, int id) {
  T* control = dialog.findChild<T*>(QString::number(id));
  EXPECT_NE(control, nullptr) << id;
  return control;
}

TEST(SysEnvDialog, OpensWithTheRecordsValues) {
  // Values not set here keep the record's defaults, and some checks below rest on those: 1023 and
  // 1030 ticked, 0xFF0000 on button 1072, entry 2 in list 1281.
  SysEnvSettings env;
  env.titleFullpath = 0;
  env.moveDialog = 0;
  env.regRelation = 0;
  env.maxDenomi = 2500;
  env.layerBarWidth = 345;
  env.bendColor = 0x123456;
  env.tnodeStyle = 7;
  env.continuousExec = 1;  // shown off while notDeselect is off
  CSysEnvDlg dialog(env);
  EXPECT_EQ(dialog.windowTitle().toStdString(), "環境設定");
  EXPECT_FALSE(Control<QCheckBox>(dialog, 1021)->isChecked());
  EXPECT_TRUE(Control<QCheckBox>(dialog, 1023)->isChecked());
  EXPECT_FALSE(Control<QCheckBox>(dialog, 1027)->isChecked());
  EXPECT_TRUE(Control<QCheckBox>(dialog, 1030)->isChecked());
  EXPECT_FALSE(Control<QCheckBox>(dialog, 1031)->isChecked());
  EXPECT_FALSE(Control<QCheckBox>(dialog, 1033)->isChecked());
  EXPECT_FALSE(Control<QCheckBox>(dialog, 1033)->isEnabled());
  // The width appears as plain digits, while the scale below is grouped with a comma;
  // CheckSysEnvInput takes both forms.
  EXPECT_EQ(Control<QLineEdit>(dialog, 1121)->text().toStdString(), "345");
  QComboBox* scale = Control<QComboBox>(dialog, 1231);
  // Editable, so scales outside the seven entries can be typed as well.
  EXPECT_TRUE(scale->isEditable());
  EXPECT_EQ(scale->count(), 7);
  EXPECT_EQ(scale->itemText(4).toStdString(), "1,000");
  EXPECT_EQ(scale->currentText().toStdString(), "2,500");
  EXPECT_EQ(Control<ColorButton>(dialog, 1071)->GetColour(), 0x123456u);
  EXPECT_EQ(Control<ColorButton>(dialog, 1072)->GetColour(), 0xFF0000u);
  EXPECT_EQ(Control<QComboBox>(dialog, 1281)->count(), 9);
  EXPECT_EQ(Control<QComboBox>(dialog, 1281)->currentIndex(), 2);
  // The list index is the stored tnodeStyle itself, 7 here.
  EXPECT_EQ(Control<QComboBox>(dialog, 1282)->currentIndex(), 7);
}

TEST(SysEnvDialog, TheContinuousRunFollowsKeepingTheSelection) {
  CSysEnvDlg dialog(SysEnvSettings{});
  QCheckBox* keep = Control<QCheckBox>(dialog, 1032);
  QCheckBox* continuous = Control<QCheckBox>(dialog, 1033);
  // Keeping the selection is off by default. Switching it on also ticks and enables the continuous
  // run.
  keep->click();
  EXPECT_TRUE(continuous->isChecked());
  EXPECT_TRUE(continuous->isEnabled());
  continuous->click();
  EXPECT_FALSE(continuous->isChecked());
  // Switching it off leaves the continuous run unticked and disabled. The next click ticks it
  // again, although the user had cleared it before: the earlier choice is not remembered.
  keep->click();
  EXPECT_FALSE(continuous->isChecked());
  EXPECT_FALSE(continuous->isEnabled());
  keep->click();
  EXPECT_TRUE(continuous->isChecked());
  dialog.accept();
  // Result is read only after accept, since the record takes over the controls' values at that
  // point and not at the single clicks.
  EXPECT_EQ(dialog.Result().notDeselect, 1);
  EXPECT_EQ(dialog.Result().continuousExec, 1);
}

TEST(SysEnvDialog, ARefusedValueKeepsTheDialogOpenAndTheRecordAsItWas) {
  platform::ScopedRecordingUi ui;
  CSysEnvDlg dialog(SysEnvSettings{});
  dialog.show();
  // A valid change made together with the bad width. It must not reach the record while the dialog
  // refuses, yet it must still be there for the final OK, where it becomes mouseWheel = 1.
  Control<QCheckBox>(dialog, 1028)->click();
  Control<QLineEdit>(dialog, 1121)->setText("99");
  Control<QPushButton>(dialog, 1)->click();
  EXPECT_TRUE(dialog.isVisible());
  // Rejected is also the value a dialog has before it is closed, so this shows that accept did not
  // go through.
  EXPECT_EQ(dialog.result(), QDialog::Rejected);
  EXPECT_EQ(dialog.Result(), SysEnvSettings{});
  // The width is now good, so the second press gets as far as the scale and brings the other
  // message.
  Control<QLineEdit>(dialog, 1121)->setText("120");
  Control<QComboBox>(dialog, 1231)->setCurrentText("100,000");
  Control<QPushButton>(dialog, 1)->click();
  EXPECT_TRUE(dialog.isVisible());
  Control<QComboBox>(dialog, 1231)->setCurrentText("5,000");
  Control<QPushButton>(dialog, 1)->click();
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(ui.Texts(),
            (std::vector<std::string>{
                "「編集レイヤの選択」ツールバーの幅は、100～800の範囲で指定して下さい。",
                "縮尺は、100,000未満で指定して下さい。"}));
  // Starts from the defaults, so a setting changed by accident would show up as well as a missing
  // one.
  SysEnvSettings expected;
  expected.mouseWheel = 1;
  expected.layerBarWidth = 120;
  expected.maxDenomi = 5000;
  EXPECT_EQ(dialog.Result(), expected);
}

// The command on a started program, with desktop folders of the test's own.
class SysEnvCommandTest : public ::testing::Test {
 protected:
  // The folders and the settings file are switched before the program is made, because start-up
  // already reads the settings and registers the file associations. In the other order it would
  // work on the user's own files.
  void SetUp() override {
    for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME"}) {
      const char* value = std::getenv(name);
      // An unset variable is kept as an empty text and put back as one; the XDG rules treat both
      // alike.
      saved_.emplace_back(name, value != nullptr ? value : "");
    }
    // setenv copies the text, so the temporary path may go at the end of the line.
    setenv("XDG_DATA_HOME", (dir_ / "data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (dir_ / "config").c_str(), 1);
    previous_ = Settings::Instance().FilePath();
    Settings::UseFile(dir_ / "VandrelokDesk.ini");
    // Read before InitInstance, so that TearDown puts back the value from before the program
    // started.
    mercator_ = MercatorDisplayFlag();
    app_ = std::make_unique<CKivApp>();
    ASSERT_TRUE(app_->InitInstance());
    QApplication::processEvents();
  }
  void TearDown() override {
    // The program ends while its private settings are still in place, so whatever it writes on
    // leaving stays in the test's folder. Only then do the file, the display flag and the
    // variables go back.
    app_->ExitInstance();
    app_.reset();
    Settings::UseFile(previous_);
    SetMercatorDisplayFlag(mercator_);
    for (const auto& [name, value] : saved_) setenv(name.c_str(), value.c_str(), 1);
  }

  // Runs command; set works on the dialog, which is then closed with the button numbered
  // button (1 OK, 2 Cancel).
  template <typename Dialog>
  void Run(int command, const std::function<void(Dialog&)>& set, int button) {
    // Stays false when no dialog of the expected type came up. The check inside the timer leaves
    // only the timer's function, so Run has to look at this itself.
    bool seen = false;
    // Queued before the command starts: Execute does not return while the modal dialog is open,
    // and the dialog's own event loop is what fires the timer.
    QTimer::singleShot(0, [&] {
      auto* dialog = dynamic_cast<Dialog*>(QApplication::activeModalWidget());
      ASSERT_NE(dialog, nullptr);
      seen = true;
      set(*dialog);
      // With OK, set must have left values the dialog accepts; after a refusal it stays open and
      // Execute goes on waiting.
      Control<QPushButton>(*dialog, button)->click();
    });
    EXPECT_TRUE(app_->Frame()->Router().Execute(command));
    EXPECT_TRUE(seen);
  }

  static std::string AssociationMessage(const char* format) {
    std::string text = format;
    // Puts the subject in place of the two characters of the first "%s"; the format must contain
    // one.
    text.replace(text.find("%s"), 2, fileassoc::kSubject);
    return text;
  }

  testsupport::TempDir dir_;
  fs::path previous_;
  std::unique_ptr<CKivApp> app_;
  bool mercator_ = false;
  std::vector<std::pair<std::string, std::string>> saved_;
};

TEST_F(SysEnvCommandTest, AcceptedChangesReachTheRecordAndTakeEffect) {
  // Start-up registered the associations quietly, as the default setting asks.
  ASSERT_TRUE(fs::exists(fileassoc::DesktopEntryPath()));
  CKivDoc& doc = *app_->Document();
  // A layer from a file gives the title a path to show, in full or as a bare name.
  doc.Users().CreateUserLayer((dir_ / "roads.gen").string(), kDataKindGen, kKindLine, 0);
  const std::string fullTitle = app_->Frame()->windowTitle().toStdString();
  // Makes sure the folder is in the title now; otherwise its absence later would prove nothing.
  ASSERT_NE(fullTitle.find(dir_.path().string()), std::string::npos) << fullTitle;

  platform::ScopedRecordingUi ui;
  // A click toggles, so the values expected below depend on the defaults a new settings file
  // gives: 1021, 1030 and 1031 start ticked and 1026 does not.
  Run<CSysEnvDlg>(commands::kSysEnv, [](CSysEnvDlg& dialog) {
    Control<QCheckBox>(dialog, 1021)->click();  // title: the file name only
    Control<QCheckBox>(dialog, 1030)->click();  // display form
    Control<QCheckBox>(dialog, 1031)->click();  // associations off
    Control<QCheckBox>(dialog, 1026)->click();
    Control<QLineEdit>(dialog, 1121)->setText("333");
    Control<QComboBox>(dialog, 1231)->setCurrentText("1,000");
  }, 1);

  const SysEnvSettings& env = app_->Settings().Env();
  EXPECT_EQ(env.titleFullpath, 0);
  EXPECT_EQ(env.projMerca, 0);
  EXPECT_EQ(env.regRelation, 0);
  EXPECT_EQ(env.ctrlRectSelect, 1);
  EXPECT_EQ(env.layerBarWidth, 333);
  EXPECT_EQ(env.maxDenomi, 1000);
  // The display form stays as it was for this run; the associations are gone.
  EXPECT_EQ(ui.Texts(),
            (std::vector<std::string>{"地図表示の設定は、次回VandrelokDeskの起動時に反映されます。",
                                      AssociationMessage(fileassoc::kUnregistered)}));
  EXPECT_FALSE(fs::exists(fileassoc::DesktopEntryPath()));
  // The desktop entry is one file, but the MIME packages are one per association, so each is
  // looked for.
  for (const auto& a : fileassoc::kAssociations) {
    EXPECT_FALSE(fs::exists(fileassoc::MimePackagePath(a.programId))) << a.programId;
  }
  // The bar takes its new width at once, unlike the display form.
  EXPECT_EQ(app_->Frame()->LayerBarWidth(), 333);
  const std::string title = app_->Frame()->windowTitle().toStdString();
  EXPECT_EQ(title.find(dir_.path().string()), std::string::npos) << title;
  EXPECT_NE(title.find("roads.gen"), std::string::npos) << title;
  // A raised finest scale shows the map at it.
  EXPECT_NEAR(app_->View()->GetScaleDenominator(), 1000.0, 0.5);

  // Turning the associations on again writes them, with the message.
  ui.Clear();
  // The display form is not touched this time, so the message about the next start must not come
  // again.
  Run<CSysEnvDlg>(commands::kSysEnv, [](CSysEnvDlg& dialog) {
    Control<QCheckBox>(dialog, 1031)->click();
  }, 1);
  EXPECT_EQ(ui.Texts(), std::vector<std::string>{AssociationMessage(fileassoc::kRegistered)});
  EXPECT_TRUE(fs::exists(fileassoc::DesktopEntryPath()));
}

TEST_F(SysEnvCommandTest, NewMarksRedrawTheLayersUnlessTheScaleWasRaised) {
  CKivDoc& doc = *app_->Document();
  // Far coarser than the limits used here, so a jump to the finest scale would be seen.
  app_->View()->SetScaleDenominator(20000);
  // Cleared first, so that a stale image afterwards can only come from the command.
  doc.SetLayerImageStale(false);
  platform::ScopedRecordingUi ui;
  Run<CSysEnvDlg>(commands::kSysEnv, [](CSysEnvDlg& dialog) {
    Control<QComboBox>(dialog, 1282)->setCurrentIndex(5);
    // Raising means a larger denominator. At 10 the present 1:20000 is still within the limit, so
    // the view stays and the new mark style alone has to make the layer image stale.
    Control<QComboBox>(dialog, 1231)->setCurrentText("10");  // lowered: no scale change
  }, 1);
  EXPECT_EQ(app_->Settings().Env().tnodeStyle, 5);
  EXPECT_EQ(app_->Settings().Env().maxDenomi, 10);
  EXPECT_TRUE(doc.Composition().IsLayerImageStale());
  EXPECT_NEAR(app_->View()->GetScaleDenominator(), 20000.0, 0.5);
  EXPECT_TRUE(ui.Texts().empty());
}

TEST_F(SysEnvCommandTest, TheWindowsShowTheProgramsIcon) {
  EXPECT_FALSE(QApplication::windowIcon().isNull());
  // Qt gives a window without an icon of its own the application's, so this holds through either.
  EXPECT_FALSE(app_->Frame()->windowIcon().isNull());
}

TEST_F(SysEnvCommandTest, CancelChangesNothing) {
  // A copy, not a reference, since it is compared with the live record after the command.
  const SysEnvSettings before = app_->Settings().Env();
  const int width = app_->Frame()->LayerBarWidth();
  platform::ScopedRecordingUi ui;
  Run<CSysEnvDlg>(commands::kSysEnv, [](CSysEnvDlg& dialog) {
    // Rising order matters for the pair: 1033 does nothing while disabled, and the click on 1032
    // just before enables it.
    for (int id = 1021; id <= 1034; ++id) Control<QCheckBox>(dialog, id)->click();
    Control<QLineEdit>(dialog, 1121)->setText("500");
    Control<QComboBox>(dialog, 1231)->setCurrentText("5,000");
    Control<QComboBox>(dialog, 1281)->setCurrentIndex(0);
  }, 2);
  EXPECT_EQ(app_->Settings().Env(), before);
  EXPECT_EQ(app_->Frame()->LayerBarWidth(), width);
  EXPECT_TRUE(ui.Texts().empty());
  // 1031 was clicked too, so a cancelled dialog must not have removed the registration.
  EXPECT_TRUE(fs::exists(fileassoc::DesktopEntryPath()));
}

TEST_F(SysEnvCommandTest, ProxyDialogAsksForEveryFieldWhileTheSwitchIsOn) {
  platform::ScopedRecordingUi ui;
  Run<CProxyNameDlg>(commands::kProxySettings, [&](CProxyNameDlg& dialog) {
    EXPECT_EQ(dialog.windowTitle().toStdString(), "プロキシサーバーの設定");
    EXPECT_FALSE(Control<QLineEdit>(dialog, 1121)->isEnabled());
    EXPECT_FALSE(Control<QWidget>(dialog, 1171)->isEnabled());
    Control<QCheckBox>(dialog, 1021)->click();
    EXPECT_TRUE(Control<QLineEdit>(dialog, 1121)->isEnabled());
    EXPECT_TRUE(Control<QWidget>(dialog, 1177)->isEnabled());
    // Listed in the order in which the dialog asks for them; the order of the messages below
    // depends on it.
    const std::vector<std::pair<int, const char*>> fields = {
        {1121, "proxy.example"}, {1122, "8080"}, {1123, "secure.example"}, {1124, "8443"}};
    for (const auto& [id, text] : fields) {
      // Pressed while the field of this round is still empty, so each round brings one message,
      // and the field is filled afterwards. Four rounds give four messages; the OK that Run
      // presses at the end finds everything filled and closes the dialog.
      Control<QPushButton>(dialog, 1)->click();
      EXPECT_TRUE(dialog.isVisible()) << id;
      Control<QLineEdit>(dialog, id)->setText(QString::fromUtf8(text));
    }
  }, 1);
  EXPECT_EQ(ui.Texts(), (std::vector<std::string>{"HTTPサーバーのアドレスを入力して下さい。",
                                                  "HTTPサーバーのポートを入力して下さい。",
                                                  "Secureサーバーのアドレスを入力して下さい。",
                                                  "Secureサーバーのポートを入力して下さい。"}));
  std::string httpAddress, httpPort, httpsAddress, httpsPort;
  // The return value is the switch, and the four texts come back through the arguments.
  EXPECT_EQ(app_->Settings().GetProxySettings(httpAddress, httpPort, httpsAddress, httpsPort), 1);
  EXPECT_EQ(httpAddress, "proxy.example");
  EXPECT_EQ(httpPort, "8080");
  EXPECT_EQ(httpsAddress, "secure.example");
  EXPECT_EQ(httpsPort, "8443");

  // Cancel keeps them; switched off, empty fields are no obstacle and the texts stay.
  ui.Clear();
  Run<CProxyNameDlg>(commands::kProxySettings, [](CProxyNameDlg& dialog) {
    // The switch is on from the run before, so this click turns it off, and Cancel has to drop
    // that.
    Control<QCheckBox>(dialog, 1021)->click();
  }, 2);
  EXPECT_EQ(app_->Settings().Proxy().proxyServer, 1);
  Run<CProxyNameDlg>(commands::kProxySettings, [](CProxyNameDlg& dialog) {
    Control<QCheckBox>(dialog, 1021)->click();
    // Setting the text from code works whether or not the field is enabled. The empty port is
    // stored as it is, while the address left alone keeps its value.
    Control<QLineEdit>(dialog, 1122)->setText("");
  }, 1);
  EXPECT_TRUE(ui.Texts().empty());
  EXPECT_EQ(app_->Settings().Proxy().proxyServer, 0);
  EXPECT_EQ(app_->Settings().Proxy().httpAddress, "proxy.example");
  EXPECT_EQ(app_->Settings().Proxy().httpPort, "");
}

}  // namespace
