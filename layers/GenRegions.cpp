// The node table of the user layer and the assembly of polygon regions from boundary rings.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>
#include <stdexcept>

#include "common/Messages.h"
#include "common/RingTree.h"
#include "layers/Gen.h"

namespace {

// The node index. A line end's bucket is one of 8192, keyed by the low 13 bits of its
// scaled distance from the extent's left edge; the bucket number and the exact position
// together choose a slot of one open-addressing table of node numbers, so that a crowded
// bucket (ends on one meridian, a stale extent) costs no more than a sparse one and the
// build stays linear in the number of ends. Nodes keep the order in which they were made.
class NodeIndex {
 public:
  static constexpr int kBuckets = 8192;

  // Room for at most maxNodes nodes.
  NodeIndex(const FRECT& extent, const std::vector<GenNode>& nodes, std::size_t maxNodes)
      : xmin_(extent.xmin), nodes_(nodes) {
    const double width = extent.xmax - extent.xmin;
    if (width > 0) {
      const double c = std::trunc(kBuckets / width);
      if (c >= kFewestPerUnit) scale_ = c;
    }
    std::size_t size = 16;
    while (size < 2 * maxNodes) size *= 2;
    slots_.assign(size, 0);
    mask_ = size - 1;
  }

  // The node at exactly (x, y), or 0; slot receives where a new node goes.
  int Find(double x, double y, std::size_t& slot) const {
    std::size_t s = SlotOf(x, y);
    for (;; s = (s + 1) & mask_) {
      const std::int32_t n = slots_[s];
      if (n == 0) break;
      if (nodes_[n].x == x && nodes_[n].y == y) return n;
    }
    slot = s;
    return 0;
  }

  void Add(std::size_t slot, int node) { slots_[slot] = node; }

  int BucketOf(double x) const {
    double v = std::trunc((x - xmin_) * scale_);
    if (!std::isfinite(v)) return 0;
    // The low bits of the integer in two's complement, also for negative values.
    v = std::fmod(v, static_cast<double>(kBuckets));
    if (v < 0) v += kBuckets;
    return static_cast<int>(v) & (kBuckets - 1);
  }

 private:
  static constexpr double kFewestPerUnit = 10.0;

  static std::uint64_t Bits(double v) {
    const double normal = v + 0.0;  // -0.0 and 0.0 compare equal: one key
    std::uint64_t bits;
    std::memcpy(&bits, &normal, sizeof bits);
    return bits;
  }

  static std::uint64_t Mix(std::uint64_t z) {
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }

  std::size_t SlotOf(double x, double y) const {
    const std::uint64_t h =
        Mix(Mix(static_cast<std::uint64_t>(BucketOf(x)) ^ Bits(x)) ^ Bits(y));
    return static_cast<std::size_t>(h) & mask_;
  }

  double xmin_;
  double scale_ = 1.0;
  const std::vector<GenNode>& nodes_;
  std::vector<std::int32_t> slots_;
  std::size_t mask_ = 0;
};

}  // namespace

int Gen::BuildNodes() {
  // Most nodes join two ends: a closed ring's, or two lines meeting.
  constexpr std::size_t kUsualEnds = 2;
  if (lineCount_ == 0) return 0;
  const long long wanted = 2LL * lineCount_ + 1;
  nodeCount_ = 0;
  try {
    if (static_cast<long long>(nodes_.size()) < wanted) {
      std::vector<GenNode> grown(static_cast<std::size_t>(wanted));
      nodes_.swap(grown);
    } else {
      for (GenNode& node : nodes_) node = GenNode{};
    }
    nodeCapacity_ = static_cast<int>(nodes_.size());

    NodeIndex index(Extent(), nodes_, static_cast<std::size_t>(wanted));
    auto addEnd = [&](const FPOINT& p, std::int32_t signedLine) {
      std::size_t slot = 0;
      int n = index.Find(p.x, p.y, slot);
      if (n == 0) {
        n = ++nodeCount_;
        nodes_[n].x = p.x;
        nodes_[n].y = p.y;
        nodes_[n].lines.reserve(kUsualEnds);
        index.Add(slot, n);
      }
      nodes_[n].lines.push_back(signedLine);
    };
    for (int i = 1; i <= lineCount_; ++i) {
      const GenLine& line = lines_[i];
      if (line.state == kStateDeleted || line.points.empty()) continue;
      addEnd(line.points.front(), i);
      if (line.points.size() != 1) addEnd(line.points.back(), -i);
    }
  } catch (const std::bad_alloc&) {
    // The old line lists are gone already: the table is left empty.
    for (GenNode& node : nodes_) std::vector<std::int32_t>().swap(node.lines);
    nodeCount_ = 0;
    ShowMemoryError(wanted * static_cast<long long>(sizeof(GenNode)));
    return 0;
  }
  return 1;
}

void Gen::MakeRegion(int polygon) {
  if (polygon < 1 || polygon > polygonCount_) return;
  GenPolygon& p = polygons_[polygon];
  RingTree tree;
  for (int j = 0; j < p.LineCount(); ++j) {
    const GenLine* line = BoundaryLine(p, j);
    if (line == nullptr) {
      tree.AddRing(0, nullptr, FRECT{});
    } else {
      tree.AddRing(line->VertexCount(), line->points.data(), line->extent);
    }
  }
  tree.Build();

  // Level by level: the regions of a node's children (each outer ring with its holes),
  // then, for each hole in that order that holds islands, the same with the hole in the
  // place of the node. An explicit stack keeps deep nesting off the call stack.
  std::vector<std::int32_t> lines;
  std::vector<std::int32_t> ringsPerRegion;
  lines.reserve(p.lines.size());
  std::vector<int> pending{0};
  std::vector<int> next;
  while (!pending.empty()) {
    const int node = pending.back();
    pending.pop_back();
    next.clear();
    for (int outer : tree.Children(node)) {
      const std::vector<int>& holes = tree.Children(outer);
      ringsPerRegion.push_back(static_cast<std::int32_t>(holes.size()) + 1);
      lines.push_back(p.lines[outer - 1]);
      for (int hole : holes) {
        lines.push_back(p.lines[hole - 1]);
        if (!tree.Children(hole).empty()) next.push_back(hole);
      }
    }
    pending.insert(pending.end(), next.rbegin(), next.rend());
  }
  if (lines.size() != p.lines.size()) {
    ShowWarning("makeRegion %d,%d\n", static_cast<int>(lines.size()),
                static_cast<int>(p.lines.size()));
  }
  p.lines = std::move(lines);
  p.ringsPerRegion = std::move(ringsPerRegion);
}
