/*
 * Reads JSON text by recursive descent in one forward pass and stores it as a tree of nodes. One
 * cursor is passed by reference through the readers: a reader that meets an error just stops
 * moving it, and the container around it usually finds no separator there and stops too. Value
 * picks the reader from the first character and calls Array and Object, which call it back for
 * their contents. The rest of the code serves the nodes: copying, text storage and look-up by key,
 * where the last of several equal keys wins.
 */
#include "common/Json.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <iterator>
#include <cstdlib>
#include <limits>
#include <system_error>

#include "common/TextHelpers.h"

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
    // Six characters are a whole second escape. If it is no low surrogate the cursor stays before
    // it, so it is decoded as an escape of its own on the next pass.
    if (end - cursor >= 6 && cursor[0] == '\\' && cursor[1] == 'u') {
      const int low = ReadHex4(cursor + 2, end);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        cursor += 6;
        // D83D and DE00 give 10000 + (3D << 10) + 200 = 1F600, all in hex.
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

// One Parser serves one parse: the depth, the scratch text and the stream pointer are shared by
// all levels of the recursion between Value, Array and Object.
class Parser {
 public:
  explicit Parser(const JsonStream* stream = nullptr) : stream_(stream) {}

  // Returns true whatever happens, dropping the results of the readers it calls; an error shows
  // only in where the cursor stops. Spaces are skipped after the value as well, so Array and
  // Object can test for a separator at once.
  bool Value(JsonNode& node, const char*& cursor, const char* end) {
    SkipSpace(cursor, end);
    if (cursor < end) {
      const char c = *cursor;
      if (c == '"' || c == '\'') {
        node.kind = kJsonString;
        scratch_.clear();
        ParseJsonString(scratch_, cursor, end);
        node.SetText(scratch_);
      } else if (c == '-' || (c >= '0' && c <= '9')) {
        node.kind = kJsonNumber;
        scratch_.clear();
        node.number = ParseJsonNumber(scratch_, cursor, end);
        node.SetText(scratch_);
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
    // Returning before the bracket is passed leaves the cursor on it, so the array or object
    // around this one finds no separator and stops as well. The depth starts at 0, so 256 levels
    // are read and the 257th is refused.
    if (depth_ >= kMaxJsonDepth) return false;
    DepthGuard guard(depth_);
    ++cursor;
    SkipSpace(cursor, end);
    if (cursor < end && *cursor == ']') {
      ++cursor;
      return true;
    }
    for (;;) {
      // A streamed element lives only in this local node and is moved out before the separator
      // test, so an element cut short by an error is still handed over.
      if (streamed) {
        JsonNode element;
        Value(element, cursor, end);
        stream_->onElement(std::move(element));
      } else {
        std::vector<JsonNode>& items = node.MutableItems();
        items.emplace_back();
        Value(items.back(), cursor, end);
      }
      if (cursor >= end) return false;
      if (*cursor == ']') {
        ++cursor;
        return true;
      }
      // Each round uses up a comma or returns, so the loop ends even when Value reads nothing, as
      // between the commas of [1,,2], which gives a null.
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
    // The guard has already counted this object, so 1 means the outermost one; an object inside a
    // root array has depth 2 and is not streamed.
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
      // The key is listed only after its colon is found, so a member broken off earlier leaves no
      // key without a value.
      if (!ParseJsonString(key, cursor, end)) return false;
      SkipSpace(cursor, end);
      if (cursor >= end || *cursor != ':') return false;
      ++cursor;
      // A repeated key is listed again; look-ups take the value read last.
      node.MutableKeys().push_back(key);
      std::vector<JsonNode>& items = node.MutableItems();
      items.emplace_back();
      JsonNode& value = items.back();
      if (root && stream_ != nullptr && key == stream_->streamKey && StartsArray(cursor, end)) {
        if (stream_->onStart) stream_->onStart();
        Array(value, cursor, end, true);
        SkipSpace(cursor, end);
      } else {
        Value(value, cursor, end);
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
  // The text of the string or number being read, before it goes into its node.
  std::string scratch_;
};

}  // namespace

// Copies the whole subtree, since the block's items are copied through this constructor again. The
// sorted order stays right in the copy because it holds indexes, not pointers.
JsonNode::JsonNode(const JsonNode& other)
    : kind(other.kind), boolean(other.boolean), number(other.number), inlineSize_(other.inlineSize_) {
  std::copy(std::begin(other.inline_), std::end(other.inline_), std::begin(inline_));
  if (other.body_ != nullptr) body_ = std::make_unique<Block>(*other.body_);
}

JsonNode& JsonNode::operator=(const JsonNode& other) {
  // The copy is made before the old content goes, so a node can be assigned one of its own
  // descendants.
  if (this != &other) *this = JsonNode(other);
  return *this;
}

const std::vector<JsonNode>& JsonNode::EmptyItems() {
  static const std::vector<JsonNode> empty;
  return empty;
}

const std::vector<std::string>& JsonNode::EmptyKeys() {
  static const std::vector<std::string> empty;
  return empty;
}

void JsonNode::SetText(std::string_view text) {
  if (text.size() <= kInlineText) {
    std::copy(text.begin(), text.end(), inline_);
    inlineSize_ = static_cast<std::uint8_t>(text.size());
    if (body_ != nullptr) body_->text.clear();
    return;
  }
  Body().text.assign(text);
  inlineSize_ = kLongText;
}

// The views and pointers lead into this node's block and hold only until it is changed or
// destroyed.
std::vector<std::pair<std::string_view, const JsonNode*>> JsonNode::Members() const {
  std::vector<std::pair<std::string_view, const JsonNode*>> members;
  if (kind != kJsonObject || body_ == nullptr) return members;
  const std::vector<std::string>& keys = body_->keys;
  const std::size_t n = std::min(keys.size(), body_->items.size());
  for (std::size_t i = 0; i < n; ++i) members.emplace_back(keys[i], &body_->items[i]);
  // Sorted by key, the value read last first among equal keys; then one per key.
  std::stable_sort(members.begin(), members.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<std::pair<std::string_view, const JsonNode*>> unique;
  for (std::size_t i = 0; i < members.size(); ++i) {
    // The stable sort keeps equal keys in input order, so the last of a run is the value read
    // last: with a = 2 and then a = 3, only 3 stays.
    if (i + 1 < members.size() && members[i + 1].first == members[i].first) continue;
    unique.push_back(members[i]);
  }
  return unique;
}

const JsonNode& JsonNode::GetMember(std::string_view key) const {
  static const JsonNode empty;
  if (kind != kJsonObject || body_ == nullptr) return empty;
  const std::vector<std::string>& keys = body_->keys;
  const std::size_t n = std::min(keys.size(), body_->items.size());
  // A few members are searched from the last; more are found through their sorted order.
  constexpr std::size_t kSearchedMembers = 16;
  if (n <= kSearchedMembers) {
    for (std::size_t i = n; i > 0; --i) {
      if (keys[i - 1] == key) return body_->items[i - 1];
    }
    return empty;
  }
  // The order is a cache written by a const method, so first look-ups of one large node from
  // several threads need a lock around them. It is made again when the number of members has
  // changed.
  std::vector<std::uint32_t>& order = body_->order;
  if (order.size() != n) {
    order.resize(n);
    for (std::size_t i = 0; i < n; ++i) order[i] = static_cast<std::uint32_t>(i);
    std::stable_sort(order.begin(), order.end(), [&keys](std::uint32_t a, std::uint32_t b) { return keys[a] < keys[b]; });
  }
  // The last of the equal keys in input order is the value read last.
  const auto past = std::upper_bound(order.begin(), order.end(), key,
                                     [&keys](std::string_view k, std::uint32_t i) { return k < keys[i]; });
  // The entry before past has the greatest key not above the wanted one, which may still be a
  // smaller key.
  if (past == order.begin() || keys[*(past - 1)] != key) return empty;
  return body_->items[*(past - 1)];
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
  // Without onElement the elements would have nowhere to go, so the parse is then a plain one that
  // keeps them in the tree.
  Parser parser(stream.onElement ? &stream : nullptr);
  return parser.Value(root, cursor, text.data() + text.size());
}

bool ParseJsonValue(JsonNode& node, const char*& cursor, const char* end) {
  return Parser().Value(node, cursor, end);
}

// The first character is passed over untested, so the cursor must stand on the opening bracket.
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
  // No digits at all, as in a lone minus: the value is 0 and the characters are used up.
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
  // Tells whether input is left, not whether the word was known. Without a letter at the cursor
  // nothing is passed and the node becomes null.
  return cursor < end;
}
