/*
 * Pins the colour conversions and the ramp built from them to hand-worked values. Known colours go
 * through HsvToRgb and RgbToHsv first, with hue in degrees and saturation and value from 0 to 1.
 * MakeColorRamp then fills whole spans of different lengths, and the tests look at the path
 * between the two ends as well as at the ends themselves.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "common/ColorRamp.h"

namespace {

// Red sits in the lowest byte and blue in the third, so Ref(255, 0, 128) is 0x8000FF.
constexpr std::uint32_t Ref(int r, int g, int b) {
  return static_cast<std::uint32_t>(r | (g << 8) | (b << 16));
}

TEST(ColorRamp, ConversionsOfKnownColours) {
  struct Case {
    HsvColour hsv;
    std::uint32_t rgb;
    const char* note;
  } const cases[] = {
      {{0, 1, 1}, Ref(255, 0, 0), "red"},
      {{360, 1, 1}, Ref(255, 0, 0), "hue 360 converts like 0"},
      {{120, 1, 1}, Ref(0, 255, 0), "green"},
      {{240, 1, 1}, Ref(0, 0, 255), "blue"},
      {{300, 1, 1}, Ref(255, 0, 255), "magenta"},
      {{123, 0, 0.5}, Ref(128, 128, 128), "no saturation: grey of v × 255 rounded"},
      {{30, 2, -1}, Ref(0, 0, 0), "clamped: value below 0 is black"},
      {{60, 0.5, 1}, Ref(255, 255, 128), "half saturated yellow"},
  };
  for (const Case& c : cases) EXPECT_EQ(HsvToRgb(c.hsv), c.rgb) << c.note;

  const HsvColour red = RgbToHsv(Ref(255, 0, 0));
  EXPECT_EQ(red.hue, 0.0);
  EXPECT_EQ(red.saturation, 1.0);
  EXPECT_EQ(red.value, 1.0);
  EXPECT_DOUBLE_EQ(RgbToHsv(Ref(0, 255, 0)).hue, 120.0);
  EXPECT_DOUBLE_EQ(RgbToHsv(Ref(0, 0, 255)).hue, 240.0);
  // Red is the largest part, so the raw hue is (0 - 128) / 255 × 60, about -30.1; adding 360 gives
  // about 329.9.
  EXPECT_DOUBLE_EQ(RgbToHsv(Ref(255, 0, 128)).hue, 360.0 - 128.0 / 255.0 * 60.0)
      << "a negative hue is brought into 0-360";
  const HsvColour grey = RgbToHsv(Ref(90, 90, 90));
  EXPECT_EQ(grey.hue, 0.0);
  EXPECT_EQ(grey.saturation, 0.0);
  EXPECT_EQ(RgbToHsv(0).value, 0.0);
}

TEST(ColorRamp, RampsGoTheShortWayAndKeepTheirEnds) {
  // Red to blue: hue 0 to 240 the short way is down through 300, magenta.
  std::array<std::uint32_t, 3> redBlue{};
  MakeColorRamp(Ref(255, 0, 0), Ref(0, 0, 255), redBlue);
  EXPECT_EQ(redBlue[1], Ref(255, 0, 255));

  // White to red keeps the red hue and only raises saturation.
  std::array<std::uint32_t, 6> whiteRed{};
  MakeColorRamp(Ref(255, 255, 255), Ref(255, 0, 0), whiteRed);
  // Equal green and blue keep the hue at red, and green must fall at every step, so no two
  // neighbouring entries may be the same.
  for (std::size_t i = 1; i < whiteRed.size(); ++i) {
    const std::uint32_t c = whiteRed[i];
    EXPECT_EQ(c & 0xFF, 255u) << i;
    EXPECT_EQ((c >> 8) & 0xFF, (c >> 16) & 0xFF) << i;
    EXPECT_LT((c >> 8) & 0xFF, (whiteRed[i - 1] >> 8) & 0xFF) << i;
  }

  // The ends are the given colours bit for bit, whatever the conversions would round to.
  for (std::size_t n : {2u, 3u, 7u, 256u}) {
    std::vector<std::uint32_t> ramp(n);
    MakeColorRamp(Ref(18, 52, 86), Ref(101, 67, 33), ramp);
    EXPECT_EQ(ramp.front(), Ref(18, 52, 86)) << n;
    EXPECT_EQ(ramp.back(), Ref(101, 67, 33)) << n;
  }
  std::array<std::uint32_t, 1> one{};
  MakeColorRamp(Ref(1, 2, 3), Ref(4, 5, 6), one);
  EXPECT_EQ(one[0], Ref(1, 2, 3)) << "a single entry is the first colour";
}

}  // namespace
