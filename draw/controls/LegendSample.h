// The painters of legend samples: a point mark, a line or a fill with its border, drawn in a
// rectangle for the screen (list boxes, legend windows) or for printing and image output at
// the output's resolution.
//
// Rectangles are device pixels (or printer dots), right and bottom excluded, y downwards.
// Colours are COLORREF values. Marks need the application's MarkManager and the fill
// patterns 9-11 (and printed hatches) its FillPatterns; without them those parts of a
// sample are left out. Samples at an opacity below 255 are drawn over white, so a legend
// reads the same on any background.
#pragma once

#include "common/FPoint.h"
#include "draw/controls/Legend.h"
#include "platform/Dc.h"

class FillPatterns;
class MarkManager;

// What a sample is drawn with: the application's marks and fill patterns (either may be
// missing).
struct SampleTools {
  MarkManager* marks = nullptr;
  FillPatterns* patterns = nullptr;
};

// The resolution of the screen and of the sizes of the samples' marks.
inline constexpr int kSampleScreenDpi = 96;
// Printed pen widths and dash lengths scale by dpi / kSampleWidthDivisor.
inline constexpr int kSampleWidthDivisor = 109;
// Printed hatches keep the platform's hatch brushes up to this resolution; above it they
// are drawn with the pattern bitmaps of the resolution.
inline constexpr int kSampleHatchDpiLimit = 200;
// The casing of cased special lines and the dashes of the railway line.
inline constexpr platform::Colour kSampleCasingColour = 0x404040;
inline constexpr platform::Colour kSampleDashColour = 0xFFFFFF;

// The screen sample of an item in rect; an item whose style is kLegendNoStyle draws nothing.
void DrawLegendSample(platform::Dc& dc, const Legend& item, const RECT& rect, const SampleTools& tools);

// The sample for printing or image output at dpi in the rectangle given as doubles (rounded
// half away from zero). Marks shrink to fit a rectangle lower than the mark.
void DrawLegendSampleScaled(platform::Dc& dc, const Legend& item, double left, double top,
                            double right, double bottom, int dpi, const SampleTools& tools);

// The bitmap mark of code in colour, its 17-pixel cell placed with its left edge 9 pixels
// left of the rectangle's horizontal centre and its top at the rectangle's top.
void DrawLegendMark(platform::Dc& dc, const RECT& rect, int code, platform::Colour colour,
                    MarkManager* marks);
// The mark centred on (x, y) at dpi: the vector painters when one knows the code, else the
// bitmap mark at that resolution.
void DrawLegendMarkScaled(platform::Dc& dc, int x, int y, int code, platform::Colour colour,
                          int dpi, MarkManager* marks);

// A horizontal line across rect at its middle with the pen of a line-style code; special
// lines 6x and 7x get their dark casing, 8x its white dashes. Codes without a line draw
// nothing.
void DrawLineSample(platform::Dc& dc, const RECT& rect, int code, platform::Colour colour);
void DrawLineSampleScaled(platform::Dc& dc, const RECT& rect, int code, platform::Colour colour,
                          int dpi);

// rect filled with brush code: 0 solid, 1-6 hatches, 9-11 pattern bitmaps whose black
// becomes the colour and whose white leaves what is under them; 7 and 8 (no fill) and other
// codes draw nothing. No outline.
void DrawFillSample(platform::Dc& dc, const RECT& rect, int code, platform::Colour colour,
                    FillPatterns* patterns);
// As DrawFillSample at dpi; hatches are the platform's hatch brushes when forceHatch is set
// or dpi is at most kSampleHatchDpiLimit, else the pattern bitmaps of that resolution.
void DrawFillSampleScaled(platform::Dc& dc, const RECT& rect, int code, platform::Colour colour,
                          int dpi, bool forceHatch, FillPatterns* patterns);

// The dash length of the railway line (selector 8) of width w, which is also its gap.
int SampleRailwayDash(int width);
