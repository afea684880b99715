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
