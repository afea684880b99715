// ImgMapDraw: the drawing of a map image placed by four free corners (ImgMap) into one map
// composition, through the drawing surface only.
//
// The image is drawn when it is shown, within its scale range and not wholly outside the
// part being drawn. Its bitmap is resampled into the device quadrilateral of its corners by
// CImageRender, in bands of at most CImageRender::kBandRows rows, so a print sheet of any
// height is drawn with bounded memory. Pixels the quadrilateral does not cover stay
// transparent; so do white pixels of a translucent image. A multiplied image darkens what
// lies below. The grey frame (three pixels, scaled for print) follows when asked for.
//
// A pass without a surface is a query, as for axis-parallel images (RasterQuery).
#pragma once

#include <QImage>

#include "common/VcCoord.h"
#include "platform/Dc.h"

class ImgMap;
class CDib;

class ImgMapDraw {
 public:
  static constexpr platform::Colour kFrameColour = 0x808080;
  static constexpr int kFrameWidth = 3;

  // Draws image onto dc (a query when dc is null) for transform; drawRect is the device
  // rectangle the surface covers (its top-left is the surface's (0, 0), except in output
  // mode 1 where the surface keeps page coordinates). True when the image was (or would
  // be) drawn.
  static bool Draw(ImgMap& image, platform::Dc* dc, const VcTransform& transform, const RECT& drawRect);

  // The resampled band as a picture with transparency: a pixel is transparent where its
  // mask bit is set (not covered) and, when whiteTransparent, where it is pure white.
  static QImage Compose(const CDib& band, const CDib& mask, bool whiteTransparent);
};
