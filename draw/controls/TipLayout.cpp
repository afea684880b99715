/*
 * Places a tip's rectangle beside a point, shifts it back below the top and left of the right edge
 * of its bounds, and cuts tip text into lines.
 */
#include "draw/controls/TipLayout.h"

RECT TipRectAbove(POINT p, int w, int h) { return RECT{p.x + 4, p.y - h - 10, p.x + w + 10, p.y - 4}; }

RECT TipRectBelow(POINT p, int w, int h) { return RECT{p.x + 16, p.y, p.x + w + 26, p.y + h + 10}; }

void KeepTipInside(RECT& r, const RECT& bounds) {
  if (r.top < bounds.top) {
    const int dy = bounds.top - r.top;
    r.top += dy;
    r.bottom += dy;
  }
  // With bounds.right 800 and r.right 830, both edges move left by 30, so the width stays.
  if (r.right > bounds.right) {
    const int dx = r.right - bounds.right;
    r.left -= dx;
    r.right -= dx;
  }
}

std::vector<std::string> TipLines(std::string_view text) {
  std::vector<std::string> lines;
  if (text.empty()) return lines;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = text.find('\n', start);
    std::string_view line = text.substr(start, end == std::string_view::npos ? end : end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.emplace_back(line);
    // A text that ends in a line feed gives a last, empty line: "a\n" gives "a" and "".
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return lines;
}
