#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "common/ParaLine.h"
#include "tests/common/ReferenceTools.h"
#include "tests/support/TestSupport.h"

namespace {

using Line = std::vector<FPOINT>;

const double kRoot2 = std::sqrt(2.0);

void ExpectLinesNear(const Line& actual, const Line& expected, double tolerance,
                     const std::string& note) {
  ASSERT_EQ(actual.size(), expected.size()) << note;
  for (std::size_t i = 0; i < actual.size(); ++i) {
    EXPECT_NEAR(actual[i].x, expected[i].x, tolerance) << note << " point " << i;
    EXPECT_NEAR(actual[i].y, expected[i].y, tolerance) << note << " point " << i;
  }
}

Line Build(int flags, const std::vector<POINT>& points, double distance) {
  ParaLine para;
  Line out;
  para.Build(flags, static_cast<int>(points.size()), points.data(), distance, out);
  return out;
}

TEST(ParaLine, StraightSegment) {
  const std::vector<POINT> line = {{0, 0}, {10, 0}};
  const FPOINT sep{kParaLineSeparator, kParaLineSeparator};
  struct Case {
    int flags;
    Line expected;
    const char* note;
  } const cases[] = {
      {7, {{0, -2}, {10, -2}, {10, 2}, {0, 2}, {0, -2}}, "closed band"},
      {3, {{0, -2}, {10, -2}, sep, {0, 2}, {10, 2}}, "both lines with the separator"},
      {1, {{0, -2}, {10, -2}}, "left: y - d for a segment heading +x"},
      {2, {{0, 2}, {10, 2}}, "right"},
      {5, {{0, -2}, {10, -2}}, "flag 1 with an unknown bit: left only"},
      {6, {{0, 2}, {10, 2}}, "flag 2 with an unknown bit: right only"},
      {4, {}, "neither side"},
  };
  for (const Case& c : cases) ExpectLinesNear(Build(c.flags, line, 2), c.expected, 1e-12, c.note);

  EXPECT_TRUE(Build(7, {{3, 4}}, 2).empty());
  // Readers split at the first point whose x lies below the limit.
  EXPECT_LT(kParaLineSeparator, kParaLineSeparatorLimit);
}

TEST(ParaLine, BendsUpToNinetyDegreesAgreeWithShapely) {
  if (testsupport::RunPython("import shapely").exitCode != 0) GTEST_SKIP() << "shapely missing";
  // Long segments and turns of at most 90 degrees, where a mitred offset has exactly one
  // corner point per bend on either side. shapely's sides are named for y up: our left (the
  // side at y - d of a segment heading +x) is its "right".
  const std::vector<std::vector<POINT>> lines = {
      {{0, 0}, {100, 0}, {100, 100}},
      {{0, 0}, {100, 0}, {100, -100}},
      {{0, 0}, {80, 30}, {150, 10}, {220, 90}},
      {{10, 10}, {60, 70}, {130, 75}, {160, 20}, {260, 40}},
      {{-50, 20}, {40, -30}, {90, 60}},
  };
  const double distances[] = {3, 7.5};
  std::string input;
  for (const auto& line : lines) {
    for (double d : distances) {
      std::ostringstream s;
      s << d;
      for (const POINT& p : line) s << " " << p.x << "," << p.y;
      input += s.str() + "\n";
    }
  }
  static const char* kProgram = R"(
import sys
from shapely.geometry import LineString
for text in sys.stdin:
    d, *pts = text.split()
    line = LineString([tuple(float(v) for v in p.split(',')) for p in pts])
    for side in ('right', 'left'):
        g = line.parallel_offset(float(d), side, join_style=2, mitre_limit=10)
        print(' '.join('%.17g %.17g' % c for c in g.coords))
)";
  testsupport::CommandResult r = testsupport::RunPython(kProgram, {}, input);
  ASSERT_EQ(r.exitCode, 0);
  auto ref = testsupport::ParseNumberLines(r.out);
  ASSERT_EQ(ref.size(), 2 * std::size(lines) * std::size(distances));
  std::size_t k = 0;
  for (const auto& line : lines) {
    for (double d : distances) {
      for (int flags : {kParaLineLeft, kParaLineRight}) {
        Line expected;
        for (std::size_t i = 0; i + 1 < ref[k].size(); i += 2) {
          expected.push_back({ref[k][i], ref[k][i + 1]});
        }
        ++k;
        Line ours = Build(flags, line, d);
        // Some versions give the "right" offset backwards.
        if (!expected.empty() && !ours.empty() &&
            std::hypot(expected[0].x - ours[0].x, expected[0].y - ours[0].y) >
                std::hypot(expected.back().x - ours[0].x, expected.back().y - ours[0].y)) {
          expected.assign(expected.rbegin(), expected.rend());
        }
        std::ostringstream note;
        note << "line starting " << line[0].x << "," << line[0].y << " d " << d << " flags "
             << flags;
        ExpectLinesNear(ours, expected, 1e-9, note.str());
      }
    }
  }
}

TEST(ParaLine, SharpBendGetsTwoOuterPoints) {
  // A turn of 135 degrees to the left (y up): the outer side is the left one (y - d).
  const std::vector<POINT> line = {{0, 0}, {10, 0}, {0, 10}};
  const double d = 2;
  Line left = Build(kParaLineLeft, line, d);
  // Each offset segment ends d beyond its offset end, and the two ends are joined.
  ExpectLinesNear(left, {{0, -2}, {12, -2}, {10 + 2 * kRoot2, 0}, {kRoot2, 10 + kRoot2}}, 1e-12,
                  "outer side");
  Line right = Build(kParaLineRight, line, d);
  // Inner side: lines y = 2 and x + y = 10 - 2√2 meet once.
  ExpectLinesNear(right, {{0, 2}, {8 - 2 * kRoot2, 2}, {-kRoot2, 10 - kRoot2}}, 1e-12,
                  "inner side");
  // The closed band runs along the left side and back along the right side.
  Line band = Build(kParaLineOutline, line, d);
  Line expectedBand = left;
  expectedBand.insert(expectedBand.end(), right.rbegin(), right.rend());
  expectedBand.push_back(left.front());
  ExpectLinesNear(band, expectedBand, 1e-12, "band");
}

TEST(ParaLine, ExactRightAngleMeetsAtTheMitre) {
  const std::vector<POINT> line = {{0, 0}, {10, 0}, {10, 10}};
  // Outer side: the prolonged offset segments just reach each other at (12, -2).
  ExpectLinesNear(Build(kParaLineLeft, line, 2), {{0, -2}, {12, -2}, {12, 10}}, 1e-12, "outer");
  ExpectLinesNear(Build(kParaLineRight, line, 2), {{0, 2}, {8, 2}, {8, 10}}, 1e-12, "inner");
}

TEST(ParaLine, StraightOnAndReversal) {
  // A vertex where the line goes straight on is no corner: one point, no detour past it.
  ExpectLinesNear(Build(kParaLineLeft, {{0, 0}, {10, 0}, {25, 0}}, 2),
                  {{0, -2}, {10, -2}, {25, -2}}, 1e-12, "straight on");
  // A line that turns back on itself gets a square cap d beyond the turning point.
  ExpectLinesNear(Build(kParaLineLeft, {{0, 0}, {10, 0}, {0, 0}}, 2),
                  {{0, -2}, {12, -2}, {12, 2}, {0, 2}}, 1e-12, "reversal");
}

TEST(ParaLine, OutlineAppendsAndClosesOnItsOwnFirstPoint) {
  ParaLine para;
  const std::vector<POINT> line = {{0, 0}, {10, 0}};
  Line out = {{99, 99}};
  para.Build(kParaLineOutline, 2, line.data(), 2, out);
  ExpectLinesNear(out, {{99, 99}, {0, -2}, {10, -2}, {10, 2}, {0, 2}, {0, -2}}, 1e-12,
                  "appended band");
}

TEST(ParaLine, RecordsGrowRarely) {
  ParaLine para;
  EXPECT_EQ(para.Capacity(), 0);
  para.Reserve(0);
  EXPECT_EQ(para.Capacity(), 0);
  para.Reserve(6);
  EXPECT_EQ(para.Capacity(), 6);
  para.Reserve(4);
  EXPECT_EQ(para.Capacity(), 6);
  para.Reserve(7);
  EXPECT_EQ(para.Capacity(), 1007);
  EXPECT_EQ(para.LeftRecords().size(), 1007u);
  EXPECT_EQ(para.RightRecords().size(), 1007u);

  // One object serves several polylines of different lengths.
  Line out;
  para.Build(kParaLineLeft, 3, std::vector<POINT>{{0, 0}, {10, 0}, {10, 10}}.data(), 2, out);
  out.clear();
  para.Build(kParaLineLeft, 2, std::vector<POINT>{{0, 0}, {0, 10}}.data(), 2, out);
  ExpectLinesNear(out, {{2, 0}, {2, 10}}, 1e-12, "second polyline");
}

TEST(DensifyPolyline, Spacings) {
  const Line line = {{0, 0}, {10, 0}};
  struct Case {
    double spacing;
    Line expected;
    const char* note;
  } const cases[] = {
      {3, {{0, 0}, {3, 0}, {6, 0}, {8, 0}, {10, 0}}, "last two gaps halve the rest"},
      {2.5, {{0, 0}, {2.5, 0}, {5, 0}, {7.5, 0}, {10, 0}}, "exact multiple"},
      {20, {{0, 0}, {10, 0}}, "longer than the segment"},
      {10, {{0, 0}, {10, 0}}, "equal to the segment"},
      {6, {{0, 0}, {5, 0}, {10, 0}}, "rest shorter than two steps from the start"},
      {0, {{0, 0}, {10, 0}}, "no spacing: nothing inserted"},
      {-1, {{0, 0}, {10, 0}}, "negative spacing: nothing inserted"},
  };
  for (const Case& c : cases) {
    Line out = {{5, 5}};
    DensifyPolyline(2, line.data(), c.spacing, out);
    ExpectLinesNear(out, c.expected, 1e-12, c.note);
  }

  // Several segments, one of them diagonal; the vertices are kept.
  const Line path = {{0, 0}, {0, 1}, {3, 5}};
  Line out;
  DensifyPolyline(3, path.data(), 2, out);
  ExpectLinesNear(out, {{0, 0}, {0, 1}, {1.2, 2.6}, {2.1, 3.8}, {3, 5}}, 1e-12, "path");

  // Fewer than 2 points leave the vector alone.
  Line kept = {{7, 7}};
  DensifyPolyline(1, path.data(), 2, kept);
  ExpectLinesNear(kept, {{7, 7}}, 0, "one point");
}

}  // namespace
