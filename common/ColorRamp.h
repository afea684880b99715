// Colours in HSV and series of colours between two colours. The system interpolates in HSV
// rather than in RGB, so that a ramp from red to cyan runs through saturated hues instead of
// grey. Colours are COLORREF values 0x00BBGGRR; hue is in degrees 0-360, saturation and
// value 0-1.
#pragma once

#include <cstdint>
#include <span>

struct HsvColour {
  double hue = 0.0;
  double saturation = 0.0;
  double value = 0.0;
};

// hue / 360, saturation and value are each clamped to 0-1 first (hue 360 converts like 0);
// channels are rounded half up and clamped to 0-255.
std::uint32_t HsvToRgb(const HsvColour& hsv);
// Hue 0 for greys (and black).
HsvColour RgbToHsv(std::uint32_t colour);

// Fills out with out.size() colours from first to last: the hue goes the shorter way round
// the colour wheel (a grey end takes the other end's hue), saturation and value linearly.
// The ends are first and last exactly; a single entry is first.
void MakeColorRamp(std::uint32_t first, std::uint32_t last, std::span<std::uint32_t> out);
