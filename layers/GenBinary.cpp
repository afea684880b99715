// The binary layer file and the object image of the clipboard: building, parsing, loading
// and saving.
#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "common/ByteCursor.h"
#include "common/Messages.h"
#include "common/PathUtil.h"
#include "common/PointArray.h"
#include "layers/Gen.h"
#include "layers/GenUndo.h"
#include "layers/LayerImage.h"
#include "platform/TextCodec.h"

namespace {

constexpr const char* kNoMemoryText = "メモリの確保に失敗しました。";

// Derived boundary values of the old versions, which stored none: fill codes 7 and 8 draw
// the boundary in the polygon's colour, others in grey; fill 8 with boundary style 2.
constexpr std::int32_t kOldBoundaryColourFillA = 7;
constexpr std::int32_t kOldBoundaryColourFillB = 8;
// The three colour bytes are equal, so the grey is the same in either byte order.
constexpr std::uint32_t kOldBoundaryGrey = 0xA0A0A0;
// Fill 8 thus gets both the polygon's colour and style 2, fill 7 the colour with style 1.
constexpr std::int32_t kOldBoundaryStyleFill = 8;

// Text placement bits of the version 5 flag byte.
constexpr std::uint8_t kItalicBit = 0x01;
// Horizontal placement takes bits 2 and 3, vertical bits 4 and 5. Italic text with placements 1
// and 2 gives 1 + 4 + 32 = 37.
constexpr int kHorizontalShift = 2;
constexpr int kVerticalShift = 4;
// Two bits can also hold 3, which is above kMaxPlacement; ReadPlacement turns that into 0.
constexpr std::uint8_t kPlacementMask = 0x03;
constexpr std::int32_t kMaxPlacement = 2;
// Bytes of a version 6 text record that are not read.
constexpr std::size_t kTextV6Tail = 8;

// Both passes of BuildBinary rest on this choice: whatever it refuses is neither counted nor
// numbered nor written.
bool Written(std::int32_t state, bool selectedOnly) {
  return state != kStateDeleted && (!selectedOnly || state == kStateSelected);
}

// Writes exactly kImageFaceNameSize bytes, as text records have a fixed size. Cutting to one byte
// less leaves room for at least one NUL, by which ReadImage finds the end of the name.
void AppendFaceName(std::string& out, const std::string& face) {
  std::string bytes = platform::Cp932FromUtf8(platform::CutToCp932Bytes(face, kImageFaceNameSize - 1));
  bytes.resize(kImageFaceNameSize, '\0');
  out += bytes;
}

}  // namespace

// --- Building ------------------------------------------------------------------------------

int Gen::BuildBinary(std::string& out, const std::string* basePath, bool selectedOnly) const {
  // Returns the number of bytes, 0 when there is nothing to write, or -1 after a warning when
  // memory runs out or the image would be too large. A first pass collects the indexes and totals,
  // and only then are bytes written, since the header needs the final size and counts.
  out.clear();
  // A size of 1 is the placeholder in slot 0 alone.
  if (attributes_.size() <= 1) return 0;
  try {
    std::vector<int> points;
    std::vector<int> lines;
    std::vector<int> polygons;
    std::vector<int> texts;
    // The lines written are numbered 1, 2, 3 ... in index order; a polygon's reference to a
    // line that is not written becomes 0.
    std::vector<std::int32_t> lineNumber(static_cast<std::size_t>(lineCount_) + 1, 0);
    // The totals are 64-bit so that they cannot wrap before the size is tested against the 32-bit
    // limit.
    long long vertices = 0;
    long long polygonLists = 0;
    for (int i = 1; i <= pointCount_; ++i) {
      if (Written(points_[i].state, selectedOnly)) points.push_back(i);
    }
    for (int i = 1; i <= lineCount_; ++i) {
      if (!Written(lines_[i].state, selectedOnly)) continue;
      lines.push_back(i);
      // Taken after the push, so numbers start at 1. With four lines of which the second is
      // deleted, the table reads 1, 0, 2, 3.
      lineNumber[i] = static_cast<std::int32_t>(lines.size());
      vertices += lines_[i].VertexCount();
    }
    for (int i = 1; i <= polygonCount_; ++i) {
      if (!Written(polygons_[i].state, selectedOnly)) continue;
      polygons.push_back(i);
      // Counts the four-byte entries that follow the fixed part of a polygon: one per boundary
      // line and one per region.
      polygonLists += polygons_[i].LineCount() + polygons_[i].RegionCount();
    }
    for (int i = 1; i <= textCount_; ++i) {
      if (Written(texts_[i].state, selectedOnly)) texts.push_back(i);
    }

    // One attribute record for every object written of the layer's kind, so that records
    // and objects stay paired when the image is read back.
    const std::vector<int>* owners = nullptr;
    switch (GeometryKind()) {
      case kKindPoint: owners = &points; break;
      case kKindLine: owners = &lines; break;
      case kKindPolygon: owners = &polygons; break;
      case kKindText: owners = &texts; break;
      default: return 0;
    }
    // Reached for instance when only selected objects are asked for and none is selected.
    if (owners->empty()) return 0;
    std::string section;
    // Stands in for an object whose index lies past the attribute records, so that the count of
    // records still equals the count of owners, which ReadImage insists on.
    const GENATR empty;
    for (int i : *owners) {
      const GENATR* record = GetAttributes(i);
      (record != nullptr ? *record : empty).Serialize(section, basePath);
    }
    // The shift runs over the finished section as a whole; ReadImage undoes it before it splits
    // the section into records.
    for (char& c : section) c = static_cast<char>(ShiftAttributeByte(static_cast<std::uint8_t>(c)));

    // This sum must agree with the appends below to the byte, because ReadImage refuses an image
    // whose stated size is not its real one. A new field in a record has to be added to its size
    // constant as well. A vertex is two doubles, so a line of three vertices adds 48 bytes to its
    // fixed part, and each list entry of a polygon adds 4.
    const long long size =
        static_cast<long long>(kLayerImageHeaderSize) +
        static_cast<long long>(kImagePointSize) * static_cast<long long>(points.size()) +
        static_cast<long long>(kImageLineFixedSize) * static_cast<long long>(lines.size()) +
        16 * vertices +
        static_cast<long long>(kImagePolygonFixedSize) * static_cast<long long>(polygons.size()) +
        4 * polygonLists +
        static_cast<long long>(kImageTextSize) * static_cast<long long>(texts.size()) +
        static_cast<long long>(section.size());
    // Thrown to reach the handler below, which empties the output, warns and returns -1.
    if (size > 0x7fffffff) throw std::bad_alloc();  // the size field is 32-bit
    out.reserve(static_cast<std::size_t>(size));

    // ReadImage looks for the size at offset 20, the flag word at 24, the layout at 28 and the
    // counts from 32 on. The magic with its version digit and NUL must therefore fill the first 20
    // bytes, and the order of the words after it is fixed.
    std::string magic(kLayerImageMagic);
    magic += static_cast<char>('0' + kLayerImageVersionWritten);
    magic += '\0';
    out += magic;
    AppendI32(out, static_cast<std::int32_t>(size));
    AppendI32(out, 0);  // flag word
    AppendI32(out, AttributeLayout());
    AppendI32(out, static_cast<std::int32_t>(points.size()));
    AppendI32(out, static_cast<std::int32_t>(lines.size()));
    AppendI32(out, static_cast<std::int32_t>(polygons.size()));
    AppendI32(out, static_cast<std::int32_t>(texts.size()));
    AppendI32(out, static_cast<std::int32_t>(owners->size()));
    // Zeros fill the header up to its fixed size, where ReadImage starts on the first object.
    out.append(kLayerImageHeaderSize - out.size(), '\0');

    for (int i : points) {
      const GenPoint& p = points_[i];
      AppendI32(out, p.id);
      AppendF64(out, p.x);
      AppendF64(out, p.y);
      AppendU32(out, p.colour);
      AppendI32(out, p.symbol);
    }
    for (int i : lines) {
      const GenLine& l = lines_[i];
      AppendI32(out, l.id);
      AppendI32(out, l.VertexCount());
      for (const FPOINT& v : l.points) {
        AppendF64(out, v.x);
        AppendF64(out, v.y);
      }
      AppendU32(out, l.colour);
      AppendI32(out, l.lineStyle);
    }
    for (int i : polygons) {
      const GenPolygon& p = polygons_[i];
      AppendI32(out, p.id);
      AppendF64(out, p.labelX);
      AppendF64(out, p.labelY);
      // The count includes references that become 0 below. That keeps the ring counts adding up to
      // it, which ReadImage checks.
      AppendI32(out, p.LineCount());
      for (std::int32_t line : p.lines) {
        // The range test guards the table lookup: a reference outside the layer's lines is written
        // as 0, like one to a line left out.
        AppendI32(out, line >= 1 && line <= lineCount_ ? lineNumber[line] : 0);
      }
      AppendI32(out, p.RegionCount());
      for (std::int32_t rings : p.ringsPerRegion) AppendI32(out, rings);
      AppendU32(out, p.fillColour);
      AppendI32(out, p.fillCode);
      AppendU32(out, p.boundaryColour);
      AppendI32(out, p.boundaryStyle);
    }
    for (int i : texts) {
      const GenText& t = texts_[i];
      // ReadImage skips these four bytes, but they are part of the fixed record size.
      AppendI32(out, 0);  // reserved
      AppendF64(out, t.x);
      AppendF64(out, t.y);
      AppendU32(out, t.textColour);
      AppendU32(out, t.backgroundColour);
      AppendI32(out, t.backgroundMode);
      AppendI32(out, t.vertical);
      AppendI32(out, t.groundSize);
      AppendFaceName(out, t.faceName);
      AppendI32(out, t.pixelHeight);
      AppendI32(out, t.weight);
      AppendI32(out, t.angle);
      const std::uint8_t flags = static_cast<std::uint8_t>(
          (t.italic != 0 ? kItalicBit : 0) |
          (static_cast<std::uint8_t>(t.horizontalPlacement) & kPlacementMask) << kHorizontalShift |
          (static_cast<std::uint8_t>(t.verticalPlacement) & kPlacementMask) << kVerticalShift);
      out += static_cast<char>(flags);
    }
    // The section goes last because records vary in length; the reader takes everything after the
    // objects as attributes.
    out += section;
    return static_cast<int>(out.size());
  } catch (const std::bad_alloc&) {
    // Gives the buffer back before the message is shown, since memory is short at this point.
    out.clear();
    out.shrink_to_fit();
    ShowWarning("%s", kNoMemoryText);
    return -1;
  } catch (const std::length_error&) {
    out.clear();
    ShowWarning("%s", kNoMemoryText);
    return -1;
  }
}

// --- Parsing -------------------------------------------------------------------------------

namespace {

// The whole image is read into this before the layer is touched, so a damaged one changes nothing
// there. The vectors start at 0, while line references inside the polygons start at 1.
struct ParsedImage {
  int version = 0;
  int layout = 0;
  int kind = 0;
  std::vector<GenPoint> points;
  std::vector<GenLine> lines;
  std::vector<GenPolygon> polygons;
  std::vector<bool> regionsLost;  // per polygon: a boundary line was not in the image
  std::vector<GenText> texts;
  std::vector<GENATR> attributes;
};

bool ReadCount(ByteReader& in, std::int32_t& count) { return in.ReadI32(count) && count >= 0; }

// A count read from the header must fit in what is left at its smallest record size.
bool CountFits(std::int64_t count, std::size_t minSize, std::size_t remaining) {
  // Dividing avoids the overflow that multiplying a damaged count could cause. With 1000 bytes
  // left and a smallest record of 16, a count of 62 passes and 63 does not.
  return count >= 0 && static_cast<std::uint64_t>(count) <= remaining / minSize;
}

bool ReadCoordinate(ByteReader& in, double& x, double& y) {
  // Infinities and NaN are refused here, before they can get into extents computed from these
  // coordinates.
  return in.ReadF64(x) && in.ReadF64(y) && std::isfinite(x) && std::isfinite(y);
}

// Placements outside 0-2 (damaged data) become 0, so that no drawer indexes by them.
void ReadPlacement(std::int32_t value, std::int32_t& out) {
  out = value >= 0 && value <= kMaxPlacement ? value : 0;
}

// Reads the whole image into out; false for anything that does not hold together.
bool ReadImage(std::span<const std::uint8_t> image, ParsedImage& out) {
  // The length comes first because the magic and the version digit are read from the image without
  // further checks.
  if (image.size() < kLayerImageOldHeaderSize) return false;
  if (std::memcmp(image.data(), kLayerImageMagic.data(), kLayerImageMagic.size()) != 0) return false;
  // A byte that is not a digit gives a number outside the accepted range and is refused by the
  // next test.
  const int version = image[kLayerImageVersionOffset] - '0';
  if (version < kLayerImageOldestVersion || version > kLayerImageNewestVersion) return false;
  // From version 5 on the header is longer and holds a text count and the layout, and polygons
  // carry their own boundary colour and style.
  const bool newHeader = version >= 5;
  const std::size_t headerSize = newHeader ? kLayerImageHeaderSize : kLayerImageOldHeaderSize;
  if (image.size() < headerSize) return false;

  ByteReader header(image.subspan(20));
  std::int32_t word20 = 0;
  std::int32_t word24 = 0;
  std::int32_t word28 = 0;
  header.ReadI32(word20);
  header.ReadI32(word24);
  header.ReadI32(word28);
  // Version 3 keeps the size at offset 24, the others at 20. Where the flag word says so, the
  // stated size is two too high: 1002 then describes an image of 1000 bytes.
  std::int64_t stated = version == 3 ? word24 : word20;
  if (version >= 4 && word24 == kLayerImageSizePlusTwoFlag) stated -= 2;
  if (stated != static_cast<std::int64_t>(image.size())) return false;

  std::int32_t nPoints = 0, nLines = 0, nPolygons = 0, nTexts = 0, nAttributes = 0;
  if (!ReadCount(header, nPoints) || !ReadCount(header, nLines) || !ReadCount(header, nPolygons)) {
    return false;
  }
  if (newHeader && !ReadCount(header, nTexts)) return false;
  if (!ReadCount(header, nAttributes)) return false;
  out.version = version;
  out.layout = newHeader ? word28 : 0;

  const std::size_t body = image.size() - headerSize;
  const std::size_t polygonSize = newHeader ? kImagePolygonFixedSize : kImageOldPolygonFixedSize;
  const std::size_t textSize = version == 6 ? kImageTextSizeV6 : kImageTextSize;
  // Each count is held against the whole body by itself, which is enough to keep the resizes below
  // in proportion to the image. Counts that fit singly but not together fail later, when the
  // reader runs out of bytes.
  if (!CountFits(nPoints, kImagePointSize, body) || !CountFits(nLines, kImageLineFixedSize, body) ||
      !CountFits(nPolygons, polygonSize, body) || !CountFits(nTexts, textSize, body) ||
      !CountFits(nAttributes, kImageMinAttributeSize, body)) {
    return false;
  }
  // One kind per image: polygons travel with their boundary lines, every other kind alone.
  if (nPolygons > 0) {
    out.kind = kKindPolygon;
  } else if (nPoints > 0) {
    out.kind = kKindPoint;
  } else if (nTexts == 0) {
    out.kind = kKindLine;
  } else {
    out.kind = kKindText;
  }
  if ((nPoints > 0 && nLines + nPolygons + nTexts > 0) || (nTexts > 0 && nLines + nPolygons > 0)) {
    return false;
  }
  // Every object of the image's kind has its attribute record and no record is left over.
  const std::int32_t owners = out.kind == kKindPolygon ? nPolygons
                              : out.kind == kKindPoint ? nPoints
                              : out.kind == kKindLine  ? nLines
                                                       : nTexts;
  if (nAttributes != owners) return false;

  ByteReader in(image.subspan(headerSize));
  out.points.resize(static_cast<std::size_t>(nPoints));
  for (GenPoint& p : out.points) {
    if (!in.ReadI32(p.id) || !ReadCoordinate(in, p.x, p.y) || !in.ReadU32(p.colour) ||
        !in.ReadI32(p.symbol)) {
      return false;
    }
  }
  out.lines.resize(static_cast<std::size_t>(nLines));
  for (GenLine& l : out.lines) {
    std::int32_t n = 0;
    // The vertex count is held against the bytes left, 16 per vertex, before the vector is sized
    // by it.
    if (!in.ReadI32(l.id) || !in.ReadI32(n) || n < 0 ||
        static_cast<std::uint64_t>(n) > (in.Remaining() / 16)) {
      return false;
    }
    l.points.resize(static_cast<std::size_t>(n));
    for (FPOINT& v : l.points) {
      if (!ReadCoordinate(in, v.x, v.y)) return false;
    }
    if (!in.ReadU32(l.colour) || !in.ReadI32(l.lineStyle)) return false;
    // The extent is not stored in the image and is worked out here; a line without vertices has
    // nothing to compute it from and keeps its initial one.
    if (n > 0) CalcBounds(l.points.data(), n, l.extent);
  }
  out.polygons.resize(static_cast<std::size_t>(nPolygons));
  out.regionsLost.assign(static_cast<std::size_t>(nPolygons), false);
  for (std::size_t k = 0; k < out.polygons.size(); ++k) {
    GenPolygon& p = out.polygons[k];
    std::int32_t c = 0;
    std::int32_t r = 0;
    if (!in.ReadI32(p.id) || !ReadCoordinate(in, p.labelX, p.labelY) || !in.ReadI32(c) || c < 0 ||
        static_cast<std::uint64_t>(c) > in.Remaining() / 4) {
      return false;
    }
    p.lines.reserve(static_cast<std::size_t>(c));
    for (std::int32_t j = 0; j < c; ++j) {
      std::int32_t line = 0;
      // References count within this image, from 1 to nLines. ParseBinary moves them on to the
      // layer's numbering.
      if (!in.ReadI32(line) || line < 0 || line > nLines) return false;
      // 0: the builder's mark for a boundary line that was not written (not selected, or
      // deleted). The polygon keeps the lines it has rather than one of the layer's others.
      if (line == 0) {
        out.regionsLost[k] = true;
      } else {
        p.lines.push_back(line);
      }
    }
    if (!in.ReadI32(r) || r < 0 || static_cast<std::uint64_t>(r) > in.Remaining() / 4) return false;
    p.ringsPerRegion.resize(static_cast<std::size_t>(r));
    std::int64_t rings = 0;
    for (std::int32_t& v : p.ringsPerRegion) {
      // A region has at least one ring, its outline; smaller values would also let a wrong list
      // reach the right total.
      if (!in.ReadI32(v) || v < 1) return false;
      rings += v;
    }
    // The region array, when there is one, must describe exactly the polygon's rings.
    if (r > 0 && rings != c) return false;
    std::int32_t fill = 0;
    if (!in.ReadU32(p.fillColour) || !in.ReadI32(fill)) return false;
    p.fillCode = fill;
    if (newHeader) {
      if (!in.ReadU32(p.boundaryColour) || !in.ReadI32(p.boundaryStyle)) return false;
    } else {
      p.boundaryColour = fill == kOldBoundaryColourFillA || fill == kOldBoundaryColourFillB
                             ? p.fillColour
                             : kOldBoundaryGrey;
      p.boundaryStyle = fill == kOldBoundaryStyleFill ? 2 : 1;
    }
    // With lines missing, the ring counts no longer match the list. They are dropped only after
    // the check above, and ParseBinary has the regions made anew.
    if (out.regionsLost[k]) p.ringsPerRegion.clear();
  }
  out.texts.resize(static_cast<std::size_t>(nTexts));
  for (GenText& t : out.texts) {
    std::span<const std::uint8_t> face;
    if (!in.Skip(4) || !ReadCoordinate(in, t.x, t.y) || !in.ReadU32(t.textColour) ||
        !in.ReadU32(t.backgroundColour) || !in.ReadI32(t.backgroundMode) ||
        !in.ReadI32(t.vertical) || !in.ReadI32(t.groundSize) ||
        !in.ReadBytes(kImageFaceNameSize, face) || !in.ReadI32(t.pixelHeight) ||
        !in.ReadI32(t.weight) || !in.ReadI32(t.angle)) {
      return false;
    }
    const std::string_view faceBytes(reinterpret_cast<const char*>(face.data()), face.size());
    const std::size_t nul = faceBytes.find('\0');
    // The name ends at the first NUL; without one, the last byte of the field is left out. It is
    // cut again after conversion so that it fits the field when written back.
    t.faceName = platform::CutToCp932Bytes(
        platform::Utf8FromCp932(faceBytes.substr(0, nul == std::string_view::npos ? kImageFaceNameSize - 1 : nul)),
        kImageFaceNameSize - 1);
    std::uint8_t flags = 0;
    if (!in.ReadU8(flags)) return false;
    // Version 6 uses the whole flag byte for italic and stores the placements as two integers, so
    // the bit layout of version 5 must not be applied to it.
    if (version == 6) {
      std::int32_t h = 0;
      std::int32_t v = 0;
      if (!in.ReadI32(h) || !in.ReadI32(v) || !in.Skip(kTextV6Tail)) return false;
      t.italic = flags != 0 ? 1 : 0;
      ReadPlacement(h, t.horizontalPlacement);
      ReadPlacement(v, t.verticalPlacement);
    } else {
      t.italic = (flags & kItalicBit) != 0 ? 1 : 0;
      ReadPlacement((flags >> kHorizontalShift) & kPlacementMask, t.horizontalPlacement);
      ReadPlacement((flags >> kVerticalShift) & kPlacementMask, t.verticalPlacement);
    }
  }

  // The attribute section, shifted back, then split into its records.
  std::span<const std::uint8_t> rest;
  in.ReadBytes(in.Remaining(), rest);
  // The image is read-only, so the section is copied before the shift is undone.
  std::vector<std::uint8_t> section(rest.begin(), rest.end());
  for (std::uint8_t& b : section) b = UnshiftAttributeByte(b);
  out.attributes.resize(static_cast<std::size_t>(nAttributes));
  std::span<const std::uint8_t> left(section);
  for (GENATR& record : out.attributes) {
    const std::size_t used = record.Deserialize(left);
    // Zero bytes used means that the record could not be read. Otherwise left shrinks by what was
    // used, so each record starts where the one before ended.
    if (used == 0) return false;
    left = left.subspan(used);
  }
  // The records must fill the image exactly: bytes left over mean a count or a size above
  // did not describe what is there.
  return left.empty();
}

}  // namespace

int Gen::ParseBinary(std::span<const std::uint8_t> image, std::vector<FRECT>* rects) {
  try {
    // Appends the image to the layer and returns the number of objects, or -1. Boundary lines
    // count too: one polygon with three lines gives 4. With rects, as for a paste, each new object
    // and attribute record gets an undo marker, and the object's rectangle is added to the list;
    // without rects neither is done.
    ParsedImage parsed;
    if (!ReadImage(image, parsed)) return -1;
    // Kind 0 means that the layer has none yet and takes the image's. Otherwise the two must
    // agree, because attribute records pair with objects of one kind only.
    if (GeometryKind() != 0 && GeometryKind() != parsed.kind) return -1;

    const int nPoints = static_cast<int>(parsed.points.size());
    const int nLines = static_cast<int>(parsed.lines.size());
    const int nPolygons = static_cast<int>(parsed.polygons.size());
    const int nTexts = static_cast<int>(parsed.texts.size());
    const int nAttributes = static_cast<int>(parsed.attributes.size());
    const int objects = nPoints + nLines + nPolygons + nTexts;

    // Everything that can fail is asked for before the first record is appended.
    if (rects != nullptr &&
        !Undo().Reserve(static_cast<std::int64_t>(kUndoHeaderSize) * (objects + nAttributes))) {
      return -1;
    }
    if (!ReservePoints(nPoints) || !ReserveLines(nLines) || !ReservePolygons(nPolygons) ||
        !ReserveTexts(nTexts)) {
      return -1;
    }
    // Must be taken before the counts grow. Deleted objects still count, so a layer holding only
    // those keeps its own layout.
    const bool wasEmpty = pointCount_ + lineCount_ + polygonCount_ + textCount_ == 0;
    if (GeometryKind() == 0) SetGeometryKind(parsed.kind);
    // The layout of the records is the image's only for a layer that holds nothing yet;
    // a paste must not change how the layer's own records are read.
    if (parsed.version >= 5 && wasEmpty) SetAttributeLayout(parsed.layout);
    // Restores the placeholder in slot 0, without which the first record would land at index 0 and
    // count as invalid.
    if (attributes_.empty()) attributes_.emplace_back();
    // Records pair with the objects of the layer's kind by index.
    const std::size_t owners = static_cast<std::size_t>(ObjectRecordCount()) + 1;
    // Fills the gap when the layer has fewer records than objects. With 5 points and only 3
    // records the size goes from 4 to 6, so that the first new point, number 6, meets the record
    // appended at index 6. This has to happen before the object counts change.
    if (attributes_.size() < owners) attributes_.resize(owners);
    // With the space reserved, the appends at the end do not have to reallocate after objects have
    // been added.
    attributes_.reserve(attributes_.size() + parsed.attributes.size());

    const int lineOffset = lineCount_;
    for (GenPoint& p : parsed.points) {
      // Incremented first because objects are numbered from 1; the new count is also the index
      // that goes into the undo marker.
      points_[++pointCount_] = p;
      if (rects != nullptr) {
        Undo().AddMarker(kUndoPointCreated, pointCount_);
        rects->push_back(FRECT{p.x, p.y, p.x, p.y});
      }
    }
    for (GenLine& l : parsed.lines) {
      lines_[++lineCount_] = std::move(l);
      if (rects != nullptr) {
        Undo().AddMarker(kUndoLineCreated, lineCount_);
        // Read from the layer's own copy, as l has been moved from.
        rects->push_back(lines_[lineCount_].extent);
      }
    }
    for (std::size_t k = 0; k < parsed.polygons.size(); ++k) {
      GenPolygon& p = parsed.polygons[k];
      // Polygons come after the lines: their references are shifted first, and the lines they name
      // must already be in the layer when the extent is updated.
      for (std::int32_t& line : p.lines) line += lineOffset;
      polygons_[++polygonCount_] = std::move(p);
      UpdatePolygonExtent(polygonCount_);
      // Runs only for polygons that lost a line and still have some; the others keep the ring
      // counts from the image.
      if (parsed.regionsLost[k] && polygons_[polygonCount_].LineCount() > 0) MakeRegion(polygonCount_);
      if (rects != nullptr) {
        Undo().AddMarker(kUndoPolygonCreated, polygonCount_);
        rects->push_back(polygons_[polygonCount_].extent);
      }
    }
    for (GenText& t : parsed.texts) {
      texts_[++textCount_] = std::move(t);
      if (rects != nullptr) {
        Undo().AddMarker(kUndoTextCreated, textCount_);
        rects->push_back(FRECT{texts_[textCount_].x, texts_[textCount_].y, texts_[textCount_].x,
                               texts_[textCount_].y});
      }
    }
    for (GENATR& record : parsed.attributes) {
      // Set after reading, so that each appended record starts as normal whatever state it was
      // left in.
      record.state = kStateNormal;
      attributes_.push_back(std::move(record));
      if (rects != nullptr) {
        Undo().AddMarker(kUndoAttributeCreated, static_cast<std::int32_t>(attributes_.size() - 1));
      }
    }
    return objects;
  } catch (const std::bad_alloc&) {
    ShowMemoryError(static_cast<long long>(image.size()));
    return -1;
  } catch (const std::length_error&) {
    ShowMemoryError(static_cast<long long>(image.size()));
    return -1;
  }
}

// --- Files ---------------------------------------------------------------------------------

ResultCode Gen::LoadBinaryFile(const std::string& path) {
  // Up to the point where the old contents are freed, a failure leaves the layer as it was. After
  // that, a failure leaves it without objects or attributes.
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return kResultCannotOpen;
  struct stat info {};
  // The open handle is asked and not the path, so the size belongs to the very file that is read.
  // Directories and pipes are turned away.
  if (fstat(fileno(file), &info) != 0 || !S_ISREG(info.st_mode)) {
    std::fclose(file);
    return kResultReadFailed;
  }
  // The upper limit is that of the signed 32-bit size field, the lower the shortest header
  // ParseBinary accepts.
  if (info.st_size < static_cast<off_t>(kLayerImageOldHeaderSize) || info.st_size > 0x7fffffff) {
    std::fclose(file);
    return kResultBadFormat;
  }
  std::vector<std::uint8_t> bytes;
  try {
    bytes.resize(static_cast<std::size_t>(info.st_size));
  } catch (const std::bad_alloc&) {
    std::fclose(file);
    return kResultNoMemory;
  }
  const std::size_t got = std::fread(bytes.data(), 1, bytes.size(), file);
  // One read past the expected end tells whether the file is longer than the size fstat gave.
  const bool more = std::fgetc(file) != EOF;
  std::fclose(file);
  if (got != bytes.size()) return kResultReadFailed;
  if (more) return kResultBadFormat;  // grew while read: not the image its header states

  // ParseBinary appends, so the layer is emptied first; that also lets it take over the layout
  // from the image.
  FreeObjects();
  ClearAttributes();
  if (ParseBinary(bytes, nullptr) < 0) {
    FreeObjects();
    ClearAttributes();
    return kResultBadFormat;
  }
  const std::string folder = GetFolderPart(path);
  // Stored paths are resolved against the folder the file was loaded from. Slot 0 is skipped, and
  // an empty field stays empty, meaning no image or link.
  for (std::size_t i = 1; i < attributes_.size(); ++i) {
    std::string& image = attributes_[i].fields[kAttrImageFile];
    std::string& link = attributes_[i].fields[kAttrLinkFile];
    if (!image.empty()) image = GENATR::ResolveStoredPath(folder, image);
    if (!link.empty()) link = GENATR::ResolveStoredPath(folder, link);
  }
  // The layer takes the new path only once the load has succeeded.
  SetPathName(path);
  CalcExtent();
  return kResultSuccess;
}

ResultCode Gen::SaveBinary(const std::string& pathIn) {
  // An empty argument saves under the path the layer already has.
  const std::string path = pathIn.empty() ? PathName() : pathIn;
  std::string image;
  // Both 0, nothing to write, and -1 end here, before any file is written. Deleted objects are
  // left out, so those after them get lower numbers when the file is loaded again.
  if (BuildBinary(image, &path, false) <= 0) return kResultReported;
  return WriteLayerFile(path, image);
}
