/*
 * Paints a bitmap into a four-cornered device area by scan conversion. Setup resets the per-row
 * crossing tables and feeds the four sides to AddEdge, which widens each row's left and right
 * crossing and the range of touched rows. RenderRows then reads those tables, so it needs a Setup
 * for the same band before it, and its buffers must be laid out for BandRows() rows, which may be
 * fewer than were asked for. Between the two calls the tables are the only link: the corners are
 * not kept.
 */
#include "raster/CImageRender.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Marks of a row no edge has crossed: left lies far to the right of right, so RenderRows sees a
// negative width and skips the row.
constexpr int kNoLeft = std::numeric_limits<int>::max();
constexpr int kNoRight = std::numeric_limits<int>::min();

// Truncation toward zero, kept inside int (device points of a very close view can lie far
// outside it); NaN counts as 0.
std::int64_t Trunc(double v) {
  // This has to come before the clamp, which would pass NaN through to an integer cast that is
  // undefined for it.
  if (!(v == v)) return 0;
  constexpr double kLimit = 2147483647.0;
  return static_cast<std::int64_t>(std::clamp(v, -kLimit - 1.0, kLimit));
}

}  // namespace

CImageRender::CImageRender() = default;
CImageRender::~CImageRender() = default;

bool CImageRender::Setup(const std::array<DevicePoint, 4>& q, int width, int height,
                         int sourceWidth, int sourceHeight, int bandTop, int bandRows) {
  (void)width;
  height_ = std::max(height, 0);
  bandTop_ = std::clamp(bandTop, 0, height_);
  const int rest = height_ - bandTop_;
  // Any negative bandRows means the rest. With height 40000, bandTop 0 gives 16384 rows and
  // bandTop 32768 the last 7232.
  bandRows_ = std::min(bandRows < 0 ? rest : std::min(bandRows, rest), kBandRows);
  sourceWidth_ = sourceWidth;
  sourceHeight_ = sourceHeight;
  const auto n = static_cast<std::size_t>(bandRows_);
  leftX_.assign(n, kNoLeft);
  rightX_.assign(n, kNoRight);
  leftU_.assign(n, 0.0);
  leftV_.assign(n, 0.0);
  rightU_.assign(n, 0.0);
  rightV_.assign(n, 0.0);
  maxRow_ = -1;
  touched_ = false;
  // The range starts inverted, last row to -1, so that edges can only widen it.
  minRow_ = height_ - 1;
  const double ws = sourceWidth;
  const double hs = sourceHeight;
  // The sides run round the corners 0, 3, 2, 1, 0, each starting where the one before ended. The
  // far source coordinates are the full width and height, one past the last pixel, to match a fill
  // that stops before the right crossing.
  AddEdge(q[0].x, q[0].y, 0, 0, q[3].x, q[3].y, ws, 0);
  AddEdge(q[3].x, q[3].y, ws, 0, q[2].x, q[2].y, ws, hs);
  AddEdge(q[2].x, q[2].y, ws, hs, q[1].x, q[1].y, 0, hs);
  AddEdge(q[1].x, q[1].y, 0, hs, q[0].x, q[0].y, 0, 0);
  return touched_;
}

// r must already be known to lie in the band, as the index is not checked here; AddEdge tests it
// first.
void CImageRender::TakeLeft(int r, int x, double u, double v) {
  const auto i = static_cast<std::size_t>(r - bandTop_);
  leftX_[i] = x;
  leftU_[i] = u;
  leftV_[i] = v;
}

void CImageRender::TakeRight(int r, int x, double u, double v) {
  const auto i = static_cast<std::size_t>(r - bandTop_);
  rightX_[i] = x;
  rightU_[i] = u;
  rightV_[i] = v;
}

void CImageRender::AddEdge(double xA, double yA, double uA, double vA, double xB, double yB,
                           double uB, double vB) {
  const double h = height_;
  if ((yA < 0 && yB < 0) || (yA >= h && yB >= h)) return;
  std::int64_t rA = Trunc(yA);
  std::int64_t rB = Trunc(yB);
  const std::int64_t bandEnd = static_cast<std::int64_t>(bandTop_) + bandRows_;
  auto inBand = [&](std::int64_t r) { return r >= bandTop_ && r < bandEnd; };
  // Both ends fall in one row, so there is no slope to step along: each end is offered as left and
  // as right crossing.
  if (rA == rB) {
    const int r = static_cast<int>(rA);
    if (inBand(r)) {
      const auto i = static_cast<std::size_t>(r - bandTop_);
      for (const auto& [x, u, v] : {std::array<double, 3>{xA, uA, vA}, std::array<double, 3>{xB, uB, vB}}) {
        if (x < leftX_[i]) TakeLeft(r, static_cast<int>(Trunc(x)), u, v);
        if (x > rightX_[i]) TakeRight(r, static_cast<int>(Trunc(x)), u, v);
      }
    }
  } else {
    // Stepping goes down the rows, so the ends are ordered by y and their source coordinates move
    // with them.
    if (yA > yB) {
      std::swap(xA, xB);
      std::swap(yA, yB);
      std::swap(uA, uB);
      std::swap(vA, vB);
      std::swap(rA, rB);
    }
    // Not zero, since the rows differ. An edge from (10, 2.7) to (20, 6.7) has dx 2.5 and gives
    // rows 2 to 5 the columns 10, 12, 15 and 17.
    const double dy = yB - yA;
    const double dx = (xB - xA) / dy;
    const double du = (uB - uA) / dy;
    const double dv = (vB - vA) / dy;
    double x = xA;
    double u = uA;
    double v = vA;
    std::int64_t s = rA;
    // Jumps to row 0 in one step: from row -3 with dx 2, x grows by 6.
    if (rA < 0) {
      const double skip = static_cast<double>(rA);
      x -= skip * dx;
      u -= skip * du;
      v -= skip * dv;
      s = 0;
    }
    // The row of the lower end belongs to the next edge. Rows before the band are stepped
    // through all the same, so that a band gets the very sums one whole pass would.
    const std::int64_t last = std::min(std::min(rB, static_cast<std::int64_t>(height_)) - 1, bandEnd - 1);
    for (std::int64_t r = s; r <= last; ++r) {
      if (r >= bandTop_) {
        const auto i = static_cast<std::size_t>(r - bandTop_);
        const int xi = static_cast<int>(Trunc(x));
        if (rightX_[i] < xi) TakeRight(static_cast<int>(r), xi, u, v);
        if (leftX_[i] > xi) TakeLeft(static_cast<int>(r), xi, u, v);
      }
      x += dx;
      u += du;
      v += dv;
    }
  }
  // These rows are counted over the whole destination, not the band, so Setup can return true for
  // a band that no edge crosses.
  const double top = std::max(yA, 0.0);
  const double bottom = std::min(yB, h - 1);
  if (top < minRow_) minRow_ = static_cast<int>(Trunc(top));
  if (bottom > maxRow_) maxRow_ = static_cast<int>(Trunc(bottom));
  if (minRow_ > maxRow_) maxRow_ = minRow_;
  touched_ = true;
}

void CImageRender::RenderRows(std::uint8_t* dest, int width, int destStride, std::uint8_t* mask,
                              int maskStride, const std::uint8_t* src, int srcStride, int bits,
                              std::int64_t srcSize) {
  if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) return;
  if (dest == nullptr || mask == nullptr || src == nullptr || bandRows_ <= 0) return;
  const int first = std::max({minRow_, 0, bandTop_});
  const int last = std::min({maxRow_, height_ - 1, bandTop_ + bandRows_ - 1});
  for (int r = first; r <= last; ++r) {
    const auto i = static_cast<std::size_t>(r - bandTop_);
    std::int64_t left = leftX_[i];
    const std::int64_t right = rightX_[i];
    // Also drops rows whose crossings share a column, which keeps the divisions by span below
    // valid.
    if (right - left <= 0) continue;
    double u = leftU_[i];
    double v = leftV_[i];
    const double span = static_cast<double>(right - left);
    const double du = (rightU_[i] - u) / span;
    const double dv = (rightV_[i] - v) / span;
    // Moves the source position to column 0: with left -4 and du 0.5, u grows by 2.
    if (left < 0) {
      u -= du * static_cast<double>(left);
      v -= dv * static_cast<double>(left);
      left = 0;
    }
    const std::int64_t end = std::min<std::int64_t>(right, width);
    // The buffers are bottom-up: in a band of 100 rows its first row goes to buffer row 99, its
    // last to 0.
    const std::int64_t bandRow = bandRows_ - 1 - (r - bandTop_);
    std::uint8_t* d = dest + bandRow * destStride;
    std::uint8_t* m = mask + bandRow * maskStride;
    for (std::int64_t x = left; x < end; ++x) {
      const std::int64_t sx = Trunc(u);
      const std::int64_t sy = Trunc(v);
      // Stepped before the tests, so a skipped pixel still advances the source position.
      u += du;
      v += dv;
      // The column is tested against the width too: past the last column the offset would
      // still lie in the buffer, in the next row.
      if (sx < 0 || sx >= sourceWidth_ || sy < 0 || sy >= sourceHeight_) continue;
      // A break on a bad offset leaves only the switch; this flag then keeps the pixel's mask bit
      // as it was.
      bool copied = false;
      switch (bits) {
        case 1: {
          const std::int64_t off = srcStride * sy + (sx >> 3);
          if (off < 0 || off >= srcSize) break;
          const std::uint8_t bit = static_cast<std::uint8_t>(0x80 >> (x & 7));
          // The leftmost pixel is the highest bit: sx 10 reads 0x20 of byte 1. Bits, nibbles and
          // bytes are copied as palette indices, so dest has the source's depth up to 8 bits.
          if (src[off] & (0x80 >> (sx & 7))) {
            d[x >> 3] |= bit;
          } else {
            d[x >> 3] &= static_cast<std::uint8_t>(~bit);
          }
          copied = true;
          break;
        }
        case 4: {
          const std::int64_t off = srcStride * sy + (sx >> 1);
          if (off < 0 || off >= srcSize) break;
          const std::uint8_t nibble = (sx & 1) ? (src[off] & 0x0F) : (src[off] >> 4);
          std::uint8_t& out = d[x >> 1];
          out = (x & 1) ? static_cast<std::uint8_t>((out & 0xF0) | nibble)
                        : static_cast<std::uint8_t>((out & 0x0F) | (nibble << 4));
          copied = true;
          break;
        }
        case 8: {
          const std::int64_t off = sx + srcStride * sy;
          if (off < 0 || off >= srcSize) break;
          d[x] = src[off];
          copied = true;
          break;
        }
        case 24:
        case 32: {
          const int step = bits / 8;
          const std::int64_t off = srcStride * sy + step * sx;
          // The whole source pixel must fit, all four bytes at 32 bits, though only three are
          // copied.
          if (off < 0 || off > srcSize - step) break;
          d[3 * x] = src[off];
          d[3 * x + 1] = src[off + 1];
          d[3 * x + 2] = src[off + 2];
          copied = true;
          break;
        }
        default:
          break;
      }
      // Bits are only ever cleared here, so the caller has to set the mask beforehand.
      if (copied) m[x >> 3] &= static_cast<std::uint8_t>(~(0x80 >> (x & 7)));
    }
  }
}
