#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "common/DatumGrids.h"
#include "common/GSConv.h"
#include "common/GridParFile.h"
#include "tests/common/GridFixtures.h"
#include "tests/common/ReferenceTools.h"
#include "tests/support/TestSupport.h"

namespace {

using testsupport::GroundMetres;
using testsupport::Pair;
using testsupport::ParLine;

constexpr double kMillimetre = 1e-3;
constexpr double kArcSecond = 1.0 / 3600;

// South-west corner of mesh 533946: 35 40' N, 139 45' E, in whole arc-seconds.
constexpr long long kMeshLon = 503100;
constexpr long long kMeshLat = 128400;

// ---- mesh arithmetic ----

struct MeshCase {
  double lon, lat;
  int mesh, row, column;
  double fx, fy;
  const char* note;
};

const MeshCase kMeshCases[] = {
    {139.75 + 1e-9, 35 + 40.0 / 60 + 1e-9, 533946, 0, 0, 0.0, 0.0,
     "just inside the south-west corner of mesh 533946"},
    {139.7671, 35.6812, 533946, 1, 1, 0.368, 0.744,
     "third-order mesh 53394611 by the standard mesh definition, fractions by hand"},
    {122.93, 24.052, 362207, 6, 4, 0.4, 0.24, "first-order 3622, by hand"},
    {145.79, 45.51, 684526, 1, 3, 0.2, 0.2, "north of the main grid's meshes, by hand"},
};

TEST(MeshCellOfPoint, GivesMeshRowColumnAndFractions) {
  for (const MeshCase& c : kMeshCases) {
    SCOPED_TRACE(c.note);
    int row = -2, column = -2;
    double fx = -1, fy = -1;
    EXPECT_EQ(MeshCellOfPoint(c.lon, c.lat, row, column, fx, fy), c.mesh);
    EXPECT_EQ(row, c.row);
    EXPECT_EQ(column, c.column);
    EXPECT_NEAR(fx, c.fx, 1e-6);
    EXPECT_NEAR(fy, c.fy, 1e-6);
  }
}

TEST(MeshCellOfPoint, NoCellForValuesThatAreNoPosition) {
  const double kBad[][2] = {{std::numeric_limits<double>::quiet_NaN(), 35},
                            {139, std::numeric_limits<double>::infinity()},
                            {1e300, 35},
                            {139, -361}};
  for (const auto& p : kBad) {
    int row = 0, column = 0;
    double fx = 0.5, fy = 0.5;
    EXPECT_EQ(MeshCellOfPoint(p[0], p[1], row, column, fx, fy), -1);
    EXPECT_EQ(row, -1);
    EXPECT_EQ(column, -1);
  }
}

// ---- the three-parameter fallback ----

const char* const kTokyoDatum = "+proj=longlat +ellps=bessel +towgs84=-146.414,507.337,680.507";
const char* const kJgd = "+proj=longlat +ellps=GRS80 +towgs84=0,0,0";

std::vector<Pair> FallbackPoints() {
  std::vector<Pair> points = {{139.75, 35.6667}, {141.35, 43.06}, {127.68, 26.21},
                              {153.98, 24.28},   {122.93, 24.45}, {0.5, 0.5},
                              {-70.0, -33.0},    {179.9, 89.9},   {100.0, 0.0}};
  for (double lat = 20; lat <= 46; lat += 2.5) {
    for (double lon = 122; lon <= 154; lon += 4) points.push_back({lon, lat});
  }
  return points;
}

TEST(TokyoToJgdByShift, AgreesWithCs2csWithinAMillimetre) {
  if (!testsupport::HaveTool("cs2cs")) GTEST_SKIP() << "cs2cs (proj-bin) missing";
  std::vector<Pair> in = FallbackPoints();
  std::vector<Pair> expected = testsupport::RunCs2cs(kTokyoDatum, kJgd, in);
  ASSERT_EQ(expected.size(), in.size());
  for (std::size_t i = 0; i < in.size(); ++i) {
    double lon = 0, lat = 0;
    TokyoToJgdByShift(in[i].a, in[i].b, lon, lat);
    EXPECT_LT(GroundMetres(lon, lat, expected[i].a, expected[i].b), kMillimetre)
        << in[i].a << " " << in[i].b;
  }
}

TEST(TokyoToJgdByShift, PointOnThePolarAxisIsReturnedUnchanged) {
  // The shifted pole keeps x = -146.414, so only a point whose shift lands on the axis
  // has p = 0; GeocentricToGrs80 is checked directly for it.
  double lat = 1, lon = 2, h = 3;
  EXPECT_FALSE(GeocentricToGrs80(0, 0, 6356752.3, lat, lon, h));
  EXPECT_EQ(lat, 1);
  EXPECT_EQ(lon, 2);
  EXPECT_EQ(h, 3);
  ASSERT_TRUE(GeocentricToGrs80(6378137.0, 0, 0, lat, lon, h));
  EXPECT_NEAR(lat, 0, 1e-15);
  EXPECT_NEAR(lon, 0, 1e-15);
  EXPECT_NEAR(h, 0, 1e-6);
}

// ---- grids made by the tests ----

// A grid set from parameter-file texts, one per grid index (empty text: no grid).
std::shared_ptr<const DatumGridSet> SetFromPar(const std::vector<std::string>& texts) {
  auto set = std::make_shared<DatumGridSet>();
  for (std::size_t g = 0; g < texts.size(); ++g) {
    if (texts[g].empty()) continue;
    GridNodes nodes;
    std::string detail;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(texts[g].data());
    EXPECT_EQ(ReadGridParFile({bytes, texts[g].size()}, nodes, detail), kResultSuccess) << detail;
    set->grids[g] = nodes.BuildGrid();
  }
  return set;
}

// Every node of the 11 x 11 nodes of a mesh with the same correction, written as the
// third-order codes of the mesh and of its neighbours to the north, east and north-east.
std::vector<ParLine> UniformMesh(double dLat, double dLon, std::vector<std::string>& codes) {
  const char* const kMeshes[] = {"533946", "533956", "533947", "533957"};  // self, N, E, NE
  std::vector<ParLine> lines;
  for (int m = 0; m < 4; ++m) {
    for (int u = 0; u < 10; ++u) {
      for (int v = 0; v < 10; ++v) {
        bool north = m == 1 || m == 3, east = m == 2 || m == 3;
        if ((north && u > 0) || (east && v > 0)) continue;
        codes.push_back(std::string(kMeshes[m]) + char('0' + u) + char('0' + v));
      }
    }
  }
  for (const std::string& code : codes) lines.push_back({code.c_str(), dLat, dLon});
  return lines;
}

// The sample rows of mesh 533946 (row 0, columns 0-2) and, to close the cells, a row 1
// of this fixture's own values.
const ParLine kSampleLines[] = {
    {"53394600", 11.65709, -11.63389}, {"53394601", 11.65823, -11.63771},
    {"53394602", 11.65941, -11.64156}, {"53394610", 11.66000, -11.64000},
    {"53394611", 11.66100, -11.64400}, {"53394612", 11.66200, -11.64800},
};

struct SampleCase {
  double fx, fy;
  double dLat, dLon;  // arc-seconds
  const char* note;
};

const SampleCase kSampleCases[] = {
    {1e-7, 1e-7, 11.65709, -11.63389, "south-west corner: the first sample pair"},
    {0.5, 1e-9, (11.65709 + 11.65823) / 2, (-11.63389 - 11.63771) / 2,
     "half-way between the first two samples"},
    {1.25, 1e-9, 0.75 * 11.65823 + 0.25 * 11.65941, 0.75 * -11.63771 + 0.25 * -11.64156,
     "a quarter into the next cell, between the second and third samples"},
    {1e-7, 0.5, (11.65709 + 11.66000) / 2, (-11.63389 - 11.64000) / 2,
     "half-way up the west edge"},
    {0.5, 0.5, (11.65709 + 11.65823 + 11.66000 + 11.66100) / 4,
     (-11.63389 - 11.63771 - 11.64000 - 11.64400) / 4, "cell centre: the mean of the corners"},
};

TEST(GSConv, SampleValuesOfMesh533946AreInterpolatedBilinearly) {
  std::vector<ParLine> lines(std::begin(kSampleLines), std::end(kSampleLines));
  GSConv conv(SetFromPar({testsupport::MakeParText(lines)}));
  // Twice round, so that every case follows a point in another cell.
  for (int pass = 0; pass < 2; ++pass) {
    for (const SampleCase& c : kSampleCases) {
      SCOPED_TRACE(c.note);
      double lon0 = (kMeshLon + c.fx * 45) / 3600.0, lat0 = (kMeshLat + c.fy * 30) / 3600.0;
      double lon = 0, lat = 0;
      conv.ConvertLonLat(lon0, lat0, lon, lat);
      EXPECT_NEAR((lat - lat0) * 3600, c.dLat, 2e-5);
      EXPECT_NEAR((lon - lon0) * 3600, c.dLon, 2e-5);
    }
  }
}

TEST(GSConv, CellsWithAnAbsentCornerTakeTheFallback) {
  // Cells of mesh 533946 with a correction of 10" / -10" at every node the file gives.
  std::vector<std::string> codes;
  std::vector<ParLine> full = UniformMesh(10, -10, codes);
  std::vector<ParLine> withHole;
  for (const ParLine& line : full) {
    if (std::string(line.code) != "53394655") withHole.push_back(line);
  }
  std::vector<ParLine> noNorth;  // the meshes to the north (5339 56.., 5339 57..) left out
  for (const ParLine& line : full) {
    std::string code = line.code;
    if (code.compare(0, 6, "533956") != 0 && code.compare(0, 6, "533957") != 0) noNorth.push_back(line);
  }

  struct Case {
    const std::vector<ParLine>* lines;
    double row, column;  // cell position in the mesh, in cells
    bool fromGrid;
    const char* note;
  };
  const Case kCases[] = {
      {&full, 5.5, 5.5, true, "all four corners there"},
      {&withHole, 5.5, 5.5, false, "south-west corner 53394655 absent"},
      {&withHole, 4.5, 4.5, false, "the same node is this cell's north-east corner"},
      {&withHole, 4.5, 5.5, false, "... and this cell's north-west corner"},
      {&withHole, 3.5, 3.5, true, "a cell not touching the hole"},
      {&full, 9.5, 9.5, true, "row 10 and column 10 from the meshes to the north and east"},
      {&noNorth, 9.5, 3.5, false, "row 10 absent without the mesh to the north"},
      {&noNorth, 8.5, 9.5, true, "column 10 still there from the mesh to the east"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.note);
    GSConv conv(SetFromPar({testsupport::MakeParText(*c.lines)}));
    double lon0 = (kMeshLon + c.column * 45) / 3600.0, lat0 = (kMeshLat + c.row * 30) / 3600.0;
    double lon = 0, lat = 0;
    conv.ConvertLonLat(lon0, lat0, lon, lat);
    double fallbackLon = 0, fallbackLat = 0;
    TokyoToJgdByShift(lon0, lat0, fallbackLon, fallbackLat);
    if (c.fromGrid) {
      EXPECT_NEAR((lat - lat0) * 3600, 10, 1e-6);
      EXPECT_NEAR((lon - lon0) * 3600, -10, 1e-6);
    } else {
      EXPECT_EQ(lon, fallbackLon);
      EXPECT_EQ(lat, fallbackLat);
    }
  }
}

// One cell's four corners with the same correction, as parameter-file lines.
std::string CellText(const char* sw, const char* se, const char* nw, const char* ne, double dLat,
                     double dLon) {
  return testsupport::MakeParText({{sw, dLat, dLon}, {se, dLat, dLon}, {nw, dLat, dLon}, {ne, dLat, dLon}});
}

TEST(GSConv, RegionalGridsFollowInOrderAtTheCorrectedPoint) {
  std::vector<std::string> codes;
  std::string main = testsupport::MakeParText(UniformMesh(40, 0, codes));
  // Cell (row 1, column 0) of 533946, where the main shift of +40" carries a point from
  // the middle of cell (row 0, column 0), and that cell itself.
  std::string row1 = CellText("53394610", "53394611", "53394620", "53394621", 0.5, 0.01);
  std::string row0 = CellText("53394600", "53394601", "53394610", "53394611", 7, 7);
  std::string row1Again = CellText("53394610", "53394611", "53394620", "53394621", 0.25, 0.02);

  // The regional grids are 1 + k in the set; grid 6 also gets the row-0 cell to show that
  // a later grid tests the point where the earlier ones left it.
  GSConv conv(SetFromPar({main, row1, row0, "", row1Again, "", "", row0}));
  double lon0 = (kMeshLon + 22.5) / 3600.0, lat0 = (kMeshLat + 15) / 3600.0;
  double lon = 0, lat = 0;
  conv.ConvertLonLat(lon0, lat0, lon, lat);
  EXPECT_NEAR((lat - lat0) * 3600, 40 + 0.5 + 0.25, 1e-6);
  EXPECT_NEAR((lon - lon0) * 3600, 0.01 + 0.02, 1e-6);

  // Each regional grid alone, through ApplyRegionalCorrection; grids outside 0-6 do nothing.
  struct Case {
    int grid;
    double row;
    double dLat;
    const char* note;
  };
  const Case kCases[] = {
      {0, 1.5, 0.5, "regional 0 has the row-1 cell"},  {0, 0.5, 0, "... but not row 0"},
      {1, 0.5, 7, "regional 1 has the row-0 cell"},    {2, 0.5, 0, "regional 2 is empty"},
      {3, 1.5, 0.25, "regional 3 has the row-1 cell"}, {6, 0.5, 7, "regional 6 has row 0"},
      {-1, 0.5, 0, "no grid -1"},                      {7, 0.5, 0, "no grid 7"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.note);
    double x = (kMeshLon + 22.5) / 3600.0, y = (kMeshLat + c.row * 30) / 3600.0;
    double y0 = y;
    conv.ApplyRegionalCorrection(c.grid, x, y);
    EXPECT_NEAR((y - y0) * 3600, c.dLat, 1e-9);
  }
}

TEST(GSConv, RegionalGridsApplyAfterTheFallbackToo) {
  // No main grid; regional grid 0 has cell (row 2, column 5) of 533946, where the
  // fallback's shift of about +11.6" / -11.6" leaves a point from inside that cell.
  std::string cell = CellText("53394625", "53394626", "53394635", "53394636", 0.125, -0.0625);
  GSConv conv(SetFromPar({"", cell}));
  double lon0 = (kMeshLon + 5.5 * 45) / 3600.0, lat0 = (kMeshLat + 2.3 * 30) / 3600.0;
  double fallbackLon = 0, fallbackLat = 0, lon = 0, lat = 0;
  TokyoToJgdByShift(lon0, lat0, fallbackLon, fallbackLat);
  conv.ConvertLonLat(lon0, lat0, lon, lat);
  EXPECT_NEAR((lat - fallbackLat) * 3600, 0.125, 1e-9);
  EXPECT_NEAR((lon - fallbackLon) * 3600, -0.0625, 1e-9);
}

TEST(GSConv, PointOutsideEveryGridTakesOnlyTheFallback) {
  if (!testsupport::HaveTool("cs2cs")) GTEST_SKIP() << "cs2cs (proj-bin) missing";
  std::vector<std::string> codes;
  std::string mesh = testsupport::MakeParText(UniformMesh(10, -10, codes));
  GSConv conv(SetFromPar({mesh, mesh, mesh, mesh, mesh, mesh, mesh, mesh}));
  const std::vector<Pair> in = {{150.0, 20.0}, {139.0, 35.0}, {-70.0, -33.0}, {135.5, 34.7}};
  std::vector<Pair> expected = testsupport::RunCs2cs(kTokyoDatum, kJgd, in);
  ASSERT_EQ(expected.size(), in.size());
  for (std::size_t i = 0; i < in.size(); ++i) {
    FPOINT p{in[i].a, in[i].b};
    conv.Convert(p);
    EXPECT_LT(GroundMetres(p.x, p.y, expected[i].a, expected[i].b), kMillimetre) << in[i].a;
  }
}

TEST(GSConv, WithoutGridsEveryPointTakesTheFallback) {
  GSConv conv(std::make_shared<DatumGridSet>());
  const double kPoints[][2] = {{139.75, 35.67}, {141.35, 43.06}, {127.68, 26.21}};
  for (const auto& p : kPoints) {
    double lon = 0, lat = 0, fallbackLon = 0, fallbackLat = 0;
    conv.ConvertLonLat(p[0], p[1], lon, lat);
    TokyoToJgdByShift(p[0], p[1], fallbackLon, fallbackLat);
    EXPECT_EQ(lon, fallbackLon);
    EXPECT_EQ(lat, fallbackLat);
  }
}

TEST(GSConv, ConvertRectConvertsTheTwoCornersAsPoints) {
  std::vector<ParLine> lines(std::begin(kSampleLines), std::end(kSampleLines));
  GSConv conv(SetFromPar({testsupport::MakeParText(lines)}));
  GSConv single(SetFromPar({testsupport::MakeParText(lines)}));
  // One corner in the grid, one in the fallback; the second lies south-west of the first,
  // and stays so: nothing is re-sorted.
  FRECT rect{(kMeshLon + 10) / 3600.0, (kMeshLat + 5) / 3600.0, 139.0, 35.0};
  FRECT expected = rect;
  single.ConvertLonLat(expected.xmin, expected.ymin, expected.xmin, expected.ymin);
  single.ConvertLonLat(expected.xmax, expected.ymax, expected.xmax, expected.ymax);
  conv.ConvertRect(rect);
  EXPECT_EQ(rect, expected);
  EXPECT_GT(rect.xmin, rect.xmax);
}

TEST(GSConv, LookupsOutsideTheMeshGiveNoCell) {
  std::vector<std::string> codes;
  GSConv conv(SetFromPar({testsupport::MakeParText(UniformMesh(10, -10, codes))}));
  GSConvCell cell;
  conv.LookupMainCell(533946, 5, 5, cell);
  EXPECT_TRUE(cell.valid);
  EXPECT_DOUBLE_EQ(cell.dLat[2], 10);
  EXPECT_DOUBLE_EQ(cell.dLon[3], -10);
  // Rows and columns of points south of the equator or west of 100 E come out negative.
  const int kBad[][2] = {{-1, 0}, {0, -1}, {10, 0}, {0, 10}};
  for (const auto& b : kBad) {
    conv.LookupMainCell(533946, b[0], b[1], cell);
    EXPECT_FALSE(cell.valid);
  }
  conv.LookupMainCell(533947, 0, 0, cell);
  EXPECT_FALSE(cell.valid) << "mesh 533947 owns only its south-west corner's row and column";
  conv.LookupRegionalCell(0, 533946, 5, 5, cell);
  EXPECT_FALSE(cell.valid);
}

}  // namespace
