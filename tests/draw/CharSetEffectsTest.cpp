// The effects part of the font chooser (underline, strike-out, colour) reaching the labels a
// user layer draws, and staying out of the text forms of a style.
#include <gtest/gtest.h>

#include <QImage>
#include <QPushButton>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "draw/GenDraw.h"
#include "draw/MarkManager.h"
#include "draw/controls/ui/ColorButton.h"
#include "draw/ui/CCharSetDlg.h"
#include "layers/Gen.h"
#include "platform/Dc.h"
#include "platform/UiServices.h"

namespace {

constexpr int kSize = 200;
const platform::Colour kRed = platform::Rgb(255, 0, 0);

// A point layer labelled "iiiiiiii" at device (40, 100); narrow letters have no long
// horizontal strokes of their own.
struct LabelledLayer {
  // Builds a layer with one labelled point and a drawer whose settings ask for the label alone.
  LabelledLayer() {
    layer.SetGeometryKind(kKindPoint);
    // An empty record takes index 0, so the one with the title gets index 1, the id given to the
    // point below.
    layer.Attributes().emplace_back();
    GENATR a;
    a.fields[kAttrTitle] = "iiiiiiiiiiii";
    layer.Attributes().push_back(a);
    GenPoint p;
    p.x = 40;
    // Map y runs upwards and Painted maps it to kSize - y, so y = 100 lands on device row 100.
    p.y = kSize - 100;
    p.id = 1;
    layer.AppendPoint(p);
    drawer = std::make_unique<GenDraw>(&layer, &marks, nullptr);
    DrawSetting s = drawer->DisplaySettings();
    // Assigned rather than combined, so no other point flag stays set to add ink that the row
    // measurements would count.
    s.pointFlags = DrawSetting::kLabelBit;
    s.pointLabelSource = 1;
    s.labelStyle.SetDefaults();
    s.labelStyle.font.faceName = "IPAGothic";
    s.labelStyle.backMode = FontInfo::kBackTransparent;
    drawer->SetDisplaySettings(s);
  }
  // Reads and writes the label style through the drawer's display settings, so a change made in
  // the dialog shows in the next Painted call. Reset does nothing, as these tests do not use it.
  TextStyleTarget Target() {
    return {[this](const FontInfo& style) {
              DrawSetting s = drawer->DisplaySettings();
              s.labelStyle = style;
              drawer->SetDisplaySettings(s);
            },
            [] {}, [this] { return drawer->DisplaySettings().labelStyle; }};
  }
  QImage Painted() {
    QImage image(kSize, kSize, QImage::Format_RGB32);
    // A new QImage has undefined contents, and the ink count relies on untouched pixels being
    // white.
    image.fill(Qt::white);
    platform::Dc dc(&image);
    VcTransform t;
    t.scaleX = t.scaleY = 1;
    // With scale 1 and this offset the device row is kSize - y, one pixel to a map unit.
    t.offsetY = kSize;
    t.scaleDenominator = 25000;
    const RECT client{0, 0, kSize, kSize};
    PrepareDrawer(*drawer, &dc, t, client, client);
    drawer->Draw();
    // The surface is a local of this method, so the drawer, which lives on, must let go of it
    // before returning.
    drawer->SetSurface(nullptr);
    return image;
  }

  Gen layer;
  MarkManager marks;
  // Declared last so that it is destroyed first, since it was given pointers to the layer and the
  // marks.
  std::unique_ptr<GenDraw> drawer;
};

struct Lines {
  int inkRows = 0;      // rows holding any pixel that is not white
  int inkWidth = 0;     // width of the ink's box
  std::vector<int> ruled;  // rows whose longest run of the colour spans the ink's width
  bool coloured = false;   // some pixel has the colour
};

// The rows crossed by a straight rule in colour, as underline and strike-out draw them.
Lines RuledRows(const QImage& image, platform::Colour colour) {
  // Works in two passes, because a row can be judged as a rule only once the width of all the ink
  // is known.
  Lines lines;
  // Starting values for an empty box: on a blank image the width becomes -1 - 200 + 1 = -200,
  // which the test for a positive width turns away.
  int left = kSize, right = -1;
  for (int y = 0; y < image.height(); ++y) {
    bool ink = false;
    for (int x = 0; x < image.width(); ++x) {
      if (image.pixel(x, y) != 0xFFFFFFFFu) {
        ink = true;
        left = std::min(left, x);
        right = std::max(right, x);
      }
    }
    if (ink) ++lines.inkRows;
  }
  lines.inkWidth = right - left + 1;
  // Converted channel by channel, since the two colour types need not share a byte order. qRgb
  // sets full alpha, as does pixel() for this image format.
  const QRgb want = qRgb(platform::RedOf(colour), platform::GreenOf(colour), platform::BlueOf(colour));
  for (int y = 0; y < image.height(); ++y) {
    int run = 0, longest = 0;
    for (int x = 0; x < image.width(); ++x) {
      const bool on = image.pixel(x, y) == want;
      if (on) lines.coloured = true;
      run = on ? run + 1 : 0;
      longest = std::max(longest, run);
    }
    // Nine tenths in whole numbers: ink 100 pixels wide needs a run of at least 90, which leaves
    // room for a rule slightly shorter than the text. Without the first condition a blank image
    // would pass in all rows, as 0 is not less than -1800.
    if (lines.inkWidth > 0 && longest * 10 >= lines.inkWidth * 9) lines.ruled.push_back(y);
  }
  return lines;
}

// Separate rules: groups of adjacent rows.
int RuleCount(const std::vector<int>& rows) {
  // Expects ascending rows, as RuledRows delivers them. Rows 100, 101 and 110 make two rules, so a
  // rule two pixels thick counts once.
  int count = 0;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (i == 0 || rows[i] != rows[i - 1] + 1) ++count;
  }
  return count;
}

// The scripted answer of the chooser: the given font with a new height, both effects and red. It
// contains the effects even when the dialog did not ask for them, which the test without effects
// depends on.
platform::FontChoice Chosen(const FontInfo& style) {
  platform::FontChoice choice{style.font, kRed};
  choice.font.height = -24;
  choice.font.underline = 1;
  choice.font.strikeOut = 1;
  return choice;
}

TEST(CharSetEffects, UnderlineStrikeOutAndColourReachTheDrawnLabel) {
  platform::ScopedRecordingUi ui;
  LabelledLayer layer;
  // Colour 0 is black, the default text colour. The letters alone must give no rule, or the count
  // of two further down would prove nothing.
  const Lines before = RuledRows(layer.Painted(), 0);
  ASSERT_GT(before.inkRows, 0) << "the label is drawn";
  EXPECT_EQ(RuleCount(before.ruled), 0);

  // The last argument lets the font chooser offer the effects.
  CCharSetDlg dialog(nullptr, layer.Target(), true);
  ui.ScriptTextFont(Chosen(layer.drawer->DisplaySettings().labelStyle));
  dialog.findChild<QPushButton*>("1071")->click();
  ASSERT_EQ(ui.textFontDialogs().size(), 1u);
  EXPECT_TRUE(ui.textFontDialogs()[0].effects);
  EXPECT_EQ(ui.textFontDialogs()[0].colour, 0u) << "the chooser starts on the text colour";
  // The colour picked in the font chooser also has to appear on the dialog's own text colour
  // button.
  EXPECT_EQ(dialog.findChild<ColorButton*>("1072")->GetColour(), kRed);

  const FontInfo& style = layer.drawer->DisplaySettings().labelStyle;
  EXPECT_EQ(style.font.underline, 1);
  EXPECT_EQ(style.font.strikeOut, 1);
  EXPECT_EQ(style.textColor, kRed);
  const Lines after = RuledRows(layer.Painted(), kRed);
  EXPECT_TRUE(after.coloured) << "the text is red";
  EXPECT_EQ(RuleCount(after.ruled), 2) << "one rule through the letters, one below them";
  dialog.accept();
}

TEST(CharSetEffects, WithoutEffectsTheChooserChangesNeither) {
  platform::ScopedRecordingUi ui;
  LabelledLayer layer;
  CCharSetDlg dialog(nullptr, layer.Target(), false);
  ui.ScriptTextFont(Chosen(layer.drawer->DisplaySettings().labelStyle));
  dialog.findChild<QPushButton*>("1071")->click();
  ASSERT_EQ(ui.textFontDialogs().size(), 1u);
  EXPECT_FALSE(ui.textFontDialogs()[0].effects);
  const FontInfo& style = layer.drawer->DisplaySettings().labelStyle;
  // The new height proves that the answer was used, so the zeros below mean that the effects were
  // left out and not that the whole answer was ignored.
  EXPECT_EQ(style.font.height, -24) << "the font itself is taken";
  EXPECT_EQ(style.font.underline, 0);
  EXPECT_EQ(style.font.strikeOut, 0);
  EXPECT_EQ(style.textColor, 0u);
  // Searched in black because the text colour has stayed 0.
  const Lines lines = RuledRows(layer.Painted(), 0);
  EXPECT_EQ(RuleCount(lines.ruled), 0);
  dialog.accept();
}

TEST(CharSetEffects, TheTextFormsHoldNeitherUnderlineNorStrikeOut) {
  // Both text forms carry height, weight, italic, character set and face name only.
  FontInfo plain;
  plain.SetDefaults();
  struct Case {
    const char* note;
    std::uint8_t underline;
    std::uint8_t strikeOut;
  };
  const Case cases[] = {{"underline", 1, 0}, {"strike-out", 0, 1}, {"both", 1, 1}};
  for (const Case& c : cases) {
    FontInfo effects = plain;
    effects.font.underline = c.underline;
    effects.font.strikeOut = c.strikeOut;
    // Equal strings mean that a style written as text carries no trace of its underline or
    // strike-out.
    EXPECT_EQ(effects.Format(), plain.Format()) << c.note;
    EXPECT_EQ(FormatTextStyleSetting(effects), FormatTextStyleSetting(plain)) << c.note;
  }
  // Pins the layout: height, weight, italic, character set and face name come first, then the text
  // colour 0 and the background colour 16777215, which is 0xFFFFFF, white.
  EXPECT_EQ(plain.Format(), "-13,400,0,128,ＭＳ Ｐゴシック,0,16777215,1,0,1");
}

}  // namespace
