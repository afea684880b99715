// The document's raster tile layers: one fixed object per possible tile layer, made at
// start-up and kept for the document's life. Opening a tile map sets an object's options
// and its shown flag; closing resets it. Each owns its tile manager, pushes its options into
// it (ApplySettings), decides whether the view draws it (scale limits, coverage), and reads
// and writes its line of work files and tile settings files.
//
// The three families: the national web map layers (GsimapLayer), the other services
// (OsmLayer: OpenStreetMap, the 1:500,000 map images, local tile folders, URL templates,
// the two agricultural historical maps) and the historical map periods (KjmapLayer).
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "common/VcCoord.h"
#include "raster/ImageDispSetting.h"
#include "tiles/TileManagers.h"

// The layer is not drawn at denominators above its scale limit: in the geographic display
// zoom levels below 6 do not exist, in Web Mercator they do.
inline constexpr int kTileScaleLimitGeographic = 20000000;
inline constexpr int kTileScaleLimitMercator = 1000000000;
// Denominators from this one up never draw a tile layer.
inline constexpr double kTileMaxDenominator = 2147483647.0;

// The maximum field counts the line readers split into.
inline constexpr int kTileLineMaxFieldsLong = 50;
inline constexpr int kTileLineMaxFieldsShort = 40;
// The minimum field counts of the five lines.
inline constexpr int kGsiLineMinFields = 38;
inline constexpr int kServiceLineMinFields = 33;
inline constexpr int kFolderLineMinFields = 35;
inline constexpr int kTemplateLineMinFields = 43;
inline constexpr int kKjmapLineMinFields = 10;
// Zoom range of folder and template lines written before they held one.
inline constexpr int kOldLineMinZoom = 1;
inline constexpr int kOldLineMaxZoom = 18;

// What every raster tile layer has.
class TileLayer {
 public:
  virtual ~TileLayer() = default;
  virtual RasManager& Manager() = 0;
  const RasManager& Manager() const { return const_cast<TileLayer*>(this)->Manager(); }

  virtual void Reset() = 0;
  virtual void ApplySettings() = 0;
  void SwitchToWebMercator();
  // False when setting equals display byte for byte; else applies it to every tile.
  bool ApplyDisplaySetting(const ImageDispSetting& setting);

  // Whether the view of transform over client draws this layer: the shown flag, the
  // denominator against the display's scale range and the scale limit, the coverage of the
  // service; then the zoom and grid for the view, clamped to the world. False: nothing to
  // draw. True: the manager's grid is set.
  bool ChooseGrid(const VcTransform& transform, const RECT& client);

  int shown = 0;
  bool webMercator = false;
  ImageDispSetting display{};
  int scaleLimit = kTileScaleLimitGeographic;

 protected:
  // The coverage test of the service on a box in degrees.
  virtual bool Covers(const FRECT& box) const = 0;
  // The display defaults of a reset: no frame, no lightening, opaque, smoothed, no scale
  // range. The label switch and the colour change stay.
  void ResetDisplay();
  int DefaultScaleLimit() const {
    return webMercator ? kTileScaleLimitMercator : kTileScaleLimitGeographic;
  }
};

// The options the settings dialogs edit, shared by the GSI and the service layers and the
// photo-period vector tiles.
struct TileOptions {
  int saveTiles = 0;
  int offline = 0;
  int showZoomLevel = 0;
  int showNoData = 1;
  int absolutePaths = 0;
  std::string cacheFolder;
};

class OptionTileLayer : public TileLayer, public TileOptions {
 protected:
  void ResetOptions();
  void PushOptions(RasManager& m);
};

class GsimapLayer : public OptionTileLayer {
 public:
  explicit GsimapLayer(int index);
  RasManager& Manager() override { return *manager_; }
  GsimapManager& Gsi() { return *manager_; }
  void Reset() override;
  void ApplySettings() override;

  // The line of key (Gsimap0-Gsimap39, "gsimap"); base: the work file's path, or empty for
  // tile settings files (paths kept as they are).
  std::string WriteLine(std::string_view key, std::string_view base) const;
  // base: the work file's folder, or empty (a tile settings file, whose folder must not hold
  // a ".." part). False, with nothing changed, for a short or refused line.
  bool ReadLine(std::string_view value, std::string_view base);

  int layerIndex = 0;

 protected:
  bool Covers(const FRECT& box) const override;

 private:
  std::unique_ptr<GsimapManager> manager_;
};

class OsmLayer : public OptionTileLayer {
 public:
  OsmLayer(int subKind, int service);
  RasManager& Manager() override { return *manager_; }
  OsmManager& Osm() { return *manager_; }
  int Service() const { return service_; }
  void Reset() override;
  void ApplySettings() override;

  std::string WriteServiceLine(std::string_view key, std::string_view base) const;
  std::string WriteFolderLine(std::string_view key, std::string_view base) const;
  std::string WriteTemplateLine(std::string_view key, std::string_view base) const;
  bool ReadServiceLine(std::string_view value, std::string_view base);
  bool ReadFolderLine(std::string_view value, std::string_view base);
  bool ReadTemplateLine(std::string_view value, std::string_view base);

  int subKind = 0;

 protected:
  bool Covers(const FRECT& box) const override;

 private:
  int service_ = 0;
  std::unique_ptr<OsmManager> manager_;
};

class KjmapLayer : public TileLayer {
 public:
  explicit KjmapLayer(int periodSlot);
  RasManager& Manager() override { return *manager_; }
  void Reset() override;
  void ApplySettings() override;

  std::string WriteLine(std::string_view key) const;
  bool ReadLine(std::string_view value);

  int area = -1;
  int periodSlot = 0;

 protected:
  bool Covers(const FRECT& box) const override;

 private:
  std::unique_ptr<KjmapManager> manager_;
};
