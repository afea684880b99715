// The reader of the national elevation-model XML into a grid (GsiDemMesh::ReadGsiXml).
#include <algorithm>
#include <charconv>
#include <cmath>
#include <new>

#include "common/MappedFile.h"
#include "common/Messages.h"
#include "common/PathUtil.h"
#include "common/XmlParse.h"
#include "platform/ByteSource.h"
#include "raster/DemHandler.h"
#include "raster/GsiDem.h"
#include "raster/GsiDemMesh.h"

namespace {

constexpr const char* kNoReadableData = "%s\nVandrelokで読み込めるデータがありませんでした。";

// Grids up to this many cells are taken whatever the file's size (a 10 m sheet has 843,750);
// beyond it, the file must hold at least one byte per kMaxCellsPerByte cells, since a real
// tuple takes more than ten bytes.
constexpr std::int64_t kCellsWithoutCheck = std::int64_t{1} << 22;
constexpr std::int64_t kMaxCellsPerByte = 16;

// Grid values of tenths reach 4553.5 m through the wrap below -20000; beyond that range a
// value is held at its end rather than wrapped into another elevation.
constexpr double kLowestValue = -20000.0 + 1;
constexpr double kHighestValue = 65535.0 - 20000.0;

std::int16_t StoreValue(double v) {
  if (std::isnan(v)) return kDemNoData;
  const double r = std::round(std::clamp(v, kLowestValue, kHighestValue));
  const auto i = static_cast<std::int32_t>(r);
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(i & 0xFFFF));
}

// The leading whole number of metres of a type text ("10mメッシュ（標高）" gives 10); 0 when
// the text does not begin with digits and "m".
int TypeMetres(std::string_view type) {
  std::size_t i = 0;
  int metres = 0;
  while (i < type.size() && type[i] >= '0' && type[i] <= '9' && metres < 100000) {
    metres = metres * 10 + (type[i] - '0');
    ++i;
  }
  if (i == 0 || i >= type.size() || type[i] != 'm') return 0;
  return metres;
}

// The grid size in metres the fundamental-data kinds 1 to 4 read.
int KindMetres(int demKind) {
  switch (demKind) {
    case 1: return 5;
    case 2: return 10;
    case 3: return 50;
    case 4: return 250;
    default: return 0;
  }
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

}  // namespace

void DemHandler::startElement(const platform::SaxName& name, platform::SaxAttributes /*attributes*/) {
  const std::string_view n = name.localName;
  if (n == "Dataset") {
    inDataset_ = true;
  } else if (n == "MD_Metadata") {
    metadata = true;
  } else if (n == "DEM") {
    if (inDataset_) inDem_ = true;
  } else if (!inDem_) {
    return;
  } else if (n == "type") {
    inType_ = true;
  } else if (n == "mesh") {
    inMesh_ = true;
  } else if (n == "coverage") {
    inCoverage_ = true;
  } else if (!inCoverage_) {
    return;
  } else if (n == "boundedBy") {
    inBoundedBy_ = true;
  } else if (n == "gridDomain") {
    inGridDomain_ = true;
  } else if (n == "rangeSet") {
    inRangeSet_ = true;
  } else if (n == "coverageFunction") {
    inCoverageFunction_ = true;
  } else if (n == "lowerCorner") {
    if (inBoundedBy_) inLowerCorner_ = true;
  } else if (n == "upperCorner") {
    if (inBoundedBy_) inUpperCorner_ = true;
  } else if (n == "low") {
    if (inGridDomain_) inLow_ = true;
  } else if (n == "high") {
    if (inGridDomain_) inHigh_ = true;
  } else if (n == "tupleList") {
    if (inRangeSet_) inTupleList_ = true;
  } else if (n == "startPoint") {
    if (inCoverageFunction_) inStartPoint_ = true;
  }
}

void DemHandler::endElement(const platform::SaxName& name) {
  const std::string_view n = name.localName;
  if (n == "Dataset") {
    inDataset_ = false;
  } else if (n == "DEM") {
    inDem_ = false;
  } else if (n == "type") {
    if (inType_) fiveMetre = type.starts_with("5m");
    inType_ = false;
  } else if (n == "mesh") {
    inMesh_ = false;
  } else if (n == "coverage") {
    inCoverage_ = false;
  } else if (n == "boundedBy") {
    inBoundedBy_ = false;
  } else if (n == "gridDomain") {
    inGridDomain_ = false;
  } else if (n == "rangeSet") {
    inRangeSet_ = false;
  } else if (n == "coverageFunction") {
    inCoverageFunction_ = false;
  } else if (n == "lowerCorner") {
    inLowerCorner_ = false;
  } else if (n == "upperCorner") {
    inUpperCorner_ = false;
  } else if (n == "low") {
    inLow_ = false;
  } else if (n == "high") {
    inHigh_ = false;
  } else if (n == "tupleList") {
    inTupleList_ = false;
  } else if (n == "startPoint") {
    inStartPoint_ = false;
  }
}

namespace {

// Two numbers separated by blanks.
void ReadPair(std::string_view text, double& a, double& b) {
  a = platform::WideToDouble(text);
  std::size_t i = 0;
  while (i < text.size() && IsBlank(text[i])) ++i;
  while (i < text.size() && !IsBlank(text[i])) ++i;
  b = platform::WideToDouble(text.substr(i));
}

}  // namespace

void DemHandler::characters(std::string_view text) {
  if (!inDataset_) return;
  if (inTupleList_) {
    ParseTuples(text);
  } else if (inStartPoint_) {
    double x = 0.0;
    double y = 0.0;
    ReadPair(text, x, y);
    startX = static_cast<int>(std::clamp(x, 0.0, 1e9));
    startY = static_cast<int>(std::clamp(y, 0.0, 1e9));
  } else if (inLowerCorner_) {
    ReadPair(text, lowerLat, lowerLon);
  } else if (inUpperCorner_) {
    ReadPair(text, upperLat, upperLon);
  } else if (inHigh_) {
    double x = 0.0;
    double y = 0.0;
    ReadPair(text, x, y);
    // Sizes beyond the readers' limit are refused later; the clamp keeps "+ 1" in range.
    width = static_cast<int>(std::clamp(x, -1.0, 1e9)) + 1;
    height = static_cast<int>(std::clamp(y, -1.0, 1e9)) + 1;
  } else if (inType_) {
    type.append(text);
  } else if (inMesh_) {
    mesh.append(text);
  }
}

void DemHandler::ParseTuples(std::string_view text) {
  static constexpr std::string_view kSea = "海";
  static constexpr std::string_view kInland = "内";
  static constexpr std::string_view kNoData = "デ";
  const char* p = text.data();
  const char* end = p + text.size();
  while (p < end) {
    while (p < end && IsBlank(*p)) ++p;
    if (p == end) break;
    const char* start = p;
    while (p < end && !IsBlank(*p)) ++p;
    const std::string_view tuple(start, static_cast<std::size_t>(p - start));
    if (tuple.starts_with(kSea) || tuple.starts_with(kInland)) {
      values.push_back(-9999);
      continue;
    }
    if (tuple.starts_with(kNoData)) {
      values.push_back(kDemNoData);
      continue;
    }
    const std::size_t comma = tuple.find(',');
    double v = 0.0;
    if (comma != std::string_view::npos) {
      const char* first = tuple.data() + comma + 1;
      const char* last = tuple.data() + tuple.size();
      if (first < last && *first == '+') ++first;
      if (std::from_chars(first, last, v).ec != std::errc{}) v = 0.0;
    }
    if (v == -9999.0) {
      values.push_back(kDemNoData);
    } else {
      values.push_back(StoreValue(fiveMetre ? v * 10.0 : v));
    }
  }
}

ResultCode GsiDemMesh::ReadGsiXml(const std::string& path) {
  platform::FileByteSource file;
  if (!file.Open(path)) {
    ShowWarning("%s を開けませんでした。　%s", path.c_str(), "");
    return kResultDecoderFailed;
  }
  DemHandler handler;
  if (!ParseXmlSource(file, path, handler)) return kResultDecoderFailed;
  return TakeXmlGrid(handler, path, file.SizeHint());
}

ResultCode GsiDemMesh::ReadGsiXml(std::span<const std::uint8_t> bytes, const std::string& path) {
  platform::SpanByteSource source(bytes);
  DemHandler handler;
  if (!ParseXmlSource(source, path, handler)) return kResultDecoderFailed;
  return TakeXmlGrid(handler, path, bytes.size());
}

ResultCode GsiDemMesh::TakeXmlGrid(DemHandler& handler, const std::string& path,
                                   std::uint64_t fileBytes) {
  if (handler.metadata) return kResultNoData;
  // A grid without cells holds nothing; it is refused before anything is made for it.
  if (handler.values.empty() || handler.width <= 0 || handler.height <= 0) {
    ShowWarning(kNoReadableData, path.c_str());
    return kResultNoData;
  }
  // The menu entry chose the kind; a file of another grid size would be read at the wrong
  // scale (a 10 m file under the 5 m entry ten times too low), so it is refused.
  const int expected = KindMetres(owner_.DemKind());
  const int found = TypeMetres(handler.type);
  if (expected != 0 && found != 0 && found != expected) {
    ShowWarning("%s\nこのファイルのデータ種別は「%s」です。\n%sとして読み込むことはできません。",
                path.c_str(), handler.type.c_str(), owner_.GetKindName().c_str());
    return kResultDecoderFailed;
  }
  const std::int64_t cells = static_cast<std::int64_t>(handler.width) * handler.height;
  if (cells > kCellsWithoutCheck && cells > kMaxCellsPerByte * static_cast<std::int64_t>(fileBytes)) {
    ShowWarning("%s\nメモリの確保に失敗しました。", path.c_str());
    return kResultDecoderFailed;
  }
  // An envelope whose upper corner is not above and east of its lower one places the grid
  // nowhere: it would be saved and then open as nothing.
  const bool placed = handler.upperLon > handler.lowerLon && handler.upperLat > handler.lowerLat &&
                      std::isfinite(handler.upperLon - handler.lowerLon) &&
                      std::isfinite(handler.upperLat - handler.lowerLat);
  if (!placed) {
    ShowWarning(kNoReadableData, path.c_str());
    return kResultNoData;
  }
  extent_ = FRECT{handler.lowerLon, handler.lowerLat, handler.upperLon, handler.upperLat};
  if (!AllocateGrid(handler.width, handler.height, kDemNoData, path)) return kResultDecoderFailed;
  const std::int64_t start =
      std::min<std::int64_t>(static_cast<std::int64_t>(handler.startY) * handler.width + handler.startX, cells);
  const std::int64_t count = std::min<std::int64_t>(static_cast<std::int64_t>(handler.values.size()), cells - start);
  std::copy_n(handler.values.begin(), count, grid_.begin() + start);
  std::vector<std::int16_t>().swap(handler.values);
  sourcePath_ = path;
  SetDisplayName(GetFileTitlePart(path));
  if (!FinishImage(path)) return kResultDecoderFailed;
  return kResultSuccess;
}
