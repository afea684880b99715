#include "tiles/RasManager.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <new>

#include "platform/RegularFile.h"
#include "platform/HttpClient.h"
#include "raster/TiffInfo.h"
#include "tiles/TileCache.h"

RasManager::RasManager(int layerIndex_, int service_) : service(service_), layerIndex(layerIndex_) {}

RasManager::~RasManager() { CancelDownloads(); }

std::string RasManager::GetTilePath(int, int, int) { return {}; }
std::string RasManager::GetTileUrl(int, int, int) { return {}; }

void RasManager::InitList(int capacity, int preset) {
  capacity_ = capacity;
  tiles_.reserve(static_cast<std::size_t>(capacity));
  UseScalePreset(preset);
}

void RasManager::UseScalePreset(int preset) {
  scaleTable = MakeScaleTable(preset);
  userScaleTable = scaleTable;
}

void RasManager::SetScaleTable(const ScaleTable& table, bool both) {
  scaleTable = table;
  if (both) userScaleTable = table;
}

void RasManager::FreeTiles() {
  tiles_.clear();
  CancelDownloads();
}

void RasManager::SetDisplaySetting(const ImageDispSetting& setting) {
  display = setting;
  for (auto& t : tiles_) t->ApplyDispSettings(display);
}

bool RasManager::UsesNoDataPlaceholder() const {
  return service == kTileServiceGsi || service == kTileServiceKjmap ||
         service == kTileServiceLocal || service == kTileServiceTemplate;
}

bool RasManager::ChooseZoomAndGrid(double denominator, const FRECT& view, int zmin, int zmax,
                                   bool raiseLow) {
  if (raiseLow && !webMercator && zmin < kLowestPlateZoom) zmin = kLowestPlateZoom;
  const int z = ChooseTileZoom(scaleTable, denominator, zmin, zmax);
  if (z < 0) return false;
  zoom = z;
  box = view;
  TileGrid g;
  const bool ok = IsTms() ? ComputeTmsGrid(view, z, maxColumns, maxRows, g)
                          : ComputeXyzGrid(view, z, maxColumns, maxRows, g);
  grid = g;
  return ok;
}

std::vector<RasManager::Cell> RasManager::GridCells() const {
  std::vector<Cell> cells;
  if (grid.columns <= 0 || grid.rows <= 0) return cells;
  cells.reserve(static_cast<std::size_t>(grid.columns) * static_cast<std::size_t>(grid.rows));
  for (int i = 0; i < grid.columns; ++i) {
    for (int j = 0; j < grid.rows; ++j) cells.push_back({grid.firstColumn + i, grid.firstRow + j});
  }
  return cells;
}

bool RasManager::InGrid(const Cell& cell) const {
  return cell.column >= grid.firstColumn && cell.column < grid.firstColumn + grid.columns &&
         cell.row >= grid.firstRow && cell.row < grid.firstRow + grid.rows;
}

ImgAuto* RasManager::FindTile(int column, int row, bool unmarkedOnly) {
  for (auto& t : tiles_) {
    if (t->layerIndex == layerIndex && t->zoom == zoom && t->column == column && t->row == row &&
        !(unmarkedOnly && t->visible)) {
      return t.get();
    }
  }
  return nullptr;
}

void RasManager::MoveToFront(ImgAuto* tile) {
  auto it = std::find_if(tiles_.begin(), tiles_.end(), [&](const auto& p) { return p.get() == tile; });
  if (it == tiles_.end() || it == tiles_.begin()) return;
  std::rotate(tiles_.begin(), it, it + 1);
}

void RasManager::MarkTile(int column, int row) {
  if (ImgAuto* t = FindTile(column, row, true)) {
    t->visible = true;
    MoveToFront(t);
  }
}

bool RasManager::FindAndMarkTile(int column, int row) {
  ImgAuto* t = FindTile(column, row, true);
  if (t == nullptr) return false;
  t->visible = true;
  MoveToFront(t);
  return true;
}

void RasManager::Insert(std::unique_ptr<ImgAuto> tile) {
  if (capacity_ <= 0) return;
  // The list's tail is the least recently visible tile; the first pass of a fetch keeps the
  // tiles of the current grid ahead of it.
  if (static_cast<int>(tiles_.size()) >= capacity_) tiles_.pop_back();
  tile->ApplyDispSettings(display);
  tile->visible = true;
  tiles_.insert(tiles_.begin(), std::move(tile));
}

ResultCode DecodeTile(ImgAuto& tile, std::span<const std::uint8_t> bytes, int format) {
  ResultCode r = kResultDecoderFailed;
  if (format != kImageFormatJpeg) r = tile.LoadPngFromMemory(bytes, nullptr, kMaxTilePixels);
  if (format != kImageFormatPng && r != kResultSuccess) r = tile.DecodeJpeg(bytes, kMaxTilePixels);
  if (r == kResultNoMemory) return kResultDecoderFailed;
  if (r == kResultSuccess && (tile.Bitmap().Width() == 0 || tile.Bitmap().Height() == 0)) return kResultNoData;
  return r;
}

bool RasManager::ToPlaceholder(ImgAuto& tile, ResultCode decodeResult) {
  if (!UsesNoDataPlaceholder()) return false;
  // A tile that failed only for want of memory is drawn like an image even without the
  // "No Data" display.
  tile.noData = decodeResult != kResultNoMemory;
  return tile.MakePlaceholder();
}

ResultCode RasManager::AddTileFromData(int column, int row, std::span<const std::uint8_t> bytes) {
  const std::string path = GetTilePath(zoom, WrappedColumn(zoom, column), row);
  auto tile = std::make_unique<ImgAuto>(layerIndex, zoom, webMercator, imageFormat);
  ResultCode r = kResultDecoderFailed;
  if (!bytes.empty()) r = DecodeTile(*tile, bytes, imageFormat);
  if (r == kResultSuccess && (tile->Bitmap().Width() <= 0 || tile->Bitmap().Height() <= 0)) {
    r = kResultNoData;
  }
  const bool decoded = r == kResultSuccess;
  if (!decoded && !ToPlaceholder(*tile, r)) return r == kResultNoMemory ? r : kResultSuccess;
  // Only bytes that decoded are kept: an error page served in place of a tile would
  // otherwise stand in the cache as the tile for good.
  if (saveTiles && decoded && !path.empty() && cacheWriteFailure_ == kResultSuccess) {
    const ResultCode w = WriteCacheFile(path, bytes);
    if (w != kResultSuccess) {
      cacheWriteFailure_ = w;
      cacheWriteFailurePath_ = path;
    }
  }
  tile->SetTilePosition(path, column, row, TileExtent(zoom, column, row, IsTms()));
  Insert(std::move(tile));
  return kResultSuccess;
}

namespace {

// Reads a whole tile file into bytes (reused between tiles). False when it cannot be read
// or is larger than any tile.
bool ReadTileFile(const std::string& path, std::vector<std::uint8_t>& bytes) {
  const int fd = platform::OpenRegularFile(path);
  if (fd < 0) return false;
  struct stat st {};
  bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= 0 &&
            static_cast<std::uint64_t>(st.st_size) <= kMaxTileFileBytes;
  if (ok) {
    bytes.resize(static_cast<std::size_t>(st.st_size));
    std::size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
    bytes.resize(done);
  }
  ::close(fd);
  return ok;
}

}  // namespace

ResultCode RasManager::LoadCell(const Cell& c, std::vector<std::uint8_t>& bytes,
                                std::unique_ptr<ImgAuto>& tile) {
  const std::string path = GetTilePath(zoom, WrappedColumn(zoom, c.column), c.row);
  tile = std::make_unique<ImgAuto>(layerIndex, zoom, webMercator, imageFormat);
  ResultCode r = kResultCannotOpen;
  if (!path.empty() && ReadTileFile(path, bytes)) {
    r = bytes.empty() ? kResultNoData : DecodeTile(*tile, bytes, imageFormat);
  }
  if (r == kResultSuccess && (tile->Bitmap().Width() <= 0 || tile->Bitmap().Height() <= 0)) {
    r = kResultNoData;
  }
  if (r != kResultSuccess && !ToPlaceholder(*tile, r)) return r;
  tile->SetTilePosition(path, c.column, c.row, TileExtent(zoom, c.column, c.row, IsTms()));
  return kResultSuccess;
}

ResultCode RasManager::LoadCachedTile(int column, int row) {
  if (FindAndMarkTile(column, row)) return kResultSuccess;
  std::vector<std::uint8_t> bytes;
  std::unique_ptr<ImgAuto> tile;
  const ResultCode r = LoadCell({column, row}, bytes, tile);
  if (r != kResultSuccess) return r;
  Insert(std::move(tile));
  return kResultSuccess;
}

ResultCode RasManager::LoadCells(const std::vector<Cell>& cells) {
  // One read into one buffer per tile: decoding from memory spares the second opening and
  // mapping of every file that a load by path makes.
  std::vector<std::uint8_t> bytes;
  for (const Cell& c : cells) {
    if (FindAndMarkTile(c.column, c.row)) continue;
    std::unique_ptr<ImgAuto> tile;
    const ResultCode r = LoadCell(c, bytes, tile);
    if (r == kResultNoMemory) {
      ShowWarning("%s", kNoMemoryWarning);
      return kResultNoMemory;
    }
    if (r == kResultSuccess) Insert(std::move(tile));
  }
  return kResultSuccess;
}

ResultCode RasManager::FetchTiles() {
  const ResultCode r = ShowTiles();
  if (r != kResultSuccess) return r;
  return DownloadMissingTiles();
}

ResultCode RasManager::ShowTiles() {
  missing_.clear();
  missingZoom_ = zoom;
  try {
    for (auto& t : tiles_) t->visible = false;
    const std::vector<Cell> cells = GridCells();
    // Bring the grid's tiles to the front first, so that the tiles added below evict only
    // tiles outside the view.
    for (const Cell& c : cells) MarkTile(c.column, c.row);
    for (auto& t : tiles_) t->visible = false;

    if (offline) return LoadCells(cells);

    std::vector<Cell> missing;
    for (const Cell& c : cells) {
      if (FindAndMarkTile(c.column, c.row)) continue;
      // Asked already: its answer is on the way.
      const bool asked = std::any_of(inFlight_.begin(), inFlight_.end(), [&](const InFlight& f) {
        return f.zoom == zoom && f.cell.column == c.column && f.cell.row == c.row;
      });
      if (!asked) missing.push_back(c);
    }
    // Nearest the view's centre first: the requests start in this order and the per-host
    // connection cap queues the rest, so the middle of the view fills first.
    const double cx = grid.firstColumn + grid.columns / 2.0;
    const double cy = grid.firstRow + grid.rows / 2.0;
    std::stable_sort(missing.begin(), missing.end(), [&](const Cell& a, const Cell& b) {
      const double da = std::hypot(a.column + 0.5 - cx, a.row + 0.5 - cy);
      const double db = std::hypot(b.column + 0.5 - cx, b.row + 0.5 - cy);
      return da < db;
    });
    // A service without URLs (a local folder) shows what it can read.
    std::vector<Cell> local;
    for (const Cell& c : missing) {
      if (GetTileUrl(zoom, WrappedColumn(zoom, c.column), c.row).empty()) {
        local.push_back(c);
      } else {
        missing_.push_back(c);
      }
    }
    return LoadCells(local);
  } catch (const std::bad_alloc&) {
    missing_.clear();
    ShowWarning("%s", kNoMemoryWarning);
    return kResultNoMemory;
  }
}

ResultCode RasManager::DownloadMissingTiles() {
  if (missing_.empty() || downloading_ || missingZoom_ != zoom) {
    missing_.clear();
    return kResultSuccess;
  }
  struct Busy {
    bool& flag;
    explicit Busy(bool& f) : flag(f) { flag = true; }
    ~Busy() { flag = false; }
  } busy(downloading_);
  try {
    const std::vector<Cell> asked = std::move(missing_);
    missing_.clear();
    const int batchZoom = zoom;
    std::vector<std::string> urls;
    urls.reserve(asked.size());
    for (const Cell& c : asked) urls.push_back(GetTileUrl(zoom, WrappedColumn(zoom, c.column), c.row));

    cacheWriteFailure_ = kResultSuccess;
    cacheWriteFailurePath_.clear();
    ResultCode result = kResultSuccess;
    std::vector<std::vector<std::uint8_t>> bodies;
    std::vector<int> lengths;
    std::vector<DownloadStatus> statuses;
    DownloadUrls(urls, bodies, lengths, statuses,
                 [&](std::size_t i, DownloadStatus status, std::vector<std::uint8_t>& received) {
                   // Each body is let go once handled, so that the batch holds only the
                   // tiles still in flight.
                   const std::vector<std::uint8_t> body = std::move(received);
                   // After a failure, or once the view moved to another zoom, the rest of
                   // the batch is only waited for.
                   if (result != kResultSuccess || zoom != batchZoom) return;
                   if (status == kDownloadNoConnection) {
                     result = kResultNoConnection;
                     return;
                   }
                   bool announce = false;
                   const ResultCode r = TakeDownload(asked[i], status, body, announce);
                   if (r != kResultSuccess) {
                     result = r;
                     return;
                   }
                   if (announce && tileArrived) tileArrived();
                 },
                 kMaxTileBodyBytes);
    if (result == kResultNoConnection) {
      ReportNoConnection();
      return result;
    }
    if (result == kResultNoMemory) {
      ShowWarning("%s", kNoMemoryWarning);
      return result;
    }
    if (cacheWriteFailure_ != kResultSuccess) {
      ShowFileError(cacheWriteFailure_, cacheWriteFailurePath_);
      cacheWriteFailure_ = kResultSuccess;
      return kResultReported;
    }
    return kResultSuccess;
  } catch (const std::bad_alloc&) {
    ShowWarning("%s", kNoMemoryWarning);
    return kResultNoMemory;
  }
}

ResultCode RasManager::TakeDownload(const Cell& c, DownloadStatus status, std::span<const std::uint8_t> body,
                                    bool& announce) {
  announce = false;
  if (status == kDownloadReceived && !body.empty()) {
    const ResultCode r = AddTileFromData(c.column, c.row, body);
    announce = r == kResultSuccess;
    return r;
  }
  if (!UsesNoDataPlaceholder()) return kResultSuccess;
  AddTileFromData(c.column, c.row, {});
  announce = true;
  return kResultSuccess;
}

void RasManager::CancelDownloads() {
  if (queue_ != nullptr) {
    for (const InFlight& f : inFlight_) queue_->Cancel(f.ticket);
  }
  inFlight_.clear();
}

void RasManager::RequestMissingTiles(HttpQueue& queue) {
  if (queue_ != &queue) CancelDownloads();
  queue_ = &queue;
  // What left the view is not waited for: a pan or a zoom frees the connections for the
  // tiles now shown.
  std::erase_if(inFlight_, [&](const InFlight& f) {
    if (f.zoom == zoom && InGrid(f.cell)) return false;
    queue.Cancel(f.ticket);
    return true;
  });
  if (inFlight_.empty()) {
    // A new run of requests: its failures are told once again.
    noMemoryShown_ = false;
    cacheFailureShown_ = false;
    cacheWriteFailure_ = kResultSuccess;
    cacheWriteFailurePath_.clear();
  }
  std::vector<Cell> asked;
  asked.swap(missing_);
  if (missingZoom_ != zoom) return;
  const int requestZoom = zoom;
  for (const Cell& c : asked) {
    const std::string url = GetTileUrl(zoom, WrappedColumn(zoom, c.column), c.row);
    const HttpQueue::Ticket ticket =
        queue.Get(url, [this, requestZoom, c](DownloadStatus status, std::vector<std::uint8_t>& body) {
          // Each body is let go once handled.
          const std::vector<std::uint8_t> received = std::move(body);
          Landed(requestZoom, c, status, received);
        });
    inFlight_.push_back({ticket, requestZoom, c});
  }
}

void RasManager::Landed(int requestZoom, const Cell& c, DownloadStatus status, std::span<const std::uint8_t> body) {
  std::erase_if(inFlight_, [&](const InFlight& f) {
    return f.zoom == requestZoom && f.cell.column == c.column && f.cell.row == c.row;
  });
  // The view moved on meanwhile (its requests for this cell were cancelled, but the answer
  // had already come).
  if (requestZoom != zoom || !InGrid(c)) return;
  if (status == kDownloadNoConnection) {
    ReportNoConnection();
    return;
  }
  // The tiles still to come would want the memory as well.
  auto outOfMemory = [this] {
    CancelDownloads();
    if (noMemoryShown_) return;
    noMemoryShown_ = true;
    ShowWarning("%s", kNoMemoryWarning);
  };
  try {
    bool announce = false;
    const ResultCode r = TakeDownload(c, status, body, announce);
    if (r == kResultNoMemory) {
      outOfMemory();
      return;
    }
    if (cacheWriteFailure_ != kResultSuccess && !cacheFailureShown_) {
      // Shown once; the cache is not written again until the next run of requests.
      cacheFailureShown_ = true;
      ShowFileError(cacheWriteFailure_, cacheWriteFailurePath_);
    }
    if (announce && tileArrived) tileArrived();
  } catch (const std::bad_alloc&) {
    outOfMemory();
  }
}
