/*
 * Converts points, lines, polygons, texts and attribute records to bytes and back, in a file form
 * or in a snapshot form chosen when the codec is made. Small overloaded helpers handle single
 * values, and the Write and Read of a record string them together, branching on file_ where the
 * two forms differ. Nothing in the bytes names a field, so each Read must take the fields in
 * exactly the order and width in which its Write put them. Reading stops at the first failure and
 * passes false up to the caller. The version matters only when the file form is read.
 */
#include "layers/GenRecordCodec.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>
#include <vector>

#include "common/ByteCursor.h"
#include "common/PointArray.h"
#include "formats/binary/LayerImage.h"
#include "platform/TextCodec.h"

namespace {

constexpr std::int32_t kMaxPlacement = 2;
// Bytes of a vertex: two doubles.
constexpr std::size_t kVertexSize = 16;
constexpr std::size_t kIndexSize = 4;

// Fields are written and read by their type: 32-bit integers signed or not, doubles, and
// rectangles as four doubles (xmin, ymin, xmax, ymax).
void Put(std::string& out, std::int32_t v) { AppendI32(out, v); }
void Put(std::string& out, std::uint32_t v) { AppendU32(out, v); }
void Put(std::string& out, double v) { AppendF64(out, v); }
// PutAll must already see this overload when it is defined, while the overload's own body needs
// PutAll; hence the declaration ahead of both.
void Put(std::string& out, const FRECT& r);
// The comma fold runs from left to right, so the order of the arguments is the order of the bytes.
template <typename... Fields>
void PutAll(std::string& out, const Fields&... fields) {
  (Put(out, fields), ...);
}
void Put(std::string& out, const FRECT& r) { PutAll(out, r.xmin, r.ymin, r.xmax, r.ymax); }

bool Get(ByteReader& in, std::int32_t& v) { return in.ReadI32(v); }
bool Get(ByteReader& in, std::uint32_t& v) { return in.ReadU32(v); }
bool Get(ByteReader& in, double& v) { return in.ReadF64(v); }
bool Get(ByteReader& in, FRECT& r);
template <typename... Fields>
bool GetAll(ByteReader& in, Fields&... fields) {
  // The && fold also runs from left to right and stops at the first value that cannot be read; the
  // fields after it keep what they held.
  return (Get(in, fields) && ...);
}
bool Get(ByteReader& in, FRECT& r) { return GetAll(in, r.xmin, r.ymin, r.xmax, r.ymax); }

// A text of the snapshot form: its byte count, then its UTF-8 bytes.
void AppendSizedText(std::string& out, std::string_view text) {
  AppendU32(out, static_cast<std::uint32_t>(text.size()));
  out += text;
}

bool ReadSizedText(ByteReader& in, std::string& text) {
  std::uint32_t n = 0;
  std::span<const std::uint8_t> bytes;
  if (!in.ReadU32(n) || !in.ReadBytes(n, bytes)) return false;
  text.assign(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  return true;
}

// A face name of the file form: CP932 in a fixed field, NUL-filled.
void AppendFaceName(std::string& out, const std::string& face) {
  // Cutting to one byte less than the field leaves room for at least one NUL after the longest
  // name. The cut is made on the text, before conversion, and resize then fills the rest with
  // NULs.
  std::string bytes =
      platform::Cp932FromUtf8(platform::CutToCp932Bytes(face, kImageFaceNameSize - 1));
  bytes.resize(kImageFaceNameSize, '\0');
  out += bytes;
}

bool ReadFaceName(ByteReader& in, std::string& face) {
  std::span<const std::uint8_t> field;
  if (!in.ReadBytes(kImageFaceNameSize, field)) return false;
  const std::string_view bytes(reinterpret_cast<const char*>(field.data()), field.size());
  const std::size_t nul = bytes.find('\0');
  // A field without a NUL gives up its last byte, so the name never exceeds the length that
  // AppendFaceName can store.
  const std::size_t length = nul == std::string_view::npos ? kImageFaceNameSize - 1 : nul;
  face = platform::CutToCp932Bytes(platform::Utf8FromCp932(bytes.substr(0, length)),
                                   kImageFaceNameSize - 1);
  return true;
}

// A list of indexes with its count in front (signed in the file, unsigned in snapshots:
// the same bytes for every count either can hold).
// A node's list (a vector) or a polygon's (GenIndexList).
template <typename List>
void AppendIndexList(std::string& out, const List& list) {
  AppendU32(out, static_cast<std::uint32_t>(list.size()));
  for (std::int32_t v : list) Put(out, v);
}

template <typename List>
bool ReadIndexList(ByteReader& in, List& list) {
  std::uint32_t n = 0;
  // The count is held against the bytes left before anything is allocated, so a damaged count
  // cannot ask for a huge list. With 10 bytes left at most 2 indexes pass; a stored -1 reads as
  // 4294967295 and fails.
  if (!in.ReadU32(n) || n > in.Remaining() / kIndexSize) return false;
  list.resize(n);
  return std::all_of(list.begin(), list.end(), [&in](std::int32_t& v) { return Get(in, v); });
}

void AppendVertices(std::string& out, const std::vector<FPOINT>& points) {
  AppendU32(out, static_cast<std::uint32_t>(points.size()));
  for (const FPOINT& v : points) PutAll(out, v.x, v.y);
}

// Placements outside 0-2 (damaged data) become 0, so that no drawer indexes by them.
std::int32_t CheckedPlacement(std::int32_t value) {
  // Both ends are tested because the value may come straight from a signed integer in the file: -1
  // and 3 both give 0, while 2 stays.
  return value >= 0 && value <= kMaxPlacement ? value : 0;
}

}  // namespace

// The version is taken as given, without a check of its range; the caller has to have settled that
// the image is one the codec reads.
GenRecordCodec GenRecordCodec::File(int version) { return GenRecordCodec(true, version); }

bool GenRecordCodec::ReadVertices(ByteReader& in, std::vector<FPOINT>& points) const {
  std::uint32_t n = 0;
  // The same guard as for index lists, with 16 bytes a vertex: 40 bytes left allow a count of 2
  // but not of 3. Dividing what remains, rather than multiplying the count, also rules out
  // overflow.
  if (!in.ReadU32(n) || n > in.Remaining() / kVertexSize) return false;
  points.resize(n);
  for (FPOINT& v : points) {
    if (!ReadCoordinate(in, v.x, v.y)) return false;
  }
  return true;
}

bool GenRecordCodec::ReadCoordinate(ByteReader& in, double& x, double& y) const {
  if (!GetAll(in, x, y)) return false;
  // Snapshots hold the layer's own values back; files must not bring in what no
  // computation can use.
  return !file_ || (std::isfinite(x) && std::isfinite(y));
}

// --- Points ------------------------------------------------------------------------------

void GenRecordCodec::Write(std::string& out, const GenPoint& p) const {
  if (!file_) Put(out, p.state);
  PutAll(out, p.id, p.x, p.y, p.colour, p.symbol);
  if (!file_) PutAll(out, p.classColour, p.classSymbol);
}

bool GenRecordCodec::Read(ByteReader& in, GenPoint& p) const {
  // In the file form state and class values are not touched, so they keep what the caller's record
  // held, the defaults for a fresh one.
  return (file_ || Get(in, p.state)) && Get(in, p.id) && ReadCoordinate(in, p.x, p.y) &&
         GetAll(in, p.colour, p.symbol) && (file_ || GetAll(in, p.classColour, p.classSymbol));
}

// --- Lines -------------------------------------------------------------------------------

// The file keeps a line's id, vertices and style; a snapshot keeps every field, the
// vertices last.
void GenRecordCodec::Write(std::string& out, const GenLine& l) const {
  if (file_) {
    Put(out, l.id);
    AppendVertices(out, l.points);
    PutAll(out, l.colour, l.lineStyle);
    return;
  }
  PutAll(out, l.state, l.id, l.extent, l.colour, l.lineStyle, l.classColour, l.classLineStyle,
         l.length);
  AppendVertices(out, l.points);
}

bool GenRecordCodec::Read(ByteReader& in, GenLine& l) const {
  if (file_) {
    if (!Get(in, l.id) || !ReadVertices(in, l.points) || !GetAll(in, l.colour, l.lineStyle)) {
      return false;
    }
    // CalcBounds is given points only when there are some; a line without vertices keeps the
    // extent the record came with, an empty box in a fresh GenLine.
    if (!l.points.empty()) CalcBounds(l.points.data(), l.VertexCount(), l.extent);
    return true;
  }
  // The stored extent and length are put back as they were, not computed again from the vertices.
  return GetAll(in, l.state, l.id, l.extent, l.colour, l.lineStyle, l.classColour,
                l.classLineStyle, l.length) &&
         ReadVertices(in, l.points);
}

// --- Polygons ----------------------------------------------------------------------------

void GenRecordCodec::Write(std::string& out, const GenPolygon& p,
                           std::span<const std::int32_t> lineNumbers) const {
  if (file_) {
    Put(out, p.id);
  } else {
    PutAll(out, p.state, p.id, p.extent);
  }
  PutAll(out, p.labelX, p.labelY);
  // An empty lineNumbers means no renumbering and falls to the other branch, which writes the
  // stored indexes.
  if (file_ && !lineNumbers.empty()) {
    Put(out, p.LineCount());
    for (std::int32_t line : p.lines) {
      // An unknown line becomes 0 but keeps its place, so the list still has LineCount() entries
      // and the ring counts written after it still fit. With lineNumbers {0, 1, 0, 2}, the lines
      // {3, 1, 7} are written as 2, 1, 0.
      const bool known = line >= 0 && static_cast<std::size_t>(line) < lineNumbers.size();
      Put(out, known ? lineNumbers[static_cast<std::size_t>(line)] : 0);
    }
  } else {
    AppendIndexList(out, p.lines);
  }
  AppendIndexList(out, p.ringsPerRegion);
  PutAll(out, p.fillColour, p.fillCode, p.boundaryColour, p.boundaryStyle);
  if (file_) return;
  PutAll(out, p.classFillColour, p.classFillCode, p.classBoundaryColour, p.classBoundaryStyle,
         p.area, p.perimeter);
}

bool GenRecordCodec::Read(ByteReader& in, GenPolygon& p) const {
  const bool head = file_ ? Get(in, p.id) : GetAll(in, p.state, p.id, p.extent);
  if (!head || !ReadCoordinate(in, p.labelX, p.labelY) || !ReadIndexList(in, p.lines) ||
      !ReadIndexList(in, p.ringsPerRegion) || !GetAll(in, p.fillColour, p.fillCode)) {
    return false;
  }
  // These versions have no boundary bytes, so reading on would eat into the next record. The
  // boundary can be derived only now that colour and code of the fill are known: code 8 gives the
  // fill colour with style 2, code 1 gives grey with style 1.
  if (file_ && version_ < kLayerImageFullVersion) {
    SetBoundaryFromFill(p);
    return true;
  }
  return GetAll(in, p.boundaryColour, p.boundaryStyle) &&
         (file_ || GetAll(in, p.classFillColour, p.classFillCode, p.classBoundaryColour,
                          p.classBoundaryStyle, p.area, p.perimeter));
}

// --- Texts -------------------------------------------------------------------------------

void GenRecordCodec::Write(std::string& out, const GenText& t) const {
  if (file_) {
    // The literal picks the 32-bit overload and so writes the four bytes that Read skips. The id
    // of a text is not kept in the file form.
    Put(out, 0);  // reserved
  } else {
    PutAll(out, t.state, t.id);
  }
  PutAll(out, t.x, t.y, t.textColour, t.backgroundColour, t.backgroundMode, t.vertical,
         t.groundSize);
  if (file_) {
    AppendFaceName(out, t.faceName);
  } else {
    AppendSizedText(out, t.faceName);
  }
  PutAll(out, t.pixelHeight, t.weight, t.angle);
  if (file_) {
    // The mask is applied before the shift, so an odd placement value cannot spill into the bits
    // of the other placement or of the italic flag.
    auto bits = [](std::int32_t placement, int shift) {
      return (static_cast<std::uint8_t>(placement) & kImagePlacementMask) << shift;
    };
    const std::uint8_t flags = static_cast<std::uint8_t>(
        (t.italic != 0 ? kImageItalicBit : 0) | bits(t.horizontalPlacement, kImageHorizontalShift) |
        bits(t.verticalPlacement, kImageVerticalShift));
    out += static_cast<char>(flags);
    return;
  }
  PutAll(out, static_cast<std::uint32_t>(t.italic), t.horizontalPlacement, t.verticalPlacement);
}

bool GenRecordCodec::Read(ByteReader& in, GenText& t) const {
  const bool head = file_ ? in.Skip(4) : GetAll(in, t.state, t.id);
  if (!head || !ReadCoordinate(in, t.x, t.y) ||
      !GetAll(in, t.textColour, t.backgroundColour, t.backgroundMode, t.vertical, t.groundSize) ||
      !(file_ ? ReadFaceName(in, t.faceName) : ReadSizedText(in, t.faceName)) ||
      !GetAll(in, t.pixelHeight, t.weight, t.angle)) {
    return false;
  }
  if (!file_) {
    // Get has no overload for a single byte, so the flag passes through a 32-bit local, matching
    // the widening in Write.
    std::uint32_t italic = 0;
    if (!GetAll(in, italic, t.horizontalPlacement, t.verticalPlacement)) return false;
    t.italic = static_cast<std::uint8_t>(italic);
    return true;
  }
  std::uint8_t flags = 0;
  if (!in.ReadU8(flags)) return false;
  // This version keeps the placements as two integers of their own after the byte, which then
  // means italic as a whole. The tail is skipped so that the reader stands at the next record. The
  // other versions pack all three into the one byte, as Write does.
  if (version_ == kLayerImagePlacementVersion) {
    std::int32_t h = 0;
    std::int32_t v = 0;
    if (!GetAll(in, h, v) || !in.Skip(kImageTextV6Tail)) return false;
    t.italic = flags != 0 ? 1 : 0;
    t.horizontalPlacement = CheckedPlacement(h);
    t.verticalPlacement = CheckedPlacement(v);
  } else {
    t.italic = (flags & kImageItalicBit) != 0 ? 1 : 0;
    auto placement = [flags](int shift) {
      return CheckedPlacement((flags >> shift) & kImagePlacementMask);
    };
    t.horizontalPlacement = placement(kImageHorizontalShift);
    t.verticalPlacement = placement(kImageVerticalShift);
  }
  return true;
}

// --- Attribute records -------------------------------------------------------------------

void GenRecordCodec::Write(std::string& out, const GENATR& record,
                           const std::string* basePath) const {
  if (file_) {
    record.Serialize(out, basePath);
    return;
  }
  for (const GenAttrText field : record.fields) AppendSizedText(out, field);
}

bool GenRecordCodec::Read(ByteReader& in, GENATR& record) const {
  if (file_) {
    // Deserialize works on a view of the remaining bytes and reports how many it used, so the
    // reader has to be moved on separately. A result of 0 means that no complete record was found.
    const std::size_t used = record.Deserialize(in.Rest());
    return used != 0 && in.Skip(used);
  }
  // All texts are read into locals first, so a snapshot that ends early leaves the record
  // unchanged.
  std::array<std::string, kAttrFieldCount> texts;
  for (std::string& text : texts) {
    if (!ReadSizedText(in, text)) return false;
  }
  // The views point into texts, which must outlive the Assign call. The elements are listed by
  // hand: if kAttrFieldCount grows, the list must grow too, or the added fields would be restored
  // as empty.
  const std::array<std::string_view, kAttrFieldCount> views = {texts[0], texts[1], texts[2], texts[3], texts[4],
                                                               texts[5], texts[6], texts[7], texts[8]};
  record.fields.Assign(views);
  return true;
}
