/*
 * Checks how numbers are rounded, parsed, grouped and written. Most tests walk a table of inputs
 * and expected results, many of them at limits: the int range, maximum digit counts, blank text
 * and fields cut by a given length. The last two tests deal with make_E21, first with fixed texts
 * and a warning for infinity, then by comparing thousands of values with Python's output.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "common/Numbers.h"
#include "platform/UiServices.h"
#include "tests/support/TestSupport.h"

namespace {

// The halves 2.5 and -2.5 tell this rule from rounding to even, which would give 2 and -2.
TEST(Numbers, RoundToIntHalfAwayFromZero) {
  struct Case {
    double x;
    int expected;
  } const cases[] = {{0.5, 1}, {-0.5, -1}, {1.49, 1}, {-1.49, -1}, {2.5, 3}, {-2.5, -3}, {0.0, 0}, {-0.0, 0}};
  for (const Case& c : cases) EXPECT_EQ(RoundToInt(c.x), c.expected) << c.x;
}

// Coordinates of any size a file can hold reach the rounding of device units (found by
// fuzzing: a layer with 2e22 in it).
TEST(Numbers, RoundToIntClampsToTheIntRange) {
  constexpr int kMax = std::numeric_limits<int>::max();
  constexpr int kMin = std::numeric_limits<int>::min();
  struct Case {
    double x;
    int expected;
  } const cases[] = {
      {2e22, kMax},
      {-2e22, kMin},
      {std::numeric_limits<double>::infinity(), kMax},
      {-std::numeric_limits<double>::infinity(), kMin},
      {std::numeric_limits<double>::quiet_NaN(), 0},
      {2147483646.4, 2147483646},
      {2147483646.5, kMax},
      {2147483647.0, kMax},
      {-2147483647.4, -2147483647},
      {-2147483647.5, kMin},
      {-2147483648.0, kMin},
      {-2147483649.0, kMin},
  };
  for (const Case& c : cases) EXPECT_EQ(RoundToInt(c.x), c.expected) << c.x;
}

// Leading blanks do not count towards the limit of 31 characters, and commas are dropped wherever
// they stand. Text without a leading number gives 0 and not kNoNumber, so a caller cannot tell
// "abc" from "0" by the result.
TEST(Numbers, ParseNumber) {
  struct Case {
    std::string text;
    double expected;
    const char* note;
  } const cases[] = {
      {"1,234.5", 1234.5, "thousands comma"},
      {"", kNoNumber, "empty"},
      {"  \t ", kNoNumber, "blank"},
      {std::string(32, '1'), kNoNumber, "32 digits are too long"},
      {"  " + std::string(31, '1'), 1111111111111111111111111111111.0, "31 after leading blanks"},
      {"abc", 0, "no number at the start"},
      {",", kNoNumber, "only commas"},
      {",,,", kNoNumber, "only commas"},
      {"12abc", 12, "numeric prefix"},
      {" -3.5e2", -350, "exponent and sign"},
      {"1,2,3", 123, "commas anywhere"},
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(ParseNumber(c.text), c.expected) << c.note;
}

// The result has three values: -1 for empty or blank text, 0 for text that is no number, and 1 for
// a number. Sixteen digits are the most accepted, not counting a minus sign. The check is loose
// about points, as "1.2.3" passes, but rejects a plus sign.
TEST(Numbers, IsNumberText) {
  struct Case {
    std::string text;
    int expected;
  } const cases[] = {
      {"", -1},        {" \t\r\n", -1}, {"-", 0},     {"1.2.3", 1},
      {"+5", 0},       {std::string(17, '9'), 0},       {std::string(16, '9'), 1},
      {"-" + std::string(16, '9'), 1},  {" 1,000 \r\n", 1}, {"12a", 0},
      {"--1", 0},      {"1 2", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(IsNumberText(c.text), c.expected) << "<" << c.text << ">";
}

// Only digits before the decimal point are grouped. For "12 3456" the part up to the blank is
// dropped, leaving "3,456".
TEST(Numbers, FormatThousands) {
  struct Case {
    const char* in;
    const char* out;
  } const cases[] = {
      {"-1234567.891", "-1,234,567.891"}, {"999", "999"},     {"1000", "1,000"},
      {"123456", "123,456"},              {"0.12345", "0.12345"}, {"12 3456", "3,456"},
      {"", ""},                           {"-1000", "-1,000"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatThousands(c.in), c.out) << c.in;
}

TEST(Numbers, FixedWidthFields) {
  struct IntCase {
    std::string text;
    // The field covers at most this many characters, and the text may be shorter, as in "7" with
    // 10.
    int len;
    int expected;
  } const ints[] = {
      {" 00 12", 6, 12}, {"12 34", 5, 12}, {"-5", 2, -5}, {"12345", 3, 123},
      {"99", 0, 0},      {"7", 10, 7},     {"5-3", 3, 5}, {"  -  8", 6, -8},
      // The int32 limits, as fields of nine or more digits hold them.
      {"-2147483648", 11, -2147483647 - 1}, {"2147483647", 10, 2147483647},
  };
  // Blanks are skipped before the first digit, even after a minus sign. Once digits have begun,
  // the first other character ends the number, so "12 34" gives 12 and "5-3" gives 5.
  for (const IntCase& c : ints) EXPECT_EQ(ParseFixedInt(c.text, c.len), c.expected) << c.text;

  // Fields beyond the range of int wrap around as the digits are taken; the negative of the
  // lowest int is itself (found by fuzzing).
  const IntCase wrapping[] = {
      {"-2147483648", 11, std::numeric_limits<int>::min()},
      {"2147483648", 10, std::numeric_limits<int>::min()},
      {"-4294967295", 11, 1},
      {"-10000000000000000000000000000000000000000000000000000", 53, 0},
  };
  // For "-4294967295" the digits wrap to -1 and the sign turns that into 1. The long power of ten
  // contains 2 to the 32nd as a factor, so its low 32 bits are 0.
  for (const IntCase& c : wrapping) EXPECT_EQ(ParseFixedInt(c.text, c.len), c.expected) << c.text;

  struct HexCase {
    std::string text;
    int len;
    unsigned expected;
  } const hexes[] = {{"  ff", 4, 0xFFu}, {"1A2g", 4, 0x1A2u}, {"0x10", 4, 0x10u}, {"ABCD", 2, 0xABu}};
  for (const HexCase& c : hexes) EXPECT_EQ(ParseFixedHex(c.text, c.len), c.expected) << c.text;

  EXPECT_DOUBLE_EQ(ParseFixedDouble(" 12.5xyz", 8), 12.5);
  EXPECT_DOUBLE_EQ(ParseFixedDouble("12.5678", 4), 12.5);
  EXPECT_DOUBLE_EQ(ParseFixedDouble("abc", 3), 0.0);
  // The NUL inside the field ends the number. The literal is split because "\05" would be read as
  // a single octal escape.
  EXPECT_DOUBLE_EQ(ParseFixedDouble(std::string("1\0" "5", 3), 3), 1.0);
}

// The width of 21 is made up of a sign or blank, one digit, the point, 14 decimals and four
// characters of exponent.
TEST(Numbers, MakeE21) {
  struct Case {
    double value;
    const char* text;
  } const cases[] = {
      {139.7671234567891, " 1.39767123456789E+02"},
      {-35.5, "-3.55000000000000E+01"},
      {0.0, " 0.00000000000000E+00"},
      {1e-5, " 1.00000000000000E-05"},
  };
  for (const Case& c : cases) {
    std::string text = make_E21(c.value);
    EXPECT_EQ(text, c.text);
    EXPECT_EQ(text.size(), 21u);
  }

  platform::ScopedRecordingUi ui;
  std::string inf = make_E21(std::numeric_limits<double>::infinity());
  ASSERT_EQ(ui.shown().size(), 1u);
  EXPECT_EQ(ui.shown()[0].text, "make_E21 " + inf + "\n");
  EXPECT_NE(inf.find("INF"), std::string::npos);
}

// The fast writer must give exactly what python's '%21.14E' gives, ties and extremes
// included.
TEST(Numbers, E21AgreesWithPythonEverywhere) {
  // The list holds the smallest subnormal, the smallest normal and the largest double, values just
  // below 1000 where rounding may carry into the exponent, and an exact tie in 123456789012345.5.
  // For -1e-100 the three-digit exponent makes the text 22 characters long.
  std::vector<double> values = {-0.0, 5e-324, 2.2250738585072014e-308, 1.7976931348623157e308,
                                9.999999999999995e2, 9.9999999999999949e2, 0.5, 1e100, -1e-100,
                                123456789012345.5, 2.5e-15, 139.76712345678905};
  std::mt19937_64 random(8);
  for (int i = 0; i < 3000; ++i) {
    // Random bit patterns reach the whole range of exponents, which a uniform distribution would
    // hardly do. The fixed seed repeats the same patterns on each run.
    std::uint64_t bits = random();
    double v;
    std::memcpy(&v, &bits, sizeof v);
    // Infinities are left out because make_E21 shows a warning for them, and NaN has no number to
    // compare.
    if (std::isfinite(v)) values.push_back(v);
    values.push_back(std::uniform_real_distribution<double>(-180, 180)(random));
  }
  std::string input;
  std::string ours;
  for (double v : values) {
    char text[40];
    // Seventeen significant digits let Python read back exactly the same double, so a difference
    // can only come from the formatting.
    std::snprintf(text, sizeof text, "%.17g\n", v);
    input += text;
    ours += make_E21(v) + "\n";
  }
  const auto python = testsupport::RunPython(
      "import sys\nfor l in sys.stdin: sys.stdout.write('%21.14E\\n' % float(l))", {}, input);
  ASSERT_EQ(python.exitCode, 0);
  EXPECT_EQ(ours, python.out);
}

}  // namespace
