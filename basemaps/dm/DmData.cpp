/*
 * Turns the records of one DM file into drawable data: formats::dm::Read fills the store, then
 * extents, drawing classes and ground sizes are derived from it. Coordinates start as metres of a
 * plane zone and can move on in a fixed order, to degrees, from the Tokyo datum to JGD2011, and to
 * Web Mercator; each step checks that the data is in the state it needs. A conversion changes the
 * points in place, so line boxes and the total extent are computed again after each one.
 */
#include "basemaps/dm/DmData.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>

#include "common/CoordinateCodes.h"
#include "common/GSConv.h"
#include "common/GeoConstants.h"
#include "common/MappedFile.h"
#include "common/Messages.h"
#include "common/PathUtil.h"
#include "common/PointArray.h"
#include "common/ProjGK.h"
#include "common/SheetCorners.h"
#include "common/WebMercator.h"

namespace {

// Text sizes are tenths of a millimetre on the map; level / 10000 turns them into metres.
constexpr double kTenthMmPerMetreAtLevel = 10000.0;

// A code's position in a list, or the list's length when it is not there.
int PositionIn(std::initializer_list<int> codes, int code) {
  // With the codes {3001, 3002, 3003, 3004}, 3003 gives 2 and an unlisted 3010 gives 4, so
  // unlisted codes share one extra class after the listed ones.
  int i = 0;
  for (int c : codes) {
    if (c == code) return i;
    ++i;
  }
  return i;
}

bool InRange(int code, int low, int high) { return code >= low && code <= high; }

struct SymbolRow {
  int code;
  int mark;
};

// Point-mark codes of the point classification codes that have a symbol; 8199 names the
// annotation symbol row (9) instead.
constexpr SymbolRow kSymbols[] = {
    {2421, 1111}, {3503, 1064}, {3504, 1065}, {3507, 1066}, {3509, 1073}, {3510, 1067}, {3514, 1071},
    {3515, 1072}, {3516, 1069}, {3521, 1081}, {3522, 1082}, {3523, 1207}, {3524, 1075}, {3525, 1201},
    {3526, 1202}, {3527, 1079}, {3528, 1080}, {3529, 3621}, {3530, 1199}, {3531, 1070}, {3532, 1078},
    {3534, 1203}, {3539, 1204}, {3545, 1206}, {3548, 1123}, {3549, 1124}, {3559, 2813}, {3560, 4064},
    {4201, 1121}, {4202, 1085}, {4203, 1209}, {4225, 1088}, {4228, 1208}, {4234, 1086}, {4235, 1084},
    {4236, 1087}, {4239, 1198}, {4241, 1089}, {6212, 3131}, {6215, 1121}, {6221, 1126}, {6222, 1125},
    {6225, 1129}, {6226, 1130}, {6233, 1127}, {6311, 1106}, {6313, 1107}, {6317, 1108}, {6318, 1109},
    {6319, 1110}, {6321, 1111}, {6331, 1112}, {6332, 1113}, {6333, 1114}, {6334, 1118}, {6335, 1116},
    {6336, 1117}, {6337, 1115}, {8199, 9},
};

void Grow(FRECT& box, const FRECT& r, bool& first) {
  // The first box is copied rather than merged, because merging with the all-zero start value
  // would pull the extent to the origin.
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

FRECT PointBox(double x, double y) { return FRECT{x, y, x, y}; }

}  // namespace

DmData::DmData() {
  SetCoordinateKind(kCoordPlane);
  SetUnit(kUnitMetre);
}

int DmData::DmLineClass(int group, int code) {
  // group is the slot index below kDmGroupCount, not the hundreds number; the table translates it,
  // and the index is used unchecked.
  switch (kDmGroupHundreds[static_cast<std::size_t>(group)]) {
    case 11: return PositionIn({1101, 1102, 1103, 1104, 1106}, code);
    case 21: return PositionIn({2101, 2102, 2103, 2106, 2107, 2109}, code);
    case 30: return PositionIn({3001, 3002, 3003, 3004}, code);
    case 51: return PositionIn({5101, 5102, 5103, 5104, 5105, 5106, 5107}, code);
    case 71: return PositionIn({7101, 7102, 7103, 7104, 7105, 7106, 7107, 7108}, code);
    case 73: return PositionIn({7301, 7302, 7303, 7304, 7305, 7306, 7307, 7308, 7309, 7311, 7312}, code);
    case 22:
      if (code == 2213) return 0;
      if (code == 2222) return 1;
      if (code == 2226) return 2;
      // The class need not follow the code's position: 2231 to 2233 share class 3, and the rest of
      // the group, such as 2214, falls into 4.
      return InRange(code, 2231, 2233) ? 3 : 4;
    case 23:
      if (code == 2301 || code == 2302) return 0;
      if (code == 2303) return 1;
      if (code == 2304 || code == 2305) return 2;
      if (code == 2306) return 3;
      if (code == 2309) return 4;
      return InRange(code, 2311, 2315) ? 5 : 6;
    case 61:
      // 6110 gives 0 and 6135 gives 1, while 6125 lies between the two ranges and gives 2.
      if (InRange(code, 6101, 6123)) return 0;
      return InRange(code, 6130, 6142) ? 1 : 2;
    // -1 marks a line without a class; in this group only 8199 has one.
    case 81: return code == 8199 ? 0 : -1;
    case 35: return -1;
    default: return 0;
  }
}

int DmData::DmTextClass(int group, int code) {
  switch (kDmGroupHundreds[static_cast<std::size_t>(group)]) {
    // Contour texts split in two: those of 7101 and 7105 are class 0, those of every other code
    // class 1.
    case 71: return code == 7101 || code == 7105 ? 0 : 1;
    case 73: return code == 7311 || code == 7312 ? 0 : 1;
    case 81:
      if (InRange(code, 8110, 8112)) return 0;
      if (InRange(code, 8113, 8119)) return 1;
      if (InRange(code, 8121, 8126)) return 2;
      if (InRange(code, 8131, 8134)) return 3;
      if (InRange(code, 8140, 8142)) return 4;
      if (InRange(code, 8151, 8153)) return 5;
      if (InRange(code, 8161, 8163)) return 6;
      if (code == 8171) return 7;
      return 8;
    // Groups without text classes give -1, which differs from the last class 8 above, the one for
    // unlisted annotation codes.
    default: return -1;
  }
}

int DmData::DmContourClass(int code) { return PositionIn({7101, 7102, 7103, 7104, 7105, 7106, 7107, 7108}, code); }

int DmData::DmControlPointClass(int code) {
  return PositionIn({7301, 7302, 7303, 7304, 7305, 7306, 7307, 7308, 7309, 7311, 7312}, code);
}

int DmData::DmPointSymbol(int code) {
  // A plain search through the table; 0 means that the code has no symbol.
  for (const SymbolRow& row : kSymbols) {
    if (row.code == code) return row.mark;
  }
  return 0;
}

ResultCode DmData::LoadDmFile(const std::string& path, int zone, bool zoneFromName, bool tokyoDatum, bool convert) {
  if (GetFileTitlePart(path).empty()) return kResultCannotOpen;
  MappedFile file;
  if (file.Open(path, MappedFile::Access::kSequential) != kResultSuccess) return kResultCannotOpen;
  // Checked before parsing, so an oversized file is turned away without building a store.
  if (file.Bytes().size() > kMaxFileBytes) return kResultNoMemory;
  return LoadDmBytes(file.Bytes(), path, zone, zoneFromName, tokyoDatum, convert);
}

ResultCode DmData::LoadDmBytes(std::span<const std::uint8_t> bytes, const std::string& path, int zone,
                               bool zoneFromName, bool tokyoDatum, bool convert) {
  tokyo_ = tokyoDatum;
  convert_ = convert;
  // The store is emptied before reading and again on failure, so neither old data nor a partly
  // read file remains.
  store_ = DmStore{};
  const ResultCode rc = formats::dm::Read(bytes, GetFileTitlePart(path), store_);
  if (rc != kResultSuccess) {
    store_ = DmStore{};
    return rc;
  }
  SetPathName(path);
  if (store_.datum != 0) SetDatum(store_.datum);
  // The order is needed: CalcExtent merges the boxes that UpdateLineExtents has just stored in the
  // lines and contours.
  UpdateLineExtents();
  CalcExtent();
  SetClasses();
  int chosen = zone;
  if (zoneFromName) {
    const int fromName = ParseZoneNumber(GetFileTitlePart(path));
    // Only zones 1 to 19 are taken from the name; with any other result the caller's zone stands.
    if (fromName >= 1 && fromName <= 19) chosen = fromName;
  }
  SetDatum(tokyoDatum ? kDatumTokyo : kDatumJgd2011);
  SetCoordinateKind(kCoordPlane);
  SetUnit(kUnitMetre);
  SetPlaneZone(chosen);
  // The ground sizes, in metres of the zone; the conversions below carry them along, so
  // that texts drawn as recorded keep their size in every coordinate system.
  if (store_.level != 0) {
    // Without a level there is no scale to turn map sizes into ground sizes, so they are left as
    // they are.
    const double level = store_.level;
    for (auto& list : store_.texts) {
      // A size of 25 is 2.5 mm on the map; at level 2500 that is 25 * 2500 / 10000 = 6.25 m on the
      // ground.
      for (DmText& t : list) t.groundSize = t.size * level / kTenthMmPerMetreAtLevel;
    }
    // The same conversion by another route: a code of 20 is 2.0 mm, and at level 2500 gives 2.5 *
    // 2.0 = 5 m.
    for (std::size_t i = 0; i < sizes_.size(); ++i) sizes_[i] = level / 1000.0 * (kDmSizeCodes[i] / 10.0);
  }
  if (convert) {
    // Without a zone the metres cannot become degrees: the file is not opened rather than
    // laid into the degree map in metres.
    if (!PlaneToGeographic()) {
      ShowWarning("\"%s\" の読み込みを中止しました。", path.c_str());
      // A result of its own, because the message has just been shown here.
      return kResultReported;
    }
    // Comes after PlaneToGeographic because the datum change works only on degrees.
    if (tokyoDatum) ConvertTokyoDatum();
  }
  return kResultSuccess;
}

void DmData::SetClasses() {
  for (int g = 0; g < kDmGroupCount; ++g) {
    const std::size_t gi = static_cast<std::size_t>(g);
    // Classes depend on codes alone, not on coordinates, so they are set once at loading and stay
    // valid through all conversions.
    for (DmLine& l : store_.lines[gi]) l.drawClass = DmLineClass(g, l.code);
    for (DmText& t : store_.texts[gi]) t.drawClass = DmTextClass(g, t.code);
    for (DmPoint& p : store_.points[gi]) p.symbol = DmPointSymbol(p.code);
  }
  for (DmContour& c : store_.contours) c.drawClass = DmContourClass(c.code);
  for (DmControlPoint& c : store_.controlPoints) c.drawClass = DmControlPointClass(c.code);
}

void DmData::UpdateLineExtents() {
  // The highest point count over lines and contours together, counted anew on each call.
  longestLine_ = 0;
  for (auto& list : store_.lines) {
    for (DmLine& l : list) {
      l.extent = BoundsOf(l.points);
      longestLine_ = std::max(longestLine_, l.PointCount());
    }
  }
  for (DmContour& c : store_.contours) {
    c.extent = BoundsOf(c.points);
    longestLine_ = std::max(longestLine_, c.PointCount());
  }
}

bool DmData::HasGroupData(int g) const {
  if (g < 0 || g >= kDmGroupCount) return false;
  const bool lines = LineCount(g) > 0;
  const bool points = PointCountOf(g) > 0;
  const bool texts = TextCountOf(g) > 0;
  // The group decides which kinds of data count: a group not listed here is judged by its lines
  // alone, so one holding nothing but texts answers false.
  switch (kDmGroupHundreds[static_cast<std::size_t>(g)]) {
    case 24: case 42: case 62: case 63: case 72: return lines || points;
    case 35: return points;
    case 71: return ContourCount() > 0 || texts;
    case 73: return ControlPointCount() > 0 || texts;
    case 81: return points || texts;
    default: return lines;
  }
}

void DmData::CalcExtent() {
  FRECT box{};
  bool first = true;
  // Slot 0 of every list is empty; lines without points have no box of their own.
  for (const auto& list : store_.lines) {
    for (std::size_t i = 1; i < list.size(); ++i) {
      if (!list[i].points.empty()) Grow(box, list[i].extent, first);
    }
  }
  for (std::size_t i = 1; i < store_.contours.size(); ++i) {
    if (!store_.contours[i].points.empty()) Grow(box, store_.contours[i].extent, first);
  }
  for (const auto& list : store_.points) {
    for (std::size_t i = 1; i < list.size(); ++i) Grow(box, PointBox(list[i].x, list[i].y), first);
  }
  for (std::size_t i = 1; i < store_.controlPoints.size(); ++i) {
    Grow(box, PointBox(store_.controlPoints[i].x, store_.controlPoints[i].y), first);
  }
  for (const auto& list : store_.texts) {
    for (std::size_t i = 1; i < list.size(); ++i) Grow(box, PointBox(list[i].x, list[i].y), first);
  }
  // With nothing to measure, the extent is not overwritten by the all-zero box.
  if (!first) SetExtent(box);
  // A file with a single point, or points on one horizontal or vertical line, has a box without
  // width or height.
  WidenFlatExtent();
}

template <typename F>
void DmData::ForEachPoint(F&& f) {
  // Unlike CalcExtent, this runs over slot 0 as well. For texts it moves only the position; the
  // ground sizes have to be converted separately.
  for (auto& list : store_.lines) {
    for (DmLine& l : list) {
      for (FPOINT& p : l.points) f(p);
    }
  }
  for (DmContour& c : store_.contours) {
    for (FPOINT& p : c.points) f(p);
  }
  // Points, control points and texts hold x and y as two numbers, so they pass through a temporary
  // FPOINT and are written back.
  auto moveXY = [&f](double& x, double& y) {
    FPOINT p{x, y};
    f(p);
    x = p.x;
    y = p.y;
  };
  for (auto& list : store_.points) {
    for (DmPoint& p : list) moveXY(p.x, p.y);
  }
  for (DmControlPoint& c : store_.controlPoints) moveXY(c.x, c.y);
  for (auto& list : store_.texts) {
    for (DmText& t : list) moveXY(t.x, t.y);
  }
}

void DmData::ConvertSizes(const std::function<FPOINT(const FPOINT&)>& project) {
  auto span = [&project](double x, double y, double size) {
    // A size has no position of its own, so it is measured as a stretch along x from a given
    // place: both ends are projected and the distance between their x values is the new size.
    const FPOINT a = project(FPOINT{x, y});
    const FPOINT b = project(FPOINT{x + size, y});
    return std::fabs(b.x - a.x);
  };
  for (auto& list : store_.texts) {
    for (DmText& t : list) t.groundSize = span(t.x, t.y, t.groundSize);
  }
  // sizes_ belongs to no single text, so the centre of the file's extent serves as the place to
  // measure at.
  const FRECT& e = Extent();
  const double cx = (e.xmin + e.xmax) / 2;
  const double cy = (e.ymin + e.ymax) / 2;
  for (double& s : sizes_) s = span(cx, cy, s);
}

bool DmData::PlaneToGeographic() {
  if (CoordinateKind() != kCoordPlane || !EnsurePlaneZone()) return false;
  const std::optional<ProjGK> projection = PlaneProjection();
  if (!projection) return false;
  auto inverse = [&projection](const FPOINT& p) {
    FPOINT lonLat;
    projection->Inverse(lonLat, p);
    return FPOINT{lonLat.x * kRadToDeg, lonLat.y * kRadToDeg};
  };
  // Must run before the points change, since it projects the text positions and the extent while
  // they are still in metres.
  ConvertSizes(inverse);
  ForEachPoint([&inverse](FPOINT& p) { p = inverse(p); });
  SetCoordinateKind(kCoordGeographic);
  SetUnit(kUnitDegree);
  UpdateLineExtents();
  CalcExtent();
  return true;
}

bool DmData::ConvertTokyoDatum() {
  // A file still in metres, or already in Web Mercator, is refused and left unchanged.
  if (CoordinateKind() != kCoordGeographic || Unit() != kUnitDegree) return false;
  SetTokyoConverted(true);
  GSConv converter;
  // Only positions are shifted; the ground sizes in degrees are kept as PlaneToGeographic left
  // them.
  ForEachPoint([&converter](FPOINT& p) { converter.Convert(p); });
  SetDatum(kDatumJgd2011);
  UpdateLineExtents();
  CalcExtent();
  return true;
}

bool DmData::ToWebMercator() {
  if (CoordinateKind() != kCoordGeographic || Unit() != kUnitDegree) return false;
  // Runs while the extent is still in degrees; after the conversion it would be given Mercator
  // values.
  CheckMercatorRange(PathName(), Extent());
  for (auto& list : store_.texts) {
    // Web Mercator x is proportional to longitude, so a width in degrees converts exactly as a
    // longitude does, wherever the text stands; ConvertSizes is not needed here.
    for (DmText& t : list) t.groundSize = LonToMercatorX(t.groundSize);
  }
  for (double& s : sizes_) s = LonToMercatorX(s);
  ForEachPoint([](FPOINT& p) { LonLatToMercator(p, p); });
  SetCoordinateKind(kCoordWebMercator);
  SetUnit(kUnitNone);
  UpdateLineExtents();
  CalcExtent();
  return true;
}
