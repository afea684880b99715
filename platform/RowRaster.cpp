#include "platform/RowRaster.h"

#include <QImage>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/Dc.h"

namespace platform {
namespace {

bool WithinLimit(const POINT& p) {
  return std::abs(static_cast<long long>(p.x)) <= RowRaster::kCoordinateLimit &&
         std::abs(static_cast<long long>(p.y)) <= RowRaster::kCoordinateLimit;
}

}  // namespace

bool PlainPixelRows(Dc& dc, PixelRows* rows) {
  QPainter* painter = dc.Painter();
  if (painter == nullptr || rows == nullptr) return false;
  QPainter& p = *painter;
  if (p.device() == nullptr || p.device()->devType() != QInternal::Image) return false;
  if (p.paintEngine() == nullptr || p.paintEngine()->type() != QPaintEngine::Raster) return false;
  if (p.hasClipping() || p.opacity() != 1.0 || p.compositionMode() != QPainter::CompositionMode_SourceOver ||
      p.testRenderHint(QPainter::Antialiasing)) {
    return false;
  }
  const QTransform& t = p.deviceTransform();
  if (t.type() > QTransform::TxTranslate || t.dx() != std::trunc(t.dx()) || t.dy() != std::trunc(t.dy()) ||
      std::fabs(t.dx()) > RowRaster::kCoordinateLimit || std::fabs(t.dy()) > RowRaster::kCoordinateLimit) {
    return false;
  }
  const QImage& image = *static_cast<const QImage*>(p.device());
  const QImage::Format format = image.format();
  if (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32 &&
      format != QImage::Format_ARGB32_Premultiplied) {
    return false;
  }
  if (image.devicePixelRatio() != 1.0 || image.bytesPerLine() % 4 != 0) return false;
  // The painter writes into these same pixels without a copy of its own; so does the
  // caller, and the image is not detached from the painter's buffer behind its back.
  rows->first = reinterpret_cast<std::uint32_t*>(const_cast<uchar*>(image.constBits()));
  rows->stride = image.bytesPerLine() / 4;
  rows->width = image.width();
  rows->height = image.height();
  rows->shiftX = static_cast<int>(t.dx());
  rows->shiftY = static_cast<int>(t.dy());
  return true;
}

bool RowRaster::FillRings(const POINT* points, const int* counts, int rings, bool winding,
                          std::uint32_t argb) {
  if (rows_.first == nullptr || points == nullptr || counts == nullptr) return true;
  int total = 0;
  for (int r = 0; r < rings; ++r) total += std::max(counts[r], 0);
  for (int i = 0; i < total; ++i) {
    if (!WithinLimit(points[i])) return false;
  }
  const int height = rows_.height;
  edges_.clear();
  int at = 0;
  int firstRow = height;
  int endRow = 0;
  for (int r = 0; r < rings; ++r) {
    const int n = std::max(counts[r], 0);
    const POINT* ring = points + at;
    at += n;
    if (n < 3) continue;  // no area
    for (int i = 0; i < n; ++i) {
      const POINT& a = ring[i];
      const POINT& b = ring[i + 1 < n ? i + 1 : 0];
      if (a.y == b.y) continue;  // crosses no row centre
      const bool down = a.y < b.y;
      const long long xt = static_cast<long long>(down ? a.x : b.x) + rows_.shiftX;
      const long long yt = static_cast<long long>(down ? a.y : b.y) + rows_.shiftY;
      const long long xb = static_cast<long long>(down ? b.x : a.x) + rows_.shiftX;
      const long long yb = static_cast<long long>(down ? b.y : a.y) + rows_.shiftY;
      if (yb <= 0 || yt >= height) continue;
      Edge e;
      // Rows y with yt <= y + 1/2 < yb; the first one on the image.
      e.top = static_cast<int>(std::max<long long>(yt, 0));
      e.bottom = static_cast<int>(std::min<long long>(yb, height));
      e.direction = down ? 1 : -1;
      // The boundary on row y is the floor of the crossing at the row's centre plus half a
      // pixel, in 16.16 fixed point with the slope cut towards zero, as the painter's aliased
      // fills take it: the same pixels also where a centre lies on an edge, or nearly.
      const long long slope = static_cast<long long>(static_cast<double>(xb - xt) / static_cast<double>(yb - yt) * 65536.0);
      const __int128 offset = static_cast<__int128>(slope) * ((e.top - yt) * 65536 + 32768);
      e.x = xt * 65536 + 32768 + static_cast<long long>(offset >> 16);
      e.step = slope;
      edges_.push_back(e);
      firstRow = std::min(firstRow, e.top);
      endRow = std::max(endRow, e.bottom);
    }
  }
  if (edges_.empty()) return true;
  std::sort(edges_.begin(), edges_.end(), [](const Edge& a, const Edge& b) { return a.top < b.top; });
  active_.clear();
  std::size_t next = 0;
  const long long width = rows_.width;
  for (int y = firstRow; y < endRow; ++y) {
    while (next < edges_.size() && edges_[next].top <= y) active_.push_back(&edges_[next++]);
    active_.erase(std::remove_if(active_.begin(), active_.end(), [y](const Edge* e) { return e->bottom <= y; }),
                  active_.end());
    crossings_.clear();
    for (Edge* e : active_) {
      crossings_.push_back({e->x >> 16, e->direction});
      e->x += e->step;
    }
    // Few crossings on a row: insertion keeps them in order cheaply.
    for (std::size_t i = 1; i < crossings_.size(); ++i) {
      const Crossing c = crossings_[i];
      std::size_t j = i;
      while (j > 0 && crossings_[j - 1].x > c.x) {
        crossings_[j] = crossings_[j - 1];
        --j;
      }
      crossings_[j] = c;
    }
    std::uint32_t* row = rows_.first + static_cast<std::ptrdiff_t>(y) * rows_.stride;
    int count = 0;
    long long start = 0;
    for (const Crossing& c : crossings_) {
      const bool wasInside = count != 0;
      count = winding ? count + c.direction : count ^ 1;
      const bool inside = count != 0;
      if (inside == wasInside) continue;
      if (inside) {
        start = c.x;
        continue;
      }
      const long long left = std::clamp<long long>(start, 0, width);
      const long long right = std::clamp<long long>(c.x, 0, width);
      if (left < right) std::fill(row + left, row + right, argb);
    }
  }
  return true;
}

bool RowRaster::Polyline(const POINT* points, int n, std::uint32_t argb) {
  if (rows_.first == nullptr || points == nullptr || n < 2) return true;
  // Lines reaching off the image are left to the painter, whose clipping moves their ends
  // and the joints at them in ways not worth repeating for the few lines at the edge.
  for (int i = 0; i < n; ++i) {
    const long long x = static_cast<long long>(points[i].x) + rows_.shiftX;
    const long long y = static_cast<long long>(points[i].y) + rows_.shiftY;
    if (x < 0 || y < 0 || x >= rows_.width || y >= rows_.height) return false;
  }
  // A polyline starts without a previous pixel or direction, except a ring closed by its
  // first point again: its first line joins its last.
  lastX_ = kNoPixel;
  lastY_ = kNoPixel;
  lastDirection_ = kNoDirection;
  lastAxisAligned_ = false;
  const auto line = [&](int from, int to, bool draw) {
    Segment(points[from].x + rows_.shiftX, points[from].y + rows_.shiftY, points[to].x + rows_.shiftX,
            points[to].y + rows_.shiftY, argb, draw);
  };
  if (points[0] == points[n - 1]) line(n - 2, n - 1, false);
  for (int i = 0; i + 1 < n; ++i) line(i, i + 1, true);
  return true;
}

void RowRaster::SetPixel(int x, int y, std::uint32_t argb) {
  const long long px = static_cast<long long>(x) + rows_.shiftX;
  const long long py = static_cast<long long>(y) + rows_.shiftY;
  if (rows_.first == nullptr || px < 0 || py < 0 || px >= rows_.width || py >= rows_.height) return;
  rows_.first[py * rows_.stride + px] = argb;
}

void RowRaster::Segment(int x1, int y1, int x2, int y2, std::uint32_t argb, bool draw) {
  // Positions in 1/64 pixel, steps in 16.16 fixed point: the painter's aliased lines, pixel
  // for pixel. One pixel on every row (steep lines) or column (flat ones) from the upper
  // or left end up to but not including the other; where the line turns back on itself
  // or leaves a gap at a corner, a pixel more; where it starts on the pixel the previous
  // line ended on, one less.
  const bool steep = std::llabs(static_cast<long long>(x2) - x1) < std::llabs(static_cast<long long>(y2) - y1);
  // Major along rows of a steep line, along columns of a flat one.
  long long major1 = static_cast<long long>(steep ? y1 : x1) * 64;
  long long minor1 = static_cast<long long>(steep ? x1 : y1) * 64;
  long long major2 = static_cast<long long>(steep ? y2 : x2) * 64;
  long long minor2 = static_cast<long long>(steep ? x2 : y2) * 64;
  if (major1 == major2) return;  // no length; the previous pixel stays
  int direction = steep ? kDown : kRight;
  const bool swapped = major1 > major2;
  if (swapped) {
    std::swap(major1, major2);
    std::swap(minor1, minor2);
    direction = steep ? kUp : kLeft;
  }
  const long long increment = (minor2 - minor1) * 65536 / (major2 - major1);
  long long minor = minor1 * 1024;
  const int reverse = steep ? kVerticalMask : kHorizontalMask;
  if (draw && (lastDirection_ ^ reverse) == direction) {
    // Turning back: half a pixel more at the joint.
    if (swapped) {
      major2 += 32;
    } else {
      major1 -= 32;
      minor -= increment >> 1;
    }
  }
  long long major = (major1 + 32) >> 6;
  long long majorEnd = (major2 + 32) >> 6;
  if (major == majorEnd) return;
  minor += (((major << 6) + (increment > 0 ? 32 : 0) - major1) * increment) >> 6;
  long long firstMajor = major;
  long long firstMinor = minor >> 16;
  long long endMajor = majorEnd - 1;
  long long endMinor = (minor + (majorEnd - major - 1) * increment) >> 16;
  if (swapped) {
    std::swap(firstMajor, endMajor);
    std::swap(firstMinor, endMinor);
  }
  const long long firstX = steep ? firstMinor : firstMajor;
  const long long firstY = steep ? firstMajor : firstMinor;
  const bool axisAligned = std::llabs(increment) < (1 << 14);
  if (!draw) {
    // Only where the line ends and how it runs.
    lastDirection_ = direction;
    lastAxisAligned_ = axisAligned;
    lastX_ = steep ? endMinor : endMajor;
    lastY_ = steep ? endMajor : endMinor;
    return;
  }
  if (lastX_ != kNoPixel) {
    if (firstX == lastX_ && firstY == lastY_) {
      if (swapped) {
        --majorEnd;
      } else {
        ++major;
        minor += increment;
      }
    } else if (lastDirection_ != direction &&
               ((axisAligned && lastAxisAligned_ && lastX_ != firstX && lastY_ != firstY) ||
                std::llabs(lastX_ - firstX) > 1 || std::llabs(lastY_ - firstY) > 1)) {
      if (swapped) {
        ++majorEnd;
      } else {
        --major;
        minor -= increment;
      }
    }
  }
  lastDirection_ = direction;
  lastAxisAligned_ = axisAligned;
  do {
    if (steep) {
      Plot(minor >> 16, major, argb);
    } else {
      Plot(major, minor >> 16, argb);
    }
    minor += increment;
  } while (++major < majorEnd);
  lastX_ = steep ? endMinor : endMajor;
  lastY_ = steep ? endMajor : endMinor;
}

}  // namespace platform
