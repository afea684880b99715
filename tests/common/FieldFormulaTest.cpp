/*
 * Covers the two stages of a field formula. Compiling resolves the bracketed names to indices into
 * a list of field names and shows a message for a broken formula. Evaluating takes the formula
 * with one value per reference, matched by position, so the values must be in the order in which
 * compiling reported the fields.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/FieldFormula.h"
#include "platform/UiServices.h"

namespace {

using fieldformula::CompileFormula;

const std::vector<std::string> kNames = {"UserID", "名称", "番号", "ゾーン", "A", "B"};

// Names are matched by case, so [a] is unknown although A exists. References resolved before an
// error stay in the list, as {4} shows for "[A] + [名称". An empty formula is refused without a
// message.
TEST(FieldFormula, CompileResolvesReferencesOrReportsWhy) {
  struct Case {
    const char* formula;
    bool stringMode;
    bool ok;
    std::vector<int> fields;  // resolved references, in order
    const char* message;      // the one message shown; empty: none
  } const cases[] = {
      {"[名称] & \"-\" & [番号]", true, true, {1, 2}, ""},
      {"[A] / [B]", false, true, {4, 5}, ""},
      {"\"fixed\"", true, true, {}, ""},
      {"[ゾーン] & [UserID]", true, true, {3, 0}, ""},  // UTF-8 names hold no ] byte
      {"[a] + 1", false, false, {}, "[a]\nフィールド名が不正です。"},
      {"[A] + [名称", false, false, {4}, "計算式が不正です。"},
      {"[A] & \"x\"", false, false, {4}, "計算式が不正です。"},
      {"[A] [B]", true, false, {4, 5}, "計算式が不正です。"},
      {"", true, false, {}, ""},
  };
  for (const Case& c : cases) {
    platform::ScopedRecordingUi ui;
    // The leftover 99 shows that the list is cleared first, also when compiling fails.
    std::vector<int> fields = {99};
    EXPECT_EQ(CompileFormula(kNames, c.formula, c.stringMode, &fields), c.ok) << c.formula;
    EXPECT_EQ(fields, c.fields) << c.formula;
    const std::vector<std::string> expected =
        std::string(c.message).empty() ? std::vector<std::string>{}
                                       : std::vector<std::string>{c.message};
    EXPECT_EQ(ui.Texts(), expected) << c.formula;
  }
}

TEST(FieldFormula, CompileWithNoNamesRejectsEveryReference) {
  platform::ScopedRecordingUi ui;
  std::vector<int> fields;
  EXPECT_FALSE(CompileFormula({}, "[A]", true, &fields));
  EXPECT_EQ(ui.Texts(), std::vector<std::string>{"[A]\nフィールド名が不正です。"});
}

// Values that look like formula text stay values.
TEST(FieldFormula, StringValuesAreNeverSplicedIntoTheFormula) {
  const std::string formula = "[名称] & \"-\" & [番号]";
  struct Case {
    std::vector<std::string> values;
    std::string expected;
  } const cases[] = {
      {{"東京", "12"}, "東京-12"},
      {{"", ""}, "-"},  // no joined row: empty operands, the hyphen alone
      {{"a\" & \"b", "x"}, "a\" & \"b-x"},
      {{"\x1B" "1\x1B", "OR"}, "\x1B" "1\x1B-OR"},
      {{") (", "AND"}, ") (-AND"},
  };
  // Quotes, parentheses, operator words and control characters inside a value must come out
  // unchanged.
  for (const Case& c : cases) {
    std::string result;
    ASSERT_TRUE(fieldformula::EvaluateString(formula, c.values, &result)) << c.expected;
    EXPECT_EQ(result, c.expected);
  }
  std::string result;
  ASSERT_TRUE(fieldformula::EvaluateString("[A] = [B]", std::vector<std::string>{"x", "x"}, &result));
  // A true comparison yields the text "1".
  EXPECT_EQ(result, "1");
}

TEST(FieldFormula, NumericValuesTravelAsDoubles) {
  platform::ScopedRecordingUi ui;
  double result = 0;
  ASSERT_TRUE(fieldformula::EvaluateNumeric("[A] * 2 + [B]", std::vector<double>{1.5, -0.25}, &result));
  // 1.5 * 2 - 0.25 is exact in binary, so no tolerance is needed.
  EXPECT_EQ(result, 2.75);
  EXPECT_FALSE(fieldformula::EvaluateNumeric("[A] / [B]", std::vector<double>{1, 0}, &result));
  // This is the complete list of messages, so the first, successful evaluation must have shown
  // none.
  EXPECT_EQ(ui.Texts(), std::vector<std::string>{"ゼロ除算が発生しました。"});
}

}  // namespace
