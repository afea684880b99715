// Hill shading and relief colours of the Digital Map 25000 mesh elevation: shading values
// of flat and sloped grids, brightness, classes and their borders, cells without data,
// elevation queries, the relief changes that recolour, and the direction of the light
// checked against gdaldem hillshade on the same grid written as a GeoTIFF.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "basemaps/sal/Sal.h"
#include "basemaps/sal/SalBackground.h"
#include "common/ColorRamp.h"
#include "raster/ReliefSetting.h"
#include "tests/support/TestSupport.h"

namespace {

constexpr double kCell = 1.0 / 1800.0;  // two arc-seconds

// A grid of columns x rows cells at 139.5 E, 35.5 N from f(column, row from the north).
template <typename F>
std::unique_ptr<Sal> MakeGrid(int columns, int rows, F f) {
  std::vector<std::int16_t> e;
  for (int i = 0; i < rows; ++i) {
    for (int j = 0; j < columns; ++j) e.push_back(static_cast<std::int16_t>(f(j, i)));
  }
  auto sal = std::make_unique<Sal>();
  sal->SetGrid(columns, rows, e, FRECT{139.5, 35.5, 139.5 + columns * kCell, 35.5 + rows * kCell});
  return sal;
}

template <typename T>
int At(const Sal& sal, const std::vector<T>& v, int j, int i) {
  return static_cast<int>(v[static_cast<std::size_t>(i * sal.Columns() + j)]);
}

// Three classes: [100, 200) colour 0, [50, 100) colour 1, [0, 50) colour 2.
ReliefSetting ThreeClasses(int shadeFactor = 5, int shadeScale = 6) {
  ReliefSetting r;
  r.Init(ReliefSetting::kWholeMetres, ReliefSetting::kSourceDigitalMap25000);
  r.classCount = 3;
  r.classValues[0] = 200;
  r.classValues[1] = 100;
  r.classValues[2] = 50;
  r.classValues[3] = 0;
  r.classColors[0] = 0x0000C0;  // red
  r.classColors[1] = 0x00A000;  // green
  r.classColors[2] = 0x800000;  // blue
  r.shadeFactor = shadeFactor;
  r.shadeScale = shadeScale;
  return r;
}

std::vector<HsvColour> Triples(const ReliefSetting& r) {
  std::vector<HsvColour> t;
  for (int k = 0; k < r.classCount; ++k) t.push_back(RgbToHsv(r.classColors[static_cast<std::size_t>(k)]));
  return t;
}

double ValueOf(std::uint32_t colour) { return RgbToHsv(colour).value; }

TEST(SalShading, FlatGridIs4500AndKeepsClassColour) {
  const std::unique_ptr<Sal> salGrid = MakeGrid(5, 4, [](int, int) { return 120; });
  Sal& sal = *salGrid;
  const ReliefSetting r = ThreeClasses();
  sal.ComputeShading(r);
  for (std::int16_t v : sal.Shading()) EXPECT_EQ(v, 4500);
  ASSERT_TRUE(sal.ColourCells(r, Triples(r)));
  for (std::int32_t c : sal.CellColours()) EXPECT_EQ(static_cast<std::uint32_t>(c), HsvToRgb(RgbToHsv(0x0000C0)));
  EXPECT_GT(sal.CellWidth(), 50.0);   // about 2 x 25.2 m at 35.5 N
  EXPECT_LT(sal.CellWidth(), 51.0);
  EXPECT_NEAR(sal.CellHeight(), 2 * 30.82, 0.1);
}

TEST(SalShading, SlopesTowardsAndAwayFromTheLight) {
  // A plane rising to the south-east faces the north-west light; the opposite plane turns
  // away from it. Only the interior cells see the whole slope.
  const std::unique_ptr<Sal> towardsGrid = MakeGrid(6, 6, [](int j, int i) { return 50 + 2 * j + 2 * i; });
  Sal& towards = *towardsGrid;
  const std::unique_ptr<Sal> awayGrid = MakeGrid(6, 6, [](int j, int i) { return 200 - 2 * j - 2 * i; });
  Sal& away = *awayGrid;
  const ReliefSetting r = ThreeClasses();
  towards.ComputeShading(r);
  away.ComputeShading(r);
  const int lit = At(towards, towards.Shading(), 2, 2);
  const int dark = At(away, away.Shading(), 2, 2);
  EXPECT_LT(lit, 4500);
  EXPECT_GT(dark, 4500);
  // The same slope on either side of flat: the angles nearly mirror around 45 degrees (the
  // cells are not square, so the slope does not face the light exactly).
  EXPECT_NEAR(lit + dark, 9000, 150);
  // Steeper with a larger shade scale.
  ReliefSetting steep = ThreeClasses(5, 20);
  towards.ComputeShading(steep);
  EXPECT_LT(At(towards, towards.Shading(), 2, 2), lit);
  // Brighter and darker than the class value.
  towards.ComputeShading(r);
  ASSERT_TRUE(towards.ColourCells(r, Triples(r)));
  ASSERT_TRUE(away.ColourCells(r, Triples(r)));
  // 58 m lies in class 1 (green), 192 m in class 0 (red).
  EXPECT_GT(ValueOf(static_cast<std::uint32_t>(At(towards, towards.CellColours(), 2, 2))), ValueOf(0x00A000));
  EXPECT_LT(ValueOf(static_cast<std::uint32_t>(At(away, away.CellColours(), 2, 2))), ValueOf(0x0000C0));
}

TEST(SalShading, AdjustBrightness) {
  const std::unique_ptr<Sal> salGrid = MakeGrid(1, 1, [](int, int) { return 0; });
  Sal& sal = *salGrid;
  ReliefSetting r = ThreeClasses(10);  // brightness factor 2
  ASSERT_TRUE(sal.ColourCells(r, Triples(r)));
  struct Case {
    int shading;
    double v;
    int expected;  // of 255
    const char* note;
  } cases[] = {
      {4500, 0.5, 128, "flat: unchanged"},
      {9000, 0.5, 128 - 90, "90 degrees: darker by (90 - 45) x 2"},
      {13500, 0.5, 0, "135 degrees: (112.5 - 45) x 2 = 135 darker, at least 0"},
      {13500, 1.0, 255 - 135, "135 degrees from full value"},
      {2000, 0.5, 128 + 50, "25 degrees: brighter by (45 - 25) x 2"},
      {0, 0.9, 255, "above 255: full value"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.note);
    EXPECT_NEAR(sal.AdjustBrightness(c.shading, c.v), c.expected / 255.0, 1e-12);
  }
}

TEST(SalShading, ClassesBordersAndWhite) {
  // Row of elevations against boundaries 200, 100, 50, 0.
  const std::vector<int> values = {250, 200, 199, 100, 99, 50, 49, 0, -1, kSalNoElevation};
  const std::unique_ptr<Sal> salGrid = MakeGrid(static_cast<int>(values.size()), 1, [&](int j, int) { return values[static_cast<std::size_t>(j)]; });
  Sal& sal = *salGrid;
  const ReliefSetting plain = ThreeClasses(0);  // shade factor 0: plain colours
  sal.ComputeShading(plain);
  ASSERT_TRUE(sal.ColourCells(plain, Triples(plain)));
  const std::vector<std::int32_t> expected = {0xFFFFFF, 0xFFFFFF, 0x0000C0, 0x0000C0, 0x00A000, 0x00A000,
                                              0x800000, 0x800000, 0xFFFFFF, kSalNoColour};
  EXPECT_EQ(sal.CellColours(), expected);
}

TEST(SalShading, ClassCountAboveCapacityRefused) {
  const std::unique_ptr<Sal> salGrid = MakeGrid(2, 2, [](int, int) { return 10; });
  Sal& sal = *salGrid;
  ReliefSetting r = ThreeClasses();
  r.classCount = 24;
  EXPECT_FALSE(sal.ColourCells(r, Triples(ThreeClasses())));
  for (std::int32_t c : sal.CellColours()) EXPECT_EQ(c, kSalNoColour);
  SalBackground background;
  EXPECT_FALSE(background.SetReliefSetting(r));
  EXPECT_EQ(background.DispSetting().relief.classCount, ReliefSetting::kDefaultClassCount);
  // A work line with 24 classes is refused; one with 23 is taken.
  std::string line = "24,255";
  for (int k = 0; k < 24; ++k) line += ",255";
  for (int k = 0; k <= 24; ++k) line += "," + std::to_string(2400 - 100 * k);
  EXPECT_FALSE(background.ReadReliefWorkLine(line));
  std::string ok = "23,200";
  for (int k = 0; k < 23; ++k) ok += ",255";
  for (int k = 0; k <= 23; ++k) ok += "," + std::to_string(2300 - 100 * k);
  ok += ",0,5,6";
  EXPECT_TRUE(background.ReadReliefWorkLine(ok));
  EXPECT_EQ(background.DispSetting().relief.classCount, 23);
  EXPECT_EQ(background.DispSetting().relief.alpha, 200);
}

TEST(SalShading, MissingNeighboursCountAsTheCentre) {
  // A step beside a hole: the hole makes no cliff; the outer rows repeat themselves.
  const std::unique_ptr<Sal> salGrid = MakeGrid(3, 3, [](int j, int i) { return j == 1 && i == 1 ? 100 : (j == 0 && i == 0 ? kSalNoElevation : 100); });
  Sal& sal = *salGrid;
  const ReliefSetting r = ThreeClasses();
  sal.ComputeShading(r);
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      if (i == 0 && j == 0) continue;
      EXPECT_EQ(At(sal, sal.Shading(), j, i), 4500) << j << "," << i;
    }
  }
  ASSERT_TRUE(sal.ColourCells(r, Triples(r)));
  EXPECT_EQ(sal.CellColours()[0], kSalNoColour);
}

TEST(SalShading, ElevationQueries) {
  const std::unique_ptr<Sal> salGrid = MakeGrid(4, 3, [](int j, int i) { return j == 1 && i == 1 ? kSalNoElevation : 10 * i + j; });
  Sal& sal = *salGrid;
  const FRECT g = sal.GridExtent();
  struct Case {
    double x, y;
    bool found;
    int elevation;
    const char* note;
  } cases[] = {
      {g.xmax, g.ymax, true, 3, "north-east corner: last column, northern row"},
      {g.xmax, g.ymin, true, 23, "east border, south: last column"},
      {g.xmin, g.ymin, true, 20, "south-west corner"},
      {g.xmin + 1.5 * kCell, g.ymin + 1.5 * kCell, false, kSalNoElevation, "a cell without data"},
      {g.xmax + 1e-9, g.ymin, false, -1, "just outside"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.note);
    int e = -1;
    EXPECT_EQ(sal.GetElevation(FPOINT{c.x, c.y}, e), c.found);
    EXPECT_EQ(e, c.elevation);
  }
  EXPECT_TRUE(sal.CoversRect(FRECT{g.xmin - 1, g.ymin - 1, g.xmax + 1, g.ymax + 1}));
  EXPECT_TRUE(sal.CoversRect(FRECT{g.xmax, g.ymax, g.xmax + 1, g.ymax + 1}));
  EXPECT_FALSE(sal.CoversRect(FRECT{g.xmax + 0.1, g.ymin, g.xmax + 1, g.ymax}));
  Sal empty;
  int e = 0;
  EXPECT_FALSE(empty.GetElevation(FPOINT{139.5, 35.5}, e));
  EXPECT_FALSE(empty.CoversRect(FRECT{0, 0, 180, 90}));
}

TEST(SalShading, ReliefChangesThatRecolour) {
  SalBackground background;
  ReliefSetting r = background.DispSetting().relief;
  struct Case {
    const char* note;
    void (*change)(ReliefSetting&);
    bool recolour;
    bool stale;
  } cases[] = {
      {"transparency only", [](ReliefSetting& s) { s.alpha = 100; }, false, false},
      {"sheet frames only", [](ReliefSetting& s) { s.quad = !s.quad; }, false, false},
      {"shade factor", [](ReliefSetting& s) { s.shadeFactor = 9; }, true, false},
      {"a class colour", [](ReliefSetting& s) { s.classColors[0] = 0x123456; }, true, false},
      {"shade scale", [](ReliefSetting& s) { s.shadeScale = 12; }, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.note);
    ReliefSetting next = background.DispSetting().relief;
    c.change(next);
    EXPECT_EQ(background.SetReliefSetting(next), c.recolour);
    EXPECT_EQ(background.DispSetting().relief.shadePrepStale, c.stale);
    EXPECT_EQ(background.DispSetting().relief.alpha, next.alpha);
  }
  (void)r;
}

TEST(SalShading, ClassesFromTheGrids) {
  // Elevations 0..99: ten classes of ten values each, the top one above the highest.
  SalBackground background;
  background.Layers().push_back(MakeGrid(10, 10, [](int j, int i) { return 10 * i + j; }));
  ReliefSetting r = background.DispSetting().relief;
  background.setSalDemRank(r);
  EXPECT_EQ(r.classCount, 10);
  EXPECT_EQ(r.classValues[0], 100);
  EXPECT_EQ(r.classValues[10], 0);
  // Values span fewer bins than classes: one class per value, the lowest colours kept.
  background.Layers().clear();
  background.Layers().push_back(MakeGrid(2, 1, [](int j, int) { return 5 + j; }));
  ReliefSetting s = background.DispSetting().relief;
  const std::uint32_t lowestColour = s.classColors[9];
  background.setSalDemRank(s);
  EXPECT_EQ(s.classCount, 2);
  EXPECT_EQ(s.classColors[1], lowestColour);
  EXPECT_EQ(s.classValues[2], 5);
}

TEST(SalShading, LightDirectionAgreesWithGdaldem) {
  if (!testsupport::HaveTool("gdaldem")) GTEST_SKIP() << "gdaldem missing";
  // A cone and a ridge: slopes facing every direction.
  const int n = 41;
  const std::unique_ptr<Sal> salGrid = MakeGrid(n, n, [](int j, int i) {
    const double d = std::hypot(j - 20.0, i - 20.0);
    return static_cast<int>(std::lround(600.0 - 12.0 * d + 40.0 * std::sin(j * 0.4)));
  });
  Sal& sal = *salGrid;
  ReliefSetting r = ThreeClasses();
  sal.ComputeShading(r);
  std::ostringstream grid;
  for (std::int16_t v : sal.Elevations()) grid << v << '\n';
  // The grid goes to GDAL as text, becomes a GeoTIFF in metres (cells as wide and high as
  // the shading took them), is shaded by gdaldem and comes back as text.
  const std::string program = R"(
import subprocess, sys, tempfile, os
n = int(sys.argv[1]); cw = float(sys.argv[2]); ch = float(sys.argv[3]); z = sys.argv[4]
values = sys.stdin.read().split()
with tempfile.TemporaryDirectory() as d:
    asc = os.path.join(d, 'grid.asc'); tif = os.path.join(d, 'grid.tif')
    out = os.path.join(d, 'shade.tif'); back = os.path.join(d, 'shade.asc')
    with open(asc, 'w') as f:
        f.write('ncols %d\nnrows %d\nxllcorner 0\nyllcorner 0\ndx %r\ndy %r\n' % (n, n, cw, ch))
        for i in range(n):
            f.write(' '.join(values[i * n:(i + 1) * n]) + '\n')
    run = lambda *a: subprocess.run(a, check=True, stdout=subprocess.DEVNULL)
    run('gdal_translate', '-q', '-a_srs', 'EPSG:6677', '-of', 'GTiff', asc, tif)
    run('gdaldem', 'hillshade', '-q', '-az', '315', '-alt', '45', '-z', z, '-compute_edges', tif, out)
    run('gdal_translate', '-q', '-of', 'AAIGrid', out, back)
    rows = [l.split() for l in open(back) if l[:1].isdigit() or l[:1] == ' ']
    print(' '.join(v for r in rows for v in r))
)";
  const testsupport::CommandResult got = testsupport::RunPython(
      program, {std::to_string(n), std::to_string(sal.CellWidth()), std::to_string(sal.CellHeight()), "3"}, grid.str());
  ASSERT_EQ(got.exitCode, 0);
  std::istringstream in(got.out);
  std::vector<int> reference;
  for (int v; in >> v;) reference.push_back(v);
  ASSERT_EQ(reference.size(), static_cast<std::size_t>(n * n));
  // gdaldem gives 255 x cos(angle to the light); flat ground is 255 x sin 45 = 180. Where
  // either calls a cell clearly lit or clearly shaded, both must agree.
  int compared = 0;
  int agreed = 0;
  for (int i = 1; i < n - 1; ++i) {
    for (int j = 1; j < n - 1; ++j) {
      const int ours = At(sal, sal.Shading(), j, i);
      const int theirs = reference[static_cast<std::size_t>(i * n + j)];
      if (std::abs(ours - 4500) < 300 || std::abs(theirs - 180) < 10) continue;
      ++compared;
      agreed += (ours < 4500) == (theirs > 180) ? 1 : 0;
    }
  }
  ASSERT_GT(compared, 500);
  EXPECT_GE(agreed, compared * 97 / 100) << agreed << " of " << compared;
  // The north-west flank of the cone is brighter than its south-east flank in both.
  const int nw = 10 * n + 10;
  const int se = 30 * n + 30;
  EXPECT_LT(sal.Shading()[nw], sal.Shading()[se]);
  EXPECT_GT(reference[nw], reference[se]);
}

}  // namespace
