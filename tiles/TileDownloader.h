// TileDownloader: the GSI map tiles of an area, fetched at one zoom into a folder as files
// that stay there ("<folder>/<layer id>/<zoom>/<column>/<row>.<ext>"), for the document to
// open as georeferenced images afterwards.
//
// Only tiles whose bytes carry the image signature of their map type and decode as an image
// within the caps of the map's own tiles are saved, on the first try and on the retry alike:
// a server's error page answered with status 200, or junk after a signature, never becomes a
// tile file. Requests go through the HTTP layer, so the proxy of the settings applies to the
// retries too. They run beside the event loop while the progress window stays live: its
// cancel ends the batch in flight at once, keeping the tiles already saved.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/FPoint.h"

// An area of more tiles than this is refused before anything is fetched.
inline constexpr int kMaxDownloadTiles = 2000;
// Tiles requested in one batch.
inline constexpr int kTileDownloadBatch = 100;
inline constexpr int kMinDownloadZoom = 2;
inline constexpr int kMaxDownloadZoom = 18;
inline constexpr int kDefaultDownloadZoom = 15;

// The map types of the download: 0 standard, 1 pale, 2 seamless photo.
struct GsiDownloadType {
  const char* layerId;
  const char* extension;
  bool jpeg;  // the JPEG signature is required, else the PNG one
};
inline constexpr int kGsiDownloadTypes = 3;
// The row of type; any other number gives the standard map's.
const GsiDownloadType& GsiDownloadTypeOf(int type);

// True when bytes start with the JPEG signature (jpeg) or the 8 bytes of the PNG one.
bool HasTileSignature(const std::vector<std::uint8_t>& bytes, bool jpeg);

// True when bytes carry the signature and decode as a tile of the map type.
bool IsTileImage(const std::vector<std::uint8_t>& bytes, bool jpeg);

// The end report of a download that saved saved tiles, failed being answered without one.
std::string TileDownloadReport(int saved, int failed);

// What the download shows while it runs; the application gives its progress window.
class TileDownloadProgress {
 public:
  virtual ~TileDownloadProgress() = default;
  virtual void Begin(const std::string& title, int count) = 0;
  virtual void SetText(const std::string& text) = 0;
  virtual void SetPos(int pos) = 0;
  // Asked at each batch and, while a batch waits, at least every few tens of milliseconds;
  // it keeps the window live. A cancel is told once.
  virtual bool IsCancelled() = 0;
};

class TileDownloader {
 public:
  // box in degrees, west <= east and south <= north; zoom 2-18.
  TileDownloader(const FRECT& box, int zoom);
  virtual ~TileDownloader() = default;

  // The width and height in seconds of arc of the tile at the middle of the area.
  double GetTileWidthSeconds() const;
  double GetTileHeightSeconds() const;

  // Fetches every tile, row by row from the north-west, in batches of kTileDownloadBatch;
  // the paths of the files saved are appended to saved. Cancel ends the batch in flight and
  // the download: what that batch saved stays. The number of files saved; failed counts the
  // tiles answered without a file.
  int Download(std::vector<std::string>& saved, int type, const std::string& folder,
               TileDownloadProgress* progress);
  // One batch: paths[i] receives the body of urls[i] when it is a tile image; request errors
  // are asked once more. False when the batch ended early (no connection, a file that could
  // not be written, each reported, or cancel).
  bool SaveBatch(const std::vector<std::string>& paths, const std::vector<std::string>& urls,
                 std::vector<std::string>& saved, bool jpeg);

  double west = 0.0;
  double south = 0.0;
  double east = 0.0;
  double north = 0.0;
  int zoom = 0;
  int count = 0;
  int firstColumn = 0;
  int firstRow = 0;
  int columns = 0;
  // Tiles answered without a file being saved (errors, no image, too large), by Download.
  int failed = 0;
  bool cancelled = false;

 private:
  // The progress window of the running download, asked while a batch waits.
  TileDownloadProgress* progress_ = nullptr;
  bool KeepWaiting();
};
