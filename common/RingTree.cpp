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

}  // namespace

RingTree::RingTree() { Init(); }

void RingTree::Init() {
  rings_.assign(1, Ring{});
  nodes_.assign(1, {});
  scratch_.clear();
}

void RingTree::Free() {
  std::vector<Ring>().swap(rings_);
  std::vector<std::vector<int>>().swap(nodes_);
  std::vector<std::pair<int, int>>().swap(scratch_);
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
  return RingCount();
}

void RingTree::Build() {
  for (int r = 1; r <= RingCount(); ++r) Insert(r, 0);
}

void RingTree::Insert(int r, int node) {
  scratch_.clear();
  int current = node;
  for (;;) {
    const std::vector<int>& children = nodes_[current];
    int inside = -1;
    for (int k = static_cast<int>(children.size()) - 1; k >= 0; --k) {
      const int c = children[k];
      if (Contains(r, c)) {
        inside = c;
        break;
      }
      if (Contains(c, r)) scratch_.emplace_back(current, c);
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
    std::vector<int>& list = nodes_[parent];
    list.erase(std::find(list.begin(), list.end(), c));
  }
  nodes_[current].push_back(r);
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
