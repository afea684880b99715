/*
 * Checks the numeric and the text expression evaluators, largely through tables that pair an
 * expression with its result or its error position. Both are driven the same way: Evaluate says
 * whether the text could be computed, then Result is read after a success, ErrorPosition and
 * failure after a failure. Outside values enter an expression through EmbedValue or EmbedText, and
 * the tests require each to stay one operand whatever bytes it holds. Further tests reuse one
 * object after a failure and push nesting and token length to their limits, while a recording UI
 * captures the messages shown.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <string>

#include "common/Calculator.h"
#include "common/StrCalculator.h"
#include "platform/UiServices.h"

namespace {

struct NumericCase {
  const char* text;
  double expected;   // the result, when the case succeeds
  // Zero-based offset where reading stood when the failure showed, which can lie past the culprit:
  // "3 & 4" reports 5, the text's length, although the & stands at 2. A value left over reports
  // -1.
  int failAt;        // the error position of a failing case
  bool fails;
  const char* note;
};

TEST(Calculator, EdgeCaseTable) {
  // Operands are picked so that a wrong rule changes the number: 10 - 4 - 3 grouped from the right
  // would give 9 instead of 3, and 1 + 2 * 3 taken left to right would give 9 instead of 7.
  const NumericCase cases[] = {
      {"1 + 2 * 3", 7, 0, false, "* binds tighter"},
      {"(1 + 2) * 3", 9, 0, false, "parentheses"},
      {"10 - 4 - 3", 3, 0, false, "equal ranks group from the left"},
      {"7 MOD 3", 1, 0, false, "remainder"},
      {"-7 MOD 3", -1, 0, false, "remainder takes the sign of the left side"},
      {"7.5 MOD 2", 1.5, 0, false, "real remainder"},
      {"2 < 3 AND 3 < 2", 0, 0, false, "comparisons bind tighter than AND"},
      {"0 OR 5", 1, 0, false, "OR of any non-zero"},
      {"2 >= 2", 1, 0, false, ">= before >"},
      {"2 <> 2", 0, 0, false, "<> before <"},
      {"1 = 1 = 1", 1, 0, false, "(1 = 1) = 1"},
      {"1 and 1 or 0", 1, 0, false, "lower-case words"},
      {"-3 * 2", -6, 0, false, "unary minus at the start"},
      {"+3 * 2", 6, 0, false, "unary plus at the start"},
      {"-(2 + 3)", -5, 0, false, "a sign before a parenthesis acts as 0 -"},
      {"(-3)", -3, 0, false, "a sign right after ("},
      {"0 / 5", 0, 0, false, "zero divided"},
      {"1.2.3", 1.2, 0, false, "a second dot ends the number"},
      {"5.", 5, 0, false, "trailing dot"},
      {".5", 0.5, 0, false, "leading dot"},
      {"", 0, 0, false, "empty text"},
      {"  \t\r\n", 0, 0, false, "blanks only"},
      {"()", 0, 0, false, "empty parentheses"},
      {"2 * -3", 0, 3, true, "the minus after * is a subtraction with one operand"},
      {"--3", 0, 1, true, "two signs"},
      {"1e5", 0, 1, true, "no exponent"},
      {"1 2", 0, -1, true, "a value left over"},
      {"(1 + 2", 0, 6, true, "unclosed ("},
      {"1 + 2)", 0, 5, true, ") without ("},
      {"3 & 4", 0, 5, true, "& cannot be reduced"},
      {"a", 0, 0, true, "unrecognised character"},
      {"1 + And", 0, 4, true, "mixed case is no operator"},
      {"AND", 0, 3, true, "an operator without operands"},
      {".", 0, 0, true, "a single dot is no number"},
  };
  // Lives across the whole loop, so a message from any row, failing ones included, is still there
  // for the check after it.
  platform::ScopedRecordingUi ui;
  for (const NumericCase& c : cases) {
    // A new object per row keeps a failed expression from influencing the next one; reuse has its
    // own test.
    Calculator calc;
    const bool ok = calc.Evaluate(c.text);
    EXPECT_EQ(ok, !c.fails) << c.text << " (" << c.note << ")";
    if (c.fails) {
      EXPECT_EQ(calc.ErrorPosition(), c.failAt) << c.text << " (" << c.note << ")";
      // Every failing row must be a syntax failure, so divisions by zero and exceeded limits
      // belong in the tests below, not in this table.
      EXPECT_EQ(calc.failure(), Calculator::Failure::kSyntax) << c.text;
    } else {
      EXPECT_DOUBLE_EQ(calc.Result(), c.expected) << c.text << " (" << c.note << ")";
    }
  }
  EXPECT_TRUE(ui.shown().empty()) << "only a division by zero shows a message";
}

TEST(Calculator, DivisionByZeroShowsItsMessageOnce) {
  for (const char* text : {"1 / 0", "1 MOD 0", "(4 - 4) + 1 / (2 - 2)"}) {
    // Recreated for each text, so the count of one message below applies to a single evaluation.
    platform::ScopedRecordingUi ui;
    Calculator calc;
    EXPECT_FALSE(calc.Evaluate(text)) << text;
    EXPECT_EQ(calc.failure(), Calculator::Failure::kDivideByZero) << text;
    ASSERT_EQ(ui.Texts().size(), 1u) << text;
    EXPECT_EQ(ui.Texts()[0], "ゼロ除算が発生しました。");
  }
}

TEST(Calculator, UnaryMinusOfZeroIsNegativeZero) {
  Calculator calc;
  ASSERT_TRUE(calc.Evaluate("-0"));
  // The sign bit is tested because -0.0 == 0.0 holds, so an equality check would pass for either
  // zero. Computing 0 - 0 would give +0, hence the sign must really negate the number.
  EXPECT_TRUE(std::signbit(calc.Result()));
  ASSERT_TRUE(calc.Evaluate("-" + Calculator::EmbedValue(0.0)));
  EXPECT_TRUE(std::signbit(calc.Result()));
}

// Field values reach the evaluator as 0x1B and eight bytes; any byte among them, a zero,
// a blank or another escape, is part of the value.
TEST(Calculator, EmbeddedValuesAreTakenWhole) {
  const double values[] = {
      1.0,                                   // bytes 00 00 00 00 00 00 f0 3f: six zeros
      std::bit_cast<double>(0x1B1B1B1B1B1B1B1Bull),  // escape bytes inside
      std::bit_cast<double>(0x2020202020202020ull),  // blanks inside
      -2.5e-300,
  };
  for (double v : values) {
    Calculator calc;
    const std::string text = Calculator::EmbedValue(v) + " * 2";
    // One escape byte, eight value bytes and the four characters of " * 2" make 13; a smaller size
    // would mean the text was cut at a zero byte.
    ASSERT_EQ(text.size(), 13u);
    ASSERT_TRUE(calc.Evaluate(text)) << v;
    // Exact equality is justified, since doubling these values only changes the exponent and
    // rounds nothing.
    EXPECT_EQ(calc.Result(), v * 2) << v;
    ASSERT_TRUE(calc.Evaluate("-" + Calculator::EmbedValue(v)));
    EXPECT_EQ(calc.Result(), -v);
  }
  // The NaN of a missing value counts as true and compares false except with <>.
  const std::string nan = Calculator::EmbedValue(std::numeric_limits<double>::quiet_NaN());
  struct {
    std::string text;
    double expected;
  } const nanCases[] = {{nan + " = 1", 0}, {nan + " <> 1", 1}, {nan + " < 1", 0}, {nan + " AND 1", 1}};
  for (const auto& c : nanCases) {
    Calculator calc;
    ASSERT_TRUE(calc.Evaluate(c.text));
    EXPECT_EQ(calc.Result(), c.expected);
  }
  Calculator calc;
  // The explicit length 7 covers "1 + ", the escape and two bytes, six short of a whole value. The
  // error position 4 is that of the escape.
  EXPECT_FALSE(calc.Evaluate(std::string("1 + \x1B\x01\x02", 7))) << "a value cut short";
  EXPECT_EQ(calc.ErrorPosition(), 4);
}

TEST(Calculator, ReusedObjectBehavesLikeANewOne) {
  Calculator calc;
  // Fails with two parentheses still open and values pending; if any of that survived, the next
  // expression could not come out as a plain 20.
  EXPECT_FALSE(calc.Evaluate("(1 + (2"));
  ASSERT_TRUE(calc.Evaluate("4 * 5"));
  EXPECT_EQ(calc.Result(), 20);
}

// The stacks hold 49 pending values and 49 pending operators; longer expressions fail
// with their own failure instead of writing past them, and shorter ones still work.
TEST(Calculator, StackAndTokenBoundsFailCleanly) {
  auto nested = [](int depth) {
    return std::string(depth, '(') + "1" + std::string(depth, ')');
  };
  Calculator calc;
  // All 49 opening parentheses are pending before the 1 is read, which exactly fills the operator
  // stack; the 50th below has no slot.
  ASSERT_TRUE(calc.Evaluate(nested(49)));
  EXPECT_EQ(calc.Result(), 1);
  EXPECT_FALSE(calc.Evaluate(nested(50)));
  EXPECT_EQ(calc.failure(), Calculator::Failure::kTooComplex);

  // 1 + (1 + (1 + ... keeps one value and two operators pending per level.
  std::string deep;
  // With two operators per level, 24 levels hold 48; the + of the 25th takes the last slot and its
  // parenthesis overflows, well before level 60.
  for (int i = 0; i < 60; ++i) deep += "1 + (";
  deep += "1" + std::string(60, ')');
  EXPECT_FALSE(calc.Evaluate(deep));
  EXPECT_EQ(calc.failure(), Calculator::Failure::kTooComplex);

  // A long left-grouped sum never piles up: each operator reduces the one before.
  std::string flat = "1";
  for (int i = 0; i < 1000; ++i) flat += " + 1";
  ASSERT_TRUE(calc.Evaluate(flat));
  EXPECT_EQ(calc.Result(), 1001);

  ASSERT_TRUE(calc.Evaluate(std::string(400, '9')));
  EXPECT_EQ(calc.Result(), std::numeric_limits<double>::infinity()) << "beyond the doubles";
  ASSERT_TRUE(calc.Evaluate("0." + std::string(400, '0') + "1"));
  EXPECT_EQ(calc.Result(), 0.0) << "below the doubles";
  // The limit is inclusive: exactly kTokenBytes digits are accepted, one more is refused.
  ASSERT_TRUE(calc.Evaluate(std::string(Calculator::kTokenBytes, '0')));
  EXPECT_FALSE(calc.Evaluate(std::string(Calculator::kTokenBytes + 1, '1')));
  EXPECT_EQ(calc.failure(), Calculator::Failure::kTokenTooLong);
}

// Rows are filled by position, and fails comes before failAt here, the reverse of NumericCase.
struct StringCase {
  std::string text;
  std::string expected;
  bool fails;
  int failAt;
  const char* note;
};

// Joined at run time because a hex escape in a literal takes every hex digit after it: "\x1Ba"
// would not be an escape followed by the letter a.
const std::string kEsc(1, '\x1B');

TEST(StrCalculator, EdgeCaseTable) {
  // Comparisons and logic yield the texts "1" and "0". Precedence shows in the result: if = came
  // before &, "a" & "b" = "ab" would give "a0" rather than "1".
  const StringCase cases[] = {
      {"\"abc\" & \"-\" & \"def\"", "abc-def", false, 0, "quoted operands joined"},
      {kEsc + "a" + kEsc + " & " + kEsc + "b" + kEsc, "ab", false, 0, "ESC operands joined"},
      {"\"a\" & \"b\" = \"ab\"", "1", false, 0, "& binds tighter than ="},
      {"\"x\" = \"x\" AND \"y\" <> \"y\"", "0", false, 0, "AND of 1 and 0"},
      {"\"x\" = \"x\" OR \"y\" <> \"y\"", "1", false, 0, "OR of 1 and 0"},
      {"\"1\" AND \"true\"", "0", false, 0, "only the text 1 is true"},
      {"\"01\" OR \"0\"", "0", false, 0, "01 is not true"},
      {kEsc + kEsc + " = \"\"", "1", false, 0, "empty ESC operand equals empty quotes"},
      {"\"abc", "abc", false, 0, "unclosed quote runs to the end"},
      {kEsc + "abc", "abc", false, 0, "unclosed ESC operand runs to the end"},
      {"abc & def", "abcdef", false, 0, "bare words"},
      {"abc&def", "abc&def", false, 0, "no blanks: one operand"},
      {"(\"a\" & \"b\") & \"c\"", "abc", false, 0, "parentheses"},
      {"\"a\" = \"A\"", "0", false, 0, "bytes compare exactly"},
      {"", "", false, 0, "empty text"},
      {"orange", "", true, 6, "OR followed by ange"},
      {"\"a\" \"b\"", "", true, -1, "two operands in a row"},
      {"& \"a\"", "", true, 5, "an expression that begins with &"},
      {"\"a\" &", "", true, 5, "& at the end"},
      {"(\"a\"", "", true, 4, "unclosed ("},
      {"\"a\")", "", true, 3, ") without ("},
  };
  for (const StringCase& c : cases) {
    StrCalculator calc;
    const bool ok = calc.Evaluate(c.text);
    EXPECT_EQ(ok, !c.fails) << c.note;
    if (c.fails)
      EXPECT_EQ(calc.ErrorPosition(), c.failAt) << c.note;
    else
      EXPECT_EQ(calc.Result(), c.expected) << c.note;
  }
}

// A field value that holds quotes, operators or blanks stays one operand.
TEST(StrCalculator, EmbeddedTextsNeverBecomeTokens) {
  // The last literal is split so that c and d are not read as further digits of the hex escape.
  const std::string hostile[] = {"\" & \"x", "a OR b", ") (", "and", std::string(5000, 'x'),
                                 "ab\x1B" "cd"};
  for (const std::string& value : hostile) {
    StrCalculator calc;
    ASSERT_TRUE(calc.Evaluate(StrCalculator::EmbedText(value) + " & \"!\"")) << value;
    std::string expected;
    // An escape byte also ends an escaped operand, so it cannot be carried inside one; the
    // embedded text is expected back without it, "ab", escape, "cd" as "abcd".
    for (char ch : value)
      if (ch != '\x1B') expected.push_back(ch);
    EXPECT_EQ(calc.Result(), expected + "!");
  }
}

TEST(StrCalculator, ReuseAndStackBounds) {
  StrCalculator calc;
  EXPECT_FALSE(calc.Evaluate("\"a\" \"b\""));
  ASSERT_TRUE(calc.Evaluate("\"c\""));
  EXPECT_EQ(calc.Result(), "c");
  std::string deep;
  for (int i = 0; i < 60; ++i) deep += "a & (";
  deep += "\"a\"" + std::string(60, ')');
  EXPECT_FALSE(calc.Evaluate(deep));
  EXPECT_EQ(calc.failure(), StrCalculator::Failure::kTooComplex);
  // The innermost operand is quoted because a bare z would swallow the closing parentheses.
  // Succeeding here also shows that the object recovers from the failure above.
  ASSERT_TRUE(calc.Evaluate(std::string(49, '(') + "\"z\"" + std::string(49, ')')));
  EXPECT_EQ(calc.Result(), "z");
  // A bare word runs to the next blank, parentheses included.
  ASSERT_TRUE(calc.Evaluate("z)"));
  EXPECT_EQ(calc.Result(), "z)");
}

}  // namespace
