// Reading one fundamental geospatial data GML file into a sheet: the sniff of the file's head,
// the streaming parse through KbnHandler, and the records built from the features.
#include <algorithm>
#include <array>
#include <climits>
#include <new>
#include <utility>

#include "basemaps/fgd/KbnData.h"
#include "basemaps/fgd/KbnHandler.h"
#include "common/CoordinateCodes.h"
#include "common/Messages.h"
#include "common/PathUtil.h"
#include "common/XmlParse.h"
#include "platform/ByteSource.h"
#include "platform/LargeBuffer.h"
#include "platform/SaxReader.h"

namespace {

constexpr std::string_view kMetadataTag = "<MD_Metadata";

struct SniffEntry {
  std::string_view tag;
  int type;
};

// Searched in this order; the first one found in the head gives the feature type. Block
// areas ("SBArea") are not among them, so their files are not read.
constexpr SniffEntry kSniffOrder[] = {
    {"<AdmArea", kKbnAdmArea},   {"<AdmBdry", kKbnAdmBdry}, {"<AdmPt", kKbnAdmPt},
    {"<BldA", kKbnBldA},         {"<BldL", kKbnBldL},       {"<Cntr", kKbnCntr},
    {"<CommBdry", kKbnCommBdry}, {"<CommPt", kKbnCommPt},   {"<Cstline", kKbnCstline},
    {"<ElevPt", kKbnElevPt},     {"<GCP", kKbnGCP},         {"<RailCL", kKbnRailCL},
    {"<RdArea", kKbnRdArea},     {"<RdASL", kKbnRdASL},     {"<RdCompt", kKbnRdCompt},
    {"<RdEdg", kKbnRdEdg},       {"<SBBdry", kKbnSBBdry},   {"<SBAPt", kKbnSBAPt},
    {"<WA", kKbnWA},             {"<WL", kKbnWL},           {"<WStrA", kKbnWStrA},
    {"<WStrL", kKbnWStrL},
};

// Records are numbered with int32 in the sheet, its converted file and the drawing.
constexpr std::size_t kMaxRecords = INT32_MAX - 1;
// Every feature of the public files takes more bytes of GML than this, so a file's size
// over it bounds the records reserved up front (reserved room that is not filled is never
// touched, so it costs no memory).
constexpr std::uint64_t kMinFeatureBytes = 256;
constexpr std::uint64_t kMaxReservedRecords = std::uint64_t{1} << 22;
// A coordinate pair of the public files takes more bytes than this; it sizes the first
// block of the point store.
constexpr std::uint64_t kMinBytesPerPoint = 16;

constexpr const char kNoDataInHead[] = "%s\nVandrelokで読み込めるデータがありませんでした。";
constexpr const char kNoDataParsed[] = "%s\n\nVandrelokで読み込めるデータがありませんでした。";
constexpr const char kNoMemory[] = "%s\nメモリの確保に失敗しました。";
constexpr const char kFeaturesRefused[] =
    "%s\n\n座標に数値でない値「%s」のある地物を読み込みませんでした。（%d 件）";
constexpr const char kSrsRefused[] =
    "%s\n\n座標参照系「%s」のデータは読み込めません。\n"
    "読み込めるのは緯度経度 (JGD2000、JGD2011、JGD2024) のデータです。";

// Where the first metadata or feature tag the sniff knows ends in text; npos for none.
std::size_t FirstSniffTagEnd(std::string_view text) {
  std::size_t first = std::string_view::npos;
  auto look = [&](std::string_view tag) {
    const std::size_t at = text.find(tag);
    if (at != std::string_view::npos) first = std::min(first, at + tag.size());
  };
  look(kMetadataTag);
  for (const SniffEntry& e : kSniffOrder) look(e.tag);
  return first;
}

// The sniff always looks at this many bytes of a file's head (fewer for a shorter file), and
// within them the search order of kSniffOrder decides.
constexpr std::size_t kSniffFirstBytes = 2047;

// Reads from source into head until it holds kSniffFirstBytes and a tag the sniff knows (or
// a NUL byte), the source ends, or KbnData::kSniffHeadBytes are read; false when reading
// failed. A long header before the first feature is read through; a file without features
// is not read whole. sniffed is the length of the head the sniff looks at: the first
// kSniffFirstBytes, or up to the end of the first tag when that lies further, so that the
// answer does not depend on how much more a read happened to bring.
bool ReadHead(platform::ByteSource& source, std::vector<std::uint8_t>& head, std::size_t& sniffed) {
  constexpr std::size_t kStep = 4096;
  std::size_t longestTag = kMetadataTag.size();
  for (const SniffEntry& e : kSniffOrder) longestTag = std::max(longestTag, e.tag.size());
  head.clear();
  bool found = false;
  while (head.size() < KbnData::kSniffHeadBytes) {
    const std::size_t filled = head.size();
    head.resize(std::min(filled + kStep, KbnData::kSniffHeadBytes));
    const std::ptrdiff_t n = source.Read(head.data() + filled, head.size() - filled);
    if (n < 0) return false;
    head.resize(filled + static_cast<std::size_t>(n));
    if (n == 0) break;
    // Only the new bytes and a tag's length before them can hold a tag not seen yet.
    const std::size_t from = filled >= longestTag ? filled - longestTag : 0;
    const std::string_view fresh(reinterpret_cast<const char*>(head.data()) + from, head.size() - from);
    if (fresh.find('\0') != std::string_view::npos) break;
    if (FirstSniffTagEnd(fresh) != std::string_view::npos) found = true;
    if (found && head.size() >= kSniffFirstBytes) break;
  }
  const std::size_t end = FirstSniffTagEnd(std::string_view(reinterpret_cast<const char*>(head.data()), head.size()));
  sniffed = end == std::string_view::npos ? head.size() : std::min(std::max(end, kSniffFirstBytes), head.size());
  return true;
}

// Reads the head of source and sniffs it: the feature type, or 0 when the file is not to be
// read (after a message, except for a metadata file).
int ReadAndSniffHead(platform::ByteSource& source, std::vector<std::uint8_t>& head, const std::string& path) {
  std::size_t sniffed = 0;
  try {
    if (!ReadHead(source, head, sniffed)) {
      ShowFileError(kResultReadFailed, path);
      return 0;
    }
  } catch (const std::bad_alloc&) {
    ShowWarning(kNoMemory, path.c_str());
    return 0;
  }
  const int type = KbnData::SniffHead(std::span<const std::uint8_t>(head).first(sniffed));
  if (type == KbnData::kSniffMetadata) return 0;
  if (type == 0) ShowWarning(kNoDataInHead, path.c_str());
  return type;
}

// The head already taken from a source, then the rest of that source.
class HeadThenRest final : public platform::ByteSource {
 public:
  HeadThenRest(std::span<const std::uint8_t> head, platform::ByteSource& rest)
      : head_(head), rest_(rest) {}
  std::ptrdiff_t Read(std::uint8_t* buffer, std::size_t capacity) override {
    if (!head_.empty()) {
      const std::size_t n = std::min(capacity, head_.size());
      std::copy_n(head_.data(), n, buffer);
      head_ = head_.subspan(n);
      return static_cast<std::ptrdiff_t>(n);
    }
    return rest_.Read(buffer, capacity);
  }

 private:
  std::span<const std::uint8_t> head_;
  platform::ByteSource& rest_;
};

// Turns each kept feature into records as it ends, so that a feature's coordinates move
// into its record once and no list of features is held besides the records. The handler
// keeps only features of the sheet's type, so one family arrives.
class RecordBuilder final : public KbnFeatureSink {
 public:
  RecordBuilder(const KbnData& sheet, std::uint64_t totalBytes)
      : store(static_cast<std::size_t>(totalBytes / kMinBytesPerPoint)), sheet_(sheet) {
    // Room for as many records as the file can hold: the arrays then grow without being
    // copied over and over.
    const std::size_t estimate = static_cast<std::size_t>(
        std::min<std::uint64_t>(totalBytes / kMinFeatureBytes, kMaxReservedRecords));
    const int family = KbnFamilyOf(sheet.FeatureType());
    try {
      if (family == kKbnPointFamily) Reserve(points, estimate + 1);
      if (family != kKbnPointFamily) Reserve(arcs, estimate + 1);
      if (family == kKbnPolygonFamily) Reserve(polygons, estimate + 1);
    } catch (const std::bad_alloc&) {
      // Growing as needed works too.
    }
    arcs.emplace_back();
    points.emplace_back();
    polygons.emplace_back();
  }

  KbnPointStore& PointStore() override { return store; }

  void AddPoint(KbnPointFeature&& f) override {
    if (points.size() > kMaxRecords) throw std::bad_alloc();
    KbnPoint p;
    p.x = f.x;
    p.y = f.y;
    p.typeIndex = TypeIndex(f.type);
    p.drawClass = KbnData::DrawingClass(f.featureType, p.typeIndex, f.altitude, f.gcpClass);
    switch (f.featureType) {
      case kKbnAdmPt:
      case kKbnCommPt:
        p.text = std::move(f.name);
        p.admCode = f.admCode;
        break;
      case kKbnElevPt:
      case kKbnGCP:
        p.altitude = f.altitude;
        break;
      case kKbnSBAPt:
        p.text = std::move(f.sbaNo);
        break;
      default:
        break;
    }
    points.push_back(std::move(p));
  }

  void AddCurve(KbnCurveFeature&& f) override {
    if (arcs.size() > kMaxRecords) throw std::bad_alloc();
    KbnArc a;
    a.points = f.points;
    a.UpdateExtent();
    a.typeIndex = TypeIndex(f.type);
    a.drawClass = KbnData::DrawingClass(f.featureType, a.typeIndex, f.altitude, {});
    if (f.featureType == kKbnCntr) {
      a.altitude = f.altitude / 1000;
    } else if (f.featureType != kKbnRdASL && f.featureType != kKbnSBBdry) {
      a.name = std::move(f.name);
    }
    longestArc = std::max(longestArc, a.PointCount());
    arcs.push_back(std::move(a));
  }

  void AddSurface(KbnSurfaceFeature&& f) override {
    if (polygons.size() > kMaxRecords) throw std::bad_alloc();
    KbnPolygon g;
    g.drawClass = TypeIndex(f.type);
    g.admCode = f.admCode;
    g.name = std::move(f.name);
    const bool oneRing = f.patches.size() == 1 && f.patches.front().interiors.empty();
    if (!oneRing) g.patchCount = static_cast<std::int32_t>(f.patches.size());
    // Rings are numbered across the sheet: surfaces in order, then patches, each exterior
    // before its interiors.
    auto addRing = [&](std::span<const FPOINT> ring) {
      if (arcs.size() > kMaxRecords) throw std::bad_alloc();
      KbnArc a;
      a.points = ring;
      a.UpdateExtent();
      longestArc = std::max(longestArc, a.PointCount());
      g.arcNumbers.push_back(static_cast<std::int32_t>(arcs.size()));
      arcs.push_back(std::move(a));
    };
    for (KbnPatch& patch : f.patches) {
      if (!oneRing) g.ringsPerPatch.push_back(static_cast<std::int32_t>(1 + patch.interiors.size()));
      addRing(patch.exterior);
      for (std::span<const FPOINT> interior : patch.interiors) addRing(interior);
    }
    polygons.push_back(std::move(g));
  }

  KbnPointStore store;
  std::vector<KbnArc> arcs;
  std::vector<KbnPoint> points;
  std::vector<KbnPolygon> polygons;
  int longestArc = 0;

 private:
  template <typename T>
  static void Reserve(std::vector<T>& records, std::size_t n) {
    records.reserve(n);
    platform::AdviseHugePages(records.data(), records.capacity() * sizeof(T));
  }

  // Features of one file mostly share a few type texts: the last lookup is kept.
  int TypeIndex(const std::string& type) {
    if (!haveLastType_ || type != lastType_) {
      lastType_ = type;
      lastTypeIndex_ = sheet_.FindTypeIndex(type);
      haveLastType_ = true;
    }
    return lastTypeIndex_;
  }

  const KbnData& sheet_;
  std::string lastType_;
  int lastTypeIndex_ = 0;
  bool haveLastType_ = false;
};

}  // namespace

int KbnData::SniffHead(std::span<const std::uint8_t> head) {
  std::string_view text(reinterpret_cast<const char*>(head.data()),
                        std::min(head.size(), kSniffHeadBytes));
  // The head is searched as a C text: it ends at a NUL byte.
  text = text.substr(0, text.find('\0'));
  if (text.find(kMetadataTag) != std::string_view::npos) return kSniffMetadata;
  for (const SniffEntry& e : kSniffOrder) {
    if (text.find(e.tag) != std::string_view::npos) return e.type;
  }
  return 0;
}

int KbnData::SniffFeatureType(const std::string& path) {
  platform::FileByteSource file;
  if (!file.Open(path)) {
    ShowFileError(kResultCannotOpen, path);
    return 0;
  }
  std::vector<std::uint8_t> head;
  const int type = ReadAndSniffHead(file, head, path);
  if (type == 0) return 0;
  featureType_ = type;
  return type;
}

ResultCode KbnData::Load(const std::string& path) {
  platform::FileByteSource file;
  if (!file.Open(path)) {
    ClearRecords();
    ShowFileError(kResultCannotOpen, path);
    return 0;
  }
  return Read(file, path);
}

ResultCode KbnData::ReadBytes(std::span<const std::uint8_t> bytes, const std::string& path) {
  platform::SpanByteSource source(bytes);
  return Read(source, path);
}

ResultCode KbnData::Read(platform::ByteSource& source, const std::string& path) {
  ClearRecords();
  std::vector<std::uint8_t> head;
  const int type = ReadAndSniffHead(source, head, path);
  if (type == 0) return 0;
  featureType_ = type;
  return ReadSniffed(source, head, source.SizeHint(), path);
}

ResultCode KbnData::ReadSniffed(platform::ByteSource& source, std::span<const std::uint8_t> head,
                                std::uint64_t totalBytes, const std::string& path) {
  try {
    platform::SaxReader reader;
    if (!reader.IsCreated()) {
      ReportXmlParseFailure(reader, platform::SAXErrorHandlerImpl(), path);
      return 0;
    }
    // Only features of the sniffed type become records, so that a sheet's records always
    // belong to its feature type, whose tables and display classes they index.
    RecordBuilder records(*this, totalBytes);
    KbnHandler handler(path, featureType_, records, progress_, &reader, totalBytes);
    platform::SAXErrorHandlerImpl errors;
    reader.putContentHandler(&handler);
    reader.putErrorHandler(&errors);
    HeadThenRest input(head, source);
    if (!reader.Parse(input)) {
      switch (reader.Status()) {
        case platform::SaxStatus::Stopped:
          if (handler.SrsRefused()) {
            ShowWarning(kSrsRefused, path.c_str(), handler.RefusedSrsName().c_str());
            return 0;
          }
          break;
        case platform::SaxStatus::OutOfMemory:
          ShowWarning(kNoMemory, path.c_str());
          return 0;
        default:
          break;
      }
      ReportXmlParseFailure(reader, errors, path);
      return 0;
    }
    if (handler.MetadataSeen()) return kResultNoData;
    if (handler.RefusedCount() > 0) {
      ShowWarning(kFeaturesRefused, path.c_str(), handler.FirstRefusedText().c_str(), handler.RefusedCount());
    }
    if (handler.KeptCount() == 0) {
      ShowWarning(kNoDataParsed, path.c_str());
      return 0;
    }

    SetRecords(std::move(records.store), std::move(records.arcs), std::move(records.points),
               std::move(records.polygons));
    if (GetPolygonCount() > 0) {
      UpdatePolygonExtents();
      if (featureType_ != kKbnAdmArea) {
        for (int i = 1; i <= GetPolygonCount(); ++i) ComputeLabelPoint(i);
      }
    }
    SetPathName(path);
    SetDisplayName(GetFileTitlePart(path));
    // The files hold longitude and latitude in degrees, taken as JGD2011.
    SetDatum(kDatumJgd2011);
    SetCoordinateKind(kCoordGeographic);
    SetUnit(kUnitDegree);
    longestArc_ = records.longestArc;
    CalcExtent();
    return kResultSuccess;
  } catch (...) {
    // Only allocations can fail here (bad_alloc, or length_error for absurd sizes).
    ClearRecords();
    ShowWarning(kNoMemory, path.c_str());
    return 0;
  }
}
