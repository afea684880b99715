/*
 * Checks how typed texts become scales and resolutions, and where they are corrected or refused.
 * Scale list entries use thousands separators, which the combo box conversion reads and forces
 * into range. The settings check reports an error instead, and the screen calculator works out a
 * resolution that this check may still refuse. The remaining tests cover the number helpers and
 * the ground size of a pixel.
 */
#include <gtest/gtest.h>

#include <string>

#include "common/Numbers.h"
#include "furniture/ScaleSettings.h"

namespace {

TEST(ScaleList, FourteenEntriesFrom500To10Million) {
  EXPECT_STREQ(kScaleListTexts.front(), "500");
  EXPECT_STREQ(kScaleListTexts[5], "25,000");
  EXPECT_STREQ(kScaleListTexts.back(), "10,000,000");
  EXPECT_EQ(kScaleListTexts.size(), 14u);
}

// This conversion never refuses: separators are dropped, the value is rounded and then held
// between 1 and 370,000,000. "2.5" becomes 3, so halves round up, and unreadable, empty or
// negative text ends at 1.
TEST(ComboScale, TypedTextsGiveTheirScale) {
  struct Case {
    const char* text;
    int scale;
  } cases[] = {
      {"1,234.6", 1235},        {"0", 1},           {"999,999,999", 370000000},
      {"370,000,000", 370000000}, {"25,000", 25000}, {"", 1},
      {"abc", 1},               {"-5000", 1},       {"0.5", 1},
      {"2.5", 3},
  };
  for (const Case& c : cases) EXPECT_EQ(ComboScaleFromText(c.text), c.scale) << c.text;
}

// Out of range input is refused here, not corrected. The scale is rounded before the lower limit
// applies, so "0.4" becomes 0 and fails while "0.5" becomes 1 and passes. When both inputs are
// bad, as in the last row, the resolution's message wins.
TEST(ScaleSettingsCheck, ResolutionFirstThenScale) {
  struct Case {
    const char* dpi;
    const char* scale;
    bool ok;
    int expectDpi;
    int expectScale;
    const char* message;
  } cases[] = {
      {"96", "370,000,000", true, 96, 370000000, ""},
      {"96", "370,000,001", false, 96, 0, "縮尺は、370,000,000未満で指定して下さい。"},
      {"19", "25,000", false, 19, 0, "DPIは、20以上300以下で指定して下さい。"},
      {"301", "25,000", false, 301, 0, "DPIは、20以上300以下で指定して下さい。"},
      {"20", "25,000", true, 20, 25000, ""},
      {"300", "1", true, 300, 1, ""},
      {"650", "25,000", false, 650, 0, "DPIは、20以上300以下で指定して下さい。"},
      {"96", "0.4", false, 96, 0, "縮尺は、1以上で指定して下さい。"},
      {"96", "0.5", true, 96, 1, ""},
      {"96", "", false, 96, 0, "縮尺は、1以上で指定して下さい。"},
      {"9x6", "25,000", false, 0, 0, "DPIは、20以上300以下で指定して下さい。"},
      {"1000", "999,999,999", false, 1000, 0, "DPIは、20以上300以下で指定して下さい。"},
  };
  for (const Case& c : cases) {
    const ScaleCheck check = CheckScaleSetting(c.dpi, c.scale);
    EXPECT_EQ(check.ok, c.ok) << c.dpi << " " << c.scale;
    EXPECT_EQ(check.message, c.message) << c.dpi << " " << c.scale;
    EXPECT_EQ(check.dpi, c.expectDpi);
    // The scale counts only after a successful check; the zeros in the refused rows are fillers
    // and are not compared.
    if (c.ok) {
      EXPECT_EQ(check.scale, c.expectScale);
    }
  }
}

// Pixels * 25.4 / millimetres, rounded: 1920 * 25.4 / 509 = 95.81 gives 96. Both limits of each
// range are allowed, and the pixel count is checked with its own message.
TEST(ScreenDpi, PixelsOverMillimetres) {
  struct Case {
    const char* pixels;
    const char* millimetres;
    bool ok;
    int dpi;
    const char* message;
  } cases[] = {
      {"1920", "509", true, 96, ""},    // 95.81
      {"2560", "100", true, 650, ""},
      {"800", "2000", true, 10, ""},    // 10.16
      {"1024", "260", true, 100, ""},   // exactly 100.03...
      {"799", "300", false, 0, "画面解像度は、800以上2560以下で指定して下さい。"},
      {"2561", "300", false, 0, "画面解像度は、800以上2560以下で指定して下さい。"},
      {"", "300", false, 0, "画面解像度は、800以上2560以下で指定して下さい。"},
      {"1920", "99", false, 0, "画面サイズは、100以上2000以下で指定して下さい。"},
      {"1920", "2001", false, 0, "画面サイズは、100以上2000以下で指定して下さい。"},
  };
  for (const Case& c : cases) {
    const ScaleCheck check = ComputeScreenDpi(c.pixels, c.millimetres);
    EXPECT_EQ(check.ok, c.ok) << c.pixels << " / " << c.millimetres;
    EXPECT_EQ(check.message, c.message);
    if (c.ok) {
      EXPECT_EQ(check.dpi, c.dpi) << c.pixels << " / " << c.millimetres;
    }
  }
  // 650 dpi comes out of the calculator but the scale settings refuse it.
  EXPECT_FALSE(CheckScaleSetting(std::to_string(ComputeScreenDpi("2560", "100").dpi), "1000").ok);
}

// The whole text must be one number. Trailing letters, separators and overflow give 0, not the
// leading digits, so "12abc" is 0 and not 12.
TEST(DialogIntValue, OneSignedRunOfDigits) {
  EXPECT_EQ(DialogIntValue(" 96 "), 96);
  EXPECT_EQ(DialogIntValue("-5"), -5);
  EXPECT_EQ(DialogIntValue("+7"), 7);
  EXPECT_EQ(DialogIntValue(""), 0);
  EXPECT_EQ(DialogIntValue("12abc"), 0);
  EXPECT_EQ(DialogIntValue("1,000"), 0);
  EXPECT_EQ(DialogIntValue("99999999999999"), 0);
}

TEST(IsNearlyEqual, BelowOneTrillionth) {
  // The nearest double to 1 + 1e-12 lies about 1.00009e-12 above 1, just past the limit.
  EXPECT_FALSE(IsNearlyEqual(1.0, 1.0 + 1e-12));
  EXPECT_TRUE(IsNearlyEqual(1.0, 1.0 + 1e-13));
  EXPECT_TRUE(IsNearlyEqual(-3.0, -3.0));
  EXPECT_FALSE(IsNearlyEqual(0.0, -2e-12));
}

TEST(MetresPerScreenPixel, DenominatorOverDotsPerMetre) {
  EXPECT_DOUBLE_EQ(MetresPerScreenPixel(25000, 96), 25000 * 0.0254 / 96);
  EXPECT_DOUBLE_EQ(MetresPerScreenPixel(25000, 192), MetresPerScreenPixel(25000, 96) / 2);
  // A resolution of 0 yields 0.0 instead of a division by zero.
  EXPECT_EQ(MetresPerScreenPixel(25000, 0), 0.0);
}

}  // namespace
