// Reading and writing TIFF through libtiff, GeoTIFF keys through libgeotiff.
#include <geotiff.h>
#include <geovalues.h>
#include <tiffio.h>
#include <unistd.h>
#include <xtiffio.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <new>
#include <system_error>

#include "common/FileUtil.h"
#include "common/GridGeoTiff.h"
#include "platform/RegularFile.h"
#include "raster/Ras.h"

namespace {

// Shown with the size when an image is refused before any pixel memory is taken.
constexpr const char* kTooLarge = "データが大きくて処理できませんでした。\n%u x %u ピクセル";
constexpr const char* kOnlyRgb = "TIFF形式は、RGBカラー以外はサポートしていません。（%d ビット）";
constexpr const char* kSoftware = "Vandrelok";

// No block of the system may reach 2 GiB (the sizes of a packed bitmap are 32-bit).
constexpr std::uint64_t kMaxBlockBytes = 2147483647;
constexpr std::uint64_t kInfoHeaderBytes = CDib::kInfoHeaderBytes;
// libtiff's own buffers (a strip or tile, its lists) are held to this, and to the pixel cap.
constexpr std::uint64_t kMinLibraryAllocation = 64u << 20;

// GeoTIFF values of the written keys.
constexpr int kEpsgJgd2011 = 6668;
constexpr double kGrs80SemiMajor = 6378137.0;
constexpr double kGrs80InverseFlattening = 298.257222101;
constexpr const char* kJgd2011Citation = "JGD2011";
constexpr int kEpsgWebMercator = 3857;
constexpr const char* kWebMercatorCitation = "WGS 84 / Pseudo-Mercator";

// ---- libtiff on bytes in memory ---------------------------------------------------------

struct MemoryFile {
  std::span<const std::uint8_t> in;   // reading
  std::vector<std::uint8_t>* out = nullptr;  // writing
  std::uint64_t pos = 0;
  std::string lastError;

  std::uint64_t Size() const { return out != nullptr ? out->size() : in.size(); }
};

tmsize_t MemRead(thandle_t handle, void* buffer, tmsize_t size) {
  auto* f = static_cast<MemoryFile*>(handle);
  const std::span<const std::uint8_t> bytes =
      f->out != nullptr ? std::span<const std::uint8_t>(*f->out) : f->in;
  if (size <= 0 || f->pos >= bytes.size()) return 0;
  const std::uint64_t n = std::min<std::uint64_t>(static_cast<std::uint64_t>(size), bytes.size() - f->pos);
  std::memcpy(buffer, bytes.data() + f->pos, n);
  f->pos += n;
  return static_cast<tmsize_t>(n);
}

tmsize_t MemWrite(thandle_t handle, void* buffer, tmsize_t size) {
  auto* f = static_cast<MemoryFile*>(handle);
  if (f->out == nullptr || size < 0) return 0;
  const std::uint64_t end = f->pos + static_cast<std::uint64_t>(size);
  if (end > kMaxBlockBytes * 2) return 0;
  try {
    if (end > f->out->size()) f->out->resize(end);
  } catch (const std::bad_alloc&) {
    return 0;
  }
  std::memcpy(f->out->data() + f->pos, buffer, static_cast<std::size_t>(size));
  f->pos = end;
  return size;
}

toff_t MemSeek(thandle_t handle, toff_t offset, int whence) {
  auto* f = static_cast<MemoryFile*>(handle);
  const std::uint64_t base = whence == SEEK_CUR ? f->pos : whence == SEEK_END ? f->Size() : 0;
  // A negative relative offset arrives as a huge unsigned value and wraps as intended.
  f->pos = base + offset;
  return f->pos;
}

int MemClose(thandle_t) { return 0; }
toff_t MemSize(thandle_t handle) { return static_cast<MemoryFile*>(handle)->Size(); }
// Bytes being read are handed to libtiff as a read-only mapping (it never writes to one):
// it reads from it without copying, and its RGBA decoding of tiles works only that way.
int MemMap(thandle_t handle, void** base, toff_t* size) {
  auto* f = static_cast<MemoryFile*>(handle);
  if (f->out != nullptr || f->in.empty()) return 0;
  *base = const_cast<std::uint8_t*>(f->in.data());
  *size = f->in.size();
  return 1;
}
void MemUnmap(thandle_t, void*, toff_t) {}

// libtiff's messages stay out of the user's sight; the last error is kept for debugging.
int KeepError(TIFF*, void* user, const char* module, const char* format, va_list args) {
  char text[512];
  std::vsnprintf(text, sizeof text, format, args);
  if (user != nullptr) {
    static_cast<MemoryFile*>(user)->lastError = std::string(module != nullptr ? module : "") + ": " + text;
  }
  return 1;
}
int IgnoreWarning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

struct TiffCloser {
  void operator()(TIFF* tif) const { TIFFClose(tif); }
};
using TiffHandle = std::unique_ptr<TIFF, TiffCloser>;
struct OptionsFree {
  void operator()(TIFFOpenOptions* o) const { TIFFOpenOptionsFree(o); }
};
using TiffOptions = std::unique_ptr<TIFFOpenOptions, OptionsFree>;

TiffOptions MakeOptions(MemoryFile* messages, std::uint64_t maxPixels) {
  TiffOptions options(TIFFOpenOptionsAlloc());
  if (!options) return options;
  const std::uint64_t limit = std::clamp<std::uint64_t>(maxPixels, kMinLibraryAllocation, kMaxBlockBytes);
  TIFFOpenOptionsSetMaxSingleMemAlloc(options.get(), static_cast<tmsize_t>(limit));
  TIFFOpenOptionsSetErrorHandlerExtR(options.get(), KeepError, messages);
  TIFFOpenOptionsSetWarningHandlerExtR(options.get(), IgnoreWarning, messages);
  return options;
}

// ---- decoding ---------------------------------------------------------------------------

ResultCode RefuseTooLarge(std::uint32_t width, std::uint32_t height) {
  ShowWarning(kTooLarge, width, height);
  return kResultReported;
}

// The 40-byte header of a bottom-up 24-bit bitmap, written into a block.
void PutHeader24(std::uint8_t* p, std::uint32_t width, std::uint32_t height, std::uint32_t imageBytes) {
  auto put32 = [p](int at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) p[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
  };
  std::memset(p, 0, kInfoHeaderBytes);
  put32(0, static_cast<std::uint32_t>(kInfoHeaderBytes));
  put32(4, width);
  put32(8, height);
  p[12] = 1;   // planes
  p[14] = 24;  // bits per pixel
  put32(20, imageBytes);
}

// A colour map of count entries: 8-bit values taken as they are when every value is below
// 256, else the high byte of each 16-bit value. False when the file has no readable map.
bool ReadColorMap(TIFF* tif, int count, std::vector<RgbQuad>& table) {
  std::uint16_t* r = nullptr;
  std::uint16_t* g = nullptr;
  std::uint16_t* b = nullptr;
  if (TIFFGetField(tif, TIFFTAG_COLORMAP, &r, &g, &b) != 1 || !r || !g || !b) return false;
  bool eightBit = true;
  for (int i = 0; i < count; ++i) {
    if (r[i] >= 256 || g[i] >= 256 || b[i] >= 256) eightBit = false;
  }
  table.resize(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    auto byte = [eightBit](std::uint16_t v) {
      return static_cast<std::uint8_t>(eightBit ? v : v >> 8);
    };
    table[static_cast<std::size_t>(i)] = RgbQuad{byte(b[i]), byte(g[i]), byte(r[i]), 0};
  }
  return true;
}

// The colour table of a bilevel, 4-bit palette or 8-bit grey or palette image; empty for
// every other kind (which are decoded to 24 bits).
std::vector<RgbQuad> ColourTable(TIFF* tif, int bits, int samples, int photometric) {
  std::vector<RgbQuad> table;
  if (samples != 1) return table;
  const bool palette = photometric == PHOTOMETRIC_PALETTE;
  if (bits == 1) {
    if (palette && ReadColorMap(tif, 2, table)) return table;
    if (photometric == PHOTOMETRIC_MINISWHITE) return {{255, 255, 255, 0}, {0, 0, 0, 0}};
    if (photometric == PHOTOMETRIC_MINISBLACK || palette) return {{0, 0, 0, 0}, {255, 255, 255, 0}};
    return table;
  }
  if (bits == 4) {
    if (palette) ReadColorMap(tif, 16, table);
    return table;
  }
  if (bits == 8 && (palette || photometric == PHOTOMETRIC_MINISWHITE ||
                    photometric == PHOTOMETRIC_MINISBLACK)) {
    if (palette && ReadColorMap(tif, 256, table)) return table;
    table.resize(256);
    for (int i = 0; i < 256; ++i) {
      const auto v = static_cast<std::uint8_t>(photometric == PHOTOMETRIC_MINISWHITE ? 255 - i : i);
      table[static_cast<std::size_t>(i)] = RgbQuad{v, v, v, 0};
    }
  }
  return table;
}

// Every strip or tile the image needs must be listed and lie inside the file; uncompressed
// ones must hold all their bytes. Checked before any pixel memory is taken, so a damaged
// list is a result code rather than a read of what is not there.
ResultCode CheckBlocks(TIFF* tif, std::uint32_t width, std::uint32_t height, int samples,
                       std::uint64_t fileSize) {
  std::uint16_t planar = PLANARCONFIG_CONTIG;
  TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &planar);
  std::uint16_t compression = COMPRESSION_NONE;
  TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &compression);
  std::uint16_t photometric = 0;
  TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric);
  const std::uint64_t planes = planar == PLANARCONFIG_SEPARATE ? static_cast<std::uint64_t>(samples) : 1;
  // Subsampled colour rows pack differently; only their presence is checked.
  const bool checkSizes = compression == COMPRESSION_NONE && photometric != PHOTOMETRIC_YCBCR;

  std::uint64_t blocks = 0;
  std::uint64_t perPlane = 0;
  std::uint32_t rowsPerStrip = 0;
  const std::uint64_t scanline = TIFFScanlineSize64(tif);
  std::uint64_t tileBytes = 0;
  if (TIFFIsTiled(tif)) {
    std::uint32_t tw = 0, th = 0;
    if (TIFFGetField(tif, TIFFTAG_TILEWIDTH, &tw) != 1 || TIFFGetField(tif, TIFFTAG_TILELENGTH, &th) != 1 ||
        tw == 0 || th == 0) {
      return kResultBadFormat;
    }
    perPlane = ((std::uint64_t{width} + tw - 1) / tw) * ((std::uint64_t{height} + th - 1) / th);
    blocks = perPlane * planes;
    if (TIFFNumberOfTiles(tif) < blocks) return kResultBadFormat;
    tileBytes = TIFFTileSize64(tif);
  } else {
    rowsPerStrip = height;
    TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
    rowsPerStrip = std::clamp<std::uint32_t>(rowsPerStrip, 1, height);
    perPlane = (std::uint64_t{height} + rowsPerStrip - 1) / rowsPerStrip;
    blocks = perPlane * planes;
    if (TIFFNumberOfStrips(tif) < blocks) return kResultBadFormat;
  }
  for (std::uint64_t i = 0; i < blocks; ++i) {
    int error = 0;
    const std::uint64_t offset = TIFFGetStrileOffsetWithErr(tif, static_cast<std::uint32_t>(i), &error);
    const std::uint64_t count = TIFFGetStrileByteCountWithErr(tif, static_cast<std::uint32_t>(i), &error);
    if (error != 0 || offset > fileSize || count > fileSize - offset) return kResultReadFailed;
    if (!checkSizes) continue;
    std::uint64_t needed = tileBytes;
    if (rowsPerStrip != 0) {
      const std::uint64_t firstRow = (i % perPlane) * rowsPerStrip;
      needed = std::min<std::uint64_t>(rowsPerStrip, height - firstRow) * scanline;
    }
    if (count < needed) return kResultReadFailed;
  }
  return kResultSuccess;
}

// Palette, grey and bilevel images of 1 to 8 bits keep their depth: rows straight into the
// bitmap (bilevel tiles tile by tile).
ResultCode ReadPaletteRows(TIFF* tif, CDib& dib, std::uint32_t width, std::uint32_t height) {
  const std::size_t stride = static_cast<std::size_t>(dib.Stride());
  std::uint8_t* pixels = dib.Pixels().data();
  auto storedRow = [&](std::uint32_t y) { return pixels + static_cast<std::size_t>(height - 1 - y) * stride; };
  if (!TIFFIsTiled(tif)) {
    if (TIFFScanlineSize64(tif) > stride) return kResultBadFormat;
    for (std::uint32_t y = 0; y < height; ++y) {
      if (TIFFReadScanline(tif, storedRow(y), y, 0) < 0) return kResultReadFailed;
    }
    return kResultSuccess;
  }
  std::uint32_t tw = 0, th = 0;
  TIFFGetField(tif, TIFFTAG_TILEWIDTH, &tw);
  TIFFGetField(tif, TIFFTAG_TILELENGTH, &th);
  const std::uint64_t tileRow = TIFFTileRowSize64(tif);
  const std::uint64_t tileSize = TIFFTileSize64(tif);
  // Tiles start on whole bytes only when their width is a multiple of 8.
  if (tw % 8 != 0 || tileRow == 0 || tileSize < tileRow * th) return kResultBadFormat;
  std::vector<std::uint8_t> tile(static_cast<std::size_t>(tileSize));
  for (std::uint32_t ty = 0; ty < height; ty += th) {
    for (std::uint32_t tx = 0; tx < width; tx += tw) {
      if (TIFFReadTile(tif, tile.data(), tx, ty, 0, 0) < 0) return kResultReadFailed;
      const std::uint32_t rows = std::min(th, height - ty);
      const std::size_t bytes = (std::min(tw, width - tx) + 7) / 8;
      for (std::uint32_t r = 0; r < rows; ++r) {
        std::memcpy(storedRow(ty + r) + tx / 8, tile.data() + r * tileRow, bytes);
      }
    }
  }
  return kResultSuccess;
}

// 8-bit RGB strips: each row read straight into its bitmap row, then turned to blue-green-red.
ResultCode ReadRgbRows(TIFF* tif, CDib& dib, std::uint32_t width, std::uint32_t height) {
  const std::size_t stride = static_cast<std::size_t>(dib.Stride());
  std::uint8_t* pixels = dib.Pixels().data();
  for (std::uint32_t y = 0; y < height; ++y) {
    std::uint8_t* row = pixels + static_cast<std::size_t>(height - 1 - y) * stride;
    if (TIFFReadScanline(tif, row, y, 0) < 0) return kResultReadFailed;
    for (std::uint32_t x = 0; x < width; ++x) std::swap(row[3 * x], row[3 * x + 2]);
  }
  return kResultSuccess;
}

// Everything else through libtiff's RGBA conversion, into one zeroed block that is then
// compacted in place to 24-bit rows, so there is never a second copy of the image.
ResultCode ReadRgbaRows(TIFF* tif, CDib& dib, std::uint32_t width, std::uint32_t height) {
  const std::uint64_t rgbaBytes = std::uint64_t{width} * height * 4;
  if (rgbaBytes + kInfoHeaderBytes >= kMaxBlockBytes) return RefuseTooLarge(width, height);
  const std::uint64_t stride = CDib::GetStride(width, 24);
  const std::uint64_t imageBytes = stride * height;
  std::vector<std::uint8_t> block;
  try {
    block.assign(static_cast<std::size_t>(kInfoHeaderBytes + std::max(rgbaBytes, imageBytes)), 0);
  } catch (const std::bad_alloc&) {
    return kResultNoMemory;
  }
  std::uint8_t* base = block.data() + kInfoHeaderBytes;
  // The block's storage is aligned for any type, and the header is a multiple of 4 bytes.
  if (TIFFReadRGBAImageOriented(tif, width, height, reinterpret_cast<std::uint32_t*>(base),
                                ORIENTATION_BOTLEFT, 0) != 1) {
    return kResultBadFormat;
  }
  // Each 24-bit row starts no later than its RGBA row, and each pixel no later than its
  // source, so walking forwards never overwrites what is still to be read.
  for (std::uint32_t r = 0; r < height; ++r) {
    const std::uint8_t* src = base + std::uint64_t{r} * width * 4;
    std::uint8_t* dst = base + std::uint64_t{r} * stride;
    for (std::uint32_t x = 0; x < width; ++x) {
      std::uint32_t abgr = 0;
      std::memcpy(&abgr, src + 4 * std::uint64_t{x}, 4);
      dst[3 * x] = static_cast<std::uint8_t>(TIFFGetB(abgr));
      dst[3 * x + 1] = static_cast<std::uint8_t>(TIFFGetG(abgr));
      dst[3 * x + 2] = static_cast<std::uint8_t>(TIFFGetR(abgr));
    }
    std::memset(dst + 3 * std::uint64_t{width}, 0, static_cast<std::size_t>(stride - 3 * std::uint64_t{width}));
  }
  PutHeader24(block.data(), width, height, static_cast<std::uint32_t>(imageBytes));
  block.resize(static_cast<std::size_t>(kInfoHeaderBytes + imageBytes));
  dib.Attach(std::move(block));
  return dib.IsEmpty() ? kResultBadFormat : kResultSuccess;
}

ResultCode DecodeTiff(TIFF* tif, std::uint64_t fileSize, std::uint64_t maxPixels, CDib& dib) {
  std::uint32_t width = 0, height = 0;
  if (TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width) != 1 ||
      TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height) != 1 || width == 0 || height == 0) {
    return kResultBadFormat;
  }
  std::uint16_t bits = 1, samples = 1, photometric = 0;
  TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bits);
  TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &samples);
  const int photo = TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric) == 1 ? photometric : -1;
  if (std::uint64_t{width} * height > maxPixels) return RefuseTooLarge(width, height);

  const std::vector<RgbQuad> table = ColourTable(tif, bits, samples, photo);
  // Bits of one pixel as the file stores it; any value of the two fields is taken here.
  const std::uint64_t fileDepth = std::uint64_t{samples} * bits;
  const std::uint64_t rowBytes = (fileDepth * width + 31) / 32 * 4;
  if (rowBytes * height + 4 * table.size() + kInfoHeaderBytes >= kMaxBlockBytes) {
    return RefuseTooLarge(width, height);
  }
  const ResultCode listed = CheckBlocks(tif, width, height, samples, fileSize);
  if (listed != kResultSuccess) return listed;

  const bool tiled = TIFFIsTiled(tif) != 0;
  CDib decoded;
  if (!table.empty() && (!tiled || fileDepth == 1)) {
    // A table comes only with one sample of 1, 4 or 8 bits.
    const int depth = static_cast<int>(fileDepth);
    if (!decoded.Create(static_cast<int>(width), static_cast<int>(height), depth)) return kResultNoMemory;
    decoded.SetColorTable(table);
    const ResultCode read = ReadPaletteRows(tif, decoded, width, height);
    if (read != kResultSuccess) return read;
  } else if (bits == 8 && samples == 3 &&
             (photo == PHOTOMETRIC_RGB || photo == PHOTOMETRIC_MINISBLACK) &&
             TIFFScanlineSize64(tif) == std::uint64_t{width} * 3 && !tiled) {
    if (!decoded.Create(static_cast<int>(width), static_cast<int>(height), 24)) return kResultNoMemory;
    const ResultCode read = ReadRgbRows(tif, decoded, width, height);
    if (read != kResultSuccess) return read;
  } else {
    const ResultCode read = ReadRgbaRows(tif, decoded, width, height);
    if (read != kResultSuccess) return read;
  }
  dib = std::move(decoded);
  return kResultSuccess;
}

// ---- encoding ---------------------------------------------------------------------------

bool WriteTiePoint(TIFF* tif, const FRECT& e, int width, int height) {
  double tiepoint[6] = {0.0, 0.0, 0.0, e.xmin, e.ymax, 0.0};
  double scale[3] = {(e.xmax - e.xmin) / width, (e.ymax - e.ymin) / height, 0.0};
  return TIFFSetField(tif, TIFFTAG_GEOTIEPOINTS, 6, tiepoint) == 1 &&
         TIFFSetField(tif, TIFFTAG_GEOPIXELSCALE, 3, scale) == 1;
}

bool WriteWebMercatorKeys(TIFF* tif, const FRECT& e, int width, int height) {
  if (!WriteTiePoint(tif, e, width, height)) return false;
  GTIF* gtif = GTIFNew(tif);
  if (gtif == nullptr) return false;
  GTIFKeySet(gtif, GTModelTypeGeoKey, TYPE_SHORT, 1, ModelTypeProjected);
  GTIFKeySet(gtif, GTRasterTypeGeoKey, TYPE_SHORT, 1, RasterPixelIsArea);
  GTIFKeySet(gtif, ProjectedCSTypeGeoKey, TYPE_SHORT, 1, kEpsgWebMercator);
  GTIFKeySet(gtif, GTCitationGeoKey, TYPE_ASCII, 0, kWebMercatorCitation);
  GTIFKeySet(gtif, ProjLinearUnitsGeoKey, TYPE_SHORT, 1, Linear_Meter);
  const bool written = GTIFWriteKeys(gtif) != 0;
  GTIFFree(gtif);
  return written;
}

bool WriteGeoKeys(TIFF* tif, const FRECT& e, int width, int height) {
  if (!WriteTiePoint(tif, e, width, height)) return false;
  GTIF* gtif = GTIFNew(tif);
  if (gtif == nullptr) return false;
  double toWgs84[3] = {0.0, 0.0, 0.0};
  GTIFKeySet(gtif, GTModelTypeGeoKey, TYPE_SHORT, 1, ModelTypeGeographic);
  GTIFKeySet(gtif, GTRasterTypeGeoKey, TYPE_SHORT, 1, RasterPixelIsArea);
  GTIFKeySet(gtif, GeographicTypeGeoKey, TYPE_SHORT, 1, kEpsgJgd2011);
  GTIFKeySet(gtif, GeogCitationGeoKey, TYPE_ASCII, 0, kJgd2011Citation);
  GTIFKeySet(gtif, GeogAngularUnitsGeoKey, TYPE_SHORT, 1, Angular_Degree);
  GTIFKeySet(gtif, GeogSemiMajorAxisGeoKey, TYPE_DOUBLE, 1, kGrs80SemiMajor);
  GTIFKeySet(gtif, GeogInvFlatteningGeoKey, TYPE_DOUBLE, 1, kGrs80InverseFlattening);
  GTIFKeySet(gtif, GeogTOWGS84GeoKey, TYPE_DOUBLE, 3, toWgs84);
  const bool written = GTIFWriteKeys(gtif) != 0;
  GTIFFree(gtif);
  return written;
}

std::uint16_t CompressionTag(int compression) {
  switch (compression) {
    case kTiffCompressionLzw: return COMPRESSION_LZW;
    case kTiffCompressionDeflate: return COMPRESSION_ADOBE_DEFLATE;
    default: return COMPRESSION_NONE;
  }
}

}  // namespace

ResultCode Ras::ReadTiff(std::span<const std::uint8_t> bytes, std::uint64_t maxPixels) {
  if (!LooksLikeTiff(bytes)) return kResultBadFormat;
  MemoryFile file;
  file.in = bytes;
  try {
    TiffOptions options = MakeOptions(&file, maxPixels);
    if (!options) return kResultNoMemory;
    TiffHandle tif(TIFFClientOpenExt("tiff", "r", &file, MemRead, MemWrite, MemSeek, MemClose,
                                     MemSize, MemMap, MemUnmap, options.get()));
    if (!tif) return kResultBadFormat;
    return DecodeTiff(tif.get(), bytes.size(), maxPixels, bitmap_);
  } catch (const std::bad_alloc&) {
    return kResultNoMemory;
  }
}

ResultCode Ras::ReadTiff(const std::string& path) {
  std::error_code error;
  const std::uint64_t size = std::filesystem::file_size(path, error);
  if (error) return kResultCannotOpen;
  std::FILE* probe = OpenRegularFileForReading(path);
  if (probe == nullptr) return kResultCannotOpen;
  std::uint8_t head[8] = {};
  const std::size_t got = std::fread(head, 1, sizeof head, probe);
  std::fclose(probe);
  if (!LooksLikeTiff(std::span<const std::uint8_t>(head, got))) return kResultBadFormat;
  MemoryFile messages;
  try {
    TiffOptions options = MakeOptions(&messages, kMaxTiffPixels);
    if (!options) return kResultNoMemory;
    // Strip by strip from the file ("m": no mapping), so the file never sits in memory
    // beside its decoded image.
    // Each handle gets a descriptor of its own that is known to be a regular file; the
    // handle closes it.
    auto open = [&](const char* mode) -> TIFF* {
      const int fd = platform::OpenRegularFile(path);
      if (fd < 0) return nullptr;
      TIFF* handle = TIFFFdOpenExt(fd, path.c_str(), mode, options.get());
      if (handle == nullptr) ::close(fd);
      return handle;
    };
    TiffHandle tif(open("rm"));
    if (!tif) return kResultBadFormat;
    // libtiff decodes tiles to RGBA only from a mapped file; strips are read without one.
    if (TIFFIsTiled(tif.get())) tif.reset(open("r"));
    if (!tif) return kResultBadFormat;
    return DecodeTiff(tif.get(), size, kMaxTiffPixels, bitmap_);
  } catch (const std::bad_alloc&) {
    return kResultNoMemory;
  }
}

ResultCode Ras::EncodeTiff(std::vector<std::uint8_t>& out, int compression, double resolution) const {
  if (bitmap_.IsEmpty()) return kResultWriteFailed;
  const int bits = bitmap_.BitsPerPixel();
  if (bits != 24) {
    ShowWarning(kOnlyRgb, bits);
    return kResultReported;
  }
  const int width = bitmap_.Width();
  const int height = bitmap_.Height();
  // The GeoTIFF tags must be known to every handle opened from now on.
  XTIFFInitialize();
  std::vector<std::uint8_t> bytes;
  MemoryFile file;
  file.out = &bytes;
  try {
    TiffOptions options = MakeOptions(&file, kMaxTiffPixels);
    if (!options) return kResultNoMemory;
    TiffHandle tif(TIFFClientOpenExt("tiff", "w", &file, MemRead, MemWrite, MemSeek, MemClose,
                                     MemSize, MemMap, MemUnmap, options.get()));
    if (!tif) return kResultCannotOpen;
    TIFF* t = tif.get();
    if (HasWebMercatorExtent()) {
      if (!WriteWebMercatorKeys(t, Extent(), width, height)) return kResultWriteFailed;
    } else if (HasGeographicExtent() && !WriteGeoKeys(t, Extent(), width, height)) {
      return kResultWriteFailed;
    }
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, static_cast<std::uint32_t>(width));
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, static_cast<std::uint32_t>(height));
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(t, TIFFTAG_COMPRESSION, CompressionTag(compression));
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, 1);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(t, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    TIFFSetField(t, TIFFTAG_SOFTWARE, kSoftware);
    if (resolution > 0) {
      TIFFSetField(t, TIFFTAG_XRESOLUTION, resolution);
      TIFFSetField(t, TIFFTAG_YRESOLUTION, resolution);
      TIFFSetField(t, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    }
    const std::span<const std::uint8_t> pixels = bitmap_.Pixels();
    const std::size_t stride = static_cast<std::size_t>(bitmap_.Stride());
    std::vector<std::uint8_t> row(static_cast<std::size_t>(width) * 3);
    for (int y = 0; y < height; ++y) {
      const std::uint8_t* stored = pixels.data() + static_cast<std::size_t>(height - 1 - y) * stride;
      for (int x = 0; x < width; ++x) {
        row[3 * x] = stored[3 * x + 2];
        row[3 * x + 1] = stored[3 * x + 1];
        row[3 * x + 2] = stored[3 * x];
      }
      if (TIFFWriteScanline(t, row.data(), static_cast<std::uint32_t>(y), 0) < 0) {
        return kResultWriteFailed;
      }
    }
    if (TIFFFlush(t) != 1) return kResultWriteFailed;
  } catch (const std::bad_alloc&) {
    return kResultNoMemory;
  }
  out = std::move(bytes);
  return kResultSuccess;
}

ResultCode Ras::WriteTiff(const std::string& path, int compression, double resolution) const {
  std::vector<std::uint8_t> bytes;
  const ResultCode encoded = EncodeTiff(bytes, compression, resolution);
  if (encoded != kResultSuccess) return encoded;
  return WriteFileReplacing(path, bytes);
}
