// Reading one fundamental geospatial data GML file into a sheet: the sniff of the file's head,
// the streaming parse through KbnHandler, and the records built from the features.
#include <algorithm>
#include <array>
#include <climits>
#include <new>
#include <utility>

#include "basemaps/fgd/KbnData.h"
#include "basemaps/fgd/KbnHandler.h"
#include "common/Messages.h"
#include "common/PathUtil.h"
#include "common/XmlParse.h"
#include "platform/ByteSource.h"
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

constexpr const char kNoDataInHead[] = "%s\nVandrelokで読み込めるデータがありませんでした。";
constexpr const char kNoDataParsed[] = "%s\n\nVandrelokで読み込めるデータがありませんでした。";
constexpr const char kNoMemory[] = "%s\nメモリの確保に失敗しました。";
constexpr const char kSrsRefused[] =
    "%s\n\n座標参照系「%s」のデータは読み込めません。\n"
    "読み込めるのは緯度経度 (JGD2000、JGD2011、JGD2024) のデータです。";

// Reads up to KbnData::kSniffHeadBytes from source into head; false when reading failed.
bool ReadHead(platform::ByteSource& source, std::vector<std::uint8_t>& head) {
  head.resize(KbnData::kSniffHeadBytes);
  std::size_t filled = 0;
  while (filled < head.size()) {
    const std::ptrdiff_t n = source.Read(head.data() + filled, head.size() - filled);
    if (n < 0) return false;
    if (n == 0) break;
    filled += static_cast<std::size_t>(n);
  }
  head.resize(filled);
  return true;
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
  if (!ReadHead(file, head)) {
    ShowFileError(kResultReadFailed, path);
    return 0;
  }
  const int type = SniffHead(head);
  if (type == kSniffMetadata) return 0;
  if (type == 0) {
    ShowWarning(kNoDataInHead, path.c_str());
    return 0;
  }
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
  try {
    if (!ReadHead(source, head)) {
      ShowFileError(kResultReadFailed, path);
      return 0;
    }
  } catch (const std::bad_alloc&) {
    ShowWarning(kNoMemory, path.c_str());
    return 0;
  }
  const int type = SniffHead(head);
  if (type == kSniffMetadata) return 0;
  if (type == 0) {
    ShowWarning(kNoDataInHead, path.c_str());
    return 0;
  }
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
    KbnHandler handler(path, featureType_, progress_, &reader, totalBytes);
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

    std::vector<KbnPointFeature>& pointFeatures = handler.PointFeatures();
    std::vector<KbnCurveFeature>& curveFeatures = handler.CurveFeatures();
    std::vector<KbnSurfaceFeature>& surfaceFeatures = handler.SurfaceFeatures();
    if (pointFeatures.empty() && curveFeatures.empty() && surfaceFeatures.empty()) {
      ShowWarning(kNoDataParsed, path.c_str());
      return 0;
    }

    std::vector<KbnArc> arcs(1);
    std::vector<KbnPoint> points(1);
    std::vector<KbnPolygon> polygons(1);
    // One family becomes records: points when there are any, else curves, else surfaces.
    if (!pointFeatures.empty()) {
      if (pointFeatures.size() > kMaxRecords) throw std::bad_alloc();
      points.reserve(pointFeatures.size() + 1);
      for (KbnPointFeature& f : pointFeatures) {
        KbnPoint p;
        p.x = f.x;
        p.y = f.y;
        p.typeIndex = FindTypeIndex(f.type);
        p.drawClass = DrawingClass(f.featureType, p.typeIndex, f.altitude, f.gcpClass);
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
    } else if (!curveFeatures.empty()) {
      if (curveFeatures.size() > kMaxRecords) throw std::bad_alloc();
      arcs.reserve(curveFeatures.size() + 1);
      for (KbnCurveFeature& f : curveFeatures) {
        KbnArc a;
        a.points = std::move(f.points);
        a.UpdateExtent();
        a.typeIndex = FindTypeIndex(f.type);
        a.drawClass = DrawingClass(f.featureType, a.typeIndex, f.altitude, {});
        if (f.featureType == kKbnCntr) {
          a.altitude = f.altitude / 1000;
        } else if (f.featureType != kKbnRdASL && f.featureType != kKbnSBBdry) {
          a.name = std::move(f.name);
        }
        arcs.push_back(std::move(a));
      }
    } else {
      polygons.reserve(surfaceFeatures.size() + 1);
      for (KbnSurfaceFeature& f : surfaceFeatures) {
        KbnPolygon g;
        g.drawClass = FindTypeIndex(f.type);
        g.admCode = f.admCode;
        g.name = std::move(f.name);
        const bool oneRing = f.patches.size() == 1 && f.patches.front().interiors.empty();
        if (!oneRing) g.patchCount = static_cast<std::int32_t>(f.patches.size());
        for (KbnPatch& patch : f.patches) {
          if (!oneRing) g.ringsPerPatch.push_back(static_cast<std::int32_t>(1 + patch.interiors.size()));
          // Rings are numbered across the sheet: surfaces in order, then patches, each
          // exterior before its interiors.
          auto addRing = [&](std::vector<FPOINT>& ring) {
            if (arcs.size() > kMaxRecords) throw std::bad_alloc();
            KbnArc a;
            a.points = std::move(ring);
            a.UpdateExtent();
            g.arcNumbers.push_back(static_cast<std::int32_t>(arcs.size()));
            arcs.push_back(std::move(a));
          };
          addRing(patch.exterior);
          for (std::vector<FPOINT>& interior : patch.interiors) addRing(interior);
        }
        if (polygons.size() > kMaxRecords) throw std::bad_alloc();
        polygons.push_back(std::move(g));
      }
    }

    int longest = 0;
    for (const KbnArc& a : arcs) longest = std::max(longest, a.PointCount());
    SetRecords(std::move(arcs), std::move(points), std::move(polygons));
    if (GetPolygonCount() > 0) {
      UpdatePolygonExtents();
      if (featureType_ != kKbnAdmArea) {
        for (int i = 1; i <= GetPolygonCount(); ++i) ComputeLabelPoint(i);
      }
    }
    SetPathName(path);
    SetDisplayName(GetFileTitlePart(path));
    longestArc_ = longest;
    CalcExtent();
    return kResultSuccess;
  } catch (...) {
    // Only allocations can fail here (bad_alloc, or length_error for absurd sizes).
    ClearRecords();
    ShowWarning(kNoMemory, path.c_str());
    return 0;
  }
}
