/*
 * Checks the single text line that stores the environment options: a key, an equals sign and 24
 * comma-separated numbers whose meaning depends on position alone. FormatSysEnvLine writes the
 * line and ReadSysEnvFields reads the part after the equals sign into an existing settings object.
 * Fields that are not taken keep the value the object had before, so the reading tests start from
 * default settings and look for what changed.
 */
#include <gtest/gtest.h>

#include <string>

#include "common/SysEnvSettings.h"

namespace {

// Every option set to a value of its own, so that a swapped position shows.
SysEnvSettings Distinct() {
  SysEnvSettings env;
  env.layerBarWidth = 321;
  env.setCurLayer = 1;
  env.askSaveLayer = 0;
  env.deselectAllData = 0;
  env.setSelectLayer = 0;
  env.moveDialog = 0;
  env.mouseWheel = 1;
  env.getSysEnvMode = 1;
  env.titleFullpath = 0;
  env.maxDenomi = 2500;
  env.ctrlRectSelect = 1;
  env.notDeselect = 1;
  env.continuousExec = 1;
  env.mfcColorDialog = 1;
  env.projMerca = 0;
  env.regRelation = 0;
  // Colours are written in decimal, so this one appears in the line as 1193046 and 0x00FF00 as
  // 65280.
  env.bendColor = 0x123456;
  env.bendStyle = 7;
  env.tnodeColor = 0x00FF00;
  env.tnodeStyle = 5;
  return env;
}

TEST(SysEnvLine, WritesTheTwentyFourValuesInTheirPositions) {
  // Positions 16 to 20 are 0 in both expected lines. Positions 2 to 8 hold opposite digits in the
  // two, so a flag written as a constant there fails one of them.
  EXPECT_EQ(FormatSysEnvLine(Distinct(), "SysEnvModeKey"),
            "SysEnvModeKey=321,1,0,0,0,0,1,1,0,0,2500,1,1,1,1,0,0,0,0,0,1193046,7,65280,5\n");
  EXPECT_EQ(FormatSysEnvLine(SysEnvSettings{}, "K"),
            "K=200,0,1,1,1,1,0,0,0,1,50,0,0,0,0,0,0,0,0,0,12582912,2,16711680,1\n")
      << "the defaults";
}

TEST(SysEnvLine, ReadsBackWhatWasWrittenExceptTheDisplayAndAssociations) {
  const SysEnvSettings written = Distinct();
  const std::string line = FormatSysEnvLine(written, "SysEnvModeKey");
  // The line feed stays on the value, so the last number has to be read correctly with it
  // attached.
  const std::string value = line.substr(line.find('=') + 1);
  SysEnvSettings read;
  ASSERT_TRUE(ReadSysEnvFields(value, read));
  SysEnvSettings expected = written;
  // These two are written but not taken back, so the result must hold the defaults of the fresh
  // object, not the written values.
  expected.projMerca = SysEnvSettings{}.projMerca;
  expected.regRelation = SysEnvSettings{}.regRelation;
  EXPECT_EQ(read, expected);
}

// Fewer than 20 fields are refused as a whole. From 20 on the general options are taken, and the
// four mark fields only once all 24 are there: with 23, bendStyle stays at its default 2 although
// a 6 stands in its place.
TEST(SysEnvLine, FieldCountsDecideWhatIsTaken) {
  const std::string twenty = "400,1,0,0,0,0,1,1,0,0,100,1,1,1,1,0,0,0,0,0";
  struct Case {
    std::string value;
    bool taken;
    int width;
    int bendStyle;
    const char* note;
  } const cases[] = {
      {"400,1,0,0,0,0,1,1,0,0,100,1,1,1,1,0,0,0,0", false, 200, 2, "19 fields: nothing"},
      {twenty, true, 400, 2, "20 fields: positions 1-15, the marks kept"},
      {twenty + ",255,6,255", true, 400, 2, "23 fields: the marks still kept"},
      {twenty + ",255,6,255,4", true, 400, 6, "24 fields: the marks too"},
      {"", false, 200, 2, "an empty value"},
  };
  for (const Case& c : cases) {
    SysEnvSettings env;
    EXPECT_EQ(ReadSysEnvFields(c.value, env), c.taken) << c.note;
    EXPECT_EQ(env.layerBarWidth, c.width) << c.note;
    EXPECT_EQ(env.bendStyle, c.bendStyle) << c.note;
    if (c.taken) {
      EXPECT_EQ(env.maxDenomi, 100) << c.note;
      EXPECT_EQ(env.mouseWheel, 1) << c.note;
    }
  }
}

TEST(SysEnvLine, ValuesTheDialogWouldRefuseLeaveTheirOptionAlone) {
  // A work file is read like any other file: a damaged or hand-made line must not leave
  // the window with an edit-layer box thousands of pixels wide or a scale that never stops.
  const std::string tail = ",0,0,0,0,0";
  struct Case {
    std::string value;
    // A pointer to member lets one table check a different option in each row.
    int SysEnvSettings::*field;
    int expected;
    const char* note;
  } const cases[] = {
      {"99,1,1,1,1,1,0,0,0,1,50,0,0,0,0" + tail, &SysEnvSettings::layerBarWidth, 200, "bar width 99"},
      {"801,1,1,1,1,1,0,0,0,1,50,0,0,0,0" + tail, &SysEnvSettings::layerBarWidth, 200, "bar width 801"},
      {"100,1,1,1,1,1,0,0,0,1,50,0,0,0,0" + tail, &SysEnvSettings::layerBarWidth, 100, "bar width 100"},
      {"800,1,1,1,1,1,0,0,0,1,50,0,0,0,0" + tail, &SysEnvSettings::layerBarWidth, 800, "bar width 800"},
      {"x,1,1,1,1,1,0,0,0,1,50,0,0,0,0" + tail, &SysEnvSettings::layerBarWidth, 200, "not a number"},
      {"300abc,1,1,1,1,1,0,0,0,1,50,0,0,0,0" + tail, &SysEnvSettings::layerBarWidth, 200, "trailing text"},
      {"99999999999,1,1,1,1,1,0,0,0,1,50,0,0,0,0" + tail, &SysEnvSettings::layerBarWidth, 200,
       "beyond an int"},
      {"200,1,1,1,1,1,0,0,0,1,0,0,0,0,0" + tail, &SysEnvSettings::maxDenomi, 50, "finest scale 0"},
      {"200,1,1,1,1,1,0,0,0,1,100000,0,0,0,0" + tail, &SysEnvSettings::maxDenomi, 50,
       "finest scale 100,000"},
      {"200,1,1,1,1,1,0,0,0,1,99999,0,0,0,0" + tail, &SysEnvSettings::maxDenomi, 99999,
       "finest scale 99,999"},
      {"200,1,1,1,1,1,0,0,0,1,50,0,0,0,0" + tail + ",16777216,2,0,1", &SysEnvSettings::bendColor,
       0xC00000, "a colour beyond 24 bits"},
      {"200,1,1,1,1,1,0,0,0,1,50,0,0,0,0" + tail + ",0,9,0,1", &SysEnvSettings::bendStyle, 2,
       "mark style 9"},
      {"200,1,1,1,1,1,0,0,0,1,50,0,0,0,0" + tail + ",0,8,0,1", &SysEnvSettings::bendStyle, 8,
       "mark style 8"},
      {" 250 ,1,1,1,1,1,0,0,0,1,50,0,0,0,0" + tail, &SysEnvSettings::layerBarWidth, 250,
       "blanks around a number"},
  };
  for (const Case& c : cases) {
    SysEnvSettings env;
    // A refused number does not make the call fail; just that option keeps its default. The rows
    // mark the limits from both sides: width 100 to 800, finest scale up to 99999 with 0 refused,
    // colour below 16777216 (2 to the power 24), mark style up to 8.
    EXPECT_TRUE(ReadSysEnvFields(c.value, env)) << c.note;
    EXPECT_EQ(env.*c.field, c.expected) << c.note;
  }
}

}  // namespace
