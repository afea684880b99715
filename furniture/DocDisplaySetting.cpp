/*
 * Turns the display record into work-file text and back, and finds the switch that belongs to a
 * background data kind. The array index is the common ground: BackgroundSwitchIndex reaches it
 * from a data kind and TileSwitch from a tile's T number, so a change to one mapping must be
 * matched in the other. Fields have no names, only positions, so writer and reader must agree
 * field by field. A reader leaves whatever its line does not cover as it was, so the caller should
 * fill the record with starting values first.
 */
#include "furniture/DocDisplaySetting.h"

#include <array>
#include <cstdlib>
#include <utility>
#include <vector>

#include "common/CsvFields.h"

namespace {

// Switches 0 to 24: the vector, image and elevation backgrounds and the first three tile
// kinds; the work-file line calls them S0 to S24 and keeps them in the same order.
constexpr int kFirstTileSwitches = 25;
// The tile switch of T0 to T91, the work-file line's numbering of the tile switches.
int TileSwitch(int t) {
  // The T order and the array order differ after T39: T70 to T89 come first at 65 to 84, then T60
  // to T69 at 85 to 94, then T40 to T59 at 95 to 114. T60, for instance, gives 85, the same index
  // BackgroundSwitchIndex gives for data kind 143 (143 - 58).
  if (t < 40) return 25 + t;        // T0-T39: data kinds 63 to 102
  if (t < 60) return 95 + t - 40;   // T40-T59: data kinds 103 to 122
  if (t < 70) return 85 + t - 60;   // T60-T69: data kinds 143 to 152
  if (t < 90) return 65 + t - 70;   // T70-T89: data kinds 123 to 142
  return 115 + t - 90;              // T90, T91: data kinds 61 and 62
}

// Fields 11 to 24 hold S10 to S18, S20, S21, S23, S24 and S19, in that order.
constexpr int kSwitchOfField11To24[14] = {10, 11, 12, 13, 14, 15, 16, 17, 18, 20, 21, 23, 24, 19};

constexpr int kInfoWidths[4] = {360, 180, 90, 45};

// Field numbers count from 1, and the caller must know the field exists, since nothing here checks
// the index. Parsing stops at the first character that is not part of a number, so "12x" reads as
// 12.
int FieldInt(const std::vector<std::string>& fields, int oneBased) {
  return static_cast<int>(std::strtol(fields[static_cast<std::size_t>(oneBased - 1)].c_str(),
                                      nullptr, 10));
}

}  // namespace

DocDisplaySetting DocDisplaySetting::Defaults() {
  DocDisplaySetting s;
  for (int i = 0; i < kFirstTileSwitches; ++i) s.backgroundShown[static_cast<std::size_t>(i)] = true;
  // Indices 115 and 116 are T90 and T91, the switches of data kinds 61 and 62.
  s.backgroundShown[115] = true;
  s.backgroundShown[116] = true;
  return s;
}

// The tile switches start off here, so tiles that a short display line does not reach stay off
// after the read.
DocDisplaySetting DocDisplaySetting::WorkFileDefaults() {
  DocDisplaySetting s;
  for (int i = 0; i < kFirstTileSwitches; ++i) s.backgroundShown[static_cast<std::size_t>(i)] = true;
  return s;
}

int BackgroundSwitchIndex(int k) {
  switch (k) {
    case 18: return 0;
    case 12: return 1;
    case 14: return 2;
    case 25: case 26: case 27: return 3 + (k - 25);
    case 47: case 48: case 49: return 6 + (k - 47);
    case 55: return 9;
    case 56: return 22;
    case 59: return 23;
    case 57: return 24;
    case 61: return 115;
    case 62: return 116;
    default: break;
  }
  if (k >= 39 && k <= 43) return 10 + (k - 39);
  if (k >= 35 && k <= 38) return 15 + (k - 35);
  if (k >= 44 && k <= 46) return 19 + (k - 44);
  // The three tile ranges fill 25 to 64, 65 to 94 and 95 to 114 without overlap. With 115 and 116
  // above, the largest result is 116, the last element of the 117 switches.
  if (k >= 63 && k <= 102) return k - 38;
  if (k >= 123 && k <= 152) return k - 58;
  if (k >= 103 && k <= 122) return k - 8;
  return -1;
}

// The pointer leads into this record's own array, so it is good only as long as the record lives,
// and a write through it changes the record directly.
bool* DocDisplaySetting::ShownSwitch(int dataKind) {
  const int i = BackgroundSwitchIndex(dataKind);
  return i < 0 ? nullptr : &backgroundShown[static_cast<std::size_t>(i)];
}

const bool* DocDisplaySetting::ShownSwitch(int dataKind) const {
  const int i = BackgroundSwitchIndex(dataKind);
  return i < 0 ? nullptr : &backgroundShown[static_cast<std::size_t>(i)];
}

bool DocDisplaySetting::IsBackgroundShown(int dataKind) const {
  const bool* shown = ShownSwitch(dataKind);
  return shown != nullptr && *shown;
}

int InfoWindowWidth(int infoSize) {
  return kInfoWidths[infoSize >= 0 && infoSize <= 3 ? infoSize : 1];
}

// The pieces must add up to 140 fields: 10 + 14 + 6 + 10 + 2 + 8 + 90. The two snap modes have no
// field, so they do not travel with the line.
std::string WriteBakDisp2Value(const DocDisplaySetting& s) {
  std::vector<long long> v;
  v.reserve(kBakDisp2FieldCount);
  auto sw = [&s](int i) { return s.backgroundShown[static_cast<std::size_t>(i)] ? 1LL : 0LL; };
  for (int i = 0; i < 10; ++i) v.push_back(sw(i));
  for (int i : kSwitchOfField11To24) v.push_back(sw(i));
  // Fields 25 and 26 are written as 0 and skipped by the reader. Switch 22 sits apart from its
  // neighbours, in field 30.
  v.insert(v.end(), {0, 0, s.showInfoLeader ? 1 : 0, s.showMeasureLeader ? 1 : 0,
                     s.showProfileLeader ? 1 : 0, sw(22)});
  v.insert(v.end(), {s.infoLeaderColor, s.infoLeaderStyle, s.measureLeaderColor,
                     s.measureLeaderStyle, s.profileLeaderColor, s.profileLeaderStyle,
                     s.infoFormat, s.infoSize, s.areaFormat, s.profileFormat});
  v.push_back(sw(TileSwitch(90)));
  v.push_back(sw(TileSwitch(91)));
  // Eight zeros fill fields 43 to 50, so that T0 lands in field 51 and T89 in field 140, where the
  // reader looks for them.
  v.insert(v.end(), 8, 0);
  for (int t = 0; t < 90; ++t) v.push_back(sw(TileSwitch(t)));

  std::string out;
  for (std::size_t i = 0; i < v.size(); ++i) {
    if (i > 0) out += ',';
    out += std::to_string(v[i]);
  }
  return out;
}

bool ReadBakDisp2Value(std::string_view value, DocDisplaySetting& s) {
  std::vector<std::string> f;
  const int n = SplitCsvLine(value, kBakDisp2FieldCount, f);
  // This test comes before the first assignment, so a rejected line leaves s unchanged. The
  // minimum of 74 is also the last field the short layout reads, 50 + 24.
  if (n < kBakDisp2MinFields) return false;
  auto setSwitch = [&s](int i, int v) { s.backgroundShown[static_cast<std::size_t>(i)] = v != 0; };

  for (int i = 0; i < 10; ++i) setSwitch(i, FieldInt(f, i + 1));
  for (int j = 0; j < 14; ++j) setSwitch(kSwitchOfField11To24[j], FieldInt(f, 11 + j));
  s.showInfoLeader = FieldInt(f, 27) != 0;
  s.showMeasureLeader = FieldInt(f, 28) != 0;
  s.showProfileLeader = FieldInt(f, 29) != 0;
  setSwitch(22, FieldInt(f, 30));
  s.infoLeaderColor = static_cast<std::uint32_t>(FieldInt(f, 31));
  s.infoLeaderStyle = FieldInt(f, 32);
  s.measureLeaderColor = static_cast<std::uint32_t>(FieldInt(f, 33));
  s.measureLeaderStyle = FieldInt(f, 34);
  s.profileLeaderColor = static_cast<std::uint32_t>(FieldInt(f, 35));
  s.profileLeaderStyle = FieldInt(f, 36);
  s.infoFormat = FieldInt(f, 37);
  s.infoSize = FieldInt(f, 38);
  s.areaFormat = FieldInt(f, 39);
  s.profileFormat = FieldInt(f, 40);
  setSwitch(TileSwitch(90), FieldInt(f, 41));
  setSwitch(TileSwitch(91), FieldInt(f, 42));

  // Lines of 74 to 89 fields set T1 to T24 from fields 51 to 74; T0 and T25 to T89 keep the values
  // s came with.
  if (n < 90) {
    // The older layout had 24 tile switches, the first of today's list not among them.
    for (int t = 1; t <= 24; ++t) setSwitch(TileSwitch(t), FieldInt(f, 50 + t));
    return true;
  }
  auto readTiles = [&](int firstT, int lastT, int firstField) {
    for (int t = firstT; t <= lastT; ++t) setSwitch(TileSwitch(t), FieldInt(f, firstField + t - firstT));
  };
  // Each later block is read only when the line holds it completely. A line of 115 fields sets T0
  // to T59, ignores fields 111 to 115 and leaves T60 to T89 as they were.
  readTiles(0, 39, 51);
  if (n >= 110) readTiles(40, 59, 91);
  if (n >= 120) readTiles(60, 69, 111);
  if (n >= 140) readTiles(70, 89, 121);
  return true;
}

bool ReadBakDispValue(std::string_view value, DocDisplaySetting& s) {
  std::vector<std::string> f;
  const int n = SplitCsvLine(value, kBakDispFieldCount, f);
  // Each member takes its field only when the line reaches that far.
  auto has = [n](int field) { return field <= n; };
  auto setSwitch = [&](int field, int index) {
    if (has(field)) s.backgroundShown[static_cast<std::size_t>(index)] = FieldInt(f, field) != 0;
  };
  auto setBool = [&](int field, bool& member) {
    if (has(field)) member = FieldInt(f, field) != 0;
  };
  auto setInt = [&](int field, int& member) {
    if (has(field)) member = FieldInt(f, field);
  };
  auto setColour = [&](int field, std::uint32_t& member) {
    if (has(field)) member = static_cast<std::uint32_t>(FieldInt(f, field));
  };
  // The background switches of the oldest layout, field by field.
  static constexpr std::array<std::pair<int, int>, 23> kSwitches{{
      {1, 1},   {2, 2},   {3, 6},   {4, 7},   {5, 11},  {6, 12},  {7, 13},
      {8, 14},  {12, 9},  {13, 4},  {14, 5},  {15, 15}, {16, 16}, {17, 17},
      {18, 18}, {24, 0},  {28, 10}, {29, 24}, {40, 23}, {66, 3},  {67, 8},
      {68, 20}, {69, 21}}};
  // Each pair is a field number and an array index: field 3 sets switch 6, that of data kind 47.
  // Switches 19 and 22 have no field in this layout and keep their values.
  for (const auto& [field, index] : kSwitches) setSwitch(field, index);
  setBool(9, s.showInfoLeader);
  setBool(19, s.showMeasureLeader);
  setBool(41, s.showProfileLeader);
  setColour(10, s.infoLeaderColor);
  setColour(20, s.measureLeaderColor);
  setColour(42, s.profileLeaderColor);
  setInt(11, s.infoLeaderStyle);
  setInt(21, s.measureLeaderStyle);
  setInt(43, s.profileLeaderStyle);
  setInt(22, s.infoFormat);
  setInt(27, s.infoSize);
  setInt(23, s.areaFormat);
  setInt(44, s.profileFormat);
  // The 20 tile switches occupy fields 45 to 64 and are taken together or not at all, unlike the
  // single fields above.
  if (n >= 64) {
    for (int t = 0; t < 20; ++t) setSwitch(45 + t, TileSwitch(t));
  }
  return n > 0;
}
