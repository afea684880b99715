#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "common/RingTree.h"
#include "tests/support/TestSupport.h"

namespace {

using Ring = std::vector<FPOINT>;

Ring Box(double x0, double y0, double x1, double y1) {
  return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}};
}

// The parent of every ring (0 the root) after building the rings in the given order.
std::vector<int> Parents(RingTree& tree) {
  std::vector<int> parent(tree.RingCount() + 1, -1);
  std::vector<int> pending{0};
  while (!pending.empty()) {
    const int node = pending.back();
    pending.pop_back();
    for (int c : tree.Children(node)) {
      EXPECT_EQ(parent[c], -1) << "ring " << c << " appears twice in the tree";
      parent[c] = node;
      pending.push_back(c);
    }
  }
  return parent;
}

std::vector<int> BuildParents(const std::vector<Ring>& rings) {
  RingTree tree;
  for (const Ring& r : rings) tree.AddRing(static_cast<int>(r.size()), r.data());
  tree.Build();
  return Parents(tree);
}

// A closed ring around (cx, cy) whose radius wanders within [rMin, rMax]: rings of
// disjoint radius bands around one centre are strictly nested.
Ring Blob(std::mt19937& rng, double cx, double cy, double rMin, double rMax, int n) {
  std::uniform_real_distribution<double> radius(rMin, rMax);
  Ring ring;
  for (int i = 0; i < n; ++i) {
    const double a = 2 * std::numbers::pi * i / n;
    const double r = radius(rng);
    ring.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
  }
  ring.push_back(ring.front());
  return ring;
}

// The parent of every ring from shapely: the smallest ring whose polygon contains it.
std::vector<int> ShapelyParents(const std::vector<Ring>& rings) {
  std::ostringstream in;
  in.precision(17);
  for (const Ring& r : rings) {
    for (const FPOINT& p : r) in << p.x << ' ' << p.y << ' ';
    in << '\n';
  }
  const char* program = R"(
import sys
from shapely.geometry import Polygon
rings = []
for line in sys.stdin.read().splitlines():
    v = [float(t) for t in line.split()]
    rings.append(Polygon(list(zip(v[0::2], v[1::2]))))
for i, a in enumerate(rings):
    best, best_area = 0, None
    for j, b in enumerate(rings):
        if i != j and b.contains(a) and (best_area is None or b.area < best_area):
            best, best_area = j + 1, b.area
    print(best)
)";
  testsupport::CommandResult r = testsupport::RunPython(program, {}, in.str());
  std::vector<int> parents{-1};
  std::istringstream out(r.out);
  int p;
  while (out >> p) parents.push_back(p);
  return parents;
}

TEST(RingTree, NestingAgreesWithShapelyOnDisjointAndNestedRings) {
  // Islands of up to four nested bands, some bands holding two side-by-side rings, laid
  // out on a grid so that islands are disjoint; inserted in a shuffled order.
  std::mt19937 rng(20240607);
  std::vector<Ring> rings;
  for (int gx = 0; gx < 6; ++gx) {
    for (int gy = 0; gy < 5; ++gy) {
      const double cx = gx * 100.0, cy = gy * 100.0;
      const int depth = 1 + (gx + gy) % 4;
      for (int d = 0; d < depth; ++d) {
        const double outer = 45.0 - d * 10.0;
        rings.push_back(Blob(rng, cx, cy, outer - 4.0, outer, 7 + d * 3));
      }
      if (gx % 2 == 0) {
        // Two small rings side by side inside the innermost band.
        const double inner = 45.0 - depth * 10.0 + 6.0;
        rings.push_back(Blob(rng, cx - inner / 2, cy, 1.0, inner / 4, 9));
        rings.push_back(Blob(rng, cx + inner / 2, cy, 1.0, inner / 4, 9));
      }
    }
  }
  std::shuffle(rings.begin(), rings.end(), rng);
  const std::vector<int> expected = ShapelyParents(rings);
  ASSERT_EQ(expected.size(), rings.size() + 1) << "shapely did not answer";
  const std::vector<int> parents = BuildParents(rings);
  for (std::size_t i = 1; i < parents.size(); ++i) {
    EXPECT_EQ(parents[i], expected[i]) << "ring " << i;
  }
}

TEST(RingTree, TouchingAndCrossingRingsFollowTheSharedVertexRule) {
  struct Case {
    const char* note;
    std::vector<Ring> rings;
    std::vector<int> parents;  // of rings 1.. n
  } const cases[] = {
      {"identical rings do not contain each other",
       {Box(0, 0, 10, 10), Box(0, 0, 10, 10)},
       {0, 0}},
      {"a ring made only of the other's vertices is its sibling",
       {Box(0, 0, 10, 10), {{0, 0}, {10, 0}, {10, 10}, {0, 0}}},
       {0, 0}},
      {"a shared corner is skipped: the first vertex of its own decides",
       {Box(0, 0, 10, 10), Box(0, 0, 5, 5)},
       {0, 1}},
      {"a bar crossing a U's gap lies inside when its first vertex is in an arm",
       {{{0, 0}, {9, 0}, {9, 9}, {6, 9}, {6, 3}, {3, 3}, {3, 9}, {0, 9}, {0, 0}},
        {{1, 6}, {8, 6}, {8, 7}, {1, 7}, {1, 6}}},
       {0, 1}},
      {"the same bar starting in the gap lies outside",
       {{{0, 0}, {9, 0}, {9, 9}, {6, 9}, {6, 3}, {3, 3}, {3, 9}, {0, 9}, {0, 0}},
        {{4, 6}, {8, 6}, {8, 7}, {1, 7}, {1, 6}, {4, 6}}},
       {0, 0}},
      {"an empty ring is inside nothing",
       {Box(0, 0, 10, 10), {}},
       {0, 0}},
  };
  for (const Case& c : cases) {
    const std::vector<int> parents = BuildParents(c.rings);
    EXPECT_EQ(std::vector<int>(parents.begin() + 1, parents.end()), c.parents) << c.note;
  }
}

TEST(RingTree, ThreeNestedRingsMakeAChainInEveryInsertionOrder) {
  const Ring rings[] = {Box(0, 0, 30, 30), Box(5, 5, 25, 25), Box(10, 10, 20, 20)};
  int order[] = {0, 1, 2};
  do {
    std::vector<Ring> ordered;
    for (int i : order) ordered.push_back(rings[i]);
    const std::vector<int> parents = BuildParents(ordered);
    // The ring of each size sits under the next larger one.
    int numberOf[3];
    for (int k = 0; k < 3; ++k) numberOf[order[k]] = k + 1;
    EXPECT_EQ(parents[numberOf[0]], 0);
    EXPECT_EQ(parents[numberOf[1]], numberOf[0]);
    EXPECT_EQ(parents[numberOf[2]], numberOf[1]);
  } while (std::next_permutation(std::begin(order), std::end(order)));
}

TEST(RingTree, RingsCollectedOnTheWayDownAreNotLeftInTwoPlaces) {
  // Y touches the right edge of X, where the even-odd test counts a point as outside, so
  // Y is not inside X; R shares Y's outer corners and contains it, and lies inside X. R
  // comes last: it collects Y under the root and then goes down into X.
  const std::vector<Ring> rings = {
      Box(0, 0, 10, 10),
      {{10, 2}, {6, 2}, {6, 4}, {10, 4}, {10, 2}},
      {{5, 0}, {10, 0}, {10, 2}, {10, 4}, {10, 10}, {5, 10}, {5, 0}},
  };
  const std::vector<int> parents = BuildParents(rings);
  EXPECT_EQ(parents, (std::vector<int>{-1, 0, 3, 1}));
}

}  // namespace

namespace {

// The tree made by plain insertion, every child list scanned from its last ring to its
// first at every level, with the tree's own containment test: what the shortcuts of the
// tree (grids of many children, chains of clear nesting) must reproduce list for list.
std::vector<std::vector<int>> PlainInsertion(const RingTree& tree) {
  std::vector<std::vector<int>> nodes(static_cast<std::size_t>(tree.RingCount()) + 1);
  for (int r = 1; r <= tree.RingCount(); ++r) {
    std::vector<std::pair<int, int>> collected;
    int current = 0;
    for (;;) {
      const std::vector<int>& children = nodes[static_cast<std::size_t>(current)];
      int inside = -1;
      for (int k = static_cast<int>(children.size()) - 1; k >= 0; --k) {
        const int c = children[static_cast<std::size_t>(k)];
        if (tree.Contains(r, c)) {
          inside = c;
          break;
        }
        if (tree.Contains(c, r)) collected.emplace_back(current, c);
      }
      if (inside < 0) break;
      current = inside;
    }
    for (const auto& [parent, c] : collected) {
      nodes[static_cast<std::size_t>(r)].push_back(c);
      auto& list = nodes[static_cast<std::size_t>(parent)];
      list.erase(std::find(list.begin(), list.end(), c));
    }
    nodes[static_cast<std::size_t>(current)].push_back(r);
  }
  return nodes;
}

void ExpectSameAsPlainInsertion(const std::vector<Ring>& rings, const std::string& what) {
  RingTree tree;
  for (const Ring& r : rings) tree.AddRing(static_cast<int>(r.size()), r.data());
  tree.Build();
  const std::vector<std::vector<int>> plain = PlainInsertion(tree);
  for (int node = 0; node <= tree.RingCount(); ++node) {
    ASSERT_EQ(tree.Children(node), plain[static_cast<std::size_t>(node)])
        << what << ": children of node " << node;
  }
}

TEST(RingTree, ManyRingsNestLikePlainInsertionInEveryShape) {
  std::mt19937 rng(53);
  for (int round = 0; round < 12; ++round) {
    std::vector<Ring> rings;
    // Concentric squares and blobs (chains), some sharing a corner with the one outside,
    // some only a hair inside it.
    const int depth = 40 + round * 10;
    for (int k = 0; k < depth; ++k) {
      const double h = 100.0 - k * 2.0;
      rings.push_back(Box(-h, -h, h, h));
      if (k % 7 == 3) rings.push_back(Box(-h, -h, h - 1.0, h - 1.0));     // shares a corner
      if (k % 11 == 5) rings.push_back(Box(-h + 1e-12, -h + 1e-12, h - 1e-12, h - 1e-12));
      if (k % 13 == 2) rings.push_back(Box(-h, -h, h, h));               // the same ring again
    }
    for (int k = 0; k < 10; ++k) rings.push_back(Blob(rng, 300.0, 0.0, 50.0 - 4 * k - 3, 50.0 - 4 * k, 24));
    // A crowd of small squares on a lattice inside one big ring (a grid of children),
    // touching, overlapping and crossing one another and some of the squares above.
    std::uniform_int_distribution<int> cell(0, 60), size(1, 4);
    rings.push_back(Box(-500, 200, 500, 800));
    for (int k = 0; k < 150 + round * 30; ++k) {
      const double x = -480 + cell(rng) * 15.0, y = 220 + cell(rng) * 9.0;
      rings.push_back(Box(x, y, x + size(rng) * 5.0, y + size(rng) * 3.0));
    }
    for (int k = 0; k < 20; ++k) {
      const double x = cell(rng) * 3.0 - 90, y = cell(rng) * 3.0 - 90;
      rings.push_back(Box(x, y, x + size(rng) * 7.0, y + size(rng) * 7.0));
    }
    // A ring with a damaged coordinate and an empty one.
    rings.push_back({{0, 0}, {NAN, 1}, {1, 1}, {0, 0}});
    rings.push_back({});
    // The listing order of a file is any order: natural, reversed, shuffled.
    if (round % 3 == 1) std::reverse(rings.begin(), rings.end());
    if (round % 3 == 2) std::shuffle(rings.begin(), rings.end(), rng);
    ExpectSameAsPlainInsertion(rings, "round " + std::to_string(round));
  }
}

}  // namespace
