/*
 * Decodes a shapefile's bytes into points, vertex lists and polygons, and encodes such contents
 * back into the bytes of the main file and its index. Read checks the header, cuts out the record
 * block, finds the record offsets from the index or, failing that, by walking the records, and
 * then goes over them twice: AcceptRecord first vets and counts them, and only then are objects
 * built. Polygons refer to their rings by number in the shared list of parts, and those with
 * several rings are sorted into regions through a RingTree. Write takes the lists from entry 1 and
 * builds both outputs side by side.
 */
#include "formats/shp/ShpFile.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>

#include "common/PointArray.h"
#include "common/RingTree.h"

namespace {

// Write leaves out an object whose state equals this and gives it no record number.
constexpr int kObjectDeleted = 8;

// Offsets inside a record's content.
constexpr std::size_t kContentBox = 4;
// A point's coordinates follow the 4-byte shape type directly, where the other families have their
// box.
constexpr std::size_t kContentPointX = 4;
// The type (4 bytes) and the box (32) come first, which is why this count and the part count below
// share offset 36.
constexpr std::size_t kContentPointCount = 36;  // MultiPoint
constexpr std::size_t kContentMultiPoints = 40;
constexpr std::size_t kContentPartCount = 36;
constexpr std::size_t kContentPolyPointCount = 40;
// Two 4-byte counts from offset 36 on put the part starts at 44.
constexpr std::size_t kContentPartStarts = 44;
constexpr std::size_t kPointBytes = 16;

// Shapefiles mix byte orders: the file code, lengths and index entries are big-endian, while
// types, counts and coordinates are little-endian. Building the value from single bytes works on
// any host and at any alignment, and the shifts stay unsigned until the final cast.
std::int32_t BigInt32(const std::uint8_t* p) {
  return static_cast<std::int32_t>((std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) |
                                   (std::uint32_t{p[2]} << 8) | std::uint32_t{p[3]});
}
std::int32_t LittleInt32(const std::uint8_t* p) {
  return static_cast<std::int32_t>(std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8) |
                                   (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[3]} << 24));
}
// Goes from byte 7, the most significant, down to 0. The memcpy of the bits relies on a 64-bit
// double.
double LittleDouble(const std::uint8_t* p) {
  std::uint64_t bits = 0;
  for (int i = 7; i >= 0; --i) bits = (bits << 8) | p[i];
  double value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

void PutBig32(std::string& out, std::int32_t v) {
  const auto u = static_cast<std::uint32_t>(v);
  out.push_back(static_cast<char>(u >> 24));
  out.push_back(static_cast<char>(u >> 16));
  out.push_back(static_cast<char>(u >> 8));
  out.push_back(static_cast<char>(u));
}
void PutLittle32(std::string& out, std::int32_t v) {
  const auto u = static_cast<std::uint32_t>(v);
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(u >> (8 * i)));
}
void PutDouble(std::string& out, double v) {
  std::uint64_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<char>(bits >> (8 * i)));
}
void PutBox(std::string& out, const FRECT& box) {
  PutDouble(out, box.xmin);
  PutDouble(out, box.ymin);
  PutDouble(out, box.xmax);
  PutDouble(out, box.ymax);
}
// Overwrites four bytes in place; the text must already reach at + 4, or its length would change.
void SetBig32(std::string& out, std::size_t at, std::int32_t v) {
  std::string bytes;
  PutBig32(bytes, v);
  out.replace(at, 4, bytes);
}

FRECT ReadBox(const std::uint8_t* p) {
  return FRECT{LittleDouble(p), LittleDouble(p + 8), LittleDouble(p + 16), LittleDouble(p + 24)};
}

// The size test comes first and keeps the reads at bytes 0 and 28 inside the data. The index file
// starts with the same header, so ReadIndexOffsets uses this test too.
bool HeaderLooksRight(std::span<const std::uint8_t> bytes) {
  return bytes.size() >= kShpHeaderBytes && BigInt32(bytes.data()) == kShpFileCode &&
         LittleInt32(bytes.data() + 28) == kShpVersion;
}

// The polygon needs at least one ring, whose box seeds the union, and the ring boxes must have
// been computed before.
FRECT UnionOfRings(const ShpPolygon& polygon, const std::vector<ShpPart>& parts) {
  FRECT box = parts[polygon.rings.front()].box;
  for (std::int32_t r : polygon.rings) {
    const FRECT& b = parts[r].box;
    box.xmin = std::min(box.xmin, b.xmin);
    box.ymin = std::min(box.ymin, b.ymin);
    box.xmax = std::max(box.xmax, b.xmax);
    box.ymax = std::max(box.ymax, b.ymax);
  }
  return box;
}

// Compares exactly, with no tolerance: a difference in the last bit already counts.
bool SameBox(const FRECT& a, const FRECT& b) {
  return a.xmin == b.xmin && a.ymin == b.ymin && a.xmax == b.xmax && a.ymax == b.ymax;
}

// One record as the acceptance pass found it.
struct RecordView {
  // Points into the caller's data, which must outlive the view.
  const std::uint8_t* content = nullptr;
  std::size_t bytes = 0;
  // Set only when both the length and the type are those of a null record.
  bool null = false;
  bool skip = false;  // no object comes from it
  // Stays 0 for points and multipoints, which have no parts.
  std::int32_t partCount = 0;
  std::int32_t pointCount = 0;
};

// Checks one record against its family's rules and its own length; false refuses the file.
bool AcceptRecord(std::span<const std::uint8_t> data, std::size_t offset, int fileType,
                  ShpFamily family, RecordView& view) {
  // Testing the offset first keeps the subtraction from wrapping.
  if (offset > data.size() || data.size() - offset < kShpRecordHeaderBytes) return false;
  // The content length stands at byte 4 of the record header and counts 16-bit words.
  const std::int32_t words = BigInt32(data.data() + offset + 4);
  if (words < 0) return false;
  const std::size_t bytes = static_cast<std::size_t>(words) * 2;
  if (data.size() - offset - kShpRecordHeaderBytes < bytes) return false;
  view.content = data.data() + offset + kShpRecordHeaderBytes;
  view.bytes = bytes;
  // -1 stands for content too short to hold a type and fits no shape type.
  const std::int32_t type = bytes >= 4 ? LittleInt32(view.content) : -1;
  view.null = words == kShpNullWords && type == kShpNull;
  const bool typeFits = type == fileType || type == kShpNull;

  switch (family) {
    case ShpFamily::kPoint:
      if (words >= kShpPointMinWords && typeFits) return true;
      // Too short or of another type: a true null record is passed over, anything else refuses the
      // file. The other families do the same.
      view.skip = true;
      return view.null;
    case ShpFamily::kMultiPoint: {
      if (words < kShpMultiPointMinWords || !typeFits) {
        view.skip = true;
        return view.null;
      }
      // The length test above has to come first. With a minimum of at least 20 words it keeps this
      // read inside the content and the subtraction below from wrapping.
      const std::int32_t n = LittleInt32(view.content + kContentPointCount);
      if (n < 0) return false;
      if (static_cast<std::uint64_t>(n) * kPointBytes > bytes - kContentMultiPoints) return false;
      view.pointCount = n;
      // An empty multipoint is valid but gives no object.
      view.skip = n == 0;
      return true;
    }
    case ShpFamily::kPolyLine:
    case ShpFamily::kPolygon:
    case ShpFamily::kMultiPatch: {
      if (words < kShpPolyMinWords || !typeFits) {
        view.skip = true;
        return view.null;
      }
      const std::int32_t parts = LittleInt32(view.content + kContentPartCount);
      const std::int32_t points = LittleInt32(view.content + kContentPolyPointCount);
      if (parts < 0 || points < 0) return false;
      // Starts, the part types of a multipatch, then the points must lie in the content.
      const std::uint64_t perPart = family == ShpFamily::kMultiPatch ? 8 : 4;
      // Computed in 64 bits so that large counts cannot wrap. One part with 5 points needs 44 + 4
      // + 80 = 128 bytes. Longer content is accepted; what follows the points, such as Z or M
      // values, is not read.
      const std::uint64_t need = kContentPartStarts + perPart * static_cast<std::uint64_t>(parts) +
                                 kPointBytes * static_cast<std::uint64_t>(points);
      if (need > bytes) return false;
      // Every part holds at least one point: the starts rise from 0 below the point count.
      for (std::int32_t i = 0; i < parts; ++i) {
        // With 9 points the starts 0, 5 pass, while 0, 0 and 0, 9 refuse the file. ReadPoints
        // depends on this, since it takes the difference of two starts as a size. A record with
        // parts but no points fails here too, because 0 is not below 0.
        const std::int32_t start = LittleInt32(view.content + kContentPartStarts + 4 * i);
        const std::int32_t previous =
            i == 0 ? -1 : LittleInt32(view.content + kContentPartStarts + 4 * (i - 1));
        if ((i == 0 && start != 0) || start <= previous || start >= points) return false;
      }
      view.partCount = parts;
      view.pointCount = points;
      view.skip = parts == 0;
      return true;
    }
    case ShpFamily::kNone:
      break;
  }
  return false;
}

// Needs a view filled by AcceptRecord, and the bytes per part must agree with the size checked
// there.
const std::uint8_t* PointsOf(const RecordView& view, ShpFamily family) {
  const std::size_t perPart = family == ShpFamily::kMultiPatch ? 8 : 4;
  return view.content + kContentPartStarts + perPart * static_cast<std::size_t>(view.partCount);
}

// The part after the last one starts at the point count, so part k runs from PartStart(k) up to
// PartStart(k + 1). Starts 0, 5 with 9 points give the points 0-4 and 5-8.
std::int32_t PartStart(const RecordView& view, std::int32_t part) {
  if (part >= view.partCount) return view.pointCount;
  return LittleInt32(view.content + kContentPartStarts + 4 * static_cast<std::size_t>(part));
}

// Reads from the point numbered from up to, but not including, to. p is the first point of the
// record, not of the part.
void ReadPoints(const std::uint8_t* p, std::int32_t from, std::int32_t to,
                std::vector<FPOINT>& out) {
  out.resize(static_cast<std::size_t>(to - from));
  for (std::int32_t i = from; i < to; ++i) {
    const std::uint8_t* q = p + kPointBytes * static_cast<std::size_t>(i);
    out[static_cast<std::size_t>(i - from)] = FPOINT{LittleDouble(q), LittleDouble(q + 8)};
  }
}

// Orders a polygon's rings into regions: each outer ring followed by its holes, then the
// islands inside those holes as regions of their own.
void AddRegions(const RingTree& tree, int node, const std::vector<std::int32_t>& rings,
                ShpPolygon& polygon) {
  // Levels of the tree alternate between outer rings and holes, so each call handles two of them.
  // An outer ring A with hole B and island C inside B gives the rings A, B, C and the regionRings
  // 2, 1.
  for (int outer : tree.Children(node)) {
    const std::vector<int>& holes = tree.Children(outer);
    // Node 0 is the root and the rings are numbered from 1 in the order OrderRegions added them,
    // hence the - 1.
    polygon.rings.push_back(rings[static_cast<std::size_t>(outer - 1)]);
    for (int hole : holes) polygon.rings.push_back(rings[static_cast<std::size_t>(hole - 1)]);
    polygon.regionRings.push_back(static_cast<std::int32_t>(1 + holes.size()));
    for (int hole : holes) AddRegions(tree, hole, rings, polygon);
  }
}

void OrderRegions(ShpPolygon& polygon, const std::vector<ShpPart>& parts, ShpReadReport& report) {
  RingTree tree;
  for (std::int32_t r : polygon.rings) {
    const ShpPart& ring = parts[static_cast<std::size_t>(r)];
    tree.AddRing(ring.PointCount(), ring.points.data(), ring.box);
  }
  tree.Build();
  // A copy, because polygon.rings is emptied and refilled while AddRegions still looks up the old
  // numbers.
  const std::vector<std::int32_t> old = polygon.rings;
  polygon.rings.clear();
  polygon.regionRings.clear();
  AddRegions(tree, 0, old, polygon);
  // Only the first polygon whose ring count changed is reported. Ids start at 1, so 0 means none
  // so far.
  if (polygon.rings.size() != old.size() && report.ringCountMismatch == 0) {
    report.ringCountMismatch = polygon.id;
    report.mismatchNewRings = static_cast<int>(polygon.rings.size());
    report.mismatchOldRings = static_cast<int>(old.size());
  }
}

}  // namespace

void ShpPart::ComputeExtent() {
  // Without points the box keeps its earlier value.
  if (!points.empty()) CalcBounds(points.data(), PointCount(), box);
}

// Z and M variants join their plain type because their x and y lie at the same offsets, so the
// reader needs no case of its own for them.
ShpFamily ShpFamilyOf(int shapeType) {
  switch (shapeType) {
    case kShpPoint: case kShpPointZ: case kShpPointM: return ShpFamily::kPoint;
    case kShpMultiPoint: case kShpMultiPointZ: case kShpMultiPointM: return ShpFamily::kMultiPoint;
    case kShpPolyLine: case kShpPolyLineZ: case kShpPolyLineM: return ShpFamily::kPolyLine;
    case kShpPolygon: case kShpPolygonZ: case kShpPolygonM: return ShpFamily::kPolygon;
    case kShpMultiPatch: return ShpFamily::kMultiPatch;
    default: return ShpFamily::kNone;
  }
}

// 1 for points, 2 for lines, 3 for areas and 0 for types that Read refuses. Multipatches count as
// areas, as Read builds polygons from them.
int ShpGeometryKindOf(int shapeType) {
  switch (ShpFamilyOf(shapeType)) {
    case ShpFamily::kPoint: case ShpFamily::kMultiPoint: return 1;
    case ShpFamily::kPolyLine: return 2;
    case ShpFamily::kPolygon: case ShpFamily::kMultiPatch: return 3;
    case ShpFamily::kNone: break;
  }
  return 0;
}

// An unknown code gives an empty string, not null.
const char* ShpShapeTypeName(int shapeType) {
  switch (shapeType) {
    case kShpNull: return "Null_Shape";
    case kShpPoint: return "Point";
    case kShpPolyLine: return "PolyLine";
    case kShpPolygon: return "Polygon";
    case kShpMultiPoint: return "MultiPoint";
    case kShpPointZ: return "PointZ";
    case kShpPolyLineZ: return "PolyLineZ";
    case kShpPolygonZ: return "PolygonZ";
    case kShpMultiPointZ: return "MultiPointZ";
    case kShpPointM: return "PointM";
    case kShpPolyLineM: return "PolyLineM";
    case kShpPolygonM: return "PolygonM";
    case kShpMultiPointM: return "MultiPointM";
    case kShpMultiPatch: return "MultiPatch";
    default: return "";
  }
}

// True for the types that ShpPlainType turns into one of the three Write accepts; multipoints and
// multipatches are not among them.
bool ShpIsConvertibleType(int shapeType) {
  switch (shapeType) {
    case kShpPoint: case kShpPolyLine: case kShpPolygon:
    case kShpPointZ: case kShpPolyLineZ: case kShpPolygonZ:
    case kShpPointM: case kShpPolyLineM: case kShpPolygonM:
      return true;
    default:
      return false;
  }
}

// Multipoint, multipatch and unknown types come back unchanged, so a result meant for Write needs
// ShpIsConvertibleType tested as well.
int ShpPlainType(int shapeType) {
  switch (shapeType) {
    case kShpPointZ: case kShpPointM: return kShpPoint;
    case kShpPolyLineZ: case kShpPolyLineM: return kShpPolyLine;
    case kShpPolygonZ: case kShpPolygonM: return kShpPolygon;
    default: return shapeType;
  }
}

namespace formats::shp {

bool Identify(std::span<const std::uint8_t> bytes) { return HeaderLooksRight(bytes); }

ResultCode ReadHeader(std::span<const std::uint8_t> bytes, ShpHeader& header) {
  // Too few bytes is a failed read, not a bad format; Read uses the difference to report
  // truncation.
  if (bytes.size() < kShpHeaderBytes) return kResultReadFailed;
  if (!HeaderLooksRight(bytes)) return kResultBadFormat;
  // Counts 16-bit words, header included, and is big-endian, unlike the type and box after it.
  header.fileLengthWords = BigInt32(bytes.data() + 24);
  header.shapeType = LittleInt32(bytes.data() + 32);
  header.box = ReadBox(bytes.data() + 36);
  if (header.fileLengthWords < kShpHeaderWords) return kResultBadFormat;
  return kResultSuccess;
}

ResultCode DataBlock(std::span<const std::uint8_t> bytes, const ShpHeader& header,
                     std::span<const std::uint8_t>& data) {
  if (bytes.size() < kShpHeaderBytes) return kResultReadFailed;
  std::size_t length = bytes.size() - kShpHeaderBytes;
  // A length of just the header says nothing about records, so all remaining bytes are taken.
  // Otherwise the declared length rules: 114 words give 228 - 100 = 128 bytes, bytes beyond them
  // are dropped, and fewer present is a failed read.
  if (header.fileLengthWords > kShpHeaderWords) {
    const std::uint64_t said =
        static_cast<std::uint64_t>(header.fileLengthWords) * 2 - kShpHeaderBytes;
    if (said > length) return kResultReadFailed;
    length = static_cast<std::size_t>(said);
  }
  data = bytes.subspan(kShpHeaderBytes, length);
  return kResultSuccess;
}

// All or nothing: one entry that disagrees with the data empties the list and returns false, and
// Read then walks the records instead. An empty span for the index ends the same way.
bool ReadIndexOffsets(std::span<const std::uint8_t> shx, std::span<const std::uint8_t> data,
                      std::vector<std::size_t>& offsets) {
  offsets.clear();
  if (!HeaderLooksRight(shx)) return false;
  const std::int32_t words = BigInt32(shx.data() + 24);
  if (words <= kShpHeaderWords) return false;
  const std::uint64_t entryBytes = static_cast<std::uint64_t>(words) * 2 - kShpHeaderBytes;
  if (entryBytes > shx.size() - kShpHeaderBytes) return false;
  // The division drops an incomplete entry at the end.
  const std::size_t count = static_cast<std::size_t>(entryBytes / kShxEntryBytes);
  offsets.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint8_t* entry = shx.data() + kShpHeaderBytes + i * kShxEntryBytes;
    const std::int64_t offsetWords = BigInt32(entry);
    const std::int32_t lengthWords = BigInt32(entry + 4);
    // Index offsets count words from the start of the file, while data begins after the header:
    // offset 50 becomes 50 * 2 - 100 = 0. The value is signed so that an offset pointing into the
    // header shows up as negative.
    const std::int64_t at = offsetWords * 2 - static_cast<std::int64_t>(kShpHeaderBytes);
    if (at < 0 || lengthWords < 0 || static_cast<std::uint64_t>(at) > data.size() ||
        data.size() - static_cast<std::size_t>(at) < kShpRecordHeaderBytes) {
      offsets.clear();
      return false;
    }
    const std::size_t pos = static_cast<std::size_t>(at);
    const std::int32_t recordWords = BigInt32(data.data() + pos + 4);
    // The entry must repeat the length in the record's own header, which catches an index that
    // belongs to other data.
    if (recordWords != lengthWords ||
        static_cast<std::uint64_t>(recordWords) * 2 > data.size() - pos - kShpRecordHeaderBytes) {
      offsets.clear();
      return false;
    }
    offsets.push_back(pos);
  }
  return true;
}

// Steps from record to record by their own lengths. Each must have exactly the given type, so in a
// file of points, lines or polygons even a null record ends the walk.
bool ScanOffsets(std::span<const std::uint8_t> data, int shapeType,
                 std::vector<std::size_t>& offsets, std::size_t* walked) {
  offsets.clear();
  std::size_t pos = 0;
  while (pos < data.size()) {
    const std::size_t left = data.size() - pos;
    // Leaves room for the record header and the 4-byte type read below.
    if (left < kShpRecordHeaderBytes + 4) break;
    const std::int32_t words = BigInt32(data.data() + pos + 4);
    if (words < 0) break;
    const std::uint64_t bytes = static_cast<std::uint64_t>(words) * 2;
    if (bytes < 4 || bytes > left - kShpRecordHeaderBytes) break;
    if (LittleInt32(data.data() + pos + kShpRecordHeaderBytes) != shapeType) break;
    offsets.push_back(pos);
    // Content of at least 4 bytes was required above, so each step moves forward and the loop
    // ends.
    pos += kShpRecordHeaderBytes + static_cast<std::size_t>(bytes);
  }
  // Stored before the list is cleared; Read reports walked + 1, the record after the last good
  // one.
  if (walked != nullptr) *walked = offsets.size();
  if (pos < data.size()) {
    offsets.clear();
    return false;
  }
  return true;
}

ResultCode Read(std::span<const std::uint8_t> shp, std::span<const std::uint8_t> shx,
                ShpContents& out, ShpReadReport& report) {
  out = ShpContents{};
  report = ShpReadReport{};
  ShpHeader header;
  if (ResultCode rc = ReadHeader(shp, header); rc != kResultSuccess) {
    if (rc == kResultReadFailed) {
      report.truncated = true;
      report.fileBytes = shp.size();
      report.declaredBytes = kShpHeaderBytes;
    }
    return rc;
  }
  const ShpFamily family = ShpFamilyOf(header.shapeType);
  if (family == ShpFamily::kNone) {
    report.unsupportedType = true;
    return kResultBadFormat;
  }
  std::span<const std::uint8_t> data;
  if (ResultCode rc = DataBlock(shp, header, data); rc != kResultSuccess) {
    report.truncated = true;
    report.fileBytes = shp.size();
    report.declaredBytes = static_cast<std::uint64_t>(header.fileLengthWords) * 2;
    return rc;
  }

  try {
    std::vector<std::size_t> offsets;
    // A file without records succeeds with a record count of 0.
    if (!data.empty()) {
      report.usedIndex = ReadIndexOffsets(shx, data, offsets);
      std::size_t walked = 0;
      if (!report.usedIndex && !ScanOffsets(data, header.shapeType, offsets, &walked)) {
        report.badRecord = static_cast<int>(std::min<std::size_t>(walked + 1, INT_MAX));
        return kResultBadFormat;
      }
    }

    // First pass: accept every record and count what it will give. The second pass accepts
    // each record again rather than keeping its view: that costs a few loads of bytes it
    // reads anyway, where keeping a view per record would fill tens of megabytes first.
    std::size_t pointTotal = 0, partTotal = 0, polygonTotal = 0;
    for (std::size_t i = 0; i < offsets.size(); ++i) {
      RecordView view;
      // Nothing is added to the lists in this pass, so a refusal leaves no partly built objects in
      // out.
      if (!AcceptRecord(data, offsets[i], header.shapeType, family, view)) {
        report.badRecord = static_cast<int>(i + 1);
        return kResultBadFormat;
      }
      if (view.skip) {
        // Counts line records that are valid but have zero parts; true null records are passed
        // over uncounted.
        if (family == ShpFamily::kPolyLine && !view.null) ++out.zeroPartCount;
        continue;
      }
      switch (family) {
        case ShpFamily::kPoint: ++pointTotal; break;
        case ShpFamily::kMultiPoint: pointTotal += static_cast<std::size_t>(view.pointCount); break;
        case ShpFamily::kPolyLine:
          partTotal += static_cast<std::size_t>(view.partCount);
          if (view.partCount > 1) ++out.multipartCount;
          break;
        default:
          partTotal += static_cast<std::size_t>(view.partCount);
          ++polygonTotal;
          break;
      }
    }

    out.shapeType = header.shapeType;
    out.box = header.box;
    out.recordCount = static_cast<int>(offsets.size());
    // The totals of the first pass spare the lists from growing while they fill; the extra one
    // leaves room for entry 0, which Write and the box check below pass over.
    out.points.reserve(pointTotal + 1);
    out.parts.reserve(partTotal + 1);
    out.polygons.reserve(polygonTotal + 1);

    // Second pass: build the records.
    for (std::size_t i = 0; i < offsets.size(); ++i) {
      RecordView view;
      AcceptRecord(data, offsets[i], header.shapeType, family, view);  // accepted above
      if (view.skip) continue;
      // The id is the record's place in offsets, counted from 1, not the number stored in its
      // header. Points or parts from one record share it.
      const auto id = static_cast<std::int32_t>(i + 1);
      switch (family) {
        case ShpFamily::kPoint:
          out.points.push_back(ShpPoint{0, id, LittleDouble(view.content + kContentPointX),
                                        LittleDouble(view.content + kContentPointX + 8)});
          break;
        case ShpFamily::kMultiPoint:
          for (std::int32_t k = 0; k < view.pointCount; ++k) {
            const std::uint8_t* q = view.content + kContentMultiPoints + kPointBytes * k;
            out.points.push_back(ShpPoint{0, id, LittleDouble(q), LittleDouble(q + 8)});
          }
          break;
        case ShpFamily::kPolyLine: {
          const std::uint8_t* pts = PointsOf(view, family);
          for (std::int32_t k = 0; k < view.partCount; ++k) {
            ShpPart part;
            part.id = id;
            part.partCount = 1;
            ReadPoints(pts, PartStart(view, k), PartStart(view, k + 1), part.points);
            // The record's box covers its parts together, so it suits a part only when there is
            // just one.
            if (view.partCount == 1) {
              part.box = ReadBox(view.content + kContentBox);
            } else {
              part.ComputeExtent();
            }
            out.parts.push_back(std::move(part));
          }
          break;
        }
        // Polygons and multipatches; each part of a multipatch is taken as a ring, whatever its
        // part type.
        default: {
          const std::uint8_t* pts = PointsOf(view, family);
          ShpPolygon polygon;
          polygon.id = id;
          polygon.box = ReadBox(view.content + kContentBox);
          for (std::int32_t k = 0; k < view.partCount; ++k) {
            ShpPart ring;
            ring.id = id;
            ReadPoints(pts, PartStart(view, k), PartStart(view, k + 1), ring.points);
            ring.ComputeExtent();
            out.parts.push_back(std::move(ring));
            // Taken after the push, so it is the ring's own place in out.parts.
            polygon.rings.push_back(static_cast<std::int32_t>(out.parts.size() - 1));
          }
          // A single ring needs no sorting, and its regionRings stays as constructed. Only the
          // numbers are reordered; out.parts keeps the order of the file.
          if (polygon.RingCount() > 1) OrderRegions(polygon, out.parts, report);
          out.polygons.push_back(std::move(polygon));
          break;
        }
      }
    }

    // A writer whose polygon boxes do not match their rings is not trusted for any polygon.
    if (family == ShpFamily::kPolygon && out.polygons.size() > 1 &&
        !SameBox(UnionOfRings(out.polygons[1], out.parts), out.polygons[1].box)) {
      // Only the first polygon is tested, but a mismatch there rebuilds the boxes of them all.
      // Multipatches keep the boxes from the file.
      for (std::size_t i = 1; i < out.polygons.size(); ++i) {
        out.polygons[i].box = UnionOfRings(out.polygons[i], out.parts);
      }
    }
  } catch (const std::bad_alloc&) {
    // Drops what was built so far, so the caller does not get half a file.
    out = ShpContents{};
    return kResultNoMemory;
  }
  return kResultSuccess;
}

// The box goes into both headers as given and is not computed from the contents. Both refusals
// come before either output is touched.
bool Write(int shapeType, const FRECT& box, const ShpContents& contents, std::string& shp,
           std::string& shx) {
  if (shapeType != kShpPoint && shapeType != kShpPolyLine && shapeType != kShpPolygon) return false;
  // Polygons name their rings by number: every number must name a vertex list.
  for (std::size_t i = 1; i < contents.polygons.size(); ++i) {
    for (std::int32_t r : contents.polygons[i].rings) {
      if (r < 1 || static_cast<std::size_t>(r) >= contents.parts.size()) return false;
    }
  }
  shp.clear();
  shx.clear();
  // 100 bytes: 4 + 20 + 4 + 4 + 4 + 32 for the box + 32 for the Z and M ranges, left at zero.
  auto header = [&](std::string& out) {
    PutBig32(out, kShpFileCode);
    out.append(20, '\0');
    PutBig32(out, 0);  // the length, set when everything is written
    PutLittle32(out, kShpVersion);
    PutLittle32(out, shapeType);
    PutBox(out, box);
    out.append(32, '\0');
  };
  header(shp);
  header(shx);
  std::int32_t number = 0;
  // Must run before the record's content is added, while shp.size() is still the record's own
  // offset. The first record lies at 100 / 2 = 50 words; after a point's 4 + 10 words the next
  // lies at 64. Only written records are numbered, so deleted objects leave no gap.
  auto beginRecord = [&](std::int32_t contentWords) {
    PutBig32(shx, static_cast<std::int32_t>(shp.size() / 2));
    PutBig32(shx, contentWords);
    PutBig32(shp, ++number);
    PutBig32(shp, contentWords);
  };
  auto putPoints = [&](const std::vector<FPOINT>& points) {
    for (const FPOINT& p : points) {
      PutDouble(shp, p.x);
      PutDouble(shp, p.y);
    }
  };

  if (shapeType == kShpPoint) {
    for (std::size_t i = 1; i < contents.points.size(); ++i) {
      const ShpPoint& p = contents.points[i];
      if (p.state == kObjectDeleted) continue;
      // A 4-byte type and two 8-byte doubles make 20 bytes, or 10 words.
      beginRecord(10);
      PutLittle32(shp, kShpPoint);
      PutDouble(shp, p.x);
      PutDouble(shp, p.y);
    }
  } else if (shapeType == kShpPolyLine) {
    for (std::size_t i = 1; i < contents.parts.size(); ++i) {
      const ShpPart& part = contents.parts[i];
      if (part.state == kObjectDeleted) continue;
      // Such an entry holds several parts in one vertex list, divided by partStarts. Read does not
      // make them; it gives each part an entry of its own.
      const bool multi = part.partCount > 1;
      const std::int32_t parts = multi ? part.partCount : 1;
      const auto points = static_cast<std::int32_t>(part.PointCount());
      // Must equal exactly what is put below, or the following records cannot be found. One part
      // with 3 points gives (44 + 4 + 48) / 2 = 48 words.
      beginRecord((44 + 4 * parts + 16 * points) / 2);
      PutLittle32(shp, kShpPolyLine);
      PutBox(shp, part.box);
      PutLittle32(shp, parts);
      PutLittle32(shp, points);
      if (multi) {
        for (std::int32_t k = 0; k < parts; ++k) {
          PutLittle32(shp, k < static_cast<std::int32_t>(part.partStarts.size()) ? part.partStarts[k] : 0);
        }
      } else {
        PutLittle32(shp, 0);
      }
      putPoints(part.points);
    }
  } else {
    for (std::size_t i = 1; i < contents.polygons.size(); ++i) {
      const ShpPolygon& polygon = contents.polygons[i];
      if (polygon.state == kObjectDeleted) continue;
      std::int32_t points = 0;
      for (std::int32_t r : polygon.rings) points += contents.parts[r].PointCount();
      const std::int32_t rings = polygon.RingCount();
      beginRecord((44 + 4 * rings + 16 * points) / 2);
      PutLittle32(shp, kShpPolygon);
      PutBox(shp, polygon.box);
      PutLittle32(shp, rings);
      PutLittle32(shp, points);
      std::int32_t start = 0;
      for (std::int32_t r : polygon.rings) {
        // Running sums of the ring sizes: rings of 5 and 4 points start at 0 and 5. The loop that
        // puts the points must take the rings in the same order.
        PutLittle32(shp, start);
        start += contents.parts[r].PointCount();
      }
      for (std::int32_t r : polygon.rings) putPoints(contents.parts[r].points);
    }
  }
  // The lengths are known only now and replace the zeros at byte 24. An index entry takes 4 words,
  // so three records give the index a length of 50 + 12 = 62.
  SetBig32(shp, 24, static_cast<std::int32_t>(shp.size() / 2));
  SetBig32(shx, 24, static_cast<std::int32_t>(shx.size() / 2));
  return true;
}

}  // namespace formats::shp
