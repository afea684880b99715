// The target-layer prompt and the information tooltip settings on the offscreen platform.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QRadioButton>

#include <memory>
#include <vector>

#include "attributes/ui/CAttrSelDlg.h"
#include "attributes/ui/CAttrTooltipDlg.h"
#include "layers/Gen.h"
#include "draw/GenDraw.h"

namespace {

// The click always goes to the radio that is not the starting choice, so the result has to come
// from the controls and not from the constructor's value. For a start of 0, 1302 opens unchecked,
// gets the click, and Choice() turns from 0 to 1.
TEST(AttrSelDlg, OkReadsTheRadioAndTheDialogStartsOnTheGivenChoice) {
  for (int choice : {0, 1}) {
    CAttrSelDlg dialog(choice);
    EXPECT_EQ(dialog.windowTitle().toStdString(), "対象レイヤの指定");
    auto* edit = dialog.findChild<QRadioButton*>("1301");
    auto* all = dialog.findChild<QRadioButton*>("1302");
    ASSERT_TRUE(edit != nullptr && all != nullptr);
    EXPECT_EQ(all->isChecked(), choice == 1);
    (choice == 1 ? edit : all)->click();
    dialog.findChild<QAbstractButton*>("1")->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.Choice(), 1 - choice);
  }
}

TEST(AttrTooltipDlg, EveryChangeIsStoredInTheChosenLayerAtOnce) {
  // Owns the layers while the dialog works on the raw pointers in layers. Both vectors are
  // declared before the dialog, so they are destroyed after it.
  std::vector<std::unique_ptr<Gen>> owned;
  std::vector<KivData*> layers;
  for (const char* name : {"道路", "建物"}) {
    owned.push_back(std::make_unique<Gen>());
    owned.back()->SetGeometryKind(kKindLine);
    owned.back()->SetDisplayName(name);
    owned.back()->SetDrawer(std::make_unique<GenDraw>(owned.back().get(), nullptr, nullptr));
    layers.push_back(owned.back().get());
  }
  Gen& first = *owned[0];
  Gen& second = *owned[1];
  ASSERT_EQ(second.GetTooltipSettings(), TooltipSettings{}) << "a new layer shows its title";
  CAttrTooltipDlg dialog(layers, &second);
  auto* layerList = dialog.findChild<QComboBox*>("1238");
  ASSERT_NE(layerList, nullptr);
  EXPECT_EQ(layerList->currentText().toStdString(), "建物") << "the edit layer first";
  // Rows count from 1 in the control numbers but from 0 in TooltipSettings: row 3 is check box
  // 1023 and combo 1233, stored in shown[2] and item[2].
  auto check = [&](int row) { return dialog.findChild<QCheckBox*>(QString::number(1020 + row)); };
  auto items = [&](int row) { return dialog.findChild<QComboBox*>(QString::number(1230 + row)); };
  EXPECT_EQ(items(3)->count(), 13);
  EXPECT_TRUE(check(1)->isChecked());
  EXPECT_EQ(items(1)->currentIndex(), 1);
  EXPECT_EQ(items(3)->currentIndex(), -1);

  // Choosing an item checks its row.
  items(3)->setCurrentIndex(2);
  TooltipSettings s = second.GetTooltipSettings();
  EXPECT_EQ(s.shown[2], 1);
  EXPECT_EQ(s.item[2], 2);
  EXPECT_EQ(s.on, 1);
  // A checked row without an item is stored off.
  check(5)->click();
  EXPECT_EQ(second.GetTooltipSettings().shown[4], 0);
  // Unchecking every row switches the tooltip off.
  check(1)->click();
  // Row 5 was already stored off for want of an item, so with rows 1 and 3 unchecked no row is
  // left to show and on drops to 0.
  check(3)->click();
  s = second.GetTooltipSettings();
  EXPECT_EQ(s.on, 0);
  EXPECT_EQ(s.item[0], 1) << "the item stays";
  // Another layer shows its own rows and stores nothing.
  layerList->setCurrentIndex(0);
  EXPECT_TRUE(check(1)->isChecked());
  EXPECT_FALSE(check(3)->isChecked());
  EXPECT_EQ(first.GetTooltipSettings(), TooltipSettings{});
}

}  // namespace
