// Batch runs of the reference geodesy tools for the common tests: every point goes through
// one invocation, and the answers come back in input order.
#pragma once

#include <string>
#include <vector>

namespace testsupport {

struct Pair {
  double a;
  double b;
};

// Runs "cs2cs -f %.10f from to" on the pairs (in the axis order of from) and returns the
// first two numbers of each output line (in the axis order of to). from and to are both
// CRS names (EPSG:n) or both proj strings ("+proj=... +ellps=..."). Empty on failure.
std::vector<Pair> RunCs2cs(const std::string& from, const std::string& to,
                           const std::vector<Pair>& in);

// Splits the output of a tool into lines of numbers.
std::vector<std::vector<double>> ParseNumberLines(const std::string& text);

}  // namespace testsupport
