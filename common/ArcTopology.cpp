/*
 * Merges polygon rings into the outlines of their union. The caller runs Init, then AddArc for
 * each ring, then MergeFaces, and reads the results with GetFace. MergeFaces cuts the rings into
 * arcs wherever they touch, joins the arcs at nodes, walks the faces to learn which sides are
 * covered, deletes arcs covered on both sides and walks what is left. Arcs and nodes are numbered
 * from 1 with an unused slot 0, so that the sign of an arc number can give the direction of travel
 * and 0 can mean none. Cutting may move the arc storage, so references into it do not outlive a
 * split.
 */
#include "common/ArcTopology.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <unordered_map>

#include "common/Messages.h"
#include "common/PlaneGeometry.h"
#include "common/PointArray.h"
#include "common/RingTree.h"

namespace {

// Boxes that merely touch count as overlapping: polygons sharing a border have to be compared too.
bool BoxesOverlap(const FRECT& a, const FRECT& b) {
  return a.xmin <= b.xmax && b.xmin <= a.xmax && a.ymin <= b.ymax && b.ymin <= a.ymax;
}

bool BoxHolds(const FRECT& box, const FPOINT& p) {
  return p.x >= box.xmin && p.x <= box.xmax && p.y >= box.ymin && p.y <= box.ymax;
}

// Where point projects on segment p0-p1 (clamped to it; a zero-length segment projects to
// its start), as the parameter along it.
double ProjectOnSegment(const FPOINT& p, const FPOINT& p0, const FPOINT& p1) {
  const double dx = p1.x - p0.x;
  const double dy = p1.y - p0.y;
  const double len2 = dx * dx + dy * dy;
  if (len2 == 0.0) return 0.0;
  return std::clamp(((p.x - p0.x) * dx + (p.y - p0.y) * dy) / len2, 0.0, 1.0);
}

// The tolerance applies to x and y separately, so the accepted zone is a small square about the
// projected point, not a circle.
bool PointOnSegment(const FPOINT& p, const FPOINT& p0, const FPOINT& p1) {
  const double t = ProjectOnSegment(p, p0, p1);
  const double qx = p0.x + t * (p1.x - p0.x);
  const double qy = p0.y + t * (p1.y - p0.y);
  return std::fabs(p.x - qx) < ArcTopology::kOnSegmentTolerance &&
         std::fabs(p.y - qy) < ArcTopology::kOnSegmentTolerance;
}

// Nodes are found by their exact coordinates; +0.0 stands for -0.0, which compares equal.
struct PointKey {
  double x;
  double y;
  bool operator==(const PointKey& o) const { return x == o.x && y == o.y; }
};
// Hashes the bits of the coordinates. Equal values must therefore have equal bits, which fails for
// +0.0 and -0.0 unless the key is normalised first, as BuildNodes does.
struct PointKeyHash {
  std::size_t operator()(const PointKey& k) const {
    std::uint64_t a = 0;
    std::uint64_t b = 0;
    std::memcpy(&a, &k.x, sizeof a);
    std::memcpy(&b, &k.y, sizeof b);
    return static_cast<std::size_t>(a * 0x9E3779B97F4A7C15ULL ^ (b + 0x632BE59BD9B4E019ULL + (a << 6)));
  }
};

// Shoelace sum over a ring whose first point is repeated at the end. Counter-clockwise is
// positive: (0,0) (1,0) (1,1) (0,1) (0,0) gives +1, and the reverse order gives -1.
double SignedArea(const std::vector<FPOINT>& ring) {
  double sum = 0.0;
  for (std::size_t i = 0; i + 1 < ring.size(); ++i) {
    sum += ring[i].x * ring[i + 1].y - ring[i + 1].x * ring[i].y;
  }
  return sum / 2.0;
}

}  // namespace

// Slot 0 counts towards n, so Init(4) leaves room for three calls of AddArc. The limit binds
// AddArc only; the splits grow the list beyond it. Anything from an earlier use is dropped first.
bool ArcTopology::Init(int n) {
  Free();
  try {
    capacity_ = static_cast<std::size_t>(std::max(n, 1));
    arcs_.reserve(capacity_);
    arcs_.resize(1);
  } catch (const std::bad_alloc&) {
    ShowMemoryError(static_cast<long long>(sizeof(Arc)) * std::max(n, 1));
    Free();
    return false;
  }
  return true;
}

// Swapping with empty vectors gives the memory back, which clear() would not do. With no slot 0
// left, AddArc refuses arcs until Init runs again.
void ArcTopology::Free() {
  std::vector<Arc>().swap(arcs_);
  std::vector<Node>().swap(nodes_);
  std::vector<Face>().swap(faces_);
  std::vector<int>().swap(arcStamp_);
  std::vector<int>().swap(nodeStamp_);
  std::vector<int>().swap(nodeAt_);
  capacity_ = 0;
  stamp_ = 0;
}

// A null pointer or a count of zero or less still adds an arc, without points, and uses up a
// number; MergeFaces deletes it later. The points are copied, so the caller may reuse its buffer.
bool ArcTopology::AddArc(int id, int count, const FPOINT* points) {
  if (arcs_.empty() || arcs_.size() >= capacity_) return false;
  Arc arc;
  arc.id = id;
  if (points != nullptr && count > 0) arc.points.assign(points, points + count);
  CleanPoints(arc.points);
  if (!arc.points.empty()) CalcBounds(arc.points.data(), static_cast<int>(arc.points.size()), arc.extent);
  arcs_.push_back(std::move(arc));
  return true;
}

// Removes repeated points, then spikes. A B C B A D loses C and the second B at k = 1, steps back
// to k = 0, finds A B A and ends as A D. A ring A B A shrinks to the single point A. The first and
// last points are not treated as neighbours, so a spike across a ring's start stays.
void ArcTopology::CleanPoints(std::vector<FPOINT>& p) {
  p.erase(std::unique(p.begin(), p.end()), p.end());
  // There-and-back spikes (k, k + 1, k) vanish; the position before is looked at again, so
  // that a spike uncovered by the removal goes too.
  std::size_t k = 0;
  while (k + 2 < p.size()) {
    if (p[k + 2] == p[k]) {
      p.erase(p.begin() + static_cast<std::ptrdiff_t>(k) + 1, p.begin() + static_cast<std::ptrdiff_t>(k) + 3);
      if (k > 0) --k;
    } else {
      ++k;
    }
  }
}

// Moves each vertex onto the first earlier vertex within the tolerance, so that lower arc numbers
// decide the position. BuildNodes and RemoveDuplicateArcs compare coordinates exactly; borders
// that differ by a rounding error would otherwise not join. Kept vertices stay where they were, so
// no vertex drifts by more than the tolerance through a chain of neighbours.
void ArcTopology::SnapVertices() {
  constexpr double kSnapLimit = 9.0e10;
  // Cells of the tolerance's size: a vertex within the tolerance of a kept one lies in its
  // cell or in one of the eight around it.
  struct Cell {
    std::int64_t x;
    std::int64_t y;
    bool operator==(const Cell& o) const { return x == o.x && y == o.y; }
  };
  struct CellHash {
    std::size_t operator()(const Cell& c) const {
      return static_cast<std::size_t>(static_cast<std::uint64_t>(c.x) * 0x9E3779B97F4A7C15ULL ^
                                      static_cast<std::uint64_t>(c.y));
    }
  };
  std::unordered_map<Cell, std::vector<FPOINT>, CellHash> kept;
  auto cellOf = [](const FPOINT& p) {
    return Cell{static_cast<std::int64_t>(std::floor(p.x / kOnSegmentTolerance)),
                static_cast<std::int64_t>(std::floor(p.y / kOnSegmentTolerance))};
  };
  for (int a = 1; a <= ArcCount(); ++a) {
    Arc& arc = arcs_[static_cast<std::size_t>(a)];
    if (arc.deleted != 0) continue;
    bool moved = false;
    for (FPOINT& p : arc.points) {
      // Cell numbers must fit their integers: coordinates far beyond any map are left alone.
      if (!(std::fabs(p.x) < kSnapLimit) || !(std::fabs(p.y) < kSnapLimit)) continue;
      // NaN does not get here either: the tests above are negated, and a comparison with NaN is
      // false.
      const Cell c = cellOf(p);
      const FPOINT* found = nullptr;
      // The search ends at the first vertex in reach, which need not be the nearest one.
      for (std::int64_t dx = -1; dx <= 1 && found == nullptr; ++dx) {
        for (std::int64_t dy = -1; dy <= 1 && found == nullptr; ++dy) {
          const auto it = kept.find(Cell{c.x + dx, c.y + dy});
          if (it == kept.end()) continue;
          for (const FPOINT& q : it->second) {
            if (std::fabs(q.x - p.x) < kOnSegmentTolerance && std::fabs(q.y - p.y) < kOnSegmentTolerance) {
              found = &q;
              break;
            }
          }
        }
      }
      if (found == nullptr) {
        kept[c].push_back(p);
      } else if (!(*found == p)) {
        p = *found;
        moved = true;
      }
    }
    // Moved vertices can coincide with their neighbours or form new spikes, so the arc is cleaned
    // again and its box follows the new positions.
    if (moved) {
      CleanPoints(arc.points);
      if (!arc.points.empty()) CalcBounds(arc.points.data(), static_cast<int>(arc.points.size()), arc.extent);
    }
  }
}

int ArcTopology::LiveArcCount() const {
  int live = 0;
  for (int a = 1; a <= ArcCount(); ++a) live += IsLive(a) ? 1 : 0;
  return live;
}

// Deleted arcs keep their number and slot, so every loop over the numbers has to ask this. Slot 0
// and numbers out of range are not live.
bool ArcTopology::IsLive(int a) const {
  return a >= 1 && a <= ArcCount() && arcs_[static_cast<std::size_t>(a)].deleted == 0;
}

// Cuts an arc in two; the arc keeps the first part and the rest gets the next free number. P0 P1
// P2 P3 cut at index 1 gives P0 P1 and P1 P2 P3; with a point Q inside that segment it gives P0 P1
// Q and Q P2 P3. The side ids go to both parts. The index is not checked, and the point must not
// lie in the arc's own points, which are shortened before it is read.
int ArcTopology::SplitArc(int arc, int index, const FPOINT* point) {
  const Arc& head = arcs_[static_cast<std::size_t>(arc)];
  Arc tail;
  tail.deleted = head.deleted;
  tail.id = head.id;
  tail.used = head.used;
  tail.rightId = head.rightId;
  tail.leftId = head.leftId;
  tail.startNode = head.startNode;
  tail.endNode = head.endNode;
  std::vector<FPOINT>& from = arcs_[static_cast<std::size_t>(arc)].points;
  tail.points.assign(from.begin() + index, from.end());
  from.resize(static_cast<std::size_t>(index) + 1);
  if (point != nullptr) {
    tail.points.front() = *point;
    from.push_back(*point);
  }
  CalcBounds(from.data(), static_cast<int>(from.size()), arcs_[static_cast<std::size_t>(arc)].extent);
  CalcBounds(tail.points.data(), static_cast<int>(tail.points.size()), tail.extent);
  // This may move every arc, so head and from, and references held by callers, are invalid from
  // here on.
  arcs_.push_back(std::move(tail));
  return ArcCount();
}

// An exact match anywhere in the arc goes before an earlier vertex that is only close. Returns -1
// when no vertex is within reach.
int ArcTopology::NearVertex(int arc, const FPOINT& point) const {
  const std::vector<FPOINT>& p = arcs_[static_cast<std::size_t>(arc)].points;
  const auto exact = std::find(p.begin(), p.end(), point);
  if (exact != p.end()) return static_cast<int>(exact - p.begin());
  for (std::size_t v = 0; v < p.size(); ++v) {
    if (std::fabs(p[v].x - point.x) < kOnSegmentTolerance && std::fabs(p[v].y - point.y) < kOnSegmentTolerance) {
      return static_cast<int>(v);
    }
  }
  return -1;
}

// Returns the lowest segment that fits, so a point on an inner vertex gives the segment ending
// there rather than the one starting there.
int ArcTopology::SegmentThrough(int arc, const FPOINT& point) const {
  const std::vector<FPOINT>& p = arcs_[static_cast<std::size_t>(arc)].points;
  for (std::size_t s = 0; s + 1 < p.size(); ++s) {
    if (PointOnSegment(point, p[s], p[s + 1])) return static_cast<int>(s);
  }
  return -1;
}

// Returns 0 for none, in which case segment has no meaning. The box is widened by the tolerance
// because a point accepted by PointOnSegment may lie just outside it.
int ArcTopology::FindArcThroughPoint(const FPOINT& point, int except, int& segment) const {
  for (int a = 1; a <= ArcCount(); ++a) {
    if (a == except || !IsLive(a)) continue;
    const FRECT& e = arcs_[static_cast<std::size_t>(a)].extent;
    if (point.x < e.xmin - kOnSegmentTolerance || point.x > e.xmax + kOnSegmentTolerance ||
        point.y < e.ymin - kOnSegmentTolerance || point.y > e.ymax + kOnSegmentTolerance) {
      continue;
    }
    segment = SegmentThrough(a, point);
    if (segment >= 0) return a;
  }
  return 0;
}

void ArcTopology::SplitArcAtPoints(int arc, const std::vector<FPOINT>& points) {
  // Each point is placed on the arc as it is now, and the splits run from the arc's end
  // backwards, so that the places found stay valid and the arc keeps its first part.
  struct Place {
    int index;
    double t;  // 0 at the vertex itself; inside the segment otherwise
    bool inside;
    FPOINT point;
  };
  std::vector<Place> places;
  // Both p and n are used only while places are collected, before the first split can move the
  // arcs.
  const std::vector<FPOINT>& p = arcs_[static_cast<std::size_t>(arc)].points;
  const int n = static_cast<int>(p.size());
  for (const FPOINT& q : points) {
    // A point at a vertex, or within the tolerance of one, splits there: a point inserted
    // next to a vertex would leave a sliver arc that meets its neighbours again and again.
    const int v = NearVertex(arc, q);
    if (v >= 0) {
      // The two ends of the arc need no cut, as the arc already stops there.
      if (v > 0 && v < n - 1) places.push_back({v, 0.0, false, p[static_cast<std::size_t>(v)]});
      continue;
    }
    const int s = SegmentThrough(arc, q);
    if (s < 0) continue;
    places.push_back({s, ProjectOnSegment(q, p[static_cast<std::size_t>(s)], p[static_cast<std::size_t>(s) + 1]),
                      true, q});
  }
  // Latest place first. With contacts at 0.25 and 0.75 of segment 2 and one at vertex 4, the cuts
  // run vertex 4, 0.75, 0.25; each leaves the indices before it unchanged. A cut at vertex 2
  // itself, with t = 0, follows those inside segment 2.
  std::sort(places.begin(), places.end(), [](const Place& a, const Place& b) {
    return a.index != b.index ? a.index > b.index : a.t > b.t;
  });
  const Place* last = nullptr;
  for (const Place& place : places) {
    // Several contacts may have fallen on the same vertex or point. A second cut there would split
    // off an arc without length.
    if (last != nullptr && last->index == place.index && last->point == place.point) continue;
    last = &place;
    SplitArc(arc, place.index, place.inside ? &place.point : nullptr);
  }
}

// Makes every arc end meet other arcs at their ends: an arc that has the point as an inner vertex,
// or else one that passes through it, is cut there. Only the first such arc is cut;
// SplitAtContacts deals with the others. ArcCount is read anew each turn, so the tails get their
// own ends examined.
void ArcTopology::SplitAtEndPoints() {
  for (int i = 1; i <= ArcCount(); ++i) {
    if (!IsLive(i) || arcs_[static_cast<std::size_t>(i)].points.empty()) continue;
    // Copies, because a split may move the points they come from.
    const FPOINT ends[2] = {arcs_[static_cast<std::size_t>(i)].points.back(),
                            arcs_[static_cast<std::size_t>(i)].points.front()};
    for (const FPOINT& point : ends) {
      bool found = false;
      for (int j = 1; j <= ArcCount() && !found; ++j) {
        if (j == i || !IsLive(j)) continue;
        const Arc& arc = arcs_[static_cast<std::size_t>(j)];
        if (!BoxHolds(arc.extent, point)) continue;
        const auto at = std::find(arc.points.begin(), arc.points.end(), point);
        if (at == arc.points.end()) continue;
        // A vertex match settles the point even when it is an end of that arc and needs no cut;
        // the segment search below is only for points that match no vertex.
        found = true;
        const int v = static_cast<int>(at - arc.points.begin());
        if (v > 0 && v + 1 < static_cast<int>(arc.points.size())) SplitArc(j, v, nullptr);
      }
      if (found) continue;
      int segment = 0;
      const int through = FindArcThroughPoint(point, i, segment);
      if (through != 0) SplitArc(through, segment, &point);
    }
  }
}

void ArcTopology::SplitAtContacts() {
  // The arcs whose boxes may overlap come from a grid of cells over all of them; every arc
  // made by a split joins the cells of its box. Each turn still takes the later arcs in
  // number order.
  // About two cells a side per arc's square root: few cells for a few rings, at most
  // kMaxGrid a side.
  constexpr int kMaxGrid = 128;
  // For 100 arcs this gives 20 cells a side; from 4096 arcs on the limit of 128 holds.
  const int kGrid = std::clamp(static_cast<int>(2.0 * std::sqrt(static_cast<double>(ArcCount()))), 1, kMaxGrid);
  FRECT total{};
  bool any = false;
  for (int a = 1; a <= ArcCount(); ++a) {
    if (!IsLive(a) || arcs_[static_cast<std::size_t>(a)].points.empty()) continue;
    const FRECT& e = arcs_[static_cast<std::size_t>(a)].extent;
    if (!any) {
      total = e;
      any = true;
    } else {
      total.xmin = std::min(total.xmin, e.xmin);
      total.ymin = std::min(total.ymin, e.ymin);
      total.xmax = std::max(total.xmax, e.xmax);
      total.ymax = std::max(total.ymax, e.ymax);
    }
  }
  if (!any) return;
  // A total box without width or height gets scale 0, which puts everything in the first column or
  // row instead of dividing by zero.
  const double sx = total.xmax > total.xmin ? kGrid / (total.xmax - total.xmin) : 0.0;
  const double sy = total.ymax > total.ymin ? kGrid / (total.ymax - total.ymin) : 0.0;
  // The clamp matters at the far border: with 20 cells over a width of 10, x = 10 computes cell 20
  // and is put in 19.
  auto cellX = [&](double x) { return std::clamp(static_cast<int>((x - total.xmin) * sx), 0, kGrid - 1); };
  auto cellY = [&](double y) { return std::clamp(static_cast<int>((y - total.ymin) * sy), 0, kGrid - 1); };
  std::vector<std::vector<int>> cells(static_cast<std::size_t>(kGrid) * kGrid);
  int registered = 0;
  // Enters only arcs added since the last call. An arc shortened by a cut stays in the cells of
  // its former box; the box test before the intersection sorts out the surplus.
  auto registerNew = [&] {
    for (; registered < ArcCount(); ++registered) {
      const int a = registered + 1;
      if (!IsLive(a) || arcs_[static_cast<std::size_t>(a)].points.empty()) continue;
      const FRECT& e = arcs_[static_cast<std::size_t>(a)].extent;
      for (int x = cellX(e.xmin); x <= cellX(e.xmax); ++x) {
        for (int y = cellY(e.ymin); y <= cellY(e.ymax); ++y) {
          cells[static_cast<std::size_t>(y) * kGrid + static_cast<std::size_t>(x)].push_back(a);
        }
      }
    }
  };
  registerNew();
  std::vector<int> seen;
  std::vector<int> candidates;
  std::vector<FPOINT> contacts;
  for (int a = 1; a <= ArcCount(); ++a) {
    if (!IsLive(a) || arcs_[static_cast<std::size_t>(a)].points.empty()) continue;
    // Holds for each arc the last turn that listed it, so an arc found in several cells becomes a
    // candidate once and nothing needs clearing between turns. It grows with the tails.
    seen.resize(arcs_.size(), 0);
    candidates.clear();
    const FRECT box = arcs_[static_cast<std::size_t>(a)].extent;
    for (int x = cellX(box.xmin); x <= cellX(box.xmax); ++x) {
      for (int y = cellY(box.ymin); y <= cellY(box.ymax); ++y) {
        for (int b : cells[static_cast<std::size_t>(y) * kGrid + static_cast<std::size_t>(x)]) {
          // Each pair is handled in the turn of its lower number, and an arc is not compared with
          // itself.
          if (b <= a || seen[static_cast<std::size_t>(b)] == a) continue;
          seen[static_cast<std::size_t>(b)] = a;
          candidates.push_back(b);
        }
      }
    }
    std::sort(candidates.begin(), candidates.end());
    for (int b : candidates) {
      if (!IsLive(a)) break;
      if (!IsLive(b)) continue;
      // Fetched again for every candidate, since the cuts of the previous one may have moved the
      // arcs and shortened arc a.
      const Arc& arcA = arcs_[static_cast<std::size_t>(a)];
      const Arc& arcB = arcs_[static_cast<std::size_t>(b)];
      if (!BoxesOverlap(arcA.extent, arcB.extent)) continue;
      contacts.clear();
      IntersectPolylines(static_cast<int>(arcA.points.size()), arcA.points.data(),
                         static_cast<int>(arcB.points.size()), arcB.points.data(), contacts,
                         kIntersectForRings);
      if (contacts.empty()) continue;
      // A contact within the tolerance of a vertex of either arc is that vertex, so that
      // both arcs are cut at exactly one point.
      for (FPOINT& q : contacts) {
        int v = NearVertex(a, q);
        if (v >= 0) {
          q = arcs_[static_cast<std::size_t>(a)].points[static_cast<std::size_t>(v)];
        } else if ((v = NearVertex(b, q)) >= 0) {
          q = arcs_[static_cast<std::size_t>(b)].points[static_cast<std::size_t>(v)];
        }
      }
      // The tails split off both arcs come at the end and meet the later arcs in their turn.
      SplitArcAtPoints(b, contacts);
      SplitArcAtPoints(a, contacts);
      registerNew();
    }
  }
}

// Builds the nodes afresh from the ends of the live arcs. A node lists a for an arc starting there
// and -a for one ending there, so a closed arc appears twice at its node. Live arcs must have
// points; MergeFaces deletes the empty ones first. Returns false when no live arc is left.
bool ArcTopology::BuildNodes() {
  nodes_.assign(1, Node{});
  std::unordered_map<PointKey, int, PointKeyHash> index;
  index.reserve(static_cast<std::size_t>(2 * ArcCount() + 1));
  auto attach = [&](const FPOINT& p, int end) {
    // Adding 0.0 turns -0.0 into +0.0 and changes no other value, so both zeros hash alike.
    const PointKey key{p.x + 0.0, p.y + 0.0};
    auto [at, added] = index.try_emplace(key, static_cast<int>(nodes_.size()));
    if (added) nodes_.push_back(Node{p.x, p.y, {}});
    nodes_[static_cast<std::size_t>(at->second)].ends.push_back(end);
    return at->second;
  };
  for (int a = 1; a <= ArcCount(); ++a) {
    if (!IsLive(a)) continue;
    Arc& arc = arcs_[static_cast<std::size_t>(a)];
    arc.startNode = attach(arc.points.front(), a);
    arc.endNode = arc.points.size() > 1 ? attach(arc.points.back(), -a) : arc.startNode;
  }
  return NodeCount() > 0;
}

// Frees the points but keeps the number, so other arc numbers stay valid. The arc leaves the lists
// of its nodes, so that no walk can turn into it. Node numbers outside the present nodes are
// passed over, which allows deletion before BuildNodes.
bool ArcTopology::DeleteArc(int a) {
  if (a < 1 || a > ArcCount()) {
    ShowWarning("deleteArc %d\n", a);
    return false;
  }
  Arc& arc = arcs_[static_cast<std::size_t>(a)];
  if (arc.deleted != 0) return false;
  std::vector<FPOINT>().swap(arc.points);
  arc.deleted = 1;
  for (int node : {arc.startNode, arc.endNode}) {
    if (node < 1 || node > NodeCount()) continue;
    std::vector<int>& ends = nodes_[static_cast<std::size_t>(node)].ends;
    ends.erase(std::remove_if(ends.begin(), ends.end(), [a](int e) { return e == a || e == -a; }),
               ends.end());
  }
  return true;
}

// Where neighbours share a border, the cuts leave two arcs with the same points; the one listed
// later at the node goes. DeleteArc shortens the very list being scanned, so the scan starts over
// after each removal.
void ArcTopology::RemoveDuplicateArcs() {
  for (int n = 1; n <= NodeCount(); ++n) {
    const std::vector<int>& ends = nodes_[static_cast<std::size_t>(n)].ends;
    bool again = true;
    while (again) {
      again = false;
      for (std::size_t i = 0; i < ends.size() && !again; ++i) {
        for (std::size_t j = i + 1; j < ends.size() && !again; ++j) {
          const int e = ends[i];
          const int f = ends[j];
          // These are the two ends of one closed arc, not a pair.
          if (e == -f) continue;
          const int a = std::abs(e);
          const int b = std::abs(f);
          if (!IsLive(a) || !IsLive(b)) continue;
          const std::vector<FPOINT>& pa = arcs_[static_cast<std::size_t>(a)].points;
          const std::vector<FPOINT>& pb = arcs_[static_cast<std::size_t>(b)].points;
          if (pa.size() != pb.size()) continue;
          // Ends of equal sign both leave or both reach this node, so the points must agree in
          // order; with opposite signs one arc is compared backwards.
          const bool same = (e > 0) == (f > 0) ? std::equal(pa.begin(), pa.end(), pb.begin())
                                               : std::equal(pa.begin(), pa.end(), pb.rbegin());
          if (!same) continue;
          DeleteArc(b);
          again = true;
        }
      }
    }
  }
}

// A positive number means travel from start to end, a negative one the way back. DepartureNode is
// the counterpart.
int ArcTopology::ArrivalNode(int signedArc) const {
  const Arc& arc = arcs_[static_cast<std::size_t>(std::abs(signedArc))];
  return signedArc > 0 ? arc.endNode : arc.startNode;
}

int ArcTopology::DepartureNode(int signedArc) const {
  const Arc& arc = arcs_[static_cast<std::size_t>(std::abs(signedArc))];
  return signedArc > 0 ? arc.startNode : arc.endNode;
}

// Gives the end that follows the given one in order of angle about the node, going from the last
// back to the first. TraceRing passes the arc it arrived by, reversed, and so keeps to one face
// all the way round. Returns 0 when the given end has no direction here.
int ArcTopology::NextArcAround(int node, int end) const {
  const Node& nd = nodes_[static_cast<std::size_t>(node)];
  // Two ends, the usual node: in any order of angles each follows the other.
  if (nd.ends.size() == 2 && arcs_[static_cast<std::size_t>(std::abs(nd.ends[0]))].points.size() >= 2 &&
      arcs_[static_cast<std::size_t>(std::abs(nd.ends[1]))].points.size() >= 2) {
    if (nd.ends[0] == end) return nd.ends[1];
    if (nd.ends[1] == end) return nd.ends[0];
    return 0;
  }
  // Scratch space kept between calls to save allocations; calls on the same object must therefore
  // not run at the same time, though the method is const.
  std::vector<std::pair<double, int>>& around = around_;
  around.clear();
  for (int e : nd.ends) {
    const std::vector<FPOINT>& p = arcs_[static_cast<std::size_t>(std::abs(e))].points;
    if (p.size() < 2) continue;
    const FPOINT& next = e > 0 ? p[1] : p[p.size() - 2];
    around.emplace_back(Atan2Positive(next.x - nd.x, next.y - nd.y), e);
  }
  std::stable_sort(around.begin(), around.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  for (std::size_t i = 0; i < around.size(); ++i) {
    if (around[i].second == end) return around[(i + 1) % around.size()].second;
  }
  return 0;
}

// Walks from node n along s until it is back at n. The stamps belong to the current walk only, so
// raising stamp_ voids all marks of earlier walks without clearing them; TraceFaces must have
// sized the arrays. On failure ring still holds the arcs of the walk, which the caller marks as
// used.
bool ArcTopology::TraceRing(int s, int n, std::vector<int>& ring) {
  ring.assign(1, s);
  ++stamp_;
  arcStamp_[static_cast<std::size_t>(std::abs(s))] = stamp_;
  for (;;) {
    const int v = ring.back();
    const int m = ArrivalNode(v);
    if (m == n) return true;
    if (nodes_[static_cast<std::size_t>(m)].ends.size() < 2) {
      ShowWarning("unclosed\n");
      return false;
    }
    const int c = NextArcAround(m, -v);
    if (c == 0) {
      ShowWarning("unclosed_2\n");
      return false;
    }
    // Meeting an arc of this walk again, in either direction, would lead round without end.
    if (arcStamp_[static_cast<std::size_t>(std::abs(c))] == stamp_) {
      ShowWarning("unclosed_3 %d, %d\n", c, v);
      return false;
    }
    if (nodeStamp_[static_cast<std::size_t>(m)] == stamp_) {
      // A loop back to a node passed before: it is left out, and traced on its own later.
      const std::size_t keep = static_cast<std::size_t>(nodeAt_[static_cast<std::size_t>(m)]);
      // Say arcs 1 and 2 reached this node, so nodeAt_ is 2, and arcs 3 and 4 led back to it. Arcs
      // 3 and 4 are dropped with their stamps and those of the nodes between, and the walk goes on
      // from 1 2. The node itself stays marked, as it is still on the way.
      for (std::size_t k = keep; k < ring.size(); ++k) {
        arcStamp_[static_cast<std::size_t>(std::abs(ring[k]))] = 0;
        const int passed = ArrivalNode(ring[k]);
        if (passed != m) nodeStamp_[static_cast<std::size_t>(passed)] = 0;
      }
      ring.resize(keep);
    } else {
      nodeStamp_[static_cast<std::size_t>(m)] = stamp_;
      nodeAt_[static_cast<std::size_t>(m)] = static_cast<int>(ring.size());
    }
    if (static_cast<int>(ring.size()) >= kMaxRingArcs) {
      ShowWarning("max Arc %d\n", kMaxRingArcs);
      return false;
    }
    ring.push_back(c);
    arcStamp_[static_cast<std::size_t>(std::abs(c))] = stamp_;
  }
}

// Appends to out without clearing it. Each arc gives all but its last point, which the next arc
// repeats; the last arc then adds its end. Arcs A B C and C A become A B C A, a closed ring.
void ArcTopology::GetRingPoints(const std::vector<int>& ring, std::vector<FPOINT>& out) const {
  for (int e : ring) {
    const std::vector<FPOINT>& p = arcs_[static_cast<std::size_t>(std::abs(e))].points;
    if (p.empty()) continue;
    if (e > 0) {
      out.insert(out.end(), p.begin(), p.end() - 1);
    } else {
      out.insert(out.end(), p.rbegin(), p.rend() - 1);
    }
  }
  if (!ring.empty()) {
    const int last = ring.back();
    const std::vector<FPOINT>& p = arcs_[static_cast<std::size_t>(std::abs(last))].points;
    if (!p.empty()) out.push_back(last > 0 ? p.back() : p.front());
  }
}

// Walks every live arc once in each direction. Bit 1 of used marks the way from start to end, bit
// 2 the way back. faces_ is replaced only on full success, but side ids written during a failed
// pass remain.
bool ArcTopology::TraceFaces() {
  for (int a = 1; a <= ArcCount(); ++a) arcs_[static_cast<std::size_t>(a)].used = 0;
  arcStamp_.assign(arcs_.size(), 0);
  nodeStamp_.assign(nodes_.size(), 0);
  nodeAt_.assign(nodes_.size(), 0);
  stamp_ = 0;
  std::vector<Face> faces;
  int errors = 0;
  std::vector<int> ring;
  std::vector<FPOINT> points;
  for (int n = 1; n <= NodeCount(); ++n) {
    const std::vector<int> ends = nodes_[static_cast<std::size_t>(n)].ends;
    for (int e : ends) {
      const int bit = e > 0 ? 1 : 2;
      // Arcs of a loop that TraceRing left out are still unmarked, so they start a walk of their
      // own from another end.
      if ((arcs_[static_cast<std::size_t>(std::abs(e))].used & bit) != 0) continue;
      if (!TraceRing(e, n, ring)) {
        // The pass fails; the directions walked are not walked again, so that one broken
        // ring costs one walk and one message, not one from each of its ends.
        for (int r : ring) arcs_[static_cast<std::size_t>(std::abs(r))].used |= r > 0 ? 1 : 2;
        ++errors;
        continue;
      }
      int faceId = 0;
      for (int r : ring) {
        Arc& arc = arcs_[static_cast<std::size_t>(std::abs(r))];
        arc.used |= r > 0 ? 1 : 2;
        // The first id found on the walked side stands for the whole face and is written to all
        // its arcs below. So where two squares overlap, a stretch of one inside the other, at
        // first known on one side, gets an id on both.
        if (faceId == 0) faceId = r > 0 ? arc.rightId : arc.leftId;
      }
      points.clear();
      GetRingPoints(ring, points);
      if (SignedArea(points) > 0.0) continue;  // an outer side, counter-clockwise
      if (faceId == 0) continue;               // a hole of the union: no face
      for (int r : ring) {
        Arc& arc = arcs_[static_cast<std::size_t>(std::abs(r))];
        (r > 0 ? arc.rightId : arc.leftId) = faceId;
      }
      faces.push_back(Face{faceId, ring});
    }
  }
  // Both directions of each live arc must have been walked; otherwise some part of the net belongs
  // to no ring.
  for (int a = 1; a <= ArcCount(); ++a) {
    if (IsLive(a) && arcs_[static_cast<std::size_t>(a)].used != 3) ++errors;
  }
  if (errors > 0) return false;
  faces_ = std::move(faces);
  return true;
}

// Removes faces lying within another outline, such as a polygon standing in a hole of the union.
// RingTree numbers the rings from 1 in the order added, with 0 as the root, hence the subtraction
// when the faces are moved.
void ArcTopology::DropEnclosedFaces() {
  if (faces_.size() < 2) return;
  std::vector<std::vector<FPOINT>> rings(faces_.size());
  RingTree tree;
  for (std::size_t f = 0; f < faces_.size(); ++f) {
    GetRingPoints(faces_[f].arcs, rings[f]);
    tree.AddRing(static_cast<int>(rings[f].size()), rings[f].data());
  }
  tree.Build();
  // The rings directly under the root lie inside no other face; they keep their order.
  std::vector<int> kept(tree.Children(0).begin(), tree.Children(0).end());
  if (kept.size() == faces_.size()) return;
  std::sort(kept.begin(), kept.end());
  std::vector<Face> outermost;
  outermost.reserve(kept.size());
  for (int r : kept) outermost.push_back(std::move(faces_[static_cast<std::size_t>(r) - 1]));
  faces_ = std::move(outermost);
}

// Returns the number of outlines, or 0 when nothing is left, a walk fails or memory runs out. The
// arcs are cut and deleted in place, so afterwards they are no longer the rings that were added.
int ArcTopology::MergeFaces() {
  faces_.clear();
  try {
    // The splits multiply the arcs; room for them up front saves moving them again and again.
    arcs_.reserve(arcs_.size() * 16);
    SnapVertices();
    for (int a = 1; a <= ArcCount(); ++a) {
      Arc& arc = arcs_[static_cast<std::size_t>(a)];
      if (arc.deleted != 0 || arc.points.empty()) continue;
      const int id = arc.id == 0 ? kZeroId : arc.id;
      // The id goes to the inner side: left of a counter-clockwise ring, right of a clockwise one.
      // This must come before the cuts, since only whole rings have an orientation; SplitArc then
      // hands the ids on to the parts.
      const bool ccw = IsCounterClockwiseRing(arc.points.data(), static_cast<int>(arc.points.size()));
      (ccw ? arc.leftId : arc.rightId) = id;
    }
    SplitAtEndPoints();
    SplitAtContacts();
    // Arcs that enclose nothing: two equal points, or one point left of a ring.
    for (int a = 1; a <= ArcCount(); ++a) {
      const Arc& arc = arcs_[static_cast<std::size_t>(a)];
      if (arc.deleted != 0) continue;
      if (arc.points.size() < 2 || (arc.points.size() == 2 && arc.points[0] == arc.points[1])) {
        DeleteArc(a);
      }
    }
    if (!BuildNodes()) return 0;
    RemoveDuplicateArcs();
    // This pass is run for the ids it spreads to both sides of the arcs, not for its faces, so its
    // result is not tested.
    TraceFaces();
    // A stretch with a face on both sides separates two polygons of the union or lies
    // inside it.
    for (int a = 1; a <= ArcCount(); ++a) {
      const Arc& arc = arcs_[static_cast<std::size_t>(a)];
      if (arc.deleted == 0 && arc.rightId != 0 && arc.leftId != 0) DeleteArc(a);
    }
    // Built again so that nodes whose arcs are all gone disappear and an empty union is noticed.
    if (!BuildNodes()) {
      faces_.clear();
      return 0;
    }
    // The faces of the first pass are made of arcs that are gone now: only the second
    // pass can give outlines.
    if (!TraceFaces()) {
      faces_.clear();
      return 0;
    }
    DropEnclosedFaces();
  } catch (const std::bad_alloc&) {
    ShowMemoryError(static_cast<long long>(sizeof(Arc)) * static_cast<long long>(arcs_.size() + 1));
    faces_.clear();
    return 0;
  }
  return FaceCount();
}

// Faces count from 1. The closed outline is appended to out, and the result is the id of one of
// the polygons merged into it. A result of 0 can mean a number out of range or a polygon with id
// 0; in the first case out is left untouched.
int ArcTopology::GetFace(int face, std::vector<FPOINT>& out) const {
  if (face < 1 || face > FaceCount()) return 0;
  const Face& f = faces_[static_cast<std::size_t>(face) - 1];
  GetRingPoints(f.arcs, out);
  return f.id == kZeroId ? 0 : f.id;
}
