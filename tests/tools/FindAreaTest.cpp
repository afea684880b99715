// The distance search's dialog (441) and the drawing rules of its tool: the radius limits
// as a table, what OK writes back, when a circle is drawn as an ellipse, and which centres
// are refused.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QSlider>

#include <cmath>
#include <string>
#include <vector>

#include "draw/controls/ui/ColorButton.h"
#include "platform/UiServices.h"
#include "tools/CFindAreaDlg.h"
#include "tools/FindAreaSetting.h"
#include "tools/VcToolFindArea.h"

namespace {

// The text is written out here instead of being taken from the dialog, so a change of wording
// there has to be made here too.
constexpr const char* kRadiusMessage = "10m 以上 9000km 以下の数を入力して下さい。";

TEST(CFindAreaDlg, OkAcceptsTenMetresToNineThousandKilometres) {
  // Both limits belong to the accepted range and apply to the radius after its unit is taken into
  // account: 0.01 km is 10 m, and 9000001 m is just over 9000 km.
  struct Case {
    const char* text;
    const char* unit;  // 1301 m, 1302 km
    bool accepted;
  } const cases[] = {
      {"10", "1301", true},          // the lower limit itself
      {"9000", "1302", true},        // the upper limit itself
      {"0.01", "1302", true},        // 10 m given in kilometres
      {"9.99", "1301", false},
      {"9000.001", "1302", false},
      {"9000001", "1301", false},
      {"半径", "1301", false},        // no number reads as 0
      {"", "1302", false},
      {"150m", "1301", true},        // the leading number counts
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " " + c.unit);
    platform::ScopedRecordingUi ui;
    FindAreaSetting setting;
    // None of the cases types this marker text, so an unwanted write would show.
    setting.radiusText = "keep";
    CFindAreaDlg dialog(setting);
    dialog.findChild<QLineEdit*>("1121")->setText(QString::fromUtf8(c.text));
    dialog.findChild<QAbstractButton*>(c.unit)->click();
    dialog.accept();
    EXPECT_EQ(dialog.result() == QDialog::Accepted, c.accepted);
    if (c.accepted) {
      EXPECT_TRUE(ui.Texts().empty());
      // The text is stored as typed: 150m keeps its letter although 150 is the number that counts.
      EXPECT_EQ(setting.radiusText, c.text);
    } else {
      EXPECT_EQ(ui.Texts(), std::vector<std::string>{kRadiusMessage});
      EXPECT_EQ(setting.radiusText, "keep") << "a refused radius changes nothing";
    }
  }
}

TEST(CFindAreaDlg, StartsFromTheSettingsAndWritesThemBack) {
  FindAreaSetting setting;
  EXPECT_EQ(setting.opacity, 160);
  EXPECT_EQ(setting.boundaryColour, platform::Rgb(255, 255, 0));
  EXPECT_EQ(setting.fillColour, platform::Rgb(250, 250, 170));
  setting.radiusText = "2";
  setting.unit = FindAreaSetting::kUnitKilometres;
  CFindAreaDlg dialog(setting);
  EXPECT_EQ(dialog.findChild<QLineEdit*>("1121")->text().toStdString(), "2");
  EXPECT_TRUE(dialog.findChild<QAbstractButton*>("1302")->isChecked());
  EXPECT_FALSE(dialog.findChild<QCheckBox*>("1021")->isChecked());
  auto* slider = dialog.findChild<QSlider*>("1005");
  ASSERT_NE(slider, nullptr);
  EXPECT_EQ(slider->minimum(), 0);
  EXPECT_EQ(slider->maximum(), 235);
  // The slider runs against the opacity: 160 stands at 255 - 160 = 95. Its end at 235 leaves an
  // opacity of 20, so the fill cannot be made fully invisible with it.
  EXPECT_EQ(slider->value(), 255 - 160);
  auto* fill = dialog.findChild<ColorButton*>("1071");
  ASSERT_NE(fill, nullptr);
  EXPECT_EQ(fill->GetColour(), platform::Rgb(250, 250, 170));
  EXPECT_EQ(fill->GetOpacity(), 160);
  EXPECT_EQ(dialog.findChild<ColorButton*>("1072")->GetColour(), platform::Rgb(255, 255, 0));

  slider->setValue(235);
  // The fill button follows the slider at once, without waiting for OK.
  EXPECT_EQ(fill->GetOpacity(), 20) << "the slider's end leaves the fill at its faintest";
  dialog.findChild<QCheckBox*>("1021")->setChecked(true);
  dialog.findChild<QAbstractButton*>("1")->click();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(setting.opacity, 20);
  EXPECT_EQ(setting.allLayers, 1);
  EXPECT_EQ(setting.unit, FindAreaSetting::kUnitKilometres);

  // Cancel keeps everything.
  FindAreaSetting kept = setting;
  // The dialog writes into the setting it is given, so the check after Cancel needs the copy made
  // beforehand.
  CFindAreaDlg again(setting);
  again.findChild<QLineEdit*>("1121")->setText("500");
  again.findChild<QSlider*>("1005")->setValue(0);
  again.findChild<QAbstractButton*>("2")->click();
  EXPECT_EQ(setting.radiusText, kept.radiusText);
  EXPECT_EQ(setting.opacity, kept.opacity);
}

TEST(VcToolFindArea, CirclesOutOfSquareOnTheScreenAreDrawnAsPolygons) {
  // At 40 pixels a difference of 2 still counts as a circle and 3 does not, whichever side is
  // longer. The 0 x 3 case covers a width of zero.
  struct Case {
    int width, height;
    bool ellipse;
  } const cases[] = {
      {40, 40, true}, {40, 42, true}, {42, 40, true}, {40, 43, false}, {43, 40, false}, {0, 3, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(VcToolFindArea::DrawsAsEllipse(c.width, c.height), c.ellipse) << c.width << "x" << c.height;
  }
}

TEST(VcToolFindArea, CentresBeyondTheMapsLatitudesAreRefused) {
  // The Mercator limit lies between 85.9 and 87 degrees, beyond the usual edge of web maps near
  // 85.05. In degrees the poles themselves are refused. With neither flag set no limit applies,
  // and even 95 passes.
  struct Case {
    const char* note;
    double latitude;
    bool mercator, geographic, refused;
  } const cases[] = {
      {"Mercator 87 N", 87.0, true, false, true},
      {"Mercator 87 S", -87.0, true, false, true},
      {"Mercator 85.9", 85.9, true, false, false},
      {"degrees 90", 90.0, false, true, true},
      {"degrees -90", -90.0, false, true, true},
      {"degrees 89.99", 89.99, false, true, false},
      {"a display in neither", 95.0, false, false, false},
  };
  for (const Case& c : cases) {
    FPOINT centre{139.0, c.latitude};
    // Mercator display holds metres: the latitude's Mercator y, unclamped.
    if (c.mercator) {
      // latitude * M_PI / 360 is half the latitude in radians. 87 degrees give about 23.23 million
      // metres and 85.9 degrees about 21.24 million. The x value stays at 139 throughout, so y and
      // the flags make the results differ.
      centre.y = 6378137.0 * std::log(std::tan(M_PI / 4 + c.latitude * M_PI / 360));
    }
    EXPECT_EQ(VcToolFindArea::IsCentreRefused(centre, c.mercator, c.geographic), c.refused) << c.note;
  }
}

}  // namespace
