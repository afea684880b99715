// The north arrow's settings and pictures, apart from its window: the four built-in marks
// (drawn here in code, black anti-aliased on white, as 8-bit palette PNG images with a grey
// palette, a small set for the screen and a large one for printing), their recolouring to a
// mark and a background colour, the window's natural size and the drawing on a printed page.
#pragma once

#include <QImage>
#include <QSize>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/DeviceCoords.h"

namespace platform {
class Dc;
}

struct AzimuthSetting {
  int kind = 0;                         // 0 to 3: "方位１" to "方位４"
  int size = 50;                        // percent of the screen image
  std::uint32_t markColour = 0;         // COLORREF (0x00BBGGRR)
  std::uint32_t backColour = 0xFFFFFF;  // COLORREF
  bool operator==(const AzimuthSetting&) const = default;
};

inline constexpr int kNorthArrowKinds = 4;
inline constexpr int kMinArrowSize = 10;
inline constexpr int kMaxArrowSize = 75;
// A size read from a work file is kept as written, also outside the dialog's range; only
// sizes no mark could be drawn at are brought into this range.
inline constexpr int kMinStoredArrowSize = 1;
inline constexpr int kMaxStoredArrowSize = 1000;
// Background around the mark in the window, pixels on each side.
inline constexpr int kArrowMargin = 8;

// The encoded (PNG) screen or print image of a kind; empty outside 0 to 3.
std::vector<std::uint8_t> GetNorthArrowImage(int kind);
std::vector<std::uint8_t> GetNorthArrowPrintImage(int kind);
// The image decoded (8-bit palette); a null image for a kind outside 0 to 3.
QImage DecodeNorthArrowImage(int kind, bool print);

// Gives the palette image the colours of setting: a ramp from the mark colour (entry 0) to
// the background colour (the last entry), so black takes the mark colour, white the
// background and the edge greys the colours between.
void RecolorMarkImage(QImage& image, const AzimuthSetting& setting);

// The mark's drawn size for an image size at setting's size (integer percent, product first).
QSize ArrowDrawnSize(const QSize& image, int size);
// The window's natural size: the drawn size plus the margin on every side.
QSize ArrowNaturalSize(const QSize& image, int size);
// The window picture: background colour and the recoloured image stretched to the drawn size
// at (kArrowMargin, kArrowMargin).
QImage RenderArrowPicture(const QImage& recoloured, const AzimuthSetting& setting);

// The north arrow on a printed page in rect, the window's picture being naturalSize: the
// background, then the print image of the kind in the setting's colours inset by the margin
// scaled like the picture. Nothing for a kind outside 0 to 3.
void DrawScaledNorthArrow(platform::Dc& dc, const RECT& rect, const AzimuthSetting& setting,
                          const QSize& naturalSize);

// The work-file value (key "Azimuth"): kind, size, mark colour, background colour, then the
// window rectangle in client coordinates of the main window.
inline constexpr const char* kAzimuthKey = "Azimuth";
std::string WriteAzimuthValue(const AzimuthSetting& setting, const RECT& window);
// Needs all eight numbers; a kind outside 0 to 3 is read as 0 and a size outside
// kMinStoredArrowSize to kMaxStoredArrowSize is brought into that range. False, with nothing
// changed, for fewer.
bool ReadAzimuthValue(std::string_view value, AzimuthSetting& setting, RECT& window);
