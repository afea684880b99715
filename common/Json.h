// A small, lenient JSON reader: a text held in memory becomes a tree of JsonNode values.
// It serves the GeoJSON import and the GeoJSON vector tiles.
//
// Strings are UTF-8 as in those files; their escapes are decoded (\uXXXX with surrogate
// pairs to UTF-8, \n, \t, \", \\ ...), so that a text comes back as it was written. A
// syntax error never fails the parse: the innermost array or object stops there, what was
// read so far stays in the tree, and the enclosing readers go on from that position (they
// normally stop at their next separator test). Callers check the structure they expect.
//
// Arrays and objects nest at most kMaxJsonDepth deep; a deeper one is a syntax error at
// its opening bracket, so hostile nesting cannot exhaust the stack.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

inline constexpr int kJsonNull = 0;  // null, any other word, or nothing read
inline constexpr int kJsonBoolean = 1;
inline constexpr int kJsonNumber = 2;
inline constexpr int kJsonString = 3;
inline constexpr int kJsonArray = 4;
inline constexpr int kJsonObject = 5;

// Real GeoJSON files and tiles nest a few levels deep (a MultiPolygon's positions lie at
// depth 7); this leaves ample room and keeps the recursion shallow.
inline constexpr int kMaxJsonDepth = 256;

// One value. Numbers, booleans, null and texts of up to kInlineText bytes (a coordinate's
// digits, a short property) live in the node itself, 40 bytes, without a block of their
// own; arrays, objects and longer texts keep one block. A feature collection's coordinates
// thus cost a few times their text, not tens of times.
class JsonNode {
 public:
  JsonNode() = default;
  JsonNode(const JsonNode& other);
  JsonNode& operator=(const JsonNode& other);
  JsonNode(JsonNode&&) noexcept = default;
  JsonNode& operator=(JsonNode&&) noexcept = default;
  ~JsonNode() = default;

  std::uint8_t kind = kJsonNull;
  bool boolean = false;

  // A string's text; for a number the characters it was read from.
  std::string_view Text() const {
    return body_ != nullptr && inlineSize_ == kLongText ? std::string_view(body_->text)
                                                        : std::string_view(inline_, inlineSize_);
  }
  void SetText(std::string_view text);
  // An array's elements, or an object's values, in input order.
  const std::vector<JsonNode>& Items() const { return body_ != nullptr ? body_->items : EmptyItems(); }
  std::vector<JsonNode>& MutableItems() { return Body().items; }
  // An object's keys in input order, one per value of Items(). A key given twice is listed
  // twice; its member is the value read last.
  const std::vector<std::string>& Keys() const { return body_ != nullptr ? body_->keys : EmptyKeys(); }
  std::vector<std::string>& MutableKeys() { return Body().keys; }
  // An object's members by key in byte-wise order, each key once with the value read last.
  std::vector<std::pair<std::string_view, const JsonNode*>> Members() const;

  // The member of an object for key; for a node that is no object, or has no such member,
  // a shared empty node (kind 0).
  const JsonNode& GetMember(std::string_view key) const;
  bool IsString(std::string_view value) const { return kind == kJsonString && Text() == value; }

  double number = 0.0;

 private:
  // The longest text kept in the node itself; kLongText marks a text in the block.
  static constexpr std::size_t kInlineText = 21;
  static constexpr std::uint8_t kLongText = 0xFF;
  struct Block {
    std::string text;
    std::vector<std::string> keys;
    std::vector<JsonNode> items;
    // The indexes of the members sorted by key, made at the first look-up of an object of
    // many members so that reading every member of a large object stays n log n.
    mutable std::vector<std::uint32_t> order;
  };
  static const std::vector<JsonNode>& EmptyItems();
  static const std::vector<std::string>& EmptyKeys();
  Block& Body() {
    if (body_ == nullptr) body_ = std::make_unique<Block>();
    return *body_;
  }

  std::uint8_t inlineSize_ = 0;
  char inline_[kInlineText] = {};
  std::unique_ptr<Block> body_;
};

// Parses text into root (reset first). Always true: see the failure rules above.
bool ParseJson(JsonNode& root, std::string_view text);

// The same parse, except that the elements of the root object's member streamKey (when it
// is an array) are handed to onElement one by one as each is complete and are not kept in
// the tree; onStart runs each time such an array begins (a repeated key starts over). A
// large feature collection thus never stands in memory as a whole tree.
struct JsonStream {
  std::string_view streamKey;
  std::function<void()> onStart;
  std::function<void(JsonNode&& element)> onElement;
};
bool ParseJsonStreaming(JsonNode& root, std::string_view text, const JsonStream& stream);

// The steps of the reader, for tests and for callers that read one value in place. The
// cursor moves through [cursor, end).
bool ParseJsonValue(JsonNode& node, const char*& cursor, const char* end);
bool ParseJsonArray(JsonNode& node, const char*& cursor, const char* end);
bool ParseJsonObject(JsonNode& node, const char*& cursor, const char* end);
// Appends the decoded string to text; false when the input ends before the closing quote.
bool ParseJsonString(std::string& text, const char*& cursor, const char* end);
// The longest valid prefix of the number's characters; a number beyond the double range
// (1e999) is NaN, one below it reads as 0 or as the nearest tiny value.
double ParseJsonNumber(std::string& text, const char*& cursor, const char* end);
bool ParseJsonWord(JsonNode& node, const char*& cursor, const char* end);
