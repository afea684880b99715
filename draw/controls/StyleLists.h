// The choices of the style pickers and their pictures: line styles, polygon borders,
// brushes, vertex marks and end-point marks, as the style lists of the dialogs offer them.
//
// Each list offers its styles in a fixed order; an item shows a picture and a number and
// carries a value: the line-style code for the line lists, the position for the others
// (where the position is the code). The pictures are our own, drawn in code with the same
// painters the map and the legends use, in black on a transparent ground:
//   line styles and borders 64 x 16, brushes 40 x 20, vertex and end-point marks 17 x 17.
#pragma once

#include <QImage>

#include <array>
#include <string>

#include "platform/Dc.h"

class FillPatterns;

// The 35 line styles in picture order; the first 25 and the first 10 form the shorter lists.
inline constexpr std::array<int, 35> kLineStyleCodes = {
    1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 12, 13, 15, 23, 25, 27, 32, 33,
    35, 42, 43, 45, 52, 53, 55, 62, 63, 65, 72, 73, 75, 81, 82, 83, 84};
inline constexpr int kLineStylesAll = 35;
inline constexpr int kLineStylesExt = 25;
inline constexpr int kLineStylesStd = 10;

inline constexpr int kBorderStyleCount = 9;  // border codes 0 (none) to 8
inline constexpr int kBrushStyleCount = 12;  // brush codes 0-11
inline constexpr int kVertexMarkStyleCount = 9;  // mark styles 0-8

inline constexpr int kLinePictureWidth = 64;
inline constexpr int kLinePictureHeight = 16;
inline constexpr int kBrushPictureWidth = 40;
inline constexpr int kBrushPictureHeight = 20;
inline constexpr int kMarkPictureSide = 17;

// The colour the pictures are drawn in.
inline constexpr platform::Colour kStylePictureInk = 0x000000;

// Position of a line-style code among the first count styles, -1 when it is not offered.
int FindLineStyleCode(int code, int count);

// The item text of a style list: "%02d" of value; brush lists of fewer than 10 styles use
// "%d".
std::string StyleItemText(int value);
std::string BrushItemText(int position, int styleCount);

// The pictures, one per style in list order.
QImage LineStylePicture(int code);
QImage BorderStylePicture(int position);
// Codes 9-11 need the pattern bitmaps; without them the picture shows only its frame.
QImage BrushStylePicture(int code, FillPatterns* patterns);
QImage VertexMarkPicture(int style);
