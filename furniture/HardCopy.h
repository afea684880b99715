// The screen hard copy: a picture of the map window framed on a white sheet 60 pixels
// higher, with a scale bar under it and the coordinates of the four corners. Print mode 2
// prints it and the screen image can be saved as it.
#pragma once

#include <QImage>

#include <array>
#include <string>

// The scale bar under the hard copy of a window clientWidth pixels wide at metresPerPixel
// ground metres per pixel: a round length (its leading digit kept) near a target of 120 to
// 200 pixels.
struct HardCopyBar {
  long long metres = 1;
  int length = 0;  // pixels
  int x0 = 0;      // left end
  std::string label;
};
HardCopyBar ChooseHardCopyBar(int clientWidth, double metresPerPixel);

// Rows above and below the capture.
inline constexpr int kHardCopyTopBand = 30;
inline constexpr int kHardCopyBands = 60;

// Corner texts in the order upper left, lower left, lower right, upper right; an empty text
// is not written (a corner beyond the latitudes the display can show).
using CornerTexts = std::array<std::string, 4>;

// The hard copy of capture (the window's client area). A null image when the sheet cannot
// be made.
QImage ComposeHardCopyImage(const QImage& capture, double metresPerPixel, const CornerTexts& corners);
