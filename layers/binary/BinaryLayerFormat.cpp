#include "layers/binary/BinaryLayerFormat.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <stdexcept>

#include "common/ByteCursor.h"
#include "common/FileUtil.h"
#include "common/FolderListings.h"
#include "common/PathUtil.h"
#include "formats/binary/LayerImage.h"
#include "layers/Gen.h"
#include "layers/GenAttrPaths.h"
#include "layers/GenRecordCodec.h"
#include "layers/GenUndo.h"

namespace formats::binary {

namespace {

constexpr const char* kNoMemoryText = "メモリの確保に失敗しました。";

bool Written(std::int32_t state, bool selectedOnly) {
  return state != kStateDeleted && (!selectedOnly || state == kStateSelected);
}

// The indexes 1 to count whose state is written, in index order.
template <typename StateOf>
std::vector<int> WrittenIndexes(int count, bool selectedOnly, StateOf stateOf) {
  std::vector<int> indexes;
  for (int i = 1; i <= count; ++i) {
    if (Written(stateOf(i), selectedOnly)) indexes.push_back(i);
  }
  return indexes;
}

bool ReadCount(ByteReader& in, std::int32_t& count) { return in.ReadI32(count) && count >= 0; }

// A count read from the header must fit in what is left at its smallest record size.
bool CountFits(std::int64_t count, std::size_t minSize, std::size_t remaining) {
  return count >= 0 && static_cast<std::uint64_t>(count) <= remaining / minSize;
}

// A polygon's line references must name lines of the image (0: a line the writer left
// out) and its region array, when there is one, must describe exactly its rings. The
// references left out are dropped: the polygon keeps the lines it has rather than one of
// the layer's others, and its regions are made again (lost).
bool TakeReferences(GenPolygon& p, std::int32_t lineCount, bool& lost) {
  for (std::int32_t line : p.lines) {
    if (line < 0 || line > lineCount) return false;
  }
  std::int64_t rings = 0;
  for (std::int32_t v : p.ringsPerRegion) {
    if (v < 1) return false;
    rings += v;
  }
  if (!p.ringsPerRegion.empty() && rings != p.LineCount()) return false;
  lost = erase(p.lines, 0) > 0;
  if (lost) p.ringsPerRegion.clear();
  return true;
}

bool ReadImage(std::span<const std::uint8_t> image, LayerImage& out) {
  if (image.size() < kLayerImageOldHeaderSize || !Identify(image)) return false;
  const int version = image[kLayerImageVersionOffset] - '0';
  const bool newHeader = version >= kLayerImageFullVersion;
  const std::size_t headerSize = newHeader ? kLayerImageHeaderSize : kLayerImageOldHeaderSize;
  if (image.size() < headerSize) return false;

  ByteReader header(image.subspan(kLayerImageSizeOffset));
  std::int32_t word20 = 0;
  std::int32_t word24 = 0;
  std::int32_t word28 = 0;
  header.ReadI32(word20);
  header.ReadI32(word24);
  header.ReadI32(word28);
  // The oldest version states its size in the second word, the others in the first,
  // which the flag word may state 2 bytes too large.
  const bool oldest = version == kLayerImageOldestVersion;
  std::int64_t stated = oldest ? word24 : word20;
  if (!oldest && word24 == kLayerImageSizePlusTwoFlag) stated -= 2;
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
  const std::size_t textSize =
      version == kLayerImagePlacementVersion ? kImageTextSizeV6 : kImageTextSize;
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

  const GenRecordCodec codec = GenRecordCodec::File(version);
  auto readAll = [&codec](ByteReader& in, auto& records, std::int32_t count) {
    records.resize(static_cast<std::size_t>(count));
    return std::all_of(records.begin(), records.end(), [&](auto& r) { return codec.Read(in, r); });
  };
  ByteReader in(image.subspan(headerSize));
  if (!readAll(in, out.points, nPoints) || !readAll(in, out.lines, nLines)) return false;
  out.polygons.resize(static_cast<std::size_t>(nPolygons));
  out.regionsLost.assign(static_cast<std::size_t>(nPolygons), false);
  for (std::size_t k = 0; k < out.polygons.size(); ++k) {
    bool lost = false;
    if (!codec.Read(in, out.polygons[k]) || !TakeReferences(out.polygons[k], nLines, lost)) {
      return false;
    }
    out.regionsLost[k] = lost;
  }
  if (!readAll(in, out.texts, nTexts)) return false;

  // The attribute section, shifted back, then split into its records.
  const std::span<const std::uint8_t> rest = in.Rest();
  std::vector<std::uint8_t> section(rest.begin(), rest.end());
  for (std::uint8_t& b : section) b = UnshiftAttributeByte(b);
  ByteReader records(section);
  // The records must fill the image exactly: bytes left over mean a count or a size above
  // did not describe what is there.
  return readAll(records, out.attributes, nAttributes) && records.AtEnd();
}

}  // namespace

ResultCode Read(std::span<const std::uint8_t> bytes, LayerImage& image) {
  try {
    return ReadImage(bytes, image) ? kResultSuccess : kResultBadFormat;
  } catch (const std::bad_alloc&) {
    return kResultNoMemory;
  } catch (const std::length_error&) {
    return kResultNoMemory;
  }
}

int ReadInto(std::span<const std::uint8_t> bytes, Gen& layer, std::vector<FRECT>* rects) {
  LayerImage image;
  const ResultCode read = Read(bytes, image);
  if (read == kResultNoMemory) {
    ShowMemoryError(static_cast<long long>(bytes.size()));
    return -1;
  }
  if (read != kResultSuccess) return -1;
  return AppendImage(image, layer, rects);
}

int AppendImage(LayerImage& image, Gen& layer, std::vector<FRECT>* rects) {
  // What the appended records ask for, for the memory message.
  const long long asked = static_cast<long long>(
      image.points.size() * sizeof(GenPoint) + image.lines.size() * sizeof(GenLine) +
      image.polygons.size() * sizeof(GenPolygon) + image.texts.size() * sizeof(GenText) +
      image.attributes.size() * sizeof(GENATR));
  try {
    if (layer.GeometryKind() != 0 && layer.GeometryKind() != image.kind) return -1;

    const int nPoints = static_cast<int>(image.points.size());
    const int nLines = static_cast<int>(image.lines.size());
    const int nPolygons = static_cast<int>(image.polygons.size());
    const int nTexts = static_cast<int>(image.texts.size());
    const int nAttributes = static_cast<int>(image.attributes.size());
    const int objects = nPoints + nLines + nPolygons + nTexts;

    // Everything that can fail is asked for before the first record is appended, so the
    // appends below always find their room.
    GenUndo& undo = layer.Undo();
    if (rects != nullptr &&
        !undo.Reserve(static_cast<std::int64_t>(kUndoHeaderSize) * (objects + nAttributes))) {
      return -1;
    }
    if (!layer.ReservePoints(nPoints) || !layer.ReserveLines(nLines) ||
        !layer.ReservePolygons(nPolygons) || !layer.ReserveTexts(nTexts)) {
      return -1;
    }
    const bool wasEmpty = layer.PointRecordCount() + layer.LineRecordCount() +
                              layer.PolygonRecordCount() + layer.TextRecordCount() ==
                          0;
    if (layer.GeometryKind() == 0) layer.SetGeometryKind(image.kind);
    // The layout of the records is the image's only for a layer that holds nothing yet;
    // a paste must not change how the layer's own records are read.
    if (image.version >= kLayerImageFullVersion && wasEmpty) layer.SetAttributeLayout(image.layout);
    std::vector<GENATR>& attributes = layer.Attributes();
    if (attributes.empty()) attributes.emplace_back();
    // Records pair with the objects of the layer's kind by index.
    const std::size_t owners = static_cast<std::size_t>(layer.ObjectRecordCount()) + 1;
    if (attributes.size() < owners) attributes.resize(owners);
    attributes.reserve(attributes.size() + image.attributes.size());

    auto created = [rects, &undo](std::int32_t marker, int index, const FRECT& rect) {
      if (rects == nullptr) return;
      undo.AddMarker(marker, index);
      rects->push_back(rect);
    };
    const int lineOffset = layer.LineRecordCount();
    for (const GenPoint& p : image.points) {
      created(kUndoPointCreated, layer.AppendPoint(p), FRECT{p.x, p.y, p.x, p.y});
    }
    for (GenLine& l : image.lines) {
      const int i = layer.AppendLine(std::move(l));
      created(kUndoLineCreated, i, layer.Line(i).extent);
    }
    for (std::size_t k = 0; k < image.polygons.size(); ++k) {
      GenPolygon& p = image.polygons[k];
      for (std::int32_t& line : p.lines) line += lineOffset;
      const int i = layer.AppendPolygon(std::move(p));
      layer.UpdatePolygonExtent(i);
      if (image.regionsLost[k] && layer.Polygon(i).LineCount() > 0) layer.MakeRegion(i);
      created(kUndoPolygonCreated, i, layer.Polygon(i).extent);
    }
    for (GenText& t : image.texts) {
      const FRECT at{t.x, t.y, t.x, t.y};
      created(kUndoTextCreated, layer.AppendText(std::move(t)), at);
    }
    for (GENATR& record : image.attributes) {
      record.state = kStateNormal;
      attributes.push_back(std::move(record));
      if (rects != nullptr) {
        undo.AddMarker(kUndoAttributeCreated, static_cast<std::int32_t>(attributes.size() - 1));
      }
    }
    return objects;
  } catch (const std::bad_alloc&) {
    ShowMemoryError(asked);
    return -1;
  } catch (const std::length_error&) {
    ShowMemoryError(asked);
    return -1;
  }
}

int Write(const Gen& layer, std::string& out, const std::string* basePath, bool selectedOnly) {
  out.clear();
  if (layer.Attributes().size() <= 1) return 0;
  try {
    auto written = [selectedOnly](int count, auto stateOf) {
      return WrittenIndexes(count, selectedOnly, stateOf);
    };
    const std::vector<int> points =
        written(layer.PointRecordCount(), [&layer](int i) { return layer.Point(i).state; });
    const std::vector<int> lines =
        written(layer.LineRecordCount(), [&layer](int i) { return layer.Line(i).state; });
    const std::vector<int> polygons =
        written(layer.PolygonRecordCount(), [&layer](int i) { return layer.Polygon(i).state; });
    const std::vector<int> texts =
        written(layer.TextRecordCount(), [&layer](int i) { return layer.Text(i).state; });
    // The lines written are numbered 1, 2, 3 ... in index order; a polygon's reference to a
    // line that is not written becomes 0.
    std::vector<std::int32_t> lineNumber(static_cast<std::size_t>(layer.LineRecordCount()) + 1, 0);
    for (std::size_t k = 0; k < lines.size(); ++k) {
      lineNumber[static_cast<std::size_t>(lines[k])] = static_cast<std::int32_t>(k + 1);
    }

    // One attribute record for every object written of the layer's kind, so that records
    // and objects stay paired when the image is read back.
    const std::vector<int>* owners = nullptr;
    switch (layer.GeometryKind()) {
      case kKindPoint: owners = &points; break;
      case kKindLine: owners = &lines; break;
      case kKindPolygon: owners = &polygons; break;
      case kKindText: owners = &texts; break;
      default: return 0;
    }
    if (owners->empty()) return 0;

    out += kLayerImageMagic;
    out += static_cast<char>('0' + kLayerImageVersionWritten);
    out += '\0';
    AppendI32(out, 0);  // the size, set below
    AppendI32(out, 0);  // flag word
    AppendI32(out, layer.AttributeLayout());
    for (std::size_t count :
         {points.size(), lines.size(), polygons.size(), texts.size(), owners->size()}) {
      AppendI32(out, static_cast<std::int32_t>(count));
    }
    out.append(kLayerImageHeaderSize - out.size(), '\0');

    const GenRecordCodec codec = GenRecordCodec::File(kLayerImageVersionWritten);
    for (int i : points) codec.Write(out, layer.Point(i));
    for (int i : lines) codec.Write(out, layer.Line(i));
    for (int i : polygons) codec.Write(out, layer.Polygon(i), lineNumber);
    for (int i : texts) codec.Write(out, layer.Text(i));
    const std::size_t section = out.size();
    const GENATR empty;
    for (int i : *owners) {
      const GENATR* record = layer.GetAttributes(i);
      codec.Write(out, record != nullptr ? *record : empty, basePath);
    }
    for (std::size_t k = section; k < out.size(); ++k) {
      out[k] = static_cast<char>(ShiftAttributeByte(static_cast<std::uint8_t>(out[k])));
    }

    if (out.size() > kLayerImageMaxSize) throw std::bad_alloc();
    std::string size;
    AppendI32(size, static_cast<std::int32_t>(out.size()));
    out.replace(kLayerImageSizeOffset, size.size(), size);
    return static_cast<int>(out.size());
  } catch (const std::bad_alloc&) {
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

// --- Files -----------------------------------------------------------------------------------

ResultCode ReadFile(const std::string& path, Gen& layer) {
  std::FILE* file = OpenRegularFileForReading(path);
  if (file == nullptr) return kResultCannotOpen;
  struct stat info {};
  if (fstat(fileno(file), &info) != 0) {
    std::fclose(file);
    return kResultReadFailed;
  }
  if (info.st_size < static_cast<off_t>(kLayerImageOldHeaderSize) ||
      info.st_size > static_cast<off_t>(kLayerImageMaxSize)) {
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
  const bool more = std::fgetc(file) != EOF;
  std::fclose(file);
  if (got != bytes.size()) return kResultReadFailed;
  if (more) return kResultBadFormat;  // grew while read: not the image its header states

  layer.FreeObjects();
  layer.ClearAttributes();
  if (ReadInto(bytes, layer, nullptr) < 0) {
    layer.FreeObjects();
    layer.ClearAttributes();
    return kResultBadFormat;
  }
  const std::string folder = GetFolderPart(path);
  std::vector<GENATR>& attributes = layer.Attributes();
  FolderListings listings;
  for (std::size_t i = 1; i < attributes.size(); ++i) {
    GenAttrTexts& texts = attributes[i].fields;
    if (!texts[kAttrImageFile].empty()) {
      texts[kAttrImageFile] = ResolveStoredPath(folder, texts[kAttrImageFile], listings);
    }
    if (!texts[kAttrLinkFile].empty()) {
      texts[kAttrLinkFile] = ResolveStoredPath(folder, texts[kAttrLinkFile], listings);
    }
  }
  layer.SetPathName(path);
  layer.CalcExtent();
  return kResultSuccess;
}

ResultCode WriteFile(Gen& layer, const std::string& path) {
  std::string image;
  if (RefuseSavingNonFinite(layer)) return kResultReported;
  if (Write(layer, image, &path, false) <= 0) return kResultReported;
  return layer.WriteLayerFile(path, image);
}

}  // namespace formats::binary
