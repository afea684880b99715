// The polygon operations of the user layer: splitting polygons along a drawn line, merging
// the selected polygons into the outlines of their union, combining them into regions,
// cutting holes, and releasing holes and regions.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "common/ArcTopology.h"
#include "common/Messages.h"
#include "common/PlaneGeometry.h"
#include "common/PointArray.h"
#include "common/RingTree.h"
#include "layers/Gen.h"
#include "layers/GenPolygonOps.h"
#include "layers/GenUndo.h"

namespace {

// Rewrites the polygon, line and attribute records of a layer that is reached through g_ and
// shared by the methods. The operations collect rings, test for crossings or multi-ring polygons
// and reserve undo space where they estimate it, all before BeginGroup opens the undo group. Only
// then do they snapshot, change records and add markers, so a refusal leaves the records as they
// were. CombinePolygons is the exception: it opens no group and relies on CutHolesInSelected
// having done so. Results go out through the caller's vectors and references, some of which are
// filled even when the return is false.
constexpr const char* kSplitGroup = "ポリゴン分割";
constexpr const char* kMergeGroup = "面の結合";
constexpr const char* kRegionGroup = "面のリージョン化";
constexpr const char* kHoleGroup = "面の中抜き";
constexpr const char* kReleaseGroup = "面の中抜け・リージョン解除";

// Shared by splitting, where a polygon of several rings is met in two or more contacts, and by
// merging, where one such polygon in the selection refuses the whole merge.
constexpr const char* kReleaseFirst = "中抜け・リージョンを解除してから実行して下さい。";
constexpr const char* kSplitInTwo = "２分割になるように線を引いて下さい。";
constexpr const char* kRegionCheck = "リージョン化のための交差チェック中";
constexpr const char* kHoleCheck = "中抜きのための交差チェック中";
// Contacts of a drawn line with a ring closer than this share of the ring's larger side
// are one contact: a line through a corner meets the two edges that end there, and the
// contact computed on one of them differs from the corner by a rounding only.
constexpr double kSameContactShare = 1e-9;

// Merges the contacts that stand for the same point, keeping a ring vertex where one of
// them is exactly one.
void MergeEqualContacts(std::vector<FPOINT>& contacts, const std::vector<FPOINT>& ring, const FRECT& box) {
  // The tolerance scales with the ring: a box 200 wide and 50 high gives 200 * 1e-9 = 2e-7,
  // applied to x and y separately.
  const double tolerance = kSameContactShare * std::max(box.xmax - box.xmin, box.ymax - box.ymin);
  // Exact equality on purpose: it tells the stored corner from a computed contact that merely lies
  // within the tolerance of it.
  const auto isVertex = [&ring](const FPOINT& p) { return std::find(ring.begin(), ring.end(), p) != ring.end(); };
  std::vector<FPOINT> merged;
  for (const FPOINT& c : contacts) {
    // Compares with the representatives kept so far, so the number left in merged is the number of
    // distinct contacts. Without this a line through one corner could count as two contacts there,
    // and SplitPolygonsByLine would take an ordinary cut for one with three or more.
    const auto same = std::find_if(merged.begin(), merged.end(), [&](const FPOINT& m) {
      return std::fabs(m.x - c.x) <= tolerance && std::fabs(m.y - c.y) <= tolerance;
    });
    if (same == merged.end()) {
      merged.push_back(c);
    } else if (!isVertex(*same) && isVertex(c)) {
      *same = c;
    }
  }
  contacts = std::move(merged);
}

// The comparisons are inclusive, so boxes sharing just an edge or a corner overlap. That matters
// for neighbours touching the drawn line's box and for rings that meet along a border.
bool BoxesOverlap(const FRECT& a, const FRECT& b) {
  return a.xmin <= b.xmax && b.xmin <= a.xmax && a.ymin <= b.ymax && b.ymin <= a.ymax;
}

// The attribute record of a new object at index (the placeholder record 0 first when the
// list is empty).
void PlaceRecord(Gen& g, int index, GENATR record) {
  // Attribute records are addressed by polygon index. Placing index 3 in a list of one record
  // resizes it to four, with default records filling the gap at 1 and 2; a record already at the
  // index is overwritten.
  std::vector<GENATR>& records = g.Attributes();
  if (records.empty()) records.emplace_back();
  if (records.size() <= static_cast<std::size_t>(index)) records.resize(static_cast<std::size_t>(index) + 1);
  records[static_cast<std::size_t>(index)] = std::move(record);
}

// The rings of lines grouped into regions as the layer orders a polygon's rings: every
// outer ring with the holes right inside it, an island in a hole a region of its own.
std::vector<std::vector<std::int32_t>> RegionsOf(const Gen& g, const std::vector<int>& lines) {
  // Node 0 of the tree is the root and the ring added k-th is node k, hence lines[node - 1]. For
  // lines {10, 11, 12} nested inside one another, the children of 0 are {1}, giving region {10,
  // 11}; node 2 is then pending and its child 3 gives region {12}.
  RingTree tree;
  for (int l : lines) {
    const GenLine& line = g.Line(l);
    tree.AddRing(line.VertexCount(), line.points.data(), line.extent);
  }
  tree.Build();
  std::vector<std::vector<std::int32_t>> regions;
  std::vector<int> pending{0};
  while (!pending.empty()) {
    const int node = pending.back();
    pending.pop_back();
    for (int outer : tree.Children(node)) {
      std::vector<std::int32_t> region{lines[static_cast<std::size_t>(outer) - 1]};
      for (int hole : tree.Children(outer)) {
        region.push_back(lines[static_cast<std::size_t>(hole) - 1]);
        // Queues the hole as a parent, so that rings lying inside it are visited later as outer
        // rings. Without this, islands would be missing from the result.
        pending.push_back(hole);
      }
      regions.push_back(std::move(region));
    }
  }
  return regions;
}

}  // namespace

// --- Shared pieces ---------------------------------------------------------------------------

int GenPolygonOps::GatherPolygonLines(const std::vector<int>& polygons, std::vector<int>& lines) const {
  // Replaces whatever lines held. Polygon and line numbers start at 1, and entries outside the
  // record counts are passed over silently, so the returned number can be smaller than the sum of
  // the polygons' ring counts.
  lines.clear();
  for (int p : polygons) {
    if (p < 1 || p > g_.PolygonRecordCount()) continue;
    for (std::int32_t line : g_.Polygon(p).lines) {
      if (line >= 1 && line <= g_.LineRecordCount()) lines.push_back(line);
    }
  }
  return static_cast<int>(lines.size());
}

int GenPolygonOps::LargestPolygon(const std::vector<int>& polygons) const {
  if (polygons.size() == 1) return polygons.front();
  // Starting below zero lets an area of 0 still be chosen, while areas of -1 or less leave chosen
  // at 0. Callers test for that 0 and fall back to the first entry, since 0 is not a usable
  // polygon number.
  double largest = -1.0;
  int chosen = 0;
  for (int p : polygons) {
    const double area = g_.GetPolygonPlanarArea(p);
    if (area > largest) {
      largest = area;
      chosen = p;
    }
  }
  return chosen;
}

// Needs an undo group already open. All listed polygons are emptied and marked deleted first, the
// kept one included; the kept one is then revived with the collected rings and its region layout
// rebuilt by MakeRegion. Its attribute record is neither changed nor snapshotted.
int GenPolygonOps::CombinePolygons(const std::vector<int>& polygons) {
  if (polygons.empty()) return 0;
  std::vector<int> lines;
  // Must come before the loop below, which clears the ring lists this reads. The largest polygon
  // is likewise chosen while the rings are still in place.
  GatherPolygonLines(polygons, lines);
  // None measurable: the first listed one keeps the rings.
  int kept = LargestPolygon(polygons);
  if (kept == 0) kept = polygons.front();
  GenUndo& undo = g_.Undo();
  for (int p : polygons) {
    // The snapshot has to precede the clearing, or undo would restore an empty polygon.
    undo.SnapshotPolygon(p);
    GenPolygon& polygon = g_.Polygon(p);
    polygon.lines.clear();
    polygon.ringsPerRegion.clear();
    polygon.state = kStateDeleted;
    if (p == kept) continue;
    if (GENATR* record = g_.GetAttributes(p)) {
      undo.SnapshotAttributes(p);
      record->state = kStateDeleted;
    }
  }
  GenPolygon& polygon = g_.Polygon(kept);
  polygon.state = kStateNormal;
  polygon.lines.assign(lines.begin(), lines.end());
  // Works on the new ring list and comes before the extent, label point and measures, which are
  // derived from the finished rings.
  g_.MakeRegion(kept);
  g_.UpdatePolygonExtent(kept);
  g_.MakePolygonLabelPoint(kept);
  g_.UpdatePolygonMeasures(kept);
  undo.AddMarker(kUndoPolygonCreated, kept);
  return kept;
}

// --- Split -----------------------------------------------------------------------------------

bool GenPolygonOps::SplitPolygonsByLine(int n, const FPOINT* points, std::vector<FRECT>& rects,
                              std::vector<FPOINT>& crossings, std::vector<int>& split) {
  // These refusals happen before rects is touched. Past this point the drawn line's box is in
  // rects even if the split is refused later.
  if (n < 2 || points == nullptr || g_.GeometryKind() != kKindPolygon) return false;
  GenLine drawn;
  drawn.points.assign(points, points + n);
  drawn.RenewExtent();
  rects.push_back(drawn.extent);

  // The polygons the line crosses exactly twice, each with its two contacts and its cut.
  struct Candidate {
    int polygon;
    FPOINT contacts[2];
  };
  // Fixed before any split, so polygons appended while splitting are not visited by the loops
  // below.
  const int existing = g_.PolygonRecordCount();
  // Returns 1 with the contacts and cut filled, 0 when the polygon is to be passed over, and -1
  // after a warning that refuses the whole operation. The check flag enables the warnings; the
  // second pass runs without it because the first has already ruled those cases out.
  auto candidate = [&](int p, Candidate& c, std::vector<FPOINT>& cut, bool check) -> int {
    const GenPolygon& polygon = g_.Polygon(p);
    if (polygon.state == kStateDeleted || polygon.lines.empty() ||
        !BoxesOverlap(polygon.extent, drawn.extent)) {
      return 0;
    }
    // Only the first ring is intersected with the drawn line, so contacts with holes or further
    // regions do not enter the count.
    const GenLine* ring = g_.BoundaryLine(polygon, 0);
    if (ring == nullptr) return 0;
    std::vector<FPOINT> contacts;
    IntersectPolylines(drawn.VertexCount(), drawn.points.data(), ring->VertexCount(), ring->points.data(),
                       contacts, kIntersectAll);
    // Counting has to wait for this, since the tests below depend on the exact number of distinct
    // contacts.
    MergeEqualContacts(contacts, ring->points, ring->extent);
    const int count = static_cast<int>(contacts.size());
    // Tested before the contact count, so a polygon of several rings met in three points gets the
    // release message rather than the one about splitting in two.
    if (check && count >= 2 && polygon.LineCount() > 1) {
      ShowWarning("%s", kReleaseFirst);
      return -1;
    }
    if (check && count > 2) {
      ShowWarning("%s", kSplitInTwo);
      return -1;
    }
    // A line that ends inside a polygon gives one contact and one that misses it gives none. Both
    // leave the polygon alone without refusing the others.
    if (count != 2) return 0;
    c.polygon = p;
    c.contacts[0] = contacts[0];
    c.contacts[1] = contacts[1];
    return g_.makeSplitPolArc(drawn, c.contacts, polygon.lines.front(), cut) ? 1 : 0;
  };

  // A dry run over all polygons: one refusal or one cut crossing itself stops everything while no
  // record has been changed. The cuts are discarded and computed again in the second pass.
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

  GenUndo& undo = g_.Undo();
  undo.BeginGroup(kSplitGroup, true);
  std::vector<FPOINT> newVertices;
  for (int p = 1; p <= existing; ++p) {
    Candidate c{};
    if (candidate(p, c, cut, false) != 1) continue;
    // Taken as a copy before the split changes the polygon, so that rects receives the area the
    // undivided polygon covered.
    const FRECT box = g_.Polygon(p).extent;
    if (!g_.splitPolExec(p, cut, c.contacts)) continue;
    split.push_back(p);
    rects.push_back(box);
    newVertices.push_back(c.contacts[0]);
    newVertices.push_back(c.contacts[1]);
  }

  // Neighbours along the cut boundary take its new vertices, so that their rings stay in
  // step with the split ones.
  for (int p = 1; p <= existing; ++p) {
    // Runs over the split polygons as well as their neighbours, using the extents as they stand
    // after the splits. Only the first ring of a polygon is brought into step.
    GenPolygon& polygon = g_.Polygon(p);
    if (polygon.state == kStateDeleted || polygon.lines.empty() ||
        !BoxesOverlap(polygon.extent, drawn.extent)) {
      continue;
    }
    const int line = polygon.lines.front();
    if (line < 1 || line > g_.LineRecordCount()) continue;
    bool changed = false;
    for (const FPOINT& v : newVertices) {
      int index = 0;
      // Located afresh for every vertex, because an earlier insertion shifts the indices behind
      // it. Results other than kOnSegment insert nothing.
      if (g_.LocateOnLine(v, line, index) != kOnSegment) continue;
      // One snapshot per line, taken before its first insertion; a later one would record a ring
      // already changed.
      if (!changed) undo.SnapshotLine(line);
      changed = true;
      std::vector<FPOINT>& ring = g_.Line(line).points;
      // The index names the vertex at the start of the segment. With index 2 the new point becomes
      // vertex 3 and the old vertex 3 moves to 4.
      ring.insert(ring.begin() + index + 1, v);
    }
    if (!changed) continue;
    g_.Line(line).RenewExtent();
    undo.AddMarker(kUndoLineCreated, line);
    undo.SnapshotPolygon(p);
    g_.UpdatePolygonExtent(p);
    g_.MakePolygonLabelPoint(p);
    undo.AddMarker(kUndoPolygonCreated, p);
  }
  // Done once after all splits and insertions, so the nodes are built from the final rings.
  g_.BuildNodes();
  return true;
}

// --- Merge -----------------------------------------------------------------------------------

bool GenPolygonOps::MergeSelectedPolygons(std::vector<FRECT>& rects, std::vector<int>& merged,
                                std::vector<int>& created) {
  // The outlines come from a topology built of the selected rings, labelled with polygon ids. New
  // polygons are created while the old ones still exist, because styles, attributes and record
  // blocks are copied from them; the old ones are deleted last.
  std::vector<int> selected;
  g_.GetSelectedIndices(selected);
  if (selected.size() < 2) return false;
  for (int p : selected) {
    if (g_.Polygon(p).LineCount() > 1) {
      ShowWarning("%s", kReleaseFirst);
      return false;
    }
  }

  ArcTopology topology;
  if (!topology.Init(static_cast<int>(selected.size()) + 1)) return false;
  for (int p : selected) {
    const GenLine* ring = g_.BoundaryLine(g_.Polygon(p), 0);
    if (ring == nullptr) continue;
    // The label is the polygon's id, not its index. GetFace hands it back for the outline, and the
    // search below turns it into a source polygon.
    topology.AddArc(g_.Polygon(p).id, ring->VertexCount(), ring->points.data());
  }
  const int faces = topology.MergeFaces();
  if (faces == 0) return false;

  GenUndo& undo = g_.Undo();
  // Covers a snapshot of every selected polygon, its attributes and its lines, plus four headers
  // per face for the markers of polygon, line, attributes and record block. Three faces add 12
  // headers.
  std::int64_t need = 0;
  for (int p : selected) {
    need += undo.SnapshotSize(kUndoPolygonSnapshot, p) + undo.SnapshotSize(kUndoAttributeSnapshot, p);
    for (std::int32_t line : g_.Polygon(p).lines) {
      need += undo.SnapshotSize(kUndoLineSnapshot, line);
    }
  }
  need += 4LL * kUndoHeaderSize * faces;
  // All reservations precede BeginGroup, so running out of room refuses the merge before any
  // polygon is created or deleted.
  if (!undo.Reserve(need) || !g_.ReservePolygons(faces) || !g_.ReserveLines(faces)) return false;

  undo.BeginGroup(kMergeGroup, true);
  std::vector<FPOINT> outline;
  for (int f = 1; f <= faces; ++f) {
    outline.clear();
    const int label = topology.GetFace(f, outline);
    // A triangle closed by repeating its first corner has exactly four points; shorter outlines
    // produce no polygon.
    if (outline.size() < 4) continue;
    // Fallback when no selected polygon carries the label. If several share the id, the first in
    // selection order supplies the styles and attributes.
    int source = selected.back();
    for (int p : selected) {
      if (g_.Polygon(p).id == label) {
        source = p;
        break;
      }
    }
    // Read only before AppendPolygon, which adds to the list this reference points into. Later
    // steps go by the index in source instead.
    const GenPolygon& from = g_.Polygon(source);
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
    const int line = g_.AppendLine(std::move(ring));
    polygon.lines = {line};
    polygon.ringsPerRegion = {1};
    polygon.extent = g_.Line(line).extent;
    const int index = g_.AppendPolygon(std::move(polygon));
    // Copied by value because PlaceRecord may resize the attribute list. The state is then set to
    // normal whatever the source's was.
    GENATR record;
    if (const GENATR* attributes = g_.GetAttributes(source)) record = *attributes;
    record.state = kStateNormal;
    PlaceRecord(g_, index, std::move(record));
    g_.MakePolygonLabelPoint(index);
    g_.UpdatePolygonMeasures(index);
    g_.GiveClassStyle(index);
    undo.AddMarker(kUndoPolygonCreated, index);
    undo.AddMarker(kUndoLineCreated, line);
    undo.AddMarker(kUndoAttributeCreated, index);
    // The record block is copied only if the layer has a table and preparing it succeeds, and the
    // marker is added only if the copy did.
    if (g_.HasDbf() && g_.PrepareDbf(nullptr) > 0 && g_.CopyRecordBlock(index, source)) {
      undo.AddMarker(kUndoRecordBlockChanged, index);
    }
    created.push_back(index);
    rects.push_back(g_.Polygon(index).extent);
  }
  topology.Free();

  for (int p : selected) {
    // The extent is taken before DeletePolygon, so that the area of the vanished polygon is
    // reported too.
    rects.push_back(g_.Polygon(p).extent);
    g_.DeletePolygon(p);
    if (GENATR* record = g_.GetAttributes(p)) {
      undo.SnapshotAttributes(p);
      record->state = kStateDeleted;
    }
    merged.push_back(p);
  }
  g_.BuildNodes();
  return true;
}

// --- Regions and holes --------------------------------------------------------------------------

bool GenPolygonOps::RegionizeSelected(FRECT& rect, std::vector<FPOINT>& crossings, std::vector<int>& selected,
                            int& kept, const CheckProgress& progress) {
  // Joins polygons without looking at nesting: each one's regions are carried over as they are, so
  // a polygon lying inside another becomes a separate region, not a hole as in CutHolesInSelected.
  g_.GetSelectedIndices(selected);
  if (selected.size() < 2) return false;
  std::vector<int> lines;
  const int count = GatherPolygonLines(selected, lines);
  if (progress) progress(kRegionCheck, 0, count);
  for (int i = 0; i < count; ++i) {
    const GenLine& a = g_.Line(lines[static_cast<std::size_t>(i)]);
    // Starting at i + 1 tests each pair once: three rings give (0,1), (0,2) and (1,2). The box
    // test skips the costly intersection for rings that lie apart.
    for (int j = i + 1; j < count; ++j) {
      const int other = lines[static_cast<std::size_t>(j)];
      if (!BoxesOverlap(a.extent, g_.Line(other).extent)) continue;
      g_.IntersectLines(lines[static_cast<std::size_t>(i)], other, crossings, kIntersectCrossingsOnly);
    }
    if (progress) progress(kRegionCheck, i + 1, count);
  }
  // Tests the caller's vector, which is not cleared here, so it must arrive empty. Points are
  // collected over all pairs before refusing, which lets the caller show them together.
  if (!crossings.empty()) return false;

  kept = LargestPolygon(selected);
  if (kept == 0) kept = selected.front();
  GenUndo& undo = g_.Undo();
  // The single header is for the one marker added at the end; the snapshots are summed per
  // polygon.
  std::int64_t need = kUndoHeaderSize;
  for (int p : selected) {
    need += undo.SnapshotSize(kUndoPolygonSnapshot, p) + undo.SnapshotSize(kUndoAttributeSnapshot, p);
  }
  if (!undo.Reserve(need)) return false;

  undo.BeginGroup(kRegionGroup, true);
  // Must be collected before the loop below clears ringsPerRegion, and in the same order as lines.
  // Polygons with {1} and {2, 1} give {1, 2, 1}, matching their four gathered rings one after
  // another; an empty list counts as one region of one ring.
  std::vector<std::int32_t> regions;
  for (int p : selected) {
    const GenPolygon& polygon = g_.Polygon(p);
    if (polygon.ringsPerRegion.empty()) {
      regions.push_back(1);
    } else {
      regions.insert(regions.end(), polygon.ringsPerRegion.begin(), polygon.ringsPerRegion.end());
    }
  }
  for (int p : selected) {
    undo.SnapshotPolygon(p);
    GenPolygon& polygon = g_.Polygon(p);
    polygon.lines.clear();
    polygon.ringsPerRegion.clear();
    polygon.state = kStateDeleted;
    if (p == kept) continue;
    if (GENATR* record = g_.GetAttributes(p)) {
      undo.SnapshotAttributes(p);
      record->state = kStateDeleted;
    }
  }
  GenPolygon& polygon = g_.Polygon(kept);
  polygon.state = kStateNormal;
  polygon.lines.assign(lines.begin(), lines.end());
  polygon.ringsPerRegion = std::move(regions);
  g_.UpdatePolygonExtent(kept);
  g_.MakePolygonLabelPoint(kept);
  g_.UpdatePolygonMeasures(kept);
  undo.AddMarker(kUndoPolygonCreated, kept);
  // Read after UpdatePolygonExtent, so it spans all the rings now held by the kept polygon.
  rect = polygon.extent;
  return true;
}

bool GenPolygonOps::CutHolesInSelected(std::vector<FRECT>& rects, std::vector<FPOINT>& crossings,
                             std::vector<int>& affected, std::vector<int>& kept,
                             const CheckProgress& progress) {
  // Runs in two stages: all rings are checked for touching themselves and crossing one another,
  // then grouped by nesting. Only groups mixing rings of different polygons are combined, through
  // CombinePolygons.
  std::vector<int> selected;
  g_.GetSelectedIndices(selected);
  if (selected.size() < 2) return false;
  std::vector<int> lines;
  const int count = GatherPolygonLines(selected, lines);
  // The total is doubled because two loops of count steps follow. With five rings the total is 10,
  // and the second loop starts reporting at 5 + 0 + 1 = 6.
  if (progress) progress(kHoleCheck, 0, 2 * count);
  for (int i = 0; i < count; ++i) {
    const GenLine& l = g_.Line(lines[static_cast<std::size_t>(i)]);
    FindSelfCrossings(l.VertexCount(), l.points.data(), crossings, kSelfCrossingsOfRings);
    if (progress) progress(kHoleCheck, i + 1, 2 * count);
  }
  for (int i = 0; i < count; ++i) {
    const GenLine& a = g_.Line(lines[static_cast<std::size_t>(i)]);
    for (int j = i + 1; j < count; ++j) {
      const int other = lines[static_cast<std::size_t>(j)];
      if (!BoxesOverlap(a.extent, g_.Line(other).extent)) continue;
      g_.IntersectLines(lines[static_cast<std::size_t>(i)], other, crossings, kIntersectCrossingsOnly);
    }
    if (progress) progress(kHoleCheck, count + i + 1, 2 * count);
  }
  if (!crossings.empty()) return false;

  // The polygons owning the rings of each region, each once in ring order.
  auto ownersOf = [this](const std::vector<std::int32_t>& rings) {
    std::vector<int> owners;
    for (std::int32_t line : rings) {
      const int owner = g_.FindPolygonUsingLine(line);
      if (owner != 0 && std::find(owners.begin(), owners.end(), owner) == owners.end()) {
        owners.push_back(owner);
      }
    }
    return owners;
  };
  // The regions of several rings that come from two or more polygons: the rings of one
  // polygon's own regions make no new hole.
  std::vector<std::vector<std::int32_t>> regions;
  for (std::vector<std::int32_t>& region : RegionsOf(g_, lines)) {
    // A polygon that already has a hole yields a region of two rings but a single owner, and is
    // left out. The owners are determined before the region is moved away.
    if (region.size() > 1 && ownersOf(region).size() > 1) regions.push_back(std::move(region));
  }
  if (regions.empty()) return false;

  GenUndo& undo = g_.Undo();
  std::int64_t need = 0;
  for (int p : selected) {
    need += undo.SnapshotSize(kUndoPolygonSnapshot, p) + undo.SnapshotSize(kUndoAttributeSnapshot, p) +
            kUndoHeaderSize;
  }
  // A polygon can own rings in several regions and so be snapshotted again when a later region is
  // combined; one set of snapshots per polygon would not allow for that.
  if (!undo.Reserve(2 * need)) return false;

  undo.BeginGroup(kHoleGroup, true);
  for (const std::vector<std::int32_t>& region : regions) {
    // Looked up now: a polygon combined for an earlier region has handed its rings on.
    const std::vector<int> owners = ownersOf(region);
    // If A has outer rings 1 and 2 and B has rings 3 and 4 inside them, the regions are {1, 3} and
    // {2, 4}. Combining the first moves all four rings into one polygon, so the second now has a
    // single owner and needs no work.
    if (owners.size() < 2) continue;
    for (int p : owners) {
      if (std::find(affected.begin(), affected.end(), p) == affected.end()) affected.push_back(p);
    }
    const int k = CombinePolygons(owners);
    if (k == 0) continue;
    kept.push_back(k);
    rects.push_back(g_.Polygon(k).extent);
  }
  return true;
}

// --- Release --------------------------------------------------------------------------------

bool GenPolygonOps::ReleaseHolesAndRegions(std::vector<FRECT>& rects, std::vector<int>& selected,
                                 int& regions, int& holes) {
  regions = 0;
  holes = 0;
  g_.GetSelectedIndices(selected);
  std::vector<int> several;
  int newPolygons = 0;
  for (int p : selected) {
    const GenPolygon& polygon = g_.Polygon(p);
    if (polygon.LineCount() <= 1) continue;
    several.push_back(p);
    // Counts the polygons to be added, as the first piece stays in p. One outer ring with three
    // holes is four rings and adds 3; a polygon of three regions adds 2.
    newPolygons += polygon.RegionCount() <= 1 ? polygon.LineCount() - 1 : polygon.RegionCount() - 1;
  }
  if (several.empty()) return false;
  GenUndo& undo = g_.Undo();
  std::int64_t need = 4LL * kUndoHeaderSize * newPolygons;
  for (int p : several) need += undo.SnapshotSize(kUndoPolygonSnapshot, p) + kUndoHeaderSize;
  if (!undo.Reserve(need) || !g_.ReservePolygons(newPolygons)) return false;

  undo.BeginGroup(kReleaseGroup, true);
  // A new polygon of the given rings: a copy of p's record and attributes.
  auto release = [&](int p, std::vector<std::int32_t> rings) {
    GenPolygon copy = g_.Polygon(p);
    // The size has to be read before rings is moved from on the next line.
    copy.ringsPerRegion = {static_cast<std::int32_t>(rings.size())};
    copy.lines = std::move(rings);
    const int index = g_.AppendPolygon(std::move(copy));
    g_.UpdatePolygonExtent(index);
    g_.MakePolygonLabelPoint(index);
    g_.UpdatePolygonMeasures(index);
    undo.AddMarker(kUndoPolygonCreated, index);
    // A copy, since PlaceRecord may resize the list that holds the source record.
    GENATR record;
    if (const GENATR* attributes = g_.GetAttributes(p)) record = *attributes;
    PlaceRecord(g_, index, std::move(record));
    undo.AddMarker(kUndoAttributeCreated, index);
    if (g_.HasDbf() && g_.PrepareDbf(nullptr) > 0 && g_.CopyRecordBlock(index, p)) {
      undo.AddMarker(kUndoRecordBlockChanged, index);
    }
  };
  for (int p : several) {
    rects.push_back(g_.Polygon(p).extent);
    // Comes before any release, while p still holds its full ring list, which is what undo must
    // bring back.
    undo.SnapshotPolygon(p);
    // Copies, not references: release appends polygons, which can move the records, and p's own
    // lists are replaced at the end.
    const std::vector<std::int32_t> lines = g_.Polygon(p).lines;
    const std::vector<std::int32_t> perRegion = g_.Polygon(p).ringsPerRegion;
    std::vector<std::int32_t> keep;
    // With at most one region, the first ring is the outer one and stays in p; every further ring
    // is a hole and gets its own polygon.
    if (perRegion.size() <= 1) {
      keep.push_back(lines.front());
      for (std::size_t h = 1; h < lines.size(); ++h) release(p, {lines[h]});
      // Counts the polygon, not its rings: one with four holes adds 1.
      ++holes;
    } else {
      std::size_t at = 0;
      for (std::size_t r = 0; r < perRegion.size() && at < lines.size(); ++r) {
        // Takes at least one ring per region and stops at the end of the list. For lines {5, 6, 7}
        // and counts {2, 1}, the first region covers positions 0 to 1 and keeps {5, 6}; the second
        // starts at 2 and releases {7}. Regions keep their holes here, so freeing those takes
        // another run on the resulting polygons.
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
    // Fetched only now, because the releases above have appended to the polygon list and an
    // earlier reference might no longer be valid.
    GenPolygon& polygon = g_.Polygon(p);
    // Set from keep before the next line moves it. The remaining rings form a single region: the
    // outer ring alone, or the first region with its holes.
    polygon.ringsPerRegion = {static_cast<std::int32_t>(keep.size())};
    polygon.lines = std::move(keep);
    g_.UpdatePolygonExtent(p);
    g_.MakePolygonLabelPoint(p);
    g_.UpdatePolygonMeasures(p);
    undo.AddMarker(kUndoPolygonCreated, p);
  }
  return true;
}
