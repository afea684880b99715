// The photo periods of the seamless aerial photo: the national tile server's GeoJSON tiles
// of zoom 11 that outline when each area was photographed, shown as one background layer
// (data kind 56, work-file key "VecTile1") of hatched polygons, and the period under a point.
//
// The layer follows the raster tile layers: a grid of zoom-11 tiles for the view (at most
// 60 x 40), a most-recently-used list of 2,400 tiles, a disk cache, and downloads that never
// hold up a paint: a paint draws what memory and the cache hold and keeps the cells still
// missing, which are then asked of a download queue beside the event loop; each tile that
// lands is added and told. A tile that cannot be downloaded or read stays in the list as a
// tile without data (not asked again while it stays there). Runs on the user-interface
// thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/FPoint.h"
#include "common/Messages.h"
#include "common/VcCoord.h"
#include "platform/Dc.h"
#include "platform/HttpQueue.h"
#include "raster/ImageDispSetting.h"
#include "tiles/TileGrid.h"
#include "tiles/TileLayers.h"

inline constexpr const char* kVecTileLayerName = "シームレス空中写真撮影期間";
inline constexpr const char* kVecTileKey = "VecTile1";
inline constexpr int kVecTileZoom = 11;
inline constexpr int kVecTileScaleLimit = 500000;
inline constexpr int kVecTileMaxColumns = 60;
inline constexpr int kVecTileMaxRows = 40;
inline constexpr int kVecTileCapacity = 2400;
inline constexpr std::size_t kVecTileNameBytes = 43;
// A cached tile larger than this is not read (a tile without data).
inline constexpr std::uint64_t kMaxVecTileBytes = 1000000;
inline constexpr int kVecTileLineFields = 17;
inline constexpr int kVecTileLineMaxFields = 20;
// The colour of a polygon whose tile gives none, or gives one that cannot be read.
inline constexpr platform::Colour kVecTileGrey = 0x808080;

// "#rrggbb" to a COLORREF (the first character is not examined); any other length gives
// kVecTileGrey.
platform::Colour ParseHexColour(std::string_view text);

// One polygon of a tile: its parts (each its rings, the outer first), its box, its outline
// colour and, when the tile names them, its photo period.
struct VecTilePolygon {
  std::vector<std::vector<std::vector<FPOINT>>> parts;
  FRECT box{};
  platform::Colour colour = 0xC0C0C0;
  bool hasPeriod = false;
  std::string period;
};

class VecTileData {
 public:
  VecTileData(int kind, bool webMercator);

  bool IsTile(int kind, int zoom, int column, int row) const;
  void SetDisplaySetting(const ImageDispSetting& setting) { display = setting; }
  void SetTilePosition(const std::string& path, int column, int row, const FRECT& box);

  // kResultCannotOpen for a file that cannot be opened, 0 for an empty file or one above
  // kMaxVecTileBytes, else ReadGeoJson's result.
  ResultCode LoadGeoJsonFile(const std::string& path);
  ResultCode LoadGeoJsonData(std::span<const std::uint8_t> bytes);
  // kResultSuccess; kResultBadFormat for an HTML page; 0 when the text is no
  // FeatureCollection; kResultNoData without a polygon feature; kResultNoMemory.
  ResultCode ReadGeoJson(std::string_view text);

  // The period of the highest-numbered polygon inside view that contains point, when every
  // polygon has a period.
  bool PeriodAt(const FPOINT& point, const FRECT& view, std::string& period) const;

  const std::vector<VecTilePolygon>& Polygons() const { return polygons_; }

  ImageDispSetting display;
  bool webMercator = false;
  bool visible = false;
  bool noData = false;
  int zoom = kVecTileZoom;
  int column = 0;
  int row = 0;
  int kind = 0;
  std::string label;  // "zoom/column/row"
  std::string path;   // the cache path
  FRECT box{};        // the tile's box in world units of the display

 private:
  std::vector<VecTilePolygon> polygons_;
};

// The options (showZoomLevel unused) are those of the tile settings dialogs.
class VecTileLayer : public TileOptions {
 public:
  explicit VecTileLayer(int kind = 0);
  VecTileLayer(const VecTileLayer&) = delete;
  VecTileLayer& operator=(const VecTileLayer&) = delete;
  ~VecTileLayer();

  // Closing: the options back to their defaults and every tile deleted.
  void Reset();
  void SwitchToWebMercator() { webMercator = true; }
  void ClearTiles();
  void FreeTiles();
  // False when setting equals display byte for byte; else applies it to every tile.
  bool ApplyDisplaySetting(const ImageDispSetting& setting);

  // The grid for a view: false (nothing drawn) when the layer is closed, the scale is above
  // the limit or the view holds no tile.
  bool ChooseGrid(const VcTransform& transform, const RECT& client);
  // Marks the grid's tiles held in memory (offline: read from the cache) and keeps the cells
  // still missing, less those whose request is in flight. kResultSuccess or kResultNoMemory
  // (after its message).
  ResultCode ShowTiles();
  bool HasMissingTiles() const { return !missing_.empty(); }
  int DownloadsInFlight() const { return static_cast<int>(inFlight_.size()); }
  // The missing cells asked of queue; what left the grid is cancelled. Returns at once.
  void RequestMissingTiles(HttpQueue& queue);
  void CancelDownloads();
  // Told after each downloaded tile was added.
  std::function<void()> tileArrived;

  // The tile of the cache at a cell, or a tile without data.
  ResultCode LoadCachedTile(int column, int row);
  // bytes empty: the download gave nothing. kResultCannotOpen (the tile dropped) when the
  // tile was to be saved and its file could not be written.
  ResultCode AddTileFromData(int column, int row, std::span<const std::uint8_t> bytes);

  // The period under a point of the map (world units of the display), from the visible
  // tiles, most recently visible first; view is the map's extent.
  bool FindPeriodAt(const FPOINT& point, const FRECT& view, std::string& period) const;

  // The VecTile1 value; base: the work file's path (empty: the folder as it is).
  std::string WriteLine(std::string_view base) const;
  bool ReadLine(std::string_view value, std::string_view base);

  std::string GetTilePath(int column, int row) const;
  std::string GetTileUrl(int column, int row) const;

  // The list, most recently visible first.
  const std::vector<std::unique_ptr<VecTileData>>& Tiles() const { return tiles_; }
  const TileGrid& Grid() const { return grid_; }

  std::string name = kVecTileLayerName;
  int shown = 0;
  ImageDispSetting display;
  bool webMercator = false;
  int scaleLimit = kVecTileScaleLimit;
  int kind = 0;
  int zoom = 1;

 private:
  struct Cell {
    int column;
    int row;
  };
  struct InFlight {
    HttpQueue::Ticket ticket;
    Cell cell;
  };
  bool InGrid(const Cell& c) const;
  void MarkTile(int column, int row);
  bool FindAndMarkTile(int column, int row);
  void Insert(std::unique_ptr<VecTileData> tile, int column, int row);
  void Landed(const Cell& c, DownloadStatus status, std::span<const std::uint8_t> body);

  TileGrid grid_;
  std::vector<std::unique_ptr<VecTileData>> tiles_;
  std::vector<Cell> missing_;
  std::vector<InFlight> inFlight_;
  HttpQueue* queue_ = nullptr;
  bool noMemoryShown_ = false;
};
