/*
 * Drives the two text style dialogs through their child controls and checks what reaches the owner
 * of the style. The owner here is a small stand-alone object whose callbacks apply, reset and
 * return a style; a change in a dialog travels through the apply callback into its log, and the
 * tests compare that log with what the controls show. Controls are looked up by number, which is
 * their object name. Where a click opens a colour or font chooser, the recording UI supplies the
 * answer, so the answer has to be scripted before the click.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>

#include <string>
#include <vector>

#include "draw/controls/ui/ColorButton.h"
#include "draw/ui/CCharSetDlg.h"
#include "platform/UiServices.h"

namespace {

using platform::Rgb;

// The owner of a style as a display dialog is: it applies what it is sent and keeps a log.
struct Owner {
  // Starts from a style whose face, colours, background mode and horizontal place differ from the
  // defaults, so that a reset shows up in the controls. The vertical place 1 is the default as
  // well.
  Owner() {
    style.SetDefaults();
    style.font.faceName = "IPAGothic";
    style.font.height = -20;
    style.textColor = Rgb(0, 0, 128);
    style.backColor = Rgb(255, 255, 0);
    style.backMode = FontInfo::kBackOpaque;
    style.horzPlace = 2;
    style.vertPlace = 1;
  }
  // The callbacks capture this, so the owner must outlive the dialog and stay where it is; the
  // tests declare it before the dialog, which is therefore destroyed first. The order is apply,
  // reset, read, and the reader hands out a copy of the style.
  TextStyleTarget Target() {
    return {[this](const FontInfo& s) {
              style = s;
              sent.push_back(s);
            },
            [this] {
              // A reset is counted here and does not enter the log, so the size of sent counts
              // applied styles alone.
              ++resets;
              FontInfo d;
              d.SetDefaults();
              style = d;
            },
            [this] { return style; }};
  }
  FontInfo style;
  std::vector<FontInfo> sent;
  int resets = 0;
};

// Finds a child by type as well as by name, so a control of another class with the right number
// also counts as missing. The id is printed with the failure because the template serves all
// control kinds.
template <typename T>
T* Control(QWidget& dialog, int id) {
  T* control = dialog.findChild<T*>(QString::number(id));
  EXPECT_NE(control, nullptr) << id;
  return control;
}

TEST(CCharSetDlg, OpensOnTheOwnersStyle) {
  Owner owner;
  CCharSetDlg dialog(nullptr, owner.Target());
  EXPECT_EQ(dialog.objectName(), "432");
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("文字設定"));
  EXPECT_EQ(Control<QPushButton>(dialog, 1071)->text(), "IPAGothic");
  EXPECT_EQ(Control<ColorButton>(dialog, 1072)->GetColour(), Rgb(0, 0, 128));
  EXPECT_EQ(Control<ColorButton>(dialog, 1073)->GetColour(), Rgb(255, 255, 0));
  EXPECT_FALSE(Control<QCheckBox>(dialog, 1021)->isChecked()) << "opaque background";
  // The nine radio buttons form a grid with index = vertical * 3 + horizontal. The owner's
  // vertical 1 and horizontal 2 give index 5, control 1306; the other eight must be off.
  for (int r = 0; r < 9; ++r) {
    EXPECT_EQ(Control<QRadioButton>(dialog, 1301 + r)->isChecked(), r == 1 * 3 + 2) << r;
  }
  EXPECT_TRUE(owner.sent.empty()) << "opening changes nothing";
}

TEST(CCharSetDlg, EveryChangeGoesToTheOwnerAtOnce) {
  platform::ScopedRecordingUi ui;
  Owner owner;
  CCharSetDlg dialog(nullptr, owner.Target());

  // Radio index 7: horizontal 7 mod 3, vertical 7 div 3.
  Control<QRadioButton>(dialog, 1301 + 7)->click();
  ASSERT_EQ(owner.sent.size(), 1u);
  EXPECT_EQ(owner.style.horzPlace, 1);
  EXPECT_EQ(owner.style.vertPlace, 2);
  EXPECT_EQ(owner.style.font.faceName, "IPAGothic") << "the rest of the style is kept";

  // The click opens the colour dialog and takes this answer within the call, so the script comes
  // first.
  ui.ScriptColour(Rgb(255, 0, 0));
  Control<ColorButton>(dialog, 1072)->click();
  ASSERT_EQ(owner.sent.size(), 2u);
  EXPECT_EQ(owner.style.textColor, Rgb(255, 0, 0));
  EXPECT_EQ(owner.style.backColor, Rgb(255, 255, 0));
  // The dialog opened on horizontal place 2. Finding 1 after a colour change shows that the new
  // style was built on the one left by the radio click, not on a copy taken at opening.
  EXPECT_EQ(owner.style.horzPlace, 1) << "built on the owner's current style";

  ui.ScriptColour(Rgb(0, 255, 0));
  Control<ColorButton>(dialog, 1073)->click();
  EXPECT_EQ(owner.style.textColor, Rgb(255, 0, 0));
  EXPECT_EQ(owner.style.backColor, Rgb(0, 255, 0));

  // A cancelled colour dialog sends nothing.
  ui.ScriptColour(std::nullopt);
  Control<ColorButton>(dialog, 1072)->click();
  // Still three: the placement, the text colour and the background colour.
  EXPECT_EQ(owner.sent.size(), 3u);

  // The box means transparent. It starts unchecked because the style is opaque, so the first click
  // turns transparency on and the second brings the opaque background back.
  Control<QCheckBox>(dialog, 1021)->click();
  EXPECT_EQ(owner.style.backMode, FontInfo::kBackTransparent);
  Control<QCheckBox>(dialog, 1021)->click();
  EXPECT_EQ(owner.style.backMode, FontInfo::kBackOpaque);

  // The font chooser opens on the owner's font; its answer keeps the colour of 1072.
  platform::LogFont bold = owner.style.font;
  bold.faceName = "IPAMincho";
  bold.weight = 700;
  ui.ScriptFont(bold);
  Control<QPushButton>(dialog, 1071)->click();
  ASSERT_EQ(ui.fontDialogs().size(), 1u);
  // The record holds the font the chooser was opened with, hence the old face name although the
  // answer was another one.
  EXPECT_EQ(ui.fontDialogs()[0].faceName, "IPAGothic");
  EXPECT_EQ(owner.style.font.faceName, "IPAMincho");
  EXPECT_EQ(owner.style.font.weight, 700);
  EXPECT_EQ(owner.style.textColor, Rgb(255, 0, 0));
  EXPECT_EQ(Control<QPushButton>(dialog, 1071)->text(), "IPAMincho");
  // Taken after the accepted font, so that the cancelled chooser and the OK button below can both
  // be measured against it.
  const std::size_t before = owner.sent.size();
  ui.ScriptFont(std::nullopt);
  Control<QPushButton>(dialog, 1071)->click();
  EXPECT_EQ(owner.sent.size(), before) << "a cancelled font chooser sends nothing";

  // OK sends nothing more: the owner keeps what was previewed.
  const FontInfo last = owner.style;
  Control<QPushButton>(dialog, 1)->click();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(owner.sent.size(), before);
  EXPECT_EQ(owner.style, last);
}

TEST(CCharSetDlg, ResetReloadsAndCancelRestoresTheStartingStyle) {
  platform::ScopedRecordingUi ui;
  Owner owner;
  // Copied before the dialog exists, as the owner's style changes with each click that follows.
  const FontInfo start = owner.style;
  CCharSetDlg dialog(nullptr, owner.Target());
  // Index 0 is horizontal 0, vertical 0, which matches neither the starting placement nor the
  // default one, so the reset has something to undo.
  Control<QRadioButton>(dialog, 1301)->click();
  Control<QPushButton>(dialog, 1074)->click();
  EXPECT_EQ(owner.resets, 1);
  // The controls show the default style the owner now has.
  EXPECT_EQ(Control<QPushButton>(dialog, 1071)->text(), QStringLiteral("ＭＳ Ｐゴシック"));
  EXPECT_EQ(Control<ColorButton>(dialog, 1072)->GetColour(), Rgb(0, 0, 0));
  EXPECT_EQ(Control<ColorButton>(dialog, 1073)->GetColour(), Rgb(255, 255, 255));
  EXPECT_TRUE(Control<QCheckBox>(dialog, 1021)->isChecked());
  // Index 3 stands for vertical 1 and horizontal 0, the default placement.
  EXPECT_TRUE(Control<QRadioButton>(dialog, 1301 + 3)->isChecked());

  Control<QPushButton>(dialog, 2)->click();
  EXPECT_EQ(dialog.result(), QDialog::Rejected);
  EXPECT_EQ(owner.style, start) << "cancel hands back the style of the opening, not the default";
  // Cancel goes through the apply callback like an ordinary change, so the starting style is the
  // last entry of the log.
  EXPECT_EQ(owner.sent.back(), start);
}

TEST(CCharSetDlg2, PlacementListsFollowTheWording) {
  struct Case {
    // Passed on as the dialog's third argument, which selects the wording; with true the vertical
    // list has two entries instead of three.
    bool window;
    std::vector<QString> horizontal, vertical;
  } const cases[] = {
      {false, {"右側", "中央", "左側"}, {"下側", "中央", "上側"}},
      {true, {"左詰め", "中央", "右詰め"}, {"上詰め", "中央"}},
  };
  for (const Case& c : cases) {
    Owner owner;
    CCharSetDlg2 dialog(nullptr, owner.Target(), c.window);
    EXPECT_EQ(dialog.objectName(), "433");
    auto* horizontal = Control<QComboBox>(dialog, 1231);
    auto* vertical = Control<QComboBox>(dialog, 1232);
    // Counts are asserted first because the loops below index the expected texts by the position
    // in the list.
    ASSERT_EQ(horizontal->count(), static_cast<int>(c.horizontal.size()));
    ASSERT_EQ(vertical->count(), static_cast<int>(c.vertical.size()));
    for (int i = 0; i < horizontal->count(); ++i) EXPECT_EQ(horizontal->itemText(i), c.horizontal[i]);
    for (int i = 0; i < vertical->count(); ++i) EXPECT_EQ(vertical->itemText(i), c.vertical[i]);
    // List positions are the stored place numbers themselves: the owner's 2 and 1 select the third
    // and the second entry under both wordings.
    EXPECT_EQ(horizontal->currentIndex(), 2);
    EXPECT_EQ(vertical->currentIndex(), 1);
    EXPECT_TRUE(owner.sent.empty());

    // Qt emits activated for a choice by the user and not for setCurrentIndex, so the test emits
    // it by hand. The list itself is not moved first, so the expected 0 has to come from the
    // signal's argument.
    emit horizontal->activated(0);
    EXPECT_EQ(owner.style.horzPlace, 0);
    EXPECT_EQ(owner.style.vertPlace, 1);
    emit vertical->activated(0);
    EXPECT_EQ(owner.style.vertPlace, 0);
    EXPECT_EQ(owner.sent.size(), 2u);
  }
}

}  // namespace
