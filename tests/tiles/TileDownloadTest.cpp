// The GSI tile download of an area against a tile server the test starts on 127.0.0.1 (the
// national server's base address replaced through the "TileServers" settings). The server
// logs every path asked, answers error pages and wrong signatures where the test wants them,
// and drops the first connection of one column, so the retry is seen.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QProcess>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "common/WebMercator.h"
#include "platform/HttpClient.h"
#include "platform/Settings.h"
#include "platform/UiServices.h"
#include "tests/support/TestSupport.h"
#include "tiles/TileDownloader.h"
#include "tiles/TileHosts.h"

namespace fs = std::filesystem;
using testsupport::TempDir;

namespace {

// argv: png file, jpg file, request log. Standard-map rows divisible by 5 answer an HTML page
// with status 200; seamless-photo tiles of odd rows answer PNG bytes; the column given as
// argv[4] drops the connection on its first request and answers an HTML page afterwards.
// At zoom 16 the server misbehaves by column, from column 29000 on, as kAnswers below says;
// at zoom 17 the first ten tiles of a row answer and every other one stalls after its
// headers.
constexpr const char* kServer = R"PY(
import http.server, os, sys, threading, time
png, jpg = open(sys.argv[1], 'rb').read(), open(sys.argv[2], 'rb').read()
log, drop_column = sys.argv[3], int(sys.argv[4])
lock = threading.Lock()
dropped = set()
class H(http.server.BaseHTTPRequestHandler):
    def log_message(self, *a): pass
    def send(self, body, kind):
        self.send_response(200); self.send_header('Content-Type', kind)
        self.send_header('Content-Length', str(len(body))); self.end_headers(); self.wfile.write(body)
    def do_GET(self):
        with lock:
            with open(log, 'a') as f: f.write(self.path + '\n')
        parts = self.path.split('/')
        if len(parts) != 6 or parts[1] != 'xyz':
            self.send_response(404); self.send_header('Content-Length', '0'); self.end_headers(); return
        layer, zoom, column, row = parts[2], int(parts[3]), int(parts[4]), int(parts[5].split('.')[0])
        if zoom == 16:
            self.misbehave(column - 29000, png); return
        if zoom == 17:
            if column - 29000 < 10:
                self.send(png, 'image/png'); return
            self.stall(); return
        html = b'<!DOCTYPE html><html><body>Service unavailable</body></html>'
        if column == drop_column:
            with lock:
                first = self.path not in dropped
                dropped.add(self.path)
            if first:
                self.close_connection = True
                self.connection.shutdown(2)
                return
            self.send(html, 'text/html'); return
        if layer == 'seamlessphoto':
            self.send(jpg if row % 2 == 0 else png, 'image/jpeg'); return
        if row % 5 == 0:
            self.send(html, 'text/html'); return
        self.send(png, 'image/png')
    def stall(self):
        self.send_response(200); self.send_header('Content-Type', 'image/png')
        self.send_header('Content-Length', '5000'); self.end_headers()
        self.wfile.write(png[:8]); self.wfile.flush(); time.sleep(30)
    def misbehave(self, kind, png):
        if kind == 0: self.send(png, 'image/png')
        elif kind == 1: self.stall()
        elif kind == 2:
            self.send_response(404); self.send_header('Content-Length', '0'); self.end_headers()
        elif kind == 3:
            self.send_response(500); self.send_header('Content-Length', '0'); self.end_headers()
        elif kind == 4: self.send(png[:8] + os.urandom(5000), 'image/png')
        elif kind == 5:
            # 200 MiB declared, sent until the client lets go.
            self.send_response(200); self.send_header('Content-Type', 'image/png')
            self.send_header('Content-Length', str(200 << 20)); self.end_headers()
            chunk = png[:8] + bytes(1 << 20)
            try:
                for _ in range(200): self.wfile.write(chunk)
            except OSError: pass
        elif kind == 6:
            time.sleep(0.5); self.send(png, 'image/png')
s = http.server.ThreadingHTTPServer(('127.0.0.1', 0), H)
s.daemon_threads = True
print(s.server_address[1], flush=True)
s.serve_forever()
)PY";

constexpr int kZoom = 15;
// A column no test area reaches unless it asks for the dropped connection.
constexpr int kDropColumn = 29100;

class TileServer {
 public:
  TileServer() {
    testsupport::RunPython(
        "import sys\nfrom PIL import Image\n"
        "Image.new('RGB', (256, 256), (200, 30, 30)).save(sys.argv[1])\n"
        "Image.new('RGB', (256, 256), (30, 200, 30)).save(sys.argv[2], 'JPEG')\n",
        {(dir_ / "t.png").string(), (dir_ / "t.jpg").string()});
    testsupport::WriteFileBytes(dir_ / "server.py", kServer);
    process_.start(testsupport::kPython,
                   {QString::fromStdString((dir_ / "server.py").string()), QString::fromStdString((dir_ / "t.png").string()),
                    QString::fromStdString((dir_ / "t.jpg").string()), QString::fromStdString(Log().string()),
                    QString::number(kDropColumn)});
    if (process_.waitForStarted(5000) && process_.waitForReadyRead(10000)) port_ = process_.readLine().trimmed().toInt();
  }
  ~TileServer() {
    process_.kill();
    process_.waitForFinished(5000);
  }
  int Port() const { return port_; }
  fs::path Log() const { return dir_ / "requests.log"; }
  std::vector<std::string> Requests() const {
    std::vector<std::string> lines;
    std::ifstream in(Log());
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
  }
  void ClearLog() const { fs::remove(Log()); }

 private:
  TempDir dir_;
  QProcess process_;
  int port_ = 0;
};

// Records the progress and cancels at the given check (1 = the first, when the first batch
// is full; the checks while a batch waits follow every few tens of milliseconds).
class ScriptedProgress : public TileDownloadProgress {
 public:
  explicit ScriptedProgress(int cancelAtBatch = 0) : cancelAt_(cancelAtBatch) {}
  void Begin(const std::string& title, int count) override {
    title_ = title;
    count_ = count;
  }
  void SetText(const std::string& text) override { texts_.push_back(text); }
  void SetPos(int pos) override { positions_.push_back(pos); }
  bool IsCancelled() override { return ++checks_ == cancelAt_; }

  std::string title_;
  int count_ = 0;
  std::vector<std::string> texts_;
  std::vector<int> positions_;

 private:
  int cancelAt_;
  int checks_ = 0;
};

// A box of columns x rows whole tiles of zoom from the tile (column, row), inset so that
// no edge lies on a tile boundary.
FRECT TileBox(int column, int row, int columns, int rows, int zoom = kZoom) {
  const double inset = 1e-7;
  return {TileXToLon(column, zoom) + inset, TileYToLat(row + rows, zoom) + inset,
          TileXToLon(column + columns, zoom) - inset, TileYToLat(row, zoom) - inset};
}

class TileDownload : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { server_ = std::make_unique<TileServer>(); }
  static void TearDownTestSuite() { server_.reset(); }
  void SetUp() override {
    ASSERT_GT(server_->Port(), 0) << "the tile server did not start";
    server_->ClearLog();
    HttpOptions options;
    options.connectTimeoutMs = 2000;
    options.totalTimeoutMs = 5000;
    SetHttpOptions(options);
    SetHttpProxySettings({});
    ResetHttpNotices();
    platform::SetUiServices(&ui_);
    platform::Settings::Instance().SetString(kTileHostSection, "Gsi",
                                             "http://127.0.0.1:" + std::to_string(server_->Port()));
  }
  void TearDown() override {
    platform::Settings::Instance().SetString(kTileHostSection, "Gsi", "");
    platform::SetUiServices(nullptr);
    SetHttpOptions({});
    ResetHttpNotices();
  }
  std::string Folder() const { return (dir_.path() / "tiles").string() + "/"; }

  static std::unique_ptr<TileServer> server_;
  TempDir dir_;
  platform::RecordingUiServices ui_;
};

std::unique_ptr<TileServer> TileDownload::server_;

}  // namespace

TEST(TileDownloaderGrid, ColumnsAndRowsFollowTheBoxEdges) {
  const int c = 29000;
  const int r = 12900;
  struct Case {
    const char* what;
    FRECT box;
    int columns;
    int rows;
  };
  const Case cases[] = {
      {"inside one tile", TileBox(c, r, 1, 1), 1, 1},
      {"three by two tiles", TileBox(c, r, 3, 2), 3, 2},
      {"east edge on a boundary leaves the next column out",
       {TileXToLon(c, kZoom) + 1e-7, TileYToLat(r + 1, kZoom) + 1e-7, TileXToLon(c + 2, kZoom), TileYToLat(r, kZoom) - 1e-7},
       2, 1},
      {"south edge on a boundary leaves the next row out",
       {TileXToLon(c, kZoom) + 1e-7, TileYToLat(r + 2, kZoom), TileXToLon(c + 1, kZoom) - 1e-7, TileYToLat(r, kZoom) - 1e-7},
       1, 2},
  };
  for (const Case& k : cases) {
    const TileDownloader d(k.box, kZoom);
    EXPECT_EQ(d.firstColumn, c) << k.what;
    EXPECT_EQ(d.firstRow, r) << k.what;
    EXPECT_EQ(d.columns, k.columns) << k.what;
    EXPECT_EQ(d.count, k.columns * k.rows) << k.what;
    EXPECT_DOUBLE_EQ(d.west, TileXToLon(c, kZoom)) << k.what;
    EXPECT_DOUBLE_EQ(d.east, TileXToLon(c + k.columns, kZoom)) << k.what;
    EXPECT_DOUBLE_EQ(d.north, TileYToLat(r, kZoom)) << k.what;
    EXPECT_DOUBLE_EQ(d.south, TileYToLat(r + k.rows, kZoom)) << k.what;
  }
  const TileDownloader d(TileBox(c, r, 2, 2), kZoom);
  EXPECT_NEAR(d.GetTileWidthSeconds(), 360.0 / 32768.0 * 3600.0, 1e-9);
  EXPECT_NEAR(d.GetTileHeightSeconds(), (TileYToLat(r + 1, kZoom) - TileYToLat(r + 2, kZoom)) * 3600.0, 1e-9);
}

TEST(TileDownloaderGrid, SignaturesByMapType) {
  const std::vector<std::uint8_t> png = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0};
  const std::vector<std::uint8_t> jpeg = {0xFF, 0xD8, 0xFF, 0xE0, 0, 0, 0, 0};
  const std::vector<std::uint8_t> html(std::begin("<!DOCTYPE html>"), std::end("<!DOCTYPE html>"));
  const std::vector<std::uint8_t> shortJpeg = {0xFF, 0xD8, 0xFF};
  EXPECT_TRUE(HasTileSignature(png, false));
  EXPECT_FALSE(HasTileSignature(png, true));
  EXPECT_TRUE(HasTileSignature(jpeg, true));
  EXPECT_FALSE(HasTileSignature(jpeg, false));
  EXPECT_FALSE(HasTileSignature(html, false));
  EXPECT_FALSE(HasTileSignature(html, true));
  EXPECT_FALSE(HasTileSignature(shortJpeg, true)) << "fewer than 8 bytes";
  EXPECT_STREQ(GsiDownloadTypeOf(2).layerId, "seamlessphoto");
  EXPECT_STREQ(GsiDownloadTypeOf(7).layerId, "std");
}

TEST_F(TileDownload, BatchesOfAHundredAndOnlyImagesSaved) {
  // 25 columns x 10 rows = 250 tiles.
  const int c = 29000;
  const int r = 12900;
  TileDownloader d(TileBox(c, r, 25, 10), kZoom);
  ASSERT_EQ(d.count, 250);
  ScriptedProgress progress;
  std::vector<std::string> saved;
  const int n = d.Download(saved, 0, Folder(), &progress);
  EXPECT_EQ(progress.title_, "地理院地図のダウンロード");
  EXPECT_EQ(progress.count_, 250);
  EXPECT_EQ(progress.texts_, (std::vector<std::string>{"ダウンロード中  100 / 250", "ダウンロード中  200 / 250",
                                                       "ダウンロード中  250 / 250"}));
  EXPECT_EQ(progress.positions_, (std::vector<int>{100, 200, 250}));
  EXPECT_EQ(server_->Requests().size(), 250u);
  // Rows 12900 and 12905 answer error pages with status 200: 2 of 10 rows are left out.
  EXPECT_EQ(n, 200);
  ASSERT_EQ(saved.size(), 200u);
  // Each answer is saved as it lands, so the list holds the tiles in no set order.
  std::set<std::string> expected;
  for (int column = c; column < c + 25; ++column) {
    for (int row = r; row < r + 10; ++row) {
      if (row == 12900 || row == 12905) continue;
      expected.insert(Folder() + "std/15/" + std::to_string(column) + "/" + std::to_string(row) + ".png");
    }
  }
  EXPECT_EQ(std::set<std::string>(saved.begin(), saved.end()), expected);
  for (const std::string& p : saved) {
    ASSERT_TRUE(fs::is_regular_file(p)) << p;
    EXPECT_NE(p.find("/std/15/"), std::string::npos);
  }
  EXPECT_FALSE(fs::exists(Folder() + "std/15/29000/12900.png")) << "an error page is never a tile";
  EXPECT_TRUE(ui_.shown().empty());
}

// The server's answers at zoom 16, by column from 29000, and whether each becomes a file.
struct Answer {
  const char* what;
  bool saved;
};
constexpr Answer kAnswers[] = {
    {"a tile", true},
    {"headers, eight bytes, then nothing: ends by the stall limit, retried, stalls again", false},
    {"404", false},
    {"500", false},
    {"the PNG signature, then random bytes: no image", false},
    {"200 MiB declared and sent: far beyond any tile", false},
    {"a tile after half a second", true},
};

TEST_F(TileDownload, EachAnswerOfTheServerSavedOrCountedAsFailed) {
  HttpOptions options;
  options.connectTimeoutMs = 2000;
  options.totalTimeoutMs = 20000;
  options.stallLimitMs = 1000;
  SetHttpOptions(options);
  const int answers = static_cast<int>(std::size(kAnswers));
  TileDownloader d(TileBox(29000, 12901, answers, 1, 16), 16);
  ASSERT_EQ(d.count, answers);
  std::vector<std::string> saved;
  const int n = d.Download(saved, 0, Folder(), nullptr);
  int expectSaved = 0;
  for (int i = 0; i < answers; ++i) {
    const std::string path = Folder() + "std/16/" + std::to_string(29000 + i) + "/12901.png";
    EXPECT_EQ(fs::exists(path), kAnswers[i].saved) << kAnswers[i].what;
    expectSaved += kAnswers[i].saved ? 1 : 0;
  }
  EXPECT_EQ(n, expectSaved);
  EXPECT_EQ(d.failed, answers - expectSaved);
  EXPECT_EQ(TileDownloadReport(n, d.failed), "2 タイルをダウンロードしました。\n5 タイルはダウンロードできませんでした。\n");
  EXPECT_TRUE(ui_.shown().empty());
}

TEST_F(TileDownload, ReportsSayWhatWasSavedAndWhatWasNot) {
  struct Case {
    int saved;
    int failed;
    const char* report;
  } const cases[] = {
      {3, 0, "3 タイルをダウンロードしました。\n"},
      {3, 2, "3 タイルをダウンロードしました。\n2 タイルはダウンロードできませんでした。\n"},
      {0, 4, "タイルをダウンロードできませんでした。\n"},
      {0, 0, "タイルをダウンロードできませんでした。\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(TileDownloadReport(c.saved, c.failed), c.report) << c.saved << " " << c.failed;
  // Every tile answered 404.
  TileDownloader d(TileBox(29002, 12901, 1, 3, 16), 16);
  std::vector<std::string> saved;
  EXPECT_EQ(d.Download(saved, 0, Folder(), nullptr), 0);
  EXPECT_EQ(d.failed, 3);
  EXPECT_EQ(TileDownloadReport(0, d.failed), "タイルをダウンロードできませんでした。\n");
}

TEST_F(TileDownload, CancelDuringTheFirstBatchEndsTheDownload) {
  HttpOptions options;
  options.connectTimeoutMs = 2000;
  options.totalTimeoutMs = 20000;
  options.stallLimitMs = 10000;
  SetHttpOptions(options);
  // 25 x 10 = 250 tiles at zoom 17: three batches; the first ten tiles answer, the rest stall.
  TileDownloader d(TileBox(29000, 12900, 25, 10, 17), 17);
  ASSERT_EQ(d.count, 250);
  // Checked once as the first batch is full, then while it waits.
  ScriptedProgress progress(20);
  std::vector<std::string> saved;
  QElapsedTimer clock;
  clock.start();
  d.Download(saved, 0, Folder(), &progress);
  // Generous: the stalled requests alone would hold the batch for ten seconds.
  EXPECT_LT(clock.elapsed(), 8000) << "the cancel ends the batch in flight";
  EXPECT_TRUE(d.cancelled);
  const std::vector<std::string> asked = server_->Requests();
  EXPECT_LE(asked.size(), 100u) << "no second batch is asked";
  EXPECT_LE(saved.size(), 100u);
  for (const std::string& p : saved) EXPECT_TRUE(fs::is_regular_file(p)) << p;
  EXPECT_EQ(progress.texts_, std::vector<std::string>{"ダウンロード中  100 / 250"});
}

TEST_F(TileDownload, PhotoTilesNeedTheJpegSignature) {
  TileDownloader d(TileBox(29000, 12900, 2, 4), kZoom);
  std::vector<std::string> saved;
  EXPECT_EQ(d.Download(saved, 2, Folder(), nullptr), 4);
  for (const std::string& p : saved) {
    EXPECT_EQ(p.substr(p.size() - 4), ".jpg");
    EXPECT_NE(p.find("/seamlessphoto/15/"), std::string::npos);
  }
  EXPECT_TRUE(fs::exists(Folder() + "seamlessphoto/15/29000/12900.jpg"));
  EXPECT_FALSE(fs::exists(Folder() + "seamlessphoto/15/29000/12901.jpg")) << "PNG bytes are no photo tile";
}

TEST_F(TileDownload, RetriedTilesAreCheckedLikeFirstTries) {
  // The dropped connection is a request error: one retry, which answers an error page.
  TileDownloader d(TileBox(kDropColumn, 12901, 1, 2), kZoom);
  std::vector<std::string> saved;
  EXPECT_EQ(d.Download(saved, 0, Folder(), nullptr), 0);
  const std::vector<std::string> asked = server_->Requests();
  EXPECT_EQ(asked.size(), 4u) << "each tile asked twice";
  EXPECT_FALSE(fs::exists(Folder() + "std/15/29100/12901.png"));
}

TEST_F(TileDownload, NoConnectionIsToldOnce) {
  platform::Settings::Instance().SetString(kTileHostSection, "Gsi", "http://127.0.0.1:1");
  TileDownloader d(TileBox(29000, 12901, 3, 1), kZoom);
  std::vector<std::string> saved;
  EXPECT_EQ(d.Download(saved, 0, Folder(), nullptr), 0);
  ASSERT_EQ(ui_.shown().size(), 1u);
  EXPECT_EQ(ui_.shown()[0].text, "インターネットに接続できません。");
}
