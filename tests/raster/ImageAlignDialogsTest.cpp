// The dialogs of placing a map image by hand, created offscreen, filled in and accepted.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "platform/UiServices.h"
#include "raster/ImgMap.h"
#include "raster/ui/ImageAlignDialogs.h"

namespace {

using Corners = std::array<FPOINT, 4>;
// Ordered lower-left, upper-left, upper-right, lower-right, as x then y. The box is 0.75 degrees
// wide and 0.5 high, and the zoom test multiplies these two spans by its factors.
const Corners kStart{{{139.0, 35.0}, {139.0, 35.5}, {139.75, 35.5}, {139.75, 35.0}}};

// Looks a control up by its Qt object name, here a number as text. T has to fit the widget's class
// too, since findChild matches both.
template <class T>
T* Control(QWidget& dialog, const char* id) {
  T* c = dialog.findChild<T*>(id);
  EXPECT_NE(c, nullptr) << id;
  return c;
}

// The centre is the middle of kStart: (139.0 + 139.75) / 2 = 139.375 and (35.0 + 35.5) / 2 =
// 35.25. SaveCorners comes after SetCorners so that the saved state is kStart, the position the
// rotation starts from.
void Prepare(ImgMap& image) {
  image.SetCorners(kStart);
  VcTransform t;
  t.scaleX = 1000;
  t.scaleY = 1000;
  t.offsetX = -138.5 * 1000;
  t.offsetY = 36.0 * 1000;
  image.SetTransform(t);
  image.SetCentre(FPOINT{139.375, 35.25});
  image.SaveCorners();
}

}  // namespace

TEST(CImageScaleDlg, RefusesOutOfRangeValuesAndWritesBackOnOk) {
  struct Case {
    const char* scale;
    const char* dpi;
    bool plane;
    int zoneIndex;  // -1: none chosen
    const char* message;  // nullptr: accepted
  };
  // Limits are tried from both sides: 9 and 500001 fail where 10 and 500000 pass, and likewise 9
  // and 4001 dpi against 10 and 4000. A missing zone is refused only when plane is set; the 10/10
  // row passes without one.
  const Case cases[] = {
      {"9", "400", false, -1, "縮尺は、10以上500,000以下で指定して下さい。"},
      {"500001", "400", false, -1, "縮尺は、10以上500,000以下で指定して下さい。"},
      {"abc", "400", false, -1, "縮尺は、10以上500,000以下で指定して下さい。"},
      {"25000", "9", false, -1, "dpiは、10以上4000以下で指定して下さい。"},
      {"25000", "4001", false, -1, "dpiは、10以上4000以下で指定して下さい。"},
      {"25000", "400", true, -1, "系番号を指定して下さい。"},
      {"10", "10", false, -1, nullptr},
      {"500000", "4000", true, 8, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.scale) + " " + c.dpi);
    platform::ScopedRecordingUi ui;
    // The start values differ from every accepted case, so a write-back shows. Zone 0 stands for
    // none chosen and appears as combo index -1.
    int scale = 500, dpi = 0, system = 0, zone = 0;
    CImageScaleDlg dialog(nullptr, scale, dpi, system, zone);
    EXPECT_EQ(Control<QLineEdit>(dialog, "1121")->text(), "500");
    EXPECT_EQ(Control<QLineEdit>(dialog, "1122")->text(), "0");
    EXPECT_EQ(Control<QComboBox>(dialog, "1231")->count(), 19);
    EXPECT_EQ(Control<QComboBox>(dialog, "1231")->currentIndex(), -1);
    Control<QLineEdit>(dialog, "1121")->setText(c.scale);
    Control<QLineEdit>(dialog, "1122")->setText(c.dpi);
    Control<QRadioButton>(dialog, c.plane ? "1302" : "1301")->setChecked(true);
    Control<QComboBox>(dialog, "1231")->setCurrentIndex(c.zoneIndex);
    // Called directly, without exec(), so the checks run at once and no event loop is needed.
    dialog.accept();
    if (c.message != nullptr) {
      ASSERT_EQ(ui.shown().size(), 1u);
      EXPECT_EQ(ui.shown()[0].text, c.message);
      EXPECT_NE(dialog.result(), QDialog::Accepted);
      EXPECT_EQ(scale, 500) << "nothing written back";
    } else {
      EXPECT_TRUE(ui.shown().empty());
      EXPECT_EQ(dialog.result(), QDialog::Accepted);
      EXPECT_EQ(scale, std::stoi(c.scale));
      EXPECT_EQ(dpi, std::stoi(c.dpi));
      EXPECT_EQ(system, c.plane ? 1 : 0);
      // Zones count from 1 and combo entries from 0: index 8 gives zone 9, and -1 gives 0.
      EXPECT_EQ(zone, c.zoneIndex + 1);
    }
  }
}

// Preview turns from the saved corners (previews never add up); OK with the previewed angle
// applies nothing more; counter-clockwise negates; text that is no number is 0.
TEST(CImageRotDlg, PreviewAndOkTurnFromTheSavedCorners) {
  ImgMap image;
  Prepare(image);
  std::vector<FRECT> redrawn;
  CImageRotDlg dialog(nullptr, image, [&](const FRECT& r) { redrawn.push_back(r); });
  EXPECT_EQ(Control<QLineEdit>(dialog, "1121")->text(), "0");
  EXPECT_TRUE(Control<QRadioButton>(dialog, "1301")->isChecked());
  Control<QLineEdit>(dialog, "1121")->setText("30");
  // Two previews of 30 degrees must leave the image at 30; turning from the current corners would
  // give 60.
  dialog.OnPreview();
  dialog.OnPreview();
  ImgMap once;
  Prepare(once);
  // The dialog takes degrees, Rotate takes radians.
  once.Rotate(30 * M_PI / 180);
  EXPECT_EQ(image.Corners(), once.Corners());
  EXPECT_EQ(redrawn.size(), 2u);
  dialog.accept();
  EXPECT_EQ(redrawn.size(), 2u) << "OK with the previewed angle draws nothing more";
  EXPECT_EQ(dialog.result(), QDialog::Accepted);

  Control<QRadioButton>(dialog, "1302")->setChecked(true);
  EXPECT_EQ(dialog.TypedAngle(), -30.0);
  Control<QLineEdit>(dialog, "1121")->setText("abc");
  EXPECT_EQ(dialog.TypedAngle(), 0.0);
}

TEST(CImageZoomDlg, FixedAspectCopiesTheWidthAndSmallFactorsAreRefused) {
  platform::ScopedRecordingUi ui;
  ImgMap image;
  Prepare(image);
  CImageZoomDlg dialog(nullptr, image, {});
  auto* width = Control<QLineEdit>(dialog, "1121");
  auto* height = Control<QLineEdit>(dialog, "1122");
  EXPECT_TRUE(Control<QCheckBox>(dialog, "1021")->isChecked());
  EXPECT_FALSE(height->isEnabled());
  // With the aspect fixed, setText alone must carry the width over to the disabled height field.
  width->setText("250");
  EXPECT_EQ(height->text(), "250");
  Control<QCheckBox>(dialog, "1021")->setChecked(false);
  EXPECT_TRUE(height->isEnabled());
  // The width stays at a valid 250, so the height alone causes the refusal, and the corners must
  // then be unchanged on both axes.
  height->setText("0.5");
  dialog.accept();
  ASSERT_EQ(ui.shown().size(), 1u);
  EXPECT_EQ(ui.shown()[0].text, "1 以上の数を入力して下さい。");
  EXPECT_NE(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(image.Corners(), kStart) << "nothing applied";
  height->setText("50");
  dialog.accept();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  // The factors are percentages: 250 widens 0.75 to 1.875 degrees, and 50 shrinks the height from
  // 0.5 to 0.25.
  EXPECT_DOUBLE_EQ(image.Extent().xmax - image.Extent().xmin, 0.75 * 2.5);
  EXPECT_DOUBLE_EQ(image.Extent().ymax - image.Extent().ymin, 0.5 * 0.5);
}

TEST(CImageAspectDlg, ShowsAndReturnsTheMode) {
  for (int mode : {0, 1, 2}) {
    CImageAspectDlg dialog(nullptr, mode);
    EXPECT_EQ(dialog.Mode(), mode);
    // Modes 0, 1 and 2 belong to the buttons 1301, 1302 and 1303.
    EXPECT_TRUE(Control<QRadioButton>(dialog, std::to_string(1301 + mode).c_str())->isChecked());
  }
  CImageAspectDlg dialog(nullptr, 0);
  Control<QRadioButton>(dialog, "1303")->setChecked(true);
  EXPECT_EQ(dialog.Mode(), CImageAspectDlg::kHeightFixed);
}
