/*
 * Checks the frames that show which area each data file covers. For elevation files, map tiles and
 * sheets the area comes from the path alone, so the paths here need not exist on disk. WtzDraw
 * turns a list of paths into frames, skips those that give no area, and then answers rectangle
 * queries and draws. Setting a new list replaces the old one, unless the paths are the same.
 */
#include <gtest/gtest.h>

#include <QImage>

#include <string>
#include <vector>

#include "common/MeshCode.h"
#include "common/SheetCorners.h"
#include "common/WebMercator.h"
#include "draw/WtzDraw.h"
#include "platform/Dc.h"

namespace {

constexpr double kSecond = 1.0 / 3600.0;

// The mesh digits give the south-west corner. For 5339-45-97, 53 / 1.5 is 35°20' north and 39
// means 139° east. Then 4 * 5' and 5 * 7.5' lead to 35°40' and 139°37.5', and 9 * 30" and 7 * 45"
// lead to 35°44'30" and 139°42'45".
TEST(WtzDraw, ElevationFileNamesGiveTheirMeshes) {
  struct Case {
    const char* path;
    bool ok;
    FRECT expected;
    const char* note;
  } const cases[] = {
      {"/d/FG-GML-5339-45-97-DEM5A-20161001.xml", true,
       {139 + 42 * kSecond * 60 + 45 * kSecond, 35 + 44.5 / 60, 139 + 43.5 / 60, 35.75},
       "third-order mesh 53394597"},
      {"/d/FG-GML-5339-45-DEM10B-20161001.xml", true, {139.625, 35 + 40.0 / 60, 139.75, 35.75},
       "second-order mesh 533945"},
      {"/d/fg-gml-5339-DEM-xxxxxxxxxxxxxxxxxx.xml", true, {139.0, 35 + 20.0 / 60, 140.0, 36.0},
       "first-order mesh, lower case, 27 characters or more"},
      {"/d/FG-GML-5339-45-DEM10B.xml", false, {}, "shorter than 27 characters"},
      {"/d/FG-GML-53x9-45-97-DEM5A-20161001.xml", false, {}, "not a mesh code"},
      {"/d/XX-GML-5339-45-97-DEM5A-20161001.xml", false, {}, "another prefix"},
      {"/d/FG-GML-5339-45-97-DSM5A-20161001.xml", false, {}, "no DEM"},
  };
  for (const Case& c : cases) {
    FRECT e{};
    EXPECT_EQ(GmlMeshExtent(c.path, e), c.ok) << c.note;
    // The extent has a meaning only when the name was accepted.
    if (!c.ok) continue;
    EXPECT_NEAR(e.xmin, c.expected.xmin, 1e-9) << c.note;
    EXPECT_NEAR(e.ymin, c.expected.ymin, 1e-9) << c.note;
    EXPECT_NEAR(e.xmax, c.expected.xmax, 1e-9) << c.note;
    EXPECT_NEAR(e.ymax, c.expected.ymax, 1e-9) << c.note;
  }
}

TEST(WtzDraw, SavedTilePathsGiveTheirTiles) {
  FRECT e{};
  // Zoom 1, column 1, row 0: the north-east quarter of the world.
  ASSERT_TRUE(TileImageExtent("C:\\tiles\\std\\1\\1\\0.png", e));
  EXPECT_DOUBLE_EQ(e.xmin, 0.0);
  EXPECT_DOUBLE_EQ(e.xmax, 180.0);
  EXPECT_DOUBLE_EQ(e.ymin, 0.0);
  // The square Web Mercator world ends at atan(sinh(pi)), about 85.05 degrees, not at 90.
  EXPECT_NEAR(e.ymax, 85.0511287798, 1e-9);
  EXPECT_TRUE(TileImageExtent("/t/seamlessphoto/14/14552/6451.jpg", e));
  EXPECT_FALSE(TileImageExtent("/t/other/14/14552/6451.jpg", e)) << "not a known tile layer";
  EXPECT_FALSE(TileImageExtent("/t/std/1/2/0.png", e)) << "no column 2 at zoom 1";
  EXPECT_FALSE(TileImageExtent("/t/std/1/1/x.png", e));
  EXPECT_FALSE(TileImageExtent("0.png", e));
}

TEST(WtzDraw, FramesFromFilesAreKeptForTheSamePathsAndPickedByOverlap) {
  WtzDraw frames;
  // The first two are neighbours that meet at longitude 139.75, which the rectangle queries below
  // rely on.
  const std::vector<std::string> paths = {"/d/FG-GML-5339-45-DEM10B-20161001.xml",
                                          "/d/FG-GML-5339-46-DEM10B-20161001.xml",
                                          "/d/unknown.xml"};
  ASSERT_TRUE(frames.SetFramesFromFiles(paths, kFrameGmlDem));
  ASSERT_EQ(frames.Frames().size(), 2u) << "the file without a mesh is skipped";
  EXPECT_FALSE(frames.ByCorners());
  const FRECT u = frames.UnionExtent();
  EXPECT_DOUBLE_EQ(u.xmin, 139.625);
  EXPECT_DOUBLE_EQ(u.ymin, 35 + 40.0 / 60);
  EXPECT_DOUBLE_EQ(u.xmax, 139.875);
  EXPECT_DOUBLE_EQ(u.ymax, 35.75);
  // The same paths in another order and case keep the list.
  const std::vector<std::string> again = {"/D/fg-gml-5339-46-dem10b-20161001.XML",
                                          "/d/FG-GML-5339-45-DEM10B-20161001.xml"};
  EXPECT_TRUE(frames.SetFramesFromFiles(again, kFrameGmlDem));
  // A rebuilt list would begin with the lower-case path of mesh 46.
  EXPECT_EQ(frames.Frames()[0].path, paths[0]);

  std::vector<std::string> picked;
  // The rectangle is west, south, east, north. It runs from 139.7 to 139.8 and so crosses the
  // common edge at 139.75.
  frames.GetFilesInRect({139.7, 35.7, 139.8, 35.8}, picked);
  EXPECT_EQ(picked, (std::vector<std::string>{paths[0], paths[1]}));
  picked.clear();
  frames.GetFilesInRect({139.5, 35.7, 139.625, 35.8}, picked);
  EXPECT_TRUE(picked.empty()) << "touching the west edge does not select";
  picked.clear();
  // Starts just east of the common edge, so only the second mesh overlaps.
  frames.GetFilesInRect({139.76, 35.7, 139.8, 35.8}, picked);
  EXPECT_EQ(picked, (std::vector<std::string>{paths[1]}));

  EXPECT_FALSE(frames.SetFramesFromFiles({"/d/a.xml"}, kFrameGmlDem));
  // A call that finds no frame empties the list instead of keeping the earlier one.
  EXPECT_TRUE(frames.Frames().empty());
  EXPECT_FALSE(frames.SetFramesFromFiles({"/d/a.dem"}, kFrameSheetHeader)) << "a file that cannot be read";
}

TEST(WtzDraw, SheetNamesGiveQuadrilateralsAndMercatorConvertsOnTheWayIn) {
  std::array<FPOINT, 4> corners{};
  // These corners, in longitude and latitude, are the reference for both rounds.
  ASSERT_NE(GetSheetCorners1000("/x/09LD3521.dxf", corners), 0);
  for (bool mercator : {false, true}) {
    WtzDraw frames;
    // The mode is set before the frames, because corners are converted as they are stored.
    if (mercator) frames.SetMercator();
    ASSERT_TRUE(frames.SetFramesFromQuarterSheets({"/x/09LD3521.dxf", "/x/bad.dxf"}));
    ASSERT_EQ(frames.Frames().size(), 1u);
    EXPECT_TRUE(frames.ByCorners());
    const FileFrame& f = frames.Frames()[0];
    ASSERT_TRUE(f.corners.has_value());
    for (int i = 0; i < 4; ++i) {
      FPOINT expected = corners[static_cast<std::size_t>(i)];
      // Source and target are the same point, converted in place.
      if (mercator) LonLatToMercator(expected, expected);
      EXPECT_NEAR((*f.corners)[static_cast<std::size_t>(i)].x, expected.x, 1e-6);
      EXPECT_NEAR((*f.corners)[static_cast<std::size_t>(i)].y, expected.y, 1e-6);
    }
    // A plane sheet is no exact rectangle in longitude and latitude.
    EXPECT_NE(corners[0].x, corners[1].x);
  }
}

TEST(WtzDraw, DrawsRedHatchedFramesOverTheMap) {
  WtzDraw frames;
  ASSERT_TRUE(frames.SetFramesFromFiles({"/d/FG-GML-5339-45-DEM10B-20161001.xml"}, kFrameGmlDem));
  VcTransform t;
  // 1600 pixels to a degree: the west edge 139.625 falls at (139.625 - 139.6) * 1600 = 40 and the
  // north edge 35.75 at (35.8 - 35.75) * 1600 = 80.
  t.scaleX = t.scaleY = 1600.0;
  t.offsetX = -139.6 * 1600.0;
  t.offsetY = 35.8 * 1600.0;
  t.scaleDenominator = 500000.0;
  QImage image(400, 300, QImage::Format_RGB32);
  image.fill(Qt::white);
  {
    platform::Dc dc(&image);
    frames.Draw(dc, t, RECT{0, 0, 400, 300});
  }
  // The frame spans x 40 to 240 and y 80 to 213; the hatch leaves white between its lines.
  const QRgb red = qRgb(255, 0, 0);
  EXPECT_EQ(image.pixel(40, 150), red);
  EXPECT_EQ(image.pixel(140, 80), red);
  int reds = 0;
  int whites = 0;
  // The probed area stays at least 10 pixels inside the frame, so the border is not counted. Red
  // pixels prove the hatch, and more white than red proves it is not a solid fill.
  for (int y = 90; y < 200; ++y) {
    for (int x = 50; x < 230; ++x) {
      reds += image.pixel(x, y) == red ? 1 : 0;
      whites += image.pixel(x, y) == qRgb(255, 255, 255) ? 1 : 0;
    }
  }
  EXPECT_GT(reds, 1000);
  EXPECT_GT(whites, reds);
  EXPECT_EQ(image.pixel(300, 250), qRgb(255, 255, 255)) << "outside the frame";
}

}  // namespace
