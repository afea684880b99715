// The document's tile layers in the map composition: offline tiles drawn from the disk
// cache, downloads that start after the paint and repaint the map as each tile lands, and
// the work-file lines of the open layers.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>
#include <QProcess>

#include <filesystem>
#include <fstream>
#include <vector>

#include "app/document/CKivDoc.h"
#include "tiles/TileLayerManager.h"
#include "platform/HttpClient.h"
#include "platform/Settings.h"
#include "platform/UiServices.h"
#include "tests/support/TestSupport.h"
#include "tiles/TileCache.h"

namespace fs = std::filesystem;

namespace {

// Answers every path with one red PNG tile made by PIL and logs the path. Under /stall/ it
// sends the headers and a few bytes of the tile, then nothing for 30 s.
constexpr const char* kServer = R"PY(
import http.server, sys, io, time
from PIL import Image
log = sys.argv[1]
buf = io.BytesIO(); Image.new('RGB', (256, 256), (255, 0, 0)).save(buf, 'PNG'); body = buf.getvalue()
class H(http.server.BaseHTTPRequestHandler):
    def log_message(self, *a): pass
    def do_GET(self):
        with open(log, 'a') as f: f.write(self.path + '\n')
        if self.path.startswith('/stall/'):
            self.send_response(200); self.send_header('Content-Type', 'image/png')
            self.send_header('Content-Length', str(len(body))); self.end_headers()
            self.wfile.write(body[:16]); self.wfile.flush(); time.sleep(30); return
        self.send_response(200); self.send_header('Content-Type', 'image/png')
        self.send_header('Content-Length', str(len(body))); self.end_headers(); self.wfile.write(body)
s = http.server.ThreadingHTTPServer(('127.0.0.1', 0), H)
s.daemon_threads = True
print(s.server_address[1], flush=True)
s.serve_forever()
)PY";

constexpr int kWidth = 600;
constexpr int kHeight = 400;
constexpr RECT kClient{0, 0, kWidth, kHeight};

// 6,000 pixels per degree from 139.70 E, 35.70 N, at 1:20,000 (zoom 15 of the quality table).
VcTransform ViewTransform() {
  VcTransform t;
  t.scaleX = t.scaleY = 6000.0;
  t.offsetX = -139.70 * 6000.0;
  t.offsetY = 35.70 * 6000.0;
  t.scaleDenominator = 20000;
  return t;
}

class TileLayersInTheDocument : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = platform::Settings::Instance().FilePath();
    platform::Settings::UseFile(dir_.path() / "VandrelokDesk.ini");
    doc_ = std::make_unique<CKivDoc>(nullptr);
  }
  void TearDown() override {
    doc_.reset();
    platform::Settings::UseFile(previous_);
    SetHttpOptions({});
    ResetHttpNotices();
    if (server_.state() != QProcess::NotRunning) {
      server_.kill();
      server_.waitForFinished(3000);
    }
  }
  QImage Paint(const VcTransform& transform = ViewTransform()) {
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    image.fill(Qt::white);
    platform::Dc dc(&image);
    doc_->SetRasterImageStale();
    doc_->Composition().DrawMap(dc, transform, kClient, kClient);
    return image;
  }
  // Starts the tile server; its port, 0 when it did not start.
  int StartServer() {
    testsupport::WriteFileBytes(serverDir_.path() / "server.py", kServer);
    server_.start(testsupport::kPython, {QString::fromStdString((serverDir_.path() / "server.py").string()),
                                         QString::fromStdString((serverDir_.path() / "requests.log").string())});
    if (!server_.waitForStarted(5000) || !server_.waitForReadyRead(10000)) return 0;
    return server_.readLine().trimmed().toInt();
  }
  // Opens URL-template slot as a PNG map of zoom 0-18 at base.
  OsmLayer& OpenTemplate(int slot, const std::string& base) {
    OsmLayer& layer = doc_->TileLayers().Template(slot);
    layer.shown = 1;
    layer.Osm().urlBase = base;
    layer.Osm().imageFormat = kImageFormatPng;
    layer.Osm().minZoom = 0;
    layer.Osm().maxZoom = 18;
    layer.ApplySettings();
    doc_->TileLayers().AddKind(kDataKindFirstOtherTile + slot);
    return layer;
  }
  static void RunEvents(int ms) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }

  testsupport::TempDir dir_;
  fs::path previous_;
  std::unique_ptr<CKivDoc> doc_;
  testsupport::TempDir serverDir_;
  QProcess server_;
};

TEST_F(TileLayersInTheDocument, OfflineTilesAreDrawnFromTheCache) {
  TileLayerManager& tiles = doc_->TileLayers();
  EXPECT_TRUE(doc_->IsTileMapClosed());
  GsimapLayer& layer = tiles.Gsi(1);
  layer.shown = 1;
  layer.offline = 1;
  layer.cacheFolder = (dir_.path() / "cache").string();
  layer.ApplySettings();
  tiles.AddKind(kDataKindFirstGsiTile + 1);
  EXPECT_FALSE(doc_->IsTileMapClosed());
  // Green tiles for the whole grid of the view.
  ASSERT_TRUE(layer.ChooseGrid(ViewTransform(), kClient));
  const TileGrid g = layer.Manager().Grid();
  ImgAuto green(1, 15, false, kImageFormatPng);
  ASSERT_TRUE(green.Bitmap().Create(256, 256, 24));
  for (std::size_t i = 0; i < green.Bitmap().Pixels().size(); i += 3) {
    green.Bitmap().Pixels()[i + 1] = 200;  // blue, green, red
  }
  std::vector<std::uint8_t> png;
  ASSERT_EQ(green.EncodePng(png, 1), kResultSuccess);
  for (int x = g.firstColumn; x < g.firstColumn + g.columns; ++x) {
    for (int y = g.firstRow; y < g.firstRow + g.rows; ++y) {
      ASSERT_EQ(WriteCacheFile(layer.Gsi().GetTilePath(15, x, y), png), kResultSuccess);
    }
  }
  const QImage image = Paint();
  EXPECT_EQ(QColor(image.pixel(kWidth / 2, kHeight / 2)), QColor(0, 200, 0));
  EXPECT_EQ(QColor(image.pixel(5, 5)), QColor(0, 200, 0));
  EXPECT_FALSE(layer.Manager().HasMissingTiles());

  // Closed, the layer draws nothing.
  tiles.CloseAll();
  EXPECT_TRUE(doc_->IsTileMapClosed());
  EXPECT_EQ(QColor(Paint().pixel(kWidth / 2, kHeight / 2)), QColor(Qt::white));
}

TEST_F(TileLayersInTheDocument, DownloadsFollowThePaintAndRepaintTileByTile) {
  testsupport::TempDir serverDir;
  const fs::path log = serverDir.path() / "requests.log";
  testsupport::WriteFileBytes(serverDir.path() / "server.py", kServer);
  QProcess server;
  server.start(testsupport::kPython, {QString::fromStdString((serverDir.path() / "server.py").string()),
                                      QString::fromStdString(log.string())});
  ASSERT_TRUE(server.waitForStarted(5000) && server.waitForReadyRead(10000));
  const int port = server.readLine().trimmed().toInt();
  ASSERT_GT(port, 0);
  auto requests = [&] {
    std::vector<std::string> lines;
    std::ifstream in(log);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
  };

  TileLayerManager& tiles = doc_->TileLayers();
  OsmLayer& layer = tiles.Template(0);
  layer.shown = 1;
  layer.Osm().urlBase = "http://127.0.0.1:" + std::to_string(port);
  layer.Osm().imageFormat = kImageFormatPng;
  layer.Osm().minZoom = 0;
  layer.Osm().maxZoom = 18;
  layer.ApplySettings();
  tiles.AddKind(kDataKindFirstOtherTile);
  int changes = 0;
  QObject::connect(doc_.get(), &CKivDoc::DocumentChanged, [&](unsigned what, const FRECT&) {
    if ((what & CKivDoc::kChangeLayers) != 0) ++changes;
  });

  // The paint draws what it has (nothing) and asks for nothing itself.
  EXPECT_EQ(QColor(Paint().pixel(kWidth / 2, kHeight / 2)), QColor(Qt::white));
  EXPECT_TRUE(requests().empty());
  ASSERT_TRUE(layer.Manager().HasMissingTiles());
  const int cells = layer.Manager().Grid().columns * layer.Manager().Grid().rows;
  // The batch runs from the event loop after the paint.
  QElapsedTimer clock;
  clock.start();
  while (layer.Manager().Count() < cells && clock.elapsed() < 10000) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  }
  EXPECT_EQ(layer.Manager().Count(), cells);
  EXPECT_EQ(changes, cells) << "one repaint per tile landed";
  EXPECT_EQ(static_cast<int>(requests().size()), cells);
  EXPECT_EQ(QColor(Paint().pixel(kWidth / 2, kHeight / 2)), QColor(255, 0, 0));
  QCoreApplication::processEvents();
  EXPECT_EQ(static_cast<int>(requests().size()), cells) << "a second paint fetches nothing";
  server.kill();
  server.waitForFinished(3000);
}

// A tile server that sends the headers and a few bytes of each tile and then stalls holds
// up nothing: the work the paint leaves returns at once, a key sent to a window is handled
// and a timer keeps its pace while the requests wait, and no message comes when their time
// limit ends (the server was reached: no outage).
TEST_F(TileLayersInTheDocument, AStalledServerNeverHoldsUpTheEventLoop) {
  platform::ScopedRecordingUi ui;
  const int port = StartServer();
  ASSERT_GT(port, 0);
  HttpOptions options;
  options.totalTimeoutMs = 2000;
  SetHttpOptions(options);
  OsmLayer& layer = OpenTemplate(0, "http://127.0.0.1:" + std::to_string(port) + "/stall");
  Paint();
  ASSERT_TRUE(layer.Manager().HasMissingTiles());

  QElapsedTimer clock;
  clock.start();
  // The requests start from the event loop once the paint is over.
  QCoreApplication::processEvents();
  EXPECT_LT(clock.elapsed(), 500) << "the event loop was held by the downloads";
  EXPECT_GT(layer.Manager().DownloadsInFlight(), 0);

  struct KeyCounter : QWidget {
    int keys = 0;
    void keyPressEvent(QKeyEvent*) override { ++keys; }
  } window;
  std::vector<qint64> ticks;
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, [&] { ticks.push_back(clock.elapsed()); });
  timer.start(50);
  clock.restart();
  QCoreApplication::postEvent(&window, new QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a"));
  qint64 keyAt = -1;
  while (clock.elapsed() < 3000) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    if (window.keys > 0 && keyAt < 0) keyAt = clock.elapsed();
  }
  ASSERT_GE(keyAt, 0);
  EXPECT_LT(keyAt, 300) << "the key waited";
  ASSERT_GE(ticks.size(), 20u);
  for (std::size_t i = 1; i < ticks.size(); ++i) EXPECT_LT(ticks[i] - ticks[i - 1], 400) << "tick " << i;
  EXPECT_EQ(layer.Manager().DownloadsInFlight(), 0) << "their time limit ended them";
  EXPECT_TRUE(ui.Texts().empty()) << ui.Texts().front();
}

// One tile map whose host cannot be reached beside another that answers: however many
// paints ask both, the message is shown once for the outage.
TEST_F(TileLayersInTheDocument, NoConnectionIsShownOnceForSeveralPaints) {
  platform::ScopedRecordingUi ui;
  const int port = StartServer();
  ASSERT_GT(port, 0);
  OpenTemplate(0, "http://127.0.0.2:1");  // loopback where nothing listens
  OsmLayer& answering = OpenTemplate(1, "http://127.0.0.1:" + std::to_string(port));
  VcTransform t = ViewTransform();
  for (int pan = 0; pan < 4; ++pan) {
    // Half a view further east each time: every paint asks both hosts for new tiles.
    t.offsetX -= kWidth / 2;
    Paint(t);
    QElapsedTimer clock;
    clock.start();
    while ((answering.Manager().DownloadsInFlight() > 0 || answering.Manager().HasMissingTiles() ||
            doc_->TileLayers().Template(0).Manager().DownloadsInFlight() > 0) &&
           clock.elapsed() < 5000) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    RunEvents(50);
  }
  int shown = 0;
  for (const std::string& text : ui.Texts()) shown += text == kNoConnectionMessage;
  EXPECT_EQ(shown, 1) << testing::PrintToString(ui.Texts());
  EXPECT_GT(answering.Manager().Count(), 0);
}

TEST_F(TileLayersInTheDocument, OpenLayersWriteAndReadTheirWorkFileLines) {
  TileLayerManager& tiles = doc_->TileLayers();
  tiles.Gsi(2).shown = 1;
  tiles.AddKind(kDataKindFirstGsiTile + 2);
  tiles.Service(kDataKindOsm).shown = 1;
  tiles.AddKind(kDataKindOsm);
  tiles.Kjmap(3).shown = 1;
  tiles.Kjmap(3).area = 5;
  tiles.AddKind(kDataKindFirstHistorical + 3);
  std::vector<std::string> lines;
  tiles.WriteWorkFileLines(lines);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].rfind("Gsimap2=", 0), 0u);
  EXPECT_EQ(lines[1].rfind("OpenStreetMap2=", 0), 0u);
  EXPECT_EQ(lines[2].rfind("AutoKjmap4=", 0), 0u);

  CKivDoc other(nullptr);
  TileLayerManager& read = other.TileLayers();
  for (const std::string& l : lines) {
    const auto eq = l.find('=');
    EXPECT_TRUE(read.ReadWorkFileLine(l.substr(0, eq), l.substr(eq + 1))) << l;
  }
  EXPECT_FALSE(read.ReadWorkFileLine("Gsimap40", "1,2,3"));
  EXPECT_TRUE(read.ReadWorkFileLine("AutoEtc3", "too,short")) << "the key is the layer's";
  EXPECT_EQ(read.Template(2).shown, 0);
  EXPECT_EQ(read.Order(), (std::vector<int>{kDataKindFirstGsiTile + 2, kDataKindOsm,
                                             kDataKindFirstHistorical + 3}));
  EXPECT_EQ(read.Kjmap(3).area, 5);
  std::vector<std::string> again;
  read.WriteWorkFileLines(again);
  EXPECT_EQ(again, lines);
}

}  // namespace
