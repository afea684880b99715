#include "draw/ArcAttrPos.h"

#include <cmath>

#include "common/Numbers.h"

namespace {

constexpr int kLeft = 1;
constexpr int kRight = 2;
constexpr int kTop = 4;
constexpr int kBottom = 8;
constexpr int kMostClipSteps = 8;

// The last point before any run: no clipped start can equal it, so the first visible
// segment always starts a run.
constexpr POINT kNoPoint{-999999999, -999999999};

bool Same(const POINT& a, const POINT& b) { return a.x == b.x && a.y == b.y; }

}  // namespace

int ArcAttrPos::OutCode(const POINT& p) const {
  int code = 0;
  if (p.x < clip_.left) {
    code = kLeft;
  } else if (p.x > clip_.right) {
    code = kRight;
  }
  if (p.y < clip_.top) {
    code |= kTop;
  } else if (p.y > clip_.bottom) {
    code |= kBottom;
  }
  return code;
}

void ArcAttrPos::Compute(const RECT& clip, int count, const POINT* points) {
  // Sizes in 64 bits: a rectangle reaching far off could overflow the difference.
  if (static_cast<long long>(clip.right) - clip.left <= 0 ||
      static_cast<long long>(clip.bottom) - clip.top <= 0) {
    return;
  }
  clip_ = clip;
  if (points == nullptr || count < 2) return;
  std::vector<POINT> run;
  POINT last = kNoPoint;
  for (int i = 0; i + 1 < count; ++i) ClipSegment(points[i], points[i + 1], run, last);
  EmitAnchor(run);
}

bool ArcAttrPos::ClipSegment(POINT a, POINT b, std::vector<POINT>& run, POINT& last) {
  if (Same(a, b)) return false;
  int codeA = OutCode(a);
  int codeB = OutCode(b);
  // Each step puts one end on an edge for good; four per end is more than enough, and the
  // bound keeps rounding from ever turning the loop into an endless one.
  for (int step = 0; codeA != 0 || codeB != 0; ++step) {
    if ((codeA & codeB) != 0 || step == kMostClipSteps) return false;
    const bool moveA = codeA != 0;
    POINT& p = moveA ? a : b;
    const POINT& other = moveA ? b : a;
    const int code = moveA ? codeA : codeB;
    // The lowest set bit names the edge the point is moved onto; the coordinates along it
    // are computed in floating point, so no product of pixel distances can overflow.
    const double x0 = p.x;
    const double y0 = p.y;
    const double dx = static_cast<double>(other.x) - x0;
    const double dy = static_cast<double>(other.y) - y0;
    if ((code & (kLeft | kRight)) != 0) {
      const int edge = (code & kLeft) != 0 ? clip_.left : clip_.right;
      p.y = RoundToInt(y0 + (edge - x0) * dy / dx);
      p.x = edge;
    } else {
      const int edge = (code & kTop) != 0 ? clip_.top : clip_.bottom;
      p.x = RoundToInt(x0 + (edge - y0) * dx / dy);
      p.y = edge;
    }
    if (moveA) {
      codeA = OutCode(a);
    } else {
      codeB = OutCode(b);
    }
  }
  if (Same(a, b)) return false;
  if (!Same(a, last)) {
    EmitAnchor(run);
    run.clear();
    run.push_back(a);
  }
  run.push_back(b);
  last = b;
  return true;
}

void ArcAttrPos::EmitAnchor(const std::vector<POINT>& run) {
  const std::size_t n = run.size();
  if (n < 2) return;
  const POINT& p = run[n / 2 - 1];
  const POINT& q = run[n / 2];
  // Halved in 64 bits: the sum of two far-off coordinates passes the int range.
  anchors_.push_back({static_cast<int>((static_cast<long long>(p.x) + q.x) / 2),
                      static_cast<int>((static_cast<long long>(p.y) + q.y) / 2)});
}
