#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "draw/CPolFill.h"
#include "tests/support/TestSupport.h"

namespace {

using DeviceRing = std::vector<POINT>;

constexpr RECT kClip{0, 0, 1000, 1000};

struct Found {
  bool ok;
  POINT point;
};

Found Label(const DeviceRing& points, const RECT& clip = kClip) {
  CPolFill fill;
  fill.SetClipRect(clip);
  Found f{false, {-1, -1}};
  f.ok = fill.FindLabelPoint(points.data(), static_cast<int>(points.size()), f.point);
  return f;
}

TEST(CPolFill, LabelPointsOfSimpleShapes) {
  struct Case {
    const char* note;
    DeviceRing ring;
    RECT clip;
    bool ok;
    POINT expected;
  } const cases[] = {
      {"square: twenty equal spans, the tie rule takes the eleventh line (y 20), one above",
       {{10, 10}, {30, 10}, {30, 30}, {10, 30}, {10, 10}}, {0, 0, 100, 100}, true, {20, 19}},
      {"three points are no polygon: the first vertex", {{5, 5}, {50, 5}, {5, 50}},
       {0, 0, 100, 100}, false, {5, 5}},
      {"wholly left of the clip rectangle: the first vertex",
       {{-50, 10}, {-20, 10}, {-20, 40}, {-50, 40}, {-50, 10}}, {0, 0, 100, 100}, false,
       {-50, 10}},
      {"a stem of 2 pixels under a head 50 wide: the middle half is too narrow, the head wins",
       {{24, 10}, {26, 10}, {26, 90}, {50, 90}, {50, 100}, {0, 100}, {0, 90}, {24, 90}},
       {0, 0, 200, 200}, true, {25, 90}},
      {"clipped: only the visible part of the square counts",
       {{10, 10}, {30, 10}, {30, 30}, {10, 30}, {10, 10}}, {0, 0, 20, 100}, true, {15, 19}},
  };
  for (const Case& c : cases) {
    const Found f = Label(c.ring, c.clip);
    EXPECT_EQ(f.ok, c.ok) << c.note;
    EXPECT_EQ(f.point, c.expected) << c.note;
  }
}

TEST(CPolFill, EmptyInputWritesNothing) {
  CPolFill fill;
  fill.SetClipRect(kClip);
  POINT out{7, 8};
  EXPECT_FALSE(fill.FindLabelPoint(nullptr, 0, out));
  EXPECT_EQ(out, (POINT{7, 8}));
}

DeviceRing Blob(std::mt19937& rng, int cx, int cy, double rMin, double rMax, int n) {
  std::uniform_real_distribution<double> radius(rMin, rMax);
  DeviceRing ring;
  for (int i = 0; i < n; ++i) {
    const double a = 2 * std::numbers::pi * i / n;
    const double r = radius(rng);
    ring.push_back({static_cast<int>(std::lround(cx + r * std::cos(a))),
                    static_cast<int>(std::lround(cy + r * std::sin(a)))});
  }
  ring.push_back(ring.front());
  return ring;
}

// A U open at the top (device y down): arms of random widths around a gap.
DeviceRing UShape(std::mt19937& rng, int x, int y) {
  std::uniform_int_distribution<int> size(8, 60);
  const int left = size(rng), gap = size(rng), right = size(rng);
  const int base = size(rng) / 2 + 4, height = size(rng) * 2 + base + 8;
  const int x1 = x + left, x2 = x1 + gap, x3 = x2 + right, yb = y + height, yg = yb - base;
  return {{x, y}, {x1, y}, {x1, yg}, {x2, yg}, {x2, y}, {x3, y}, {x3, yb}, {x, yb}, {x, y}};
}

struct Shape {
  DeviceRing outer;
  std::vector<DeviceRing> holes;
};

// The point sequence a drawer fills: the outer ring, then each hole followed by a copy of
// the point before it.
DeviceRing Joined(const Shape& s) {
  DeviceRing joined = s.outer;
  for (const DeviceRing& hole : s.holes) {
    const POINT before = joined.back();
    joined.insert(joined.end(), hole.begin(), hole.end());
    joined.push_back(before);
  }
  return joined;
}

// For every shape and label, whether shapely finds the label's pixel inside: the fill
// paints a pixel when its centre, half a pixel right of and below its integer corner, lies
// inside. (A label can sit on the top edge of a part of the polygon: one line above the
// widest span, which the fill paints.)
std::vector<int> ShapelyInside(const std::vector<Shape>& shapes, const std::vector<POINT>& labels) {
  std::ostringstream in;
  for (std::size_t i = 0; i < shapes.size(); ++i) {
    in << labels[i].x << ' ' << labels[i].y;
    auto ring = [&in](const DeviceRing& r) {
      in << " |";
      for (const POINT& p : r) in << ' ' << p.x << ' ' << p.y;
    };
    ring(shapes[i].outer);
    for (const DeviceRing& h : shapes[i].holes) ring(h);
    in << '\n';
  }
  const char* program = R"(
import sys
from shapely.geometry import Point, Polygon
for line in sys.stdin.read().splitlines():
    parts = line.split('|')
    x, y = map(float, parts[0].split())
    rings = []
    for part in parts[1:]:
        v = [float(t) for t in part.split()]
        rings.append(list(zip(v[0::2], v[1::2])))
    print(1 if Polygon(rings[0], rings[1:]).contains(Point(x + 0.5, y + 0.5)) else 0)
)";
  testsupport::CommandResult r = testsupport::RunPython(program, {}, in.str());
  std::vector<int> inside;
  std::istringstream out(r.out);
  int v;
  while (out >> v) inside.push_back(v);
  return inside;
}

TEST(CPolFill, LabelsOfUShapesAndPolygonsWithHolesLieInside) {
  std::mt19937 rng(7);
  std::vector<Shape> shapes;
  for (int i = 0; i < 40; ++i) shapes.push_back({UShape(rng, 20 + i, 30 + 2 * i), {}});
  for (int i = 0; i < 40; ++i) {
    // A ring with one to four holes, one per quadrant, that cut through its middle.
    Shape s{Blob(rng, 300, 300, 150, 200, 24 + i), {}};
    const int holes = 1 + i % 4;
    const int dx[] = {-60, 60, 60, -60};
    const int dy[] = {-60, -60, 60, 60};
    for (int h = 0; h < holes; ++h) {
      s.holes.push_back(Blob(rng, 300 + dx[h], 300 + dy[h], 20, 55, 10 + h));
    }
    shapes.push_back(s);
  }
  // A wide hole across the middle half: the widest spans lie beside and around it.
  shapes.push_back({{{0, 0}, {400, 0}, {400, 400}, {0, 400}, {0, 0}},
                    {{{20, 100}, {380, 100}, {380, 300}, {20, 300}, {20, 100}}}});

  std::vector<POINT> labels;
  for (const Shape& s : shapes) {
    const Found f = Label(Joined(s));
    EXPECT_TRUE(f.ok);
    labels.push_back(f.point);
  }
  const std::vector<int> inside = ShapelyInside(shapes, labels);
  ASSERT_EQ(inside.size(), shapes.size()) << "shapely did not answer";
  for (std::size_t i = 0; i < shapes.size(); ++i) {
    EXPECT_EQ(inside[i], 1) << "shape " << i << " label " << labels[i].x << "," << labels[i].y;
  }
}

}  // namespace
