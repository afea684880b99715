// RasManager: the tile manager of one raster tile layer. It turns a view (scale denominator
// and longitude/latitude box) into a zoom and a grid of tiles, keeps decoded tiles in a
// most-recently-used list of fixed capacity, fills the grid from memory, from the disk cache
// or by one download batch, and hands the visible tiles to the drawing. The service families
// (TileManagers.h) supply the zoom limits, the cache paths and the URLs.
//
// Promises: one fetch starts at most one download batch, holding every missing tile of the
// grid once, nearest the grid's centre first; tiles of the current grid are never evicted
// by the tiles the same fetch adds; a body that does not decode as an image is never written
// to the cache; a cache write that fails is reported, never ended as success; no tile is
// decoded beyond 4,096 x 4,096 pixels, downloaded or cached. The view's downloads run beside
// the event loop (RequestMissingTiles): each tile is asked once while it is in flight, and
// what leaves the view is cancelled. Runs on the user-interface thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "common/FPoint.h"
#include "common/Messages.h"
#include "platform/HttpQueue.h"
#include "raster/ImageDispSetting.h"
#include "tiles/ImgAuto.h"
#include "tiles/TileGrid.h"

// TileService numbers (3, 9 and 10 are reserved).
inline constexpr int kTileServiceOsm = 0;
inline constexpr int kTileServiceGsi = 1;
inline constexpr int kTileServiceOlk500k = 2;
inline constexpr int kTileServiceKjmap = 4;
inline constexpr int kTileServiceLocal = 5;
inline constexpr int kTileServiceTemplate = 6;
inline constexpr int kTileServiceKanto = 7;
inline constexpr int kTileServiceTokyo5000 = 8;

// A downloaded tile larger than this ends its request: tiles are tens of kilobytes.
inline constexpr std::size_t kMaxTileBodyBytes = std::size_t{16} << 20;
// Tiles are decoded only up to this many pixels (4,096 x 4,096; servers send 256 x 256).
inline constexpr std::uint64_t kMaxTilePixels = std::uint64_t{4096} * 4096;

// Decodes the bytes of a tile into tile as format says (kImageFormatPng, kImageFormatJpeg,
// or any other number: PNG then JPEG). An image above kMaxTilePixels is refused like bytes
// that are no image: within the cap a tile takes at most 64 MiB, so the decoders' "no memory"
// means a tile no server should send.
ResultCode DecodeTile(ImgAuto& tile, std::span<const std::uint8_t> bytes, int format);

inline constexpr int kMaxGridColumns = 30;
inline constexpr int kMaxGridRows = 18;
inline constexpr int kMaxLocalGridColumns = 96;
inline constexpr int kMaxLocalGridRows = 49;
inline constexpr std::size_t kTileNameBytes = 43;
// A cached or local tile file larger than this is not read.
inline constexpr std::uint64_t kMaxTileFileBytes = std::uint64_t{64} << 20;

// FetchTiles' result when a URL of the batch found no connection.
inline constexpr ResultCode kResultNoConnection = 13;

inline constexpr const char* kNoMemoryWarning = "メモリの確保に失敗しました。";
inline constexpr const char* kNoDataLabel = "No Data";

class RasManager {
 public:
  RasManager(int layerIndex, int service);
  virtual ~RasManager();
  RasManager(const RasManager&) = delete;
  RasManager& operator=(const RasManager&) = delete;

  // The cache path of a tile (empty: no cache, or an unsafe part) and its URL (empty: the
  // tile cannot be downloaded). column is the wrapped column.
  virtual std::string GetTilePath(int zoom, int column, int row);
  virtual std::string GetTileUrl(int zoom, int column, int row);
  // Chooses the zoom and the grid for a view; false when nothing is drawn at this scale.
  virtual bool ComputeTileGrid(double denominator, const FRECT& box) = 0;

  // Fills the grid: kResultSuccess, kResultNoConnection (after "インターネットに接続できま
  // せん。" once), kResultNoMemory (after the memory warning), kResultReported (a cache write
  // failed and was reported; the tiles stay shown).
  ResultCode FetchTiles();
  // FetchTiles in two steps, for a paint that must not wait on the network: ShowTiles marks
  // the grid's tiles held in memory (offline: reads the cache as FetchTiles does) and keeps
  // the cells still missing, less those whose request is in flight; DownloadMissingTiles
  // then fetches them in one batch, adding each tile as it lands and telling tileArrived.
  // Both return FetchTiles' codes.
  ResultCode ShowTiles();
  ResultCode DownloadMissingTiles();
  bool HasMissingTiles() const { return !missing_.empty(); }
  // True while DownloadMissingTiles runs.
  bool Downloading() const { return downloading_; }
  // The view's downloads, which never wait: cancels the requests in flight for cells that
  // are no longer in the grid (or of another zoom), hands the cells ShowTiles left missing
  // to queue and returns at once. Each tile is added as its answer comes through the event
  // loop, and tileArrived is told; a request that found no connection is reported through
  // ReportNoConnection (once per outage), out of memory and a failed cache write once for
  // the requests in flight together. queue must outlive the manager's requests.
  void RequestMissingTiles(HttpQueue& queue);
  // Cancels every request in flight (FreeTiles and the destructor do too).
  void CancelDownloads();
  int DownloadsInFlight() const { return static_cast<int>(inFlight_.size()); }
  // Called after each downloaded tile was added to the list.
  std::function<void()> tileArrived;
  // Deletes every tile and cancels the requests in flight.
  void FreeTiles();
  void ResetZoomRange() { minZoom = maxZoom = -1; }
  // Copies setting into display and applies it to every tile.
  void SetDisplaySetting(const ImageDispSetting& setting);
  void SetScaleTable(const ScaleTable& table, bool both);
  int GetScalePreset() const { return ScalePresetOf(scaleTable); }
  void UseScalePreset(int preset);
  void MarkTile(int column, int row);
  bool FindAndMarkTile(int column, int row);
  // The tile of the cache (or the local folder) at a cell of the current zoom; a file above
  // kMaxTileFileBytes or an image above 4,096 x 4,096 pixels counts as unreadable.
  ResultCode LoadCachedTile(int column, int row);
  // bytes empty: the download gave nothing (placeholder services show the placeholder).
  ResultCode AddTileFromData(int column, int row, std::span<const std::uint8_t> bytes);
  // Services whose missing tiles show the ivory placeholder: 1, 4, 5 and 6.
  bool UsesNoDataPlaceholder() const;
  bool IsTms() const { return service == kTileServiceKjmap; }

  // The list, most recently visible first.
  const std::vector<std::unique_ptr<ImgAuto>>& Tiles() const { return tiles_; }
  int Count() const { return static_cast<int>(tiles_.size()); }
  int Capacity() const { return capacity_; }
  const TileGrid& Grid() const { return grid; }

  std::string name;
  int imageFormat = 0;
  int minZoom = -1;
  int maxZoom = -1;
  std::string cacheRoot;
  FRECT box{};
  TileGrid grid;
  int maxColumns = kMaxGridColumns;
  int maxRows = kMaxGridRows;
  bool webMercator = false;
  int service = 0;
  int layerIndex = 0;
  ImageDispSetting display;
  bool saveTiles = false;
  bool offline = false;
  bool showNoData = false;
  int zoom = 0;
  ScaleTable scaleTable{};
  ScaleTable userScaleTable{};

 protected:
  // The family constructors' last step: capacity and scale tables.
  void InitList(int capacity, int preset);
  // The common zoom choice and XYZ (or TMS) grid; raiseLow lifts zmin to 6 unless the view
  // shows Web Mercator.
  bool ChooseZoomAndGrid(double denominator, const FRECT& view, int zmin, int zmax, bool raiseLow);

 private:
  struct Cell {
    int column;
    int row;
  };
  // A request of the view in flight: its ticket and the zoom and cell it is for.
  struct InFlight {
    HttpQueue::Ticket ticket;
    int zoom;
    Cell cell;
  };
  std::vector<Cell> GridCells() const;
  bool InGrid(const Cell& cell) const;
  ResultCode LoadCells(const std::vector<Cell>& cells);
  // Reads and decodes the cached tile of cell (bytes: a buffer reused between cells); the
  // result of the read or the placeholder rule, the tile in tile.
  ResultCode LoadCell(const Cell& cell, std::vector<std::uint8_t>& bytes, std::unique_ptr<ImgAuto>& tile);
  // Adds what a finished request gave: the decoded body, or the placeholder of services that
  // show one. announce: a tile may have joined the list.
  ResultCode TakeDownload(const Cell& cell, DownloadStatus status, std::span<const std::uint8_t> body,
                          bool& announce);
  // The end of a request of the view.
  void Landed(int requestZoom, const Cell& cell, DownloadStatus status, std::span<const std::uint8_t> body);
  ImgAuto* FindTile(int column, int row, bool unmarkedOnly);
  void MoveToFront(ImgAuto* tile);
  void Insert(std::unique_ptr<ImgAuto> tile);
  // The placeholder rule: true when tile now holds the placeholder.
  bool ToPlaceholder(ImgAuto& tile, ResultCode decodeResult);

  std::vector<std::unique_ptr<ImgAuto>> tiles_;
  int capacity_ = 0;
  // The cells of the grid that ShowTiles found neither in memory nor readable, nearest the
  // grid's centre first, and the zoom they belong to.
  std::vector<Cell> missing_;
  int missingZoom_ = -1;
  bool downloading_ = false;
  HttpQueue* queue_ = nullptr;
  std::vector<InFlight> inFlight_;
  // The messages already shown for the requests in flight together.
  bool noMemoryShown_ = false;
  bool cacheFailureShown_ = false;
  // The first cache write failure of the fetch running, reported once at its end.
  ResultCode cacheWriteFailure_ = kResultSuccess;
  std::string cacheWriteFailurePath_;
};
