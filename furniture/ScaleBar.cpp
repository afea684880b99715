/*
 * Chooses a round length for a map scale bar, draws the bar with its texts, and reads and writes
 * its window settings. ChooseBarLength splits a distance into a unit and a count. RenderScaleBar
 * stores these as divisions and texts in the setting, together with the factor, and DrawScaleBar
 * then draws from the setting alone. DrawScaledScaleBar chooses the length anew for a page and
 * works out the rectangle before it takes the same route.
 */
#include "furniture/ScaleBar.h"

#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "common/CsvFields.h"
#include "common/Numbers.h"
#include "platform/Dc.h"

namespace {

// The exponent stops here, so that the unit stays a 64-bit integer for any distance.
constexpr int kMaxExponent = 10;
// Screen pen widths are one pixel; printers widen them by dpi / 109.
constexpr int kPenDpiBase = 109;
// A printed bar is drawn at this share of the page magnification.
constexpr double kPrintedBarShrink = 0.8;

platform::LogFont Font(int pixels, double factor) {
  platform::LogFont f;
  // A negative height asks for the character height in pixels, without the font's internal
  // leading.
  f.height = -static_cast<int>(pixels * factor);
  f.weight = 400;
  f.charSet = 1;
  f.faceName = kScaleBarFace;
  return f;
}

void Line(platform::Dc& dc, int x0, int y0, int x1, int y1) {
  const POINT p[2] = {{x0, y0}, {x1, y1}};
  dc.Polyline(p, 2);
}

}  // namespace

void ChooseBarLength(double metres, long long& unit, int& count) {
  // The negated test also sends NaN here, so it never reaches the cast to an integer.
  if (!(metres > 1.0)) {
    unit = 1;
    count = 1;
    return;
  }
  // The cap comes before the cast, because converting a double beyond the 64-bit range is
  // undefined.
  const long long n = metres >= 9.0e18 ? 9000000000000000000LL : static_cast<long long>(metres);
  int exponent = 0;
  // Counts the digits after the first: 34567 gives exponent 4, unit 10000 and count 3, a bar of
  // 30000 m. Past the exponent limit the count grows beyond 9 instead.
  for (long long rest = n / 10; rest != 0 && exponent < kMaxExponent; rest /= 10) ++exponent;
  unit = 1;
  for (int i = 0; i < exponent; ++i) unit *= 10;
  count = static_cast<int>(n / unit);
}

std::string BarLengthText(long long metres) {
  char text[32];
  // Exactly 1000 stays "1000m"; 2000 becomes "2km".
  if (metres > 1000) {
    std::snprintf(text, sizeof text, "%lldkm", metres / 1000);
  } else {
    std::snprintf(text, sizeof text, "%lldm", metres);
  }
  return text;
}

std::string ScaleText(long long denominator) {
  return "1：" + FormatThousands(std::to_string(denominator));
}

BarChoice ChooseScreenBar(double usableWidth, double metresPerPixel) {
  BarChoice c;
  ChooseBarLength(usableWidth * metresPerPixel, c.unit, c.count);
  auto measure = [&c, metresPerPixel] {
    c.metres = c.unit * c.count;
    c.pixels = metresPerPixel > 0.0 ? RoundToInt(c.metres / metresPerPixel) : 0;
  };
  measure();
  if (c.pixels < kMinBarPixels) {
    // One unit is added once, without a second check, so the bar can become longer than the usable
    // width.
    ++c.count;
    measure();
  }
  return c;
}

int ScaleBarWindowHeight(const ScaleBarSetting& s) {
  // Gives 25 for the plain bar, 30 with the scale text, 20 with the small font, and 25 with both.
  return 25 + (s.showScale ? 5 : 0) - (s.smallFont ? 5 : 0);
}

int LengthTextPixels(const ScaleBarSetting& s) { return s.smallFont ? 9 : 11; }
int ScaleTextPixels(const ScaleBarSetting& s) { return s.smallFont ? 11 : 13; }

void RenderScaleBar(platform::Dc& dc, const RECT& rect, long long unit, int count, double factor,
                    int dpi, long long denominator, ScaleBarSetting& s) {
  dc.SaveDC();
  platform::Pen pen;
  pen.style = platform::kPenSolid | platform::kPenGeometric | platform::kPenEndcapFlat |
              platform::kPenJoinMiter;
  pen.width = std::max(1, dpi / kPenDpiBase);
  dc.SelectPen(pen);
  // DrawScaleBar reads these four fields, so they must be set before the call; the caller's
  // setting keeps them afterwards.
  s.factor = factor;
  s.divisions = count;
  s.lengthText = BarLengthText(unit * count);
  s.scaleText = ScaleText(denominator);
  dc.FillRect(rect.left, rect.top, rect.right, rect.bottom, 0xFFFFFF);
  RECT inner = rect;
  // The bar is inset on the left by the factor rounded to whole pixels, which DrawScaledScaleBar
  // allows for in its width.
  inner.left += static_cast<int>(std::floor(factor + 0.5));
  DrawScaleBar(dc, inner, s);
  dc.RestoreDC();
}

void DrawScaleBar(platform::Dc& dc, const RECT& r, const ScaleBarSetting& s) {
  const double f = s.factor;
  const bool small = s.smallFont != 0;
  dc.SaveDC();
  dc.SelectFont(Font(LengthTextPixels(s), f));
  const platform::TextSize zero = dc.GetTextExtent("0");
  const platform::TextSize length = dc.GetTextExtent(s.lengthText);
  // The texts sit at the outer edges, so the bar starts at the middle of "0" and ends at the
  // middle of the length text.
  const int x0 = r.left + zero.cx / 2;
  const int x1 = r.right - length.cx / 2;
  const double bar = x1 - x0;
  // A single unit is split into ten, so a 1000 m bar is marked every 100 m. The lower limit of 1
  // protects the divisions below.
  const int parts = s.divisions == 1 ? 10 : std::max(1, s.divisions);

  platform::Brush black;
  black.colour = 0;
  platform::Brush hollow;
  hollow.kind = platform::BrushKind::Null;
  int base = 0;
  int tick = 0;
  if (s.style == 0 || s.style == 1) {
    base = r.bottom - static_cast<int>(f);
    tick = static_cast<int>((small ? 7 : 9) * f);
    if (s.style == 0) {
      const int above = static_cast<int>((small ? 35.0 / 9.0 : 5.0) * f + 0.5);
      Line(dc, x0, base - above, x1, base - above);
    }
    const double g = (s.style == 0 ? 2.0 : 3.0) * (small ? 7.0 / 9.0 : 1.0);
    dc.SelectBrush(black);
    dc.Rectangle(x0, base - static_cast<int>(g * f + 0.5), x1, base);
    dc.SelectBrush(hollow);
    for (int i = 0; i <= parts; ++i) {
      // Worked out from the start for each tick, so cut fractions do not add up and the last tick
      // falls on x1.
      const int x = x0 + static_cast<int>(i * bar / parts);
      Line(dc, x, base - tick, x, base);
    }
  } else {
    base = r.bottom - static_cast<int>(2 * f);
    tick = static_cast<int>((small ? 5 : 7) * f);
    int top = base - tick;
    // At factor 2 with the large font the tick is 14, and the block starts 12 above the base
    // instead of 14.
    if (std::abs(f - 1.0) >= 1e-12) top += static_cast<int>(f);
    dc.SelectBrush(hollow);
    dc.Rectangle(x0, top, x1, base);
    dc.SelectBrush(black);
    // Fills every second part from the first; the outline drawn before shows the parts between.
    for (int i = 0; i < parts; i += 2) {
      dc.Rectangle(x0 + static_cast<int>(i * bar / parts),
                   top, x0 + static_cast<int>(bar / parts + i * bar / parts), base);
    }
    dc.SelectBrush(hollow);
  }

  const int ty = base - static_cast<int>(f) - zero.cy - tick;
  dc.SetTextColour(0);
  dc.SetBackgroundOpaque(false);
  dc.SetTextAlign(platform::kTextLeft | platform::kTextTop);
  dc.TextOut(r.left, ty, "0");
  dc.TextOut(r.right - length.cx, ty, s.lengthText);
  if (s.showScale) {
    dc.SelectFont(Font(ScaleTextPixels(s), f));
    const platform::TextSize scale = dc.GetTextExtent(s.scaleText);
    // Centred between the left edge and the start of the length text, and raised by two thirds of
    // its own height: 15 pixels high means 10 up.
    dc.TextOut((r.left + r.right - scale.cx - length.cx) / 2, ty + (-2 * scale.cy) / 3,
               s.scaleText);
  }
  dc.RestoreDC();
}

int LengthTextWidth(const ScaleBarSetting& s, const std::string& text) {
  QImage scratch(1, 1, QImage::Format_RGB32);
  platform::Dc dc(&scratch);
  dc.SelectFont(Font(LengthTextPixels(s), 1.0));
  return dc.GetTextExtent(text).cx;
}

// The room the bar needs beside it for half of each end text, plus one pixel, at factor 1.
int ScaleBarTextMargin(const ScaleBarSetting& s, const std::string& lengthText) {
  return LengthTextWidth(s, "0") / 2 + LengthTextWidth(s, lengthText) / 2 + 1;
}

RECT DrawScaledScaleBar(platform::Dc& dc, const RECT& rect, ScaleBarSetting& s,
                        long long barMetres, double displayFactor, double magnification,
                        double metresPerDot, int dpi, long long printScale) {
  const double c = displayFactor;
  const double distance = c != 1.0 ? barMetres * c : static_cast<double>(barMetres);
  const double e = magnification * kPrintedBarShrink * c;
  long long unit = 1;
  int count = 1;
  // The distance changed by the display factor may no longer be round, so unit and count are
  // chosen again.
  ChooseBarLength(distance, unit, count);
  const int pixels = metresPerDot > 0.0 ? RoundToInt(unit * count / metresPerDot) : 0;
  const std::string lengthText = BarLengthText(unit * count);
  // Saving and restoring keeps the fonts used for measuring from staying selected.
  dc.SaveDC();
  dc.SelectFont(Font(LengthTextPixels(s), e));
  const platform::TextSize zero = dc.GetTextExtent("0");
  const platform::TextSize length = dc.GetTextExtent(lengthText);
  int scaleZeroHeight = 0;
  if (s.showScale) {
    dc.SelectFont(Font(ScaleTextPixels(s), e));
    scaleZeroHeight = dc.GetTextExtent("0").cy;
  }
  dc.RestoreDC();
  // Adds back what the drawing takes off, the two half texts and the left inset, so the bar itself
  // comes out exactly pixels long.
  const int width = pixels + zero.cx / 2 + static_cast<int>(e + 0.5) + length.cx / 2;
  RECT r = rect;
  // Centres the bar across rect: for 0 to 200 and a width of 100, right is 150 and left 50. The
  // bottom edge stays.
  r.right = rect.right + (rect.left - rect.right + width) / 2;
  r.left = r.right - width;
  r.top = rect.bottom - static_cast<int>(LengthTextPixels(s) * e + 0.5) - zero.cy;
  if (s.showScale) r.top += (-2 * scaleZeroHeight) / 3;
  RenderScaleBar(dc, r, unit, count, e, dpi, printScale, s);
  return r;
}

std::string WriteScaleWndValue(const RECT& w, int textMargin, const ScaleBarSetting& s) {
  char text[160];
  // The left edge is stored further out by the text margin, and ReadScaleWndValue returns it as
  // stored.
  std::snprintf(text, sizeof text, "%d,%d,%d,%d,%d,%d,%d", w.left - textMargin, w.top, w.right,
                w.bottom, s.style, s.showScale, s.smallFont);
  return text;
}

bool ReadScaleWndValue(std::string_view value, RECT& window, ScaleBarSetting& s) {
  std::vector<std::string> f;
  constexpr int kMaxFields = 16;
  const int n = SplitCsvLine(value, kMaxFields, f);
  // Too few fields leave both outputs untouched.
  if (n < 5) return false;
  auto number = [&f](int i) {
    return static_cast<int>(std::strtol(f[static_cast<std::size_t>(i)].c_str(), nullptr, 10));
  };
  window = RECT{number(0), number(1), number(2), number(3)};
  s.style = std::clamp(number(4), 0, 2);
  // Shorter values are accepted: without field 6 the scale text is shown, and without field 7 the
  // large font is used.
  s.showScale = n >= 6 ? number(5) : 1;
  s.smallFont = n >= 7 ? number(6) : 0;
  return true;
}
