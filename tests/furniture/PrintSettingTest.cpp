/*
 * Passes print settings and a paper choice through one comma-separated line and back, then checks
 * typed scales and margins against their limits. The reader fills a setting passed by reference
 * and returns the paper separately, so what a line leaves out keeps its earlier value. Writing and
 * reading both convert the range by the process-wide Mercator flag, so the tests of the line set
 * it first.
 */
#include <gtest/gtest.h>

#include <string>

#include "common/MercatorDisplay.h"
#include "common/WebMercator.h"
#include "furniture/PrintSetting.h"

namespace {

// Keeps the global flag from before the test body and puts it back afterwards, even when an
// assertion fails, so later tests are unaffected.
class PrintEnv : public ::testing::Test {
 protected:
  void SetUp() override { mercator_ = MercatorDisplayFlag(); }
  void TearDown() override { SetMercatorDisplayFlag(mercator_); }
  bool mercator_ = false;
};

TEST_F(PrintEnv, DefaultsAndAChangedSettingRoundTrip) {
  SetMercatorDisplayFlag(false);
  const PrintSetting defaults;
  EXPECT_EQ(defaults.mode, 0);
  EXPECT_EQ(defaults.scale, 25000);
  EXPECT_EQ(WritePrintEnvValue(defaults, {}),
            "0,25000,0,0,0.00000000,0.00000000,0.00000000,0.00000000,0.0,0.0,0.0,0.0,0,0");
  PrintSetting read;
  // Starts away from the default 25000; otherwise a reader that never stored the scale would pass
  // too.
  read.scale = 1;
  const auto paper = ReadPrintEnvValue(WritePrintEnvValue(defaults, {}), read);
  EXPECT_EQ(read, defaults);
  ASSERT_TRUE(paper.has_value());
  EXPECT_EQ(*paper, PaperChoice{});

  PrintSetting s;
  s.mode = 1;
  s.scale = 50000;
  s.rangeShown = 1;
  s.range = {139.5, 35.5, 139.75, 35.75};
  s.margins = {10.5, 12.0, 7.5, 0.0};
  PrintSetting back;
  // Quarter degrees and half millimetres fit the eight and one decimals written, so exact equality
  // can hold; a margin of 1.25 would not survive.
  const auto paper2 = ReadPrintEnvValue(WritePrintEnvValue(s, {9, 2}), back);
  EXPECT_EQ(back, s) << "the page-number flag is not in the line and stays";
  EXPECT_EQ(paper2, (PaperChoice{9, 2}));
}

TEST_F(PrintEnv, WebMercatorRangesAreWrittenInDegrees) {
  SetMercatorDisplayFlag(true);
  PrintSetting s;
  s.range = {LonToMercatorX(139.5), LatToMercatorY(35.5), LonToMercatorX(140.0), LatToMercatorY(36.0)};
  const std::string value = WritePrintEnvValue(s, {});
  EXPECT_NE(value.find("139.50000000,35.50000000,140.00000000,36.00000000"), std::string::npos) << value;
  PrintSetting back;
  ReadPrintEnvValue(value, back);
  // Eight decimals round by at most 0.5e-8 degree, about 0.56 mm in Web Mercator x and 0.69 mm in
  // y at latitude 36, hence the 1e-3 metres.
  EXPECT_NEAR(back.range.xmin, s.range.xmin, 1e-3);
  EXPECT_NEAR(back.range.ymax, s.range.ymax, 1e-3);
  // Read in geographic display, the same range in degrees.
  SetMercatorDisplayFlag(false);
  PrintSetting degrees;
  ReadPrintEnvValue(value, degrees);
  EXPECT_DOUBLE_EQ(degrees.range.xmin, 139.5);
  EXPECT_DOUBLE_EQ(degrees.range.ymax, 36.0);
}

TEST_F(PrintEnv, ShortAndOddValuesApplyInGroups) {
  SetMercatorDisplayFlag(false);
  struct Case {
    const char* value;
    int mode;
    int scale;
    double xmax;
    double top;
    bool paper;
    const char* note;
  } cases[] = {
      {"1", 0, 25000, 0, 0, false, "fewer than 2 fields: nothing"},
      {"1,5000", 1, 5000, 0, 0, false, "mode and scale"},
      {"3,5000,1,0,1,2,3,4", 0, 5000, 3, 0, false, "mode 3 ignored, the rest applies"},
      {"2,0,1,0,1,2,3,4,5,6,7,8,9", 2, 25000, 3, 5, false, "13 fields: no paper; scale 0 kept"},
      {"1,-5,1,0,1,2,3,4,5,6,7,8,9,1", 1, 25000, 3, 5, true, "14 fields: the paper"},
      {"x,y,z,0,a,b,c,d", 0, 25000, 0, 0, false, "non-numbers read as 0"},
  };
  for (const Case& c : cases) {
    // A fresh setting per case, so an expected 25000 is the default left standing: in the last
    // case "y" reads as 0, which is not taken as a scale.
    PrintSetting s;
    const auto paper = ReadPrintEnvValue(c.value, s);
    EXPECT_EQ(s.mode, c.mode) << c.note;
    EXPECT_EQ(s.scale, c.scale) << c.note;
    EXPECT_DOUBLE_EQ(s.range.xmax, c.xmax) << c.note;
    EXPECT_DOUBLE_EQ(s.margins[kMarginTop], c.top) << c.note;
    EXPECT_EQ(paper.has_value(), c.paper) << c.note;
  }
}

TEST(PrintSettingsCheck, RefusalsInTheirOrderAndTheirMessages) {
  const std::pair<double, double> a4{203.0, 289.0};
  struct Case {
    const char* scale;
    // Top, bottom, left, right. Across the 203 mm width, 80 + 73 leave 50 mm and are refused,
    // while 80 + 72.9 leave 50.1 and pass.
    std::array<std::string, 4> margins;
    bool ok;
    const char* message;
  } cases[] = {
      {"25,000", {"0", "0", "0", "0"}, true, ""},
      {"99", {"0", "0", "0", "0"}, false, "縮尺は100以上で指定して下さい。"},
      {"400,000,001", {"0", "0", "0", "0"}, false, "縮尺は400,000,000以下で指定して下さい。"},
      {"400,000,000", {"0", "0", "0", "0"}, true, ""},
      {"25,000", {"0", "-1", "0", "0"}, false, "余白は 0 以上で指定して下さい。"},
      {"25,000", {"120", "120", "0", "0"}, false, "上下余白が用紙サイズに対して大きすぎます。"},
      {"25,000", {"100", "100", "0", "0"}, true, ""},
      {"25,000", {"0", "0", "80", "73"}, false, "左右余白が用紙サイズに対して大きすぎます。"},
      {"25,000", {"0", "0", "80", "72.9"}, true, ""},
  };
  for (const Case& c : cases) {
    const PrintCheck check = CheckPrintSettings(c.scale, c.margins, a4);
    EXPECT_EQ(check.ok, c.ok) << c.scale << " " << c.margins[0];
    EXPECT_EQ(check.message, c.message);
  }
  // Without a printer the margins are not checked against the paper.
  EXPECT_TRUE(CheckPrintSettings("25,000", {"500", "500", "0", "0"}, std::nullopt).ok);
  // The thousands comma is skipped and the fraction rounded, not cut: 12,345.5 becomes 12346.
  const PrintCheck taken = CheckPrintSettings("12,345.5", {"1.5", "2", "3", "4"}, a4);
  EXPECT_EQ(taken.scale, 12346);
  EXPECT_DOUBLE_EQ(taken.margins[kMarginLeft], 3.0);
}

}  // namespace
