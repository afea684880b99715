/*
 * Converts packed colours, red in the lowest byte, then green and blue, to and from hue in degrees
 * with saturation and value from 0 to 1, and fills a span with a gradient. MakeColorRamp converts
 * both ends with RgbToHsv, steps the three components evenly and turns each inner step back with
 * HsvToRgb.
 */
#include "common/ColorRamp.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kFullCircle = 360.0;
constexpr double kHalfCircle = 180.0;

int ToChannel(double c) {
  const int v = static_cast<int>(std::trunc(c * 255.0 + 0.5));
  return std::clamp(v, 0, 255);
}

double Channel(std::uint32_t colour, int shift) {
  return static_cast<double>((colour >> shift) & 0xFF) / 255.0;
}

}  // namespace

// Hue is clamped, not wrapped. 360 gives i = 6, which i % 6 sends to the same sector as 0; 90 at
// full saturation and value gives i = 1, f = 0.5 and so red 128, green 255, blue 0.
std::uint32_t HsvToRgb(const HsvColour& hsv) {
  const double h = std::clamp(hsv.hue / kFullCircle, 0.0, 1.0);
  const double s = std::clamp(hsv.saturation, 0.0, 1.0);
  const double v = std::clamp(hsv.value, 0.0, 1.0);
  const double x = h * 6.0;
  const int i = static_cast<int>(x);
  const double f = x - i;
  const double p = (1.0 - s) * v;
  const double q = (1.0 - f * s) * v;
  const double t = (1.0 - (1.0 - f) * s) * v;
  double r = 0, g = 0, b = 0;
  switch (i % 6) {
    case 0: r = v; g = t; b = p; break;
    case 1: r = q; g = v; b = p; break;
    case 2: r = p; g = v; b = t; break;
    case 3: r = p; g = q; b = v; break;
    case 4: r = t; g = p; b = v; break;
    default: r = v; g = p; b = q; break;
  }
  return static_cast<std::uint32_t>(ToChannel(r)) |
         (static_cast<std::uint32_t>(ToChannel(g)) << 8) |
         (static_cast<std::uint32_t>(ToChannel(b)) << 16);
}

HsvColour RgbToHsv(std::uint32_t colour) {
  const double r = Channel(colour, 0);
  const double g = Channel(colour, 8);
  const double b = Channel(colour, 16);
  const double max = std::max({r, g, b});
  const double min = std::min({r, g, b});
  HsvColour hsv;
  hsv.value = max;
  if (max == 0.0) return hsv;
  hsv.saturation = (max - min) / max;
  if (hsv.saturation == 0.0) return hsv;
  const double d = max - min;
  double h = 0;
  if (r == max) {
    h = (g - b) / d;
  } else if (g == max) {
    h = (b - r) / d + 2.0;
  } else {
    h = (r - g) / d + 4.0;
  }
  h *= 60.0;
  // Red and blue both at 255 without green give -1 * 60 = -60, which becomes 300.
  if (h < 0.0) h += kFullCircle;
  hsv.hue = h;
  return hsv;
}

void MakeColorRamp(std::uint32_t first, std::uint32_t last, std::span<std::uint32_t> out) {
  if (out.empty()) return;
  out[0] = first;
  const std::size_t n = out.size();
  if (n == 1) return;
  const HsvColour a = RgbToHsv(first);
  const HsvColour b = RgbToHsv(last);
  double dh = 0.0;
  double startHue = a.hue;
  // A grey end has no hue of its own, so the ramp keeps the other end's hue throughout.
  if (b.saturation == 0.0) {
    dh = 0.0;
  } else if (a.saturation == 0.0) {
    startHue = b.hue;
  } else {
    dh = b.hue - a.hue;
    // Takes the shorter way round the circle: 350 to 10 gives -340, which becomes 20.
    if (dh > kHalfCircle) dh -= kFullCircle;
    if (dh < -kHalfCircle) dh += kFullCircle;
  }
  const double m = static_cast<double>(n - 1);
  const double stepH = dh / m;
  const double stepS = (b.saturation - a.saturation) / m;
  const double stepV = (b.value - a.value) / m;
  HsvColour c{startHue, a.saturation, a.value};
  for (std::size_t i = 1; i + 1 < n; ++i) {
    c.hue += stepH;
    // Wrapped here because HsvToRgb would clamp 365 to 360 instead of reading it as 5.
    if (c.hue < 0.0) c.hue += kFullCircle;
    if (c.hue >= kFullCircle) c.hue -= kFullCircle;
    c.saturation += stepS;
    c.value += stepV;
    out[i] = HsvToRgb(c);
  }
  out[n - 1] = last;
}
