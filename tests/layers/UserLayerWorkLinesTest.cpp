/*
 * Writes layer display and tooltip settings as comma-separated lines, parses them back and
 * compares. Sample() supplies the filled-in record that the display tests format and parse into a
 * fresh DrawSetting. The other cases hand the parsers literal lines that are short, in an older
 * layout or full of extreme values, and check what reaches the record.
 */
#include <gtest/gtest.h>

#include <string>

#include "common/CsvFields.h"
#include "layers/UserLayerWorkLines.h"

namespace {

DrawSetting Sample() {
  DrawSetting s;
  s.layerFlags = 9;
  s.lineFlags = 9;
  s.pointFlags = 3;
  s.polygonFlags = 11;
  s.lineLabelSource = 2;
  s.pointLabelSource = 10;
  s.polygonLabelSource = 4;
  s.lineColor = 0x0000FF;
  s.lineStyle = 3;
  s.pointColor = 0x00FF00;
  s.pointMark = 12;
  s.fillColor = 0x123456;
  s.brush = 2;
  s.labelStyle.font.height = -20;
  s.textFlags = 9;
  s.newTextVertical = 1;
  s.newTextSize = 30;
  s.borderColor = 0x808080;
  s.borderStyle = 2;
  s.labelDataSource = 1;
  s.lineLabelColumn = 3;
  s.pointLabelColumn = 4;
  s.polygonLabelColumn = 5;
  s.shapeRangeOn = 1;
  s.labelRangeOn = 1;
  s.shapeRangeMax = 50000;
  s.shapeRangeMin = 100;
  s.labelRangeMax = 25000;
  s.labelRangeMin = 500;
  // This text holds both commas and quotes, so it comes back equal just when the writer escapes
  // them and the parser undoes it.
  s.SetAttributeExpression("[1] & \",\" & [2]");
  s.SetTableExpression("");
  s.nodeFlags = 0;
  return s;
}

TEST(GenDispLine, WrittenAndReadBackEqual) {
  const DrawSetting s = Sample();
  const std::string value = FormatGenDispValue(s);
  std::vector<std::string> fields;
  // An unescaped comma in the expression would raise this count.
  EXPECT_EQ(SplitCsvLine(value, 60, fields), kGenDispFieldCount);
  DrawSetting back;
  ASSERT_TRUE(ParseGenDispValue(value, DrawSetting::DefaultLabelStyle(), back));
  EXPECT_EQ(back, s);
  EXPECT_EQ(FormatGenDispValue(back), value);
}

TEST(GenDispLine, VertexAndDirectionMarksAreNotWritten) {
  DrawSetting s = Sample();
  // 15 is 9 plus the bits 2 and 4, and the result 9 shows those two bits lost on the way through
  // the line.
  s.lineFlags = 15;
  DrawSetting back;
  ASSERT_TRUE(ParseGenDispValue(FormatGenDispValue(s), DrawSetting::DefaultLabelStyle(), back));
  EXPECT_EQ(back.lineFlags, 9);
}

TEST(GenDispLine, OlderAndShortLayouts) {
  FontInfo defaultStyle = DrawSetting::DefaultLabelStyle();
  defaultStyle.font.height = -33;
  DrawSetting back;
  // Eleven fields: too few.
  EXPECT_FALSE(ParseGenDispValue("8,9,9,11,0,0,0,255,1,0,1", defaultStyle, back));
  // 21 fields: field 11 is the fill colour, 12 the brush; the label style keeps its default.
  ASSERT_TRUE(ParseGenDispValue("8,9,9,11,0,0,0,255,1,0,4660,3,0,0,0,0,0,0,0,0,0", defaultStyle, back));
  EXPECT_EQ(back.fillColor, 4660u);
  EXPECT_EQ(back.brush, 3);
  EXPECT_EQ(back.labelStyle, defaultStyle);
  EXPECT_EQ(back.nodeFlags, 0);
}

TEST(GenDispLine, HostileValuesStayInsideTheRecord) {
  DrawSetting back;
  const std::string longText(5000, 'a');
  // The values include a fraction-capable 1e308, a nan and an integer beyond 64 bits; parsing must
  // still succeed. The last field opens a quote that never closes, and its text runs to the end of
  // the line.
  std::string value = "8,9,9,11,0,0,0,255,1,0,1,0,6,-13,400,0,128,face,0,1,0,1,16777215,"
                      "9,0,0,0,1,1,0,0,0,1,1,1e308,-1e308,nan,99999999999999999999,";
  value += longText + "," + "\"unterminated";
  ASSERT_TRUE(ParseGenDispValue(value, DrawSetting::DefaultLabelStyle(), back));
  EXPECT_LE(back.attributeExpression.size(), DrawSetting::kExpressionBytes);
  EXPECT_EQ(back.tableExpression, "unterminated");
}

TEST(InfoToolTipLine, SevenPairs) {
  TooltipSettings s;
  s.shown = {0, 1, 0, 0, 1, 0, 0};
  // Each index becomes a shown,item pair, so index 1 gives "1,3". Index 6 is hidden yet keeps its
  // item, written as "0,2".
  s.item = {1, 3, -1, -1, 5, -1, 2};
  const std::string value = FormatInfoToolTipValue(s);
  EXPECT_EQ(value, "0,1,1,3,0,-1,0,-1,1,5,0,-1,0,2");
  TooltipSettings back;
  ASSERT_TRUE(ParseInfoToolTipValue(value, back));
  // The line has no field for this switch: it follows from the shown flags, 1 if one is set and 0
  // if none is.
  EXPECT_EQ(back.on, 1);
  EXPECT_EQ(back.shown, s.shown);
  EXPECT_EQ(back.item, s.item);
  EXPECT_FALSE(ParseInfoToolTipValue("0,1,1,3,0,-1,0,-1,1,5,0,-1,0", back)) << "13 fields";
  ASSERT_TRUE(ParseInfoToolTipValue("0,1,0,-7,0,-1,0,-1,0,5,0,-1,0,2", back));
  EXPECT_EQ(back.on, 0) << "nothing shown";
  EXPECT_EQ(back.item[1], TooltipSettings::kNoItem) << "an item below none reads as none";
}

}  // namespace
