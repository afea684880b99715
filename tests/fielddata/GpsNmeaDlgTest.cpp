// The GPS navigation dialog on the offscreen platform: its controls from the settings, the
// enabling, the checks of OK in their order, the browse buttons and the bounded texts.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include "fielddata/ui/CGpsNmeaDlg.h"
#include "platform/UiServices.h"
#include "tests/support/TestSupport.h"

namespace {

// Drives the dialog through its child widgets instead of its internals. Each test fills a
// GpsSettings, builds the dialog over it, and finds controls by their numeric id, which serves as
// the Qt object name. The dialog keeps working on that same settings object, so after OK or Apply
// the tests read the results straight from it. A recording UI has to exist before a dialog can ask
// anything, because it collects the message texts and file requests and supplies the scripted
// answers.
template <typename T>
T* Control(QWidget& dialog, int id) {
  // The lookup matches both type and name, so an id that belongs to another kind of widget also
  // gives null.
  T* control = dialog.findChild<T*>(QString::number(id));
  // ASSERT_NE works only in functions returning void, so a missing control is recorded here with
  // its id and null goes back to the caller.
  EXPECT_NE(control, nullptr) << id;
  return control;
}

TEST(GpsNmeaDlg, ControlsFromTheSettings) {
  platform::ScopedRecordingUi ui;
  GpsSettings settings;
  settings.port = 3;
  settings.gpx = 1;
  settings.gpxPath = "/data/drive.gpx";
  CGpsNmeaDlg dialog(settings);
  EXPECT_EQ(dialog.objectName().toStdString(), "488");
  EXPECT_EQ(dialog.windowTitle().toStdString(), "GPSナビゲーション");
  auto* port = Control<QComboBox>(dialog, 1231);
  // The list runs from COM1 to COM30, so the index is the port minus one: port 3 is index 2, and
  // index 29 is COM30.
  ASSERT_EQ(port->count(), 30);
  EXPECT_EQ(port->itemText(29).toStdString(), "COM30");
  EXPECT_EQ(port->currentText().toStdString(), "COM3");
  // Boxes 1021 and 1022 are on in default settings; 1025 is on because gpx was set to 1 above. The
  // rest start off.
  const bool checked[] = {true, true, false, false, true, false};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(Control<QCheckBox>(dialog, 1021 + i)->isChecked(), checked[i]) << i;
  // Each name is enabled by its check box, each browse button too.
  EXPECT_FALSE(Control<QLineEdit>(dialog, 1121)->isEnabled());
  EXPECT_TRUE(Control<QLineEdit>(dialog, 1123)->isEnabled());
  EXPECT_TRUE(Control<QPushButton>(dialog, 1071)->isEnabled());
  EXPECT_FALSE(Control<QPushButton>(dialog, 1072)->isEnabled());
  // A click toggles the box and runs its handlers as a user's click would. Box 1023 governs name
  // field 1121, and 1026 governs field 1124 with its browse button 1072.
  Control<QCheckBox>(dialog, 1023)->click();
  Control<QCheckBox>(dialog, 1026)->click();
  EXPECT_TRUE(Control<QLineEdit>(dialog, 1121)->isEnabled());
  EXPECT_TRUE(Control<QPushButton>(dialog, 1072)->isEnabled());

  // A stored port outside the list selects none; OK then stores 0.
  GpsSettings odd;
  // Port 31 would need index 30, one past the last entry.
  odd.port = 31;
  CGpsNmeaDlg none(odd);
  EXPECT_EQ(Control<QComboBox>(none, 1231)->currentIndex(), -1);
  EXPECT_TRUE(none.Apply());
  // The stored port is the index plus one, so no selection gives -1 + 1 = 0.
  EXPECT_EQ(odd.port, 0);
}

TEST(GpsNmeaDlg, OkAsksForEachMissingName) {
  platform::ScopedRecordingUi ui;
  GpsSettings settings;
  CGpsNmeaDlg dialog(settings);
  // All four boxes start off, so one click each turns them on while their name fields are still
  // empty.
  for (int id = 1023; id <= 1026; ++id) Control<QCheckBox>(dialog, id)->click();
  // Each step names the message OK shows next and the field that satisfies it. Filling that field
  // lets the following click get as far as the next check, which proves the order.
  const struct {
    int fill;
    const char* message;
  } steps[] = {
      {1121, "点データのレイヤ名を入力して下さい。"},
      {1122, "線データのレイヤ名を入力して下さい。"},
      {1123, "GPXファイル名を入力して下さい。"},
      {1124, "NMEAログファイル名を入力して下さい。"},
  };
  for (const auto& step : steps) {
    // Without clearing, the texts of earlier clicks would stay in the list and the comparison with
    // a single message would fail.
    ui.Clear();
    Control<QPushButton>(dialog, 1)->click();
    EXPECT_EQ(ui.Texts(), std::vector<std::string>{step.message});
    EXPECT_EQ(dialog.result(), QDialog::Rejected) << "the dialog stays open";
    // The box for the point layer is already checked, so a 0 here shows that a failed check leaves
    // the settings alone.
    EXPECT_EQ(settings.pointLayer, 0) << "nothing stored yet";
    Control<QLineEdit>(dialog, step.fill)->setText("name");
  }
  ui.Clear();
  // A name longer than the settings keep is cut between characters.
  Control<QLineEdit>(dialog, 1121)->setText(QString::fromStdString(std::string(300, 'a')));
  Control<QComboBox>(dialog, 1231)->setCurrentIndex(9);
  // Box 1021 was on by default, so this click turns it off, and centre is expected to be 0.
  Control<QCheckBox>(dialog, 1021)->click();
  Control<QPushButton>(dialog, 1)->click();
  EXPECT_TRUE(ui.Texts().empty());
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(settings.port, 10);
  EXPECT_EQ(settings.centre, 0);
  EXPECT_EQ(settings.pointLayer, 1);
  EXPECT_EQ(settings.nmeaLog, 1);
  // The 300 letters take one byte each, so the 259-byte limit keeps exactly 259 of them.
  EXPECT_EQ(settings.pointLayerName, std::string(259, 'a'));
  EXPECT_EQ(settings.gpxPath, "name");
}

TEST(GpsNmeaDlg, BrowseButtons) {
  platform::ScopedRecordingUi ui;
  GpsSettings settings;
  settings.gpx = 1;
  settings.nmeaLog = 1;
  settings.gpxPath = "/data/old.gpx";
  CGpsNmeaDlg dialog(settings);
  ui.ScriptSaveFile(platform::SaveFileChoice{"/data/new.gpx", 0});
  Control<QPushButton>(dialog, 1071)->click();
  // An empty choice plays the user cancelling the second file dialog.
  ui.ScriptSaveFile(std::nullopt);
  Control<QPushButton>(dialog, 1072)->click();
  // An assertion rather than an expectation, since both entries are indexed below.
  ASSERT_EQ(ui.saveDialogs().size(), 2u);
  const platform::SaveFileRequest& gpx = ui.saveDialogs()[0];
  EXPECT_EQ(gpx.title, "GPXファイルの選択");
  EXPECT_EQ(gpx.filter, "GPXファイル (*.gpx)|*.gpx||");
  EXPECT_EQ(gpx.defaultExtension, "gpx");
  // The proposed folder is the directory part of the path already in the settings, with its
  // trailing slash.
  EXPECT_EQ(gpx.folder, "/data/");
  EXPECT_TRUE(gpx.confirmOverwrite);
  EXPECT_EQ(ui.saveDialogs()[1].title, "NMEAログファイルの選択");
  EXPECT_EQ(ui.saveDialogs()[1].defaultExtension, "");
  EXPECT_EQ(Control<QLineEdit>(dialog, 1123)->text().toStdString(), "/data/new.gpx");
  EXPECT_EQ(Control<QLineEdit>(dialog, 1124)->text().toStdString(), "") << "cancelled";
}

// A second walk with the remembered paths would truncate the first walk's log as it starts
// and replace its GPX at the end: OK asks for each existing file, and No returns to the
// dialog with nothing stored, so nothing is opened.
TEST(GpsNmeaDlg, ExistingLogAndGpxAskBeforeTheyAreReplaced) {
  testsupport::TempDir dir;
  const std::string gpx = (dir.path() / "walk.gpx").string();
  const std::string log = (dir.path() / "walk.log").string();
  testsupport::WriteFileBytes(gpx, "<gpx/>");
  testsupport::WriteFileBytes(log, "$GPGGA,first walk");
  const std::string askGpx = gpx + " は既に存在します。\n上書きしますか？";
  const std::string askLog = log + " は既に存在します。\n上書きしますか？";
  // The GPX file is asked about first. A No there ends the check, so the log question appears only
  // after a Yes.
  struct Case {
    std::vector<platform::Answer> answers;
    std::vector<std::string> asked;
    bool accepted;
  } const cases[] = {
      {{platform::Answer::No}, {askGpx}, false},
      {{platform::Answer::Yes, platform::Answer::No}, {askGpx, askLog}, false},
      {{platform::Answer::Yes, platform::Answer::Yes}, {askGpx, askLog}, true},
  };
  for (const Case& c : cases) {
    platform::ScopedRecordingUi ui;
    GpsSettings settings;
    settings.gpx = 1;
    settings.nmeaLog = 1;
    settings.gpxPath = gpx;
    settings.nmeaLogPath = log;
    settings.port = 2;
    CGpsNmeaDlg dialog(settings);
    // Index 4 is COM5, a change from the stored port 2 that reveals whether anything was written
    // back.
    Control<QComboBox>(dialog, 1231)->setCurrentIndex(4);
    for (platform::Answer a : c.answers) ui.Script({a});
    EXPECT_EQ(dialog.Apply(), c.accepted);
    EXPECT_EQ(ui.Texts(), c.asked);
    EXPECT_EQ(settings.port, c.accepted ? 5 : 2) << "nothing stored after No";
  }
  // The last case answered Yes to both questions, so this also shows that accepting the dialog
  // does not itself empty the log.
  EXPECT_EQ(testsupport::ReadFileBytes(log), "$GPGGA,first walk") << "the first walk's log is untouched";
  // Files not there yet ask nothing.
  platform::ScopedRecordingUi ui;
  GpsSettings fresh;
  fresh.gpx = 1;
  fresh.nmeaLog = 1;
  fresh.gpxPath = (dir.path() / "new.gpx").string();
  fresh.nmeaLogPath = (dir.path() / "new.log").string();
  CGpsNmeaDlg dialog(fresh);
  EXPECT_TRUE(dialog.Apply());
  EXPECT_TRUE(ui.Texts().empty());
}

}  // namespace
