#include "draw/CPolFill.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr std::size_t kReservedEdges = 1024;
constexpr std::size_t kReservedSpans = 1024;
constexpr std::size_t kEdgeSlack = 10;
// A chosen span narrower than this leaves no room for a label: search the whole height.
constexpr int kNarrowSpan = 3;

// Start values of the bounding box.
constexpr int kBoxMinStart = 999999999;
constexpr int kBoxMaxStart = -1000000000;

// The integer nearest to v, halves away from zero.
int RoundHalfAway(double v) { return static_cast<int>(v >= 0 ? v + 0.5 : v - 0.5); }

}  // namespace

CPolFill::CPolFill() = default;
CPolFill::~CPolFill() = default;

void CPolFill::SetClipRect(const RECT& rect) {
  clip_ = rect;
  spans_.clear();
  edges_.reserve(kReservedEdges);
  spans_.reserve(kReservedSpans);
}

bool CPolFill::FindLabelPoint(const POINT* points, int count, POINT& out) {
  if (count <= 0 || points == nullptr) return false;
  constexpr int kFewestPoints = 4;
  if (count < kFewestPoints) {
    out = points[0];
    return false;
  }

  int xmin = kBoxMinStart, ymin = kBoxMinStart, xmax = kBoxMaxStart, ymax = kBoxMaxStart;
  for (int i = 0; i < count; ++i) {
    xmin = std::min(xmin, points[i].x);
    ymin = std::min(ymin, points[i].y);
    xmax = std::max(xmax, points[i].x);
    ymax = std::max(ymax, points[i].y);
  }
  const int x0 = std::max(xmin, clip_.left);
  const int y0 = std::max(ymin, clip_.top);
  const long long width = static_cast<long long>(std::min(xmax, clip_.right)) - x0;
  const int y1 = std::min(ymax, clip_.bottom);
  if (width <= 0 || y0 >= y1) {
    out = points[0];
    return false;
  }

  // Edge i joins point i - 1 and point i (edge 0 the last point and point 0); horizontal
  // edges never cross a scan line.
  if (edges_.capacity() < static_cast<std::size_t>(count)) edges_.reserve(count + kEdgeSlack);
  edges_.clear();
  for (int i = 0; i < count; ++i) {
    const POINT& a = points[i == 0 ? count - 1 : i - 1];
    const POINT& b = points[i];
    if (a.y == b.y) continue;
    Edge e;
    const POINT& upper = a.y > b.y ? a : b;
    const POINT& lower = a.y > b.y ? b : a;
    e.x1 = upper.x;
    e.y1 = upper.y;
    e.x2 = lower.x;
    e.y2 = lower.y;
    e.slope = (static_cast<double>(e.x2) - e.x1) / (static_cast<double>(e.y2) - e.y1);
    edges_.push_back(e);
  }

  // The widest span of each line, from the bottom line y1 up to y0 + 1.
  spans_.clear();
  for (int y = y1; y > y0; --y) {
    crossings_.clear();
    for (Edge& e : edges_) {
      e.active = e.y2 < y && y <= e.y1;
      if (!e.active) continue;
      double c = std::trunc((static_cast<double>(y) - e.y1) * e.slope + e.x1 + 0.5) - x0;
      c = std::clamp(c, 0.0, static_cast<double>(width));
      crossings_.push_back(static_cast<int>(c));
    }
    std::sort(crossings_.begin(), crossings_.end());
    bool have = false;
    Span widest;
    Span current;
    bool open = false;
    // Pairs in order; a span that starts where the previous one ended (a seam) extends it.
    for (std::size_t k = 0; k + 1 < crossings_.size(); k += 2) {
      const int c1 = crossings_[k];
      const int c2 = crossings_[k + 1];
      if (c2 - c1 <= 0) continue;
      if (open && x0 + c1 == current.x1) {
        current.x1 = x0 + c2;
      } else {
        if (open && (!have || current.x1 - current.x0 > widest.x1 - widest.x0)) {
          widest = current;
          have = true;
        }
        current = Span{x0 + c1, x0 + c2, y};
        open = true;
      }
    }
    if (open && (!have || current.x1 - current.x0 > widest.x1 - widest.x0)) {
      widest = current;
      have = true;
    }
    if (have) spans_.push_back(widest);
  }
  if (spans_.empty()) {
    out = points[0];
    return false;
  }

  // The widest span among indexes [from, to); equal widths move the choice on while the
  // index is at most the middle of the list.
  const int m = static_cast<int>(spans_.size());
  auto choose = [this, m](int from, int to) {
    int best = -1;
    int bestWidth = -1;
    for (int i = from; i < to; ++i) {
      const int w = spans_[i].x1 - spans_[i].x0;
      if (w > bestWidth || (w == bestWidth && i <= m / 2)) {
        best = i;
        bestWidth = w;
      }
    }
    return best;
  };
  int chosen = choose(m / 4, 3 * m / 4);
  if (chosen < 0 || spans_[chosen].x1 - spans_[chosen].x0 < kNarrowSpan) chosen = choose(0, m);
  const Span& s = spans_[chosen];
  out.x = RoundHalfAway((static_cast<double>(s.x0) + s.x1 - 1) / 2);
  out.y = s.y - 1;
  return true;
}
