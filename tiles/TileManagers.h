// The three families of tile managers: the national web map tiles (GsimapManager), the
// historical map service with its areas and periods (KjmapManager, TMS rows, no disk cache)
// and every other service (OsmManager: OpenStreetMap, the 1:500,000 map images, local tile
// folders, URL templates and the two agricultural historical maps). Each adds its zoom
// limits, its cache paths and its URLs to RasManager.
#pragma once

#include <array>
#include <string>

#include "tiles/RasManager.h"

inline constexpr int kGsiLayerCount = 40;
inline constexpr int kGsiFixedLayers = 12;
inline constexpr int kGsiListCapacity = 540;

struct GsiLayerEntry {
  const char* layerId;
  const char* name;
  int format;
  int minZoom;
  int maxZoom;
};
// The fixed layers 0-11.
const GsiLayerEntry& GsiFixedLayer(int index);

class GsimapManager : public RasManager {
 public:
  explicit GsimapManager(int layerIndex);
  std::string GetTilePath(int zoom, int column, int row) override;
  std::string GetTileUrl(int zoom, int column, int row) override;
  bool ComputeTileGrid(double denominator, const FRECT& view) override;
  // A user-defined layer closed: no name, id or format, zoom range 0.
  void ClearUserLayer();

  std::string layerId;
};

inline constexpr int kKjmapAreaCount = 47;
inline constexpr int kKjmapMaxPeriods = 10;

struct KjmapPeriod {
  const char* name;    // display name; null ends the table
  const char* label;   // period label
  const char* area;    // area folder
  const char* period;  // period folder
};
using KjmapTable = std::array<KjmapPeriod, kKjmapMaxPeriods>;

// The area's table, or null after the warning "GetKjmapTbl area=%d".
const KjmapTable* GetKjmapTable(int area);

class KjmapManager : public RasManager {
 public:
  explicit KjmapManager(int periodSlot);
  std::string GetTilePath(int zoom, int column, int row) override;
  std::string GetTileUrl(int zoom, int column, int row) override;
  bool ComputeTileGrid(double denominator, const FRECT& view) override;
  void SetArea(int area);
  int Area() const { return area_; }

 private:
  int area_ = 0;
};

class OsmManager : public RasManager {
 public:
  OsmManager(int subKind, int service);
  std::string GetTilePath(int zoom, int column, int row) override;
  std::string GetTileUrl(int zoom, int column, int row) override;
  bool ComputeTileGrid(double denominator, const FRECT& view) override;

  std::string urlBase;
  std::string urlSuffix;
};

// The 1:500,000 map images are not drawn at denominators below this.
inline constexpr double kOlk500kMinDenominator = 25000;
