#include <gtest/gtest.h>

#include <QImage>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "common/GridGeoTiff.h"
#include "common/MeshCode.h"
#include "draw/MeshDraw.h"
#include "platform/Dc.h"
#include "tests/support/TestSupport.h"

namespace {

TEST(MeshDraw, WorldSystemCellsAreTheRectanglesOfTheirCodes) {
  struct Case {
    MeshDraw::Grid grid;
    int code;
    double width, height;
  } const cases[] = {
      {MeshDraw::kGrid200000, 5339, 1.0, 2.0 / 3.0},
      {MeshDraw::kGrid200000, 3622, 1.0, 2.0 / 3.0},
      {MeshDraw::kGrid50000, 533944, 0.25, 1.0 / 6.0},
      {MeshDraw::kGrid25000, 533946, 0.125, 1.0 / 12.0},
      {MeshDraw::kGrid25000, 684177, 0.125, 1.0 / 12.0},
  };
  MeshDraw mesh;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    double lat = 0, lon = 0;
    ASSERT_TRUE(c.grid == MeshDraw::kGrid200000 ? Mesh1ToLatLon(c.code, lat, lon)
                                                : Mesh2ToLatLon(c.code, lat, lon));
    MeshDraw::Cell cell;
    ASSERT_TRUE(mesh.CellOfCode(c.grid, c.code, cell));
    EXPECT_EQ(cell.sw, (FPOINT{lon, lat}));
    EXPECT_DOUBLE_EQ(cell.ne.x, lon + c.width);
    EXPECT_DOUBLE_EQ(cell.ne.y, lat + c.height);
    EXPECT_EQ(cell.box, (FRECT{lon, lat, lon + c.width, lat + c.height}));
  }
  MeshDraw::Cell cell;
  EXPECT_FALSE(mesh.CellOfCode(MeshDraw::kGrid25000, 5339, cell)) << "not a second-order code";
  EXPECT_FALSE(mesh.CellOfCode(MeshDraw::kGrid200000, 533946, cell)) << "not a first-order code";
}

TEST(MeshDraw, CellsInARectangleByGrid) {
  MeshDraw mesh;
  // Around Tokyo station: two rows and two columns of second-order meshes.
  const FRECT r{139.7, 35.65, 139.8, 35.7};
  struct Case {
    MeshDraw::Grid grid;
    std::vector<int> codes;
  } const cases[] = {
      {MeshDraw::kGrid200000, {5339}},
      {MeshDraw::kGrid50000, {533924, 533926, 533944, 533946}},
      {MeshDraw::kGrid25000, {533935, 533936, 533945, 533946}},
  };
  std::vector<MeshDraw::Cell> cells;
  for (const Case& c : cases) {
    mesh.CellsInRect(c.grid, r, cells);
    std::vector<int> codes;
    for (const MeshDraw::Cell& cell : cells) codes.push_back(cell.code);
    EXPECT_EQ(codes, c.codes) << c.grid;
  }
  // Outside the region of Japan nothing is drawn.
  mesh.CellsInRect(MeshDraw::kGrid200000, {100.0, 10.0, 110.0, 15.0}, cells);
  EXPECT_TRUE(cells.empty());
  // The open sea has no cells; the far islands have theirs: Yonaguni in 3622,
  // Minami-Torishima in 3653, and Hokkaido's inland 6442 (no coast in it) is land.
  mesh.CellsInRect(MeshDraw::kGrid200000, {0.0, 0.0, 122.5, 20.5}, cells);
  EXPECT_TRUE(cells.empty());
  mesh.CellsInRect(MeshDraw::kGrid200000, {135.0, 30.0, 135.5, 30.5}, cells);
  EXPECT_TRUE(cells.empty()) << "the Pacific south of the Kii peninsula";
  struct Land {
    FRECT r;
    int code;
  } const lands[] = {{{122.95, 24.4, 122.99, 24.5}, 3622},
                     {{153.9, 24.2, 153.95, 24.3}, 3653},
                     {{142.3, 42.9, 142.6, 43.2}, 6442}};
  for (const Land& land : lands) {
    mesh.CellsInRect(MeshDraw::kGrid200000, land.r, cells);
    ASSERT_EQ(cells.size(), 1u) << land.code;
    EXPECT_EQ(cells[0].code, land.code);
  }
}

TEST(MeshDraw, TheMenuCheckFollowsGridsAndCodesNotNames) {
  MeshDraw mesh;
  EXPECT_FALSE(mesh.IsShown());
  MeshDispSetting s = mesh.Setting();
  EXPECT_EQ(s.style1, 2);
  EXPECT_EQ(s.colour1, static_cast<std::int32_t>(platform::Rgb(224, 0, 0)));
  EXPECT_FALSE(mesh.SetSetting(s));
  s.names = 1;
  EXPECT_TRUE(mesh.SetSetting(s));
  EXPECT_FALSE(mesh.IsShown());
  for (std::int32_t MeshDispSetting::*field :
       {&MeshDispSetting::mesh1, &MeshDispSetting::code1, &MeshDispSetting::mesh2,
        &MeshDispSetting::code2, &MeshDispSetting::mesh3, &MeshDispSetting::code3,
        &MeshDispSetting::mesh50k, &MeshDispSetting::code50k}) {
    MeshDispSetting one = s;
    one.*field = 1;
    mesh.SetSetting(one);
    EXPECT_TRUE(mesh.IsShown());
  }
}

std::shared_ptr<DatumGridSet> MainGrid() {
  const std::filesystem::path file = testsupport::SharedDataDir() / "jgd-grids" / "TKY2JGD.tif";
  if (!std::filesystem::exists(file)) return nullptr;
  std::ifstream in(file, std::ios::binary);
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  GridNodes nodes;
  std::string detail;
  if (ReadGridGeoTiff(bytes, nodes, detail) != kResultSuccess) return nullptr;
  auto set = std::make_shared<DatumGridSet>();
  set->grids[0] = nodes.BuildGrid();
  return set;
}

// In the Japanese geodetic system a cell's corners are the Tokyo-datum corners of its code
// converted to the map's datum; cs2cs converts them with the same published grid.
TEST(MeshDraw, JapaneseSystemCellsAreTokyoDatumCornersConverted) {
  if (!testsupport::HaveTool("cs2cs")) GTEST_SKIP() << "cs2cs (proj-bin) missing";
  std::shared_ptr<DatumGridSet> grids = MainGrid();
  if (!grids) GTEST_SKIP() << "TKY2JGD.tif not found under " << testsupport::SharedDataDir();
  const std::string gridFile = (testsupport::SharedDataDir() / "jgd-grids" / "TKY2JGD.tif").string();
  MeshDraw mesh;
  mesh.SetDatumGrids(grids);
  MeshDispSetting s = mesh.Setting();
  s.datum = 1;
  mesh.SetSetting(s);
  struct Case {
    MeshDraw::Grid grid;
    int code;
  } const cases[] = {{MeshDraw::kGrid200000, 5339}, {MeshDraw::kGrid50000, 533944},
                     {MeshDraw::kGrid25000, 533946}, {MeshDraw::kGrid25000, 644142},
                     {MeshDraw::kGrid25000, 493015}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    MeshDraw::Cell cell;
    ASSERT_TRUE(mesh.CellOfCode(c.grid, c.code, cell));
    double lat = 0, lon = 0;
    ASSERT_TRUE(c.grid == MeshDraw::kGrid200000 ? Mesh1ToLatLon(c.code, lat, lon)
                                                : Mesh2ToLatLon(c.code, lat, lon));
    const double w = MeshDraw::CellWidth(c.grid);
    const double h = MeshDraw::CellHeight(c.grid);
    char input[256];
    std::snprintf(input, sizeof input, "%.10f %.10f\n%.10f %.10f\n%.10f %.10f\n%.10f %.10f\n", lon,
                  lat, lon + w, lat, lon, lat + h, lon + w, lat + h);
    testsupport::CommandResult r = testsupport::Run(
        {"cs2cs", "-f", "%.10f", "+proj=longlat", "+ellps=bessel", "+nadgrids=" + gridFile, "+to",
         "+proj=longlat", "+ellps=GRS80", "+towgs84=0,0,0"},
        input);
    ASSERT_EQ(r.exitCode, 0);
    const FPOINT* corners[4] = {&cell.sw, &cell.se, &cell.nw, &cell.ne};
    const char* p = r.out.c_str();
    for (const FPOINT* corner : corners) {
      double x = 0, y = 0;
      int used = 0;
      ASSERT_EQ(std::sscanf(p, "%lf %lf %*f%n", &x, &y, &used), 2) << r.out;
      p += used;
      // A millionth of a second is far below the grid's own precision.
      EXPECT_NEAR(corner->x, x, 1e-8);
      EXPECT_NEAR(corner->y, y, 1e-8);
    }
  }
  // The published south-west corner of the 1:200,000 sheet 5339 on the world system:
  // 35°20'11.74" N, 138°59'48.64" E, within the hundredths of seconds it is printed with.
  MeshDraw::Cell cell;
  ASSERT_TRUE(mesh.CellOfCode(MeshDraw::kGrid200000, 5339, cell));
  EXPECT_NEAR(cell.sw.y * 3600.0, 35 * 3600 + 20 * 60 + 11.74, 0.02);
  EXPECT_NEAR(cell.sw.x * 3600.0, 138 * 3600 + 59 * 60 + 48.64, 0.02);
}

constexpr int kWidth = 400;
constexpr int kHeight = 300;
constexpr RECT kView{0, 0, kWidth, kHeight};

// A view with mesh 533946 (139.75-139.875 E, 35.6667-35.75 N) at 2400 pixels a degree: the
// cell spans x 50 to 350 and y 50 to 250; its neighbours fill the rest of the view.
VcTransform CellView(double denominator) {
  VcTransform t;
  t.scaleX = t.scaleY = 2400.0;
  t.offsetX = -139.75 * 2400.0 + 50.0;
  t.offsetY = (35.0 + 45.0 / 60.0) * 2400.0 + 50.0;
  t.scaleDenominator = denominator;
  return t;
}

QImage Render(MeshDraw& mesh, const VcTransform& t) {
  QImage image(kWidth, kHeight, QImage::Format_RGB32);
  image.fill(Qt::white);
  platform::Dc dc(&image);
  mesh.Draw(dc, t, kView, kView);
  return image;
}

std::vector<int> ColumnsOf(const QImage& image, QRgb colour, int minimum) {
  std::vector<int> columns;
  for (int x = 0; x < image.width(); ++x) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y) n += image.pixel(x, y) == colour ? 1 : 0;
    if (n >= minimum) columns.push_back(x);
  }
  return columns;
}

TEST(MeshDraw, ThirdOrderLinesLeaveTheOutlineToTheSecondOrderGrid) {
  MeshDraw mesh;
  MeshDispSetting s = mesh.Setting();
  s.mesh3 = 1;
  mesh.SetSetting(s);
  const QRgb grey = qRgb(128, 128, 128);
  std::vector<int> alone = ColumnsOf(Render(mesh, CellView(100000.0)), grey, 150);
  EXPECT_EQ(alone, (std::vector<int>{20, 50, 80, 110, 140, 170, 200, 230, 260, 290, 320, 350, 380}));
  s.mesh2 = 1;
  mesh.SetSetting(s);
  QImage both = Render(mesh, CellView(100000.0));
  EXPECT_EQ(ColumnsOf(both, grey, 150),
            (std::vector<int>{20, 80, 110, 140, 170, 200, 230, 260, 290, 320, 380}));
  EXPECT_EQ(ColumnsOf(both, qRgb(0, 192, 0), 150), (std::vector<int>{50, 350}));
  // From 1:1,800,000 on the third-order grid is not drawn.
  s.mesh2 = 0;
  mesh.SetSetting(s);
  EXPECT_TRUE(ColumnsOf(Render(mesh, CellView(1800000.0)), grey, 150).empty());
}

int Count(const QImage& image, QRgb colour) {
  int n = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) n += image.pixel(x, y) == colour ? 1 : 0;
  }
  return n;
}

TEST(MeshDraw, CodesAppearBelowTheirScaleLimits) {
  struct Case {
    std::int32_t MeshDispSetting::*flag;
    bool last2;
    double denominator;
    QRgb colour;
    bool drawn;
  } const cases[] = {
      {&MeshDispSetting::code2, false, 900000.0, qRgb(0, 192, 0), false},
      {&MeshDispSetting::code2, false, 899999.0, qRgb(0, 192, 0), true},
      {&MeshDispSetting::code3, true, 229999.0, qRgb(128, 128, 128), true},
      {&MeshDispSetting::code3, true, 230000.0, qRgb(128, 128, 128), false},
      {&MeshDispSetting::code3, false, 69999.0, qRgb(128, 128, 128), true},
      {&MeshDispSetting::code3, false, 70000.0, qRgb(128, 128, 128), false},
      {&MeshDispSetting::names, false, 100000.0, qRgb(0, 192, 0), false},
  };
  for (const Case& c : cases) {
    MeshDraw mesh;
    MeshDispSetting s = mesh.Setting();
    s.*c.flag = 1;
    s.last2 = c.last2 ? 1 : 0;
    mesh.SetSetting(s);
    EXPECT_EQ(Count(Render(mesh, CellView(c.denominator)), c.colour) > 0, c.drawn)
        << c.denominator << (c.last2 ? " last two digits" : "");
  }
}

}  // namespace
