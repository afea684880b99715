/*
 * Keeps the GeoJSON tiles of one background layer in memory and finds the photo period under a
 * point. For each view ChooseGrid, ShowTiles and RequestMissingTiles are to be called in that
 * order: the first sets grid_, the second marks the tiles held and fills missing_, the third turns
 * missing_ into requests noted in inFlight_. An answer comes back through Landed, which adds the
 * tile at the front of tiles_ and calls tileArrived. Offline, ShowTiles reads cache files instead.
 * The order of tiles_ decides which tile is dropped when the list is full, and the visible flags
 * decide which tiles FindPeriodAt searches.
 */
#include "tiles/VecTileLayer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>

#include "common/FileUtil.h"
#include "common/Numbers.h"
#include "common/TextFormat.h"
#include "common/WebMercator.h"
#include "formats/geojson/GeoJsonReader.h"
#include "platform/HttpClient.h"
#include "platform/TextCodec.h"
#include "tiles/TileCache.h"
#include "tiles/TileHosts.h"
#include "tiles/TileLineParts.h"

namespace {

using namespace tileline;

constexpr double kMaxDenominator = 2147483647.0;
constexpr double kMaxMercatorLat = 85.051128;
constexpr double kWorldWest = -180.0;
// East of 180 the grid's column numbers run on, so a view across the date line stays one unbroken
// range.
constexpr double kWorldEast = 360.0;
constexpr const char* kNoMemory = "メモリの確保に失敗しました。";
constexpr const char* kFillColourColumn = "_fillColor";
constexpr const char* kPeriodColumn = "撮影年月";

FRECT BoxOf(const std::vector<std::vector<std::vector<FPOINT>>>& parts) {
  // Starts inside out so that the first point sets all four sides. Without points it stays so, and
  // Overlaps then finds no view that meets it.
  FRECT b{HUGE_VAL, HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
  for (const auto& rings : parts) {
    for (const auto& ring : rings) {
      for (const FPOINT& p : ring) {
        b.xmin = std::min(b.xmin, p.x);
        b.ymin = std::min(b.ymin, p.y);
        b.xmax = std::max(b.xmax, p.x);
        b.ymax = std::max(b.ymax, p.y);
      }
    }
  }
  return b;
}

bool Overlaps(const FRECT& a, const FRECT& b) {
  // Boxes that only touch count as overlapping.
  return !(a.xmax < b.xmin || a.xmin > b.xmax || a.ymax < b.ymin || a.ymin > b.ymax);
}

// Even-odd over every ring of every part: holes stay outside.
bool Contains(const VecTilePolygon& polygon, const FPOINT& p) {
  bool inside = false;
  for (const auto& rings : polygon.parts) {
    for (const auto& ring : rings) {
      const std::size_t n = ring.size();
      for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
        const FPOINT& a = ring[i];
        const FPOINT& b = ring[j];
        // The first test lets through only edges that cross the height of p, which also keeps a
        // horizontal edge from dividing by zero. For p = (1, 1) in the square 0 to 2, the side x =
        // 2 lies to the right and toggles once, the side x = 0 does not: inside. A hole around p
        // would toggle a second time.
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) inside = !inside;
      }
    }
  }
  return inside;
}

int ColumnOf(const std::vector<std::string>& columns, const char* name) {
  for (std::size_t i = 0; i < columns.size(); ++i) {
    if (columns[i] == name) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace

platform::Colour ParseHexColour(std::string_view text) {
  // The length check comes first because substr throws when its start lies past the end. "#ff8000"
  // gives 255, 128, 0.
  if (text.size() != 7) return kVecTileGrey;
  const unsigned r = ParseFixedHex(text.substr(1), 2);
  const unsigned g = ParseFixedHex(text.substr(3), 2);
  const unsigned b = ParseFixedHex(text.substr(5), 2);
  return platform::Rgb(static_cast<int>(r), static_cast<int>(g), static_cast<int>(b));
}

// --- VecTileData ---------------------------------------------------------------------------

VecTileData::VecTileData(int tileKind, bool mercator) : webMercator(mercator), kind(tileKind) {}

bool VecTileData::IsTile(int k, int z, int c, int r) const {
  return kind == k && zoom == z && column == c && row == r;
}

void VecTileData::SetTilePosition(const std::string& tilePath, int c, int r, const FRECT& tileBox) {
  path = tilePath;
  column = c;
  row = r;
  box = tileBox;
  label = FormatText("%d/%d/%d", zoom, c, r);
}

ResultCode VecTileData::LoadGeoJsonFile(const std::string& file) {
  std::FILE* f = OpenRegularFileForReading(file);
  if (f == nullptr) return kResultCannotOpen;
  std::string text;
  const std::uint64_t size = GetFileSizeByPath(file);
  ResultCode result = 0;
  if (size > 0 && size <= kMaxVecTileBytes) {
    text.resize(static_cast<std::size_t>(size));
    const std::size_t got = std::fread(text.data(), 1, text.size(), f);
    text.resize(got);
    // An empty read gives 0, which is not kResultSuccess, so LoadCachedTile keeps the tile as one
    // without data.
    result = got == 0 ? 0 : ReadGeoJson(text);
  }
  std::fclose(f);
  return result;
}

ResultCode VecTileData::LoadGeoJsonData(std::span<const std::uint8_t> bytes) {
  return ReadGeoJson(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

ResultCode VecTileData::ReadGeoJson(std::string_view text) {
  // An HTML page sent in place of a tile starts with "<!DOCTYPE".
  if (text.substr(0, 2) == "<!") {
    DebugPrint("%.4s\n", std::string(text.substr(0, 4)).c_str());
    return kResultBadFormat;
  }
  try {
    formats::geojson::GeoJsonData data;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    const ResultCode r = formats::geojson::Read(std::span<const std::uint8_t>(bytes, text.size()), data);
    if (r == kResultNoMemory) return r;
    if (r != kResultSuccess) return 0;
    if (data.polygons.empty()) return kResultNoData;
    // The old polygons go only once the new text has been parsed and holds polygons; the earlier
    // returns leave them as they were.
    polygons_.clear();
    polygons_.reserve(data.polygons.size());
    for (auto& parts : data.polygons) {
      VecTilePolygon polygon;
      polygon.parts = std::move(parts);
      if (webMercator) {
        for (auto& rings : polygon.parts) {
          for (auto& ring : rings) LonLatArrayToMercator(ring.data(), static_cast<std::ptrdiff_t>(ring.size()));
        }
      }
      // Taken after the conversion, so that the box is in the same units as the view and the point
      // given to PeriodAt.
      polygon.box = BoxOf(polygon.parts);
      polygons_.push_back(std::move(polygon));
    }
    const formats::geojson::PropertyTable& table = data.polygonTable;
    // Rows belong to polygons by index alone. If the counts differ, no row can be assigned, and
    // the polygons keep their default colour and have no period.
    if (table.rows.size() == polygons_.size()) {
      const int colour = ColumnOf(table.columns, kFillColourColumn);
      const int period = ColumnOf(table.columns, kPeriodColumn);
      for (std::size_t i = 0; i < polygons_.size(); ++i) {
        const std::vector<std::string>& row = table.rows[i];
        if (colour >= 0 && static_cast<std::size_t>(colour) < row.size()) {
          polygons_[i].colour = ParseHexColour(row[static_cast<std::size_t>(colour)]);
        }
        if (period >= 0 && static_cast<std::size_t>(period) < row.size()) {
          polygons_[i].hasPeriod = true;
          polygons_[i].period = row[static_cast<std::size_t>(period)];
        }
      }
    }
    return kResultSuccess;
  } catch (const std::bad_alloc&) {
    // Leaves no half-built list behind.
    polygons_.clear();
    return kResultNoMemory;
  }
}

bool VecTileData::PeriodAt(const FPOINT& point, const FRECT& view, std::string& period) const {
  if (polygons_.empty()) return false;
  // One polygon without a period makes the whole tile give no answer, even if another polygon with
  // a period contains the point.
  for (const VecTilePolygon& p : polygons_) {
    if (!p.hasPeriod) return false;
  }
  // Backwards, so that where polygons overlap the later one in the tile wins.
  for (auto it = polygons_.rbegin(); it != polygons_.rend(); ++it) {
    if (!Overlaps(it->box, view) || !Contains(*it, point)) continue;
    period = it->period;
    return true;
  }
  return false;
}

// --- VecTileLayer --------------------------------------------------------------------------

VecTileLayer::VecTileLayer(int k) : kind(k) {}

// The request handlers hold this, so the requests must be cancelled before the layer goes. The
// queue has to outlive them, since queue_ is a plain pointer.
VecTileLayer::~VecTileLayer() { FreeTiles(); }

// Leaves display, kind and webMercator as they are.
void VecTileLayer::Reset() {
  name = kVecTileLayerName;
  shown = 0;
  saveTiles = 0;
  offline = 0;
  showNoData = 1;
  absolutePaths = 0;
  scaleLimit = kVecTileScaleLimit;
  cacheFolder.clear();
  FreeTiles();
}

void VecTileLayer::ClearTiles() {
  CancelDownloads();
  tiles_.clear();
  missing_.clear();
}

void VecTileLayer::FreeTiles() {
  ClearTiles();
  tiles_.shrink_to_fit();
}

bool VecTileLayer::ApplyDisplaySetting(const ImageDispSetting& setting) {
  if (setting == display) return false;
  display = setting;
  for (auto& t : tiles_) t->SetDisplaySetting(setting);
  return true;
}

bool VecTileLayer::ChooseGrid(const VcTransform& transform, const RECT& client) {
  if (shown == 0) return false;
  const double d = transform.scaleDenominator;
  // Written as a negated <= so that a NaN denominator is refused too; a zero scale would divide by
  // zero below.
  if (!(d <= kMaxDenominator) || transform.scaleX == 0 || transform.scaleY == 0) return false;
  // Rounded first: with the limit 500000, a denominator of 500000.4 still draws and 500000.5 does
  // not.
  if (std::round(d) > scaleLimit) return false;
  // Client y grows downwards and world y upwards, hence the minus sign and the bottom edge giving
  // ymin. With offset 0 and scale 0.01, a client area 600 high spans y from -60000 to 0.
  FRECT box{(client.left - transform.offsetX) / transform.scaleX, -(client.bottom - transform.offsetY) / transform.scaleY,
            (client.right - transform.offsetX) / transform.scaleX, -(client.top - transform.offsetY) / transform.scaleY};
  // The grid is computed in degrees, whatever the display uses.
  if (webMercator) {
    FRECT degrees{};
    MercatorRectToLonLat(box, degrees);
    box = degrees;
  }
  box.xmin = std::max(box.xmin, kWorldWest);
  box.ymin = std::max(box.ymin, -kMaxMercatorLat);
  box.xmax = std::min(box.xmax, kWorldEast);
  box.ymax = std::min(box.ymax, kMaxMercatorLat);
  zoom = kVecTileZoom;
  return ComputeXyzGrid(box, zoom, kVecTileMaxColumns, kVecTileMaxRows, grid_);
}

bool VecTileLayer::InGrid(const Cell& c) const {
  return c.column >= grid_.firstColumn && c.column < grid_.firstColumn + grid_.columns && c.row >= grid_.firstRow &&
         c.row < grid_.firstRow + grid_.rows;
}

void VecTileLayer::MarkTile(int column, int row) {
  for (auto& t : tiles_) {
    if (t->column == column && t->row == row && t->zoom == zoom) t->visible = true;
  }
}

// Takes a tile only if it is not yet marked, so ShowTiles clears the flags before its pass. The
// tile found moves to the front and those before it shift back by one, keeping their order: taking
// C from A B C D gives C A B D.
bool VecTileLayer::FindAndMarkTile(int column, int row) {
  for (std::size_t i = 0; i < tiles_.size(); ++i) {
    VecTileData& t = *tiles_[i];
    if (!t.IsTile(kind, kVecTileZoom, column, row) || t.visible) continue;
    t.visible = true;
    // The most recently visible first.
    std::rotate(tiles_.begin(), tiles_.begin() + static_cast<std::ptrdiff_t>(i),
                tiles_.begin() + static_cast<std::ptrdiff_t>(i) + 1);
    return true;
  }
  return false;
}

// Places a tile that the list does not hold yet. It gets the current display setting here because
// ApplyDisplaySetting reaches only tiles already in the list. The capacity equals the largest
// grid, 60 x 40 = 2,400 cells, so one whole view fits.
void VecTileLayer::Insert(std::unique_ptr<VecTileData> tile, int column, int row) {
  FRECT box = TileExtent(kVecTileZoom, column, row, false);
  if (webMercator) {
    FRECT metres{};
    LonLatRectToMercator(box, metres);
    box = metres;
  }
  tile->SetTilePosition(GetTilePath(column, row), column, row, box);
  tile->SetDisplaySetting(display);
  tile->visible = true;
  // A full list lets its least recently visible tile go.
  if (static_cast<int>(tiles_.size()) >= kVecTileCapacity) tiles_.pop_back();
  tiles_.insert(tiles_.begin(), std::move(tile));
  DebugPrint("read %d, %d, %s\n", static_cast<int>(tiles_.size()), kVecTileZoom, tiles_.front()->path.c_str());
}

ResultCode VecTileLayer::ShowTiles() {
  for (auto& t : tiles_) t->visible = false;
  missing_.clear();
  for (int r = 0; r < grid_.rows; ++r) {
    for (int c = 0; c < grid_.columns; ++c) {
      const Cell cell{grid_.firstColumn + c, grid_.firstRow + r};
      if (FindAndMarkTile(cell.column, cell.row)) continue;
      // The cache files are read here only when offline; otherwise a cell not in memory goes to
      // missing_, unless its request is already running.
      if (offline != 0) {
        if (LoadCachedTile(cell.column, cell.row) == kResultNoMemory) {
          // Warned once, not at every paint; RequestMissingTiles clears the flag when it finds
          // nothing left in flight.
          if (!noMemoryShown_) ShowWarning("%s", kNoMemory);
          noMemoryShown_ = true;
          return kResultNoMemory;
        }
        continue;
      }
      const bool asked = std::any_of(inFlight_.begin(), inFlight_.end(), [&](const InFlight& f) {
        return f.cell.column == cell.column && f.cell.row == cell.row;
      });
      if (!asked) missing_.push_back(cell);
    }
  }
  return kResultSuccess;
}

ResultCode VecTileLayer::LoadCachedTile(int column, int row) {
  if (FindAndMarkTile(column, row)) return kResultSuccess;
  try {
    auto tile = std::make_unique<VecTileData>(kind, webMercator);
    const ResultCode r = tile->LoadGeoJsonFile(GetTilePath(column, row));
    if (r == kResultNoMemory) return r;
    // A file that is absent or unreadable also becomes a tile, so later paints do not try it again
    // while the tile stays in the list. Lack of memory, returned above, adds none.
    tile->noData = r != kResultSuccess;
    Insert(std::move(tile), column, row);
    return kResultSuccess;
  } catch (const std::bad_alloc&) {
    return kResultNoMemory;
  }
}

ResultCode VecTileLayer::AddTileFromData(int column, int row, std::span<const std::uint8_t> bytes) {
  auto tile = std::make_unique<VecTileData>(kind, webMercator);
  if (bytes.empty() || tile->LoadGeoJsonData(bytes) != kResultSuccess) tile->noData = true;
  // An empty answer is kept in memory only and writes no file.
  if (saveTiles != 0 && !bytes.empty()) {
    const std::string path = GetTilePath(column, row);
    // Returns before Insert, so the cell counts as missing again at the next ShowTiles.
    if (path.empty() || WriteCacheFile(path, bytes) != kResultSuccess) return kResultCannotOpen;
  }
  Insert(std::move(tile), column, row);
  return kResultSuccess;
}

void VecTileLayer::RequestMissingTiles(HttpQueue& queue) {
  // A ticket means something only to the queue that gave it, so the old queue's requests are
  // cancelled before queue_ changes.
  if (queue_ != &queue) CancelDownloads();
  queue_ = &queue;
  std::erase_if(inFlight_, [&](const InFlight& f) {
    if (InGrid(f.cell)) return false;
    queue.Cancel(f.ticket);
    return true;
  });
  if (inFlight_.empty()) noMemoryShown_ = false;
  std::vector<Cell> asked;
  // Emptying missing_ keeps a second call from asking for the same cells again.
  asked.swap(missing_);
  for (const Cell& c : asked) {
    // The handler gets a span over its own local copy of the body, so the bytes last through all
    // of Landed, even if that cancels requests. The entry joins inFlight_ after Get returns; a
    // handler run inside Get would find nothing to erase, and the cell would stay listed as in
    // flight.
    const HttpQueue::Ticket ticket = queue.Get(GetTileUrl(c.column, c.row),
                                               [this, c](DownloadStatus status, std::vector<std::uint8_t>& body) {
                                                 const std::vector<std::uint8_t> received = std::move(body);
                                                 Landed(c, status, received);
                                               });
    inFlight_.push_back({ticket, c});
  }
}

void VecTileLayer::CancelDownloads() {
  if (queue_ != nullptr) {
    for (const InFlight& f : inFlight_) queue_->Cancel(f.ticket);
  }
  inFlight_.clear();
}

void VecTileLayer::Landed(const Cell& c, DownloadStatus status, std::span<const std::uint8_t> body) {
  // Erased before any return, so that a cell that ends without a tile can be asked for again.
  std::erase_if(inFlight_, [&](const InFlight& f) { return f.cell.column == c.column && f.cell.row == c.row; });
  if (!InGrid(c)) return;
  // Without a connection no tile is added, and the cell stays open for a later request. Any other
  // failure goes on with empty bytes and leaves a tile without data.
  if (status == kDownloadNoConnection) {
    ReportNoConnection();
    return;
  }
  try {
    const bool received = status == kDownloadReceived && !body.empty();
    if (AddTileFromData(c.column, c.row, received ? body : std::span<const std::uint8_t>{}) != kResultSuccess) return;
  } catch (const std::bad_alloc&) {
    // The remaining requests would need memory as well, so they are dropped.
    CancelDownloads();
    if (!noMemoryShown_) ShowWarning("%s", kNoMemory);
    noMemoryShown_ = true;
    return;
  }
  // Comes last, when the tile is in the list and its request is gone, so the callee may start a
  // new pass over the grid.
  if (tileArrived) tileArrived();
}

bool VecTileLayer::FindPeriodAt(const FPOINT& point, const FRECT& view, std::string& period) const {
  for (const auto& t : tiles_) {
    if (t->visible && !t->noData && t->PeriodAt(point, view, period)) return true;
  }
  return false;
}

// The column is wrapped here and in GetTileUrl, while cells and tiles keep the grid's own number.
// Zoom 11 has 2,048 columns: longitude 190 falls in column 2104, which wraps to 56, the column of
// longitude -170.
std::string VecTileLayer::GetTilePath(int column, int row) const {
  return CacheTilePath(cacheFolder, {"seamlessphoto_spec"}, kVecTileZoom, WrappedColumn(kVecTileZoom, column), row,
                       "geojson");
}

std::string VecTileLayer::GetTileUrl(int column, int row) const {
  return TileHostBase(TileHost::kGsi) + FormatText("/xyz/seamlessphoto_spec/%d/%d/%d.geojson", kVecTileZoom,
                                                   WrappedColumn(kVecTileZoom, column), row);
}

std::string VecTileLayer::WriteLine(std::string_view base) const {
  LineWriter w(kVecTileKey);
  // Nine values, six zeros, the folder and the name make the 17 fields that ReadLine requires, and
  // it reads them by position, counted from 1. The constant 0 is field 4, which ReadLine passes
  // over.
  for (int v : {shown, saveTiles, offline, 0, showNoData, absolutePaths, kind, display.frame, display.tileLabel}) w.Int(v);
  for (int i = 0; i < 6; ++i) w.Int(0);
  w.Text(FolderForLine(cacheFolder, base, absolutePaths));
  std::string line = w.Finish();
  line += ',';
  WriteCsvLastField(line, name);
  return line;
}

bool VecTileLayer::ReadLine(std::string_view value, std::string_view base) {
  const LineFields f(value, kVecTileLineMaxFields);
  // Checked before anything is assigned, so a short line leaves the layer unchanged.
  if (f.Count() < kVecTileLineFields) return false;
  ImageDispSetting read;
  read.frame = f.Int(8);
  read.tileLabel = f.Int(9);
  ApplyDisplaySetting(read);
  shown = f.Int(1);
  saveTiles = f.Int(2);
  offline = f.Int(3);
  showNoData = f.Int(5);
  // Must be read before the folder, which is resolved with it.
  absolutePaths = f.Int(6);
  // Tiles held under another kind are no longer matched by FindAndMarkTile after this.
  kind = f.Int(7);
  cacheFolder = FolderFromLine(f.Text(16), base, absolutePaths);
  name = platform::CutToCp932Bytes(f.Text(17), kVecTileNameBytes);
  return true;
}
