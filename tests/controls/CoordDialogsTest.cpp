/*
 * Drives the coordinate entry dialog and the coordinate form dialog through their child widgets,
 * which are found by numeric object names; no modal loop is run. Type fills the boxes, a radio
 * click or accept makes the dialog read them, and Text, Checked and the getters show the outcome.
 * Points hold the longitude in x and the latitude in y, in degrees, with south negative. The boxes
 * show magnitudes, and the radio buttons carry the hemisphere. Refusal messages are collected by a
 * recording UI service, so the tests can compare their texts.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <string>
#include <vector>

#include "draw/controls/ui/CCoordDlg.h"
#include "draw/controls/ui/CCoordFormDlg.h"
#include "platform/UiServices.h"
#include "tests/controls/ControlTestHost.h"

namespace {

// The id must be the object name of a line edit in the dialog, because the result of findChild is
// used directly.
std::string Text(const QDialog& dialog, const char* id) {
  return dialog.findChild<QLineEdit*>(id)->text().toStdString();
}

// Sets the text without key events, so the dialog does not take it over until a radio click or
// accept reads the boxes.
void Type(QDialog& dialog, const char* id, const char* text) {
  dialog.findChild<QLineEdit*>(id)->setText(QString::fromUtf8(text));
}

// Looks for the common button base class, so it serves radio buttons and check boxes alike.
bool Checked(const QDialog& dialog, const char* id) {
  return dialog.findChild<QAbstractButton*>(id)->isChecked();
}

TEST(CCoordDlg, OpensOnThePointInBothForms) {
  // Latitude -0.5 opens as 0 degrees 30 minutes south. Longitude 200 lies past 180 and opens as
  // 360 - 200 = 160 degrees west, on the right side of Japan.
  CCoordDlg dialog("表示画面移動（座標値指定）", FPOINT{200.0, -0.5}, 0, 0);
  EXPECT_EQ(dialog.windowTitle().toStdString(), "表示画面移動（座標値指定）");
  EXPECT_TRUE(Checked(dialog, "1302")) << "南緯";
  EXPECT_EQ(Text(dialog, "1121"), "0");
  EXPECT_EQ(Text(dialog, "1122"), "30");
  EXPECT_EQ(Text(dialog, "1123"), "0.000");
  EXPECT_EQ(Text(dialog, "1127"), "0.50000000");
  EXPECT_TRUE(Checked(dialog, "1305")) << "西経（日本の右側）";
  EXPECT_EQ(Text(dialog, "1124"), "160");
  EXPECT_EQ(Text(dialog, "1128"), "160.00000000");
  EXPECT_FALSE(Checked(dialog, "1021"));
  // Both forms are filled in, but just the one picked by the third constructor argument can be
  // edited: 0 enables degrees, minutes and seconds, 1 enables decimal degrees.
  EXPECT_TRUE(dialog.findChild<QLineEdit*>("1121")->isEnabled());
  EXPECT_FALSE(dialog.findChild<QLineEdit*>("1127")->isEnabled());
  EXPECT_EQ(dialog.findChild<QRadioButton*>("1304")->text().toStdString(), "西経（日本の左側）");
  dialog.accept();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_NEAR(dialog.GetPoint().x, 200.0, 1e-9);
  EXPECT_NEAR(dialog.GetPoint().y, -0.5, 1e-9);
}

TEST(CCoordDlg, EntriesInEitherFormGiveThePoint) {
  // Degrees, minutes and seconds with hemispheres.
  CCoordDlg dms("座標", FPOINT{139.0, 35.0}, 0, 1);
  Type(dms, "1121", "35");
  Type(dms, "1122", "39");
  Type(dms, "1123", "29.1");
  Type(dms, "1124", "139");
  Type(dms, "1125", "44");
  Type(dms, "1126", "28.8");
  dms.findChild<QRadioButton*>("1302")->click();  // 南緯: reads, then shows again
  // 35 + 39/60 + 29.1/3600 = 35.65808333. The box has no minus sign although south is now chosen.
  EXPECT_EQ(Text(dms, "1127"), "35.65808333");
  dms.findChild<QRadioButton*>("1304")->click();  // 西経（日本の左側）
  dms.accept();
  EXPECT_NEAR(dms.GetPoint().y, -(35 + 39 / 60.0 + 29.1 / 3600), 1e-12);
  // West on the left side of Japan gives a negative longitude, whereas button 1305 in the test
  // above gives 360 minus the entry.
  EXPECT_NEAR(dms.GetPoint().x, -(139 + 44 / 60.0 + 28.8 / 3600), 1e-12);
  EXPECT_EQ(dms.GetDecimal(), 0);
  EXPECT_EQ(dms.GetMarker(), 1);

  // Decimal degrees.
  CCoordDlg decimal("座標", FPOINT{0, 0}, 1, 0);
  EXPECT_TRUE(Checked(decimal, "1021"));
  EXPECT_FALSE(decimal.findChild<QLineEdit*>("1121")->isEnabled());
  Type(decimal, "1127", "43.0625");
  Type(decimal, "1128", "141.35");
  decimal.findChild<QCheckBox*>("1022")->setChecked(true);
  // North is already chosen, but the click still makes the dialog read the boxes and refresh the
  // other form. For 43.0625 that is 0.0625 * 60 = 3.75 minutes, so 3 minutes and 0.75 * 60 = 45
  // seconds.
  decimal.findChild<QRadioButton*>("1301")->click();  // 北緯 again: read, then show
  EXPECT_EQ(Text(decimal, "1121"), "43") << "the DMS form follows";
  EXPECT_EQ(Text(decimal, "1122"), "3");
  EXPECT_EQ(Text(decimal, "1123"), "45.000");
  decimal.accept();
  EXPECT_DOUBLE_EQ(decimal.GetPoint().y, 43.0625);
  EXPECT_DOUBLE_EQ(decimal.GetPoint().x, 141.35);
  EXPECT_EQ(decimal.GetDecimal(), 1);
  EXPECT_EQ(decimal.GetMarker(), 1);
}

TEST(CCoordDlg, SwitchingTheFormNeverChangesThePoint) {
  CCoordDlg dialog("座標", FPOINT{139.7671234567, 35.6812345678}, 0, 0);
  const FPOINT opened = dialog.GetPoint();
  const CoordEntryFields shown = dialog.Fields();
  auto* decimal = dialog.findChild<QCheckBox*>("1021");
  for (int i = 0; i < 4; ++i) {
    decimal->click();
    // The tolerance is tight enough to notice a point rebuilt from rounded seconds. The latitude
    // has 52.44444 seconds, shown as 52.444, and that difference alone is about 1.2e-7 degrees.
    EXPECT_NEAR(dialog.GetPoint().x, opened.x, 1e-8);
    EXPECT_NEAR(dialog.GetPoint().y, opened.y, 1e-8);
    EXPECT_EQ(dialog.Fields().latSeconds, shown.latSeconds);
    EXPECT_EQ(dialog.Fields().lonDecimal, shown.lonDecimal);
    // The form starts at 0, so even passes end in decimal degrees and odd passes return to
    // degrees, minutes and seconds. Four clicks cover both directions twice.
    EXPECT_EQ(dialog.GetDecimal(), i % 2 == 0 ? 1 : 0);
    EXPECT_EQ(dialog.findChild<QLineEdit*>("1127")->isEnabled(), i % 2 == 0);
  }
}

TEST(CCoordDlg, RefusesWhatTheBoxesCannotHold) {
  platform::ScopedRecordingUi ui;
  // The decimal field opens the dialog in the form to which the box belongs, so that the bad text
  // is in an enabled box.
  struct Case {
    const char* box;
    const char* text;
    int decimal;
    const char* message;
  } const cases[] = {
      {"1121", "1.5", 0, "整数を入力してください。"},
      {"1122", "abc", 0, "整数を入力してください。"},
      {"1124", "99999999999", 0, "整数を入力してください。"},
      {"1125", "", 0, "整数を入力してください。"},
      {"1123", "1e999", 0, "数値を入力してください。"},
      {"1128", "-1e400", 1, "数値を入力してください。"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.box) + " " + c.text);
    // The recorder outlives the single cases, so without this the texts of earlier ones would be
    // compared too.
    ui.Clear();
    CCoordDlg dialog("座標", FPOINT{139.0, 35.0}, c.decimal, 0);
    // The dialog has to be visible beforehand, or the check that it stays open would prove
    // nothing.
    dialog.show();
    Type(dialog, c.box, c.text);
    dialog.accept();
    EXPECT_EQ(ui.Texts(), std::vector<std::string>{c.message});
    EXPECT_TRUE(dialog.isVisible()) << "the dialog stays open";
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.focusWidget(), dialog.findChild<QLineEdit*>(c.box)) << "on the bad box";
    EXPECT_DOUBLE_EQ(dialog.GetPoint().x, 139.0) << "the point is kept";
  }
  // A radio click with a bad box shows the refusal too and changes nothing.
  ui.Clear();
  CCoordDlg dialog("座標", FPOINT{139.0, 35.0}, 0, 0);
  Type(dialog, "1121", "x");
  dialog.findChild<QRadioButton*>("1302")->click();
  EXPECT_EQ(ui.Texts(), std::vector<std::string>{"整数を入力してください。"});
  // The latitude stays at 35 and does not become -35, although south was clicked.
  EXPECT_DOUBLE_EQ(dialog.GetPoint().y, 35.0);
}

TEST(CCoordDlg, MarkerBox) {
  // Marker value 2 hides the check box. Values 0 and 1 stand for its unchecked and checked states.
  CCoordDlg hidden("座標", FPOINT{139, 35}, 0, 2);
  EXPECT_TRUE(hidden.findChild<QCheckBox*>("1022")->isHidden());
  hidden.accept();
  EXPECT_EQ(hidden.GetMarker(), 2) << "a hidden box keeps its value";
  CCoordDlg shown("座標", FPOINT{139, 35}, 0, 1);
  EXPECT_FALSE(shown.findChild<QCheckBox*>("1022")->isHidden());
  EXPECT_TRUE(Checked(shown, "1022"));
  shown.findChild<QCheckBox*>("1022")->setChecked(false);
  shown.accept();
  EXPECT_EQ(shown.GetMarker(), 0);
}

TEST(CCoordFormDlg, ChoosesOneOfNineForms) {
  CCoordFormDlg dialog(4);
  EXPECT_EQ(dialog.windowTitle().toStdString(), "座標形式");
  EXPECT_TRUE(Checked(dialog, "1312"));
  const std::vector<std::string> labels = {"度単位", "分単位", "秒単位", "コロン(:)区切り",
                                           "ピリオド(.)区切り", "半角(ﾟ'\")区切り",
                                           "全角(°′″)区切り", "度分秒区切り", "区切りなし"};
  // The position in this array is the form number, so form 4 is button 1312 and form 8 is button
  // 1316. The names jump from 1303 to 1311, so the number cannot be computed from the name.
  const char* ids[] = {"1301", "1302", "1303", "1311", "1312", "1313", "1314", "1315", "1316"};
  for (int i = 0; i < 9; ++i) {
    EXPECT_EQ(dialog.findChild<QRadioButton*>(ids[i])->text().toStdString(), labels[static_cast<std::size_t>(i)]);
  }
  auto* example = dialog.findChild<QLabel*>("1176");
  // Stops the test here if the label is missing, since the pointer is used from the next line on.
  ASSERT_NE(example, nullptr);
  EXPECT_EQ(example->text().toStdString(), "DDMMSS.SSS");
  EXPECT_EQ(dialog.findChild<QLabel*>("1181")->text().toStdString(), "DDD:MM:SS.SSS");
  EXPECT_EQ(example->font().pixelSize(), 12);
  EXPECT_EQ(dialog.findChild<QRadioButton*>("1311")->font(), example->font())
      << "the separator buttons share the fixed-pitch font of the examples";

  dialog.findChild<QRadioButton*>("1316")->click();
  dialog.accept();
  EXPECT_EQ(dialog.GetForm(), 8);

  CCoordFormDlg cancelled(2);
  cancelled.findChild<QRadioButton*>("1301")->click();
  cancelled.reject();
  // Button 1301 stands for form 0, but a cancelled dialog still returns the form it was opened
  // with.
  EXPECT_EQ(cancelled.GetForm(), 2);
}

}  // namespace
