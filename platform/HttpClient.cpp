#include "platform/HttpClient.h"

#include <curl/curl.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <set>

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
  bool outageShown = false;
  std::set<std::string> warnedHosts;
};

State& Shared() {
  static State state;
  return state;
}

thread_local DownloadStatus lastStatus = kDownloadFailed;

void InitCurlOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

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

void NoteNetworkAnswered() {
  State& s = Shared();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.outageShown = false;
}

// One GET of a batch.
struct Request {
  CURL* easy = nullptr;
  std::string host;  // the URL's host: requests to one host share its connections
  std::size_t maxBodyBytes = kMaxBodyBytes;
  std::vector<std::uint8_t> body;
  bool tooLarge = false;
  bool noMemory = false;
  DownloadStatus status = kDownloadFailed;
  bool done = false;
};

std::size_t Receive(char* data, std::size_t size, std::size_t count, void* user) {
  auto* r = static_cast<Request*>(user);
  const std::size_t n = size * count;
  if (r->body.size() > r->maxBodyBytes || n > r->maxBodyBytes - r->body.size()) {
    r->tooLarge = true;
    return 0;  // ends the transfer
  }
  try {
    r->body.insert(r->body.end(), data, data + n);
  } catch (const std::bad_alloc&) {
    r->noMemory = true;
    return 0;
  }
  return n;
}

// Sets up the easy handle of r for url; false when it cannot be made or the URL is refused.
bool Prepare(Request& r, const std::string& url, const HttpProxySettings& proxy,
             const HttpOptions& options) {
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

DownloadStatus StatusOf(Request& r, CURLcode code) {
  long http = 0;
  curl_easy_getinfo(r.easy, CURLINFO_RESPONSE_CODE, &http);
  if (http > 0) NoteNetworkAnswered();
  if (code == CURLE_OK) return http == kHttpOk ? kDownloadReceived : kDownloadFailed;
  switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_CONNECT:
      return kDownloadNoConnection;
    case CURLE_OPERATION_TIMEDOUT: {
      // A time limit reached before any connection counts as no connection.
      curl_off_t connected = 0;
      curl_easy_getinfo(r.easy, CURLINFO_CONNECT_TIME_T, &connected);
      return connected == 0 ? kDownloadNoConnection : kDownloadRequestError;
    }
    default:
      return kDownloadRequestError;
  }
}

// Keeps the application's events moving while a batch waits: paints and timers, not the
// user's input, and only on the thread that runs the application.
void PumpEvents() {
  QCoreApplication* app = QCoreApplication::instance();
  if (app == nullptr || QThread::currentThread() != app->thread()) return;
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

struct MultiCloser {
  void operator()(CURLM* m) const { curl_multi_cleanup(m); }
};

// Runs every prepared request of batch to its end, telling onDone of each as it ends.
//
// Servers throttle or refuse a client that opens many connections at once: at most
// kMaxHostConnections requests to one host run at a time, and the others wait here, in the
// order given, before they are handed to libcurl. A request's time limits therefore count
// from when it starts, not from when the batch did.
void RunBatch(std::vector<Request>& batch, const DownloadDoneFn& onDone) {
  std::unique_ptr<CURLM, MultiCloser> multi(curl_multi_init());
  auto finish = [&](Request& r) {
    r.done = true;
    if (r.status != kDownloadReceived) r.body.clear();
    if (onDone) onDone(static_cast<std::size_t>(&r - batch.data()), r.status, r.body);
  };
  std::deque<Request*> waiting;
  for (Request& r : batch) {
    if (r.easy != nullptr) waiting.push_back(&r);
  }
  std::map<std::string, long> runningPerHost;
  int active = 0;
  // Starts the waiting requests whose host has a free connection.
  auto startWaiting = [&] {
    for (auto it = waiting.begin(); it != waiting.end();) {
      Request& r = **it;
      long& running = runningPerHost[r.host];
      if (running >= kMaxHostConnections) {
        ++it;
        continue;
      }
      it = waiting.erase(it);
      if (!multi || curl_multi_add_handle(multi.get(), r.easy) != CURLM_OK) {
        r.status = kDownloadFailed;
        finish(r);
        continue;
      }
      ++running;
      ++active;
    }
  };
  startWaiting();
  int running = active;
  while (active > 0) {
    curl_multi_perform(multi.get(), &running);
    int queued = 0;
    bool ended = false;
    while (CURLMsg* msg = curl_multi_info_read(multi.get(), &queued)) {
      if (msg->msg != CURLMSG_DONE) continue;
      Request* r = nullptr;
      curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &r);
      const CURLcode code = msg->data.result;
      curl_multi_remove_handle(multi.get(), msg->easy_handle);
      if (r == nullptr) continue;
      r->status = StatusOf(*r, code);
      if (r->tooLarge || r->noMemory) r->status = kDownloadRequestError;
      --runningPerHost[r->host];
      --active;
      ended = true;
      finish(*r);
    }
    if (ended) startWaiting();
    if (active == 0) break;
    PumpEvents();
    curl_multi_poll(multi.get(), nullptr, 0, kHttpPollMs, nullptr);
  }
  for (Request& r : batch) {
    if (r.easy != nullptr) curl_easy_cleanup(r.easy);
    r.easy = nullptr;
    if (r.status != kDownloadReceived) r.body.clear();
  }
}

}  // namespace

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
                  const DownloadDoneFn& onDone, std::size_t maxBodyBytes) {
  if (urls.empty()) return;
  InitCurlOnce();
  const HttpProxySettings proxy = GetHttpProxySettings();
  const HttpOptions options = GetHttpOptions();
  std::vector<Request> batch(urls.size());
  for (std::size_t i = 0; i < urls.size(); ++i) {
    batch[i].maxBodyBytes = std::min(maxBodyBytes, kMaxBodyBytes);
    if (!Prepare(batch[i], urls[i], proxy, options)) batch[i].done = true;
  }
  // Requests refused before sending end first.
  if (onDone) {
    for (std::size_t i = 0; i < batch.size(); ++i) {
      if (batch[i].easy == nullptr) onDone(i, batch[i].status, batch[i].body);
    }
  }
  RunBatch(batch, onDone);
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
  if (lastStatus != kDownloadReceived) return false;
  body = std::move(data[0]);
  return true;
}

DownloadStatus LastDownloadStatus() { return lastStatus; }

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
  Shared().warnedHosts.clear();
}
