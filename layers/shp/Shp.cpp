/*
 * Reads, writes and converts a shapefile held in memory as vertex lists, points and polygons,
 * where a polygon refers to its rings by their numbers in the vertex lists. Loading fills the
 * contents first, then the table and projection data; saving builds all output in memory before
 * writing files. Every conversion takes the same path: ConvertAll moves the coordinates and renews
 * the part boxes, the coordinate description is updated, then polygon boxes and layer extent are
 * derived from the part boxes, so this order must be kept. Loops over the object arrays start at 1
 * and leave out element 0.
 */
#include "layers/shp/Shp.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <new>
#include <optional>

#include "common/CoordinateCodes.h"
#include "common/FileUtil.h"
#include "common/GSConv.h"
#include "common/GeoConstants.h"
#include "common/PathUtil.h"
#include "common/PointArray.h"
#include "common/ProjGK.h"
#include "common/WebMercator.h"
#include "formats/FileBytes.h"
#include "layers/LayerPrj.h"
#include "platform/UiServices.h"

namespace {

constexpr int kObjectDeleted = 8;
constexpr int kKindPoint = 1;
constexpr int kKindLine = 2;
constexpr int kKindPolygon = 3;
// A header box without width or height is widened by this much on each side.
constexpr double kFlatBoxMargin = 0.005;
// A plane-converted extent narrower than this (degrees) was not in plane coordinates.
constexpr double kFlatDegrees = 1e-6;
// The index is small beside the main file; anything larger than this is not an index.
constexpr std::uint64_t kMaxShxBytes = kShpMaxFileBytes;

constexpr const char* kUnsupportedType = "%s\n シェープタイプ %d はサポートしていません。";
constexpr const char* kTruncatedFile =
    "%s\nファイルが途中で切れています。\nヘッダーでは %llu バイトのファイルですが、%llu バイトしかありません。";
constexpr const char* kBadRecord = "%s\n%d 番目のレコードが壊れているか、途中で切れています。";

// The message of a main file that could not be read, in the words of what is wrong with it;
// kResultReported when one was shown, else rc for the caller's message.
ResultCode ReportReadFailure(const std::string& path, ResultCode rc, const ShpReadReport& report) {
  if (report.truncated) {
    ShowWarning(kTruncatedFile, path.c_str(), static_cast<unsigned long long>(report.declaredBytes),
                static_cast<unsigned long long>(report.fileBytes));
    return kResultReported;
  }
  if (report.badRecord > 0) {
    ShowWarning(kBadRecord, path.c_str(), report.badRecord);
    return kResultReported;
  }
  return rc;
}

// Finds a companion file whatever the case of its name, so ROAD.DBF is found where ROAD.dbf is
// wanted. With no match the wanted name comes back, so that a message can still name the file.
std::string CompanionPath(const std::string& path, const char* ext) {
  const std::string wanted = ReplaceExtension(path, ext);
  if (std::optional<std::filesystem::path> found = FindPathIgnoringCase(wanted)) {
    return found->string();
  }
  return wanted;
}

// The first box replaces the zero start value instead of being merged with it; otherwise a layer
// near (139, 35) would get an extent reaching back to (0, 0).
void Grow(FRECT& box, const FRECT& b, bool& first) {
  if (first) {
    box = b;
    first = false;
    return;
  }
  box.xmin = std::min(box.xmin, b.xmin);
  box.ymin = std::min(box.ymin, b.ymin);
  box.xmax = std::max(box.xmax, b.xmax);
  box.ymax = std::max(box.ymax, b.ymax);
}

}  // namespace

// --- Files -------------------------------------------------------------------------------

ResultCode Shp::ReadMainHeader(const std::string& path) {
  std::vector<std::uint8_t> head;
  if (ResultCode rc = LoadFileHead(path, head, kShpHeaderBytes); rc != kResultSuccess) return rc;
  ShpHeader header;
  if (ResultCode rc = formats::shp::ReadHeader(head, header); rc != kResultSuccess) {
    // A short header is reported as truncation: with 60 bytes present, the message tells of 100
    // declared and 60 found. Other failures go back to the caller without a message from here.
    if (rc != kResultReadFailed) return rc;
    ShpReadReport report;
    report.truncated = true;
    report.fileBytes = head.size();
    report.declaredBytes = kShpHeaderBytes;
    return ReportReadFailure(path, rc, report);
  }
  // Extent and type are stored before the type is judged, so both are set even when it is refused;
  // the geometry kind changes only for a supported type. The box is taken as it stands, without
  // the widening done in LoadBytes.
  SetExtent(header.box);
  contents_.shapeType = header.shapeType;
  const int kind = ShpGeometryKindOf(header.shapeType);
  if (kind == 0) {
    ShowWarning(kUnsupportedType, path.c_str(), header.shapeType);
    return kResultReported;
  }
  SetGeometryKind(kind);
  return kResultSuccess;
}

ResultCode Shp::Load(const std::string& path, bool background) {
  FileBuffer shp;
  if (ResultCode rc = LoadFileBuffer(path, shp, kShpMaxFileBytes); rc != kResultSuccess) return rc;
  FileBuffer shx;
  LoadFileBuffer(CompanionPath(path, ".shx"), shx, kMaxShxBytes);  // emptied when unreadable
  ResultCode rc = LoadBytes(shp.Bytes(), shx.Bytes(), {}, false, path);
  if (rc != kResultSuccess) return rc;
  if (!background || GeometryKind() == kKindPoint) {
    const std::string dbfPath = CompanionPath(path, ".dbf");
    rc = table_.ReadDbf(dbfPath, contents_.recordCount);
    if (rc != kResultSuccess) {
      ShowFileError(rc, dbfPath);
      return kResultReported;
    }
  }
  ReadPrj(path);  // a missing or unknown projection leaves the coordinates as they are
  return kResultSuccess;
}

ResultCode Shp::LoadBytes(std::span<const std::uint8_t> shp, std::span<const std::uint8_t> shx,
                          std::span<const std::uint8_t> dbf, bool readTable,
                          const std::string& path) {
  // The old contents go first, so a failed read leaves an empty layer and not the previous file;
  // the new records are built in a local and moved in only on success.
  contents_ = ShpContents{};
  table_ = Dbase{};
  lastBadRecord_ = 0;
  ShpReadReport report;
  ShpContents read;
  const ResultCode rc = formats::shp::Read(shp, shx, read, report);
  if (report.unsupportedType) {
    ShpHeader header;
    formats::shp::ReadHeader(shp, header);
    ShowWarning(kUnsupportedType, path.c_str(), header.shapeType);
    return kResultReported;
  }
  if (rc != kResultSuccess) {
    lastBadRecord_ = report.badRecord;
    if (rc == kResultNoMemory) {
      ShowWarning("メモリの確保に失敗しました。");
      return kResultReported;
    }
    return ReportReadFailure(path, rc, report);
  }
  contents_ = std::move(read);
  // Shown once per file: a message per polygon could keep the user clicking for hours.
  if (report.ringCountMismatch != 0) {
    ShowWarning("makeRegion uid(%d) %d,%d\n", report.ringCountMismatch, report.mismatchNewRings,
                report.mismatchOldRings);
  }
  if (contents_.zeroPartCount > 0) {
    ShowWarning("パートの個数が 0 のPolyLineが %d 個ありました。", contents_.zeroPartCount);
  }
  SetGeometryKind(ShpGeometryKindOf(contents_.shapeType));

  if (readTable) {
    const ResultCode tableRc = table_.ReadDbf(dbf, contents_.recordCount);
    if (tableRc != kResultSuccess) {
      ShowFileError(tableRc, ReplaceExtension(path, ".dbf"));
      contents_ = ShpContents{};
      return kResultReported;
    }
  }

  // Only this copy is widened; contents_.box keeps the values of the file. A single point at x =
  // 139 gives an extent from 138.995 to 139.005.
  FRECT box = contents_.box;
  if (box.xmin == box.xmax) {
    ShowWarning("バウンディング・ボックスのX方向サイズが 0 になっています。");
    box.xmin -= kFlatBoxMargin;
    box.xmax += kFlatBoxMargin;
  }
  if (box.ymin == box.ymax) {
    ShowWarning("バウンディング・ボックスのY方向サイズが 0 になっています。");
    box.ymin -= kFlatBoxMargin;
    box.ymax += kFlatBoxMargin;
  }
  SetExtent(box);
  SetPathName(path);
  return kResultSuccess;
}

ResultCode Shp::ReadPrj(const std::string& path) {
  const std::string base = path.empty() ? PathName() : path;
  return ::ReadPrj(*this, CompanionPath(base, ".prj"));
}

int Shp::WritePrj(const std::string& path) const {
  const std::string base = path.empty() ? PathName() : path;
  return ::WritePrj(*this, ReplaceExtension(base, ".prj"));
}

ResultCode Shp::Save(const std::string& pathIn) {
  const std::string path = pathIn.empty() ? PathName() : pathIn;
  const int type = contents_.shapeType;
  // A type that differs from its plain form carries Z or M values, and the question names which of
  // them is lost; any answer but Yes ends the save with kResultReported. A type that is its own
  // plain form but not point, polyline or polygon is refused.
  const int plain = ShpPlainType(type);
  if (plain != type) {
    const bool z = type == kShpPointZ || type == kShpPolyLineZ || type == kShpPolygonZ;
    const char* question = z ? "Z値を保存しませんが実行しますか？" : "M値を保存しませんが実行しますか？";
    if (platform::Ui().AskYesNo(question) != platform::Answer::Yes) return kResultReported;
  } else if (type != kShpPoint && type != kShpPolyLine && type != kShpPolygon) {
    ShowWarning(kUnsupportedType, path.c_str(), type);
    return kResultReported;
  }

  std::string shp, shx, dbf, prj;
  // All texts are built before the files are written, so running out of memory or a failing table
  // here leaves the files on disk as they were.
  try {
    if (!formats::shp::Write(plain, Extent(), contents_, shp, shx)) return kResultWriteFailed;
    const std::vector<int> ids = CollectRecordIds();
    const ResultCode tableRc = table_.BuildDbf(ids, TodayForDbf(), dbf);
    if (tableRc != kResultSuccess) {
      ShowFileError(tableRc, ReplaceExtension(path, ".dbf"));
      return kResultReported;
    }
    if (CoordinateKind() == kCoordPlane && PlaneZone() >= 1 && PlaneZone() <= 19) {
      prj = MakePlanePrj(Datum(), PlaneZone());
    }
  } catch (const std::bad_alloc&) {
    return kResultNoMemory;
  }

  std::vector<ReplacedFile> files = {
      {ReplaceExtension(path, ".shx"), shx},
      {ReplaceExtension(path, ".dbf"), dbf},
  };
  if (!prj.empty()) files.push_back({ReplaceExtension(path, ".prj"), prj});
  files.push_back({path, shp});
  const ResultCode rc = WriteFilesReplacing(files);
  if (rc != kResultSuccess) return rc;
  contents_.shapeType = plain;
  return kResultSuccess;
}

// --- Records -----------------------------------------------------------------------------

std::vector<int> Shp::CollectRecordIds() const {
  // One id is listed per live object, so a record that was split into three lines appears three
  // times.
  std::vector<int> ids;
  switch (GeometryKind()) {
    case kKindPoint:
      for (std::size_t i = 1; i < contents_.points.size(); ++i) {
        if (contents_.points[i].state != kObjectDeleted) ids.push_back(contents_.points[i].id);
      }
      break;
    case kKindLine:
      for (std::size_t i = 1; i < contents_.parts.size(); ++i) {
        if (contents_.parts[i].state != kObjectDeleted) ids.push_back(contents_.parts[i].id);
      }
      break;
    case kKindPolygon:
      for (std::size_t i = 1; i < contents_.polygons.size(); ++i) {
        if (contents_.polygons[i].state != kObjectDeleted) ids.push_back(contents_.polygons[i].id);
      }
      break;
    default:
      break;
  }
  return ids;
}

int Shp::MaxVertexCount() const {
  // A polygon counts the sum of its rings: rings of 5 and 4 vertices give 9, though the longest
  // single list has 5. Deleted objects are included, so the result can exceed what the live ones
  // need.
  int most = 0;
  for (std::size_t i = 1; i < contents_.parts.size(); ++i) {
    most = std::max(most, contents_.parts[i].PointCount());
  }
  for (std::size_t i = 1; i < contents_.polygons.size(); ++i) {
    int sum = 0;
    for (std::int32_t r : contents_.polygons[i].rings) sum += contents_.parts[r].PointCount();
    most = std::max(most, sum);
  }
  return most;
}

int Shp::GetLineCount() const {
  // Vertex lists are counted, not records: a split polyline counts once for each part, and in a
  // polygon layer this is the number of rings.
  return static_cast<int>(std::count_if(contents_.parts.begin() + 1, contents_.parts.end(),
                                        [](const ShpPart& p) { return p.state != kObjectDeleted; }));
}

int Shp::GetPolygonCount() const {
  return static_cast<int>(std::count_if(contents_.polygons.begin() + 1, contents_.polygons.end(),
                                        [](const ShpPolygon& p) { return p.state != kObjectDeleted; }));
}

int Shp::GetPointCount() const {
  return static_cast<int>(std::count_if(contents_.points.begin() + 1, contents_.points.end(),
                                        [](const ShpPoint& p) { return p.state != kObjectDeleted; }));
}

void Shp::CalcExtent() {
  SetExtent(ObjectExtent());
  WidenFlatExtent();
}

FRECT Shp::ObjectExtent() const {
  FRECT box{};
  bool first = true;
  // The points are looked at only when there are no vertex lists. If no live object is found, the
  // box stays all zero.
  if (contents_.parts.size() > 1) {
    for (std::size_t i = 1; i < contents_.parts.size(); ++i) {
      if (contents_.parts[i].state != kObjectDeleted) Grow(box, contents_.parts[i].box, first);
    }
  } else {
    for (std::size_t i = 1; i < contents_.points.size(); ++i) {
      const ShpPoint& p = contents_.points[i];
      if (p.state != kObjectDeleted) Grow(box, FRECT{p.x, p.y, p.x, p.y}, first);
    }
  }
  return box;
}

void Shp::ComputePolygonExtents() {
  for (std::size_t i = 1; i < contents_.polygons.size(); ++i) {
    ShpPolygon& polygon = contents_.polygons[i];
    // Starting afresh for each polygon makes the first ring replace the old box; merged instead, a
    // box in metres would survive a conversion to degrees. A polygon without rings keeps the box
    // it had.
    bool first = true;
    for (std::int32_t r : polygon.rings) Grow(polygon.box, contents_.parts[r].box, first);
  }
}

// --- Coordinate conversions --------------------------------------------------------------

template <typename Convert>
void Shp::ConvertAll(Convert convert) {
  // Deleted objects are moved as well, so all coordinates stay in one system. Each part's box is
  // recomputed at once, because the extents are built from these boxes and not from the vertices.
  for (std::size_t i = 1; i < contents_.parts.size(); ++i) {
    ShpPart& part = contents_.parts[i];
    for (FPOINT& v : part.points) convert(v);
    part.ComputeExtent();
  }
  for (std::size_t i = 1; i < contents_.points.size(); ++i) {
    FPOINT p{contents_.points[i].x, contents_.points[i].y};
    convert(p);
    contents_.points[i].x = p.x;
    contents_.points[i].y = p.y;
  }
}

bool Shp::ProjectedToGeographic(const ProjBase& projection) {
  ConvertAll([&projection](FPOINT& p) {
    FPOINT lonLat;
    // The projection works in radians and the layer in degrees: a latitude of pi/4 from Inverse is
    // stored as 45.
    projection.Inverse(lonLat, p);
    p.x = lonLat.x * kRadToDeg;
    p.y = lonLat.y * kRadToDeg;
  });
  SetCoordinateKind(kCoordGeographic);
  SetUnit(kUnitDegree);
  ComputePolygonExtents();
  CalcExtent();
  return true;
}

bool Shp::GeographicToProjected(const ProjBase& projection, int coordinateKind) {
  ConvertAll([&projection](FPOINT& p) {
    FPOINT xy;
    projection.Forward(xy, FPOINT{p.x * kDegToRad, p.y * kDegToRad});
    p = xy;
  });
  SetCoordinateKind(coordinateKind);
  SetUnit(kUnitMetre);
  ComputePolygonExtents();
  CalcExtent();
  return true;
}

bool Shp::PlaneToGeographic() {
  if (CoordinateKind() != kCoordPlane || !EnsurePlaneZone()) return false;
  const std::optional<ProjGK> projection = PlaneProjection();
  if (!projection) return false;
  ProjectedToGeographic(*projection);
  // The objects' own extent: the layer's has already been widened when it was flat.
  const FRECT e = ObjectExtent();
  // The coordinates are already converted when this test fails. A file really in degrees and 0.1
  // high would have been read as 0.1 metre high, about 9e-7 degree, which is under the limit of
  // 1e-6. A single point, having no width, is turned away too.
  if (e.xmax - e.xmin < kFlatDegrees || e.ymax - e.ymin < kFlatDegrees) {
    ShowWarning("\"%s\" の読み込みを中止しました。\n\nこのファイルの座標形式は、平面直角座標系ではありません。\n\n経緯度座標系で開いてみて下さい。\n",
                PathName().c_str());
    return false;
  }
  return true;
}

bool Shp::GeographicToPlane() {
  // EnsurePlaneZone stands last so that it is called only for a layer whose kind and unit have
  // passed.
  if (CoordinateKind() != kCoordGeographic || Unit() != kUnitDegree || !EnsurePlaneZone()) {
    return false;
  }
  const std::optional<ProjGK> projection = PlaneProjection();
  if (!projection) return false;
  return GeographicToProjected(*projection, kCoordPlane);
}

bool Shp::UtmToGeographic() {
  // Zone 0 counts as no zone set; unlike the plane conversion, nothing here tries to obtain one.
  if (CoordinateKind() != kCoordUtm || UtmZone() == 0) return false;
  const std::optional<ProjGK> projection = UtmProjection();
  if (!projection) return false;
  return ProjectedToGeographic(*projection);
}

bool Shp::GeographicToUtm() {
  if (CoordinateKind() != kCoordGeographic || Unit() != kUnitDegree || UtmZone() == 0) return false;
  const std::optional<ProjGK> projection = UtmProjection();
  if (!projection) return false;
  return GeographicToProjected(*projection, kCoordUtm);
}

bool Shp::ToWebMercator() {
  if (CoordinateKind() != kCoordGeographic || Unit() != kUnitDegree) return false;
  // The range check has to precede the conversion, as Extent still holds degrees here.
  CheckMercatorRange(PathName(), Extent());
  ConvertAll([](FPOINT& p) { LonLatToMercator(p, p); });
  SetCoordinateKind(kCoordWebMercator);
  SetUnit(kUnitNone);
  ComputePolygonExtents();
  CalcExtent();
  return true;
}

bool Shp::WebMercatorToGeographic() {
  // Only the kind is tested, since ToWebMercator leaves the unit at kUnitNone.
  if (CoordinateKind() != kCoordWebMercator) return false;
  ConvertAll([](FPOINT& p) { MercatorToLonLat(p, p); });
  SetCoordinateKind(kCoordGeographic);
  SetUnit(kUnitDegree);
  ComputePolygonExtents();
  CalcExtent();
  return true;
}

bool Shp::ConvertTokyoDatum() {
  // Kind and unit are tested but not the datum, so the caller must know that the coordinates are
  // on the Tokyo datum; a second call would shift them again.
  if (CoordinateKind() != kCoordGeographic || Unit() != kUnitDegree) return false;
  SetTokyoConverted(true);
  GSConv converter;
  ConvertAll([&converter](FPOINT& p) { converter.Convert(p); });
  SetDatum(kDatumJgd2011);
  ComputePolygonExtents();
  CalcExtent();
  return true;
}

// --- Snapping ----------------------------------------------------------------------------

int Shp::SnapToSegment(const FPOINT& point, FPOINT& snapped, double& distanceSq) {
  return SnapToListSegment(point, 1, contents_.parts.size(), PartPoints(), snapped, distanceSq);
}

int Shp::SnapToVertex(const FPOINT& point, FPOINT& snapped, double& distanceSq, int skipObject,
                      int skipVertex) {
  return SnapToListVertex(point, 1, contents_.parts.size(), PartPoints(), snapped, distanceSq, skipObject,
                          skipVertex);
}

KivData::PointListOf Shp::PartPoints() const {
  // A null list stands for a part to be passed over. The function points into this layer's own
  // vectors, so it must not be kept beyond the layer or a change of its parts.
  return [this](std::size_t i) -> const std::vector<FPOINT>* {
    const ShpPart& part = contents_.parts[i];
    return part.state == kObjectDeleted || IsRectOutside(part.box) ? nullptr : &part.points;
  };
}

int Shp::FindNearestPoint(const FPOINT& point, FPOINT& position, double& distanceSq) {
  // The hit square is set before the loop tests points with ClipCode, and the returned limit is
  // compared with squared distances.
  const double tolerance = SetHitRect(point, kHitPixelsVertex);
  double best = tolerance;
  int found = -1;
  // Runs from the last point down to 1, and a point must be strictly nearer to win, so of points 3
  // and 7 at the same place 7 is returned. With element 0 alone, or no element, the body never
  // runs.
  for (std::size_t i = contents_.points.size(); i-- > 1;) {
    const ShpPoint& p = contents_.points[i];
    if (p.state == kObjectDeleted) continue;
    const FPOINT v{p.x, p.y};
    if (ClipCode(v) != 0) continue;
    const double d = SquaredDistance(point, v);
    if (d < best) {
      best = d;
      found = static_cast<int>(i);
      position = v;
    }
  }
  // Without a hit the result is -1, position is left untouched and distanceSq holds the limit.
  distanceSq = best;
  return found;
}
