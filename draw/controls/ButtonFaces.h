// The faces of the owner-drawn buttons of the style dialogs: the colour button (a colour at
// its opacity over white) and the mark button (a point mark's picture and its code), each
// with a one-pixel raised edge that sinks while the button is pressed.
//
// Rectangles are the button's client area in pixels, right and bottom excluded. Colours are
// COLORREF values.
#pragma once

#include <string>

#include "common/FPoint.h"
#include "platform/Dc.h"

class MarkManager;

inline constexpr platform::Colour kButtonEdgeShadow = 0x808080;
inline constexpr platform::Colour kButtonEdgeLight = 0xFFFFFF;
// The ground of a mark button.
inline constexpr platform::Colour kMarkButtonFace = platform::Rgb(230, 228, 224);
// Where the mark's picture and its code sit in a mark button, from the top-left corner;
// pressed, both move one pixel right and down.
inline constexpr POINT kMarkButtonPicture = {4, 3};
inline constexpr int kMarkButtonTextLeft = 26;

// The one-pixel edge: grey bottom and right, white top and left; swapped when pressed.
void DrawButtonEdge(platform::Dc& dc, const RECT& rect, bool pressed);

// A colour button: the colour (opacity 255) or the colour at its opacity over white (a
// black colour blends as 0x010101), then the edge.
void DrawColorButtonFace(platform::Dc& dc, const RECT& rect, platform::Colour colour, int opacity,
                         bool pressed);

// The code as a mark button shows it: "%02d" below 1000, "%d" from 1000.
std::string MarkCodeText(int code);

// A mark button: the ground, the mark's page picture (when marks is given and knows the
// code), the code in the text colour and font selected into dc, left-aligned and vertically
// centred right of the picture, then the edge.
void DrawMarkButtonFace(platform::Dc& dc, const RECT& rect, const MarkManager* marks, int code,
                        bool pressed);
