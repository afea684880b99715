// The HTTP layer: GET requests on libcurl's multi interface, returning raw response bodies.
//
// DownloadUrls starts one request per URL and returns when every one has ended;
// DownloadUrl is the same for one URL. The map's tiles do not wait: they go through
// HttpQueue (HttpQueue.h), which runs beside the event loop on the same rules. At most kMaxHostConnections requests to one host run
// at a time, the others wait their turn, and each request's time limits count from when it
// starts. While they wait, the calling thread keeps the application's events moving (paints, timers, sockets; never user input), waking at
// least every kHttpPollMs, so the window keeps painting and nothing the user does starts
// while a batch runs. Every request:
//   - has a connect and a total time limit (HttpOptions), so every request ends;
//   - goes through the proxy of the settings when their switch is on (the HTTP proxy for
//     http URLs, the secure one for https; an empty address means a direct connection),
//     and otherwise through the environment's proxy variables (http_proxy, https_proxy,
//     no_proxy) when they name one;
//   - sends Basic credentials written in the URL (user:password@host); over plain HTTP
//     the user is warned once per host that they travel in the clear;
//   - verifies the server's certificate and host name on HTTPS, always;
//   - follows redirects (http and https only; from https never to http) and carries the
//     user agent "vandrelok".
// Nothing here is shown for a network failure; callers report "no connection" through
// ReportNoConnection, which shows the message once per outage.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The result of one URL of a batch.
using DownloadStatus = int;
inline constexpr DownloadStatus kDownloadFailed = 0;        // a status other than 200, or not sent
inline constexpr DownloadStatus kDownloadReceived = 1;      // the body is there
inline constexpr DownloadStatus kDownloadRequestError = 2;  // the transfer failed (TLS, timeout, reset)
inline constexpr DownloadStatus kDownloadNoConnection = 3;  // host not found or connection refused

// How long the waiting thread may go without handling the application's events.
inline constexpr int kHttpPollMs = 50;
// Connections a batch opens to one host at a time; the other requests wait their turn.
inline constexpr long kMaxHostConnections = 6;
// URLs of this many UTF-16 units or more are refused without a request.
inline constexpr std::size_t kMaxUrlUnits = 200;
// A body that grows beyond this ends its request as a request error.
inline constexpr std::size_t kMaxBodyBytes = std::size_t{256} << 20;
// The bytes a batch holds at a time, the bodies of its running requests and the ended ones
// its caller has not taken out together: a request that would go beyond waits (its transfer
// paused) until the caller frees what it was told. One body alone may pass it, up to its own
// limit, and a caller that keeps every body gets them all: the batch never stops for this.
inline constexpr std::size_t kMaxBatchBytes = kMaxBodyBytes;

// The proxy settings of the "Settings" section as the HTTP layer uses them.
struct HttpProxySettings {
  bool on = false;
  std::string httpAddress;
  std::string httpPort;
  std::string httpsAddress;
  std::string httpsPort;
};

// Time limits and trust; the defaults are the program's, tests shorten them and add their
// own certificate authority.
struct HttpOptions {
  int connectTimeoutMs = 15000;
  int totalTimeoutMs = 60000;
  // A request that receives nothing for this long ends (a server that sent its headers and
  // then stalls), long before the total limit. libcurl judges the stall by its speed over the
  // last few seconds, so a stall right after a burst ends up to about five seconds later.
  int stallLimitMs = 10000;
  std::string caFile;  // empty: the system's certificate store
};

// Set by the application when it reads or changes its settings; read by every request.
void SetHttpProxySettings(const HttpProxySettings& proxy);
HttpProxySettings GetHttpProxySettings();
void SetHttpOptions(const HttpOptions& options);
HttpOptions GetHttpOptions();

// Set once by the map view. Linux has no automatic proxy discovery of its own: with either
// value a request that the settings send direct takes the environment's proxy variables.
void SetUseAutomaticProxy(bool on);
bool UseAutomaticProxy();

// urls: n texts. data, lengths and statuses are resized to n and filled: data[i] holds the
// body when statuses[i] is kDownloadReceived, else it is empty and lengths[i] is 0. An empty
// list returns at once and leaves the outputs untouched.
void DownloadUrls(const std::vector<std::string>& urls, std::vector<std::vector<std::uint8_t>>& data,
                  std::vector<int>& lengths, std::vector<DownloadStatus>& statuses);

// Called on the waiting thread as each request of a batch ends, in the order they end:
// the URL's index, its status and its body (empty unless received; the callee may move it
// out, and the batch's data[index] then holds what is left). The rest of the batch runs on
// while it is called, so the caller can show each answer as it lands. A body that grows
// beyond maxBodyBytes (at most kMaxBodyBytes) ends its request as a request error. The batch
// holds at most maxBatchBytes at a time (see kMaxBatchBytes) when the callee moves each body
// out.
using DownloadDoneFn =
    std::function<void(std::size_t index, DownloadStatus status, std::vector<std::uint8_t>& body)>;
void DownloadUrls(const std::vector<std::string>& urls, std::vector<std::vector<std::uint8_t>>& data,
                  std::vector<int>& lengths, std::vector<DownloadStatus>& statuses,
                  const DownloadDoneFn& onDone, std::size_t maxBodyBytes = kMaxBodyBytes,
                  std::size_t maxBatchBytes = kMaxBatchBytes);
// The most bytes the last batch of this thread held at one time.
std::size_t LastBatchPeakBytes();

// One URL: true with its body, or false.
bool DownloadUrl(const std::string& url, std::vector<std::uint8_t>& body);

// The status of DownloadUrl's last request on this thread (for callers that tell "no
// connection" from other failures).
DownloadStatus LastDownloadStatus();
// Whether the request just told ended by a time limit (the total one or the stall limit):
// after DownloadUrl, or inside a DownloadDoneFn or an HttpQueue answer.
bool DownloadTimedOut();

// Shows "インターネットに接続できません。" unless it was already shown in this outage. An
// outage begins when a host finds no connection and ends when every host that found none
// has answered a request again (any HTTP response, even a 404); answers of other hosts
// meanwhile do not end it.
void ReportNoConnection();
// Forgets the outage and the hosts already warned about (tests).
void ResetHttpNotices();

// The warning shown (once per host) for credentials sent over plain HTTP; %s is the host.
inline constexpr const char* kClearCredentialsWarning =
    "%s へはユーザー名とパスワードが暗号化されずに送られます。";
inline constexpr const char* kNoConnectionMessage = "インターネットに接続できません。";
