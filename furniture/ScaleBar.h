// The scale bar's rules and drawing, apart from its window: the round bar length for a
// ground distance, the bar chosen for a window width on screen, the length and scale texts,
// and the drawing of the bar in its three styles onto any surface (the window's picture, the
// samples of the settings dialog, printed pages).
//
// Sizes are device pixels; every size of the drawing is multiplied by the drawing factor
// (1 on screen, the print factor on paper).
#pragma once

#include <string>
#include <string_view>

#include "platform/DeviceCoords.h"

namespace platform {
class Dc;
}

// The settings and drawing parameters of one scale bar.
struct ScaleBarSetting {
  int style = 0;       // 0 bar with a line above, 1 thicker bar, 2 checkered bar
  int showScale = 1;   // the scale text "1：N" is drawn
  int smallFont = 0;   // the smaller texts and bar
  double factor = 1.0;  // multiplies every size of the drawing
  int divisions = 4;    // parts of the bar; 1 stands for ten
  std::string lengthText;  // "%dkm" or "%dm"
  std::string scaleText;   // "1：" and the denominator with thousands commas

  bool operator==(const ScaleBarSetting&) const = default;
};

// The round length for a ground distance in metres: unit is the largest power of ten not
// above it (at most 10^10), count its leading digit; 1 m for a metre or less.
void ChooseBarLength(double metres, long long& unit, int& count);

// "%dkm" with whole kilometres above 1000 m, else "%dm" (so 1000 m stays "1000m").
std::string BarLengthText(long long metres);
// "1：" and the denominator with thousands commas.
std::string ScaleText(long long denominator);

// The bar a screen window of usableWidth pixels shows at metresPerPixel: a bar shorter
// than kMinBarPixels takes the next count.
inline constexpr int kMinBarPixels = 100;
struct BarChoice {
  long long unit = 1;
  int count = 1;
  long long metres = 1;
  int pixels = 0;
};
BarChoice ChooseScreenBar(double usableWidth, double metresPerPixel);

// Height of the scale bar window: 25 pixels, 5 more with the scale text, 5 less with the
// small font.
int ScaleBarWindowHeight(const ScaleBarSetting& setting);

// Character heights in pixels (at factor 1) of the length text and of the scale text.
int LengthTextPixels(const ScaleBarSetting& setting);
int ScaleTextPixels(const ScaleBarSetting& setting);
inline constexpr const char* kScaleBarFace = "ＭＳ Ｐゴシック";

// Fills rect with white and draws the scale bar of unit x count metres into it at factor,
// with a pen dpi / 109 wide, writing the drawing parameters and both texts into setting.
void RenderScaleBar(platform::Dc& dc, const RECT& rect, long long unit, int count,
                    double factor, int dpi, long long denominator, ScaleBarSetting& setting);
// Draws bar, ticks and texts of setting into rect with the selected pen (no fill).
void DrawScaleBar(platform::Dc& dc, const RECT& rect, const ScaleBarSetting& setting);

// The width in pixels of text in the length-text font of setting at factor 1.
int LengthTextWidth(const ScaleBarSetting& setting, const std::string& text);
// The margin the texts take beside the bar: half of "0" and half of the length text
// (each rounded down), plus 1.
int ScaleBarTextMargin(const ScaleBarSetting& setting, const std::string& lengthText);

// The scale bar on a printed page or a print image, centred in rect (page dots) and standing
// on its bottom edge: the round length for the window's bar (barMetres, stretched by the
// window's display factor), drawn at magnification x 0.8 x the display factor, metresPerDot
// ground metres per page dot, with the page's dpi and scale denominator. Returns the
// rectangle drawn into.
RECT DrawScaledScaleBar(platform::Dc& dc, const RECT& rect, ScaleBarSetting& setting,
                        long long barMetres, double displayFactor, double magnification,
                        double metresPerDot, int dpi, long long printScale);

// The work-file value of the scale bar (key "ScaleWnd"): the window rectangle in client
// coordinates of the main window, its left edge less the text margin, then style, scale
// text and small font.
inline constexpr const char* kScaleWndKey = "ScaleWnd";
std::string WriteScaleWndValue(const RECT& window, int textMargin, const ScaleBarSetting& setting);
// Needs five numbers; the scale text and the small font are optional (1 and 0). False, with
// nothing changed, for fewer.
bool ReadScaleWndValue(std::string_view value, RECT& window, ScaleBarSetting& setting);
