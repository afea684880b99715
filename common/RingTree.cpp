#include "common/RingTree.h"

#include <algorithm>
#include <cmath>

#include "common/PointArray.h"

namespace {

// A strict order on points for the shared-vertex search; every NaN sorts last and alike, so
// that damaged coordinates cannot break the sort (a NaN vertex is never looked up).
bool LessNanLast(double a, double b) {
  if (std::isnan(a)) return false;
  if (std::isnan(b)) return true;
  return a < b;
}

bool PointLess(const FPOINT& a, const FPOINT& b) {
  if (LessNanLast(a.x, b.x)) return true;
  if (LessNanLast(b.x, a.x)) return false;
  return LessNanLast(a.y, b.y);
}

bool HasVertex(const FPOINT& p, int n, const FPOINT* points) {
  for (int i = 0; i < n; ++i) {
    if (points[i].x == p.x && points[i].y == p.y) return true;
  }
  return false;
}

// A node's children get a grid from this many on.
constexpr std::size_t kGridFrom = 32;
// Grid cells per side, at most.
constexpr int kGridMaxSide = 512;
// A child whose box covers more cells is kept in the grid's list of wide children.
constexpr long long kCellsPerChild = 16;
// A ring whose box covers more cells is tested against every child.
constexpr long long kCellsPerQuery = 64;
// Two rings are chained only when every edge of the one stays farther than this share of
// the outer ring's size and coordinates from every edge of the other: far beyond the
// rounding of the crossing test, so that the test answers every point between them alike.
constexpr double kClearShare = 1e-9;
// Pairs of nearby edges examined per vertex before two rings are left unchained.
constexpr long long kEdgePairsPerVertex = 64;

bool FiniteBox(const RingTree::Ring& r) {
  return std::isfinite(r.xmin) && std::isfinite(r.ymin) && std::isfinite(r.xmax) &&
         std::isfinite(r.ymax);
}

double Cross(const FPOINT& o, const FPOINT& a, const FPOINT& b) {
  return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

double SquaredDistanceToSegment(const FPOINT& p, const FPOINT& a, const FPOINT& b) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double length2 = dx * dx + dy * dy;
  double t = length2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / length2 : 0.0;
  t = std::clamp(t, 0.0, 1.0);
  const double ex = a.x + t * dx - p.x, ey = a.y + t * dy - p.y;
  return ex * ex + ey * ey;
}

// True when segments ab and cd come no nearer than margin (squared: margin2) anywhere.
bool SegmentsApart(const FPOINT& a, const FPOINT& b, const FPOINT& c, const FPOINT& d,
                   double margin2) {
  const double d1 = Cross(c, d, a), d2 = Cross(c, d, b);
  const double d3 = Cross(a, b, c), d4 = Cross(a, b, d);
  if (!(d1 * d2 > 0) && !(d3 * d4 > 0)) return false;  // they may cross or touch
  return SquaredDistanceToSegment(a, c, d) > margin2 && SquaredDistanceToSegment(b, c, d) > margin2 &&
         SquaredDistanceToSegment(c, a, b) > margin2 && SquaredDistanceToSegment(d, a, b) > margin2;
}

struct Edge {
  double xmin, xmax, ymin, ymax;
  int from;  // the edge runs from vertex from - 1 (the last for 0) to from
};

void CollectEdges(const RingTree::Ring& ring, double xmin, double ymin, double xmax, double ymax,
                  std::vector<Edge>& out) {
  out.clear();
  for (int i = 0; i < ring.count; ++i) {
    const FPOINT& p = ring.points[i == 0 ? ring.count - 1 : i - 1];
    const FPOINT& q = ring.points[i];
    const Edge e{std::min(p.x, q.x), std::max(p.x, q.x), std::min(p.y, q.y), std::max(p.y, q.y), i};
    if (e.xmax < xmin || e.xmin > xmax || e.ymax < ymin || e.ymin > ymax) continue;
    out.push_back(e);
  }
  std::sort(out.begin(), out.end(), [](const Edge& a, const Edge& b) { return a.xmin < b.xmin; });
}

}  // namespace

// The boxes of a node's children in cells; a child is found in every cell its box touches.
// A ring's box that contains a child's box or lies in it shares a cell with it, as the cell
// of a coordinate never falls when the coordinate rises.
struct RingTree::ChildGrid {
  double x0 = 0, y0 = 0, fx = 0, fy = 0;
  int side = 1;
  std::size_t builtFor = 0;
  std::vector<std::vector<int>> cells;
  std::vector<int> wide;

  int Cell(double v, double origin, double factor) const {
    const double c = (v - origin) * factor;
    if (!(c > 0)) return 0;
    if (c >= side - 1) return side - 1;
    return static_cast<int>(c);
  }
  // The cell range of a box; the number of cells.
  long long Range(const Ring& r, int& cx0, int& cy0, int& cx1, int& cy1) const {
    cx0 = Cell(r.xmin, x0, fx);
    cx1 = Cell(r.xmax, x0, fx);
    cy0 = Cell(r.ymin, y0, fy);
    cy1 = Cell(r.ymax, y0, fy);
    if (cx1 < cx0 || cy1 < cy0) {  // a box with NaN corners: every cell
      cx0 = cy0 = 0;
      cx1 = cy1 = side - 1;
    }
    return static_cast<long long>(cx1 - cx0 + 1) * (cy1 - cy0 + 1);
  }
};

RingTree::RingTree() { Init(); }

RingTree::~RingTree() = default;

void RingTree::Init() {
  rings_.assign(1, Ring{});
  nodes_.assign(1, {});
  scratch_.clear();
  parent_.assign(1, -1);
  order_.assign(1, 0);
  clock_ = 0;
  chainOf_.assign(1, -1);
  chainIndex_.assign(1, 0);
  chains_.clear();
  grids_.clear();
  grids_.resize(1);
  collected_.assign(1, 0);
}

void RingTree::Free() {
  std::vector<Ring>().swap(rings_);
  std::vector<std::vector<int>>().swap(nodes_);
  std::vector<std::pair<int, int>>().swap(scratch_);
  std::vector<int>().swap(parent_);
  std::vector<std::uint64_t>().swap(order_);
  std::vector<int>().swap(chainOf_);
  std::vector<int>().swap(chainIndex_);
  std::vector<std::vector<int>>().swap(chains_);
  std::vector<std::unique_ptr<ChildGrid>>().swap(grids_);
  std::vector<char>().swap(collected_);
  std::vector<int>().swap(candidates_);
  Init();
}

int RingTree::AddRing(int count, const FPOINT* points) {
  FRECT box{};
  if (count > 0 && points != nullptr) CalcBounds(points, count, box);
  return AddRing(count, points, box);
}

int RingTree::AddRing(int count, const FPOINT* points, const FRECT& box) {
  Ring ring;
  ring.count = points != nullptr && count > 0 ? count : 0;
  ring.points = points;
  ring.xmin = box.xmin;
  ring.ymin = box.ymin;
  ring.xmax = box.xmax;
  ring.ymax = box.ymax;
  rings_.push_back(ring);
  nodes_.emplace_back();
  parent_.push_back(-1);
  order_.push_back(0);
  chainOf_.push_back(-1);
  chainIndex_.push_back(0);
  grids_.emplace_back();
  collected_.push_back(0);
  return RingCount();
}

void RingTree::Build() {
  for (int r = 1; r <= RingCount(); ++r) Insert(r, 0);
}

void RingTree::Insert(int r, int node) {
  scratch_.clear();
  int current = node;
  for (;;) {
    current = DescendChain(r, current);
    const std::vector<int>& children = nodes_[current];
    int inside = -1;
    auto visit = [&](int c) {
      if (Contains(r, c)) {
        inside = c;
        return true;
      }
      if (Contains(c, r)) scratch_.emplace_back(current, c);
      return false;
    };
    if (GridCandidates(current, r, candidates_)) {
      for (int c : candidates_) {
        if (visit(c)) break;
      }
    } else {
      for (int k = static_cast<int>(children.size()) - 1; k >= 0; --k) {
        if (visit(children[k])) break;
      }
    }
    if (inside < 0) break;
    // Rings collected on the way down stay collected (rings that touch or cross are not
    // nested consistently); each leaves the child list it was found in, so that no ring
    // ends up in two places of the tree.
    current = inside;
  }
  std::vector<int>& own = nodes_[r];
  for (const auto& [parent, c] : scratch_) {
    own.push_back(c);
    collected_[c] = 1;
    CutChain(parent, c);
    parent_[c] = r;
    order_[c] = ++clock_;
  }
  // Each leaves its list in one pass over the list; the rings of one list were collected
  // one after another.
  int cleaned = -1;
  for (const auto& [parent, c] : scratch_) {
    if (parent == cleaned) continue;
    cleaned = parent;
    std::erase_if(nodes_[parent], [this](int k) { return collected_[k] != 0; });
  }
  for (const auto& pc : scratch_) collected_[pc.second] = 0;

  std::vector<int>& list = nodes_[current];
  if (list.size() == 1) CutChain(current, list[0]);
  list.push_back(r);
  parent_[r] = current;
  order_[r] = ++clock_;
  if (grids_[current]) GridAdd(*grids_[current], r);
  if (list.size() == 1 && current != 0 && LiesClearInside(r, current)) ExtendChain(current, r);
}

RingTree::Ring RingTree::Bounds() const {
  Ring all;
  bool any = false;
  for (std::size_t i = 1; i < rings_.size(); ++i) {
    const Ring& r = rings_[i];
    if (!FiniteBox(r)) continue;
    all.xmin = any ? std::min(all.xmin, r.xmin) : r.xmin;
    all.ymin = any ? std::min(all.ymin, r.ymin) : r.ymin;
    all.xmax = any ? std::max(all.xmax, r.xmax) : r.xmax;
    all.ymax = any ? std::max(all.ymax, r.ymax) : r.ymax;
    any = true;
  }
  return all;
}

int RingTree::DescendChain(int r, int node) const {
  const int id = node > 0 ? chainOf_[node] : -1;
  if (id < 0) return node;
  const std::vector<int>& chain = chains_[id];
  const int top = chainIndex_[node];
  const int bottom = static_cast<int>(chain.size()) - 1;
  if (top >= bottom) return node;
  if (Contains(r, chain[bottom])) return chain[bottom];
  // The rings of the chain that contain r are the ones above some depth: find it.
  int in = top, out = bottom;
  while (out - in > 1) {
    const int middle = in + (out - in) / 2;
    if (Contains(r, chain[middle])) {
      in = middle;
    } else {
      out = middle;
    }
  }
  return chain[in];
}

bool RingTree::LiesClearInside(int child, int parent) const {
  const Ring& a = rings_[parent];
  const Ring& b = rings_[child];
  if (a.count < 3 || b.count < 1 || !FiniteBox(a) || !FiniteBox(b)) return false;
  if (!(b.xmin > a.xmin && b.ymin > a.ymin && b.xmax < a.xmax && b.ymax < a.ymax)) return false;
  const double scale = std::max({std::fabs(a.xmin), std::fabs(a.ymin), std::fabs(a.xmax),
                                 std::fabs(a.ymax), a.xmax - a.xmin, a.ymax - a.ymin});
  const double margin = scale * kClearShare;
  if (!(margin > 0) || !std::isfinite(margin)) return false;
  std::vector<Edge> outer, inner;
  CollectEdges(a, b.xmin - margin, b.ymin - margin, b.xmax + margin, b.ymax + margin, outer);
  CollectEdges(b, b.xmin - margin, b.ymin - margin, b.xmax + margin, b.ymax + margin, inner);
  double widest = 0;
  for (const Edge& e : inner) widest = std::max(widest, e.xmax - e.xmin);
  long long budget = kEdgePairsPerVertex * (static_cast<long long>(a.count) + b.count);
  for (const Edge& e : outer) {
    auto it = std::lower_bound(inner.begin(), inner.end(), e.xmin - margin - widest,
                               [](const Edge& f, double x) { return f.xmin < x; });
    for (; it != inner.end() && it->xmin <= e.xmax + margin; ++it) {
      if (it->xmax < e.xmin - margin || it->ymax < e.ymin - margin || it->ymin > e.ymax + margin) {
        continue;
      }
      if (--budget < 0) return false;
      const FPOINT& p = a.points[e.from == 0 ? a.count - 1 : e.from - 1];
      const FPOINT& q = a.points[e.from];
      const FPOINT& u = b.points[it->from == 0 ? b.count - 1 : it->from - 1];
      const FPOINT& v = b.points[it->from];
      if (!SegmentsApart(p, q, u, v, margin * margin)) return false;
    }
  }
  // No edges come near each other: the inner ring lies wholly on one side of the outer.
  return PointInPolygon(b.points[0], a.count, a.points);
}

void RingTree::ExtendChain(int node, int child) {
  int id = chainOf_[node];
  if (id < 0) {
    id = static_cast<int>(chains_.size());
    chains_.push_back({node});
    chainOf_[node] = id;
    chainIndex_[node] = 0;
  }
  chainOf_[child] = id;
  chainIndex_[child] = static_cast<int>(chains_[id].size());
  chains_[id].push_back(child);
}

void RingTree::CutChain(int parent, int child) {
  const int id = chainOf_[child];
  if (id < 0 || parent <= 0 || chainOf_[parent] != id ||
      chainIndex_[child] != chainIndex_[parent] + 1) {
    return;
  }
  std::vector<int>& chain = chains_[id];
  const std::size_t cut = static_cast<std::size_t>(chainIndex_[child]);
  std::vector<int> lower(chain.begin() + static_cast<std::ptrdiff_t>(cut), chain.end());
  chain.resize(cut);
  if (chain.size() == 1) chainOf_[chain[0]] = -1;
  if (lower.size() == 1) {
    chainOf_[lower[0]] = -1;
    return;
  }
  const int lowerId = static_cast<int>(chains_.size());
  for (std::size_t i = 0; i < lower.size(); ++i) {
    chainOf_[lower[i]] = lowerId;
    chainIndex_[lower[i]] = static_cast<int>(i);
  }
  chains_.push_back(std::move(lower));
}

void RingTree::GridAdd(ChildGrid& grid, int child) const {
  int cx0, cy0, cx1, cy1;
  if (grid.Range(rings_[child], cx0, cy0, cx1, cy1) > kCellsPerChild) {
    grid.wide.push_back(child);
    return;
  }
  for (int y = cy0; y <= cy1; ++y) {
    for (int x = cx0; x <= cx1; ++x) grid.cells[static_cast<std::size_t>(y * grid.side + x)].push_back(child);
  }
}

bool RingTree::GridCandidates(int node, int r, std::vector<int>& out) {
  const std::vector<int>& children = nodes_[node];
  if (children.size() < kGridFrom) return false;
  std::unique_ptr<ChildGrid>& grid = grids_[node];
  if (!grid || children.size() > 2 * grid->builtFor) {
    grid = std::make_unique<ChildGrid>();
    // Over the node's own box (the whole of the rings for the root), where every child
    // that the node contains lies, however the children come.
    const Ring& area = node > 0 && FiniteBox(rings_[node]) ? rings_[node] : Bounds();
    const double xmin = area.xmin, ymin = area.ymin, xmax = area.xmax, ymax = area.ymax;
    grid->side = std::clamp(static_cast<int>(std::sqrt(static_cast<double>(children.size()))), 4,
                            kGridMaxSide);
    grid->x0 = xmin;
    grid->y0 = ymin;
    const double width = xmax - xmin, height = ymax - ymin;
    grid->fx = width > 0 && std::isfinite(width) ? grid->side / width : 0.0;
    grid->fy = height > 0 && std::isfinite(height) ? grid->side / height : 0.0;
    if (!std::isfinite(grid->fx)) grid->fx = 0.0;
    if (!std::isfinite(grid->fy)) grid->fy = 0.0;
    grid->cells.resize(static_cast<std::size_t>(grid->side) * static_cast<std::size_t>(grid->side));
    grid->builtFor = children.size();
    for (int c : children) GridAdd(*grid, c);
  }
  int cx0, cy0, cx1, cy1;
  if (grid->Range(rings_[r], cx0, cy0, cx1, cy1) > kCellsPerQuery) return false;
  out.clear();
  auto take = [&](int c) {
    if (parent_[c] == node && c != r) out.push_back(c);
  };
  for (int c : grid->wide) take(c);
  for (int y = cy0; y <= cy1; ++y) {
    for (int x = cx0; x <= cx1; ++x) {
      for (int c : grid->cells[static_cast<std::size_t>(y * grid->side + x)]) take(c);
    }
  }
  std::sort(out.begin(), out.end(), [this](int a, int b) { return order_[a] > order_[b]; });
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return true;
}

int RingTree::FirstUnsharedVertex(const Ring& a, const Ring& b) const {
  // Usually the first vertex is not shared and one pass over b settles it; only rings that
  // share vertices pay for a sorted copy of b.
  if (!HasVertex(a.points[0], b.count, b.points)) return 0;
  std::vector<FPOINT> sorted(b.points, b.points + b.count);
  std::sort(sorted.begin(), sorted.end(), PointLess);
  for (int i = 1; i < a.count; ++i) {
    const FPOINT& p = a.points[i];
    if (std::isnan(p.x) || std::isnan(p.y)) return i;
    auto it = std::lower_bound(sorted.begin(), sorted.end(), p, PointLess);
    if (it == sorted.end() || it->x != p.x || it->y != p.y) return i;
  }
  return -1;
}

bool RingTree::Contains(int a, int b) const {
  const Ring& ra = rings_[a];
  const Ring& rb = rings_[b];
  if (ra.count <= 0) return false;
  if (!(ra.xmin >= rb.xmin && ra.ymin >= rb.ymin && ra.xmax <= rb.xmax && ra.ymax <= rb.ymax)) {
    return false;
  }
  const int k = FirstUnsharedVertex(ra, rb);
  if (k < 0) return false;
  return PointInPolygon(ra.points[k], rb.count, rb.points);
}
