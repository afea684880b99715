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
#include <functional>
#include <map>
#include <string>
#include <string_view>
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

struct JsonNode {
  JsonNode() = default;
  JsonNode(const JsonNode&) = default;
  JsonNode& operator=(const JsonNode&) = default;
  JsonNode(JsonNode&&) noexcept = default;
  JsonNode& operator=(JsonNode&&) noexcept = default;

  int kind = kJsonNull;
  bool boolean = false;
  double number = 0.0;
  // A string's text; for a number the characters it was read from.
  std::string text;
  // An object's members by key (byte-wise order) and its keys in input order. A key given
  // twice is listed twice in keys; its member holds the value read last.
  std::map<std::string, JsonNode, std::less<>> members;
  std::vector<std::string> keys;
  // An array's elements in input order.
  std::vector<JsonNode> items;

  // The member of an object for key; for a node that is no object, or has no such member,
  // a shared empty node (kind 0).
  const JsonNode& GetMember(std::string_view key) const;
  bool IsString(std::string_view value) const { return kind == kJsonString && text == value; }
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
