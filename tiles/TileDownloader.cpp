/*
 * Downloads the tiles covering a box and saves those that prove to be images. The constructor
 * turns the box into a tile grid, Download walks that grid row by row and hands paths and URLs to
 * SaveBatch in groups, and SaveBatch checks and writes each answer as it lands, then asks once
 * more for request errors. The failed count and the cancel flag are shared by these steps, and
 * Download resets both at its start.
 */
#include "tiles/TileDownloader.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "common/Messages.h"
#include "common/TextFormat.h"
#include "common/WebMercator.h"
#include "platform/HttpClient.h"
#include "platform/HttpQueue.h"
#include "raster/Ras.h"
#include "tiles/ImgAuto.h"
#include "tiles/RasManager.h"
#include "tiles/TileCache.h"
#include "tiles/TileHosts.h"

namespace {

constexpr std::array<GsiDownloadType, kGsiDownloadTypes> kTypes = {{
    {"std", "png", false},
    {"pale", "png", false},
    {"seamlessphoto", "jpg", true},
}};

constexpr std::uint8_t kPngSignature[8] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
constexpr std::size_t kMinTileBytes = 8;

constexpr const char* kProgressTitle = "地理院地図のダウンロード";
constexpr const char* kProgressText = "ダウンロード中  %d / %d";
constexpr const char* kCannotCreate = "%s を開くことができません。";
constexpr const char* kRetryCannotCreate = "ファイルが開けません。\n%s";
constexpr const char* kDownloaded = "%d タイルをダウンロードしました。\n";
constexpr const char* kDownloadedSome = "%d タイルをダウンロードしました。\n%d タイルはダウンロードできませんでした。\n";
constexpr const char* kDownloadedNone = "タイルをダウンロードできませんでした。\n";

// The number of columns (or rows) from first to last, counting last only when the edge does
// not fall exactly on its boundary.
int Span(int first, int last, bool edgeOnBoundary) { return last - first + (edgeOnBoundary ? 0 : 1); }

}  // namespace

const GsiDownloadType& GsiDownloadTypeOf(int type) {
  if (type < 0 || type >= kGsiDownloadTypes) type = 0;
  return kTypes[static_cast<std::size_t>(type)];
}

bool HasTileSignature(const std::vector<std::uint8_t>& bytes, bool jpeg) {
  // The minimum equals the PNG signature's length, so neither check below reads past the end.
  if (bytes.size() < kMinTileBytes) return false;
  if (jpeg) return bytes[0] == 0xFF && bytes[1] == 0xD8;
  return std::memcmp(bytes.data(), kPngSignature, sizeof kPngSignature) == 0;
}

bool IsTileImage(const std::vector<std::uint8_t>& bytes, bool jpeg) {
  if (!HasTileSignature(bytes, jpeg)) return false;
  const int format = jpeg ? kImageFormatJpeg : kImageFormatPng;
  // The decoded tile is thrown away; only whether decoding succeeds matters, since the file gets
  // the downloaded bytes.
  ImgAuto tile(0, 0, false, format);
  return DecodeTile(tile, bytes, format) == kResultSuccess;
}

std::string TileDownloadReport(int saved, int failed) {
  if (saved <= 0) return kDownloadedNone;
  return failed > 0 ? FormatText(kDownloadedSome, saved, failed) : FormatText(kDownloaded, saved);
}

TileDownloader::TileDownloader(const FRECT& box, int z) : zoom(z) {
  firstColumn = LonToTileX(box.xmin, zoom);
  const int lastColumn = LonToTileX(box.xmax, zoom);
  // With first column 10 and last column 12 this gives 3, or 2 when the box ends exactly on the
  // west edge of column 12.
  columns = Span(firstColumn, lastColumn, TileXToLon(lastColumn, zoom) == box.xmax);
  firstRow = LatToTileY(box.ymax, zoom);
  const int lastRow = LatToTileY(box.ymin, zoom);
  const int rows = Span(firstRow, lastRow, TileYToLat(lastRow, zoom) == box.ymin);
  count = columns * rows;
  // The area grows to whole tiles: these are the outer edges of the grid, not of the box.
  west = TileXToLon(firstColumn, zoom);
  east = TileXToLon(firstColumn + columns, zoom);
  north = TileYToLat(firstRow, zoom);
  south = TileYToLat(firstRow + rows, zoom);
}

double TileDownloader::GetTileWidthSeconds() const {
  const int c = LonToTileX((west + east) / 2.0, zoom);
  return (TileXToLon(c + 1, zoom) - TileXToLon(c, zoom)) * 3600.0;
}

double TileDownloader::GetTileHeightSeconds() const {
  // Mercator rows cover fewer degrees away from the equator, so the height is that of the middle
  // row.
  const int r = LatToTileY((north + south) / 2.0, zoom);
  return (TileYToLat(r, zoom) - TileYToLat(r + 1, zoom)) * 3600.0;
}

bool TileDownloader::KeepWaiting() {
  // The progress window tells a cancel once, so the answer is kept in cancelled and holds for
  // later calls.
  if (!cancelled && progress_ != nullptr && progress_->IsCancelled()) cancelled = true;
  return !cancelled;
}

int TileDownloader::Download(std::vector<std::string>& saved, int type, const std::string& folder,
                             TileDownloadProgress* progress) {
  const GsiDownloadType& t = GsiDownloadTypeOf(type);
  const std::size_t before = saved.size();
  failed = 0;
  cancelled = false;
  progress_ = progress;
  if (progress != nullptr) progress->Begin(kProgressTitle, count);
  std::vector<std::string> paths;
  std::vector<std::string> urls;
  const std::string base = TileHostBase(TileHost::kGsi);
  for (int i = 0; i < count && columns > 0 && !cancelled; ++i) {
    // With 3 columns, i = 4 is the second tile of the second row: row firstRow + 1, column
    // firstColumn + 1.
    const int row = firstRow + i / columns;
    const int column = firstColumn + i % columns;
    paths.push_back(CacheTilePath(folder, {t.layerId}, zoom, column, row, t.extension));
    urls.push_back(base + FormatText("/xyz/%s/%d/%d/%d.%s", t.layerId, zoom, column, row, t.extension));
    if (static_cast<int>(paths.size()) == kTileDownloadBatch) {
      if (progress != nullptr) {
        progress->SetText(FormatText(kProgressText, i + 1, count));
        progress->SetPos(i + 1);
      }
      if (!KeepWaiting()) break;
      SaveBatch(paths, urls, saved, t.jpeg);
      paths.clear();
      urls.clear();
    }
  }
  // The last, partly filled batch: 250 tiles go out as 100 and 100 in the loop and 50 here.
  if (!paths.empty() && !cancelled) {
    if (progress != nullptr) {
      progress->SetText(FormatText(kProgressText, count, count));
      progress->SetPos(count);
    }
    SaveBatch(paths, urls, saved, t.jpeg);
  }
  progress_ = nullptr;
  return static_cast<int>(saved.size() - before);
}

bool TileDownloader::SaveBatch(const std::vector<std::string>& paths, const std::vector<std::string>& urls,
                               std::vector<std::string>& saved, bool jpeg) {
  const std::size_t n = std::min(paths.size(), urls.size());
  std::vector<std::string> asked(urls.begin(), urls.begin() + static_cast<std::ptrdiff_t>(n));
  std::vector<std::size_t> retries;
  bool stop = false;
  bool noConnection = false;
  bool retrying = false;
  // Each answer is saved or let go as it lands, so the batch holds only tiles in flight.
  auto take = [&](std::size_t k, DownloadStatus status, std::vector<std::uint8_t>& body) {
    if (stop) return;
    // On the retry k counts within the shorter list: with retries {4, 9}, k = 1 is tile 9 of the
    // batch.
    const std::size_t i = retrying ? retries[k] : k;
    if (status == kDownloadNoConnection) {
      noConnection = true;
      stop = true;
      return;
    }
    // A second request error falls through to the failed count below, so no tile is asked a third
    // time.
    if (status == kDownloadRequestError && !retrying) {
      retries.push_back(i);
      return;
    }
    // An empty path means the layer id or a number could not make a safe path.
    if (status != kDownloadReceived || paths[i].empty() || !IsTileImage(body, jpeg)) {
      ++failed;
      return;
    }
    if (WriteCacheFile(paths[i], body) != kResultSuccess) {
      ShowWarning(retrying ? kRetryCannotCreate : kCannotCreate, paths[i].c_str());
      stop = true;
      return;
    }
    saved.push_back(paths[i]);
  };
  // take cannot end the fetch itself; it sets stop, and this condition turns false at its next
  // call.
  auto keepWaiting = [&] { return !stop && KeepWaiting(); };
  FetchWhileWaiting(asked, kMaxTileBodyBytes, take, keepWaiting);
  if (noConnection) ReportNoConnection();
  if (stop || cancelled) return false;
  if (retries.empty()) return true;
  std::vector<std::string> again;
  for (const std::size_t i : retries) again.push_back(urls[i]);
  // Must be set before the fetch, as take reads it to map its index and to stop collecting
  // retries.
  retrying = true;
  FetchWhileWaiting(again, kMaxTileBodyBytes, take, keepWaiting);
  if (noConnection) ReportNoConnection();
  return !stop && !cancelled;
}
