#include "common/Json.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <system_error>

namespace {

bool IsJsonSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool IsNumberChar(char c) {
  return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' || c == 'E' || c == 'e';
}

void SkipSpace(const char*& cursor, const char* end) {
  while (cursor < end && IsJsonSpace(*cursor)) ++cursor;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Four hex digits at p (p + 4 <= end); -1 when they are not.
int ReadHex4(const char* p, const char* end) {
  if (end - p < 4) return -1;
  int value = 0;
  for (int i = 0; i < 4; ++i) {
    const int digit = HexValue(p[i]);
    if (digit < 0) return -1;
    value = value * 16 + digit;
  }
  return value;
}

void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

constexpr char32_t kReplacement = 0xFFFD;

// Decodes the escape after a backslash at cursor (cursor on the character after it) into
// text and moves behind it. A \u escape without four hex digits is kept as the letter u,
// the digits following as plain text; a lone surrogate becomes U+FFFD.
void DecodeEscape(std::string& text, const char*& cursor, const char* end) {
  const char c = *cursor++;
  switch (c) {
    case 'n': text += '\n'; return;
    case 't': text += '\t'; return;
    case 'r': text += '\r'; return;
    case 'b': text += '\b'; return;
    case 'f': text += '\f'; return;
    case 'u': break;
    default: text += c; return;  // \" \\ \/ and anything else: the character itself
  }
  const int unit = ReadHex4(cursor, end);
  if (unit < 0) {
    text += 'u';
    return;
  }
  cursor += 4;
  if (unit >= 0xD800 && unit <= 0xDBFF) {
    if (end - cursor >= 6 && cursor[0] == '\\' && cursor[1] == 'u') {
      const int low = ReadHex4(cursor + 2, end);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        cursor += 6;
        AppendUtf8(text, 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) +
                             (static_cast<char32_t>(low) - 0xDC00));
        return;
      }
    }
    AppendUtf8(text, kReplacement);
    return;
  }
  if (unit >= 0xDC00 && unit <= 0xDFFF) {
    AppendUtf8(text, kReplacement);
    return;
  }
  AppendUtf8(text, static_cast<char32_t>(unit));
}

class Parser {
 public:
  explicit Parser(const JsonStream* stream = nullptr) : stream_(stream) {}

  bool Value(JsonNode& node, const char*& cursor, const char* end) {
    SkipSpace(cursor, end);
    if (cursor < end) {
      const char c = *cursor;
      if (c == '"' || c == '\'') {
        node.kind = kJsonString;
        ParseJsonString(node.text, cursor, end);
      } else if (c == '-' || (c >= '0' && c <= '9')) {
        node.kind = kJsonNumber;
        node.number = ParseJsonNumber(node.text, cursor, end);
      } else if (c == '[') {
        Array(node, cursor, end);
      } else if (c == '{') {
        Object(node, cursor, end);
      } else {
        ParseJsonWord(node, cursor, end);
      }
    }
    SkipSpace(cursor, end);
    return true;
  }

  bool Array(JsonNode& node, const char*& cursor, const char* end, bool streamed = false) {
    node.kind = kJsonArray;
    if (depth_ >= kMaxJsonDepth) return false;
    DepthGuard guard(depth_);
    ++cursor;
    SkipSpace(cursor, end);
    if (cursor < end && *cursor == ']') {
      ++cursor;
      return true;
    }
    for (;;) {
      if (streamed) {
        JsonNode element;
        Value(element, cursor, end);
        stream_->onElement(std::move(element));
      } else {
        node.items.emplace_back();
        Value(node.items.back(), cursor, end);
      }
      if (cursor >= end) return false;
      if (*cursor == ']') {
        ++cursor;
        return true;
      }
      if (*cursor != ',') return false;
      ++cursor;
      if (cursor < end && *cursor == ']') {
        ++cursor;
        return true;
      }
    }
  }

  bool Object(JsonNode& node, const char*& cursor, const char* end) {
    node.kind = kJsonObject;
    if (depth_ >= kMaxJsonDepth) return false;
    DepthGuard guard(depth_);
    const bool root = depth_ == 1;
    ++cursor;
    SkipSpace(cursor, end);
    if (cursor < end && *cursor == '}') {
      ++cursor;
      return true;
    }
    std::string key;
    for (;;) {
      SkipSpace(cursor, end);
      key.clear();
      if (!ParseJsonString(key, cursor, end)) return false;
      SkipSpace(cursor, end);
      if (cursor >= end || *cursor != ':') return false;
      ++cursor;
      auto found = node.members.find(key);
      if (found == node.members.end()) {
        found = node.members.emplace(key, JsonNode{}).first;
      } else {
        found->second = JsonNode{};  // a repeated key: the value read last holds
      }
      node.keys.push_back(key);
      if (root && stream_ != nullptr && key == stream_->streamKey && StartsArray(cursor, end)) {
        if (stream_->onStart) stream_->onStart();
        Array(found->second, cursor, end, true);
        SkipSpace(cursor, end);
      } else {
        Value(found->second, cursor, end);
      }
      if (cursor >= end) return false;
      if (*cursor == '}') {
        ++cursor;
        return true;
      }
      if (*cursor != ',') return false;
      ++cursor;
      if (cursor < end && *cursor == '}') {
        ++cursor;
        return true;
      }
    }
  }

 private:
  struct DepthGuard {
    explicit DepthGuard(int& depth) : depth_(depth) { ++depth_; }
    ~DepthGuard() { --depth_; }
    int& depth_;
  };

  static bool StartsArray(const char*& cursor, const char* end) {
    SkipSpace(cursor, end);
    return cursor < end && *cursor == '[';
  }

  const JsonStream* stream_;
  int depth_ = 0;
};

}  // namespace

const JsonNode& JsonNode::GetMember(std::string_view key) const {
  static const JsonNode empty;
  if (kind != kJsonObject) return empty;
  const auto found = members.find(key);
  return found == members.end() ? empty : found->second;
}

bool ParseJson(JsonNode& root, std::string_view text) {
  root = JsonNode{};
  const char* cursor = text.data();
  Parser parser;
  return parser.Value(root, cursor, text.data() + text.size());
}

bool ParseJsonStreaming(JsonNode& root, std::string_view text, const JsonStream& stream) {
  root = JsonNode{};
  const char* cursor = text.data();
  Parser parser(stream.onElement ? &stream : nullptr);
  return parser.Value(root, cursor, text.data() + text.size());
}

bool ParseJsonValue(JsonNode& node, const char*& cursor, const char* end) {
  return Parser().Value(node, cursor, end);
}

bool ParseJsonArray(JsonNode& node, const char*& cursor, const char* end) {
  if (cursor >= end) return false;
  return Parser().Array(node, cursor, end);
}

bool ParseJsonObject(JsonNode& node, const char*& cursor, const char* end) {
  if (cursor >= end) return false;
  return Parser().Object(node, cursor, end);
}

bool ParseJsonString(std::string& text, const char*& cursor, const char* end) {
  if (cursor >= end) return false;
  ++cursor;  // the opening character, whatever it is
  for (;;) {
    // Copy the plain run up to the next quote or backslash in one piece.
    const char* run = cursor;
    while (cursor < end && *cursor != '"' && *cursor != '\\') ++cursor;
    text.append(run, static_cast<std::size_t>(cursor - run));
    if (cursor >= end) return false;
    if (*cursor == '"') {
      ++cursor;
      return true;
    }
    ++cursor;  // the backslash
    if (cursor >= end) return false;
    DecodeEscape(text, cursor, end);
  }
}

double ParseJsonNumber(std::string& text, const char*& cursor, const char* end) {
  const char* start = cursor;
  while (cursor < end && IsNumberChar(*cursor)) ++cursor;
  text.append(start, static_cast<std::size_t>(cursor - start));
  // The longest valid prefix, as the C library's conversion reads it ("1-2" gives 1).
  const char* first = start;
  const bool plus = first < cursor && *first == '+';
  if (plus) ++first;
  double value = 0.0;
  const std::from_chars_result result = std::from_chars(first, cursor, value);
  if (result.ec == std::errc::result_out_of_range) {
    // Underflow reads as strtod gives it (0 or a tiny value). A number beyond the double
    // range is no number: an infinity would pass every later comparison as a coordinate.
    const std::string copy(start, cursor);
    const double converted = std::strtod(copy.c_str(), nullptr);
    return std::isinf(converted) ? std::numeric_limits<double>::quiet_NaN() : converted;
  }
  if (result.ec != std::errc()) return 0.0;
  return value;
}

bool ParseJsonWord(JsonNode& node, const char*& cursor, const char* end) {
  const char* start = cursor;
  while (cursor < end && IsAsciiLetter(*cursor)) ++cursor;
  const std::string_view word(start, static_cast<std::size_t>(cursor - start));
  if (word == "true") {
    node.kind = kJsonBoolean;
    node.boolean = true;
  } else if (word == "false") {
    node.kind = kJsonBoolean;
    node.boolean = false;
  } else {
    node.kind = kJsonNull;
  }
  return cursor < end;
}
