// The node table of the user layer and the assembly of polygon regions from boundary rings.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <stdexcept>
#include <unordered_map>

#include "common/Messages.h"
#include "draw/RingTree.h"
#include "layers/Gen.h"

namespace {

// The node index: 8192 buckets keyed by the low 13 bits of the scaled distance from the
// extent's left edge, each listing its nodes in the order they were made. A bucket is
// searched end by end while short; one that grows long (points on one meridian, a stale
// extent) gets a hash of exact positions, so that the build stays linear in the ends.
class NodeIndex {
 public:
  static constexpr int kBuckets = 8192;

  NodeIndex(const FRECT& extent, const std::vector<GenNode>& nodes)
      : xmin_(extent.xmin), nodes_(nodes), buckets_(kBuckets) {
    const double width = extent.xmax - extent.xmin;
    double c = 1.0;
    if (width > 0) {
      c = std::trunc(kBuckets / width);
      if (!(c >= kFewestPerUnit)) c = 1.0;
    }
    scale_ = c;
  }

  // The node at exactly (x, y), or 0.
  int Find(int bucket, double x, double y) const {
    const Bucket& b = buckets_[bucket];
    if (b.exact) {
      if (std::isnan(x) || std::isnan(y)) return 0;
      auto it = b.exact->find(KeyOf(x, y));
      return it == b.exact->end() ? 0 : it->second;
    }
    for (std::int32_t n : b.nodes) {
      if (nodes_[n].x == x && nodes_[n].y == y) return n;
    }
    return 0;
  }

  void Add(int bucket, int node) {
    Bucket& b = buckets_[bucket];
    b.nodes.push_back(node);
    if (b.exact) {
      AddExact(b, node);
    } else if (b.nodes.size() > kLinearLimit) {
      b.exact = std::make_unique<ExactMap>();
      for (std::int32_t n : b.nodes) AddExact(b, n);
    }
  }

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
  static constexpr std::size_t kLinearLimit = 32;

  struct Key {
    std::uint64_t x;
    std::uint64_t y;
    bool operator==(const Key&) const = default;
  };
  struct KeyHash {
    std::size_t operator()(const Key& k) const {
      return std::hash<std::uint64_t>()(k.x * 0x9E3779B97F4A7C15ull ^ k.y);
    }
  };
  using ExactMap = std::unordered_map<Key, std::int32_t, KeyHash>;
  struct Bucket {
    std::vector<std::int32_t> nodes;
    std::unique_ptr<ExactMap> exact;
  };

  // Bit patterns of the coordinates; adding 0.0 makes -0.0 the same key as 0.0, as the
  // comparison of values has it.
  static Key KeyOf(double x, double y) {
    Key k;
    const double nx = x + 0.0;
    const double ny = y + 0.0;
    std::memcpy(&k.x, &nx, sizeof nx);
    std::memcpy(&k.y, &ny, sizeof ny);
    return k;
  }

  void AddExact(Bucket& b, int node) {
    const GenNode& n = nodes_[node];
    // NaN equals nothing, so a NaN end never finds a node; it is not entered either.
    if (std::isnan(n.x) || std::isnan(n.y)) return;
    b.exact->emplace(KeyOf(n.x, n.y), node);
  }

  double xmin_;
  double scale_ = 1.0;
  const std::vector<GenNode>& nodes_;
  std::vector<Bucket> buckets_;
};

}  // namespace

int Gen::BuildNodes() {
  if (lineCount_ == 0) return 0;
  const long long wanted = 2LL * lineCount_ + 1;
  nodeCount_ = 0;
  try {
    for (GenNode& node : nodes_) std::vector<std::int32_t>().swap(node.lines);
    if (static_cast<long long>(nodes_.size()) < wanted) {
      std::vector<GenNode> grown(static_cast<std::size_t>(wanted));
      nodes_.swap(grown);
    } else {
      for (GenNode& node : nodes_) node = GenNode{};
    }
    nodeCapacity_ = static_cast<int>(nodes_.size());

    NodeIndex index(Extent(), nodes_);
    auto addEnd = [&](const FPOINT& p, std::int32_t signedLine) {
      const int bucket = index.BucketOf(p.x);
      int n = index.Find(bucket, p.x, p.y);
      if (n == 0) {
        n = ++nodeCount_;
        nodes_[n].x = p.x;
        nodes_[n].y = p.y;
        index.Add(bucket, n);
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
