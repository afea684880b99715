#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "common/ArcTopology.h"
#include "common/PlaneGeometry.h"
#include "common/PointArray.h"
#include "platform/UiServices.h"
#include "tests/support/TestSupport.h"

namespace {

using Ring = std::vector<FPOINT>;

Ring Box(double x0, double y0, double x1, double y1) {
  return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}};
}

Ring Reversed(Ring r) { return Ring(r.rbegin(), r.rend()); }

struct Merged {
  int count = 0;
  std::vector<Ring> faces;
  std::vector<int> ids;
};

Merged Merge(const std::vector<Ring>& rings, const std::vector<int>& ids = {}) {
  ArcTopology topology;
  EXPECT_TRUE(topology.Init(static_cast<int>(rings.size()) + 1));
  for (std::size_t i = 0; i < rings.size(); ++i) {
    const int id = i < ids.size() ? ids[i] : static_cast<int>(i) + 1;
    EXPECT_TRUE(topology.AddArc(id, static_cast<int>(rings[i].size()), rings[i].data()));
  }
  Merged m;
  m.count = topology.MergeFaces();
  for (int f = 1; f <= m.count; ++f) {
    Ring ring;
    m.ids.push_back(topology.GetFace(f, ring));
    m.faces.push_back(ring);
  }
  topology.Free();
  return m;
}

double TotalArea(const std::vector<Ring>& faces) {
  double sum = 0.0;
  for (const Ring& r : faces) sum += PolygonArea(r.data(), static_cast<int>(r.size()));
  return sum;
}

std::string RingsText(const std::vector<Ring>& rings) {
  std::ostringstream in;
  in.precision(17);
  for (const Ring& r : rings) {
    for (const FPOINT& p : r) in << p.x << ' ' << p.y << ' ';
    in << '\n';
  }
  return in.str();
}

// For each case, in one run of shapely: the number of polygons of the union of its rings,
// the area inside their exteriors (holes filled), and whether every face we made is a
// valid polygon.
struct Reference {
  int polygons = -1;
  double exteriorArea = 0.0;
  bool facesValid = false;
};

std::vector<Reference> ShapelyReferences(const std::vector<std::vector<Ring>>& rings,
                                         const std::vector<std::vector<Ring>>& faces) {
  std::string input;
  for (std::size_t c = 0; c < rings.size(); ++c) {
    input += "rings\n" + RingsText(rings[c]) + "faces\n" + RingsText(faces[c]);
  }
  input += "end\n";
  const char* program = R"(
import sys
from shapely.geometry import Polygon
from shapely.ops import unary_union
def ring(line):
    v = [float(t) for t in line.split()]
    return Polygon(list(zip(v[0::2], v[1::2])))
rings, faces, part = None, None, None
def report():
    u = unary_union(rings)
    parts = list(getattr(u, 'geoms', [u]))
    print(len(parts), repr(sum(Polygon(p.exterior).area for p in parts)),
          1 if all(f.is_valid for f in faces) else 0)
for line in sys.stdin.read().splitlines():
    if line == 'rings':
        if rings is not None: report()
        rings, faces, part = [], [], 'r'
    elif line == 'faces': part = 'f'
    elif line == 'end': report()
    else: (rings if part == 'r' else faces).append(ring(line))
)";
  std::vector<Reference> refs;
  std::istringstream out(testsupport::RunPython(program, {}, input).out);
  Reference ref;
  int valid = 0;
  while (out >> ref.polygons >> ref.exteriorArea >> valid) {
    ref.facesValid = valid == 1;
    refs.push_back(ref);
  }
  return refs;
}

TEST(ArcTopology, OutlinesEqualShapelysUnion) {
  // A ring of eight unit squares around the middle one, which is left out.
  std::vector<Ring> ringOfEight;
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 3; ++x) {
      if (x != 1 || y != 1) ringOfEight.push_back(Box(x, y, x + 1, y + 1));
    }
  }
  struct Case {
    const char* note;
    std::vector<Ring> rings;
    int faces;
  };
  const Case cases[] = {
      {"two squares sharing an edge", {Box(0, 0, 1, 1), Box(1, 0, 2, 1)}, 1},
      {"the same, one ring clockwise", {Box(0, 0, 1, 1), Reversed(Box(1, 0, 2, 1))}, 1},
      {"sharing part of an edge", {Box(0, 0, 2, 2), Box(2, 1, 3, 4)}, 1},
      {"sharing a vertex only", {Box(0, 0, 1, 1), Box(1, 1, 2, 2)}, 2},
      {"overlapping squares", {Box(0, 0, 2, 2), Box(1, 1, 3, 3)}, 1},
      {"one inside the other", {Box(0, 0, 4, 4), Box(1, 1, 2, 2)}, 1},
      {"one inside the other, touching its side at a point",
       {Box(0, 0, 4, 4), Ring{{1, 0}, {2, 1}, {1, 1}, {1, 0}}},
       1},
      {"identical squares", {Box(0, 0, 1, 1), Box(0, 0, 1, 1)}, 1},
      {"disjoint squares", {Box(0, 0, 1, 1), Box(3, 0, 4, 1)}, 2},
      {"a triangle crossing a square",
       {Box(0, 0, 2, 2), Ring{{1, -1}, {3, 1}, {1, 3}, {1, -1}}},
       1},
      {"a ring of eight around a hole (the hole is filled)", ringOfEight, 1},
  };
  std::vector<std::vector<Ring>> inputs;
  std::vector<std::vector<Ring>> outputs;
  std::vector<Merged> results;
  for (const Case& c : cases) {
    results.push_back(Merge(c.rings));
    inputs.push_back(c.rings);
    outputs.push_back(results.back().faces);
  }
  const std::vector<Reference> refs = ShapelyReferences(inputs, outputs);
  ASSERT_EQ(refs.size(), std::size(cases)) << "shapely did not answer";
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    const Merged& m = results[i];
    const Reference& ref = refs[i];
    SCOPED_TRACE(c.note);
    EXPECT_EQ(m.count, c.faces);
    EXPECT_EQ(m.count, ref.polygons);
    // Outlines carry no holes: their area is that of the union's exteriors.
    const double area = TotalArea(m.faces);
    EXPECT_NEAR(area, ref.exteriorArea, 1e-9 * ref.exteriorArea);
    for (const Ring& face : m.faces) {
      ASSERT_GE(face.size(), 4u);
      EXPECT_EQ(face.front(), face.back());
      EXPECT_FALSE(IsCounterClockwiseRing(face.data(), static_cast<int>(face.size())));
    }
    EXPECT_TRUE(ref.facesValid);
    for (int id : m.ids) EXPECT_GE(id, 1);
  }
}

TEST(ArcTopology, FacesCarryTheIdsOfTheirPolygons) {
  // Disjoint squares keep their own ids; a square of id 0 still makes a face (reported 0).
  Merged m = Merge({Box(0, 0, 1, 1), Box(3, 0, 4, 1), Box(6, 0, 7, 1)}, {7, 9, 0});
  ASSERT_EQ(m.count, 3);
  std::vector<int> ids = m.ids;
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(ids, (std::vector<int>{0, 7, 9}));
  // Two squares merged: the face's id is one of theirs.
  m = Merge({Box(0, 0, 1, 1), Box(1, 0, 2, 1)}, {4, 5});
  ASSERT_EQ(m.count, 1);
  EXPECT_TRUE(m.ids[0] == 4 || m.ids[0] == 5);
  EXPECT_NEAR(TotalArea(m.faces), 2.0, 1e-12);
}

TEST(ArcTopology, SharedSideIsCutOutAndKeptOnce) {
  ArcTopology t;
  ASSERT_TRUE(t.Init(3));
  const Ring a = Box(0, 0, 1, 1);
  const Ring b = Box(1, 0, 2, 1);
  ASSERT_TRUE(t.AddArc(1, 5, a.data()));
  ASSERT_TRUE(t.AddArc(2, 5, b.data()));
  // No room beyond the slots given to Init.
  EXPECT_FALSE(t.AddArc(3, 5, b.data()));
  ASSERT_EQ(t.MergeFaces(), 1);
  Ring face;
  t.GetFace(1, face);
  // The rectangle's six vertices (the two ends of the shared side stay as vertices).
  EXPECT_EQ(face.size(), 7u);
  EXPECT_NEAR(PolygonArea(face.data(), static_cast<int>(face.size())), 2.0, 1e-12);
  for (const FPOINT& p : face) EXPECT_FALSE(p.x == 1.0 && p.y > 0.0 && p.y < 1.0);
  Ring none;
  EXPECT_EQ(t.GetFace(2, none), 0);
  EXPECT_TRUE(none.empty());
}

TEST(ArcTopology, SpikesAndRepeatedPointsVanishOnAdding) {
  ArcTopology t;
  ASSERT_TRUE(t.Init(2));
  // A, B, B, C, D, C, A: the repeated B goes, then the spike C, D, C.
  const Ring r = {{0, 0}, {4, 0}, {4, 0}, {4, 4}, {6, 6}, {4, 4}, {0, 4}, {0, 0}};
  ASSERT_TRUE(t.AddArc(1, static_cast<int>(r.size()), r.data()));
  const Ring expected = {{0, 0}, {4, 0}, {4, 4}, {0, 4}, {0, 0}};
  EXPECT_EQ(t.GetArc(1).points, expected);
  EXPECT_EQ(t.GetArc(1).extent.xmax, 4.0);
  ASSERT_TRUE(t.Init(2));
  const Ring spike = {{0, 0}, {1, 1}, {0, 0}};
  ASSERT_TRUE(t.AddArc(1, 3, spike.data()));
  EXPECT_EQ(t.GetArc(1).points, (Ring{FPOINT{0, 0}}));
}

TEST(ArcTopology, TooLongARingFailsTheMerge) {
  // A row of squares side by side: the union's outline runs along both sides of every
  // square, more arcs than one trace may follow.
  const int n = ArcTopology::kMaxRingArcs / 2 + 1;
  std::vector<Ring> rings;
  for (int i = 0; i < n; ++i) rings.push_back(Box(i, 0, i + 1, 1));
  platform::ScopedRecordingUi ui;
  const Merged m = Merge(rings);
  EXPECT_EQ(m.count, 0);
  const std::vector<std::string> texts = ui.Texts();
  EXPECT_NE(std::find(texts.begin(), texts.end(), "max Arc 10000\n"), texts.end());
}

TEST(ArcTopology, NearlyEqualVerticesAreOnePoint) {
  // The shared side of the second square a few units of the last place off the first's, as
  // two rings of real boundary data carry it: still one rectangle.
  const double off = 139.5 + 4e-14;
  const Ring a = {{139, 35}, {139.5, 35}, {139.5, 35.5}, {139, 35.5}, {139, 35}};
  const Ring b = {{off, 35}, {140, 35}, {140, 35.5}, {off, 35.5 + 3e-14}, {off, 35}};
  Merged m = Merge({a, b});
  ASSERT_EQ(m.count, 1);
  EXPECT_NEAR(TotalArea(m.faces), 0.5, 1e-12);
  // Far beyond any map no cell can be numbered: the vertices are taken as they are.
  const double far = 1e12;
  m = Merge({Box(far, far, far + 1, far + 1), Box(far + 1, far, far + 2, far + 1)});
  ASSERT_EQ(m.count, 1);
  EXPECT_EQ(m.faces[0].size(), 7u);
}

TEST(ArcTopology, DegenerateInputMakesNoFace) {
  platform::ScopedRecordingUi ui;
  EXPECT_EQ(Merge({}).count, 0);
  EXPECT_EQ(Merge({Ring{{1, 1}, {1, 1}, {1, 1}}}).count, 0);
  ArcTopology t;
  EXPECT_FALSE(t.AddArc(1, 0, nullptr));  // not initialised
}

}  // namespace
