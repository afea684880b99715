// The tile manager's memory list, disk cache and download batch, against a tile server the
// test starts on 127.0.0.1 (python's http.server) serving PNG tiles that PIL made (gdal2tiles
// would be the natural maker, but takes many seconds to start here). The server logs every
// request, so the tests count what the manager asked for.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTimer>
#include <chrono>
#include <fstream>
#include <set>
#include <thread>

#include "common/WebMercator.h"
#include "platform/HttpClient.h"
#include "platform/HttpQueue.h"
#include "platform/Settings.h"
#include "platform/UiServices.h"
#include "tests/support/TestSupport.h"
#include "tiles/TileCache.h"
#include "tiles/TileManagers.h"

namespace fs = std::filesystem;
using testsupport::TempDir;

namespace {

// Serves the folder in argv[1] on 127.0.0.1, prints the port, appends every path asked to
// argv[2]. Paths under /stall/ never answer; /html/ answers 200 with an error page; under
// /one/NAME/ every tile is the file NAME of the root.
constexpr const char* kServer = R"PY(
import http.server, sys, os, time, threading
root, log = sys.argv[1], sys.argv[2]
lock = threading.Lock()
class H(http.server.BaseHTTPRequestHandler):
    def log_message(self, *a): pass
    def do_GET(self):
        with lock:
            with open(log, 'a') as f: f.write(self.path + '\n')
        if self.path.startswith('/stall/'):
            time.sleep(30); return
        if self.path.startswith('/html/'):
            body = b'<html><body>Service unavailable</body></html>'
            self.send_response(200); self.send_header('Content-Type', 'text/html')
            self.send_header('Content-Length', str(len(body))); self.end_headers()
            self.wfile.write(body); return
        if self.path.startswith('/one/'):
            p = os.path.join(root, self.path.split('/')[2])
        else:
            p = os.path.normpath(os.path.join(root, self.path.lstrip('/')))
        if not p.startswith(root) or not os.path.isfile(p):
            self.send_response(404); self.send_header('Content-Length', '0'); self.end_headers(); return
        body = open(p, 'rb').read()
        self.send_response(200); self.send_header('Content-Type', 'image/png')
        self.send_header('Content-Length', str(len(body))); self.end_headers(); self.wfile.write(body)
s = http.server.ThreadingHTTPServer(('127.0.0.1', 0), H)
s.daemon_threads = True
print(s.server_address[1], flush=True)
s.serve_forever()
)PY";

// The area of the test tiles and the view over it.
constexpr double kWest = 139.60, kEast = 139.90, kSouth = 35.55, kNorth = 35.80;
constexpr int kZoom = 11;

class TileServer {
 public:
  TileServer() {
    tiles_ = dir_ / "tiles";
    log_ = dir_ / "requests.log";
    MakeTiles();
    testsupport::WriteFileBytes(dir_ / "server.py", kServer);
    process_.start(testsupport::kPython,
                   {QString::fromStdString((dir_ / "server.py").string()),
                    QString::fromStdString(tiles_.string()), QString::fromStdString(log_.string())});
    if (process_.waitForStarted(5000) && process_.waitForReadyRead(10000)) {
      port_ = process_.readLine().trimmed().toInt();
    }
  }
  ~TileServer() {
    process_.kill();
    process_.waitForFinished(5000);
  }
  int Port() const { return port_; }
  std::string Base() const { return "http://127.0.0.1:" + std::to_string(port_); }
  const fs::path& TilesDir() const { return tiles_; }
  std::vector<std::string> Requests() const {
    std::vector<std::string> lines;
    std::ifstream in(log_);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
  }
  void ClearLog() { fs::remove(log_); }

 private:
  // PIL tiles covering the view, served from the root.
  void MakeTiles() {
    testsupport::RunPython(
        "import sys, os\nfrom PIL import Image\n"
        "root, z, x0, x1, y0, y1 = sys.argv[1], *map(int, sys.argv[2:])\n"
        "for x in range(x0, x1 + 1):\n"
        "  os.makedirs(f'{root}/{z}/{x}', exist_ok=True)\n"
        "  for y in range(y0, y1 + 1):\n"
        "    Image.new('RGB', (256, 256), (x % 256, y % 256, 90)).save(f'{root}/{z}/{x}/{y}.png')\n",
        {tiles_.string(), std::to_string(kZoom), std::to_string(LonToTileX(kWest, kZoom)),
         std::to_string(LonToTileX(kEast, kZoom)), std::to_string(LatToTileY(kNorth, kZoom)),
         std::to_string(LatToTileY(kSouth, kZoom))});
  }

  TempDir dir_;
  fs::path tiles_;
  fs::path log_;
  QProcess process_;
  int port_ = 0;
};

class TileFetch : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { server_ = std::make_unique<TileServer>(); }
  static void TearDownTestSuite() { server_.reset(); }
  void SetUp() override {
    ASSERT_GT(server_->Port(), 0) << "the tile server did not start";
    server_->ClearLog();
    HttpOptions options;
    options.connectTimeoutMs = 2000;
    options.totalTimeoutMs = 1500;
    SetHttpOptions(options);
    SetHttpProxySettings({});
    ResetHttpNotices();
    platform::SetUiServices(&ui_);
  }
  void TearDown() override {
    platform::SetUiServices(nullptr);
    SetHttpOptions({});
    ResetHttpNotices();
  }
  // A URL-template layer on the loopback server, PNG, zoom 0-18, saving into cache.
  std::unique_ptr<OsmManager> Layer(const std::string& base) {
    auto m = std::make_unique<OsmManager>(0, kTileServiceTemplate);
    m->urlBase = base;
    m->imageFormat = kImageFormatPng;
    m->minZoom = 0;
    m->maxZoom = 18;
    m->cacheRoot = (cache_.path() / "layer").string();
    m->saveTiles = true;
    return m;
  }
  static bool Paint(RasManager& m) {
    // preset 1: 1:300,000 is zoom 11.
    return m.ComputeTileGrid(300000, FRECT{kWest, kSouth, kEast, kNorth});
  }

  static std::unique_ptr<TileServer> server_;
  platform::RecordingUiServices ui_;
  TempDir cache_;
};
std::unique_ptr<TileServer> TileFetch::server_;

TEST_F(TileFetch, FullViewFetchesEachMissingTileOnceThenNothing) {
  const std::string base = server_->Base();
  auto m = Layer(base);
  ASSERT_TRUE(Paint(*m));
  ASSERT_EQ(m->zoom, kZoom);
  const TileGrid g = m->Grid();
  const int cells = g.columns * g.rows;
  ASSERT_GT(cells, 4);
  EXPECT_EQ(m->FetchTiles(), kResultSuccess);
  const auto asked = server_->Requests();
  EXPECT_EQ(static_cast<int>(asked.size()), cells);
  EXPECT_EQ(static_cast<int>(std::set<std::string>(asked.begin(), asked.end()).size()), cells)
      << "each tile once";
  EXPECT_EQ(m->Count(), cells);
  for (const auto& t : m->Tiles()) {
    EXPECT_TRUE(t->visible);
    EXPECT_FALSE(t->noData) << t->Label();
    EXPECT_TRUE(fs::exists(t->PathName())) << "saved to the cache: " << t->PathName();
  }
  // The first request is the tile nearest the centre of the grid.
  const int cx = g.firstColumn + g.columns / 2, cy = g.firstRow + g.rows / 2;
  const std::string first = asked.front();
  int z, x, y;
  ASSERT_EQ(std::sscanf(first.c_str(), "/%d/%d/%d.png", &z, &x, &y), 3);
  EXPECT_LE(std::abs(x - cx) + std::abs(y - cy), 2) << first;

  server_->ClearLog();
  EXPECT_EQ(m->FetchTiles(), kResultSuccess);
  EXPECT_TRUE(server_->Requests().empty()) << "a second paint asks for nothing";
  EXPECT_EQ(m->Count(), cells);

  // Offline, a new manager reads the same tiles from the disk cache without one request.
  auto offline = Layer(base);
  offline->offline = true;
  ASSERT_TRUE(Paint(*offline));
  EXPECT_EQ(offline->FetchTiles(), kResultSuccess);
  EXPECT_TRUE(server_->Requests().empty());
  EXPECT_EQ(offline->Count(), cells);
  for (const auto& t : offline->Tiles()) EXPECT_FALSE(t->noData) << t->Label();
  EXPECT_TRUE(ui_.Texts().empty());
}

TEST_F(TileFetch, OfflineWithEmptyCacheShowsPlaceholdersOnlyWhereAsked) {
  auto tmpl = Layer(server_->Base());
  tmpl->offline = true;
  ASSERT_TRUE(Paint(*tmpl));
  tmpl->cacheRoot = (cache_.path() / "empty").string();
  EXPECT_EQ(tmpl->FetchTiles(), kResultSuccess);
  EXPECT_EQ(tmpl->Count(), tmpl->Grid().columns * tmpl->Grid().rows);
  for (const auto& t : tmpl->Tiles()) {
    EXPECT_TRUE(t->noData);
    ASSERT_EQ(t->Bitmap().Width(), 32);
    const std::uint8_t* p = t->Bitmap().Pixels().data();
    EXPECT_EQ(p[0], 240);  // blue
    EXPECT_EQ(p[1], 255);
    EXPECT_EQ(p[2], 255);
  }
  OsmManager osm(0, kTileServiceOsm);
  osm.offline = true;
  osm.cacheRoot = (cache_.path() / "empty").string();
  ASSERT_TRUE(osm.ComputeTileGrid(150000, FRECT{kWest, kSouth, kEast, kNorth}));
  EXPECT_EQ(osm.FetchTiles(), kResultSuccess);
  EXPECT_EQ(osm.Count(), 0) << "OpenStreetMap shows nothing for tiles it lacks";
  EXPECT_TRUE(server_->Requests().empty());
}

TEST_F(TileFetch, ErrorPagesAreNeverCached) {
  auto m = Layer(server_->Base() + "/html");
  ASSERT_TRUE(Paint(*m));
  EXPECT_EQ(m->FetchTiles(), kResultSuccess);
  const int cells = m->Grid().columns * m->Grid().rows;
  EXPECT_EQ(static_cast<int>(server_->Requests().size()), cells);
  EXPECT_EQ(m->Count(), cells) << "placeholders for a template layer";
  for (const auto& t : m->Tiles()) EXPECT_TRUE(t->noData);
  EXPECT_FALSE(fs::exists(cache_.path() / "layer")) << "nothing written for bodies that do not decode";
}

TEST_F(TileFetch, CacheWriteFailureIsReported) {
  auto m = Layer(server_->Base());
  // A file where the cache folder should be: no tile can be written below it.
  testsupport::WriteFileBytes(cache_.path() / "blocked", "x");
  m->cacheRoot = (cache_.path() / "blocked").string();
  ASSERT_TRUE(Paint(*m));
  EXPECT_EQ(m->FetchTiles(), kResultReported);
  ASSERT_EQ(ui_.Texts().size(), 1u) << "one message for the batch";
  EXPECT_EQ(m->Count(), m->Grid().columns * m->Grid().rows) << "the tiles are still shown";
}

TEST_F(TileFetch, StalledServerDoesNotFreezeTheView) {
  auto m = Layer(server_->Base() + "/stall");
  ASSERT_TRUE(Paint(*m));
  int ticks = 0;
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
  timer.start(100);
  QElapsedTimer clock;
  clock.start();
  EXPECT_EQ(m->FetchTiles(), kResultSuccess);
  const qint64 ms = clock.elapsed();
  EXPECT_LT(ms, 6000) << "every request has a time limit";
  EXPECT_GE(ticks, 5) << "the events kept moving while the batch waited";
  for (const auto& t : m->Tiles()) EXPECT_TRUE(t->noData);
}

TEST_F(TileFetch, EachTileIsAddedAndAnnouncedAsItArrives) {
  auto m = Layer(server_->Base());
  ASSERT_TRUE(Paint(*m));
  const int cells = m->Grid().columns * m->Grid().rows;
  // The paint's part: nothing in memory yet, nothing asked of the network.
  EXPECT_EQ(m->ShowTiles(), kResultSuccess);
  EXPECT_TRUE(m->HasMissingTiles());
  EXPECT_EQ(m->Count(), 0);
  EXPECT_TRUE(server_->Requests().empty());
  std::vector<int> countsSeen;
  m->tileArrived = [&] {
    EXPECT_TRUE(m->Downloading());
    countsSeen.push_back(m->Count());
  };
  EXPECT_EQ(m->DownloadMissingTiles(), kResultSuccess);
  ASSERT_EQ(static_cast<int>(countsSeen.size()), cells) << "one announcement per tile";
  for (int i = 0; i < cells; ++i) EXPECT_EQ(countsSeen[static_cast<std::size_t>(i)], i + 1);
  EXPECT_FALSE(m->Downloading());
  EXPECT_FALSE(m->HasMissingTiles());
  // The next paint finds everything in memory.
  server_->ClearLog();
  EXPECT_EQ(m->ShowTiles(), kResultSuccess);
  EXPECT_FALSE(m->HasMissingTiles());
  EXPECT_TRUE(server_->Requests().empty());
}

TEST_F(TileFetch, DownloadsTellEachEndWhileTheBatchRuns) {
  const std::vector<std::string> urls = {server_->Base() + "/stall/0.png",
                                         server_->Base() + "/11/1818/805.png", "ftp://x/y",
                                         server_->Base() + "/absent.png"};
  std::vector<std::pair<std::size_t, DownloadStatus>> ends;
  QElapsedTimer clock;
  clock.start();
  qint64 firstEnd = -1;
  std::vector<std::vector<std::uint8_t>> data;
  std::vector<int> lengths;
  std::vector<DownloadStatus> statuses;
  DownloadUrls(urls, data, lengths, statuses,
               [&](std::size_t i, DownloadStatus status, std::vector<std::uint8_t>& body) {
                 if (firstEnd < 0) firstEnd = clock.elapsed();
                 if (status == kDownloadReceived) {
                   EXPECT_FALSE(body.empty());
                 }
                 ends.emplace_back(i, status);
               });
  ASSERT_EQ(ends.size(), urls.size()) << "every URL ends once";
  std::set<std::size_t> indices;
  for (const auto& e : ends) indices.insert(e.first);
  EXPECT_EQ(indices.size(), urls.size());
  EXPECT_EQ(ends.front().first, 2u) << "the refused URL ends before anything is sent";
  EXPECT_EQ(ends.back().first, 0u) << "the stalled request ends last, at its time limit";
  EXPECT_LT(firstEnd, 1000) << "answers are told before the stalled request ends";
  for (const auto& e : ends) EXPECT_EQ(statuses[e.first], e.second);
}

// A server that answers every tile with too much: a body beyond 16 MiB ends its request,
// an image beyond 4,096 x 4,096 pixels is not decoded. Each is shown as a tile without data,
// with no message and nothing cached.
TEST_F(TileFetch, OversizedTilesAreRefused) {
  const fs::path root = server_->TilesDir();
  testsupport::RunPython(
      "import sys, os\nfrom PIL import Image\n"
      "Image.frombytes('RGB', (2400, 2400), os.urandom(2400 * 2400 * 3)).save(sys.argv[1] + '/big.png')\n"
      "Image.new('RGB', (5000, 4000), (10, 20, 30)).save(sys.argv[1] + '/huge.png')\n"
      "Image.new('RGB', (256, 256), (10, 20, 30)).save(sys.argv[1] + '/fine.png')\n",
      {root.string()});
  ASSERT_GT(fs::file_size(root / "big.png"), std::uintmax_t{16} << 20) << "above the cap of a tile body";
  struct Case {
    const char* name;
    bool decoded;
  } const cases[] = {{"big.png", false}, {"huge.png", false}, {"fine.png", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto m = Layer(server_->Base() + "/one/" + c.name);
    m->cacheRoot = (cache_.path() / c.name).string();
    ASSERT_TRUE(Paint(*m));
    EXPECT_EQ(m->FetchTiles(), kResultSuccess);
    EXPECT_EQ(m->Count(), m->Grid().columns * m->Grid().rows);
    for (const auto& t : m->Tiles()) EXPECT_EQ(t->noData, !c.decoded) << t->Label();
    EXPECT_EQ(fs::exists(cache_.path() / c.name), c.decoded);
    EXPECT_TRUE(ui_.Texts().empty());
  }
}

// The view's downloads return at once; the tiles come in through the event loop, one
// announcement each, and a second request of the same view asks for nothing more.
TEST_F(TileFetch, TheViewsDownloadsLandThroughTheEventLoop) {
  HttpQueue queue;
  auto m = Layer(server_->Base());
  ASSERT_TRUE(Paint(*m));
  const int cells = m->Grid().columns * m->Grid().rows;
  int announced = 0;
  m->tileArrived = [&] { ++announced; };
  ASSERT_EQ(m->ShowTiles(), kResultSuccess);
  QElapsedTimer clock;
  clock.start();
  m->RequestMissingTiles(queue);
  EXPECT_LT(clock.elapsed(), 500) << "nothing waits on the network";
  EXPECT_EQ(m->Count(), 0);
  EXPECT_EQ(m->DownloadsInFlight(), cells);
  // A paint while they are on their way asks for none of them again.
  ASSERT_EQ(m->ShowTiles(), kResultSuccess);
  EXPECT_FALSE(m->HasMissingTiles());
  m->RequestMissingTiles(queue);
  EXPECT_EQ(static_cast<int>(queue.Pending()), cells);
  while (m->DownloadsInFlight() > 0 && clock.elapsed() < 10000) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  EXPECT_EQ(m->Count(), cells);
  EXPECT_EQ(announced, cells);
  EXPECT_EQ(static_cast<int>(server_->Requests().size()), cells) << "each tile asked once";
  for (const auto& t : m->Tiles()) EXPECT_TRUE(fs::exists(t->PathName())) << "cached: " << t->PathName();
  EXPECT_TRUE(ui_.Texts().empty());
}

// A pan keeps the requests of the tiles still in view and cancels the others; a zoom
// cancels them all; closing the layer (its tiles freed) cancels what is left. Tiles of a view
// left behind never join the list.
TEST_F(TileFetch, AViewChangeCancelsWhatLeftTheView) {
  HttpQueue queue;
  auto m = Layer(server_->Base() + "/stall");
  ASSERT_TRUE(m->ComputeTileGrid(300000, FRECT{kWest, kSouth, kEast, kNorth}));
  const TileGrid first = m->Grid();
  ASSERT_GE(first.columns, 2);
  ASSERT_EQ(m->ShowTiles(), kResultSuccess);
  m->RequestMissingTiles(queue);
  const int firstCells = first.columns * first.rows;
  EXPECT_EQ(static_cast<int>(queue.Pending()), firstCells);

  // East by one column: one column left the view, one came in.
  const double step = TileXToLon(first.firstColumn + 1, kZoom) - TileXToLon(first.firstColumn, kZoom);
  ASSERT_TRUE(m->ComputeTileGrid(300000, FRECT{kWest + step, kSouth, kEast + step, kNorth}));
  ASSERT_EQ(m->Grid().firstColumn, first.firstColumn + 1);
  ASSERT_EQ(m->ShowTiles(), kResultSuccess);
  m->RequestMissingTiles(queue);
  const int panned = m->Grid().columns * m->Grid().rows;
  EXPECT_EQ(m->DownloadsInFlight(), panned);
  EXPECT_EQ(static_cast<int>(queue.Pending()), panned) << "the column that left was cancelled";

  // Another zoom: every request of zoom 11 is cancelled.
  ASSERT_TRUE(m->ComputeTileGrid(600000, FRECT{kWest, kSouth, kEast, kNorth}));
  ASSERT_NE(m->zoom, kZoom);
  ASSERT_EQ(m->ShowTiles(), kResultSuccess);
  m->RequestMissingTiles(queue);
  const int zoomed = m->Grid().columns * m->Grid().rows;
  EXPECT_EQ(static_cast<int>(queue.Pending()), zoomed);

  m->FreeTiles();
  EXPECT_EQ(m->DownloadsInFlight(), 0);
  EXPECT_EQ(queue.Pending(), 0u);
}

// Cached tiles are held to the decode cap of downloaded ones: an image of 5,000 x 4,000
// pixels in the cache is refused like bytes that are no image (a placeholder where the
// service shows one, nothing elsewhere), a tile of 256 x 256 is taken.
TEST_F(TileFetch, HugeCachedTilesAreRefused) {
  testsupport::RunPython(
      "import sys\nfrom PIL import Image\n"
      "Image.new('RGB', (5000, 4000), (10, 20, 30)).save(sys.argv[1] + '/huge.png')\n"
      "Image.new('RGB', (256, 256), (10, 20, 30)).save(sys.argv[1] + '/fine.png')\n",
      {cache_.path().string()});
  struct Case {
    const char* file;
    int service;
    bool success;
    int count;
    bool noData;
    const char* note;
  } const cases[] = {
      {"huge.png", kTileServiceOsm, false, 0, false, "no placeholder: nothing"},
      {"huge.png", kTileServiceTemplate, true, 1, true, "the placeholder"},
      {"fine.png", kTileServiceOsm, true, 1, false, "within the cap"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.note);
    OsmManager m(0, c.service);
    m.imageFormat = kImageFormatPng;
    m.cacheRoot = (cache_.path() / "cached").string() + "/";
    m.zoom = kZoom;
    const int x = LonToTileX(kWest, kZoom), y = LatToTileY(kNorth, kZoom);
    const std::string path = m.GetTilePath(kZoom, x, y);
    ASSERT_FALSE(path.empty());
    fs::create_directories(fs::path(path).parent_path());
    fs::copy_file(cache_.path() / c.file, path, fs::copy_options::overwrite_existing);
    EXPECT_EQ(m.LoadCachedTile(x, y) == kResultSuccess, c.success);
    ASSERT_EQ(m.Count(), c.count);
    if (c.count > 0) {
      EXPECT_EQ(m.Tiles().front()->noData, c.noData);
    }
  }
}

TEST_F(TileFetch, NoConnectionIsReportedOnce) {
  // A port where nothing listens: every URL finds no connection.
  auto m = Layer("http://127.0.0.1:1");
  ASSERT_TRUE(Paint(*m));
  EXPECT_EQ(m->FetchTiles(), kResultNoConnection);
  EXPECT_EQ(ui_.Texts(), std::vector<std::string>{kNoConnectionMessage});
}

// --- The most-recently-used list ----------------------------------------------------------

std::vector<std::uint8_t> SmallPng() {
  ImgAuto img(0, 0, false, kImageFormatPng);
  EXPECT_TRUE(img.Bitmap().Create(4, 4, 24));
  std::vector<std::uint8_t> out;
  EXPECT_EQ(img.EncodePng(out, 1), kResultSuccess);
  return out;
}

TEST(TileList, TheTileAfterCapacityEvictsTheLeastRecentlyVisible) {
  OsmManager m(0, kTileServiceOsm);
  ASSERT_EQ(m.Capacity(), 540);
  m.zoom = 12;
  const auto png = SmallPng();
  for (int i = 0; i < 540; ++i) ASSERT_EQ(m.AddTileFromData(i, 7, png), kResultSuccess);
  EXPECT_EQ(m.Count(), 540);
  EXPECT_EQ(m.Tiles().back()->column, 0);
  ASSERT_EQ(m.AddTileFromData(540, 7, png), kResultSuccess);
  EXPECT_EQ(m.Count(), 540);
  EXPECT_EQ(m.Tiles().front()->column, 540);
  for (const auto& t : m.Tiles()) EXPECT_NE(t->column, 0) << "the first tile went";
  EXPECT_EQ(m.Tiles().back()->column, 1);
}

TEST(TileList, VisibleTilesAreNeverEvicted) {
  // 1:40,000 is zoom 14 with preset 1. Offline GSI tiles with an empty cache are placeholders: a fetch of a full 30 x 18 grid,
  // then one shifted by half: the overlapping tiles stay the same objects, nothing of the
  // second grid is missing.
  TempDir cache;
  GsimapManager m(1);
  m.offline = true;
  m.cacheRoot = cache.path().string();
  const double w = TileXToLon(14000, 14), n = TileYToLat(6400, 14);
  const FRECT first{w, TileYToLat(6418, 14), TileXToLon(14030, 14), n};
  ASSERT_TRUE(m.ComputeTileGrid(40000, first));
  ASSERT_EQ(m.Grid().columns * m.Grid().rows, 540);
  ASSERT_EQ(m.FetchTiles(), kResultSuccess);
  ASSERT_EQ(m.Count(), 540);
  std::map<std::pair<int, int>, const ImgAuto*> before;
  for (const auto& t : m.Tiles()) before[{t->column, t->row}] = t.get();

  const FRECT second{TileXToLon(14015, 14), TileYToLat(6418, 14), TileXToLon(14045, 14), n};
  ASSERT_TRUE(m.ComputeTileGrid(40000, second));
  ASSERT_EQ(m.FetchTiles(), kResultSuccess);
  EXPECT_EQ(m.Count(), 540);
  int kept = 0;
  for (const auto& t : m.Tiles()) {
    EXPECT_TRUE(t->visible);
    EXPECT_GE(t->column, 14015);
    const auto it = before.find({t->column, t->row});
    if (it != before.end()) {
      EXPECT_EQ(it->second, t.get()) << "decoded once";
      ++kept;
    }
  }
  EXPECT_EQ(kept, 15 * 18);
}

}  // namespace
