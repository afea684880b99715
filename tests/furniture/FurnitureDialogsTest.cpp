/*
 * Drives the scale, resolution, information-display and scale-bar dialogs from code: a test builds
 * a dialog, finds its controls by number, sets their values and then calls accept or reject, or
 * sends the key or signal a user would cause. The outcome is read back through result codes,
 * getters and returned records. Refused input is observed through a recording UI object that
 * collects messages instead of leaving a box to be answered. The scale-bar test also feeds the bar
 * fixed view measurements through replaceable callbacks, which must be set before its window is
 * created.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRadioButton>

#include "draw/controls/ui/ColorButton.h"
#include "furniture/ui/CInfoModeDlg.h"
#include "furniture/ui/CScaleBarDlg.h"
#include "furniture/ui/CScaleDlgs.h"
#include "platform/UiServices.h"

namespace {

// The object name of a control is its id in decimal, so 1021 is found as "1021", and the widget
// type has to match too. The function returns a value, which rules out ASSERT_NE; a miss is
// recorded with its id and null is returned.
template <typename W>
W* Control(QWidget& dialog, int id) {
  W* w = dialog.findChild<W*>(QString::number(id));
  EXPECT_NE(w, nullptr) << id;
  return w;
}

TEST(ScaleSetDlg, OpensWithScaleAndDpiAndRefusesWhatTheRulesRefuse) {
  // Lives as long as the dialog, and shown() is not cleared between attempts, so the message
  // counts below are cumulative.
  platform::ScopedRecordingUi ui;
  CScaleSetDlg dialog(25000, 96);
  auto* scale = Control<QComboBox>(dialog, CScaleSetDlg::kScaleCombo);
  auto* dpi = Control<QLineEdit>(dialog, CScaleSetDlg::kDpiEdit);
  EXPECT_EQ(scale->currentText(), "25,000");
  EXPECT_EQ(scale->count(), 14);
  EXPECT_EQ(dpi->text(), "96");

  dpi->setText("19");
  dialog.accept();
  // Rejected is also the result a new QDialog starts with, so this check means that accept() did
  // not finish the dialog.
  EXPECT_EQ(dialog.result(), QDialog::Rejected);  // still open
  ASSERT_EQ(ui.shown().size(), 1u);
  EXPECT_EQ(ui.shown()[0].text, "DPIは、20以上300以下で指定して下さい。");

  // The resolution is made valid first, so that the second refusal can only come from the scale.
  dpi->setText("120");
  scale->setEditText("370,000,001");
  dialog.accept();
  ASSERT_EQ(ui.shown().size(), 2u);
  EXPECT_EQ(ui.shown()[1].text, "縮尺は、370,000,000未満で指定して下さい。");
  // A refused accept() stores nothing: the edit already holds 120, but Dpi() still gives the
  // constructor's 96.
  EXPECT_EQ(dialog.Dpi(), 96);

  scale->setEditText("370,000,000");
  dialog.accept();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(dialog.Dpi(), 120);
  EXPECT_EQ(dialog.Scale(), 370000000);
  EXPECT_EQ(ui.shown().size(), 2u);
}

// The resolution is pixels divided by inches, rounded: 509 mm / 25.4 is about 20.04 inches, and
// 1920 / 20.04 is about 95.8, which gives 96. Cutting off the fraction would give 95.
TEST(ScaleDpiDlg, ComputesTheResolutionOrRefuses) {
  platform::ScopedRecordingUi ui;
  CScaleDpiDlg dialog;
  auto* pixels = Control<QLineEdit>(dialog, CScaleDpiDlg::kPixelsEdit);
  auto* mm = Control<QLineEdit>(dialog, CScaleDpiDlg::kMillimetresEdit);
  EXPECT_TRUE(pixels->text().isEmpty());
  EXPECT_TRUE(mm->text().isEmpty());
  pixels->setText("1920");
  mm->setText("50");
  dialog.accept();
  ASSERT_EQ(ui.shown().size(), 1u);
  EXPECT_EQ(ui.shown()[0].text, "画面サイズは、100以上2000以下で指定して下さい。");
  mm->setText("509");
  dialog.accept();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(dialog.Dpi(), 96);
}

TEST(ScaleComboDlg, CoversThePaneAndReadsTheTypedScaleOnEnter) {
  // Typed scales are rounded and brought into range rather than refused as in CScaleSetDlg:
  // 1,234.6 becomes 1235, 0 is raised to 1, and 999,999,999 is lowered to 370,000,000.
  struct Case {
    const char* text;
    int scale;
  } cases[] = {{"1,234.6", 1235}, {"0", 1}, {"999,999,999", 370000000}};
  for (const Case& c : cases) {
    CScaleComboDlg popup(50000, QRect(300, 400, 120, 22));
    EXPECT_EQ(popup.geometry(), QRect(300, 400, 120, 22));
    EXPECT_EQ(popup.Combo()->geometry(), QRect(0, 0, 120, 22));
    EXPECT_EQ(popup.Combo()->currentText(), "50,000");
    popup.Combo()->setEditText(c.text);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    // sendEvent delivers the key before it returns and does not take ownership, so an event on the
    // stack is fine and the result can be checked at once.
    QApplication::sendEvent(popup.Combo()->lineEdit(), &enter);
    EXPECT_TRUE(popup.Accepted()) << c.text;
    EXPECT_EQ(popup.result(), QDialog::Accepted);
    EXPECT_EQ(popup.Scale(), c.scale) << c.text;
  }
  // Choosing an entry accepts it; Esc ends without a scale.
  CScaleComboDlg chosen(50000, QRect(0, 0, 100, 20));
  // setCurrentIndex alone does not emit activated, which Qt reserves for a choice made by the
  // user, so the signal is emitted by hand.
  chosen.Combo()->setCurrentIndex(5);
  emit chosen.Combo()->activated(5);
  EXPECT_EQ(chosen.Scale(), 25000);
  EXPECT_TRUE(chosen.Accepted());
  CScaleComboDlg escaped(50000, QRect(0, 0, 100, 20));
  escaped.reject();
  EXPECT_FALSE(escaped.Accepted());
  EXPECT_EQ(escaped.Scale(), 50000);
  // The combo box fills the popup when it is resized.
  CScaleComboDlg shown(50000, QRect(0, 0, 100, 20));
  shown.show();
  shown.resize(200, 30);
  // Lets pending show, resize and layout events run before the combo box geometry is read.
  QApplication::processEvents();
  EXPECT_EQ(shown.Combo()->geometry(), QRect(0, 0, 200, 30));
  shown.reject();
}

TEST(InfoModeDlg, ControlsComeFromTheRecordAndGoBackIntoIt) {
  DocDisplaySetting in = DocDisplaySetting::Defaults();
  in.infoSize = 2;
  in.areaFormat = 1;
  in.measureLeaderColor = 0x0000FF;
  CInfoModeDlg dialog(in);
  EXPECT_EQ(dialog.windowTitle(), "情報ウィンドウ等の表示設定");
  EXPECT_FALSE(Control<QCheckBox>(dialog, 1021)->isChecked());
  EXPECT_TRUE(Control<QCheckBox>(dialog, 1022)->isChecked());
  EXPECT_TRUE(Control<QCheckBox>(dialog, 1023)->isChecked());
  EXPECT_TRUE(Control<QRadioButton>(dialog, 1301)->isChecked());
  EXPECT_TRUE(Control<QRadioButton>(dialog, 1308)->isChecked());
  EXPECT_TRUE(Control<QRadioButton>(dialog, 1311)->isChecked());
  EXPECT_TRUE(Control<QRadioButton>(dialog, 1313)->isChecked());
  EXPECT_EQ(Control<ColorButton>(dialog, 1072)->GetColour(), 0x0000FFu);
  EXPECT_EQ(Control<QComboBox>(dialog, 1281)->currentData().toInt(), 2);
  EXPECT_EQ(Control<QComboBox>(dialog, 1282)->currentData().toInt(), 1);
  // Nothing changed: the same record comes back.
  EXPECT_EQ(dialog.Result(), in);

  Control<QCheckBox>(dialog, 1021)->setChecked(true);
  Control<QCheckBox>(dialog, 1023)->setChecked(false);
  Control<ColorButton>(dialog, 1071)->SetColour(0x00FF00);
  // The button ids run in step with the stored values: 1306 to 1308 stand for infoSize 0 to 2, so
  // 1306 gives 0, and 1311 and 1312 stand for areaFormat 1 and 2.
  Control<QRadioButton>(dialog, 1305)->setChecked(true);
  Control<QRadioButton>(dialog, 1306)->setChecked(true);
  Control<QRadioButton>(dialog, 1312)->setChecked(true);
  Control<QRadioButton>(dialog, 1314)->setChecked(true);
  auto* profileStyle = Control<QComboBox>(dialog, 1283);
  profileStyle->setCurrentIndex(4);
  // The record keeps the entry's data, not its index, so the expected code is read from the entry
  // itself.
  const int chosenCode = profileStyle->currentData().toInt();
  Control<QComboBox>(dialog, 1282)->setCurrentIndex(-1);  // no selection: style 1
  Control<QComboBox>(dialog, 1281)->setCurrentIndex(-1);

  const DocDisplaySetting out = dialog.Result();
  EXPECT_TRUE(out.showInfoLeader);
  EXPECT_TRUE(out.showMeasureLeader);
  EXPECT_FALSE(out.showProfileLeader);
  EXPECT_EQ(out.infoLeaderColor, 0x00FF00u);
  EXPECT_EQ(out.measureLeaderColor, 0x0000FFu);
  EXPECT_EQ(out.infoFormat, 5);
  EXPECT_EQ(out.infoSize, 0);
  EXPECT_EQ(out.areaFormat, 2);
  EXPECT_EQ(out.profileFormat, 1);
  EXPECT_EQ(out.profileLeaderStyle, chosenCode);
  EXPECT_EQ(out.measureLeaderStyle, 1);
  EXPECT_EQ(out.infoLeaderStyle, 1);
  // A field the test does not touch has to survive the round trip from the record passed in.
  EXPECT_EQ(out.backgroundShown, in.backgroundShown);
}

}  // namespace

namespace {

TEST(ScaleBarWindow, EdgeDragsChooseTheBarAgainAndTheDialogAppliesOnOk) {
  // Declared before the bar, so it is destroyed after it.
  QWidget owner;
  owner.setGeometry(0, 0, 1000, 600);
  CScaleBarDlg bar;
  // At 37 m a pixel, 175 usable pixels span 6,475 m, so a 6,000 m bar still fits.
  bar.metresPerPixel = [] { return 37.0; };
  bar.scaleDenominator = [] { return 140000.0; };
  bar.viewScreenRect = [] { return QRect(0, 0, 1000, 600); };
  ASSERT_TRUE(bar.CreateWindow(&owner));
  // A fifth of the view less 8, its right edge 8 inside: 175 usable pixels give 6000 m.
  EXPECT_EQ(bar.BarMetres(), 6000);
  // QRect::right() is left + width - 1, so 1 is added to get the outer edge.
  EXPECT_EQ(bar.geometry().right() + 1, 1000 - CScaleBarDlg::kViewInset);
  EXPECT_EQ(bar.Setting().lengthText, "6km");
  EXPECT_EQ(bar.Setting().scaleText, "1：140,000");
  EXPECT_EQ(bar.height(), 30);
  EXPECT_EQ(bar.Limits().maxHeight, 30);

  // The right edge dragged out to 400 pixels: the left edge stays, 10 km are chosen.
  bar.SetSizingSide(kHitRight);
  // Stands in for a mouse drag: the side is set first, then the new rectangle, and Relayout() fits
  // the bar to it. The 400 pixels span 14,800 m at most, and 10,000 m is chosen.
  bar.setGeometry(300, bar.y(), 400, bar.height());
  bar.Relayout();
  EXPECT_EQ(bar.geometry().left(), 300);
  EXPECT_EQ(bar.BarMetres(), 10000);
  // Placed past the view's right edge, it comes back to 8 pixels inside.
  bar.setGeometry(900, bar.y(), 400, bar.height());
  bar.Relayout();
  EXPECT_EQ(bar.geometry().right() + 1, 1000 - CScaleBarDlg::kViewInset);

  // The dialog: the sample areas choose the style; OK applies the switches.
  CScaleBarCreateDlg dialog(&bar);
  EXPECT_TRUE(dialog.findChild<QRadioButton*>("1301")->isChecked());
  dialog.SelectSample(1);
  EXPECT_TRUE(dialog.findChild<QRadioButton*>("1302")->isChecked());
  // click() is used because it emits clicked as a user's click does, while setChecked() would not.
  dialog.findChild<QCheckBox*>("1021")->click();  // scale text off
  dialog.findChild<QCheckBox*>("1022")->click();  // small font on
  EXPECT_EQ(dialog.Working().showScale, 0);
  EXPECT_EQ(bar.Setting().showScale, 1) << "nothing reaches the window before OK";
  dialog.accept();
  EXPECT_EQ(bar.Setting().style, 1);
  EXPECT_EQ(bar.Setting().showScale, 0);
  EXPECT_EQ(bar.Setting().smallFont, 1);
  // Without the scale text and with the small font, the bar shrinks from 30 to 20 pixels once the
  // settings are applied.
  EXPECT_EQ(bar.height(), 20);
  bar.DestroyWindow();
}

}  // namespace
