// The resampler behind the raster drawing: reads the packed rows directly, so a bitmap of
// any size is drawn without a second decoded copy of it.
#include "raster/CDib.h"

#include <QImage>
#include <QRect>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

namespace {

// Filter weights are fixed-point with this many fraction bits; two passes multiply two
// weights and a byte, which stays below 2^32: 4096 × 4096 × 255.
constexpr int kWeightBits = 12;
constexpr std::uint32_t kWeightOne = 1u << kWeightBits;

// The source samples one destination pixel takes along one axis, with their weights.
struct Taps {
  std::vector<int> first;   // first source index per destination pixel
  std::vector<int> count;   // number of taps
  std::vector<std::uint32_t> weights;  // count[i] weights per pixel, one after the other
  std::vector<int> start;   // where pixel i's weights start in weights
};

// Weights for destination pixels outStart..outStart+outLen-1 of a destination of destLen
// pixels over srcLen source pixels (indices relative to the source start). Shrinking
// averages the covered source pixels by the share each covers; enlarging interpolates
// linearly between the two source pixels whose centres enclose the destination centre.
Taps BuildTaps(int destLen, int srcLen, int outStart, int outLen) {
  Taps t;
  t.first.resize(static_cast<std::size_t>(outLen));
  t.count.resize(static_cast<std::size_t>(outLen));
  t.start.resize(static_cast<std::size_t>(outLen));
  const double scale = static_cast<double>(srcLen) / destLen;
  std::vector<double> w;
  for (int k = 0; k < outLen; ++k) {
    const int i = outStart + k;
    w.clear();
    int first = 0;
    if (scale > 1.0) {
      const double lo = i * scale;
      const double hi = (i + 1) * scale;
      first = std::clamp(static_cast<int>(std::floor(lo)), 0, srcLen - 1);
      const int last = std::clamp(static_cast<int>(std::ceil(hi)) - 1, first, srcLen - 1);
      for (int j = first; j <= last; ++j) {
        w.push_back(std::max(0.0, std::min<double>(j + 1, hi) - std::max<double>(j, lo)));
      }
    } else {
      const double x = (i + 0.5) * scale - 0.5;
      const int j0 = static_cast<int>(std::floor(x));
      const double f = x - j0;
      if (j0 < 0) {
        first = 0;
        w.push_back(1.0);
      } else if (j0 + 1 >= srcLen) {
        first = srcLen - 1;
        w.push_back(1.0);
      } else {
        first = j0;
        w.push_back(1.0 - f);
        w.push_back(f);
      }
    }
    double sum = 0.0;
    for (double v : w) sum += v;
    if (sum <= 0.0) {
      w.assign(1, 1.0);
      sum = 1.0;
    }
    // Fixed point, the rounding remainder given to the largest weight so every pixel's
    // weights add up to exactly one.
    const std::size_t start = t.weights.size();
    std::uint32_t total = 0;
    std::size_t largest = start;
    for (double v : w) {
      const auto q = static_cast<std::uint32_t>(std::lround(v / sum * kWeightOne));
      if (largest == t.weights.size() || q > t.weights[largest]) largest = t.weights.size();
      t.weights.push_back(q);
      total += q;
    }
    t.weights[largest] += kWeightOne - total;
    // Taps of weight 0 at either end add nothing: they are left out, so that a pixel that
    // takes one source pixel whole (an axis drawn at its own size) has a single tap.
    std::size_t begin = start;
    std::size_t end = t.weights.size();
    while (end - begin > 1 && t.weights[begin] == 0) {
      ++begin;
      ++first;
    }
    while (end - begin > 1 && t.weights[end - 1] == 0) --end;
    t.weights.erase(t.weights.begin() + static_cast<std::ptrdiff_t>(end), t.weights.end());
    t.weights.erase(t.weights.begin() + static_cast<std::ptrdiff_t>(start),
                    t.weights.begin() + static_cast<std::ptrdiff_t>(begin));
    t.first[static_cast<std::size_t>(k)] = first;
    t.count[static_cast<std::size_t>(k)] = static_cast<int>(end - begin);
    t.start[static_cast<std::size_t>(k)] = static_cast<int>(start);
  }
  return t;
}

int PaletteIndexAt(const std::uint8_t* row, int x, int bits) {
  switch (bits) {
    case 1: return (row[x >> 3] >> (7 - (x & 7))) & 1;
    case 4: return (x & 1) ? (row[x >> 1] & 0x0F) : (row[x >> 1] >> 4);
    default: return row[x];
  }
}

}  // namespace

QImage CDib::StretchToImage(const QRect& dest, const QRect& src, const QRect& clip) const {
  if (block_.empty() || dest.width() <= 0 || dest.height() <= 0 || src.width() <= 0 ||
      src.height() <= 0) {
    return QImage();
  }
  const int width = Width();
  const int height = Height();
  // A source reaching beyond the bitmap keeps its share of the destination.
  const QRect part = src.intersected(QRect(0, 0, width, height));
  if (part.isEmpty()) return QImage();
  QRect target = dest;
  if (part != src) {
    const double fx = static_cast<double>(dest.width()) / src.width();
    const double fy = static_cast<double>(dest.height()) / src.height();
    const int left = static_cast<int>(std::lround(dest.left() + (part.left() - src.left()) * fx));
    const int top = static_cast<int>(std::lround(dest.top() + (part.top() - src.top()) * fy));
    const int right = static_cast<int>(std::lround(dest.left() + (part.right() + 1 - src.left()) * fx));
    const int bottom = static_cast<int>(std::lround(dest.top() + (part.bottom() + 1 - src.top()) * fy));
    target = QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
    if (target.width() <= 0 || target.height() <= 0) return QImage();
  }
  const QRect out = target.intersected(clip);
  if (out.isEmpty()) return QImage();

  QImage image(out.size(), QImage::Format_RGB32);
  if (image.isNull()) return image;

  const int bits = BitsPerPixel();
  const std::size_t stride = static_cast<std::size_t>(Stride());
  const std::uint8_t* pixels = block_.data() + PixelOffset();
  // Row r of the picture counted from the top.
  auto rowAt = [&](int r) { return pixels + static_cast<std::size_t>(height - 1 - r) * stride; };
  std::vector<QRgb> palette(static_cast<std::size_t>(ColorCount()));
  for (std::size_t i = 0; i < palette.size(); ++i) {
    const RgbQuad q = GetColor(static_cast<int>(i));
    palette[i] = qRgb(q.red, q.green, q.blue);
  }
  const int bytesPerPixel = bits > 8 ? bits / 8 : 0;
  auto colourAt = [&](const std::uint8_t* row, int x) -> QRgb {
    if (bytesPerPixel == 0) return palette[static_cast<std::size_t>(PaletteIndexAt(row, x, bits))];
    const std::uint8_t* p = row + static_cast<std::size_t>(x) * bytesPerPixel;
    return qRgb(p[2], p[1], p[0]);
  };

  const int outX = out.left() - target.left();
  const int outY = out.top() - target.top();
  const bool sameSize = part.width() == target.width() && part.height() == target.height();
  try {
    if (stretchMode_ != kStretchHalftone || sameSize) {
      std::vector<int> xs(static_cast<std::size_t>(out.width()));
      for (int k = 0; k < out.width(); ++k) {
        const double x = (outX + k + 0.5) * part.width() / target.width();
        xs[static_cast<std::size_t>(k)] =
            part.left() + std::clamp(static_cast<int>(x), 0, part.width() - 1);
      }
      for (int k = 0; k < out.height(); ++k) {
        const double y = (outY + k + 0.5) * part.height() / target.height();
        const std::uint8_t* row = rowAt(part.top() + std::clamp(static_cast<int>(y), 0, part.height() - 1));
        QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(k));
        for (int c = 0; c < out.width(); ++c) line[c] = colourAt(row, xs[static_cast<std::size_t>(c)]);
      }
      return image;
    }

    const Taps tx = BuildTaps(target.width(), part.width(), outX, out.width());
    const Taps ty = BuildTaps(target.height(), part.height(), outY, out.height());
    // The source columns any output pixel reads, relative to part.left().
    const int spanFirst = tx.first.front();
    const int spanLast = tx.first.back() + tx.count.back() - 1;
    const int span = spanLast - spanFirst + 1;
    std::vector<std::uint32_t> sums(static_cast<std::size_t>(span) * 3);
    std::vector<std::uint8_t> decoded(bytesPerPixel == 3 ? 0 : static_cast<std::size_t>(span) * 3);
    for (int k = 0; k < out.height(); ++k) {
      std::fill(sums.begin(), sums.end(), 0u);
      const int rowFirst = ty.first[static_cast<std::size_t>(k)];
      const std::uint32_t* wy = ty.weights.data() + ty.start[static_cast<std::size_t>(k)];
      for (int t = 0; t < ty.count[static_cast<std::size_t>(k)]; ++t) {
        const std::uint8_t* row = rowAt(part.top() + rowFirst + t);
        const std::uint32_t w = wy[t];
        if (w == 0) continue;
        // Blue, green, red triples of the span, straight from the row when it holds them.
        const std::uint8_t* bgr = nullptr;
        if (bytesPerPixel == 3) {
          bgr = row + static_cast<std::size_t>(part.left() + spanFirst) * 3;
        } else {
          for (int x = 0; x < span; ++x) {
            const QRgb c = colourAt(row, part.left() + spanFirst + x);
            decoded[3 * static_cast<std::size_t>(x)] = static_cast<std::uint8_t>(qBlue(c));
            decoded[3 * static_cast<std::size_t>(x) + 1] = static_cast<std::uint8_t>(qGreen(c));
            decoded[3 * static_cast<std::size_t>(x) + 2] = static_cast<std::uint8_t>(qRed(c));
          }
          bgr = decoded.data();
        }
        // A weight fits 16 bits and a sample 8: the products are taken as 16-bit by 16-bit
        // to 32-bit, which the vector units do in one step.
        const auto w16 = static_cast<std::int16_t>(w);
        std::uint32_t* s = sums.data();
        for (int x = 0; x < 3 * span; ++x) {
          s[x] += static_cast<std::uint32_t>(w16 * static_cast<std::int16_t>(bgr[x]));
        }
      }
      QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(k));
      constexpr int kShift = 2 * kWeightBits;
      constexpr std::uint32_t kHalf = 1u << (kShift - 1);
      // A pixel of one tap has the weight kWeightOne: (kWeightOne s + kHalf) >> kShift is
      // then (s + kHalfOne) >> kWeightBits, without the multiplications.
      constexpr std::uint32_t kHalfOne = 1u << (kWeightBits - 1);
      for (int c = 0; c < out.width(); ++c) {
        const std::size_t cc = static_cast<std::size_t>(c);
        const std::uint32_t* s = sums.data() + 3 * static_cast<std::size_t>(tx.first[cc] - spanFirst);
        const int count = tx.count[cc];
        if (count == 1) {
          line[c] = qRgb(static_cast<int>((s[2] + kHalfOne) >> kWeightBits),
                         static_cast<int>((s[1] + kHalfOne) >> kWeightBits),
                         static_cast<int>((s[0] + kHalfOne) >> kWeightBits));
          continue;
        }
        const std::uint32_t* wx = tx.weights.data() + tx.start[cc];
        std::uint32_t b = 0, g = 0, r = 0;
        for (int t = 0; t < count; ++t) {
          b += wx[t] * s[3 * t];
          g += wx[t] * s[3 * t + 1];
          r += wx[t] * s[3 * t + 2];
        }
        line[c] = qRgb(static_cast<int>((r + kHalf) >> kShift), static_cast<int>((g + kHalf) >> kShift),
                       static_cast<int>((b + kHalf) >> kShift));
      }
    }
  } catch (const std::bad_alloc&) {
    return QImage();
  }
  return image;
}
