// DocDisplaySetting: the document's display settings, one record shared by the background
// drawers, the layer panel, snapping and the leader windows: a shown switch per background
// kind, the snap modes of the two Digital Map backgrounds, the leader lines of information,
// measurement and terrain profile windows (on or off, colour, line style) and the formats
// and size that new information, area and profile windows open with.
//
// The record is replaced only as a whole: a writer copies the document's record, changes
// fields and hands the copy back, and the document stores it only when it differs (the
// defaulted equality compares every field).
//
// The work file keeps it as one line "BakDisp2=" with 140 integers; WriteBakDisp2Value and
// ReadBakDisp2Value turn the record into that value and back.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

struct DocDisplaySetting {
  static constexpr int kSwitchCount = 117;

  // Shown switch per background kind, by BackgroundSwitchIndex of its data kind.
  std::array<bool, kSwitchCount> backgroundShown{};
  // Snap modes of the Digital Map 2500 and 25000 backgrounds: bit 1 vertices, bit 2
  // segments.
  int digitalMap2500Snap = 0;
  int digitalMap25000Snap = 0;
  bool showInfoLeader = false;
  bool showMeasureLeader = true;
  bool showProfileLeader = true;
  // Leader colours (0x00BBGGRR) and line-style codes per window kind.
  std::uint32_t infoLeaderColor = 0;
  std::uint32_t measureLeaderColor = 0;
  std::uint32_t profileLeaderColor = 0;
  int infoLeaderStyle = 2;
  int measureLeaderStyle = 1;
  int profileLeaderStyle = 1;
  // Display format 1 to 5 of new information windows.
  int infoFormat = 1;
  // Size of new information windows: 0 large, 1 medium, 2 small, 3 very small.
  int infoSize = 1;
  // New area windows: 0 area and perimeter, 1 area, 2 perimeter.
  int areaFormat = 0;
  // New terrain profile windows: 0 profile and gradient, 1 profile only.
  int profileFormat = 0;

  friend bool operator==(const DocDisplaySetting&, const DocDisplaySetting&) = default;

  // The record a new document starts with: the vector, image, elevation and first tile
  // switches (0 to 24) and the last two tile switches on, every other tile switch off.
  static DocDisplaySetting Defaults();
  // The record a work-file read starts from before its display line is applied: every
  // switch up to 24 on, every tile switch off.
  static DocDisplaySetting WorkFileDefaults();

  // The switch of a background data kind, or nullptr for a kind that keeps its own shown
  // flag (kinds outside the switch table).
  bool* ShownSwitch(int dataKind);
  const bool* ShownSwitch(int dataKind) const;
  // True when the kind has a switch and it is on; false for kinds without one.
  bool IsBackgroundShown(int dataKind) const;
};

// Width in pixels of a new information window by its size 0 to 3; the medium size for
// anything else.
int InfoWindowWidth(int infoSize);

// The switch index of a background data kind, -1 when the kind has no switch here.
int BackgroundSwitchIndex(int dataKind);

// Number of integers in the work-file display line.
inline constexpr int kBakDisp2FieldCount = 140;
// Fewest fields a display line must have to be read.
inline constexpr int kBakDisp2MinFields = 74;
inline constexpr const char* kBakDisp2Key = "BakDisp2";

// The value of the work-file line (without "BakDisp2="): 140 comma-separated integers.
std::string WriteBakDisp2Value(const DocDisplaySetting& setting);
// Reads a display line's value into setting; false, and setting untouched, when it has fewer
// than 74 fields. Fields after the 140th are not read; a field that is not a number reads
// as 0.
bool ReadBakDisp2Value(std::string_view value, DocDisplaySetting& setting);

// The oldest display line ("BakDisp"), read but never written: at most 80 fields, each
// member set only when its field is there. False when the value holds no field.
inline constexpr int kBakDispFieldCount = 80;
inline constexpr const char* kBakDispKey = "BakDisp";
bool ReadBakDispValue(std::string_view value, DocDisplaySetting& setting);
