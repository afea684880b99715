// Zoom choice, grids, tile extents, paths and URLs of the tile managers. Expectations come
// from the scale tables and edge cases as the system states them, and tile extents are
// checked against PROJ's EPSG:3857 (cs2cs).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>

#include "common/WebMercator.h"
#include "platform/Settings.h"
#include "platform/UiServices.h"
#include "tests/support/TestSupport.h"
#include "tiles/TileCache.h"
#include "tiles/TileGrid.h"
#include "tiles/TileHosts.h"
#include "tiles/TileManagers.h"

namespace {

// A result of -1 means no level is drawn. The threshold itself belongs to the closer level, so
// with preset 1 a denominator of 20000 still gives zoom 15 while 20001 gives 14.
TEST(TileZoom, ChoiceFromScaleTables) {
  struct Case {
    int preset;
    double denominator;
    // Both ends are included: 18 to 18 leaves zoom 18 as the one possible level. The upper end
    // also caps the choice, so 1:100 with a zmax of 19 gives 19.
    int zmin, zmax;
    int expected;
    const char* note;
  } cases[] = {
      {1, 20000, 0, 21, 15, "preset 1: a denominator equal to a threshold uses that level"},
      {1, 20001, 0, 21, 14, "preset 1: one above moves a level out"},
      {0, 20000, 0, 21, 14, "preset 0 threshold of zoom 14"},
      {0, 20001, 0, 21, 13, "preset 0 one above"},
      {1, 2500, 18, 18, 18, "fukkokizu: zoom 18 only, up to 1:2,500"},
      {1, 2501, 18, 18, -1, "fukkokizu: nothing above 1:2,500"},
      {1, 100, 0, 19, 19, "largest scale clamps to zmax"},
      {1, 7e8, 0, 21, -1, "smaller than the smallest threshold"},
      {2, 1000, 0, 21, -1, "an unknown preset is a table of zeros"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ChooseTileZoom(MakeScaleTable(c.preset), c.denominator, c.zmin, c.zmax), c.expected)
        << c.note;
  }
  // The preset is recognised from the contents of the table, so one changed entry is enough to
  // turn preset 1 into a user table.
  EXPECT_EQ(ScalePresetOf(MakeScaleTable(0)), 0);
  EXPECT_EQ(ScalePresetOf(MakeScaleTable(1)), 1);
  ScaleTable t = MakeScaleTable(1);
  t[3] += 1;
  EXPECT_EQ(ScalePresetOf(t), kScalePresetUser);
}

TEST(TileZoom, FamiliesLimits) {
  const FRECT box{139.70, 35.60, 139.80, 35.70};
  struct Case {
    std::unique_ptr<RasManager> manager;
    bool webMercator;
    double denominator;
    bool drawn;
    int zoom;
    const char* note;
  };
  // SetArea has to run after construction, so the lambda does both and returns one expression that
  // push_back can take as a RasManager pointer.
  auto kj = [](int area, int slot) {
    auto m = std::make_unique<KjmapManager>(slot);
    m->SetArea(area);
    return m;
  };
  // Filled with push_back because the elements of a braced list are const and would have to be
  // copied, which unique_ptr does not allow.
  std::vector<Case> cases;
  cases.push_back({std::make_unique<GsimapManager>(1), false, 15e6, false, 0,
                   "GSI std at 1:15,000,000 without Web Mercator: zoom 5 is below 6"});
  cases.push_back({std::make_unique<GsimapManager>(1), true, 15e6, true, 5,
                   "the same with Web Mercator display"});
  cases.push_back({std::make_unique<GsimapManager>(11), false, 2500, true, 18, "fukkokizu"});
  cases.push_back({std::make_unique<OsmManager>(0, kTileServiceOlk500k), false, 100000, true, 12,
                   "map images: zoom 12 at 1:100,000"});
  cases.push_back({std::make_unique<OsmManager>(0, kTileServiceOlk500k), false, 20000, false, 0,
                   "map images: nothing at 1:20,000"});
  cases.push_back({kj(7, 1), false, 5000, true, 15, "historical area 7 slot 1"});
  cases.push_back({kj(7, 2), false, 5000, true, 16, "historical area 7 slot 2"});
  cases.push_back({kj(0, 0), false, 15e6, false, 0, "historical: nothing below zoom 8"});
  cases.push_back({std::make_unique<OsmManager>(0, kTileServiceOsm), false, 100, true, 19,
                   "OpenStreetMap up to 19"});
  for (Case& c : cases) {
    // The flag must be set before the grid is computed: the first two cases differ only in it, and
    // it decides whether zoom 5 is drawn.
    c.manager->webMercator = c.webMercator;
    EXPECT_EQ(c.manager->ComputeTileGrid(c.denominator, box), c.drawn) << c.note;
    // The zoom is compared only for a drawn grid, so the 0 in the other rows is not an
    // expectation.
    if (c.drawn) {
      EXPECT_EQ(c.manager->zoom, c.zoom) << c.note;
    }
  }
}

TEST(TileGridTest, EdgesAndCuts) {
  // Column 14552 of zoom 14 starts at TileXToLon(14552, 14); a box ending exactly there
  // does not take that column in.
  const double edge = TileXToLon(14552, 14);
  // Rows count southwards, so the top of row 6452 is the bottom of row 6451. A column is about
  // 0.022 degrees wide here and a row about 0.018 high, so a box of 0.01 degrees resting against
  // both edges stays in one tile.
  const double rowEdge = TileYToLat(6452, 14);
  struct Case {
    FRECT box;
    // Columns are not wrapped here: the box across the antimeridian starts at column 255 and its
    // second column is 256, although zoom 8 ends at 255. WrappedColumn brings such a number back
    // into range.
    int zoom, firstColumn, firstRow, columns, rows;
    const char* note;
  } cases[] = {
      {{edge - 0.01, rowEdge, edge, rowEdge + 0.01}, 14, 14551, 6451, 1, 1,
       "east and south edges exactly on tile edges"},
      {{edge, rowEdge + 0.01, edge - 0.01, rowEdge}, 14, 14551, 6451, 1, 1,
       "corners given in the other order"},
      {{edge - 0.01, rowEdge - 1e-9, edge + 1e-9, rowEdge + 0.01}, 14, 14551, 6451, 2, 2,
       "a hair past both edges"},
      {{0, -1, 50, 1}, 10, 512, 509, 30, 6, "more than 30 columns: the 30 westernmost"},
      {{0, -30, 1, 30}, 8, 128, 105, 1, 18, "more than 18 rows: the northernmost"},
      {{179.5, 35, 180.5, 35.5}, 8, 255, 100, 2, 2, "past the antimeridian"},
  };
  for (const Case& c : cases) {
    TileGrid g;
    // 30 and 18 are the largest numbers of columns and rows. The 50 degree box at zoom 10 would
    // need columns 512 to 654, which is 143, and is cut to 30 with its first column kept.
    ASSERT_TRUE(ComputeXyzGrid(c.box, c.zoom, 30, 18, g)) << c.note;
    EXPECT_EQ(g.firstColumn, c.firstColumn) << c.note;
    EXPECT_EQ(g.firstRow, c.firstRow) << c.note;
    EXPECT_EQ(g.columns, c.columns) << c.note;
    EXPECT_EQ(g.rows, c.rows) << c.note;
  }
}

TEST(TileGridTest, WrappedColumnsAndTmsRows) {
  // Wrapping is the remainder by the 2^zoom columns of a level: 257 at zoom 8 gives 257 - 256 = 1,
  // and zoom 0 has a single column, so 1 gives 0.
  struct Wrap {
    int zoom, column, wrapped;
  } wraps[] = {{8, 255, 255}, {8, 256, 0}, {8, 257, 1}, {0, 1, 0}, {14, 16384 + 14552, 14552}};
  for (const Wrap& w : wraps) EXPECT_EQ(WrappedColumn(w.zoom, w.column), w.wrapped) << w.column;

  // At zoom 8 the TMS row of a place is 255 minus its XYZ row.
  const FRECT places[] = {{139.7, 35.6, 139.71, 35.61}, {141.3, 43.0, 141.31, 43.01},
                          {127.6, 26.2, 127.61, 26.21}, {0.1, -33.0, 0.11, -32.99}};
  for (const FRECT& p : places) {
    // Both grids cover the same box, and each box is low enough to lie in one row. For the first
    // place the XYZ row is 100 and the TMS row 155.
    TileGrid xyz, tms;
    ASSERT_TRUE(ComputeXyzGrid(p, 8, 30, 18, xyz));
    ASSERT_TRUE(ComputeTmsGrid(p, 8, 30, 18, tms));
    EXPECT_EQ(tms.firstRow, 255 - xyz.firstRow) << p.ymin;
    EXPECT_EQ(tms.firstColumn, xyz.firstColumn);
    // The last argument says that the row counts from the south. Read as an XYZ row, 155 would
    // give the mirrored latitudes south of the equator, and the containment check below would
    // fail.
    const FRECT e = TileExtent(8, tms.firstColumn, tms.firstRow, true);
    EXPECT_TRUE(e.ymin <= p.ymin && p.ymax <= e.ymax) << p.ymin;
  }
  KjmapManager kj(0);
  EXPECT_TRUE(kj.ComputeTileGrid(2.5e6, places[0]));
  EXPECT_EQ(kj.zoom, 8);
  // 35.605 is the middle of the box, so the expected row does not hang on how its edges are
  // treated.
  EXPECT_EQ(kj.Grid().firstRow, 255 - LatToTileY(35.605, 8));
}

TEST(TileGridTest, ExtentsMatchProjWebMercator) {
  if (!testsupport::HaveTool("cs2cs")) GTEST_SKIP() << "cs2cs (proj-bin) missing";
  struct Tile {
    int z, x, y;
  } tiles[] = {{0, 0, 0}, {8, 227, 100}, {14, 14552, 6451}, {18, 232831, 103232}, {3, 7, 7}};
  // cs2cs reads EPSG:4326 as latitude first.
  std::ostringstream swapped;
  // Each tile gives two lines, the south-west corner and then the north-east one. The reading loop
  // further down relies on this order.
  for (const Tile& t : tiles) {
    const FRECT e = TileExtent(t.z, t.x, t.y, false);
    char line[128];
    // Fifteen decimals keep the rounding of the text far below the tolerance of a millimetre. Four
    // numbers of at most 20 characters with their separators fit the buffer.
    std::snprintf(line, sizeof line, "%.15f %.15f\n%.15f %.15f\n", e.ymin, e.xmin, e.ymax, e.xmax);
    swapped << line;
  }
  const auto p = testsupport::Run({"cs2cs", "-f", "%.6f", "EPSG:4326", "EPSG:3857"}, swapped.str());
  ASSERT_EQ(p.exitCode, 0);
  std::istringstream out(p.out);
  constexpr double kHalf = 20037508.342789244;
  for (const Tile& t : tiles) {
    ImgAuto tile(0, t.z, true, kImageFormatPng);
    // The extent goes in as degrees, and Extent() is expected to return it in metres.
    tile.SetTilePosition("", t.x, t.y, TileExtent(t.z, t.x, t.y, false));
    // cs2cs prints three values per point; the heights h0 and h1 are read only to keep the stream
    // in step.
    double x0, y0, h0, x1, y1, h1;
    out >> x0 >> y0 >> h0 >> x1 >> y1 >> h1;
    // A level has 2^z tiles across the full width, so at zoom 3 a tile is about 5,009,377 m wide
    // and the right edge of column 7 falls on +kHalf.
    const double size = 2 * kHalf / std::ldexp(1.0, t.z);
    const double tol = 1e-3;  // metres
    // PROJ's metres, our conversion of the tile's extent, and the tile pyramid's arithmetic.
    EXPECT_NEAR(x0, -kHalf + t.x * size, tol) << t.z << "/" << t.x;
    // Rows count down from the north edge, so the top is y tiles below +kHalf and the bottom is
    // one tile further down.
    EXPECT_NEAR(y1, kHalf - t.y * size, tol) << t.z << "/" << t.y;
    EXPECT_NEAR(x1, -kHalf + (t.x + 1) * size, tol);
    EXPECT_NEAR(y0, kHalf - (t.y + 1) * size, tol);
    EXPECT_NEAR(tile.Extent().xmin, x0, tol);
    EXPECT_NEAR(tile.Extent().ymin, y0, tol);
    EXPECT_NEAR(tile.Extent().xmax, x1, tol);
    EXPECT_NEAR(tile.Extent().ymax, y1, tol);
    EXPECT_EQ(tile.Label(), std::to_string(t.z) + "/" + std::to_string(t.x) + "/" + std::to_string(t.y));
  }
}

TEST(TilePaths, PathsAndUrlsOfEveryService) {
  platform::Settings& s = platform::Settings::Instance();
  // The settings are one shared object, so the host keys are written first and values left by an
  // earlier test cannot decide the URLs below.
  for (const char* key : {"Gsi", "Kjmap", "Osm", "Olk500k", "Naro"}) s.SetString(kTileHostSection, key, "");
  s.SetString(kTileHostSection, "Olk500k", "http://maps.example");
  // The OpenStreetMap host letter moves on with each URL, so the rotation must be restarted for
  // the first osm URL to come out as "a".
  ResetOsmSubdomain();

  // The variable named std does not disturb std::string below, because a name before :: is looked
  // up only among namespaces, types and templates.
  GsimapManager std(1), photo(0);
  // This root has no trailing slash and the one for the other managers has; both must give paths
  // with a single slash.
  std.cacheRoot = photo.cacheRoot = "/c";
  OsmManager osm(0, kTileServiceOsm), olk(2, kTileServiceOlk500k), kanto(0, kTileServiceKanto),
      tokyo(0, kTileServiceTokyo5000), local(3, kTileServiceLocal), tmpl(4, kTileServiceTemplate);
  for (RasManager* m : std::initializer_list<RasManager*>{&osm, &olk, &kanto, &tokyo, &local, &tmpl})
    m->cacheRoot = "/c/";
  tmpl.urlBase = "B";
  tmpl.imageFormat = kImageFormatPng;
  local.imageFormat = kImageFormatJpeg;
  KjmapManager kj(1);
  kj.SetArea(0);

  // The calls run while the array is built, in the order written, which is what gives the four osm
  // URLs the letters a, b, c, a.
  struct Case {
    std::string got, expected;
  } cases[] = {
      {std.GetTilePath(14, 14552, 6451), "/c/std/14/14552/6451.png"},
      {photo.GetTilePath(14, 1, 2), "/c/seamlessphoto/14/1/2.jpg"},
      {std.GetTileUrl(14, 14552, 6451), "https://cyberjapandata.gsi.go.jp/xyz/std/14/14552/6451.png"},
      {osm.GetTilePath(3, 1, 2), "/c/standard/3/1/2.png"},
      {osm.GetTileUrl(3, 1, 2), "http://a.tile.openstreetmap.org/3/1/2.png"},
      {osm.GetTileUrl(3, 1, 2), "http://b.tile.openstreetmap.org/3/1/2.png"},
      {osm.GetTileUrl(3, 1, 2), "http://c.tile.openstreetmap.org/3/1/2.png"},
      {osm.GetTileUrl(3, 1, 2), "http://a.tile.openstreetmap.org/3/1/2.png"},
      {olk.GetTilePath(9, 1, 2), "/c/gt/9/1/2.png"},
      {olk.GetTileUrl(9, 1, 2), "http://maps.example/olk500k/WM_GT/tiles/9/1/2.png"},
      {kanto.GetTilePath(9, 1, 2), "/c/9/1/2.png"},
      {kanto.GetTileUrl(9, 1, 2), "https://habs.rad.naro.go.jp/ws/tmc/1.0.0/Kanto_Rapid-900913-L/9/1/2.png"},
      {tokyo.GetTileUrl(9, 1, 2), "https://habs.rad.naro.go.jp/ws/tmc/1.0.0/Tokyo5000-900913-L/9/1/2.png"},
      {local.GetTilePath(9, 1, 2), "/c/9/1/2.jpg"},
      {local.GetTileUrl(9, 1, 2), ""},
      {tmpl.GetTileUrl(14, 14552, 6451), "B/14/14552/6451.png"},
      {kj.GetTilePath(8, 227, 154), ""},
      {kj.GetTileUrl(8, 227, 154), "http://ktgis.net/kjmapw/kjtilemap/tokyo50/00/8/227/154.png"},
      {kj.name, "今昔マップ（首都圏 1917-24）"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.expected);
  // The extension follows the format at the time of the call, so the same manager now gives .jpg.
  tmpl.imageFormat = kImageFormatJpeg;
  EXPECT_EQ(tmpl.GetTileUrl(14, 14552, 6451), "B/14/14552/6451.jpg");

  // A base address from the settings replaces the table's, per service.
  s.SetString(kTileHostSection, "Gsi", "http://127.0.0.1:8080/");
  // The manager was built before the setting changed, so the address is looked up on each call.
  // The trailing slash of the setting is not doubled.
  EXPECT_EQ(std.GetTileUrl(1, 0, 0), "http://127.0.0.1:8080/xyz/std/1/0/0.png");
  // Written back because the settings outlive this test.
  s.SetString(kTileHostSection, "Gsi", "");
  s.SetString(kTileHostSection, "Olk500k", "");
}

TEST(TilePaths, HistoricalTablesAndWarnings) {
  platform::RecordingUiServices ui;
  platform::SetUiServices(&ui);
  const KjmapTable* t20 = GetKjmapTable(20);
  ASSERT_NE(t20, nullptr);
  EXPECT_STREQ((*t20)[2].label, "1968-69年");
  EXPECT_STREQ((*t20)[1].label, "1930年");
  const KjmapTable* t45 = GetKjmapTable(45);
  ASSERT_NE(t45, nullptr);
  EXPECT_STREQ((*t45)[0].label, "1902年[5万]");
  EXPECT_STREQ((*t45)[1].period, "2man");
  EXPECT_STREQ((*GetKjmapTable(0))[1].label, "1917-1924年");
  // A slot without a map has a null name, so callers must check the name before using it.
  EXPECT_EQ((*GetKjmapTable(3))[4].name, nullptr);
  // An area outside the tables gives null and also reports a message, the first of the three
  // expected below.
  EXPECT_EQ(GetKjmapTable(47), nullptr);
  KjmapManager kj(0);
  kj.SetArea(-1);
  EXPECT_EQ(kj.GetTileUrl(8, 1, 1), "");
  // The recorder is a local object, so it is detached before it goes out of scope; its texts can
  // still be read.
  platform::SetUiServices(nullptr);
  const std::vector<std::string> expected = {"GetKjmapTbl area=47", "setKjmapManager -1", "getUrl -1"};
  // The whole list is compared, so the valid lookups above must not have reported anything, and
  // the messages must come in call order.
  EXPECT_EQ(ui.Texts(), expected);
}

TEST(TilePaths, UnsafePartsAreRefused) {
  // The part must be one plain folder name. Dots are refused only when they are the entire name,
  // so "..hidden" passes.
  struct Case {
    const char* part;
    bool safe;
  } cases[] = {{"std", true}, {"..", false}, {".", false}, {"", false}, {"a/b", false},
               {"a\\b", false}, {"C:", false}, {"c:evil", false}, {"x\ny", false},
               {"..hidden", true}, {"relief2", true}};
  for (const Case& c : cases) EXPECT_EQ(IsSafeCachePart(c.part), c.safe) << c.part;

  GsimapManager user(12);
  user.cacheRoot = "/cache/";
  user.imageFormat = kImageFormatPng;
  for (const char* id : {"..", "../../etc", "C:\\x", "a/b"}) {
    // The id is checked on each call rather than when it is set, and a refused id empties both the
    // path and the URL.
    user.layerId = id;
    EXPECT_EQ(user.GetTilePath(5, 1, 1), "") << id;
    EXPECT_EQ(user.GetTileUrl(5, 1, 1), "") << id;
  }
  // An accepted id works again on the same manager, so a refusal leaves no lasting state.
  user.layerId = "english";
  EXPECT_EQ(user.GetTilePath(5, 1, 1), "/cache/english/5/1/1.png");
  // Without a root the result must be empty rather than "/english/5/1/1.png", which would point at
  // the top of the file system.
  user.cacheRoot.clear();
  EXPECT_EQ(user.GetTilePath(5, 1, 1), "") << "no cache folder: nothing is written anywhere";
}

}  // namespace
