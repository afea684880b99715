/*
 * Checks how a document's display settings are built, compared and carried by comma-separated
 * lines of integers. Two line layouts are covered: one written and read back, and an oldest one
 * that is read here. A read changes an existing object and leaves alone what the line does not
 * reach, so the tests start from WorkFileDefaults() and look both at what changed and at what
 * stayed. Fields and Join turn lines into numbers and back, so that single places in a line can be
 * set or examined.
 */
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "furniture/DocDisplaySetting.h"

namespace {

// Cuts the line at its commas and converts each piece with std::stoi, so "3,0,7" gives {3, 0, 7}.
// std::stoi throws on an empty or non-numeric piece, which means that the input must be a complete
// line of numbers, and an empty string throws instead of giving an empty list.
std::vector<int> Fields(const std::string& value) {
  std::vector<int> out;
  std::size_t start = 0;
  while (start <= value.size()) {
    const std::size_t comma = value.find(',', start);
    // For the last field comma is npos, and npos - start is still longer than the rest of the
    // text, so substr stops at the end.
    out.push_back(std::stoi(value.substr(start, comma - start)));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return out;
}

// The reverse of Fields: the comma goes before each number but the first, so {1, 0} gives "1,0"
// with no comma at the end, and an empty list gives an empty string.
std::string Join(const std::vector<int>& fields) {
  std::string s;
  for (std::size_t i = 0; i < fields.size(); ++i) s += (i ? "," : "") + std::to_string(fields[i]);
  return s;
}

TEST(DocDisplaySetting, DefaultsOfANewDocument) {
  const DocDisplaySetting d = DocDisplaySetting::Defaults();
  for (int i = 0; i < DocDisplaySetting::kSwitchCount; ++i) {
    // Switches 115 and 116 belong to kinds 61 and 62 and start on, although the run from 25 to 114
    // before them starts off.
    const bool on = i <= 24 || i == 115 || i == 116;
    EXPECT_EQ(d.backgroundShown[static_cast<std::size_t>(i)], on) << "switch " << i;
  }
  EXPECT_EQ(d.digitalMap2500Snap, 0);
  EXPECT_EQ(d.digitalMap25000Snap, 0);
  EXPECT_FALSE(d.showInfoLeader);
  EXPECT_TRUE(d.showMeasureLeader);
  EXPECT_TRUE(d.showProfileLeader);
  EXPECT_EQ(d.infoLeaderColor, 0u);
  EXPECT_EQ(d.measureLeaderColor, 0u);
  EXPECT_EQ(d.profileLeaderColor, 0u);
  EXPECT_EQ(d.infoLeaderStyle, 2);
  EXPECT_EQ(d.measureLeaderStyle, 1);
  EXPECT_EQ(d.profileLeaderStyle, 1);
  EXPECT_EQ(d.infoFormat, 1);
  EXPECT_EQ(d.infoSize, 1);
  EXPECT_EQ(InfoWindowWidth(d.infoSize), 180);
  EXPECT_EQ(d.areaFormat, 0);
  EXPECT_EQ(d.profileFormat, 0);
}

// The switch order does not follow the kind numbers. Kind 102 has switch 64, but the next switch,
// 65, belongs to kind 123, and kind 103 comes later with switch 95. A kind without a switch gives
// -1.
TEST(DocDisplaySetting, SwitchIndexOfEveryBackgroundKind) {
  struct Case {
    int kind;
    int index;
  } cases[] = {
      {18, 0},   {12, 1},   {14, 2},   {25, 3},   {26, 4},   {27, 5},   {47, 6},
      {48, 7},   {49, 8},   {55, 9},   {39, 10},  {43, 14},  {35, 15},  {38, 18},
      {44, 19},  {46, 21},  {56, 22},  {59, 23},  {57, 24},  {61, 115}, {62, 116},
      {63, 25},  {102, 64}, {123, 65}, {152, 94}, {103, 95}, {122, 114},
      {50, -1},  {51, -1},  {54, -1},  {58, -1},  {60, -1},  {0, -1},   {153, -1},
      {2, -1},   {34, -1},
  };
  for (const Case& c : cases) EXPECT_EQ(BackgroundSwitchIndex(c.kind), c.index) << c.kind;

  // Every switch belongs to exactly one kind.
  std::set<int> seen;
  // The scan goes well past 152, the largest kind with a switch in the table, so a stray mapping
  // above it is noticed too. insert() reports a switch that two kinds share, and the size check at
  // the end reports a switch that no kind reaches.
  for (int k = 0; k <= 200; ++k) {
    const int i = BackgroundSwitchIndex(k);
    if (i < 0) continue;
    EXPECT_TRUE(seen.insert(i).second) << "switch " << i << " twice, kind " << k;
  }
  EXPECT_EQ(seen.size(), static_cast<std::size_t>(DocDisplaySetting::kSwitchCount));
}

// Each change gives one member a value that differs from Defaults(), for example infoSize 0
// against 1, so a member left out of the comparison fails its own round. A member added to the
// settings needs a change of its own here.
TEST(DocDisplaySetting, EqualityComparesEveryField) {
  const std::vector<std::function<void(DocDisplaySetting&)>> changes = {
      [](DocDisplaySetting& s) { s.backgroundShown[0] = false; },
      [](DocDisplaySetting& s) { s.backgroundShown[116] = false; },
      [](DocDisplaySetting& s) { s.digitalMap2500Snap = 1; },
      [](DocDisplaySetting& s) { s.digitalMap25000Snap = 3; },
      [](DocDisplaySetting& s) { s.showInfoLeader = true; },
      [](DocDisplaySetting& s) { s.showMeasureLeader = false; },
      [](DocDisplaySetting& s) { s.showProfileLeader = false; },
      [](DocDisplaySetting& s) { s.infoLeaderColor = 0xFF; },
      [](DocDisplaySetting& s) { s.measureLeaderColor = 0xFF00; },
      [](DocDisplaySetting& s) { s.profileLeaderColor = 0xFF0000; },
      [](DocDisplaySetting& s) { s.infoLeaderStyle = 5; },
      [](DocDisplaySetting& s) { s.measureLeaderStyle = 5; },
      [](DocDisplaySetting& s) { s.profileLeaderStyle = 5; },
      [](DocDisplaySetting& s) { s.infoFormat = 3; },
      [](DocDisplaySetting& s) { s.infoSize = 0; },
      [](DocDisplaySetting& s) { s.areaFormat = 2; },
      [](DocDisplaySetting& s) { s.profileFormat = 1; },
  };
  const DocDisplaySetting base = DocDisplaySetting::Defaults();
  EXPECT_EQ(base, DocDisplaySetting::Defaults());
  for (std::size_t i = 0; i < changes.size(); ++i) {
    // A fresh copy for each round keeps the changes from adding up; otherwise the first difference
    // would hide a later member that is not compared.
    DocDisplaySetting changed = base;
    changes[i](changed);
    EXPECT_NE(changed, base) << "change " << i;
  }
}

TEST(BakDisp2, DefaultsRoundTripThroughTheWorkFileLine) {
  const DocDisplaySetting defaults = DocDisplaySetting::Defaults();
  const std::string value = WriteBakDisp2Value(defaults);
  EXPECT_EQ(Fields(value).size(), 140u);
  // The read fills an object that exists already. Starting from one that differs from the defaults
  // makes the final comparison fail if the read does nothing.
  DocDisplaySetting read = DocDisplaySetting::WorkFileDefaults();
  EXPECT_NE(read, defaults);  // the read starts with the last two tile switches off
  ASSERT_TRUE(ReadBakDisp2Value(value, read));
  EXPECT_EQ(read, defaults);
}

TEST(BakDisp2, EveryFieldRoundTrips) {
  DocDisplaySetting s = DocDisplaySetting::Defaults();
  for (int i = 0; i < DocDisplaySetting::kSwitchCount; ++i) {
    // 7i and i leave the same remainder when divided by 3, so switches 0, 3, 6 and so on are on
    // and the two between them are off. A shift of one or two places between writing and reading
    // therefore shows.
    s.backgroundShown[static_cast<std::size_t>(i)] = (i * 7) % 3 == 0;
  }
  s.showInfoLeader = true;
  s.showMeasureLeader = false;
  s.showProfileLeader = false;
  s.infoLeaderColor = 0x0000FF;
  s.measureLeaderColor = 0x00FF00;
  s.profileLeaderColor = 0xFF0000;
  // The three styles differ from each other, as do the three colours above, so two members swapped
  // between writer and reader are noticed.
  s.infoLeaderStyle = 7;
  s.measureLeaderStyle = 8;
  s.profileLeaderStyle = 9;
  s.infoFormat = 5;
  s.infoSize = 3;
  s.areaFormat = 2;
  s.profileFormat = 1;
  DocDisplaySetting read = DocDisplaySetting::WorkFileDefaults();
  ASSERT_TRUE(ReadBakDisp2Value(WriteBakDisp2Value(s), read));
  EXPECT_EQ(read, s);
}

// A round trip would still pass if writer and reader agreed on a wrong place, so this test ties
// members to fixed fields of the written line. The tile kinds are not in numeric order there: kind
// 103 is in field 91, kind 143 in field 111 and kind 123 after it in field 121.
TEST(BakDisp2, FieldPlacesOfTheLine) {
  struct Case {
    std::function<void(DocDisplaySetting&)> set;
    int field;  // 1-based
    int value;
    const char* note;
  } cases[] = {
      {[](DocDisplaySetting& s) { s.backgroundShown[19] = false; }, 24, 0, "S19 after S24"},
      {[](DocDisplaySetting& s) { s.backgroundShown[20] = false; }, 20, 0, "S20 in field 20"},
      {[](DocDisplaySetting& s) { s.backgroundShown[22] = false; }, 30, 0, "S22 in field 30"},
      {[](DocDisplaySetting& s) { s.showInfoLeader = true; }, 27, 1, "L0"},
      {[](DocDisplaySetting& s) { s.infoLeaderColor = 255; }, 31, 255, "I0"},
      {[](DocDisplaySetting& s) { s.infoLeaderStyle = 6; }, 32, 6, "I3 beside I0"},
      {[](DocDisplaySetting& s) { s.measureLeaderColor = 77; }, 33, 77, "I1"},
      {[](DocDisplaySetting& s) { s.profileFormat = 1; }, 40, 1, "I9"},
      {[](DocDisplaySetting& s) { *s.ShownSwitch(61) = false; }, 41, 0, "T90: kind 61"},
      {[](DocDisplaySetting& s) { *s.ShownSwitch(63) = true; }, 51, 1, "T0: kind 63"},
      {[](DocDisplaySetting& s) { *s.ShownSwitch(103) = true; }, 91, 1, "T40: kind 103"},
      {[](DocDisplaySetting& s) { *s.ShownSwitch(143) = true; }, 111, 1, "T60: kind 143"},
      {[](DocDisplaySetting& s) { *s.ShownSwitch(123) = true; }, 121, 1, "T70: kind 123"},
      {[](DocDisplaySetting& s) { *s.ShownSwitch(142) = true; }, 140, 1, "T89: kind 142"},
  };
  for (const Case& c : cases) {
    // Starting again from the defaults leaves one member changed in each case. Its expected value
    // differs from what the defaults would write, so a field that ignores the member fails.
    DocDisplaySetting s = DocDisplaySetting::Defaults();
    c.set(s);
    const std::vector<int> f = Fields(WriteBakDisp2Value(s));
    EXPECT_EQ(f[static_cast<std::size_t>(c.field - 1)], c.value) << c.note;
  }
  // Fields 25, 26 and 43 to 50 are always zero.
  const std::vector<int> f = Fields(WriteBakDisp2Value(DocDisplaySetting::Defaults()));
  for (int field : {25, 26, 43, 44, 45, 46, 47, 48, 49, 50}) {
    EXPECT_EQ(f[static_cast<std::size_t>(field - 1)], 0) << field;
  }
}

// The number of fields decides which layout is read and how far, so the lines here are built
// around the limits of 74, 90 and 140 fields.
TEST(BakDisp2, ShortAndOlderLines) {
  std::vector<int> all(140, 1);
  DocDisplaySetting s = DocDisplaySetting::WorkFileDefaults();

  // Fewer than 74 fields: nothing is read.
  const DocDisplaySetting before = s;
  // 73 fields are one too few. The copy taken before shows that a refused line changes nothing in
  // the object passed in.
  EXPECT_FALSE(ReadBakDisp2Value(Join(std::vector<int>(73, 1)), s));
  EXPECT_EQ(s, before);

  // 89 fields: the older layout sets T1 to T24 from fields 51 to 74; T0 keeps its value.
  std::vector<int> older(89, 0);
  for (int field = 51; field <= 74; ++field) older[static_cast<std::size_t>(field - 1)] = 1;
  s = DocDisplaySetting::WorkFileDefaults();
  ASSERT_TRUE(ReadBakDisp2Value(Join(older), s));
  EXPECT_FALSE(s.IsBackgroundShown(63));  // T0
  EXPECT_TRUE(s.IsBackgroundShown(64));   // T1
  EXPECT_TRUE(s.IsBackgroundShown(87));   // T24
  EXPECT_FALSE(s.IsBackgroundShown(88));  // T25

  // 90 fields: T0 to T39 from fields 51 to 90; the later groups keep their values.
  std::vector<int> ninety(90, 0);
  ninety[50] = 1;  // T0
  ninety[89] = 1;  // T39
  s = DocDisplaySetting::WorkFileDefaults();
  *s.ShownSwitch(103) = true;
  // Kind 103 was switched on beforehand, so a read that stored 0 for fields the line lacks would
  // be noticed.
  ASSERT_TRUE(ReadBakDisp2Value(Join(ninety), s));
  EXPECT_TRUE(s.IsBackgroundShown(63));
  EXPECT_TRUE(s.IsBackgroundShown(102));
  EXPECT_TRUE(s.IsBackgroundShown(103));  // T40 not in a line of 90 fields

  // Fields beyond the 140th are not read; non-numbers read as 0.
  all.push_back(5);
  // Field 27 carries showInfoLeader. A single 0 among ones shows that the unreadable first field
  // does not shift the fields after it.
  all[26] = 0;
  std::string text = Join(all);
  // The first character is the whole of field 1, which carries backgroundShown[0]; the switch must
  // be off afterwards.
  text.replace(0, 1, "x");
  s = DocDisplaySetting::WorkFileDefaults();
  ASSERT_TRUE(ReadBakDisp2Value(text, s));
  EXPECT_FALSE(s.backgroundShown[0]);
  EXPECT_FALSE(s.showInfoLeader);
  EXPECT_TRUE(s.IsBackgroundShown(142));
}

}  // namespace

namespace {

// This layout puts members in other places than the 140-field line: showInfoLeader is in field 9
// here and in field 27 there, and field 24 carries switch 0 here but switch 19 there.
TEST(BakDisp, TheOldestLineSetsOnlyTheMembersItsFieldsReach) {
  // Each case: the field that carries a member, a value, and how to read the member back.
  struct Case {
    int field;  // 1-based
    int value;
    std::function<int(const DocDisplaySetting&)> get;
    const char* note;
  } const cases[] = {
      {1, 0, [](const DocDisplaySetting& s) { return int{s.backgroundShown[1]}; }, "S1"},
      {3, 0, [](const DocDisplaySetting& s) { return int{s.backgroundShown[6]}; }, "S6"},
      {12, 0, [](const DocDisplaySetting& s) { return int{s.backgroundShown[9]}; }, "S9"},
      {24, 0, [](const DocDisplaySetting& s) { return int{s.backgroundShown[0]}; }, "S0"},
      {29, 0, [](const DocDisplaySetting& s) { return int{s.backgroundShown[24]}; }, "S24"},
      {69, 0, [](const DocDisplaySetting& s) { return int{s.backgroundShown[21]}; }, "S21"},
      {9, 1, [](const DocDisplaySetting& s) { return int{s.showInfoLeader}; }, "L0"},
      {41, 0, [](const DocDisplaySetting& s) { return int{s.showProfileLeader}; }, "L2"},
      {10, 255, [](const DocDisplaySetting& s) { return static_cast<int>(s.infoLeaderColor); }, "I0"},
      {11, 6, [](const DocDisplaySetting& s) { return s.infoLeaderStyle; }, "I3"},
      {22, 3, [](const DocDisplaySetting& s) { return s.infoFormat; }, "I6"},
      {27, 2, [](const DocDisplaySetting& s) { return s.infoSize; }, "I7"},
      {44, 1, [](const DocDisplaySetting& s) { return s.profileFormat; }, "I9"},
      {45, 1, [](const DocDisplaySetting& s) { return int{s.IsBackgroundShown(63)}; }, "T0: kind 63"},
  };
  for (const Case& c : cases) {
    DocDisplaySetting s = DocDisplaySetting::WorkFileDefaults();
    // 80 fields cover the highest field in the table, 69, and the 64 that the tiles need. The
    // others are zero, so a non-zero value read back cannot have come from another field.
    std::vector<int> line(80, 0);
    line[static_cast<std::size_t>(c.field - 1)] = c.value;
    ASSERT_TRUE(ReadBakDispValue(Join(line), s)) << c.note;
    EXPECT_EQ(c.get(s), c.value) << c.note;
  }

  // A short line leaves the members beyond it alone, and the tiles need 64 fields.
  DocDisplaySetting s = DocDisplaySetting::WorkFileDefaults();
  // 5 is neither the 1 in the line nor a usual default, so the 1 found afterwards must come from
  // field 44.
  s.profileFormat = 5;
  *s.ShownSwitch(63) = false;
  std::vector<int> shortLine(63, 1);
  ASSERT_TRUE(ReadBakDispValue(Join(shortLine), s));
  EXPECT_EQ(s.profileFormat, 1) << "field 44 is there";
  EXPECT_FALSE(s.IsBackgroundShown(63)) << "63 fields: no tile switches";
  // After the line of ones both profileFormat and infoLeaderColor are 1, so a read that cleared
  // the members beyond its two fields would show.
  const DocDisplaySetting before = s;
  ASSERT_TRUE(ReadBakDispValue("0,0", s));
  EXPECT_FALSE(s.backgroundShown[1]);
  EXPECT_EQ(s.profileFormat, before.profileFormat);
  EXPECT_EQ(s.infoLeaderColor, before.infoLeaderColor);
}

}  // namespace
