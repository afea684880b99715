// Drawing pieces of the tree controls: the light gradient box of selected and hot items with
// its cut corners, gradients of seventeen kinds, the translucent band of a drag selection,
// and the pictures of the three-state check boxes.
//
// Rectangles are given as QRect; a frame follows the rectangle's outer pixels. Colours are
// COLORREF values (0x00BBGGRR), as the system's settings hold them.
#pragma once

#include <QColor>
#include <QPixmap>
#include <QRect>

#include <optional>

#include "platform/Dc.h"

class QPainter;

namespace treedraw {

// Gradient kinds of DrawGradient (c1 and c2 are its two colours):
//   0 vertical, c1 at the top; 1 the same upside down; 2 horizontal, c1 left; 3 mirrored;
//   4 diagonal, c1 top-left to c2 bottom-right; 5 c1 top-right to c2 bottom-left;
//   6 top and bottom halves, c1 along the middle row; 7 kind 6 with the colours exchanged;
//   8 left and right halves, c1 along the middle column; 9 kind 8 exchanged;
//   10 c1 at bottom-left and top-right; 11 c1 at top-left and bottom-right;
//   12-15 c1 at one corner (top-left, top-right, bottom-right, bottom-left), c2 at the others;
//   16 c1 at the centre, c2 at the four corners.
inline constexpr int kLastGradientKind = 16;

// Fills rect with a gradient of kind at opacity alpha (0-255). Alpha 0 draws nothing and
// answers true; an unknown kind draws nothing and answers false.
bool DrawGradient(QPainter& painter, const QRect& rect, platform::Colour c1, platform::Colour c2,
                  int kind, int alpha);

// The outline of a box with its corners cut by two pixels, one pixel wide; grow takes the
// right and bottom edges one pixel further out.
void DrawCornerCutFrame(QPainter& painter, const QRect& rect, platform::Colour colour, bool grow);

// A gradient clipped to the grown corner-cut outline of rect, framed in frame unless it is
// nothing. False for an empty rectangle or an unknown kind.
bool FillGradientInFrame(QPainter& painter, const QRect& rect, platform::Colour c1,
                         platform::Colour c2, std::optional<platform::Colour> frame, int kind,
                         int alpha);

// The selection box: the inner colour one pixel inside rect, a top-to-bottom gradient framed
// in the inner colour over it, and the corner-cut frame of the whole rect in the outer colour.
void DrawSelectionBox(QPainter& painter, const QRect& rect, platform::Colour top,
                      platform::Colour bottom, platform::Colour inner, platform::Colour outer,
                      int alpha);

// The band of a drag selection: the part of band inside clip filled with fill at opacity
// 70 of 255, and the whole band framed one pixel wide in frame. Both rectangles may come
// unnormalised; nothing is drawn when they do not meet.
inline constexpr int kBandAlpha = 70;
void DrawTranslucentRect(QPainter& painter, const QRect& clip, const QRect& band,
                         platform::Colour fill, platform::Colour frame);

// The fill of the band: each channel c of the highlight colour becomes c + (255 - c) * 60 / 100.
platform::Colour GetSelectionFillColor();
platform::Colour HighlightColour();

// The pictures of the check states, 13 by 13 pixels each: 0 blank, 1 unchecked, 2 partly
// checked (a green square in the box), 3 checked (a green tick).
inline constexpr int kStateImageSize = 13;
QPixmap CreateStateImages();  // the four pictures side by side, 52 by 13

}  // namespace treedraw
