/*
 * Keeps a file-based link with another application: settings from a small ini file, the folder
 * used for the exchange, the check for a new request file, and the reading of that request.
 * CheckWayfoldRequest is a single poll; it hands over the bytes of a new request and records them
 * in the caller's WayfoldLink, which carries the state from one poll to the next. NavHandler then
 * turns the XML elements into a WayfoldRequest, whose operator and case texts are translated by
 * WayfoldMatchKind and WayfoldCaseSensitive. Ini text is worked on as UTF-8 and stored in code
 * page 932.
 */
#include "fielddata/WayfoldLink.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "common/FileUtil.h"
#include "common/PathUtil.h"
#include "platform/RegularFile.h"
#include "platform/TextCodec.h"

namespace {

// The largest ini file read; the link's ini holds two keys.
constexpr std::uint64_t kMaxIniBytes = 64 * 1024;

// Returns a view into the caller's text, so that text must outlive the result. A carriage return
// is dropped at the end only.
std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
  return text;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // Folds A to Z only. Bytes of multi-byte characters must match exactly, and the result does
    // not depend on the locale.
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// Reads a whole regular file of at most limit bytes; false for anything else.
bool ReadSmallFile(const std::string& path, std::uint64_t limit, std::string& out) {
  const int fd = platform::OpenRegularFile(path);
  if (fd < 0) return false;
  out.clear();
  char block[4096];
  bool ok = true;
  for (;;) {
    const ssize_t n = ::read(fd, block, sizeof block);
    if (n < 0) {
      ok = false;
      break;
    }
    if (n == 0) break;
    out.append(block, static_cast<std::size_t>(n));
    // The size is checked while reading, so a file that grows meanwhile still stops within one
    // 4096-byte block past the limit. Exactly limit bytes pass; one more fails.
    if (out.size() > limit) {
      ok = false;
      break;
    }
  }
  ::close(fd);
  return ok;
}

// Splits the ini text into lines without their line ends.
std::vector<std::string> IniLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  // A final line end adds no empty line: "a\r\nb\r\n" gives "a" and "b". WriteWayfoldPath ends
  // each line itself and relies on this, or the file would gain a blank line at every save.
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    start = end + 1;
  }
  return lines;
}

// The section name of a "[name]" line; empty otherwise.
bool IsSectionLine(std::string_view line, std::string_view& name) {
  line = Trim(line);
  if (line.size() < 2 || line.front() != '[' || line.back() != ']') return false;
  // Blanks go both outside and inside the brackets, so " [ Wayfold ] " gives "Wayfold". A bare
  // "[]" is a section with an empty name.
  name = Trim(line.substr(1, line.size() - 2));
  return true;
}

// Splits at the first "=", so "path=a=b" has the value "a=b". An empty value is accepted; an empty
// key, or one starting with ";" (a comment line), is not. key and value are views into line.
bool IsKeyLine(std::string_view line, std::string_view& key, std::string_view& value) {
  const std::size_t eq = line.find('=');
  if (eq == std::string_view::npos) return false;
  key = Trim(line.substr(0, eq));
  value = Trim(line.substr(eq + 1));
  return !key.empty() && key.front() != ';';
}

// Reads a leading number and ignores what follows: "12abc" gives 12, "0" and "-5" give 1, and a
// text without a digit at its start, such as "" or "abc", gives the default.
int ParseSeconds(std::string_view text) {
  long value = 0;
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  if (i >= text.size() || text[i] < '0' || text[i] > '9') return kWayfoldDefaultSeconds;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + (text[i] - '0');
    // Capping at each digit rather than after the loop keeps a long run of digits from
    // overflowing: the largest intermediate value is 86400 * 10 + 9.
    if (value > 86400) value = 86400;  // a day is the longest period that makes sense
  }
  if (negative) value = -value;
  // A period below one second would poll without pause: one second is the shortest.
  return value < 1 ? 1 : static_cast<int>(value);
}

}  // namespace

WayfoldIni ReadWayfoldIni(const std::string& iniPath) {
  WayfoldIni ini;
  std::string bytes;
  std::error_code error;
  if (!std::filesystem::is_regular_file(iniPath, error)) return ini;
  // Set before reading, so a file that is there but cannot be read still counts as existing, with
  // default settings.
  ini.exists = true;
  if (!ReadSmallFile(iniPath, kMaxIniBytes, bytes)) return ini;
  bool inSection = false;
  // The key and value views point into raw, so they are used only within one pass of the loop.
  for (const std::string& raw : IniLines(platform::Utf8FromCp932(bytes))) {
    std::string_view name;
    std::string_view key;
    std::string_view value;
    if (IsSectionLine(raw, name)) {
      inSection = EqualsNoCase(name, kWayfoldSection);
    } else if (inSection && IsKeyLine(raw, key, value)) {
      if (EqualsNoCase(key, "timer")) ini.seconds = ParseSeconds(value);
      if (EqualsNoCase(key, "path")) ini.path = platform::CutToCp932Bytes(value, kWayfoldMaxPathBytes);
    }
  }
  return ini;
}

bool WriteWayfoldPath(const std::string& iniPath, const std::string& path) {
  std::string bytes;
  ReadSmallFile(iniPath, kMaxIniBytes, bytes);
  std::vector<std::string> lines = IniLines(platform::Utf8FromCp932(bytes));
  // With no file yet, lines is empty, and the result is just the section line followed by this
  // entry.
  const std::string entry = "path=" + platform::CutToCp932Bytes(path, kWayfoldMaxPathBytes);
  bool inSection = false;
  bool written = false;
  std::size_t sectionEnd = lines.size();
  bool haveSection = false;
  for (std::size_t i = 0; i < lines.size() && !written; ++i) {
    std::string_view name;
    std::string_view key;
    std::string_view value;
    if (IsSectionLine(lines[i], name)) {
      if (inSection) {
        // The next section line ends the search; its index bounds where a missing entry may go.
        sectionEnd = i;
        break;
      }
      inSection = EqualsNoCase(name, kWayfoldSection);
      haveSection = haveSection || inSection;
    } else if (inSection && IsKeyLine(lines[i], key, value) && EqualsNoCase(key, "path")) {
      lines[i] = entry;
      written = true;
    }
  }
  if (!written) {
    if (haveSection) {
      // Right after the section's last non-empty line.
      std::size_t at = sectionEnd;
      while (at > 0 && Trim(lines[at - 1]).empty()) --at;
      // For "[Wayfold]", "timer=5", "", "[Other]" the section ends at index 3 and the blank line
      // moves the position back to 2, so the entry follows the timer and the blank line still
      // separates the sections.
      lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), entry);
    } else {
      lines.push_back(std::string("[") + kWayfoldSection + "]");
      lines.push_back(entry);
    }
  }
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return WriteFileReplacing(iniPath, platform::Cp932FromUtf8(text)) == kResultSuccess;
}

std::string WayfoldLinkFolder(const std::string& wayfoldPath, const std::string& userName,
                              const std::string& programFolder) {
  // For "/opt/wf/bin/app" and the user "u" the result is "/opt/wf/Contents/Link/u/".
  std::string folder = GetFolderPart(wayfoldPath);
  if (folder.empty()) folder = programFolder;
  std::filesystem::path link = std::filesystem::path(folder) / ".." / "Contents" / "Link" /
                               platform::CutToCp932Bytes(userName, kWayfoldMaxUserBytes);
  std::error_code error;
  std::filesystem::path absolute = std::filesystem::absolute(link, error);
  if (error) absolute = link;
  // The ".." is resolved on the text alone, so the folder need not exist and symbolic links are
  // not followed. When no absolute path can be made, the path is normalized as it stands.
  std::string text = absolute.lexically_normal().string();
  if (text.empty() || text.back() != '/') text += '/';
  return text;
}

std::string CurrentUserName() {
  // The account of the effective user id comes first and the environment is only the fallback. The
  // result is empty when neither has a name.
  if (const passwd* entry = ::getpwuid(::geteuid()); entry != nullptr && entry->pw_name != nullptr) {
    return entry->pw_name;
  }
  const char* user = std::getenv("USER");
  return user != nullptr ? user : "";
}

// One poll. bytes is meaningful only with the result New; it may also be overwritten when the
// result is Unchanged.
WayfoldRequestState CheckWayfoldRequest(WayfoldLink& link, std::string& bytes) {
  if (link.requestPath.empty()) return WayfoldRequestState::None;
  struct stat info {};
  if (::stat(link.requestPath.c_str(), &info) != 0) return WayfoldRequestState::None;
  if (!S_ISREG(info.st_mode)) return WayfoldRequestState::NoTime;
  const std::int64_t written =
      static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000LL + info.st_mtim.tv_nsec;
  // An older time is settled without opening the file. An equal time is not: a second request
  // written within the same time step differs only in its bytes, so the file has to be read and
  // compared.
  if (written < link.lastWriteNanoseconds) return WayfoldRequestState::Unchanged;
  if (!ReadSmallFile(link.requestPath, kWayfoldMaxRequestBytes, bytes)) {
    // Unreadable or far too large: taken as read, so that it is not tried every tick.
    bytes.clear();
    if (written == link.lastWriteNanoseconds && link.haveRequest) return WayfoldRequestState::Unchanged;
  } else if (written == link.lastWriteNanoseconds && link.haveRequest && bytes == link.lastRequest) {
    return WayfoldRequestState::Unchanged;
  }
  link.lastWriteNanoseconds = written;
  link.lastRequest = bytes;
  link.haveRequest = true;
  return WayfoldRequestState::New;
}

void NavHandler::startElement(const platform::SaxName& name, platform::SaxAttributes attributes) {
  // The two flags stand for the open elements, so a layer, item or findStr outside app and file
  // leaves the request untouched.
  const std::string_view local = name.localName;
  if (local == "app") {
    inApp_ = true;
    platform::GetSaxAttribute(attributes, "name", request_.appName);
  } else if (local == "file" && inApp_) {
    inFile_ = true;
    platform::GetSaxAttribute(attributes, "path", request_.workFile);
  } else if (inApp_ && inFile_) {
    if (local == "layer") {
      platform::GetSaxAttribute(attributes, "path", request_.layerPath);
    } else if (local == "item") {
      platform::GetSaxAttribute(attributes, "name", request_.itemName);
    } else if (local == "findStr") {
      platform::GetSaxAttribute(attributes, "operator", request_.op);
      platform::GetSaxAttribute(attributes, "value", request_.value);
      platform::GetSaxAttribute(attributes, "case-sensitive", request_.caseText);
    }
  }
}

void NavHandler::endElement(const platform::SaxName& name) {
  if (name.localName == "app") {
    inApp_ = false;
  } else if (name.localName == "file" && inApp_) {
    inFile_ = false;
  }
}

int WayfoldMatchKind(std::string_view op) {
  if (op == "前方") return 0;
  if (op == "完全") return 2;
  return 1;
}

// Only these two spellings count: an empty text or "FALSE" still gives a case-sensitive search.
bool WayfoldCaseSensitive(std::string_view caseText) { return caseText != "false" && caseText != "False"; }

// {"a", "b"} gives "a || b"; an empty list gives an empty text.
std::string JoinWayfoldKeywords(const std::vector<std::string>& keywords) {
  std::string text;
  for (const std::string& keyword : keywords) {
    if (!text.empty()) text += " || ";
    text += keyword;
  }
  return text;
}
