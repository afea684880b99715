/*
 * Reads a two-band float GeoTIFF held in memory and turns its pixels into datum correction nodes
 * on the third-order mesh lattice. ReadGridGeoTiff checks the signature and opens libtiff on
 * callbacks that share one MemorySource, which also collects the error text. ReadOpenTiff then
 * checks size, sample layout and georeferencing before ReadTiles or ReadStrips decodes pixels, and
 * both pass their blocks to TakeBlock. Nodes gather in a local set that is merged into the
 * caller's only after the whole image was read, so a failure leaves the caller's nodes as they
 * were.
 */
#include "common/GridGeoTiff.h"

#include <tiffio.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

namespace {

// GeoTIFF tags and keys (they are not known to libtiff and are read as anonymous tags).
constexpr ttag_t kModelPixelScaleTag = 33550;
constexpr ttag_t kModelTiepointTag = 33922;
constexpr ttag_t kGeoKeyDirectoryTag = 34735;
constexpr int kRasterTypeGeoKey = 1025;
constexpr int kRasterPixelIsPoint = 2;

constexpr int kSampleCount = 2;  // latitude, longitude
constexpr std::uint16_t kBitsPerSample = 32;

// libtiff refuses any single allocation above this, whatever a damaged file claims.
constexpr tmsize_t kMaxTiffAllocation = 64 << 20;

// The grid's lattice must meet the mesh nodes to well within a float's precision.
constexpr double kLatticeToleranceSeconds = 1e-3;

// ---- reading from memory ----

struct MemorySource {
  // A view, not a copy: the caller's buffer must outlive the open TIFF handle.
  std::span<const std::uint8_t> bytes;
  // May lie beyond the end after a seek; MemRead then delivers nothing.
  std::uint64_t pos = 0;
  // Holds the latest libtiff error, each new one replacing the one before.
  std::string lastError;
};

tmsize_t MemRead(thandle_t handle, void* buffer, tmsize_t size) {
  auto* src = static_cast<MemorySource*>(handle);
  // The position test also keeps the unsigned subtraction below from wrapping. With 100 bytes and
  // pos 90, a request for 20 returns the last 10.
  if (size <= 0 || src->pos >= src->bytes.size()) return 0;
  std::uint64_t n = std::min<std::uint64_t>(static_cast<std::uint64_t>(size), src->bytes.size() - src->pos);
  std::memcpy(buffer, src->bytes.data() + src->pos, n);
  src->pos += n;
  return static_cast<tmsize_t>(n);
}

tmsize_t MemWrite(thandle_t, void*, tmsize_t) { return 0; }

toff_t MemSeek(thandle_t handle, toff_t offset, int whence) {
  auto* src = static_cast<MemorySource*>(handle);
  std::uint64_t base = whence == SEEK_CUR ? src->pos : whence == SEEK_END ? src->bytes.size() : 0;
  // Offsets are unsigned; a negative relative offset arrives as a huge value and wraps.
  src->pos = base + offset;
  // The position is not limited to the data. From pos 100 a relative offset of -20 wraps round to
  // 80.
  return src->pos;
}

// Nothing to release, as the source is a local of ReadGridGeoTiff.
int MemClose(thandle_t) { return 0; }
toff_t MemSize(thandle_t handle) { return static_cast<MemorySource*>(handle)->bytes.size(); }
// Returning 0 tells libtiff that no mapping is available, so it goes through MemRead.
int MemMap(thandle_t, void**, toff_t*) { return 0; }
void MemUnmap(thandle_t, void*, toff_t) {}

int KeepError(TIFF*, void* user, const char* module, const char* format, va_list args) {
  char text[512];
  // Messages longer than 511 bytes are cut off, with the terminator kept.
  std::vsnprintf(text, sizeof text, format, args);
  auto* src = static_cast<MemorySource*>(user);
  src->lastError = std::string(module != nullptr ? module : "") + ": " + text;
  return 1;  // handled: nothing reaches stderr
}

int IgnoreWarning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

struct TiffCloser {
  void operator()(TIFF* tif) const { TIFFClose(tif); }
};
struct OptionsFree {
  void operator()(TIFFOpenOptions* options) const { TIFFOpenOptionsFree(options); }
};

// ---- GeoTIFF tags ----

// An anonymous tag's values; false when the tag is absent or of another type.
template <typename T>
bool GetArrayTag(TIFF* tif, ttag_t tag, TIFFDataType type, std::vector<T>& out) {
  const TIFFField* field = TIFFFindField(tif, tag, TIFF_ANY);
  // The pass-count test matters because TIFFGetField takes variable arguments: a field that does
  // not pass a count would be read with the wrong argument list.
  if (field == nullptr || TIFFFieldDataType(field) != type || !TIFFFieldPassCount(field)) {
    return false;
  }
  const T* data = nullptr;
  std::uint32_t count = 0;
  // The width of the count depends on the field: 32 bits for TIFF_VARIABLE2, 16 bits otherwise.
  // The variable handed over must match, as the compiler cannot check it.
  if (TIFFFieldReadCount(field) == TIFF_VARIABLE2) {
    if (TIFFGetField(tif, tag, &count, &data) != 1) return false;
  } else {
    std::uint16_t count16 = 0;
    if (TIFFGetField(tif, tag, &count16, &data) != 1) return false;
    count = count16;
  }
  if (data == nullptr) return false;
  // The array belongs to libtiff, so its values are copied out.
  out.assign(data, data + count);
  return true;
}

// PixelIsArea, the GeoTIFF default, unless the key directory says PixelIsPoint.
bool PixelIsPoint(TIFF* tif) {
  std::vector<std::uint16_t> keys;
  // The directory opens with a header of four values, the last being the number of keys; without a
  // full header the default applies.
  if (!GetArrayTag(tif, kGeoKeyDirectoryTag, TIFF_SHORT, keys) || keys.size() < 4) return false;
  std::size_t count = keys[3];
  // Limits a key count larger than the data: 12 values that claim 5 keys are searched for (12 - 4)
  // / 4 = 2.
  if (4 + 4 * count > keys.size()) count = (keys.size() - 4) / 4;
  for (std::size_t k = 0; k < count; ++k) {
    const std::uint16_t* entry = &keys[4 + 4 * k];
    // Location 0: the value is the entry's last field.
    if (entry[0] == kRasterTypeGeoKey && entry[1] == 0) return entry[3] == kRasterPixelIsPoint;
  }
  return false;
}

// Accepts a value within the tolerance of a whole number: 45.0004 gives 45, 45.002 is refused. The
// 1e9 bound keeps the conversion to long long in range, and whole is left alone on failure.
bool NearWhole(double seconds, long long& whole) {
  if (!std::isfinite(seconds) || std::fabs(seconds) > 1e9) return false;
  double rounded = std::round(seconds);
  if (std::fabs(seconds - rounded) > kLatticeToleranceSeconds) return false;
  whole = static_cast<long long>(rounded);
  return true;
}

// The position of pixel (0, 0) in whole arc-seconds, when the georeferencing puts the
// pixels on third-order mesh nodes.
bool GridOrigin(TIFF* tif, long long& lon0, long long& lat0, std::string& detail) {
  std::vector<double> scale, tie;
  // At least two scales are needed, and one full tiepoint of six values: raster x, y, z, then the
  // model position x, y, z.
  if (!GetArrayTag(tif, kModelPixelScaleTag, TIFF_DOUBLE, scale) || scale.size() < 2 ||
      !GetArrayTag(tif, kModelTiepointTag, TIFF_DOUBLE, tie) || tie.size() < 6) {
    detail = "位置の情報 (ピクセルサイズとタイポイント) がありません。";
    return false;
  }
  long long stepLon, stepLat;
  if (!NearWhole(scale[0] * 3600, stepLon) || !NearWhole(scale[1] * 3600, stepLat) ||
      stepLon != kNodeStepLonSeconds || stepLat != kNodeStepLatSeconds) {
    detail = "ピクセルの大きさが 3 次メッシュ (45 秒 x 30 秒) ではありません。";
    return false;
  }
  // A node is the centre of an area pixel, half a pixel in from its corner, whereas a point pixel
  // is already at its node.
  double half = PixelIsPoint(tif) ? 0.0 : 0.5;
  // Moves from the tiepoint to pixel (0, 0). An area image tied at its corner (0, 0) to 122.99375
  // E with a 0.0125 degree scale gives 123.0 E, or 442800 seconds, a multiple of 45. Latitude
  // subtracts because rows run southwards.
  double lonSeconds = (tie[3] + (half - tie[0]) * scale[0]) * 3600;
  double latSeconds = (tie[4] - (half - tie[1]) * scale[1]) * 3600;
  if (!NearWhole(lonSeconds, lon0) || !NearWhole(latSeconds, lat0) ||
      lon0 % kNodeStepLonSeconds != 0 || lat0 % kNodeStepLatSeconds != 0) {
    detail = "ピクセルが 3 次メッシュの格子点にありません。";
    return false;
  }
  return true;
}

// Nodes are present where the two corrections are usable and not both zero (the sea).
bool IsPresentNode(float dLat, float dLon) {
  // Tested first because NaN would pass the magnitude comparisons below.
  if (!std::isfinite(dLat) || !std::isfinite(dLon)) return false;
  if (std::fabs(dLat) >= kMaxCorrectionSeconds || std::fabs(dLon) >= kMaxCorrectionSeconds) return false;
  // A node with a single zero component is kept; both must be zero for it to count as absent.
  return dLat != 0.0f || dLon != 0.0f;
}

// Size in pixels, and the node of pixel (0, 0) in arc-seconds, which is the north-west one.
// GridOrigin must have set lon0 and lat0 before TakeBlock uses them.
struct Raster {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  long long lon0 = 0;
  long long lat0 = 0;
};

// Takes one block (tile or strip) of both planes: blockWidth pixels per row, rows x
// columns of it inside the image starting at image pixel (x0, y0).
void TakeBlock(const Raster& raster, const std::vector<float>& lat, const std::vector<float>& lon,
               std::uint32_t blockWidth, std::uint32_t x0, std::uint32_t y0, std::uint32_t columns,
               std::uint32_t rows, GridNodes& nodes) {
  for (std::uint32_t r = 0; r < rows; ++r) {
    for (std::uint32_t c = 0; c < columns; ++c) {
      // Rows are blockWidth apart even when fewer columns are wanted. In an image 300 wide with
      // tiles 256 wide, the second tile has 44 useful columns, but its second row still starts at
      // index 256.
      std::size_t i = static_cast<std::size_t>(r) * blockWidth + c;
      if (!IsPresentNode(lat[i], lon[i])) continue;
      nodes.Add(raster.lon0 + static_cast<long long>(x0 + c) * kNodeStepLonSeconds,
                raster.lat0 - static_cast<long long>(y0 + r) * kNodeStepLatSeconds, lat[i], lon[i]);
    }
  }
}

ResultCode ReadTiles(TIFF* tif, const Raster& raster, GridNodes& nodes, std::string& detail) {
  std::uint32_t tileWidth = 0, tileHeight = 0;
  // Both sides are bounded before they are multiplied, which limits the buffers a damaged header
  // can ask for.
  if (TIFFGetField(tif, TIFFTAG_TILEWIDTH, &tileWidth) != 1 ||
      TIFFGetField(tif, TIFFTAG_TILELENGTH, &tileHeight) != 1 || tileWidth == 0 ||
      tileHeight == 0 || tileWidth > kMaxGridBlockSide || tileHeight > kMaxGridBlockSide) {
    detail = "タイルの大きさが正しくありません。";
    return kResultBadFormat;
  }
  std::size_t tileBytes = static_cast<std::size_t>(tileWidth) * tileHeight * sizeof(float);
  // With separate planes a tile holds one band, so libtiff's own size must equal one float per
  // pixel; otherwise the buffers would not fit what it decodes.
  if (TIFFTileSize64(tif) != tileBytes) {
    detail = "タイルの大きさが正しくありません。";
    return kResultBadFormat;
  }
  std::vector<float> lat(tileBytes / sizeof(float)), lon(tileBytes / sizeof(float));
  for (std::uint32_t y = 0; y < raster.height; y += tileHeight) {
    for (std::uint32_t x = 0; x < raster.width; x += tileWidth) {
      // The last argument picks the plane, 0 for latitude and 1 for longitude. A short read counts
      // as a failure, so stale values from the previous tile are not taken as nodes.
      if (TIFFReadTile(tif, lat.data(), x, y, 0, 0) != static_cast<tmsize_t>(tileBytes) ||
          TIFFReadTile(tif, lon.data(), x, y, 0, 1) != static_cast<tmsize_t>(tileBytes)) {
        detail = "タイルを読めません。";
        return kResultBadFormat;
      }
      // Tiles at the right and bottom edges are stored at full size; the minimum leaves out their
      // padding.
      TakeBlock(raster, lat, lon, tileWidth, x, y, std::min(tileWidth, raster.width - x),
                std::min(tileHeight, raster.height - y), nodes);
    }
  }
  return kResultSuccess;
}

ResultCode ReadStrips(TIFF* tif, const Raster& raster, GridNodes& nodes, std::string& detail) {
  std::uint32_t rowsPerStrip = raster.height;
  // When the tag is absent libtiff supplies a huge default meaning a single strip, which the next
  // line cuts down to the image height.
  TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
  rowsPerStrip = std::min(rowsPerStrip, raster.height);
  if (rowsPerStrip == 0 ||
      static_cast<std::uint64_t>(raster.width) * rowsPerStrip > kMaxGridBlockSide * kMaxGridBlockSide) {
    detail = "ストリップの大きさが正しくありません。";
    return kResultBadFormat;
  }
  // Rounded up: 100 rows at 30 per strip make 4 strips, the last with 10 rows.
  std::uint32_t stripsPerPlane = (raster.height + rowsPerStrip - 1) / rowsPerStrip;
  // Strips of both planes are counted together, so the longitude indices used below are known to
  // exist.
  if (TIFFNumberOfStrips(tif) < static_cast<std::uint64_t>(stripsPerPlane) * kSampleCount) {
    detail = "ストリップの数が足りません。";
    return kResultBadFormat;
  }
  // Planes are stored one after the other: the longitude plane's strips follow the latitude's.
  std::size_t stripValues = static_cast<std::size_t>(raster.width) * rowsPerStrip;
  std::vector<float> lat(stripValues), lon(stripValues);
  for (std::uint32_t k = 0; k < stripsPerPlane; ++k) {
    std::uint32_t y = k * rowsPerStrip;
    std::uint32_t rows = std::min(rowsPerStrip, raster.height - y);
    // The last strip may have fewer rows, so the expected size is worked out for each strip, not
    // taken from the buffer.
    auto want = static_cast<tmsize_t>(static_cast<std::size_t>(raster.width) * rows * sizeof(float));
    // With 4 strips per plane, latitude strip 1 pairs with longitude strip 5.
    if (TIFFReadEncodedStrip(tif, k, lat.data(), want) != want ||
        TIFFReadEncodedStrip(tif, stripsPerPlane + k, lon.data(), want) != want) {
      detail = "ストリップを読めません。";
      return kResultBadFormat;
    }
    TakeBlock(raster, lat, lon, raster.width, 0, y, raster.width, rows, nodes);
  }
  return kResultSuccess;
}

ResultCode ReadOpenTiff(TIFF* tif, GridNodes& nodes, std::string& detail) {
  Raster raster;
  std::uint16_t samples = 0, bits = 0, format = 0, planar = 0;
  // The product is taken in 64 bits so that it cannot overflow before it is compared with the
  // pixel limit.
  if (TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &raster.width) != 1 ||
      TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &raster.height) != 1 || raster.width == 0 ||
      raster.height == 0 || raster.width > kMaxGridSide || raster.height > kMaxGridSide ||
      static_cast<std::uint64_t>(raster.width) * raster.height > kMaxGridPixels) {
    detail = "画像の大きさが正しくありません。";
    return kResultBadFormat;
  }
  // Missing tags take the TIFF defaults, such as one sample per pixel, and so fail the layout test
  // below.
  TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &samples);
  TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bits);
  TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLEFORMAT, &format);
  TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &planar);
  if (samples != kSampleCount || bits != kBitsPerSample || format != SAMPLEFORMAT_IEEEFP ||
      planar != PLANARCONFIG_SEPARATE) {
    detail = "緯度と経度の補正量 (32 ビット浮動小数点数の 2 バンド) の画像ではありません。";
    return kResultBadFormat;
  }
  // Done before any pixel is decoded: a misplaced grid is refused early, and TakeBlock needs the
  // origin.
  if (!GridOrigin(tif, raster.lon0, raster.lat0, detail)) return kResultBadFormat;
  return TIFFIsTiled(tif) ? ReadTiles(tif, raster, nodes, detail)
                          : ReadStrips(tif, raster, nodes, detail);
}

}  // namespace

bool LooksLikeTiff(std::span<const std::uint8_t> bytes) {
  // Eight bytes is the length of the classic TIFF header. Both byte orders are accepted with the
  // number 42; BigTIFF, which carries 43, is not.
  if (bytes.size() < 8) return false;
  return (bytes[0] == 'I' && bytes[1] == 'I' && bytes[2] == 42 && bytes[3] == 0) ||
         (bytes[0] == 'M' && bytes[1] == 'M' && bytes[2] == 0 && bytes[3] == 42);
}

ResultCode ReadGridGeoTiff(std::span<const std::uint8_t> bytes, GridNodes& nodes,
                           std::string& detail) {
  if (!LooksLikeTiff(bytes)) {
    detail = "TIFF ファイルではありません。";
    return kResultBadFormat;
  }
  // Declared before the options and the handle, so it is destroyed after them; libtiff still calls
  // back into it while closing.
  MemorySource source;
  source.bytes = bytes;
  std::unique_ptr<TIFFOpenOptions, OptionsFree> options(TIFFOpenOptionsAlloc());
  // The one failure here that leaves detail untouched.
  if (!options) return kResultNoMemory;
  TIFFOpenOptionsSetMaxSingleMemAlloc(options.get(), kMaxTiffAllocation);
  TIFFOpenOptionsSetErrorHandlerExtR(options.get(), KeepError, &source);
  TIFFOpenOptionsSetWarningHandlerExtR(options.get(), IgnoreWarning, &source);
  // "m": read through MemRead, never a mapping of the caller's bytes.
  std::unique_ptr<TIFF, TiffCloser> tif(TIFFClientOpenExt("grid", "rm", &source, MemRead, MemWrite,
                                                          MemSeek, MemClose, MemSize, MemMap,
                                                          MemUnmap, options.get()));
  if (!tif) {
    detail = "TIFF として読めません。" + source.lastError;
    return kResultBadFormat;
  }
  GridNodes read;
  ResultCode code = ReadOpenTiff(tif.get(), read, detail);
  if (code != kResultSuccess) {
    // Adds libtiff's own message, when there is one, to the reason given by the failed step.
    if (!source.lastError.empty()) detail += " (" + source.lastError + ")";
    return code;
  }
  nodes.Merge(std::move(read));
  return kResultSuccess;
}
