/*
 * Runs GET requests on a worker thread and hands their answers back through the event loop of the
 * queue's thread. Get stores the callback under a ticket and passes the prepared request to the
 * worker, whose loop drives the transfers. An ended request goes through Post, as a queued call,
 * to Deliver, which finds the callback by its ticket. The callbacks stay on the queue's thread and
 * need no lock; the worker's mutex covers the stop flag and the two hand-over lists.
 * FetchWhileWaiting builds a blocking call on this with a nested event loop.
 */
#include "platform/HttpQueue.h"

#include <QEventLoop>
#include <QMetaObject>
#include <QObject>
#include <QTimer>

#include <algorithm>
#include <mutex>
#include <thread>
#include <utility>

#include "platform/HttpTransfers.h"

namespace {

// How long the transfer thread sleeps when nothing happens; a new request or a cancel
// wakes it at once.
constexpr int kIdleWaitMs = 1000;

}  // namespace

// The transfer thread: takes the requests asked and the cancels, runs the transfers and
// posts each end back to the queue.
class HttpQueue::Worker {
 public:
  explicit Worker(HttpQueue& queue) : queue_(queue), thread_([this] { Run(); }) {}

  ~Worker() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    transfers_.Wakeup();
    thread_.join();
  }

  void Submit(std::unique_ptr<platform::http::Request> request) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      asked_.push_back(std::move(request));
    }
    transfers_.Wakeup();
  }

  void Cancel(Ticket ticket) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      cancelled_.push_back(ticket);
    }
    transfers_.Wakeup();
  }

 private:
  void Run() {
    // The requests being run, by ticket; only this thread touches them.
    std::map<Ticket, std::unique_ptr<platform::http::Request>> live;
    const platform::http::Transfers::EndFn ended = [&](platform::http::Request& r) {
      // Erasing the entry destroys r, so the ticket is copied and the body moved out first.
      const Ticket ticket = r.tag;
      queue_.Post(ticket, r.status, std::move(r.body), r.timedOut);
      live.erase(ticket);
    };
    for (;;) {
      std::vector<std::unique_ptr<platform::http::Request>> asked;
      std::vector<Ticket> cancelled;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        if (stop_) break;
        asked.swap(asked_);
        cancelled.swap(cancelled_);
      }
      // Requests are added before the cancels are looked up, so one asked and cancelled within the
      // same round is found in live and removed.
      for (auto& r : asked) {
        transfers_.Add(*r);
        const Ticket ticket = r->tag;
        live.emplace(ticket, std::move(r));
      }
      for (const Ticket ticket : cancelled) {
        const auto it = live.find(ticket);
        if (it == live.end()) continue;
        transfers_.Remove(*it->second);
        live.erase(it);
      }
      transfers_.Step(ended);
      transfers_.Wait(kIdleWaitMs);
    }
    // Transfers keeps plain pointers, so the requests still held are taken out before live frees
    // them.
    for (auto& [ticket, r] : live) transfers_.Remove(*r);
  }

  HttpQueue& queue_;
  std::mutex mutex_;
  bool stop_ = false;
  std::vector<std::unique_ptr<platform::http::Request>> asked_;
  std::vector<Ticket> cancelled_;
  platform::http::Transfers transfers_;
  // Last: the thread starts once everything above exists.
  std::thread thread_;
};

HttpQueue::HttpQueue(std::size_t maxBodyBytes)
    : maxBodyBytes_(std::min(maxBodyBytes, kMaxBodyBytes)), receiver_(std::make_unique<QObject>()) {}

HttpQueue::~HttpQueue() {
  // The thread ends before the receiver, so that nothing is posted to it afterwards.
  worker_.reset();
  receiver_.reset();
}

HttpQueue::Ticket HttpQueue::Get(const std::string& url, DoneFn onDone) {
  const Ticket ticket = next_++;
  waiting_.emplace(ticket, std::move(onDone));
  platform::http::InitCurlOnce();
  auto request = std::make_unique<platform::http::Request>();
  request->tag = ticket;
  request->maxBodyBytes = maxBodyBytes_;
  if (!platform::http::Prepare(*request, url, GetHttpProxySettings(), GetHttpOptions())) {
    // Even a refusal goes through the event loop, so the caller has its ticket before onDone runs.
    Post(ticket, kDownloadFailed, {});
    return ticket;
  }
  if (!worker_) worker_ = std::make_unique<Worker>(*this);
  worker_->Submit(std::move(request));
  return ticket;
}

void HttpQueue::Cancel(Ticket ticket) {
  // Dropping the callback is what silences the request: an answer already queued then finds no
  // entry in Deliver. The worker is told only to end the transfer.
  if (waiting_.erase(ticket) == 0) return;
  if (worker_) worker_->Cancel(ticket);
}

void HttpQueue::Post(Ticket ticket, DownloadStatus status, std::vector<std::uint8_t> body, bool timedOut) {
  QMetaObject::invokeMethod(
      receiver_.get(),
      [this, ticket, status, timedOut, body = std::move(body)]() mutable { Deliver(ticket, status, body, timedOut); },
      Qt::QueuedConnection);
}

void HttpQueue::Deliver(Ticket ticket, DownloadStatus status, std::vector<std::uint8_t>& body, bool timedOut) {
  const auto it = waiting_.find(ticket);
  // Cancelled after the transfer had ended.
  if (it == waiting_.end()) return;
  // The entry goes before the call, so the callback may ask or cancel freely and Pending() no
  // longer counts this request: with three URLs, FetchWhileWaiting sees 0 inside the third answer
  // and quits its loop.
  DoneFn done = std::move(it->second);
  waiting_.erase(it);
  platform::http::SetLastTimedOut(timedOut);
  if (done) done(status, body);
}

bool FetchWhileWaiting(const std::vector<std::string>& urls, std::size_t maxBodyBytes, const FetchDoneFn& onDone,
                       const std::function<bool()>& keepWaiting) {
  HttpQueue queue(maxBodyBytes);
  QEventLoop loop;
  bool stopped = false;
  auto ask = [&] {
    if (!stopped && keepWaiting && !keepWaiting()) stopped = true;
    if (stopped || queue.Pending() == 0) loop.quit();
  };
  for (std::size_t i = 0; i < urls.size(); ++i) {
    queue.Get(urls[i], [&, i](DownloadStatus status, std::vector<std::uint8_t>& body) {
      if (stopped) return;
      if (onDone) onDone(i, status, body);
      body.clear();
      body.shrink_to_fit();
      ask();
    });
  }
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, &loop, ask);
  poll.start(kHttpPollMs);
  // quit() does nothing to a loop not yet running, so the state is tested once before exec(): an
  // empty list returns true without waiting, unless keepWaiting already answers false.
  ask();
  if (!stopped && queue.Pending() > 0) loop.exec();
  // The queue's end ends the requests still out.
  return !stopped && queue.Pending() == 0;
}
