/*
 * Holds the records of one map sheet, works out their classes and extents, and converts the sheet
 * between degrees and Web Mercator. Readers hand over complete arrays through SetRecords; arcs
 * only view their points in the point store, so store and arcs must be replaced together. Extents
 * build on each other, an arc's on its points and a polygon's on its arcs, so they are refreshed
 * in that order after coordinates change. Both conversions first copy points viewed in shared
 * bytes into the store, then rewrite the store's blocks in place.
 */
#include "basemaps/fgd/KbnData.h"

#include <cstdlib>

#include "common/CoordinateCodes.h"
#include "common/Messages.h"
#include "common/PathUtil.h"
#include "common/PointArray.h"
#include "common/WebMercator.h"

namespace {

// Control-point classes found by a part of the class text.
constexpr std::string_view kLevelling = "水準点";
constexpr std::string_view kTraverse = "多角点";
constexpr int kGcpClassLevelling = 5;
constexpr int kGcpClassTraverse = 6;
constexpr int kGcpClassOther = 8;

// Contours: the classes of contours whose altitude is not a multiple of this many metres
// follow the four classes of those that are.
constexpr std::int32_t kContourStepMm = 50000;
constexpr std::int32_t kContourStepMetres = 50;
constexpr int kContourMinorClassOffset = 4;

// While first is true, r is overwritten instead of widened, so its earlier content does not count.
// Without this, a zero rectangle would pull the origin into every union.
void GrowRect(FRECT& r, const FRECT& add, bool& first) {
  if (first) {
    r = add;
    first = false;
    return;
  }
  if (add.xmin < r.xmin) r.xmin = add.xmin;
  if (add.ymin < r.ymin) r.ymin = add.ymin;
  if (add.xmax > r.xmax) r.xmax = add.xmax;
  if (add.ymax > r.ymax) r.ymax = add.ymax;
}

}  // namespace

void KbnArc::UpdateExtent() {
  if (!points.empty()) CalcBounds(points.data(), PointCount(), extent);
}

KbnData::KbnData() {
  SetDatum(kDatumJgd2011);
  SetCoordinateKind(kCoordGeographic);
  SetUnit(kUnitDegree);
  ClearRecords();
}

KbnData::~KbnData() = default;

void KbnData::ClearRecords() {
  pointStore_ = KbnPointStore();
  arcs_.assign(1, KbnArc{});
  points_.assign(1, KbnPoint{});
  polygons_.assign(1, KbnPolygon{});
  longestArc_ = 0;
}

// The spans in arcs must already point into store. longestArc_ is not derived here; it changes
// only through SetLongestArc or ClearRecords.
void KbnData::SetRecords(KbnPointStore store, std::vector<KbnArc> arcs,
                         std::vector<KbnPoint> points, std::vector<KbnPolygon> polygons) {
  pointStore_ = std::move(store);
  arcs_ = std::move(arcs);
  points_ = std::move(points);
  polygons_ = std::move(polygons);
  if (arcs_.empty()) arcs_.emplace_back();
  if (points_.empty()) points_.emplace_back();
  if (polygons_.empty()) polygons_.emplace_back();
  arcs_[0] = KbnArc{};
  points_[0] = KbnPoint{};
  polygons_[0] = KbnPolygon{};
  labelWarningShown_ = false;
}

std::span<const std::string_view> KbnData::getTypeStr() const {
  if (!IsKbnFeatureType(featureType_)) ShowWarning("Error getTypeStr");
  return KbnTypeTable(featureType_);
}

int KbnData::FindTypeIndex(std::string_view type) const {
  const std::span<const std::string_view> table = getTypeStr();
  if (table.empty()) return 0;
  for (std::size_t i = 0; i < table.size(); ++i) {
    if (table[i] == type) return static_cast<int>(i);
  }
  return static_cast<int>(table.size()) - 1;
}

// An exact table match wins over the partial matches, and a text containing both parts is classed
// as levelling because that test comes first.
int KbnData::GcpClassOf(std::string_view gcpClass) {
  const std::span<const std::string_view> table = KbnGcpClassTable();
  for (std::size_t i = 0; i < table.size(); ++i) {
    if (table[i] == gcpClass) return static_cast<int>(i);
  }
  if (gcpClass.find(kLevelling) != std::string_view::npos) return kGcpClassLevelling;
  if (gcpClass.find(kTraverse) != std::string_view::npos) return kGcpClassTraverse;
  return kGcpClassOther;
}

int KbnData::DrawingClass(int featureType, int typeIndex, std::int32_t altitudeMm,
                          std::string_view gcpClass) {
  switch (featureType) {
    case kKbnAdmPt:
    case kKbnCommPt:
    case kKbnSBAPt:
    case kKbnRdASL:
    case kKbnSBBdry:
      return 0;
    case kKbnGCP:
      return GcpClassOf(gcpClass);
    case kKbnCntr: {
      // Both divisions truncate toward zero, so 50.7 m counts as 50 m and -50.7 m as -50 m.
      const std::int32_t metres = altitudeMm / 1000;
      // A contour at 120 m gives metres 120 and 120000 / 50000 = 2, so 120 is compared with 100
      // and type index 1 becomes class 5. At 150 m both sides are 150 and the class stays 1. The
      // argument must be in millimetres, although KbnArc keeps whole metres.
      const bool major = metres == kContourStepMetres * (altitudeMm / kContourStepMm);
      return major ? typeIndex : typeIndex + kContourMinorClassOffset;
    }
    default:
      return typeIndex;
  }
}

void KbnData::CalcExtent() {
  FRECT extent = Extent();
  bool first = true;
  if (GetLineCount() > 0) {
    for (std::size_t i = 1; i < arcs_.size(); ++i) {
      // An arc without points has no meaningful extent and must not widen the sheet. If nothing
      // contributes, the sheet's previous extent stays.
      if (arcs_[i].points.empty()) continue;
      GrowRect(extent, arcs_[i].extent, first);
    }
  } else if (GetPointCount() > 0) {
    for (std::size_t i = 1; i < points_.size(); ++i) {
      const FRECT r{points_[i].x, points_[i].y, points_[i].x, points_[i].y};
      GrowRect(extent, r, first);
    }
  }
  SetExtent(extent);
  WidenFlatExtent();
}

void KbnData::UpdatePolygonExtents() {
  const long long arcLimit = static_cast<long long>(arcs_.size());
  for (std::size_t i = 1; i < polygons_.size(); ++i) {
    KbnPolygon& g = polygons_[i];
    bool first = true;
    for (std::int32_t number : g.arcNumbers) {
      // Widening before taking the absolute value matters: that of the smallest 32-bit number does
      // not fit in 32 bits.
      const long long n = std::llabs(static_cast<long long>(number));
      if (n == 0 || n >= arcLimit) continue;
      GrowRect(g.extent, arcs_[static_cast<std::size_t>(n)].extent, first);
    }
  }
}

int KbnData::CountPolygonPoints(int polygon) const {
  if (polygon < 1 || polygon >= static_cast<int>(polygons_.size())) return 0;
  const long long arcLimit = static_cast<long long>(arcs_.size());
  long long sum = 0;
  for (std::int32_t number : polygons_[static_cast<std::size_t>(polygon)].arcNumbers) {
    const long long n = std::llabs(static_cast<long long>(number));
    if (n == 0 || n >= arcLimit) continue;
    sum += arcs_[static_cast<std::size_t>(n)].PointCount();
  }
  // The sum runs in 64 bits and is capped, as arc numbers from disk may repeat a long arc often
  // enough to overflow an int.
  return sum > INT32_MAX ? INT32_MAX : static_cast<int>(sum);
}

void KbnData::CopySharedPoints() {
  if (!pointStore_.ViewsShared()) return;
  std::size_t shared = 0;
  for (std::size_t i = 1; i < arcs_.size(); ++i) {
    if (pointStore_.IsShared(arcs_[i].points)) shared += arcs_[i].points.size();
  }
  // The total is counted first so that the store hears of it before the first Add.
  pointStore_.ExpectPoints(shared);
  for (std::size_t i = 1; i < arcs_.size(); ++i) {
    if (pointStore_.IsShared(arcs_[i].points)) arcs_[i].points = pointStore_.Add(arcs_[i].points);
  }
  // Comes last, because until the loop above has re-pointed them, arcs still view the shared
  // bytes.
  pointStore_.ForgetShared();
}

bool KbnData::ToWebMercator() {
  if (CoordinateKind() != kCoordGeographic || Unit() != kUnitDegree) return false;
  // Must run before anything is converted, while the extent is still in degrees.
  CheckMercatorRange(GetFileNamePart(PathName()), Extent());
  CopySharedPoints();
  pointStore_.ForEachBlock([](std::span<FPOINT> block) {
    LonLatArrayToMercator(block.data(), static_cast<std::ptrdiff_t>(block.size()));
  });
  // The conversion changed the points beneath the arcs' spans, so the arc extents are stale until
  // this loop. UpdatePolygonExtents below relies on them.
  for (std::size_t i = 1; i < arcs_.size(); ++i) arcs_[i].UpdateExtent();
  for (std::size_t i = 1; i < points_.size(); ++i) {
    FPOINT p{points_[i].x, points_[i].y};
    LonLatToMercator(p, p);
    points_[i].x = p.x;
    points_[i].y = p.y;
  }
  for (std::size_t i = 1; i < polygons_.size(); ++i) {
    LonLatToMercator(polygons_[i].labelPoint, polygons_[i].labelPoint);
  }
  FRECT extent{};
  LonLatRectToMercator(Extent(), extent);
  SetExtent(extent);
  UpdatePolygonExtents();
  // Kind and unit change together with the coordinates; the guard at the top then refuses a second
  // conversion of values already in metres.
  SetCoordinateKind(kCoordWebMercator);
  SetUnit(kUnitNone);
  return true;
}

bool KbnData::WebMercatorToGeographic() {
  // Mirrors ToWebMercator step by step, so a coordinate field added to a record has to be
  // converted in both methods.
  if (CoordinateKind() != kCoordWebMercator) return false;
  CopySharedPoints();
  pointStore_.ForEachBlock([](std::span<FPOINT> block) {
    MercatorArrayToLonLat(block.data(), static_cast<std::ptrdiff_t>(block.size()));
  });
  for (std::size_t i = 1; i < arcs_.size(); ++i) arcs_[i].UpdateExtent();
  for (std::size_t i = 1; i < points_.size(); ++i) {
    FPOINT p{points_[i].x, points_[i].y};
    MercatorToLonLat(p, p);
    points_[i].x = p.x;
    points_[i].y = p.y;
  }
  for (std::size_t i = 1; i < polygons_.size(); ++i) {
    MercatorToLonLat(polygons_[i].labelPoint, polygons_[i].labelPoint);
  }
  FRECT extent{};
  MercatorRectToLonLat(Extent(), extent);
  SetExtent(extent);
  UpdatePolygonExtents();
  SetCoordinateKind(kCoordGeographic);
  SetUnit(kUnitDegree);
  return true;
}
