// HttpQueue: GET requests that run beside the application's event loop, so that no key,
// click or paint ever waits on the network. The requests run on a thread of the queue's
// own (made at the first request); each answer is handed back on the thread that made the
// queue, from its event loop, as a queued call. The rules of the HTTP layer hold as for
// DownloadUrls (HttpClient.h): the settings' proxy, time limits counted from each request's
// start, at most kMaxHostConnections requests to one host at a time (the others wait their
// turn in the order asked), certificate checks, no redirect from https to http.
//
// Nothing is shown for a network failure: callers report "no connection" through
// ReportNoConnection (once per outage). Asking, cancelling and the answers all happen on
// the queue's thread; only the transfers themselves run elsewhere.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/HttpClient.h"

class QObject;

// Fetches urls beside the event loop (through an HttpQueue of its own) and waits for their
// answers while the application's events run, the user's input included, so that a progress
// window stays live: it paints and its cancel is taken at once. The caller disables what must
// not be used meanwhile (a progress window disables its owner). onDone is told of each answer
// as it lands, with the URL's index, in the order they land; DownloadTimedOut tells within it
// whether the request ended by a time limit. keepWaiting is asked after every answer and at
// least every kHttpPollMs; when it answers false, the requests still out end and are never
// told, and the function returns false at once. True when every answer was told.
using FetchDoneFn = std::function<void(std::size_t index, DownloadStatus status, std::vector<std::uint8_t>& body)>;
bool FetchWhileWaiting(const std::vector<std::string>& urls, std::size_t maxBodyBytes, const FetchDoneFn& onDone,
                       const std::function<bool()>& keepWaiting);

class HttpQueue {
 public:
  using Ticket = std::uint64_t;
  // The end of one request: its status and its body (empty unless received; the callee may
  // move it out).
  using DoneFn = std::function<void(DownloadStatus status, std::vector<std::uint8_t>& body)>;

  // A body that grows beyond maxBodyBytes (at most kMaxBodyBytes) ends its request as a
  // request error.
  explicit HttpQueue(std::size_t maxBodyBytes = kMaxBodyBytes);
  // Ends every request; no answer is told any more.
  ~HttpQueue();
  HttpQueue(const HttpQueue&) = delete;
  HttpQueue& operator=(const HttpQueue&) = delete;

  // Starts a GET of url and returns at once. onDone is called exactly once, later, from
  // the event loop (a URL refused without sending, status kDownloadFailed, too), unless the
  // request is cancelled first.
  Ticket Get(const std::string& url, DoneFn onDone);
  // The request ends, sent or not, and its onDone is never called. Unknown or finished
  // tickets are ignored.
  void Cancel(Ticket ticket);
  // Requests whose answer is still to come.
  std::size_t Pending() const { return waiting_.size(); }

 private:
  class Worker;
  // Hands an answer to the event loop of the queue's thread.
  void Post(Ticket ticket, DownloadStatus status, std::vector<std::uint8_t> body, bool timedOut = false);
  void Deliver(Ticket ticket, DownloadStatus status, std::vector<std::uint8_t>& body, bool timedOut);

  std::size_t maxBodyBytes_;
  Ticket next_ = 1;
  std::map<Ticket, DoneFn> waiting_;
  // The answers are queued calls to this object, which lives on the queue's thread; its
  // end drops the calls not yet made.
  std::unique_ptr<QObject> receiver_;
  std::unique_ptr<Worker> worker_;
};
