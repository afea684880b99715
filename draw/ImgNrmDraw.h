// ImgNrmDraw: the drawing of an axis-parallel raster image (ImgNrm, and so every web map
// tile) into one map composition, through the drawing surface only.
//
// The image is drawn when it is shown, within its scale range and not wholly outside the
// part being drawn. An image lying strictly inside that part is stretched whole onto its
// device rectangle; otherwise only the bitmap pixels covering the visible part are taken,
// snapped outwards to whole pixels so that pixel edges stay where the whole image would put
// them. Only the destination pixels inside the surface are ever computed, straight from the
// bitmap, so an image of any size costs what its drawn area costs and is never copied.
// Images of more than kLargeImageMegapixels million pixels (whole, or the part of the map
// area being composed) are stretched by nearest pixel whatever their setting. Opacity and
// multiply come from the display setting; the green frame and the blue label on white
// follow when asked for.
//
// A pass without a surface is a query: nothing is drawn, the process's raster query flags
// record that an image would be drawn and whether any such image is translucent or
// multiplied (the print path chooses direct printing only when none is).
#pragma once

#include "common/VcCoord.h"
#include "platform/Dc.h"
#include "platform/LogFont.h"

class ImgNrm;

// The raster query flags shared by every image: the document sets them before a query pass
// (rasterVisible false, allOpaque true) and reads them after it.
struct RasterQueryFlags {
  bool rasterVisible = false;  // some image would be drawn
  bool allOpaque = true;       // no image that would be drawn is translucent or multiplied
};
RasterQueryFlags& RasterQuery();

class ImgNrmDraw {
 public:
  static constexpr platform::Colour kFrameColour = 0x008000;  // green
  static constexpr platform::Colour kLabelColour = 0xFF0000;  // blue
  static constexpr platform::Colour kLabelBackground = 0xFFFFFF;
  // The label sits this many pixels above the image centre, plus its own height.
  static constexpr int kLabelRaise = 4;

  // The bold 16-pixel label font of tiles and sheets.
  static platform::LogFont LabelFont();

  // Draws image onto dc (a query when dc is null) for transform. drawRect: the device
  // rectangle the surface covers (its top-left is the surface's (0, 0), except in output
  // mode 1 where the surface keeps page coordinates); areaRect: the device rectangle of the
  // whole map area being composed. True when the image was (or would be) drawn.
  static bool Draw(ImgNrm& image, platform::Dc* dc, const VcTransform& transform,
                   const RECT& drawRect, const RECT& areaRect);
};
