/*
 * Sends all points as text through one cs2cs process and parses its output back into pairs,
 * returning either one result per input, in order, or an empty vector.
 */
#include "tests/common/ReferenceTools.h"

#include <cstdio>
#include <sstream>

#include "tests/support/TestSupport.h"

namespace testsupport {

std::vector<std::vector<double>> ParseNumberLines(const std::string& text) {
  std::vector<std::vector<double>> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::vector<double> numbers;
    double v;
    while (fields >> v) numbers.push_back(v);
    // Reading stops at the first non-number, so "12.5 7 * 3" gives {12.5, 7}; a line without
    // numbers still adds an empty entry.
    lines.push_back(numbers);
  }
  return lines;
}

std::vector<Pair> RunCs2cs(const std::string& from, const std::string& to,
                           const std::vector<Pair>& in) {
  std::string input;
  char buffer[96];
  for (const Pair& p : in) {
    std::snprintf(buffer, sizeof buffer, "%.12f %.12f\n", p.a, p.b);
    input += buffer;
  }
  // Without -f, cs2cs prints geographic results in degrees and minutes, which would not parse as
  // plain numbers.
  std::vector<std::string> argv{"cs2cs", "-f", "%.10f"};
  if (!from.empty() && from[0] == '+') {
    // A proj string: its parameters are separate arguments, and +to separates the two.
    std::istringstream words(from + " +to " + to);
    std::string word;
    while (words >> word) argv.push_back(word);
  } else {
    argv.push_back(from);
    argv.push_back(to);
  }
  CommandResult r = Run(argv, input);
  if (r.exitCode != 0) return {};
  std::vector<Pair> out;
  for (const auto& numbers : ParseNumberLines(r.out)) {
    // cs2cs prints asterisks for a point it cannot transform, so one such point empties the whole
    // result.
    if (numbers.size() < 2) return {};
    out.push_back({numbers[0], numbers[1]});
  }
  if (out.size() != in.size()) return {};
  return out;
}

}  // namespace testsupport
