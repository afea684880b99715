/*
 * Paints legend samples for the screen and for printing from shared helpers. DrawLegendSample and
 * DrawLegendSampleScaled choose by the item's kind; lines and fills reach LineSample and
 * FillSample, directly when opaque or through OverWhite when translucent, and a fill's border is
 * drawn last. A dpi of 0 means the screen to the line and border helpers. Pens and brushes are
 * selected between SaveDC and RestoreDC, while a scaled mark changes the resolution of the shared
 * MarkManager and sets it to 96 afterwards.
 */
#include "draw/controls/LegendSample.h"

#include <QImage>

#include <algorithm>
#include <cmath>
#include <vector>

#include "common/VcCoord.h"
#include "raster/CDib.h"
#include "draw/FillPatterns.h"
#include "draw/MarkManager.h"

using platform::Brush;
using platform::BrushKind;
using platform::Colour;
using platform::Dc;
using platform::Pen;

namespace {

constexpr Colour kWhite = 0xFFFFFF;
// Black drawn into a sample bitmap stays apart from the white the bitmap starts with.
constexpr Colour kNearBlack = 0x010101;

constexpr int kBrushSolid = 0;
constexpr int kBrushLastHatch = 6;
constexpr int kBrushFirstPattern = 9;
constexpr int kBrushLastPattern = 11;

constexpr int kCasedLine = 6;
constexpr int kWideCasedLine = 7;
constexpr int kRailwayLine = 8;

// Half of a mark cell: the printed mark's top-left corner lies this many 96-dpi pixels
// above and left of its centre.
constexpr double kMarkHalfCell = 8.5;
// The screen mark's cell starts this many pixels left of the rectangle's centre.
constexpr int kMarkCellLeftOfCentre = 9;

// Dash patterns of printed dashed lines, in 109-dpi units: dash, gap, ...
const std::vector<int>& PrintedDashes(int basePattern) {
  static const std::vector<int> kNone;
  static const std::vector<int> kDash = {18, 6};
  static const std::vector<int> kDot = {3, 3};
  static const std::vector<int> kDashDot = {9, 6, 3, 6};
  static const std::vector<int> kDashDotDot = {9, 3, 3, 3, 3, 3};
  switch (basePattern) {
    case platform::kPenDash: return kDash;
    case platform::kPenDot: return kDot;
    case platform::kPenDashDot: return kDashDot;
    case platform::kPenDashDotDot: return kDashDotDot;
    default: return kNone;
  }
}

int RoundHalf(double v) { return static_cast<int>(v >= 0 ? v + 0.5 : v - 0.5); }

// A width or length at the output resolution: unchanged on screen (dpi 0), else scaled by
// dpi / 109 and truncated, at least 1.
int Scale(int v, int dpi) {
  if (dpi <= 0) return v;
  // Multiplying first keeps precision: 3 at 300 dpi gives 900 / 109 = 8. The floor of 1 keeps thin
  // lines visible and dash entries above zero, as 1 at 96 dpi would truncate to 0.
  return std::max(1, v * dpi / kSampleWidthDivisor);
}

std::vector<int> ScaledDashes(int basePattern, int dpi) {
  std::vector<int> dashes;
  for (int v : PrintedDashes(basePattern)) dashes.push_back(Scale(v, dpi));
  return dashes;
}

Pen FlatPen(int width, Colour colour) {
  return Pen{platform::kPenSolid | platform::kPenGeometric | platform::kPenEndcapFlat, width,
             colour, {}};
}

void HorizontalLine(Dc& dc, int x0, int x1, int y) {
  const POINT line[2] = {{x0, y}, {x1, y}};
  dc.Polyline(line, 2);
}

// The line of a sample; dpi 0 draws for the screen.
void LineSample(Dc& dc, const RECT& r, int code, Colour colour, int dpi) {
  int style = 0;
  int width = 0;
  // The decoded style holds pen bits for cosmetic and geometric lines, but for special lines it is
  // a selector compared with 6, 7 and 8. Another kind or selector draws nothing.
  const int kind = DecodeLineStyle(code, style, width);
  const int y = (r.top + r.bottom) / 2;
  dc.SaveDC();
  dc.SelectBrush(Brush{BrushKind::Null, 0});
  if (kind == kPenKindCosmetic || kind == kPenKindGeometric) {
    const int base = style & platform::kPenPatternMask;
    const int w = Scale(width, dpi);
    int x0 = r.left;
    int x1 = r.right;
    Pen pen;
    pen.colour = colour;
    // On screen a cosmetic line of width 1 keeps its decoded style untouched. Wider or printed
    // ones become geometric below, since a cosmetic pen is one device unit wide.
    if (dpi <= 0 && kind == kPenKindCosmetic && width == 1) {
      pen.style = style;
      pen.width = 1;
    } else {
      pen.style = (kind == kPenKindGeometric ? style : base) | platform::kPenGeometric;
      // Round caps would lengthen a dash into its gaps at both ends, so a dashed cosmetic line
      // gets flat ones. A geometric line keeps the caps it was decoded with.
      if (kind == kPenKindCosmetic && base != platform::kPenSolid) {
        pen.style |= platform::kPenEndcapFlat;
      }
      pen.width = w;
      if (dpi > 0 && base != platform::kPenSolid) pen.userPattern = ScaledDashes(base, dpi);
      // Round caps reach half a width beyond the ends; the line keeps inside the sample.
      if ((pen.style & platform::kPenEndcapFlat) == 0) {
        // With w = 8, a sample from 10 to 60 is drawn from 14 to 56, and its caps reach back to 10
        // and 60.
        x0 += w / 2;
        x1 -= w / 2;
      }
    }
    dc.SelectPen(pen);
    HorizontalLine(dc, x0, x1, y);
  } else if (kind == kPenKindSpecial) {
    const int w = Scale(width, dpi);
    if (style == kCasedLine || style == kWideCasedLine) {
      // The wider casing goes down first and the coloured core over it, leaving casing visible on
      // both sides. On screen with width 3, selector 6 gives a casing of 5, one pixel per side,
      // and selector 7 gives 7, two per side.
      const int casing = Scale(width + (style == kCasedLine ? 2 : 4), dpi);
      dc.SelectPen(FlatPen(casing, kSampleCasingColour));
      HorizontalLine(dc, r.left, r.right, y);
      dc.SelectPen(FlatPen(w, colour));
      HorizontalLine(dc, r.left, r.right, y);
    } else if (style == kRailwayLine) {
      // A solid line in the sample's colour, wider by 2, lies underneath; the narrower dashes on
      // top leave its rims and the gaps showing. For width 3, dash and gap are both 20 units, or
      // 55 at 300 dpi.
      dc.SelectPen(FlatPen(Scale(width + 2, dpi), colour));
      HorizontalLine(dc, r.left, r.right, y);
      Pen dashes = FlatPen(w, kSampleDashColour);
      const int dash = Scale(SampleRailwayDash(width), dpi);
      dashes.userPattern = {dash, dash};
      dc.SelectPen(dashes);
      HorizontalLine(dc, r.left, r.right, y);
    }
  }
  dc.RestoreDC();
}

// The pattern of brush code 1-6 at a resolution, or 9-11, as a device image.
QImage PatternImage(FillPatterns* patterns, int code, int dpi) {
  // A missing manager or bitmap gives a null image, which FillSample takes as nothing to fill.
  if (patterns == nullptr) return {};
  const CDib* dib = patterns->GetFillPattern(code, dpi);
  return dib != nullptr ? dib->CreateDeviceBitmap() : QImage();
}

void FillSample(Dc& dc, const RECT& r, int code, Colour colour, int dpi, bool hatchBrush,
                FillPatterns* patterns) {
  if (r.right <= r.left || r.bottom <= r.top) return;
  Brush brush{BrushKind::Solid, colour};
  QImage pattern;
  if (code == kBrushSolid) {
    dc.FillRect(r.left, r.top, r.right, r.bottom, colour);
    return;
  }
  // Codes 1-6 have two routes: a hatch brush here, numbered from 0 so that code 6 becomes hatch 5,
  // or the bitmap branch below when hatchBrush is false.
  if (code >= 1 && code <= kBrushLastHatch && hatchBrush) {
    brush.kind = BrushKind::Hatch;
    brush.hatch = code - 1;
  } else if ((code >= 1 && code <= kBrushLastHatch) ||
             (code >= kBrushFirstPattern && code <= kBrushLastPattern)) {
    pattern = PatternImage(patterns, code, dpi);
    if (pattern.isNull()) return;
    brush.kind = BrushKind::Pattern;
    // The brush only points at the image, so the image is declared at function level and lives
    // until Polygon has painted.
    brush.pattern = &pattern;
  } else {
    return;  // 7 and 8: no fill
  }
  const POINT box[4] = {{r.left, r.top}, {r.right, r.top}, {r.right, r.bottom}, {r.left, r.bottom}};
  dc.SaveDC();
  // The null pen keeps an outline off the fill; RestoreDC then gives the caller back its own pen
  // and brush.
  dc.SelectPen(Pen{platform::kPenNull, 0, 0, {}});
  dc.SelectBrush(brush);
  dc.Polygon(box, 4);
  dc.RestoreDC();
}

// A frame of thickness t inside r.
void InsideFrame(Dc& dc, const RECT& r, int t, Colour colour) {
  const int w = r.right - r.left;
  const int h = r.bottom - r.top;
  if (w <= 0 || h <= 0) return;
  // When the bands from opposite sides meet, the frame covers the whole rectangle: 10 x 6 with t =
  // 3 is filled at once. Thicker bands would otherwise overlap or run past the far side.
  if (2 * t >= w || 2 * t >= h) {
    dc.FillRect(r.left, r.top, r.right, r.bottom, colour);
    return;
  }
  dc.FillRect(r.left, r.top, r.right, r.top + t, colour);
  dc.FillRect(r.left, r.bottom - t, r.right, r.bottom, colour);
  dc.FillRect(r.left, r.top + t, r.left + t, r.bottom - t, colour);
  dc.FillRect(r.right - t, r.top + t, r.right, r.bottom - t, colour);
}

// The border of a fill sample; dpi 0 draws for the screen. Special and missing line styles
// draw no border.
void BorderSample(Dc& dc, const RECT& r, int code, Colour colour, int dpi) {
  int style = 0;
  int width = 0;
  const int kind = DecodeLineStyle(code, style, width);
  if (kind != kPenKindCosmetic && kind != kPenKindGeometric) return;
  const int base = style & platform::kPenPatternMask;
  const int w = Scale(width, dpi);
  // A solid border of width 2 or more is built from filled bands that stay inside r. Thin and
  // dashed borders go on to a pen, which paints around its path.
  if (base == platform::kPenSolid && w >= 2) {
    InsideFrame(dc, r, w, colour);
    return;
  }
  Pen pen;
  pen.colour = colour;
  RECT box = r;
  if (dpi <= 0) {
    pen.style = style;
    pen.width = width;
  } else {
    pen.style = base | platform::kPenGeometric | platform::kPenEndcapFlat | platform::kPenJoinMiter;
    pen.width = w;
    pen.userPattern = ScaledDashes(base, dpi);
    // A pen lies half on each side of its path. With w = 8, sides at 0 and 100 move to 4 and 96,
    // which keeps the outer half inside r.
    if (w > 1) {
      box.left += w / 2;
      box.top += w / 2;
      box.right -= w / 2;
      box.bottom -= w / 2;
    }
  }
  dc.SaveDC();
  dc.SelectPen(pen);
  dc.SelectBrush(Brush{BrushKind::Null, 0});
  dc.Rectangle(box.left, box.top, box.right, box.bottom);
  dc.RestoreDC();
}

// Draws a sample into a white bitmap of r's size and lays it over white at opacity: on the
// screen by blending, for printers (which cannot blend) as a finished opaque picture.
template <class DrawFn>
void OverWhite(Dc& dc, const RECT& r, int opacity, bool opaqueResult, DrawFn draw) {
  const int w = r.right - r.left;
  const int h = r.bottom - r.top;
  if (w <= 0 || h <= 0) return;
  QImage sample(w, h, QImage::Format_RGB32);
  sample.fill(Qt::white);
  {
    // The inner scope ends the drawing on the bitmap before it is read for blending.
    Dc m(&sample);
    draw(m, RECT{0, 0, w, h});
  }
  if (!opaqueResult) {
    dc.FillRect(r.left, r.top, r.right, r.bottom, kWhite);
    dc.BlendNonWhite(r.left, r.top, sample, opacity);
    return;
  }
  QImage blended(w, h, QImage::Format_RGB32);
  blended.fill(Qt::white);
  {
    Dc m(&blended);
    m.BlendNonWhite(0, 0, sample, opacity);
  }
  dc.DrawImage(r.left, r.top, blended);
}

Colour DistinctFromWhiteBitmap(Colour c) { return (c & 0xFFFFFF) == 0 ? kNearBlack : c; }

}  // namespace

// A width below 1 counts as 1, so widths 0 and 1 give 10 and width 3 gives 20.
int SampleRailwayDash(int width) { return 5 * (std::max(width, 1) + 1); }

void DrawLegendMark(Dc& dc, const RECT& rect, int code, Colour colour, MarkManager* marks) {
  if (marks == nullptr) return;
  marks->BeginDraw();
  marks->DrawBitmapMark(dc, (rect.left + rect.right) / 2 - kMarkCellLeftOfCentre, rect.top, colour,
                        code);
  marks->EndDraw();
}

void DrawLegendMarkScaled(Dc& dc, int x, int y, int code, Colour colour, int dpi, MarkManager* marks) {
  if (marks == nullptr) return;
  // The resolution belongs to the shared manager, so it is set before either painter runs and
  // returned to the screen value at the end; otherwise later screen marks would be drawn with this
  // dpi.
  marks->SetDpi(dpi);
  if (!marks->DrawSymbol(dc, x, y, colour, code)) {
    // At 300 dpi this is 300 * 8.5 / 96 = 26.56, rounded to 27 dots.
    const int half = RoundHalf(dpi * kMarkHalfCell / kSampleScreenDpi);
    marks->BeginDraw();
    marks->DrawBitmapMark(dc, x - half, y - half, colour, code);
    marks->EndDraw();
  }
  marks->SetDpi(kSampleScreenDpi);
}

void DrawLineSample(Dc& dc, const RECT& rect, int code, Colour colour) {
  LineSample(dc, rect, code, colour, 0);
}

void DrawLineSampleScaled(Dc& dc, const RECT& rect, int code, Colour colour, int dpi) {
  // LineSample reads 0 or less as the screen, so a missing dpi is raised to 1 to stay on the
  // printing path.
  LineSample(dc, rect, code, colour, std::max(dpi, 1));
}

void DrawFillSample(Dc& dc, const RECT& rect, int code, Colour colour, FillPatterns* patterns) {
  // Hatch brushes are forced here, so the screen dpi matters only for the bitmaps of codes 9-11.
  FillSample(dc, rect, code, colour, kSampleScreenDpi, true, patterns);
}

void DrawFillSampleScaled(Dc& dc, const RECT& rect, int code, Colour colour, int dpi,
                          bool forceHatch, FillPatterns* patterns) {
  FillSample(dc, rect, code, colour, dpi, forceHatch || dpi <= kSampleHatchDpiLimit, patterns);
}

void DrawLegendSample(Dc& dc, const Legend& item, const RECT& rect, const SampleTools& tools) {
  if (item.style == kLegendNoStyle) return;
  switch (item.kind) {
    case kLegendMark:
      DrawLegendMark(dc, rect, item.style, item.colour, tools.marks);
      return;
    case kLegendLine:
      if (item.opacity >= 255) {
        DrawLineSample(dc, rect, item.style, item.colour);
      } else {
        OverWhite(dc, rect, item.opacity, false, [&](Dc& m, const RECT& r) {
          DrawLineSample(m, r, item.style, DistinctFromWhiteBitmap(item.colour));
        });
      }
      return;
    case kLegendFill: {
      RECT r = rect;
      // With border code 0 the fill grows one pixel right and down: 0..20 becomes 0..21. A
      // negative code gets neither this growth nor a border.
      if (item.borderStyle == 0) {
        ++r.right;
        ++r.bottom;
      }
      if (item.opacity >= 255) {
        DrawFillSample(dc, r, item.style, item.colour, tools.patterns);
      } else {
        OverWhite(dc, r, item.opacity, false, [&](Dc& m, const RECT& local) {
          DrawFillSample(m, local, item.style, DistinctFromWhiteBitmap(item.colour), tools.patterns);
        });
      }
      // The border is drawn outside OverWhite and after the fill, so it stays opaque over a
      // translucent fill.
      if (item.borderStyle > 0) BorderSample(dc, r, item.borderStyle, item.borderColour, 0);
      return;
    }
    default: return;
  }
}

void DrawLegendSampleScaled(Dc& dc, const Legend& item, double left, double top, double right,
                            double bottom, int dpi, const SampleTools& tools) {
  if (item.style == kLegendNoStyle) return;
  RECT r{RoundHalf(left), RoundHalf(top), RoundHalf(right), RoundHalf(bottom)};
  int d = std::max(dpi, 1);
  switch (item.kind) {
    case kLegendMark: {
      const int height = r.bottom - r.top;
      // Only the height limits the mark. With a 17-pixel cell, 300 dpi needs 53 dots; a rectangle
      // 34 high lowers the resolution to 34 / 17 * 96 = 192. The floor of 1 covers a height of
      // zero or less.
      if (d * kMarkCellSize / kSampleScreenDpi > height) {
        d = std::max(1, RoundHalf(static_cast<double>(height) / kMarkCellSize * kSampleScreenDpi));
      }
      DrawLegendMarkScaled(dc, (r.left + r.right) / 2, (r.top + r.bottom) / 2, item.style,
                           item.colour, d, tools.marks);
      return;
    }
    case kLegendLine:
      if (item.opacity >= 255) {
        DrawLineSampleScaled(dc, r, item.style, item.colour, d);
      } else {
        OverWhite(dc, r, item.opacity, true, [&](Dc& m, const RECT& local) {
          DrawLineSampleScaled(m, local, item.style, DistinctFromWhiteBitmap(item.colour), d);
        });
      }
      return;
    case kLegendFill:
      if (item.borderStyle == 0) {
        ++r.right;
        ++r.bottom;
      }
      if (item.opacity >= 255) {
        DrawFillSampleScaled(dc, r, item.style, item.colour, d, true, tools.patterns);
      } else {
        OverWhite(dc, r, item.opacity, true, [&](Dc& m, const RECT& local) {
          // Unlike the opaque case above, hatches are not forced here, so above 200 dpi they come
          // from the pattern bitmaps.
          DrawFillSampleScaled(m, local, item.style, DistinctFromWhiteBitmap(item.colour), d, false,
                               tools.patterns);
        });
      }
      if (item.borderStyle > 0) BorderSample(dc, r, item.borderStyle, item.borderColour, d);
      return;
    default: return;
  }
}
