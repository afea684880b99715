/*
 * Checks the choice of one of the 19 plane coordinate zones, first the rules in PlaneZoneChoice
 * and then the dialog that shows them. Choosing a prefecture selects a zone and leaves only the
 * zones of that prefecture enabled; OK needs a zone. The tests speak of zones 1 to 19, while
 * zoneIndex counts from 0 and uses -1 for none. ZoneDialog works the real controls, so a click
 * takes the same path as a user's.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>

#include <set>
#include <string>

#include "common/PlaneZoneChoice.h"
#include "common/ui/CZahyokeiDlg.h"
#include "platform/UiServices.h"

namespace {

const std::string kNoZoneText = "平面直角座標系の系番号を選択して下さい。";

// Turns the enabled indexes 0 to 18 into zone numbers 1 to 19.
std::set<int> EnabledZones(const PlaneZoneChoice& choice) {
  std::set<int> zones;
  for (int i = 0; i < 19; ++i) {
    if (choice.IsZoneEnabled(i)) zones.insert(i + 1);
  }
  return zones;
}

TEST(PlaneZoneChoice, PrefecturesNarrowTheZones) {
  struct Case {
    int first;  // prefecture chosen before, -1 for none
    int prefecture;
    int zone;  // the zone chosen afterwards, 0 for none
    std::set<int> enabled;
    const char* note;
  } const cases[] = {
      {-1, 12, 9, {9, 14, 18, 19}, "東京都: zone 9 with the southern islands"},
      {0, 46, 15, {15, 16, 17}, "沖縄県 after 北海道 disables 11 to 13"},
      {-1, 0, 12, {11, 12, 13}, "北海道"},
      {-1, 45, 2, {1, 2}, "鹿児島県"},
      {-1, 41, 1, {1}, "長崎県"},
      {-1, 31, 3, {3}, "島根県"},
      {12, 47, 9, {9, 14, 18, 19}, "a position past the list changes nothing"},
      {12, -1, 9, {9, 14, 18, 19}, "no selection changes nothing"},
      {-1, 47, 0, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19},
       "untouched: nothing chosen, everything enabled"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.note);
    PlaneZoneChoice choice;
    // The earlier choice shows that a new prefecture replaces the enabled zones instead of adding
    // to them.
    if (c.first >= 0) {
      ASSERT_TRUE(choice.SelectPrefecture(c.first));
    }
    // The list has positions 0 to 46. Any other position returns false and leaves the earlier
    // choice as it was.
    EXPECT_EQ(choice.SelectPrefecture(c.prefecture), c.prefecture >= 0 && c.prefecture < 47);
    // Zone 9 is index 8, and 0 for no zone becomes -1.
    EXPECT_EQ(choice.zoneIndex(), c.zone - 1);
    EXPECT_EQ(choice.CanAccept(), c.zone != 0);
    EXPECT_EQ(EnabledZones(choice), c.enabled);
  }
  // The position in the list is the key to the table, so its order must not change. The first, one
  // middle and the last name pin it down.
  EXPECT_EQ(std::string(PrefectureZoneTable().front().name), "北海道");
  EXPECT_EQ(std::string(PrefectureZoneTable()[25].name), "京都府");
  EXPECT_EQ(std::string(PrefectureZoneTable().back().name), "沖縄県");

  PlaneZoneChoice choice;
  choice.SelectPrefecture(12);
  choice.SetZoneIndex(0);  // zone 1 is not used in Tokyo
  // The refused index leaves zone 9, which the prefecture had selected, at index 8.
  EXPECT_EQ(choice.zoneIndex(), 8);
  choice.SetZoneIndex(13);
  EXPECT_EQ(choice.zoneIndex(), 13);
  // The last index is 18, so 19 is refused and zone 14 stays.
  choice.SetZoneIndex(19);
  EXPECT_EQ(choice.zoneIndex(), 13);
  EXPECT_FALSE(choice.IsZoneEnabled(-1));
  EXPECT_FALSE(choice.IsZoneEnabled(19));
}

// Holds an open dialog and finds its controls by object name, which is the control number as text.
// A control that does not exist comes back as nullptr.
class ZoneDialog {
 public:
  ZoneDialog(const std::string& fileName, bool moreFiles) : dialog(fileName, moreFiles) {
    // Shown without a modal loop, so the test goes on. It must be shown, as Qt reports a child as
    // visible only when its window is.
    dialog.show();
  }
  QRadioButton* Zone(int zone) {
    // Zones 1 to 19 have the names 1301 to 1319; zone 9 is "1309".
    return dialog.findChild<QRadioButton*>(QString::number(1300 + zone));
  }
  QComboBox* List() { return dialog.findChild<QComboBox*>("1231"); }
  QCheckBox* Check() { return dialog.findChild<QCheckBox*>("1021"); }
  void Ok() { dialog.findChild<QPushButton*>("1")->click(); }
  void Cancel() { dialog.findChild<QPushButton*>("2")->click(); }
  std::set<int> Enabled() {
    std::set<int> zones;
    for (int z = 1; z <= 19; ++z) {
      if (Zone(z)->isEnabled()) zones.insert(z);
    }
    return zones;
  }
  // Returns the zone of the checked button, or 0 when none is checked.
  int Checked() {
    for (int z = 1; z <= 19; ++z) {
      if (Zone(z)->isChecked()) return z;
    }
    return 0;
  }

  CZahyokeiDlg dialog;
};

TEST(CZahyokeiDlg, OpensWithEveryZoneAndThePrefectures) {
  ZoneDialog d("/data/09LD352.shp", true);
  EXPECT_EQ(d.dialog.windowTitle(), QStringLiteral("/data/09LD352.shp"));
  for (int z = 1; z <= 19; ++z) {
    ASSERT_NE(d.Zone(z), nullptr) << z;
    EXPECT_EQ(d.Zone(z)->text(), QString::number(z) + QStringLiteral("系"));
  }
  EXPECT_EQ(d.Enabled().size(), 19u);
  EXPECT_EQ(d.Checked(), 0);
  ASSERT_NE(d.List(), nullptr);
  ASSERT_EQ(d.List()->count(), 47);
  for (int i = 0; i < 47; ++i) {
    EXPECT_EQ(d.List()->itemText(i).toStdString(), PrefectureZoneTable()[i].name);
  }
  // No prefecture is preselected; otherwise the zones would be narrowed from the start.
  EXPECT_EQ(d.List()->currentIndex(), -1);
  EXPECT_EQ(d.List()->font().pixelSize(), 13);
  ASSERT_NE(d.Check(), nullptr);
  EXPECT_TRUE(d.Check()->isVisible());
  EXPECT_FALSE(d.Check()->isChecked());
  EXPECT_EQ(d.dialog.findChild<QPushButton*>("2")->text(), QStringLiteral("ｷｬﾝｾﾙ"));
  EXPECT_EQ(d.dialog.zoneIndex(), -1);

  // Without a file name the title falls back to the name of the coordinate system.
  ZoneDialog untitled("", false);
  EXPECT_EQ(untitled.dialog.windowTitle(), QStringLiteral("平面直角座標系"));
}

TEST(CZahyokeiDlg, OkWithoutAZoneWarnsAndStaysOpen) {
  ZoneDialog d("a.shp", true);
  // Has to exist before OK is pressed, to record the warning.
  platform::ScopedRecordingUi ui;
  d.Ok();
  ASSERT_EQ(ui.Texts().size(), 1u);
  EXPECT_EQ(ui.Texts()[0], kNoZoneText);
  EXPECT_TRUE(d.dialog.isVisible());
  EXPECT_NE(d.dialog.result(), QDialog::Accepted);

  d.Zone(7)->click();
  d.Ok();
  // The count is still 1, so the accepted OK showed no further message.
  EXPECT_EQ(ui.Texts().size(), 1u);
  EXPECT_FALSE(d.dialog.isVisible());
  EXPECT_EQ(d.dialog.result(), QDialog::Accepted);
  EXPECT_EQ(d.dialog.zoneIndex(), 6);
}

TEST(CZahyokeiDlg, PrefecturesNarrowTheButtons) {
  ZoneDialog d("a.shp", true);
  // Changing the index sends the same signal as a choice made by the user.
  d.List()->setCurrentIndex(0);  // 北海道
  EXPECT_EQ(d.Checked(), 12);
  EXPECT_EQ(d.Enabled(), (std::set<int>{11, 12, 13}));
  d.List()->setCurrentIndex(46);  // 沖縄県
  EXPECT_EQ(d.Checked(), 15);
  EXPECT_EQ(d.Enabled(), (std::set<int>{15, 16, 17}));
  d.List()->setCurrentIndex(12);  // 東京都
  EXPECT_EQ(d.Checked(), 9);
  EXPECT_EQ(d.Enabled(), (std::set<int>{9, 14, 18, 19}));

  d.Zone(14)->click();  // another enabled zone of the prefecture
  // Qt ignores click on a disabled button, so zone 14 stays checked.
  d.Zone(3)->click();   // disabled: no effect
  EXPECT_EQ(d.Checked(), 14);
  platform::ScopedRecordingUi ui;
  d.Ok();
  EXPECT_TRUE(ui.Texts().empty());
  EXPECT_EQ(d.dialog.result(), QDialog::Accepted);
  EXPECT_EQ(d.dialog.zoneIndex(), 13);
}

TEST(CZahyokeiDlg, CheckBoxForTheFollowingFiles) {
  {
    // A tick made before a prefecture is chosen is dropped when the controls are refreshed.
    ZoneDialog d("a.shp", true);
    d.Check()->click();
    ASSERT_TRUE(d.Check()->isChecked());
    d.List()->setCurrentIndex(28);  // 奈良県
    EXPECT_FALSE(d.Check()->isChecked());
    EXPECT_EQ(d.Checked(), 6);
    // Ticked again, this time after the prefecture, so nothing resets it before OK reads it.
    d.Check()->click();
    d.Ok();
    EXPECT_EQ(d.dialog.result(), QDialog::Accepted);
    EXPECT_EQ(d.dialog.zoneIndex(), 5);
    EXPECT_EQ(d.dialog.sameZoneForFollowing(), 1);
  }
  {
    // A tick read by a refused OK is kept by a later prefecture choice.
    ZoneDialog d("a.shp", true);
    d.Check()->click();
    platform::ScopedRecordingUi ui;
    d.Ok();
    EXPECT_EQ(ui.Texts().size(), 1u);
    d.List()->setCurrentIndex(39);  // 福岡県
    EXPECT_TRUE(d.Check()->isChecked());
    d.Ok();
    // No zone button was clicked: the prefecture itself selected zone 2, which is enough for OK.
    EXPECT_EQ(d.dialog.zoneIndex(), 1);
    EXPECT_EQ(d.dialog.sameZoneForFollowing(), 1);
  }
  {
    // With no more files to come the box is hidden, and the answer for the following files stays
    // 0.
    ZoneDialog d("last.shp", false);
    EXPECT_FALSE(d.Check()->isVisible());
    d.List()->setCurrentIndex(13);  // 神奈川県
    d.Ok();
    EXPECT_EQ(d.dialog.result(), QDialog::Accepted);
    EXPECT_EQ(d.dialog.zoneIndex(), 8);
    EXPECT_EQ(d.dialog.sameZoneForFollowing(), 0);
  }
}

TEST(CZahyokeiDlg, CancelCloses) {
  ZoneDialog d("a.shp", true);
  // A zone is chosen first, to show that Cancel still ends in Rejected.
  d.Zone(2)->click();
  d.Cancel();
  EXPECT_FALSE(d.dialog.isVisible());
  EXPECT_EQ(d.dialog.result(), QDialog::Rejected);
}

}  // namespace
