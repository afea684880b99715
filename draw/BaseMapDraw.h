// The drawing steps the national base-map backgrounds share (fundamental geospatial data,
// and the DM and Digital Map drawers that follow the same styles): area fills by brush code,
// styled lines with the special cased and railway lines, thinned rings for filling, the
// set-up of a label pass, and the altitude texts. Each takes the VcCoord of the paint in
// progress (transform, thinning distances, print offset, output mode and dpi) and draws
// through Dc only.
#pragma once

#include <string>
#include <vector>

#include <QImage>

#include "common/FPoint.h"
#include "common/FontInfo.h"
#include "common/VcCoord.h"
#include "platform/Dc.h"

class FillPatterns;

// Brush codes of area classes.
inline constexpr int kBaseMapBrushSolid = 0;
inline constexpr int kBaseMapBrushFirstHatch = 1;
inline constexpr int kBaseMapBrushLastHatch = 6;
inline constexpr int kBaseMapBrushNoFill = 7;
inline constexpr int kBaseMapBrushNoFill2 = 8;
inline constexpr int kBaseMapBrushFirstPattern = 9;
inline constexpr int kBaseMapBrushLastPattern = 11;
// Printers finer than this lay hatches as the pattern bitmaps: the hatch lines of the
// printer would be too fine to see.
inline constexpr int kBaseMapHatchDpiLimit = 200;
// Rings that give fewer device points than this are not filled.
inline constexpr int kBaseMapMinRingPoints = 4;
// The casing of cased lines.
inline constexpr platform::Colour kBaseMapCasingColour = 0x404040;

// The brush of brush code for colour on coord's output: solid (0), hatch (1-6; on printers
// above kBaseMapHatchDpiLimit dpi the pattern of the same number), pattern (9-11, from
// patterns for the output's dpi, kept in patternStore which must outlive the brush's
// selection). False when the code fills nothing (7, 8, other codes, a missing pattern).
bool MakeBaseMapBrush(const VcCoord& coord, FillPatterns* patterns, int code, platform::Colour colour,
                      platform::Brush& brush, QImage& patternStore);

// True when code fills with a pattern bitmap on coord's output (9-11 always, hatches on
// fine printers).
bool IsBaseMapPatternFill(int code);

// The dash and gap of a railway line of width u (units digit of codes 80-89): 0 for u = 0
// (the white centre is then solid), 10, 15, 20, 25 for u = 1-4 and the same step of five
// beyond.
int BaseMapRailwayDash(int u);

// Draws n world points as a line of style code and colour: plain pens through
// WorldToDevicePolyline (thinned, print offset applied); codes 60-79 as cased lines (a
// flat-capped casing of width u + 2, or u + 4 for 70-79, then the line of width u); 80-89
// as railway lines (the colour at width u + 2, then a white dashed line of width u). Widths
// and dashes scale to the output. buffer grows to n points when needed. Nothing is drawn
// for styles that draw no line.
void DrawBaseMapLine(platform::Dc& dc, const VcCoord& coord, int n, const FPOINT* points,
                     platform::Colour colour, int code, std::vector<POINT>& buffer);

// One ring of a polygon to device points for filling: every point but the last is kept
// only when it differs from the last kept one by at least the thinning distance in x or in
// y (the first always), the last point always. The count written to out (room for n), or 0
// when fewer than kBaseMapMinRingPoints remain or the transform is not set.
int BaseMapRingToDevice(const VcCoord& coord, int n, const FPOINT* points, POINT* out);

// The set-up of a label pass with style: the scaled font, the alignment of the horizontal
// placement (1 centred, 2 right-aligned, 0 left-aligned) and the vertical one (2
// bottom-aligned, otherwise top-aligned), text colour, background mode and colour. Returns
// h, half the height of "0" in the font. The caller brackets it with SaveDC / RestoreDC.
int SetUpBaseMapLabels(platform::Dc& dc, const VcCoord& coord, const FontInfo& style);

// The anchor of a label at device point p after SetUpBaseMapLabels: vertical placement 1
// moves it up by h.
inline POINT BaseMapLabelAnchor(POINT p, const FontInfo& style, int h) {
  if (style.vertPlace == 1) p.y -= h;
  return p;
}

// Millimetres as metres with two decimals, trailing zeros and a trailing point removed
// (12300 gives "12.3", 5000 gives "5", -1234 gives "-1.23").
std::string FormatAltitudeMetres(long long millimetres);
