// The JSON reader: its tree, its leniency at syntax errors, the decoded escapes (checked
// against python's json.dumps) and the nesting bound.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "common/Json.h"
#include "tests/support/TestSupport.h"

namespace {

JsonNode Parse(std::string_view text) {
  JsonNode root;
  EXPECT_TRUE(ParseJson(root, text));
  return root;
}

TEST(Json, TreeOfValues) {
  EXPECT_EQ(Parse("").kind, kJsonNull) << "an empty text";
  const JsonNode numbers = Parse(" [1, -2.50, 3e2] ");
  ASSERT_EQ(numbers.kind, kJsonArray);
  ASSERT_EQ(numbers.Items().size(), 3u);
  const char* texts[] = {"1", "-2.50", "3e2"};
  const double values[] = {1.0, -2.5, 300.0};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(numbers.Items()[i].kind, kJsonNumber);
    EXPECT_EQ(numbers.Items()[i].Text(), texts[i]) << "the digits as written";
    EXPECT_EQ(numbers.Items()[i].number, values[i]);
  }
  const JsonNode object = Parse(R"({"b":1,"a":"x"})");
  ASSERT_EQ(object.kind, kJsonObject);
  EXPECT_EQ(object.Keys(), (std::vector<std::string>{"b", "a"})) << "input order";
  std::vector<std::string> mapOrder;
  for (const auto& [key, value] : object.Members()) mapOrder.emplace_back(key);
  EXPECT_EQ(mapOrder, (std::vector<std::string>{"a", "b"})) << "byte-wise order";
  EXPECT_EQ(object.GetMember("a").Text(), "x");
  EXPECT_EQ(object.GetMember("missing").kind, kJsonNull);
  EXPECT_EQ(numbers.GetMember("a").kind, kJsonNull) << "an array has no members";

  const JsonNode words = Parse("[true, false, null, maybe]");
  ASSERT_EQ(words.Items().size(), 4u);
  EXPECT_EQ(words.Items()[0].kind, kJsonBoolean);
  EXPECT_TRUE(words.Items()[0].boolean);
  EXPECT_EQ(words.Items()[1].kind, kJsonBoolean);
  EXPECT_FALSE(words.Items()[1].boolean);
  EXPECT_EQ(words.Items()[2].kind, kJsonNull);
  EXPECT_EQ(words.Items()[3].kind, kJsonNull) << "an unquoted word";
  EXPECT_EQ(Parse("[1-2]").Items().at(0).number, 1.0) << "the longest valid prefix";
  EXPECT_EQ(Parse("[1-2]").Items().at(0).Text(), "1-2");
}

TEST(Json, LenientAtSyntaxErrors) {
  EXPECT_EQ(Parse("[1,2,]").Items().size(), 2u) << "a trailing comma directly before ]";
  EXPECT_EQ(Parse(R"({"a":1,})").Keys().size(), 1u) << "a trailing comma directly before }";
  const JsonNode spaced = Parse("[1, ]");
  ASSERT_EQ(spaced.Items().size(), 2u) << "a comma, white space and ] add an item";
  EXPECT_EQ(spaced.Items()[1].kind, kJsonNull);
  const JsonNode noColon = Parse(R"({"a":1,"b" 2,"c":3})");
  EXPECT_EQ(noColon.kind, kJsonObject);
  EXPECT_EQ(noColon.GetMember("a").number, 1.0) << "members before the error stay";
  EXPECT_EQ(noColon.GetMember("c").kind, kJsonNull);
  const JsonNode cut = Parse(R"({"a":[1,2)");
  EXPECT_EQ(cut.GetMember("a").Items().size(), 2u) << "a text cut short keeps what was read";
  const JsonNode open = Parse(R"(["abc)");
  EXPECT_EQ(open.Items().at(0).Text(), "abc") << "an unclosed string keeps its bytes";
  const JsonNode twice = Parse(R"({"k":1,"k":2})");
  EXPECT_EQ(twice.Keys().size(), 2u) << "listed twice";
  EXPECT_EQ(twice.GetMember("k").number, 2.0) << "the value read last holds";
  EXPECT_EQ(Parse("['it\"]").Items().at(0).Text(), "it") << "an apostrophe string ends at a quote";
}

// Escapes are decoded: a text comes back as written (the reader of the file format would
// otherwise turn "\n" into the letter n and "\u3042" into "u3042").
TEST(Json, EscapesAreDecoded) {
  struct Case {
    const char* json;
    std::string text;
    const char* note;
  } const cases[] = {
      {R"(["a\"b"])", "a\"b", "escaped quote"},
      {R"(["a\\b"])", "a\\b", "escaped backslash"},
      {R"(["a\/b"])", "a/b", "escaped slash"},
      {R"(["l1\nl2\tx\r"])", "l1\nl2\tx\r", "line feed, tab, carriage return"},
      {R"(["\b\f"])", "\b\f", "backspace and form feed"},
      {R"(["\u3042\u00e9"])", "あé", "BMP characters"},
      {R"(["\ud83d\ude00"])", "\xF0\x9F\x98\x80", "a surrogate pair"},
      {R"(["\ud83d."])", "\xEF\xBF\xBD.", "a lone high surrogate"},
      {R"(["\ude00"])", "\xEF\xBF\xBD", "a lone low surrogate"},
      {R"(["\u12G4"])", "u12G4", "no four hex digits: the letter u and the rest as they are"},
      {R"(["\q"])", "q", "an unknown escape gives the character"},
  };
  for (const Case& c : cases) {
    const JsonNode root = Parse(c.json);
    ASSERT_EQ(root.Items().size(), 1u) << c.note;
    EXPECT_EQ(root.Items()[0].kind, kJsonString) << c.note;
    EXPECT_EQ(root.Items()[0].Text(), c.text) << c.note;
  }
}

TEST(Json, AsciiEscapedTextOfPythonComesBackAsWritten) {
  const std::vector<std::string> texts = {"駅前 \"広場\"", "改行\r\n二行目", "𠮷野家", "tab\tback\\slash/"};
  std::string program = "import json, sys\nprint(json.dumps([";
  for (std::size_t i = 0; i < texts.size(); ++i) {
    if (i > 0) program += ",";
    program += "sys.argv[" + std::to_string(i + 1) + "]";
  }
  program += "], ensure_ascii=True))";
  const testsupport::CommandResult dumped = testsupport::RunPython(program, texts);
  ASSERT_EQ(dumped.exitCode, 0);
  EXPECT_TRUE(std::all_of(dumped.out.begin(), dumped.out.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
      << "ASCII only: " << dumped.out;
  const JsonNode root = Parse(dumped.out);
  ASSERT_EQ(root.Items().size(), texts.size());
  for (std::size_t i = 0; i < texts.size(); ++i) EXPECT_EQ(root.Items()[i].Text(), texts[i]);
}

TEST(Json, DeepNestingStopsWithoutExhaustingTheStack) {
  constexpr int kDepth = 10000;
  for (const char* open : {"[", "{\"a\":"}) {
    std::string text;
    for (int i = 0; i < kDepth; ++i) text += open;
    const JsonNode root = Parse(text);
    int depth = 0;
    const JsonNode* node = &root;
    while (node->kind == kJsonArray || node->kind == kJsonObject) {
      ++depth;
      if (node->kind == kJsonArray) {
        if (node->Items().empty()) break;
        node = &node->Items()[0];
      } else {
        if (node->Members().empty()) break;
        node = node->Members().front().second;
      }
    }
    EXPECT_LE(depth, kMaxJsonDepth + 1) << open;
  }
  // Nesting within the bound is read whole.
  std::string ok;
  for (int i = 0; i < 100; ++i) ok += "[";
  ok += "7";
  for (int i = 0; i < 100; ++i) ok += "]";
  const JsonNode root = Parse(ok);
  const JsonNode* node = &root;
  for (int i = 0; i < 100; ++i) {
    ASSERT_EQ(node->Items().size(), 1u);
    node = &node->Items()[0];
  }
  EXPECT_EQ(node->number, 7.0);
}

TEST(Json, StreamedElementsAreHandedOverAndNotKept) {
  JsonNode root;
  std::vector<double> seen;
  int starts = 0;
  JsonStream stream{"features", [&] { ++starts; }, [&](JsonNode&& e) { seen.push_back(e.number); }};
  ParseJsonStreaming(root, R"({"type":"X","features":[1,2,3],"inner":{"features":[9]}})", stream);
  EXPECT_EQ(seen, (std::vector<double>{1, 2, 3})) << "only the root's member";
  EXPECT_EQ(starts, 1);
  EXPECT_TRUE(root.GetMember("features").Items().empty());
  EXPECT_EQ(root.GetMember("inner").GetMember("features").Items().size(), 1u);
  EXPECT_EQ(root.GetMember("type").Text(), "X");
}

// A number beyond the double range is no number (NaN), so that no reader takes it for a
// coordinate; the range is python's: float() gives an infinity exactly beyond it. Numbers
// below the range read as python reads them (0 or the nearest tiny value).
TEST(Json, NumbersBeyondTheDoubleRangeAreNoNumbers) {
  const char* texts[] = {"1e999", "-1e999", "1.8e308", "1.7976931348623157e308", "1e-999", "-4.9e-324", "35"};
  std::string list;
  for (const char* t : texts) list += std::string(t) + "\n";
  const testsupport::CommandResult python = testsupport::RunPython(
      "import sys\nfor t in sys.stdin.read().split():\n    v = float(t)\n    print('inf' if v in (float('inf'), "
      "float('-inf')) else repr(v))\n",
      {}, list);
  ASSERT_EQ(python.exitCode, 0);
  std::istringstream answers(python.out);
  for (const char* t : texts) {
    SCOPED_TRACE(t);
    std::string answer;
    ASSERT_TRUE(answers >> answer);
    const JsonNode array = Parse("[" + std::string(t) + "]");
    ASSERT_EQ(array.Items().size(), 1u);
    EXPECT_EQ(array.Items()[0].kind, kJsonNumber);
    EXPECT_EQ(array.Items()[0].Text(), t) << "the characters as written";
    if (answer == "inf") {
      EXPECT_TRUE(std::isnan(array.Items()[0].number)) << array.Items()[0].number;
    } else {
      EXPECT_EQ(array.Items()[0].number, std::strtod(answer.c_str(), nullptr));
    }
  }
}

}  // namespace
