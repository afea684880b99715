// The pieces under the HTTP layer's two faces, the waiting batch (HttpClient.h) and the
// queue beside the event loop (HttpQueue.h): one GET on a libcurl easy handle, and the
// scheduler that hands requests to libcurl, at most kMaxHostConnections to one host at a
// time. Internal to platform/; defined in HttpClient.cpp.
#pragma once

#include <curl/curl.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/HttpClient.h"

namespace platform::http {

// The bytes a batch holds at a time (kMaxBatchBytes).
struct Budget {
  std::size_t cap = kMaxBatchBytes;
  std::size_t held = 0;
  std::size_t peak = 0;
  // What the batch's bodies will hold: a body being received counts with the length its
  // headers announced, so that a second body does not start where the first cannot end.
  std::size_t claimed = 0;
};

// One GET. Its easy handle is made by Prepare on the thread that asks (which may show the
// clear-credentials warning) and is used afterwards by one thread at a time.
struct Request {
  Request() = default;
  ~Request();
  Request(const Request&) = delete;
  Request& operator=(const Request&) = delete;

  CURL* easy = nullptr;
  std::string host;  // the URL's host: requests to one host share its connections
  std::uint64_t tag = 0;  // the owner's name for the request
  std::size_t maxBodyBytes = kMaxBodyBytes;
  std::vector<std::uint8_t> body;
  bool tooLarge = false;
  bool noMemory = false;
  bool timedOut = false;
  DownloadStatus status = kDownloadFailed;
  // The batch's bytes held, when the request belongs to a batch that caps them.
  Budget* budget = nullptr;
  bool started = false;
  bool paused = false;
  bool ended = false;
  // Let past the batch's cap: nothing else could move.
  bool overBudget = false;
  // This body's share of the budget's claim: its announced length once it has started,
  // or what it holds when no length was announced.
  std::size_t claim = 0;
};


void InitCurlOnce();
// What DownloadTimedOut answers on this thread until the next request is told.
void SetLastTimedOut(bool timedOut);
// Sets up r for url with the proxy and options given; false when the URL is refused or no
// handle can be made (r then has no handle and its status stays kDownloadFailed).
bool Prepare(Request& r, const std::string& url, const HttpProxySettings& proxy, const HttpOptions& options);

// Requests handed to libcurl in the order added, at most kMaxHostConnections to one host at
// a time: servers throttle or refuse a client that opens many connections at once. The
// others wait here unsent, so a request's time limits count from when it starts. The
// requests stay their owners'; one thread drives the scheduler, any thread may wake it.
class Transfers {
 public:
  // Told of each request as it ends, its status set; the request is no longer held.
  using EndFn = std::function<void(Request& r)>;

  Transfers();
  ~Transfers();
  Transfers(const Transfers&) = delete;
  Transfers& operator=(const Transfers&) = delete;

  void Add(Request& r);
  // Takes r out, waiting or running, without telling its end.
  void Remove(Request& r);
  // Starts the waiting requests the cap allows, lets libcurl work once and tells end of
  // every request that ended.
  void Step(const EndFn& end);
  // Waits up to ms for network activity or a Wakeup.
  void Wait(int ms);
  void Wakeup();
  bool Idle() const { return waiting_.empty() && running_.empty(); }

 private:
  void StartWaiting(const EndFn& end);

  CURLM* multi_ = nullptr;
  std::deque<Request*> waiting_;
  std::set<Request*> running_;
  std::map<std::string, long> runningPerHost_;
};

}  // namespace platform::http
