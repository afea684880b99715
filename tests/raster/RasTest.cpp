/*
 * Exercises a raster image through its display settings, palette handling, quarter turns and
 * placement by corners. Most colour tests follow one path: build a bitmap with a known table, copy
 * Display(), change one or two fields, hand the copy to ApplyDispSettings and read the table back.
 * The settings kept by the image are the shared state, so a step in a test depends on the tone and
 * colour change applied before it. Expected values are worked out with integer arithmetic in the
 * tests, so rounding is part of what they pin. Colours are compared as packed numbers with red in
 * the low byte.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "common/ColorRamp.h"
#include "raster/Ras.h"

namespace {

// Packs a table entry with red lowest, the layout that the settings' colour field uses. An entry
// with red 200 alone gives 0x0000C8. The reserved byte is left out, so it can't make two equal
// colours differ.
std::uint32_t ColourOf(const RgbQuad& q) {
  return std::uint32_t{q.red} | (std::uint32_t{q.green} << 8) | (std::uint32_t{q.blue} << 16);
}

// A 256-colour image of one pixel per entry whose table is a grey ramp.
void MakeGreyScan(Ras& ras) {
  // At 8 bits a row of 16 pixels is 16 bytes and needs no padding, so the 256 pixel bytes can be
  // filled by a plain running index below. A failed ASSERT leaves this helper alone; the calling
  // test still goes on.
  ASSERT_TRUE(ras.Bitmap().Create(16, 16, 8));
  std::vector<RgbQuad> table(256);
  for (int i = 0; i < 256; ++i) {
    const auto v = static_cast<std::uint8_t>(i);
    table[static_cast<std::size_t>(i)] = RgbQuad{v, v, v, 0};
  }
  ras.Bitmap().SetColorTable(table);
  for (int i = 0; i < 256; ++i) ras.Bitmap().Pixels()[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
}

TEST(Ras, LighteningAndDarkeningTable) {
  // Lightened values from c + (255 - c) / 2 per step; restored ones from 2c - 255 (127
  // gives 0) per step back, as the examples of the lightening table state them.
  struct Case {
    // Even values lose one in the halving, odd ones come back exactly. For example 2 becomes 2 +
    // 253 / 2 = 128 and returns as 1, while 3 becomes 129 and returns as 3. At tone 2 the loss
    // builds up: 2 goes 128, 191, then back 127, and 2 * 127 - 255 = -1 is held at 0.
    std::uint8_t value;
    int tone;
    std::uint8_t lightened;
    std::uint8_t restored;
  } const cases[] = {
      {0, 1, 127, 0},     {2, 1, 128, 1},     {3, 1, 129, 3},     {255, 1, 255, 255},
      {0, 2, 191, 0},     {2, 2, 191, 0},     {3, 2, 192, 3},     {255, 2, 255, 255},
  };
  for (const Case& c : cases) {
    // A true-colour image: the pixel bytes themselves.
    Ras rgb;
    // One 24-bit pixel takes 3 bytes and the row is padded to 4, so byte 3, checked below, is
    // padding and not part of the picture.
    ASSERT_TRUE(rgb.Bitmap().Create(1, 1, 24));
    for (std::uint8_t& b : rgb.Bitmap().Pixels()) b = c.value;
    EXPECT_TRUE(rgb.SetLightenLevel(c.tone));
    EXPECT_EQ(rgb.ToneApplied(), c.tone);
    EXPECT_EQ(rgb.Bitmap().Pixels()[0], c.lightened) << int{c.value} << " tone " << c.tone;
    EXPECT_EQ(rgb.Bitmap().Pixels()[3], c.lightened) << "the row padding is stepped too";
    EXPECT_TRUE(rgb.SetLightenLevel(0));
    EXPECT_EQ(rgb.Bitmap().Pixels()[0], c.restored) << int{c.value} << " back from " << c.tone;

    // A palette image: the table, never the indices.
    Ras pal;
    ASSERT_TRUE(pal.Bitmap().Create(1, 1, 8));
    // The whole table holds the case's value, so the result at entry 7 doesn't depend on where in
    // the table the stepping starts.
    std::vector<RgbQuad> table(256, RgbQuad{c.value, c.value, c.value, 0});
    pal.Bitmap().SetColorTable(table);
    // An index of 7 that was lightened as if it were a colour would become 131, so the later
    // checks for 7 show that indices stay as they are.
    pal.Bitmap().Pixels()[0] = 7;
    // Starting from the image's own settings leaves the tone as the one difference, so a true
    // result comes from the tone alone.
    ImageDispSetting setting = pal.Display();
    setting.tone = c.tone;
    EXPECT_TRUE(pal.ApplyDispSettings(setting));
    EXPECT_EQ(pal.Bitmap().GetColor(7).green, c.lightened) << int{c.value} << " tone " << c.tone;
    EXPECT_EQ(pal.Bitmap().Pixels()[0], 7);
    setting.tone = 0;
    EXPECT_TRUE(pal.ApplyDispSettings(setting));
    EXPECT_EQ(pal.Bitmap().GetColor(7).red, c.restored) << int{c.value} << " back from " << c.tone;
  }
  Ras empty;
  EXPECT_FALSE(empty.SetLightenLevel(2)) << "nothing without a bitmap";
  EXPECT_EQ(empty.ToneApplied(), 0);
}

TEST(Ras, DisplaySettingsApplyOnlyWhenTheyDiffer) {
  Ras ras;
  MakeGreyScan(ras);
  // Applying what is already in force returns false, which lets a caller use the result as the
  // sign that something changed.
  EXPECT_FALSE(ras.ApplyDispSettings(ras.Display()));
  ImageDispSetting s = ras.Display();
  s.alpha = 100;
  EXPECT_TRUE(ras.ApplyDispSettings(s));
  EXPECT_EQ(ras.Display(), s);
  EXPECT_EQ(ras.Bitmap().GetColor(200).red, 200) << "no colour work for an opacity";
  ImageDispSetting defaults;
  defaults.SetDefaults();
  EXPECT_EQ(defaults.flags, 8);
  EXPECT_EQ(defaults.frame, 1);
  EXPECT_EQ(defaults.stretchMode, 4);
  EXPECT_EQ(defaults.maxDenominator, 100000000.0);
  EXPECT_EQ(defaults.minDenominator, 1.0);
}

TEST(Ras, ColourChangeOnAndOffRestoresTheScanAndKeepsTheTone) {
  Ras ras;
  MakeGreyScan(ras);
  // Keeps the table for a later return from the colour change and also derives the ink colour that
  // the next line reads. It has to run while the table is still as loaded, before a tone or colour
  // is applied.
  ras.SaveOriginalPalette();
  EXPECT_EQ(ras.Display().color, 0u) << "entry 0 is the darker end: black ink";

  ImageDispSetting s = ras.Display();
  s.tone = 1;
  ASSERT_TRUE(ras.ApplyDispSettings(s));
  EXPECT_EQ(ras.Bitmap().GetColor(0).red, 127);

  // The tone stays at 1 in this copy, so the new ramp has to be lightened as well; the earlier
  // lightening belonged to the table that the ramp replaces.
  s.colorChange = 1;
  s.color = 0x0000FF;  // red
  ASSERT_TRUE(ras.ApplyDispSettings(s));
  std::array<std::uint32_t, 256> ramp{};
  MakeColorRamp(0x0000FF, 0xFFFFFF, ramp);
  for (int i : {0, 100, 255}) {
    const std::uint32_t r = ramp[static_cast<std::size_t>(i)];
    // Lightens one channel at a time, because halving the packed number would carry bits between
    // channels. A ramp entry 0x0000FF keeps red at 255 and raises green and blue from 0 to 127,
    // giving 0x7F7FFF.
    auto lighter = [](std::uint32_t c, int shift) { return ((c >> shift) & 0xFF) + (255 - ((c >> shift) & 0xFF)) / 2; };
    EXPECT_EQ(ColourOf(ras.Bitmap().GetColor(i)),
              lighter(r, 0) | (lighter(r, 8) << 8) | (lighter(r, 16) << 16))
        << "the ramp from the colour to white, lightened once: entry " << i;
  }
  EXPECT_EQ(ras.ToneApplied(), 1);

  s.colorChange = 0;
  ASSERT_TRUE(ras.ApplyDispSettings(s));
  // The saved table is unlightened, so one step must be applied again after it is put back: 200
  // gives 200 + 55 / 2 = 227. Two steps would give 241 and none 200.
  for (int i : {0, 2, 200, 255}) {
    EXPECT_EQ(ras.Bitmap().GetColor(i).blue, i + (255 - i) / 2) << "saved table, lightened: " << i;
  }
  s.tone = 0;
  ASSERT_TRUE(ras.ApplyDispSettings(s));
  // 3 is a value that one step up and one step back leave exact (3, 129, 3), so rounding can't
  // blur this check.
  EXPECT_EQ(ras.Bitmap().GetColor(3).green, 3);
}

TEST(Ras, AnImageWithoutASavedTableGetsItsOwnBackAfterTheColourChange) {
  // Tiles and sheet images keep no table when they are loaded.
  Ras ras;
  // SaveOriginalPalette is left out on purpose here: the colour change itself must keep what is
  // needed to undo it.
  MakeGreyScan(ras);
  ImageDispSetting s = ras.Display();
  s.colorChange = 1;
  s.color = 0x00FF00;
  ASSERT_TRUE(ras.ApplyDispSettings(s));
  EXPECT_EQ(ColourOf(ras.Bitmap().GetColor(0)), 0x00FF00u);
  s.colorChange = 0;
  ASSERT_TRUE(ras.ApplyDispSettings(s));
  for (int i : {0, 1, 128, 254, 255}) {
    // Multiplying by 0x010101 repeats the value in all three channels, so 128 becomes 0x808080.
    EXPECT_EQ(ColourOf(ras.Bitmap().GetColor(i)), static_cast<std::uint32_t>(i * 0x010101))
        << "the grey table as loaded: " << i;
  }
}

TEST(Ras, TwoColourInkAndRecolouring) {
  struct Case {
    // RgbQuad lists blue first and red third, the reverse of the packed ink below: {0, 0, 200, 0}
    // is red 200, hence 0x0000C8.
    RgbQuad first, second;
    std::uint32_t ink;
    int recoloured;
    const char* note;
  } const cases[] = {
      {{255, 255, 255, 0}, {0, 0, 0, 0}, 0x000000, 1, "white first: entry 1 is the ink"},
      {{0, 0, 0, 0}, {255, 255, 255, 0}, 0x000000, 0, "black first: entry 0 is the ink"},
      {{0, 0, 200, 0}, {10, 10, 10, 0}, 0x0000C8, 0, "neither white: entry 0"},
  };
  for (const Case& c : cases) {
    Ras ras;
    ASSERT_TRUE(ras.Bitmap().Create(8, 1, 1));
    const std::vector<RgbQuad> table = {c.first, c.second};
    ras.Bitmap().SetColorTable(table);
    ras.SaveOriginalPalette();
    EXPECT_EQ(ras.Display().color, c.ink) << c.note;
    ImageDispSetting s = ras.Display();
    s.colorChange = 1;
    s.color = 0x00FF00;
    ASSERT_TRUE(ras.ApplyDispSettings(s));
    EXPECT_EQ(ColourOf(ras.Bitmap().GetColor(c.recoloured)), 0x00FF00u) << c.note;
    // With two entries, 1 - recoloured is the other one, the paper; the colour change must leave
    // it alone instead of spreading a ramp over the table.
    EXPECT_EQ(ColourOf(ras.Bitmap().GetColor(1 - c.recoloured)),
              ColourOf(c.recoloured == 0 ? c.second : c.first))
        << c.note;
    s.colorChange = 0;
    ASSERT_TRUE(ras.ApplyDispSettings(s));
    EXPECT_EQ(ColourOf(ras.Bitmap().GetColor(0)), ColourOf(c.first)) << c.note << ": restored";
    EXPECT_EQ(ColourOf(ras.Bitmap().GetColor(1)), ColourOf(c.second)) << c.note;
  }
  // A 16-colour table is neither kept nor recoloured.
  Ras sixteen;
  ASSERT_TRUE(sixteen.Bitmap().Create(2, 2, 4));
  sixteen.SaveOriginalPalette();
  EXPECT_EQ(sixteen.SavedPalette()[0].red, 0);
  // White is a colour that would show at once in entry 0, whose red is 0 before the call.
  sixteen.RecolorPalette(0xFFFFFF);
  EXPECT_EQ(sixteen.Bitmap().GetColor(0).red, 0);
}

TEST(Ras, FitSizeAndQuarterTurns) {
  // The smaller of the two ratios decides and the other side follows from the proportions: 400 x
  // 200 in a box of 100 x 100 is limited by its width and becomes 100 x 50.
  struct Case {
    int w, h, maxW, maxH, fitW, fitH;
  } const fits[] = {
      {400, 200, 100, 100, 100, 50},
      {200, 400, 100, 100, 50, 100},
      {3, 7, 100, 100, 42, 100},  // 100 x 3 / 7 in integers
  };
  for (const Case& c : fits) {
    Ras ras;
    ASSERT_TRUE(ras.Bitmap().Create(c.w, c.h, 8));
    int w = 0, h = 0;
    ras.FitSize(c.maxW, c.maxH, w, h);
    EXPECT_EQ(w, c.fitW) << c.w << "x" << c.h;
    EXPECT_EQ(h, c.fitH) << c.w << "x" << c.h;
  }
  Ras none;
  int w = 0, h = 0;
  // Without a bitmap there are no proportions to keep, so the box itself is the answer and no
  // division by a zero size takes place.
  none.FitSize(120, 80, w, h);
  EXPECT_EQ(w, 120);
  EXPECT_EQ(h, 80);

  Ras eight;
  ASSERT_TRUE(eight.Bitmap().Create(3, 2, 8));
  eight.RotateQuarter(true);
  EXPECT_EQ(eight.Bitmap().Width(), 3) << "8 bits are left alone";

  // 3 x 2 pixels numbered by row and column: pixel (r, c) has colour 10 r + c in red.
  for (bool ccw : {true, false}) {
    Ras ras;
    ASSERT_TRUE(ras.Bitmap().Create(3, 2, 24));
    const int stride = ras.Bitmap().Stride();
    for (int r = 0; r < 2; ++r) {
      // Rows are stored bottom-up and channels as blue, green, red, hence 1 - r and the + 2. A row
      // of 9 bytes is padded to a stride of 12, so pixel (1, 2) with value 12 lies at byte 0 + 6 +
      // 2 = 8.
      for (int c = 0; c < 3; ++c) ras.Bitmap().Pixels()[(1 - r) * stride + 3 * c + 2] = static_cast<std::uint8_t>(10 * r + c);
    }
    ras.RotateQuarter(ccw);
    ASSERT_EQ(ras.Bitmap().Width(), 2);
    ASSERT_EQ(ras.Bitmap().Height(), 3);
    for (int r = 0; r < 2; ++r) {
      for (int c = 0; c < 3; ++c) {
        // Counter-clockwise (r, c) goes to row W - 1 - c, column r; clockwise to row c,
        // column H - 1 - r.
        const int row = ccw ? 2 - c : c;
        // Pixel (0, 2), the upper right one, lands at row 0, column 0 when turned
        // counter-clockwise and at row 2, column 1 when turned clockwise.
        const int col = ccw ? r : 1 - r;
        EXPECT_EQ(ras.Bitmap().GetPixelColor(col, row), static_cast<std::uint32_t>(10 * r + c))
            << (ccw ? "ccw " : "cw ") << r << "," << c;
      }
    }
  }
}

TEST(Ras, CornersExtentAndPixelScale) {
  Ras ras;
  ASSERT_TRUE(ras.Bitmap().Create(200, 100, 24));
  ras.CalcExtent();
  EXPECT_EQ(ras.Extent(), (FRECT{0, 0, 200, 100}));

  // The corners run lower left, upper left, upper right, lower right. ComputePixelScale then has
  // 200 pixels over 2 units and 100 pixels over 1 unit, which is 100 per unit both ways.
  ras.SetCorners({{{140, 35}, {140, 36}, {142, 36}, {142, 35}}});
  EXPECT_FALSE(ras.IsTilted());
  EXPECT_EQ(ras.Extent(), (FRECT{140, 35, 142, 36}));
  ras.ComputePixelScale();
  EXPECT_EQ(ras.PixelScaleX(), 100.0);
  EXPECT_EQ(ras.PixelScaleY(), 100.0);

  ras.SetCorners({{{140, 35}, {140.5, 36}, {142.5, 36}, {142, 35}}});
  EXPECT_TRUE(ras.IsTilted());
  EXPECT_EQ(ras.Extent(), (FRECT{140, 35, 142.5, 36})) << "the bounding box";
  // Replaces the bounding box by one read from single corners. The left side moves from 140 to
  // 140.5, the x of the upper-left corner, so the part of the slanted image left of it falls
  // outside the extent.
  ras.ExtentFromCorners();
  EXPECT_EQ(ras.Extent(), (FRECT{140.5, 35, 142.5, 36}))
      << "upper-left x, lower-left y, upper-right x, upper-left y";

  ImageDispSetting hidden = ras.Display();
  hidden.flags = 0;
  ras.ApplyDispSettings(hidden);
  EXPECT_FALSE(ras.IsSelectableNow()) << "a hidden image is never picked";
}

}  // namespace
