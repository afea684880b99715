// The rules of the scale dialogs, apart from their windows: the scale list, the reading of
// a typed scale, the checks of the scale settings and the screen-resolution calculator.
//
// The map's scale is a denominator N of 1 : N that holds east-west at the centre of the
// screen for a screen of the tool manager's dots per inch; these functions only check and
// convert the numbers the user types.
#pragma once

#include <array>
#include <string>
#include <string_view>

// The scale list of the scale drop-down and the scale settings dialog.
inline constexpr std::array<const char*, 14> kScaleListTexts = {
    "500",     "1,000",   "2,500",     "5,000",     "10,000",    "25,000",     "50,000",
    "100,000", "200,000", "500,000",   "1,000,000", "2,000,000", "5,000,000",  "10,000,000"};

// The coarsest scale denominator any dialog accepts.
inline constexpr double kMaxScaleDenominator = 370000000.0;
// The screen resolutions the scale settings accept.
inline constexpr int kMinScreenDpi = 20;
inline constexpr int kMaxScreenDpi = 300;
// What the resolution calculator accepts: the screen's width in pixels and in millimetres.
inline constexpr int kMinScreenPixels = 800;
inline constexpr int kMaxScreenPixels = 2560;
inline constexpr int kMinScreenMillimetres = 100;
inline constexpr int kMaxScreenMillimetres = 2000;

// The value of an integer edit field as the dialogs read it: blanks around one optionally
// signed run of digits; anything else (empty, "12abc", "1,000") reads as 0.
int DialogIntValue(std::string_view text);

// The scale the drop-down over the status bar gives for its typed text: thousands commas
// allowed, to the nearest integer, kept between 1 and 370,000,000.
int ComboScaleFromText(std::string_view text);

// The outcome of a check: the accepted value, or the message that refuses it.
struct ScaleCheck {
  bool ok = false;
  std::string message;  // the message box text when refused
  int dpi = 0;
  int scale = 0;
};
// The OK check of the scale settings: the resolution first, then the scale.
ScaleCheck CheckScaleSetting(std::string_view dpiText, std::string_view scaleText);
// The OK check of the resolution calculator: pixels, then millimetres; the result in dpi.
ScaleCheck ComputeScreenDpi(std::string_view pixelsText, std::string_view millimetresText);

// Ground metres per screen pixel at scale 1 : denominator on a screen of dpi dots per inch.
double MetresPerScreenPixel(double denominator, int dpi);
