#include "platform/HttpClient.h"

#include <curl/curl.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <new>
#include <set>

#include "platform/HttpTransfers.h"
#include "platform/UiServices.h"

namespace {

constexpr const char* kUserAgent = "vandrelok";
constexpr const char* kAllowedProtocols = "http,https";
// A request made over https stays on https: a redirect must not hand it to plain http.
constexpr const char* kSecureProtocols = "https";
constexpr long kMaxRedirects = 10;
constexpr long kHttpOk = 200;
// The receive buffer a typical tile fits in without growing.
constexpr std::size_t kInitialBodyBytes = 200000;

struct State {
  std::mutex mutex;
  HttpProxySettings proxy;
  HttpOptions options;
  bool automaticProxy = false;
  // The outage: the hosts that found no connection and have not answered since, and
  // whether its message was shown.
  std::set<std::string> unreachableHosts;
  bool outageShown = false;
  std::set<std::string> warnedHosts;
};

State& Shared() {
  static State state;
  return state;
}

thread_local DownloadStatus lastStatus = kDownloadFailed;
thread_local bool lastTimedOut = false;
thread_local std::size_t lastBatchPeak = 0;

std::size_t Utf16Units(const std::string& text) {
  std::size_t units = 0;
  for (unsigned char c : text) {
    if ((c & 0xC0) == 0x80) continue;  // continuation byte
    units += c >= 0xF0 ? 2 : 1;        // four-byte sequences need a surrogate pair
  }
  return units;
}

// Scheme, host and whether a user name is given, by libcurl's own URL parser.
struct UrlParts {
  bool ok = false;
  std::string scheme;
  std::string host;
  bool hasUser = false;
};

UrlParts ParseUrl(const std::string& url) {
  UrlParts parts;
  CURLU* u = curl_url();
  if (u == nullptr) return parts;
  if (curl_url_set(u, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK) {
    auto get = [u](CURLUPart part, std::string& out) {
      char* text = nullptr;
      if (curl_url_get(u, part, &text, 0) != CURLUE_OK) return false;
      out = text;
      curl_free(text);
      return true;
    };
    std::string user;
    parts.ok = get(CURLUPART_SCHEME, parts.scheme) && get(CURLUPART_HOST, parts.host);
    parts.hasUser = get(CURLUPART_USER, user) && !user.empty();
  }
  curl_url_cleanup(u);
  return parts;
}

std::string ProxyUrl(const std::string& address, const std::string& port) {
  if (address.empty()) return {};
  std::string url = address.find("://") == std::string::npos ? "http://" + address : address;
  if (!port.empty()) url += ":" + port;
  return url;
}

void WarnClearCredentialsOnce(const std::string& host) {
  State& s = Shared();
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    if (!s.warnedHosts.insert(host).second) return;
  }
  char text[512];
  std::snprintf(text, sizeof text, kClearCredentialsWarning, host.c_str());
  platform::Ui().Warning(text, false);
}

// An outage lasts while a host that found no connection has not answered again: another
// host that answers meanwhile (a second tile map) does not end it, so its message is not
// shown again for every view that asks both.
void NoteHostAnswered(const std::string& host) {
  State& s = Shared();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.unreachableHosts.erase(host);
  if (s.unreachableHosts.empty()) s.outageShown = false;
}

void NoteHostUnreachable(const std::string& host) {
  State& s = Shared();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.unreachableHosts.insert(host);
}

std::size_t Receive(char* data, std::size_t size, std::size_t count, void* user) {
  auto* r = static_cast<platform::http::Request*>(user);
  const std::size_t n = size * count;
  if (r->body.size() > r->maxBodyBytes || n > r->maxBodyBytes - r->body.size()) {
    r->tooLarge = true;
    return 0;  // ends the transfer
  }
  platform::http::Budget* budget = r->budget;
  std::size_t claim = r->body.size() + n;
  if (budget != nullptr) {
    curl_off_t announced = -1;
    if (curl_easy_getinfo(r->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced) == CURLE_OK && announced > 0) {
      claim = std::max(claim, static_cast<std::size_t>(std::min<curl_off_t>(
                                  announced, static_cast<curl_off_t>(r->maxBodyBytes))));
    }
    // Over the batch's cap the transfer waits, unless nothing else claims any of it.
    const std::size_t others = budget->claimed - r->claim;
    if (!r->overBudget && others > 0 && others + claim > budget->cap) {
      r->paused = true;
      return CURL_WRITEFUNC_PAUSE;
    }
  }
  try {
    r->body.insert(r->body.end(), data, data + n);
  } catch (const std::bad_alloc&) {
    r->noMemory = true;
    return 0;
  }
  if (budget != nullptr) {
    budget->held += n;
    budget->peak = std::max(budget->peak, budget->held);
    budget->claimed += claim - r->claim;
    r->claim = claim;
  }
  return n;
}

DownloadStatus StatusOf(platform::http::Request& r, CURLcode code) {
  long http = 0;
  curl_easy_getinfo(r.easy, CURLINFO_RESPONSE_CODE, &http);
  if (http > 0) NoteHostAnswered(r.host);
  DownloadStatus status = kDownloadRequestError;
  if (code == CURLE_OK) {
    status = http == kHttpOk ? kDownloadReceived : kDownloadFailed;
  } else if (code == CURLE_COULDNT_RESOLVE_HOST || code == CURLE_COULDNT_RESOLVE_PROXY ||
             code == CURLE_COULDNT_CONNECT) {
    status = kDownloadNoConnection;
  } else if (code == CURLE_OPERATION_TIMEDOUT && http == 0) {
    // A time limit reached before any connection counts as no connection. A server that
    // answered and then stalled was reached: that is a failed request, not an outage.
    curl_off_t connected = 0;
    curl_easy_getinfo(r.easy, CURLINFO_CONNECT_TIME_T, &connected);
    if (connected == 0) status = kDownloadNoConnection;
  }
  if (r.tooLarge || r.noMemory) status = kDownloadRequestError;
  r.timedOut = code == CURLE_OPERATION_TIMEDOUT;
  if (status == kDownloadNoConnection) NoteHostUnreachable(r.host);
  return status;
}

// Keeps the application's events moving while a batch waits: paints and timers, not the
// user's input, and only on the thread that runs the application.
void PumpEvents() {
  QCoreApplication* app = QCoreApplication::instance();
  if (app == nullptr || QThread::currentThread() != app->thread()) return;
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// After the caller let bodies go: the bytes held counted again, and the transfers paused
// for the cap resumed while it allows. When every started request waits for the cap and the
// caller keeps what it was given, the first waiting one goes on beyond it.
void Rebudget(std::vector<platform::http::Request>& batch, platform::http::Budget& budget) {
  budget.held = 0;
  budget.claimed = 0;
  for (platform::http::Request& r : batch) {
    budget.held += r.body.size();
    // An ended body claims only what the caller still holds of it.
    if (r.ended) r.claim = r.body.size();
    budget.claimed += r.claim;
  }
  bool moving = false;
  platform::http::Request* firstPaused = nullptr;
  for (platform::http::Request& r : batch) {
    if (!r.started || r.ended) continue;
    if (!r.paused) {
      moving = true;
      continue;
    }
    if (firstPaused == nullptr) firstPaused = &r;
    if (budget.held >= budget.cap && budget.held > r.body.size()) continue;
    r.paused = false;
    curl_easy_pause(r.easy, CURLPAUSE_CONT);  // may pause it again at once
    moving = moving || !r.paused;
  }
  if (!moving && firstPaused != nullptr && firstPaused->paused) {
    firstPaused->overBudget = true;
    firstPaused->paused = false;
    curl_easy_pause(firstPaused->easy, CURLPAUSE_CONT);
  }
}

// Runs every prepared request of batch to its end, telling onDone of each as it ends.
void RunBatch(std::vector<platform::http::Request>& batch, const DownloadDoneFn& onDone, std::size_t maxBatchBytes) {
  platform::http::Budget budget;
  budget.cap = maxBatchBytes;
  auto finish = [&](platform::http::Request& r) {
    r.ended = true;
    if (r.status != kDownloadReceived) r.body.clear();
    lastTimedOut = r.timedOut;
    if (onDone) onDone(static_cast<std::size_t>(&r - batch.data()), r.status, r.body);
  };
  platform::http::Transfers transfers;
  for (platform::http::Request& r : batch) {
    if (r.easy == nullptr) continue;
    r.budget = &budget;
    transfers.Add(r);
  }
  while (!transfers.Idle()) {
    transfers.Step(finish);
    if (transfers.Idle()) break;
    Rebudget(batch, budget);
    PumpEvents();
    transfers.Wait(kHttpPollMs);
  }
  lastBatchPeak = budget.peak;
  for (platform::http::Request& r : batch) {
    if (r.status != kDownloadReceived) r.body.clear();
  }
}

}  // namespace

namespace platform::http {

Request::~Request() {
  if (easy != nullptr) curl_easy_cleanup(easy);
}

void SetLastTimedOut(bool timedOut) { lastTimedOut = timedOut; }

void InitCurlOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool Prepare(Request& r, const std::string& url, const HttpProxySettings& proxy, const HttpOptions& options) {
  if (url.empty() || Utf16Units(url) >= kMaxUrlUnits) return false;
  const UrlParts parts = ParseUrl(url);
  if (!parts.ok || (parts.scheme != "http" && parts.scheme != "https")) return false;
  r.easy = curl_easy_init();
  if (r.easy == nullptr) return false;
  r.host = parts.host;
  CURL* e = r.easy;
  curl_easy_setopt(e, CURLOPT_URL, url.c_str());
  curl_easy_setopt(e, CURLOPT_USERAGENT, kUserAgent);
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, kAllowedProtocols);
  curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, parts.scheme == "https" ? kSecureProtocols : kAllowedProtocols);
  curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(e, CURLOPT_MAXREDIRS, kMaxRedirects);
  curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(options.connectTimeoutMs));
  curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(options.totalTimeoutMs));
  // libcurl counts the stall in whole seconds: below one byte a second for that long.
  curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, std::max(1L, static_cast<long>((options.stallLimitMs + 999) / 1000)));
  curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!options.caFile.empty()) curl_easy_setopt(e, CURLOPT_CAINFO, options.caFile.c_str());
  // Credentials of the URL go as Basic (libcurl's default scheme), and only to its host.
  curl_easy_setopt(e, CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_BASIC));
  if (proxy.on) {
    const bool secure = parts.scheme == "https";
    const std::string proxyUrl = secure ? ProxyUrl(proxy.httpsAddress, proxy.httpsPort)
                                        : ProxyUrl(proxy.httpAddress, proxy.httpPort);
    // An empty text also switches the environment's proxy off; the settings have no
    // bypass list, so the environment's is not applied either.
    curl_easy_setopt(e, CURLOPT_PROXY, proxyUrl.c_str());
    curl_easy_setopt(e, CURLOPT_NOPROXY, "");
  }
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, Receive);
  curl_easy_setopt(e, CURLOPT_WRITEDATA, &r);
  curl_easy_setopt(e, CURLOPT_PRIVATE, &r);
  if (parts.hasUser && parts.scheme == "http") WarnClearCredentialsOnce(parts.host);
  try {
    r.body.reserve(kInitialBodyBytes);
  } catch (const std::bad_alloc&) {
  }
  return true;
}

Transfers::Transfers() : multi_(curl_multi_init()) {}

Transfers::~Transfers() {
  if (multi_ == nullptr) return;
  for (Request* r : running_) curl_multi_remove_handle(multi_, r->easy);
  curl_multi_cleanup(multi_);
}

void Transfers::Add(Request& r) { waiting_.push_back(&r); }

void Transfers::Remove(Request& r) {
  std::erase(waiting_, &r);
  if (running_.erase(&r) == 0) return;
  curl_multi_remove_handle(multi_, r.easy);
  --runningPerHost_[r.host];
}

void Transfers::StartWaiting(const EndFn& end) {
  for (auto it = waiting_.begin(); it != waiting_.end();) {
    Request& r = **it;
    long& running = runningPerHost_[r.host];
    if (running >= kMaxHostConnections) {
      ++it;
      continue;
    }
    it = waiting_.erase(it);
    if (multi_ == nullptr || curl_multi_add_handle(multi_, r.easy) != CURLM_OK) {
      r.status = kDownloadFailed;
      r.body.clear();
      end(r);
      continue;
    }
    ++running;
    r.started = true;
    running_.insert(&r);
  }
}

void Transfers::Step(const EndFn& end) {
  StartWaiting(end);
  if (running_.empty()) return;
  int stillRunning = 0;
  curl_multi_perform(multi_, &stillRunning);
  int queued = 0;
  bool ended = false;
  while (CURLMsg* msg = curl_multi_info_read(multi_, &queued)) {
    if (msg->msg != CURLMSG_DONE) continue;
    Request* r = nullptr;
    curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &r);
    const CURLcode code = msg->data.result;
    curl_multi_remove_handle(multi_, msg->easy_handle);
    if (r == nullptr || running_.erase(r) == 0) continue;
    --runningPerHost_[r->host];
    r->status = StatusOf(*r, code);
    if (r->status != kDownloadReceived) r->body.clear();
    ended = true;
    end(*r);
  }
  if (ended) StartWaiting(end);
}

void Transfers::Wait(int ms) {
  if (multi_ != nullptr) curl_multi_poll(multi_, nullptr, 0, ms, nullptr);
}

void Transfers::Wakeup() {
  if (multi_ != nullptr) curl_multi_wakeup(multi_);
}

}  // namespace platform::http

void SetHttpProxySettings(const HttpProxySettings& proxy) {
  std::lock_guard<std::mutex> lock(Shared().mutex);
  Shared().proxy = proxy;
}

HttpProxySettings GetHttpProxySettings() {
  std::lock_guard<std::mutex> lock(Shared().mutex);
  return Shared().proxy;
}

void SetHttpOptions(const HttpOptions& options) {
  std::lock_guard<std::mutex> lock(Shared().mutex);
  Shared().options = options;
}

HttpOptions GetHttpOptions() {
  std::lock_guard<std::mutex> lock(Shared().mutex);
  return Shared().options;
}

void SetUseAutomaticProxy(bool on) {
  std::lock_guard<std::mutex> lock(Shared().mutex);
  Shared().automaticProxy = on;
}

bool UseAutomaticProxy() {
  std::lock_guard<std::mutex> lock(Shared().mutex);
  return Shared().automaticProxy;
}

void DownloadUrls(const std::vector<std::string>& urls, std::vector<std::vector<std::uint8_t>>& data,
                  std::vector<int>& lengths, std::vector<DownloadStatus>& statuses) {
  DownloadUrls(urls, data, lengths, statuses, DownloadDoneFn{});
}

void DownloadUrls(const std::vector<std::string>& urls, std::vector<std::vector<std::uint8_t>>& data,
                  std::vector<int>& lengths, std::vector<DownloadStatus>& statuses,
                  const DownloadDoneFn& onDone, std::size_t maxBodyBytes, std::size_t maxBatchBytes) {
  if (urls.empty()) return;
  platform::http::InitCurlOnce();
  const HttpProxySettings proxy = GetHttpProxySettings();
  const HttpOptions options = GetHttpOptions();
  std::vector<platform::http::Request> batch(urls.size());
  for (std::size_t i = 0; i < urls.size(); ++i) {
    batch[i].maxBodyBytes = std::min(maxBodyBytes, kMaxBodyBytes);
    platform::http::Prepare(batch[i], urls[i], proxy, options);
  }
  // Requests refused before sending end first.
  if (onDone) {
    for (std::size_t i = 0; i < batch.size(); ++i) {
      if (batch[i].easy == nullptr) onDone(i, batch[i].status, batch[i].body);
    }
  }
  RunBatch(batch, onDone, maxBatchBytes);
  data.assign(urls.size(), {});
  lengths.assign(urls.size(), 0);
  statuses.assign(urls.size(), kDownloadFailed);
  for (std::size_t i = 0; i < urls.size(); ++i) {
    statuses[i] = batch[i].status;
    lengths[i] = static_cast<int>(batch[i].body.size());
    data[i] = std::move(batch[i].body);
  }
}

bool DownloadUrl(const std::string& url, std::vector<std::uint8_t>& body) {
  std::vector<std::vector<std::uint8_t>> data;
  std::vector<int> lengths;
  std::vector<DownloadStatus> statuses;
  DownloadUrls({url}, data, lengths, statuses);
  lastStatus = statuses.empty() ? kDownloadFailed : statuses[0];
  // A single request has no other body to wait for, so the last one told is this one.
  if (lastStatus != kDownloadRequestError) lastTimedOut = false;
  if (lastStatus != kDownloadReceived) return false;
  body = std::move(data[0]);
  return true;
}

DownloadStatus LastDownloadStatus() { return lastStatus; }

bool DownloadTimedOut() { return lastTimedOut; }

std::size_t LastBatchPeakBytes() { return lastBatchPeak; }

void ReportNoConnection() {
  State& s = Shared();
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.outageShown) return;
    s.outageShown = true;
  }
  platform::Ui().Warning(kNoConnectionMessage, true);
}

void ResetHttpNotices() {
  std::lock_guard<std::mutex> lock(Shared().mutex);
  Shared().outageShown = false;
  Shared().unreachableHosts.clear();
  Shared().warnedHosts.clear();
}
