// The rectangle size dialog (467) and the circle dialog (466): their number checks as a
// table, and the dialogs themselves on the offscreen platform.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>

#include <string>

#include "platform/UiServices.h"
#include "tools/CircleRequest.h"
#include "tools/CAddCircleDlg.h"
#include "tools/CAddRectDlg.h"

namespace {

// The id is the Qt object name, a control number written as text. It must name an existing
// QLineEdit, since the result of findChild is used directly.
void Type(QDialog& dialog, const char* id, const char* text) {
  dialog.findChild<QLineEdit*>(id)->setText(QString::fromUtf8(text));
}

// click() emits the button's signals before it returns, so directly connected handlers have run by
// the next line and no event loop is needed. On a disabled button it does nothing.
void Press(QDialog& dialog, const char* id) { dialog.findChild<QAbstractButton*>(id)->click(); }

TEST(NumericInput, LeadingNumbersOfTypedTexts) {
  struct Case {
    const char* text;
    double decimal;
    // The integer reading stops at a decimal point or an exponent: "1e3" is 1000 as a decimal but
    // 1 as an integer, and ".5" gives 0.
    long long integer;
  } const cases[] = {
      {"10", 10.0, 10},       {" 2.5m", 2.5, 2},        {"abc", 0.0, 0},
      {"", 0.0, 0},           {"-3", -3.0, -3},         {".5", 0.5, 0},
      {"1e3", 1000.0, 1},     {"inf", 0.0, 0},          {"0x10", 0.0, 0},
      {"+7", 7.0, 7},         {"１０", 0.0, 0},  // full-width digits are no number
  };
  for (const Case& c : cases) {
    // Exact comparison of doubles works here because the expected values, 2.5 and 0.5 included,
    // have exact binary forms.
    EXPECT_EQ(LeadingDecimal(c.text), c.decimal) << c.text;
    EXPECT_EQ(LeadingInteger(c.text), c.integer) << c.text;
  }
}

TEST(CAddRectDlg, LengthIsCheckedBeforeWidth) {
  struct Case {
    const char* length;
    const char* width;
    // The control number of the first edit that fails, or 0 when both texts pass.
    int refused;
  } const cases[] = {
      {"0.1", "10000", 0},                        // both limits are accepted
      {"10000", "0.1", 0},
      {"0.09", "abc", CAddRectDlg::kLengthEdit},  // the length first, the width not looked at
      {"10000.01", "5", CAddRectDlg::kLengthEdit},
      {"長さ", "5", CAddRectDlg::kLengthEdit},     // no number reads as 0
      {"10", "0.09", CAddRectDlg::kWidthEdit},
      {"10", "", CAddRectDlg::kWidthEdit},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CAddRectDlg::CheckSizes(c.length, c.width), c.refused) << c.length << " " << c.width;
  }
}

TEST(CAddRectDlg, OkRefusesWithOneMessageAndKeepsTheTexts) {
  platform::ScopedRecordingUi ui;
  CAddRectDlg dialog("12", "3");
  EXPECT_EQ(dialog.objectName().toStdString(), "467");
  EXPECT_EQ(dialog.findChild<QLineEdit*>("1121")->text().toStdString(), "12");
  EXPECT_EQ(dialog.findChild<QLineEdit*>("1122")->text().toStdString(), "3");
  // Both texts are made bad at once, so that a single message shows the check stopping at the
  // length.
  Type(dialog, "1121", "0.09");
  Type(dialog, "1122", "0");
  Press(dialog, "1");
  // ASSERT rather than EXPECT, because the next line indexes the list of messages.
  ASSERT_EQ(ui.shown().size(), 1u);
  EXPECT_EQ(ui.shown()[0].text, CAddRectDlg::kLengthMessage);
  EXPECT_NE(dialog.result(), QDialog::Accepted);
  // Only the length is corrected. The width still holds the "0" typed before the refusal, so the
  // second press must now name the width.
  Type(dialog, "1121", "10");
  Press(dialog, "1");
  ASSERT_EQ(ui.shown().size(), 2u);
  EXPECT_EQ(ui.shown()[1].text, CAddRectDlg::kWidthMessage);
  Type(dialog, "1122", "5");
  Press(dialog, "1");
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(dialog.LengthText(), "10");
  EXPECT_EQ(dialog.WidthText(), "5");
  // Still two messages: the accepted press added none.
  EXPECT_EQ(ui.shown().size(), 2u);
}

TEST(CAddCircleDlg, RadiusAndCountLimits) {
  using R = CircleRequest;
  struct Case {
    int mode;
    const char* radius;
    int unit;
    const char* count;
    // The control number of the refused edit, or 0. The rows fix the limits as inclusive: 9000 km
    // passes and 9000.1 does not, 1 m passes and 0.5 m does not, and the count runs from 20 to
    // 4000. The twenty-digit count is beyond a long long and must still be refused, not wrap round
    // into the range.
    int refused;
  } const cases[] = {
      {R::kRadiusByNumber, "9000", R::kUnitKilometres, "120", 0},
      {R::kRadiusByNumber, "9000.1", R::kUnitKilometres, "120", CAddCircleDlg::kRadiusEdit},
      {R::kRadiusByNumber, "0.5", R::kUnitMetres, "120", CAddCircleDlg::kRadiusEdit},
      {R::kRadiusByNumber, "1", R::kUnitMetres, "120", 0},
      {R::kRadiusByNumber, "半径", R::kUnitMetres, "120", CAddCircleDlg::kRadiusEdit},
      // Only a radius by number is read.
      {R::kRadiusOnMap, "半径", R::kUnitMetres, "120", 0},
      {R::kRadiusOnMap, "", R::kUnitMetres, "20", 0},
      {R::kRadiusOnMap, "", R::kUnitMetres, "4000", 0},
      {R::kRadiusOnMap, "", R::kUnitMetres, "19", CAddCircleDlg::kCountEdit},
      {R::kRadiusOnMap, "", R::kUnitMetres, "4001", CAddCircleDlg::kCountEdit},
      {R::kRadiusOnMap, "", R::kUnitMetres, "99999999999999999999", CAddCircleDlg::kCountEdit},
      // The radius is looked at before the count.
      {R::kRadiusByNumber, "0", R::kUnitMetres, "1", CAddCircleDlg::kRadiusEdit},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CAddCircleDlg::CheckValues(c.mode, c.radius, c.unit, c.count), c.refused)
        << c.mode << " " << c.radius << " " << c.unit << " " << c.count;
  }
}

TEST(CAddCircleDlg, EditsTheRequestOnlyOnOk) {
  platform::ScopedRecordingUi ui;
  // Apart from the centre the request keeps its defaults, which the checks below show to be a
  // radius taken on the map and a count of 120.
  CircleRequest request;
  request.centre = {139.5, 35.25};
  int format = 1;
  {
    // The previous circle's radius was taken on the map: the radius controls are disabled.
    CAddCircleDlg dialog(request, format);
    EXPECT_EQ(dialog.objectName().toStdString(), "466");
    EXPECT_FALSE(dialog.findChild<QLineEdit*>("1121")->isEnabled());
    EXPECT_FALSE(dialog.findChild<QAbstractButton*>("1303")->isEnabled());
    EXPECT_FALSE(dialog.findChild<QAbstractButton*>("1304")->isEnabled());
    EXPECT_EQ(dialog.findChild<QLineEdit*>("1123")->text().toStdString(), "120");
    // The centre is held as x = longitude, y = latitude, but is written latitude first: 35.25
    // becomes 35:15:00 and 139.5 becomes 139:30:00.
    EXPECT_EQ(dialog.findChild<QLineEdit*>("1122")->text().toStdString(),
              "N 35:15:00.000  E 139:30:00.000");
    // This has to come before the press of 1304: that button starts disabled, and a click on it
    // would then be ignored.
    Press(dialog, "1302");
    EXPECT_TRUE(dialog.findChild<QLineEdit*>("1121")->isEnabled());
    Type(dialog, "1121", "2.5");
    Press(dialog, "1304");
    // One above the upper limit, while the radius of 2.5 km is good, so the message must be the
    // one for the count.
    Type(dialog, "1123", "4001");
    Press(dialog, "1");
    ASSERT_EQ(ui.shown().size(), 1u);
    EXPECT_EQ(ui.shown()[0].text, CAddCircleDlg::kCountMessage);
    EXPECT_EQ(request.radiusMode, CircleRequest::kRadiusOnMap) << "nothing written yet";
    Type(dialog, "1123", "60");
    Press(dialog, "1");
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
  }
  // Read after the dialog is destroyed, so the values must have reached the request itself.
  EXPECT_EQ(request.radiusText, "2.5");
  EXPECT_EQ(request.radiusMode, CircleRequest::kRadiusByNumber);
  EXPECT_EQ(request.unit, CircleRequest::kUnitKilometres);
  EXPECT_EQ(request.count, 60);
  {
    // Opened again by number: the radius controls are enabled; Cancel keeps the request.
    CAddCircleDlg dialog(request, format);
    EXPECT_TRUE(dialog.findChild<QLineEdit*>("1121")->isEnabled());
    EXPECT_TRUE(dialog.findChild<QAbstractButton*>("1304")->isChecked());
    Type(dialog, "1121", "7");
    // Button 2 is Cancel: the typed 7 goes with the dialog and the request keeps 2.5.
    Press(dialog, "2");
  }
  EXPECT_EQ(request.radiusText, "2.5");
}

}  // namespace
