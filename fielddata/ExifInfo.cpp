/*
 * Reads the Exif and GPS values of a JPEG into a record and writes them back as a new block, as a
 * rewritten block or over the old bytes. Reading finds the APP1 segment, checks the whole TIFF
 * structure, and only then takes values, noting where each editable one lies. UpdateInPlaceBytes
 * writes by those positions, so the record must have been read from the same photo; flagged values
 * that do not fit send it to RewriteBytes. New and rewritten blocks are built from OutEntry lists
 * by WriteIfd, and CopySegments adds the rest of the photo.
 */
#include "fielddata/ExifInfo.h"

#include <QImage>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <new>

#include "common/FileUtil.h"
#include "common/PathUtil.h"
#include "formats/FileBytes.h"
#include "platform/TextCodec.h"
#include "raster/ByteOrder.h"
#include "raster/Ras.h"

namespace {

// --- Tags -----------------------------------------------------------------------------------

constexpr std::uint16_t kTagImageDescription = 270;
constexpr std::uint16_t kTagMake = 271;
constexpr std::uint16_t kTagModel = 272;
constexpr std::uint16_t kTagOrientation = 274;
constexpr std::uint16_t kTagXResolution = 282;
constexpr std::uint16_t kTagYResolution = 283;
constexpr std::uint16_t kTagResolutionUnit = 296;
// Has no row in kIfd0Tags, so reading skips it; the two block writers set it.
constexpr std::uint16_t kTagSoftware = 305;
constexpr std::uint16_t kTagDateTime = 306;
constexpr std::uint16_t kTagYCbCrPositioning = 531;
constexpr std::uint16_t kTagCopyright = 33432;
constexpr std::uint16_t kTagExifPointer = 34665;
constexpr std::uint16_t kTagGpsPointer = 34853;
constexpr std::uint16_t kTagExifVersion = 36864;
constexpr std::uint16_t kTagDateTimeOriginal = 36867;
constexpr std::uint16_t kTagComponentsConfiguration = 37121;
constexpr std::uint16_t kTagMakerNote = 37500;
constexpr std::uint16_t kTagColorSpace = 40961;
constexpr std::uint16_t kTagPixelXDimension = 40962;
constexpr std::uint16_t kTagPixelYDimension = 40963;
// Reading skips this one too. Only RewriteTiff follows it, to move the IFD behind it.
constexpr std::uint16_t kTagInteropPointer = 40965;
// GPS tags have small numbers of their own that mean something only inside the GPS IFD, which is
// why the readers carry the IFD along with the tag.
constexpr std::uint16_t kTagGpsVersion = 0;
constexpr std::uint16_t kTagGpsLatitudeRef = 1;
constexpr std::uint16_t kTagGpsLatitude = 2;
constexpr std::uint16_t kTagGpsLongitudeRef = 3;
constexpr std::uint16_t kTagGpsLongitude = 4;
constexpr std::uint16_t kTagGpsAltitudeRef = 5;
constexpr std::uint16_t kTagGpsAltitude = 6;
constexpr std::uint16_t kTagGpsTimeStamp = 7;
constexpr std::uint16_t kTagGpsDirectionRef = 16;
constexpr std::uint16_t kTagGpsDirection = 17;
constexpr std::uint16_t kTagGpsMapDatum = 18;
constexpr std::uint16_t kTagGpsDateStamp = 29;
constexpr std::uint16_t kTagThumbnailOffset = 513;
constexpr std::uint16_t kTagThumbnailLength = 514;

// More than a list of names: ReadIfd passes on only tags with a row in the table of their IFD, so
// a case added to TakeEntry does nothing until its tag is listed.
constexpr ExifTagInfo kIfd0Tags[] = {
    {kTagImageDescription, "ImageDescription", "タイトル"},
    {kTagMake, "Make", "メーカー"},
    {kTagModel, "Model", "機種"},
    {kTagOrientation, "Orientation", "画像方向"},
    {kTagXResolution, "XResolution", "画像の幅の解像度"},
    {kTagYResolution, "YResolution", "画像の高さの解像度"},
    {kTagResolutionUnit, "ResolutionUnit", "画像の幅と高さの解像度の単位"},
    {kTagDateTime, "DateTime", "ファイル変更日時"},
    {kTagYCbCrPositioning, "YCbCrPositioning", "YCCの画素構成(YとCの位置)"},
    {kTagCopyright, "Copyright", "撮影著作権／編集著作権"},
    {kTagExifPointer, "ExifIFDPointer", "ExifIFDオフセット"},
    {kTagGpsPointer, "GPSInfoIFDPointer", "GPS情報IFDオフセット"},
    {50341, "PrintIMPointer?", "PrintIMオフセット"},
};
constexpr ExifTagInfo kExifTags[] = {
    {kTagExifVersion, "ExifVersion", "Exifバージョン"},
    {kTagDateTimeOriginal, "DateTimeOriginal", "原画像データの生成日時"},
    {36868, "DateTimeDigitized", "デジタルデータの作成日時"},
    {kTagMakerNote, "MakerNote", "メーカーノート"},
    {kTagColorSpace, "ColorSpace", "色空間情報"},
    {kTagPixelXDimension, "PixelXDimension", "画像幅"},
    {kTagPixelYDimension, "PixelYDimension", "画像高さ"},
};
// GetExifItemNames lists the Japanese names in this order, so moving a row moves the item there
// too. The altitude reference has no row and is let through by ReadIfd itself.
constexpr ExifTagInfo kGpsTags[] = {
    {kTagGpsVersion, "GPSVersionID", "GPSタグバージョン"},
    {kTagGpsLatitudeRef, "GPSLatitudeRef", "北緯(N)or南緯(S)"},
    {kTagGpsLatitude, "GPSLatitude", "緯度"},
    {kTagGpsLongitudeRef, "GPSLongitudeRef", "東経(E)or西経(W)"},
    {kTagGpsLongitude, "GPSLongitude", "経度"},
    {kTagGpsAltitude, "GPSAltitude", "高度"},
    {kTagGpsTimeStamp, "GPSTimeStamp", "GPS時間(UTC)"},
    {kTagGpsDirectionRef, "GPSImgDirectionRef", "撮影方向の基準"},
    {kTagGpsDirection, "GPSImgDirection", "撮影方向"},
    {kTagGpsMapDatum, "GPSMapDatum", "測地系"},
    {kTagGpsDateStamp, "GPSDateStamp", "GPS日付(UTC)"},
};
constexpr ExifTagInfo kIfd1Tags[] = {
    {kTagThumbnailOffset, "JPEGInterchangeFormat", "JPEGのSOIへのオフセット"},
    {kTagThumbnailLength, "JPEGInterchangeFormatLength", "JPEGデータのバイト数"},
};

// Which IFD a reader walks.
constexpr int kIfd0 = 0;
// These numbers also index tagMaps_, so they must stay 0 to 3.
constexpr int kIfd1 = 1;
constexpr int kExifIfd = 2;
constexpr int kGpsIfd = 3;

std::span<const ExifTagInfo> TagsOf(int ifd) {
  switch (ifd) {
    case kIfd0: return kIfd0Tags;
    case kIfd1: return kIfd1Tags;
    case kExifIfd: return kExifTags;
    default: return kGpsTags;
  }
}

bool IsKnownTag(int ifd, std::uint16_t tag) {
  for (const ExifTagInfo& info : TagsOf(ifd)) {
    if (info.tag == tag) return true;
  }
  return false;
}

constexpr std::uint8_t kJpegMarker = 0xFF;
constexpr std::uint8_t kSoi = 0xD8;
constexpr std::uint8_t kEoi = 0xD9;
constexpr std::uint8_t kSos = 0xDA;
constexpr std::uint8_t kApp0 = 0xE0;
constexpr std::uint8_t kApp1 = 0xE1;
// An APP1 segment whose length is this holds an Exif block with an empty IFD0.
constexpr std::uint32_t kEmptyExifSegmentLength = 22;
// "Exif" and two zero bytes before the TIFF header.
constexpr std::size_t kExifHeaderBytes = 6;
// Two byte-order letters, the 16-bit number 42 and the 32-bit offset of IFD0.
constexpr std::size_t kTiffHeaderBytes = 8;
// Tag and type take two bytes each, the count four, and the value or its offset four.
constexpr std::size_t kIfdEntryBytes = 12;
// Marks a latitude, longitude, altitude or direction without a value. The file's rationals are
// unsigned, so reading one cannot produce it by chance.
constexpr double kUnknown = -1.0;
// Quality of a photo converted from another image kind.
constexpr int kConvertedJpegQuality = 90;

// These markers have no length field after them. Reading one would take the bytes of the next
// marker for a length.
bool IsStandaloneMarker(std::uint8_t m) { return m == 0x01 || (m >= 0xD0 && m <= 0xD7); }

// Compares the four letters only; the two zero bytes after them are not looked at.
bool BeginsExif(std::span<const std::uint8_t> payload) {
  return payload.size() >= 4 && std::memcmp(payload.data(), "Exif", 4) == 0;
}

// --- Finding the Exif APP1 --------------------------------------------------------------------

// Reads n bytes at pos of a JPEG held in memory.
struct SpanSource {
  std::span<const std::uint8_t> bytes;
  bool Read(std::uint64_t pos, std::size_t n, std::uint8_t* out) const {
    // Written with a subtraction, because pos + n could wrap around for a huge pos and pass the
    // test.
    if (pos > bytes.size() || n > bytes.size() - pos) return false;
    std::memcpy(out, bytes.data() + pos, n);
    return true;
  }
};

// The same from an open file, by seeking: the segments before the Exif block are skipped
// without being read.
struct FileSource {
  std::FILE* file;
  bool Read(std::uint64_t pos, std::size_t n, std::uint8_t* out) const {
    if (pos > static_cast<std::uint64_t>(INT64_MAX)) return false;
    if (fseeko(file, static_cast<off_t>(pos), SEEK_SET) != 0) return false;
    // A short read counts as a failure, so a file that ends early looks the same here as a span
    // that is too small.
    return std::fread(out, 1, n, file) == n;
  }
};

// Walks the chain of segments from the SOI, using each length to reach the next marker: an APP0 at
// 2 with length 16 puts the next marker at 20. The first usable Exif APP1 fills found; on false,
// found is left as it was. The source decides whether memory or a file is read.
template <typename Source>
bool ScanForExif(const Source& source, ExifApp1& found) {
  std::uint8_t head[4];
  if (!source.Read(0, 2, head) || head[0] != kJpegMarker || head[1] != kSoi) return false;
  std::uint64_t pos = 2;
  for (;;) {
    if (!source.Read(pos, 2, head) || head[0] != kJpegMarker) return false;
    const std::uint8_t marker = head[1];
    if (marker == kJpegMarker) {  // a fill byte before the marker
      ++pos;
      continue;
    }
    // Compressed image data follows the SOS and has no segment lengths, so the chain cannot be
    // followed further.
    if (marker == kSos || marker == kEoi) return false;
    if (IsStandaloneMarker(marker)) {
      pos += 2;
      continue;
    }
    if (!source.Read(pos + 2, 2, head + 2)) return false;
    const std::uint32_t length = GetUInt16BE(head + 2);
    // The whole segment must be there: a file cut inside it ends the chain.
    std::uint8_t last;
    // The length counts its own two bytes but not the marker, so it is at least 2, and the last
    // byte of the segment lies at pos + 1 + length.
    if (length < 2 || !source.Read(pos + 1 + length, 1, &last)) return false;
    if (marker == kApp1 && length >= 2 + kExifHeaderBytes) {
      std::uint8_t exif[kExifHeaderBytes];
      if (!source.Read(pos + 4, kExifHeaderBytes, exif)) return false;
      if (BeginsExif(exif)) {
        // 22 is 2 for the length, 6 for the Exif header, 8 for the TIFF header, 2 for an entry
        // count of zero and 4 for the next-IFD link. The search ends here without looking at later
        // segments.
        if (length == kEmptyExifSegmentLength) return false;
        if (length < 2 + kExifHeaderBytes + kTiffHeaderBytes) return false;
        found.segmentStart = static_cast<std::size_t>(pos);
        // Marker and length take four bytes and the Exif header six: a segment right after the SOI
        // starts at 2 and its TIFF data at 12. Every offset inside the block counts from this
        // place.
        found.tiffStart = static_cast<std::size_t>(pos + 4 + kExifHeaderBytes);
        found.tiffSize = length - 2 - kExifHeaderBytes;
        return true;
      }
      // An XMP packet or another APP1 comes first: the Exif block may follow.
    }
    pos += 2 + length;
  }
}

// --- Byte order -----------------------------------------------------------------------------

struct Order {
  // True for "MM" data, high byte first. All numbers and offsets in a block follow it, while the
  // JPEG segment lengths around the block are big-endian in either case.
  bool big = false;
  std::uint16_t U16(const std::uint8_t* p) const { return big ? GetUInt16BE(p) : GetUInt16LE(p); }
  std::uint32_t U32(const std::uint8_t* p) const { return big ? GetUInt32BE(p) : GetUInt32LE(p); }
  void Put16(std::uint8_t* p, std::uint16_t v) const {
    if (big) {
      p[0] = static_cast<std::uint8_t>(v >> 8);
      p[1] = static_cast<std::uint8_t>(v);
    } else {
      p[0] = static_cast<std::uint8_t>(v);
      p[1] = static_cast<std::uint8_t>(v >> 8);
    }
  }
  void Put32(std::uint8_t* p, std::uint32_t v) const {
    for (int i = 0; i < 4; ++i) {
      // Big-endian shifts by 24, 16, 8 and 0, little-endian by 0, 8, 16 and 24.
      const int shift = big ? 24 - 8 * i : 8 * i;
      p[i] = static_cast<std::uint8_t>(v >> shift);
    }
  }
  void Append16(std::vector<std::uint8_t>& out, std::uint16_t v) const {
    out.resize(out.size() + 2);
    Put16(out.data() + out.size() - 2, v);
  }
  void Append32(std::vector<std::uint8_t>& out, std::uint32_t v) const {
    out.resize(out.size() + 4);
    Put32(out.data() + out.size() - 4, v);
  }
};

// Refusing fewer than eight bytes here is what lets ReadFromTiff take the IFD0 offset at byte 4
// without a test of its own.
bool ByteOrderOf(std::span<const std::uint8_t> tiff, Order& order) {
  if (tiff.size() < kTiffHeaderBytes) return false;
  if (tiff[0] == 'I' && tiff[1] == 'I') {
    order.big = false;
  } else if (tiff[0] == 'M' && tiff[1] == 'M') {
    order.big = true;
  } else {
    return false;
  }
  return true;
}

// The bytes of an entry's value: inside the entry (at most four bytes) or at its offset.
// Empty when they do not lie inside the TIFF data.
std::span<const std::uint8_t> ValueBytes(std::span<const std::uint8_t> tiff, const Order& order,
                                         std::uint32_t entryOffset, std::uint16_t type,
                                         std::uint32_t count, std::uint32_t* position = nullptr) {
  // The product needs 64 bits: 0x20000001 rationals of 8 bytes make 0x100000008, which would
  // shrink to 8 in 32 bits and seem to fit.
  const std::uint64_t size = std::uint64_t{TiffTypeSize(type)} * count;
  std::uint64_t at = entryOffset + 8;
  // Up to four bytes the value sits in the entry's own last field; beyond that the field holds an
  // offset from the start of the TIFF data.
  if (size > 4) at = order.U32(tiff.data() + entryOffset + 8);
  if (at > tiff.size() || size > tiff.size() - at) return {};
  // Counted from the start of the TIFF data, for a value inside the entry as well. A later
  // in-place update writes to this place.
  if (position != nullptr) *position = static_cast<std::uint32_t>(at);
  return tiff.subspan(static_cast<std::size_t>(at), static_cast<std::size_t>(size));
}

// True when the IFD at offset, its next-IFD link and every out-of-line value of its entries
// lie inside the TIFF data.
bool IfdInside(std::span<const std::uint8_t> tiff, const Order& order, std::uint32_t offset) {
  // ReadIfd, PointerIn, NextIfdLink and LoadIfdEntries index the data without tests, so an offset
  // has to pass here before it goes to them.
  if (offset > tiff.size() || tiff.size() - offset < 2) return false;
  const std::uint32_t n = order.U16(tiff.data() + offset);
  // Count, entries and link: three entries need 2 + 36 + 4 = 42 bytes.
  const std::uint64_t table = 2 + std::uint64_t{n} * kIfdEntryBytes + 4;
  if (table > tiff.size() - offset) return false;
  for (std::uint32_t i = 0; i < n; ++i) {
    const std::uint32_t entry = offset + 2 + i * static_cast<std::uint32_t>(kIfdEntryBytes);
    const std::uint16_t type = order.U16(tiff.data() + entry + 2);
    const std::uint32_t count = order.U32(tiff.data() + entry + 4);
    const std::uint64_t size = std::uint64_t{TiffTypeSize(type)} * count;
    if (size > 4) {
      const std::uint64_t at = order.U32(tiff.data() + entry + 8);
      // One value outside the data refuses the whole IFD, not just its entry.
      if (at > tiff.size() || size > tiff.size() - at) return false;
    }
  }
  return true;
}

// The value of a LONG count-1 entry of tag in the IFD (already checked); 0 when absent.
std::uint32_t PointerIn(std::span<const std::uint8_t> tiff, const Order& order, std::uint32_t offset,
                        std::uint16_t tag) {
  const std::uint32_t n = order.U16(tiff.data() + offset);
  for (std::uint32_t i = 0; i < n; ++i) {
    const std::uint8_t* e = tiff.data() + offset + 2 + i * kIfdEntryBytes;
    // The first matching entry wins here, while TakeEntry keeps the last one it meets.
    // ReadFromTiff therefore puts these checked results back after reading IFD0.
    if (order.U16(e) == tag && order.U16(e + 2) == kTiffLong && order.U32(e + 4) == 1) return order.U32(e + 8);
  }
  return 0;
}

// The link is the four bytes after the last entry; 0 means that no further IFD follows. In IFD0 it
// leads to IFD1, the thumbnail's.
std::uint32_t NextIfdLink(std::span<const std::uint8_t> tiff, const Order& order, std::uint32_t offset) {
  const std::uint32_t n = order.U16(tiff.data() + offset);
  return order.U32(tiff.data() + offset + 2 + n * kIfdEntryBytes);
}

// A text value: the bytes up to the first zero.
std::string TextUpToZero(std::span<const std::uint8_t> bytes) {
  std::size_t n = 0;
  while (n < bytes.size() && bytes[n] != 0) ++n;
  return std::string(reinterpret_cast<const char*>(bytes.data()), n);
}

// numerator / denominator; false for a zero denominator.
bool Rational(std::span<const std::uint8_t> bytes, const Order& order, std::size_t index, double& out) {
  // Each rational is eight bytes, numerator first: 350 and 10 give 35.0. The caller must have
  // checked that the value holds more than index of them.
  const std::uint32_t num = order.U32(bytes.data() + index * 8);
  const std::uint32_t den = order.U32(bytes.data() + index * 8 + 4);
  if (den == 0) return false;
  out = static_cast<double>(num) / static_cast<double>(den);
  return true;
}

// Reads digits from the start of text, stopping at the first non-digit once a digit was
// seen; 0 without digits.
int SmallNumber(std::string_view text) {
  int value = 0;
  bool seen = false;
  for (char c : text) {
    if (c >= '0' && c <= '9') {
      seen = true;
      value = value * 10 + (c - '0');
      // Stops long digit runs before the int can overflow.
      if (value > 100000) break;
    } else if (seen) {
      break;
    }
  }
  return value;
}

// The format must take six ints, from year to second. A tm counts years from 1900 and months from
// 0, which is put right here.
std::string FormatTm(const std::tm& tm, const char* format) {
  char text[96];
  std::snprintf(text, sizeof text, format, tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour,
                tm.tm_min, tm.tm_sec);
  return text;
}

// Converting a double outside the range of the integer is undefined, so both ends are caught
// first. The negated comparison also turns a NaN into 0.
std::uint32_t ClampToU32(double v) {
  if (!(v > 0.0)) return 0;
  if (v >= 4294967295.0) return 0xFFFFFFFFu;
  return static_cast<std::uint32_t>(v);
}

// The record holds UTF-8 and the block CP932. Lengths and counts that go into the block have to be
// taken after this conversion.
std::string Cp932(const std::string& utf8) { return platform::Cp932FromUtf8(utf8); }
std::string Utf8(std::span<const std::uint8_t> bytes) {
  return platform::Utf8FromCp932(TextUpToZero(bytes));
}

// --- Building IFDs --------------------------------------------------------------------------

// An entry to write with its out-of-line data (empty when the value sits in the entry).
struct OutEntry {
  IfdEntry entry;
  // More than four bytes when used; WriteIfd then overwrites the entry's value field with the
  // place it gives them.
  std::vector<std::uint8_t> data;
};

struct WrittenIfd {
  // Offsets and positions count from the start of the TIFF data, which is also the start of the
  // vector being filled.
  std::uint32_t offset = 0;
  // Where the four-byte link to the next IFD lies, so that RewriteTiff can hang IFD1 on IFD0 once
  // its place is known.
  std::uint32_t nextLinkPosition = 0;
  std::map<std::uint16_t, std::uint32_t> valuePositions;  // where each entry's value field is
};

// Writes the entries (ascending tags) at the end of tiff: count, entries, a zero next link,
// then each entry's out-of-line data on an even offset, the entry pointing at it.
WrittenIfd WriteIfd(std::vector<std::uint8_t>& tiff, const Order& order, std::vector<OutEntry>& entries) {
  // TIFF wants the entries of an IFD in ascending tag order, and the callers append theirs as they
  // come.
  std::sort(entries.begin(), entries.end(),
            [](const OutEntry& a, const OutEntry& b) { return a.entry.tag < b.entry.tag; });
  if (tiff.size() % 2 != 0) tiff.push_back(0);
  WrittenIfd written;
  written.offset = static_cast<std::uint32_t>(tiff.size());
  order.Append16(tiff, static_cast<std::uint16_t>(entries.size()));
  for (const OutEntry& e : entries) {
    order.Append16(tiff, e.entry.tag);
    order.Append16(tiff, e.entry.type);
    order.Append32(tiff, e.entry.count);
    // Kept for every entry, because a pointer entry can be filled in only after the IFD it points
    // at has been written.
    written.valuePositions[e.entry.tag] = static_cast<std::uint32_t>(tiff.size());
    // For an entry with outside data these four bytes are provisional; the loop below replaces
    // them.
    tiff.insert(tiff.end(), e.entry.value.begin(), e.entry.value.end());
  }
  written.nextLinkPosition = static_cast<std::uint32_t>(tiff.size());
  order.Append32(tiff, 0);
  for (const OutEntry& e : entries) {
    if (e.data.size() <= 4) continue;
    if (tiff.size() % 2 != 0) tiff.push_back(0);
    // The offset is the present end of the block, so it must be written before the data is
    // appended. Positions are stored as numbers and not as pointers because appending can move the
    // vector's memory.
    order.Put32(tiff.data() + written.valuePositions[e.entry.tag], static_cast<std::uint32_t>(tiff.size()));
    tiff.insert(tiff.end(), e.data.begin(), e.data.end());
  }
  return written;
}

// An entry whose value is data (its bytes already in the block's byte order).
OutEntry MakeEntry(std::uint16_t tag, std::uint16_t type, std::uint32_t count, std::vector<std::uint8_t> data) {
  OutEntry out;
  out.entry.tag = tag;
  out.entry.type = type;
  out.entry.count = count;
  // Short values are left-justified in the four value bytes. The size of data is not compared with
  // type and count, so the caller has to keep the three in agreement.
  if (data.size() <= 4) {
    std::copy(data.begin(), data.end(), out.entry.value.begin());
  } else {
    out.data = std::move(data);
  }
  return out;
}

// Pads with zeros or cuts to exactly count bytes. The terminator comes from a count one larger
// than the text: "ABC" with 4 gives the three letters and a zero.
std::vector<std::uint8_t> TextData(const std::string& bytes, std::size_t count) {
  std::vector<std::uint8_t> data(bytes.begin(), bytes.end());
  data.resize(count, 0);
  return data;
}

std::vector<std::uint8_t> U16Data(const Order& order, std::uint16_t v) {
  std::vector<std::uint8_t> d;
  order.Append16(d, v);
  return d;
}
std::vector<std::uint8_t> U32Data(const Order& order, std::uint32_t v) {
  std::vector<std::uint8_t> d;
  order.Append32(d, v);
  return d;
}
// parts alternates numerators and denominators, so the six numbers of a latitude become 24 bytes.
std::vector<std::uint8_t> RationalData(const Order& order, std::span<const std::uint32_t> parts) {
  std::vector<std::uint8_t> d;
  for (std::uint32_t v : parts) order.Append32(d, v);
  return d;
}

// Tenths of a metre, rounded: 123.46 becomes 1235/10. A height below zero becomes 0, since the
// numerator is unsigned.
std::array<std::uint32_t, 2> AltitudeRational(double altitude) {
  return {ClampToU32(std::floor(altitude * 10.0 + 0.5)), 10};
}
// Whole degrees, rounded: 45.6 becomes 46/1.
std::array<std::uint32_t, 2> DirectionRational(double direction) {
  return {ClampToU32(std::floor(direction + 0.5)), 1};
}

// Six characters; the entries that carry it use a count of 7 for the terminator.
constexpr const char* kWgs84 = "WGS-84";

}  // namespace

// --- Tables -----------------------------------------------------------------------------------

std::span<const ExifTagInfo> ExifIfd0Tags() { return kIfd0Tags; }
std::span<const ExifTagInfo> ExifExifIfdTags() { return kExifTags; }
std::span<const ExifTagInfo> ExifGpsTags() { return kGpsTags; }
std::span<const ExifTagInfo> ExifIfd1Tags() { return kIfd1Tags; }

void GetExifItemNames(std::vector<std::string>& names) {
  for (const char* name : {"タイトル", "メーカー", "機種", "ファイル変更日時", "撮影著作権", "編集著作権",
                           "Exifバージョン", "撮影日時", "画像幅", "画像高さ"}) {
    names.emplace_back(name);
  }
  for (const ExifTagInfo& info : kGpsTags) names.emplace_back(info.japaneseName);
}

std::uint32_t TiffTypeSize(std::uint16_t type) {
  static constexpr std::uint32_t kSizes[16] = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8, 4, 0, 0};
  // The mask keeps the index inside the sixteen entries whatever type a file contains. A rational,
  // type 5, takes 8 bytes; a size of 0 makes the value count as empty.
  return kSizes[type & 0x0F];
}

bool FindExifApp1(std::span<const std::uint8_t> jpeg, ExifApp1& found) {
  return ScanForExif(SpanSource{jpeg}, found);
}

// --- Reading ----------------------------------------------------------------------------------

ResultCode ExifInfo::ReadJpeg(const std::string& path) {
  std::FILE* file = OpenRegularFileForReading(path);
  if (file == nullptr) return kResultCannotOpen;
  ExifApp1 found;
  std::vector<std::uint8_t> tiff;
  bool ok = ScanForExif(FileSource{file}, found);
  if (ok) {
    try {
      tiff.resize(found.tiffSize);
    } catch (const std::bad_alloc&) {
      ok = false;
    }
    // Skipped when the allocation failed, as the vector would then be too small. Both failures end
    // as kResultNoExif, after the file has been closed.
    ok = ok && FileSource{file}.Read(found.tiffStart, found.tiffSize, tiff.data());
  }
  std::fclose(file);
  if (!ok) return kResultNoExif;
  // The block's place in the file. UpdateInPlaceBytes compares it with a fresh read to notice that
  // the photo has changed since.
  tiffHeaderPosition = static_cast<std::int64_t>(found.tiffStart);
  const ResultCode result = ReadFromTiff(tiff);
  // Other results than success can still leave values in the record, but the path is noted only
  // for a photo with a position.
  if (result == kResultSuccess) photoPath = path;
  return result;
}

ResultCode ExifInfo::ReadJpegBytes(std::span<const std::uint8_t> jpeg) {
  ExifApp1 found;
  if (!FindExifApp1(jpeg, found)) return kResultNoExif;
  tiffHeaderPosition = static_cast<std::int64_t>(found.tiffStart);
  return ReadFromTiff(jpeg.subspan(found.tiffStart, found.tiffSize));
}

// kResultNoExif means that no tag value was taken, while kResultNoGps and kResultNoLatLon come
// after everything readable was stored. Fields the block does not mention keep what they held, so
// a read wants a fresh record.
ResultCode ExifInfo::ReadFromTiff(std::span<const std::uint8_t> tiff) {
  Order order;
  if (!ByteOrderOf(tiff, order)) return kResultNoExif;
  bigEndian_ = order.big;
  // The whole structure is checked before anything is taken from it: a block that points
  // outside itself is no Exif data.
  const std::uint32_t ifd0 = order.U32(tiff.data() + 4);
  if (!IfdInside(tiff, order, ifd0)) return kResultNoExif;
  const std::uint32_t exif = PointerIn(tiff, order, ifd0, kTagExifPointer);
  const std::uint32_t gps = PointerIn(tiff, order, ifd0, kTagGpsPointer);
  const std::uint32_t ifd1 = NextIfdLink(tiff, order, ifd0);
  // An offset of 0 stands for an IFD that is not there and is passed over.
  for (std::uint32_t offset : {exif, gps, ifd1}) {
    if (offset != 0 && !IfdInside(tiff, order, offset)) return kResultNoExif;
  }
  ifd0Offset = ifd0;
  ifd1Offset = ifd1;
  ReadIfd(tiff, ifd0, kIfd0);
  // The checked pointers, whatever a repeated entry said.
  exifIfdOffset = exif;
  gpsIfdOffset = gps;
  if (exifIfdOffset != 0) ReadIfd(tiff, exifIfdOffset, kExifIfd);
  if (gpsIfdOffset != 0) ReadIfd(tiff, gpsIfdOffset, kGpsIfd);
  if (ifd1Offset != 0) ReadIfd(tiff, ifd1Offset, kIfd1);
  // A thumbnail that does not lie inside the block is no thumbnail.
  if (std::uint64_t{thumbnailOffset} + thumbnailLength > tiff.size()) {
    thumbnailOffset = 0;
    thumbnailLength = 0;
  }
  // Needs the date and the time, which are separate GPS tags, so it waits until the whole GPS IFD
  // has been read.
  MakeGpsDateTimes();
  if (gpsIfdOffset == 0) return kResultNoGps;
  // A coordinate with a zero denominator has its position noted but no value, so the tag and the
  // number are both tested.
  if (!HasTag(kLatitude) || !HasTag(kLongitude) || latitude == kUnknown || longitude == kUnknown) {
    return kResultNoLatLon;
  }
  return kResultSuccess;
}

// The IFD at offset must have passed IfdInside. Entries are taken in file order, so of a repeated
// tag the last usable one stays.
void ExifInfo::ReadIfd(std::span<const std::uint8_t> tiff, std::uint32_t offset, int ifd) {
  const Order order{bigEndian_};
  const std::uint32_t n = order.U16(tiff.data() + offset);
  for (std::uint32_t i = 0; i < n; ++i) {
    const std::uint32_t entry = offset + 2 + i * static_cast<std::uint32_t>(kIfdEntryBytes);
    const std::uint16_t tag = order.U16(tiff.data() + entry);
    // The altitude reference is not in the name table, but its place is needed when a new altitude
    // is written.
    if (!IsKnownTag(ifd, tag) && !(ifd == kGpsIfd && tag == kTagGpsAltitudeRef)) continue;
    TakeEntry(tiff, ifd, tag, order.U16(tiff.data() + entry + 2), order.U32(tiff.data() + entry + 4), entry);
  }
}

// Stores one entry when its type and count are what the tag calls for; otherwise the field stays
// as it was. For values that can be edited it also notes the position and, for texts, the count,
// the room an in-place update may fill.
void ExifInfo::TakeEntry(std::span<const std::uint8_t> tiff, int ifd, std::uint16_t tag,
                         std::uint16_t type, std::uint32_t count, std::uint32_t entryOffset) {
  const Order order{bigEndian_};
  std::uint32_t position = 0;
  const std::span<const std::uint8_t> v = ValueBytes(tiff, order, entryOffset, type, count, &position);
  // ValueBytes returns an empty span both for a value outside the data and for a count of 0. Only
  // the first differs from the expected size, so a text with count 0 is still read, as empty.
  if (v.size() != std::uint64_t{TiffTypeSize(type)} * count) return;
  const bool ascii = type == kTiffAscii;
  const bool rational = type == kTiffRational;
  if (ifd == kIfd0) {
    switch (tag) {
      case kTagImageDescription:
        if (!ascii) return;
        title = Utf8(v);
        valuePositions[kTitle] = position;
        valueCounts[kTitleCount] = count;
        return;
      case kTagMake:
        if (ascii) maker = Utf8(v);
        return;
      case kTagModel:
        if (!ascii) return;
        model = Utf8(v);
        valuePositions[kModel] = position;
        valueCounts[kModelCount] = count;
        return;
      case kTagOrientation:
        if (type == kTiffShort && count >= 1) orientation = order.U16(v.data());
        return;
      case kTagDateTime:
        // "YYYY:MM:DD HH:MM:SS" has 19 characters; 20 includes the terminator.
        if (ascii && (count == 19 || count == 20)) fileDateTime = TextUpToZero(v);
        return;
      case kTagCopyright: {
        if (!ascii) return;
        // Two parts: photographer, zero, editor, zero; a blank before the first zero means
        // that only the editor's part is there.
        if (v.size() >= 4 && v[0] == ' ' && v[1] == 0 && v.back() == 0) {
          // The two skipped bytes are the blank and its zero.
          editorCopyright = Utf8(v.subspan(2));
        } else {
          const std::string first = TextUpToZero(v);
          photographerCopyright = platform::Utf8FromCp932(first);
          // "A", zero, "B", zero: the first part has one byte, 2 is less than 4, and the editor
          // starts at byte 2. With only "A" and its zero, 2 is not less than 2 and no editor is
          // read.
          if (first.size() + 1 < v.size()) editorCopyright = Utf8(v.subspan(first.size() + 1));
        }
        valuePositions[kCopyright] = position;
        valueCounts[kCopyrightCount] = count;
        return;
      }
      case kTagExifPointer:
        if (type == kTiffLong && count == 1) exifIfdOffset = order.U32(v.data());
        return;
      case kTagGpsPointer:
        if (type == kTiffLong && count == 1) gpsIfdOffset = order.U32(v.data());
        return;
      default:
        return;
    }
  }
  if (ifd == kExifIfd) {
    switch (tag) {
      case kTagExifVersion:
        // Four characters without a terminator, so the length is given and not searched for.
        if (type == kTiffUndefined && count == 4) exifVersion.assign(reinterpret_cast<const char*>(v.data()), 4);
        return;
      case kTagDateTimeOriginal:
        if (ascii && (count == 19 || count == 20)) {
          originalDateTime = TextUpToZero(v);
          valuePositions[kOriginalDateTime] = position;
          originalDateTimeCount_ = count;
        }
        return;
      case kTagMakerNote:
        hasMakerNote = true;
        return;
      case kTagPixelXDimension:
      case kTagPixelYDimension: {
        if (count < 1) return;
        std::int32_t value;
        if (type == kTiffShort) {
          value = order.U16(v.data());
        } else if (type == kTiffLong) {
          value = static_cast<std::int32_t>(order.U32(v.data()));
        } else {
          return;
        }
        (tag == kTagPixelXDimension ? pixelWidth : pixelHeight) = value;
        return;
      }
      default:
        return;
    }
  }
  if (ifd == kGpsIfd) {
    switch (tag) {
      case kTagGpsVersion:
        if (type == kTiffByte && count == 4) {
          char text[32];
          std::snprintf(text, sizeof text, "%X.%X.%X.%X", v[0], v[1], v[2], v[3]);
          gpsVersion = text;
        }
        return;
      case kTagGpsLatitudeRef:
      case kTagGpsLongitudeRef:
        if (ascii && (count == 1 || count == 2)) {
          const bool lat = tag == kTagGpsLatitudeRef;
          (lat ? latitudeRef : longitudeRef) = TextUpToZero(v);
          valuePositions[lat ? kLatitudeRef : kLongitudeRef] = position;
        }
        return;
      case kTagGpsLatitude:
      case kTagGpsLongitude: {
        if (!rational || count != 3) return;
        const bool lat = tag == kTagGpsLatitude;
        // Noted before the denominators are tested: a coordinate that cannot be read still has a
        // place where a new one can be written.
        valuePositions[lat ? kLatitude : kLongitude] = position;
        double d, m, s;
        // Degrees, minutes and seconds add up to decimal degrees: 35, 41 and 22.2 give 35 +
        // 0.68333 + 0.00617 = 35.6895. The result has no sign; the hemisphere stays in the
        // reference.
        if (!Rational(v, order, 0, d) || !Rational(v, order, 1, m) || !Rational(v, order, 2, s)) return;
        (lat ? latitude : longitude) = d + m / 60.0 + s / 3600.0;
        return;
      }
      case kTagGpsAltitudeRef:
        // Only the place is kept. The altitude is stored as written, without a sign from this
        // flag.
        if (type == kTiffByte && count == 1) altitudeRefPosition_ = position;
        return;
      case kTagGpsAltitude:
      case kTagGpsDirection: {
        if (!rational || count != 1) return;
        const bool alt = tag == kTagGpsAltitude;
        valuePositions[alt ? kAltitude : kDirection] = position;
        double value;
        if (Rational(v, order, 0, value)) (alt ? altitude : direction) = value;
        return;
      }
      case kTagGpsTimeStamp: {
        if (!rational || count != 3) return;
        double h, m, s;
        if (!Rational(v, order, 0, h) || !Rational(v, order, 1, m) || !Rational(v, order, 2, s)) return;
        char text[128];
        // Two digits each, so 7, 8 and 9 give "07:08:09", the eight characters MakeGpsDateTimes
        // asks for.
        std::snprintf(text, sizeof text, "%02.0f:%02.0f:%02.0f", h, m, s);
        gpsTime = text;
        return;
      }
      case kTagGpsDirectionRef:
        if ((ascii && count == 2) || (type == kTiffByte && count == 1)) {
          // Accepts the reference as text or as a single byte and keeps one letter; a zero byte
          // means none.
          directionRef = v[0] == 0 ? std::string() : std::string(1, static_cast<char>(v[0]));
          valuePositions[kDirectionRef] = position;
        }
        return;
      case kTagGpsMapDatum:
        if (ascii) mapDatum = Utf8(v);
        return;
      case kTagGpsDateStamp:
        if (ascii && (count == 10 || count == 11)) gpsDate = TextUpToZero(v);
        return;
      default:
        return;
    }
  }
  // The IFD1 table lets only two tags through, so a tag that is not the offset is the length.
  if (ifd == kIfd1 && type == kTiffLong && count == 1) {
    (tag == kTagThumbnailOffset ? thumbnailOffset : thumbnailLength) = order.U32(v.data());
  }
}

void ExifInfo::MakeGpsDateTimes() {
  // Both parts are needed at full length, because the digits are taken from fixed places.
  // Otherwise the two combined texts are left alone.
  if (gpsDate.size() != 10 || gpsTime.size() != 8) return;
  std::tm tm{};
  tm.tm_year = SmallNumber(std::string_view(gpsDate).substr(0, 4)) - 1900;
  tm.tm_mon = SmallNumber(std::string_view(gpsDate).substr(5, 2)) - 1;
  tm.tm_mday = SmallNumber(std::string_view(gpsDate).substr(8, 2));
  tm.tm_hour = SmallNumber(std::string_view(gpsTime).substr(0, 2));
  tm.tm_min = SmallNumber(std::string_view(gpsTime).substr(3, 2));
  tm.tm_sec = SmallNumber(std::string_view(gpsTime).substr(6, 2));
  // Calendar arithmetic in UTC, so that neither form depends on the computer's zone.
  const std::time_t utc = timegm(&tm);
  // The day can change on the way: with the nine hours named in the format, 2024-03-31 20:00 UTC
  // is 2024-04-01 05:00 in Japan. The offset and the "+09:00" in the text must agree.
  const std::time_t japan = utc + static_cast<std::time_t>(kJapanOffsetSeconds);
  std::tm u{}, j{};
  if (gmtime_r(&utc, &u) == nullptr || gmtime_r(&japan, &j) == nullptr) return;
  gpsDateTimeUtc = FormatTm(u, "%04d-%02d-%02dT%02d:%02d:%02dZ");
  gpsDateTimeJapan = FormatTm(j, "%04d-%02d-%02dT%02d:%02d:%02d+09:00");
}

// --- Values -----------------------------------------------------------------------------------

std::array<std::uint32_t, 6> ExifInfo::DmsRationals(double value) {
  // The sign is dropped because the reference letter carries the hemisphere, and a value that is
  // not finite counts as 0. The tiny addition lifts a number lying a rounding error below a whole
  // degree.
  const double a = std::fabs(std::isfinite(value) ? value : 0.0) + 1e-12;
  double degrees = std::floor(a);
  const double m = (a - degrees) * 60.0;
  double minutes = std::floor(m);
  const double seconds = std::max(0.0, (m - minutes) * 60.0);
  // Seconds in ten-thousandths: 35.6895 has 41.37 minutes, so 41 minutes and 22.2 seconds, and
  // gives 35/1, 41/1, 222000/10000.
  double s = std::floor(seconds * 10000.0 + 0.5);
  // Rounding can reach a full minute. 35 degrees 59 minutes 59.99996 seconds rounds to 600000 and
  // is carried to 36 degrees 0 minutes 0 seconds, so that 60 seconds are not written.
  if (s >= 600000.0) {
    minutes += 1.0;
    s = 0.0;
    if (minutes >= 60.0) {
      degrees += 1.0;
      minutes = 0.0;
    }
  }
  return {ClampToU32(degrees), 1, ClampToU32(minutes), 1, ClampToU32(s), 10000};
}

std::string ExifInfo::BuildCopyrightValue(const std::string& photographer, const std::string& editor) {
  const std::string p = Cp932(photographer);
  const std::string e = Cp932(editor);
  std::string value;
  if (!p.empty() && !e.empty()) {
    value = p + '\0' + e + '\0';
  } else if (!p.empty()) {
    value = p + '\0';
  } else if (!e.empty()) {
    value = std::string(" ") + '\0' + e + '\0';
  }
  return value;
}

// A time set beforehand takes the place of the clock.
TimeValue ExifInfo::WriteTime() const {
  return hasWriteTime_ ? writeTime_ : static_cast<TimeValue>(std::time(nullptr));
}

namespace {

// Local time, as the format has no zone. The text for a failed conversion has the same 19
// characters, so a count of 20 fits in both cases.
std::string ExifDateTimeText(TimeValue t) {
  const std::time_t tt = static_cast<std::time_t>(t);
  std::tm tm{};
  if (localtime_r(&tt, &tm) == nullptr) return "0000:00:00 00:00:00";
  return FormatTm(tm, "%04d:%02d:%02d %02d:%02d:%02d");
}

}  // namespace

// --- A new block --------------------------------------------------------------------------------

void ExifInfo::WriteApp1(std::vector<std::uint8_t>& out) const {
  // A new block is little-endian whatever the photo held before. Offset 8 below places IFD0 right
  // behind the header.
  const Order order{false};
  std::vector<std::uint8_t> tiff = {'I', 'I'};
  order.Append16(tiff, 42);
  order.Append32(tiff, 8);

  std::vector<OutEntry> ifd0;
  const std::string titleBytes = Cp932(title);
  if (titleBytes.empty()) {
    // The title entry is present even without a title, with a count of 0.
    ifd0.push_back(MakeEntry(kTagImageDescription, kTiffAscii, 0, {}));
  } else {
    ifd0.push_back(MakeEntry(kTagImageDescription, kTiffAscii, static_cast<std::uint32_t>(titleBytes.size() + 1),
                             TextData(titleBytes, titleBytes.size() + 1)));
  }
  const std::string makerText = kExifMaker;
  ifd0.push_back(MakeEntry(kTagMake, kTiffAscii, static_cast<std::uint32_t>(makerText.size() + 1),
                           TextData(makerText, makerText.size() + 1)));
  const std::uint32_t dpi[] = {72, 1};
  ifd0.push_back(MakeEntry(kTagXResolution, kTiffRational, 1, RationalData(order, dpi)));
  ifd0.push_back(MakeEntry(kTagYResolution, kTiffRational, 1, RationalData(order, dpi)));
  std::vector<std::uint8_t> inch = U16Data(order, 2);
  // A SHORT fills only two of the four value bytes; the others are set to zero.
  inch.resize(4, 0);
  ifd0.push_back(MakeEntry(kTagResolutionUnit, kTiffShort, 1, inch));
  const std::string software = kExifSoftware;
  ifd0.push_back(MakeEntry(kTagSoftware, kTiffAscii, static_cast<std::uint32_t>(software.size() + 1),
                           TextData(software, software.size() + 1)));
  ifd0.push_back(MakeEntry(kTagDateTime, kTiffAscii, 20, TextData(ExifDateTimeText(WriteTime()), 20)));
  std::vector<std::uint8_t> centred = U16Data(order, 1);
  centred.resize(4, 0);
  ifd0.push_back(MakeEntry(kTagYCbCrPositioning, kTiffShort, 1, centred));
  // Both pointers are written as 0 first, since the places of their IFDs are known only after
  // those are written; they are filled in further down.
  ifd0.push_back(MakeEntry(kTagExifPointer, kTiffLong, 1, U32Data(order, 0)));
  ifd0.push_back(MakeEntry(kTagGpsPointer, kTiffLong, 1, U32Data(order, 0)));
  const WrittenIfd written0 = WriteIfd(tiff, order, ifd0);

  std::vector<OutEntry> exif;
  exif.push_back(MakeEntry(kTagExifVersion, kTiffUndefined, 4, {'0', '2', '1', '0'}));
  exif.push_back(MakeEntry(kTagComponentsConfiguration, kTiffUndefined, 4, {1, 2, 3, 0}));
  std::vector<std::uint8_t> srgb = U16Data(order, 1);
  srgb.resize(4, 0);
  exif.push_back(MakeEntry(kTagColorSpace, kTiffShort, 1, srgb));
  // Taken from the record, so the caller has to set the size before; CreateGeotaggedJpeg reads it
  // from the picture.
  exif.push_back(MakeEntry(kTagPixelXDimension, kTiffLong, 1, U32Data(order, static_cast<std::uint32_t>(pixelWidth))));
  exif.push_back(MakeEntry(kTagPixelYDimension, kTiffLong, 1, U32Data(order, static_cast<std::uint32_t>(pixelHeight))));
  const WrittenIfd writtenExif = WriteIfd(tiff, order, exif);

  std::vector<OutEntry> gps;
  gps.push_back(MakeEntry(kTagGpsVersion, kTiffByte, 4, {2, 0, 0, 0}));
  // The coordinates must be set by now: there is no test for unknown ones, and DmsRationals drops
  // the sign, so -1 would be written as 1 degree.
  gps.push_back(MakeEntry(kTagGpsLatitudeRef, kTiffAscii, 2, TextData(latitudeRef.substr(0, 1), 2)));
  gps.push_back(MakeEntry(kTagGpsLatitude, kTiffRational, 3, RationalData(order, DmsRationals(latitude))));
  gps.push_back(MakeEntry(kTagGpsLongitudeRef, kTiffAscii, 2, TextData(longitudeRef.substr(0, 1), 2)));
  gps.push_back(MakeEntry(kTagGpsLongitude, kTiffRational, 3, RationalData(order, DmsRationals(longitude))));
  gps.push_back(MakeEntry(kTagGpsMapDatum, kTiffAscii, 7, TextData(kWgs84, 7)));
  const WrittenIfd writtenGps = WriteIfd(tiff, order, gps);

  // All three IFDs have their final places now, so the offsets can go into the value fields
  // WriteIfd noted.
  order.Put32(tiff.data() + written0.valuePositions.at(kTagExifPointer), writtenExif.offset);
  order.Put32(tiff.data() + written0.valuePositions.at(kTagGpsPointer), writtenGps.offset);

  out.insert(out.end(), {kJpegMarker, kSoi, kJpegMarker, kApp1});
  // The length covers its own two bytes, the Exif header and the TIFF data, but not the marker. It
  // is written high byte first although the block is little-endian.
  const std::size_t length = 2 + kExifHeaderBytes + tiff.size();
  out.push_back(static_cast<std::uint8_t>(length >> 8));
  out.push_back(static_cast<std::uint8_t>(length));
  out.insert(out.end(), {'E', 'x', 'i', 'f', 0, 0});
  out.insert(out.end(), tiff.begin(), tiff.end());
}

namespace {

// Copies the segments of a JPEG from after its SOI to its end, leaving out every Exif APP1
// segment and, when asked, the APP0 segments. False when the chain breaks before the scan.
bool CopySegments(std::span<const std::uint8_t> source, std::vector<std::uint8_t>& out, bool skipApp0) {
  // The SOI is checked but not copied: the caller has already put its own SOI and the new APP1
  // into out.
  if (source.size() < 2 || source[0] != kJpegMarker || source[1] != kSoi) return false;
  std::size_t pos = 2;
  for (;;) {
    if (source.size() - pos < 2 || source[pos] != kJpegMarker) return false;
    const std::uint8_t marker = source[pos + 1];
    if (marker == kJpegMarker) {
      ++pos;
      continue;
    }
    if (marker == kEoi) return false;
    if (IsStandaloneMarker(marker)) {
      out.insert(out.end(), source.begin() + static_cast<std::ptrdiff_t>(pos),
                 source.begin() + static_cast<std::ptrdiff_t>(pos + 2));
      pos += 2;
      continue;
    }
    if (marker == kSos) {
      // From the first scan on everything is copied unread, including further scans and whatever
      // follows the image.
      out.insert(out.end(), source.begin() + static_cast<std::ptrdiff_t>(pos), source.end());
      return true;
    }
    if (source.size() - pos < 4) return false;
    const std::size_t length = GetUInt16BE(source.data() + pos + 2);
    if (length < 2 || source.size() - pos - 2 < length) return false;
    const std::span<const std::uint8_t> payload = source.subspan(pos + 4, length - 2);
    // An APP1 with other contents, such as an XMP packet, stays. Every Exif segment goes, so the
    // photo ends up with the new one alone.
    const bool drop = (marker == kApp1 && BeginsExif(payload)) || (skipApp0 && marker == kApp0);
    if (!drop) {
      out.insert(out.end(), source.begin() + static_cast<std::ptrdiff_t>(pos),
                 source.begin() + static_cast<std::ptrdiff_t>(pos + 2 + length));
    }
    pos += 2 + length;
  }
}

ResultCode WriteBytesTo(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  const ResultCode written = WriteFileReplacing(path, bytes);
  return written == kResultSuccess ? kResultSuccess : written;
}

ResultCode LoadPhoto(const std::string& path, std::vector<std::uint8_t>& bytes) {
  const ResultCode loaded = LoadFileBytes(path, bytes, kMaxPhotoBytes);
  // Renamed so that a refused load is not mistaken for the kResultBadFormat that RewriteBytes
  // gives for a block that is too large.
  if (loaded == kResultBadFormat) return kResultNoMemory;
  return loaded;
}

bool IsJpegPath(const std::string& path) {
  std::string ext = GetExtensionPart(path);
  // The cast matters for non-ASCII names: tolower is undefined for the negative values a plain
  // char can have.
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext == ".jpg" || ext == ".jpeg";
}

}  // namespace

ResultCode ExifInfo::ReplaceApp1Bytes(std::span<const std::uint8_t> source, std::vector<std::uint8_t>& out) const {
  out.clear();
  try {
    WriteApp1(out);
    // The APP0 is left out here, so the old JFIF segment does not follow a newly made block.
    if (!CopySegments(source, out, true)) {
      out.clear();
      return kResultDecoderFailed;
    }
  } catch (const std::bad_alloc&) {
    out.clear();
    return kResultNoMemory;
  }
  return kResultSuccess;
}

// The photo is loaded and the new one built in memory before the output path is touched, so a
// failure up to then leaves an existing output file alone.
ResultCode ExifInfo::ReplaceApp1(const std::string& outputPath, const std::string& sourcePath) {
  std::vector<std::uint8_t> source;
  if (ResultCode loaded = LoadPhoto(sourcePath, source); loaded != kResultSuccess) return loaded;
  std::vector<std::uint8_t> out;
  if (ResultCode built = ReplaceApp1Bytes(source, out); built != kResultSuccess) return built;
  return WriteBytesTo(outputPath, out);
}

ResultCode ExifInfo::CreateGeotaggedJpeg(const std::string& outputPath, const std::string& sourcePath) {
  int width = 0, height = 0;
  if (Ras::ReadImageInfo(sourcePath, &width, &height, nullptr, nullptr) != kResultSuccess) {
    return kResultBadFormat;
  }
  // Must come before WriteApp1, which writes these into the Exif IFD.
  pixelWidth = width;
  pixelHeight = height;
  // A JPEG keeps its compressed data byte for byte; other picture kinds are decoded and encoded
  // anew below.
  if (IsJpegPath(sourcePath)) return ReplaceApp1(outputPath, sourcePath);

  Ras image;
  if (image.Load(sourcePath) != kResultSuccess) return kResultBadFormat;
  try {
    // The encoder takes 24-bit pixels only: palette and grey images are widened first.
    if (image.Bitmap().BitsPerPixel() != 24) {
      const QImage wide = image.Bitmap().CreateDeviceBitmap().convertToFormat(QImage::Format_RGB32);
      CDib converted;
      if (wide.isNull() || !converted.CreateFromBitmap(wide)) return kResultNoMemory;
      image.Bitmap() = std::move(converted);
    }
    std::vector<std::uint8_t> encoded;
    if (image.EncodeJpeg(encoded, kConvertedJpegQuality) != kResultSuccess) return kResultNoMemory;
    std::vector<std::uint8_t> out;
    WriteApp1(out);
    // The encoder's own SOI and JFIF segment give way to the Exif block.
    if (!CopySegments(encoded, out, true)) return kResultNoMemory;
    return WriteBytesTo(outputPath, out);
  } catch (const std::bad_alloc&) {
    return kResultNoMemory;
  }
}

// --- Rewriting ----------------------------------------------------------------------------------

void ExifInfo::LoadIfdEntries(std::span<const std::uint8_t> tiff, std::uint32_t offset, IfdMap& map) const {
  // Takes every entry, also those with tags the reader does not know, which is how they survive a
  // rewrite. The value bytes stay in the block's own order, and of a repeated tag the last entry
  // stays.
  map.clear();
  const Order order{bigEndian_};
  const std::uint32_t n = order.U16(tiff.data() + offset);
  for (std::uint32_t i = 0; i < n; ++i) {
    const std::uint8_t* e = tiff.data() + offset + 2 + i * kIfdEntryBytes;
    IfdEntry entry;
    entry.tag = order.U16(e);
    entry.type = order.U16(e + 2);
    entry.count = order.U32(e + 4);
    std::copy(e + 8, e + 12, entry.value.begin());
    map[entry.tag] = entry;
  }
}

namespace {

// The entries of a map as written, each with its old out-of-line data copied.
std::vector<OutEntry> CarryOver(const IfdMap& map, std::span<const std::uint8_t> tiff, const Order& order) {
  std::vector<OutEntry> out;
  for (const auto& [tag, entry] : map) {
    OutEntry e;
    e.entry = entry;
    const std::uint64_t size = std::uint64_t{TiffTypeSize(entry.type)} * entry.count;
    if (size > 4) {
      // An offset into the old block, good only for fetching the data. WriteIfd replaces it with
      // the new place.
      const std::uint32_t at = order.U32(entry.value.data());
      // Checked when the block was read; a value that is not there is left out.
      if (at > tiff.size() || size > tiff.size() - at) continue;
      e.data.assign(tiff.begin() + at, tiff.begin() + static_cast<std::ptrdiff_t>(at + size));
    }
    out.push_back(std::move(e));
  }
  return out;
}

// Replaces the entry with the same tag or appends, so a list does not get a tag twice; WriteIfd
// would record only one position for both.
void Put(std::vector<OutEntry>& entries, OutEntry entry) {
  for (OutEntry& e : entries) {
    if (e.entry.tag == entry.entry.tag) {
      e = std::move(entry);
      return;
    }
  }
  entries.push_back(std::move(entry));
}

void Remove(std::vector<OutEntry>& entries, std::uint16_t tag) {
  std::erase_if(entries, [tag](const OutEntry& e) { return e.entry.tag == tag; });
}

bool Has(const std::vector<OutEntry>& entries, std::uint16_t tag) {
  return std::any_of(entries.begin(), entries.end(), [tag](const OutEntry& e) { return e.entry.tag == tag; });
}

// An ASCII tag from a UTF-8 text: an empty text removes it.
void SetAscii(std::vector<OutEntry>& entries, std::uint16_t tag, const std::string& utf8) {
  const std::string bytes = Cp932(utf8);
  if (bytes.empty()) {
    Remove(entries, tag);
    return;
  }
  Put(entries, MakeEntry(tag, kTiffAscii, static_cast<std::uint32_t>(bytes.size() + 1), TextData(bytes, bytes.size() + 1)));
}

}  // namespace

std::vector<std::uint8_t> ExifInfo::RewriteTiff(std::span<const std::uint8_t> tiff) {
  // The old byte order is kept because carried-over values are copied as raw bytes. The caller
  // must have set bigEndian_ from this very block and checked its structure, as RewriteBytes does.
  const Order order{bigEndian_};
  // The structure comes from the source as it is now; the values from this record.
  ExifInfo source;
  source.bigEndian_ = bigEndian_;
  source.ReadFromTiff(tiff);

  // The byte-order letters and the number 42 are taken over; IFD0 then follows directly at offset
  // 8.
  std::vector<std::uint8_t> out(tiff.begin(), tiff.begin() + 4);
  order.Append32(out, 8);

  // IFD0.
  LoadIfdEntries(tiff, source.ifd0Offset, tagMaps_[kIfd0]);
  std::vector<OutEntry> ifd0 = CarryOver(tagMaps_[kIfd0], tiff, order);
  // The record is the authority for these tags: an empty text removes the entry even if the old
  // block had one.
  SetAscii(ifd0, kTagImageDescription, title);
  SetAscii(ifd0, kTagMake, maker);
  SetAscii(ifd0, kTagModel, model);
  SetAscii(ifd0, kTagSoftware, kExifSoftware);
  SetAscii(ifd0, kTagDateTime, ExifDateTimeText(WriteTime()));
  const std::string copyright = BuildCopyrightValue(photographerCopyright, editorCopyright);
  if (copyright.empty()) {
    Remove(ifd0, kTagCopyright);
  } else {
    Put(ifd0, MakeEntry(kTagCopyright, kTiffAscii, static_cast<std::uint32_t>(copyright.size()),
                        TextData(copyright, copyright.size())));
  }
  // An Exif or GPS IFD the old block lacks is made for the values that belong in it.
  const bool writeExif = source.exifIfdOffset != 0 || !originalDateTime.empty();
  // Without an old GPS IFD, one coordinate alone is not enough to make one.
  const bool writeGps = source.gpsIfdOffset != 0 || (latitude != kUnknown && longitude != kUnknown);
  // The pointers get their values once the IFDs they point at are written.
  if (writeExif) {
    Put(ifd0, MakeEntry(kTagExifPointer, kTiffLong, 1, U32Data(order, 0)));
  } else {
    Remove(ifd0, kTagExifPointer);
  }
  if (writeGps) {
    Put(ifd0, MakeEntry(kTagGpsPointer, kTiffLong, 1, U32Data(order, 0)));
  } else {
    Remove(ifd0, kTagGpsPointer);
  }
  // Written first, so its pointer fields exist before the IFDs that will be entered in them.
  const WrittenIfd written0 = WriteIfd(out, order, ifd0);

  // Exif IFD, with the interoperability IFD it points at moved along with its values.
  if (writeExif) {
    std::vector<OutEntry> exif;
    if (source.exifIfdOffset != 0) {
      LoadIfdEntries(tiff, source.exifIfdOffset, tagMaps_[kExifIfd]);
      exif = CarryOver(tagMaps_[kExifIfd], tiff, order);
    }
    // The record's shooting time replaces the old one; the other Exif entries come through as
    // carried over.
    SetAscii(exif, kTagDateTimeOriginal, originalDateTime);
    std::uint32_t interop = 0;
    for (const OutEntry& e : exif) {
      if (e.entry.tag == kTagInteropPointer && e.entry.type == kTiffLong && e.entry.count == 1) {
        interop = order.U32(e.entry.value.data());
      }
    }
    // ReadFromTiff checks the Exif, GPS and thumbnail IFDs but not this one, so it is tested
    // before its entries are loaded.
    if (interop != 0 && !IfdInside(tiff, order, interop)) interop = 0;
    // A pointer that leads nowhere is dropped, since its old offset would land on unrelated bytes
    // in the new block.
    if (interop == 0) Remove(exif, kTagInteropPointer);
    const WrittenIfd writtenExif = WriteIfd(out, order, exif);
    order.Put32(out.data() + written0.valuePositions.at(kTagExifPointer), writtenExif.offset);
    if (interop != 0) {
      IfdMap interopMap;
      LoadIfdEntries(tiff, interop, interopMap);
      std::vector<OutEntry> entries = CarryOver(interopMap, tiff, order);
      const WrittenIfd writtenInterop = WriteIfd(out, order, entries);
      // Entered last, as its IFD lies behind the Exif IFD and its place was not known before.
      order.Put32(out.data() + writtenExif.valuePositions.at(kTagInteropPointer), writtenInterop.offset);
    }
  }

  // GPS IFD.
  if (writeGps) {
    std::vector<OutEntry> gps;
    if (source.gpsIfdOffset != 0) {
      LoadIfdEntries(tiff, source.gpsIfdOffset, tagMaps_[kGpsIfd]);
      gps = CarryOver(tagMaps_[kGpsIfd], tiff, order);
    }
    if (!Has(gps, kTagGpsVersion)) gps.push_back(MakeEntry(kTagGpsVersion, kTiffByte, 4, {2, 0, 0, 0}));
    // A record without reference letters gets north and east.
    const std::string latRef = latitudeRef.empty() ? "N" : latitudeRef.substr(0, 1);
    const std::string lonRef = longitudeRef.empty() ? "E" : longitudeRef.substr(0, 1);
    Put(gps, MakeEntry(kTagGpsLatitudeRef, kTiffAscii, 2, TextData(latRef, 2)));
    Put(gps, MakeEntry(kTagGpsLatitude, kTiffRational, 3, RationalData(order, DmsRationals(latitude))));
    Put(gps, MakeEntry(kTagGpsLongitudeRef, kTiffAscii, 2, TextData(lonRef, 2)));
    Put(gps, MakeEntry(kTagGpsLongitude, kTiffRational, 3, RationalData(order, DmsRationals(longitude))));
    if (altitude != kUnknown) {
      Put(gps, MakeEntry(kTagGpsAltitude, kTiffRational, 1, RationalData(order, AltitudeRational(altitude))));
      // A new altitude is above sea level: a kept "below sea level" flag would turn it
      // negative. An altitude this edit left alone keeps its flag, or a photo taken below
      // sea level would move up.
      const bool altitudeChanged = altitude != source.altitude;
      if (altitudeChanged && Has(gps, kTagGpsAltitudeRef)) Put(gps, MakeEntry(kTagGpsAltitudeRef, kTiffByte, 1, {0}));
    } else {
      // An unknown value removes the entry; this is how an altitude emptied in the edit dialog
      // disappears from the photo.
      Remove(gps, kTagGpsAltitude);
    }
    if (directionRef.empty()) {
      Remove(gps, kTagGpsDirectionRef);
    } else {
      Put(gps, MakeEntry(kTagGpsDirectionRef, kTiffAscii, 2, TextData(directionRef.substr(0, 1), 2)));
    }
    if (direction != kUnknown) {
      Put(gps, MakeEntry(kTagGpsDirection, kTiffRational, 1, RationalData(order, DirectionRational(direction))));
    } else {
      Remove(gps, kTagGpsDirection);
    }
    // Written whatever datum the old block named, so the record's coordinates have to be in
    // WGS-84.
    Put(gps, MakeEntry(kTagGpsMapDatum, kTiffAscii, 7, TextData(kWgs84, 7)));
    const WrittenIfd writtenGps = WriteIfd(out, order, gps);
    order.Put32(out.data() + written0.valuePositions.at(kTagGpsPointer), writtenGps.offset);
  }

  // IFD1 and its thumbnail.
  if (source.ifd1Offset != 0) {
    LoadIfdEntries(tiff, source.ifd1Offset, tagMaps_[kIfd1]);
    std::vector<OutEntry> ifd1 = CarryOver(tagMaps_[kIfd1], tiff, order);
    // ReadFromTiff sets both to 0 for a thumbnail that reaches outside the block, so such a
    // thumbnail is left behind here.
    const bool thumbnail = source.thumbnailOffset != 0 && source.thumbnailLength != 0;
    if (thumbnail) {
      Put(ifd1, MakeEntry(kTagThumbnailOffset, kTiffLong, 1, U32Data(order, 0)));
      Put(ifd1, MakeEntry(kTagThumbnailLength, kTiffLong, 1, U32Data(order, source.thumbnailLength)));
    } else {
      // Offsets into the old block would point at nothing.
      Remove(ifd1, kTagThumbnailOffset);
      Remove(ifd1, kTagThumbnailLength);
    }
    const WrittenIfd written1 = WriteIfd(out, order, ifd1);
    // IFD1 has no pointer tag; it hangs on the link after the last entry of IFD0.
    order.Put32(out.data() + written0.nextLinkPosition, written1.offset);
    if (thumbnail) {
      if (out.size() % 2 != 0) out.push_back(0);
      // The present end of the block is where the picture will begin, so the offset is entered
      // before the bytes are appended.
      order.Put32(out.data() + written1.valuePositions.at(kTagThumbnailOffset), static_cast<std::uint32_t>(out.size()));
      out.insert(out.end(), tiff.begin() + source.thumbnailOffset,
                 tiff.begin() + source.thumbnailOffset + source.thumbnailLength);
    }
  }
  return out;
}

ResultCode ExifInfo::RewriteBytes(std::span<const std::uint8_t> source, std::vector<std::uint8_t>& out) {
  out.clear();
  ExifApp1 found;
  if (!FindExifApp1(source, found)) return kResultNoExif;
  const std::span<const std::uint8_t> tiff = source.subspan(found.tiffStart, found.tiffSize);
  Order order;
  if (!ByteOrderOf(tiff, order)) return kResultNoExif;
  {
    // The check reads into a record of its own, because reading into this one would overwrite the
    // edited values. A block without GPS data is accepted, since the rewrite can add it.
    ExifInfo check;
    const ResultCode read = check.ReadFromTiff(tiff);
    if (read == kResultNoExif) return kResultNoExif;
  }
  bigEndian_ = order.big;
  try {
    const std::vector<std::uint8_t> block = RewriteTiff(tiff);
    // The maps only serve the building of the block and are not kept afterwards.
    for (IfdMap& map : tagMaps_) map.clear();
    // A segment's length is a 16-bit number, so a block beyond the limit cannot be stored in one
    // APP1.
    if (block.size() + kExifHeaderBytes > kMaxApp1Payload) return kResultBadFormat;
    out = {kJpegMarker, kSoi, kJpegMarker, kApp1};
    const std::size_t length = 2 + kExifHeaderBytes + block.size();
    out.push_back(static_cast<std::uint8_t>(length >> 8));
    out.push_back(static_cast<std::uint8_t>(length));
    out.insert(out.end(), {'E', 'x', 'i', 'f', 0, 0});
    out.insert(out.end(), block.begin(), block.end());
    // Unlike for a new block, the APP0 is kept; it now comes after the Exif segment.
    if (!CopySegments(source, out, false)) {
      out.clear();
      return kResultDecoderFailed;
    }
  } catch (const std::bad_alloc&) {
    out.clear();
    return kResultNoMemory;
  }
  return kResultSuccess;
}

ResultCode ExifInfo::RewriteJpeg(const std::string& outputPath, const std::string& sourcePath) {
  std::vector<std::uint8_t> source;
  if (ResultCode loaded = LoadPhoto(sourcePath, source); loaded != kResultSuccess) return loaded;
  std::vector<std::uint8_t> out;
  if (ResultCode built = RewriteBytes(source, out); built != kResultSuccess) return built;
  return WriteBytesTo(outputPath, out);
}

// --- In place -----------------------------------------------------------------------------------

bool ExifInfo::FlaggedValuesFitInPlace() const {
  for (int f = 0; f < kInPlaceFieldCount; ++f) {
    if (!changed[static_cast<std::size_t>(f)]) continue;
    // 0 stands for a value the photo does not have. No real value can lie there, as the TIFF
    // header begins at 0.
    if (valuePositions[static_cast<std::size_t>(f)] == 0) return false;
    switch (f) {
      // A text keeps at least its terminator inside the old value.
      case kTitle:
        // The count includes the terminator: a count of 10 takes up to nine bytes of text.
        if (platform::Cp932Length(title) + 1 > valueCounts[kTitleCount]) return false;
        break;
      case kModel:
        if (platform::Cp932Length(model) + 1 > valueCounts[kModelCount]) return false;
        break;
      case kCopyright: {
        const std::string value = BuildCopyrightValue(photographerCopyright, editorCopyright);
        // No byte is added here, as the built value already contains its zeros. An empty value
        // means removal, which needs the rewrite.
        if (value.empty() || value.size() > valueCounts[kCopyrightCount]) return false;
        break;
      }
      case kOriginalDateTime:
        // Nineteen characters fit a count of 19 as well as 20, since the reader accepts this text
        // without a terminator.
        if (originalDateTime.size() > originalDateTimeCount_) return false;
        break;
      case kLatitudeRef:
      case kLongitudeRef:
      case kDirectionRef: {
        const std::string& ref = f == kLatitudeRef ? latitudeRef : f == kLongitudeRef ? longitudeRef : directionRef;
        // Removing a reference changes the number of entries, which cannot be done in place. The
        // test also lets the later write take the first letter without looking.
        if (ref.empty()) return false;
        break;
      }
      case kAltitude:
        if (altitude == kUnknown) return false;
        break;
      case kDirection:
        if (direction == kUnknown) return false;
        break;
      // Latitude and longitude are three rationals whatever their value, so they fit once they
      // have a position.
      default:
        break;
    }
  }
  return true;
}

ResultCode ExifInfo::UpdateInPlaceBytes(std::vector<std::uint8_t>& bytes, bool& rewritten) {
  rewritten = false;
  // The places were found by a read of this source: they must still be the same.
  ExifInfo now;
  const ResultCode read = now.ReadJpegBytes(bytes);
  // Results about missing GPS data do not matter here. A different block position, byte order or
  // text count means that the stored positions belong to another state of the photo, and nothing
  // is written.
  if (read == kResultNoExif || now.tiffHeaderPosition != tiffHeaderPosition || now.bigEndian_ != bigEndian_ ||
      now.valueCounts != valueCounts) {
    return kResultNoExif;
  }
  for (int f = 0; f < kInPlaceFieldCount; ++f) {
    const std::size_t i = static_cast<std::size_t>(f);
    // Only flagged values are compared, since only their places will be written to.
    if (changed[i] && now.valuePositions[i] != valuePositions[i]) return kResultNoExif;
  }
  // One value without room sends the whole record through the rewrite, which builds the tags from
  // the record without using the flags. rewritten tells the caller which way was taken.
  if (!FlaggedValuesFitInPlace()) {
    std::vector<std::uint8_t> out;
    const ResultCode result = RewriteBytes(bytes, out);
    if (result == kResultSuccess) {
      bytes.swap(out);
      rewritten = true;
    }
    return result;
  }
  ExifApp1 found;
  FindExifApp1(bytes, found);
  const Order order{bigEndian_};
  // Points into bytes, which must not change its size from here on.
  std::uint8_t* tiff = bytes.data() + found.tiffStart;
  const std::size_t tiffSize = found.tiffSize;
  // A value that would reach beyond the block is left unwritten, so the image data after it cannot
  // be touched.
  auto write = [&](std::uint32_t position, const std::vector<std::uint8_t>& data) {
    if (position <= tiffSize && data.size() <= tiffSize - position) {
      std::copy(data.begin(), data.end(), tiff + position);
    }
  };
  // Fills the whole old room: "XY" over a value of six bytes becomes two letters and four zeros,
  // and no tail of the old text stays.
  auto text = [&](const std::string& bytesText, std::size_t count) { return TextData(bytesText.substr(0, count), count); };
  if (changed[kTitle]) write(valuePositions[kTitle], text(Cp932(title), valueCounts[kTitleCount]));
  if (changed[kModel]) write(valuePositions[kModel], text(Cp932(model), valueCounts[kModelCount]));
  if (changed[kCopyright]) {
    write(valuePositions[kCopyright],
          text(BuildCopyrightValue(photographerCopyright, editorCopyright), valueCounts[kCopyrightCount]));
  }
  if (changed[kOriginalDateTime]) {
    write(valuePositions[kOriginalDateTime], text(originalDateTime, originalDateTimeCount_));
  }
  // A reference is a letter and its terminator, both inside the entry's four value bytes
  // whatever its count: written whole, so that no byte of an old reference ("NX") is left
  // to make the new one read as another.
  const auto reference = [](const std::string& ref) {
    return std::vector<std::uint8_t>{static_cast<std::uint8_t>(ref[0]), 0};
  };
  if (changed[kLatitudeRef]) write(valuePositions[kLatitudeRef], reference(latitudeRef));
  if (changed[kLongitudeRef]) write(valuePositions[kLongitudeRef], reference(longitudeRef));
  if (changed[kDirectionRef]) write(valuePositions[kDirectionRef], reference(directionRef));
  if (changed[kLatitude]) write(valuePositions[kLatitude], RationalData(order, DmsRationals(latitude)));
  if (changed[kLongitude]) write(valuePositions[kLongitude], RationalData(order, DmsRationals(longitude)));
  if (changed[kAltitude]) {
    // The old numerator and denominator are both replaced, so the new value does not depend on the
    // scale the camera used.
    write(valuePositions[kAltitude], RationalData(order, AltitudeRational(altitude)));
    // A "below sea level" flag would turn the new height negative.
    if (now.altitudeRefPosition_ != 0) write(now.altitudeRefPosition_, {0});
  }
  if (changed[kDirection]) write(valuePositions[kDirection], RationalData(order, DirectionRational(direction)));
  return kResultSuccess;
}

ResultCode ExifInfo::UpdateInPlace(const std::string& outputPath, const std::string& sourcePath) {
  std::vector<std::uint8_t> bytes;
  if (ResultCode loaded = LoadPhoto(sourcePath, bytes); loaded != kResultSuccess) {
    // Other load failures than memory are all reported as a photo that cannot be opened.
    return loaded == kResultNoMemory ? kResultNoMemory : kResultCannotOpen;
  }
  bool rewritten = false;
  if (ResultCode updated = UpdateInPlaceBytes(bytes, rewritten); updated != kResultSuccess) return updated;
  // Reached for both ways, as the bytes hold either the patched photo or the rewritten one.
  return WriteBytesTo(outputPath, bytes);
}
