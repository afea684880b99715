#include "formats/csv/CoordinateText.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "common/Dms.h"
#include "common/TextHelpers.h"

namespace {

// The longest text looked at, in CP932 bytes.
constexpr std::size_t kMaxCoordinateBytes = 63;

// The marks that end the degrees, the minutes and the seconds of notations 3 to 7. A line
// feed ends any component as well. Notation 4's seconds run to the end: their own decimal
// point is no separator, so that fractional seconds are kept.
struct Marks {
  std::vector<std::string_view> degrees, minutes, seconds;
};
const Marks kMarks[] = {
    {{":"}, {":"}, {":"}},
    {{"."}, {"."}, {}},
    {{"ﾟ"}, {"'"}, {"\""}},
    {{"°", "゜"}, {"′", "’"}, {"″", "”"}},
    {{"度"}, {"分"}, {"秒"}},
};

// The component at the head of rest up to the first of its marks (or a line feed); rest
// moves behind the mark. The whole rest when no mark follows.
std::string_view TakeComponent(std::string_view& rest, const std::vector<std::string_view>& marks) {
  std::size_t end = rest.find('\n');
  std::size_t markLength = end == std::string_view::npos ? 0 : 1;
  for (std::string_view mark : marks) {
    const std::size_t at = rest.find(mark);
    if (at != std::string_view::npos && (end == std::string_view::npos || at < end)) {
      end = at;
      markLength = mark.size();
    }
  }
  if (end == std::string_view::npos) {
    const std::string_view all = rest;
    rest = {};
    return all;
  }
  const std::string_view component = rest.substr(0, end);
  rest.remove_prefix(end + markLength);
  return component;
}

double ToNumber(std::string_view text) { return std::atof(std::string(text).c_str()); }
double ToWhole(std::string_view text) { return static_cast<double>(std::atol(std::string(text).c_str())); }

}  // namespace

double ParseCoordinateValue(int notation, std::string_view text) {
  switch (notation) {
    case 0: return ToNumber(text);
    case 1: return ToNumber(text) / 60.0;
    case 2: return ToNumber(text) / 3600.0;
    case 8: return ParseDmsPacked(text);
    default: break;
  }
  if (notation < 3 || notation > 7) return 0.0;
  const std::string copy = StrNCopyMbcs(text, kMaxCoordinateBytes);
  std::string_view rest = copy;
  while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t')) rest.remove_prefix(1);
  const bool negative = !rest.empty() && rest.front() == '-';
  if (negative) rest.remove_prefix(1);
  const Marks& marks = kMarks[notation - 3];
  const double degrees = ToWhole(TakeComponent(rest, marks.degrees));
  const double minutes = ToWhole(TakeComponent(rest, marks.minutes));
  const double seconds = marks.seconds.empty() ? ToNumber(rest.substr(0, rest.find('\n')))
                                               : ToNumber(TakeComponent(rest, marks.seconds));
  const double value = degrees + minutes / 60.0 + seconds / 3600.0;
  return negative ? -value : value;
}
