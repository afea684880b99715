// The DM display settings: defaults, the work-file value in both field counts, blocks of
// other sizes, and the label test.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "basemaps/dm/Dm.h"
#include "common/CsvFields.h"

namespace {

constexpr int G11 = 0, G71 = kDmGroupContours, G73 = kDmGroupControlPoints, G81 = kDmGroupAnnotations;

std::vector<std::string> Fields(const DmDispSetting& s) {
  std::string line;
  s.WriteWorkLine(line, "DmDisp");
  EXPECT_EQ(line.rfind("DmDisp=", 0), 0u);
  EXPECT_EQ(line.back(), '\n');
  std::vector<std::string> fields;
  SplitCsvLine(line.substr(7, line.size() - 8), 1000, fields);
  return fields;
}

std::string Join(const std::vector<std::string>& fields, std::size_t count) {
  std::string v;
  for (std::size_t i = 0; i < count && i < fields.size(); ++i) v += (i ? "," : "") + fields[i];
  return v;
}

DmDispSetting Changed() {
  DmDispSetting s;
  s.HideAllGroups();
  s.groupShown[3] = 1;
  s.recordedText[1] = 0;
  s.Row(G11, 5) = DmClassRow{0, 0x123456, 61};
  s.Row(G81, 9) = DmClassRow{1, 0xABCDEF, 1011};
  s.textStyles[12].font.height = -20;
  s.textStyles[12].font.faceName = "IPAGothic";
  s.scaleLimited = 1;
  s.smallestScale = 25000;
  s.largestScale = 500;
  return s;
}

TEST(DmDispSetting, DefaultsAsTheDialogsShowThem) {
  const DmDispSetting s;
  EXPECT_EQ(s.groupShown[G11], 0);
  EXPECT_EQ(s.groupShown[1], 1);
  EXPECT_EQ(s.groupShown[G81], 0);
  EXPECT_EQ(s.Row(G11, 0), (DmClassRow{1, 0x0000FF, 53}));
  EXPECT_EQ(s.Row(3, 3), (DmClassRow{1, 0x008080, 2}));
  EXPECT_EQ(s.Row(7, 0), (DmClassRow{0, 0, 0}));
  EXPECT_EQ(s.Row(G73, 7), (DmClassRow{1, 0x0000FF, 1011}));
  EXPECT_EQ(s.Row(G81, 9), (DmClassRow{1, 0x808080, 21}));
  EXPECT_EQ(s.textStyles[0].font.italic, 1);
  EXPECT_EQ(s.textStyles[0].backMode, FontInfo::kBackOpaque);
  EXPECT_EQ(s.textStyles[4 + 5].textColor, 0xFF0000u);
  EXPECT_EQ(s.textStyles[4 + 8].font.height, -10);
  EXPECT_EQ(s.smallestScale, 100000000.0);
  EXPECT_EQ(s.largestScale, 1.0);
  EXPECT_EQ(DmDispSetting::BlockStart(kDmGroupCount - 1) + kDmBlockRows.back(), kDmRowCount);
}

TEST(DmDispSetting, WorkLineHas456FieldsAndReadsBack) {
  for (const DmDispSetting& s : {DmDispSetting{}, Changed()}) {
    const std::vector<std::string> fields = Fields(s);
    EXPECT_EQ(fields.size(), 456u);
    EXPECT_EQ(fields[22], "6");  // the first block's row count after the 22 switches
    Dm dm;
    ASSERT_TRUE(dm.ReadDispLine(Join(fields, fields.size())));
    EXPECT_EQ(dm.DispSetting(), s);
  }
}

TEST(DmDispSetting, OlderAndShortValues) {
  const std::vector<std::string> fields = Fields(Changed());
  Dm dm;
  // 453 fields: everything but the scale range, which keeps its default.
  ASSERT_TRUE(dm.ReadDispLine(Join(fields, 453)));
  DmDispSetting expected = Changed();
  expected.scaleLimited = 0;
  expected.smallestScale = 100000000.0;
  expected.largestScale = 1.0;
  EXPECT_EQ(dm.DispSetting(), expected);
  // 455 fields: still without the scale range.
  ASSERT_TRUE(dm.ReadDispLine(Join(fields, 455)));
  EXPECT_EQ(dm.DispSetting().scaleLimited, 0);
  // 452 fields leave the settings as they were.
  Dm other;
  other.SetDispSetting(Changed());
  EXPECT_FALSE(other.ReadDispLine(Join(fields, 452)));
  EXPECT_EQ(other.DispSetting(), Changed());
}

TEST(DmDispSetting, ABlockOfSevenRowsShiftsTheRestAndDropsItsSeventh) {
  std::vector<std::string> fields = Fields(Changed());
  // Block 11 (position 22) says 7 rows: three more fields after its six rows.
  fields[22] = "7";
  fields.insert(fields.begin() + 23 + 18, {"1", "999", "42"});
  Dm dm;
  ASSERT_TRUE(dm.ReadDispLine(Join(fields, fields.size())));
  EXPECT_EQ(dm.DispSetting(), Changed());
  // Counts that no block holds: a negative count holds no rows, a huge one runs past the
  // end, and neither writes outside the record.
  std::vector<std::string> hostile = Fields(Changed());
  hostile[22] = "-5";
  EXPECT_TRUE(dm.ReadDispLine(Join(hostile, hostile.size())));
  hostile[22] = "2147483647";
  EXPECT_TRUE(dm.ReadDispLine(Join(hostile, hostile.size())));
  EXPECT_EQ(dm.DispSetting().Row(1, 0), DmDispSetting{}.Row(1, 0));
}

TEST(DmDispSetting, LabelsOnlyOfShownGroups) {
  DmDispSetting s;
  EXPECT_TRUE(s.HasLabels());  // contours on with their label rows shown
  s.HideAllGroups();
  EXPECT_FALSE(s.HasLabels());
  s.groupShown[G73] = 1;
  EXPECT_TRUE(s.HasLabels());
  s.Row(G73, 12).show = 0;
  s.Row(G73, 13).show = 0;
  EXPECT_FALSE(s.HasLabels());
  s.groupShown[G81] = 1;
  EXPECT_TRUE(s.HasLabels());
  s.groupShown[G71] = 1;
  s.ShowAllGroups();
  EXPECT_TRUE(s.HasLabels());
}

}  // namespace
