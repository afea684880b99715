// The photo-period vector tiles: the reading of a GeoJSON tile (colours, periods, kinds of
// answer that hold no data), the period under a point, the VecTile1 line, the scale limit
// and grid, the downloads from a tile server the test starts on 127.0.0.1 (GeoJSON tiles made
// by ogr2ogr, the national server's base replaced through the "TileServers" settings), the
// cache, and the hatched drawing.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QProcess>

#include <filesystem>
#include <fstream>

#include "common/WebMercator.h"
#include "draw/VecTileDraw.h"
#include "platform/HttpClient.h"
#include "platform/HttpQueue.h"
#include "platform/Settings.h"
#include "platform/UiServices.h"
#include "tests/support/TestSupport.h"
#include "tiles/TileHosts.h"
#include "tiles/VecTileLayer.h"

namespace fs = std::filesystem;
using testsupport::TempDir;

namespace {

// Two overlapping squares with periods and colours, and a square with a hole.
constexpr const char* kTile = R"({"type":"FeatureCollection","features":[
 {"type":"Feature","properties":{"_fillColor":"#ff0000","撮影年月":"1974年"},
  "geometry":{"type":"Polygon","coordinates":[[[139.0,35.0],[139.2,35.0],[139.2,35.2],[139.0,35.2],[139.0,35.0]]]}},
 {"type":"Feature","properties":{"_fillColor":"red","撮影年月":"1988年"},
  "geometry":{"type":"Polygon","coordinates":[[[139.1,35.1],[139.3,35.1],[139.3,35.3],[139.1,35.3],[139.1,35.1]]]}},
 {"type":"Feature","properties":{"_fillColor":"#0000ff","撮影年月":"2010年"},
  "geometry":{"type":"MultiPolygon","coordinates":[
   [[[139.5,35.5],[139.9,35.5],[139.9,35.9],[139.5,35.9],[139.5,35.5]],
    [[139.6,35.6],[139.8,35.6],[139.8,35.8],[139.6,35.8],[139.6,35.6]]],
   [[[140.0,36.0],[140.1,36.0],[140.1,36.1],[140.0,36.0]]]]}}
]})";

// Longitudes 130 to 145 and latitudes 30 to 40 contain the polygons of kTile and the tiles of the
// server test, so the view check of the period search does not decide a result where this
// rectangle is passed.
constexpr FRECT kWholeView{130.0, 30.0, 145.0, 40.0};

}  // namespace

TEST(VecTileColours, HexTextsAndTheGreyOfAnythingElse) {
  struct Case {
    const char* text;
    platform::Colour colour;
  };
  // A Colour keeps red in its low byte and blue in its high one, so 1a, 2b, 3c becomes 0x3C2B1A.
  // That case has three different bytes and would show a swap of any two. Seven digits give grey:
  // a surplus digit is not simply cut off.
  const Case cases[] = {
      {"#ff0000", 0x0000FF}, {"#00ff00", 0x00FF00}, {"#0000ff", 0xFF0000}, {"#1a2b3c", 0x3C2B1A},
      {"red", 0x808080},     {"#ff00000", 0x808080}, {"", 0x808080},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseHexColour(c.text), c.colour) << c.text;
}

TEST(VecTileData, PolygonsColoursAndPeriods) {
  VecTileData tile(0, false);
  ASSERT_EQ(tile.ReadGeoJson(kTile), kResultSuccess);
  const auto& p = tile.Polygons();
  ASSERT_EQ(p.size(), 3u);
  EXPECT_EQ(p[0].colour, 0x0000FFu) << "#ff0000 is red";
  EXPECT_EQ(p[1].colour, 0x808080u) << "a colour word is grey";
  EXPECT_EQ(p[2].parts.size(), 2u) << "a MultiPolygon of two is one polygon of two parts";
  EXPECT_EQ(p[2].parts[0].size(), 2u) << "the hole stays with its part";
  EXPECT_EQ(p[0].period, "1974年");
  std::string period;
  // In both squares the later one decides.
  ASSERT_TRUE(tile.PeriodAt({139.15, 35.15}, kWholeView, period));
  EXPECT_EQ(period, "1988年");
  ASSERT_TRUE(tile.PeriodAt({139.05, 35.05}, kWholeView, period));
  EXPECT_EQ(period, "1974年");
  EXPECT_FALSE(tile.PeriodAt({139.7, 35.7}, kWholeView, period)) << "inside the hole";
  // The point lies between the outer edge at 139.5 and the hole's edge at 139.6, so the hole takes
  // away its own area and not the whole part.
  ASSERT_TRUE(tile.PeriodAt({139.55, 35.55}, kWholeView, period));
  EXPECT_EQ(period, "2010年");
  EXPECT_FALSE(tile.PeriodAt({139.15, 35.15}, FRECT{100, 0, 110, 10}, period)) << "polygons out of view are skipped";
}

TEST(VecTileData, AnswersThatHoldNoData) {
  struct Case {
    const char* what;
    const char* text;
    ResultCode result;
  };
  const Case cases[] = {
      {"an HTML page", "<!DOCTYPE html><html></html>", kResultBadFormat},
      {"points only",
       R"({"type":"FeatureCollection","features":[{"type":"Feature","properties":{},"geometry":{"type":"Point","coordinates":[139,35]}}]})",
       kResultNoData},
      {"no collection", R"({"type":"Feature","properties":{},"geometry":null})", 0},
      // The reader keeps what it could read before the end: no polygon.
      {"cut short", R"({"type":"FeatureCollection","features":[{"type":"Feature","geometry":{"type":"Polygon","coordinates":[[[139)",
       kResultNoData},
  };
  for (const Case& c : cases) {
    // A new object for each answer keeps the polygons of one case out of the next. The list has to
    // stay empty whichever result code comes back.
    VecTileData tile(0, false);
    EXPECT_EQ(tile.ReadGeoJson(c.text), c.result) << c.what;
    EXPECT_TRUE(tile.Polygons().empty()) << c.what;
  }
}

TEST(VecTileLayer, WorkFileLineRoundTripAndLimits) {
  VecTileLayer layer;
  layer.shown = 1;
  layer.saveTiles = 1;
  layer.showNoData = 0;
  layer.cacheFolder = "/data/work/period/";
  layer.display.tileLabel = 1;
  // WriteLine gets the path of the work file, ReadLine its folder. The cache folder is stored
  // relative to it: /data/work/period/ becomes period, and reading joins it to /data/work/ and
  // puts the closing slash back.
  const std::string line = layer.WriteLine("/data/work/map.wrk");
  EXPECT_EQ(line, "VecTile1=1,1,0,0,0,0,0,1,1,0,0,0,0,0,0,period,シームレス空中写真撮影期間");
  VecTileLayer read;
  ASSERT_TRUE(read.ReadLine(line.substr(line.find('=') + 1), "/data/work/"));
  EXPECT_EQ(read.shown, 1);
  EXPECT_EQ(read.saveTiles, 1);
  EXPECT_EQ(read.showNoData, 0);
  EXPECT_EQ(read.cacheFolder, "/data/work/period/");
  EXPECT_EQ(read.display.tileLabel, 1);
  EXPECT_EQ(read.WriteLine("/data/work/map.wrk"), line) << "the same line again";

  EXPECT_FALSE(read.ReadLine("1,1,0,0,0,0,0,1,1,0,0,0,0,0,0,period", "/data/work/")) << "16 fields";
  // A name of 60 bytes (20 characters of 3 UTF-8 bytes, 40 CP932 bytes, plus 20 letters).
  const std::string name = "撮影期間撮影期間撮影期間撮影期間撮影期間abcdefghijklmnopqrst";
  // The folder field is empty here, between the last two commas. The name limit counts CP932
  // bytes: 20 Japanese characters take 40, which leaves 3 for the letters abc. The result is 63
  // bytes long in UTF-8, so a limit on the length of the std::string would cut too early.
  ASSERT_TRUE(read.ReadLine("1,0,0,0,1,0,0,1,0,0,0,0,0,0,0,," + name, ""));
  EXPECT_EQ(read.name, "撮影期間撮影期間撮影期間撮影期間撮影期間abc") << "cut to 43 bytes between characters";
}

TEST(VecTileLayer, DrawnUpToOneToFiveHundredThousand) {
  VecTileLayer layer;
  layer.shown = 1;
  const RECT client{0, 0, 800, 600};
  // Degrees per pixel for a denominator: the grid test only needs a view around Tokyo.
  auto view = [&](double denominator) {
    // Screen x is longitude times scaleX plus offsetX, and y falls as latitude rises. At 1000
    // pixels a degree the client shows 139.3 to 140.1 east and 35.4 to 36.0 north whatever the
    // denominator, so the scale limit is tested apart from the extent of the view.
    VcTransform t;
    t.scaleDenominator = denominator;
    t.scaleX = 800 / 0.8;
    t.scaleY = 600 / 0.6;
    t.offsetX = -139.3 * t.scaleX;
    t.offsetY = 36.0 * t.scaleY;
    return t;
  };
  EXPECT_FALSE(layer.ChooseGrid(view(500001), client));
  ASSERT_TRUE(layer.ChooseGrid(view(500000), client));
  EXPECT_EQ(layer.zoom, 11);
  EXPECT_EQ(layer.Grid().firstColumn, LonToTileX(139.3, 11));
  EXPECT_EQ(layer.Grid().firstRow, LatToTileY(36.0, 11));
  layer.SwitchToWebMercator();
  EXPECT_EQ(layer.scaleLimit, 500000) << "Web Mercator keeps the limit";
  layer.shown = 0;
  // 100000 is well within the limit, so the refusal comes from shown being 0 and not from the
  // scale.
  EXPECT_FALSE(layer.ChooseGrid(view(100000), client));
}

namespace {

// Serves argv[1] on 127.0.0.1 and logs the paths asked to argv[2]; paths under the column
// given in argv[3] answer an HTML error page with status 200.
constexpr const char* kServer = R"PY(
import http.server, sys, os, threading
root, log, html_column = sys.argv[1], sys.argv[2], '/' + sys.argv[3] + '/'
lock = threading.Lock()
class H(http.server.BaseHTTPRequestHandler):
    def log_message(self, *a): pass
    def do_GET(self):
        with lock:
            with open(log, 'a') as f: f.write(self.path + '\n')
        if html_column in self.path:
            body = b'<!DOCTYPE html><html><body>error</body></html>'
            self.send_response(200); self.send_header('Content-Length', str(len(body))); self.end_headers()
            self.wfile.write(body); return
        p = os.path.normpath(os.path.join(root, self.path.lstrip('/')))
        if not p.startswith(root) or not os.path.isfile(p):
            self.send_response(404); self.send_header('Content-Length', '0'); self.end_headers(); return
        body = open(p, 'rb').read()
        self.send_response(200); self.send_header('Content-Length', str(len(body))); self.end_headers()
        self.wfile.write(body)
s = http.server.ThreadingHTTPServer(('127.0.0.1', 0), H)
s.daemon_threads = True
print(s.server_address[1], flush=True)
s.serve_forever()
)PY";

// A view of 2 x 2 tiles of zoom 11 from the tile (kColumn, kRow).
constexpr int kColumn = 1817;
// Columns grow eastward and rows southward, so kRow + 1 is the southern row. The server gets
// kColumn + 1 as its error column, and its test on the path covers both rows there.
constexpr int kRow = 806;

// Each test gets its own folder, tiles, cache and server process, so request counts start from
// zero. SetUp needs ogr2ogr and Python on the machine. The tests call ChooseGrid, ShowTiles and
// Download in that order, since each step works on what the one before left in layer_.
class VecTileFetch : public ::testing::Test {
 protected:
  void SetUp() override {
    // One tile per cell made by ogr2ogr from a CSV of WKT squares, except the north-east
    // cell, which the server answers with an error page.
    const fs::path root = dir_ / "root";
    for (int dc = 0; dc < 2; ++dc) {
      for (int dr = 0; dr < 2; ++dr) {
        // TileYToLat gives the northern edge of a row, so the south edge comes from the next row
        // down.
        const FRECT b{TileXToLon(kColumn + dc, 11), TileYToLat(kRow + dr + 1, 11), TileXToLon(kColumn + dc + 1, 11),
                      TileYToLat(kRow + dr, 11)};
        // A quarter of the width is the margin on all four sides. A tile here is about 0.176
        // degrees wide and 0.143 high, so margins of 0.044 leave a shape of about 0.088 by 0.055
        // around the tile's centre.
        const double m = (b.xmax - b.xmin) / 4;
        const fs::path csv = dir_ / ("t" + std::to_string(dc) + std::to_string(dr) + ".csv");
        // The year is 1970 plus ten per column and one per row, so the four tiles can be told
        // apart: column 0, row 1 gives 1971. The unnamed stream closes at the end of the
        // statement, which puts the whole CSV on disk before ogr2ogr reads it.
        std::ofstream(csv) << "WKT,_fillColor,撮影年月\n\"POLYGON((" << b.xmin + m << " " << b.ymin + m << "," << b.xmax - m
                           << " " << b.ymin + m << "," << b.xmax - m << " " << b.ymax - m << "," << b.xmin + m << " "
                           << b.ymax - m << "," << b.xmin + m << " " << b.ymin + m << "))\",#ff0000,19" << 70 + dc * 10 + dr
                           << "年\n";
        const fs::path out = root / "xyz/seamlessphoto_spec/11" / std::to_string(kColumn + dc) /
                             (std::to_string(kRow + dr) + ".geojson");
        fs::create_directories(out.parent_path());
        const auto r = testsupport::Run({"ogr2ogr", "-f", "GeoJSON", out.string(), csv.string()});
        // A fatal failure in SetUp makes googletest skip the test body but still call TearDown.
        ASSERT_EQ(r.exitCode, 0);
      }
    }
    testsupport::WriteFileBytes(dir_ / "server.py", kServer);
    process_.start(testsupport::kPython, {QString::fromStdString((dir_ / "server.py").string()),
                                          QString::fromStdString(root.string()),
                                          QString::fromStdString((dir_ / "log").string()), QString::number(kColumn + 1)});
    // The server binds to port 0, so the system picks a free port, and it prints the number once
    // the socket is listening. A first line of output therefore means that requests can be
    // accepted.
    ASSERT_TRUE(process_.waitForStarted(5000) && process_.waitForReadyRead(10000));
    port_ = process_.readLine().trimmed().toInt();
    // toInt gives 0 for text that is not a number, which is caught here.
    ASSERT_GT(port_, 0);
    HttpOptions options;
    options.connectTimeoutMs = 2000;
    options.totalTimeoutMs = 5000;
    SetHttpOptions(options);
    SetHttpProxySettings({});
    ResetHttpNotices();
    platform::SetUiServices(&ui_);
    platform::Settings::Instance().SetString(kTileHostSection, "Gsi", "http://127.0.0.1:" + std::to_string(port_));
    layer_.shown = 1;
    layer_.saveTiles = 1;
    layer_.cacheFolder = (dir_ / "cache").string() + "/";
  }
  // The settings, the HTTP options and the UI services outlive the test, so they are set again
  // here. The UI pointer matters most: ui_ is a member of the fixture, and the pointer would
  // dangle once the test object is gone. The server loops forever and has to be killed.
  void TearDown() override {
    platform::Settings::Instance().SetString(kTileHostSection, "Gsi", "");
    platform::SetUiServices(nullptr);
    SetHttpOptions({});
    process_.kill();
    process_.waitForFinished(5000);
  }
  // The view over the 2 x 2 cells, at 1:400,000, in an image of 400 x 400 pixels.
  VcTransform View() const {
    VcTransform t;
    t.scaleDenominator = 400000;
    // The view is drawn in by a millionth of a degree at each edge. An east edge exactly on
    // kColumn + 2 would belong to the next column and could add a third one to the grid. Two tiles
    // share the 400 pixels, so each takes 200.
    const double west = TileXToLon(kColumn, 11) + 1e-6;
    const double east = TileXToLon(kColumn + 2, 11) - 1e-6;
    const double north = TileYToLat(kRow, 11) - 1e-6;
    const double south = TileYToLat(kRow + 2, 11) + 1e-6;
    t.scaleX = 400 / (east - west);
    t.scaleY = 400 / (north - south);
    t.offsetX = -west * t.scaleX;
    t.offsetY = north * t.scaleY;
    return t;
  }
  int Requests() const {
    std::ifstream in(dir_ / "log");
    int n = 0;
    // The server logs a path before it answers, so a finished download is already counted. A log
    // that does not exist yet gives 0.
    for (std::string l; std::getline(in, l);) ++n;
    return n;
  }
  void Download(HttpQueue& queue) {
    layer_.RequestMissingTiles(queue);
    QElapsedTimer clock;
    clock.start();
    // The answers need Qt's event loop, which nothing else runs during a test. The wait ends
    // silently after 10 seconds, and a stalled download then shows up in the counts that the test
    // checks.
    while (layer_.DownloadsInFlight() > 0 && clock.elapsed() < 10000) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
  }

  TempDir dir_;
  QProcess process_;
  int port_ = 0;
  platform::RecordingUiServices ui_;
  VecTileLayer layer_;
};

QImage Draw(VecTileLayer& layer, const VcTransform& t) {
  QImage image(400, 400, QImage::Format_RGB32);
  image.fill(Qt::white);
  platform::Dc dc(&image);
  const RECT client{0, 0, 400, 400};
  DrawVecTileLayer(layer, &dc, t, client, client, nullptr);
  return image;
}

int CountColour(const QImage& image, QRgb colour) {
  int n = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) n += (image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF) ? 1 : 0;
  }
  return n;
}

}  // namespace

TEST_F(VecTileFetch, DownloadedOnceCachedAndDrawnHatched) {
  HttpQueue queue;
  int arrived = 0;
  layer_.tileArrived = [&] { ++arrived; };
  ASSERT_TRUE(layer_.ChooseGrid(View(), RECT{0, 0, 400, 400}));
  ASSERT_EQ(layer_.Grid().columns * layer_.Grid().rows, 4);
  ASSERT_EQ(layer_.ShowTiles(), kResultSuccess);
  EXPECT_TRUE(layer_.HasMissingTiles());
  Download(queue);
  // The callback runs for the two error pages as well as for the two tiles with polygons.
  EXPECT_EQ(arrived, 4);
  EXPECT_EQ(Requests(), 4);
  ASSERT_EQ(layer_.Tiles().size(), 4u);
  int noData = 0;
  for (const auto& t : layer_.Tiles()) noData += t->noData ? 1 : 0;
  EXPECT_EQ(noData, 2) << "the error pages of the north-east column";
  EXPECT_TRUE(fs::exists(layer_.GetTilePath(kColumn, kRow)));

  // A second paint asks for nothing: tiles without data are not asked again either.
  ASSERT_EQ(layer_.ShowTiles(), kResultSuccess);
  EXPECT_FALSE(layer_.HasMissingTiles());

  const QImage image = Draw(layer_, View());
  const int red = CountColour(image, qRgb(255, 0, 0));
  EXPECT_GT(red, 200) << "the west squares are hatched in red";
  EXPECT_EQ(red, CountColour(image.copy(0, 0, 200, 400), qRgb(255, 0, 0))) << "nothing red in the east";
  EXPECT_GT(CountColour(image, qRgb(0xC0, 0xC0, 0xC0)), 100) << "light grey outlines";

  std::string period;
  // The middle of the north-west tile lies inside its square, which has equal margins on opposite
  // sides, so the answer is the period of column 0, row 0.
  const FPOINT inside{(TileXToLon(kColumn, 11) + TileXToLon(kColumn + 1, 11)) / 2,
                      (TileYToLat(kRow, 11) + TileYToLat(kRow + 1, 11)) / 2};
  ASSERT_TRUE(layer_.FindPeriodAt(inside, kWholeView, period));
  EXPECT_EQ(period, "1970年");

  // The shape switch off: no polygon, but "No Data" still where a tile has none.
  ImageDispSetting off = layer_.display;
  off.frame = 0;
  // The return value tells whether anything changed: the same setting a second time gives false.
  EXPECT_TRUE(layer_.ApplyDisplaySetting(off));
  EXPECT_FALSE(layer_.ApplyDisplaySetting(off));
  const QImage bare = Draw(layer_, View());
  EXPECT_EQ(CountColour(bare, qRgb(255, 0, 0)), 0);
  EXPECT_GT(CountColour(bare.copy(200, 0, 200, 400), qRgb(0x40, 0x40, 0x40)), 0) << "the No Data labels";
  EXPECT_TRUE(ui_.shown().empty());
}

TEST_F(VecTileFetch, OfflineReadsTheCacheOnly) {
  {
    // This block fills the cache and then destroys the queue, before the requests are counted for
    // the comparison below.
    HttpQueue queue;
    ASSERT_TRUE(layer_.ChooseGrid(View(), RECT{0, 0, 400, 400}));
    layer_.ShowTiles();
    Download(queue);
  }
  const int asked = Requests();
  // A second layer starts without tiles in memory and shares just the cache folder, so its
  // polygons have to come from disk. ShowTiles reads them directly, with no queue involved.
  VecTileLayer offline;
  offline.shown = 1;
  offline.offline = 1;
  offline.cacheFolder = layer_.cacheFolder;
  ASSERT_TRUE(offline.ChooseGrid(View(), RECT{0, 0, 400, 400}));
  ASSERT_EQ(offline.ShowTiles(), kResultSuccess);
  EXPECT_FALSE(offline.HasMissingTiles());
  EXPECT_EQ(Requests(), asked) << "offline asks the server nothing";
  ASSERT_EQ(offline.Tiles().size(), 4u);
  int polygons = 0;
  for (const auto& t : offline.Tiles()) polygons += static_cast<int>(t->Polygons().size());
  EXPECT_EQ(polygons, 2) << "the saved error pages read as tiles without data";
}
