/*
 * Drives three overlay dialogs without a parent window, each bound to a drawer and to a callback
 * that counts changes. A test finds a control by its number, works it as a user would, and reads
 * the drawer's record straight away. Each test ends with reject(), after which the record must
 * equal a default one, since the drawer started with defaults.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>

#include "common/MercatorDisplay.h"
#include "draw/BlDraw.h"
#include "draw/GyoDraw.h"
#include "draw/MeshDraw.h"
#include "draw/controls/ui/ColorButton.h"
#include "draw/ui/CDispBlgridDlg.h"
#include "draw/ui/CDispGyoDlg.h"
#include "draw/ui/CDispMeshDlg.h"

namespace {

// Qt matches both the class and the object name, so an id held by another class of control gives
// null. The failed expectation then prints the id.
template <typename T>
T* Control(QWidget& dialog, int id) {
  T* control = dialog.findChild<T*>(QString::number(id));
  EXPECT_NE(control, nullptr) << id;
  return control;
}

TEST(OverlayDialogs, CoastlineChangesApplyAtOnceAndCancelRestores) {
  GyoDraw map;
  int changes = 0;
  CDispGyoDlg dialog(nullptr, &map, [&] { ++changes; });
  EXPECT_EQ(dialog.objectName(), "772");
  EXPECT_TRUE(Control<QCheckBox>(dialog, 1021)->isChecked());
  Control<QCheckBox>(dialog, 1022)->click();
  EXPECT_EQ(map.Setting().names, 1);
  EXPECT_EQ(changes, 1);
  ColorButton* names = Control<ColorButton>(dialog, 1073);
  names->SetColour(platform::Rgb(1, 2, 3));
  emit names->ColourChanged(platform::Rgb(1, 2, 3), 1073);
  EXPECT_EQ(map.Setting().colour3, static_cast<std::int32_t>(platform::Rgb(1, 2, 3)));
  QComboBox* boundary = Control<QComboBox>(dialog, 1281);
  boundary->setCurrentIndex(3);
  dialog.Apply();
  // The record takes the data attached to the chosen item, not its index 3.
  EXPECT_EQ(map.Setting().style1, boundary->currentData().toInt());
  // The click gave one change. The colour, the new index and Apply() together may add only two.
  EXPECT_EQ(changes, 3);
  dialog.reject();
  EXPECT_EQ(map.Setting(), GyoDispSetting{});
  // Restoring the old record is reported as a change too.
  EXPECT_EQ(changes, 4);
}

TEST(OverlayDialogs, MeshControlsEnableByTheirCodesAndSetTheRecord) {
  MeshDraw mesh;
  int changes = 0;
  CDispMeshDlg dialog(nullptr, &mesh, [&] { ++changes; });
  EXPECT_FALSE(Control<QCheckBox>(dialog, 1023)->isEnabled());
  EXPECT_FALSE(Control<QCheckBox>(dialog, 1030)->isEnabled());
  Control<QCheckBox>(dialog, 1022)->click();
  EXPECT_TRUE(Control<QCheckBox>(dialog, 1023)->isEnabled());
  Control<QCheckBox>(dialog, 1029)->click();
  EXPECT_TRUE(Control<QCheckBox>(dialog, 1030)->isEnabled()) << "names enable the clear box too";
  Control<QCheckBox>(dialog, 1032)->click();
  EXPECT_TRUE(Control<QCheckBox>(dialog, 1033)->isEnabled());
  EXPECT_TRUE(Control<QCheckBox>(dialog, 1034)->isEnabled());
  Control<QRadioButton>(dialog, 1302)->click();
  const MeshDispSetting& s = mesh.Setting();
  EXPECT_EQ(s.code1, 1);
  EXPECT_EQ(s.names, 1);
  EXPECT_EQ(s.code3, 1);
  EXPECT_EQ(s.datum, 1);
  EXPECT_EQ(s.style2, 1);
  // Four clicks, on 1022, 1029, 1032 and 1302, make four changes in all, so enabling the dependent
  // boxes adds none.
  EXPECT_EQ(changes, 4);
  dialog.reject();
  EXPECT_EQ(mesh.Setting(), MeshDispSetting{});
}

TEST(OverlayDialogs, GraticuleIntervalAndCorners) {
  for (bool mercator : {false, true}) {
    // The flag is shared by the whole process, so it is set before the drawer and dialog of this
    // round exist.
    SetMercatorDisplayFlag(mercator);
    BlDraw grid;
    int changes = 0;
    CDispBlgridDlg dialog(nullptr, &grid, [&] { ++changes; });
    EXPECT_FALSE(Control<QCheckBox>(dialog, 1022)->isEnabled()) << "labels follow the show box";
    EXPECT_FALSE(Control<QComboBox>(dialog, 1231)->isEnabled()) << "automatic interval";
    Control<QCheckBox>(dialog, 1021)->click();
    EXPECT_EQ(grid.Setting().show, 1);
    EXPECT_TRUE(Control<QCheckBox>(dialog, 1022)->isEnabled());
    Control<QRadioButton>(dialog, 1302)->click();
    EXPECT_TRUE(Control<QComboBox>(dialog, 1231)->isEnabled());
    Control<QComboBox>(dialog, 1231)->setCurrentIndex(12);
    dialog.Apply();
    EXPECT_EQ(grid.Setting().interval, 12);
    dialog.SetCorner(true, {150.0, 89.5});
    EXPECT_EQ(grid.Setting().east, 150.0);
    // Latitudes are held to 86 on the Mercator display and to 90 otherwise: 89.5 becomes 86 or
    // stays, and -95 below becomes -86 or -90.
    EXPECT_EQ(grid.Setting().north, mercator ? 86.0 : 89.5);
    dialog.SetCorner(false, {120.0, -95.0});
    EXPECT_EQ(grid.Setting().south, mercator ? -86.0 : -90.0);
    EXPECT_FALSE(Control<QLineEdit>(dialog, 1121)->text().isEmpty());
    dialog.reject();
    EXPECT_EQ(grid.Setting(), BlGridSetting{});
    EXPECT_GE(changes, 5);
  }
  // Leaves the shared flag on, whichever round ran last.
  SetMercatorDisplayFlag(true);
}

}  // namespace
