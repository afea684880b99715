// RingTree: sorts a set of world rings into a containment tree (which ring lies directly
// inside which), so that loose rings become polygons with holes: the children of the root
// are outer rings, their children holes, the holes' children outer rings (islands) again,
// and so on at every second level.
//
// Rings are numbered from 1 in the order they are added; node 0 is the root and node i is
// ring i. The points stay the caller's and must outlive the tree. Containment is decided by
// bounding boxes (borders included) and then by the even-odd test of the first vertex of the
// inner ring that is not exactly a vertex of the outer one: rings with the same vertices,
// and rings whose vertices all lie on the other's, do not contain each other and become
// siblings; rings that cross are placed by that one vertex.
//
// Two shortcuts keep the building near n log n without changing a single decision: a node
// with many children keeps a grid of their boxes, so that only the children whose boxes
// can contain the new ring or lie in it are tested; and runs of nodes that each hold one
// child lying clear inside it (no edge of the one within a small margin of the other's)
// are kept as chains, in which the deepest ring holding the new one is found by bisection,
// since a ring inside one ring of such a chain is inside every ring above it.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "common/FPoint.h"

class RingTree {
 public:
  struct Ring {
    int count = 0;
    const FPOINT* points = nullptr;
    double xmin = 0.0;
    double ymin = 0.0;
    double xmax = 0.0;
    double ymax = 0.0;
  };

  RingTree();
  ~RingTree();
  RingTree(const RingTree&) = delete;
  RingTree& operator=(const RingTree&) = delete;

  // An empty tree (the ring list keeps its storage).
  void Init();
  // Frees the ring list, the nodes with their child lists and the scratch list.
  void Free();

  // Adds the next ring; its number. The box is computed from the points, or taken as given.
  int AddRing(int count, const FPOINT* points);
  int AddRing(int count, const FPOINT* points, const FRECT& box);

  // Inserts rings 1 to n, in that order, under the root.
  void Build();
  // Inserts ring r below node: it goes down into the child that contains it, from the last
  // child to the first, and takes over as its own children the siblings it contains.
  void Insert(int r, int node);
  // True when ring a lies inside ring b.
  bool Contains(int a, int b) const;

  int RingCount() const { return static_cast<int>(rings_.size()) - 1; }
  const Ring& GetRing(int r) const { return rings_[r]; }
  // The child ring numbers of node (0 the root), in tree order.
  const std::vector<int>& Children(int node) const { return nodes_[node]; }

 private:
  struct ChildGrid;

  // The first vertex of a that is not exactly a vertex of b; -1 when there is none.
  int FirstUnsharedVertex(const Ring& a, const Ring& b) const;

  // From node down its chain to the deepest ring that contains ring r; node itself when
  // it heads no chain or its child does not contain r.
  int DescendChain(int r, int node) const;
  // True when the rings may be chained: child lies clear inside parent.
  bool LiesClearInside(int child, int parent) const;
  // Node and its child become a link of a chain (the node is the bottom of its chain or
  // in none).
  void ExtendChain(int node, int child);
  // Cuts the chain of parent and child between them, when they are linked.
  void CutChain(int parent, int child);
  // The children of node whose boxes can contain ring r's box or lie in it, in the order
  // the scan meets them (the last child first); false when the scan must see them all.
  bool GridCandidates(int node, int r, std::vector<int>& out);
  void GridAdd(ChildGrid& grid, int child) const;
  // The box of every ring with a finite box.
  Ring Bounds() const;

  std::vector<Ring> rings_;               // entry 0 holds no ring
  std::vector<std::vector<int>> nodes_;   // child lists; 0 the root
  // Rings collected while one ring is inserted, with the node each was found under.
  std::vector<std::pair<int, int>> scratch_;

  std::vector<int> parent_;              // the node each ring hangs under
  std::vector<std::uint64_t> order_;     // rising along every child list
  std::uint64_t clock_ = 0;
  std::vector<int> chainOf_;             // -1 for a ring in no chain
  std::vector<int> chainIndex_;
  std::vector<std::vector<int>> chains_;  // each from its top ring down
  std::vector<std::unique_ptr<ChildGrid>> grids_;
  std::vector<char> collected_;
  std::vector<int> candidates_;
};
