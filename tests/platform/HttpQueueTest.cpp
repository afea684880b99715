// The download queue beside the event loop, against the loopback servers of the HTTP tests
// (tests/support/HttpTestServer.py): asking returns at once, every answer comes through the
// event loop exactly once, a server that answers and then stalls holds up nothing, and
// cancelled requests are never told and give their connections back.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/HttpClient.h"
#include "platform/HttpQueue.h"
#include "tests/support/LoopbackHttpServer.h"

namespace {

using testsupport::LoopbackHttpServer;

struct Answer {
  int calls = 0;
  DownloadStatus status = -1;
  std::string body;
  qint64 atMs = -1;
};

class HttpQueueTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { server_ = std::make_unique<LoopbackHttpServer>(); }
  static void TearDownTestSuite() { server_.reset(); }

  void SetUp() override {
    ASSERT_TRUE(server_->Ok()) << server_->Error();
    server_->UseForRequests(1500);
    clock_.start();
  }
  void TearDown() override {
    SetHttpOptions({});
    ResetHttpNotices();
  }

  static std::string Plain(const std::string& path) { return LoopbackHttpServer::Url(server_->PlainPort(), path); }

  // Asks url of queue, recording its answer under name.
  void Ask(HttpQueue& queue, const std::string& name, const std::string& url) {
    tickets_[name] = queue.Get(url, [this, name](DownloadStatus status, std::vector<std::uint8_t>& body) {
      Answer& a = answers_[name];
      ++a.calls;
      a.status = status;
      a.body.assign(body.begin(), body.end());
      a.atMs = clock_.elapsed();
    });
  }
  // Runs the event loop until queue has nothing pending or ms have passed.
  void RunUntilDone(const HttpQueue& queue, int ms) {
    QElapsedTimer t;
    t.start();
    while (queue.Pending() > 0 && t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }

  static std::unique_ptr<LoopbackHttpServer> server_;
  QElapsedTimer clock_;
  std::map<std::string, HttpQueue::Ticket> tickets_;
  std::map<std::string, Answer> answers_;
};

std::unique_ptr<LoopbackHttpServer> HttpQueueTest::server_;

TEST_F(HttpQueueTest, EveryRequestIsAnsweredOnceThroughTheEventLoop) {
  struct Case {
    const char* name;
    std::string url;
    DownloadStatus status;
    const char* body;
    const char* note;
  } const cases[] = {
      {"ok", Plain("/ok"), kDownloadReceived, "hello", "200 with a body"},
      {"missing", Plain("/missing"), kDownloadFailed, "", "404"},
      {"refused", LoopbackHttpServer::Url(server_->RefusedPort(), "/ok"), kDownloadNoConnection, "",
       "nothing listens"},
      {"stall", Plain("/stall"), kDownloadRequestError, "", "connected, no answer within the limit"},
      {"trickle", Plain("/trickle"), kDownloadRequestError, "",
       "headers and a few bytes, then nothing: the server was reached, so no outage"},
      {"secure", LoopbackHttpServer::Url(server_->SecurePort(), "/ok", true), kDownloadReceived, "hello",
       "certificate of the test CA"},
      {"ftp", "ftp://127.0.0.1/ok", kDownloadFailed, "", "refused without sending"},
  };
  // A limit that a TLS handshake with the test server meets even on a machine busy with
  // other tests; the stalled requests wait it out.
  constexpr int kLimitMs = 4000;
  server_->UseForRequests(kLimitMs);
  HttpQueue queue;
  QElapsedTimer asking;
  asking.start();
  for (const Case& c : cases) Ask(queue, c.name, c.url);
  EXPECT_LT(asking.elapsed(), 500) << "asking never waits on the network";
  EXPECT_EQ(queue.Pending(), std::size(cases));
  EXPECT_TRUE(answers_.empty()) << "not even a refused URL is told inside Get";
  RunUntilDone(queue, 3 * kLimitMs);
  for (const Case& c : cases) {
    const Answer& a = answers_[c.name];
    EXPECT_EQ(a.calls, 1) << c.note;
    EXPECT_EQ(a.status, c.status) << c.note;
    EXPECT_EQ(a.body, c.body) << c.note;
  }
  // The time limit ends the stalled requests; the others do not wait for them.
  EXPECT_LT(answers_["ok"].atMs, answers_["stall"].atMs);
  EXPECT_GE(answers_["trickle"].atMs, kLimitMs - 100);
}

// While a request waits on a server, the event loop runs free: a timer keeps its pace and a
// posted call is made at once, before the answer comes.
TEST_F(HttpQueueTest, TheEventLoopRunsWhileARequestWaits) {
  HttpQueue queue;
  Ask(queue, "trickle", Plain("/trickle"));
  std::vector<qint64> ticks;
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, [&] { ticks.push_back(clock_.elapsed()); });
  timer.start(50);
  qint64 posted = -1;
  const qint64 postedAt = clock_.elapsed();
  QMetaObject::invokeMethod(&timer, [&] { posted = clock_.elapsed(); }, Qt::QueuedConnection);
  RunUntilDone(queue, 5000);
  ASSERT_EQ(answers_["trickle"].calls, 1);
  ASSERT_GE(posted, 0);
  EXPECT_LT(posted - postedAt, 200) << "the posted call did not wait for the network";
  ASSERT_GE(ticks.size(), 10u);
  for (std::size_t i = 1; i < ticks.size(); ++i) {
    EXPECT_LT(ticks[i] - ticks[i - 1], 400) << "tick " << i << ": the loop was held up";
  }
}

// Cancelled requests are never told, and they free their host's connections at once: six
// stalled requests fill the host's connections; cancelled, the next request of that host is
// answered long before their time limit.
TEST_F(HttpQueueTest, CancelledRequestsAreNeverToldAndFreeTheirConnections) {
  HttpQueue queue;
  for (long i = 0; i < kMaxHostConnections; ++i) Ask(queue, "stall" + std::to_string(i), Plain("/stall"));
  // Let the stalled requests take the connections.
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < 300) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  // A refused URL's answer is already posted when Get returns; cancelled before the event
  // loop runs, it is not told either.
  Ask(queue, "refusedUrl", "ftp://127.0.0.1/x");
  for (long i = 0; i < kMaxHostConnections; ++i) queue.Cancel(tickets_["stall" + std::to_string(i)]);
  queue.Cancel(tickets_["refusedUrl"]);
  queue.Cancel(987654);  // unknown: ignored
  EXPECT_EQ(queue.Pending(), 0u);
  const qint64 askedAt = clock_.elapsed();
  Ask(queue, "ok", Plain("/ok"));
  RunUntilDone(queue, 5000);
  EXPECT_EQ(answers_["ok"].status, kDownloadReceived);
  EXPECT_LT(answers_["ok"].atMs - askedAt, 1000) << "the cancelled requests gave their connections back";
  // Past the stalled requests' time limit, none of them was told.
  t.restart();
  while (t.elapsed() < 1600) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  EXPECT_EQ(answers_.size(), 1u);
  // A queue going away with requests in flight tells nothing and does not wait for them.
  {
    HttpQueue going;
    Ask(going, "gone", Plain("/stall"));
    t.restart();
  }
  EXPECT_LT(t.elapsed(), 1000);
  QCoreApplication::processEvents();
  EXPECT_EQ(answers_.count("gone"), 0u);
}

}  // namespace
