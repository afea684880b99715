/*
 * Checks how a font chooser turns a request into a choice, by setting its widgets directly and
 * reading Choice() without running the dialog. Request builds the shared starting font, and each
 * test varies the effects flag and the incoming colour. With effects on, the check boxes and the
 * colour list decide the result; with them off, the request's own values pass through.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>

#include "platform/Dc.h"
#include "platform/ui/FontChooserDlg.h"

namespace {

using platform::FontChooserDlg;
using platform::FontRequest;

FontRequest Request(bool effects, std::uint32_t colour) {
  FontRequest request;
  request.initial.faceName = "IPAGothic";
  request.initial.height = -16;
  request.initial.weight = 400;
  request.initial.charSet = 128;
  request.colour = colour;
  request.effects = effects;
  return request;
}

TEST(FontChooserDlg, TheEffectsPartGivesUnderlineStrikeOutAndColour) {
  FontChooserDlg dialog(Request(true, platform::Rgb(0, 0, 128)));
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("フォント"));
  EXPECT_TRUE(dialog.Effects()->isVisibleTo(&dialog));
  ASSERT_EQ(dialog.Colour()->count(), FontChooserDlg::kColourCount) << "navy is one of the sixteen";
  EXPECT_EQ(dialog.Colour()->currentText(), QStringLiteral("紺"));
  dialog.Underline()->setChecked(true);
  dialog.StrikeOut()->setChecked(true);
  dialog.Colour()->setCurrentIndex(9);
  const platform::FontChoice choice = dialog.Choice();
  EXPECT_EQ(choice.font.underline, 1);
  EXPECT_EQ(choice.font.strikeOut, 1);
  EXPECT_EQ(choice.colour, platform::Rgb(255, 0, 0));
  EXPECT_EQ(choice.font.faceName, "IPAGothic") << "the same face keeps its name";
  EXPECT_EQ(choice.font.height, -16);
  EXPECT_EQ(choice.font.charSet, 128) << "what the chooser does not show stays";
}

TEST(FontChooserDlg, WithoutEffectsTheRequestsEffectsAndColourStay) {
  FontRequest request = Request(false, platform::Rgb(1, 2, 3));
  request.initial.underline = 1;
  FontChooserDlg dialog(request);
  EXPECT_FALSE(dialog.Effects()->isVisibleTo(&dialog));
  // Rgb(1, 2, 3) matches no standard colour, so the list grows by one entry to hold it.
  EXPECT_EQ(dialog.Colour()->count(), FontChooserDlg::kColourCount + 1) << "its own colour is kept";
  // The box is ticked although its group is hidden: the result must ignore it and keep the
  // request's strikeOut.
  dialog.StrikeOut()->setChecked(true);
  const platform::FontChoice choice = dialog.Choice();
  EXPECT_EQ(choice.font.underline, 1);
  EXPECT_EQ(choice.font.strikeOut, 0);
  EXPECT_EQ(choice.colour, platform::Rgb(1, 2, 3));
}

}  // namespace
