/*
 * Reads and writes .vlk files, which hold a number of map sheets behind one head with display
 * settings. Loading runs from Kbn::LoadVlk through ReadVlk, which checks the head and lets
 * KbnData::Deserialize take one sheet after another from a common reader. Saving runs from SaveVlk
 * through FormatVlk to KbnData::Serialize, and the finished bytes go to WriteFileReplacing.
 * GetSerializedSize, Serialize and Deserialize must agree on the layout byte for byte, so a change
 * to a record touches all three. Older versions are brought to today's classes on reading, and
 * saving writes the current version.
 */
#include "basemaps/fgd/KbnVlk.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <sys/stat.h>
#include <utility>

#include "basemaps/fgd/Kbn.h"
#include "basemaps/fgd/KbnData.h"
#include "common/ByteCursor.h"
#include "common/CoordinateCodes.h"
#include "common/FileUtil.h"
#include "common/MappedFile.h"
#include "common/PathUtil.h"
#include "common/TextHelpers.h"
#include "common/WebMercator.h"
#include "platform/LargeBuffer.h"
#include "platform/RegularFile.h"
#include "platform/TextCodec.h"
#include "platform/UiServices.h"

namespace {

// The head holds the version as one ASCII digit at byte 17, then three adjacent 32-bit integers:
// the file's size at 20, its kind at 24 and the sheet count at 28. FormatVlk writes those three
// with a single copy, so their offsets have to stay adjacent.
constexpr std::size_t kVersionOffset = 17;
constexpr std::size_t kSizeOffset = 20;
constexpr std::size_t kKindOffset = 24;
constexpr std::size_t kCountOffset = 28;
constexpr std::size_t kNameLimit = kVlkSheetNameBytes - 1;  // the terminating NUL stays
// A stored extent taller than this many units cannot be in degrees.
constexpr double kDegreeHeightLimit = 180.0;

// The smallest record of each block (a name of one byte and its NUL, no points), which
// bounds a count against its block's size.
constexpr std::size_t kMinArcBytes = 14;
constexpr std::size_t kMinPointBytes = 30;
// Four integers (draw class, admCode, patch count and arc count) take 16 bytes and the shortest
// name 2, which makes 18. The label point is not counted, because version 1 files have none.
constexpr std::size_t kMinPolygonBytes = 18;

constexpr const char* kReadingTitle = "Vandrelok用 基盤地図情報形式ファイルの読み込み中";
// Three blanks after 中, as the window has always shown it.
constexpr const char* kSavingText = "ファイル保存中   %d / %d";
constexpr const char* kSaveCancelled = "%s の保存を中止しました。";
constexpr const char* kTooLarge = "ファイルサイズが %.0f になります。\n2Gbytes 以上はサポートしておりません。";
constexpr const char* kOfferQuestion =
    "%s を\nVandrelok専用ファイル（.vlk）として保存しますか？\n\nVandrelok専用ファイルの利点\n"
    "　・読み込みが速くなります。\n　・ファイルサイズが小さくなります。\n　・複数のファイルが１つになります。\n";

std::int32_t I32At(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(b[at]) | static_cast<std::uint32_t>(b[at + 1]) << 8 |
                                   static_cast<std::uint32_t>(b[at + 2]) << 16 |
                                   static_cast<std::uint32_t>(b[at + 3]) << 24);
}

bool IsAscii(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Texts are CP932 in the file; most are plain ASCII and skip the converter.
std::string ToFileText(std::string_view utf8) {
  // A NUL inside the text would end the name early on reading and put the records after it out of
  // step, so the text stops there.
  const std::size_t nul = utf8.find('\0');
  if (nul != std::string_view::npos) utf8 = utf8.substr(0, nul);
  return IsAscii(utf8) ? std::string(utf8) : platform::Cp932FromUtf8(utf8);
}

std::string FromFileText(std::string_view cp932) {
  return IsAscii(cp932) ? std::string(cp932) : platform::Utf8FromCp932(cp932);
}

// The bytes a name takes in a block: the text and its NUL, or four zero bytes for none.
std::size_t NameBytes(const std::string& name) {
  // Has to count just what AppendName writes: an empty name takes 4 bytes, a one-letter ASCII name
  // 2.
  const std::size_t n = ToFileText(name).size();
  return n == 0 ? 4 : n + 1;
}

void AppendName(std::string& out, const std::string& name) {
  const std::string text = ToFileText(name);
  if (text.empty()) {
    AppendU32(out, 0);
    return;
  }
  out += text;
  out += '\0';
}

// A name as the blocks store it: a first byte of 0 is the four-byte empty form, otherwise
// the text up to its NUL, which must lie inside the block.
bool ReadName(ByteReader& r, std::string& name) {
  const std::span<const std::uint8_t> rest = r.Rest();
  if (rest.empty()) return false;
  if (rest[0] == 0) {
    name.clear();
    return r.Skip(4);
  }
  const auto* begin = reinterpret_cast<const char*>(rest.data());
  const void* nul = std::memchr(begin, 0, rest.size());
  if (nul == nullptr) return false;
  const std::size_t length = static_cast<std::size_t>(static_cast<const char*>(nul) - begin);
  name = FromFileText(std::string_view(begin, length));
  return r.Skip(length + 1);
}

// Refuses a count that the remaining bytes could not hold, before the caller allocates for it.
// With 100 bytes left and 16 per point, 6 points pass and 7 (112 bytes) fail. The product is taken
// in 64 bits so that it cannot wrap.
bool ReadCount(ByteReader& r, std::size_t minBytesEach, std::size_t& count) {
  std::int32_t n = 0;
  if (!r.ReadI32(n) || n < 0) return false;
  if (minBytesEach > 0 && static_cast<std::uint64_t>(n) * minBytesEach > r.Remaining()) return false;
  count = static_cast<std::size_t>(n);
  return true;
}

bool ReadInts(ByteReader& r, std::size_t count, std::vector<std::int32_t>& out) {
  if (count * 4 > r.Remaining()) return false;
  out.resize(count);
  for (std::int32_t& v : out) r.ReadI32(v);
  return true;
}

// n fresh records in room advised for huge pages. Once the points are viewed in the file,
// the first touch of the record arrays' fresh pages is most of the time an open takes, one
// fault per 4 KB; a huge page takes one per 2 MB. A large array gets a huge page's worth of
// room more than it needs, so that its last records lie in a whole huge page too (the room
// beyond them is never touched).
template <class T>
void ResizeRecords(std::vector<T>& records, std::size_t n) {
  constexpr std::size_t kHugePageBytes = std::size_t{2} << 20;
  const std::size_t slack = n * sizeof(T) >= kHugePageBytes ? kHugePageBytes / sizeof(T) + 1 : 0;
  records.reserve(n + slack);
  // The advice has to come between reserve and resize: reserve obtains the room without
  // constructing records, and resize then constructs them in that same room, so its pages are
  // first touched after the advice is given.
  platform::AdviseHugePages(records.data(), records.capacity() * sizeof(T));
  records.resize(n);
}

void AppendPoint(std::string& out, FPOINT p, bool fromMercator) {
  if (fromMercator) MercatorToLonLat(p, p);
  AppendF64(out, p.x);
  AppendF64(out, p.y);
}

// Stored classes of files before version 5, per feature type and version group, mapped to
// today's classes.
struct RemapRow {
  int firstVersion;
  int lastVersion;
  int featureType;
  std::span<const int> map;
};

// The stored class is the index and today's class the value: in version 1, a kKbnCstline record of
// class 4 becomes kCstline1[4], which is 10.
constexpr int kCstline1[] = {0, 4, 5, 6, 10, 1, 2};
constexpr int kWl1[] = {0, 1, 2, 7, 8, 9, 12, 4, 5};
constexpr int kCstline2[] = {0, 4, 5, 6, 7, 8, 9, 10, 1, 2, 3};
constexpr int kWl2[] = {0, 1, 2, 7, 8, 9, 10, 11, 12, 4, 5, 6};
constexpr int kRdCompt2[] = {0, 1, 2, 3, 5, 6};
constexpr int kWl4[] = {0, 1, 2, 7, 8, 9, 10, 11, 12, 4, 5, 6, 3};
constexpr int kRdCompt4[] = {0, 1, 2, 3, 5, 6, 4};

// Version ranges are inclusive and do not overlap within a feature type, so at most one row
// matches. A type and version without a row keeps its stored classes, as kKbnRdCompt does in
// version 1.
constexpr RemapRow kRemapRows[] = {
    {1, 1, kKbnCstline, kCstline1}, {1, 1, kKbnWL, kWl1},
    {2, 4, kKbnCstline, kCstline2}, {2, 3, kKbnWL, kWl2},
    {2, 3, kKbnRdCompt, kRdCompt2}, {4, 4, kKbnWL, kWl4},
    {4, 4, kKbnRdCompt, kRdCompt4},
};

}  // namespace

// --- Head --------------------------------------------------------------------------------

std::size_t VlkSheetsOffset(int version) { return version == 1 ? kVlkVersion1HeadBytes : kVlkHeadBytes; }

ResultCode ReadVlkHeader(std::span<const std::uint8_t> head, std::uint64_t fileLength, VlkHeader& header) {
  // The file's length is judged first: a file too short for a head has the wrong format, while a
  // long enough file of which too few bytes arrived is a failed read.
  if (fileLength < kVlkFixedHeadBytes) return kResultBadFormat;
  if (head.size() < kVlkFixedHeadBytes) return kResultReadFailed;
  if (std::memcmp(head.data(), kVlkMagic, kVlkMagicBytes) != 0) return kResultBadFormat;
  const int version = head[kVersionOffset] - '0';
  if (version < kVlkFirstVersion || version > kVlkVersion) return kResultBadFormat;
  const std::int32_t size = I32At(head, kSizeOffset);
  // The stored size has to equal the real length, which turns away files that were cut short or
  // added to. The field is signed, so a negative value is refused before the cast would make it
  // huge.
  if (size < 0 || static_cast<std::uint64_t>(size) != fileLength) return kResultBadFormat;
  const std::int32_t count = I32At(head, kCountOffset);
  // The head of the version and a sheet head per sheet must be there.
  const std::uint64_t sheetsAt = VlkSheetsOffset(version);
  if (fileLength < sheetsAt || count < 0 ||
      static_cast<std::uint64_t>(count) * kVlkSheetHeadBytes > fileLength - sheetsAt) {
    return kResultBadFormat;
  }
  header.version = version;
  header.kind = I32At(head, kKindOffset);
  header.sheetCount = count;
  return kResultSuccess;
}

ResultCode PeekVlkKind(const std::string& path, int& kind) {
  const int fd = platform::OpenRegularFile(path);
  if (fd < 0) return kResultCannotOpen;
  struct stat st {};
  std::array<std::uint8_t, kVlkFixedHeadBytes> head{};
  ResultCode result = kResultReadFailed;
  if (fstat(fd, &st) == 0) {
    const ssize_t got = pread(fd, head.data(), head.size(), 0);
    const std::size_t read = got > 0 ? static_cast<std::size_t>(got) : 0;
    VlkHeader header;
    result = ReadVlkHeader(std::span(head.data(), read), static_cast<std::uint64_t>(st.st_size), header);
    if (result == kResultSuccess) kind = header.kind;
  }
  close(fd);
  return result;
}

// --- One sheet ---------------------------------------------------------------------------

int KbnData::RemapLegacyClass(int version, int featureType, int storedClass) {
  for (const RemapRow& row : kRemapRows) {
    if (version < row.firstVersion || version > row.lastVersion || featureType != row.featureType) continue;
    // A class beyond the table is kept as stored: kCstline1 has 7 entries, so in version 1 class 3
    // becomes 6 while class 9 stays 9.
    if (storedClass >= 0 && static_cast<std::size_t>(storedClass) < row.map.size()) {
      return row.map[static_cast<std::size_t>(storedClass)];
    }
    return storedClass;
  }
  return storedClass;
}

KbnData::SerializedSize KbnData::GetSerializedSize() const {
  SerializedSize s;
  const bool contours = featureType_ == kKbnCntr;
  // Records are numbered from 1, so slot 0 of the three record vectors is a placeholder that is
  // neither counted nor written.
  for (std::size_t i = 1; i < arcs_.size(); ++i) {
    const KbnArc& a = arcs_[i];
    // The 12 bytes are draw class, type index and point count. An unnamed arc of 3 points takes 12
    // + 4 + 48 = 64 bytes.
    s.arcs += 12 + (contours ? 4 : NameBytes(a.name)) + 16 * a.points.size();
  }
  const bool altitudes = featureType_ == kKbnElevPt || featureType_ == kKbnGCP;
  for (std::size_t i = 1; i < points_.size(); ++i) {
    s.points += 28 + (altitudes ? 4 : NameBytes(points_[i].text));
  }
  for (std::size_t i = 1; i < polygons_.size(); ++i) {
    const KbnPolygon& g = polygons_[i];
    // The 32 bytes are four integers and the two doubles of the label point. An unnamed polygon of
    // one patch and one arc takes 32 + 4 + 8 = 44.
    s.polygons += 32 + NameBytes(g.name) + 4 * (g.ringsPerPatch.size() + g.arcNumbers.size());
  }
  s.total = kVlkSheetHeadBytes + s.arcs + s.points + s.polygons;
  return s;
}

void KbnData::Serialize(std::string& out) const {
  const bool mercator = CoordinateKind() == kCoordWebMercator;
  const std::size_t start = out.size();
  // The sheet head stays zero for now, because the lengths of the three blocks are known only once
  // they are written; the fields gathered meanwhile are copied in at the end. The zeros also
  // supply the NUL after the name.
  out.resize(start + kVlkSheetHeadBytes, '\0');
  const std::string name = platform::Cp932FromUtf8(platform::CutToCp932Bytes(DisplayName(), kNameLimit));
  std::memcpy(out.data() + start, name.data(), std::min(name.size(), kNameLimit));
  std::string fields;
  FRECT extent = Extent();
  // Web Mercator coordinates do not go into the file: the extent here, and the points further
  // down, are converted back to longitude and latitude on the way out.
  if (mercator) MercatorRectToLonLat(Extent(), extent);
  AppendF64(fields, extent.xmin);
  AppendF64(fields, extent.ymin);
  AppendF64(fields, extent.xmax);
  AppendF64(fields, extent.ymax);
  AppendI32(fields, featureType_);
  AppendI32(fields, GetLineCount());
  AppendI32(fields, GetPointCount());
  AppendI32(fields, GetPolygonCount());
  AppendI32(fields, longestArc_);

  const std::size_t arcsAt = out.size();
  const bool contours = featureType_ == kKbnCntr;
  for (std::size_t i = 1; i < arcs_.size(); ++i) {
    const KbnArc& a = arcs_[i];
    AppendI32(out, a.drawClass);
    AppendI32(out, a.typeIndex);
    if (contours) {
      AppendI32(out, a.altitude);
    } else {
      AppendName(out, a.name);
    }
    AppendI32(out, a.PointCount());
    // When memory already has the file's layout, an arc's coordinates go out in one append. This
    // also serves points that are still viewed in a mapped file.
    if (!mercator && kKbnPointsAsStored) {
      out.append(reinterpret_cast<const char*>(a.points.data()), a.points.size() * sizeof(FPOINT));
    } else {
      for (const FPOINT& p : a.points) AppendPoint(out, p, mercator);
    }
  }
  const std::size_t pointsAt = out.size();
  const bool altitudes = featureType_ == kKbnElevPt || featureType_ == kKbnGCP;
  for (std::size_t i = 1; i < points_.size(); ++i) {
    const KbnPoint& p = points_[i];
    AppendI32(out, p.drawClass);
    AppendI32(out, p.typeIndex);
    AppendI32(out, p.admCode);
    if (altitudes) {
      AppendI32(out, p.altitude);
    } else {
      AppendName(out, p.text);
    }
    AppendPoint(out, FPOINT{p.x, p.y}, mercator);
  }
  const std::size_t polygonsAt = out.size();
  for (std::size_t i = 1; i < polygons_.size(); ++i) {
    const KbnPolygon& g = polygons_[i];
    AppendI32(out, g.drawClass);
    AppendName(out, g.name);
    AppendI32(out, g.admCode);
    AppendI32(out, static_cast<std::int32_t>(g.ringsPerPatch.size()));
    for (std::int32_t n : g.ringsPerPatch) AppendI32(out, n);
    AppendI32(out, g.ArcCount());
    for (std::int32_t n : g.arcNumbers) AppendI32(out, n);
    AppendPoint(out, g.labelPoint, mercator);
  }
  AppendI32(fields, static_cast<std::int32_t>(pointsAt - arcsAt));
  AppendI32(fields, static_cast<std::int32_t>(polygonsAt - pointsAt));
  AppendI32(fields, static_cast<std::int32_t>(out.size() - polygonsAt));
  std::memcpy(out.data() + start + kVlkSheetNameBytes, fields.data(), fields.size());
}

bool KbnData::Deserialize(ByteReader& reader, const std::string& vlkPath, int version,
                          const KbnSharedBytes& shared) {
  ClearRecords();
  std::span<const std::uint8_t> head;
  if (!reader.ReadBytes(kVlkSheetHeadBytes, head)) {
    // Without a whole head there is no way to find the next sheet, so the reader is run to its
    // end, which also stops the loop in ReadVlk.
    reader.Skip(reader.Remaining());
    return false;
  }
  const auto* nameBytes = reinterpret_cast<const char*>(head.data());
  const std::string_view rawName(nameBytes, strnlen(nameBytes, kVlkSheetNameBytes));
  ByteReader h(head.subspan(kVlkSheetNameBytes));
  FRECT extent{};
  std::int32_t type = 0, arcCount = 0, pointCount = 0, polygonCount = 0;
  std::int32_t arcBytes = 0, pointBytes = 0, polygonBytes = 0;
  h.ReadF64(extent.xmin);
  h.ReadF64(extent.ymin);
  h.ReadF64(extent.xmax);
  h.ReadF64(extent.ymax);
  h.ReadI32(type);
  h.ReadI32(arcCount);
  h.ReadI32(pointCount);
  h.ReadI32(polygonCount);
  h.Skip(4);  // the longest arc: the arcs read decide it (it sizes drawing buffers)
  h.ReadI32(arcBytes);
  h.ReadI32(pointBytes);
  h.ReadI32(polygonBytes);
  SetPathName(vlkPath);
  SetDisplayName(FromFileText(rawName));
  std::span<const std::uint8_t> arcBlock, pointBlock, polygonBlock;
  // Negative lengths are refused before the casts would make them huge. The three blocks are taken
  // off the reader before their contents are parsed, so a later failure leaves it at the next
  // sheet's head and ReadVlk can carry on from there.
  if (arcBytes < 0 || pointBytes < 0 || polygonBytes < 0 ||
      !reader.ReadBytes(static_cast<std::size_t>(arcBytes), arcBlock) ||
      !reader.ReadBytes(static_cast<std::size_t>(pointBytes), pointBlock) ||
      !reader.ReadBytes(static_cast<std::size_t>(polygonBytes), polygonBlock)) {
    reader.Skip(reader.Remaining());
    return false;
  }
  if (arcCount < 0 || pointCount < 0 || polygonCount < 0 ||
      static_cast<std::uint64_t>(arcCount) * kMinArcBytes > arcBlock.size() ||
      static_cast<std::uint64_t>(pointCount) * kMinPointBytes > pointBlock.size() ||
      static_cast<std::uint64_t>(polygonCount) * kMinPolygonBytes > polygonBlock.size()) {
    return false;
  }
  featureType_ = type;
  // For these three types the draw class is taken from the type index whatever the version;
  // RemapLegacyClass changes the index itself only for the older ones.
  const bool remap = type == kKbnCstline || type == kKbnWL || type == kKbnRdCompt;

  // Arcs: the points are viewed in the file's bytes where they can be (no copy, no fresh
  // memory to fault in), else copied straight from the file into the store.
  KbnPointStore store(arcBlock.size() / sizeof(FPOINT), shared);
  std::vector<KbnArc> arcs;
  ResizeRecords(arcs, static_cast<std::size_t>(arcCount) + 1);
  int longestSeen = 0;
  ByteReader a(arcBlock);
  for (std::size_t i = 1; i < arcs.size(); ++i) {
    KbnArc& arc = arcs[i];
    std::size_t n = 0;
    if (!a.ReadI32(arc.drawClass) || !a.ReadI32(arc.typeIndex)) return false;
    if (type == kKbnCntr) {
      if (!a.ReadI32(arc.altitude)) return false;
    } else if (!ReadName(a, arc.name)) {
      return false;
    }
    std::span<const std::uint8_t> coords;
    if (!ReadCount(a, sizeof(FPOINT), n) || !a.ReadBytes(n * sizeof(FPOINT), coords)) return false;
    arc.points = store.AddPackedPoints(coords.data(), n);
    arc.UpdateExtent();
    longestSeen = std::max(longestSeen, static_cast<int>(n));
    if (remap) {
      arc.typeIndex = RemapLegacyClass(version, type, arc.typeIndex);
      arc.drawClass = arc.typeIndex;
    }
  }
  // Bytes left over mean that the count and the block's length disagree, so the sheet is refused
  // just as if a record had been cut short.
  if (!a.AtEnd()) return false;
  // A sheet whose points were all copied does not hold the file.
  if (!store.ViewsShared()) store.ForgetShared();

  std::vector<KbnPoint> points;
  ResizeRecords(points, static_cast<std::size_t>(pointCount) + 1);
  ByteReader p(pointBlock);
  const bool altitudes = type == kKbnElevPt || type == kKbnGCP;
  for (std::size_t i = 1; i < points.size(); ++i) {
    KbnPoint& pt = points[i];
    if (!p.ReadI32(pt.drawClass) || !p.ReadI32(pt.typeIndex) || !p.ReadI32(pt.admCode)) return false;
    if (altitudes) {
      if (!p.ReadI32(pt.altitude)) return false;
    } else if (!ReadName(p, pt.text)) {
      return false;
    }
    if (!p.ReadF64(pt.x) || !p.ReadF64(pt.y)) return false;
    if (type == kKbnElevPt) pt.drawClass = pt.typeIndex;
  }
  if (!p.AtEnd()) return false;

  std::vector<KbnPolygon> polygons;
  ResizeRecords(polygons, static_cast<std::size_t>(polygonCount) + 1);
  ByteReader g(polygonBlock);
  for (std::size_t i = 1; i < polygons.size(); ++i) {
    KbnPolygon& poly = polygons[i];
    std::size_t patches = 0, rings = 0;
    if (!g.ReadI32(poly.drawClass) || !ReadName(g, poly.name) || !g.ReadI32(poly.admCode)) return false;
    if (!ReadCount(g, 4, patches) || !ReadInts(g, patches, poly.ringsPerPatch)) return false;
    if (!ReadCount(g, 4, rings) || !ReadInts(g, rings, poly.arcNumbers)) return false;
    poly.patchCount = static_cast<std::int32_t>(patches);
    // Version 1 records have no label point. It is worked out further down, once the records and
    // the polygon extents are in place.
    if (version >= 2 && (!g.ReadF64(poly.labelPoint.x) || !g.ReadF64(poly.labelPoint.y))) return false;
  }
  if (!g.AtEnd()) return false;

  // Up to here the records live in locals, so a sheet that fails to parse takes over none of them.
  // The arcs' spans stay valid through the move, because moving the store leaves its blocks where
  // they are.
  SetRecords(std::move(store), std::move(arcs), std::move(points), std::move(polygons));
  longestArc_ = longestSeen;
  SetExtent(extent);
  // A sheet from 35.0 to 35.1 is 0.1 tall and is left alone; one from -36000 to -34500 is 1500
  // tall and becomes kCoordPlane.
  if (extent.ymax - extent.ymin > kDegreeHeightLimit) SetCoordinateKind(kCoordPlane);
  UpdatePolygonExtents();
  if (version == 1 && type != kKbnAdmArea) {
    for (int i = 1; i <= GetPolygonCount(); ++i) {
      if (!polygons_[static_cast<std::size_t>(i)].name.empty()) ComputeLabelPoint(i);
    }
  }
  return true;
}

// --- The background ----------------------------------------------------------------------

int Kbn::LoadVlk(const std::string& path, KbnOpenProgress* progress) {
  // The file is mapped, not copied: its pages come straight from the page cache, all mapped
  // at once, and the arcs view their points there. The sheets that do keep the mapping
  // alive; a later save over the file renames a new file into place, which leaves the
  // mapped one as it was. (Another program cutting the file short in place, rather than
  // replacing it, would take the pages away under the sheets: the mapping's price.)
  auto file = std::make_shared<MappedFile>();
  if (file->Open(path, MappedFile::Access::kSequential) != kResultSuccess) return 0;
  int count = 0;
  try {
    count = ReadVlk(file->Bytes(), path, progress, file);
  } catch (const std::bad_alloc&) {
    ShowFileError(kResultNoMemory, path);
  }
  return count;
}

int Kbn::ReadVlk(std::span<const std::uint8_t> bytes, const std::string& path, KbnOpenProgress* progress,
                 std::shared_ptr<const void> owner) {
  VlkHeader header;
  if (ReadVlkHeader(bytes, bytes.size(), header) != kResultSuccess) return 0;
  if (header.kind == kKind2500 || header.kind == kKind25000 || header.kind == kKindBasic) kind_ = header.kind;
  const bool wasEmpty = sheets_.empty();

  KbnDispSetting fileSetting;
  const std::span<const std::uint8_t> settings = bytes.subspan(kVlkSettingsOffset);
  // Versions 1 and 2 match no branch and leave fileSetting as it was constructed, as does an older
  // block that FromBlock refuses.
  if (header.version == 3) {
    KbnDispSettingOld1 old;
    if (old.FromBlock(settings)) fileSetting.ConvertFromOld1(old);
  } else if (header.version == 4) {
    KbnDispSettingOld2 old;
    if (old.FromBlock(settings)) fileSetting.ConvertFromOld2(old);
  } else if (header.version == kVlkVersion) {
    fileSetting.FromBlock(settings);
  }

  if (progress != nullptr) {
    progress->Begin(kReadingTitle, header.sheetCount);
    progress->SetText(path);
  }
  ByteReader reader(bytes.subspan(VlkSheetsOffset(header.version)));
  // Sheets shown in Web Mercator convert their points, so they copy them anyway.
  KbnSharedBytes shared;
  if (owner != nullptr && !webMercator_) shared = KbnSharedBytes{std::move(owner), bytes};
  int added = 0;
  bool damaged = false;
  for (int i = 1; i <= header.sheetCount && !reader.AtEnd(); ++i) {
    if (progress != nullptr) progress->SetPos(i);
    auto sheet = std::make_unique<KbnData>();
    if (!sheet->Deserialize(reader, path, header.version, shared)) {
      damaged = true;
      continue;
    }
    // The first sheet of a name wins, also among the sheets of this same file, because sheets_
    // grows as the loop runs. Testing before ToWebMercator spares the conversion for sheets that
    // are dropped.
    if (HasSheetNamed(sheets_, sheet->DisplayName())) continue;
    if (webMercator_) sheet->ToWebMercator();
    sheets_.push_back(std::move(sheet));
    ++added;
  }
  if (progress != nullptr) progress->End();
  if (damaged) ShowFileError(kResultBadFormat, path);
  if (added > 0) {
    // The file's settings are adopted only when it fills an empty background; sheets that join
    // others are shown with the settings already in use.
    if (wasEmpty) disp_ = fileSetting;
    UpdateExtent();
  }
  // The count comes from the head and not from added, so a file whose sheets were all dropped as
  // duplicates does not look like one that could not be read.
  return header.sheetCount;
}

bool Kbn::FormatVlk(std::string& out, KbnOpenProgress* progress) const {
  const int count = static_cast<int>(sheets_.size());
  std::uint64_t total = kVlkHeadBytes;
  for (const auto& sheet : sheets_) total += sheet->GetSerializedSize().total;
  out.clear();
  out.reserve(static_cast<std::size_t>(total));
  out.assign(kVlkHeadBytes, '\0');
  std::memcpy(out.data(), kVlkMagic, kVlkMagicBytes);
  out[kVersionOffset] = static_cast<char>('0' + kVlkVersion);
  const std::string block = disp_.ToBlock();
  std::memcpy(out.data() + kVlkSettingsOffset, block.data(), block.size());
  if (progress != nullptr) progress->Begin(KindName(kind_), count);
  for (int j = 1; j <= count; ++j) {
    if (progress != nullptr) {
      char text[96];
      std::snprintf(text, sizeof text, kSavingText, j, count);
      progress->SetText(text);
      // Asked before each sheet is written. After a cancel, out holds an unfinished file whose
      // size and count fields are still zero, so the caller has to discard it.
      if (progress->IsCancelled()) {
        progress->End();
        return false;
      }
    }
    sheets_[static_cast<std::size_t>(j - 1)]->Serialize(out);
    if (progress != nullptr) progress->SetPos(j);
  }
  if (progress != nullptr) progress->End();
  std::string fields;
  // Filled in last, because the size is that of the finished bytes, which ReadVlkHeader compares
  // with the file's length. SaveVlk checks the size limit before it calls here, ahead of the cast
  // to 32 bits.
  AppendI32(fields, static_cast<std::int32_t>(out.size()));
  AppendI32(fields, kind_);
  AppendI32(fields, count);
  std::memcpy(out.data() + kSizeOffset, fields.data(), fields.size());
  return true;
}

ResultCode Kbn::SaveVlk(const std::string& path, KbnOpenProgress* progress) {
  std::string bytes;
  try {
    std::uint64_t total = kVlkHeadBytes;
    for (const auto& sheet : sheets_) total += sheet->GetSerializedSize().total;
    // Checked before the bytes are built, so a save that is too large neither allocates them nor
    // opens the progress display.
    if (total > kVlkMaxFileBytes) {
      ShowWarning(kTooLarge, static_cast<double>(total));
      return kResultReported;
    }
    if (!FormatVlk(bytes, progress)) {
      // Nothing reached the disk: a file that was there stays as it was.
      ShowWarning(kSaveCancelled, path.c_str());
      return kResultReported;
    }
  } catch (const std::bad_alloc&) {
    return kResultNoMemory;
  }
  const ResultCode written = WriteFileReplacing(path, bytes);
  if (written != kResultSuccess) return written;
  // Only a file in place becomes the sheets' source.
  for (const auto& sheet : sheets_) {
    // The name is kept aside and set again, so that it survives whatever SetPathName does to the
    // display name.
    const std::string name = sheet->DisplayName();
    sheet->SetPathName(path);
    sheet->SetDisplayName(name);
  }
  return kResultSuccess;
}

bool Kbn::AskSaveAsVlk() const {
  if (sheets_.empty()) return false;
  std::vector<std::string> sources;
  for (const auto& sheet : sheets_) {
    if (std::find(sources.begin(), sources.end(), sheet->PathName()) == sources.end()) {
      sources.push_back(sheet->PathName());
    }
  }
  // With a single .vlk source there is nothing to gain, so the user is not asked. Two .vlk files
  // are two sources and do lead to the question, since saving would join them into one.
  if (sources.size() == 1 && EqualsIgnoreCase(GetExtensionPart(sources.front()), ".vlk")) return false;
  char question[512];
  std::snprintf(question, sizeof question, kOfferQuestion, KindName(kind_));
  return platform::Ui().AskYesNo(question) == platform::Answer::Yes;
}
