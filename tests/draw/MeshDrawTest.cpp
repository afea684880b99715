#include <gtest/gtest.h>

#include <QImage>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "common/MeshCode.h"
#include "common/SheetTables.h"
#include "draw/MeshDraw.h"
#include "platform/Dc.h"
#include "tests/support/TestSupport.h"

namespace {

// Half a hundredth of a second in degrees, and a little more for the rounding of doubles.
constexpr double kHalfHundredthSecond = 0.00501 / 3600.0;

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

// In the Japanese geodetic system a cell's corners are the Tokyo-datum corners of its code
// converted to JGD2000, as the sheet tables hold them; cs2cs converts them with the
// published grid.
TEST(MeshDraw, JapaneseSystemCellsAreTokyoDatumCornersConverted) {
  if (!testsupport::HaveTool("cs2cs")) GTEST_SKIP() << "cs2cs (proj-bin) missing";
  const std::filesystem::path grid = testsupport::SharedDataDir() / "jgd-grids" / "TKY2JGD.tif";
  if (!std::filesystem::exists(grid)) GTEST_SKIP() << grid << " not found";
  const std::string gridFile = grid.string();
  MeshDraw mesh;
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
      // The tables hold hundredths of a second.
      EXPECT_NEAR(corner->x, x, kHalfHundredthSecond);
      EXPECT_NEAR(corner->y, y, kHalfHundredthSecond);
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

// A view at 2400 pixels a degree in which the second-order mesh whose south-west corner is
// (lon, lat) spans x 50 to 350 and y 50 to 250; its neighbours fill the rest of the view.
VcTransform CellViewAt(double lon, double lat, double denominator) {
  VcTransform t;
  t.scaleX = t.scaleY = 2400.0;
  t.offsetX = -lon * 2400.0 + 50.0;
  t.offsetY = (lat + 5.0 / 60.0) * 2400.0 + 50.0;
  t.scaleDenominator = denominator;
  return t;
}

// The view of mesh 533946 (139.75-139.875 E, 35.6667-35.75 N).
VcTransform CellView(double denominator) { return CellViewAt(139.75, 35.0 + 40.0 / 60.0, denominator); }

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

// Only the sheets of the tables are drawn. Mesh 523933 lies in Sagami Bay, east of the Izu
// peninsula, in a first-order cell that holds land: neither it nor a neighbour has a sheet,
// so nothing of the grids is drawn there, in either system; Tokyo's mesh 533946 is.
TEST(MeshDraw, OnlyTheSheetsOfTheTablesAreDrawn) {
  struct Case {
    int code;
    bool drawn;
  } const cases[] = {{523933, false}, {533946, true}};
  for (const Case& c : cases) {
    ASSERT_NE(FindSheet200000(c.code / 100), nullptr);
    EXPECT_EQ(FindSheet25000(c.code) != nullptr, c.drawn) << c.code;
    double lat = 0, lon = 0;
    ASSERT_TRUE(Mesh2ToLatLon(c.code, lat, lon));
    for (int datum : {0, 1}) {
      MeshDraw mesh;
      MeshDispSetting s = mesh.Setting();
      s.datum = datum;
      s.mesh2 = 1;
      s.mesh3 = 1;
      s.code2 = 1;
      mesh.SetSetting(s);
      const QImage image = Render(mesh, CellViewAt(lon, lat, 100000.0));
      EXPECT_EQ(Count(image, qRgb(0, 192, 0)) > 0, c.drawn) << c.code << " datum " << datum;
      EXPECT_EQ(Count(image, qRgb(128, 128, 128)) > 0, c.drawn) << c.code << " datum " << datum;
      // The centre of the cell, where the land rule of whole first-order cells drew the
      // third-order lines (x 200 is the fifth meridian).
      EXPECT_EQ(image.pixel(200, 100) == qRgb(128, 128, 128), c.drawn && datum == 0) << c.code;
    }
  }
}

}  // namespace
