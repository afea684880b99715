// KkdDispSetting: the display switches of every Digital Map 2500 layer (one record for all
// of them, held by the background): 19 switches (non-zero on) and one unused value, and
// their work-file line ("KkdDisp").
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

struct KkdDispSetting {
  // The switches in the order of the display dialog's boxes.
  enum Switch : int {
    kMunicipalBoundaries = 0,
    kTownBoundaries,
    kBlocks,
    kRailways,
    kRoads,
    kWater,
    kParks,
    kPublicBuildings,
    kMunicipalityNames,
    kTownNames,
    kBlockCodes,
    kRailwayNames,
    kStationNames,
    kRoadNames,
    kWaterNames,
    kParkNames,
    kPublicBuildingNames,
    kSheetFrames,
    kSheetNames,
  };
  static constexpr int kSwitchCount = 19;
  static constexpr int kValueCount = 20;

  // Layers on, names and the sheet frame and name off.
  KkdDispSetting();

  bool On(int index) const { return index >= 0 && index < kSwitchCount && values[static_cast<std::size_t>(index)] != 0; }
  // True when a name that reaches beyond its object is drawn: any name switch except the
  // block codes (the sheet name stays inside its sheet).
  bool HasLabels() const;
  // True when b differs from this record in a name switch that HasLabels counts.
  bool NameSwitchesDiffer(const KkdDispSetting& b) const;

  // "19 switches" with commas, as the "KkdDisp" value.
  std::string WriteDispValue() const;
  // A value of 16 fields or fewer is ignored; 17 or 18 fields set switches 0-16 and turn
  // the sheet frame and name off; 19 or more set all 19. False when ignored.
  bool ReadDispValue(std::string_view value);

  friend bool operator==(const KkdDispSetting&, const KkdDispSetting&) = default;

  std::array<std::int32_t, kValueCount> values{};
};
