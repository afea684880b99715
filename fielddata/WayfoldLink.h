// The file link with the outside navigation application Wayfold. Nothing is ever started:
// the link is on when "wfa_AppLinkWayfold.ini" lies beside the program; Wayfold writes a
// request XML into its link folder, which the program polls, and the program answers a
// selection with a reply text in the same folder.
//
// The link folder is <folder of Wayfold's executable>/../Contents/Link/<user name>/.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/SaxReader.h"

inline constexpr const char* kWayfoldIniName = "wfa_AppLinkWayfold.ini";
inline constexpr const char* kWayfoldSection = "Wayfold";
inline constexpr const char* kWayfoldRequestName = "wfa_AppLinkFromWayfold.xml";
inline constexpr const char* kWayfoldReplyName = "wfa_AppLinkToWayfold.txt";
inline constexpr int kWayfoldDefaultSeconds = 3;
// The longest Wayfold path and user name kept, in bytes.
inline constexpr std::size_t kWayfoldMaxPathBytes = 259;
inline constexpr std::size_t kWayfoldMaxUserBytes = 80;
// The largest request read; a request is a few hundred bytes.
inline constexpr std::uint64_t kWayfoldMaxRequestBytes = 1 << 20;

// The link settings of the ini file: "timer" in seconds (below 1 counts as 1) and "path".
struct WayfoldIni {
  bool exists = false;
  int seconds = kWayfoldDefaultSeconds;
  std::string path;
};

// Reads the ini file (its text in code page 932, sections in brackets, "key=value" lines;
// names compared without case as the profile format does).
WayfoldIni ReadWayfoldIni(const std::string& iniPath);
// Sets "path" in the section "Wayfold", keeping every other line; the file is replaced
// only once the new text is complete. False when it could not be written.
bool WriteWayfoldPath(const std::string& iniPath, const std::string& path);

// The link folder of a Wayfold path (with a trailing "/"); a path without a folder part is
// taken in programFolder.
std::string WayfoldLinkFolder(const std::string& wayfoldPath, const std::string& userName,
                              const std::string& programFolder);
// The user's name, as the link folder names it.
std::string CurrentUserName();

// The link state of the process.
struct WayfoldLink {
  std::string iniPath;
  std::string wayfoldPath;
  std::string requestPath;
  std::string replyPath;
  bool timerStarted = false;
  // The request last read: its last-write time in nanoseconds and its bytes. A request is
  // new when it was written later, or at the same instant with other bytes (file times of
  // some file systems are as coarse as a second, and Wayfold may write twice in one).
  std::int64_t lastWriteNanoseconds = 0;
  std::string lastRequest;
  bool haveRequest = false;
  std::string lastWorkFile;
};

// What a poll finds at the request path.
enum class WayfoldRequestState { None, Unchanged, NoTime, New };

// Checks the request file; for a new one, reads it into bytes and remembers it as read
// (before it is parsed, so that a failing request is not read again until rewritten).
WayfoldRequestState CheckWayfoldRequest(WayfoldLink& link, std::string& bytes);

// The request as Wayfold writes it.
struct WayfoldRequest {
  std::string appName;
  std::string workFile;
  std::string layerPath;
  std::string itemName;
  std::string op;
  std::string value;
  std::string caseText;
};

// The content handler of a request: app, then file inside app, then layer, item and
// findStr inside file; everything else is ignored, and the last occurrence counts.
class NavHandler : public platform::SAXContentHandlerImpl {
 public:
  void startElement(const platform::SaxName& name, platform::SaxAttributes attributes) override;
  void endElement(const platform::SaxName& name) override;
  const WayfoldRequest& Request() const { return request_; }

 private:
  WayfoldRequest request_;
  bool inApp_ = false;
  bool inFile_ = false;
};

// Match kind of an operator text: "前方" 0, "完全" 2, anything else 1 (contains).
int WayfoldMatchKind(std::string_view op);
// "false" and "False" make the search case-insensitive; anything else case-sensitive.
bool WayfoldCaseSensitive(std::string_view caseText);

// The reply text: the keywords joined by " || ".
std::string JoinWayfoldKeywords(const std::vector<std::string>& keywords);
