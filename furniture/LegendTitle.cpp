/*
 * Measures and draws a multi-line title through one line splitter, so the measured height is the
 * sum of the same steps by which drawing moves down; the font must be selected on the surface
 * before either call.
 */
#include "furniture/LegendTitle.h"

#include <algorithm>
#include <vector>

namespace {

std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> lines;
  // A trailing line break adds no empty line: "a\n" gives one line, while "a\n\nb" gives three,
  // the middle one empty.
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

}  // namespace

platform::TextSize MeasureLegendTitle(platform::Dc& dc, std::string_view title) {
  platform::TextSize size;
  for (std::string_view line : Lines(title)) {
    // An empty line still takes the height of a line.
    const platform::TextSize extent = dc.GetTextExtent(line.empty() ? std::string_view(" ") : line);
    size.cx = std::max(size.cx, line.empty() ? 0 : extent.cx);
    size.cy += extent.cy;
  }
  return size;
}

void DrawLegendTitle(platform::Dc& dc, std::string_view title, int centreX, int top) {
  dc.SetTextAlign(platform::kTextCenter | platform::kTextTop);
  int y = top;
  for (std::string_view line : Lines(title)) {
    if (!line.empty()) dc.TextOut(centreX, y, line);
    y += dc.GetTextExtent(line.empty() ? std::string_view(" ") : line).cy;
  }
  // Leaves left and top alignment set, whatever was set before the call.
  dc.SetTextAlign(platform::kTextLeft | platform::kTextTop);
}
