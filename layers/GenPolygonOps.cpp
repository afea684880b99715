// The polygon operations of the user layer: splitting polygons along a drawn line, merging
// the selected polygons into the outlines of their union, combining them into regions,
// cutting holes, and releasing holes and regions.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "common/ArcTopology.h"
#include "common/Messages.h"
#include "common/PlaneGeometry.h"
#include "common/PointArray.h"
#include "layers/Gen.h"
#include "layers/GenUndo.h"

namespace {

constexpr const char* kSplitGroup = "ポリゴン分割";
constexpr const char* kMergeGroup = "面の結合";
constexpr const char* kRegionGroup = "面のリージョン化";
constexpr const char* kHoleGroup = "面の中抜き";
constexpr const char* kReleaseGroup = "面の中抜け・リージョン解除";

constexpr const char* kReleaseFirst = "中抜け・リージョンを解除してから実行して下さい。";
constexpr const char* kSplitInTwo = "２分割になるように線を引いて下さい。";
constexpr const char* kRegionCheck = "リージョン化のための交差チェック中";
constexpr const char* kHoleCheck = "中抜きのための交差チェック中";

bool BoxesOverlap(const FRECT& a, const FRECT& b) {
  return a.xmin <= b.xmax && b.xmin <= a.xmax && a.ymin <= b.ymax && b.ymin <= a.ymax;
}

}  // namespace

// --- Shared pieces ---------------------------------------------------------------------------

int Gen::GatherPolygonLines(const std::vector<int>& polygons, std::vector<int>& lines) const {
  lines.clear();
  for (int p : polygons) {
    if (p < 1 || p > polygonCount_) continue;
    for (std::int32_t line : polygons_[static_cast<std::size_t>(p)].lines) {
      if (line >= 1 && line <= lineCount_) lines.push_back(line);
    }
  }
  return static_cast<int>(lines.size());
}

int Gen::LargestPolygon(const std::vector<int>& polygons) const {
  if (polygons.size() == 1) return polygons.front();
  double largest = -1.0;
  int chosen = 0;
  for (int p : polygons) {
    const double area = GetPolygonPlanarArea(p);
    if (area > largest) {
      largest = area;
      chosen = p;
    }
  }
  return chosen;
}

int Gen::CombinePolygons(const std::vector<int>& polygons) {
  if (polygons.empty()) return 0;
  std::vector<int> lines;
  GatherPolygonLines(polygons, lines);
  // None measurable: the first listed one keeps the rings.
  int kept = LargestPolygon(polygons);
  if (kept == 0) kept = polygons.front();
  GenUndo& undo = Undo();
  for (int p : polygons) {
    undo.SnapshotPolygon(p);
    GenPolygon& polygon = polygons_[static_cast<std::size_t>(p)];
    polygon.lines.clear();
    polygon.ringsPerRegion.clear();
    polygon.state = kStateDeleted;
    if (p == kept) continue;
    if (GENATR* record = GetAttributes(p)) {
      undo.SnapshotAttributes(p);
      record->state = kStateDeleted;
    }
  }
  GenPolygon& polygon = polygons_[static_cast<std::size_t>(kept)];
  polygon.state = kStateNormal;
  polygon.lines.assign(lines.begin(), lines.end());
  MakeRegion(kept);
  UpdatePolygonExtent(kept);
  MakePolygonLabelPoint(kept);
  UpdatePolygonMeasures(kept);
  undo.AddMarker(kUndoPolygonCreated, kept);
  return kept;
}

// --- Split -----------------------------------------------------------------------------------

bool Gen::SplitPolygonsByLine(int n, const FPOINT* points, std::vector<FRECT>& rects,
                              std::vector<FPOINT>& crossings, std::vector<int>& split) {
  if (n < 2 || points == nullptr || GeometryKind() != kKindPolygon) return false;
  GenLine drawn;
  drawn.points.assign(points, points + n);
  drawn.RenewExtent();
  rects.push_back(drawn.extent);

  // The polygons the line crosses exactly twice, each with its two contacts and its cut.
  struct Candidate {
    int polygon;
    FPOINT contacts[2];
  };
  const int existing = polygonCount_;
  auto candidate = [&](int p, Candidate& c, std::vector<FPOINT>& cut, bool check) -> int {
    const GenPolygon& polygon = polygons_[static_cast<std::size_t>(p)];
    if (polygon.state == kStateDeleted || polygon.lines.empty() ||
        !BoxesOverlap(polygon.extent, drawn.extent)) {
      return 0;
    }
    const GenLine* ring = BoundaryLine(polygon, 0);
    if (ring == nullptr) return 0;
    std::vector<FPOINT> contacts;
    const int count = IntersectPolylines(drawn.VertexCount(), drawn.points.data(), ring->VertexCount(),
                                         ring->points.data(), contacts, kIntersectAll);
    if (check && count >= 2 && polygon.LineCount() > 1) {
      ShowWarning("%s", kReleaseFirst);
      return -1;
    }
    if (check && count > 2) {
      ShowWarning("%s", kSplitInTwo);
      return -1;
    }
    if (count != 2) return 0;
    c.polygon = p;
    c.contacts[0] = contacts[0];
    c.contacts[1] = contacts[1];
    return makeSplitPolArc(drawn, c.contacts, polygon.lines.front(), cut) ? 1 : 0;
  };

  int counted = 0;
  std::vector<FPOINT> cut;
  for (int p = 1; p <= existing; ++p) {
    Candidate c{};
    const int found = candidate(p, c, cut, true);
    if (found < 0) return false;
    if (found == 0) continue;
    FindSelfCrossings(static_cast<int>(cut.size()), cut.data(), crossings, kSelfCrossingsOfCut);
    if (!crossings.empty()) return false;
    ++counted;
  }
  if (counted == 0) return false;

  GenUndo& undo = Undo();
  undo.BeginGroup(kSplitGroup, true);
  std::vector<FPOINT> newVertices;
  for (int p = 1; p <= existing; ++p) {
    Candidate c{};
    if (candidate(p, c, cut, false) != 1) continue;
    const FRECT box = polygons_[static_cast<std::size_t>(p)].extent;
    if (!splitPolExec(p, cut, c.contacts)) continue;
    split.push_back(p);
    rects.push_back(box);
    newVertices.push_back(c.contacts[0]);
    newVertices.push_back(c.contacts[1]);
  }

  // Neighbours along the cut boundary take its new vertices, so that their rings stay in
  // step with the split ones.
  for (int p = 1; p <= existing; ++p) {
    GenPolygon& polygon = polygons_[static_cast<std::size_t>(p)];
    if (polygon.state == kStateDeleted || polygon.lines.empty() ||
        !BoxesOverlap(polygon.extent, drawn.extent)) {
      continue;
    }
    const int line = polygon.lines.front();
    if (line < 1 || line > lineCount_) continue;
    bool changed = false;
    for (const FPOINT& v : newVertices) {
      int index = 0;
      if (LocateOnLine(v, line, index) != kOnSegment) continue;
      if (!changed) undo.SnapshotLine(line);
      changed = true;
      std::vector<FPOINT>& ring = lines_[static_cast<std::size_t>(line)].points;
      ring.insert(ring.begin() + index + 1, v);
    }
    if (!changed) continue;
    lines_[static_cast<std::size_t>(line)].RenewExtent();
    undo.AddMarker(kUndoLineCreated, line);
    undo.SnapshotPolygon(p);
    UpdatePolygonExtent(p);
    MakePolygonLabelPoint(p);
    undo.AddMarker(kUndoPolygonCreated, p);
  }
  BuildNodes();
  return true;
}

// --- Merge -----------------------------------------------------------------------------------

bool Gen::MergeSelectedPolygons(std::vector<FRECT>& rects, std::vector<int>& merged,
                                std::vector<int>& created) {
  std::vector<int> selected;
  GetSelectedIndices(selected);
  if (selected.size() < 2) return false;
  for (int p : selected) {
    if (polygons_[static_cast<std::size_t>(p)].LineCount() > 1) {
      ShowWarning("%s", kReleaseFirst);
      return false;
    }
  }

  ArcTopology topology;
  if (!topology.Init(static_cast<int>(selected.size()) + 1)) return false;
  for (int p : selected) {
    const GenLine* ring = BoundaryLine(polygons_[static_cast<std::size_t>(p)], 0);
    if (ring == nullptr) continue;
    topology.AddArc(polygons_[static_cast<std::size_t>(p)].id, ring->VertexCount(), ring->points.data());
  }
  const int faces = topology.MergeFaces();
  if (faces == 0) return false;

  GenUndo& undo = Undo();
  std::int64_t need = 0;
  for (int p : selected) {
    need += undo.SnapshotSize(kUndoPolygonSnapshot, p) + undo.SnapshotSize(kUndoAttributeSnapshot, p);
    for (std::int32_t line : polygons_[static_cast<std::size_t>(p)].lines) {
      need += undo.SnapshotSize(kUndoLineSnapshot, line);
    }
  }
  need += 4LL * kUndoHeaderSize * faces;
  if (!undo.Reserve(need) || !ReservePolygons(faces) || !ReserveLines(faces)) return false;

  undo.BeginGroup(kMergeGroup, true);
  std::vector<FPOINT> outline;
  for (int f = 1; f <= faces; ++f) {
    outline.clear();
    const int label = topology.GetFace(f, outline);
    if (outline.size() < 4) continue;
    int source = selected.back();
    for (int p : selected) {
      if (polygons_[static_cast<std::size_t>(p)].id == label) {
        source = p;
        break;
      }
    }
    const GenPolygon& from = polygons_[static_cast<std::size_t>(source)];
    GenPolygon polygon;
    polygon.id = label;
    polygon.fillColour = from.fillColour;
    polygon.fillCode = from.fillCode;
    polygon.boundaryColour = from.boundaryColour;
    polygon.boundaryStyle = from.boundaryStyle;
    GenLine ring;
    ring.id = label;
    ring.colour = from.boundaryColour;
    ring.lineStyle = from.boundaryStyle;
    ring.points = outline;
    ring.RenewExtent();
    const int line = AppendLine(std::move(ring));
    polygon.lines = {line};
    polygon.ringsPerRegion = {1};
    polygon.extent = lines_[static_cast<std::size_t>(line)].extent;
    const int index = AppendPolygon(std::move(polygon));
    GENATR record;
    if (const GENATR* attributes = GetAttributes(source)) record = *attributes;
    record.state = kStateNormal;
    PlaceAttributeRecord(index, std::move(record));
    MakePolygonLabelPoint(index);
    UpdatePolygonMeasures(index);
    GiveClassStyle(index);
    undo.AddMarker(kUndoPolygonCreated, index);
    undo.AddMarker(kUndoLineCreated, line);
    undo.AddMarker(kUndoAttributeCreated, index);
    if (HasDbf() && PrepareDbf(nullptr) > 0 && CopyRecordBlock(index, source)) {
      undo.AddMarker(kUndoRecordBlockChanged, index);
    }
    created.push_back(index);
    rects.push_back(polygons_[static_cast<std::size_t>(index)].extent);
  }
  topology.Free();

  for (int p : selected) {
    rects.push_back(polygons_[static_cast<std::size_t>(p)].extent);
    DeletePolygon(p);
    if (GENATR* record = GetAttributes(p)) {
      undo.SnapshotAttributes(p);
      record->state = kStateDeleted;
    }
    merged.push_back(p);
  }
  BuildNodes();
  return true;
}

// --- Regions and holes --------------------------------------------------------------------------

bool Gen::RegionizeSelected(FRECT& rect, std::vector<FPOINT>& crossings, std::vector<int>& selected,
                            int& kept, const CheckProgress& progress) {
  GetSelectedIndices(selected);
  if (selected.size() < 2) return false;
  std::vector<int> lines;
  const int count = GatherPolygonLines(selected, lines);
  if (progress) progress(kRegionCheck, 0, count);
  for (int i = 0; i < count; ++i) {
    const GenLine& a = lines_[static_cast<std::size_t>(lines[static_cast<std::size_t>(i)])];
    for (int j = i + 1; j < count; ++j) {
      const int other = lines[static_cast<std::size_t>(j)];
      if (!BoxesOverlap(a.extent, lines_[static_cast<std::size_t>(other)].extent)) continue;
      IntersectLines(lines[static_cast<std::size_t>(i)], other, crossings, kIntersectCrossingsOnly);
    }
    if (progress) progress(kRegionCheck, i + 1, count);
  }
  if (!crossings.empty()) return false;

  kept = LargestPolygon(selected);
  if (kept == 0) kept = selected.front();
  GenUndo& undo = Undo();
  std::int64_t need = kUndoHeaderSize;
  for (int p : selected) {
    need += undo.SnapshotSize(kUndoPolygonSnapshot, p) + undo.SnapshotSize(kUndoAttributeSnapshot, p);
  }
  if (!undo.Reserve(need)) return false;

  undo.BeginGroup(kRegionGroup, true);
  std::vector<std::int32_t> regions;
  for (int p : selected) {
    const GenPolygon& polygon = polygons_[static_cast<std::size_t>(p)];
    if (polygon.ringsPerRegion.empty()) {
      regions.push_back(1);
    } else {
      regions.insert(regions.end(), polygon.ringsPerRegion.begin(), polygon.ringsPerRegion.end());
    }
  }
  for (int p : selected) {
    undo.SnapshotPolygon(p);
    GenPolygon& polygon = polygons_[static_cast<std::size_t>(p)];
    polygon.lines.clear();
    polygon.ringsPerRegion.clear();
    polygon.state = kStateDeleted;
    if (p == kept) continue;
    if (GENATR* record = GetAttributes(p)) {
      undo.SnapshotAttributes(p);
      record->state = kStateDeleted;
    }
  }
  GenPolygon& polygon = polygons_[static_cast<std::size_t>(kept)];
  polygon.state = kStateNormal;
  polygon.lines.assign(lines.begin(), lines.end());
  polygon.ringsPerRegion = std::move(regions);
  UpdatePolygonExtent(kept);
  MakePolygonLabelPoint(kept);
  UpdatePolygonMeasures(kept);
  undo.AddMarker(kUndoPolygonCreated, kept);
  rect = polygon.extent;
  return true;
}

bool Gen::CutHolesInSelected(std::vector<FRECT>& rects, std::vector<FPOINT>& crossings,
                             std::vector<int>& affected, std::vector<int>& kept,
                             const CheckProgress& progress) {
  std::vector<int> selected;
  GetSelectedIndices(selected);
  if (selected.size() < 2) return false;
  std::vector<int> lines;
  const int count = GatherPolygonLines(selected, lines);
  if (progress) progress(kHoleCheck, 0, 2 * count);
  for (int i = 0; i < count; ++i) {
    const GenLine& l = lines_[static_cast<std::size_t>(lines[static_cast<std::size_t>(i)])];
    FindSelfCrossings(l.VertexCount(), l.points.data(), crossings, kSelfCrossingsOfRings);
    if (progress) progress(kHoleCheck, i + 1, 2 * count);
  }
  for (int i = 0; i < count; ++i) {
    const GenLine& a = lines_[static_cast<std::size_t>(lines[static_cast<std::size_t>(i)])];
    for (int j = i + 1; j < count; ++j) {
      const int other = lines[static_cast<std::size_t>(j)];
      if (!BoxesOverlap(a.extent, lines_[static_cast<std::size_t>(other)].extent)) continue;
      IntersectLines(lines[static_cast<std::size_t>(i)], other, crossings, kIntersectCrossingsOnly);
    }
    if (progress) progress(kHoleCheck, count + i + 1, 2 * count);
  }
  if (!crossings.empty()) return false;

  GenPolygon all;
  all.lines.assign(lines.begin(), lines.end());
  MakeRegionOf(all);
  // The polygons owning the rings of each region, each once in ring order.
  auto ownersOf = [this](const std::vector<std::int32_t>& rings) {
    std::vector<int> owners;
    for (std::int32_t line : rings) {
      const int owner = FindPolygonUsingLine(line);
      if (owner != 0 && std::find(owners.begin(), owners.end(), owner) == owners.end()) {
        owners.push_back(owner);
      }
    }
    return owners;
  };
  // The regions of several rings that come from two or more polygons: the rings of one
  // polygon's own regions make no new hole.
  std::vector<std::vector<std::int32_t>> regions;
  std::size_t at = 0;
  for (std::int32_t rings : all.ringsPerRegion) {
    const std::size_t end = std::min(all.lines.size(), at + static_cast<std::size_t>(std::max(1, rings)));
    std::vector<std::int32_t> region(all.lines.begin() + static_cast<std::ptrdiff_t>(at),
                                     all.lines.begin() + static_cast<std::ptrdiff_t>(end));
    at = end;
    if (region.size() > 1 && ownersOf(region).size() > 1) regions.push_back(std::move(region));
  }
  if (regions.empty()) return false;

  GenUndo& undo = Undo();
  std::int64_t need = 0;
  for (int p : selected) {
    need += undo.SnapshotSize(kUndoPolygonSnapshot, p) + undo.SnapshotSize(kUndoAttributeSnapshot, p) +
            kUndoHeaderSize;
  }
  if (!undo.Reserve(2 * need)) return false;

  undo.BeginGroup(kHoleGroup, true);
  for (const std::vector<std::int32_t>& region : regions) {
    // Looked up now: a polygon combined for an earlier region has handed its rings on.
    const std::vector<int> owners = ownersOf(region);
    if (owners.size() < 2) continue;
    for (int p : owners) {
      if (std::find(affected.begin(), affected.end(), p) == affected.end()) affected.push_back(p);
    }
    const int k = CombinePolygons(owners);
    if (k == 0) continue;
    kept.push_back(k);
    rects.push_back(polygons_[static_cast<std::size_t>(k)].extent);
  }
  return true;
}

// --- Release --------------------------------------------------------------------------------

bool Gen::ReleaseHolesAndRegions(std::vector<FRECT>& rects, std::vector<int>& selected,
                                 int& regions, int& holes) {
  regions = 0;
  holes = 0;
  GetSelectedIndices(selected);
  std::vector<int> several;
  int newPolygons = 0;
  for (int p : selected) {
    const GenPolygon& polygon = polygons_[static_cast<std::size_t>(p)];
    if (polygon.LineCount() <= 1) continue;
    several.push_back(p);
    newPolygons += polygon.RegionCount() <= 1 ? polygon.LineCount() - 1 : polygon.RegionCount() - 1;
  }
  if (several.empty()) return false;
  GenUndo& undo = Undo();
  std::int64_t need = 4LL * kUndoHeaderSize * newPolygons;
  for (int p : several) need += undo.SnapshotSize(kUndoPolygonSnapshot, p) + kUndoHeaderSize;
  if (!undo.Reserve(need) || !ReservePolygons(newPolygons)) return false;

  undo.BeginGroup(kReleaseGroup, true);
  // A new polygon of the given rings: a copy of p's record and attributes.
  auto release = [&](int p, std::vector<std::int32_t> rings) {
    GenPolygon copy = polygons_[static_cast<std::size_t>(p)];
    copy.ringsPerRegion = {static_cast<std::int32_t>(rings.size())};
    copy.lines = std::move(rings);
    const int index = AppendPolygon(std::move(copy));
    UpdatePolygonExtent(index);
    MakePolygonLabelPoint(index);
    UpdatePolygonMeasures(index);
    undo.AddMarker(kUndoPolygonCreated, index);
    GENATR record;
    if (const GENATR* attributes = GetAttributes(p)) record = *attributes;
    PlaceAttributeRecord(index, std::move(record));
    undo.AddMarker(kUndoAttributeCreated, index);
    if (HasDbf() && PrepareDbf(nullptr) > 0 && CopyRecordBlock(index, p)) {
      undo.AddMarker(kUndoRecordBlockChanged, index);
    }
  };
  for (int p : several) {
    rects.push_back(polygons_[static_cast<std::size_t>(p)].extent);
    undo.SnapshotPolygon(p);
    const std::vector<std::int32_t> lines = polygons_[static_cast<std::size_t>(p)].lines;
    const std::vector<std::int32_t> perRegion = polygons_[static_cast<std::size_t>(p)].ringsPerRegion;
    std::vector<std::int32_t> keep;
    if (perRegion.size() <= 1) {
      keep.push_back(lines.front());
      for (std::size_t h = 1; h < lines.size(); ++h) release(p, {lines[h]});
      ++holes;
    } else {
      std::size_t at = 0;
      for (std::size_t r = 0; r < perRegion.size() && at < lines.size(); ++r) {
        const std::size_t end = std::min(lines.size(), at + static_cast<std::size_t>(std::max(1, perRegion[r])));
        std::vector<std::int32_t> rings(lines.begin() + static_cast<std::ptrdiff_t>(at),
                                        lines.begin() + static_cast<std::ptrdiff_t>(end));
        if (r == 0) {
          keep = std::move(rings);
        } else {
          release(p, std::move(rings));
        }
        at = end;
      }
      ++regions;
    }
    GenPolygon& polygon = polygons_[static_cast<std::size_t>(p)];
    polygon.ringsPerRegion = {static_cast<std::int32_t>(keep.size())};
    polygon.lines = std::move(keep);
    UpdatePolygonExtent(p);
    MakePolygonLabelPoint(p);
    UpdatePolygonMeasures(p);
    undo.AddMarker(kUndoPolygonCreated, p);
  }
  return true;
}
