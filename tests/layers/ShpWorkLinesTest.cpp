// The work-file lines of shapefile backgrounds: the display line written and read back
// whole, the older layouts, and lines with too few or too many fields or values out of
// range refused.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "layers/shp/ShpWorkLines.h"

namespace {

using formats::shp::FormatShpDispValue;
using formats::shp::ParseShpDispOldValue;
using formats::shp::ParseShpDispValue;
using formats::shp::ParseShpPathFields;
using formats::shp::ShpPathFields;

// Two values here are used by position later: layerFlags stays a single digit because a later test
// replaces just the first character of the line, and the font height -20 marks where another test
// cuts it. Changing the range values means changing the searched text ",1,50000,100" as well.
DrawSetting Changed() {
  DrawSetting s;
  s.layerFlags = 8;
  s.lineFlags = 9;
  s.pointFlags = 11;
  s.polygonFlags = 3;
  s.lineColor = 0x123456;
  s.lineStyle = 4;
  s.pointColor = 0xFF00FF;
  s.pointMark = 27;
  s.fillColor = 0x00FF00;
  s.brush = 3;
  s.borderColor = 0x0000FF;
  s.borderStyle = 2;
  s.lineLabelColumn = 1;
  s.pointLabelColumn = 2;
  s.polygonLabelColumn = 3;
  s.labelStyle.font.height = -20;
  s.labelStyle.textColor = 0x00FFFF;
  s.labelStyle.backMode = FontInfo::kBackOpaque;
  s.shapeRangeOn = 1;
  s.shapeRangeMax = 50000;
  s.shapeRangeMin = 100;
  return s;
}

// Counts separators, so an empty string still counts as one field and "1,2,3" as three.
int FieldCount(const std::string& value) {
  int n = 1;
  for (char c : value) n += c == ',' ? 1 : 0;
  return n;
}

TEST(ShpWorkLines, DisplayLineReadsBackWhatWasWritten) {
  const DrawSetting written = Changed();
  const std::string value = FormatShpDispValue(written);
  EXPECT_EQ(FieldCount(value), 28);
  // The range closes the line in the order on, maximum, minimum. The searched text is 12
  // characters long, so finding it at size minus 12 proves that nothing follows it.
  EXPECT_EQ(value.rfind(",1,50000,100"), value.size() - 12) << value;
  DrawSetting read;
  ASSERT_EQ(ParseShpDispValue(value, DrawSetting{}, read), kResultSuccess);
  EXPECT_EQ(read, written);

  // Without the three range fields the range keeps what the layer had.
  DrawSetting start;
  // These start values go in as the second argument. The shortened line has no range, so a maximum
  // of 7 afterwards must come from here, while lineColor must still come from the text.
  start.shapeRangeOn = 1;
  start.shapeRangeMax = 7;
  const std::string shorter = value.substr(0, value.rfind(",1,50000,100"));
  ASSERT_EQ(FieldCount(shorter), 25);
  ASSERT_EQ(ParseShpDispValue(shorter, start, read), kResultSuccess);
  EXPECT_EQ(read.shapeRangeMax, 7.0);
  EXPECT_EQ(read.lineColor, 0x123456u);
}

TEST(ShpWorkLines, RefusedDisplayLinesLeaveTheSettingsAlone) {
  const std::string good = FormatShpDispValue(Changed());
  std::string tooMany = good;
  // Thirteen zeros on top of the 28 fields make 41, one more than the parser accepts. The string
  // below stops at 40, which must still be read.
  for (int i = FieldCount(good); i < 41; ++i) tooMany += ",0";
  ASSERT_EQ(FieldCount(tooMany), 41);
  std::string fortyFields = good;
  for (int i = FieldCount(good); i < 40; ++i) fortyFields += ",0";
  DrawSetting out;
  // The same object goes through all four refused lines, so a parser that stored the colour before
  // noticing the bad field count would replace 77 and fail the check.
  out.lineColor = 77;
  for (const std::string& value : {std::string("1,2,3"), std::string(""), good.substr(0, good.find(",-20")), tooMany}) {
    SCOPED_TRACE(value);
    EXPECT_EQ(ParseShpDispValue(value, DrawSetting{}, out), kResultBadFormat);
    EXPECT_EQ(out.lineColor, 77u);
  }
  EXPECT_EQ(ParseShpDispValue(fortyFields, DrawSetting{}, out), kResultSuccess);
  // Numbers beyond 32 bits are held at the limits instead of wrapping.
  std::string huge = good;
  // layerFlags is the first field and is written as the single character 8, so replacing one
  // character swaps the whole field for a number too large for 32 bits.
  huge.replace(0, 1, "99999999999999999999");
  ASSERT_EQ(ParseShpDispValue(huge, DrawSetting{}, out), kResultSuccess);
  EXPECT_EQ(out.layerFlags, INT32_MAX);
}

TEST(ShpWorkLines, OlderDisplayLines) {
  // Holds what differs between the layouts. The line and point colours are the same in each row,
  // so the loop checks them as constants.
  struct Case {
    const char* value;
    int pointMark;
    std::uint32_t fill;
    // These layouts store no border, so the brush decides it: 6 keeps the default border, 7 takes
    // the fill colour with style 1, and 8 takes the fill colour with style 2.
    int brush;
    std::uint32_t border;
    int borderStyle;
    // Shows whether the shift was applied: in the 23-field row the value 5 is field 13, and
    // reading field 12 as in the shorter layouts would give 2.
    int polygonLabel;
    int labelHeight;
  };
  const DrawSetting defaults;
  const Case cases[] = {
      // 12 fields: no point mark, no label style.
      {"8,9,9,11,255,1,65280,16711680,6,1,2,3", defaults.pointMark, 0xFF0000, 6, defaults.borderColor,
       defaults.borderStyle, 3, defaults.labelStyle.font.height},
      // Brush 8: the border takes the fill colour and style 2.
      {"8,9,9,11,255,1,65280,16711680,8,1,2,3", defaults.pointMark, 0xFF0000, 8, 0xFF0000, 2, 3,
       defaults.labelStyle.font.height},
      // 21 fields: still no point mark; the label style from field 13.
      {"8,9,9,11,255,1,65280,16711680,7,1,2,3,-30,400,0,128,ＭＳ ゴシック,0,2,0,0", defaults.pointMark,
       0xFF0000, 7, 0xFF0000, 1, 3, -30},
      // 23 fields: the point mark is field 8, the rest one further on.
      {"8,9,9,11,255,1,65280,12,16711680,6,1,2,5,-24,400,0,128,ＭＳ ゴシック,0,2,0,0,255", 12, 0xFF0000, 6,
       defaults.borderColor, defaults.borderStyle, 5, -24},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    DrawSetting out;
    ASSERT_EQ(ParseShpDispOldValue(c.value, defaults, out), kResultSuccess);
    EXPECT_EQ(out.lineColor, 255u);
    EXPECT_EQ(out.pointColor, 65280u);
    EXPECT_EQ(out.pointMark, c.pointMark);
    EXPECT_EQ(out.fillColor, c.fill);
    EXPECT_EQ(out.brush, c.brush);
    EXPECT_EQ(out.borderColor, c.border);
    EXPECT_EQ(out.borderStyle, c.borderStyle);
    EXPECT_EQ(out.polygonLabelColumn, c.polygonLabel);
    EXPECT_EQ(out.labelStyle.font.height, c.labelHeight);
  }
  DrawSetting out;
  // Eleven fields, one short of the shortest old layout.
  EXPECT_EQ(ParseShpDispOldValue("8,9,9,11,255,1,65280,16711680,6,1,2", defaults, out), kResultBadFormat);
}

TEST(ShpWorkLines, PathFields) {
  struct Case {
    const char* rest;
    // Without plane the text holds at most one field, the tokyo flag. With plane the zone comes
    // first and the flag may follow; a missing flag reads as false, so "19" gives zone 19 and
    // tokyo false.
    bool plane;
    ResultCode rc;
    int zone;
    bool tokyo;
  };
  const Case cases[] = {
      {"", false, kResultSuccess, 0, false},        {"1", false, kResultSuccess, 0, true},
      {"0", false, kResultSuccess, 0, false},       {"2", false, kResultBadFormat, 0, false},
      {"-1", false, kResultBadFormat, 0, false},    {"1,1", false, kResultBadFormat, 0, false},
      {"9,1", true, kResultSuccess, 9, true},       {"19", true, kResultSuccess, 19, false},
      {"20,0", true, kResultBadFormat, 0, false},   {"9,3", true, kResultBadFormat, 0, false},
      {"9,0,0", true, kResultBadFormat, 0, false},  {"99999999999999999999,0", true, kResultBadFormat, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rest);
    ShpPathFields out;
    // No row expects zone 5, so it tells the outcomes apart: a refusal must leave it, and a
    // success without plane must set it back to 0.
    out.zone = 5;
    ASSERT_EQ(ParseShpPathFields(c.rest, c.plane, out), c.rc);
    if (c.rc != kResultSuccess) {
      EXPECT_EQ(out.zone, 5) << "untouched";
      continue;
    }
    EXPECT_EQ(out.zone, c.zone);
    EXPECT_EQ(out.tokyo, c.tokyo);
  }
}

}  // namespace
