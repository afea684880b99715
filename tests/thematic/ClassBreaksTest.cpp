/*
 * Checks EqualIntervalBreaks against numpy's linspace and against fixed answers. A table of cases
 * goes as text to one python3 run, and the boundaries it prints are parsed back and matched to the
 * cases by position, so the input, the output and the table must keep the same order. Two further
 * tests need no reference tool: one pins a worked range exactly, the other the class counts that
 * yield an empty result.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/TestSupport.h"
#include "thematic/ClassBreaks.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

struct Case {
  const char* note;
  std::vector<double> values;
  int classes;
};

// numpy's linspace from the largest value rounded up to the smallest rounded down, over the
// finite values (both ends 0 without any), one line of boundaries per case.
std::vector<std::vector<double>> NumpyBreaks(const std::vector<Case>& cases) {
  std::string input;
  char number[40];
  for (const Case& c : cases) {
    input += std::to_string(c.classes);
    for (const double v : c.values) {
      // Seventeen significant digits bring a double back unchanged, so python computes from the
      // same values; infinities and NaN are printed as words that python's float() reads.
      std::snprintf(number, sizeof number, " %.17g", v);
      input += number;
    }
    // A case without values still sends its class count, so python answers it with a line of its
    // own and the positions stay in step.
    input += '\n';
  }
  const char* program =
      "import sys\n"
      "import numpy as np\n"
      "for line in sys.stdin:\n"
      "    fields = line.split()\n"
      "    n = int(fields[0])\n"
      "    v = np.array([float(x) for x in fields[1:]], dtype=float)\n"
      "    v = v[np.isfinite(v)]\n"
      "    lo, hi = (np.floor(v.min()), np.ceil(v.max())) if v.size else (0.0, 0.0)\n"
      "    print(' '.join(repr(float(b)) for b in np.linspace(hi, lo, n + 1)))\n";
  const testsupport::CommandResult r = testsupport::RunPython(program, {}, input);
  std::vector<std::vector<double>> lines;
  // The empty list of a failed run trips the caller's size check, so the test fails instead of
  // comparing nothing.
  if (r.exitCode != 0) return lines;
  std::istringstream text(r.out);
  std::string line;
  while (std::getline(text, line)) {
    std::istringstream fields(line);
    std::vector<double> breaks;
    double b = 0;
    while (fields >> b) breaks.push_back(b);
    lines.push_back(breaks);
  }
  return lines;
}

TEST(EqualIntervalBreaks, AgreeWithNumpy) {
  const std::vector<Case> cases = {
      {"a field from 3.2 to 17.8 in 5 classes", {3.2, 9.1, 17.8, 12.0}, 5},
      {"one class", {3.2, 17.8}, 1},
      {"the largest count", {-12.5, 0.25, 7.75, 1000.0}, kMaxRangeClasses},
      {"whole numbers keep their ends", {0, 10, 20, 30}, 3},
      {"negative values round outwards", {-17.8, -3.2}, 4},
      {"thirds of an uneven range", {0.1, 99.9}, 3},
      {"one value", {42.5}, 4},
      {"all values equal and whole", {7, 7, 7}, 2},
      {"no values", {}, 3},
      {"values that are not numbers are left out", {kNaN, 2.5, kInf, 8.5, -kInf}, 3},
      {"large magnitudes", {-2.5e9, 1.25e12}, 7},
      {"tiny values", {1e-12, 2e-12}, 2},
  };
  const auto expected = NumpyBreaks(cases);
  // An ASSERT, because the loop below indexes both lists with the same i.
  ASSERT_EQ(expected.size(), cases.size()) << "python3 with numpy";
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.note);
    const std::vector<double> got = EqualIntervalBreaks(c.values, c.classes);
    ASSERT_EQ(got.size(), expected[i].size());
    // The two ends are the rounded values themselves; between them the two formulas may
    // differ in the last bit.
    EXPECT_EQ(got.front(), expected[i].front());
    EXPECT_EQ(got.back(), expected[i].back());
    for (std::size_t k = 0; k < got.size(); ++k) {
      // The tolerance is absolute up to 1 and relative above it: 1e-12 for a boundary of 0.5, but
      // 1e-9 for one of 1000.
      EXPECT_NEAR(got[k], expected[i][k], 1e-12 * std::max(1.0, std::fabs(expected[i][k])))
          << "boundary " << k;
    }
  }
}

TEST(EqualIntervalBreaks, TheDialogExample) {
  // 3.2 to 17.8 in 5 classes with no decimals: computed from 3 and 18.
  const double values[] = {3.2, 17.8};
  // The step is (18 - 3) / 5 = 3, taken off from the top; whole numbers this small are exact in a
  // double, so plain equality is enough.
  const std::vector<double> expected = {18, 15, 12, 9, 6, 3};
  EXPECT_EQ(EqualIntervalBreaks(values, 5), expected);
}

TEST(EqualIntervalBreaks, ClassCountsOutsideTheRangeGiveNothing) {
  const double values[] = {1, 2};
  // Both sides of the accepted range; kMaxRangeClasses itself is accepted, as the numpy table
  // checks.
  for (const int count : {0, -1, kMaxRangeClasses + 1}) {
    SCOPED_TRACE(count);
    EXPECT_TRUE(EqualIntervalBreaks(values, count).empty());
  }
}

}  // namespace
