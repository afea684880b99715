/*
 * Loads a DXF drawing, moves its coordinates in place from drawing units to metres, degrees and
 * Web Mercator, and answers hit tests on its polylines and points. The conversions form a chain:
 * each checks the coordinate kind or unit left by the one before, rewrites the records, then
 * updates that description and recomputes the extent. Because the records are overwritten, a step
 * cannot be undone, and running them out of order either returns false or works on the wrong
 * numbers. The hit tests read the same records, so their results are in the current coordinates.
 */
#include "layers/dxf/Dxf.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "common/CoordinateCodes.h"
#include "common/GSConv.h"
#include "common/GeoConstants.h"
#include "common/MappedFile.h"
#include "common/ProjGK.h"
#include "common/WebMercator.h"

namespace {

// The first box replaces the caller's zero box instead of joining it; otherwise a drawing far from
// the origin would have an extent stretching back to (0, 0). The caller keeps one flag across all
// its record loops, and a flag still true at the end means there was nothing to measure.
void Grow(FRECT& box, const FRECT& r, bool& first) {
  if (first) {
    box = r;
    first = false;
    return;
  }
  box.xmin = std::min(box.xmin, r.xmin);
  box.ymin = std::min(box.ymin, r.ymin);
  box.xmax = std::max(box.xmax, r.xmax);
  box.ymax = std::max(box.ymax, r.ymax);
}

FRECT PointBox(const FPOINT& p) { return FRECT{p.x, p.y, p.x, p.y}; }

// Circles and arcs keep a box whose half width is their radius through every conversion.
template <typename Round>
void RadiusFromBox(Round& r) {
  // Only the width counts, so the box must already be converted: one from 139.0 to 139.5 degrees
  // gives a radius of 0.25, whatever its height.
  r.radius = (r.box.xmax - r.box.xmin) / 2.0;
}

}  // namespace

ResultCode Dxf::Load(const std::string& path) {
  // Mapped rather than copied: reading a large drawing into fresh memory cost as much as
  // parsing it.
  MappedFile file;
  if (file.Open(path, MappedFile::Access::kSequential) != kResultSuccess) return kResultCannotOpen;
  if (file.Bytes().size() > kMaxFileBytes) return kResultNoMemory;  // larger than memory takes
  return LoadBytes(file.Bytes(), path);
}

ResultCode Dxf::LoadBytes(std::span<const std::uint8_t> bytes, const std::string& path) {
  // The records go straight into the layer, and on failure the path and extent are left unset.
  const ResultCode rc = formats::dxf::Read(bytes, contents_);
  if (rc != kResultSuccess) return rc;
  SetPathName(path);
  CalcExtent();
  return kResultSuccess;
}

bool Dxf::ConvertFromPlane(int unitCode, bool tokyo, int zone) {
  SetDatum(tokyo ? kDatumTokyo : kDatumJgd2011);
  SetCoordinateKind(kCoordPlane);
  SetPlaneZone(zone);
  SetUnit(unitCode);
  // Kept before scaling, which overwrites the coordinate unit with metres.
  SetSourceUnit(unitCode);
  ScaleToMetres();  // nothing for metres
  if (!PlaneToGeographic()) return false;
  return !tokyo || ConvertTokyoDatum();
}

int Dxf::MaxPointCount() const {
  int most = 0;
  for (const DxfPolyline& p : contents_.polylines) most = std::max(most, p.PointCount());
  return most;
}

void Dxf::CalcExtent() {
  FRECT box{};
  bool first = true;
  // A polyline without points has no box of its own: it would pull the extent to (0, 0).
  for (const DxfPolyline& p : contents_.polylines) {
    if (!p.points.empty()) Grow(box, p.box, first);
  }
  for (const DxfText& t : contents_.texts) Grow(box, PointBox(t.position), first);
  for (const FPOINT& p : contents_.points) Grow(box, PointBox(p), first);
  for (const DxfCircle& c : contents_.circles) Grow(box, c.box, first);
  for (const DxfArc& a : contents_.arcs) Grow(box, a.box, first);
  if (!first) SetExtent(box);
  // A single text gives a box of no width or height, which is why this follows the union.
  WidenFlatExtent();
}

bool Dxf::ScaleToMetres() {
  double divisor = 0.0;
  if (Unit() == kUnitCentimetre) divisor = 100.0;
  if (Unit() == kUnitMillimetre) divisor = 1000.0;
  if (divisor == 0.0) return false;
  auto scale = [divisor](FPOINT& p) {
    p.x /= divisor;
    p.y /= divisor;
  };
  for (DxfPolyline& p : contents_.polylines) {
    for (FPOINT& v : p.points) scale(v);
    p.ComputeExtent();
  }
  for (DxfText& t : contents_.texts) {
    scale(t.position);
    t.height /= divisor;
    // Keeps the height in metres, since the later conversions change only the other height. A text
    // 2500 mm high becomes 2.5 here, and the import makes 250 hundredths of a metre of it.
    t.metricHeight = t.height;
  }
  for (FPOINT& p : contents_.points) scale(p);
  for (DxfCircle& c : contents_.circles) {
    scale(c.centre);
    c.radius /= divisor;
    c.ComputeExtent();
  }
  for (DxfArc& a : contents_.arcs) {
    scale(a.centre);
    a.radius /= divisor;
    a.ComputeExtent();
  }
  // With the unit now metres, a second call returns false instead of dividing again.
  SetUnit(kUnitMetre);
  CalcExtent();
  return true;
}

bool Dxf::PlaneToGeographic() {
  // Coordinates must already be in metres, as the unit is not checked here. Both early returns
  // come before any record is touched.
  if (CoordinateKind() != kCoordPlane || !EnsurePlaneZone()) return false;
  const std::optional<ProjGK> projection = PlaneProjection();
  if (!projection) return false;
  auto inverse = [&projection](FPOINT& p) {
    FPOINT lonLat;
    projection->Inverse(lonLat, p);
    p = FPOINT{lonLat.x * kRadToDeg, lonLat.y * kRadToDeg};
  };
  for (DxfPolyline& p : contents_.polylines) {
    for (FPOINT& v : p.points) inverse(v);
    p.ComputeExtent();
  }
  for (FPOINT& p : contents_.points) inverse(p);
  for (DxfText& t : contents_.texts) {
    // The eastern end must be taken while the position is still in plane coordinates; after the
    // next line, height and position would be in different units.
    FPOINT east{t.position.x + t.height, t.position.y};
    inverse(t.position);
    inverse(east);
    t.height = std::fabs(east.x - t.position.x);
  }
  auto round = [&inverse](auto& r) {
    inverse(r.centre);
    // The box is converted from its corners rather than rebuilt from the radius, which is still in
    // metres at this point.
    FPOINT low{r.box.xmin, r.box.ymin};
    FPOINT high{r.box.xmax, r.box.ymax};
    inverse(low);
    inverse(high);
    r.box = FRECT{low.x, low.y, high.x, high.y};
    RadiusFromBox(r);
  };
  for (DxfCircle& c : contents_.circles) round(c);
  for (DxfArc& a : contents_.arcs) round(a);
  SetCoordinateKind(kCoordGeographic);
  SetUnit(kUnitDegree);
  CalcExtent();
  return true;
}

bool Dxf::ConvertTokyoDatum() {
  // The datum itself is not tested, so the caller decides whether the shift applies;
  // ConvertFromPlane asks for it only for Tokyo drawings.
  if (CoordinateKind() != kCoordGeographic || Unit() != kUnitDegree) return false;
  SetTokyoConverted(true);
  GSConv converter;
  for (DxfPolyline& p : contents_.polylines) {
    for (FPOINT& v : p.points) converter.Convert(v);
    p.ComputeExtent();
  }
  for (FPOINT& p : contents_.points) converter.Convert(p);
  // The text height is a longitude span, not a position, and is left unchanged by the shift.
  for (DxfText& t : contents_.texts) converter.Convert(t.position);
  auto round = [&converter](auto& r) {
    converter.Convert(r.centre);
    converter.ConvertRect(r.box);
    RadiusFromBox(r);
  };
  for (DxfCircle& c : contents_.circles) round(c);
  for (DxfArc& a : contents_.arcs) round(a);
  SetDatum(kDatumJgd2011);
  CalcExtent();
  return true;
}

bool Dxf::ToWebMercator() {
  if (CoordinateKind() != kCoordGeographic || Unit() != kUnitDegree) return false;
  // Must run before the loops, while the extent is still in degrees.
  CheckMercatorRange(PathName(), Extent());
  for (DxfPolyline& p : contents_.polylines) {
    LonLatArrayToMercator(p.points.data(), static_cast<std::ptrdiff_t>(p.points.size()));
    p.ComputeExtent();
  }
  for (FPOINT& p : contents_.points) LonLatToMercator(p, p);
  for (DxfText& t : contents_.texts) {
    LonLatToMercator(t.position, t.position);
    // Mercator x is proportional to longitude and zero at longitude zero, so a span converts just
    // as a coordinate does.
    t.height = LonToMercatorX(t.height);
  }
  auto round = [](auto& r) {
    LonLatToMercator(r.centre, r.centre);
    FRECT box;
    LonLatRectToMercator(r.box, box);
    r.box = box;
    RadiusFromBox(r);
  };
  for (DxfCircle& c : contents_.circles) round(c);
  for (DxfArc& a : contents_.arcs) round(a);
  SetCoordinateKind(kCoordWebMercator);
  SetUnit(kUnitNone);
  CalcExtent();
  return true;
}

int Dxf::SnapToSegment(const FPOINT& point, FPOINT& snapped, double& distanceSq) {
  return SnapToListSegment(point, 0, contents_.polylines.size(), PolylinePoints(), snapped, distanceSq);
}

int Dxf::SnapToVertex(const FPOINT& point, FPOINT& snapped, double& distanceSq, int skipObject,
                      int skipVertex) {
  return SnapToListVertex(point, 0, contents_.polylines.size(), PolylinePoints(), snapped, distanceSq, skipObject,
                          skipVertex);
}

KivData::PointListOf Dxf::PolylinePoints() const {
  return [this](std::size_t i) -> const std::vector<FPOINT>* {
    const DxfPolyline& p = contents_.polylines[i];
    // A null list makes the search pass over this polyline without renumbering the others, so the
    // index found still fits the record list.
    return p.points.empty() || IsRectOutside(p.box) ? nullptr : &p.points;
  };
}

int Dxf::FindNearestPoint(const FPOINT& point, FPOINT& position, double& distanceSq) {
  const double tolerance = SetHitRect(point, kHitPixelsVertex);
  // Starting from the tolerance, compared here with squared distances, makes one test serve both
  // limit and minimum. A point exactly at the limit is not taken, and of two equally near points
  // the lower index wins.
  double best = tolerance;
  int found = -1;
  for (std::size_t i = 0; i < contents_.points.size(); ++i) {
    const FPOINT& v = contents_.points[i];
    if (ClipCode(v) != 0) continue;
    const double d = SquaredDistance(point, v);
    if (d < best) {
      best = d;
      found = static_cast<int>(i);
      position = v;
    }
  }
  // Without a hit this is the tolerance, and position keeps the caller's value.
  distanceSq = best;
  return found;
}
