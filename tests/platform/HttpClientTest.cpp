// The HTTP client against loopback servers the test starts (tests/support/HttpTestServer.py):
// result codes, chunked bodies, TLS verification, time limits, proxies, Basic credentials,
// and the application's events kept moving while a batch waits.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "platform/HttpClient.h"
#include "platform/UiServices.h"
#include "tests/support/LoopbackHttpServer.h"

namespace {

using testsupport::LoopbackHttpServer;

std::string Text(const std::vector<std::uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

int Count(const std::vector<std::string>& texts, const std::string& text) {
  int n = 0;
  for (const std::string& t : texts) n += t == text;
  return n;
}

class HttpClient : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { server_ = std::make_unique<LoopbackHttpServer>(); }
  static void TearDownTestSuite() { server_.reset(); }

  void SetUp() override {
    ASSERT_TRUE(server_->Ok()) << server_->Error();
    server_->UseForRequests(1000);  // the stalled request must end quickly
  }
  void TearDown() override {
    SetHttpOptions({});
    SetHttpProxySettings({});
    ResetHttpNotices();
  }

  static std::string Plain(const std::string& path) { return LoopbackHttpServer::Url(server_->PlainPort(), path); }

  static std::unique_ptr<LoopbackHttpServer> server_;
};

std::unique_ptr<LoopbackHttpServer> HttpClient::server_;

TEST_F(HttpClient, BatchGivesEachUrlItsStatus) {
  // The statuses a caller tells apart: received, a non-200 answer, refused, a time limit
  // after connecting, and certificates the test CA did not sign or that name another host.
  struct Case {
    std::string url;
    DownloadStatus status;
    std::string body;
    const char* note;
  } const cases[] = {
      {Plain("/ok"), kDownloadReceived, "hello", "200 with a body"},
      {Plain("/missing"), kDownloadFailed, "", "404: status 0, no body"},
      {LoopbackHttpServer::Url(server_->RefusedPort(), "/ok"), kDownloadNoConnection, "",
       "nothing listens: cannot connect"},
      {Plain("/stall"), kDownloadRequestError, "", "connected, then no answer within the limit"},
      {LoopbackHttpServer::Url(server_->SecurePort(), "/ok", true), kDownloadReceived, "hello",
       "certificate of the test CA"},
      {LoopbackHttpServer::Url(server_->SelfSignedPort(), "/ok", true), kDownloadRequestError, "",
       "self-signed certificate refused"},
      {"https://localhost:" + std::to_string(server_->SecurePort()) + "/ok", kDownloadRequestError, "",
       "certificate for 127.0.0.1 only: host name refused"},
      {"ftp://127.0.0.1/ok", kDownloadFailed, "", "only http and https"},
      {Plain("/ok?") + std::string(200, 'a'), kDownloadFailed, "", "URL of 200 units or more"},
  };
  std::vector<std::string> urls;
  for (const Case& c : cases) urls.push_back(c.url);
  std::vector<std::vector<std::uint8_t>> data;
  std::vector<int> lengths;
  std::vector<DownloadStatus> statuses;
  const auto start = std::chrono::steady_clock::now();
  DownloadUrls(urls, data, lengths, statuses);
  const auto elapsed = std::chrono::steady_clock::now() - start;
  ASSERT_EQ(statuses.size(), std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(statuses[i], cases[i].status) << cases[i].note;
    EXPECT_EQ(Text(data[i]), cases[i].body) << cases[i].note;
    EXPECT_EQ(lengths[i], static_cast<int>(cases[i].body.size())) << cases[i].note;
  }
  // All at once: the batch takes about one time limit, not one per request.
  EXPECT_LT(elapsed, std::chrono::seconds(4));
}

// Requests that wait for a connection to their host are not yet running: their time limit
// starts when they do. Four rounds of six half-second answers take two seconds, twice the
// time limit of one request.
TEST_F(HttpClient, QueuedRequestsStartTheirClockWhenTheyStart) {
  const std::vector<std::string> urls(4 * kMaxHostConnections, Plain("/pause"));
  std::vector<std::vector<std::uint8_t>> data;
  std::vector<int> lengths;
  std::vector<DownloadStatus> statuses;
  const auto start = std::chrono::steady_clock::now();
  DownloadUrls(urls, data, lengths, statuses);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1900))
      << "no more than six at a time";
  ASSERT_EQ(statuses.size(), urls.size());
  for (std::size_t i = 0; i < urls.size(); ++i) {
    EXPECT_EQ(statuses[i], kDownloadReceived) << i;
    EXPECT_EQ(Text(data[i]), "late") << i;
  }
}

// Redirects are followed between http and https, except from https to plain http, which
// would hand a request meant to be private to the clear.
TEST_F(HttpClient, HttpsNeverFollowsARedirectToHttp) {
  const std::string plainOk = Plain("/ok");
  const std::string secureOk = LoopbackHttpServer::Url(server_->SecurePort(), "/ok", true);
  struct Case {
    std::string url;
    DownloadStatus status;
    const char* note;
  } const cases[] = {
      {Plain("/redirect?" + plainOk), kDownloadReceived, "http to http"},
      {Plain("/redirect?" + secureOk), kDownloadReceived, "http to https"},
      {LoopbackHttpServer::Url(server_->SecurePort(), "/redirect?" + secureOk, true), kDownloadReceived,
       "https to https"},
      {LoopbackHttpServer::Url(server_->SecurePort(), "/redirect?" + plainOk, true), kDownloadRequestError,
       "https to http: refused"},
  };
  for (const Case& c : cases) {
    std::vector<std::uint8_t> body;
    EXPECT_EQ(DownloadUrl(c.url, body), c.status == kDownloadReceived) << c.note;
    EXPECT_EQ(LastDownloadStatus(), c.status) << c.note;
    EXPECT_EQ(Text(body), c.status == kDownloadReceived ? "hello" : "") << c.note;
  }
}

// A batch may cap its bodies below kMaxBodyBytes (tiles are capped at 16 MiB); a body of the
// cap arrives, one byte more ends the request.
TEST_F(HttpClient, BodiesBeyondTheBatchCapEndTheirRequest) {
  constexpr std::size_t kCap = std::size_t{16} << 20;
  // Time enough for sixteen megabytes on a loaded machine.
  HttpOptions options = GetHttpOptions();
  options.totalTimeoutMs = 20000;
  SetHttpOptions(options);
  const std::vector<std::string> urls = {Plain("/size?" + std::to_string(kCap)), Plain("/size?" + std::to_string(kCap + 1)),
                                         Plain("/size?10")};
  std::vector<std::vector<std::uint8_t>> data;
  std::vector<int> lengths;
  std::vector<DownloadStatus> statuses;
  std::vector<std::size_t> sizes(urls.size());
  DownloadUrls(urls, data, lengths, statuses,
               [&](std::size_t i, DownloadStatus, std::vector<std::uint8_t>& body) { sizes[i] = body.size(); }, kCap);
  EXPECT_EQ(statuses, (std::vector<DownloadStatus>{kDownloadReceived, kDownloadRequestError, kDownloadReceived}));
  EXPECT_EQ(sizes, (std::vector<std::size_t>{kCap, 0, 10}));
}

// A batch holds at most its cap at a time when its caller lets each body go: large answers
// reach the caller one by one, the others waiting for room. A caller that keeps them all
// still gets every one.
TEST_F(HttpClient, BatchHoldsItsCapAtATime) {
  constexpr std::size_t kBody = 600000;
  constexpr std::size_t kBatchCap = 1000000;
  HttpOptions options = GetHttpOptions();
  options.totalTimeoutMs = 20000;
  SetHttpOptions(options);
  const std::vector<std::string> urls(5, Plain("/size?" + std::to_string(kBody)));
  struct Case {
    bool freed;
    const char* note;
  } const cases[] = {{true, "each body let go as it is told"}, {false, "every body kept by the caller"}};
  for (const Case& c : cases) {
    std::vector<std::vector<std::uint8_t>> data;
    std::vector<int> lengths;
    std::vector<DownloadStatus> statuses;
    std::vector<std::size_t> sizes;
    std::vector<std::uint8_t> kept;
    DownloadUrls(urls, data, lengths, statuses,
                 [&](std::size_t, DownloadStatus status, std::vector<std::uint8_t>& body) {
                   sizes.push_back(status == kDownloadReceived ? body.size() : 0);
                   if (!c.freed) return;
                   kept = std::move(body);
                   kept.clear();
                   kept.shrink_to_fit();
                 },
                 kMaxBodyBytes, kBatchCap);
    EXPECT_EQ(sizes, std::vector<std::size_t>(urls.size(), kBody)) << c.note;
    EXPECT_EQ(statuses, std::vector<DownloadStatus>(urls.size(), kDownloadReceived)) << c.note;
    if (c.freed) {
      EXPECT_LE(LastBatchPeakBytes(), kBatchCap) << c.note;
    } else {
      EXPECT_EQ(lengths, std::vector<int>(urls.size(), static_cast<int>(kBody))) << c.note;
    }
  }
}

// A server that sends its headers and then stalls is let go after the stall limit, long
// before the total limit, as a request error that says it timed out.
TEST_F(HttpClient, StallAfterTheHeadersEndsByTheStallLimit) {
  HttpOptions options = GetHttpOptions();
  options.totalTimeoutMs = 25000;
  options.stallLimitMs = 1000;
  SetHttpOptions(options);
  std::vector<std::uint8_t> body;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(DownloadUrl(Plain("/trickle"), body));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10)) << "well before the total limit";
  EXPECT_EQ(LastDownloadStatus(), kDownloadRequestError);
  EXPECT_TRUE(DownloadTimedOut());
  EXPECT_TRUE(DownloadUrl(Plain("/ok"), body));
  EXPECT_FALSE(DownloadTimedOut());
}

TEST_F(HttpClient, ChunkedBodyArrivesExactly) {
  std::vector<std::uint8_t> body;
  ASSERT_TRUE(DownloadUrl(Plain("/big"), body));
  ASSERT_EQ(body.size(), 450000u);
  for (std::size_t i = 0; i < body.size(); ++i) {
    if (body[i] != (i * 7) % 251) FAIL() << "byte " << i;
  }
  EXPECT_EQ(LastDownloadStatus(), kDownloadReceived);
}

TEST_F(HttpClient, EmptyListTouchesNothing) {
  std::vector<std::vector<std::uint8_t>> data(2);
  std::vector<int> lengths = {7, 7};
  std::vector<DownloadStatus> statuses = {9, 9};
  DownloadUrls({}, data, lengths, statuses);
  EXPECT_EQ(lengths, (std::vector<int>{7, 7}));
  EXPECT_EQ(statuses, (std::vector<DownloadStatus>{9, 9}));
}

TEST_F(HttpClient, ProxyOfTheSettingsCarriesEveryRequest) {
  // The host does not exist: only the proxy can answer. The settings' proxy serves the
  // single download as well as the batch.
  SetHttpProxySettings({true, "127.0.0.1", std::to_string(server_->PlainPort()), "", ""});
  const std::string url = "http://tiles.example.invalid/a/1/2/3.txt";
  std::vector<std::uint8_t> body;
  ASSERT_TRUE(DownloadUrl(url, body));
  EXPECT_EQ(Text(body), "proxied GET " + url + " HTTP/1.1");
  std::vector<std::vector<std::uint8_t>> data;
  std::vector<int> lengths;
  std::vector<DownloadStatus> statuses;
  DownloadUrls({url, url}, data, lengths, statuses);
  EXPECT_EQ(statuses, (std::vector<DownloadStatus>{kDownloadReceived, kDownloadReceived}));
  // The secure address is empty: https goes direct, and the made-up host is not found.
  EXPECT_FALSE(DownloadUrl("https://tiles.example.invalid/x", body));
  EXPECT_EQ(LastDownloadStatus(), kDownloadNoConnection);
  // Switched off, the same URL goes direct and is not found.
  SetHttpProxySettings({false, "127.0.0.1", std::to_string(server_->PlainPort()), "", ""});
  EXPECT_FALSE(DownloadUrl(url, body));
}

TEST_F(HttpClient, BasicCredentialsAndOneWarningPerHost) {
  platform::ScopedRecordingUi ui;
  const std::string port = std::to_string(server_->PlainPort());
  std::vector<std::uint8_t> body;
  ASSERT_TRUE(DownloadUrl("http://user:pw@127.0.0.1:" + port + "/auth", body));
  EXPECT_EQ(Text(body), "Basic dXNlcjpwdw==");  // base64 of "user:pw"
  ASSERT_TRUE(DownloadUrl("http://user:pw@127.0.0.1:" + port + "/auth", body));
  ASSERT_TRUE(DownloadUrl("http://127.0.0.1:" + port + "/auth", body));
  EXPECT_EQ(Text(body), "none");
  // Over TLS the credentials are protected: no warning for that host.
  ASSERT_TRUE(DownloadUrl("https://user:pw@127.0.0.1:" + std::to_string(server_->SecurePort()) + "/auth", body));
  EXPECT_EQ(Text(body), "Basic dXNlcjpwdw==");
  const std::vector<std::string> shown = ui.Texts();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0], "127.0.0.1 へはユーザー名とパスワードが暗号化されずに送られます。");
}

TEST_F(HttpClient, NoConnectionMessageOncePerOutage) {
  platform::ScopedRecordingUi ui;
  ReportNoConnection();
  ReportNoConnection();
  EXPECT_EQ(Count(ui.Texts(), kNoConnectionMessage), 1);
  // A refused connection does not end the outage; an answer of the network does, even a 404.
  std::vector<std::uint8_t> body;
  DownloadUrl(LoopbackHttpServer::Url(server_->RefusedPort(), "/ok"), body);
  ReportNoConnection();
  EXPECT_EQ(Count(ui.Texts(), kNoConnectionMessage), 1);
  DownloadUrl(Plain("/missing"), body);
  ReportNoConnection();
  EXPECT_EQ(Count(ui.Texts(), kNoConnectionMessage), 2);
}

// A window that counts its paints.
class PaintCounter : public QWidget {
 public:
  int paints = 0;

 protected:
  void paintEvent(QPaintEvent*) override { ++paints; }
};

TEST_F(HttpClient, WindowKeepsPaintingWhileWaiting) {
  // While a request that takes half a second runs, a timer of the application fires and
  // the window it asks to repaint is painted.
  PaintCounter window;
  window.resize(64, 48);
  window.show();
  QCoreApplication::processEvents();
  const int before = window.paints;
  bool fired = false;
  QTimer::singleShot(20, [&] {
    fired = true;
    window.update();
  });
  std::vector<std::uint8_t> body;
  ASSERT_TRUE(DownloadUrl(Plain("/pause"), body));
  EXPECT_EQ(Text(body), "late");
  EXPECT_TRUE(fired);
  EXPECT_GT(window.paints, before);
}

}  // namespace
