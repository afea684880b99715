/*
 * Turns style codes and world geometry into pens, brushes, device points and text settings for a
 * Dc. Lines are built as a list of pens that all stroke one set of device points, bottom layer
 * first. Rings are thinned in world units before they are transformed, and label set-up leaves its
 * state in the Dc for the text that follows. Nothing is kept between calls: buffers and pattern
 * images belong to the caller.
 */
#include "draw/BaseMapDraw.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "draw/FillPatterns.h"
#include "raster/CDib.h"

using platform::Brush;
using platform::BrushKind;
using platform::Colour;
using platform::Pen;

namespace {

// Tens digits of the special line codes.
constexpr int kCasedLine = 6;
constexpr int kWideCasedLine = 7;
constexpr int kRailwayLine = 8;
constexpr Colour kWhite = 0xFFFFFF;

// Flat ends stop the casing and the line on top at the same point, so the casing does not close
// round a line's end.
Pen FlatPen(int width, Colour colour) {
  return Pen{platform::kPenSolid | platform::kPenGeometric | platform::kPenEndcapFlat |
                 platform::kPenJoinMiter,
             width, colour, {}};
}

}  // namespace

bool IsBaseMapPatternFill(int code) {
  return code >= kBaseMapBrushFirstPattern && code <= kBaseMapBrushLastPattern;
}

bool MakeBaseMapBrush(const VcCoord& coord, FillPatterns* patterns, int code, Colour colour,
                      Brush& brush, QImage& patternStore) {
  brush = Brush{BrushKind::Solid, colour};
  if (code == kBaseMapBrushSolid) return true;
  const bool hatch = code >= kBaseMapBrushFirstHatch && code <= kBaseMapBrushLastHatch;
  // A hatch code on a printer above the limit falls through to the bitmap lookup; at exactly 200
  // dpi it is still a hatch.
  if (hatch && !(coord.IsPrintMode() && coord.Dpi() > kBaseMapHatchDpiLimit)) {
    brush.kind = BrushKind::Hatch;
    brush.hatch = code - 1;
    return true;
  }
  // Codes 7 and 8 leave here, with brush already set to solid, so callers must go by the result.
  if (!hatch && !IsBaseMapPatternFill(code)) return false;
  const CDib* dib = patterns != nullptr ? patterns->GetFillPattern(code, coord.Dpi()) : nullptr;
  if (dib == nullptr) return false;
  patternStore = dib->CreateDeviceBitmap();
  if (patternStore.isNull()) return false;
  brush.kind = BrushKind::Pattern;
  brush.pattern = &patternStore;
  return true;
}

int BaseMapRailwayDash(int u) { return u <= 0 ? 0 : 5 * (u + 1); }

void DrawBaseMapLine(platform::Dc& dc, const VcCoord& coord, int n, const FPOINT* points, Colour colour,
                     int code, std::vector<POINT>& buffer) {
  if (n < 2) return;
  Pen pen;
  int style = 0;
  int width = 0;
  const int kind = coord.CreatePenFromStyle(code, colour, pen, &style, &width);
  std::vector<Pen> pens;
  if (kind == kPenKindCosmetic || kind == kPenKindGeometric) {
    pens.push_back(pen);
  } else if (kind == kPenKindSpecial && (style == kCasedLine || style == kWideCasedLine)) {
    // The casing comes first so that the line covers its middle. Code 63 gives widths 5 and 3, one
    // unit showing on each side.
    pens.push_back(FlatPen(coord.ScaleLineWidth(width + (style == kCasedLine ? 2 : 4)), kBaseMapCasingColour));
    pens.push_back(FlatPen(coord.ScaleLineWidth(width), colour));
  } else if (kind == kPenKindSpecial && style == kRailwayLine) {
    pens.push_back(FlatPen(coord.ScaleLineWidth(width + 2), colour));
    Pen dashes = FlatPen(coord.ScaleLineWidth(width), kWhite);
    const int dash = coord.ScaleLineWidth(BaseMapRailwayDash(width));
    // A zero dash leaves the pattern empty, so the white centre is solid.
    if (dash > 0) dashes.userPattern = {dash, dash};
    pens.push_back(dashes);
  } else {
    return;
  }
  if (buffer.size() < static_cast<std::size_t>(n)) buffer.resize(static_cast<std::size_t>(n));
  const int m = coord.WorldToDevicePolyline(n, points, buffer.data());
  // Thinning can leave fewer points than n; only the first m entries of buffer are valid.
  if (m < 2) return;
  for (const Pen& p : pens) {
    dc.SelectPen(p);
    dc.Polyline(buffer.data(), m);
  }
}

int BaseMapRingToDevice(const VcCoord& coord, int n, const FPOINT* points, POINT* out) {
  if (n <= 0) return 0;
  int kept = 0;
  FPOINT last{};
  for (int k = 0; k + 1 < n; ++k) {
    const FPOINT& p = points[k];
    // Measured from the last kept point, not the previous one, so small steps add up: with a
    // distance of 1, x values 0, 0.6, 1.2 keep 0 and 1.2.
    if (kept > 0 && std::fabs(p.x - last.x) < coord.ThinningDistanceX() &&
        std::fabs(p.y - last.y) < coord.ThinningDistanceY()) {
      continue;
    }
    if (coord.WorldToDevice(p, out[kept]) == 0) return 0;
    last = p;
    ++kept;
  }
  // Kept without the distance test, so a closed ring still ends exactly where it began.
  if (coord.WorldToDevice(points[n - 1], out[kept]) == 0) return 0;
  ++kept;
  return kept >= kBaseMapMinRingPoints ? kept : 0;
}

int SetUpBaseMapLabels(platform::Dc& dc, const VcCoord& coord, const FontInfo& style) {
  platform::LogFont font;
  coord.CreateScaledFont(style.font, font);
  dc.SelectFont(font);
  int align = platform::kTextLeft;
  if (style.horzPlace == 1) align = platform::kTextCenter;
  if (style.horzPlace == 2) align = platform::kTextRight;
  align |= style.vertPlace == 2 ? platform::kTextBottom : platform::kTextTop;
  dc.SetTextAlign(align);
  dc.SetTextColour(style.textColor);
  const bool opaque = style.backMode == FontInfo::kBackOpaque;
  dc.SetBackgroundOpaque(opaque);
  if (opaque) dc.SetBackgroundColour(style.backColor);
  // Measured with the font selected above, so that selection must come first.
  return dc.GetTextExtent("0").cy / 2;
}

std::string FormatAltitudeMetres(long long millimetres) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "%.2f", static_cast<double>(millimetres) / 1000.0);
  std::string text = buf;
  if (text.find('.') != std::string::npos) {
    while (!text.empty() && text.back() == '0') text.pop_back();
    // The zero stripping stops at the point, so 1000000 goes from "1000.00" to "1000." and then
    // "1000".
    if (!text.empty() && text.back() == '.') text.pop_back();
  }
  return text;
}
