#include "raster/TiffGeoInfo.h"

#include <algorithm>

#include "common/MappedFile.h"
#include "raster/ByteOrder.h"

namespace {

constexpr std::uint16_t kTagImageWidth = 256;
constexpr std::uint16_t kTagImageLength = 257;
constexpr std::uint16_t kTagStripOffsets = 273;
constexpr std::uint16_t kTagSamplesPerPixel = 277;
constexpr std::uint16_t kTagRowsPerStrip = 278;
constexpr std::uint16_t kTagStripByteCounts = 279;
constexpr std::uint16_t kTagColorMap = 320;
constexpr std::uint16_t kTagModelPixelScale = 33550;
constexpr std::uint16_t kTagModelTiepoint = 33922;
constexpr std::uint16_t kTagModelTransformation = 34264;
constexpr std::uint16_t kTagGeoKeyDirectory = 34735;

// GeoKeys: a header of four SHORTs, the last the number of keys, then four SHORTs per key
// (key, tag holding the value or 0 for a value in place, count, value or index).
constexpr std::uint32_t kGeoKeyShorts = 4;
constexpr std::uint16_t kKeyRasterType = 1025;
constexpr std::uint32_t kRasterPixelIsPoint = 2;

constexpr std::uint16_t kTypeShort = 3;
constexpr std::uint16_t kTypeLong = 4;
constexpr std::uint16_t kTypeDouble = 12;

constexpr std::uint32_t kPixelScaleCount = 3;
constexpr std::uint32_t kTiepointCount = 6;
constexpr std::uint32_t kMatrixCount = 16;
constexpr std::size_t kEntryBytes = 12;

struct Entry {
  std::uint16_t tag = 0;
  std::uint16_t type = 0;
  std::uint32_t count = 0;
  const std::uint8_t* field = nullptr;  // the 4-byte value field
};

class Walker {
 public:
  Walker(std::span<const std::uint8_t> bytes, ByteOrderReaders order)
      : bytes_(bytes), order_(order) {}

  // A SHORT of count 1 or 2 (ColorMap aside) holds its values in the field.
  bool ValuesInField(const Entry& e) const {
    return e.type == kTypeShort && (e.count == 1 || e.count == 2) && e.tag != kTagColorMap;
  }

  // The first value of a SHORT of count below 3 or a LONG of count 1; 0 for anything else.
  std::int32_t Single(const Entry& e) const {
    if (e.type == kTypeShort && e.count < 3 && e.count > 0) return order_.U16(e.field);
    if (e.type == kTypeLong && e.count == 1) {
      const std::uint32_t v = order_.U32(e.field);
      return v > 0x7FFFFFFFu ? 0 : static_cast<std::int32_t>(v);
    }
    return 0;
  }

  // A SHORT or LONG list of exactly count values; false when it lies past the end.
  bool List(const Entry& e, std::vector<std::uint32_t>& out) const {
    out.clear();
    if (e.type != kTypeShort && e.type != kTypeLong) return true;
    const std::size_t size = e.type == kTypeShort ? 2 : 4;
    const bool inField = ValuesInField(e) || (e.type == kTypeLong && e.count == 1);
    const std::uint8_t* p = e.field;
    if (!inField) {
      const std::uint32_t offset = order_.U32(e.field);
      if (!Fits(offset, std::uint64_t{e.count} * size)) return false;
      p = bytes_.data() + offset;
    }
    out.resize(e.count);
    for (std::uint32_t i = 0; i < e.count; ++i, p += size) {
      out[i] = size == 2 ? order_.U16(p) : order_.U32(p);
    }
    return true;
  }

  // count doubles at the entry's offset; false when they lie past the end.
  bool Doubles(const Entry& e, double* out) const {
    const std::uint32_t offset = order_.U32(e.field);
    if (!Fits(offset, std::uint64_t{e.count} * 8)) return false;
    for (std::uint32_t i = 0; i < e.count; ++i) out[i] = order_.F64(bytes_.data() + offset + 8 * i);
    return true;
  }

 private:
  bool Fits(std::uint64_t offset, std::uint64_t size) const {
    return offset <= bytes_.size() && size <= bytes_.size() - offset;
  }

  std::span<const std::uint8_t> bytes_;
  ByteOrderReaders order_;
};

}  // namespace

ResultCode TiffGeoInfo::Read(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < 8) return kResultBadFormat;
  ByteOrderReaders order;
  if (bytes[0] == 'I') {
    order.bigEndian = false;
  } else if (bytes[0] == 'M') {
    order.bigEndian = true;
  } else {
    return kResultBadFormat;
  }
  ByteSource in{bytes, 0};
  std::uint16_t count = 0;
  if (!in.Seek(order.U32(bytes.data() + 4)) || !order.Read16(in, count)) return kResultBadFormat;
  // All entries in one piece; the next-directory offset after them is not used.
  if (in.Remaining() < std::size_t{count} * kEntryBytes) return kResultBadFormat;

  const Walker walker(bytes, order);
  pixelIsPoint = false;
  bool hasTiepoint = false;
  bool hasMatrix = false;
  double tie[kTiepointCount] = {};
  double matrix[kMatrixCount] = {};
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint8_t* p = bytes.data() + in.pos + i * kEntryBytes;
    const Entry e{order.U16(p), order.U16(p + 2), order.U32(p + 4), p + 8};
    switch (e.tag) {
      case kTagImageWidth: width = walker.Single(e); break;
      case kTagImageLength: height = walker.Single(e); break;
      case kTagSamplesPerPixel: samplesPerPixel = walker.Single(e); break;
      case kTagRowsPerStrip: rowsPerStrip = walker.Single(e); break;
      case kTagStripOffsets:
        if (!walker.List(e, stripOffsets)) return kResultBadFormat;
        break;
      case kTagStripByteCounts:
        if (!walker.List(e, stripByteCounts)) return kResultBadFormat;
        break;
      case kTagModelPixelScale:
        if (e.type == kTypeDouble && e.count == kPixelScaleCount) {
          double scale[kPixelScaleCount];
          if (!walker.Doubles(e, scale)) return kResultBadFormat;
          pixelScaleX = scale[0];
          pixelScaleY = scale[1];
        }
        break;
      case kTagModelTiepoint:
        if (e.type == kTypeDouble && e.count == kTiepointCount) {
          if (!walker.Doubles(e, tie)) return kResultBadFormat;
          hasTiepoint = true;
        }
        break;
      case kTagModelTransformation:
        if (e.type == kTypeDouble && e.count == kMatrixCount) {
          if (!walker.Doubles(e, matrix)) return kResultBadFormat;
          hasMatrix = true;
        }
        break;
      case kTagGeoKeyDirectory: {
        std::vector<std::uint32_t> keys;
        if (e.type != kTypeShort || !walker.List(e, keys)) break;
        if (keys.size() < kGeoKeyShorts) break;
        const std::size_t listed = std::min<std::size_t>(keys[3], keys.size() / kGeoKeyShorts - 1);
        for (std::size_t k = 1; k <= listed; ++k) {
          const std::uint32_t* key = keys.data() + k * kGeoKeyShorts;
          if (key[0] == kKeyRasterType && key[1] == 0 && key[2] == 1) pixelIsPoint = key[3] == kRasterPixelIsPoint;
        }
        break;
      }
      default: break;  // the other GeoKey tags and the colour map among them
    }
  }
  if (stripOffsets.size() != stripByteCounts.size()) return kResultBadFormat;

  const double w = width;
  const double h = height;
  if (hasTiepoint) {
    const double ti = tie[0], tj = tie[1], tk = tie[2], tz = tie[5];
    double x = tie[3];
    double y = tie[4];
    const bool atCorner = ti == 0.0 && tj == 0.0;
    const bool atCentre = ti == 0.5 && tj == 0.5;
    if ((!atCorner && !atCentre) || tk != 0.0 || tz != 0.0) return kResultBadFormat;
    if (pixelScaleX == 0.0 || pixelScaleY == 0.0) return kResultBadFormat;
    // The tie point names the first pixel's centre when it lies at (0.5, 0.5), and again
    // when the raster's points are its pixels' centres: each shifts the corners by half a
    // pixel west and north, as GDAL places such files.
    const int halfPixels = (atCentre ? 1 : 0) + (pixelIsPoint ? 1 : 0);
    x -= halfPixels * pixelScaleX / 2;
    y += halfPixels * pixelScaleY / 2;
    tiePointX = x;
    tiePointY = y;
    const double right = x + w * pixelScaleX;
    const double bottom = y - h * pixelScaleY;
    corners = {FPOINT{x, bottom}, FPOINT{x, y}, FPOINT{right, y}, FPOINT{right, bottom}};
    return kResultSuccess;
  }
  if (hasMatrix) {
    const double a = matrix[0], b = matrix[1], d = matrix[3];
    const double e = matrix[4], f = matrix[5], hh = matrix[7];
    // For a raster of points the matrix maps the pixels' centres.
    const double shift = pixelIsPoint ? 0.5 : 0.0;
    auto map = [&](double i, double j) {
      i -= shift;
      j -= shift;
      return FPOINT{a * i + b * j + d, e * i + f * j + hh};
    };
    corners = {map(0, h), map(0, 0), map(w, 0), map(w, h)};
    return kResultSuccess;
  }
  return kResultBadFormat;
}

ResultCode TiffGeoInfo::Read(const std::string& path) {
  MappedFile file;
  if (file.Open(path) != kResultSuccess) return kResultCannotOpen;
  return Read(file.Bytes());
}
