// SalBackground: every open Digital Map 25000 layer (Sal) with the one display record that
// applies to all of them (SalDispSetting), the relief of their mesh elevation, and the
// operations on that relief: class boundaries from the grids, shading and colouring, and
// applying a changed relief from the relief dialog or a work file.
//
// The drawing (draw/SalDraw) reads this state during a paint; it keeps none of its own, so
// the record and the shading-computed flag live here for the document's life.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "basemaps/fgd/Kbn.h"
#include "basemaps/sal/Sal.h"
#include "raster/ReliefSetting.h"

// The progress window of the shading over the layers; none shows nothing.
using SalProgressMaker = std::function<std::unique_ptr<KbnOpenProgress>()>;

struct SalDispSetting {
  static constexpr int kSwitches = 12;
  // What each switch draws.
  static constexpr int kBoundaries = 0;
  static constexpr int kRailways = 1;
  static constexpr int kRoads = 2;
  static constexpr int kWater = 3;
  static constexpr int kFacilityNames = 4;
  static constexpr int kMesh = 5;
  static constexpr int kPlaceNames = 6;
  static constexpr int kMunicipalityNames = 7;
  static constexpr int kLineNames = 8;
  static constexpr int kStationNames = 9;
  static constexpr int kRoadNames = 10;
  static constexpr int kRiverNames = 11;

  std::array<std::int32_t, kSwitches> switches{};
  std::uint32_t lineColour = 0;  // kept in the record; the layers carry their own
  std::int32_t lineStyle = 1;
  std::uint32_t thirdColour = 0xC0C0C0;
  ReliefSetting relief;

  SalDispSetting() { SetDefaults(); }
  friend bool operator==(const SalDispSetting&, const SalDispSetting&) = default;

  void SetDefaults();
  bool On(int i) const { return switches[static_cast<std::size_t>(i)] != 0; }
  // Any name switch (4, 6-11) on.
  bool HasLabels() const;
  bool MeshShown() const { return On(kMesh); }
  // Only exactly 1 draws the grid.
  bool MeshDrawn() const { return switches[kMesh] == 1; }

  // "SalDisp=" value: switches 0 to 11.
  std::string PrintDispValue() const;
  // At least 12 fields: the switches, a 13th field the relief's transparency; false with
  // fewer fields (nothing changed).
  bool ReadDispValue(std::string_view value);
};

class SalBackground {
 public:
  static constexpr const char* kFileKey = "SalFile";
  static constexpr const char* kDispKey = "SalDisp";
  static constexpr const char* kReliefKey = "SalDemDisp";
  static constexpr const char* kProgressTitle = "数値地図２５０００ （空間データ基盤）";

  SalBackground();

  std::vector<std::unique_ptr<Sal>>& Layers() { return layers_; }
  const std::vector<std::unique_ptr<Sal>>& Layers() const { return layers_; }
  bool IsEmpty() const { return layers_.empty(); }

  const SalDispSetting& DispSetting() const { return setting_; }
  // Replaces the switches and other values; the relief goes through SetReliefSetting.
  void SetDispSetting(const SalDispSetting& s) { setting_ = s; }
  void ResetDisplaySetting();
  bool ShadingComputed() const { return shadingComputed_; }

  // Takes a new relief: transparency and sheet frames at once; the rest when it differs.
  // True when the cells must be coloured again (and shaded again: the relief's stale flag).
  // A class count the record cannot hold (above 23) is refused: false, nothing changed.
  bool SetReliefSetting(const ReliefSetting& relief);
  // The "SalDemDisp" value; false when it was refused (a class count outside 1-23).
  bool ReadReliefWorkLine(std::string_view value);

  // Class boundaries from every grid value of every layer (-100 to 3899 m).
  void setSalDemRank(ReliefSetting& settings) const;
  // Shades (when the stale flag asks) and colours every layer with cells; a progress window
  // from maker when shading is on and one is given.
  void ShadeSalElevation(const SalProgressMaker& maker);
  // New classes from the data, then (unless a work file is being read) the cells shaded
  // and coloured.
  void UpdateSalRelief(bool workFileLoading, const SalProgressMaker& maker);

  // The elevation of the first layer whose grid has a value at point.
  bool GetElevation(const FPOINT& point, int& elevation) const;
  bool CoversRect(const FRECT& rect) const;

 private:
  std::vector<std::unique_ptr<Sal>> layers_;
  SalDispSetting setting_;
  bool shadingComputed_ = false;
};
