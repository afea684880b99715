// The shade the map view lays over everything but one rectangle (the print range, the area
// of a tile download): the picture blended at a constant opacity over dark grey, the kept
// rectangle copied back unchanged.
#pragma once

#include <QImage>
#include <QRect>

inline constexpr QRgb kShadeGrey = 0xFF404040;

// image is replaced by the shaded picture; kept may reach beyond the image. Nothing happens
// when a bitmap cannot be made.
void ShadeOutside(QImage& image, const QRect& kept, int opacity);
