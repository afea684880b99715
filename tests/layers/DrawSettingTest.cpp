/*
 * Checks the drawing-settings record and the drawer that holds a current and a previous copy of
 * it. The record tests use it alone: its defaults, when a label expression is in use, clearing the
 * thematic bits and cutting long expressions. The drawer tests pass records to a bare drawer
 * subclass, then read back both copies or ask whether a kind of figure shows at a scale. Most
 * cases sit in tables, where a lambda edits a fresh record and a note names the row if it fails.
 * The setter steps are the exception: they share one drawer and must run in order.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

#include "draw/KivDraw.h"
#include "layers/DrawSetting.h"

namespace {

// Flags, colours and ranges are all widened to double so that one table can hold them. The values
// are whole numbers far below 2^53, so the conversion is exact and EXPECT_EQ needs no tolerance.
TEST(DrawSetting, Defaults) {
  const DrawSetting s;
  struct Case {
    const char* field;
    double value;
    double expected;
  };
  // The documented defaults of a new record.
  const Case kCases[] = {
      {"layer flags", double(s.layerFlags), 8},
      {"line flags", double(s.lineFlags), 15},
      {"end-point flags", double(s.nodeFlags), 127},
      {"point flags", double(s.pointFlags), 9},
      {"polygon flags", double(s.polygonFlags), 11},
      {"text flags", double(s.textFlags), 9},
      {"circle flags", double(s.circleFlags), 9},
      {"arc flags", double(s.arcFlags), 9},
      {"label data source", double(s.labelDataSource), 0},
      {"line label source", double(s.lineLabelSource), 0},
      {"point label source", double(s.pointLabelSource), 0},
      {"polygon label source", double(s.polygonLabelSource), 0},
      {"line colour", double(s.lineColor), 0},
      {"line style", double(s.lineStyle), 0},
      {"point colour", double(s.pointColor), 0},
      {"point mark", double(s.pointMark), 1},
      {"fill colour", double(s.fillColor), 0xC0C0C0},
      {"brush", double(s.brush), 6},
      {"border colour", double(s.borderColor), 0xA0A0A0},
      {"border style", double(s.borderStyle), 1},
      {"line label column", double(s.lineLabelColumn), 0},
      {"point label column", double(s.pointLabelColumn), 0},
      {"polygon label column", double(s.polygonLabelColumn), 0},
      {"new text size", double(s.newTextSize), 0},
      {"new text vertical", double(s.newTextVertical), 0},
      {"thematic flags", double(s.thematicFlags), 0},
      {"shape range on", double(s.shapeRangeOn), 0},
      {"label range on", double(s.labelRangeOn), 0},
      {"shape range max", s.shapeRangeMax, 100000000},
      {"shape range min", s.shapeRangeMin, 1},
      {"label range max", s.labelRangeMax, 100000000},
      {"label range min", s.labelRangeMin, 1},
      {"label height", double(s.labelStyle.font.height), -13},
      {"label weight", double(s.labelStyle.font.weight), 400},
      {"label charset", double(s.labelStyle.font.charSet), 128},
      {"label text colour (blue)", double(s.labelStyle.textColor), 0xFF0000},
      {"label back colour", double(s.labelStyle.backColor), 0xFFFFFF},
      {"label back mode (transparent)", double(s.labelStyle.backMode), 1},
      {"label horizontal (right of)", double(s.labelStyle.horzPlace), 0},
      {"label vertical (centred)", double(s.labelStyle.vertPlace), 1},
  };
  for (const Case& c : kCases) EXPECT_EQ(c.value, c.expected) << c.field;
  // The strings do not fit the numeric table and are checked apart. The face name is written with
  // full-width letters and a full-width space, and must match byte for byte.
  EXPECT_EQ(s.labelStyle.font.faceName, "ＭＳ Ｐゴシック");
  EXPECT_TRUE(s.attributeExpression.empty());
  EXPECT_TRUE(s.tableExpression.empty());

  // One plain word, one expression and one nested font field are changed, so a reset that skips
  // strings or the nested style leaves a difference from the fresh record.
  DrawSetting changed;
  changed.lineFlags = 1;
  changed.SetTableExpression("x");
  changed.labelStyle.font.faceName = "other";
  changed.SetDefaults();
  EXPECT_EQ(changed, s) << "SetDefaults restores every field";
}

// An expression counts as used when one figure kind has both its label bit (8) and label source
// 10. Line flags 15 contain 8, so source 10 is enough; line flags 1 or polygon flags 3 lack it.
// The text of the expression plays no part, as the record with an empty one still answers true.
TEST(DrawSetting, LabelExpressionAndThematicSwitches) {
  struct Case {
    std::function<void(DrawSetting&)> edit;
    bool uses;
    const char* note;
  };
  const Case kCases[] = {
      {[](DrawSetting&) {}, false, "defaults"},
      {[](DrawSetting& s) { s.lineLabelSource = 10; }, true,
       "line labels on (15), source 10, empty expression"},
      {[](DrawSetting& s) { s.lineFlags = 1; s.lineLabelSource = 10; }, false,
       "source 10 with line labels off"},
      {[](DrawSetting& s) { s.pointLabelSource = 10; }, true, "point labels"},
      {[](DrawSetting& s) { s.polygonLabelSource = 10; }, true, "polygon labels"},
      {[](DrawSetting& s) { s.polygonFlags = 3; s.polygonLabelSource = 10; }, false,
       "polygon labels off"},
      {[](DrawSetting& s) { s.pointLabelSource = 9; }, false, "an attribute item"},
  };
  for (const Case& c : kCases) {
    // A new record for each row keeps one edit from leaking into the next.
    DrawSetting s;
    c.edit(s);
    EXPECT_EQ(s.UsesLabelExpression(), c.uses) << c.note;
  }

  DrawSetting s;
  // Each clear call returns whether its bit was set. Graph is bit value 1 and rank is 2, so 3
  // becomes 2 and then 0, and a second rank clear finds nothing.
  EXPECT_FALSE(s.ClearGraphFlag());
  EXPECT_EQ(s, DrawSetting{}) << "clearing an absent flag changes nothing";
  s.thematicFlags = 3;
  EXPECT_TRUE(s.ClearGraphFlag());
  EXPECT_EQ(s.thematicFlags, 2);
  EXPECT_TRUE(s.ClearRankFlag());
  EXPECT_EQ(s.thematicFlags, 0);
  EXPECT_FALSE(s.ClearRankFlag());
}

// The limit counts CP932 bytes although the field holds UTF-8, so size() may exceed 255. Of 400
// bytes in 200 characters, 127 characters (254 bytes) stay: the next would end at 256, and a
// character is not split. They take 381 bytes in UTF-8. ASCII text fills the limit exactly.
TEST(DrawSetting, ExpressionsKeep255Cp932Bytes) {
  DrawSetting s;
  std::string text;
  for (int i = 0; i < 200; ++i) text += "式";  // two bytes each in CP932
  s.SetAttributeExpression(text);
  EXPECT_EQ(s.attributeExpression.size(), 127u * 3) << "127 characters = 254 bytes";
  s.SetTableExpression(std::string(300, 'a'));
  EXPECT_EQ(s.tableExpression.size(), 255u);
}

// Both overrides do nothing, so settings and visibility can be tested without painting.
class TestDrawer : public KivDraw {
 public:
  TestDrawer() : KivDraw(nullptr) {}
  void Draw() override {}
  void RedrawAfterEdit(QWidget*) override {}
};

TEST(DrawSetting, SettersReportChanges) {
  TestDrawer drawer;
  // A copy, not a reference: the steps change the drawer, and this baseline has to stay as it was.
  const DrawSetting original = drawer.DisplaySettings();
  DrawSetting edited = original;
  edited.pointFlags = 1;

  struct Step {
    std::function<bool(TestDrawer&)> apply;
    bool changed;
    int currentPointFlags;
    int previousPointFlags;
    int currentHeight;
    int previousHeight;
    const char* note;
  };
  FontInfo bigger = original.labelStyle;
  bigger.font.height = -20;
  // Rows build on each other. Point flags go from 9 to 1, which leaves 9 in the previous record.
  // The font step then moves the whole current record to previous, so previous point flags become
  // 1 while the previous height is still -13. A repeated call must not copy again, or the previous
  // height would turn into -20.
  const Step kSteps[] = {
      {[&](TestDrawer& d) { return d.SetDisplaySettings(original); }, false, 9, 9, -13, -13,
       "identical settings: no change, previous copy untouched"},
      {[&](TestDrawer& d) { return d.SetDisplaySettings(edited); }, true, 1, 9, -13, -13,
       "a change keeps the old record as previous"},
      {[&](TestDrawer& d) { return d.SetDisplaySettings(edited); }, false, 1, 9, -13, -13,
       "the same again: nothing"},
      {[&](TestDrawer& d) { return d.SetLabelFont(bigger); }, true, 1, 1, -20, -13,
       "label font: the whole record becomes previous first"},
      {[&](TestDrawer& d) { return d.SetLabelFont(bigger); }, false, 1, 1, -20, -13,
       "the same font: nothing"},
  };
  for (const Step& s : kSteps) {
    // The step has to run before the getters below, which read the state it leaves.
    EXPECT_EQ(s.apply(drawer), s.changed) << s.note;
    EXPECT_EQ(drawer.DisplaySettings().pointFlags, s.currentPointFlags) << s.note;
    EXPECT_EQ(drawer.PreviousSettings().pointFlags, s.previousPointFlags) << s.note;
    EXPECT_EQ(drawer.DisplaySettings().labelStyle.font.height, s.currentHeight) << s.note;
    EXPECT_EQ(drawer.PreviousSettings().labelStyle.font.height, s.previousHeight) << s.note;
  }
}

// A kind shows if the layer bit 8 is set and either its object bits pass the shape range or its
// label bit 8 passes the label range. The object masks differ: 1 for points and texts, 7 for lines
// and nodes, 3 for polygons and circles, 5 for arcs. A range that is switched off sets no limit.
TEST(DrawSetting, KindVisibleAtTheScale) {
  struct Case {
    std::function<void(DrawSetting&)> edit;
    double denominator;
    int kind;
    bool visible;
    const char* note;
  };
  const auto shapeRange = [](DrawSetting& s) {
    s.shapeRangeOn = 1;
    s.shapeRangeMin = 1000;
    s.shapeRangeMax = 50000;
  };
  const Case kCases[] = {
      {[](DrawSetting&) {}, 25000, 1, true, "defaults show points"},
      {[](DrawSetting& s) { s.layerFlags = 0; }, 25000, 1, false, "layer hidden"},
      {[](DrawSetting& s) { s.layerFlags = 7; }, 25000, 0, false, "hidden, kind 0 too"},
      {[](DrawSetting& s) { s.pointFlags = 8; }, 25000, 1, true, "labels only"},
      {[](DrawSetting& s) { s.pointFlags = 0; }, 25000, 1, false, "nothing of points"},
      {[](DrawSetting& s) { s.pointFlags = 2; }, 25000, 1, false, "bit 1 is no point bit"},
      {[](DrawSetting& s) { s.lineFlags = 2; }, 25000, 2, true, "vertex marks show lines"},
      {[](DrawSetting& s) { s.lineFlags = 4; }, 25000, 2, true, "bit 2 counts for lines"},
      {[](DrawSetting& s) { s.polygonFlags = 2; }, 25000, 3, true, "polygon bit 1"},
      {[](DrawSetting& s) { s.polygonFlags = 4; }, 25000, 3, false, "bit 2 no polygon bit"},
      {[](DrawSetting& s) { s.nodeFlags = 4; }, 25000, 4, true, "nodes: mask 7"},
      {[](DrawSetting& s) { s.textFlags = 8; }, 25000, 5, true, "text objects (label bit)"},
      {[](DrawSetting& s) { s.textFlags = 2; }, 25000, 5, false, "texts: mask 1"},
      {[](DrawSetting& s) { s.circleFlags = 2; }, 25000, 6, true, "kind 6: mask 3"},
      {[](DrawSetting& s) { s.arcFlags = 2; }, 25000, 7, false, "kind 7: mask 5"},
      {[](DrawSetting& s) { s.arcFlags = 4; }, 25000, 7, true, "kind 7: bit 2"},
      {[](DrawSetting& s) { s.lineFlags = 0; }, 25000, 8, false, "other kinds use the line word"},
      {shapeRange, 1000, 1, true, "minimum bound included"},
      {shapeRange, 50000, 1, true, "maximum bound included"},
      {shapeRange, 50001, 2, true, "shapes out of range, but line labels shown (bit 8)"},
      {[&](DrawSetting& s) { shapeRange(s); s.lineFlags = 1; }, 50001, 2, false,
       "shapes out of range and no labels"},
      {[&](DrawSetting& s) {
         // The label range must be on as well, since line labels alone would keep the kind
         // visible. Its minimum stays 1, so it covers 1 to 40000, and 50001 is beyond both ranges.
         shapeRange(s);
         s.labelRangeOn = 1;
         s.labelRangeMax = 40000;
       },
       50001, 2, false, "both ranges exclude the scale"},
      {[&](DrawSetting& s) {
         // At 999 the shapes are below 1000, but the default point flags 9 include the label bit
         // and 999 lies within 1 to 40000.
         shapeRange(s);
         s.labelRangeOn = 1;
         s.labelRangeMax = 40000;
       },
       999, 1, true, "below the shape range, inside the label range"},
      {[&](DrawSetting& s) {
         // Only the arc word is left with an object bit, so kind 0 has to look at that word too.
         s.pointFlags = s.lineFlags = s.polygonFlags = s.textFlags = 0;
         s.nodeFlags = s.circleFlags = 0;
         s.arcFlags = 4;
       },
       25000, 0, true, "kind 0: any word's object bits"},
      {[&](DrawSetting& s) {
         s.pointFlags = s.lineFlags = s.polygonFlags = s.textFlags = 8;
         s.nodeFlags = s.circleFlags = s.arcFlags = 8;
       },
       25000, 0, false, "kind 0 ignores label bits"},
      {[&](DrawSetting& s) { shapeRange(s); }, 1e9, 0, true, "kind 0 has no scale test"},
  };
  for (const Case& c : kCases) {
    // A new drawer for each row, so that no scale or setting remains from the row before.
    TestDrawer drawer;
    DrawSetting s;
    c.edit(s);
    drawer.SetDisplaySettings(s);
    drawer.SetScaleDenominator(c.denominator);
    EXPECT_EQ(drawer.IsKindVisible(c.kind), c.visible) << c.note;
  }
}

}  // namespace
