// The readers of elevation GeoTIFFs: ASTER GDEM tiles (3601 x 3601 16-bit, the overlapping
// north row and east column dropped) and single-band GeoTIFFs in degrees (16-bit whole
// metres, 32- and 64-bit floating point read as tenths). The georeferencing comes from the
// system's own tag walker (TiffGeoInfo), the samples from libtiff reading the bytes in
// memory, together with the value the file declares for cells without data (GDAL's NoData
// tag).
#include <tiffio.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <optional>
#include <string>

#include "common/MappedFile.h"
#include "common/Numbers.h"
#include "common/PathUtil.h"
#include "common/ProjDistance.h"
#include "raster/GsiDem.h"
#include "raster/GsiDemMesh.h"
#include "raster/TiffGeoInfo.h"

namespace {

constexpr double kSecond = 1.0 / 3600.0;
constexpr double kWrapLongitude = -30.0;
constexpr double kMaxAbsLongitude = 720.0;
constexpr double kMaxAbsLatitude = 100.0;
constexpr std::uint64_t kMaxImageBytes = 2147483647;
// Compressed samples may shrink far below their size, but not without bound: a file may
// claim at most this many bytes of samples per byte it holds.
constexpr std::uint64_t kMaxExpansion = 4096;
// libtiff's own strip and tile buffers are held to this.
constexpr tmsize_t kMaxLibraryAllocation = tmsize_t{256} << 20;

constexpr const char* kUnsupported = "%s\nサポートしていないデータです。";

// The stored values that stand for themselves or, through the wrap, for a height: in tenths
// -2000.0 m to 4553.5 m, in whole metres from -20000 m up to all that 16 bits hold.
constexpr int kLowestStored = kDemWrapBelow;
constexpr int kHighestStored = 65535 + kDemWrapBelow;

struct MemoryTiff {
  std::span<const std::uint8_t> bytes;
  std::uint64_t pos = 0;
};

tmsize_t MemRead(thandle_t handle, void* buffer, tmsize_t size) {
  auto* f = static_cast<MemoryTiff*>(handle);
  if (size <= 0 || f->pos >= f->bytes.size()) return 0;
  const std::uint64_t n = std::min<std::uint64_t>(static_cast<std::uint64_t>(size), f->bytes.size() - f->pos);
  std::memcpy(buffer, f->bytes.data() + f->pos, n);
  f->pos += n;
  return static_cast<tmsize_t>(n);
}
tmsize_t MemWrite(thandle_t, void*, tmsize_t) { return 0; }
toff_t MemSeek(thandle_t handle, toff_t offset, int whence) {
  auto* f = static_cast<MemoryTiff*>(handle);
  const std::uint64_t base = whence == SEEK_CUR ? f->pos : whence == SEEK_END ? f->bytes.size() : 0;
  f->pos = base + offset;
  return f->pos;
}
int MemClose(thandle_t) { return 0; }
toff_t MemSize(thandle_t handle) { return static_cast<MemoryTiff*>(handle)->bytes.size(); }
int MemMap(thandle_t handle, void** base, toff_t* size) {
  auto* f = static_cast<MemoryTiff*>(handle);
  if (f->bytes.empty()) return 0;
  *base = const_cast<std::uint8_t*>(f->bytes.data());
  *size = f->bytes.size();
  return 1;
}
void MemUnmap(thandle_t, void*, toff_t) {}
int Quiet(TIFF*, void*, const char*, const char*, va_list) { return 1; }

struct TiffCloser {
  void operator()(TIFF* tif) const { TIFFClose(tif); }
};
using TiffHandle = std::unique_ptr<TIFF, TiffCloser>;
struct OptionsFree {
  void operator()(TIFFOpenOptions* o) const { TIFFOpenOptionsFree(o); }
};

TiffHandle OpenTiff(MemoryTiff& file) {
  std::unique_ptr<TIFFOpenOptions, OptionsFree> options(TIFFOpenOptionsAlloc());
  if (!options) return nullptr;
  TIFFOpenOptionsSetMaxSingleMemAlloc(options.get(), kMaxLibraryAllocation);
  TIFFOpenOptionsSetErrorHandlerExtR(options.get(), Quiet, nullptr);
  TIFFOpenOptionsSetWarningHandlerExtR(options.get(), Quiet, nullptr);
  return TiffHandle(TIFFClientOpenExt("dem", "rm", &file, MemRead, MemWrite, MemSeek, MemClose,
                                      MemSize, MemMap, MemUnmap, options.get()));
}

struct SampleLayout {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint16_t bits = 0;
  std::uint16_t samples = 1;
  std::uint16_t photometric = 0;
  std::uint16_t sampleFormat = SAMPLEFORMAT_UINT;
  std::uint16_t compression = COMPRESSION_NONE;
  bool tiled = false;
  std::uint64_t scanline = 0;
};

SampleLayout ReadLayout(TIFF* tif) {
  SampleLayout s;
  TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &s.width);
  TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &s.height);
  TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &s.bits);
  TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &s.samples);
  if (TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &s.photometric) != 1) s.photometric = 0xFFFF;
  TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLEFORMAT, &s.sampleFormat);
  TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &s.compression);
  s.tiled = TIFFIsTiled(tif) != 0;
  s.scanline = static_cast<std::uint64_t>(TIFFScanlineSize64(tif));
  return s;
}

// Reads the whole image of one sample per pixel, rows from the top, handing each piece of a
// row to put(row, firstColumn, samples, count) as it comes (a row at a time from strips, a
// tile's width at a time from tiles), so no second copy of the image is ever held; false
// when a strip or tile cannot be read.
template <class Put>
bool ReadAllSamples(TIFF* tif, const SampleLayout& s, std::size_t bytesPerSample, Put put) {
  const std::size_t rowBytes = static_cast<std::size_t>(s.width) * bytesPerSample;
  if (!s.tiled) {
    std::vector<std::uint8_t> line(std::max<std::size_t>(rowBytes, static_cast<std::size_t>(s.scanline)));
    for (std::uint32_t y = 0; y < s.height; ++y) {
      if (TIFFReadScanline(tif, line.data(), y, 0) < 0) return false;
      put(y, 0, line.data(), s.width);
    }
    return true;
  }
  std::uint32_t tw = 0;
  std::uint32_t th = 0;
  TIFFGetField(tif, TIFFTAG_TILEWIDTH, &tw);
  TIFFGetField(tif, TIFFTAG_TILELENGTH, &th);
  const tmsize_t tileBytes = TIFFTileSize(tif);
  if (tw == 0 || th == 0 || tileBytes <= 0 ||
      static_cast<std::uint64_t>(tileBytes) < static_cast<std::uint64_t>(tw) * th * bytesPerSample) {
    return false;
  }
  std::vector<std::uint8_t> tile(static_cast<std::size_t>(tileBytes));
  for (std::uint32_t ty = 0; ty < s.height; ty += th) {
    for (std::uint32_t tx = 0; tx < s.width; tx += tw) {
      if (TIFFReadTile(tif, tile.data(), tx, ty, 0, 0) < 0) return false;
      const std::uint32_t rows = std::min(th, s.height - ty);
      const std::uint32_t cols = std::min(tw, s.width - tx);
      for (std::uint32_t r = 0; r < rows; ++r) {
        put(ty + r, tx, tile.data() + static_cast<std::size_t>(r) * tw * bytesPerSample, cols);
      }
    }
  }
  return true;
}

// The value a file declares for its cells without data (GDAL's NoData tag, an ASCII number);
// absent when the tag is missing or holds no number.
std::optional<double> DeclaredNoData(TIFF* tif) {
  // libtiff hands this tag out with its count before it: ask the field how.
  const TIFFField* field = TIFFFindField(tif, TIFFTAG_GDAL_NODATA, TIFF_ANY);
  if (field == nullptr || TIFFFieldDataType(field) != TIFF_ASCII) return std::nullopt;
  const char* text = nullptr;
  std::size_t length = 0;
  if (!TIFFFieldPassCount(field)) {
    if (TIFFGetField(tif, TIFFTAG_GDAL_NODATA, &text) != 1 || text == nullptr) return std::nullopt;
    length = std::strlen(text);
  } else if (TIFFFieldReadCount(field) == TIFF_VARIABLE2) {
    std::uint32_t count = 0;
    if (TIFFGetField(tif, TIFFTAG_GDAL_NODATA, &count, &text) != 1 || text == nullptr) return std::nullopt;
    length = count;
  } else {
    std::uint16_t count = 0;
    if (TIFFGetField(tif, TIFFTAG_GDAL_NODATA, &count, &text) != 1 || text == nullptr) return std::nullopt;
    length = count;
  }
  std::string number(text, length);
  number = number.substr(0, number.find('\0'));
  std::size_t used = 0;
  const double v = ReadDouble(number, &used);
  if (used == 0) return std::nullopt;
  return v;
}

// Turns the samples of one file into stored grid values, noting the heights the grid cannot
// hold: those above its top are held at the top, those below its bottom become water.
class SampleStore {
 public:
  SampleStore(std::optional<double> noData, int waterValue) : water_(waterValue) {
    // Floating-point samples are compared in their own type, as the file's writer wrote the
    // number from them; NaN cells are no data anyway.
    if (noData && !std::isnan(*noData)) {
      constexpr double kFloatMax = std::numeric_limits<float>::max();
      noDataFloat_ = static_cast<float>(std::clamp(*noData, -kFloatMax, kFloatMax));
      noDataDouble_ = *noData;
    }
    // 16-bit samples are compared by their bits, so that a declaration in the signed or the
    // unsigned reading of the same samples finds them. -9999 is the water mark of these
    // files, whatever the file says of it.
    if (noData && std::trunc(*noData) == *noData && *noData >= -32768.0 && *noData <= 65535.0 && *noData != -9999.0) {
      noData16_ = static_cast<std::uint16_t>(static_cast<std::int32_t>(*noData) & 0xFFFF);
    }
  }

  // Whole metres, as the file holds them.
  std::int16_t Whole(const std::uint8_t* in) {
    std::uint16_t bits = 0;
    std::memcpy(&bits, in, 2);
    if (noData16_ && bits == *noData16_) return static_cast<std::int16_t>(kDemNoData);
    const auto v = static_cast<std::int16_t>(bits);
    if (v < kLowestStored) return Below();
    return v;
  }

  // Metres of a floating-point sample (float or double as read) as tenths.
  std::int16_t Tenths(float v) { return Tenths(static_cast<double>(v), noDataFloat_ && v == *noDataFloat_); }
  std::int16_t Tenths(double v) { return Tenths(v, noDataDouble_ && v == *noDataDouble_); }

  // The one message of a file with heights out of range; nothing when there were none.
  void Report(const std::string& path, bool tenths) const {
    const double unit = tenths ? 10.0 : 1.0;
    const double top = DecodeElevation(Stored(kHighestStored)) / unit;
    const double bottom = kLowestStored / unit;
    if (above_ && below_) {
      ShowWarning("%s\n%.1f m を超える標高値は %.1f m として扱います。\n%.1f m 未満の標高値は水部として扱います。",
                  path.c_str(), top, top, bottom);
    } else if (above_) {
      ShowWarning("%s\n%.1f m を超える標高値は %.1f m として扱います。", path.c_str(), top, top);
    } else if (below_) {
      ShowWarning("%s\n%.1f m 未満の標高値は水部として扱います。", path.c_str(), bottom);
    }
  }

 private:
  static std::int16_t Stored(std::int32_t units) {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(units & 0xFFFF));
  }
  // Infinite samples are no heights either.
  std::int16_t Tenths(double v, bool declaredNoData) {
    if (declaredNoData || !std::isfinite(v) || v == -9999.0) return static_cast<std::int16_t>(kDemNoData);
    const double t = std::round(v * 10.0);
    if (t < kLowestStored) return Below();
    if (t > kHighestStored) {
      above_ = true;
      return Stored(kHighestStored);
    }
    return Stored(static_cast<std::int32_t>(t));
  }
  std::int16_t Below() {
    below_ = true;
    return static_cast<std::int16_t>(water_);
  }

  std::optional<std::uint16_t> noData16_;
  std::optional<float> noDataFloat_;
  std::optional<double> noDataDouble_;
  int water_;
  bool above_ = false;
  bool below_ = false;
};

// The extent of the georeferencing: west and south from the lower-left corner, east and
// north from the upper-right one.
FRECT BoundsOf(const TiffGeoInfo& geo) {
  return FRECT{geo.corners[0].x, geo.corners[0].y, geo.corners[2].x, geo.corners[2].y};
}

// Georeferencing whose corners are no finite numbers or enclose nothing places no grid.
bool IsUsableExtent(const FRECT& e) {
  return std::isfinite(e.xmin) && std::isfinite(e.ymin) && std::isfinite(e.xmax) && std::isfinite(e.ymax) &&
         e.xmin < e.xmax && e.ymin < e.ymax;
}

}  // namespace

ResultCode GsiDemMesh::ReadAsterGdem(const std::string& path, double offsetX, double offsetY) {
  MappedFile file;
  if (file.Open(path) != kResultSuccess) {
    ShowFileError(kResultCannotOpen, path);
    return kResultDecoderFailed;
  }
  return ReadAsterGdem(file.Bytes(), path, offsetX, offsetY);
}

ResultCode GsiDemMesh::ReadAsterGdem(std::span<const std::uint8_t> bytes, const std::string& path,
                                     double offsetX, double offsetY) {
  TiffGeoInfo geo;
  const ResultCode tags = geo.Read(bytes);
  if (tags != kResultSuccess) {
    ShowFileError(tags, path);
    return kResultDecoderFailed;
  }
  FRECT bounds = BoundsOf(geo);
  if (!IsUsableExtent(bounds)) {
    ShowFileError(kResultBadFormat, path);
    return kResultDecoderFailed;
  }
  FRECT e{bounds.xmin, bounds.ymin, bounds.xmax - kSecond, bounds.ymax - kSecond};
  if (e.xmax < kWrapLongitude) {
    e.xmin += 360.0;
    e.xmax += 360.0;
  }
  MemoryTiff memory{bytes};
  TiffHandle tif = OpenTiff(memory);
  const SampleLayout s = tif ? ReadLayout(tif.get()) : SampleLayout{};
  if (!tif || s.width != kAsterFileCells || s.height != kAsterFileCells || s.bits != 16 || s.samples != 1 ||
      s.photometric != PHOTOMETRIC_MINISBLACK || s.scanline != 2 * kAsterFileCells) {
    ShowWarning("%s\nASTER GDEMのファイルではありません。", path.c_str());
    return kResultDecoderFailed;
  }
  if (!AllocateGrid(kAsterCells, kAsterCells, kDemNoData, path)) return kResultDecoderFailed;
  // The file's first row and last column repeat the neighbouring tiles' edges.
  auto put = [this](std::uint32_t row, std::uint32_t column, const std::uint8_t* in, std::uint32_t count) {
    if (row == 0 || column >= static_cast<std::uint32_t>(kAsterCells)) return;
    const std::uint32_t n = std::min(count, static_cast<std::uint32_t>(kAsterCells) - column);
    std::int16_t* out = grid_.data() + static_cast<std::size_t>(row - 1) * kAsterCells + column;
    for (std::uint32_t c = 0; c < n; ++c) {
      std::int16_t v = 0;
      std::memcpy(&v, in + 2 * c, 2);
      if (v == 0) {
        v = -9999;
      } else if (v == -9999) {
        v = kDemNoData;
      }
      out[c] = v;
    }
  };
  bool read = false;
  try {
    read = ReadAllSamples(tif.get(), s, 2, put);
  } catch (const std::bad_alloc&) {
    ShowWarning("%s\nメモリの確保に失敗しました。", path.c_str());
  }
  if (!read) {
    std::vector<std::int16_t>().swap(grid_);
    std::vector<std::int16_t>().swap(shade_);
    return kResultDecoderFailed;
  }
  tif.reset();
  sourcePath_ = path;
  SetDisplayName(GetFileTitlePart(path));
  extent_ = e;
  secondRect_ = e;
  tiled_ = true;
  if (!FinishImage(path)) return kResultDecoderFailed;
  MakeSubTiles();
  SetAsterOffset(offsetX, offsetY);
  return kResultSuccess;
}

ResultCode GsiDemMesh::ReadGeoTiff(const std::string& path) {
  MappedFile file;
  if (file.Open(path) != kResultSuccess) {
    ShowFileError(kResultCannotOpen, path);
    return kResultDecoderFailed;
  }
  return ReadGeoTiff(file.Bytes(), path);
}

ResultCode GsiDemMesh::ReadGeoTiff(std::span<const std::uint8_t> bytes, const std::string& path) {
  TiffGeoInfo geo;
  const ResultCode tags = geo.Read(bytes);
  if (tags != kResultSuccess) {
    ShowFileError(tags, path);
    return kResultDecoderFailed;
  }
  FRECT e = BoundsOf(geo);
  if (!IsUsableExtent(e)) {
    ShowFileError(kResultBadFormat, path);
    return kResultDecoderFailed;
  }
  if (e.xmax < kWrapLongitude) {
    e.xmin += 360.0;
    e.xmax += 360.0;
  }
  if (std::fabs(e.xmin) > kMaxAbsLongitude || std::fabs(e.xmax) > kMaxAbsLongitude ||
      std::fabs(e.ymin) > kMaxAbsLatitude || std::fabs(e.ymax) > kMaxAbsLatitude) {
    ShowWarning("\"%s\" の読み込みを中止しました。\n\nこのファイルの座標形式は、経緯度（度単位）ではありません。\n",
                path.c_str());
    return kResultDecoderFailed;
  }
  MemoryTiff memory{bytes};
  TiffHandle tif = OpenTiff(memory);
  const SampleLayout s = tif ? ReadLayout(tif.get()) : SampleLayout{};
  if (!tif || s.samples != 1 || s.photometric != PHOTOMETRIC_MINISBLACK || s.bits % 8 != 0 ||
      s.scanline != static_cast<std::uint64_t>(s.bits / 8) * s.width || s.width == 0 || s.height == 0) {
    ShowWarning(kUnsupported, path.c_str());
    return kResultDecoderFailed;
  }
  const std::uint64_t imageBytes = CDib::GetStride(s.width, 24) * s.height;
  if (imageBytes >= kMaxImageBytes || s.width > static_cast<std::uint32_t>(kMaxSide) ||
      s.height > static_cast<std::uint32_t>(kMaxSide) ||
      static_cast<std::int64_t>(s.width) * s.height > kMaxCells) {
    ShowWarning("データが大きくて処理できませんでした。");
    return kResultDecoderFailed;
  }
  // Integer samples of 16 bits are whole metres; floating point of 32 or 64 bits tenths.
  // Anything else (32-bit integers, 16-bit floats ...) would read as garbage.
  const bool whole = s.bits == 16 && s.sampleFormat != SAMPLEFORMAT_IEEEFP;
  const bool real = (s.bits == 32 || (s.bits == 64 && !s.tiled)) && s.sampleFormat == SAMPLEFORMAT_IEEEFP;
  if (!whole && !real) {
    ShowWarning(kUnsupported, path.c_str());
    return kResultDecoderFailed;
  }
  const std::size_t bytesPerSample = s.bits / 8;
  const std::uint64_t sampleBytes = static_cast<std::uint64_t>(s.width) * s.height * bytesPerSample;
  if (sampleBytes > kMaxExpansion * bytes.size() ||
      (s.compression == COMPRESSION_NONE && sampleBytes > bytes.size())) {
    ShowWarning(kUnsupported, path.c_str());
    return kResultDecoderFailed;
  }
  if (!AllocateGrid(static_cast<int>(s.width), static_cast<int>(s.height), kDemNoData, path)) {
    return kResultDecoderFailed;
  }
  tenths_ = !whole;
  SampleStore store(DeclaredNoData(tif.get()), waterValue_);
  // Rows go straight into the grid: whole metres as they are, floating point as tenths.
  auto put = [this, &s, &store](std::uint32_t row, std::uint32_t column, const std::uint8_t* in,
                                std::uint32_t count) {
    std::int16_t* out = grid_.data() + static_cast<std::size_t>(row) * width_ + column;
    if (!tenths_) {
      for (std::uint32_t i = 0; i < count; ++i) out[i] = store.Whole(in + 2 * static_cast<std::size_t>(i));
    } else if (s.bits == 32) {
      for (std::uint32_t i = 0; i < count; ++i) {
        float v = 0.0f;
        std::memcpy(&v, in + 4 * static_cast<std::size_t>(i), 4);
        out[i] = store.Tenths(v);
      }
    } else {
      for (std::uint32_t i = 0; i < count; ++i) {
        double v = 0.0;
        std::memcpy(&v, in + 8 * static_cast<std::size_t>(i), 8);
        out[i] = store.Tenths(v);
      }
    }
  };
  bool read = false;
  try {
    read = ReadAllSamples(tif.get(), s, bytesPerSample, put);
  } catch (const std::bad_alloc&) {
    read = false;
  }
  if (!read) {
    std::vector<std::int16_t>().swap(grid_);
    std::vector<std::int16_t>().swap(shade_);
    tenths_ = false;
    return kResultDecoderFailed;
  }
  tif.reset();
  sourcePath_ = path;
  SetDisplayName(GetFileTitlePart(path));
  extent_ = e;
  if (!FinishImage(path)) return kResultDecoderFailed;
  // Whole metres, as the profile spacing uses them; a cell under half a metre keeps its
  // size, or the profile would sample every 0 m and find nothing.
  const double cell = GeodesicDistance(FPOINT{e.xmin, e.ymin}, FPOINT{e.xmin + (e.xmax - e.xmin) / width_, e.ymin});
  cellSize_ = std::round(cell) > 0.0 ? std::round(cell) : cell;
  store.Report(path, tenths_);
  return kResultSuccess;
}
